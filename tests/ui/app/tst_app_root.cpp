// The application root from real starts: a profile folder prepared as a user's would be, the real
// QML root in a real window, and the development service as a real process.
#include "app/vpn_app.h"
#include "core/locale_id.h"
#include "core/preference_keys.h"
#include "support/app_under_test.h"
#include "support/dev_service_process.h"
#include "support/test_support.h"
#include "ui/notices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Links in the statically built QML module so that "import Tavrin" resolves in the test's engine.
Q_IMPORT_QML_PLUGIN(TavrinPlugin)

namespace {

// How the restore starts: no token, a token the service issued, one it never issued, or an issued
// one whose service is then gone.
enum class StoredToken { none, valid, rejected, unreachable };

// The colour of the window's background at its bottom left corner, away from any page content
// (the sign-in page's hero background ends there in the page background).
QColor backgroundPixel(QQuickWindow *window)
{
    const QImage picture = window->grabWindow();
    // The bottom row, 8 pixels in from the left edge of the grabbed picture.
    return picture.pixelColor(8, picture.height() - 1);
}

} // namespace

class TestAppRoot : public QObject
{
    Q_OBJECT

private:
    // A new service for each test function, made in init() and dropped in cleanup().
    std::unique_ptr<DevServiceProcess> m_service;
    std::unique_ptr<AppUnderTest> m_run;

    // A signed-out start against the service, waited for until the gate has settled.
    void startSignedOut()
    {
        m_run = std::make_unique<AppUnderTest>();
        m_run->setApiBaseOverride(m_service->baseUrl());
        m_run->start();
        QVERIFY(m_run->window());
        QVERIFY(QTest::qWaitForWindowExposed(m_run->window()));
        // The gate settles asynchronously; QTRY_COMPARE keeps the event loop running until the
        // state reads signedOut or the wait runs out.
        QTRY_COMPARE(m_run->gateState(), QStringLiteral("signedOut"));
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<DevServiceProcess>(QStringList{QStringLiteral("--strict")});
        // The service's log becomes the failure message when it did not start.
        QVERIFY2(m_service->running(), qPrintable(m_service->log()));
    }

    void cleanup()
    {
        // The app is destroyed first, while its service still answers.
        m_run.reset();
        m_service.reset();
    }

    void gateFollowsTheRestoredSession_data()
    {
        QTest::addColumn<StoredToken>("token");
        QTest::addColumn<QString>("expectedState");
        QTest::addColumn<QString>("expectedSlot");
        QTest::addColumn<bool>("tokenKept");

        QTest::newRow("no token: sign-in page, nothing sent")
            << StoredToken::none << "signedOut" << "signInSlot" << false;
        QTest::newRow("valid token: shell") << StoredToken::valid << "signedIn" << "shellSlot" << true;
        QTest::newRow("rejected token: sign-in page, token gone")
            << StoredToken::rejected << "signedOut" << "signInSlot" << false;
        QTest::newRow("unreachable service: sign-in page, token gone")
            << StoredToken::unreachable << "signedOut" << "signInSlot" << false;
    }

    void gateFollowsTheRestoredSession()
    {
        QFETCH(StoredToken, token);
        QFETCH(QString, expectedState);
        QFETCH(QString, expectedSlot);
        QFETCH(bool, tokenKept);

        m_run = std::make_unique<AppUnderTest>();
        const QString base = m_service->baseUrl();
        m_run->setApiBaseOverride(base);
        QString stored;
        switch (token) {
        case StoredToken::none:
            break;
        case StoredToken::valid:
            // A token the running service really issued.
            stored = m_service->signIn();
            QVERIFY(!stored.isEmpty());
            break;
        case StoredToken::rejected:
            stored = QStringLiteral("not-a-token-the-service-issued");
            break;
        case StoredToken::unreachable:
            stored = m_service->signIn();
            // A closed port: the service's address refuses connections from now on.
            m_service.reset();
            break;
        }
        // An empty string means no token is stored, which is what the none row needs.
        if (!stored.isEmpty())
            m_run->setToken(stored);
        // Requests made while signing in are cleared, so the counts below cover only what the app
        // sends. In the unreachable row there is no service left.
        if (m_service)
            m_service->clearRecordedRequests();

        m_run->start();
        QVERIFY(m_run->window());
        // The gate is first built while the restore is under way.
        QCOMPARE(m_run->gateState(), QStringLiteral("restoring"));
        QVERIFY(m_run->item(QStringLiteral("restoringPage")));
        QVERIFY(QTest::qWaitForWindowExposed(m_run->window()));
        QCOMPARE(m_run->window()->title(), QStringLiteral("Tavrin"));

        QTRY_COMPARE(m_run->gateState(), expectedState);
        QQuickItem *slot = m_run->item(expectedSlot);
        QVERIFY2(slot, qPrintable(expectedSlot));
        QVERIFY(slot->isVisible());
        QVERIFY(!m_run->item(QStringLiteral("restoringPage")));

        // In the rejected and unreachable rows the app must have dropped the token it was given.
        QCOMPARE(m_run->storedToken().has_value(), tokenKept);
        if (tokenKept)
            QCOMPARE(*m_run->storedToken(), stored);

        // Only the none and valid rows check traffic; the unreachable row has no service to ask.
        if (token == StoredToken::none) {
            QVERIFY(m_service->recordedRequests().isEmpty());
        } else if (token == StoredToken::valid) {
            // One restore: the user record, with the stored token.
            const QJsonArray requests = m_service->recordedRequests();
            QCOMPARE(requests.size(), 1);
            const QJsonObject request = requests.first().toObject();
            QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
            QCOMPARE(request.value(QStringLiteral("path")).toString(), QStringLiteral("/api/v1/user"));
        }
    }

    // A user record that changes without changing the two values the gate follows leaves the
    // shown page as it is (the same object, with whatever state it holds).
    void gateIgnoresOtherSessionChanges()
    {
        m_run = std::make_unique<AppUnderTest>();
        m_run->setApiBaseOverride(m_service->baseUrl());
        m_run->setToken(m_service->signIn());
        m_run->start();
        QTRY_COMPARE(m_run->gateState(), QStringLiteral("signedIn"));
        // The QPointer turns null once the shell item is deleted, which the sign-out check below
        // waits for.
        QPointer<QQuickItem> shell = m_run->item(QStringLiteral("rootShell"));
        QVERIFY(shell);

        Session *session = m_run->app().session();
        QSignalSpy sessionChanges(session, &Session::changed);
        // runTask runs refreshUser to the end in a nested event loop and rethrows any failure.
        runTask(session->refreshUser());
        // Without at least one change signal, the check that the shell survived would prove
        // nothing.
        QVERIFY(!sessionChanges.isEmpty());
        QVERIFY(shell);
        QCOMPARE(m_run->item(QStringLiteral("rootShell")), shell.data());

        // Signing out moves the window to the sign-in page without navigation code.
        runTask(session->logout());
        QTRY_COMPARE(m_run->gateState(), QStringLiteral("signedOut"));
        QTRY_VERIFY(!shell);
        QVERIFY(m_run->item(QStringLiteral("signInSlot")));
    }

    void themeChangeRecoloursTheWindow_data()
    {
        QTest::addColumn<QString>("storedMode");
        QTest::addColumn<ThemeController::Mode>("newMode");
        QTest::addColumn<QColor>("before");
        QTest::addColumn<QColor>("after");

        // The window colours before and after the switch; the second row swaps the same two
        // colours.
        QTest::newRow("light to dark") << "light" << ThemeController::Mode::dark << QColor("#F4F7FC")
                                       << QColor("#0E1424");
        QTest::newRow("dark to light") << "dark" << ThemeController::Mode::light << QColor("#0E1424")
                                       << QColor("#F4F7FC");
    }

    void themeChangeRecoloursTheWindow()
    {
        QFETCH(QString, storedMode);
        QFETCH(ThemeController::Mode, newMode);
        QFETCH(QColor, before);
        QFETCH(QColor, after);

        m_run = std::make_unique<AppUnderTest>();
        m_run->setApiBaseOverride(m_service->baseUrl());
        // The stored theme mode is read at start, so the first frame already uses it.
        m_run->setPreference(PreferenceKeys::themeMode, storedMode);
        m_run->start();
        QVERIFY(QTest::qWaitForWindowExposed(m_run->window()));
        QTRY_COMPARE(m_run->gateState(), QStringLiteral("signedOut"));
        QCOMPARE(m_run->window()->color(), before);
        // Both the window's colour property and a drawn pixel must match, so the painted
        // background is checked too.
        QTRY_COMPARE(backgroundPixel(m_run->window()), before);

        QPointer<QQuickItem> page = m_run->item(QStringLiteral("signInSlot"));
        runTask(m_run->app().themeController()->setMode(newMode));
        // Not a jump: the colours are on their way, not yet there.
        QVERIFY(m_run->window()->color() != after);
        QTRY_COMPARE(m_run->window()->color(), after);
        QTRY_COMPARE(backgroundPixel(m_run->window()), after);
        // The page stayed what it was.
        QVERIFY(page);
        // The same item: recolouring did not rebuild the page.
        QCOMPARE(m_run->item(QStringLiteral("signInSlot")), page.data());
    }

    void languageChangeSwapsTheCatalogue_data()
    {
        QTest::addColumn<LocaleId>("locale");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("connectLabel");

        QTest::newRow("English") << LocaleId::en() << "en" << "Connect";
        QTest::newRow("Traditional Chinese") << LocaleId::zhHant() << "zh_Hant" << "連線";
        QTest::newRow("Simplified Chinese") << LocaleId::zhHans() << "zh_Hans" << "连接";
        // A locale with region TW and no script must resolve to zh_Hant.
        QTest::newRow("Chinese of Taiwan reads as Traditional")
            << LocaleId{QStringLiteral("zh"), {}, QStringLiteral("TW")} << "zh_Hant" << "連線";
    }

    void languageChangeSwapsTheCatalogue()
    {
        QFETCH(LocaleId, locale);
        QFETCH(QString, localeName);
        QFETCH(QString, connectLabel);

        startSignedOut();
        // A binding as any page would write it, living in the running window.
        QQmlComponent component(&m_run->engine());
        // Built from data with an empty URL and created in the engine's root context, so it reads
        // the same VpnApp singleton as the window.
        component.setData("import QtQuick\nimport Tavrin\nText { text: VpnApp.l10n.t.connectLabel }", QUrl());
        std::unique_ptr<QObject> text(component.create(m_run->engine().rootContext()));
        QVERIFY2(text, qPrintable(component.errorString()));
        // Start from a language other than the one switched to.
        const LocaleId other = localeName == QLatin1String("en") ? LocaleId::zhHans() : LocaleId::en();
        runTask(m_run->app().localeController()->setOverride(other));
        QVERIFY(text->property("text").toString() != connectLabel);

        QPointer<QQuickItem> page = m_run->item(QStringLiteral("signInSlot"));
        runTask(m_run->app().localeController()->setOverride(locale));
        QCOMPARE(m_run->app().localeName(), localeName);
        // The catalogue reports "zh" for zh_Hans and the locale name itself otherwise.
        QCOMPARE(m_run->app().l10n()->localeName(), localeName == QLatin1String("zh_Hans") ? QStringLiteral("zh")
                                                                                         : localeName);
        // The existing binding updates in place, with no reload of the component.
        QCOMPARE(text->property("text").toString(), connectLabel);
        QVERIFY(page);
    }

    // The stored choice is in force from the first frame.
    void storedLanguageIsUsedAtStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("windowLocale");

        QTest::newRow("en") << "en" << "en" << "en_US";
        QTest::newRow("zh_HK, understood though never written") << "zh_HK" << "zh_Hant" << "zh_TW";
        // Columns: the stored value, the app's resolved locale name, and the window's locale name.
        QTest::newRow("zh") << "zh" << "zh_Hans" << "zh_CN";
    }

    void storedLanguageIsUsedAtStart()
    {
        QFETCH(QString, stored);
        QFETCH(QString, localeName);
        QFETCH(QString, windowLocale);

        m_run = std::make_unique<AppUnderTest>();
        m_run->setApiBaseOverride(m_service->baseUrl());
        m_run->setPreference(PreferenceKeys::locale, stored);
        m_run->start();
        QVERIFY(m_run->window());
        QCOMPARE(m_run->app().localeName(), localeName);
        // The window's locale follows the resolved name: a stored zh_HK resolves to zh_Hant, and
        // the window gets zh_TW.
        QCOMPARE(m_run->window()->property("locale").value<QLocale>().name(), windowLocale);
    }

    void noticesQueueAtTheBottom()
    {
        startSignedOut();
        Notices *notices = m_run->app().notices();
        notices->show(QStringLiteral("First"));
        // A second notice waits behind the first instead of replacing it.
        notices->show(QStringLiteral("Second"));

        QQuickItem *pill = m_run->item(QStringLiteral("notice"));
        QQuickItem *text = m_run->item(QStringLiteral("noticeText"));
        QVERIFY(pill && text);
        QTRY_VERIFY(pill->isVisible());
        QCOMPARE(text->property("text").toString(), QStringLiteral("First"));
        // At the bottom of the window, centred.
        const QPointF bottom = pill->mapToScene(QPointF(pill->width() / 2, pill->height()));
        // The pill's bottom centre must lie within 40 pixels of the window's bottom edge and
        // within 1 pixel of its horizontal centre.
        QVERIFY(bottom.y() > m_run->window()->height() - 40);
        QVERIFY(qAbs(bottom.x() - m_run->window()->width() / 2.0) < 1);

        // A click inside the pill dismisses the first notice, and the queued one takes its place.
        QTest::mouseClick(m_run->window(), Qt::LeftButton, {}, pill->mapToScene(QPointF(10, 10)).toPoint());
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("Second"));
        // Dismissing the last notice hides the pill.
        notices->dismiss();
        QTRY_VERIFY(!pill->isVisible());
    }

    // The toolkit's own texts (its basic elements and its Qt Quick controls) follow the
    // interface language.
    void toolkitTextsFollowTheLanguage_data()
    {
        QTest::addColumn<LocaleId>("locale");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("controls");

        QTest::newRow("English") << LocaleId::en() << "Cancel" << "Dialog is an abstract base class";
        QTest::newRow("Simplified Chinese") << LocaleId::zhHans() << "取消" << "Dialog 是一个抽象基类";
        QTest::newRow("Traditional Chinese") << LocaleId::zhHant() << "取消" << "對話框為抽象基礎類別";
    }

    void toolkitTextsFollowTheLanguage()
    {
        QFETCH(LocaleId, locale);
        QFETCH(QString, cancel);
        QFETCH(QString, controls);

        startSignedOut();
        runTask(m_run->app().localeController()->setOverride(locale));
        // These look up the toolkit's own catalogues by their contexts, so they show whether the
        // switch installed them too.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
        QCOMPARE(QCoreApplication::translate("QQuickPlatformDialog", "Dialog is an abstract base class"), controls);
    }
};

// Builds the application object and runs every private slot as a test function, with its _data
// rows.
QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
