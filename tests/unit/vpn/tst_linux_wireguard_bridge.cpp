/*
 * Drives LinuxWireGuardBridge against FakeLinux, a model of a Linux desktop. Its files live in a
 * TempFolderEnvironment under a temporary folder. Every process the bridge starts goes to a
 * ScriptedProcessRunner, whose handler answers from a few fields: whether the interface is up,
 * pkexec's own answer, and what wg-quick up returns. Each test sets those fields and the privilege
 * flag, runs one bridge task, and then inspects the recorded process calls, the files and their
 * permissions, and the phase events. Together they cover tool lookup, key placement, up and down
 * with and without root, refusals, bad node parameters and status reading.
 */
#include "platform/scripted_process_runner.h"
#include "platform/temp_folder_environment.h"
#include "support/test_support.h"
#include "support/vpn_bridge_testing.h"
#include "vpn/bridge_error.h"
#include "vpn/linux_wireguard_bridge.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace std::chrono_literals;

// Registers the result types so that refusals_data can use them as QTest data columns.
Q_DECLARE_METATYPE(ProcessResult)
Q_DECLARE_METATYPE(std::optional<ProcessResult>)

namespace {

using namespace VpnBridgeTesting;

// The config path the bridge is expected to use with the HOME set in FakeLinux and no
// XDG_DATA_HOME.
const QString kConf = QStringLiteral("/home/ann/.local/share/Tavrin/wg/Tavrin.conf");
const QString kWgDir = QStringLiteral("/home/ann/.local/share/Tavrin/wg");

// Owner bits plus the matching User bits, because Qt reports both for a file the current user
// owns; these are compared exactly, so no group or other bit may be set.
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
// A folder also needs execute for owner and user so it can be entered.
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner | QFileDevice::ExeUser;

QString baseName(const QString &path)
{
    // When the path has no slash, lastIndexOf returns -1 and mid(0) gives the whole path; for
    // /usr/bin/wg it gives wg.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A Linux desktop as the bridge sees it: files in a temporary folder, wireguard-tools, ip and
// pkexec answered by a small model of the machine (is the interface up, what wg-quick read).
class FakeLinux
{
public:
    // Declared before environment because members initialise in declaration order, so the folder
    // exists when the environment is built from its path.
    QTemporaryDir dir;
    std::shared_ptr<TempFolderEnvironment> environment = std::make_shared<TempFolderEnvironment>(dir.path());
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();

    bool interfaceUp = false;
    std::optional<ProcessResult> pkexecAnswer; // pkexec's own answer (a refused prompt); none: it runs the command
    ProcessResult wgQuickUp = exited(0);
    // A wg show dump with only the interface line and no peer lines.
    ProcessResult show = exited(0, "cPrIvAtE=\tpUbLiC=\t51820\toff\n");
    // The ip -j -s link output for the interface, with zero byte counts.
    QByteArray linkJson = R"([{"ifname":"Tavrin","stats64":{"rx":{"bytes":0},"tx":{"bytes":0}}}])";
    QList<QByteArray> confSeenByDown; // the file as wg-quick down read it
    QList<QByteArray> confSeenByUp;

    FakeLinux()
    {
        // The PATH includes /usr/bin, so tools installed in the default folder are found, and HOME
        // gives the key and config folder a place.
        environment->setVariable(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
        environment->setVariable(QStringLiteral("HOME"), QStringLiteral("/home/ann"));
        // Every request goes to answer, which captures this, so the FakeLinux must live as long as
        // the runner is used.
        runner->setHandler([this](const ProcessRequest &request) { return answer(request); });
    }

    void installTools(const QString &folder = QStringLiteral("/usr/bin"))
    {
        // Tools are empty executable files, because answer only checks that the program is an
        // executable file. pkexec and ip always go to their fixed paths, whatever folder is given.
        environment->putFile(folder + QStringLiteral("/wg"), {}, true);
        environment->putFile(folder + QStringLiteral("/wg-quick"), {}, true);
        environment->putFile(QStringLiteral("/usr/bin/pkexec"), {}, true);
        environment->putFile(QStringLiteral("/usr/sbin/ip"), {}, true);
    }
    void putKeys()
    {
        // Existing keys let a start reuse them instead of generating new ones; OLDPRIVATE= then
        // appears in the written config.
        environment->putFile(kWgDir + QStringLiteral("/private.key"), "OLDPRIVATE=");
        environment->putFile(kWgDir + QStringLiteral("/public.key"), "OLDPUBLIC=");
    }
    std::optional<QByteArray> file(const QString &path) const { return environment->readFile(path); }

    std::unique_ptr<LinuxWireGuardBridge> bridge()
    {
        auto bridge = std::make_unique<LinuxWireGuardBridge>(runner, environment);
        QObject::connect(bridge.get(), &VpnBridge::statusEvent, bridge.get(), [this](const QVariantMap &status) {
            // Status pushes that carry handshakeOk or rxBytes are dropped, so phaseEvents holds
            // only the phase sequence.
            if (!status.contains(QStringLiteral("handshakeOk")) && !status.contains(QStringLiteral("rxBytes")))
                phaseEvents << status;
        });
        return bridge;
    }

    // Calls that change the machine (wg-quick, directly or through pkexec), as command lines.
    QStringList tunnelCommands() const
    {
        QStringList commands;
        for (const ProcessRequest &call : runner->calls()) {
            const QString name = baseName(call.program);
            if (name == QStringLiteral("pkexec") || name == QStringLiteral("wg-quick"))
                commands << (QStringList{call.program} + call.arguments).join(QLatin1Char(' '));
        }
        return commands;
    }

    QList<QVariantMap> phaseEvents;

private:
    // The arguments are wg-quick's own: the command first, then the config path.
    ProcessResult runWgQuick(const QStringList &arguments)
    {
        const QString command = arguments.value(0);
        // The config is read at the moment of the call, so the tests can tell which contents each
        // command saw; a missing file is recorded as <missing>.
        const QByteArray conf = environment->readFile(arguments.value(1)).value_or("<missing>");
        if (command == QStringLiteral("up")) {
            confSeenByUp << conf;
            // Only a successful up raises the interface, so status reads and a later stop see the
            // state a real machine would show.
            if (wgQuickUp.exitCode == 0)
                interfaceUp = true;
            return wgQuickUp;
        }
        if (command == QStringLiteral("down")) {
            confSeenByDown << conf;
            interfaceUp = false;
            return exited(0);
        }
        // Any other wg-quick command fails.
        return exited(1);
    }

    ProcessResult answer(const ProcessRequest &request)
    {
        // A program that is not an executable file in the environment is reported as not started,
        // the way a missing binary would be.
        if (!environment->isExecutableFile(request.program))
            return ScriptedProcessRunner::notStarted();
        const QString name = baseName(request.program);
        const QStringList &arguments = request.arguments;
        if (name == QStringLiteral("pkexec")) {
            // When pkexecAnswer is set, it is returned in place of running the command, like a
            // prompt that was refused.
            if (pkexecAnswer)
                return *pkexecAnswer;
            // pkexec here runs only wg-quick; anything else exits with 127.
            if (baseName(arguments.value(0)) != QStringLiteral("wg-quick"))
                return exited(127);
            return runWgQuick(arguments.mid(1));
        }
        if (name == QStringLiteral("wg-quick"))
            return runWgQuick(arguments);
        if (name == QStringLiteral("wg")) {
            if (arguments == QStringList{QStringLiteral("genkey")})
                return exited(0, "PRIVATEKEY=\n");
            if (arguments == QStringList{QStringLiteral("pubkey")})
                return exited(0, "PUBLICKEY=\n");
            if (arguments.value(0) == QStringLiteral("show"))
                return interfaceUp ? show : exited(1, {}, "Unable to access interface: No such device\n");
        }
        if (name == QStringLiteral("ip")) {
            if (!interfaceUp)
                return exited(1, {}, "Device \"Tavrin\" does not exist.\n");
            // The -j form returns the JSON link stats; any other ip call gets a plain link line.
            return arguments.first() == QStringLiteral("-j") ? exited(0, linkJson) : exited(0, "5: Tavrin: <POINTOPOINT,UP>\n");
        }
        return exited(1);
    }
};

} // namespace

// Each slot builds its own FakeLinux, so no machine state carries over between tests or data rows.
class TestLinuxWireGuardBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The columns are the PATH value, the folder that receives the tools, and the wg-quick path
    // expected in the up command; an empty path means the lookup must fail.
    void toolSearch_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("toolFolder");
        QTest::addColumn<QString>("expectedWgQuick");
        QTest::newRow("usual folder") << QStringLiteral("/usr/local/bin:/usr/bin:/bin") << QStringLiteral("/usr/bin")
                                      << QStringLiteral("/usr/bin/wg-quick");
        QTest::newRow("first on PATH") << QStringLiteral("/opt/wg/bin:/usr/bin") << QStringLiteral("/opt/wg/bin")
                                       << QStringLiteral("/opt/wg/bin/wg-quick");
        // PATH holds only /bin while the tools sit in /usr/sbin, so the bridge must also search
        // /usr/sbin beyond PATH.
        QTest::newRow("PATH without sbin still finds /usr/sbin") << QStringLiteral("/bin") << QStringLiteral("/usr/sbin")
                                                                 << QStringLiteral("/usr/sbin/wg-quick");
        // Neither the relative entry nor the empty entry may be searched, so the lookup fails even
        // though the tools exist under relbin.
        QTest::newRow("relative PATH entries are skipped") << QStringLiteral("relbin::/usr/bin") << QStringLiteral("relbin")
                                                           << QString();
    }
    void toolSearch()
    {
        QFETCH(QString, path);
        QFETCH(QString, toolFolder);
        QFETCH(QString, expectedWgQuick);
        FakeLinux pc;
        pc.environment->setVariable(QStringLiteral("PATH"), path);
        pc.installTools(toolFolder);
        pc.putKeys();
        auto bridge = pc.bridge();

        // The failure is captured rather than thrown, so both outcomes can be checked after one
        // call.
        const std::exception_ptr failure = failureOf(bridge->startTunnel(record(kMinimalRecord)));

        if (expectedWgQuick.isEmpty()) {
            QCOMPARE(failureMessage(failure), kReinstall);
            // A failed lookup must end the start before any process is run.
            QVERIFY(pc.runner->calls().isEmpty());
            return;
        }
        QVERIFY(!failure);
        // pkexec is always expected at /usr/bin, because that is where installTools puts it
        // whatever PATH says.
        QCOMPARE(pc.tunnelCommands(), QStringList{QStringLiteral("/usr/bin/pkexec ") + expectedWgQuick + QStringLiteral(" up ") + kConf});
    }

    void missingTools_data()
    {
        // Each row removes one file, or in one row only clears its execute bits, and sets root; an
        // empty expected value means prepare must succeed.
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("root");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no wg") << QStringLiteral("/usr/bin/wg") << false << kReinstall;
        QTest::newRow("no wg-quick") << QStringLiteral("/usr/bin/wg-quick") << true << kReinstall;
        QTest::newRow("not executable") << QStringLiteral("/usr/bin/wg") << true << kReinstall;
        // pkexec matters only without root; as root, wg-quick is run directly, so the last row
        // succeeds.
        QTest::newRow("no pkexec without root") << QStringLiteral("/usr/bin/pkexec") << false << kDenied;
        QTest::newRow("no pkexec needed as root") << QStringLiteral("/usr/bin/pkexec") << true << QString();
    }
    void missingTools()
    {
        QFETCH(QString, removed);
        QFETCH(bool, root);
        QFETCH(QString, expected);
        FakeLinux pc;
        pc.installTools();
        pc.environment->setPrivileged(root);
        // In this row the file is kept but left readable and writable only, so the check has to be
        // about execution and not just existence.
        if (QTest::currentDataTag() == QByteArray("not executable"))
            QVERIFY(QFile::setPermissions(pc.environment->hostPath(removed), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        else
            QVERIFY(QFile::remove(pc.environment->hostPath(removed)));
        auto bridge = pc.bridge();

        const std::exception_ptr failure = failureOf(bridge->prepare());

        if (expected.isEmpty()) {
            QVERIFY(!failure);
            return;
        }
        QCOMPARE(failureMessage(failure), expected);
        // When a tool is missing, no process is started at all.
        QVERIFY(pc.runner->calls().isEmpty());
    }

    void keyFiles_data()
    {
        // XDG_DATA_HOME is used only when it is an absolute path; otherwise the keys go under
        // HOME's .local/share, and with neither set the bridge fails.
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expectedFolder");
        QTest::newRow("XDG_DATA_HOME") << QStringLiteral("/home/ann/data") << QStringLiteral("/home/ann")
                                       << QStringLiteral("/home/ann/data/Tavrin/wg");
        QTest::newRow("HOME fallback") << QString() << QStringLiteral("/home/ann") << kWgDir;
        QTest::newRow("relative XDG_DATA_HOME ignored") << QStringLiteral("data") << QStringLiteral("/home/ann") << kWgDir;
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    void keyFiles()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, home);
        QFETCH(QString, expectedFolder);
        FakeLinux pc;
        pc.installTools();
        // An empty column leaves XDG_DATA_HOME unset, and an empty home removes the HOME that
        // FakeLinux set.
        if (!dataHome.isEmpty())
            pc.environment->setVariable(QStringLiteral("XDG_DATA_HOME"), dataHome);
        if (home.isEmpty())
            pc.environment->unsetVariable(QStringLiteral("HOME"));
        auto bridge = pc.bridge();

        if (expectedFolder.isEmpty()) {
            // kNoDataFolder is reported before any process runs.
            QCOMPARE(failureMessage(failureOf(bridge->getPublicKey())), kNoDataFolder);
            QVERIFY(pc.runner->calls().isEmpty());
            return;
        }
        // No keys exist yet, so getPublicKey runs wg genkey, then wg pubkey, and returns the
        // public key without its trailing newline.
        QCOMPARE(runTask(bridge->getPublicKey()), QStringLiteral("PUBLICKEY="));
        QCOMPARE(pc.file(expectedFolder + QStringLiteral("/private.key")), std::optional<QByteArray>("PRIVATEKEY="));
        QCOMPARE(pc.file(expectedFolder + QStringLiteral("/public.key")), std::optional<QByteArray>("PUBLICKEY="));
        // The folder and both key files must be owner-only, and the exact comparison allows no
        // extra bit.
        QCOMPARE(pc.environment->permissions(expectedFolder), std::optional<QFileDevice::Permissions>(kOwnerFolder));
        QCOMPARE(pc.environment->permissions(expectedFolder + QStringLiteral("/private.key")), std::optional<QFileDevice::Permissions>(kOwnerFile));
        QCOMPARE(pc.environment->permissions(expectedFolder + QStringLiteral("/public.key")), std::optional<QFileDevice::Permissions>(kOwnerFile));
        const ProcessRequest pubkey = pc.runner->calls().last();
        QCOMPARE(pubkey.program, QStringLiteral("/usr/bin/wg"));
        QCOMPARE(pubkey.arguments, QStringList{QStringLiteral("pubkey")});
        // The private key reaches wg pubkey on standard input, without a newline, and is never
        // passed as an argument.
        QCOMPARE(pubkey.standardInput, std::optional<QByteArray>("PRIVATEKEY="));
    }

    void startAndStop_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QString>("prefix");
        // Without root, the change goes through pkexec; as root, wg-quick is called directly. The
        // prefix column is what comes before up or down.
        QTest::newRow("user: through pkexec") << false << QStringLiteral("/usr/bin/pkexec /usr/bin/wg-quick");
        QTest::newRow("root: directly") << true << QStringLiteral("/usr/bin/wg-quick");
    }
    void startAndStop()
    {
        QFETCH(bool, root);
        QFETCH(QString, prefix);
        FakeLinux pc;
        pc.installTools();
        pc.putKeys();
        pc.environment->setPrivileged(root);
        auto bridge = pc.bridge();

        runTask(bridge->startTunnel(record(kMinimalRecord)));

        QCOMPARE(pc.tunnelCommands(), QStringList{prefix + QStringLiteral(" up ") + kConf});
        // The PrivateKey is the one putKeys wrote, so a key that already exists is reused instead
        // of being generated again.
        QCOMPARE(pc.file(kConf).value_or("<none>"),
                 QByteArray("[Interface]\nPrivateKey = OLDPRIVATE=\nAddress = 10.8.0.2/32\n\n[Peer]\nPublicKey = PEERKEY=\n"
                            "Endpoint = 192.0.2.1:51820\nAllowedIPs = 0.0.0.0/0, ::/0\nPersistentKeepalive = 25\n"));
        QCOMPARE(pc.environment->permissions(kConf), std::optional<QFileDevice::Permissions>(kOwnerFile));
        QCOMPARE(bridge->phase(), QStringLiteral("connected"));
        // Polling runs while the tunnel is connected and stops once the tunnel is stopped.
        QVERIFY(bridge->isPolling());

        runTask(bridge->stopTunnel());

        QCOMPARE(pc.tunnelCommands().last(), prefix + QStringLiteral(" down ") + kConf);
        QVERIFY(!pc.interfaceUp);
        QVERIFY(!bridge->isPolling());
        // Exactly three phase events, in order; status pushes were filtered out by bridge().
        QCOMPARE(pc.phaseEvents, (QList<QVariantMap>{{{QStringLiteral("phase"), QStringLiteral("connecting")}},
                                                     {{QStringLiteral("phase"), QStringLiteral("connected")}},
                                                     {{QStringLiteral("phase"), QStringLiteral("disconnected")}}}));
    }

    // A tunnel left up by an earlier run is taken down with the file it came up from, before
    // that file is replaced; without that file, with the new one.
    void earlierTunnelRemoved_data()
    {
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("earlier file present") << true;
        QTest::newRow("earlier file gone") << false;
    }
    void earlierTunnelRemoved()
    {
        QFETCH(bool, earlierFile);
        FakeLinux pc;
        pc.installTools();
        pc.putKeys();
        // The interface is already up, as if an earlier run had left it up.
        pc.interfaceUp = true;
        if (earlierFile)
            pc.environment->putFile(kConf, "[Interface]\n# EARLIER RUN\n");
        auto bridge = pc.bridge();

        runTask(bridge->startTunnel(record(kMinimalRecord)));

        QCOMPARE(pc.tunnelCommands(), (QStringList{QStringLiteral("/usr/bin/pkexec /usr/bin/wg-quick down ") + kConf,
                                                   QStringLiteral("/usr/bin/pkexec /usr/bin/wg-quick up ") + kConf}));
        // down ran once, and it saw the earlier file when there was one, so it ran before the new
        // config replaced that file.
        QCOMPARE(pc.confSeenByDown.size(), 1);
        QCOMPARE(pc.confSeenByDown.first().contains("EARLIER RUN"), earlierFile);
        // up saw the new config, built from the record.
        QVERIFY(pc.confSeenByUp.first().contains("Endpoint = 192.0.2.1:51820"));
    }

    // With the interface down, stop must not run wg-quick down, so no pkexec prompt appears; it
    // still reports disconnected.
    void noInterfaceNoPrompt()
    {
        FakeLinux pc;
        pc.installTools();
        pc.putKeys();
        pc.environment->putFile(kConf, "[Interface]\n");
        auto bridge = pc.bridge();
        runTask(bridge->stopTunnel());
        QVERIFY2(pc.tunnelCommands().isEmpty(), "nothing is up: no prompt");
        QCOMPARE(pc.phaseEvents, (QList<QVariantMap>{{{QStringLiteral("phase"), QStringLiteral("disconnected")}}}));
    }

    // pkexec exiting with 126 or 127 on its own means the prompt was not accepted and gives
    // kAnswerYes. A failure of wg-quick itself gives kDenied, including 127 when it runs as root
    // without pkexec.
    void refusals_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<std::optional<ProcessResult>>("pkexec");
        QTest::addColumn<ProcessResult>("up");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prompt dismissed (126)") << false << std::optional<ProcessResult>(exited(126)) << exited(0) << kAnswerYes;
        QTest::newRow("not authorized (127)") << false << std::optional<ProcessResult>(exited(127)) << exited(0) << kAnswerYes;
        // pkexecAnswer is empty, so pkexec runs wg-quick, and the failed up result is what comes
        // back.
        QTest::newRow("wg-quick failed under pkexec") << false << std::optional<ProcessResult>() << exited(1) << kDenied;
        QTest::newRow("wg-quick 127 as root is no prompt") << true << std::optional<ProcessResult>() << exited(127) << kDenied;
        QTest::newRow("wg-quick failed as root") << true << std::optional<ProcessResult>() << exited(1) << kDenied;
    }
    void refusals()
    {
        QFETCH(bool, root);
        QFETCH(std::optional<ProcessResult>, pkexec);
        QFETCH(ProcessResult, up);
        QFETCH(QString, expected);
        FakeLinux pc;
        pc.installTools();
        pc.putKeys();
        pc.environment->setPrivileged(root);
        pc.pkexecAnswer = pkexec;
        pc.wgQuickUp = up;
        auto bridge = pc.bridge();

        QCOMPARE(failureMessage(failureOf(bridge->startTunnel(record(kMinimalRecord)))), expected);

        // A failed start emits connecting, then an error phase carrying the same text, then
        // disconnected, and it leaves no polling behind.
        QCOMPARE(pc.phaseEvents,
                 (QList<QVariantMap>{{{QStringLiteral("phase"), QStringLiteral("connecting")}},
                                     {{QStringLiteral("phase"), QStringLiteral("error")}, {QStringLiteral("error"), expected}},
                                     {{QStringLiteral("phase"), QStringLiteral("disconnected")}}}));
        QVERIFY(!bridge->isPolling());
    }

    void controlCharacterRefusal()
    {
        FakeLinux pc;
        // No tools are installed, so the kInvalid result shows the record is checked before any
        // tool lookup.
        pc.environment->setPrivileged(true);
        auto bridge = pc.bridge();
        // The newline inside the mtu value would add an extra line to the config, so the whole
        // record must be refused.
        const QByteArray json =
            R"({"interface":{"address":"10.8.0.2/32","mtu":"1420\nPostUp = touch /root/owned"},"peer":{"public_key":"K=","endpoint":"e:1"}})";

        QCOMPARE(failureMessage(failureOf(bridge->startTunnel(record(json)))), kInvalid);

        QVERIFY(pc.runner->calls().isEmpty());
        // Walks the whole temporary folder, hidden files included, to show nothing was written,
        // not even key files.
        QDirIterator files(pc.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), "no file is written");
    }

    void invalidNodeParameters()
    {
        FakeLinux pc;
        pc.installTools();
        pc.putKeys();
        auto bridge = pc.bridge();
        // The peer has no public_key, so the record is rejected with kInvalid, no config is
        // written, and the phase stays disconnected.
        const QByteArray noKey = R"({"interface":{"address":"10.8.0.2/32"},"peer":{"endpoint":"e:1"}})";
        QCOMPARE(failureMessage(failureOf(bridge->startTunnel(record(noKey)))), kInvalid);
        QVERIFY(!pc.file(kConf));
        QVERIFY(pc.tunnelCommands().isEmpty());
        QCOMPARE(bridge->phase(), QStringLiteral("disconnected"));
    }

    void status_data()
    {
        // As root the bridge reads wg show dump, which gives a handshake time and byte counts;
        // without root it reads the ip link stats, which give bytes only. The phase is
        // disconnected because no start has run.
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("expectedCall");
        QTest::addColumn<QVariantMap>("expected");
        const QString phase = QStringLiteral("phase");
        const QString disconnected = QStringLiteral("disconnected");
        // The dump's peer line gives the handshake time 1717171717 and the counts 148 and 92,
        // which appear as rxBytes and txBytes.
        QTest::newRow("root reads the dump")
            << true << true << QStringList{QStringLiteral("/usr/bin/wg"), QStringLiteral("show"), QStringLiteral("Tavrin"), QStringLiteral("dump")}
            << QVariantMap{{phase, disconnected}, {QStringLiteral("handshakeOk"), true}, {QStringLiteral("lastHandshakeEpochSec"), qint64(1717171717)},
                           {QStringLiteral("rxBytes"), qint64(148)}, {QStringLiteral("txBytes"), qint64(92)}};
        // rx 4096 and tx 512 come from stats64; the packet counts are not reported.
        QTest::newRow("user reads the counters")
            << false << true
            << QStringList{QStringLiteral("/usr/sbin/ip"), QStringLiteral("-j"), QStringLiteral("-s"), QStringLiteral("link"), QStringLiteral("show"),
                           QStringLiteral("dev"), QStringLiteral("Tavrin")}
            << QVariantMap{{phase, disconnected}, {QStringLiteral("rxBytes"), qint64(4096)}, {QStringLiteral("txBytes"), qint64(512)}};
        // When the tunnel is down the read fails, so the map holds only the phase.
        QTest::newRow("root, tunnel down") << true << false
                                           << QStringList{QStringLiteral("/usr/bin/wg"), QStringLiteral("show"), QStringLiteral("Tavrin"), QStringLiteral("dump")}
                                           << QVariantMap{{phase, disconnected}};
        QTest::newRow("user, tunnel down")
            << false << false
            << QStringList{QStringLiteral("/usr/sbin/ip"), QStringLiteral("-j"), QStringLiteral("-s"), QStringLiteral("link"), QStringLiteral("show"),
                           QStringLiteral("dev"), QStringLiteral("Tavrin")}
            << QVariantMap{{phase, disconnected}};
    }
    void status()
    {
        QFETCH(bool, root);
        QFETCH(bool, up);
        QFETCH(QStringList, expectedCall);
        QFETCH(QVariantMap, expected);
        FakeLinux pc;
        pc.installTools();
        pc.environment->setPrivileged(root);
        pc.interfaceUp = up;
        pc.show = exited(0, "cPrIvAtE=\tpUbLiC=\t51820\toff\nnOdE=\t(none)\t192.0.2.1:51820\t0.0.0.0/0\t1717171717\t148\t92\t25\n");
        pc.linkJson = R"([{"ifname":"Tavrin","stats64":{"rx":{"bytes":4096,"packets":3},"tx":{"bytes":512,"packets":2}}}])";
        auto bridge = pc.bridge();

        QCOMPARE(runTask(bridge->getStatus()), expected);
        // The last call is the one that produced the status, which shows which tool the bridge
        // chose.
        const ProcessRequest call = pc.runner->calls().last();
        QCOMPARE(QStringList{call.program} + call.arguments, expectedCall);
    }

    // Without root rights the wait goes by received bytes alone.
    void userWaitsByReceivedBytes()
    {
        FakeLinux pc;
        pc.installTools();
        pc.interfaceUp = true;
        int reads = 0;
        // The handler is replaced so that only ip -j answers; the first two reads show 0 received
        // bytes and the third shows 92, so the wait ends on the third read.
        pc.runner->setHandler([&](const ProcessRequest &request) {
            if (request.arguments.value(0) != QStringLiteral("-j"))
                return exited(1);
            ++reads;
            return exited(0, reads < 3 ? QByteArray(R"([{"stats64":{"rx":{"bytes":0},"tx":{"bytes":148}}}])")
                                       : QByteArray(R"([{"stats64":{"rx":{"bytes":92},"tx":{"bytes":148}}}])"));
        });
        auto bridge = pc.bridge();
        runTask(bridge->waitForHandshake(15s));
        // The wait stopped on the first read with received bytes, even though bytes had been sent
        // since the first read.
        QCOMPARE(reads, 3);
        QCOMPARE(bridge->phase(), QStringLiteral("connected"));
    }
};

QTEST_GUILESS_MAIN(TestLinuxWireGuardBridge)
#include "tst_linux_wireguard_bridge.moc"
