#pragma once

#include "core/continent.h"
#include "core/locale_id.h"

#include <QColor>
#include <QString>

// Everything the interface shows for a country code: the normalised code, the country's name,
// its continent and that continent's label, and the colour of the letter avatar that stands
// in for a missing flag. Pure functions over constant tables.
//
// A code "in any form" is the code as the service sent it: any case, blanks around it, or a
// known three-letter alias. A null QString stands for an absent code.
class CountryDisplay
{
public:
    CountryDisplay() = delete;

    // Trimmed, upper-cased, alias replaced; the empty text for an absent or blank code.
    static QString normalizeCode(const QString &code);
    // The name in the locale's language; the missing-code text for an empty code; the
    // normalised code itself when the table has no name for it.
    static QString countryName(const QString &code, const LocaleId &locale);
    static Continent continentFor(const QString &code);
    static QString continentLabel(Continent continent, const LocaleId &locale);
    // Opaque; the neutral colour for an empty code.
    static QColor avatarColor(const QString &code);
};
