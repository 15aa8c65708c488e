#pragma once

#include "core/app_settings.h"
#include "core/locale_controller.h"
#include "core/session.h"
#include "core/theme_controller.h"
#include "l10n/app_localizations.h"
#include "vpn/vpn_controller.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTranslator>
#include <functional>
#include <memory>

class ApiClient;
class Notices;
class PreferenceStore;
class SecretStore;
class UrlOpener;
class VpnBridge;

// The application's root: built once by main with the opened preference store and the effective
// service base URL, it owns the six shared objects and hands the same instance of each to every
// screen. Each object is created the first time something asks for it; the observable ones that
// restore state start their bootstrap right after creation, without being awaited.
//
// QML sees the root as the singleton `VpnApp` of the engine it was attached to. The text
// catalogue (`l10n`) is replaced by a new object whenever the language in force changes, so every
// binding that reads a text follows at once.
class VpnApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString apiBase READ apiBase CONSTANT)
    Q_PROPERTY(Session *session READ session CONSTANT)
    Q_PROPERTY(LocaleController *localeController READ localeController CONSTANT)
    Q_PROPERTY(ThemeController *themeController READ themeController CONSTANT)
    Q_PROPERTY(AppSettings *appSettings READ appSettings CONSTANT)
    Q_PROPERTY(VpnController *vpnController READ vpnController CONSTANT)
    Q_PROPERTY(AppLocalizations *l10n READ l10n NOTIFY l10nChanged)
    // The locale in force, reduced to a supported one: "zh_Hans", "en" or "zh_Hant".
    Q_PROPERTY(QString localeName READ localeName NOTIFY l10nChanged)

public:
    using BridgeFactory = std::function<std::unique_ptr<VpnBridge>()>;

    // The application title, the same in every language.
    static inline const QString kTitle = QStringLiteral("Tavrin");

    // The stores and the opener must outlive the root. The bridge factory is called once, when
    // the VpnController is first asked for.
    VpnApp(PreferenceStore &store, QString apiBase, SecretStore &secrets, UrlOpener &urlOpener,
           BridgeFactory bridgeFactory, QObject *parent = nullptr);
    ~VpnApp() override;

    // The root of the engine, for QML's singleton lookup. Fails when none was attached.
    static VpnApp *create(QQmlEngine *engine, QJSEngine *);
    // The root attached to the engine, or null.
    static VpnApp *of(const QQmlEngine *engine);

    // Makes this the root that the engine's QML sees, and keeps the engine's interface language
    // and the toolkit's own texts in step with the catalogue. The root must outlive the engine.
    void attach(QQmlEngine &engine);

    QString title() const { return kTitle; }
    QString apiBase() const { return m_apiBase; }
    PreferenceStore &store() const { return m_store; }

    // The six shared objects, in their declared order.
    ApiClient *apiClient();
    Session *session();
    LocaleController *localeController();
    ThemeController *themeController();
    AppSettings *appSettings();
    VpnController *vpnController();

    AppLocalizations *l10n();
    QString localeName();
    Notices *notices();

    // Opens a web address in the default browser; false when that did not happen.
    Q_INVOKABLE bool openUrl(const QString &url);

Q_SIGNALS:
    void l10nChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateCatalogue();
    void installToolkitTranslations(const LocaleId &locale);

    PreferenceStore &m_store;
    const QString m_apiBase;
    SecretStore &m_secrets;
    UrlOpener &m_urlOpener;
    BridgeFactory m_bridgeFactory;

    // Declared in creation order, so that they are torn down in the reverse one.
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<LocaleController> m_localeController;
    std::unique_ptr<ThemeController> m_themeController;
    std::unique_ptr<AppSettings> m_appSettings;
    std::unique_ptr<VpnController> m_vpnController;

    std::unique_ptr<AppLocalizations> m_l10n;
    LocaleId m_locale;
    std::unique_ptr<Notices> m_notices;
    QList<QPointer<QQmlEngine>> m_engines;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};
