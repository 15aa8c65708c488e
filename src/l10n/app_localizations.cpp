/*
 * Implements the shared part of the localized catalogue: the text table offered as a map and as a
 * name list, both expanded from one macro list; the composed texts, built from per-language prefix
 * and suffix pieces; and the factory that picks a language subclass for a locale. The delegate
 * decides support by language alone and hands loading to the same factory.
 */
#include "l10n/app_localizations.h"

#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_zh.h"
#include "l10n/unsupported_locale_error.h"

AppLocalizations::AppLocalizations(QObject *parent) : QObject(parent) {}

AppLocalizations::~AppLocalizations() = default;

QVariantMap AppLocalizations::texts() const
{
    // The map is filled on the first call and then reused. Each L10N_TEXT entry adds its name with
    // the value the language subclass returns, and the L10N_PIECE entries, the fragments used for
    // composition, are left out.
    if (m_texts.isEmpty()) {
#define L10N_TEXT(name, en, zh, zhHant) m_texts.insert(QStringLiteral(#name), name());
#define L10N_PIECE(name, en, zh, zhHant)
#include "l10n/app_localizations_texts.inc"
#undef L10N_TEXT
#undef L10N_PIECE
    }
    return m_texts;
}

QStringList AppLocalizations::textNames()
{
    // Built from the same list as texts(), so the names here and the map's keys stay in step.
    return {
#define L10N_TEXT(name, en, zh, zhHant) QStringLiteral(#name),
#define L10N_PIECE(name, en, zh, zhHant)
#include "l10n/app_localizations_texts.inc"
#undef L10N_TEXT
#undef L10N_PIECE
    };
}

// Texts with a value. Each language's word order lives in its pieces (a piece is empty where a
// language puts nothing), so one composition serves all three variants.

QString AppLocalizations::lineCount(int count) const
{
    // Example: lineCount(3) is "3" followed by the language's suffix piece.
    return QString::number(count) + lineCountSuffix();
}

QString AppLocalizations::selectedNotice(const QString &name) const
{
    return selectedNoticePrefix() + name;
}

QString AppLocalizations::autoWithCountry(const QString &countryName) const
{
    return locationAuto() + dotSeparator() + countryName;
}

QString AppLocalizations::joinWithDots(const QStringList &parts) const
{
    return parts.join(dotSeparator());
}

QString AppLocalizations::payButton(const QString &price) const
{
    return payButtonPrefix() + price;
}

QString AppLocalizations::planDays(int days) const
{
    return QString::number(days) + planDaysSuffix();
}

QString AppLocalizations::planDevices(int devices) const
{
    return QString::number(devices) + planDevicesSuffix();
}

QString AppLocalizations::planData(const QString &amount) const
{
    return amount + planDataSuffix();
}

QString AppLocalizations::perDayPrice(const QString &symbol, const QString &amount) const
{
    return perDayPrefix() + symbol + amount + perDaySuffix();
}

QString AppLocalizations::payMethodName(const QString &method) const
{
    // Identifiers are the service's, compared exactly.
    if (method == QLatin1String("alipay"))
        return payMethodAlipay();
    if (method == QLatin1String("wechat"))
        return payMethodWechat();
    if (method == QLatin1String("usdt"))
        return payMethodUsdt();
    if (method == QLatin1String("mock"))
        return payMethodMock();
    // An unknown identifier is shown as it came, not as an empty text.
    return method;
}

QString AppLocalizations::usdtExplanation(const QString &amount) const
{
    return usdtExplanationPrefix() + amount + usdtExplanationSuffix();
}

QString AppLocalizations::orderNumber(const QString &number) const
{
    return orderNumberPrefix() + number;
}

QString AppLocalizations::memberNumber(const QString &number) const
{
    return memberNumberPrefix() + number;
}

QString AppLocalizations::deviceUsage(int count, int limit) const
{
    // Example: a count of 2 and a limit of 5 give the prefix, then "2/5", then the suffix.
    return deviceUsagePrefix() + QString::number(count) + QLatin1Char('/') + QString::number(limit)
        + deviceUsageSuffix();
}

QString AppLocalizations::lastOnline(const QString &time) const
{
    return lastOnlinePrefix() + time;
}

QString AppLocalizations::removeDeviceMessage(const QString &name) const
{
    return removeDeviceMessagePrefix() + name + removeDeviceMessageSuffix();
}

QString AppLocalizations::daysLeft(int days) const
{
    return daysLeftPrefix() + QString::number(days) + daysLeftSuffix();
}

QString AppLocalizations::expiresOn(const QString &date) const
{
    return expiresPrefix() + date + expiresSuffix();
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const LocaleId &locale)
{
    const QString language = locale.canonicalLanguage();
    if (language == QLatin1String("zh")) {
        // Traditional Chinese is chosen by the script alone; a zh locale with any other script or
        // none gets the Simplified catalogue.
        if (locale.script == QLatin1String("Hant"))
            return std::make_unique<AppLocalizationsZhHant>();
        return std::make_unique<AppLocalizationsZh>();
    }
    if (language == QLatin1String("en"))
        return std::make_unique<AppLocalizationsEn>();
    // Any language other than zh or en throws here, so direct callers outside the delegate must
    // expect this exception.
    throw UnsupportedLocaleError(locale);
}

bool AppLocalizationsDelegate::isSupported(const LocaleId &locale) const
{
    const QString language = locale.canonicalLanguage();
    // Accepts exactly the languages that lookupAppLocalizations handles, so load does not reach
    // the throw for a locale reported as supported.
    return language == QLatin1String("en") || language == QLatin1String("zh");
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const LocaleId &locale) const
{
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate &) const
{
    // The catalogues are fixed in code, so replacing the delegate never needs a reload.
    return false;
}
