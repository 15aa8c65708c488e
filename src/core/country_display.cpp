/*
 * Maps a country code, as the service sends it, to what the interface shows: a localised name, a
 * continent and its label, and a letter-avatar colour. Each public function first passes the code
 * through normalizeCode, so every table is keyed by the trimmed, upper-case form with known
 * aliases replaced. The locale picks one of three text columns (English, simplified or traditional
 * Chinese) through scriptOf. The name columns are built into hashes on first use. A code the
 * tables do not list falls back to the code itself for its name and to Continent::other for its
 * continent, and it still gets a palette colour derived from its first two characters.
 */
#include "core/country_display.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <cstdlib>
#include <utility>

namespace {

// Three-letter and colloquial forms the service uses, keyed by their upper-case form.
const QHash<QString, QString> &aliases()
{
    // Built once on first call; keys are upper-case because normalizeCode upper-cases before
    // looking them up, so " usa " becomes "USA" and then "US".
    static const QHash<QString, QString> table = {
        {QStringLiteral("UK"), QStringLiteral("GB")},  {QStringLiteral("USA"), QStringLiteral("US")},
        {QStringLiteral("UAE"), QStringLiteral("AE")}, {QStringLiteral("KOR"), QStringLiteral("KR")},
        {QStringLiteral("JPN"), QStringLiteral("JP")}, {QStringLiteral("SGP"), QStringLiteral("SG")},
        {QStringLiteral("TWN"), QStringLiteral("TW")}, {QStringLiteral("HKG"), QStringLiteral("HK")},
        {QStringLiteral("MAC"), QStringLiteral("MO")}, {QStringLiteral("CHN"), QStringLiteral("CN")},
        {QStringLiteral("GER"), QStringLiteral("DE")}, {QStringLiteral("DEU"), QStringLiteral("DE")},
        {QStringLiteral("FRA"), QStringLiteral("FR")}, {QStringLiteral("AUS"), QStringLiteral("AU")},
        {QStringLiteral("CAN"), QStringLiteral("CA")}, {QStringLiteral("RUS"), QStringLiteral("RU")},
        {QStringLiteral("BRA"), QStringLiteral("BR")}, {QStringLiteral("ARG"), QStringLiteral("AR")},
        {QStringLiteral("IND"), QStringLiteral("IN")}, {QStringLiteral("THA"), QStringLiteral("TH")},
        {QStringLiteral("MYS"), QStringLiteral("MY")}, {QStringLiteral("VNM"), QStringLiteral("VN")},
        {QStringLiteral("PHL"), QStringLiteral("PH")}, {QStringLiteral("IDN"), QStringLiteral("ID")},
    };
    return table;
}

// One row of the name table: the normalised two-letter code and its name in each of the three
// scripts that scriptOf can choose.
struct CountryNames
{
    const char16_t *code;
    const char16_t *english;
    const char16_t *simplified;
    const char16_t *traditional;
};

// Codes absent here still display, as the normalised code itself (see countryName).
constexpr CountryNames nameRows[] = {
    {u"US", u"United States", u"美国", u"美國"},
    {u"JP", u"Japan", u"日本", u"日本"},
    {u"SG", u"Singapore", u"新加坡", u"新加坡"},
    {u"HK", u"Hong Kong", u"香港", u"香港"},
    {u"TW", u"Taiwan", u"台湾", u"台灣"},
    {u"KR", u"South Korea", u"韩国", u"韓國"},
    {u"GB", u"United Kingdom", u"英国", u"英國"},
    {u"DE", u"Germany", u"德国", u"德國"},
    {u"FR", u"France", u"法国", u"法國"},
    {u"NL", u"Netherlands", u"荷兰", u"荷蘭"},
    {u"CA", u"Canada", u"加拿大", u"加拿大"},
    {u"AU", u"Australia", u"澳大利亚", u"澳大利亞"},
    {u"IN", u"India", u"印度", u"印度"},
    {u"TH", u"Thailand", u"泰国", u"泰國"},
    {u"MY", u"Malaysia", u"马来西亚", u"馬來西亞"},
    {u"PH", u"Philippines", u"菲律宾", u"菲律賓"},
    {u"VN", u"Vietnam", u"越南", u"越南"},
    {u"ID", u"Indonesia", u"印度尼西亚", u"印度尼西亞"},
    {u"AE", u"United Arab Emirates", u"阿联酋", u"阿聯酋"},
    {u"TR", u"Turkey", u"土耳其", u"土耳其"},
    {u"BR", u"Brazil", u"巴西", u"巴西"},
    {u"RU", u"Russia", u"俄罗斯", u"俄羅斯"},
    {u"CN", u"China", u"中国", u"中國"},
    {u"MO", u"Macao", u"澳门", u"澳門"},
    {u"IE", u"Ireland", u"爱尔兰", u"愛爾蘭"},
    {u"SE", u"Sweden", u"瑞典", u"瑞典"},
    {u"CH", u"Switzerland", u"瑞士", u"瑞士"},
    {u"IT", u"Italy", u"意大利", u"義大利"},
    {u"ES", u"Spain", u"西班牙", u"西班牙"},
    {u"PL", u"Poland", u"波兰", u"波蘭"},
    {u"FI", u"Finland", u"芬兰", u"芬蘭"},
    {u"NO", u"Norway", u"挪威", u"挪威"},
    {u"DK", u"Denmark", u"丹麦", u"丹麥"},
    {u"AT", u"Austria", u"奥地利", u"奧地利"},
    {u"BE", u"Belgium", u"比利时", u"比利時"},
    {u"NZ", u"New Zealand", u"新西兰", u"紐西蘭"},
    {u"MX", u"Mexico", u"墨西哥", u"墨西哥"},
    {u"AR", u"Argentina", u"阿根廷", u"阿根廷"},
    {u"CL", u"Chile", u"智利", u"智利"},
    {u"ZA", u"South Africa", u"南非", u"南非"},
    {u"IL", u"Israel", u"以色列", u"以色列"},
    {u"SA", u"Saudi Arabia", u"沙特阿拉伯", u"沙烏地阿拉伯"},
};

// Which text column of the name and label tables a locale reads.
enum class Script { english, simplified, traditional };

// The language must equal "zh" exactly, so an upper-case "ZH" counts as English, while the script
// and region checks below ignore case.
bool isChinese(const LocaleId &locale)
{
    return locale.language == QLatin1String("zh");
}

// An explicit script decides first; only a Chinese locale without a script of Hant or Hans falls
// back to its region. For example, zh with region HK and no script is traditional, and zh with
// region CN is simplified.
bool isZhHant(const LocaleId &locale)
{
    if (!isChinese(locale))
        return false;
    if (locale.script.compare(QLatin1String("Hant"), Qt::CaseInsensitive) == 0)
        return true;
    if (locale.script.compare(QLatin1String("Hans"), Qt::CaseInsensitive) == 0)
        return false;
    static const QStringList traditionalRegions = {QStringLiteral("TW"), QStringLiteral("HK"),
                                                   QStringLiteral("MO")};
    return traditionalRegions.contains(locale.country, Qt::CaseInsensitive);
}

Script scriptOf(const LocaleId &locale)
{
    if (isZhHant(locale))
        return Script::traditional;
    return isChinese(locale) ? Script::simplified : Script::english;
}

// Turns one script's column of nameRows into a code-to-name hash, converting the UTF-16 literals
// to QString once instead of on every lookup.
QHash<QString, QString> buildColumn(Script script)
{
    QHash<QString, QString> column;
    for (const CountryNames &row : nameRows) {
        const char16_t *name = script == Script::traditional ? row.traditional
                               : script == Script::simplified ? row.simplified
                                                              : row.english;
        column.insert(QString::fromUtf16(row.code), QString::fromUtf16(name));
    }
    return column;
}

// The column of the name table for the locale's language, keyed by normalised code.
const QHash<QString, QString> &namesFor(const LocaleId &locale)
{
    // Function-local statics, so each column is built on first use and then shared by every later
    // call.
    static const QHash<QString, QString> english = buildColumn(Script::english);
    static const QHash<QString, QString> simplified = buildColumn(Script::simplified);
    static const QHash<QString, QString> traditional = buildColumn(Script::traditional);
    // The english case only breaks out of the switch; English is also the fall-through result.
    switch (scriptOf(locale)) {
    case Script::traditional:
        return traditional;
    case Script::simplified:
        return simplified;
    case Script::english:
        break;
    }
    return english;
}

// The text shown for a missing code.
QString unknown(const LocaleId &locale)
{
    switch (scriptOf(locale)) {
    case Script::traditional:
        return QStringLiteral("未知地區");
    case Script::simplified:
        return QStringLiteral("未知地区");
    case Script::english:
        break;
    }
    return QStringLiteral("Unknown");
}

// Membership sets in the order they are tested: Middle East first, so that the countries it
// shares a landmass with elsewhere are filed under it.
const std::array<std::pair<Continent, QStringList>, 7> &continentSets()
{
    // Continent::other has no set; it is what continentFor returns when no set contains the code.
    static const std::array<std::pair<Continent, QStringList>, 7> sets = {{
        {Continent::middleEast,
         QStringLiteral("AE SA IL TR QA KW BH OM JO LB IQ IR YE SY PS CY").split(QLatin1Char(' '))},
        {Continent::asia, QStringLiteral("CN HK MO TW JP KR SG MY TH VN PH ID IN PK BD LK NP MM KH LA BN MN "
                                         "KZ UZ KG TJ TM AF")
                              .split(QLatin1Char(' '))},
        {Continent::europe, QStringLiteral("GB DE FR NL IE SE CH IT ES PL FI NO DK AT BE PT CZ RO HU GR UA RU "
                                           "BY BG HR SK SI LT LV EE LU IS MT AL RS BA MK MD GE AM AZ")
                                .split(QLatin1Char(' '))},
        {Continent::northAmerica,
         QStringLiteral("US CA MX GT CR PA CU DO JM HT HN SV NI BZ TT BB BS PR").split(QLatin1Char(' '))},
        {Continent::southAmerica, QStringLiteral("BR AR CL CO PE VE EC UY PY BO GY SR").split(QLatin1Char(' '))},
        {Continent::oceania, QStringLiteral("AU NZ FJ PG NC PF GU WS TO VU").split(QLatin1Char(' '))},
        {Continent::africa, QStringLiteral("ZA EG NG KE MA GH TZ ET UG DZ TN AO MZ ZW SN CI CM RW MU")
                                .split(QLatin1Char(' '))},
    }};
    return sets;
}

// One label row per continent, with the same three script columns as CountryNames.
struct ContinentLabel
{
    Continent continent;
    const char16_t *english;
    const char16_t *simplified;
    const char16_t *traditional;
};

// Each of the eight Continent values has a row, so continentLabel finds a match for any declared
// value.
constexpr ContinentLabel labelRows[] = {
    {Continent::asia, u"Asia", u"亚洲", u"亞洲"},
    {Continent::europe, u"Europe", u"欧洲", u"歐洲"},
    {Continent::northAmerica, u"North America", u"北美洲", u"北美洲"},
    {Continent::southAmerica, u"South America", u"南美洲", u"南美洲"},
    {Continent::oceania, u"Oceania", u"大洋洲", u"大洋洲"},
    {Continent::africa, u"Africa", u"非洲", u"非洲"},
    {Continent::middleEast, u"Middle East", u"中东", u"中東"},
    {Continent::other, u"Other", u"其他", u"其他"},
};

constexpr QRgb avatarPalette[] = {0xFF5B8DEF, 0xFF4DB6AC, 0xFFFF8A65, 0xFF7986CB, 0xFF4DD0E1,
                                  0xFFFFB74D, 0xFF81C784, 0xFFF06292, 0xFF9575CD, 0xFFA1887F};
// Used only when the normalised code is empty, so an absent code is told apart from one that has a
// letter avatar.
constexpr QRgb missingCodeColor = 0xFF90A4AE;

} // namespace

// A null or blank code trims to empty and gives the empty text, because the alias table returns
// its default, the empty input, for it; an unknown code comes back upper-cased and unchanged.
QString CountryDisplay::normalizeCode(const QString &code)
{
    const QString upper = code.trimmed().toUpper();
    return aliases().value(upper, upper);
}

QString CountryDisplay::countryName(const QString &code, const LocaleId &locale)
{
    const QString normalized = normalizeCode(code);
    if (normalized.isEmpty())
        return unknown(locale);
    // The normalised code is the default value, so an unlisted code such as "XX" is shown as "XX"
    // rather than as the unknown text.
    return namesFor(locale).value(normalized, normalized);
}

Continent CountryDisplay::continentFor(const QString &code)
{
    const QString normalized = normalizeCode(code);
    if (normalized.isEmpty())
        return Continent::other;
    // The sets are tested in array order, and the first set that contains the code wins;
    // QStringList::contains is case-sensitive here, which works because normalizeCode has already
    // upper-cased the code.
    for (const auto &[continent, codes] : continentSets()) {
        if (codes.contains(normalized))
            return continent;
    }
    return Continent::other;
}

QString CountryDisplay::continentLabel(Continent continent, const LocaleId &locale)
{
    const Script script = scriptOf(locale);
    for (const ContinentLabel &row : labelRows) {
        if (row.continent != continent)
            continue;
        return QString::fromUtf16(script == Script::traditional ? row.traditional
                                  : script == Script::simplified ? row.simplified
                                                                 : row.english);
    }
    // Reached only for a value outside the declared enumerators, for example one produced by a
    // cast.
    return {};
}

QColor CountryDisplay::avatarColor(const QString &code)
{
    const QString normalized = normalizeCode(code);
    if (normalized.isEmpty())
        return QColor::fromRgba(missingCodeColor);
    // A one-character code has no second character; it counts as 0, so such a code still
    // gets a palette colour like every other letter avatar.
    const int a = normalized.at(0).unicode();
    const int b = normalized.size() > 1 ? normalized.at(1).unicode() : 0;
    // Worked example for "US": 37·85 + 17·83 = 4556, and 4556 % 10 = 6, so the code takes palette
    // entry 6. The result always falls between 0 and 9, matching the ten palette entries.
    const int index = std::abs(37 * a + 17 * b) % 10;
    return QColor::fromRgba(avatarPalette[index]);
}
