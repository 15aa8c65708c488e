/*
 * Turns a failure of a tunnel bridge into one of the bridge's fixed texts. A caught failure is
 * first reduced to a text form: toString() for AppError, what() for other standard exceptions, and
 * a fixed line for anything else. That text is then tested against keyword groups in a set order,
 * and the first group that matches picks the text.
 */
#include "vpn/wireguard/friendly.h"

#include "core/app_error.h"
#include "vpn/wireguard/bridge_texts.h"
#include "vpn/wireguard/text_match.h"

#include <QRegularExpression>

namespace WireGuard {

namespace {

QString withoutLeading(const QString &text, const QString &pattern)
{
    // The pattern is anchored at the start and also takes any following whitespace, so "Exception:
    // boom" becomes "boom". The pattern is read as a regular expression.
    const QRegularExpression prefix(QStringLiteral("^") + pattern + QStringLiteral("\\s*"));
    QString rest = text;
    return rest.remove(prefix);
}

} // namespace

QString friendly(const QString &text)
{
    // Permission wording is tested before the component wording, so a text that mentions both maps
    // to a permission text. Inside that group, wording about the prompt selects the answer-yes
    // text.
    if (containsAny(text, {"未获得系统权限", "需要系统权限", "UAC", "管理员"})) {
        if (containsAny(text, {"弹出窗口", "点「是」"}))
            return BridgeTexts::kAnswerYesInPrompt;
        return BridgeTexts::kPermissionDenied;
    }
    // The exact preparing text has to be tested before the broader component test below, which
    // would otherwise turn it into the reinstall text.
    if (text.contains(QStringLiteral("加速组件未就绪，正在准备")))
        return BridgeTexts::kComponentPreparing;
    if (containsAny(text, {"加速组件未就绪", "重新安装"}))
        return BridgeTexts::kComponentReinstall;
    if (containsAny(text, {"节点配置无效", "配置无效"}))
        return BridgeTexts::kInvalidNodeConfig;
    if (containsAny(text, {"WireGuard", "wg.exe", "wireguard"}))
        return BridgeTexts::kComponentPreparing;
    // Each prefix is removed once, in this order. "Exception: Bad state: x" gives "x", but "Bad
    // state: Exception: x" keeps "Exception: x".
    QString rest = withoutLeading(text, QStringLiteral("Exception:"));
    rest = withoutLeading(rest, QStringLiteral("StateError:"));
    return withoutLeading(rest, QStringLiteral("Bad state:"));
}

QString failureTextForm(const std::exception_ptr &failure)
{
    // An empty exception_ptr gives an empty text, which friendly() passes through unchanged.
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.toString();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Exception: unknown failure");
    }
}

QString friendly(const std::exception_ptr &failure)
{
    return friendly(failureTextForm(failure));
}

} // namespace WireGuard
