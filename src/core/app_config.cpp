#include "core/app_config.h"

#include "core/invalid_argument_error.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"

#include <QUrl>

QString AppConfig::defaultApiBase()
{
    return QStringLiteral(TAVRIN_DEFAULT_API_BASE);
}

QString AppConfig::normalize(const QString &text)
{
    QString t = text.trimmed();
    while (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    return t;
}

QString AppConfig::resolve(const std::optional<QString> &override)
{
    // An entry of slashes only (written outside the program) normalises to nothing; an empty
    // base would leave every request without a host, so it counts as no override.
    if (override) {
        const QString base = normalize(*override);
        if (!base.isEmpty())
            return base;
    }
    return defaultApiBase();
}

QString AppConfig::effectiveApiBase(const PreferenceStore &store)
{
    return resolve(store.getString(PreferenceKeys::apiBaseOverride));
}

std::optional<QString> AppConfig::validate(const QString &text)
{
    const QString normalized = normalize(text);
    if (normalized.isEmpty())
        return kEmptyMessage;
    // Strict parsing follows the generic URI syntax: stray characters such as blanks inside
    // the text make it unparsable rather than silently encoded.
    const QUrl url(normalized, QUrl::StrictMode);
    if (!url.isValid())
        return kInvalidMessage;
    if (url.scheme().isEmpty() || url.host().isEmpty())
        return kInvalidMessage;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return kSchemeMessage;
    return std::nullopt;
}

QCoro::Task<void> AppConfig::setOverride(PreferenceStore &store, const QString &text)
{
    if (const auto message = validate(text))
        throw InvalidArgumentError(*message);
    co_await store.setString(PreferenceKeys::apiBaseOverride, normalize(text));
}

QCoro::Task<void> AppConfig::clearOverride(PreferenceStore &store)
{
    co_await store.remove(PreferenceKeys::apiBaseOverride);
}
