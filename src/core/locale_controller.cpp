/*
 * Holds the user's interface-language override, stores it under the locale preference key, and
 * reduces any requested or system locale to one of the supported ones. bootstrap() reads and
 * parses the stored text once. setOverride() updates memory first, then awaits the store write,
 * and emits changed() after the write completes. effectiveLocale() passes the override, or the
 * system's locale when there is none, through resolve(). parse() and encode() convert between a
 * locale and its stored text: for the three supported locales, text that encode() writes is read
 * back by parse() as the same choice.
 */
#include "core/locale_controller.h"

#include "core/preference_keys.h"
#include "core/preference_store.h"

namespace {
// Regions whose Chinese locales resolve to Traditional script when no script subtag decides it.
bool isHantRegion(const QString &country)
{
    return country == QLatin1String("TW") || country == QLatin1String("HK") || country == QLatin1String("MO");
}
} // namespace

LocaleController::LocaleController(PreferenceStore &store, QObject *parent) : QObject(parent), m_store(store) {}

QCoro::Task<void> LocaleController::bootstrap()
{
    // An unset key, the empty text, "system" or an unrecognised code all leave the override empty,
    // so the system locale is followed.
    m_override = parse(m_store.getString(PreferenceKeys::locale));
    Q_EMIT changed();
    co_return;
}

QCoro::Task<void> LocaleController::setOverride(OptionalLocale locale)
{
    // The in-memory override changes before the write, so effectiveLocale() reflects it while the
    // write is still pending; a throwing write skips changed().
    m_override = locale;
    if (locale)
        co_await m_store.setString(PreferenceKeys::locale, encode(*locale));
    else
        co_await m_store.remove(PreferenceKeys::locale);
    Q_EMIT changed();
}

QCoro::Task<void> LocaleController::setFollowSystem()
{
    return setOverride(std::nullopt);
}

QList<LocaleId> LocaleController::supportedLocales()
{
    // The Chinese entry has no script, so the exact-script pass in resolve() never returns it;
    // Chinese is settled by the zh branch there instead.
    return {LocaleId{QStringLiteral("zh"), {}, {}}, LocaleId::en(), LocaleId::zhHant()};
}

LocaleId LocaleController::resolve(const OptionalLocale &locale, const QList<LocaleId> &supported)
{
    // No locale at all falls back to Simplified Chinese.
    if (!locale)
        return LocaleId::zhHans();
    const QString language = locale->canonicalLanguage();
    // An explicit script is matched exactly first, for instance zh_Hant_TW finds the zh-Hant
    // entry; zh_Hans finds nothing here because no supported entry carries Hans.
    if (!locale->script.isEmpty()) {
        for (const LocaleId &s : supported) {
            if (s.canonicalLanguage() == language && !s.script.isEmpty() && s.script == locale->script)
                return s;
        }
    }
    // Chinese left over: the Hant script or a TW, HK or MO region gives Traditional, and any other
    // Chinese locale, such as zh_CN, zh_SG or zh_Hans, gives Simplified.
    if (language == QLatin1String("zh")) {
        if (locale->script == QLatin1String("Hant") || isHantRegion(locale->country))
            return LocaleId::zhHant();
        return LocaleId::zhHans();
    }
    // Other languages match on language alone, ignoring the region: en_GB returns the en entry,
    // and an unsupported language such as fr falls through to Simplified Chinese.
    for (const LocaleId &s : supported) {
        if (s.canonicalLanguage() == language)
            return s;
    }
    return LocaleId::zhHans();
}

OptionalLocale LocaleController::parse(const std::optional<QString> &text)
{
    // Accepts the codes encode() writes plus a few region forms; anything else reads as following
    // the system.
    if (!text || text->isEmpty() || *text == QLatin1String("system"))
        return std::nullopt;
    const QString &t = *text;
    if (t == QLatin1String("zh") || t == QLatin1String("zh_CN") || t == QLatin1String("zh_Hans"))
        return LocaleId::zhHans();
    if (t == QLatin1String("zh_Hant") || t == QLatin1String("zh_TW") || t == QLatin1String("zh_HK"))
        return LocaleId::zhHant();
    if (t == QLatin1String("en"))
        return LocaleId::en();
    return std::nullopt;
}

QString LocaleController::encode(const LocaleId &locale)
{
    // Non-Chinese locales are stored as the bare language, with script and region dropped.
    if (locale.language != QLatin1String("zh"))
        return locale.language;
    if (locale.script == QLatin1String("Hant") || isHantRegion(locale.country))
        return QStringLiteral("zh_Hant");
    return QStringLiteral("zh");
}

OptionalLocale LocaleController::systemLocale()
{
    const QLocale system = QLocale::system();
    // The first preferred interface language; QLocale::system() alone ignores LANGUAGE.
    const QStringList preferred = system.uiLanguages();
    if (!preferred.isEmpty()) {
        // A tag such as "zh-Hant-TW" is split by LocaleId::parse; a "C" or empty tag gives an
        // empty language and the code falls back to QLocale's own fields.
        LocaleId id = LocaleId::parse(preferred.first());
        if (!id.language.isEmpty())
            return id;
    }
    const LocaleId id = LocaleId::fromQLocale(system);
    if (id.language.isEmpty())
        return std::nullopt;
    return id;
}

LocaleId LocaleController::effectiveLocale() const
{
    // Recomputed on each call, so with no override it follows the current system settings.
    return resolve(m_override ? m_override : systemLocale(), supportedLocales());
}
