#include "core/app_settings.h"

#include "core/preference_keys.h"
#include "core/preference_store.h"

AppSettings::AppSettings(PreferenceStore &store, QObject *parent) : QObject(parent), m_store(store) {}

QCoro::Task<void> AppSettings::bootstrap()
{
    // Read once and dropped: nothing in this version acts on these entries.
    for (const QString &key : PreferenceKeys::legacyBooleans)
        (void)m_store.getBool(key);
    for (const QString &key : PreferenceKeys::legacyTexts)
        (void)m_store.getString(key);
    Q_EMIT changed();
    co_return;
}
