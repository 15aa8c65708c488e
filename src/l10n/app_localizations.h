#pragma once

#include "core/locale_id.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

// The text catalogue: every user-visible text of the interface in one language. One variant per
// supported language (AppLocalizationsEn, AppLocalizationsZh, AppLocalizationsZhHant); a variant
// holds no state and answers each entry with its fixed text.
//
// C++ callers use the typed accessors. QML reads the plain texts through `t` (entry name -> text)
// and calls the Q_INVOKABLE entries that take a value. The application root swaps the whole object
// when the locale changes, so everything here is constant for the life of one object.
class AppLocalizations : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts CONSTANT)
    Q_PROPERTY(QString localeName READ localeName CONSTANT)

public:
    ~AppLocalizations() override;

    // Which variant this is: "en", "zh" or "zh_Hant".
    virtual QString localeName() const = 0;

    // Every plain text, keyed by its accessor's name.
    QVariantMap texts() const;
    // The names of the plain texts, in table order.
    static QStringList textNames();

#define L10N_TEXT(name, en, zh, zhHant) virtual QString name() const = 0;
#define L10N_PIECE(name, en, zh, zhHant) virtual QString name() const = 0;
#include "l10n/app_localizations_texts.inc"
#undef L10N_TEXT
#undef L10N_PIECE

    // Texts that take a value. Numbers are written in plain digits without grouping; English
    // counts are not pluralised ("1 lines").

    // "3 lines": the number of nodes of a country.
    Q_INVOKABLE QString lineCount(int count) const;
    // "Selected Japan": the notice after choosing a location.
    Q_INVOKABLE QString selectedNotice(const QString &name) const;
    // "Auto · Japan": the location card while connected by automatic choice.
    Q_INVOKABLE QString autoWithCountry(const QString &countryName) const;
    // Parts joined by " · " (plan card facts, a country row's line count and city).
    Q_INVOKABLE QString joinWithDots(const QStringList &parts) const;
    // "Pay ¥30": the plans page's pay button, given the formatted price.
    Q_INVOKABLE QString payButton(const QString &price) const;
    // "30 days", "3 devices", "100 GB data": the facts of a plan card.
    Q_INVOKABLE QString planDays(int days) const;
    Q_INVOKABLE QString planDevices(int devices) const;
    Q_INVOKABLE QString planData(const QString &amount) const;
    // "≈ ¥1.00/day", given the currency symbol and the formatted amount per day.
    Q_INVOKABLE QString perDayPrice(const QString &symbol, const QString &amount) const;
    // The display name of a payment method; an unknown identifier is shown as it is.
    Q_INVOKABLE QString payMethodName(const QString &method) const;
    // The USDT form's explanation around the amount (an empty amount leaves nothing between).
    Q_INVOKABLE QString usdtExplanation(const QString &amount) const;
    // "Order 2024…": payment sheet and orders page.
    Q_INVOKABLE QString orderNumber(const QString &number) const;
    // "Member #10086": the account page header.
    Q_INVOKABLE QString memberNumber(const QString &number) const;
    // "2/3 used": devices against the membership's limit.
    Q_INVOKABLE QString deviceUsage(int count, int limit) const;
    // "Last online <time>": a device row, given the formatted time.
    Q_INVOKABLE QString lastOnline(const QString &time) const;
    // The device removal question around the device's name.
    Q_INVOKABLE QString removeDeviceMessage(const QString &name) const;
    // "5 days of Premium left": member card, sidebar card and membership pill.
    Q_INVOKABLE QString daysLeft(int days) const;
    // "Expires Mar 7, 2025", given the formatted date.
    Q_INVOKABLE QString expiresOn(const QString &date) const;

protected:
    explicit AppLocalizations(QObject *parent = nullptr);

private:
    mutable QVariantMap m_texts;  // filled on first read: virtual calls are not possible earlier
};

// The variant for a locale, chosen by its language (canonical form) and script: zh with the
// script exactly "Hant" gives Traditional Chinese, any other zh Simplified Chinese, en English.
// The region plays no part; the locale is expected to have been reduced by
// LocaleController::resolve first. Throws UnsupportedLocaleError for any other language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const LocaleId &locale);

// The catalogue loader installed by the application root. Stateless.
class AppLocalizationsDelegate
{
public:
    constexpr AppLocalizationsDelegate() = default;

    // True exactly for the languages en and zh, whatever the script and region.
    bool isSupported(const LocaleId &locale) const;
    // The catalogue for the locale, ready at once (no file or network access).
    std::unique_ptr<AppLocalizations> load(const LocaleId &locale) const;
    // A loaded catalogue never changes, so it never needs loading again.
    bool shouldReload(const AppLocalizationsDelegate &previous) const;
};
