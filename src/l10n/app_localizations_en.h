/*
 * Declares the English catalogue, which overrides the locale name and every entry the base class
 * declares pure.
 */
#pragma once

#include "l10n/app_localizations.h"

// The English catalogue.
class AppLocalizationsEn : public AppLocalizations
{
    Q_OBJECT
public:
    explicit AppLocalizationsEn(QObject *parent = nullptr);

    QString localeName() const override;

// Both macros declare overrides, matching the base's two pure declarations.
#define L10N_TEXT(name, en, zh, zhHant) QString name() const override;
#define L10N_PIECE(name, en, zh, zhHant) QString name() const override;
#include "l10n/app_localizations_texts.inc"
#undef L10N_TEXT
#undef L10N_PIECE
};
