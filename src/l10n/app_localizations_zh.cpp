/*
 * Defines the Simplified and Traditional Chinese catalogues by expanding the text table once per
 * column. The Traditional class derives from the Simplified one but overrides its locale name and
 * every entry, so it inherits no text.
 */
#include "l10n/app_localizations_zh.h"

AppLocalizationsZh::AppLocalizationsZh(QObject *parent) : AppLocalizations(parent) {}

QString AppLocalizationsZh::localeName() const
{
    return QStringLiteral("zh");
}

// The parent passes through the Simplified constructor to the base catalogue.
AppLocalizationsZhHant::AppLocalizationsZhHant(QObject *parent) : AppLocalizationsZh(parent) {}

QString AppLocalizationsZhHant::localeName() const
{
    return QStringLiteral("zh_Hant");
}

// Simplified Chinese: the table's second column.
#define L10N_TEXT(name, en, zh, zhHant) \
    QString AppLocalizationsZh::name() const { return QStringLiteral(zh); }
#define L10N_PIECE(name, en, zh, zhHant) L10N_TEXT(name, en, zh, zhHant)
#include "l10n/app_localizations_texts.inc"
#undef L10N_TEXT
#undef L10N_PIECE

// Traditional Chinese: the table's third column.
#define L10N_TEXT(name, en, zh, zhHant) \
    QString AppLocalizationsZhHant::name() const { return QStringLiteral(zhHant); }
// Pieces follow the same column as plain texts.
#define L10N_PIECE(name, en, zh, zhHant) L10N_TEXT(name, en, zh, zhHant)
#include "l10n/app_localizations_texts.inc"
#undef L10N_TEXT
#undef L10N_PIECE
