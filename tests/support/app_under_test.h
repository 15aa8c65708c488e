#pragma once

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class PreferenceStore;
class SecretStore;
class UrlOpener;
class VpnApp;

// The application started the way main starts it, in a throw-away profile folder: the
// preferences and the token are prepared first, then start() opens them afresh, builds VpnApp
// with the effective base URL and loads the real root QML into a real window.
class AppUnderTest
{
public:
    AppUnderTest();
    // Saves a picture of the window first when the running test function has failed.
    ~AppUnderTest();

    QString profileFolder() const { return m_profile.path(); }

    // Before start(): the stored endpoint override, token and preferences.
    void setApiBaseOverride(const QString &base);
    void setToken(const QString &token);
    void setPreference(const QString &key, const QString &value);
    // The token as the profile's secret store now holds it.
    std::optional<QString> storedToken();

    void start();
    // start(), then waits until the window is exposed and shows the item with this objectName;
    // false when it did not come up within 10 s.
    bool startAndWaitFor(const QString &objectName);

    VpnApp &app() const { return *m_app; }
    QQmlApplicationEngine &engine() const { return *m_engine; }
    QQuickWindow *window() const;
    // The first item below the window's content with this objectName, or null.
    QQuickItem *item(const QString &objectName) const;
    // The gate's state: "restoring", "signedIn" or "signedOut" (empty before start).
    QString gateState() const;
    // The pages the URL opener was asked to open.
    QStringList openedUrls() const;

private:
    QTemporaryDir m_profile;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<UrlOpener> m_urlOpener;
    std::unique_ptr<VpnApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
