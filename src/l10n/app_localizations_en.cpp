/*
 * Defines the English catalogue: each table entry returns its English column as a literal, and the
 * locale name is "en".
 */
#include "l10n/app_localizations_en.h"

AppLocalizationsEn::AppLocalizationsEn(QObject *parent) : AppLocalizations(parent) {}

QString AppLocalizationsEn::localeName() const
{
    return QStringLiteral("en");
}

// Each entry answers with the table's English column.
#define L10N_TEXT(name, en, zh, zhHant) \
    QString AppLocalizationsEn::name() const { return QStringLiteral(en); }
// Pieces are defined exactly like plain texts, so both entry kinds answer with English.
#define L10N_PIECE(name, en, zh, zhHant) L10N_TEXT(name, en, zh, zhHant)
#include "l10n/app_localizations_texts.inc"
#undef L10N_TEXT
#undef L10N_PIECE
