#include "core/errors.h"

#include "core/api_exception.h"
#include "core/timeout_error.h"
#include "l10n/app_localizations.h"

#include <QStringList>

namespace {

// A failure that is not the service's: a time-out, or any failure whose text mentions the
// network, reads as a network failure; everything else as the generic text.
QString fromTextForm(const AppLocalizations &l10n, const QString &textForm)
{
    static const QStringList networkWords = {
        QStringLiteral("socket"), QStringLiteral("connection"), QStringLiteral("network"),
        QStringLiteral("timeout")};
    const QString lower = textForm.toLower();
    for (const QString &word : networkWords) {
        if (lower.contains(word))
            return l10n.errorNetwork();
    }
    return l10n.errorGeneric();
}

}  // namespace

QString fromApi(const AppLocalizations &l10n, const ApiException &error)
{
    const QString m = error.message().toLower();
    switch (error.code()) {
    case 40001:
        return m.contains(QLatin1String("credential")) ? l10n.errorIncorrectCredentials()
                                                        : l10n.errorSessionExpired();
    case 40004:
        return l10n.errorNotFound();
    case 40100:
        return m.contains(QLatin1String("weak")) ? l10n.errorWeakPassword() : l10n.errorInvalidInput();
    case 40201:
        return l10n.errorPremiumExpired();
    case 40202:
        return l10n.errorDeviceLimit();
    case 40203:
        return l10n.errorDataUsedUp();
    case 40901:
        return l10n.errorEmailTaken();
    case 42901:
        return l10n.errorTooManyAttempts();
    case ApiException::kClientSide:
        // The client's own code: a reply that was no envelope reads as generic, a transport
        // failure as the network. "internal" only as the whole message: a longer text that starts
        // with it is a transport failure's description.
        if (m.contains(QLatin1String("invalid response")) || m == QLatin1String("internal"))
            return l10n.errorGeneric();
        return l10n.errorNetwork();
    default:
        return l10n.errorGeneric();
    }
}

QString friendlyError(const AppLocalizations &l10n, const std::exception &error) noexcept
{
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return fromApi(l10n, *api);
    if (dynamic_cast<const TimeoutError *>(&error))
        return l10n.errorNetwork();
    if (const auto *appError = dynamic_cast<const AppError *>(&error))
        return fromTextForm(l10n, appError->toString());
    return fromTextForm(l10n, QString::fromUtf8(error.what()));
}

QString friendlyError(const AppLocalizations &l10n, const std::exception_ptr &error) noexcept
{
    if (!error)
        return l10n.errorGeneric();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return friendlyError(l10n, e);
    } catch (...) {
        // Something thrown that is no exception object has no text form.
        return fromTextForm(l10n, QString());
    }
}
