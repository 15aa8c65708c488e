/*
 * Small helpers for the bridge tests: they build a ProcessResult or a JSON record to feed in, and
 * they rethrow a stored failure to match its type and read its message.
 */
#include "support/vpn_bridge_testing.h"

#include "core/app_error.h"
#include "core/timeout_error.h"
#include "platform/scripted_process_runner.h"

#include <QJsonDocument>

namespace VpnBridgeTesting {

ProcessResult exited(int code, QByteArray out, QByteArray err)
{
    return ScriptedProcessRunner::exited(code, std::move(out), std::move(err));
}

QJsonObject record(const QByteArray &json)
{
    // Invalid JSON, or JSON that is not an object, gives an empty object.
    return QJsonDocument::fromJson(json).object();
}

QString failureMessage(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.message();
    } catch (...) {
        return QStringLiteral("<not an AppError>");
    }
}

QString timeoutMessage(const std::exception_ptr &failure)
{
    // Unlike failureMessage, this answers a null pointer before anything is rethrown.
    if (!failure)
        return QStringLiteral("<no failure>");
    try {
        std::rethrow_exception(failure);
    } catch (const TimeoutError &timeout) {
        // Only a TimeoutError gives its message; any other failure falls to the catch-all.
        return timeout.message();
    } catch (...) {
        return QStringLiteral("<not a time-out>");
    }
}

} // namespace VpnBridgeTesting
