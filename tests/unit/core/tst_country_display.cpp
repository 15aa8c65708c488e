/*
 * Checks how `CountryDisplay` turns loose country codes into a normalized code, a country name, a
 * continent, a continent label and an avatar colour. Input is trimmed and upper-cased, and listed
 * aliases are replaced, before any lookup. That is why the data rows feed aliases and loose
 * spellings to every function. A name comes from one of three sets (English, Simplified or
 * Traditional Chinese), chosen from the `LocaleId`. Codes missing from the name table come back as
 * the normalized code, and blank input gives the locale's "unknown" text.
 */
#include "core/country_display.h"

#include <QTest>

// Needed so `LocaleId` and `Continent` can be used as `QTest` data columns and fetched with
// `QFETCH`.
Q_DECLARE_METATYPE(LocaleId)
Q_DECLARE_METATYPE(Continent)

namespace {
// The three reference locales that select the English, Simplified and Traditional name columns.
const LocaleId en = LocaleId::en();
const LocaleId hans = LocaleId::zhHans();
const LocaleId hant = LocaleId::zhHant();

// Builds a `LocaleId` from language, script and country in that order; an empty string stands for
// "none given".
LocaleId locale(const char *language, const char *script, const char *country)
{
    return {QString::fromLatin1(language), QString::fromLatin1(script), QString::fromLatin1(country)};
}
} // namespace

class TstCountryDisplay : public QObject
{
    Q_OBJECT

private slots:
    void normalizeCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");

        // Alias pairs map to their normalized targets; both "GER" and "DEU" map to "DE". Each pair
        // yields two rows: the alias as written, and a loose form of it.
        const QList<std::pair<const char *, const char *>> aliases = {
            {"UK", "GB"},  {"USA", "US"}, {"UAE", "AE"}, {"KOR", "KR"}, {"JPN", "JP"}, {"SGP", "SG"},
            {"TWN", "TW"}, {"HKG", "HK"}, {"MAC", "MO"}, {"CHN", "CN"}, {"GER", "DE"}, {"DEU", "DE"},
            {"FRA", "FR"}, {"AUS", "AU"}, {"CAN", "CA"}, {"RUS", "RU"}, {"BRA", "BR"}, {"ARG", "AR"},
            {"IND", "IN"}, {"THA", "TH"}, {"MYS", "MY"}, {"VNM", "VN"}, {"PHL", "PH"}, {"IDN", "ID"},
        };
        for (const auto &[alias, code] : aliases) {
            QTest::addRow("alias %s", alias) << QString::fromLatin1(alias) << QString::fromLatin1(code);
            // Aliases apply after trimming and upper-casing.
            const QString loose = QStringLiteral(" %1\t").arg(QString::fromLatin1(alias).toLower());
            QTest::addRow("loose alias %s", alias) << loose << QString::fromLatin1(code);
        }

        QTest::newRow("lower case") << QStringLiteral("us") << QStringLiteral("US");
        QTest::newRow("blanks around") << QStringLiteral("  us  ") << QStringLiteral("US");
        QTest::newRow("standard code") << QStringLiteral("US") << QStringLiteral("US");
        QTest::newRow("alias lower") << QStringLiteral("usa") << QStringLiteral("US");
        QTest::newRow("uk") << QStringLiteral("uk") << QStringLiteral("GB");
        QTest::newRow("mixed case alias") << QStringLiteral("Deu") << QStringLiteral("DE");
        // Null, empty and blank input must all give an empty result rather than some placeholder
        // code.
        QTest::newRow("absent") << QString() << QString();
        QTest::newRow("empty") << QStringLiteral("") << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
        // Unknown codes are not rejected: they pass through upper-cased, whatever their length.
        QTest::newRow("unknown three letters") << QStringLiteral("XYZ") << QStringLiteral("XYZ");
        QTest::newRow("three letters, no alias") << QStringLiteral("prt") << QStringLiteral("PRT");
        QTest::newRow("digits pass through") << QStringLiteral("U1") << QStringLiteral("U1");
        // "GB" is already a normal code that an alias ("UK") also maps to. Normalizing it only
        // upper-cases it.
        QTest::newRow("code already normal, not an alias target") << QStringLiteral("gb")
                                                                  << QStringLiteral("GB");
    }
    void normalizeCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        // Each row checks normalization twice: once against the expected value, then for
        // idempotence.
        const QString normalized = CountryDisplay::normalizeCode(code);
        QCOMPARE(normalized, expected);
        // Normalising is idempotent: codes stored as favourites are passed back in this form.
        QCOMPARE(CountryDisplay::normalizeCode(normalized), normalized);
    }

    // Each row gives a code and its expected name in each of the three reference locales.
    void countryName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("simplified");
        QTest::addColumn<QString>("traditional");

        QTest::newRow("US") << "US" << "United States" << "美国" << "美國";
        QTest::newRow("tw lower case") << "tw" << "Taiwan" << "台湾" << "台灣";
        QTest::newRow("MO") << "MO" << "Macao" << "澳门" << "澳門";
        QTest::newRow("MAC alias") << "MAC" << "Macao" << "澳门" << "澳門";
        QTest::newRow("NZ") << "NZ" << "New Zealand" << "新西兰" << "紐西蘭";
        QTest::newRow("IT") << "IT" << "Italy" << "意大利" << "義大利";
        QTest::newRow("SA") << "SA" << "Saudi Arabia" << "沙特阿拉伯" << "沙烏地阿拉伯";
        QTest::newRow("AU") << "AU" << "Australia" << "澳大利亚" << "澳大利亞";
        QTest::newRow("ID") << "ID" << "Indonesia" << "印度尼西亚" << "印度尼西亞";
        QTest::newRow("AE via UAE") << " uae " << "United Arab Emirates" << "阿联酋" << "阿聯酋";
        QTest::newRow("GB via uk") << "uk" << "United Kingdom" << "英国" << "英國";
        QTest::newRow("JP same in all Chinese") << "JP" << "Japan" << "日本" << "日本";
        QTest::newRow("MY") << "MY" << "Malaysia" << "马来西亚" << "馬來西亞";
        QTest::newRow("BE") << "BE" << "Belgium" << "比利时" << "比利時";
        // A code without a name comes back as its normalized form in every locale. "pt" becomes
        // "PT" even though PT does have a continent.
        QTest::newRow("not in table") << "ZZ" << "ZZ" << "ZZ" << "ZZ";
        QTest::newRow("in a continent, not in table") << "pt" << "PT" << "PT" << "PT";
        QTest::newRow("three letters, no alias") << "xyz" << "XYZ" << "XYZ" << "XYZ";
        // Blank and absent codes give each locale's "unknown" text instead of an empty string.
        QTest::newRow("blank") << "  " << "Unknown" << "未知地区" << "未知地區";
        QTest::addRow("absent") << QString() << "Unknown" << "未知地区" << "未知地區";
    }
    void countryName()
    {
        QFETCH(QString, code);
        QFETCH(QString, english);
        QFETCH(QString, simplified);
        QFETCH(QString, traditional);
        QCOMPARE(CountryDisplay::countryName(code, en), english);
        QCOMPARE(CountryDisplay::countryName(code, hans), simplified);
        QCOMPARE(CountryDisplay::countryName(code, hant), traditional);
    }

    // Only three cases are told apart; the region decides only when no script is given.
    void localeClassification_data()
    {
        // The Taiwan name and the missing-code text serve as probes for which name set a locale
        // selects. A Hant script in any letter case selects Traditional. So does a missing script
        // with region TW, HK or MO in any case. Other zh locales get Simplified, and everything
        // else gets English.
        QTest::addColumn<LocaleId>("locale");
        QTest::addColumn<QString>("taiwan");
        QTest::addColumn<QString>("missing");

        QTest::newRow("zh_TW") << locale("zh", "", "TW") << "台灣" << "未知地區";
        QTest::newRow("zh_HK") << locale("zh", "", "HK") << "台灣" << "未知地區";
        QTest::newRow("zh_MO") << locale("zh", "", "MO") << "台灣" << "未知地區";
        QTest::newRow("zh_tw lower-case region") << locale("zh", "", "tw") << "台灣" << "未知地區";
        QTest::newRow("zh_Hant") << locale("zh", "Hant", "") << "台灣" << "未知地區";
        QTest::newRow("zh_hant lower-case script") << locale("zh", "hant", "") << "台灣" << "未知地區";
        // The Hant script wins even though region CN would otherwise suggest Simplified.
        QTest::newRow("zh_Hant_CN") << locale("zh", "Hant", "CN") << "台灣" << "未知地區";
        // An explicit Hans script overrides the TW region.
        QTest::newRow("zh_Hans_TW") << locale("zh", "Hans", "TW") << "台湾" << "未知地区";
        QTest::newRow("zh_HANS_HK") << locale("zh", "HANS", "HK") << "台湾" << "未知地区";
        // SG is not one of the three regions that select Traditional, so a script-less zh_SG stays
        // Simplified.
        QTest::newRow("zh_SG") << locale("zh", "", "SG") << "台湾" << "未知地区";
        QTest::newRow("zh") << locale("zh", "", "") << "台湾" << "未知地区";
        QTest::newRow("zh_CN") << locale("zh", "", "CN") << "台湾" << "未知地区";
        QTest::newRow("fr") << locale("fr", "", "") << "Taiwan" << "Unknown";
        QTest::newRow("en_TW") << locale("en", "", "TW") << "Taiwan" << "Unknown";
        // A Hant script alone does not pick Chinese names; the language must be zh.
        QTest::newRow("ja_Hant") << locale("ja", "Hant", "") << "Taiwan" << "Unknown";
        QTest::newRow("no language") << LocaleId{} << "Taiwan" << "Unknown";
    }
    void localeClassification()
    {
        QFETCH(LocaleId, locale);
        QFETCH(QString, taiwan);
        QFETCH(QString, missing);
        QCOMPARE(CountryDisplay::countryName(QStringLiteral("TW"), locale), taiwan);
        QCOMPARE(CountryDisplay::countryName(QString(), locale), missing);
    }

    // Each space-separated list becomes one row per code, named after the code. The lists must be
    // separated by single spaces with no trailing space: an empty entry would become a row
    // expecting a real continent for an empty code, which maps to `other`.
    void continentFor_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Continent>("expected");

        const QList<std::pair<Continent, const char *>> sets = {
            {Continent::middleEast, "AE SA IL TR QA KW BH OM JO LB IQ IR YE SY PS CY"},
            {Continent::asia, "CN HK MO TW JP KR SG MY TH VN PH ID IN PK BD LK NP MM KH LA BN MN KZ UZ KG TJ TM AF"},
            {Continent::europe, "GB DE FR NL IE SE CH IT ES PL FI NO DK AT BE PT CZ RO HU GR UA RU BY BG HR SK SI "
                                "LT LV EE LU IS MT AL RS BA MK MD GE AM AZ"},
            {Continent::northAmerica, "US CA MX GT CR PA CU DO JM HT HN SV NI BZ TT BB BS PR"},
            {Continent::southAmerica, "BR AR CL CO PE VE EC UY PY BO GY SR"},
            {Continent::oceania, "AU NZ FJ PG NC PF GU WS TO VU"},
            {Continent::africa, "ZA EG NG KE MA GH TZ ET UG DZ TN AO MZ ZW SN CI CM RW MU"},
        };
        for (const auto &[continent, codes] : sets) {
            for (const QString &code : QString::fromLatin1(codes).split(QLatin1Char(' '))) {
                QTest::addRow("%s", qPrintable(code)) << code << continent;
            }
        }

        QTest::newRow("ae lower case") << "ae" << Continent::middleEast;
        QTest::newRow("UAE alias") << "UAE" << Continent::middleEast;
        QTest::newRow("GER alias") << " ger" << Continent::europe;
        QTest::newRow("MAC alias") << "MAC" << Continent::asia;
        // A well-formed code that appears in no continent list falls into `other`.
        QTest::newRow("AQ") << "AQ" << Continent::other;
        QTest::newRow("unknown three letters") << "XYZ" << Continent::other;
        QTest::newRow("empty") << "" << Continent::other;
        QTest::newRow("blank") << "  " << Continent::other;
        QTest::newRow("absent") << QString() << Continent::other;
    }
    void continentFor()
    {
        QFETCH(QString, code);
        QFETCH(Continent, expected);
        QCOMPARE(CountryDisplay::continentFor(code), expected);
    }

    // Every named country must appear on the locations page under a real continent.
    void namedCountriesHaveAContinent()
    {
        // Every code here must have a continent other than `other` and an English name that
        // differs from the code. A code missing from the name table would simply echo back.
        const QStringList named = QStringLiteral(
            "US JP SG HK TW KR GB DE FR NL CA AU IN TH MY PH VN ID AE TR BR RU CN MO IE SE CH IT ES PL "
            "FI NO DK AT BE NZ MX AR CL ZA IL SA").split(QLatin1Char(' '));
        for (const QString &code : named) {
            QVERIFY2(CountryDisplay::continentFor(code) != Continent::other, qPrintable(code));
            QVERIFY2(CountryDisplay::countryName(code, en) != code, qPrintable(code));
        }
    }

    void continentLabel_data()
    {
        QTest::addColumn<Continent>("continent");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("simplified");
        QTest::addColumn<QString>("traditional");

        QTest::newRow("asia") << Continent::asia << "Asia" << "亚洲" << "亞洲";
        QTest::newRow("europe") << Continent::europe << "Europe" << "欧洲" << "歐洲";
        QTest::newRow("northAmerica") << Continent::northAmerica << "North America" << "北美洲" << "北美洲";
        QTest::newRow("southAmerica") << Continent::southAmerica << "South America" << "南美洲" << "南美洲";
        QTest::newRow("oceania") << Continent::oceania << "Oceania" << "大洋洲" << "大洋洲";
        QTest::newRow("africa") << Continent::africa << "Africa" << "非洲" << "非洲";
        QTest::newRow("middleEast") << Continent::middleEast << "Middle East" << "中东" << "中東";
        QTest::newRow("other") << Continent::other << "Other" << "其他" << "其他";
    }
    void continentLabel()
    {
        QFETCH(Continent, continent);
        QFETCH(QString, english);
        QFETCH(QString, simplified);
        QFETCH(QString, traditional);
        QCOMPARE(CountryDisplay::continentLabel(continent, en), english);
        QCOMPARE(CountryDisplay::continentLabel(continent, hans), simplified);
        QCOMPARE(CountryDisplay::continentLabel(continent, hant), traditional);
        // A script-less zh_HK locale must produce the same labels as the Traditional reference
        // locale.
        QCOMPARE(CountryDisplay::continentLabel(continent, locale("zh", "", "HK")), traditional);
    }

    // The colour is picked from a fixed palette using the normalized code. Aliases are replaced
    // first, so "USA" colours like "US", and "uk" like "GB". The rows also show that distinct
    // codes such as GB, HK and DE can share an entry.
    void avatarColor_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");

        QTest::newRow("US") << "US" << "#81c784";
        QTest::newRow("us") << "us" << "#81c784";
        QTest::newRow("USA alias first") << "USA" << "#81c784";
        QTest::newRow("JP") << "JP" << "#9575cd";
        QTest::newRow("CN") << "CN" << "#ffb74d";
        QTest::newRow("FR") << "FR" << "#4dd0e1";
        QTest::newRow("GB") << "GB" << "#a1887f";
        QTest::newRow("uk alias") << "uk" << "#a1887f";
        QTest::newRow("HK") << "HK" << "#a1887f";
        QTest::newRow("DE") << "DE" << "#a1887f";
        // One code for each palette entry not covered above.
        QTest::newRow("AU index 0") << "AU" << "#5b8def";
        QTest::newRow("AD index 1") << "AD" << "#4db6ac";
        QTest::newRow("AG index 2") << "AG" << "#ff8a65";
        QTest::newRow("AT index 3") << "AT" << "#7986cb";
        QTest::newRow("AB index 7") << "AB" << "#f06292";
        QTest::newRow("AE index 8") << "AE" << "#9575cd";
        // Only the first two characters matter here: "XYZ" is coloured as "XY".
        QTest::newRow("only the first two count") << "XYZ" << "#a1887f";  // as XY; YZ would give 3
        // Empty, blank and absent codes share one fallback colour instead of going through the
        // palette.
        QTest::newRow("empty") << "" << "#90a4ae";
        QTest::newRow("blank") << "   " << "#90a4ae";
        QTest::newRow("absent") << QString() << "#90a4ae";
        // One character: the missing second one counts as 0.
        QTest::newRow("one character X") << " x " << "#81c784";  // 37*88 = 3256
        QTest::newRow("one character 1") << "1" << "#7986cb";    // 37*49 = 1813
    }
    void avatarColor()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        const QColor color = CountryDisplay::avatarColor(code);
        QCOMPARE(color.name(), expected);
        // `name()` leaves out alpha, so opacity is checked separately: every colour must be fully
        // opaque.
        QCOMPARE(color.alpha(), 255);
    }
};

// No application object is created; these are pure lookups that need no event loop.
QTEST_APPLESS_MAIN(TstCountryDisplay)
#include "tst_country_display.moc"
