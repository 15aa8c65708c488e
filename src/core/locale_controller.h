#pragma once

#include "core/locale_id.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

class PreferenceStore;

// The interface language: the user's choice among the three supported ones, or the system's.
class LocaleController : public QObject
{
    Q_OBJECT
public:
    explicit LocaleController(PreferenceStore &store, QObject *parent = nullptr);

    const OptionalLocale &override() const { return m_override; }

    QCoro::Task<void> bootstrap();
    QCoro::Task<void> setOverride(OptionalLocale locale);
    QCoro::Task<void> setFollowSystem();

    // The locales the interface supports, in this order: zh, en, zh-Hant.
    static QList<LocaleId> supportedLocales();
    static LocaleId resolve(const OptionalLocale &locale, const QList<LocaleId> &supported);
    static OptionalLocale parse(const std::optional<QString> &text);
    static QString encode(const LocaleId &locale);
    // The locale in force: the override, else the system's first preferred locale, reduced.
    LocaleId effectiveLocale() const;
    static OptionalLocale systemLocale();

Q_SIGNALS:
    void changed();

private:
    PreferenceStore &m_store;
    OptionalLocale m_override;
};
