#include "app/launch_profile.h"
#include "app/vpn_app.h"
#include "core/app_config.h"
#include "core/preference_store.h"
#include "platform/desktop_url_opener.h"
#include "platform/memory_secret_store.h"
#include "platform/secret_store.h"
#include "vpn/vpn_bridge.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <exception>

Q_IMPORT_QML_PLUGIN(TavrinPlugin)

namespace {

// A back-end that fails to come up is reported with one line and left out; start-up goes on.
template<typename Make>
auto registerBackend(const char *name, Make make) -> decltype(make())
{
    try {
        return make();
    } catch (const std::exception &error) {
        qDebug("platform back-end %s failed to register: %s", name, error.what());
    } catch (...) {
        qDebug("platform back-end %s failed to register: unknown error", name);
    }
    return nullptr;
}

// Stands in for a URL opener that could not be registered: nothing is opened.
class NoUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &) override { return false; }
};

} // namespace

int main(int argc, char *argv[])
{
    // Qt's platform binding comes first: every back-end below is a Qt object, and the
    // per-user folders are named after the organisation and the application.
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QGuiApplication::setApplicationName(QStringLiteral("Tavrin"));
    QGuiApplication::setApplicationDisplayName(VpnApp::kTitle);

    // The platform back-ends: the per-user folder locator, the secret store, the URL opener.
    const LaunchProfile profile = LaunchProfile::fromEnvironment();
    if (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).isEmpty())
        qDebug("platform back-end folder locator failed to register: no per-user data folder");
    std::unique_ptr<SecretStore> secrets = registerBackend("secret store", [&] { return profile.createSecretStore(); });
    if (!secrets)
        secrets = std::make_unique<MemorySecretStore>();  // this run only: the token is not kept
    std::unique_ptr<UrlOpener> urlOpener =
        registerBackend("URL opener", [] { return std::unique_ptr<UrlOpener>(new DesktopUrlOpener); });
    if (!urlOpener)
        urlOpener = std::make_unique<NoUrlOpener>();

    // Every stored entry is in memory from here on.
    const std::unique_ptr<PreferenceStore> store = profile.openPreferences();
    const QString apiBase = AppConfig::effectiveApiBase(*store);

    VpnApp root(*store, apiBase, *secrets, *urlOpener, &createPlatformBridge);
    QQmlApplicationEngine engine;
    root.attach(engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Tavrin/app/Main.qml")));
    return app.exec();
}
