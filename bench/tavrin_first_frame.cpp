// Starts the client as main does (profile from TAVRIN_PROFILE_DIR) and prints "first-frame" when
// the first frame showing the sign-in page has been put on screen, then ends at once.
#include "app/launch_profile.h"
#include "app/vpn_app.h"
#include "core/app_config.h"
#include "core/preference_store.h"
#include "platform/secret_store.h"
#include "platform/url_opener.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>

// Imports the statically linked QML plugin so that the qrc:/Tavrin module used by Main.qml can be
// found.
Q_IMPORT_QML_PLUGIN(TavrinPlugin)

namespace {

// A depth-first search in pre-order that returns the first item whose objectName matches, or null
// when none does.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Returns false for every URL and hands nothing to the desktop, so the probe opens nothing while
// it runs.
class NoUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &) override { return false; }
};
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QGuiApplication::setApplicationName(QStringLiteral("Tavrin"));
    const LaunchProfile profile = LaunchProfile::fromEnvironment();
    std::unique_ptr<SecretStore> secrets = profile.createSecretStore();
    NoUrlOpener opener;
    const std::unique_ptr<PreferenceStore> store = profile.openPreferences();
    VpnApp root(*store, AppConfig::effectiveApiBase(*store), *secrets, opener, VpnApp::BridgeFactory());
    QQmlApplicationEngine engine;
    root.attach(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Tavrin/app/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    // frameSwapped fires after every frame. Frames shown before the "gate" item exists, or before
    // its gateState reads "signedOut", are skipped, so the time covers the sign-in page actually
    // being shown.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] {
        QQuickItem *gate = findItem(window->contentItem(), QStringLiteral("gate"));
        if (!gate || gate->property("gateState").toString() != QLatin1String("signedOut"))
            return;
        std::puts("first-frame");
        std::fflush(stdout);
        // _Exit skips destructors and event-loop teardown, so the parent's measurement ends at
        // start-up and does not include shutdown.
        std::_Exit(0);
    });
    return app.exec();
}
