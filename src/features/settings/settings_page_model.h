#pragma once

#include "core/locale_controller.h"
#include "core/theme_controller.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

// The settings page's view of the two display controllers: which theme segment and which
// language row are current, and the choices handed straight to the controllers. It keeps no
// state of its own; the marks move when a controller announces its change.
class SettingsPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LocaleController *localeController READ localeController WRITE setLocaleController NOTIFY
                   localeControllerChanged)
    Q_PROPERTY(ThemeController *themeController READ themeController WRITE setThemeController NOTIFY
                   themeControllerChanged)
    // "system", "zh", "zh_Hant" or "en".
    Q_PROPERTY(QString languageGroup READ languageGroup NOTIFY languageGroupChanged)
    // "system", "light" or "dark".
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
    // The language rows in order: {key, icon, text} with `text` naming the catalogue entry.
    Q_PROPERTY(QVariantList languageRows READ languageRows CONSTANT)
    // The theme segments in order: {value, icon, text}.
    Q_PROPERTY(QVariantList themeSegments READ themeSegments CONSTANT)

public:
    explicit SettingsPageModel(QObject *parent = nullptr);

    LocaleController *localeController() const { return m_locale; }
    void setLocaleController(LocaleController *controller);
    ThemeController *themeController() const { return m_theme; }
    void setThemeController(ThemeController *controller);

    QString languageGroup() const;
    QString themeMode() const;
    static QVariantList languageRows();
    static QVariantList themeSegments();

    // The row a stored language choice belongs to.
    static QString languageGroupOf(const OptionalLocale &override);
    // The choice a row stands for: nullopt for "system" (follow the system).
    static OptionalLocale localeOfKey(const QString &key);

    // Stored and applied even when it is the current choice already. Unknown keys are ignored.
    Q_INVOKABLE void chooseLanguage(const QString &key);
    Q_INVOKABLE void chooseTheme(const QString &mode);

Q_SIGNALS:
    void localeControllerChanged();
    void themeControllerChanged();
    void languageGroupChanged();
    void themeModeChanged();

private:
    QPointer<LocaleController> m_locale;
    QPointer<ThemeController> m_theme;
};
