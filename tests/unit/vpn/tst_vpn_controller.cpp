// The connection state machine against a scripted bridge and the API served in-process over real
// loopback HTTP. Limits are shortened (connect 900 ms, handshake 750 ms: the real 18:15).
#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/locale_controller.h"
#include "core/malformed_reply_error.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"
#include "core/timeout_error.h"
#include "platform/clock.h"
#include "platform/memory_secret_store.h"
#include "support/fake_vpn_bridge.h"
#include "support/test_support.h"
#include "vpn/vpn_controller.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <stdexcept>

using namespace std::chrono_literals;
using Op = FakeVpnBridge::Operation;
using Outcome = FakeVpnBridge::Outcome;

namespace {

// The service's API, answered from a script: per path a standing answer and queued one-off answers,
// each possibly late or never. Every request is recorded.
class FakeService : public QAbstractHttpServer
{
public:
    // One scripted reply. `body` is sent as JSON, `delay` postpones the write, and `hang` holds
    // the request open with no reply at all; `hang` wins over the other two members.
    struct Answer
    {
        QByteArray body;
        // Zero means the reply is written inside handleRequest itself. A positive delay goes
        // through a single-shot timer, so the reply counts toward answered() only once that timer
        // fires.
        std::chrono::milliseconds delay{0};
        bool hang = false;
    };
    // What arrived at the service. It is recorded before any answer is chosen, so hung and late
    // requests show up in requestsTo() as well.
    struct Request
    {
        QString path;
        QByteArray body;
    };

    // Builds the success envelope with code 0, message "ok" and the given data. The default data
    // is an empty object. It is serialised compactly.
    static Answer ok(const QJsonValue &data = QJsonObject())
    {
        return {QJsonDocument(QJsonObject{{"code", 0}, {"message", "ok"}, {"data", data}}).toJson(QJsonDocument::Compact)};
    }
    // A refusal envelope with no data member. The tests use it for service error codes such as
    // 40201, 40202 and 50000.
    static Answer failure(int code, const QString &message)
    {
        return {QJsonDocument(QJsonObject{{"code", code}, {"message", message}}).toJson(QJsonDocument::Compact)};
    }
    // Sends the bytes unchanged, so tests can reply with something that is not JSON or with a
    // hand-written envelope.
    static Answer raw(const QByteArray &body) { return {body}; }
    // Takes the answer by value, so the caller's answer keeps its own delay; only the returned
    // copy is late.
    static Answer late(Answer answer, std::chrono::milliseconds delay)
    {
        answer.delay = delay;
        return answer;
    }
    static Answer never()
    {
        Answer a;
        a.hang = true;
        return a;
    }

    // Port 0 lets the system pick any free loopback port. The port that was chosen is kept so that
    // baseUrl() can build the client's address.
    FakeService() { m_port = listen(QHostAddress::LocalHost, 0); }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Replaces any earlier standing answer for the path. The standing answer is used whenever no
    // queued answer is waiting.
    void answer(const QString &path, const Answer &answer) { m_standing.insert(path, answer); }
    // One-off answers are used first-in, first-out, each for exactly one request. After the queue
    // empties, the path falls back to its standing answer.
    void queue(const QString &path, const Answer &answer) { m_queued[path].append(answer); }
    // Returns the recorded requests for one path in arrival order, including ones that were never
    // answered.
    QList<Request> requestsTo(const QString &path) const
    {
        QList<Request> out;
        for (const Request &r : m_requests) {
            if (r.path == path)
                out.append(r);
        }
        return out;
    }
    // Counts only replies actually written, so a hung request never counts and a late one counts
    // after its delay. A path never answered gives 0.
    int answered(const QString &path) const { return m_answered.value(path); }

protected:
    // The answer is chosen as follows: the first queued answer for the path if there is one,
    // otherwise the standing answer, otherwise a 40004 "unknown path" envelope. The method returns
    // true on every path, so missingHandler is never reached.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        const QString path = request.url().path();
        m_requests.append({path, request.body()});
        Answer a = m_standing.value(path, failure(40004, QStringLiteral("unknown path")));
        // value() is used for the test so that looking up a path with no queue adds no empty
        // entry; operator[] is reached only when the queue has something in it.
        if (!m_queued.value(path).isEmpty())
            a = m_queued[path].takeFirst();
        // The responder lives in a shared_ptr so it can outlive this call, either inside the
        // delayed-send lambda or in the hanging list.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        // The responder is stored and nothing is written, so the client's connection stays open
        // with no reply for as long as this service exists.
        if (a.hang) {
            m_hanging.append(responder);
            return true;
        }
        // Body and path are captured by value and the responder by shared_ptr, so a delayed send
        // still has everything after handleRequest has returned. The counter rises only after the
        // write.
        auto send = [this, responder, body = a.body, path] {
            responder->write(body, "application/json");
            ++m_answered[path];
        };
        // `this` is the timer's context object, so a reply still pending when the service is
        // destroyed is never sent.
        if (a.delay.count() > 0)
            QTimer::singleShot(a.delay, this, send);
        else
            send();
        return true;
    }
    // Left empty because handleRequest claims every request.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    quint16 m_port = 0;
    // One answer per path, used repeatedly; Rig fills these for the nodes, register and heartbeat
    // paths.
    QHash<QString, Answer> m_standing;
    QHash<QString, QList<Answer>> m_queued;
    QList<Request> m_requests;
    QHash<QString, int> m_answered;
    // Keeps hung responders alive; dropping them would end the pending requests.
    QList<std::shared_ptr<QHttpServerResponder>> m_hanging;
};

// The three paths Rig answers by default. Any other path gets the 40004 fallback.
const QString kNodesPath = QStringLiteral("/api/v1/nodes");
const QString kRegisterPath = QStringLiteral("/api/v1/device/register");
const QString kHeartbeatPath = QStringLiteral("/api/v1/device/heartbeat");

// Expected English texts, matching the English override that Rig sets. They are compared verbatim
// with the state's error.
const QString kNoLocations = QStringLiteral("No locations available");
const QString kPermission = QStringLiteral("Grant VPN permission, then try again.");
const QString kHandshake = QStringLiteral("Handshake timed out. Please try again.");
const QString kConnectTimeout = QStringLiteral("Connection timed out. Normal network restored.");
const QString kConnectFailed = QStringLiteral("Connection failed. Normal network restored.");
const QString kNetwork = QStringLiteral("Network error. Check your connection and try again.");
const QString kGeneric = QStringLiteral("Something went wrong. Please try again.");

// The wireguard object the registration returns. connectRoad checks that the bridge starts its
// tunnel with exactly this object.
QJsonObject tunnelParameters()
{
    return QJsonObject{
        {"interface", QJsonObject{{"address", "10.66.1.2/32"}, {"dns", QJsonArray{"1.1.1.1"}}}},
        {"peer", QJsonObject{{"public_key", "bm9kZS1rZXk="}, {"endpoint", "jp.example:51820"}}}};
}

// Two nodes; "jp-1" scores best (80 - 10 - 3 = 67 against 40).
QJsonArray twoNodes()
{
    // us-1 is listed first, so picking jp-1 shows the choice follows the score, not the list
    // order. The two nodes also use different scoring inputs: a bare score_hint versus bandwidth
    // and metrics.
    return QJsonArray{
        QJsonObject{{"id", "us-1"}, {"name", "Los Angeles 1"}, {"country", "US"}, {"score_hint", 40}},
        QJsonObject{{"id", "jp-1"},
                    {"name", "Tokyo 1"},
                    {"country", "JP"},
                    {"bandwidth_mbps", 80},
                    {"metrics", QJsonObject{{"cpu_percent", 10}, {"online_peers", 3.7}}}},
    };
}

// The fixed instant the Clock reports during every test. connectedAt() is compared with it.
const QDateTime kNow = QDateTime(QDate(2025, 3, 7), QTime(9, 30, 0));

// Everything a controller needs, the controller, and the states it announced.
struct Rig
{
    // Members are built in declaration order and destroyed in reverse. The directory therefore
    // exists before the preference file opens in it, and the controller is torn down before the
    // api, locale, prefs and bridge it refers to.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs = PreferenceStore::openFileNow(dir.filePath(QStringLiteral("prefs.ini")));
    MemorySecretStore secrets;
    FakeService service;
    ApiClient api{service.baseUrl(), *prefs, secrets};
    LocaleController locale{*prefs};
    // A raw pointer kept for scripting and inspection. Ownership passes to the controller on the
    // next line, so it stays valid only while the controller lives.
    FakeVpnBridge *bridge = new FakeVpnBridge;
    VpnController controller{api, locale, *prefs, std::unique_ptr<VpnBridge>(bridge)};
    // A copy of the state at each changed signal. The listener is attached after the first
    // refreshNodes, so that refresh's signals are not recorded and the list starts empty.
    QList<VpnViewState> states;

    // Sets English, short limits and standing answers, then loads the node list to completion.
    // Only then does it start recording states. The ten-minute heartbeat keeps beats out of every
    // test that does not shorten it.
    explicit Rig(const QJsonArray &nodes = twoNodes())
    {
        runTask(locale.setOverride(LocaleId::en()));
        controller.setLimits({.connect = 900ms, .handshake = 750ms, .heartbeat = 10min});
        service.answer(kNodesPath, FakeService::ok(QJsonObject{{"items", nodes}}));
        service.answer(kRegisterPath, FakeService::ok(QJsonObject{{"wireguard", tunnelParameters()}}));
        service.answer(kHeartbeatPath, FakeService::ok());
        // runTask waits for the refresh, so nodes() is already filled when a test begins.
        runTask(controller.refreshNodes());
        QObject::connect(&controller, &VpnController::changed, &controller,
                         [this] { states.append(controller.state()); });
    }

    // Turns each recorded state into its phase name. "+awaiting" is added when the state waits for
    // a handshake; for example, connecting while the handshake is pending gives
    // "connecting+awaiting".
    QStringList phases() const
    {
        QStringList out;
        for (const VpnViewState &s : states)
            out.append(vpnPhaseName(s.phase()) + (s.awaitingHandshake() ? QStringLiteral("+awaiting") : QString()));
        return out;
    }
    // Drops the first `index` entries, leaving only the phases announced after a point the test
    // noted earlier.
    QStringList phasesSince(qsizetype index) const { return phases().mid(index); }
    // Runs a whole connect attempt to its end, whether it succeeds or fails.
    void connectNow() { runTask(controller.connect()); }
    // Waits until the bridge has ended the operation `count` times.
    bool waitForEnding(const QString &ending, int count = 1)
    {
        // Spins the event loop for up to 5000 ms until enough matching endings exist.
        // processEvents then delivers what those endings queued before the caller asserts. Returns
        // false if the count was not reached in time.
        const bool seen = QTest::qWaitFor([&] { return bridge->endings().count(ending) >= count; }, 5000);
        QCoreApplication::processEvents();
        return seen;
    }
};

using Script = std::function<void(Rig &)>;

} // namespace

// Failure messages of QCOMPARE show the whole state.
char *toString(const VpnViewState &s)
{
    // QTest frees the returned copy, so it must come from qstrdup.
    return qstrdup(qPrintable(s.toString()));
}

// Registers the types so that Script and exception_ptr can serve as QTest data columns.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(std::exception_ptr)

class TestVpnController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so every timestamp the controller takes equals kNow. cleanup hands
    // the Clock an empty function.
    void init() { Clock::setSource([] { return kNow; }); }
    void cleanup() { Clock::setSource({}); }

    // The whole road with no selection: the best node, each phase once, the exact registration.
    void connectRoad()
    {
        Rig rig;
        // Captured so the test can show that choosing the best node leaves the list order
        // untouched.
        const QList<QJsonObject> nodesBefore = rig.controller.nodes();
        rig.connectNow();

        // Each phase appears exactly once, and the handshake wait is announced as its own change
        // inside the connecting phase.
        QCOMPARE(rig.phases(), QStringList({"preparing", "connecting", "connecting+awaiting", "connected"}));
        const VpnViewState &s = rig.controller.state();
        QCOMPARE(s.nodeId(), std::optional<QString>("jp-1"));
        QCOMPARE(s.nodeName(), std::optional<QString>("Tokyo 1"));
        QCOMPARE(s.error(), std::nullopt);
        // The very first state already names jp-1, so the node is chosen before preparing is
        // announced.
        QCOMPARE(rig.states.at(0).nodeId(), std::optional<QString>("jp-1"));
        QCOMPARE(rig.controller.connectedAt(), std::optional<QDateTime>(kNow));
        QVERIFY(rig.controller.heartbeatRunning());
        QCOMPARE(rig.controller.nodes(), nodesBefore);  // choosing the best reorders nothing
        QTest::qWait(50);
        QVERIFY(rig.service.requestsTo(kHeartbeatPath).isEmpty());  // the first beat is one period later

        // The bridge is driven in this exact order, with one call each. The public key is fetched
        // before registration so it can be sent there.
        QCOMPARE(rig.bridge->calls(),
                 QStringList({"prepare", "getPublicKey", "startTunnel", "waitForHandshake"}));
        QCOMPARE(rig.bridge->tunnelsStarted(), QList<QJsonObject>{tunnelParameters()});
        // The handshake limit given to the bridge is the 750 ms from setLimits, not the connect
        // limit.
        QCOMPARE(rig.bridge->handshakeLimits(), QList<std::chrono::milliseconds>{750ms});

        // The stored identifier must have the version-4 UUID shape: the third group starts with 4
        // and the fourth with 8, 9, a or b.
        const QString uid = rig.prefs->getString(PreferenceKeys::deviceUid).value_or(QString());
        QVERIFY2(QRegularExpression(QStringLiteral(
                     "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                     .match(uid)
                     .hasMatch(),
                 qPrintable(uid));
        const auto registrations = rig.service.requestsTo(kRegisterPath);
        QCOMPARE(registrations.size(), 1);
        // The registration body is compared byte for byte, so the member order and the fixed
        // platform and name texts matter. wg_public_key is the key the bridge handed out.
        QCOMPARE(registrations.at(0).body,
                 QStringLiteral(R"({"device_uid":"%1","platform":"windows","name":"Windows PC",)"
                                R"("wg_public_key":"%2","node_id":"jp-1"})")
                     .arg(uid, rig.bridge->publicKey)
                     .toUtf8());

        // The identifier is made once and kept.
        runTask(rig.controller.disconnect());
        // A second connect must reuse the stored identifier rather than make a new one.
        rig.connectNow();
        QCOMPARE(rig.prefs->getString(PreferenceKeys::deviceUid), std::optional<QString>(uid));
        QVERIFY(rig.service.requestsTo(kRegisterPath).at(1).body.contains(uid.toUtf8()));
    }

    void deviceUid_data()
    {
        // The sentinel is needed because an empty string is a case of its own, not "no entry".
        QTest::addColumn<QString>("stored");  // "<absent>" for no entry
        QTest::addColumn<bool>("kept");
        // Absent and empty both lead to a freshly made identifier; only a non-empty stored value
        // is kept.
        QTest::newRow("absent") << "<absent>" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("present") << "0b7a8d3e-0000-4000-8000-00000000abcd" << true;
    }
    void deviceUid()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        Rig rig;
        if (stored != QLatin1String("<absent>"))
            runTask(rig.prefs->setString(PreferenceKeys::deviceUid, stored));
        rig.connectNow();
        const QString uid = rig.prefs->getString(PreferenceKeys::deviceUid).value_or(QString());
        QCOMPARE(uid == stored, kept);
        // 36 characters: 32 hex digits plus four hyphens, whichever way the identifier was
        // obtained.
        QCOMPARE(uid.size(), 36);
        const QJsonObject body = QJsonDocument::fromJson(rig.service.requestsTo(kRegisterPath).at(0).body).object();
        QCOMPARE(body.value("device_uid").toString(), uid);
    }

    void noNodes()
    {
        // With an empty list the attempt fails at once: error is the only phase, and neither the
        // bridge nor the register path is touched.
        Rig rig{QJsonArray()};
        rig.connectNow();
        QCOMPARE(rig.phases(), QStringList{"error"});
        QCOMPARE(rig.controller.state().error(), std::optional<QString>(kNoLocations));
        QVERIFY(rig.bridge->calls().isEmpty());
        QVERIFY(rig.service.requestsTo(kRegisterPath).isEmpty());
    }

    // A node list that cannot be scored fails the connect before anything is touched.
    void malformedScoreFailsConnect()
    {
        // A score_hint of text cannot be scored. The failure maps to the generic connect-failed
        // text, and the bridge is never called.
        Rig rig{QJsonArray{QJsonObject{{"id", "a"}, {"score_hint", "high"}}, QJsonObject{{"id", "b"}}}};
        rig.connectNow();
        QCOMPARE(rig.phases(), QStringList{"error"});
        QCOMPARE(rig.controller.state().error(), std::optional<QString>(kConnectFailed));
        QVERIFY(rig.bridge->calls().isEmpty());
    }

    void staleSelection()
    {
        Rig rig;
        // An unknown id leaves the state as it was, yet the change signal fires once, so
        // states.at(0) is that signal and states.at(1) is the first connect state.
        rig.controller.selectNode(QStringLiteral("gone-1"));
        QCOMPARE(rig.controller.state(), VpnViewState());  // unknown node: the state is not renamed
        rig.connectNow();
        QCOMPARE(rig.states.at(1).phase(), VpnPhase::preparing);
        // An unlisted selection is still used: the id stands in for the name and is sent as
        // node_id in the registration.
        QCOMPARE(rig.states.at(1).nodeId(), std::optional<QString>("gone-1"));
        QCOMPARE(rig.states.at(1).nodeName(), std::optional<QString>("gone-1"));
        QVERIFY(rig.service.requestsTo(kRegisterPath).at(0).body.endsWith(R"("node_id":"gone-1"})"));
    }

    void prepareAnsweringFalse()
    {
        Rig rig;
        // prepare answering false is a refusal, not a thrown failure. It maps to the permission
        // text and keeps the chosen node.
        rig.bridge->setOutcome(Op::prepare, Outcome::answers(false));
        rig.connectNow();
        QCOMPARE(rig.phases(), QStringList({"preparing", "error"}));
        QCOMPARE(rig.controller.state().error(), std::optional<QString>(kPermission));
        QCOMPARE(rig.controller.state().nodeId(), std::optional<QString>("jp-1"));
        QCOMPARE(rig.bridge->calls(), QStringList{"prepare"});  // the tunnel was not touched
        QVERIFY(rig.service.requestsTo(kRegisterPath).isEmpty());
    }

    // Failures along the road: the phases seen, the text, and the tunnel removed afterwards.
    void failures_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QStringList>("phases");
        QTest::addColumn<QString>("text");

        // Phases for failures that happen after preparing: the attempt reaches connecting and then
        // fails.
        const QStringList afterRegistration{"preparing", "connecting", "error"};
        // Builds a script that replaces the standing register answer before the attempt starts.
        const auto registration = [](FakeService::Answer answer) {
            return Script([answer](Rig &rig) { rig.service.answer(kRegisterPath, answer); });
        };
        // Code 50000 gives the network text only when the message is "network error"; the other
        // 50000 row falls back to connect-failed.
        QTest::newRow("registration: 50000 network error")
            << registration(FakeService::failure(50000, "network error")) << afterRegistration << kNetwork;
        QTest::newRow("registration: 50000 invalid response")
            << registration(FakeService::failure(50000, "invalid response")) << afterRegistration << kConnectFailed;
        QTest::newRow("registration: device limit")
            << registration(FakeService::failure(40202, "device limit reached")) << afterRegistration
            << QStringLiteral("Device limit reached. Remove an old device in My devices.");
        QTest::newRow("registration: premium expired")
            << registration(FakeService::failure(40201, "subscription expired")) << afterRegistration
            << QStringLiteral("Premium expired. Renew to continue.");
        QTest::newRow("registration: not an envelope")
            << registration(FakeService::raw("<html>bad gateway</html>")) << afterRegistration << kConnectFailed;
        // Both a success envelope with no wireguard member and one whose wireguard is not an
        // object count as a failed connect.
        QTest::newRow("registration: no wireguard")
            << registration(FakeService::ok(QJsonObject{{"device_id", "d1"}})) << afterRegistration << kConnectFailed;
        QTest::newRow("registration: wireguard not an object")
            << registration(FakeService::ok(QJsonObject{{"wireguard", "[Interface]"}})) << afterRegistration
            << kConnectFailed;
        // A thrown prepare failure ends after preparing with the generic text, whatever the
        // message says.
        QTest::newRow("prepare fails")
            << Script([](Rig &rig) {
                   rig.bridge->setOutcome(Op::prepare,
                                          Outcome::failsWith(std::runtime_error("加速组件未就绪，请重新安装Tavrin")));
               })
            << QStringList({"preparing", "error"}) << kConnectFailed;
        QTest::newRow("start fails")
            << Script([](Rig &rig) {
                   rig.bridge->setOutcome(Op::startTunnel,
                                          Outcome::failsWith(std::runtime_error("加速初始化失败，请重试")));
               })
            << afterRegistration << kConnectFailed;
        // A TimeoutError from the handshake wait is the only row that reaches the awaiting phase,
        // and it maps to the handshake text.
        QTest::newRow("handshake times out")
            << Script([](Rig &rig) {
                   rig.bridge->setOutcome(Op::waitForHandshake,
                                          Outcome::failsWith(TimeoutError(QStringLiteral("handshake_timeout"))));
               })
            << QStringList({"preparing", "connecting", "connecting+awaiting", "error"}) << kHandshake;
    }
    void failures()
    {
        QFETCH(Script, script);
        QFETCH(QStringList, phases);
        QFETCH(QString, text);
        Rig rig;
        // The script runs after Rig is built, so its answers and outcomes replace Rig's defaults.
        script(rig);
        rig.connectNow();
        QCOMPARE(rig.phases(), phases);
        const VpnViewState &s = rig.controller.state();
        QCOMPARE(s.error(), std::optional<QString>(text));
        QCOMPARE(s.nodeId(), std::optional<QString>("jp-1"));
        QCOMPARE(s.nodeName(), std::optional<QString>("Tokyo 1"));
        // An error state never keeps the handshake flag, even when the failure happened while it
        // was set.
        QVERIFY(!s.awaitingHandshake());
        // Every thrown failure, including one from prepare, ends with stopTunnel. A prepare that
        // merely answers false stops nothing.
        QCOMPARE(rig.bridge->calls().last(), QStringLiteral("stopTunnel"));
        QVERIFY(!rig.bridge->tunnelUp());
        QVERIFY(!rig.controller.heartbeatRunning());
        QCOMPARE(rig.controller.connectedAt(), std::nullopt);
    }

    // The controller's own mapping of a failure to its text (driven through a failing prepare).
    void failureTexts_data()
    {
        // The column holds an exception_ptr, so any thrown type, even a plain int, can be a row.
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("text");
        // A generic lambda, so each row passes its own error type by value to make_exception_ptr.
        const auto row = [](const char *name, auto error, const QString &text) {
            QTest::newRow(name) << std::make_exception_ptr(error) << text;
        };
        // The first two timeout messages map to the handshake text; any other timeout message maps
        // to the connect-timeout text.
        row("time-out: handshake", TimeoutError("handshake_timeout"), kHandshake);
        row("time-out: 握手", TimeoutError("等待握手"), kHandshake);
        row("time-out: connect", TimeoutError("connect_timeout"), kConnectTimeout);
        row("time-out: other", TimeoutError("status poll"), kConnectTimeout);
        // Only "network" in lower case is matched: "Network is unreachable" and "Connection
        // refused" under 50000 give connect-failed.
        row("api: 50000 network", ApiException(50000, "network error"), kNetwork);
        row("api: 50000 Network (case as written)", ApiException(50000, "Network is unreachable"), kConnectFailed);
        row("api: 50000 refused", ApiException(50000, "Connection refused"), kConnectFailed);
        row("api: 50000 invalid response", ApiException(50000, "invalid response"), kConnectFailed);
        // Code 40001 gets the credential text and code -1 the generic one.
        row("api: 40001 credential", ApiException(40001, "Bad Credentials"), "Incorrect email or password");
        row("api: -1", ApiException(-1, "error"), kGeneric);
        // Plain exceptions are matched by their text: the handshake_timeout, connect_timeout and
        // TimeoutException wordings give timeout texts. "network unreachable" as plain text gives
        // connect-failed, so the network check applies only to ApiException 50000.
        row("text: Exception: handshake_timeout", std::runtime_error("Exception: handshake_timeout"), kHandshake);
        row("text: 握手超时", std::runtime_error("握手超时"), kHandshake);
        row("text: ApiException(…, connect_timeout)", std::runtime_error("ApiException(50000, connect_timeout)"),
            kConnectTimeout);
        row("text: TimeoutException", std::runtime_error("TimeoutException after 0:00:18"), kConnectTimeout);
        row("text: 连接超时", std::runtime_error("连接超时"), kConnectTimeout);
        row("text: bridge wording", std::runtime_error("未获得系统权限，无法加速"), kConnectFailed);
        row("text: network is not looked at", std::runtime_error("network unreachable"), kConnectFailed);
        row("malformed reply", MalformedReplyError("member 'id' is not a text"), kConnectFailed);
        // A thrown non-exception value still ends in the generic connect-failed text.
        row("not an exception object", 42, kConnectFailed);
    }
    void failureTexts()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, text);
        Rig rig;
        // The row's failure is raised by prepare, the first step, so only the text mapping varies
        // between rows.
        rig.bridge->setOutcome(Op::prepare, Outcome::fails(failure));
        rig.connectNow();
        QCOMPARE(rig.controller.state().error(), std::optional<QString>(text));
    }

    // Preparing takes 16 of 18 seconds and the handshake would come 3 seconds after the start:
    // the limit ends the attempt, and the late handshake changes nothing.
    void connectLimitBeatsLateHandshake()
    {
        // Preparing takes 16/18 of the limit and the handshake would come 3/18 after the tunnel
        // starts. Wider limits than the other tests leave the steps in between room on a busy
        // machine, so that the tunnel is always up before the limit passes.
        Rig rig;
        // 3200 ms of preparing is 16/18 of 3600. The handshake comes 600 ms after the tunnel
        // starts, so it would end at about 3800 ms. That passes the connect limit yet stays inside
        // the 3000 ms handshake limit, so the text must be the connect timeout.
        rig.controller.setLimits({.connect = 3600ms, .handshake = 3000ms, .heartbeat = 10min});
        rig.bridge->setOutcome(Op::prepare, Outcome::completes(3200ms));
        rig.bridge->setOutcome(Op::waitForHandshake, Outcome::completes(600ms));
        rig.connectNow();
        QCOMPARE(rig.phases(), QStringList({"preparing", "connecting", "connecting+awaiting", "error"}));
        QCOMPARE(rig.controller.state().error(), std::optional<QString>(kConnectTimeout));
        const VpnViewState failed = rig.controller.state();

        // Waits for the late handshake to complete, then checks that it added no state and started
        // no heartbeat.
        QVERIFY(rig.waitForEnding("waitForHandshake:done"));
        QCOMPARE(rig.controller.state(), failed);
        QCOMPARE(rig.states.size(), 4);
        QVERIFY(!rig.controller.heartbeatRunning());
        QCOMPARE(rig.controller.connectedAt(), std::nullopt);
        QVERIFY(!rig.bridge->tunnelUp());
    }

    // A step still running when the limit passes finishes later without changing anything; a
    // tunnel it brings up is taken down again.
    void lateStepsOfTimedOutAttempt_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("lateEnding");  // the bridge ending that marks the late step's end
        QTest::addColumn<QStringList>("callsAfter");  // bridge calls after the failure's stopTunnel

        // Each slow step takes 1200 ms against Rig's 900 ms connect limit, so the attempt has
        // already failed when the step ends.
        QTest::newRow("prepare answers true late")
            << Script(
                   [](Rig &rig) { rig.bridge->setOutcome(Op::prepare, Outcome::completes(1200ms)); })
            << "prepare:done" << QStringList();
        QTest::newRow("prepare answers false late")
            << Script(
                   [](Rig &rig) { rig.bridge->setOutcome(Op::prepare, Outcome::answers(false, 1200ms)); })
            << "prepare:done" << QStringList();
        // A late registration has no bridge ending, so an empty lateEnding makes the test wait on
        // the service's answer count instead.
        QTest::newRow("registration answers late")
            << Script([](Rig &rig) {
                   rig.service.answer(kRegisterPath,
                                      FakeService::late(FakeService::ok(QJsonObject{{"wireguard", tunnelParameters()}}),
                                                        1200ms));
               })
            << "" << QStringList();
        // The only row where the late step leaves a tunnel up, so one extra stopTunnel follows.
        QTest::newRow("tunnel comes up late")
            << Script(
                   [](Rig &rig) { rig.bridge->setOutcome(Op::startTunnel, Outcome::completes(1200ms)); })
            << "startTunnel:done" << QStringList{"stopTunnel"};
        QTest::newRow("start fails late")
            << Script([](Rig &rig) {
                   rig.bridge->setOutcome(Op::startTunnel,
                                          Outcome::failsWith(std::runtime_error("加速初始化失败"), 1200ms));
               })
            << "startTunnel:failed" << QStringList();
    }
    void lateStepsOfTimedOutAttempt()
    {
        QFETCH(Script, script);
        QFETCH(QString, lateEnding);
        QFETCH(QStringList, callsAfter);
        Rig rig;
        script(rig);
        rig.connectNow();
        // connectNow has returned at the 900 ms limit while the slow step is still running.
        QCOMPARE(rig.controller.state().phase(), VpnPhase::error);
        QCOMPARE(rig.controller.state().error(), std::optional<QString>(kConnectTimeout));
        const VpnViewState failed = rig.controller.state();
        const qsizetype statesSeen = rig.states.size();
        const qsizetype callsSeen = rig.bridge->calls().size();
        // The timeout failure removed the tunnel itself, before the late step ended.
        QCOMPARE(rig.bridge->calls().last(), QStringLiteral("stopTunnel"));

        if (lateEnding.isEmpty()) {
            QTRY_COMPARE(rig.service.answered(kRegisterPath), 1);
            QCoreApplication::processEvents();
        } else {
            QVERIFY(rig.waitForEnding(lateEnding));
        }
        // One stop ending belongs to the failure. One more is expected when the late tunnel had to
        // be taken down.
        QVERIFY(rig.waitForEnding("stopTunnel:done", 1 + int(callsAfter.count("stopTunnel"))));
        QCOMPARE(rig.controller.state(), failed);
        QCOMPARE(rig.states.size(), statesSeen);
        // Only the calls after the failure are compared, so the late step adds exactly callsAfter
        // and nothing else.
        QCOMPARE(rig.bridge->calls().mid(callsSeen), callsAfter);
        QVERIFY(!rig.bridge->tunnelUp());
        QVERIFY(!rig.controller.heartbeatRunning());
    }

    // A disconnect during an attempt wins over the attempt's late steps.
    void disconnectDuringAttempt_data()
    {
        QTest::addColumn<Op>("slowStep");
        QTest::addColumn<QStringList>("phasesBeforeDisconnect");
        QTest::addColumn<QString>("disconnecting");  // the copy keeps the handshake flag
        QTest::newRow("preparing") << Op::prepare << QStringList{"preparing"} << "disconnecting";
        QTest::newRow("starting the tunnel")
            << Op::startTunnel << QStringList({"preparing", "connecting"}) << "disconnecting";
        QTest::newRow("awaiting the handshake")
            << Op::waitForHandshake << QStringList({"preparing", "connecting", "connecting+awaiting"})
            << "disconnecting+awaiting";
    }
    void disconnectDuringAttempt()
    {
        QFETCH(Op, slowStep);
        QFETCH(QStringList, phasesBeforeDisconnect);
        QFETCH(QString, disconnecting);
        Rig rig;
        // Sixty-second limits rule out timeouts, so only the disconnect can end the attempt.
        rig.controller.setLimits({.connect = 60s, .handshake = 60s, .heartbeat = 10min});
        rig.bridge->setOutcome(slowStep, Outcome::completes(300ms));
        // The task is kept rather than awaited. QTRY_COMPARE spins the event loop until the
        // attempt sits inside the slow step.
        QCoro::Task<void> attempt = rig.controller.connect();
        QTRY_COMPARE(rig.phases(), phasesBeforeDisconnect);

        // Runs to completion while the slow step is still pending.
        runTask(rig.controller.disconnect());
        QCOMPARE(rig.phasesSince(phasesBeforeDisconnect.size()), QStringList({disconnecting, "disconnected"}));
        QCOMPARE(rig.controller.state(), VpnViewState());

        runTask(std::move(attempt));  // the slow step ends; the attempt finishes quietly
        QCoreApplication::processEvents();
        QCOMPARE(rig.controller.state(), VpnViewState());
        // Only the disconnect's two states were added; the attempt's late completion announced
        // nothing.
        QCOMPARE(rig.states.size(), phasesBeforeDisconnect.size() + 2);
        QVERIFY(!rig.controller.heartbeatRunning());
        QVERIFY2(!rig.bridge->tunnelUp(), qPrintable(rig.bridge->endings().join(' ')));
    }

    // After a timed-out attempt whose tunnel comes up late, a new connect installs its own tunnel
    // only after the late one was taken down, so the new one stays up.
    void newAttemptAfterLateTunnel()
    {
        Rig rig;
        // queueOutcome affects only the first startTunnel; the second connect gets the default
        // immediate outcome.
        rig.bridge->queueOutcome(Op::startTunnel, Outcome::completes(1200ms));
        rig.connectNow();
        QCOMPARE(rig.controller.state().error(), std::optional<QString>(kConnectTimeout));

        rig.connectNow();
        QCOMPARE(rig.controller.state().phase(), VpnPhase::connected);
        // Order of tunnel endings: the failure's stop, the late start, the stop of that late
        // tunnel, and only then the new start. The new tunnel therefore survives.
        QCOMPARE(rig.bridge->endings().filter("Tunnel"),
                 QStringList({"stopTunnel:done", "startTunnel:done", "stopTunnel:done", "startTunnel:done"}));
        QVERIFY(rig.bridge->tunnelUp());
    }

    // A press made while the tunnel is still being removed decides the state, not the removal.
    void pressWhileRemoving_data()
    {
        QTest::addColumn<QString>("removing");  // what is removing the tunnel: "failure" or "disconnect"
        QTest::addColumn<QString>("press");  // "connect" or "disconnect"
        QTest::addColumn<QString>("finalPhase");
        QTest::newRow("disconnect while a failure removes the tunnel") << "failure" << "disconnect" << "disconnected";
        QTest::newRow("connect while a failure removes the tunnel") << "failure" << "connect" << "connected";
        QTest::newRow("connect while a disconnect removes the tunnel") << "disconnect" << "connect" << "connected";
    }
    void pressWhileRemoving()
    {
        QFETCH(QString, removing);
        QFETCH(QString, press);
        QFETCH(QString, finalPhase);
        Rig rig;
        // The first stop takes 300 ms, so the removal is still pending when the press arrives.
        rig.bridge->queueOutcome(Op::stopTunnel, Outcome::completes(300ms));
        // Builds the first task. For "failure" it is a connect whose prepare throws; for
        // "disconnect" it is a disconnect after a full connect. The checks below show the task has
        // already run up to its stopTunnel call.
        QCoro::Task<void> first = [&] {
            if (removing == QLatin1String("failure")) {
                rig.bridge->queueOutcome(Op::prepare, Outcome::failsWith(std::runtime_error("x")));
                return rig.controller.connect();
            }
            rig.connectNow();
            return rig.controller.disconnect();
        }();
        QCOMPARE(rig.bridge->calls().last(), QStringLiteral("stopTunnel"));
        QVERIFY(rig.bridge->endings().count("stopTunnel:done") == 0);

        // The press runs to completion while the first task's stop is still pending.
        if (press == QLatin1String("connect"))
            rig.connectNow();
        else
            runTask(rig.controller.disconnect());
        runTask(std::move(first));
        // Waits until every stop issued so far has ended, so the first task's late removal had its
        // chance to change the state.
        QVERIFY(rig.waitForEnding("stopTunnel:done", rig.bridge->callCount(Op::stopTunnel)));
        QCOMPARE(vpnPhaseName(rig.controller.state().phase()), finalPhase);
        QCOMPARE(rig.controller.state().error(), std::nullopt);
        // The heartbeat runs exactly when the press left the connection up.
        QCOMPARE(rig.controller.heartbeatRunning(), finalPhase == QLatin1String("connected"));
    }

    void disconnectFrom_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("stopFails");
        QTest::addColumn<QStringList>("phases");
        // Only a bare error state goes straight to disconnected. A failing stop still ends
        // disconnected. Every row calls stopTunnel exactly once.
        QTest::newRow("connected") << "connected" << false << QStringList({"disconnecting", "disconnected"});
        QTest::newRow("connected, stop fails") << "connected" << true << QStringList({"disconnecting", "disconnected"});
        QTest::newRow("error without heartbeat") << "error" << false << QStringList{"disconnected"};
        QTest::newRow("error with heartbeat")
            << "error with heartbeat" << false << QStringList({"disconnecting", "disconnected"});
        QTest::newRow("disconnected") << "disconnected" << false << QStringList{"disconnected"};
    }
    void disconnectFrom()
    {
        QFETCH(QString, from);
        QFETCH(bool, stopFails);
        QFETCH(QStringList, phases);
        Rig rig;
        // A manual selection is made first so the test can check that disconnect keeps it.
        rig.controller.selectNode(QStringLiteral("us-1"));
        if (from == QLatin1String("connected")) {
            rig.connectNow();
        } else if (from == QLatin1String("error")) {
            rig.bridge->setOutcome(Op::prepare, Outcome::failsWith(std::runtime_error("x")));
            rig.connectNow();
        } else if (from == QLatin1String("error with heartbeat")) {
            // Connected, then a connect that finds no node: the running connection keeps beating.
            rig.connectNow();
            // Refreshes to an empty list and clears the selection. The next connect then fails
            // with no locations while the earlier connection keeps beating.
            rig.service.answer(kNodesPath, FakeService::ok(QJsonObject{{"items", QJsonArray()}}));
            runTask(rig.controller.refreshNodes());
            rig.controller.selectNode(std::nullopt);
            rig.connectNow();
            QCOMPARE(rig.controller.state().error(), std::optional<QString>(kNoLocations));
            QVERIFY(rig.controller.heartbeatRunning());
        }
        if (stopFails)
            rig.bridge->setOutcome(Op::stopTunnel, Outcome::failsWith(std::runtime_error("sc.exe failed")));
        const qsizetype before = rig.states.size();
        const int stopsBefore = rig.bridge->callCount(Op::stopTunnel);
        // Captured so the test can show the disconnect leaves the selection untouched.
        const std::optional<QString> selection = rig.controller.selectedNodeId();

        runTask(rig.controller.disconnect());
        QCOMPARE(rig.phasesSince(before), phases);
        QCOMPARE(rig.controller.state(), VpnViewState());
        QCOMPARE(rig.bridge->callCount(Op::stopTunnel), stopsBefore + 1);
        QVERIFY(!rig.controller.heartbeatRunning());
        QCOMPARE(rig.controller.connectedAt(), std::nullopt);
        QCOMPARE(rig.controller.selectedNodeId(), selection);
    }

    void selectNode_data()
    {
        // The rows cover a named and an unnamed known node, an unknown node, a connected state
        // that keeps its node, and an error that is cleared only by a known pick.
        QTest::addColumn<QString>("from");  // "disconnected", "connected", "error"
        QTest::addColumn<QString>("pick");  // "<auto>" for the automatic choice
        QTest::addColumn<QString>("nodeId");  // the state's afterwards, "-" for none
        QTest::addColumn<QString>("nodeName");
        QTest::addColumn<bool>("errorKept");
        QTest::newRow("disconnected, known") << "disconnected" << "us-1" << "us-1" << "Los Angeles 1" << false;
        QTest::newRow("disconnected, no name") << "disconnected" << "xx-1" << "xx-1" << "xx-1" << false;
        QTest::newRow("disconnected, unknown") << "disconnected" << "gone" << "-" << "-" << false;
        QTest::newRow("connected, another") << "connected" << "us-1" << "jp-1" << "Tokyo 1" << false;
        QTest::newRow("error, known: error cleared") << "error" << "us-1" << "us-1" << "Los Angeles 1" << false;
        QTest::newRow("error, unknown: error stays") << "error" << "gone" << "jp-1" << "Tokyo 1" << true;
        QTest::newRow("error, automatic: error stays") << "error" << "<auto>" << "jp-1" << "Tokyo 1" << true;
    }
    void selectNode()
    {
        QFETCH(QString, from);
        QFETCH(QString, pick);
        QFETCH(QString, nodeId);
        QFETCH(QString, nodeName);
        QFETCH(bool, errorKept);
        QJsonArray nodes = twoNodes();
        // xx-1 has no name, so its id doubles as its name. Its score of -5 keeps it from being the
        // automatic choice.
        nodes.append(QJsonObject{{"id", "xx-1"}, {"score_hint", -5}});
        Rig rig{nodes};
        if (from == QLatin1String("connected")) {
            rig.connectNow();
        } else if (from == QLatin1String("error")) {
            // Prepare answering false gives an error state that names jp-1.
            rig.bridge->setOutcome(Op::prepare, Outcome::answers(false));
            rig.connectNow();
        }
        const VpnViewState before = rig.controller.state();
        const qsizetype changes = rig.states.size();

        const std::optional<QString> id = pick == QLatin1String("<auto>") ? std::nullopt : std::optional<QString>(pick);
        rig.controller.selectNode(id);
        // Each selectNode call announces exactly one change, even when the state is unchanged.
        QCOMPARE(rig.states.size(), changes + 1);
        QCOMPARE(rig.controller.selectedNodeId(), id);
        const VpnViewState &s = rig.controller.state();
        // Selecting never changes the phase.
        QCOMPARE(s.phase(), before.phase());
        QCOMPARE(s.nodeId().value_or("-"), nodeId);
        QCOMPARE(s.nodeName().value_or("-"), nodeName);
        QCOMPARE(s.error(), errorKept ? before.error() : std::nullopt);
    }

    void selectedNode_data()
    {
        QTest::addColumn<QString>("pick");  // "<auto>" for none
        QTest::addColumn<QString>("whileConnected");
        QTest::addColumn<QString>("afterDisconnect");  // "-" for absent
        // selectedNode gives the listed selection; with the automatic choice it gives the
        // connected node only while connected; an unlisted selection gives nothing.
        QTest::newRow("selection") << "us-1" << "us-1" << "us-1";
        QTest::newRow("automatic") << "<auto>" << "jp-1" << "-";
        QTest::newRow("selection no longer listed") << "gone" << "-" << "-";
    }
    void selectedNode()
    {
        QFETCH(QString, pick);
        QFETCH(QString, whileConnected);
        QFETCH(QString, afterDisconnect);
        Rig rig;
        if (pick != QLatin1String("<auto>"))
            rig.controller.selectNode(pick);
        const auto idOf = [&] {
            const std::optional<QJsonObject> node = rig.controller.selectedNode();
            return node ? node->value("id").toString() : QStringLiteral("-");
        };
        rig.connectNow();
        QCOMPARE(idOf(), whileConnected);
        runTask(rig.controller.disconnect());
        // Disconnecting clears the node from the state, whatever is selected.
        QCOMPARE(rig.controller.state().nodeId(), std::nullopt);
        QCOMPARE(idOf(), afterDisconnect);
    }

    void selectCountry_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("selected");  // "<auto>" for the automatic choice
        // "usa" lands in the US group, where us-2 scores 41 against us-1's 40. Blanks and case are
        // ignored. An unknown code or "_" sets the automatic choice.
        QTest::newRow("alias") << "usa" << "us-2";
        QTest::newRow("blanks and case") << " jp " << "jp-1";
        QTest::newRow("nobody's code") << "FR" << "<auto>";
        QTest::newRow("no country group") << "_" << "<auto>";
    }
    void selectCountry()
    {
        QFETCH(QString, code);
        QFETCH(QString, selected);
        QJsonArray nodes = twoNodes();
        nodes.append(QJsonObject{{"id", "us-2"}, {"country", "us"}, {"score_hint", 41}});
        // none-1 has the highest score but no country, so no country pick can reach it.
        nodes.append(QJsonObject{{"id", "none-1"}, {"score_hint", 99}});
        Rig rig{nodes};
        // us-1 is selected first, so each row shows whether selectCountry replaces or clears it.
        rig.controller.selectNode(QStringLiteral("us-1"));
        rig.controller.selectCountry(code);
        QCOMPARE(rig.controller.selectedNodeId().value_or("<auto>"), selected);
    }

    void selectCountryWithMalformedScore()
    {
        // us-1's bandwidth is text and cannot be scored. Selecting US throws MalformedReplyError
        // and leaves jp-1 selected.
        Rig rig{QJsonArray{QJsonObject{{"id", "us-1"}, {"country", "US"}, {"bandwidth_mbps", "fast"}},
                           QJsonObject{{"id", "jp-1"}, {"country", "JP"}}}};
        rig.controller.selectNode(QStringLiteral("jp-1"));
        QVERIFY_THROWS_EXCEPTION(MalformedReplyError, rig.controller.selectCountry(QStringLiteral("US")));
        QCOMPARE(rig.controller.selectedNodeId(), std::optional<QString>("jp-1"));
        rig.controller.selectCountry(QStringLiteral("JP"));  // other countries still work
        QCOMPARE(rig.controller.selectedNodeId(), std::optional<QString>("jp-1"));
    }

    void nodesByCountryOfController()
    {
        // "usa" and "US" share one group and a node with no country goes under "_". Keys come out
        // as CA, US, _, and each group keeps list order, so a comes before d.
        Rig rig{QJsonArray{QJsonObject{{"id", "a"}, {"country", "usa"}}, QJsonObject{{"id", "b"}},
                           QJsonObject{{"id", "c"}, {"country", "CA"}}, QJsonObject{{"id", "d"}, {"country", "US"}}}};
        const auto groups = rig.controller.nodesByCountry();
        QCOMPARE(groups.keys(), QStringList({"CA", "US", "_"}));
        QCOMPARE(groups.value("US").size(), 2);
        QCOMPARE(groups.value("US").at(0).value("id").toString(), QStringLiteral("a"));
    }

    void refreshNodes_data()
    {
        // Absent, null or mislaid items give an empty list with no failure. Wrong shapes or member
        // types reject the whole reply and keep the old list. A refusal surfaces as ApiException.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("ids");  // the list afterwards; the old one when the refresh fails
        QTest::addColumn<QString>("failure");  // "" for none, else the failure's text form

        const QStringList old{"us-1", "jp-1"};
        QTest::newRow("list") << QByteArray(R"({"code":0,"data":{"items":[{"id":"n1","name":"N","x":[1]},{"id":"n2"}]}})")
                              << QStringList({"n1", "n2"}) << "";
        QTest::newRow("items absent") << QByteArray(R"({"code":0,"data":{}})") << QStringList() << "";
        QTest::newRow("items null") << QByteArray(R"({"code":0,"data":{"items":null}})") << QStringList() << "";
        QTest::newRow("data a bare list") << QByteArray(R"({"code":0,"data":[{"id":"n1"}]})") << QStringList() << "";
        QTest::newRow("items an object") << QByteArray(R"({"code":0,"data":{"items":{"id":"n1"}}})") << old
                                         << "malformed";
        QTest::newRow("element not an object") << QByteArray(R"({"code":0,"data":{"items":[{"id":"n1"},"n2"]}})")
                                               << old << "malformed";
        QTest::newRow("id a number") << QByteArray(R"({"code":0,"data":{"items":[{"id":7}]}})") << old
                                     << "malformed";
        QTest::newRow("id absent") << QByteArray(R"({"code":0,"data":{"items":[{"name":"x"}]}})") << old
                                   << "malformed";
        QTest::newRow("name a number") << QByteArray(R"({"code":0,"data":{"items":[{"id":"n1","name":5}]}})") << old
                                       << "malformed";
        QTest::newRow("country a list") << QByteArray(R"({"code":0,"data":{"items":[{"id":"n1","country":["US"]}]}})")
                                        << old << "malformed";
        QTest::newRow("service refuses") << QByteArray(R"({"code":40001,"message":"token expired"})") << old
                                         << "ApiException(40001, token expired)";
    }
    void refreshNodes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, ids);
        QFETCH(QString, failure);
        Rig rig;
        // The 20 ms delay keeps the refresh pending long enough for the loading flag to be seen
        // on, then off.
        rig.service.answer(kNodesPath, FakeService::late(FakeService::raw(reply), 20ms));
        QList<bool> loading;
        QObject::connect(&rig.controller, &VpnController::changed, &rig.controller,
                         [&] { loading.append(rig.controller.loadingNodes()); });

        // The refresh's failure, or null on success, is sorted by type below: MalformedReplyError
        // becomes "malformed" and other AppErrors their text form.
        const std::exception_ptr error = failureOf(rig.controller.refreshNodes());
        QString text;
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const MalformedReplyError &) {
            text = QStringLiteral("malformed");
        } catch (const AppError &e) {
            text = e.toString();
        }
        QCOMPARE(text, failure);
        QCOMPARE(loading, QList<bool>({true, false}));
        QStringList got;
        for (const QJsonObject &node : rig.controller.nodes())
            got.append(node.value("id").toString());
        QCOMPARE(got, ids);
        // nodeList() must agree in length with nodes() after every outcome.
        QCOMPARE(rig.controller.nodeList().size(), ids.size());
    }

    void heartbeat()
    {
        Rig rig;
        // A 40 ms period gives several beats within QTRY's wait.
        rig.controller.setLimits({.connect = 900ms, .handshake = 750ms, .heartbeat = 40ms});
        // The first beat fails and a second one is refused: neither stops the beat nor the connection.
        rig.service.queue(kHeartbeatPath, FakeService::raw("not json"));
        rig.service.queue(kHeartbeatPath, FakeService::failure(40004, "unknown device"));
        rig.connectNow();
        // Three or more beats show that neither the unreadable reply nor the refusal stopped the
        // timer.
        QTRY_VERIFY(rig.service.requestsTo(kHeartbeatPath).size() >= 3);

        const QString uid = rig.prefs->getString(PreferenceKeys::deviceUid).value_or(QString());
        const QByteArray expected = QStringLiteral(R"({"device_uid":"%1","node_id":"jp-1","bytes_up":0,)"
                                                   R"("bytes_down":0,"connected_seconds":30,"client_ip":""})")
                                        .arg(uid)
                                        .toUtf8();
        // Every beat carries the same body, including zero byte counters and an empty client_ip.
        for (const FakeService::Request &beat : rig.service.requestsTo(kHeartbeatPath))
            QCOMPARE(beat.body, expected);
        QCOMPARE(rig.controller.state().phase(), VpnPhase::connected);
        // Still the four connect states: the failed beats announced nothing.
        QCOMPARE(rig.phases().size(), 4);

        runTask(rig.controller.disconnect());
        QVERIFY(!rig.controller.heartbeatRunning());
    }

    void textsFollowTheLocaleWhenMade()
    {
        // An error text is made in the locale current at the time. A later locale change leaves it
        // as made, and the next attempt uses the new locale.
        Rig rig{QJsonArray()};
        runTask(rig.locale.setOverride(LocaleId::zhHant()));
        rig.connectNow();
        QCOMPARE(rig.controller.state().error(), std::optional<QString>("暫時沒有可用線路"));
        runTask(rig.locale.setOverride(LocaleId::en()));
        QCOMPARE(rig.controller.state().error(), std::optional<QString>("暫時沒有可用線路"));
        rig.connectNow();
        QCOMPARE(rig.controller.state().error(), std::optional<QString>(kNoLocations));
        runTask(rig.locale.setOverride(LocaleId::zhHans()));
        rig.connectNow();
        QCOMPARE(rig.controller.state().error(), std::optional<QString>("暂时没有可用线路"));
    }

    // dispose stops the heartbeat, leaves the tunnel in place and detaches listeners, so later
    // changes reach no one.
    void disposeWhileConnected()
    {
        Rig rig;
        rig.connectNow();
        const qsizetype seen = rig.states.size();
        rig.controller.dispose();
        QVERIFY(!rig.controller.heartbeatRunning());
        QCOMPARE(rig.bridge->callCount(Op::stopTunnel), 0);  // the tunnel stays for the next run
        rig.controller.selectNode(QStringLiteral("us-1"));
        QCOMPARE(rig.states.size(), seen);  // the listeners are gone
    }

    // A handshake that arrives after dispose starts no heartbeat.
    void disposeDuringAttempt()
    {
        Rig rig;
        // The handshake takes 100 ms, so dispose lands while the attempt is waiting for it.
        rig.bridge->setOutcome(Op::waitForHandshake, Outcome::completes(100ms));
        QCoro::Task<void> attempt = rig.controller.connect();
        QTRY_VERIFY(rig.controller.state().awaitingHandshake());
        rig.controller.dispose();
        runTask(std::move(attempt));
        // The handshake did finish, yet the attempt neither reached connected nor started the
        // heartbeat.
        QVERIFY(rig.bridge->endings().contains("waitForHandshake:done"));
        QVERIFY(!rig.controller.heartbeatRunning());
        QVERIFY(rig.controller.state().phase() != VpnPhase::connected);
    }
};

// Runs the tests under a QCoreApplication. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestVpnController)
#include "tst_vpn_controller.moc"
