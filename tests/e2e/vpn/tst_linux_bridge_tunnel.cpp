/*
 * Brings up a real WireGuard tunnel through the Linux bridge against the rig scripts and checks it
 * end to end. initTestCase takes a machine-wide lock, runs rig-up, reads the KEY=VALUE facts it
 * prints, prepares the bridge with a runner for the client namespace and registers the bridge's
 * public key as a peer on the node. The test slots then share that one bridge and rig in
 * declaration order: the first leaves a tunnel up for the second to replace, the third stops it,
 * and the last takes the node down, so it has to stay last. cleanupTestCase stops any tunnel and
 * tears the rig down.
 */
#include "platform/host_environment.h"
#include "support/netns_process_runner.h"
#include "support/test_support.h"
#include "support/vpn_bridge_testing.h"
#include "vpn/linux_wireguard_bridge.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>

using namespace std::chrono_literals;

// The Linux bridge bringing up a real tunnel: wg-quick in a client network namespace, a
// wireguard-go node in another, joined by a veth pair (tests/e2e/rig). Skipped, with the
// reason, where the machine cannot host the rig.
class TestLinuxBridgeTunnel : public QObject
{
    Q_OBJECT

    static constexpr const char *kPrefix = "tvrbridge";
    // Folder of the rig scripts; every script gets kPrefix as its first argument, ahead of any
    // others.
    const QString m_rig = QStringLiteral(TAVRIN_RIG_DIR);
    std::unique_ptr<QLockFile> m_lock;
    bool m_rigUp = false;
    // Facts printed by rig-up, read by key elsewhere: CLIENT_NS, NODE_PUBLIC_KEY, NODE_ENDPOINT
    // and NODE_TUNNEL_ADDRESS.
    QMap<QString, QString> m_facts;
    QTemporaryDir m_data;
    std::unique_ptr<LinuxWireGuardBridge> m_bridge;

    struct Outcome
    {
        int exitCode = -1;
        QString output;
    };
    // Runs a program to the end and returns its exit code with standard output followed by
    // standard error. A crash gives -1, and a run longer than timeoutMs is killed, reaped and
    // reported as -1 with the text timed out.
    static Outcome run(const QString &program, const QStringList &arguments, int timeoutMs = 30000)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return {-1, QStringLiteral("timed out")};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
    }
    Outcome rig(const QString &script, const QStringList &arguments = {})
    {
        return run(m_rig + QLatin1Char('/') + script, QStringList{QString::fromLatin1(kPrefix)} + arguments);
    }
    Outcome inClient(const QStringList &command)
    {
        // Runs the command inside the client namespace, so it sees the tunnel interface and the
        // routes made there.
        return run(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), m_facts.value(QStringLiteral("CLIENT_NS"))} + command);
    }
    bool interfacePresent()
    {
        return inClient({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("show"), QStringLiteral("dev"), QStringLiteral("Tavrin")}).exitCode == 0;
    }
    QJsonObject tunnelRecord() const
    {
        // The address must match the one given to rig-add-peer in initTestCase, or the node drops
        // the client's packets. The DNS entry is the node's tunnel address, which
        // tunnelCarriesTraffic then looks for in resolv.conf.
        return QJsonObject{
            {QStringLiteral("interface"), QJsonObject{{QStringLiteral("address"), QStringLiteral("10.232.0.2/32")},
                                                      {QStringLiteral("dns"), QJsonArray{m_facts.value(QStringLiteral("NODE_TUNNEL_ADDRESS"))}},
                                                      {QStringLiteral("mtu"), 1380}}},
            {QStringLiteral("peer"), QJsonObject{{QStringLiteral("public_key"), m_facts.value(QStringLiteral("NODE_PUBLIC_KEY"))},
                                                 {QStringLiteral("endpoint"), m_facts.value(QStringLiteral("NODE_ENDPOINT"))},
                                                 {QStringLiteral("persistent_keepalive"), 5}}},
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_lock = std::make_unique<QLockFile>(QStringLiteral("/tmp/tavrin-wireguard-rig.lock"));
        // With an age of zero the lock is never treated as stale for its age; tryLock waits up to
        // five minutes for another test using the rig.
        m_lock->setStaleLockTime(0);
        QVERIFY2(m_lock->tryLock(300000), "another test holds the WireGuard rig");

        const Outcome up = rig(QStringLiteral("rig-up"));
        if (up.exitCode == 77)
            QSKIP(qPrintable(QStringLiteral("cannot build the tunnel rig here: ") + up.output.trimmed()));
        // Set before the exit code is checked, so cleanupTestCase still runs rig-down when rig-up
        // failed part way.
        m_rigUp = true;
        QVERIFY2(up.exitCode == 0, qPrintable(up.output));
        for (const QString &line : up.output.split(QLatin1Char('\n'))) {
            // Splits at the first equals sign only. A base64 key ending in = keeps its padding,
            // and a line with no = or one starting with = is skipped.
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                m_facts.insert(line.left(equals), line.mid(equals + 1));
        }
        QVERIFY(m_facts.contains(QStringLiteral("NODE_PUBLIC_KEY")));

        // The key pair and the configuration file go to a throw-away data folder.
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        m_bridge = std::make_unique<LinuxWireGuardBridge>(std::make_shared<NetnsProcessRunner>(m_facts.value(QStringLiteral("CLIENT_NS"))),
                                                          std::make_shared<HostEnvironment>());
        QVERIFY(runTask(m_bridge->prepare()));
        const QString publicKey = runTask(m_bridge->getPublicKey());
        const Outcome added = rig(QStringLiteral("rig-add-peer"), {publicKey, QStringLiteral("10.232.0.2/32")});
        QVERIFY2(added.exitCode == 0, qPrintable(added.output));
    }

    void cleanupTestCase()
    {
        if (m_bridge) {
            // A failure to stop is swallowed, so the rig is still torn down.
            try {
                runTask(m_bridge->stopTunnel());
            } catch (...) {
            }
        }
        m_bridge.reset();
        if (m_rigUp) {
            const Outcome down = rig(QStringLiteral("rig-down"));
            QVERIFY2(down.exitCode == 0, qPrintable(down.output));
        }
    }

    void tunnelCarriesTraffic()
    {
        runTask(m_bridge->startTunnel(tunnelRecord()));
        // The phase reads connected as soon as the tunnel is started, before any handshake; the
        // handshake is awaited separately.
        QCOMPARE(m_bridge->phase(), QStringLiteral("connected"));
        runTask(m_bridge->waitForHandshake(15s));

        const QVariantMap status = runTask(m_bridge->getStatus());
        QCOMPARE(status.value(QStringLiteral("handshakeOk")), QVariant(true));
        QVERIFY(status.value(QStringLiteral("lastHandshakeEpochSec")).toLongLong() > 0);
        const Outcome ping = inClient({QStringLiteral("ping"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("3"),
                                       m_facts.value(QStringLiteral("NODE_TUNNEL_ADDRESS"))});
        QVERIFY2(ping.exitCode == 0, qPrintable(ping.output));
        const Outcome resolv = inClient({QStringLiteral("cat"), QStringLiteral("/etc/resolv.conf")});
        QVERIFY2(resolv.output.contains(QStringLiteral("nameserver ") + m_facts.value(QStringLiteral("NODE_TUNNEL_ADDRESS"))),
                 qPrintable(resolv.output));
    }

    void startReplacesARunningTunnel()
    {
        // Relies on tunnelCarriesTraffic having left the tunnel up. A second start must end with a
        // working interface again.
        QVERIFY(interfacePresent());
        runTask(m_bridge->startTunnel(tunnelRecord()));
        runTask(m_bridge->waitForHandshake(15s));
        QVERIFY(interfacePresent());
    }

    void stopRemovesTheInterface()
    {
        runTask(m_bridge->stopTunnel());
        QCOMPARE(m_bridge->phase(), QStringLiteral("disconnected"));
        QVERIFY(!interfacePresent());
        const Outcome ping = inClient({QStringLiteral("ping"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("1"),
                                       m_facts.value(QStringLiteral("NODE_TUNNEL_ADDRESS"))});
        // With the interface gone, the tunnel address is no longer reached and the ping must fail.
        QVERIFY(ping.exitCode != 0);
    }

    void nodeDownEndsInHandshakeTimeout()
    {
        // With the node down the handshake never completes, so the four-second wait has to end in
        // the bridge's timeout error.
        const Outcome down = rig(QStringLiteral("rig-node-down"));
        QVERIFY2(down.exitCode == 0, qPrintable(down.output));
        runTask(m_bridge->startTunnel(tunnelRecord()));

        const std::exception_ptr failure = failureOf(m_bridge->waitForHandshake(4s));

        QCOMPARE(VpnBridgeTesting::timeoutMessage(failure), QStringLiteral("handshake_timeout"));
        // Stopping after the timeout must still remove the interface.
        runTask(m_bridge->stopTunnel());
        QVERIFY(!interfacePresent());
    }
};

QTEST_GUILESS_MAIN(TestLinuxBridgeTunnel)
#include "tst_linux_bridge_tunnel.moc"
