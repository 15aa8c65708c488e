// The whole road of a connection, for real: the VPN controller with the Linux bridge in a client
// network namespace, the development service in the node's namespace managing the node's
// wireguard-go peers, real registrations, a real handshake, traffic through the tunnel and the
// real heartbeat. Skipped, with the reason, where the machine cannot host the rig.
#include "core/ordered_json_object.h"
#include "core/preference_keys.h"
#include "support/road_client.h"
#include "support/road_rig.h"
#include "support/test_support.h"
#include "vpn/vpn_view_state.h"
#include "vpn/wireguard/bridge_texts.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUuid>

#include <functional>

using namespace std::chrono_literals;

#ifndef TAVRIN_RIG_DIR
#define TAVRIN_RIG_DIR ""
#endif

namespace {

const QString kAccount = QStringLiteral("demo@tavrin.example");
const QString kPassword = QStringLiteral("demo12345");
// The node whose peers the service manages on the rig's wireguard-go interface.
const QString kRoadNode = QStringLiteral("road-1");
// A node sending a tunnel value with a line break that would add a PostUp line.
const QString kInjectingNode = QStringLiteral("injecting-1");
const QString kTunnelSubnet = QStringLiteral("10.232.0.0/24");

const QString kConnectFailed = QStringLiteral("Connection failed. Normal network restored.");
const QString kHandshakeTimedOut = QStringLiteral("Handshake timed out. Please try again.");
const QString kDeviceLimit = QStringLiteral("Device limit reached. Remove an old device in My devices.");

// A WireGuard public key of 32 random bytes.
QString randomPublicKey()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 8);
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

class TestConnectRoad;
// Prepares one failing attempt; runs right before the connect.
using Setup = std::function<void(TestConnectRoad &)>;
Q_DECLARE_METATYPE(Setup)

class TestConnectRoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<RoadRig> m_rig;
    std::unique_ptr<RoadClient> m_client;
    QTemporaryDir m_scratch;
    QStringList m_phases;

    VpnController &controller() { return *m_client->controller; }
    QString markerPath() const { return m_scratch.filePath(QStringLiteral("injected-command-ran")); }

    QJsonArray nodes() const
    {
        // The tunnel carries the node's tunnel subnet only, not everything: the service is
        // reached at the node's underlay address over the veth pair, outside the tunnel.
        const QJsonObject road{
            {QStringLiteral("id"), kRoadNode},
            {QStringLiteral("name"), QStringLiteral("Road 01")},
            {QStringLiteral("country"), QStringLiteral("JP")},
            {QStringLiteral("score_hint"), 90},
            {QStringLiteral("endpoint"), m_rig->nodeEndpoint()},
            {QStringLiteral("public_key"), m_rig->nodePublicKey()},
            {QStringLiteral("address_pool"), kTunnelSubnet},
            {QStringLiteral("mtu"), 1420},
            {QStringLiteral("allowed_ips"), QJsonArray{kTunnelSubnet}},
            {QStringLiteral("persistent_keepalive"), 25},
            {QStringLiteral("netns"), m_rig->nodeNamespace()},
            {QStringLiteral("wg_interface"), m_rig->nodeInterface()},
        };
        QJsonObject injecting = road;
        injecting.insert(QStringLiteral("id"), kInjectingNode);
        injecting.insert(QStringLiteral("name"), QStringLiteral("Injecting 01"));
        injecting.insert(QStringLiteral("score_hint"), 10);
        injecting.insert(QStringLiteral("address_pool"), QStringLiteral("10.233.0.0/24"));
        injecting.insert(QStringLiteral("mtu"), QStringLiteral("1420\nPostUp = touch ") + markerPath());
        // Its peers are nobody's business: the refusal must come before anything reaches a node.
        injecting.remove(QStringLiteral("netns"));
        injecting.remove(QStringLiteral("wg_interface"));
        return {road, injecting};
    }

    QString deviceUid() { return m_client->preferences->getString(PreferenceKeys::deviceUid).value_or(QString()); }

    RoadRig::Outcome pingNode(int waitSeconds)
    {
        return m_rig->inClient({QStringLiteral("ping"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                                QString::number(waitSeconds), m_rig->nodeTunnelAddress()});
    }

    // Removes every device of the account (the client's own included); a device whose peer cannot
    // be removed from a node that is down stays.
    void removeDevices()
    {
        for (const QJsonObject &device : runTask(m_client->api.listDevices())) {
            try {
                runTask(m_client->api.deleteDevice(device.value(QStringLiteral("id")).toString()));
            } catch (...) {
            }
        }
    }

public:
    // Another PC of the account, registered through the API with its own uid and key.
    void registerOtherDevice()
    {
        OrderedJsonObject body;
        body.insert(QStringLiteral("device_uid"), QUuid::createUuid().toString(QUuid::WithoutBraces))
            .insert(QStringLiteral("platform"), QStringLiteral("windows"))
            .insert(QStringLiteral("name"), QStringLiteral("Other PC"))
            .insert(QStringLiteral("wg_public_key"), randomPublicKey())
            .insert(QStringLiteral("node_id"), kRoadNode);
        runTask(m_client->api.post(QStringLiteral("/api/v1/device/register"), body));
    }
    // Fills the plan's device places with other PCs.
    void fillDevicePlaces()
    {
        const QJsonObject user = runTask(m_client->api.get(QStringLiteral("/api/v1/user")));
        const int limit = user.value(QStringLiteral("subscription")).toObject().value(QStringLiteral("device_limit")).toInt();
        QVERIFY(limit > 0);
        for (int i = 0; i < limit; ++i)
            registerOtherDevice();
    }
    // The node goes off the air the moment the bridge starts the tunnel: the service has just
    // accepted the device and added its peer, and wg-quick has not run yet.
    void nodeDownWhenTheTunnelStarts()
    {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(m_client->bridge, &VpnBridge::statusEvent, m_client->bridge,
                                 [this, once](const QVariantMap &status) {
                                     if (status.value(QStringLiteral("phase")) != QStringLiteral("connecting"))
                                         return;
                                     QObject::disconnect(*once);
                                     const RoadRig::Outcome down = m_rig->nodeDown();
                                     if (down.exitCode != 0)
                                         qWarning("node down failed: %s", qPrintable(down.output));
                                 });
    }
    void nodeDown()
    {
        const RoadRig::Outcome down = m_rig->nodeDown();
        QVERIFY2(down.exitCode == 0, qPrintable(down.output));
    }
    void shortHandshakeWait()
    {
        // The node never answers: a shorter wait gives the same text sooner.
        controller().setLimits({.connect = VpnController::kConnectTimeout, .handshake = 4s,
                                .heartbeat = VpnController::kHeartbeatPeriod});
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStringLiteral(DEVSERVICE_PATH).isEmpty())
            QSKIP("the development service is not part of this build");
        QVERIFY(m_scratch.isValid());
        m_rig = std::make_unique<RoadRig>(QStringLiteral(TAVRIN_RIG_DIR), QStringLiteral("tvrroad"));
        const RoadRig::Outcome up = m_rig->up();
        if (up.exitCode == 77)
            QSKIP(qPrintable(QStringLiteral("cannot build the tunnel rig here: ") + up.output.trimmed()));
        QVERIFY2(up.exitCode == 0, qPrintable(up.output));
        QVERIFY2(m_rig->startService(nodes()), qPrintable(m_rig->serviceLog()));
        // From here on the test process, and so the client's HTTP traffic, is in the client
        // namespace; the service is reachable only from there (and the node).
        QVERIFY(m_rig->enterClientNamespace());

        m_client = std::make_unique<RoadClient>(m_rig->serviceBase(), m_rig->clientNamespace());
        m_client->signIn(kAccount, kPassword);
        QCOMPARE(controller().nodes().size(), 2);
        QObject::connect(m_client->controller.get(), &VpnController::changed, this, [this] {
            const QString phase = vpnPhaseName(controller().state().phase());
            if (m_phases.isEmpty() || m_phases.last() != phase)
                m_phases.append(phase);
        });
    }

    void cleanupTestCase()
    {
        if (m_client) {
            runTask(controller().disconnect());
            m_client.reset();
        }
        if (m_rig) {
            m_rig->down();
            m_rig.reset();
        }
    }

    void init()
    {
        m_phases.clear();
        if (m_client)
            m_client->runner->clear();
    }

    void connectBringsUpAWorkingTunnel()
    {
        controller().selectNode(kRoadNode);
        m_phases.clear();
        QVERIFY(!m_rig->tunnelInterfacePresent());

        runTask(controller().connect());

        QCOMPARE(m_phases, QStringList({"preparing", "connecting", "connected"}));
        QVERIFY2(controller().state().phase() == VpnPhase::connected, qPrintable(controller().errorText()));
        QCOMPARE(controller().state().nodeName(), std::optional<QString>(QStringLiteral("Road 01")));
        QVERIFY(!controller().state().awaitingHandshake());
        QVERIFY(controller().connectedAt().has_value());
        // The node's side saw the handshake too, and traffic to the node's tunnel address goes
        // through the tunnel and is answered.
        const RoadRig::Outcome handshakes = m_rig->inClient({QStringLiteral("wg"), QStringLiteral("show"),
                                                             QStringLiteral("Tavrin"), QStringLiteral("latest-handshakes")});
        QVERIFY2(handshakes.exitCode == 0 && handshakes.output.section(QLatin1Char('\t'), 1).trimmed().toLongLong() > 0,
                 qPrintable(handshakes.output));
        const RoadRig::Outcome route = m_rig->inClient({QStringLiteral("ip"), QStringLiteral("route"), QStringLiteral("get"),
                                                        m_rig->nodeTunnelAddress()});
        QVERIFY2(route.output.contains(QStringLiteral("dev Tavrin")), qPrintable(route.output));
        const RoadRig::Outcome ping = pingNode(3);
        QVERIFY2(ping.exitCode == 0, qPrintable(ping.output));
        // The first beat is due a whole period after the connection came up.
        QCOMPARE(m_rig->devGet(QStringLiteral("/dev/devices/") + deviceUid()).value(QStringLiteral("heartbeat_count")).toInt(), 0);
    }

    void heartbeatReachesTheService()
    {
        QVERIFY2(controller().state().phase() == VpnPhase::connected, "needs the connection of the test before");
        const QString path = QStringLiteral("/dev/devices/") + deviceUid();

        // The real period: the first beat comes 30 seconds after the connection came up.
        const QDeadlineTimer patience(45s);
        while (m_rig->devGet(path).value(QStringLiteral("heartbeat_count")).toInt() < 1 && !patience.hasExpired())
            QTest::qWait(500);
        QVERIFY2(m_rig->devGet(path).value(QStringLiteral("heartbeat_count")).toInt() >= 1, qPrintable(m_rig->serviceLog()));

        const QJsonObject device = m_rig->devGet(path);
        QCOMPARE(device.value(QStringLiteral("node_id")).toString(), kRoadNode);
        const QJsonObject beat = device.value(QStringLiteral("last_heartbeat")).toObject();
        QCOMPARE(beat.value(QStringLiteral("node_id")).toString(), kRoadNode);
        QCOMPARE(beat.value(QStringLiteral("connected_seconds")).toInt(), 30);
        QVERIFY(!device.value(QStringLiteral("last_online_at")).toString().isEmpty());
        // The beat changed nothing on the client's side.
        QCOMPARE(controller().state().phase(), VpnPhase::connected);
        QVERIFY(m_rig->tunnelInterfacePresent());
    }

    void disconnectRemovesTheTunnel()
    {
        QVERIFY2(controller().state().phase() == VpnPhase::connected, "needs the connection of the tests before");

        runTask(controller().disconnect());

        QCOMPARE(m_phases, QStringList({"disconnecting", "disconnected"}));
        QVERIFY(controller().state() == VpnViewState());
        QVERIFY(!controller().heartbeatRunning());
        QVERIFY(!controller().connectedAt().has_value());
        QVERIFY(!m_rig->tunnelInterfacePresent());
        QVERIFY(pingNode(1).exitCode != 0);
        // The user's choice outlives the connection.
        QCOMPARE(controller().selectedNode().value_or(QJsonObject()).value(QStringLiteral("id")).toString(), kRoadNode);
    }

    // Attempts that fail: each ends in its text with no tunnel interface left behind, and nothing
    // the node sent ever ran.
    void failedAttempts_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tunnelStarted");
        QTest::addColumn<QString>("bridgeError");

        QTest::newRow("line break in a tunnel value")
            << kInjectingNode << Setup() << kConnectFailed << false << BridgeTexts::kInvalidNodeConfig;
        QTest::newRow("device limit reached")
            << kRoadNode << Setup(&TestConnectRoad::fillDevicePlaces) << kDeviceLimit << false << QString();
        // The node rows come last and in this order: a node once down stays down.
        QTest::newRow("node down after the service accepted the device")
            << kRoadNode << Setup([](TestConnectRoad &t) {
                   t.shortHandshakeWait();
                   t.nodeDownWhenTheTunnelStarts();
               })
            << kHandshakeTimedOut << true << QString();
        QTest::newRow("node down before the attempt: the service cannot add the peer")
            << kRoadNode << Setup(&TestConnectRoad::nodeDown) << kConnectFailed << false << QString();
    }

    void failedAttempts()
    {
        QFETCH(QString, node);
        QFETCH(Setup, setup);
        QFETCH(QString, text);
        QFETCH(bool, tunnelStarted);
        QFETCH(QString, bridgeError);
        removeDevices();
        controller().selectNode(node);
        if (setup)
            setup(*this);
        if (QTest::currentTestFailed())
            return;
        QStringList bridgeErrors;
        bool awaitedHandshake = false;
        const QMetaObject::Connection errors = QObject::connect(
            m_client->bridge, &VpnBridge::statusEvent, this, [&bridgeErrors](const QVariantMap &status) {
                if (status.contains(QStringLiteral("error")))
                    bridgeErrors << status.value(QStringLiteral("error")).toString();
            });
        const QMetaObject::Connection handshakeWait = QObject::connect(
            m_client->controller.get(), &VpnController::changed, this,
            [this, &awaitedHandshake] { awaitedHandshake = awaitedHandshake || controller().awaitingHandshake(); });

        runTask(controller().connect());
        QObject::disconnect(errors);
        QObject::disconnect(handshakeWait);

        QCOMPARE(controller().state().phase(), VpnPhase::error);
        QCOMPARE(controller().errorText(), text);
        QCOMPARE(controller().state().nodeId(), std::optional<QString>(node));
        QVERIFY(!controller().state().awaitingHandshake());
        QVERIFY(!controller().heartbeatRunning());
        QVERIFY(!m_rig->tunnelInterfacePresent());
        QCOMPARE(m_client->runner->ran(QStringLiteral("wg-quick")), tunnelStarted);
        // Only a tunnel that was really started waited for its handshake.
        QCOMPARE(awaitedHandshake, tunnelStarted);
        if (!bridgeError.isEmpty())
            QVERIFY2(bridgeErrors.contains(bridgeError), qPrintable(bridgeErrors.join(QLatin1Char('|'))));
        QVERIFY(!QFile::exists(markerPath()));
        QFile conf(m_client->bridge->confPath());
        if (conf.open(QIODevice::ReadOnly))
            QVERIFY(!conf.readAll().contains("PostUp"));
    }
};

QTEST_GUILESS_MAIN(TestConnectRoad)
#include "tst_connect_road.moc"
