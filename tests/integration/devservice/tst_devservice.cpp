// The development service as the client and the demo meet it: a real process on a free
// loopback port, driven over real HTTP.
#include "support/dev_service_process.h"
#include "support/test_support.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// One HTTP exchange holds the status, the raw body and the body parsed as a JSON object, which is
// empty when the body is not an object. code() defaults to -1, so a missing code is never read as
// success (0).
struct Reply
{
    int http = 0;
    QByteArray raw;
    QJsonObject json;

    int code() const { return json.value(QStringLiteral("code")).toInt(-1); }
    QString message() const { return json.value(QStringLiteral("message")).toString(); }
    QJsonObject data() const { return json.value(QStringLiteral("data")).toObject(); }
    QJsonArray items() const { return data().value(QStringLiteral("items")).toArray(); }
};

// Sends one request and waits for it with QCoro. jsonType adds the JSON content type even for GET,
// and an empty token sends no Authorization header. GET and DELETE go through the dedicated calls
// and carry no body; every other method goes through sendCustomRequest with the body.
QCoro::Task<Reply> send(QNetworkAccessManager &nam, QByteArray method, QUrl url, QByteArray body,
                        QString token, bool jsonType)
{
    QNetworkRequest request(url);
    if (jsonType)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + token.toLatin1());
    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = nam.get(request);
    else if (method == "DELETE")
        reply = nam.deleteResource(request);
    else
        reply = nam.sendCustomRequest(request, method, body);
    // Suspends until the reply has finished. Only then are the status and body read, and the reply
    // is scheduled for deletion afterwards.
    co_await reply;
    Reply result;
    // Stays 0 when there was no HTTP reply, for example when the connection failed.
    result.http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.raw = reply->readAll();
    // A non-object body, such as the HTML payment page, parses to an empty object while raw keeps
    // the bytes.
    result.json = QJsonDocument::fromJson(result.raw).object();
    reply->deleteLater();
    co_return result;
}

// The value at a "/"-separated path of member names, e.g. "wireguard/interface/mtu".
QJsonValue dig(const QJsonValue &root, const QString &path)
{
    // Each step goes through toObject, so a missing or non-object step ends as an undefined value
    // rather than an error.
    QJsonValue v = root;
    for (const QString &name : path.split(QLatin1Char('/')))
        v = v.toObject().value(name);
    return v;
}

// Compact serialisation used for every request body built from an object.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A WireGuard-shaped public key that differs per n.
QString keyFor(int n)
{
    // 32 bytes encode to 44 Base64 characters. The first byte varies with n, so each n gives a
    // distinct key; n=1 gives first byte 0x41 followed by 31 bytes of 0x01.
    QByteArray bytes(32, char(n));
    bytes[0] = char(0x40 + n);
    return QString::fromLatin1(bytes.toBase64());
}

const QString kDemo = QStringLiteral("demo@tavrin.example");
const QString kFree = QStringLiteral("free@tavrin.example");
const QString kExpired = QStringLiteral("expired@tavrin.example");
const QString kPassword = QStringLiteral("demo12345");
// Heartbeat for the device registered as pc-b on jp-tyo-1. It is sent once by its owner and once
// by a second account.
const QByteArray kHeartbeatB = R"({"device_uid":"pc-b","node_id":"jp-tyo-1","bytes_up":0,"bytes_down":0,)"
                               R"("connected_seconds":30,"client_ip":""})";

} // namespace

class TestDevService : public QObject
{
    Q_OBJECT

private:
    // Blocks through runTask on send against the given service's base URL. The JSON content type
    // is on unless jsonType is false.
    Reply call(DevServiceProcess &service, const QByteArray &method, const QString &path,
               const QByteArray &body = {}, const QString &token = {}, bool jsonType = true)
    {
        return runTask(send(m_nam, method, QUrl(service.baseUrl() + path), body, token, jsonType));
    }
    // Returns the access token, or an empty string when login is refused. Several checks rely on
    // that empty string to detect refusal.
    QString signIn(DevServiceProcess &service, const QString &account, const QString &password = kPassword)
    {
        const Reply r =
            call(service, "POST", QStringLiteral("/api/v1/auth/login"),
                 json({{QStringLiteral("account"), account}, {QStringLiteral("password"), password}}));
        return r.data().value(QStringLiteral("access_token")).toString();
    }
    // Registers with the shared demo password and returns the new token, empty on failure.
    QString registerAccount(DevServiceProcess &service, const QString &email)
    {
        const Reply r = call(service, "POST", QStringLiteral("/api/v1/auth/register"),
                             json({{QStringLiteral("email"), email},
                                   {QStringLiteral("password"), kPassword},
                                   {QStringLiteral("display_name"), QStringLiteral("Someone")}}));
        return r.data().value(QStringLiteral("access_token")).toString();
    }
    // The platform and name are fixed and the node defaults to jp-tyo-1. Tests vary the uid, key
    // and node.
    Reply registerDevice(DevServiceProcess &service, const QString &token, const QString &uid, const QString &key,
                         const QString &node = QStringLiteral("jp-tyo-1"))
    {
        return call(service, "POST", QStringLiteral("/api/v1/device/register"),
                    json({{QStringLiteral("device_uid"), uid},
                          {QStringLiteral("platform"), QStringLiteral("windows")},
                          {QStringLiteral("name"), QStringLiteral("Windows PC")},
                          {QStringLiteral("wg_public_key"), key},
                          {QStringLiteral("node_id"), node}}),
                    token);
    }
    // An empty object when the user has no subscription or the call fails, because toObject on
    // null or undefined is empty.
    QJsonObject subscriptionOf(DevServiceProcess &service, const QString &token)
    {
        return call(service, "GET", QStringLiteral("/api/v1/user"), {}, token)
            .data()
            .value(QStringLiteral("subscription"))
            .toObject();
    }

    // One network manager reused for every request in every test.
    QNetworkAccessManager m_nam;

private slots:
    void initTestCase()
    {
        // When DEVSERVICE_PATH is empty at build time, skipping in initTestCase skips every test
        // in the class.
        if (QStringLiteral(DEVSERVICE_PATH).isEmpty())
            QSKIP("the service executable is not part of this build");
    }

    void signInAndRegister_data()
    {
        // Each row gives the expected HTTP status and API code. The message checks are substring
        // tests on the lower-cased message and are skipped when the text is empty.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("http");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("mentions"); // the message must contain this (lower case)
        QTest::addColumn<QString>("avoids"); // and must not contain this

        const QString login = QStringLiteral("/api/v1/auth/login");
        const QString reg = QStringLiteral("/api/v1/auth/register");
        QTest::newRow("sign-in") << login
                                 << QByteArray(R"({"account":"demo@tavrin.example","password":"demo12345"})")
                                 << 200 << 0 << QString() << QString();
        // E-mail matching at login ignores case; the /user reply then shows the lower-cased
        // address, as checked at the end of the test.
        QTest::newRow("sign-in, e-mail in other case")
            << login << QByteArray(R"({"account":"Demo@Tavrin.EXAMPLE","password":"demo12345"})") << 200 << 0
            << QString() << QString();
        QTest::newRow("wrong password")
            << login << QByteArray(R"({"account":"demo@tavrin.example","password":"demo1234"})") << 401
            << 40001 << QStringLiteral("credential") << QString();
        QTest::newRow("unknown account")
            << login << QByteArray(R"({"account":"nobody@tavrin.example","password":"demo12345"})") << 401
            << 40001 << QStringLiteral("credential") << QString();
        QTest::newRow("register")
            << reg << QByteArray(R"({"email":"new@tavrin.example","password":"12345678","display_name":""})")
            << 200 << 0 << QString() << QString();
        // Seven characters, one short of the eight the service requires.
        QTest::newRow("register, 7 characters")
            << reg << QByteArray(R"({"email":"new@tavrin.example","password":"1234567","display_name":"N"})")
            << 400 << 40100 << QStringLiteral("weak") << QString();
        // Four characters in eight UTF-16 units: still too short.
        QTest::newRow("register, 4 characters outside the BMP")
            << reg
            << QStringLiteral(R"({"email":"emoji@tavrin.example","password":"%1","display_name":"E"})")
                   .arg(QString::fromUtf8("\U0001F600").repeated(4))
                   .toUtf8()
            << 400 << 40100 << QStringLiteral("weak") << QString();
        // A bad address is refused with 40100 but must not be worded as a weak password.
        QTest::newRow("register, not an e-mail")
            << reg << QByteArray(R"({"email":"not-an-address","password":"12345678","display_name":"N"})")
            << 400 << 40100 << QString() << QStringLiteral("weak");
        // The taken-address check ignores case, so DEMO@ collides with the demo account.
        QTest::newRow("register, taken e-mail")
            << reg
            << QByteArray(R"({"email":"DEMO@tavrin.example","password":"12345678","display_name":"D"})")
            << 409 << 40901 << QString() << QString();
    }

    void signInAndRegister()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, http);
        QFETCH(int, code);
        QFETCH(QString, mentions);
        QFETCH(QString, avoids);

        // Each row starts its own service, so the register rows never see each other's accounts.
        DevServiceProcess service;
        QVERIFY2(service.running(), qPrintable(service.log()));
        const Reply r = call(service, "POST", path, body);
        QCOMPARE(r.http, http);
        QCOMPARE(r.code(), code);
        const QString message = r.message().toLower();
        if (!mentions.isEmpty())
            QVERIFY2(message.contains(mentions), qPrintable(message));
        if (!avoids.isEmpty())
            QVERIFY2(!message.contains(avoids), qPrintable(message));
        // Failure rows end here; success rows go on to check the token and the user it yields.
        if (code != 0)
            return;

        const QString token = r.data().value(QStringLiteral("access_token")).toString();
        QVERIFY(!token.isEmpty());
        const QJsonObject user = r.data().value(QStringLiteral("user")).toObject();
        QVERIFY(user.value(QStringLiteral("id")).isString());
        // The token works, and the user it gives is the one signed in.
        const Reply me = call(service, "GET", QStringLiteral("/api/v1/user"), {}, token);
        QCOMPARE(me.code(), 0);
        QCOMPARE(me.data().value(QStringLiteral("id")), user.value(QStringLiteral("id")));
        // The address sent is read back from the request body, taken from account for login and
        // from email for register. It is compared lower-cased with the email /user returns.
        const QString sent = QJsonDocument::fromJson(body)
                                 .object()
                                 .value(path.endsWith(QLatin1String("login")) ? QStringLiteral("account")
                                                                              : QStringLiteral("email"))
                                 .toString();
        QCOMPARE(me.data().value(QStringLiteral("email")).toString(), sent.toLower());
    }

    void tokenLifecycle()
    {
        DevServiceProcess service;
        QVERIFY2(service.running(), qPrintable(service.log()));

        // No token and an unknown token: 40001, but not worded as a credentials failure.
        for (const QString &token : {QString(), QStringLiteral("0123abcd")}) {
            // An empty token sends no Authorization header, and an unknown one sends a header the
            // service cannot match; both give 401.
            const Reply r = call(service, "GET", QStringLiteral("/api/v1/user"), {}, token);
            QCOMPARE(r.http, 401);
            QCOMPARE(r.code(), 40001);
            QVERIFY2(!r.message().toLower().contains(QLatin1String("credential")), qPrintable(r.message()));
        }

        const QString token = signIn(service, kDemo);
        QVERIFY(!token.isEmpty());
        const QJsonObject user = call(service, "GET", QStringLiteral("/api/v1/user"), {}, token).data();
        QVERIFY(user.value(QStringLiteral("id")).isString());
        QVERIFY(!user.value(QStringLiteral("member_no")).toString().isEmpty());
        QCOMPARE(user.value(QStringLiteral("email")).toString(), kDemo);
        const QJsonObject sub = user.value(QStringLiteral("subscription")).toObject();
        QCOMPARE(sub.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
        // expires_at is UTC to the second with a trailing Z.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(sub.value(QStringLiteral("expires_at")).toString())
                    .hasMatch());
        QCOMPARE(sub.value(QStringLiteral("device_limit")).toInt(), 3);
        // toInt(-1) makes a missing device_count fail instead of reading as 0.
        QCOMPARE(sub.value(QStringLiteral("device_count")).toInt(-1), 0);
        // The account without membership has none at all; the lapsed one has an expired one.
        QVERIFY(call(service, "GET", QStringLiteral("/api/v1/user"), {}, signIn(service, kFree))
                    .data()
                    .value(QStringLiteral("subscription"))
                    .isNull());
        QCOMPARE(
            subscriptionOf(service, signIn(service, kExpired)).value(QStringLiteral("status")).toString(),
            QStringLiteral("expired"));

        // Changing the password: the old one is checked, the new one must not be weak.
        const QString path = QStringLiteral("/api/v1/auth/password");
        // A wrong old password is answered 40001 with credential wording. A weak new one is
        // answered 40100 with weak wording.
        Reply r = call(service, "POST", path,
                       R"({"old_password":"wrong-one","new_password":"another-secret"})", token);
        QCOMPARE(r.code(), 40001);
        QVERIFY(r.message().toLower().contains(QLatin1String("credential")));
        r = call(service, "POST", path, R"({"old_password":"demo12345","new_password":"short"})", token);
        QCOMPARE(r.code(), 40100);
        QVERIFY(r.message().toLower().contains(QLatin1String("weak")));
        r = call(service, "POST", path, R"({"old_password":"demo12345","new_password":"another-secret"})",
                 token);
        QCOMPARE(r.code(), 0);
        // After the change, the old password no longer signs in and the new one does.
        QVERIFY(signIn(service, kDemo).isEmpty());
        QVERIFY(!signIn(service, kDemo, QStringLiteral("another-secret")).isEmpty());
        // The session that changed the password stays signed in.
        QCOMPARE(call(service, "GET", QStringLiteral("/api/v1/user"), {}, token).code(), 0);

        // Signing out revokes exactly that token.
        QCOMPARE(call(service, "POST", QStringLiteral("/api/v1/auth/logout"), {}, token).code(), 0);
        r = call(service, "GET", QStringLiteral("/api/v1/user"), {}, token);
        QCOMPARE(r.code(), 40001);
        QVERIFY(!r.message().toLower().contains(QLatin1String("credential")));
    }

    void deviceRegistration()
    {
        DevServiceProcess service;
        QVERIFY2(service.running(), qPrintable(service.log()));
        const QString demo = signIn(service, kDemo);

        // The free account and the expired one are both refused with 40201 even with a valid key;
        // the free account's reply is HTTP 402.
        Reply r = registerDevice(service, signIn(service, kFree), QStringLiteral("free-pc"), keyFor(1));
        QCOMPARE(r.http, 402);
        QCOMPARE(r.code(), 40201);
        r = registerDevice(service, signIn(service, kExpired), QStringLiteral("old-pc"), keyFor(1));
        QCOMPARE(r.code(), 40201);
        // For the demo account, a malformed key gives 40100 and an unknown node gives 40004.
        r = registerDevice(service, demo, QStringLiteral("pc-a"), QStringLiteral("not a key"));
        QCOMPARE(r.code(), 40100);
        r = registerDevice(service, demo, QStringLiteral("pc-a"), keyFor(1), QStringLiteral("no-such-node"));
        QCOMPARE(r.code(), 40004);

        // Three devices fit the demo plan; each gets the next address of the node's pool.
        const QStringList uids{QStringLiteral("pc-a"), QStringLiteral("pc-b"), QStringLiteral("pc-c")};
        for (int i = 0; i < uids.size(); ++i) {
            r = registerDevice(service, demo, uids.at(i), keyFor(i + 1));
            QCOMPARE(r.code(), 0);
            const QJsonObject wg = r.data().value(QStringLiteral("wireguard")).toObject();
            const QJsonObject iface = wg.value(QStringLiteral("interface")).toObject();
            const QJsonObject peer = wg.value(QStringLiteral("peer")).toObject();
            QCOMPARE(iface.value(QStringLiteral("address")).toString(),
                     QStringLiteral("10.66.1.%1/32").arg(i + 2));
            QCOMPARE(iface.value(QStringLiteral("dns")).toArray(),
                     QJsonArray({QStringLiteral("1.1.1.1"), QStringLiteral("8.8.8.8")}));
            QCOMPARE(iface.value(QStringLiteral("mtu")).toInt(), 1420);
            QCOMPARE(peer.value(QStringLiteral("endpoint")).toString(),
                     QStringLiteral("jp-tyo-1.nodes.tavrin.example:51820"));
            // 44 characters is the Base64 length of a 32-byte key.
            QCOMPARE(peer.value(QStringLiteral("public_key")).toString().size(), 44);
            QCOMPARE(peer.value(QStringLiteral("persistent_keepalive")).toInt(), 25);
        }
        // The same device again keeps its place and address; a fourth one does not fit.
        r = registerDevice(service, demo, QStringLiteral("pc-a"), keyFor(1));
        QCOMPARE(r.code(), 0);
        QCOMPARE(dig(r.data(), QStringLiteral("wireguard/interface/address")).toString(),
                 QStringLiteral("10.66.1.2/32"));
        // device_count is still 3 after the repeat, so registering an existing uid again takes no
        // new place.
        QCOMPARE(subscriptionOf(service, demo).value(QStringLiteral("device_count")).toInt(), 3);
        r = registerDevice(service, demo, QStringLiteral("pc-d"), keyFor(4));
        QCOMPARE(r.http, 402);
        // A fourth device exceeds the device_limit of 3 and gets HTTP 402 with 40202.
        QCOMPARE(r.code(), 40202);

        // A second account, used below to check who may send heartbeats for and see or delete a
        // device.
        const QString other = registerAccount(service, QStringLiteral("other@tavrin.example"));
        QVERIFY(!other.isEmpty());

        // Heartbeats land on the device.
        r = call(service, "POST", QStringLiteral("/api/v1/device/heartbeat"), kHeartbeatB, demo);
        QCOMPARE(r.code(), 0);
        // The /dev route reads the device by its uid without a token.
        const QJsonObject seen = call(service, "GET", QStringLiteral("/dev/devices/pc-b")).data();
        QCOMPARE(seen.value(QStringLiteral("heartbeat_count")).toInt(), 1);
        QVERIFY(!seen.value(QStringLiteral("last_online_at")).toString().isEmpty());
        // The stored heartbeat keeps the connected_seconds value sent in kHeartbeatB.
        QCOMPARE(dig(seen, QStringLiteral("last_heartbeat/connected_seconds")).toInt(), 30);
        r = call(service, "POST", QStringLiteral("/api/v1/device/heartbeat"), kHeartbeatB, other);
        QCOMPARE(r.code(), 40004); // not that user's device

        // Only the owner sees and removes a device; a freed place and address are reused.
        const QJsonArray list = call(service, "GET", QStringLiteral("/api/v1/devices"), {}, demo).items();
        // Only the demo account's three devices are listed, each with a string id and the platform
        // it registered with.
        QCOMPARE(list.size(), 3);
        QString idOfB;
        for (const QJsonValue &d : list) {
            QVERIFY(d["id"].isString());
            QCOMPARE(d["platform"].toString(), QStringLiteral("windows"));
            if (d["device_uid"].toString() == QLatin1String("pc-b"))
                idOfB = d["id"].toString();
        }
        QVERIFY(!idOfB.isEmpty());
        // The other account sees no devices.
        QVERIFY(call(service, "GET", QStringLiteral("/api/v1/devices"), {}, other).items().isEmpty());
        // A delete by the other account gets 40004, the same answer as for an id that does not
        // exist.
        QCOMPARE(call(service, "DELETE", QStringLiteral("/api/v1/devices/") + idOfB, {}, other).code(),
                 40004);
        QCOMPARE(call(service, "DELETE", QStringLiteral("/api/v1/devices/") + idOfB, {}, demo).code(), 0);
        // A second delete of the same id gets 40004.
        QCOMPARE(call(service, "DELETE", QStringLiteral("/api/v1/devices/") + idOfB, {}, demo).code(), 40004);
        // A key that another device holds would take over that device's tunnel: refused.
        QCOMPARE(registerDevice(service, demo, QStringLiteral("pc-d"), keyFor(1)).code(), 40100);
        r = registerDevice(service, demo, QStringLiteral("pc-d"), keyFor(4));
        QCOMPARE(r.code(), 0);
        QCOMPARE(dig(r.data(), QStringLiteral("wireguard/interface/address")).toString(),
                 QStringLiteral("10.66.1.3/32"));
    }

    void payment_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("planId");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("amount");

        // Plan days and amounts per row: monthly is 30 days at 30.00, quarterly 90 days at 78.00,
        // yearly 365 days at 268.00.
        QTest::newRow("epay page extends a running membership from its end")
            << kDemo << QStringLiteral("alipay") << QStringLiteral("monthly") << 30
            << QStringLiteral("30.00");
        QTest::newRow("usdt, marked paid, starts a membership")
            << kFree << QStringLiteral("usdt") << QStringLiteral("quarterly") << 90
            << QStringLiteral("78.00");
        QTest::newRow("mock is paid at once and restarts a lapsed membership from now")
            << kExpired << QStringLiteral("mock") << QStringLiteral("yearly") << 365
            << QStringLiteral("268.00");
    }

    // alipay returns an HTML page confirmed by a POST, and usdt needs the dev mark-paid route.
    // mock has no step in between and must already be paid when the status is read.
    void payment()
    {
        QFETCH(QString, account);
        QFETCH(QString, channel);
        QFETCH(QString, planId);
        QFETCH(int, days);
        QFETCH(QString, amount);

        DevServiceProcess service;
        QVERIFY2(service.running(), qPrintable(service.log()));
        const QString token = signIn(service, account);
        const QJsonObject before = subscriptionOf(service, token);
        // Decides below whether the new expiry is checked as an extension or as a fresh start.
        const bool wasActive = before.value(QStringLiteral("status")).toString() == QLatin1String("active");
        // Taken before ordering, so it cannot be later than the moment of payment and works as a
        // lower bound.
        const QDateTime start = QDateTime::currentDateTimeUtc();

        const Reply created = call(
            service, "POST", QStringLiteral("/api/v1/orders"),
            json({{QStringLiteral("plan_id"), planId}, {QStringLiteral("pay_channel"), channel}}), token);
        QCOMPARE(created.code(), 0);
        const QString id = created.data().value(QStringLiteral("id")).toString();
        QVERIFY(!id.isEmpty());
        const QJsonObject pay = created.data().value(QStringLiteral("pay")).toObject();
        const QString status = QStringLiteral("/api/v1/orders/") + id;
        auto statusNow = [&] { return call(service, "GET", status, {}, token).data()["status"].toString(); };

        if (channel == QLatin1String("alipay")) {
            QCOMPARE(pay["type"].toString(), QStringLiteral("epay"));
            const QString url = pay["pay_url"].toString();
            QCOMPARE(url, service.baseUrl() + QStringLiteral("/pay/") + id);
            QCOMPARE(statusNow(), QStringLiteral("pending"));
            // The page is fetched without a token or JSON content type.
            const Reply page = runTask(send(m_nam, "GET", QUrl(url), {}, {}, false));
            QCOMPARE(page.http, 200);
            // The page must show the amount, a form that posts to the confirm path, and a Pay
            // button.
            QVERIFY(page.raw.contains(amount.toUtf8()));
            QVERIFY(page.raw.contains("/pay/" + id.toUtf8() + "/confirm"));
            QVERIFY(page.raw.contains(">Pay</button>"));
            const Reply done =
                runTask(send(m_nam, "POST", QUrl(url + QStringLiteral("/confirm")), {}, {}, false));
            QCOMPARE(done.http, 200);
        } else if (channel == QLatin1String("usdt")) {
            QCOMPARE(pay["type"].toString(), QStringLiteral("usdt"));
            QCOMPARE(pay["amount"].toString(), amount);
            QVERIFY(!pay["usdt_address"].toString().isEmpty());
            QCOMPARE(pay["order_no"].toString(), created.data()["order_no"].toString());
            QCOMPARE(statusNow(), QStringLiteral("pending"));
            QCOMPARE(call(service, "POST", QStringLiteral("/dev/orders/%1/mark-paid").arg(id)).code(), 0);
        }
        QCOMPARE(statusNow(), QStringLiteral("paid"));

        const QJsonObject after = subscriptionOf(service, token);
        QCOMPARE(after["status"].toString(), QStringLiteral("active"));
        const QDateTime expires = QDateTime::fromString(after["expires_at"].toString(), Qt::ISODate);
        // An active membership moves from its old expiry by exactly the plan's days. Otherwise the
        // expiry must lie within five seconds of now plus the plan's days, using the time before
        // ordering as the lower bound and the time after checking as the upper one.
        if (wasActive) {
            QCOMPARE(expires,
                     QDateTime::fromString(before["expires_at"].toString(), Qt::ISODate).addDays(days));
        } else {
            // From the moment of payment, give or take the test's own run time.
            QVERIFY(expires >= start.addDays(days).addSecs(-5));
            QVERIFY(expires <= QDateTime::currentDateTimeUtc().addDays(days).addSecs(5));
        }
        QCOMPARE(after["plan_name"].toString().isEmpty(), false);

        // A second confirmation extends nothing.
        QCOMPARE(call(service, "POST", QStringLiteral("/dev/orders/%1/mark-paid").arg(id)).code(), 0);
        // The repeated mark-paid succeeds but leaves expires_at unchanged.
        QCOMPARE(subscriptionOf(service, token)["expires_at"], after["expires_at"]);

        // The fresh service holds only this one order for the account.
        const QJsonArray orders = call(service, "GET", QStringLiteral("/api/v1/orders"), {}, token).items();
        QCOMPARE(orders.size(), 1);
        const QJsonObject order = orders.at(0).toObject();
        QCOMPARE(order["id"].toString(), id);
        QCOMPARE(order["status"].toString(), QStringLiteral("paid"));
        QCOMPARE(order["plan_id"].toString(), planId);
        // Text amount to cents, rounded: 78.00 gives 7800. The +0.5 keeps a product such as
        // 7799.9999 from truncating to 7799.
        QCOMPARE(order["amount_cents"].toInt(), int(amount.toDouble() * 100 + 0.5));
        QVERIFY(!order["order_no"].toString().isEmpty());
        QVERIFY(!order["currency"].toString().isEmpty());
        QVERIFY(order["created_at"].toString().endsWith(QLatin1Char('Z')));
    }

    void ordersArePrivate()
    {
        DevServiceProcess service;
        QVERIFY2(service.running(), qPrintable(service.log()));
        const QString demo = signIn(service, kDemo);
        const QString other = signIn(service, kFree);
        const Reply created = call(service, "POST", QStringLiteral("/api/v1/orders"),
                                   R"({"plan_id":"monthly","pay_channel":"usdt"})", demo);
        const QString id = created.data()["id"].toString();
        QCOMPARE(call(service, "GET", QStringLiteral("/api/v1/orders/") + id, {}, demo).code(), 0);
        // The demo account's order, an unknown id and an id with an encoded slash all give 404
        // with 40004 when asked for by the other account.
        for (const QString &path :
             {QStringLiteral("/api/v1/orders/") + id, QStringLiteral("/api/v1/orders/999"),
              QStringLiteral("/api/v1/orders/x%2F1")}) {
            const Reply r = call(service, "GET", path, {}, other);
            QCOMPARE(r.http, 404);
            QCOMPARE(r.code(), 40004);
        }
        // The other account's order list is empty.
        QVERIFY(call(service, "GET", QStringLiteral("/api/v1/orders"), {}, other).items().isEmpty());
        // Unknown plans and channels are refused, not turned into orders.
        QCOMPARE(call(service, "POST", QStringLiteral("/api/v1/orders"),
                      R"({"plan_id":"nope","pay_channel":"usdt"})", demo)
                     .code(),
                 40004);
        // An unknown plan is answered 40004, while an unknown channel is answered 40100.
        QCOMPARE(call(service, "POST", QStringLiteral("/api/v1/orders"),
                      R"({"plan_id":"monthly","pay_channel":"cash"})", demo)
                     .code(),
                 40100);
    }

    void strictRejections_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("jsonType");
        QTest::addColumn<int>("http");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("mentions");

        // Rows run against a --strict service. The mentions text must appear in the lower-cased
        // message; the accepted row's empty text is contained in every message.
        const QString orders = QStringLiteral("/api/v1/orders");
        const QByteArray good = R"({"plan_id":"monthly","pay_channel":"usdt"})";
        QTest::newRow("accepted") << QByteArray("POST") << orders << good << true << true << 200 << 0
                                  << QString();
        QTest::newRow("unknown path") << QByteArray("GET") << QStringLiteral("/api/v1/nope") << QByteArray()
                                      << true << true << 404 << 40004 << QStringLiteral("unknown path");
        // A known path with a method it does not support is reported as an unknown path.
        QTest::newRow("known path, other method") << QByteArray("PUT") << orders << good << true << true
                                                  << 404 << 40004 << QStringLiteral("unknown path");
        // Without a token, the orders POST gets 401 with 40001.
        QTest::newRow("missing token") << QByteArray("POST") << orders << good << false << true << 401
                                       << 40001 << QStringLiteral("token");
        QTest::newRow("not an object") << QByteArray("POST") << orders << QByteArray(R"(["monthly","usdt"])")
                                       << true << true << 400 << 40100 << QStringLiteral("object");
        QTest::newRow("missing member")
            << QByteArray("POST") << orders << QByteArray(R"({"plan_id":"monthly"})") << true << true << 400
            << 40100 << QStringLiteral("pay_channel");
        QTest::newRow("number for a text")
            << QByteArray("POST") << orders << QByteArray(R"({"plan_id":7,"pay_channel":"usdt"})") << true
            << true << 400 << 40100 << QStringLiteral("plan_id");
        // bytes_up sent as a string instead of a number must be named in the message.
        QTest::newRow("text for a number")
            << QByteArray("POST") << QStringLiteral("/api/v1/device/heartbeat")
            << QByteArray(R"({"device_uid":"u","node_id":"n","bytes_up":"0","bytes_down":0,)"
                          R"("connected_seconds":30,"client_ip":""})")
            << true << true << 400 << 40100 << QStringLiteral("bytes_up");
        QTest::newRow("unknown member")
            << QByteArray("POST") << orders
            << QByteArray(R"({"plan_id":"monthly","pay_channel":"usdt","coupon":"x"})") << true << true << 400
            << 40100 << QStringLiteral("coupon");
        // The content type is checked even when the body itself is valid.
        QTest::newRow("no JSON content type") << QByteArray("POST") << orders << good << true << false << 400
                                              << 40100 << QStringLiteral("content-type");
    }

    void strictRejections()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, withToken);
        QFETCH(bool, jsonType);
        QFETCH(int, http);
        QFETCH(int, code);
        QFETCH(QString, mentions);

        DevServiceProcess service({QStringLiteral("--strict")});
        QVERIFY2(service.running(), qPrintable(service.log()));
        // Rows without a token skip sign-in entirely, so no Authorization header is sent.
        const QString token = withToken ? signIn(service, kDemo) : QString();
        const Reply r = call(service, method, path, body, token, jsonType);
        QCOMPARE(r.http, http);
        QCOMPARE(r.code(), code);
        QVERIFY2(r.message().toLower().contains(mentions), qPrintable(r.message()));
    }

    void strictRecordsRequests()
    {
        DevServiceProcess service({QStringLiteral("--strict")});
        QVERIFY2(service.running(), qPrintable(service.log()));
        // Members deliberately out of the usual order: the record keeps the order sent.
        const QByteArray body = R"({ "password" : "demo12345", "account":"demo@tavrin.example" })";
        const Reply login = call(service, "POST", QStringLiteral("/api/v1/auth/login"), body);
        const QString token = login.data()["access_token"].toString();
        QVERIFY(!token.isEmpty());
        // Its reply is ignored. The call only adds a second log entry made with a token.
        call(service, "GET", QStringLiteral("/api/v1/user"), {}, token);

        const Reply log = call(service, "GET", QStringLiteral("/dev/requests"));
        QCOMPARE(log.code(), 0);
        // Raw-body checks cover every field in the reply, not just the ones picked out below.
        QVERIFY2(!log.raw.contains(token.toLatin1()), "the token must not be recorded");
        QVERIFY2(!log.raw.contains("demo12345"), "the password must not be recorded");
        const QJsonArray entries = log.items();
        // Only the login and user requests appear, so the /dev request that reads the log is not
        // among the entries.
        QCOMPARE(entries.size(), 2);
        const QJsonObject first = entries.at(0).toObject();
        QCOMPARE(first["method"].toString(), QStringLiteral("POST"));
        QCOMPARE(first["path"].toString(), QStringLiteral("/api/v1/auth/login"));
        QCOMPARE(first["body_members"].toArray(),
                 QJsonArray({QStringLiteral("password"), QStringLiteral("account")}));
        // Only the password value is masked. Spacing and member order are kept exactly as sent.
        QCOMPARE(first["body"].toString(),
                 QStringLiteral(R"({ "password" : "***", "account":"demo@tavrin.example" })"));
        QCOMPARE(dig(first, QStringLiteral("headers/content-type")).toString(),
                 QStringLiteral("application/json"));
        QVERIFY(first["authorization"].isNull());
        const QJsonObject second = entries.at(1).toObject();
        QCOMPARE(dig(second, QStringLiteral("authorization/scheme")).toString(), QStringLiteral("Bearer"));
        QCOMPARE(dig(second, QStringLiteral("authorization/token_valid")).toBool(), true);
        // The Authorization header is kept out of the headers map; only its scheme and whether the
        // token was valid are recorded.
        QVERIFY(!second["headers"].toObject().contains(QStringLiteral("authorization")));

        // DELETE on the log empties it.
        QCOMPARE(call(service, "DELETE", QStringLiteral("/dev/requests")).code(), 0);
        QVERIFY(call(service, "GET", QStringLiteral("/dev/requests")).items().isEmpty());
    }

    void signInRateLimit()
    {
        DevServiceProcess service({QStringLiteral("--login-limit"), QStringLiteral("2")});
        QVERIFY2(service.running(), qPrintable(service.log()));
        const QByteArray wrong = R"({"account":"demo@tavrin.example","password":"wrong-password"})";
        // With a limit of 2, both wrong passwords are still answered 40001.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(call(service, "POST", QStringLiteral("/api/v1/auth/login"), wrong).code(), 40001);
        // Now even the right password is turned away, for this account and from this source.
        for (const QString &account : {kDemo, kFree}) {
            // The third attempt, with the right password and also for a different account, gets
            // 429 with 42901.
            const Reply r =
                call(service, "POST", QStringLiteral("/api/v1/auth/login"),
                     json({{QStringLiteral("account"), account}, {QStringLiteral("password"), kPassword}}));
            QCOMPARE(r.http, 429);
            QCOMPARE(r.code(), 42901);
        }
    }

    void nodePeersAndPassThrough()
    {
        QTemporaryDir dir;
        // All files for this test live in the temporary directory and are removed with it.
        QVERIFY(dir.isValid());
        // A stand-in for `ip` that records each argument list and fails while a flag file exists.
        const QString calls = dir.filePath(QStringLiteral("calls.txt"));
        const QString failFlag = dir.filePath(QStringLiteral("fail"));
        const QString ip = dir.filePath(QStringLiteral("ip"));
        {
            QFile script(ip);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The script appends each argument on its own line and then a -- line, and exits 1
            // while the flag file exists.
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\necho '--' >> '%1'\n"
                                        "[ -e '%2' ] && exit 1\nexit 0\n")
                             .arg(calls, failFlag)
                             .toUtf8());
            // Owner-only read, write and execute, enough for the service process to run it.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // An MTU text with a line break in it, used to check that the value comes back unchanged.
        const QString oddMtu = QStringLiteral("1420\nPostUp = touch /tmp/owned");
        const QJsonArray nodes{
            QJsonObject{{QStringLiteral("id"), QStringLiteral("lab-1")},
                        {QStringLiteral("country"), QStringLiteral("DE")},
                        {QStringLiteral("endpoint"), QStringLiteral("10.200.0.1:51820")},
                        {QStringLiteral("public_key"), keyFor(9)},
                        {QStringLiteral("address_pool"), QStringLiteral("10.77.0.0/24")},
                        {QStringLiteral("mtu"), oddMtu},
                        {QStringLiteral("netns"), QStringLiteral("tavrin-node")},
                        {QStringLiteral("wg_interface"), QStringLiteral("wg-node")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("lab-bad")},
                        {QStringLiteral("endpoint"), QStringLiteral("10.200.0.1:51820")},
                        {QStringLiteral("public_key"), keyFor(9)},
                        {QStringLiteral("address_pool"), QStringLiteral("10.78.0.0/24")},
                        {QStringLiteral("netns"), QStringLiteral("ns; reboot")},
                        {QStringLiteral("wg_interface"), QStringLiteral("wg-node")}},
        };
        const QString nodesFile = dir.filePath(QStringLiteral("nodes.json"));
        {
            QFile f(nodesFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file holds the two nodes under a top-level nodes member.
            f.write(QJsonDocument(QJsonObject{{QStringLiteral("nodes"), nodes}}).toJson());
        }
        // Splits the call log into one argument list per call. It starts with one empty list, each
        // -- line opens the next list, and the trailing empty list after the final -- is dropped.
        // A missing or empty log gives an empty result.
        auto recorded = [&] {
            QFile f(calls);
            if (!f.open(QIODevice::ReadOnly))
                return QList<QStringList>();
            QList<QStringList> lists{{}};
            for (const QString &line :
                 QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (line == QLatin1String("--"))
                    lists.append(QStringList());
                else
                    lists.last().append(line);
            }
            lists.removeLast();
            return lists;
        };

        // The service reads its nodes from the file and runs the script as its ip program.
        DevServiceProcess service({QStringLiteral("--nodes"), nodesFile, QStringLiteral("--ip-program"), ip});
        QVERIFY2(service.running(), qPrintable(service.log()));
        const QString demo = signIn(service, kDemo);

        // The node list shows the node but none of its machinery.
        const QJsonArray listed = call(service, "GET", QStringLiteral("/api/v1/nodes"), {}, demo).items();
        // Both configured nodes are listed, and the first one carries no netns member.
        QCOMPARE(listed.size(), 2);
        QVERIFY(!listed.at(0).toObject().contains(QStringLiteral("netns")));

        // Registering on lab-1 must both succeed and run the script.
        Reply r = registerDevice(service, demo, QStringLiteral("pc-1"), keyFor(1), QStringLiteral("lab-1"));
        QCOMPARE(r.code(), 0);
        // Values from the nodes file reach the client exactly as written, line break included.
        QCOMPARE(dig(r.data(), QStringLiteral("wireguard/interface/mtu")).toString(), oddMtu);
        QCOMPARE(
            recorded(),
            (QList<QStringList>{{QStringLiteral("netns"), QStringLiteral("exec"),
                                 QStringLiteral("tavrin-node"), QStringLiteral("wg"), QStringLiteral("set"),
                                 QStringLiteral("wg-node"), QStringLiteral("peer"), keyFor(1),
                                 QStringLiteral("allowed-ips"), QStringLiteral("10.77.0.2/32")}}));

        // A node whose names fail the check never runs the command.
        r = registerDevice(service, demo, QStringLiteral("pc-2"), keyFor(2), QStringLiteral("lab-bad"));
        // lab-bad is refused with 50000 and the plain message "node unavailable".
        QCOMPARE(r.code(), 50000);
        QCOMPARE(r.message(), QStringLiteral("node unavailable"));
        // Still one recorded call, so the lab-bad registration ran nothing.
        QCOMPARE(recorded().size(), 1);

        // A failing command is an error, and the device is not kept.
        QVERIFY(QFile(failFlag).open(QIODevice::WriteOnly));
        // With the flag file present the script exits 1, so registration fails with 50000.
        r = registerDevice(service, demo, QStringLiteral("pc-2"), keyFor(2), QStringLiteral("lab-1"));
        QCOMPARE(r.code(), 50000);
        QCOMPARE(r.message(), QStringLiteral("node unavailable"));
        // The failed pc-2 is not stored, so only pc-1 remains.
        QCOMPARE(call(service, "GET", QStringLiteral("/api/v1/devices"), {}, demo).items().size(), 1);

        // Removing: while the peer cannot be removed the device stays; then it goes.
        const QString id =
            call(service, "GET", QStringLiteral("/api/v1/devices"), {}, demo).items().at(0)["id"].toString();
        // While the script fails, the delete returns 50000 and the device stays listed. After the
        // flag is removed, the same delete succeeds and the list is empty.
        QCOMPARE(call(service, "DELETE", QStringLiteral("/api/v1/devices/") + id, {}, demo).code(), 50000);
        QCOMPARE(call(service, "GET", QStringLiteral("/api/v1/devices"), {}, demo).items().size(), 1);
        QVERIFY(QFile::remove(failFlag));
        QCOMPARE(call(service, "DELETE", QStringLiteral("/api/v1/devices/") + id, {}, demo).code(), 0);
        QVERIFY(call(service, "GET", QStringLiteral("/api/v1/devices"), {}, demo).items().isEmpty());
        // The final call removes the peer by its key, in the same namespace and interface used to
        // add it.
        QCOMPARE(recorded().last(),
                 (QStringList{QStringLiteral("netns"), QStringLiteral("exec"), QStringLiteral("tavrin-node"),
                              QStringLiteral("wg"), QStringLiteral("set"), QStringLiteral("wg-node"),
                              QStringLiteral("peer"), keyFor(1), QStringLiteral("remove")}));
    }
};

// Runs the tests without a GUI application object. The .moc include supplies the Q_OBJECT code for
// the class defined in this .cpp.
QTEST_GUILESS_MAIN(TestDevService)
#include "tst_devservice.moc"
