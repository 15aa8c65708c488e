#pragma once

#include "l10n/app_localizations.h"

// The Simplified Chinese catalogue; also the interface of every language without a variant.
class AppLocalizationsZh : public AppLocalizations
{
    Q_OBJECT
public:
    explicit AppLocalizationsZh(QObject *parent = nullptr);

    QString localeName() const override;

#define L10N_TEXT(name, en, zh, zhHant) QString name() const override;
#define L10N_PIECE(name, en, zh, zhHant) QString name() const override;
#include "l10n/app_localizations_texts.inc"
#undef L10N_TEXT
#undef L10N_PIECE
};

// The Traditional Chinese catalogue. Every entry is answered with the Traditional column, also
// where it happens to equal the Simplified text, so no text silently falls back to Simplified.
class AppLocalizationsZhHant : public AppLocalizationsZh
{
    Q_OBJECT
public:
    explicit AppLocalizationsZhHant(QObject *parent = nullptr);

    QString localeName() const override;

#define L10N_TEXT(name, en, zh, zhHant) QString name() const override;
#define L10N_PIECE(name, en, zh, zhHant) QString name() const override;
#include "l10n/app_localizations_texts.inc"
#undef L10N_TEXT
#undef L10N_PIECE
};
