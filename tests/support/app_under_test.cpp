/*
 * Starts the real application in a throw-away profile folder for UI tests. Each setter opens its
 * own store on that folder, writes through it and blocks on the write with runTask. start() then
 * reopens both stores, resolves the API base, builds VpnApp without a tunnel bridge, attaches it
 * to a new QML engine and loads the root QML. The window, item and gate queries walk the loaded
 * scene and give null or empty before start().
 */
#include "support/app_under_test.h"

#include "app/launch_profile.h"
#include "app/vpn_app.h"
#include "core/app_config.h"
#include "core/preference_store.h"
#include "platform/secret_store.h"
#include "platform/url_opener.h"
#include "support/quick_items.h"
#include "support/test_support.h"
#include "support/window_capture.h"

#include <QTest>

namespace {

// Stands in for the system URL opener: it opens nothing, keeps each URL as a string and reports
// success.
class RecordingUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override
    {
        opened.append(url.toString());
        return true;
    }
    QStringList opened;
};

} // namespace

AppUnderTest::AppUnderTest() = default;

AppUnderTest::~AppUnderTest()
{
    // Runs while the window still exists; window() is null when start() never ran.
    WindowCapture::saveIfFailed(window());
    // The engine goes before the root whose objects its bindings read.
    m_engine.reset();
    // The stores and URL opener that VpnApp refers to are destroyed only after this body, by
    // member destruction.
    m_app.reset();
}

void AppUnderTest::setApiBaseOverride(const QString &base)
{
    // The store is dropped on return, so the value must reach the profile before start() reopens
    // it.
    auto store = LaunchProfile::inFolder(m_profile.path()).openPreferences();
    runTask(AppConfig::setOverride(*store, base));
}

void AppUnderTest::setToken(const QString &token)
{
    auto secrets = LaunchProfile::inFolder(m_profile.path()).createSecretStore();
    runTask(secrets->write(SecretStore::accessTokenName, token));
}

void AppUnderTest::setPreference(const QString &key, const QString &value)
{
    auto store = LaunchProfile::inFolder(m_profile.path()).openPreferences();
    runTask(store->setString(key, value));
}

std::optional<QString> AppUnderTest::storedToken()
{
    auto secrets = LaunchProfile::inFolder(m_profile.path()).createSecretStore();
    // A fresh store reads what the profile holds now, including writes made by the running app.
    return runTask(secrets->read(SecretStore::accessTokenName));
}

void AppUnderTest::start()
{
    const LaunchProfile profile = LaunchProfile::inFolder(m_profile.path());
    m_secrets = profile.createSecretStore();
    m_urlOpener = std::make_unique<RecordingUrlOpener>();
    m_store = profile.openPreferences();
    // Resolved once here, so an override set after start() does not reach this VpnApp.
    const QString apiBase = AppConfig::effectiveApiBase(*m_store);
    // No tunnel bridge: these runs never connect.
    m_app = std::make_unique<VpnApp>(*m_store, apiBase, *m_secrets, *m_urlOpener, VpnApp::BridgeFactory());
    // attach runs before load so the root QML can bind to the app when it is created.
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_app->attach(*m_engine);
    m_engine->load(QUrl(QStringLiteral("qrc:/Tavrin/app/Main.qml")));
}

bool AppUnderTest::startAndWaitFor(const QString &objectName)
{
    start();
    // A load without a window returns false at once; the item is polled for up to 10000 ms.
    return window() && QTest::qWaitForWindowExposed(window())
        && QTest::qWaitFor([this, objectName] { return item(objectName) != nullptr; }, 10000);
}

QQuickWindow *AppUnderTest::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    // The cast gives null unless the first root object is a window.
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
}

QQuickItem *AppUnderTest::item(const QString &objectName) const
{
    return QuickItems::find(window(), objectName);
}

QString AppUnderTest::gateState() const
{
    QQuickItem *gate = item(QStringLiteral("gate"));
    return gate ? gate->property("gateState").toString() : QString();
}

QStringList AppUnderTest::openedUrls() const
{
    // The cast holds because start() only ever installs a RecordingUrlOpener.
    return m_urlOpener ? static_cast<RecordingUrlOpener *>(m_urlOpener.get())->opened : QStringList();
}
