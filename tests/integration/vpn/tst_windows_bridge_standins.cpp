/*
 * Drives WindowsWireGuardBridge through real processes on a Unix host. TempFolderEnvironment maps
 * Windows paths into a temporary folder, and TempFolderRunner translates those paths and starts
 * the programs with SystemProcessRunner. Copies of standin.sh, placed under the Windows program
 * names, record each call and replay answer files the test prepared. Each test sets up programs
 * and answers, runs one bridge operation, then reads the recorded calls back to check the exact
 * programs, arguments and standard input, along with the bridge's phase and errors. init gives
 * each test a fresh folder, STANDIN_DIR and PATH, and cleanup puts the environment back.
 */
#include "platform/system_process_runner.h"
#include "platform/temp_folder_environment.h"
#include "support/test_support.h"
#include "support/vpn_bridge_testing.h"
#include "vpn/bridge_error.h"
#include "vpn/windows_wireguard_bridge.h"

#include <QDir>
#include <QFile>

using namespace std::chrono_literals;

// The Windows bridge for real: real processes started by the real runner, against stand-in
// programs named wireguard.exe, wg.exe, where.exe and powershell.exe that record each call and
// answer as the test says (tests/fixtures/windows-programs/standin.sh).
namespace {

using namespace VpnBridgeTesting;

// Windows path of the tunnel configuration: the bridge writes it and passes it to
// /installtunnelservice.
const QString kConf = kWindowsConf;

// Runs the Windows paths the bridge names from where they are in the temporary folder; the
// arguments reach the programs exactly as the bridge gave them. Windows exit codes are 32 bits
// wide (1223 for a refused prompt) while a Linux process can only exit with 8: a stand-in
// writes its full code to the file named in STANDIN_EXIT_FILE, and that code is reported.
class TempFolderRunner : public ProcessRunner
{
public:
    TempFolderRunner(std::shared_ptr<TempFolderEnvironment> environment, QString exitFolder)
        : m_environment(std::move(environment)), m_exitFolder(std::move(exitFolder))
    {
    }

    // Each run gets its own exit file, numbered by m_runs, so a code left by one call is never
    // read for another. For example, a third call that ends with 1223 writes it to exit-3, and the
    // result reports 1223 instead of the 8-bit 199. The file is read only for a Finished result
    // that it can open; otherwise the process's own code stands.
    QCoro::Task<ProcessResult> run(ProcessRequest request) override
    {
        // Bare names such as where.exe are left as they are and found on the PATH set in init.
        if (TempFolderEnvironment::isWindowsPath(request.program))
            request.program = m_environment->hostPath(request.program);
        const QString exitFile = m_exitFolder + QStringLiteral("/exit-%1").arg(++m_runs);
        request.environmentAdditions.insert(QStringLiteral("STANDIN_EXIT_FILE"), exitFile);
        ProcessResult result = co_await m_system.run(std::move(request));
        QFile wide(exitFile);
        if (result.outcome == ProcessResult::Outcome::Finished && wide.open(QIODevice::ReadOnly))
            result.exitCode = wide.readAll().trimmed().toInt();
        co_return result;
    }

private:
    std::shared_ptr<TempFolderEnvironment> m_environment;
    QString m_exitFolder;
    // Starts at 0, so the first run's file is exit-1.
    int m_runs = 0;
    SystemProcessRunner m_system;
};

// One recorded invocation as read back from the calls folder: the program name, its arguments and
// the bytes it received on standard input.
struct Call
{
    QString program;
    QStringList arguments;
    QByteArray standardInput;
};

} // namespace

class TestWindowsBridgeStandins : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared by every runner and bridge made in a test, so files put or read through it are the
    // same ones the started programs see.
    std::shared_ptr<TempFolderEnvironment> m_environment;
    // Folder the recorded calls and answers live in; it is exported as STANDIN_DIR and is also the
    // runner's exit-file folder.
    QString m_standinDir;
    // PATH as it was before any test; cleanup restores it after each one.
    QByteArray m_savedPath;

    QString standinSource() const
    {
        // TAVRIN_FIXTURES must name the fixtures folder; initTestCase fails early if the script is
        // not there.
        return qEnvironmentVariable("TAVRIN_FIXTURES") + QStringLiteral("/windows-programs/standin.sh");
    }

    // Places the stand-in under `name` at a Windows path (or, for a bare name, on PATH).
    void placeProgram(const QString &windowsPathOrName)
    {
        // A backslash marks a Windows path, which is mapped into the temporary PC folder; any
        // other name goes into bin, which init puts first on PATH.
        const QString target = windowsPathOrName.contains(QLatin1Char('\\'))
            ? m_environment->hostPath(windowsPathOrName)
            : m_dir->filePath(QStringLiteral("bin/") + windowsPathOrName);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, so an existing target is removed first.
        QFile::remove(target);
        QVERIFY2(QFile::copy(standinSource(), target), qPrintable(target));
        // Owner and user execute bits are added so the copy can be started as a program.
        QVERIFY(QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser));
    }
    // Writes the exit code and both streams as three files under key; a positive nth adds a
    // suffix, so key wg.exe_show with nth 1 gives wg.exe_show.exit.1, .out.1 and .err.1.
    void answer(const QString &key, int exitCode, const QByteArray &out = {}, const QByteArray &err = {}, int nth = 0)
    {
        const QString base = m_standinDir + QStringLiteral("/answers/") + key;
        const QString suffix = nth > 0 ? QStringLiteral(".%1").arg(nth) : QString();
        const auto write = [](const QString &path, const QByteArray &content) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        write(base + QStringLiteral(".exit") + suffix, QByteArray::number(exitCode));
        write(base + QStringLiteral(".out") + suffix, out);
        write(base + QStringLiteral(".err") + suffix, err);
    }
    void installsInto(const QString &key, const QString &windowsFolder)
    {
        // Writes the host path of windowsFolder as the .install answer for key.
        QFile file(m_standinDir + QStringLiteral("/answers/") + key + QStringLiteral(".install"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_environment->hostPath(windowsFolder).toUtf8());
    }
    QList<Call> calls() const
    {
        QList<Call> calls;
        const QDir callDir(m_standinDir + QStringLiteral("/calls"));
        // Reads each call subfolder in name order; the tests rely on that order matching the order
        // of the calls.
        for (const QString &entry : callDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const auto read = [&](const QString &file) {
                QFile f(callDir.filePath(entry + QLatin1Char('/') + file));
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            };
            Call call{QString::fromUtf8(read(QStringLiteral("program"))), {}, read(QStringLiteral("stdin"))};
            const QByteArray args = read(QStringLiteral("args"));
            // Each argument in args ends with a NUL, so split yields one extra empty piece, which
            // mid(0, count) drops: "genkey\0" keeps only "genkey", an empty file keeps none, and
            // an empty argument between two NULs survives.
            for (const QByteArray &argument : args.split('\0').mid(0, args.count('\0')))
                call.arguments << QString::fromUtf8(argument);
            calls << call;
        }
        return calls;
    }
    QList<Call> callsTo(const QString &program) const
    {
        QList<Call> matching;
        for (const Call &call : calls()) {
            if (call.program == program)
                matching << call;
        }
        return matching;
    }
    std::unique_ptr<WindowsWireGuardBridge> bridge()
    {
        // Each bridge gets a fresh runner over the shared environment, with its exit files written
        // into the standin folder.
        return std::make_unique<WindowsWireGuardBridge>(std::make_shared<TempFolderRunner>(m_environment, m_standinDir), m_environment);
    }
    void installTools()
    {
        // Places both tools in the program folder's wireguard subfolder, the location the later
        // expected paths, such as the one in elevationRefused, name.
        placeProgram(kProgramFolder + QStringLiteral("\\wireguard\\wireguard.exe"));
        placeProgram(kProgramFolder + QStringLiteral("\\wireguard\\wg.exe"));
    }
    void keyAnswers()
    {
        // Both key answers end in CRLF; installsTheTunnel checks that the bridge drops the line
        // end from the public key and from the private key it feeds to pubkey.
        answer(QStringLiteral("wg.exe_genkey"), 0, "PRIVATEKEY=\r\n");
        answer(QStringLiteral("wg.exe_pubkey"), 0, "PUBLICKEY=\r\n");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(standinSource()).isFile(), qPrintable(standinSource()));
        // PATH is saved once here, before init first changes it.
        m_savedPath = qgetenv("PATH");
    }

    void init()
    {
        // A new temporary folder for every test, so answers and calls from one test never reach
        // another.
        m_dir = std::make_unique<QTemporaryDir>();
        m_environment = std::make_shared<TempFolderEnvironment>(m_dir->filePath(QStringLiteral("pc")));
        m_environment->setExecutableFolder(kProgramFolder);
        m_environment->setVariable(QStringLiteral("LOCALAPPDATA"), kLocalAppData);
        m_standinDir = m_dir->filePath(QStringLiteral("standin"));
        QDir().mkpath(m_standinDir + QStringLiteral("/answers"));
        QDir().mkpath(m_environment->root());
        // Both variables are set in the test's own environment, which every started program
        // inherits.
        qputenv("STANDIN_DIR", m_standinDir.toUtf8());
        // bin goes first, with the colon as the Unix PATH separator, so the placed copies win over
        // same-named host programs.
        qputenv("PATH", m_dir->filePath(QStringLiteral("bin")).toUtf8() + ':' + m_savedPath);
        placeProgram(QStringLiteral("where.exe"));
        placeProgram(QStringLiteral("powershell.exe"));
        // By default where.exe finds nothing and exits 1 with the usual message; only tests that
        // answer a specific lookup see a hit.
        answer(QStringLiteral("where.exe"), 1, {}, "INFO: Could not find files for the given pattern(s).\r\n");
    }

    void cleanup()
    {
        qputenv("PATH", m_savedPath);
        qunsetenv("STANDIN_DIR");
    }

    void installsTheTunnel()
    {
        installTools();
        keyAnswers();
        // Removing a tunnel that does not exist fails, and the bridge is expected to go on and
        // install.
        answer(QStringLiteral("wireguard.exe_uninstalltunnelservice"), 1, {}, "Error: Tunnel service does not exist\r\n");
        answer(QStringLiteral("wireguard.exe_installtunnelservice"), 0);
        auto bridge = this->bridge();

        // The public key comes back without its CRLF.
        QCOMPARE(runTask(bridge->getPublicKey()), QStringLiteral("PUBLICKEY="));
        runTask(bridge->startTunnel(record(kMinimalRecord)));
        QCOMPARE(bridge->phase(), QStringLiteral("connected"));
        runTask(bridge->stopTunnel());

        const QList<Call> wg = callsTo(QStringLiteral("wg.exe"));
        QVERIFY(wg.size() >= 2);
        QCOMPARE(wg.at(0).arguments, QStringList{QStringLiteral("genkey")});
        QCOMPARE(wg.at(1).arguments, QStringList{QStringLiteral("pubkey")});
        // pubkey receives the private key on standard input, with no line end.
        QCOMPARE(wg.at(1).standardInput, QByteArray("PRIVATEKEY="));
        QList<QStringList> wireguard;
        for (const Call &call : callsTo(QStringLiteral("wireguard.exe")))
            wireguard << call.arguments;
        // A removal before the install, the install with the configuration path, then the removal
        // from stopTunnel, all run directly with no elevation through powershell.
        QCOMPARE(wireguard, (QList<QStringList>{{QStringLiteral("/uninstalltunnelservice"), QStringLiteral("Tavrin")},
                                                {QStringLiteral("/installtunnelservice"), kConf},
                                                {QStringLiteral("/uninstalltunnelservice"), QStringLiteral("Tavrin")}}));
        QVERIFY(callsTo(QStringLiteral("powershell.exe")).isEmpty());
        // value_or gives a readable mismatch if no configuration file was written at all.
        QCOMPARE(m_environment->readFile(kConf).value_or("<none>"),
                 QByteArray("[Interface]\nPrivateKey = PRIVATEKEY=\nAddress = 10.8.0.2/32\n\n[Peer]\nPublicKey = PEERKEY=\n"
                            "Endpoint = 192.0.2.1:51820\nAllowedIPs = 0.0.0.0/0, ::/0\nPersistentKeepalive = 25\n"));
    }

    void toolsFoundOnThePath()
    {
        placeProgram(QStringLiteral("C:\\Tools\\wireguard.exe"));
        placeProgram(QStringLiteral("C:\\Tools\\wg.exe"));
        keyAnswers();
        answer(QStringLiteral("where.exe_wireguard.exe"), 0, "C:\\Tools\\wireguard.exe\r\n");
        // The answer starts with a blank line and lists two matches; the bridge must take the
        // first real path, C:\Tools\wg.exe.
        answer(QStringLiteral("where.exe_wg.exe"), 0, "\r\nC:\\Tools\\wg.exe\r\nC:\\Elsewhere\\wg.exe\r\n");
        auto bridge = this->bridge();
        QVERIFY(runTask(bridge->prepare()));
        QCOMPARE(bridge->wireguardExe().value_or(QString()), QStringLiteral("C:\\Tools\\wireguard.exe"));
        QCOMPARE(bridge->wgExe().value_or(QString()), QStringLiteral("C:\\Tools\\wg.exe"));
    }

    void installerInstallsTheTools()
    {
        // Only the MSI package is present in the program folder, so prepare must install the tools
        // by running msiexec elevated through powershell.
        QVERIFY(m_environment->putFile(kProgramFolder + QStringLiteral("\\wireguard\\wireguard-amd64.msi"), "msi"));
        keyAnswers();
        answer(QStringLiteral("powershell.exe"), 0);
        // After the install, the bridge is expected to find both tools in kInstalledFolder.
        installsInto(QStringLiteral("powershell.exe"), kInstalledFolder);
        auto bridge = this->bridge();

        QVERIFY(runTask(bridge->prepare()));

        const QList<Call> powershell = callsTo(QStringLiteral("powershell.exe"));
        QCOMPARE(powershell.size(), 1);
        // The script turns a declined elevation, where Start-Process returns no process, into exit
        // code 1223 and otherwise passes on the installer's own code.
        QCOMPARE(powershell.first().arguments,
                 (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"), QStringLiteral("-Command"),
                              QStringLiteral("$p = Start-Process -FilePath 'msiexec.exe' -ArgumentList "
                                             "@('/i','C:\\Apps\\Tavrin\\wireguard\\wireguard-amd64.msi','/qn','/norestart','DO_NOT_LAUNCH=1') "
                                             "-Verb RunAs -Wait -PassThru\nif ($null -eq $p) { exit 1223 }\nexit $p.ExitCode\n")}));
        QCOMPARE(bridge->wireguardExe().value_or(QString()), kInstalledFolder + QStringLiteral("\\wireguard.exe"));
        QCOMPARE(bridge->wgExe().value_or(QString()), kInstalledFolder + QStringLiteral("\\wg.exe"));
    }

    void installerRefused_data()
    {
        // A declined elevation can show as exit code 1223 or as exit code 1 with the cancellation
        // text on standard error; both must give kDenied.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("standardError");
        QTest::newRow("1223") << 1223 << QByteArray();
        QTest::newRow("canceled text") << 1 << QByteArray("Start-Process : The operation was canceled by the user.\r\n");
    }
    void installerRefused()
    {
        QFETCH(int, exitCode);
        QFETCH(QByteArray, standardError);
        // An .exe installer in the program folder is run with /S instead of through msiexec.
        QVERIFY(m_environment->putFile(kProgramFolder + QStringLiteral("\\wireguard-installer.exe"), "exe"));
        answer(QStringLiteral("powershell.exe"), exitCode, {}, standardError);
        auto bridge = this->bridge();
        QCOMPARE(failureMessage(failureOf(bridge->prepare())), kDenied);
        QCOMPARE(failureMessage(failureOf(bridge->prepare())), kDenied);
        // The second prepare fails with the same message without starting powershell again.
        QCOMPARE(callsTo(QStringLiteral("powershell.exe")).size(), 1);
        QCOMPARE(callsTo(QStringLiteral("powershell.exe")).first().arguments.last(),
                 QStringLiteral("$p = Start-Process -FilePath 'C:\\Apps\\Tavrin\\wireguard-installer.exe' -ArgumentList @('/S') "
                                "-Verb RunAs -Wait -PassThru\nif ($null -eq $p) { exit 1223 }\nexit $p.ExitCode\n"));
    }

    void elevationRefused_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("standardError");
        QTest::newRow("1223") << 1223 << QByteArray();
        QTest::newRow("canceled text") << 1 << QByteArray("This command cannot be run due to the error: The operation was canceled by the user.\r\n");
    }
    void elevationRefused()
    {
        QFETCH(int, exitCode);
        QFETCH(QByteArray, standardError);
        installTools();
        keyAnswers();
        // wireguard.exe answers access denied with exit code 5, which leads the bridge to repeat
        // each call elevated through powershell, where every attempt is then declined.
        answer(QStringLiteral("wireguard.exe"), 5, {}, "Error: Access is denied.\r\n");
        answer(QStringLiteral("powershell.exe"), exitCode, {}, standardError);
        auto bridge = this->bridge();

        const std::exception_ptr failure = failureOf(bridge->startTunnel(record(kMinimalRecord)));

        QCOMPARE(failureMessage(failure), kAnswerYes);
        // The failed start leaves the bridge disconnected.
        QCOMPARE(bridge->phase(), QStringLiteral("disconnected"));
        QStringList scripts;
        for (const Call &call : callsTo(QStringLiteral("powershell.exe")))
            scripts << call.arguments.last();
        const QString wireguardPath = QStringLiteral("C:\\Apps\\Tavrin\\wireguard\\wireguard.exe");
        // Builds the expected elevation script for the WireGuard executable with a given
        // PowerShell argument list.
        const auto script = [&](const QString &arguments) {
            return QStringLiteral("$p = Start-Process -FilePath '") + wireguardPath + QStringLiteral("' -ArgumentList @(") + arguments
                + QStringLiteral(") -Verb RunAs -Wait -PassThru\nif ($null -eq $p) { exit 1223 }\nexit $p.ExitCode\n");
        };
        // Removal of an earlier tunnel (refused, ignored), the installation (refused), and the
        // clean-up removal after the failed start (refused, ignored).
        QCOMPARE(scripts, (QStringList{script(QStringLiteral("'/uninstalltunnelservice','Tavrin'")),
                                       script(QStringLiteral("'/installtunnelservice','") + kConf + QStringLiteral("'")),
                                       script(QStringLiteral("'/uninstalltunnelservice','Tavrin'"))}));
    }

    void dumpShowsHandshake()
    {
        installTools();
        // A failing answer numbered 1 next to a plain succeeding one, so the wait must get past a
        // show call that fails.
        answer(QStringLiteral("wg.exe_show"), 1, {}, "Unable to access interface: The system cannot find the file specified.\r\n", 1);
        // Tab-separated dump: an interface line, then a peer line whose fifth field is the latest
        // handshake in epoch seconds, read back below as lastHandshakeEpochSec.
        answer(QStringLiteral("wg.exe_show"), 0,
               "cPrIvAtE=\tpUbLiC=\t51820\toff\r\nnOdE=\t(none)\t192.0.2.1:51820\t0.0.0.0/0,::/0\t1717171717\t148\t300\t25\r\n");
        auto bridge = this->bridge();

        // The 15 s limit leaves room for the failing show before the one that succeeds.
        runTask(bridge->waitForHandshake(15s));

        QCOMPARE(bridge->phase(), QStringLiteral("connected"));
        const QVariantMap status = runTask(bridge->getStatus());
        QCOMPARE(status.value(QStringLiteral("handshakeOk")), QVariant(true));
        QCOMPARE(status.value(QStringLiteral("lastHandshakeEpochSec")), QVariant(qint64(1717171717)));
        const QList<Call> shows = callsTo(QStringLiteral("wg.exe"));
        // The last wg.exe call is a dump of the tunnel named Tavrin.
        QCOMPARE(shows.last().arguments, (QStringList{QStringLiteral("show"), QStringLiteral("Tavrin"), QStringLiteral("dump")}));
    }

    void dumpNeverShowsHandshake()
    {
        installTools();
        answer(QStringLiteral("wg.exe_show"), 0,
               "cPrIvAtE=\tpUbLiC=\t51820\toff\nnOdE=\t(none)\t192.0.2.1:51820\t0.0.0.0/0,::/0\t0\t0\t1480\t25\n");
        auto bridge = this->bridge();

        const std::exception_ptr failure = failureOf(bridge->waitForHandshake(1s));

        QCOMPARE(timeoutMessage(failure), QStringLiteral("handshake_timeout"));
        // The bridge must have polled more than once before giving up.
        QVERIFY(callsTo(QStringLiteral("wg.exe")).size() >= 2);
        QCOMPARE(bridge->phase(), QStringLiteral("disconnected"));
    }
};

QTEST_GUILESS_MAIN(TestWindowsBridgeStandins)
#include "tst_windows_bridge_standins.moc"
