#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// A locale as the interface deals with it: language code, optional script and country code,
// compared exactly (QLocale would normalise away the combinations the rules tell apart).
struct LocaleId
{
    QString language;  // e.g. "zh", "en"
    QString script;    // e.g. "Hant", "Hans", or empty
    QString country;   // e.g. "TW", or empty

    bool operator==(const LocaleId &) const = default;

    // The language code in canonical form: obsolete codes replaced by their current ones.
    QString canonicalLanguage() const;
    // Subtags joined by underscores, e.g. "zh_Hant_TW", "fr_FR".
    QString toString() const;
    // Parses "zh", "zh_Hant", "zh-Hant-TW", "en_GB", "fr_FR"...: language, then a four-letter
    // script, then a region; "C" and "" give an empty language.
    static LocaleId parse(const QString &tag);
    static LocaleId fromQLocale(const QLocale &locale);
    QLocale toQLocale() const;

    static LocaleId zhHans() { return {QStringLiteral("zh"), QStringLiteral("Hans"), {}}; }
    static LocaleId zhHant() { return {QStringLiteral("zh"), QStringLiteral("Hant"), {}}; }
    static LocaleId en() { return {QStringLiteral("en"), {}, {}}; }
};

using OptionalLocale = std::optional<LocaleId>;
