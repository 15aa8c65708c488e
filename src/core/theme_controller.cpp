/*
 * Keeps the theme mode in memory and in the preference store: bootstrap reads the stored text once
 * and announces it, setMode stores a new choice and announces it, and encode gives the spelling
 * that bootstrap reads back.
 */
#include "core/theme_controller.h"

#include "core/preference_keys.h"
#include "core/preference_store.h"

ThemeController::ThemeController(PreferenceStore &store, QObject *parent) : QObject(parent), m_store(store) {}

QCoro::Task<void> ThemeController::bootstrap()
{
    // Only the exact texts "light" and "dark" pick those modes; any other stored text, such as
    // "Dark" or an empty one, means following the system.
    const auto stored = m_store.getString(PreferenceKeys::themeMode);
    if (stored == QLatin1String("light"))
        m_mode = Mode::light;
    else if (stored == QLatin1String("dark"))
        m_mode = Mode::dark;
    else
        m_mode = Mode::system;
    Q_EMIT changed();
    co_return;
}

QCoro::Task<void> ThemeController::setMode(Mode mode)
{
    if (mode == m_mode)
        co_return;
    m_mode = mode;
    co_await m_store.setString(PreferenceKeys::themeMode, encode(mode));
    Q_EMIT changed();
}

QString ThemeController::encode(Mode mode)
{
    switch (mode) {
    case Mode::light:
        return QStringLiteral("light");
    case Mode::dark:
        return QStringLiteral("dark");
    case Mode::system:
        break;
    }
    return QStringLiteral("system");
}
