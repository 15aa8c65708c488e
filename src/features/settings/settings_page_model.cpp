/*
 * Maps the locale and theme controllers onto the keys the settings page compares against and
 * forwards the page's choices back to them. The current group and mode are computed from the
 * controllers on each read; the model only passes their changed signals on. Choices start the
 * controllers' coroutines through startDetached, which swallows any failure, so the page never
 * waits on a write. The row and segment lists are fixed tables whose keys match what
 * languageGroupOf, localeOfKey and chooseTheme accept.
 */
#include "features/settings/settings_page_model.h"

#include <QCoroTask>
#include <QVariantMap>

namespace {

// The page does not wait for a choice to be stored; a failed write has nobody to tell, and the
// marks simply stay where the controller left them.
QCoro::Task<void> startDetached(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

QVariantMap entry(const char *keyName, const QString &key, const QString &icon, const QString &text)
{
    // keyName differs between the two lists: "key" for the language rows and "value" for the theme
    // segments.
    return {{QLatin1String(keyName), key}, {QStringLiteral("icon"), icon}, {QStringLiteral("text"), text}};
}

} // namespace

SettingsPageModel::SettingsPageModel(QObject *parent) : QObject(parent) {}

void SettingsPageModel::setLocaleController(LocaleController *controller)
{
    if (m_locale == controller)
        return;
    if (m_locale)
        disconnect(m_locale, nullptr, this, nullptr);
    m_locale = controller;
    if (controller)
        connect(controller, &LocaleController::changed, this, &SettingsPageModel::languageGroupChanged);
    Q_EMIT localeControllerChanged();
    // Emitted even when the new controller is null, since the group then reads as "system".
    Q_EMIT languageGroupChanged();
}

void SettingsPageModel::setThemeController(ThemeController *controller)
{
    if (m_theme == controller)
        return;
    if (m_theme)
        disconnect(m_theme, nullptr, this, nullptr);
    m_theme = controller;
    if (controller)
        connect(controller, &ThemeController::changed, this, &SettingsPageModel::themeModeChanged);
    Q_EMIT themeControllerChanged();
    Q_EMIT themeModeChanged();
}

QString SettingsPageModel::languageGroup() const
{
    // With no controller this reads the same as having no override: "system".
    return languageGroupOf(m_locale ? m_locale->override() : OptionalLocale());
}

QString SettingsPageModel::themeMode() const
{
    return ThemeController::encode(m_theme ? m_theme->mode() : ThemeController::Mode::system);
}

QVariantList SettingsPageModel::languageRows()
{
    return {
        entry("key", QStringLiteral("system"), QStringLiteral("translate"), QStringLiteral("settingsSystemDefault")),
        entry("key", QStringLiteral("zh"), QStringLiteral("language"), QStringLiteral("languageSimplifiedChinese")),
        entry("key", QStringLiteral("zh_Hant"), QStringLiteral("language"),
              QStringLiteral("languageTraditionalChinese")),
        entry("key", QStringLiteral("en"), QStringLiteral("language"), QStringLiteral("languageEnglish")),
    };
}

QVariantList SettingsPageModel::themeSegments()
{
    return {
        entry("value", QStringLiteral("system"), QStringLiteral("brightness_auto"),
              QStringLiteral("settingsSystemDefault")),
        entry("value", QStringLiteral("light"), QStringLiteral("light_mode"), QStringLiteral("settingsThemeLight")),
        entry("value", QStringLiteral("dark"), QStringLiteral("dark_mode"), QStringLiteral("settingsThemeDark")),
    };
}

QString SettingsPageModel::languageGroupOf(const OptionalLocale &override)
{
    if (!override)
        return QStringLiteral("system");
    // Example: an English override with any script gives "en"; a Chinese one with script Hant
    // gives "zh_Hant"; every other override, whatever its language, falls into "zh".
    if (override->canonicalLanguage() == QLatin1String("en"))
        return QStringLiteral("en");
    if (override->script == QLatin1String("Hant"))
        return QStringLiteral("zh_Hant");
    return QStringLiteral("zh");
}

OptionalLocale SettingsPageModel::localeOfKey(const QString &key)
{
    if (key == QLatin1String("zh"))
        return LocaleId::zhHans();
    if (key == QLatin1String("zh_Hant"))
        return LocaleId::zhHant();
    if (key == QLatin1String("en"))
        return LocaleId::en();
    // Both "system" and unknown keys give nullopt, so a caller has to test for "system" first, as
    // chooseLanguage does.
    return std::nullopt;
}

void SettingsPageModel::chooseLanguage(const QString &key)
{
    if (!m_locale)
        return;
    // The "system" key clears the override instead of storing one; an unknown key gets nullopt
    // from localeOfKey and starts nothing.
    if (key == QLatin1String("system")) {
        startDetached(m_locale->setFollowSystem());
        return;
    }
    if (const OptionalLocale locale = localeOfKey(key))
        startDetached(m_locale->setOverride(*locale));
}

void SettingsPageModel::chooseTheme(const QString &mode)
{
    if (!m_theme)
        return;
    // Any other text, including a different casing, starts nothing.
    if (mode == QLatin1String("system"))
        startDetached(m_theme->setMode(ThemeController::Mode::system));
    else if (mode == QLatin1String("light"))
        startDetached(m_theme->setMode(ThemeController::Mode::light));
    else if (mode == QLatin1String("dark"))
        startDetached(m_theme->setMode(ThemeController::Mode::dark));
}
