// The sign-in page from real starts: the real QML in a real window, typed into and clicked, against
// the development service as a real process.
#include "app/vpn_app.h"
#include "core/preference_keys.h"
#include "support/app_under_test.h"
#include "support/dev_service_process.h"
#include "support/quick_driver.h"
#include "support/quick_items.h"
#include "support/test_support.h"

#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(TavrinPlugin)

using QuickDriver::click;
using QuickDriver::shown;
using QuickDriver::typeInto;

namespace {

enum class Mode { signIn, registering };

// The requests the service received on a path.
QJsonArray requestsTo(DevServiceProcess &service, const QString &path)
{
    QJsonArray found;
    for (const QJsonValue &request : service.recordedRequests()) {
        if (request.toObject().value(QStringLiteral("path")).toString() == path)
            found.append(request);
    }
    return found;
}

const QString loginPath = QStringLiteral("/api/v1/auth/login");
const QString registerPath = QStringLiteral("/api/v1/auth/register");

} // namespace

class TestLoginPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DevServiceProcess> m_service;
    std::unique_ptr<AppUnderTest> m_run;

    QQuickWindow *window() const { return m_run->window(); }
    QQuickItem *item(const QString &name) const { return m_run->item(name); }
    // Each field's editable input is named after the field with "Input" appended, so "emailField"
    // gives "emailFieldInput".
    QQuickItem *input(const QString &field) const { return item(field + QStringLiteral("Input")); }
    QString textOf(const QString &name) const { return item(name)->property("text").toString(); }
    // Reads the "busy" property of the page's model object; it needs the login page to still be in
    // the scene, so it is only used while the page is up.
    bool busy() const { return item(QStringLiteral("loginPage"))->property("model").value<QObject *>()->property("busy").toBool(); }

    // A signed-out start against a fresh service, in the given interface language; false when
    // the window did not come up on the sign-in page.
    bool start(const QStringList &serviceArguments = {}, const QString &language = QStringLiteral("en"))
    {
        // The service always gets "--strict", followed by the row's own arguments, for example
        // "--login-limit 2", which gives "--strict --login-limit 2".
        m_service = std::make_unique<DevServiceProcess>(QStringList{QStringLiteral("--strict")} + serviceArguments);
        if (!m_service->running()) {
            // The service's log goes into the test output, so a failed start shows its cause and
            // not only a false result.
            qWarning("%s", qPrintable(m_service->log()));
            return false;
        }
        // The base URL and the language are set before the app starts, so the first page already
        // talks to this service in this language.
        m_run = std::make_unique<AppUnderTest>();
        m_run->setApiBaseOverride(m_service->baseUrl());
        m_run->setPreference(PreferenceKeys::locale, language);
        // False when no item named "loginPage" appears, for example when the app starts on another
        // page.
        return m_run->startAndWaitFor(QStringLiteral("loginPage"));
    }

    void switchTo(Mode mode)
    {
        // The mode is read from the page's model each time rather than tracked here, so a second
        // call with the same mode clicks nothing.
        const bool registering = item(QStringLiteral("loginPage"))->property("model").value<QObject *>()->property(
            "registering").toBool();
        // One click happens only on a mismatch: a model in registering state asked for signIn is
        // switched once, and one already in signIn is left alone.
        if (registering != (mode == Mode::registering))
            click(window(), item(QStringLiteral("modeSwitch")));
    }

    void fill(const QString &email, const QString &password, const QString &nickname = {})
    {
        // Fields are typed in the form's order; the nickname is typed only while its field is
        // shown, so in sign-in mode the nickname argument is ignored.
        typeInto(window(), input(QStringLiteral("emailField")), email);
        if (shown(item(QStringLiteral("nicknameField"))))
            typeInto(window(), input(QStringLiteral("nicknameField")), nickname);
        typeInto(window(), input(QStringLiteral("passwordField")), password);
    }

    void submit() { click(window(), item(QStringLiteral("submitButton"))); }

    // Waits for the running operation to end and returns the error line's text (empty when the
    // line is hidden).
    QString settledError()
    {
        // Waits up to 15 s. On timeout it returns a text that no row expects, so the following
        // QCOMPARE fails and prints it.
        if (!QTest::qWaitFor([this] { return !busy(); }, 15000))
            return QStringLiteral("<still busy>");
        // The card grows or shrinks with the error line, moving the page's controls; let it come
        // to rest (the same height over longer than its animation) before anything else is
        // clicked, or a click can start on the button and end beside it.
        QQuickItem *card = item(QStringLiteral("loginCard"));
        // At most 40 rounds of 250 ms, so about 10 s at most; it stops at the first 250 ms in
        // which the height did not change.
        for (int step = 0; step < 40; ++step) {
            const qreal height = card->height();
            QTest::qWait(250);
            if (card->height() == height)
                break;
        }
        // Gives an empty QString while the error line is hidden, so callers can compare against an
        // empty text.
        return shown(item(QStringLiteral("loginError"))) ? textOf(QStringLiteral("loginErrorText")) : QString();
    }

    int logoTapsUntilEditor()
    {
        // Returns the number of the tap after which the editor content exists, or 0 when 20 taps
        // never open it.
        for (int tap = 1; tap <= 20; ++tap) {
            click(window(), item(QStringLiteral("loginLogo")));
            if (item(QStringLiteral("apiBaseEditorContent")))
                return tap;
        }
        return 0;
    }

private Q_SLOTS:
    void cleanup()
    {
        // The app run is destroyed before the service it points at.
        m_run.reset();
        m_service.reset();
    }

    // The service's refusals, each in the error line in the interface's language.
    void failureShowsInTheErrorLine_data()
    {
        QTest::addColumn<QStringList>("serviceArguments");
        QTest::addColumn<QString>("language");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("earlierAttempts");
        QTest::addColumn<bool>("serviceGone");
        QTest::addColumn<QString>("expected");

        // Rows using the demo account reach the service's password check for an account that
        // exists.
        const QString demo = DevServiceProcess::kDemoAccount;
        QTest::newRow("wrong password, en") << QStringList() << "en" << Mode::signIn << demo << "wrong-password" << 0
                                            << false << "Incorrect email or password";
        QTest::newRow("wrong password, zh_Hant") << QStringList() << "zh_Hant" << Mode::signIn << demo
                                                 << "wrong-password" << 0 << false << "信箱或密碼錯誤";
        QTest::newRow("unknown account, zh") << QStringList() << "zh" << Mode::signIn << "nobody@tavrin.example"
                                             << "whatever1" << 0 << false << "邮箱或密码错误";
        // A password of blanks counts as entered: the service is asked and refuses it.
        QTest::newRow("password of blanks") << QStringList() << "en" << Mode::signIn << demo << "   " << 0 << false
                                            << "Incorrect email or password";
        QTest::newRow("weak password") << QStringList() << "en" << Mode::registering << "new@tavrin.example"
                                       << "short1" << 0 << false << "Password must be at least 8 characters";
        QTest::newRow("address taken") << QStringList() << "en" << Mode::registering << demo << "long-enough-1" << 0
                                       << false << "This email is already registered. Please sign in.";
        QTest::newRow("address taken, zh") << QStringList() << "zh" << Mode::registering << demo << "long-enough-1"
                                           << 0 << false << "该邮箱已注册，请直接登录";
        // With a limit of 2, the two earlier attempts must each get the ordinary refusal, and the
        // third, the one compared below, gets the limit message.
        QTest::newRow("too many attempts") << QStringList{QStringLiteral("--login-limit"), QStringLiteral("2")}
                                           << "en" << Mode::signIn << demo << "wrong-password" << 2 << false
                                           << "Too many attempts. Please wait a moment.";
        // serviceGone stops the process after the page came up and the form was filled, so only
        // the final submission finds nothing listening.
        QTest::newRow("service unreachable") << QStringList() << "en" << Mode::signIn << demo << "demo12345" << 0
                                             << true << "Network error. Check your connection and try again.";
    }

    void failureShowsInTheErrorLine()
    {
        QFETCH(QStringList, serviceArguments);
        QFETCH(QString, language);
        QFETCH(Mode, mode);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, earlierAttempts);
        QFETCH(bool, serviceGone);
        QFETCH(QString, expected);

        QVERIFY(start(serviceArguments, language));
        switchTo(mode);
        // Fills once. The earlier attempts and the final one submit the same text again without
        // refilling, so the fields must keep their text after a refusal.
        fill(email, password);
        for (int attempt = 0; attempt < earlierAttempts; ++attempt) {
            submit();
            // Each earlier attempt must end in the ordinary refusal, so the final submission is
            // the one that meets the limit.
            QCOMPARE(settledError(), QStringLiteral("Incorrect email or password"));
        }
        // Stopped just before the last submit, so the failure comes from the missing service
        // rather than from the start.
        if (serviceGone)
            m_service->stop();

        submit();
        QCOMPARE(settledError(), expected);
        // Still the sign-in page, ready for another try.
        QCOMPARE(m_run->gateState(), QStringLiteral("signedOut"));
        QVERIFY(item(QStringLiteral("submitButton"))->isEnabled());
        QVERIFY(item(QStringLiteral("modeSwitch"))->isEnabled());
    }

    // Nothing is sent without an address or a password.
    void emptyFieldsSendNothing_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");

        // An address of blanks counts as missing, unlike the password of blanks in the other test,
        // which is sent.
        QTest::newRow("nothing typed") << Mode::signIn << "" << "";
        QTest::newRow("address of blanks") << Mode::signIn << "   " << "demo12345";
        QTest::newRow("no password") << Mode::signIn << DevServiceProcess::kDemoAccount << "";
        QTest::newRow("register, address of blanks") << Mode::registering << "    " << "long-enough-1";
        QTest::newRow("register, no password") << Mode::registering << "new@tavrin.example" << "";
    }

    void emptyFieldsSendNothing()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, email);
        QFETCH(QString, password);

        QVERIFY(start());
        switchTo(mode);
        // "Nick" fills the nickname in registering mode, so only the row's empty address or
        // password can be the reason nothing is sent.
        fill(email, password, QStringLiteral("Nick"));
        // Clears what the app asked for at startup, so the final check sees only what the
        // submission caused.
        m_service->clearRecordedRequests();
        submit();
        // Decided at once, without an operation.
        QVERIFY(!busy());
        QVERIFY(shown(item(QStringLiteral("loginError"))));
        QCOMPARE(textOf(QStringLiteral("loginErrorText")), QStringLiteral("Incorrect email or password"));
        // Gives a late request 200 ms to arrive before the record is checked.
        QTest::qWait(200);
        QVERIFY(m_service->recordedRequests().isEmpty());
    }

    // The address is sent trimmed; a signed-in session replaces the page by the shell.
    void signInShowsTheShell()
    {
        QVERIFY(start());
        // Two blanks on each side of the address; the recorded "account" below must be the bare
        // address.
        fill(QStringLiteral("  ") + DevServiceProcess::kDemoAccount + QStringLiteral("  "),
             DevServiceProcess::kDemoPassword);
        submit();
        // Up to 15 s for the gate to report "signedIn"; after that the shell replaces the page.
        QTRY_COMPARE_WITH_TIMEOUT(m_run->gateState(), QStringLiteral("signedIn"), 15000);
        QTRY_VERIFY(item(QStringLiteral("desktopShell")));
        QVERIFY(!item(QStringLiteral("loginPage")));
        const QJsonArray logins = requestsTo(*m_service, loginPath);
        // Exactly one login request: the submission was not sent twice.
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.first().toObject().value(QStringLiteral("body_json")).toObject().value(
                     QStringLiteral("account")).toString(),
                 DevServiceProcess::kDemoAccount);
        // A signed-in session leaves a stored token.
        QVERIFY(m_run->storedToken().has_value());
    }

    // Registration sends the password exactly as typed, blanks included, and a nickname of blanks
    // as the empty text.
    void registrationSendsWhatWasTyped()
    {
        QVERIFY(start());
        switchTo(Mode::registering);
        const QString address = QStringLiteral("fresh@tavrin.example");
        // Blanks at the start, in the middle and at the end of the password, all of which must
        // reach the service.
        const QString password = QStringLiteral(" pass word 1 ");
        // The address gets one leading blank and the nickname three blanks.
        fill(QStringLiteral(" ") + address, password, QStringLiteral("   "));
        submit();
        QTRY_COMPARE_WITH_TIMEOUT(m_run->gateState(), QStringLiteral("signedIn"), 15000);

        const QJsonArray registrations = requestsTo(*m_service, registerPath);
        QCOMPARE(registrations.size(), 1);
        const QJsonObject body = registrations.first().toObject().value(QStringLiteral("body_json")).toObject();
        QCOMPARE(body.value(QStringLiteral("email")).toString(), address);
        // The nickname field must be present as a string, not missing or null, and equal to the
        // empty text.
        QVERIFY(body.value(QStringLiteral("display_name")).isString());
        QCOMPARE(body.value(QStringLiteral("display_name")).toString(), QString());

        // Signs in directly at the service, not through the app, and returns the response's
        // "code".
        auto signInWith = [&](const QString &typed) {
            return m_service->call("POST", loginPath,
                                   {{QStringLiteral("account"), address}, {QStringLiteral("password"), typed}})
                .value(QStringLiteral("code")).toInt();
        };
        // The exact typed password gets code 0. The trimmed one gets the non-zero 40001, so the
        // service stored the blanks as typed.
        QCOMPARE(signInWith(password), 0);
        QCOMPARE(signInWith(password.trimmed()), 40001);
    }

    // While the service is asked: the button shows progress and does nothing, the mode switch
    // is off, the fields stay editable, and Enter in the password sends nothing more.
    void busyWhileTheServiceAnswers()
    {
        QVERIFY(start());
        // A wrong password, so the operation ends in a refusal that leaves the page in place for
        // the checks after it.
        fill(DevServiceProcess::kDemoAccount, QStringLiteral("wrong-password"));
        m_service->clearRecordedRequests();
        submit();

        // Checked straight after the click, before the service answers.
        QVERIFY(busy());
        QQuickItem *button = item(QStringLiteral("submitButton"));
        QVERIFY(!button->isEnabled());
        QVERIFY(shown(QuickItems::find(button, QStringLiteral("buttonBusy"))));
        QVERIFY(!item(QStringLiteral("modeSwitch"))->isEnabled());
        QVERIFY(input(QStringLiteral("emailField"))->isEnabled());
        QVERIFY(!shown(item(QStringLiteral("loginError"))));
        // Enter in the password field and a click on the disabled button are both tried while
        // busy; the count below proves neither sent anything.
        input(QStringLiteral("passwordField"))->forceActiveFocus();
        QuickDriver::pressEnter(window());
        click(window(), button);

        QCOMPARE(settledError(), QStringLiteral("Incorrect email or password"));
        QVERIFY(button->isEnabled());
        QVERIFY(!shown(QuickItems::find(button, QStringLiteral("buttonBusy"))));
        // One request in all, only the one the first submit started.
        QCOMPARE(requestsTo(*m_service, loginPath).size(), 1);
    }

    // Enter moves on through the form and, in the password, submits.
    void enterMovesThroughTheForm_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("order");

        // The expected order of focus as Enter is pressed, from the first field on.
        QTest::newRow("sign in") << Mode::signIn << QStringList{"emailField", "passwordField"};
        QTest::newRow("register") << Mode::registering << QStringList{"emailField", "nicknameField", "passwordField"};
    }

    void enterMovesThroughTheForm()
    {
        QFETCH(Mode, mode);
        QFETCH(QStringList, order);

        QVERIFY(start());
        switchTo(mode);
        m_service->clearRecordedRequests();
        // Focus starts in the first field; each Enter must move it to the next listed input, and a
        // failure names the field that should have had it.
        input(order.first())->forceActiveFocus();
        for (qsizetype i = 1; i < order.size(); ++i) {
            QuickDriver::pressEnter(window());
            QVERIFY2(input(order.at(i))->hasActiveFocus(), qPrintable(order.at(i)));
        }
        // An empty form: the submission ends at once in the error line.
        QuickDriver::pressEnter(window());
        QCOMPARE(textOf(QStringLiteral("loginErrorText")), QStringLiteral("Incorrect email or password"));

        // Only sign-in goes on to a real submission by Enter; the registering row ends with the
        // empty-form check.
        if (mode == Mode::signIn) {
            fill(DevServiceProcess::kDemoAccount, DevServiceProcess::kDemoPassword);
            QuickDriver::pressEnter(window());
            QTRY_COMPARE_WITH_TIMEOUT(m_run->gateState(), QStringLiteral("signedIn"), 15000);
        }
    }

    void eyeShowsAndHidesThePassword()
    {
        QVERIFY(start());
        QQuickItem *password = input(QStringLiteral("passwordField"));
        QQuickItem *eye = item(QStringLiteral("passwordEye"));
        QCOMPARE(password->property("echoMode").toInt(), 2);  // TextInput.Password
        QCOMPARE(password->property("passwordCharacter").toString(), QStringLiteral("•"));
        // The eye's content item carries the icon name: "visibility_off" while the password is
        // hidden.
        QCOMPARE(eye->property("contentItem").value<QQuickItem *>()->property("name").toString(),
                 QStringLiteral("visibility_off"));

        // One click shows the text; a second click restores echo mode 2.
        click(window(), eye);
        QCOMPARE(password->property("echoMode").toInt(), 0);  // TextInput.Normal
        QCOMPARE(eye->property("contentItem").value<QQuickItem *>()->property("name").toString(),
                 QStringLiteral("visibility"));
        click(window(), eye);
        QCOMPARE(password->property("echoMode").toInt(), 2);
    }

    // The mode switch changes the texts and the fields, keeps what was typed and clears the
    // error line.
    void modeSwitchKeepsTheFieldsAndClearsTheError()
    {
        QVERIFY(start());
        // A refusal first, so there is an error line for the switch to clear.
        fill(DevServiceProcess::kDemoAccount, QStringLiteral("wrong-password"));
        submit();
        QCOMPARE(settledError(), QStringLiteral("Incorrect email or password"));
        QCOMPARE(textOf(QStringLiteral("loginTitle")), QStringLiteral("Welcome back"));
        QVERIFY(!shown(item(QStringLiteral("nicknameField"))));

        // The error line is checked right after the click, without waiting.
        click(window(), item(QStringLiteral("modeSwitch")));
        QVERIFY(!shown(item(QStringLiteral("loginError"))));
        QCOMPARE(textOf(QStringLiteral("loginTitle")), QStringLiteral("Create your account"));
        QCOMPARE(textOf(QStringLiteral("loginSubtitle")), QStringLiteral("Sign in to connect with one tap"));
        QVERIFY(shown(item(QStringLiteral("nicknameField"))));
        // The hint is found inside the password field and kept, so the same item can be checked
        // again after switching back.
        QQuickItem *hint = QuickItems::find(item(QStringLiteral("passwordField")), QStringLiteral("fieldHint"));
        QVERIFY(shown(hint));
        QCOMPARE(hint->property("text").toString(), QStringLiteral("At least 8 characters"));
        QCOMPARE(item(QStringLiteral("submitButton"))->property("text").toString(), QStringLiteral("Create account"));
        QCOMPARE(item(QStringLiteral("modeSwitch"))->property("text").toString(),
                 QStringLiteral("Have an account? Sign in"));
        // Both typed values survive the switch unchanged.
        QCOMPARE(input(QStringLiteral("emailField"))->property("text").toString(), DevServiceProcess::kDemoAccount);
        QCOMPARE(input(QStringLiteral("passwordField"))->property("text").toString(), QStringLiteral("wrong-password"));

        // The nickname typed here must survive a round trip through sign-in mode, checked after
        // the second switch.
        typeInto(window(), input(QStringLiteral("nicknameField")), QStringLiteral("Nick"));
        click(window(), item(QStringLiteral("modeSwitch")));
        QCOMPARE(textOf(QStringLiteral("loginTitle")), QStringLiteral("Welcome back"));
        QVERIFY(!shown(item(QStringLiteral("nicknameField"))));
        QVERIFY(!shown(hint));
        QCOMPARE(item(QStringLiteral("modeSwitch"))->property("text").toString(),
                 QStringLiteral("No account? Register"));
        click(window(), item(QStringLiteral("modeSwitch")));
        QCOMPARE(input(QStringLiteral("nicknameField"))->property("text").toString(), QStringLiteral("Nick"));
    }

    // Seven taps on the logo open the endpoint editor, six do not; the count starts again after.
    void sevenLogoTapsOpenTheEditor()
    {
        QVERIFY(start());
        // Six taps, then 100 ms so a delayed opening would show, then the editor must still be
        // absent.
        for (int tap = 0; tap < 6; ++tap)
            click(window(), item(QStringLiteral("loginLogo")));
        QTest::qWait(100);
        QVERIFY(!item(QStringLiteral("apiBaseEditorContent")));

        click(window(), item(QStringLiteral("loginLogo")));
        // QTRY_VERIFY, since the editor may appear after the click returns.
        QTRY_VERIFY(shown(item(QStringLiteral("apiBaseEditorContent"))));
        // Cancel closes the editor and removes its content item.
        click(window(), item(QStringLiteral("apiBaseCancel")));
        QTRY_VERIFY(!item(QStringLiteral("apiBaseEditorContent")));

        // After the editor closes, exactly 7 new taps are needed again, so taps made before it
        // opened do not count toward the next opening.
        QCOMPARE(logoTapsUntilEditor(), 7);
    }

    // The page's shape in both looks: a centred column at most 420 wide, the logo at 84, the
    // heavy title, the submit button 52 high on the brand gradient, and the error line in the
    // danger red of both looks, growing the card smoothly rather than at a jump.
    void lookOfThePage_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("onSurfaceVariant");

        // Each look's on-surface-variant colour, which the subtitle must use.
        QTest::newRow("light") << "light" << QColor("#5B6784");
        QTest::newRow("dark") << "dark" << QColor("#9AA6BF");
    }

    void lookOfThePage()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, onSurfaceVariant);

        // Unlike start(), there is no "--strict", and the theme preference is set as well as the
        // language.
        m_service = std::make_unique<DevServiceProcess>();
        QVERIFY(m_service->running());
        m_run = std::make_unique<AppUnderTest>();
        m_run->setApiBaseOverride(m_service->baseUrl());
        m_run->setPreference(PreferenceKeys::locale, QStringLiteral("en"));
        m_run->setPreference(PreferenceKeys::themeMode, theme);
        QVERIFY(m_run->startAndWaitFor(QStringLiteral("loginPage")));

        QQuickItem *card = item(QStringLiteral("loginCard"));
        // The card is mapped to scene coordinates: exactly 420 wide at the test window's size,
        // with its centre within half a pixel of the window's centre.
        const QRectF cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        QCOMPARE(cardRect.width(), 420.0);
        QVERIFY(qAbs(cardRect.center().x() - window()->width() / 2.0) <= 0.5);
        QQuickItem *logo = item(QStringLiteral("loginLogo"));
        QCOMPARE(QSizeF(logo->width(), logo->height()), QSizeF(84, 84));
        // The logo's top edge is above the card's top, so the logo sits above the card.
        QVERIFY(logo->mapToScene(QPointF(0, 0)).y() < cardRect.top());

        const QFont title = item(QStringLiteral("loginTitle"))->property("font").value<QFont>();
        QCOMPARE(title.weight(), QFont::ExtraBold);
        const QFont subtitle = item(QStringLiteral("loginSubtitle"))->property("font").value<QFont>();
        QVERIFY(subtitle.pixelSize() < title.pixelSize());
        QCOMPARE(item(QStringLiteral("loginSubtitle"))->property("color").value<QColor>(), onSurfaceVariant);

        QQuickItem *button = item(QStringLiteral("submitButton"));
        QCOMPARE(button->height(), 52.0);
        // The button fills the card's inner width: with padding p the expected width is the card's
        // width minus 2p.
        QCOMPARE(button->width(), card->width() - 2 * card->property("padding").toReal());
        QStringList stops;
        // Each gradient stop becomes "position #RRGGBB", with the name in upper case, so how a
        // colour string was written does not matter; position 0 formats as "0" and 0.55 as "0.55".
        for (const QVariant &stop : button->property("gradient").toList()) {
            const QVariantMap map = stop.toMap();
            stops << QStringLiteral("%1 %2").arg(map.value(QStringLiteral("position")).toReal())
                         .arg(QColor(map.value(QStringLiteral("color")).toString()).name().toUpper());
        }
        QCOMPARE(stops, (QStringList{"0 #2F7BFF", "0.55 #1557F0", "1 #0B2A78"}));
        QCOMPARE(button->property("font").value<QFont>().weight(), QFont::Bold);

        // Not a jump: the card passes through heights between the two it settles at.
        QList<qreal> heights{card->height()};
        // On each swapped frame, the height is recorded only when it differs from the last one
        // recorded, so the list holds each distinct consecutive height.
        const QMetaObject::Connection watch = connect(window(), &QQuickWindow::frameSwapped, this, [&] {
            if (heights.last() != card->height())
                heights << card->height();
        });
        // Nothing has been typed, so the submission shows the error line at once without a
        // request, and the card grows.
        submit();
        QVERIFY(shown(item(QStringLiteral("loginError"))));
        // 800 ms lets the growth run to its end before the watch is removed.
        QTest::qWait(800);
        disconnect(watch);
        // More than two entries means at least one height between the first and the last; [h0, h1,
        // h2] passes and a jump [h0, h2] fails.
        QVERIFY2(heights.size() > 2, qPrintable(QString::number(heights.size())));
        QVERIFY(heights.last() > heights.first());
        QCOMPARE(item(QStringLiteral("loginErrorText"))->property("color").value<QColor>(), QColor("#E5484D"));
        QCOMPARE(item(QStringLiteral("loginErrorIcon"))->property("color").value<QColor>(), QColor("#E5484D"));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test. The moc include is
// needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
