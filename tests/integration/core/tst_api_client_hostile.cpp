/*
 * Drives ApiClient against a scripted local HTTP server, raw sockets and a secret store whose
 * reads fail, and checks how each call ends. replies feeds one reply per row and sorts the result
 * into a data object, an ApiException with its code and message, or a MalformedReplyError.
 * listReplies checks how a list call reads items, and bearerToken checks which Authorization
 * header goes out for each stored token. The last three tests time connection refusal, a
 * connection that never completes and a slow reply after the connection. Every client shares one
 * preference file opened in initTestCase and, apart from bearerToken, one in-memory secret store.
 */
#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/errors.h"
#include "core/malformed_reply_error.h"
#include "core/preference_store.h"
#include "l10n/app_localizations.h"
#include "platform/memory_secret_store.h"
#include "platform/secret_store_error.h"
#include "support/scripted_http_server.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

// How the client ends on every kind of reply a broken or hostile server can give.
class TestApiClientHostile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_prefs;
    MemorySecretStore m_secrets;

    // How a row of replies_data must end: Ok for a data object, Api for an ApiException, Malformed
    // for a MalformedReplyError.
    enum Outcome { Ok, Api, Malformed };

private Q_SLOTS:
    void initTestCase()
    {
        m_prefs = PreferenceStore::openFileNow(m_dir.filePath(QStringLiteral("p.ini")));
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("raw");          // the whole response, or a body for 200
        QTest::addColumn<int>("status");              // 0: raw is a complete response
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");         // ApiException message, or data key for Ok

        // An envelope's own code and message are reported whatever the HTTP status. A body that is
        // not a JSON object, as in the next rows, ends as code 50000 with invalid response.
        QTest::newRow("401 envelope") << QByteArray("{\"code\":40001,\"message\":\"token expired\"}") << 401 << int(Api) << 40001 << "token expired";
        QTest::newRow("500 envelope") << QByteArray("{\"code\":50000,\"message\":\"internal\"}") << 500 << int(Api) << 50000 << "internal";
        QTest::newRow("502 html") << QByteArray("<html><body>Bad Gateway</body></html>") << 502 << int(Api) << 50000 << "invalid response";
        QTest::newRow("empty body") << QByteArray() << 200 << int(Api) << 50000 << "invalid response";
        QTest::newRow("a list") << QByteArray("[1,2]") << 200 << int(Api) << 50000 << "invalid response";
        QTest::newRow("a text") << QByteArray("\"ok\"") << 200 << int(Api) << 50000 << "invalid response";
        // A code or message of the wrong JSON type is a malformed-reply error, not an
        // ApiException; 0.5 counts as wrong even though it is a number.
        QTest::newRow("code as text") << QByteArray("{\"code\":\"0\",\"data\":{}}") << 200 << int(Malformed) << 0 << "";
        QTest::newRow("code fractional") << QByteArray("{\"code\":0.5}") << 200 << int(Malformed) << 0 << "";
        QTest::newRow("message as number") << QByteArray("{\"code\":40100,\"message\":7}") << 200 << int(Malformed) << 0 << "";
        // An absent or null code is not success: the call fails with -1. An absent or null message
        // falls back to error.
        QTest::newRow("no code") << QByteArray("{\"message\":\"boom\"}") << 200 << int(Api) << -1 << "boom";
        QTest::newRow("code null") << QByteArray("{\"code\":null,\"message\":\"boom\"}") << 200 << int(Api) << -1 << "boom";
        QTest::newRow("message null") << QByteArray("{\"code\":40001,\"message\":null}") << 401 << int(Api) << 40001 << "error";
        QTest::newRow("no code no message") << QByteArray("{\"data\":{}}") << 200 << int(Api) << -1 << "error";
        QTest::newRow("truncated json") << QByteArray("{\"code\":0,\"data\":{\"a\":") << 200 << int(Api) << 50000 << "invalid response";
        // Success with no data or null data gives an empty object. A list or a number comes back
        // under the key value, and an object comes back as it is.
        QTest::newRow("no data") << QByteArray("{\"code\":0}") << 200 << int(Ok) << 0 << "";
        QTest::newRow("null data") << QByteArray("{\"code\":0,\"data\":null}") << 200 << int(Ok) << 0 << "";
        QTest::newRow("data list") << QByteArray("{\"code\":0,\"data\":[1,2]}") << 200 << int(Ok) << 0 << "value";
        QTest::newRow("data number") << QByteArray("{\"code\":0,\"data\":3}") << 200 << int(Ok) << 0 << "value";
        QTest::newRow("data object") << QByteArray("{\"code\":0,\"data\":{\"id\":\"u1\"}}") << 200 << int(Ok) << 0 << "id";

        // 100000 opening brackets with nothing closed; whatever the parser stops on, the call ends
        // as invalid response.
        QByteArray nested(100000, '[');
        QTest::newRow("deeply nested") << (QByteArray("{\"code\":0,\"data\":") + nested) << 200 << int(Api) << 50000 << "invalid response";

        QByteArray big = "{\"code\":0,\"data\":{\"blob\":\"";
        big += QByteArray(5 * 1024 * 1024, 'x');
        big += "\"}}";
        // A five-megabyte string inside data is still accepted whole.
        QTest::newRow("5 MB body") << big << 200 << int(Ok) << 0 << "blob";

        // Bytes that are not valid UTF-8 inside a string make the whole reply invalid.
        QTest::newRow("invalid utf-8") << QByteArray("{\"code\":0,\"data\":{\"name\":\"\xff\xfe\xc3\"}}") << 200 << int(Api) << 50000 << "invalid response";

        // Rows with status 0 send raw as the whole response. An unknown status with an envelope
        // still yields the envelope's code and message.
        QTest::newRow("status 999 with envelope")
            << QByteArray("HTTP/1.1 999 Odd\r\nContent-Type: application/json\r\nContent-Length: 29\r\nConnection: close\r\n\r\n{\"code\":42901,\"message\":\"x\"}")
            << 0 << int(Api) << 42901 << "x";
        // For transport failures only a non-empty message is required, because its wording comes
        // from the network layer.
        QTest::newRow("closed without reply") << QByteArray() << 0 << int(Api) << 50000 << "<transport>";
        QTest::newRow("garbage instead of http") << QByteArray("hello\r\n\r\n") << 0 << int(Api) << 50000 << "<transport>";
    }
    void replies()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        QFETCH(int, outcome);
        QFETCH(int, code);
        QFETCH(QString, message);

        ScriptedHttpServer server;
        // A non-zero status lets the server build the response around raw as its body.
        if (status)
            server.answer("/api/v1/x", status, raw);
        else
            server.answer("/api/v1/x", raw);
        ApiClient api(server.baseUrl(), *m_prefs, m_secrets);

        std::exception_ptr failure;
        QJsonObject data;
        try {
            data = runTask(api.get(QStringLiteral("/api/v1/x")));
        } catch (...) {
            failure = std::current_exception();
        }

        switch (outcome) {
        case Ok:
            QVERIFY(!failure);
            // An empty message column means data must be empty; otherwise it names a key that data
            // must contain.
            if (message.isEmpty())
                QVERIFY(data.isEmpty());
            else
                QVERIFY(data.contains(message));
            break;
        case Api:
            try {
                // A failing QVERIFY returns from the test, so the rethrow only happens when a
                // failure was stored.
                QVERIFY(failure);
                std::rethrow_exception(failure);
            } catch (const ApiException &e) {
                QCOMPARE(e.code(), code);
                if (message == QLatin1String("<transport>"))
                    QVERIFY(!e.message().isEmpty());
                else
                    QCOMPARE(e.message(), message);
            } catch (...) {
                QFAIL("not an ApiException");
            }
            break;
        case Malformed:
            try {
                QVERIFY(failure);
                std::rethrow_exception(failure);
            } catch (const MalformedReplyError &) {
            } catch (...) {
                QFAIL("not a malformed-reply error");
            }
            break;
        }
    }

    // A list operation reads `items` of the reply; every other shape reads as an empty list,
    // except an element that is not an object.
    void listReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("ids");  // joined by ","; "<malformed>" for a malformed-reply error
        QTest::newRow("items in order") << QByteArray(R"({"code":0,"data":{"items":[{"id":"p2"},{"id":"p1"}]}})") << "p2,p1";
        // Only data.items is read. A bare list in data, absent data, and items that are null or an
        // object all give an empty list, while one element that is not an object fails the whole
        // call.
        QTest::newRow("bare list in data") << QByteArray(R"({"code":0,"data":[{"id":"p1"}]})") << "";
        QTest::newRow("no data") << QByteArray(R"({"code":0})") << "";
        QTest::newRow("items null") << QByteArray(R"({"code":0,"data":{"items":null}})") << "";
        QTest::newRow("items an object") << QByteArray(R"({"code":0,"data":{"items":{"id":"p1"}}})") << "";
        QTest::newRow("element not an object") << QByteArray(R"({"code":0,"data":{"items":[{"id":"p1"},"p2"]}})") << "<malformed>";
    }
    void listReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, ids);
        ScriptedHttpServer server;
        server.answer("/api/v1/plans", 200, body);
        ApiClient api(server.baseUrl(), *m_prefs, m_secrets);
        QString got;
        try {
            QStringList listed;
            // A malformed element throws out of the loop, so got is either the full id list or the
            // marker.
            for (const QJsonObject &plan : runTask(api.listPlans()))
                listed << plan.value(QStringLiteral("id")).toString();
            got = listed.join(QLatin1Char(','));
        } catch (const MalformedReplyError &) {
            got = QStringLiteral("<malformed>");
        }
        QCOMPARE(got, ids);
    }

    // What the request interceptor puts on the wire for each state of the stored token.
    void bearerToken_data()
    {
        QTest::addColumn<QString>("stored");            // "<none>": nothing stored; "<unreadable>": the read fails
        QTest::addColumn<QByteArray>("authorization");  // "-": no header; "<not sent>": no request at all
        QTest::newRow("no token") << "<none>" << QByteArray("-");
        QTest::newRow("empty token counts as none") << "" << QByteArray("-");
        QTest::newRow("token") << "t-1" << QByteArray("Bearer t-1");
        QTest::newRow("unreadable store fails the request") << "<unreadable>" << QByteArray("<not sent>");
    }
    void bearerToken()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, authorization);
        ScriptedHttpServer server;
        server.answer("/api/v1/user", 200, "{\"code\":0,\"data\":{}}");
        MemorySecretStore secrets;
        // failNext makes the next read of the store fail, and that read is the token lookup for
        // this request.
        if (stored == QLatin1String("<unreadable>"))
            secrets.failNext();
        else if (stored != QLatin1String("<none>"))
            runTask(secrets.write(QStringLiteral("access_token"), stored));
        ApiClient api(server.baseUrl(), *m_prefs, secrets);

        const std::exception_ptr failure = failureOf(api.get(QStringLiteral("/api/v1/user")));
        if (authorization == "<not sent>") {
            QVERIFY(failure);
            // The read failure surfaces as SecretStoreError, and nothing reaches the server.
            QVERIFY_THROWS_EXCEPTION(SecretStoreError, std::rethrow_exception(failure));
            QVERIFY(server.requests().isEmpty());
            return;
        }
        QVERIFY(!failure);
        QCOMPARE(server.requests().size(), 1);
        // Header names are looked up in lower case. A dash stands for no Authorization header,
        // which an empty stored token also gives.
        QCOMPARE(server.requests().first().headers.value("authorization", "-"), authorization);
    }

    void refusedPort()
    {
        // A port that was just free: nothing listens there.
        quint16 port;
        {
            // Port 0 lets the system pick a free port. The probe closes at the end of the block,
            // leaving a port with no listener.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        ApiClient api(QStringLiteral("http://127.0.0.1:%1").arg(port), *m_prefs, m_secrets);
        QElapsedTimer t;
        t.start();
        try {
            runTask(api.get(QStringLiteral("/api/v1/user")));
            QFAIL("no failure");
        } catch (const ApiException &e) {
            QCOMPARE(e.code(), 50000);
            // A refusal is reported as code 50000 with the system's text, and its localized form
            // is the generic network error.
            QVERIFY2(e.message().contains(QLatin1String("refused"), Qt::CaseInsensitive), qPrintable(e.message()));
            QCOMPARE(friendlyError(*lookupAppLocalizations(LocaleId::en()), std::current_exception()),
                     QStringLiteral("Network error. Check your connection and try again."));
        }
        // A refusal must come back at once, well before any connection limit.
        QVERIFY(t.elapsed() < 5000);
    }

    void fullBacklogHitsTheConnectLimit()
    {
        // A listening socket whose accept queue is full: further connection attempts are
        // never completed, so only the connection limit can end the call.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        // Backlog 0 gives the smallest accept queue, and nothing ever calls accept on it.
        QCOMPARE(::listen(listener, 0), 0);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        QList<int> fillers;
        // Four non-blocking connects fill the queue. The wait gives the kernel time to queue them
        // before the client tries.
        for (int i = 0; i < 4; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(s, F_SETFL, O_NONBLOCK);
            ::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            fillers << s;
        }
        QTest::qWait(200);

        ApiClient api(QStringLiteral("http://127.0.0.1:%1").arg(ntohs(addr.sin_port)), *m_prefs, m_secrets);
        QElapsedTimer t;
        t.start();
        try {
            runTask(api.get(QStringLiteral("/api/v1/user")));
            QFAIL("no failure");
        } catch (const ApiException &e) {
            QCOMPARE(e.code(), 50000);
            QCOMPARE(e.message(), QStringLiteral("Connection timed out"));
        }
        const qint64 elapsed = t.elapsed();
        // The window is 9.5 to 20 seconds: the call has to last until the connection limit and
        // must not hang far beyond it.
        QVERIFY2(elapsed >= 9500 && elapsed < 20000, qPrintable(QString::number(elapsed)));
        for (int s : fillers)
            ::close(s);
        ::close(listener);
    }

    void slowReplyAfterConnectIsNotCut()
    {
        // Once the request has gone out there is no limit: a reply that comes after the
        // connection limit still arrives.
        ScriptedHttpServer server;
        // The server records the request and never answers it.
        server.hang("/api/v1/slow");
        ApiClient api(server.baseUrl(), *m_prefs, m_secrets);
        // A 300 ms connection limit, which must stop applying once the request has reached the
        // server.
        api.setConnectTimeout(std::chrono::milliseconds(300));
        bool done = false;
        auto task = api.get(QStringLiteral("/api/v1/slow"));
        QTest::qWait(800);
        QCOMPARE(server.requests().size(), 1);
        // Still pending after more than twice the limit.
        Q_UNUSED(done);
        // After 800 ms, more than twice the limit, the task must still be pending rather than
        // failed by a timeout.
        QVERIFY(!task.isReady());
    }
};

QTEST_GUILESS_MAIN(TestApiClientHostile)
#include "tst_api_client_hostile.moc"
