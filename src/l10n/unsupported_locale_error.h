#pragma once

#include "core/app_error.h"
#include "core/locale_id.h"

// Asked for a catalogue in a language that has no variant. The running app never gets here: the
// locale it asks for is always reduced to a supported one first, so meeting this is a programming
// fault, and the message says so.
class UnsupportedLocaleError : public AppError
{
public:
    explicit UnsupportedLocaleError(const LocaleId &locale)
        : AppError(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                                  "The text catalogue generator may be at fault: please report it, "
                                  "enclosing a small sample app that shows the problem and the "
                                  "generator configuration it was built with.")
                       .arg(locale.toString())),
          m_locale(locale)
    {
    }

    const LocaleId &locale() const { return m_locale; }

private:
    LocaleId m_locale;
};
