/*
 * Drives Session and ApiClient against one DevServiceProcess started for the whole class, and
 * against ScriptedHttpServer instances where a test needs fixed replies. It checks signed-in
 * state, the token held in a MemorySecretStore, how often Session::changed fires and the requests
 * the service recorded. Each test builds its own Client, which has a fresh temporary preference
 * file pointing the API base at the chosen service. Tests therefore share only the service
 * process, its accounts and its request log, which is why log checks either clear it first or look
 * up the newest request for a path. Failures are compared by their ApiException code and by the
 * English text that friendlyError produces.
 */
#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/app_config.h"
#include "core/errors.h"
#include "core/invalid_argument_error.h"
#include "core/malformed_reply_error.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"
#include "core/session.h"
#include "l10n/app_localizations.h"
#include "platform/memory_secret_store.h"
#include "support/dev_service_process.h"
#include "support/scripted_http_server.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {
const QString kDemo = QStringLiteral("demo@tavrin.example");
const QString kFree = QStringLiteral("free@tavrin.example");
const QString kPassword = QStringLiteral("demo12345");

// Returns the member names of a recorded request body in the order the service recorded them. An
// entry without body_members gives an empty list, because toArray on a missing value is empty.
QStringList members(const QJsonObject &recorded)
{
    QStringList out;
    for (const QJsonValue &v : recorded.value(QStringLiteral("body_members")).toArray())
        out << v.toString();
    return out;
}

// Turns a captured failure into one number that QCOMPARE can check. An ApiException gives its
// code, any other exception gives -2, and no failure gives 0, so a success never equals a service
// error code such as 40001.
int apiCode(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.code();
    } catch (...) {
        return -2;
    }
    return 0;
}
} // namespace

// The client's service access against the real development service over loopback.
class TestSessionService : public QObject
{
    Q_OBJECT

    struct Client
    {
        // Members are destroyed in reverse order of declaration. The session and api therefore go
        // before the secret store and preferences, and the temporary directory holding prefs.ini
        // goes last.
        QTemporaryDir dir;
        std::unique_ptr<PreferenceStore> prefs;
        MemorySecretStore secrets;
        std::unique_ptr<ApiClient> api;
        std::unique_ptr<Session> session;

        // The override is written and awaited before the ApiClient is built, so
        // AppConfig::effectiveApiBase already sees the chosen base. The Session is made last, on
        // top of the client.
        explicit Client(const QString &base)
        {
            prefs = PreferenceStore::openFileNow(dir.filePath(QStringLiteral("prefs.ini")));
            runTask(prefs->setString(PreferenceKeys::apiBaseOverride, base));
            api = std::make_unique<ApiClient>(AppConfig::effectiveApiBase(*prefs), *prefs, secrets);
            session = std::make_unique<Session>(*api);
        }
        // Reads the access token straight from the in-memory secret store rather than through
        // Session, so a test can see whether it was written or removed. nullopt means there is no
        // entry at all.
        std::optional<QString> token() const
        {
            const auto &e = secrets.entries();
            const auto it = e.constFind(QStringLiteral("access_token"));
            return it == e.cend() ? std::nullopt : std::optional<QString>(*it);
        }
    };

    // Started once with --strict and --login-limit 0 and shared by every test, so accounts
    // registered in one test still exist in the later ones.
    std::unique_ptr<DevServiceProcess> m_service;
    // English strings used by friendlyError to turn failures into user-facing text.
    std::unique_ptr<AppLocalizations> m_en = lookupAppLocalizations(LocaleId::en());

    // Scans from newest to oldest, so the latest request to a path is found even when earlier
    // tests also used it. Returns an empty object when no entry matches.
    QJsonObject lastRequest(const QString &path)
    {
        const QJsonArray all = m_service->recordedRequests();
        for (int i = all.size() - 1; i >= 0; --i) {
            const QJsonObject r = all.at(i).toObject();
            if (r.value(QStringLiteral("path")).toString() == path)
                return r;
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<DevServiceProcess>(QStringList{QStringLiteral("--strict"),
                                                                    QStringLiteral("--login-limit"), QStringLiteral("0")});
        // The service log becomes the failure message, which is the only clue when the process did
        // not start.
        QVERIFY2(m_service->running(), qPrintable(m_service->log()));
    }

    void startWithoutTokenSendsNothing()
    {
        Client c(m_service->baseUrl());
        // Cleared after the Client is built, so any entry seen afterwards can only come from
        // bootstrap.
        m_service->clearRecordedRequests();
        QList<bool> seen;
        // Records bootstrapping() at each change, which shows it going true and then false even
        // though no request is sent.
        connect(c.session.get(), &Session::changed, this, [&] { seen << c.session->bootstrapping(); });
        runTask(c.session->bootstrap());
        QCOMPARE(seen, (QList<bool>{true, false}));
        QVERIFY(!c.session->signedIn());
        QCOMPARE(m_service->recordedRequests().size(), 0);
        QCOMPARE(c.session->apiBase(), m_service->baseUrl());
    }

    void signInThenRestore()
    {
        Client c(m_service->baseUrl());
        runTask(c.session->bootstrap());
        QSignalSpy changed(c.session.get(), &Session::changed);
        runTask(c.session->login(kDemo, kPassword));
        QCOMPARE(changed.count(), 1);  // once, after the follow-up refresh
        QVERIFY(c.session->signedIn());
        QCOMPARE(c.session->user()->value(QStringLiteral("email")).toString(), kDemo);
        QVERIFY(c.session->subscription().has_value());
        QVERIFY(c.token().has_value() && !c.token()->isEmpty());

        const QJsonObject login = lastRequest(QStringLiteral("/api/v1/auth/login"));
        QCOMPARE(members(login), (QStringList{QStringLiteral("account"), QStringLiteral("password")}));
        // The login request carries no Authorization header, so its recorded authorization entry
        // is null.
        QVERIFY(login.value(QStringLiteral("authorization")).isNull());
        const QJsonObject user = lastRequest(QStringLiteral("/api/v1/user"));
        // The follow-up user fetch is the first use of the new token, and the service reports that
        // token valid.
        QCOMPARE(user.value(QStringLiteral("authorization")).toObject().value(QStringLiteral("token_valid")).toBool(), true);
        QCOMPARE(user.value(QStringLiteral("headers")).toObject().value(QStringLiteral("content-type")).toString(),
                 QStringLiteral("application/json"));

        // The next start restores the user from the stored token.
        Session restored(*c.api);
        // A second Session on the same ApiClient starts with no user, so this sign-in relies only
        // on the token the first Session stored.
        runTask(restored.bootstrap());
        QVERIFY(restored.signedIn());
        QCOMPARE(restored.user()->value(QStringLiteral("email")).toString(), kDemo);
    }

    void restoreDiscardsAFailingToken_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("rejected token") << true;
        QTest::newRow("service unreachable") << false;
    }
    // Whether the service rejects the stored token or cannot be reached, bootstrap must end signed
    // out and delete the token.
    void restoreDiscardsAFailingToken()
    {
        QFETCH(bool, reachable);
        QString base = m_service->baseUrl();
        if (!reachable) {
            // Port 0 lets the system choose a free port. The probe is destroyed at the end of this
            // block, so nothing listens there when the Client connects.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        }
        Client c(base);
        runTask(c.secrets.write(QStringLiteral("access_token"), QStringLiteral("not-a-real-token")));
        QSignalSpy changed(c.session.get(), &Session::changed);
        runTask(c.session->bootstrap());
        // Two changes: one when bootstrapping starts and one when it ends signed out.
        QCOMPARE(changed.count(), 2);
        QVERIFY(!c.session->signedIn());
        QVERIFY(!c.session->bootstrapping());
        QVERIFY(!c.token().has_value());
    }

    void signInFailuresAndTheirTexts_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // A wrong password and an unknown account give the same code and text, so neither shows
        // whether the account exists.
        QTest::newRow("wrong password") << kFree << "wrong-password" << 40001 << "Incorrect email or password";
        QTest::newRow("unknown account") << "nobody@tavrin.example" << kPassword << 40001 << "Incorrect email or password";
    }
    void signInFailuresAndTheirTexts()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(int, code);
        QFETCH(QString, text);
        Client c(m_service->baseUrl());
        runTask(c.session->bootstrap());
        const auto failure = failureOf(c.session->login(account, password));
        QCOMPARE(apiCode(failure), code);
        QCOMPARE(friendlyError(*m_en, failure), text);
        QVERIFY(!c.session->signedIn());
        QVERIFY(!c.token().has_value());
    }

    void registration()
    {
        Client c(m_service->baseUrl());
        runTask(c.session->bootstrap());
        // The millisecond timestamp gives an address unused by earlier runs against the shared
        // service.
        const QString email = QStringLiteral("new-%1@tavrin.example").arg(QDateTime::currentMSecsSinceEpoch());

        // A five-character password is refused with 40100 and creates no account, so the same
        // address can be registered next.
        auto weak = failureOf(c.session->register_(email, QStringLiteral("short"), QString()));
        QCOMPARE(apiCode(weak), 40100);
        QCOMPARE(friendlyError(*m_en, weak), QStringLiteral("Password must be at least 8 characters"));

        runTask(c.session->register_(email, QStringLiteral("long-enough"), QStringLiteral("Nick")));
        QVERIFY(c.session->signedIn());
        QVERIFY(!c.session->subscription().has_value());  // a new account has no membership
        // Members are compared in order against the order the service recorded.
        QCOMPARE(members(lastRequest(QStringLiteral("/api/v1/auth/register"))),
                 (QStringList{QStringLiteral("email"), QStringLiteral("password"), QStringLiteral("display_name")}));

        // A second Client with no session state tries the address the first Client has just
        // registered.
        Client other(m_service->baseUrl());
        auto duplicate = failureOf(other.session->register_(email, QStringLiteral("long-enough"), QString()));
        QCOMPARE(apiCode(duplicate), 40901);
        QCOMPARE(friendlyError(*m_en, duplicate), QStringLiteral("This email is already registered. Please sign in."));
    }

    void tooManyAttempts()
    {
        // A service of its own: the limit also counts per source address.
        DevServiceProcess limited({QStringLiteral("--login-limit"), QStringLiteral("3")});
        QVERIFY(limited.running());
        Client c(limited.baseUrl());
        // The rejections below all go to this one account.
        const QString account = QStringLiteral("expired@tavrin.example");
        std::exception_ptr last;
        // Six wrong attempts against a limit of 3. Only the last failure is kept, and it must be
        // the rate-limit code.
        for (int i = 0; i < 6; ++i)
            last = failureOf(c.session->login(account, QStringLiteral("bad-password")));
        QCOMPARE(apiCode(last), 42901);
        QCOMPARE(friendlyError(*m_en, last), QStringLiteral("Too many attempts. Please wait a moment."));
    }

    void signOutRevokesAndClears()
    {
        Client c(m_service->baseUrl());
        runTask(c.session->login(kDemo, kPassword));
        // Copied before logout, because c.token() is empty afterwards.
        const QString token = *c.token();
        QSignalSpy changed(c.session.get(), &Session::changed);
        runTask(c.session->logout());
        // Logout emits changed exactly once.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!c.session->signedIn());
        QVERIFY(!c.token().has_value());
        // The service no longer accepts the old token.
        QCOMPARE(m_service->call("GET", QStringLiteral("/api/v1/user"), {}, token).value(QStringLiteral("code")).toInt(), 40001);
    }

    void signOutWithoutServiceStillClears()
    {
        Client c(m_service->baseUrl());
        runTask(c.session->login(kDemo, kPassword));
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // The probe only reserves a free port and is closed before logout, so the revoke request
        // cannot connect. Logout must still clear local state.
        c.api->repointBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
        probe.close();
        runTask(c.session->logout());
        QVERIFY(!c.session->signedIn());
        QVERIFY(!c.token().has_value());
    }

    // A fresh account is used so the password shared by other tests stays unchanged.
    void changePasswordKeepsTheSession()
    {
        Client c(m_service->baseUrl());
        const QString email = QStringLiteral("pw-%1@tavrin.example").arg(QDateTime::currentMSecsSinceEpoch());
        runTask(c.session->register_(email, QStringLiteral("first-password"), QString()));
        QSignalSpy changed(c.session.get(), &Session::changed);

        // A wrong old password fails with 40001. This call and the successful one below emit no
        // change.
        auto wrongOld = failureOf(c.session->changePassword(QStringLiteral("not-it"), QStringLiteral("second-password")));
        QCOMPARE(apiCode(wrongOld), 40001);
        runTask(c.session->changePassword(QStringLiteral("first-password"), QStringLiteral("second-password")));
        QCOMPARE(changed.count(), 0);
        QVERIFY(c.session->signedIn());
        QCOMPARE(members(lastRequest(QStringLiteral("/api/v1/auth/password"))),
                 (QStringList{QStringLiteral("old_password"), QStringLiteral("new_password")}));

        // A separate Client signs in with the new password to show the service accepts it.
        Client again(m_service->baseUrl());
        runTask(again.session->login(email, QStringLiteral("second-password")));
        QVERIFY(again.session->signedIn());
    }

    void endpointOverride()
    {
        Client c(m_service->baseUrl());
        runTask(c.session->login(kDemo, kPassword));

        // An invalid text changes nothing.
        auto invalid = failureOf(c.session->setApiBaseOverride(QStringLiteral("ftp://x.example")));
        // Any failure counts. The session and stored token must be untouched afterwards.
        QVERIFY(invalid);
        QVERIFY(c.session->signedIn());
        QVERIFY(c.token().has_value());

        // Saving the same endpoint again still signs out and drops the token.
        QSignalSpy changed(c.session.get(), &Session::changed);
        // Surrounding spaces and the trailing slash are trimmed before storing, so the stored
        // value equals the plain base URL checked below.
        runTask(c.session->setApiBaseOverride(QStringLiteral("  ") + m_service->baseUrl() + QStringLiteral("/ ")));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!c.session->signedIn());
        QVERIFY(!c.token().has_value());
        QCOMPARE(c.prefs->getString(PreferenceKeys::apiBaseOverride), m_service->baseUrl());
        QCOMPARE(c.session->apiBase(), m_service->baseUrl());

        // Clearing falls back to the built-in base.
        runTask(c.session->setApiBaseOverride(std::nullopt));
        QVERIFY(!c.prefs->contains(PreferenceKeys::apiBaseOverride));
        // With no override, apiBase falls back to the compiled-in TAVRIN_DEFAULT_API_BASE macro.
        QCOMPARE(c.session->apiBase(), QStringLiteral(TAVRIN_DEFAULT_API_BASE));
    }

    // Goes through plans, payment methods, orders, nodes and devices with a signed-in client. The
    // service's dev route marks the order paid between two getOrder calls.
    void everyOperation()
    {
        Client c(m_service->baseUrl());
        runTask(c.session->login(kDemo, kPassword));
        ApiClient &api = *c.api;

        const auto plans = runTask(api.listPlans());
        QVERIFY(plans.size() >= 3);
        const auto methods = runTask(api.listPayMethods());
        QStringList ids;
        for (const auto &m : methods)
            ids << m.value(QStringLiteral("method")).toString();
        QVERIFY(ids.contains(QStringLiteral("mock")));

        const QString planId = plans.first().value(QStringLiteral("id")).toString();
        // createOrder takes the channel first and the plan second, but the body sends plan_id
        // before pay_channel.
        const QJsonObject order = runTask(api.createOrder(QStringLiteral("usdt"), planId));
        QCOMPARE(members(lastRequest(QStringLiteral("/api/v1/orders"))),
                 (QStringList{QStringLiteral("plan_id"), QStringLiteral("pay_channel")}));
        const QString orderId = order.value(QStringLiteral("id")).toString();
        QCOMPARE(runTask(api.getOrder(orderId)).value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
        // The /dev route changes the order's status outside the client API.
        m_service->call("POST", QStringLiteral("/dev/orders/%1/mark-paid").arg(orderId));
        QCOMPARE(runTask(api.getOrder(orderId)).value(QStringLiteral("status")).toString(), QStringLiteral("paid"));
        bool listed = false;
        for (const auto &o : runTask(api.listOrders()))
            listed |= o.value(QStringLiteral("id")).toString() == orderId;
        QVERIFY(listed);

        const QJsonObject nodes = runTask(api.get(QStringLiteral("/api/v1/nodes")));
        const QString nodeId = nodes.value(QStringLiteral("items")).toArray().first().toObject().value(QStringLiteral("id")).toString();
        const QString uid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        OrderedJsonObject reg;
        reg.insert(QStringLiteral("device_uid"), uid)
            .insert(QStringLiteral("platform"), QStringLiteral("windows"))
            .insert(QStringLiteral("name"), QStringLiteral("Windows PC"))
            .insert(QStringLiteral("wg_public_key"), QStringLiteral("ugX0HzW6LgVGukcBZ6ObMnzGIl7nyyt6u/A3TfZ6kWA="))
            .insert(QStringLiteral("node_id"), nodeId);
        // The generic post call sends the body built above, and the reply must contain a wireguard
        // object.
        const QJsonObject registered = runTask(api.post(QStringLiteral("/api/v1/device/register"), reg));
        QVERIFY(registered.value(QStringLiteral("wireguard")).isObject());

        QList<QJsonObject> devices = runTask(api.listDevices());
        QString deviceId;
        for (const auto &d : devices)
            if (d.value(QStringLiteral("device_uid")).toString() == uid)
                deviceId = d.value(QStringLiteral("id")).toString();
        // Still empty if no listed device carries the uid just registered.
        QVERIFY(!deviceId.isEmpty());
        runTask(api.deleteDevice(deviceId));
        for (const auto &d : runTask(api.listDevices()))
            QVERIFY(d.value(QStringLiteral("id")).toString() != deviceId);
        // Deleting the removed id again fails with 40004, the code the service also uses for
        // unknown ids.
        QCOMPARE(apiCode(failureOf(api.deleteDevice(deviceId))), 40004);
    }

    // Each id must become a single percent-encoded path segment. Slashes, dot-dot, ? and #, spaces
    // and non-ASCII UTF-8 therefore cannot change the route.
    void identifiersStayOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("slash") << "a/b" << "/api/v1/devices/a%2Fb";
        QTest::newRow("climb") << "../orders" << "/api/v1/devices/..%2Forders";
        QTest::newRow("query") << "x?y#z" << "/api/v1/devices/x%3Fy%23z";
        QTest::newRow("unicode") << "设备 1" << "/api/v1/devices/%E8%AE%BE%E5%A4%87%201";
    }
    void identifiersStayOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        Client c(m_service->baseUrl());
        runTask(c.session->login(kDemo, kPassword));
        // Cleared after login, so the DELETE is the only recorded request.
        m_service->clearRecordedRequests();
        // The encoded id names no device, so the request does reach the service and comes back as
        // 40004.
        QCOMPARE(apiCode(failureOf(c.api->deleteDevice(id))), 40004);
        const QJsonArray recorded = m_service->recordedRequests();
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().toObject().value(QStringLiteral("path")).toString(), path);
        QCOMPARE(recorded.first().toObject().value(QStringLiteral("method")).toString(), QStringLiteral("DELETE"));
    }

    void dotSegmentsAreNeverSent_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
    }
    // For "." and "..", the client throws InvalidArgumentError and sends nothing, for both
    // deleteDevice and getOrder.
    void dotSegmentsAreNeverSent()
    {
        QFETCH(QString, id);
        Client c(m_service->baseUrl());
        runTask(c.session->login(kDemo, kPassword));
        m_service->clearRecordedRequests();
        bool refused = false;
        try {
            runTask(c.api->deleteDevice(id));
        } catch (const InvalidArgumentError &) {
            refused = true;
        }
        QVERIFY(refused);
        // Any getOrder error is swallowed here. The empty log checked below is what shows nothing
        // was sent.
        try {
            runTask(c.api->getOrder(id));
        } catch (const InvalidArgumentError &) {
        }
        QCOMPARE(m_service->recordedRequests().size(), 0);
    }

    // A token found in the plain preference file is moved into the secret store by bootstrap and
    // removed from the preferences.
    void legacyPlainTokenMovesToTheSecretStore()
    {
        Client c(m_service->baseUrl());
        runTask(c.session->login(kDemo, kPassword));
        const QString token = *c.token();
        // The token is taken out of the secret store and written as a plain preference, which is
        // the state the next bootstrap must migrate.
        runTask(c.secrets.remove(QStringLiteral("access_token")));
        runTask(c.prefs->setString(PreferenceKeys::accessToken, token));

        Session next(*c.api);
        runTask(next.bootstrap());
        QVERIFY(next.signedIn());
        QCOMPARE(c.token(), token);
        QVERIFY(!c.prefs->contains(PreferenceKeys::accessToken));
    }

    // Login answers with a token and a user, while the user refresh returns 502 with an HTML body.
    void signInKeepsItsRecordWhenTheRefreshFails()
    {
        ScriptedHttpServer server;
        server.answer("/api/v1/auth/login", 200,
                      "{\"code\":0,\"data\":{\"access_token\":\"t1\",\"user\":{\"id\":\"u1\",\"email\":\"a@b.c\",\"subscription\":null}}}");
        server.answer("/api/v1/user", 502, "<html>down</html>", "text/html");
        Client c(server.baseUrl());
        runTask(c.session->bootstrap());
        QSignalSpy changed(c.session.get(), &Session::changed);
        runTask(c.session->login(QStringLiteral("a@b.c"), QStringLiteral("x")));
        // The failed refresh does not fail login. The user and token from the login reply are
        // kept, and changed still fires once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.session->user()->value(QStringLiteral("id")).toString(), QStringLiteral("u1"));
        // A null subscription in the login reply leaves the session with no subscription.
        QVERIFY(!c.session->subscription().has_value());
        QCOMPARE(c.token(), QStringLiteral("t1"));
    }

    void malformedSignInReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("tokenKept");
        QTest::newRow("token not a text") << QByteArray("{\"code\":0,\"data\":{\"access_token\":5,\"user\":{}}}") << false;
        QTest::newRow("no user") << QByteArray("{\"code\":0,\"data\":{\"access_token\":\"t2\"}}") << true;
        QTest::newRow("user a list") << QByteArray("{\"code\":0,\"data\":{\"access_token\":\"t3\",\"user\":[]}}") << true;
    }
    // Each body has code 0 but a malformed data part, and login must throw MalformedReplyError. A
    // string token is kept even when the user part is bad; a number as the token is not kept.
    void malformedSignInReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, tokenKept);
        ScriptedHttpServer server;
        server.answer("/api/v1/auth/login", 200, body);
        Client c(server.baseUrl());
        runTask(c.session->bootstrap());
        const auto failure = failureOf(c.session->login(QStringLiteral("a@b.c"), QStringLiteral("x")));
        bool malformed = false;
        try {
            std::rethrow_exception(failure);
        } catch (const MalformedReplyError &) {
            malformed = true;
        } catch (...) {
        }
        QVERIFY(malformed);
        QVERIFY(!c.session->signedIn());
        QCOMPARE(c.token().has_value(), tokenKept);
        // Every malformed reply shows the same generic English message.
        QCOMPARE(friendlyError(*m_en, failure), QStringLiteral("Something went wrong. Please try again."));
    }
};

// Runs the tests without a GUI application object. The .moc include supplies the Q_OBJECT code for
// the class defined in this .cpp.
QTEST_GUILESS_MAIN(TestSessionService)
#include "tst_session_service.moc"
