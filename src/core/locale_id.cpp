/*
 * Turns locale tags from the platform and from settings into a language, script and country, and
 * turns them back into underscore-joined text or a QLocale. parse() strips encoding and modifier
 * suffixes, then assigns subtags by their length. fromQLocale() runs QLocale's names through
 * parse(), and toQLocale() hands the toString() text back to QLocale.
 */
#include "core/locale_id.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

QString LocaleId::canonicalLanguage() const
{
    // The deprecated ISO 639 codes that still turn up in system locales.
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")}, {QStringLiteral("tl"), QStringLiteral("fil")},
        {QStringLiteral("no"), QStringLiteral("nb")},
    };
    // Lowercased before the lookup, so "IW" and "iw" both become "he"; a code not in the table
    // comes back lowercased.
    const QString lower = language.toLower();
    return replaced.value(lower, lower);
}

QString LocaleId::toString() const
{
    QStringList parts{language};
    if (!script.isEmpty())
        parts << script;
    if (!country.isEmpty())
        parts << country;
    return parts.join(QLatin1Char('_'));
}

LocaleId LocaleId::parse(const QString &tag)
{
    LocaleId id;
    QString t = tag.trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));  // "en_US.UTF-8"
    if (dot >= 0)
        t.truncate(dot);
    // Drops a modifier such as "@euro"; the encoding suffix is already gone at this point.
    const int at = t.indexOf(QLatin1Char('@'));
    if (at >= 0)
        t.truncate(at);
    if (t.isEmpty() || t == QLatin1String("C") || t == QLatin1String("POSIX"))
        return id;
    // Hyphens and underscores both separate subtags; doubled separators leave no empty parts.
    const QStringList parts = t.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return id;
    id.language = parts.at(0).toLower();
    for (int i = 1; i < parts.size(); ++i) {
        const QString &p = parts.at(i);
        // A four-letter subtag is taken as the script only once and only before any region, then
        // title-cased: "hant" becomes "Hant".
        if (p.size() == 4 && id.script.isEmpty() && id.country.isEmpty())
            id.script = p.left(1).toUpper() + p.mid(1).toLower();
        else if (id.country.isEmpty() && (p.size() == 2 || p.size() == 3))
            id.country = p.toUpper();
    }
    // The first two- or three-letter subtag is the region; later ones and other lengths are
    // ignored, so "zh-hant-tw-x" gives zh, Hant, TW.
    return id;
}

LocaleId LocaleId::fromQLocale(const QLocale &locale)
{
    // The C locale has no language, so an empty id is returned, which callers treat as unknown.
    if (locale.language() == QLocale::C)
        return {};
    // bcp47Name() carries a script only where it is not implied by the language and region,
    // which is what the platform reported; name() always carries the region.
    LocaleId id = parse(locale.bcp47Name());
    if (id.country.isEmpty())
        id.country = parse(locale.name()).country;
    return id;
}

QLocale LocaleId::toQLocale() const
{
    return QLocale(toString());
}
