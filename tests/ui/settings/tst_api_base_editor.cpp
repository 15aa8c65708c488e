// The hidden endpoint editor, opened the way a tester opens it (seven taps on the sign-in page's
// logo), against the development service as a real process.
#include "app/vpn_app.h"
#include "core/api_client.h"
#include "core/app_config.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"
#include "support/app_under_test.h"
#include "support/dev_service_process.h"
#include "support/quick_driver.h"
#include "support/quick_items.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Pulls in the statically linked QML plugin so the app's QML types resolve when the window loads.
Q_IMPORT_QML_PLUGIN(TavrinPlugin)

using QuickDriver::click;
using QuickDriver::shown;
using QuickDriver::typeInto;

namespace {

// The three ways leavingStoresNothing closes the editor without saving; each value is one data row
// and picks one branch of its switch.
enum class Closing { cancelButton, clickOutside, escape };

} // namespace

// Each test function, and each data row of one, gets a fresh service from init and a fresh app
// from start, and cleanup tears both down.
class TestApiBaseEditor : public QObject
{
    Q_OBJECT

private:
    // Started anew before every test; its baseUrl is the override the app normally starts with,
    // and its recorded requests show whether a sign-in reached it.
    std::unique_ptr<DevServiceProcess> m_service;
    // Null until start runs, so every helper below that goes through it may only be called after
    // start.
    std::unique_ptr<AppUnderTest> m_run;

    QQuickWindow *window() const { return m_run->window(); }
    QQuickItem *item(const QString &name) const { return m_run->item(name); }
    // Dereferences the item directly, so the named item must exist when this is called.
    QString textOf(const QString &name) const { return item(name)->property("text").toString(); }
    QQuickItem *field() const { return item(QStringLiteral("apiBaseFieldInput")); }

    // An empty optional means no override is saved; a refused save or a close without saving
    // leaves the start value here.
    std::optional<QString> storedOverride() const
    {
        return m_run->app().store().getString(PreferenceKeys::apiBaseOverride);
    }

    // A signed-out start, with the override pointing at the service unless told otherwise, and
    // optionally in another interface language; false when the sign-in page did not come up.
    bool start(bool withOverride = true, const QString &language = QString())
    {
        // A new app object each time, so the preferences set below are in place before it starts.
        m_run = std::make_unique<AppUnderTest>();
        // Without the override the app runs on AppConfig::defaultApiBase(), which
        // opensWithTheAddressInForce expects in both the current line and the field.
        if (withOverride)
            m_run->setApiBaseOverride(m_service->baseUrl());
        if (!language.isEmpty())
            m_run->setPreference(PreferenceKeys::locale, language);
        return m_run->startAndWaitFor(QStringLiteral("loginPage"));
    }

    // Seven taps on the logo; false when the editor did not open.
    bool openEditor()
    {
        // The seven clicks go in a row with no wait between them.
        for (int tap = 0; tap < 7; ++tap)
            click(window(), item(QStringLiteral("loginLogo")));
        // Opened, its opening animation ended, before anything in it is clicked.
        return QTest::qWaitFor([this] {
            // The dialog is looked up as a child of the sign-in page. The wait ends only once its
            // opened property is true, and qWaitFor returns false on timeout.
            QObject *dialog = item(QStringLiteral("loginPage"))->findChild<QObject *>(QStringLiteral("apiBaseEditor"));
            return dialog && dialog->property("opened").toBool();
        });
    }

    // The content item serves as the sign of an open editor. Its absence is polled with QTRY after
    // closing, because it does not go away at once.
    bool editorOpen() const { return item(QStringLiteral("apiBaseEditorContent")) != nullptr; }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<DevServiceProcess>(QStringList{QStringLiteral("--strict")});
        // When the service did not start, its log becomes the failure message.
        QVERIFY2(m_service->running(), qPrintable(m_service->log()));
    }

    void cleanup()
    {
        // The app is destroyed before the service it points at.
        m_run.reset();
        m_service.reset();
    }

    void opensWithTheAddressInForce_data()
    {
        QTest::addColumn<bool>("withOverride");
        QTest::newRow("no override: the built-in default everywhere") << false;
        QTest::newRow("an override: in force and in the field") << true;
    }

    void opensWithTheAddressInForce()
    {
        QFETCH(bool, withOverride);
        QVERIFY(start(withOverride));
        QVERIFY(openEditor());

        // Both the current line and the field show the address in force. The default line always
        // shows the compile-time TAVRIN_DEFAULT_API_BASE, override or not.
        const QString inForce = withOverride ? m_service->baseUrl() : AppConfig::defaultApiBase();
        QCOMPARE(textOf(QStringLiteral("apiBaseCurrentLine")), QStringLiteral("当前生效：") + inForce);
        QCOMPARE(textOf(QStringLiteral("apiBaseDefaultLine")),
                 QStringLiteral("编译默认：") + QStringLiteral(TAVRIN_DEFAULT_API_BASE));
        QCOMPARE(field()->property("text").toString(), inForce);
        QCOMPARE(textOf(QStringLiteral("apiBaseSave")), QStringLiteral("保存"));
        QCOMPARE(textOf(QStringLiteral("apiBaseClear")), QStringLiteral("清除覆盖"));
        QCOMPARE(textOf(QStringLiteral("apiBaseCancel")), QStringLiteral("取消"));
        QVERIFY(!shown(item(QStringLiteral("apiBaseError"))));
    }

    // The editor's texts do not follow the interface language.
    void textsAreTheSameInEveryLanguage()
    {
        // The interface is set to English, yet the same Chinese texts are expected below.
        QVERIFY(start(true, QStringLiteral("en")));
        QVERIFY(openEditor());
        QCOMPARE(textOf(QStringLiteral("apiBaseNote")),
                 QStringLiteral("真机请填局域网可达地址；勿用手机自己的 127.0.0.1。保存后会清除本地登录态。"));
        QCOMPARE(textOf(QStringLiteral("apiBaseCancel")), QStringLiteral("取消"));
    }

    // A refused address shows its message under the field; nothing is stored and the token stays.
    void refusedAddressesStayInTheDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");

        QTest::newRow("empty") << "" << "URL 不能为空";
        QTest::newRow("blanks") << "   " << "URL 不能为空";
        // Trailing slashes are stripped, as saveMovesToTheNewAddress shows, so "///" is left empty
        // and gets the same message as "".
        QTest::newRow("slashes only") << "///" << "URL 不能为空";
        QTest::newRow("no scheme, address and port") << "192.168.1.20:8080" << "请输入有效的 http/https URL";
        // "localhost:8080" parses with "localhost" as its scheme, so it gets the invalid-URL
        // message rather than the http-only one.
        QTest::newRow("host and port read as a scheme") << "localhost:8080" << "请输入有效的 http/https URL";
        QTest::newRow("ftp") << "ftp://files.example.com" << "仅支持 http 或 https";
    }

    void refusedAddressesStayInTheDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);

        QVERIFY(start());
        // A token is stored first so the checks below can show that a refused save keeps it.
        runTask(m_run->app().apiClient()->saveToken(QStringLiteral("kept-token")));
        QVERIFY(openEditor());
        typeInto(window(), field(), typed);
        click(window(), item(QStringLiteral("apiBaseSave")));

        QTRY_VERIFY(shown(item(QStringLiteral("apiBaseError"))));
        QCOMPARE(textOf(QStringLiteral("apiBaseError")), message);
        QVERIFY(editorOpen());
        // The stored override, the session's address and the token must all still hold their start
        // values.
        QCOMPARE(storedOverride(), std::optional<QString>(m_service->baseUrl()));
        QCOMPARE(m_run->app().session()->apiBase(), m_service->baseUrl());
        QCOMPARE(m_run->storedToken(), std::optional<QString>(QStringLiteral("kept-token")));
    }

    // Saving stores the address without blanks and trailing slashes, drops the token, leaves the
    // window on the sign-in page and sends the next sign-in to the new address.
    void saveMovesToTheNewAddress()
    {
        QVERIFY(start());
        // A second service with its own baseUrl, used as the new target.
        DevServiceProcess other(QStringList{QStringLiteral("--strict")});
        QVERIFY2(other.running(), qPrintable(other.log()));
        runTask(m_run->app().apiClient()->saveToken(QStringLiteral("old-token")));
        // A QPointer turns null if the page is destroyed, so the later comparison shows the same
        // page object survived the save.
        QPointer<QQuickItem> page = item(QStringLiteral("loginPage"));

        QVERIFY(openEditor());
        // For example, "  " + url + "//  " must be stored as exactly url, with the blanks trimmed
        // first and then the trailing slashes.
        typeInto(window(), field(), QStringLiteral("  ") + other.baseUrl() + QStringLiteral("//  "));
        click(window(), item(QStringLiteral("apiBaseSave")));

        QTRY_VERIFY(!editorOpen());
        QCOMPARE(storedOverride(), std::optional<QString>(other.baseUrl()));
        QCOMPARE(m_run->app().session()->apiBase(), other.baseUrl());
        QVERIFY(!m_run->storedToken().has_value());
        QCOMPARE(m_run->gateState(), QStringLiteral("signedOut"));
        QCOMPARE(item(QStringLiteral("loginPage")), page.data());

        // Reopening shows the saved address as the one in force.
        QVERIFY(openEditor());
        QCOMPARE(textOf(QStringLiteral("apiBaseCurrentLine")), QStringLiteral("当前生效：") + other.baseUrl());
        click(window(), item(QStringLiteral("apiBaseCancel")));
        QTRY_VERIFY(!editorOpen());

        typeInto(window(), item(QStringLiteral("emailFieldInput")), DevServiceProcess::kDemoAccount);
        typeInto(window(), item(QStringLiteral("passwordFieldInput")), DevServiceProcess::kDemoPassword);
        // Earlier traffic to the first service is discarded, so the emptiness check below covers
        // only this sign-in.
        m_service->clearRecordedRequests();
        click(window(), item(QStringLiteral("submitButton")));
        // The sign-in goes to a real process, so it gets a 15-second timeout.
        QTRY_COMPARE_WITH_TIMEOUT(m_run->gateState(), QStringLiteral("signedIn"), 15000);
        QVERIFY(!other.recordedRequests().isEmpty());
        QVERIFY(m_service->recordedRequests().isEmpty());
    }

    // Clearing goes back to the built-in default and drops the token.
    void clearReturnsToTheDefault()
    {
        QVERIFY(start());
        runTask(m_run->app().apiClient()->saveToken(QStringLiteral("old-token")));
        QVERIFY(openEditor());
        // What the field holds plays no part.
        typeInto(window(), field(), QStringLiteral("ftp://ignored"));
        click(window(), item(QStringLiteral("apiBaseClear")));

        QTRY_VERIFY(!editorOpen());
        QVERIFY(!storedOverride().has_value());
        // With no override stored, the session falls back to AppConfig::defaultApiBase().
        QCOMPARE(m_run->app().session()->apiBase(), AppConfig::defaultApiBase());
        QVERIFY(!m_run->storedToken().has_value());
        QCOMPARE(m_run->gateState(), QStringLiteral("signedOut"));
    }

    // Leaving without saving stores nothing, whatever was typed.
    void leavingStoresNothing_data()
    {
        QTest::addColumn<Closing>("closing");
        QTest::newRow("cancel") << Closing::cancelButton;
        QTest::newRow("click outside") << Closing::clickOutside;
        QTest::newRow("Escape") << Closing::escape;
    }

    void leavingStoresNothing()
    {
        QFETCH(Closing, closing);
        QVERIFY(start());
        runTask(m_run->app().apiClient()->saveToken(QStringLiteral("kept-token")));
        QVERIFY(openEditor());
        typeInto(window(), field(), QStringLiteral("http://192.168.1.20:8080"));

        switch (closing) {
        case Closing::cancelButton:
            click(window(), item(QStringLiteral("apiBaseCancel")));
            break;
        case Closing::clickOutside:
            // A click near the window's top-left corner, taken as outside the dialog.
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            break;
        case Closing::escape:
            QTest::keyClick(window(), Qt::Key_Escape);
            break;
        }
        QTRY_VERIFY(!editorOpen());
        QCOMPARE(storedOverride(), std::optional<QString>(m_service->baseUrl()));
        QCOMPARE(m_run->app().session()->apiBase(), m_service->baseUrl());
        QCOMPARE(m_run->storedToken(), std::optional<QString>(QStringLiteral("kept-token")));

        // The next opening starts afresh from the address in force.
        QVERIFY(openEditor());
        // The field shows the service address again, not the text typed before closing.
        QCOMPARE(field()->property("text").toString(), m_service->baseUrl());
    }
};

// Creates the application object and runs each private slot as a test, with init and cleanup
// around every test function and every data row.
QTEST_MAIN(TestApiBaseEditor)
#include "tst_api_base_editor.moc"
