/*
 * Unit tests for WindowsWireGuardBridge, run against a simulated Windows machine. FakeWindows
 * keeps files in a temporary folder through TempFolderEnvironment and answers every process the
 * bridge starts (where.exe, PowerShell, wireguard.exe, wg.exe) through a ScriptedProcessRunner
 * handler whose reply functions each test can replace. Each test builds a bridge over that shared
 * runner and environment and drives one coroutine with runTask or failureOf. It then checks the
 * recorded process calls, the files written, the bridge's phase and the phase events FakeWindows
 * collected. HeldShowRunner wraps the runner to hold `wg.exe show` replies, so a poll tick can be
 * caught in the middle of its read.
 */
#include "platform/scripted_process_runner.h"
#include "platform/temp_folder_environment.h"
#include "support/test_support.h"
#include "support/vpn_bridge_testing.h"
#include "vpn/bridge_error.h"
#include "vpn/windows_wireguard_bridge.h"
#include "vpn/wireguard/friendly.h"

#include <QDir>
#include <QDirIterator>
#include <QCoroSignal>
#include <QSignalSpy>

#include <functional>

Q_DECLARE_METATYPE(ProcessResult)

using namespace std::chrono_literals;

namespace {

using namespace VpnBridgeTesting;

const QString kWgDir = kWindowsWgDir;
const QString kConf = kWindowsConf;
// installTools() with its default folder creates exactly these two paths, as the installer test
// checks against wireguardExe() and wgExe().
const QString kInstalledWireGuard = QStringLiteral("C:\\Program Files\\WireGuard\\wireguard.exe");
const QString kInstalledWg = QStringLiteral("C:\\Program Files\\WireGuard\\wg.exe");

// The interface line of a dump that has no peer. The status test's "interface only" row maps it to
// handshakeOk false with no other keys.
const QByteArray kInterfaceLine = "cPrIvAtE=\tpUbLiC=\t51820\toff\n";

// Appends one tab-separated peer line: peer key, preshared key "(none)", endpoint, allowed IPs,
// latest handshake in epoch seconds, received bytes, sent bytes and keepalive. For example,
// peerDump(1717171717, 148, 300) is read by getStatus as lastHandshakeEpochSec 1717171717, rxBytes
// 148 and txBytes 300. A handshake of 0 means none has happened yet.
QByteArray peerDump(qint64 handshake, qint64 rx, qint64 tx = 92)
{
    return kInterfaceLine + "nOdE=\t(none)\t192.0.2.1:51820\t0.0.0.0/0,::/0\t" + QByteArray::number(handshake) + '\t'
        + QByteArray::number(rx) + '\t' + QByteArray::number(tx) + "\t25\n";
}

// The exact PowerShell text expected for an elevated run. Start-Process runs the program with
// RunAs, waits, and passes its exit code on, and a null process becomes exit 1223. quotedArguments
// must already be single-quoted and joined with commas.
QString elevatedScript(const QString &program, const QString &quotedArguments)
{
    return QStringLiteral("$p = Start-Process -FilePath '") + program + QStringLiteral("' -ArgumentList @(") + quotedArguments
        + QStringLiteral(") -Verb RunAs -Wait -PassThru\nif ($null -eq $p) { exit 1223 }\nexit $p.ExitCode\n");
}

// A Windows PC as the bridge sees it: files in a temporary folder and the WireGuard programs,
// where.exe and PowerShell answered by functions each test can replace.
class FakeWindows
{
public:
    // Declared before environment, because members are built in declaration order and
    // environment's initializer reads dir.path().
    QTemporaryDir dir;
    std::shared_ptr<TempFolderEnvironment> environment = std::make_shared<TempFolderEnvironment>(dir.path());
    // Records every request, whether or not the program starts; callsTo and its helpers read that
    // record through calls().
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();

    // A name that is missing here makes where.exe exit 1 with its "Could not find files" message.
    // A null QByteArray in a data row means "leave the name out".
    QMap<QString, QByteArray> whereOutput; // tool name -> what where.exe prints (exit 0)
    // When false, where.exe itself is reported as not started, whatever name is asked for.
    bool whereStarts = true;
    ProcessResult genkey = exited(0, "PRIVATEKEY=\r\n");
    ProcessResult pubkey = exited(0, "PUBLICKEY=\r\n");
    // The reply functions below are read on every request, so a test may swap them at any time,
    // even after the bridge exists.
    std::function<ProcessResult(const QStringList &)> wireguard = [](const QStringList &) { return exited(0); };
    std::function<ProcessResult(const QString &)> powershell = [](const QString &) { return exited(0); };
    std::function<ProcessResult()> show = []() { return exited(0, kInterfaceLine); };

    FakeWindows()
    {
        environment->setExecutableFolder(kProgramFolder);
        environment->setVariable(QStringLiteral("LOCALAPPDATA"), kLocalAppData);
        // The handler captures this, so the runner must not be asked anything after this
        // FakeWindows is destroyed; every test keeps pc alive longer than its bridges.
        runner->setHandler([this](const ProcessRequest &request) { return answer(request); });
    }

    // Creates both programs in one folder, so answer() lets them start and discovery finds them
    // there.
    void installTools(const QString &folder = kInstalledFolder)
    {
        environment->putFile(folder + QStringLiteral("\\wireguard.exe"), {}, true);
        environment->putFile(folder + QStringLiteral("\\wg.exe"), {}, true);
    }
    // An existing key pair lets a start go ahead without running genkey; the default private key
    // is the one that shows up in written configurations.
    void putKeys(const QByteArray &privateKey = "OLDPRIVATE=", const QByteArray &publicKey = "OLDPUBLIC=")
    {
        environment->putFile(kWgDir + QStringLiteral("\\private.key"), privateKey);
        environment->putFile(kWgDir + QStringLiteral("\\public.key"), publicKey);
    }
    std::optional<QByteArray> file(const QString &path) const { return environment->readFile(path); }

    // Each call makes a new bridge over the same runner and files, which is how the tests model a
    // fresh run of the program. The bridge is the connection's context, so the connection ends
    // with it, while phaseEvents keeps collecting across bridges.
    std::unique_ptr<WindowsWireGuardBridge> bridge()
    {
        auto bridge = std::make_unique<WindowsWireGuardBridge>(runner, environment);
        QObject::connect(bridge.get(), &VpnBridge::statusEvent, bridge.get(), [this](const QVariantMap &status) {
            // Poll records carry the dump's keys; phase events never do.
            if (!status.contains(QStringLiteral("handshakeOk")))
                phaseEvents << status;
        });
        return bridge;
    }

    // Matches on the end of the program path, so the same filter covers both a full path and a
    // bare program name. "wg.exe" does not match "wireguard.exe" or "where.exe".
    QList<ProcessRequest> callsTo(const QString &programSuffix) const
    {
        QList<ProcessRequest> calls;
        for (const ProcessRequest &call : runner->calls()) {
            if (call.program.endsWith(programSuffix))
                calls << call;
        }
        return calls;
    }
    QList<QStringList> wireguardArguments() const
    {
        QList<QStringList> arguments;
        for (const ProcessRequest &call : callsTo(QStringLiteral("wireguard.exe")))
            arguments << call.arguments;
        return arguments;
    }
    // Index 4 is the -Command script, after -NoProfile, -ExecutionPolicy, Bypass and -Command, as
    // the installer test checks.
    QStringList powershellScripts() const
    {
        QStringList scripts;
        for (const ProcessRequest &call : callsTo(QStringLiteral("powershell.exe")))
            scripts << call.arguments.value(4);
        return scripts;
    }
    // Counts only `show` reads; genkey and pubkey calls go to the same wg.exe and are skipped.
    int showCalls() const
    {
        int n = 0;
        for (const ProcessRequest &call : callsTo(QStringLiteral("wg.exe")))
            n += call.arguments.value(0) == QStringLiteral("show") ? 1 : 0;
        return n;
    }

    // Holds only phase changes; poll records carry a handshakeOk key and are filtered out in
    // bridge().
    QList<QVariantMap> phaseEvents;

private:
    // where.exe and powershell.exe are answered by name alone. Any other program must exist as a
    // file in the environment or it is reported as not started. That is how a missing tool looks
    // to the bridge.
    ProcessResult answer(const ProcessRequest &request)
    {
        const QString program = request.program;
        if (program == QStringLiteral("where.exe")) {
            if (!whereStarts)
                return ScriptedProcessRunner::notStarted();
            const QString name = request.arguments.value(0);
            // The tool name is where.exe's first argument. Output is returned raw, so the bridge's
            // own parsing of blank lines and spaces is what gets tested.
            return whereOutput.contains(name) ? exited(0, whereOutput.value(name)) : exited(1, {}, "INFO: Could not find files\r\n");
        }
        if (program == QStringLiteral("powershell.exe"))
            return powershell(request.arguments.value(4));
        if (!environment->isFile(program))
            return ScriptedProcessRunner::notStarted();
        if (program.endsWith(QStringLiteral("\\wireguard.exe")))
            return wireguard(request.arguments);
        if (program.endsWith(QStringLiteral("\\wg.exe"))) {
            const QString command = request.arguments.value(0);
            if (command == QStringLiteral("genkey"))
                return genkey;
            if (command == QStringLiteral("pubkey"))
                return pubkey;
            if (command == QStringLiteral("show"))
                return show();
        }
        // Any other wg.exe command, or an existing program that is not one of the two, fails with
        // exit 1.
        return exited(1, {}, "unknown command");
    }
};

// Holds every `wg.exe show` answer until the test opens the gate: a poll tick can be caught
// while its read is under way.
class HeldShowRunner : public QObject, public ProcessRunner
{
    Q_OBJECT
public:
    explicit HeldShowRunner(std::shared_ptr<ProcessRunner> inner) : m_inner(std::move(inner)) {}

    int heldShows = 0;
    int answeredShows = 0;
    void open() { Q_EMIT opened(); }

    // Each `show` waits for the next opened signal. One open() releases every read waiting at that
    // moment, and a read that starts later waits for another open().
    QCoro::Task<ProcessResult> run(ProcessRequest request) override
    {
        // The copy keeps the inner runner alive for the whole coroutine, across its suspensions.
        const auto inner = m_inner;
        if (request.arguments.value(0) == QStringLiteral("show")) {
            ++heldShows;
            co_await qCoro(this, &HeldShowRunner::opened);
        }
        // Checked again here, before request is moved into the inner run and its arguments are
        // gone.
        const bool show = request.arguments.value(0) == QStringLiteral("show");
        const ProcessResult result = co_await inner->run(std::move(request));
        // Counted only after the inner reply, so answeredShows == heldShows means every released
        // read has finished.
        if (show)
            ++answeredShows;
        co_return result;
    }

Q_SIGNALS:
    void opened();

private:
    std::shared_ptr<ProcessRunner> m_inner;
};

} // namespace

class TestWindowsWireGuardBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The factory's bridge starts out knowing nothing: no programs, no installer attempt, no
    // poll, phase "disconnected".
    void factoryMakesAFreshBridge()
    {
        // The factory takes no runner or environment, so only calls that report stored state are
        // made here; nothing runs a process.
        const std::unique_ptr<WindowsWireGuardBridge> bridge = createWindowsWireGuardBridge();
        QCOMPARE(bridge->phase(), QStringLiteral("disconnected"));
        QVERIFY(!bridge->error());
        QVERIFY(!bridge->wireguardExe());
        QVERIFY(!bridge->wgExe());
        QVERIFY(!bridge->provisionAttempted());
        QVERIFY(!bridge->isPolling());
    }

    // --- Finding the programs ---

    void toolDiscovery_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QByteArray>("whereWireGuard");
        QTest::addColumn<QByteArray>("whereWg");
        QTest::addColumn<QString>("expectedWireGuard");
        QTest::addColumn<QString>("expectedWg");

        // The rows give the search order for each tool on its own. The program's wireguard
        // subfolder comes before the program folder, which comes before the installed folder. Any
        // candidate folder beats where.exe, and a tool missing from every folder is looked up on
        // the search path.
        const QString sub = kProgramFolder + QStringLiteral("\\wireguard\\");
        const QString top = kProgramFolder + QStringLiteral("\\");
        const QString x86 = QStringLiteral("C:\\Program Files (x86)\\WireGuard\\");
        const QString installed = kInstalledFolder + QStringLiteral("\\");
        QTest::newRow("both in the program's wireguard folder")
            << QStringList{sub + "wireguard.exe", sub + "wg.exe"} << QByteArray() << QByteArray() << sub + "wireguard.exe" << sub + "wg.exe";
        QTest::newRow("program folder before Program Files")
            << QStringList{top + "wireguard.exe", top + "wg.exe", installed + "wireguard.exe", installed + "wg.exe"} << QByteArray()
            << QByteArray() << top + "wireguard.exe" << top + "wg.exe";
        QTest::newRow("wireguard subfolder before the program folder")
            << QStringList{top + "wireguard.exe", sub + "wireguard.exe", top + "wg.exe"} << QByteArray() << QByteArray()
            << sub + "wireguard.exe" << top + "wg.exe";
        QTest::newRow("wg.exe beside the program, wireguard.exe under Program Files")
            << QStringList{sub + "wg.exe", installed + "wireguard.exe"} << QByteArray() << QByteArray() << installed + "wireguard.exe"
            << sub + "wg.exe";
        QTest::newRow("Program Files (x86)") << QStringList{x86 + "wireguard.exe", x86 + "wg.exe"} << QByteArray() << QByteArray()
                                             << x86 + "wireguard.exe" << x86 + "wg.exe";
        // where.exe output is read as its first non-blank line, trimmed. "\r\n  C:\Tools\wg.exe
        // \r\nC:\Other\wg.exe" gives C:\Tools\wg.exe, and the second match is ignored.
        QTest::newRow("found on the search path")
            << QStringList{QStringLiteral("C:\\Tools\\wireguard.exe"), QStringLiteral("C:\\Tools\\wg.exe"), QStringLiteral("C:\\Other\\wg.exe")}
            << QByteArray("C:\\Tools\\wireguard.exe\r\n") << QByteArray("\r\n  C:\\Tools\\wg.exe  \r\nC:\\Other\\wg.exe\r\n")
            << QStringLiteral("C:\\Tools\\wireguard.exe") << QStringLiteral("C:\\Tools\\wg.exe");
        QTest::newRow("a candidate path wins over the search path")
            << QStringList{sub + "wireguard.exe", sub + "wg.exe", QStringLiteral("C:\\Tools\\wg.exe")} << QByteArray()
            << QByteArray("C:\\Tools\\wg.exe\r\n") << sub + "wireguard.exe" << sub + "wg.exe";
    }
    void toolDiscovery()
    {
        QFETCH(QStringList, files);
        QFETCH(QByteArray, whereWireGuard);
        QFETCH(QByteArray, whereWg);
        QFETCH(QString, expectedWireGuard);
        QFETCH(QString, expectedWg);

        FakeWindows pc;
        for (const QString &file : files)
            QVERIFY(pc.environment->putFile(file, {}, true));
        // isNull, not isEmpty: a null column means where.exe has no entry for the name and exits
        // 1.
        if (!whereWireGuard.isNull())
            pc.whereOutput.insert(QStringLiteral("wireguard.exe"), whereWireGuard);
        if (!whereWg.isNull())
            pc.whereOutput.insert(QStringLiteral("wg.exe"), whereWg);
        auto bridge = pc.bridge();

        // Finding both tools is all prepare needs here: no installer is looked for and no phase
        // event is sent.
        QVERIFY(runTask(bridge->prepare()));
        QCOMPARE(bridge->wireguardExe().value_or(QString()), expectedWireGuard);
        QCOMPARE(bridge->wgExe().value_or(QString()), expectedWg);
        QVERIFY(pc.callsTo(QStringLiteral("powershell.exe")).isEmpty());
        QVERIFY(!bridge->provisionAttempted());
        QCOMPARE(bridge->phase(), QStringLiteral("disconnected"));
        QVERIFY(pc.phaseEvents.isEmpty());

        // Found paths are kept for the run: nothing is looked up again.
        const qsizetype calls = pc.runner->calls().size();
        QVERIFY(runTask(bridge->prepare()));
        QCOMPARE(pc.runner->calls().size(), calls);
    }

    // In every row wireguard.exe is installed but wg.exe cannot be found. Prepare fails with
    // kDenied, keeps the wireguard.exe it did find and marks the installer as looked for. No
    // installer file exists, so PowerShell never runs.
    void toolsNotFound_data()
    {
        QTest::addColumn<bool>("whereStarts");
        QTest::addColumn<QByteArray>("whereWg");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("where.exe missing") << false << QByteArray() << QStringList();
        QTest::newRow("where.exe finds nothing") << true << QByteArray() << QStringList();
        // Only the first line is checked: a missing file there is not followed by a try of the
        // later, existing path.
        QTest::newRow("first line names a missing file")
            << true << QByteArray("C:\\Gone\\wg.exe\r\nC:\\Tools\\wg.exe\r\n") << QStringList{QStringLiteral("C:\\Tools\\wg.exe")};
        // C:\Tools exists only as the folder holding x, and a folder is not accepted as the tool.
        QTest::newRow("first line is a folder") << true << QByteArray("C:\\Tools\r\n") << QStringList{QStringLiteral("C:\\Tools\\x")};
    }
    void toolsNotFound()
    {
        QFETCH(bool, whereStarts);
        QFETCH(QByteArray, whereWg);
        QFETCH(QStringList, files);
        FakeWindows pc;
        pc.environment->putFile(kInstalledWireGuard, {}, true);
        pc.whereStarts = whereStarts;
        if (!whereWg.isNull())
            pc.whereOutput.insert(QStringLiteral("wg.exe"), whereWg);
        for (const QString &file : files)
            pc.environment->putFile(file, {}, true);
        auto bridge = pc.bridge();

        QCOMPARE(failureMessage(failureOf(bridge->prepare())), kDenied);
        QCOMPARE(bridge->wireguardExe().value_or(QString()), kInstalledWireGuard);
        QVERIFY(!bridge->wgExe());
        QVERIFY2(bridge->provisionAttempted(), "the installer was looked for");
        QVERIFY(pc.callsTo(QStringLiteral("powershell.exe")).isEmpty());
    }

    // --- The installer ---

    void installer_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QStringList>("installers");
        QTest::addColumn<QString>("expectedScript");

        // An msi is installed through msiexec with /i, /qn, /norestart and DO_NOT_LAUNCH=1, all in
        // one elevated Start-Process.
        const QString msiTail = QStringLiteral("','/qn','/norestart','DO_NOT_LAUNCH=1') -Verb RunAs -Wait -PassThru\n"
                                               "if ($null -eq $p) { exit 1223 }\nexit $p.ExitCode\n");
        const QString msiHead = QStringLiteral("$p = Start-Process -FilePath 'msiexec.exe' -ArgumentList @('/i','");
        QTest::newRow("msi in the wireguard folder")
            << kProgramFolder << QStringList{QStringLiteral("\\wireguard\\wireguard-amd64.msi")}
            << msiHead + QStringLiteral("C:\\Apps\\Tavrin\\wireguard\\wireguard-amd64.msi") + msiTail;
        // Within one folder the msi wins over the installer executable; across folders the
        // wireguard subfolder wins over the program folder, even when only the program folder
        // holds an msi.
        QTest::newRow("msi preferred over exe")
            << kProgramFolder << QStringList{QStringLiteral("\\wireguard\\wireguard-installer.exe"), QStringLiteral("\\wireguard\\wireguard-amd64.msi")}
            << msiHead + QStringLiteral("C:\\Apps\\Tavrin\\wireguard\\wireguard-amd64.msi") + msiTail;
        QTest::newRow("wireguard folder before the program folder")
            << kProgramFolder << QStringList{QStringLiteral("\\wireguard-amd64.msi"), QStringLiteral("\\wireguard\\wireguard-installer.exe")}
            << elevatedScript(QStringLiteral("C:\\Apps\\Tavrin\\wireguard\\wireguard-installer.exe"), QStringLiteral("'/S'"));
        QTest::newRow("only the installer executable")
            << kProgramFolder << QStringList{QStringLiteral("\\wireguard-installer.exe")}
            << elevatedScript(QStringLiteral("C:\\Apps\\Tavrin\\wireguard-installer.exe"), QStringLiteral("'/S'"));
        // Inside a PowerShell single-quoted literal an apostrophe is written twice. The next row
        // expects the typographic apostrophe U+2019 doubled too.
        QTest::newRow("apostrophe in the path stays inside the literal")
            << QStringLiteral("C:\\Users\\O'Brien\\Tavrin") << QStringList{QStringLiteral("\\wireguard-amd64.msi")}
            << msiHead + QStringLiteral("C:\\Users\\O''Brien\\Tavrin\\wireguard-amd64.msi") + msiTail;
        QTest::newRow("typographic apostrophe in the path stays inside the literal")
            << QStringLiteral("C:\\Users\\O\u2019Brien\\Tavrin") << QStringList{QStringLiteral("\\wireguard-amd64.msi")}
            << msiHead + QStringLiteral("C:\\Users\\O\u2019\u2019Brien\\Tavrin\\wireguard-amd64.msi") + msiTail;
        QTest::newRow("apostrophe in the installer executable's path")
            << QStringLiteral("C:\\Users\\O'Brien\\Tavrin") << QStringList{QStringLiteral("\\wireguard-installer.exe")}
            << elevatedScript(QStringLiteral("C:\\Users\\O''Brien\\Tavrin\\wireguard-installer.exe"), QStringLiteral("'/S'"));
        // Only this row has a blank in the path. The msi path is wrapped in double quotes inside
        // the literal, so msiexec receives it as one argument.
        QTest::newRow("msi path with blanks stays one msiexec argument")
            << QStringLiteral("C:\\Program Files\\Tavrin") << QStringList{QStringLiteral("\\wireguard\\wireguard-amd64.msi")}
            << msiHead + QStringLiteral("\"C:\\Program Files\\Tavrin\\wireguard\\wireguard-amd64.msi\"") + msiTail;
    }
    void installer()
    {
        QFETCH(QString, programFolder);
        QFETCH(QStringList, installers);
        QFETCH(QString, expectedScript);

        FakeWindows pc;
        pc.environment->setExecutableFolder(programFolder);
        for (const QString &installer : installers)
            pc.environment->putFile(programFolder + installer, "installer");
        // The fake installer creates the tools in the installed folder, which is where the
        // rediscovery after installing must find them.
        pc.powershell = [&pc](const QString &) {
            pc.installTools();
            return exited(0);
        };
        auto bridge = pc.bridge();

        QVERIFY(runTask(bridge->prepare()));

        const QList<ProcessRequest> runs = pc.callsTo(QStringLiteral("powershell.exe"));
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().program, QStringLiteral("powershell.exe"));
        QCOMPARE(runs.first().arguments,
                 (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
                              QStringLiteral("-Command"), expectedScript}));
        QCOMPARE(bridge->wireguardExe().value_or(QString()), kInstalledWireGuard);
        QCOMPARE(bridge->wgExe().value_or(QString()), kInstalledWg);
        // The only phase event is "connecting" with kPreparing during the installation. The phase
        // is back to "disconnected" afterwards, with no event sent for that change.
        QCOMPARE(pc.phaseEvents,
                 (QList<QVariantMap>{{{QStringLiteral("phase"), QStringLiteral("connecting")}, {QStringLiteral("error"), kPreparing}}}));
        QCOMPARE(bridge->phase(), QStringLiteral("disconnected"));
        QVERIFY(!bridge->error());
        // Prepare goes on to create the key pair once the tools are in place.
        QVERIFY2(pc.file(kWgDir + QStringLiteral("\\public.key")).has_value(), "the key pair follows the installation");
    }

    // Refused, failed or fruitless installations all end the same way, and the installer is
    // not offered again in the same run; a new run offers it once more.
    void installerFails_data()
    {
        // Cancellation is recognized in several forms: exit 1223, cancel text on standard error or
        // output, either spelling, and Chinese text. Each ends in kDenied, like a failed install,
        // an install that leaves nothing to find, or a missing PowerShell.
        QTest::addColumn<ProcessResult>("powershellResult");
        QTest::addColumn<bool>("installs");
        QTest::newRow("prompt refused (1223)") << exited(1223) << false;
        QTest::newRow("cancellation reported on standard error")
            << exited(1, {}, "Start-Process : This command cannot be run due to the error: The operation was canceled by the user.") << false;
        QTest::newRow("cancellation in British spelling") << exited(2, "Cancelled") << false;
        QTest::newRow("cancellation in Chinese") << exited(1, "操作已被用户取消。") << false;
        QTest::newRow("refused even though files appeared") << exited(1223) << true;
        QTest::newRow("installer failed (1603)") << exited(1603) << false;
        QTest::newRow("installer succeeded but nothing to find") << exited(0) << false;
        QTest::newRow("PowerShell missing") << ScriptedProcessRunner::notStarted() << false;
    }
    void installerFails()
    {
        QFETCH(ProcessResult, powershellResult);
        QFETCH(bool, installs);
        FakeWindows pc;
        pc.environment->putFile(kProgramFolder + QStringLiteral("\\wireguard-amd64.msi"), "msi");
        // Captures by reference; installs and powershellResult outlive every call, because the
        // bridges below are used only inside this function.
        pc.powershell = [&](const QString &) {
            if (installs)
                pc.installTools();
            return powershellResult;
        };
        {
            auto bridge = pc.bridge();
            QCOMPARE(failureMessage(failureOf(bridge->prepare())), kDenied);
            if (installs) {
                // Files that appeared despite the refusal are found by the normal lookup, which
                // repeats for missing tools, and the installer is not offered again.
                QVERIFY2(runTask(bridge->prepare()), "tools that appeared meanwhile are found without a new prompt");
                QCOMPARE(pc.powershellScripts().size(), 1);
                return;
            }
            QCOMPARE(failureMessage(failureOf(bridge->prepare())), kDenied);
            // startTunnel fails the same way, before any wireguard.exe call.
            QCOMPARE(failureMessage(failureOf(bridge->startTunnel(record(kMinimalRecord)))), kDenied);
            QCOMPARE(pc.powershellScripts().size(), 1);
            QVERIFY(pc.callsTo(QStringLiteral("wireguard.exe")).isEmpty());
        }
        auto restarted = pc.bridge();
        QCOMPARE(failureMessage(failureOf(restarted->prepare())), kDenied);
        QCOMPARE(pc.powershellScripts().size(), 2);
    }

    // There is no installer file, so the first prepare fails without a prompt. The tools are then
    // created by hand, and the next prepare finds them because lookups for missing paths are
    // repeated.
    void toolsAppearingLaterAreFound()
    {
        FakeWindows pc;
        auto bridge = pc.bridge();
        QCOMPARE(failureMessage(failureOf(bridge->prepare())), kDenied);
        pc.installTools();
        QVERIFY2(runTask(bridge->prepare()), "missing paths are looked for again on every call");
    }

    // --- The key pair ---

    void keyPairMadeOnce()
    {
        FakeWindows pc;
        pc.installTools();
        auto bridge = pc.bridge();

        // genkey's output is trimmed before it is saved: "PRIVATEKEY=\r\n" becomes the file
        // "PRIVATEKEY=". The trimmed private key is then fed to pubkey on standard input.
        QCOMPARE(runTask(bridge->getPublicKey()), QStringLiteral("PUBLICKEY="));
        QCOMPARE(pc.file(kWgDir + QStringLiteral("\\private.key")), std::optional<QByteArray>("PRIVATEKEY="));
        QCOMPARE(pc.file(kWgDir + QStringLiteral("\\public.key")), std::optional<QByteArray>("PUBLICKEY="));
        const QList<ProcessRequest> wg = pc.callsTo(QStringLiteral("wg.exe"));
        QCOMPARE(wg.size(), 2);
        QCOMPARE(wg.at(0).program, kInstalledWg);
        QCOMPARE(wg.at(0).arguments, QStringList{QStringLiteral("genkey")});
        QCOMPARE(wg.at(1).arguments, QStringList{QStringLiteral("pubkey")});
        QCOMPARE(wg.at(1).standardInput, std::optional<QByteArray>("PRIVATEKEY="));

        // A new run reads the saved pair. genkey now answers differently, yet the key stays the
        // same and the wg.exe count stays at 2.
        pc.genkey = exited(0, "OTHER=");
        auto nextRun = pc.bridge();
        QCOMPARE(runTask(nextRun->getPublicKey()), QStringLiteral("PUBLICKEY="));
        QCOMPARE(pc.callsTo(QStringLiteral("wg.exe")).size(), 2);
    }

    void keyPairReplaced_data()
    {
        QTest::addColumn<QByteArray>("privateKey");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<bool>("replaced");
        // Each key is trimmed before the check, but an accepted file is left byte for byte.
        // "OLDPRIVATE=\r\n" stays as is, and " OLDPUBLIC= " is returned trimmed. A pair with one
        // empty, blank or missing half is regenerated as a whole.
        QTest::newRow("both present") << QByteArray("OLDPRIVATE=\r\n") << QByteArray(" OLDPUBLIC= ") << false;
        QTest::newRow("public key empty") << QByteArray("OLDPRIVATE=") << QByteArray("") << true;
        QTest::newRow("private key blank") << QByteArray(" \r\n") << QByteArray("OLDPUBLIC=") << true;
        QTest::newRow("public key missing") << QByteArray("OLDPRIVATE=") << QByteArray() << true;
    }
    void keyPairReplaced()
    {
        QFETCH(QByteArray, privateKey);
        QFETCH(QByteArray, publicKey);
        QFETCH(bool, replaced);
        FakeWindows pc;
        pc.installTools();
        pc.environment->putFile(kWgDir + QStringLiteral("\\private.key"), privateKey);
        if (!publicKey.isNull())
            pc.environment->putFile(kWgDir + QStringLiteral("\\public.key"), publicKey);
        auto bridge = pc.bridge();

        QCOMPARE(runTask(bridge->getPublicKey()), replaced ? QStringLiteral("PUBLICKEY=") : QStringLiteral("OLDPUBLIC="));
        QCOMPARE(pc.file(kWgDir + QStringLiteral("\\private.key")).value_or("<none>"),
                 replaced ? QByteArray("PRIVATEKEY=") : privateKey);
        QCOMPARE(pc.callsTo(QStringLiteral("wg.exe")).isEmpty(), !replaced);
    }

    // Failure in either step — non-zero exit, blank output or a program that cannot start — gives
    // kSetupFailed.
    void keyPairFailures_data()
    {
        QTest::addColumn<ProcessResult>("genkey");
        QTest::addColumn<ProcessResult>("pubkey");
        QTest::newRow("genkey fails") << exited(1, {}, "error") << exited(0, "PUB=");
        QTest::newRow("genkey prints nothing") << exited(0, " \r\n") << exited(0, "PUB=");
        QTest::newRow("genkey cannot start") << ScriptedProcessRunner::notStarted() << exited(0, "PUB=");
        QTest::newRow("pubkey refuses the key") << exited(0, "PRIV=") << exited(1, {}, "Key is not the correct length or format");
        QTest::newRow("pubkey prints nothing") << exited(0, "PRIV=") << exited(0, "\r\n");
    }
    void keyPairFailures()
    {
        QFETCH(ProcessResult, genkey);
        QFETCH(ProcessResult, pubkey);
        FakeWindows pc;
        pc.installTools();
        pc.genkey = genkey;
        pc.pubkey = pubkey;
        auto bridge = pc.bridge();
        QCOMPARE(failureMessage(failureOf(bridge->prepare())), kSetupFailed);
        // After any of these failures, neither key file exists.
        QVERIFY2(!pc.file(kWgDir + QStringLiteral("\\private.key")), "no half pair is left");
        QVERIFY(!pc.file(kWgDir + QStringLiteral("\\public.key")));
    }

    void dataFolderMissing_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("operation");
        // Six rows: each of the three operations with LOCALAPPDATA unset and with LOCALAPPDATA
        // empty.
        for (int operation = 0; operation < 3; ++operation) {
            const char *names[] = {"prepare", "getPublicKey", "startTunnel"};
            QTest::addRow("LOCALAPPDATA unset, %s", names[operation]) << false << operation;
            QTest::addRow("LOCALAPPDATA empty, %s", names[operation]) << true << operation;
        }
    }
    void dataFolderMissing()
    {
        QFETCH(bool, set);
        QFETCH(int, operation);
        FakeWindows pc;
        pc.installTools();
        if (set)
            pc.environment->setVariable(QStringLiteral("LOCALAPPDATA"), QString());
        else
            pc.environment->unsetVariable(QStringLiteral("LOCALAPPDATA"));
        auto bridge = pc.bridge();
        std::exception_ptr failure;
        if (operation == 0)
            failure = failureOf(bridge->prepare());
        else if (operation == 1)
            failure = failureOf(bridge->getPublicKey());
        else
            failure = failureOf(bridge->startTunnel(record(kMinimalRecord)));
        // The data folder is checked before any WireGuard program runs, for all three operations.
        QCOMPARE(failureMessage(failure), kNoDataFolder);
        QVERIFY(pc.callsTo(QStringLiteral("wg.exe")).isEmpty());
        QVERIFY(pc.callsTo(QStringLiteral("wireguard.exe")).isEmpty());
    }

    // --- Start and stop ---

    void startWritesConfigurationAndInstalls()
    {
        FakeWindows pc;
        pc.installTools();
        // Blanks and a line break around the private key are trimmed before it goes into the
        // configuration.
        pc.putKeys("  MYPRIVATE=\r\n");
        // Removing an earlier tunnel fails here because none exists, and the start goes ahead
        // anyway.
        pc.wireguard = [](const QStringList &arguments) {
            return arguments.first() == QStringLiteral("/uninstalltunnelservice") ? exited(1, {}, "Tunnel service does not exist") : exited(0);
        };
        auto bridge = pc.bridge();

        runTask(bridge->startTunnel(record(kMinimalRecord)));

        // Sections are separated by one blank line, and allowed IPs are joined with ", ".
        QCOMPARE(pc.file(kConf).value_or("<none>"),
                 QByteArray("[Interface]\n"
                            "PrivateKey = MYPRIVATE=\n"
                            "Address = 10.8.0.2/32\n"
                            "\n"
                            "[Peer]\n"
                            "PublicKey = PEERKEY=\n"
                            "Endpoint = 192.0.2.1:51820\n"
                            "AllowedIPs = 0.0.0.0/0, ::/0\n"
                            "PersistentKeepalive = 25\n"));
        QCOMPARE(pc.callsTo(QStringLiteral("wireguard.exe")).first().program, kInstalledWireGuard);
        // Any earlier tunnel service is removed by name first; the new one is then installed from
        // the configuration path.
        QCOMPARE(pc.wireguardArguments(),
                 (QList<QStringList>{{QStringLiteral("/uninstalltunnelservice"), QStringLiteral("Tavrin")},
                                     {QStringLiteral("/installtunnelservice"), kConf}}));
        QVERIFY(pc.powershellScripts().isEmpty());
        QCOMPARE(pc.phaseEvents, (QList<QVariantMap>{{{QStringLiteral("phase"), QStringLiteral("connecting")}},
                                                     {{QStringLiteral("phase"), QStringLiteral("connected")}}}));
        QCOMPARE(bridge->phase(), QStringLiteral("connected"));
        QVERIFY(bridge->isPolling());

        // Stopping removes the service, sends "disconnected" and ends polling; the configuration
        // file is not deleted.
        runTask(bridge->stopTunnel());
        QCOMPARE(pc.wireguardArguments().last(), (QStringList{QStringLiteral("/uninstalltunnelservice"), QStringLiteral("Tavrin")}));
        QCOMPARE(pc.phaseEvents.last(), (QVariantMap{{QStringLiteral("phase"), QStringLiteral("disconnected")}}));
        QVERIFY(!bridge->isPolling());
        QVERIFY2(pc.file(kConf).has_value(), "the configuration file stays after a disconnect");
    }

    // The old file is replaced whole, so none of its lines survive. DNS and MTU follow Address
    // when the record gives them.
    void startReplacesEarlierConfiguration()
    {
        FakeWindows pc;
        pc.installTools();
        pc.putKeys();
        pc.environment->putFile(kConf, "[Interface]\nPostUp = old\n");
        auto bridge = pc.bridge();
        runTask(bridge->startTunnel(record(
            R"({"interface":{"address":"10.9.0.7/32","dns":["1.1.1.1"],"mtu":1380},"peer":{"public_key":"P=","endpoint":"n.example:443"}})")));
        const QByteArray conf = pc.file(kConf).value_or("<none>");
        QVERIFY(conf.startsWith("[Interface]\nPrivateKey = OLDPRIVATE=\nAddress = 10.9.0.7/32\nDNS = 1.1.1.1\nMTU = 1380\n\n"));
        QVERIFY(!conf.contains("PostUp"));
    }

    // Windows refusing a command for lack of rights: the same command again, elevated.
    void elevatedRetry_data()
    {
        // A refusal is recognized by exit 5 or 740, or by access-denied, elevation or
        // administrator text in any case, on either stream, in English or Chinese. Other failures
        // are not retried.
        QTest::addColumn<ProcessResult>("direct");
        QTest::addColumn<bool>("retried");
        QTest::newRow("access denied (5)") << exited(5) << true;
        QTest::newRow("elevation required (740)") << exited(740) << true;
        QTest::newRow("access is denied text") << exited(1, {}, "Error: Access is denied.\r\n") << true;
        QTest::newRow("access denied in capitals") << exited(1, "ACCESS DENIED") << true;
        QTest::newRow("refusal in Chinese") << exited(1, "拒绝访问。") << true;
        QTest::newRow("elevation text") << exited(1, {}, "The requested operation requires elevation.") << true;
        QTest::newRow("administrator text") << exited(1, "Please run as Administrator") << true;
        QTest::newRow("success") << exited(0) << false;
        QTest::newRow("other failure") << exited(1, {}, "Tunnel already installed and running") << false;
    }
    void elevatedRetry()
    {
        QFETCH(ProcessResult, direct);
        QFETCH(bool, retried);
        FakeWindows pc;
        pc.installTools();
        pc.putKeys();
        pc.wireguard = [&](const QStringList &arguments) {
            return arguments.first() == QStringLiteral("/installtunnelservice") ? direct : exited(0);
        };
        auto bridge = pc.bridge();

        const std::exception_ptr failure = failureOf(bridge->startTunnel(record(kMinimalRecord)));

        if (retried) {
            // The retry repeats the same wireguard.exe arguments, each one single-quoted, inside
            // the elevated script.
            QCOMPARE(pc.powershellScripts(),
                     QStringList{elevatedScript(kInstalledWireGuard,
                                                QStringLiteral("'/installtunnelservice','C:\\Users\\Ann\\AppData\\Local\\Tavrin\\wg\\Tavrin.conf'"))});
            QCOMPARE(pc.callsTo(QStringLiteral("powershell.exe")).first().arguments.mid(0, 4),
                     (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"), QStringLiteral("-Command")}));
            QVERIFY(!failure);
        } else {
            QVERIFY(pc.powershellScripts().isEmpty());
            // Without a retry the start fails only when the direct install failed, and then with
            // kDenied.
            QCOMPARE(bool(failure), direct.exitCode != 0);
            if (failure)
                QCOMPARE(failureMessage(failure), kDenied);
        }
    }

    // The direct install always answers exit 5, so every row goes through the elevated retry.
    // These rows cover what that retry can return.
    void elevatedInstallOutcome_data()
    {
        QTest::addColumn<ProcessResult>("elevated");
        QTest::addColumn<QString>("expectedError");
        QTest::newRow("installed") << exited(0) << QString();
        QTest::newRow("prompt refused (1223)") << exited(1223) << kAnswerYes;
        QTest::newRow("canceled on standard error") << exited(1, {}, "The operation was canceled by the user.") << kAnswerYes;
        QTest::newRow("cancelled on standard output") << exited(1, "Cancelled") << kAnswerYes;
        QTest::newRow("cancelled in Chinese") << exited(1, "已取消") << kAnswerYes;
        QTest::newRow("elevated command failed") << exited(2) << kDenied;
        // A PowerShell that cannot start is not mapped to a friendly text; its start error is
        // passed through WireGuard::friendly as it is.
        QTest::newRow("PowerShell missing") << ScriptedProcessRunner::notStarted()
                                            << QStringLiteral("ProcessStartError: powershell.exe: not started");
    }
    void elevatedInstallOutcome()
    {
        QFETCH(ProcessResult, elevated);
        QFETCH(QString, expectedError);
        FakeWindows pc;
        pc.installTools();
        pc.putKeys();
        pc.wireguard = [](const QStringList &arguments) {
            return arguments.first() == QStringLiteral("/installtunnelservice") ? exited(5, {}, "Access is denied.") : exited(1);
        };
        pc.powershell = [&](const QString &script) {
            return script.contains(QStringLiteral("/installtunnelservice")) ? elevated : exited(0);
        };
        auto bridge = pc.bridge();

        const std::exception_ptr failure = failureOf(bridge->startTunnel(record(kMinimalRecord)));

        if (expectedError.isEmpty()) {
            QVERIFY(!failure);
            QCOMPARE(bridge->phase(), QStringLiteral("connected"));
            return;
        }
        QVERIFY(failure);
        // Every failed start sends connecting, then error with its text, then disconnected. It
        // also removes the tunnel service again and leaves polling off.
        QCOMPARE(pc.phaseEvents,
                 (QList<QVariantMap>{{{QStringLiteral("phase"), QStringLiteral("connecting")}},
                                     {{QStringLiteral("phase"), QStringLiteral("error")}, {QStringLiteral("error"), expectedError}},
                                     {{QStringLiteral("phase"), QStringLiteral("disconnected")}}}));
        QCOMPARE(WireGuard::friendly(failure), expectedError);
        QCOMPARE(pc.wireguardArguments().last(), (QStringList{QStringLiteral("/uninstalltunnelservice"), QStringLiteral("Tavrin")}));
        QVERIFY(!bridge->isPolling());
        QCOMPARE(bridge->phase(), QStringLiteral("disconnected"));
    }

    void earlierTunnelRemovalIsIgnored_data()
    {
        QTest::addColumn<ProcessResult>("uninstall");
        QTest::addColumn<ProcessResult>("elevatedUninstall");
        // A plain failure ("not found") is not retried. Refusals (5, 740) go to an elevated
        // removal, and that removal's refusal or failure is ignored as well.
        QTest::newRow("not installed") << exited(1, {}, "not found") << exited(0);
        QTest::newRow("removal refused at the prompt") << exited(5) << exited(1223);
        QTest::newRow("removal failed elevated") << exited(740) << exited(1);
    }
    void earlierTunnelRemovalIsIgnored()
    {
        QFETCH(ProcessResult, uninstall);
        QFETCH(ProcessResult, elevatedUninstall);
        FakeWindows pc;
        pc.installTools();
        pc.putKeys();
        pc.wireguard = [&](const QStringList &arguments) {
            return arguments.first() == QStringLiteral("/uninstalltunnelservice") ? uninstall : exited(0);
        };
        pc.powershell = [&](const QString &) { return elevatedUninstall; };
        auto bridge = pc.bridge();
        runTask(bridge->startTunnel(record(kMinimalRecord)));
        QCOMPARE(pc.wireguardArguments().last().first(), QStringLiteral("/installtunnelservice"));
        QCOMPARE(bridge->phase(), QStringLiteral("connected"));
    }

    void invalidNodeParameters()
    {
        FakeWindows pc;
        pc.installTools();
        pc.putKeys();
        auto bridge = pc.bridge();
        // An endpoint of blanks only counts as missing.
        const QByteArray noEndpoint =
            R"({"interface":{"address":"10.8.0.2/32"},"peer":{"public_key":"PEERKEY=","endpoint":"  "}})";

        QCOMPARE(failureMessage(failureOf(bridge->startTunnel(record(noEndpoint)))), kInvalid);

        QVERIFY2(!pc.file(kConf), "no configuration file is written");
        // The earlier tunnel is removed before the parameters are checked, but nothing is
        // installed and no configuration is written.
        QCOMPARE(pc.wireguardArguments(),
                 (QList<QStringList>{{QStringLiteral("/uninstalltunnelservice"), QStringLiteral("Tavrin")}}));
        QCOMPARE(pc.phaseEvents,
                 (QList<QVariantMap>{{{QStringLiteral("phase"), QStringLiteral("connecting")}},
                                     {{QStringLiteral("phase"), QStringLiteral("error")}, {QStringLiteral("error"), kInvalid}},
                                     {{QStringLiteral("phase"), QStringLiteral("disconnected")}}}));
    }

    // A value bound for the configuration file with a control character in it: refused before
    // anything is looked up, run or written.
    void controlCharacterRefusal_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("line break in mtu")
            << QByteArray(R"({"interface":{"address":"10.8.0.2/32","mtu":"1420\nPostUp = calc.exe"},"peer":{"public_key":"K=","endpoint":"e:1"}})");
        QTest::newRow("line break in endpoint")
            << QByteArray(R"({"interface":{"address":"10.8.0.2/32"},"peer":{"public_key":"K=","endpoint":"e:1\r\n[Peer]"}})");
        QTest::newRow("line break in a dns item")
            << QByteArray(R"({"interface":{"address":"10.8.0.2/32","dns":["1.1.1.1\nPreUp = x"]},"peer":{"public_key":"K=","endpoint":"e:1"}})");
        QTest::newRow("control character in keepalive")
            << QByteArray(R"({"interface":{"address":"10.8.0.2/32"},"peer":{"public_key":"K=","endpoint":"e:1","persistent_keepalive":"25\u000b"}})");
    }
    void controlCharacterRefusal()
    {
        QFETCH(QByteArray, json);
        FakeWindows pc;
        auto bridge = pc.bridge();

        // Unlike a blank endpoint, this refusal comes before any process runs and before
        // "connecting" is sent.
        QCOMPARE(failureMessage(failureOf(bridge->startTunnel(record(json)))), kInvalid);

        // On failure, the message lists the programs that were run.
        QVERIFY2(pc.runner->calls().isEmpty(), qPrintable(pc.runner->programs().join(QLatin1Char(' '))));
        // Walks the whole temporary folder, hidden files and subfolders included, so any file
        // written anywhere fails the test.
        QDirIterator files(pc.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), "no file is written");
        QCOMPARE(pc.phaseEvents,
                 (QList<QVariantMap>{{{QStringLiteral("phase"), QStringLiteral("error")}, {QStringLiteral("error"), kInvalid}},
                                     {{QStringLiteral("phase"), QStringLiteral("disconnected")}}}));
        QVERIFY(!bridge->isPolling());
    }

    void stopNeverFails_data()
    {
        QTest::addColumn<bool>("tools");
        QTest::addColumn<ProcessResult>("uninstall");
        QTest::addColumn<ProcessResult>("elevated");
        QTest::addColumn<int>("expectedUninstalls");
        // Without tools, nothing is run at all. A wireguard.exe that cannot start still counts as
        // one call, because the runner records every request.
        QTest::newRow("no tools anywhere") << false << exited(0) << exited(0) << 0;
        QTest::newRow("removed") << true << exited(0) << exited(0) << 1;
        QTest::newRow("nothing to remove") << true << exited(1) << exited(0) << 1;
        QTest::newRow("removal refused at the prompt") << true << exited(5) << exited(1223) << 1;
        QTest::newRow("wireguard.exe cannot start") << true << ScriptedProcessRunner::notStarted() << exited(0) << 1;
    }
    void stopNeverFails()
    {
        QFETCH(bool, tools);
        QFETCH(ProcessResult, uninstall);
        QFETCH(ProcessResult, elevated);
        QFETCH(int, expectedUninstalls);
        FakeWindows pc;
        if (tools)
            pc.installTools();
        pc.wireguard = [&](const QStringList &) { return uninstall; };
        pc.powershell = [&](const QString &) { return elevated; };
        auto bridge = pc.bridge();

        runTask(bridge->stopTunnel());

        QCOMPARE(pc.callsTo(QStringLiteral("wireguard.exe")).size(), expectedUninstalls);
        // Stopping always ends with exactly one "disconnected" event, whatever the removal did.
        QCOMPARE(pc.phaseEvents, (QList<QVariantMap>{{{QStringLiteral("phase"), QStringLiteral("disconnected")}}}));
        QVERIFY2(!bridge->provisionAttempted(), "stopping never installs");
    }

    // --- Status ---

    void status_data()
    {
        // The phase is the bridge's own ("disconnected", since nothing was started). Handshake,
        // byte counts and handshakeOk are added only when a dump is read; a failed read or a
        // missing wg.exe adds nothing.
        QTest::addColumn<bool>("tools");
        QTest::addColumn<ProcessResult>("show");
        QTest::addColumn<QVariantMap>("expected");
        const QString phase = QStringLiteral("phase");
        QTest::newRow("no wg.exe") << false << exited(0, peerDump(5, 5)) << QVariantMap{{phase, QStringLiteral("disconnected")}};
        QTest::newRow("tunnel not up") << true << exited(1, {}, "Unable to access interface: The system cannot find the file specified.")
                                       << QVariantMap{{phase, QStringLiteral("disconnected")}};
        QTest::newRow("interface only") << true << exited(0, kInterfaceLine)
                                        << QVariantMap{{phase, QStringLiteral("disconnected")}, {QStringLiteral("handshakeOk"), false}};
        QTest::newRow("handshake")
            << true << exited(0, peerDump(1717171717, 148, 300))
            << QVariantMap{{phase, QStringLiteral("disconnected")}, {QStringLiteral("handshakeOk"), true},
                           {QStringLiteral("lastHandshakeEpochSec"), qint64(1717171717)}, {QStringLiteral("rxBytes"), qint64(148)},
                           {QStringLiteral("txBytes"), qint64(300)}};
    }
    void status()
    {
        QFETCH(bool, tools);
        QFETCH(ProcessResult, show);
        QFETCH(QVariantMap, expected);
        FakeWindows pc;
        if (tools)
            pc.installTools();
        pc.show = [&]() { return show; };
        auto bridge = pc.bridge();
        QCOMPARE(runTask(bridge->getStatus()), expected);
        // The dump is read with `show <tunnel name> dump`.
        if (tools)
            QCOMPARE(pc.callsTo(QStringLiteral("wg.exe")).last().arguments,
                     (QStringList{QStringLiteral("show"), QStringLiteral("Tavrin"), QStringLiteral("dump")}));
    }

    void statusWhileConnectingShowsHandshakeAsConnected()
    {
        FakeWindows pc;
        // wg.exe is there, wireguard.exe is not, and the installer fails: the bridge stays in
        // "connecting" with its progress text.
        pc.environment->putFile(kInstalledWg, {}, true);
        pc.environment->putFile(kProgramFolder + QStringLiteral("\\wireguard-amd64.msi"), "msi");
        pc.powershell = [](const QString &) { return exited(1603); };
        pc.show = []() { return exited(0, peerDump(1717171717, 1)); };
        auto bridge = pc.bridge();
        // wireguard.exe is missing and the installer fails with 1603, so prepare fails.
        QVERIFY(failureOf(bridge->prepare()));
        QCOMPARE(bridge->phase(), QStringLiteral("connecting"));

        // A handshake in the dump is reported as "connected" in the returned map, along with the
        // kPreparing text. The bridge's own phase is not changed by this.
        const QVariantMap status = runTask(bridge->getStatus());

        QCOMPARE(status.value(QStringLiteral("phase")), QVariant(QStringLiteral("connected")));
        QCOMPARE(status.value(QStringLiteral("error")), QVariant(kPreparing));
        QCOMPARE(bridge->phase(), QStringLiteral("connecting"));
    }

    void pollPublishesStatus()
    {
        FakeWindows pc;
        pc.installTools();
        pc.putKeys();
        pc.show = []() { return exited(0, peerDump(1717171717, 10)); };
        auto bridge = pc.bridge();
        // The spy sees every statusEvent, poll records included, unlike phaseEvents.
        QSignalSpy events(bridge.get(), &VpnBridge::statusEvent);
        runTask(bridge->startTunnel(record(kMinimalRecord)));
        const auto polled = [&events]() {
            for (const QList<QVariant> &event : events) {
                if (event.first().toMap().contains(QStringLiteral("lastHandshakeEpochSec")))
                    return true;
            }
            return false;
        };
        // Polls run on a timer, so this waits up to five seconds while the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(polled(), 5000);
        runTask(bridge->stopTunnel());
        QVERIFY(!bridge->isPolling());
    }

    // A tick whose read ends after the stop would publish the stopped tunnel's state after
    // "disconnected"; the last event must stay "disconnected".
    void pollTickEndingAfterStopPublishesNothing()
    {
        FakeWindows pc;
        pc.installTools();
        pc.putKeys();
        pc.show = []() { return exited(0, peerDump(1717171717, 10)); };
        auto held = std::make_shared<HeldShowRunner>(pc.runner);
        // The bridge runs its processes through the holding runner, which forwards to FakeWindows.
        // Its reads can therefore be frozen while still answered the usual way.
        WindowsWireGuardBridge bridge(held, pc.environment);
        QSignalSpy events(&bridge, &VpnBridge::statusEvent);
        runTask(bridge.startTunnel(record(kMinimalRecord)));
        // Waits until a poll tick is parked inside its read, so the stop below happens in the
        // middle of that tick.
        QTRY_VERIFY_WITH_TIMEOUT(held->heldShows >= 1, 5000);

        runTask(bridge.stopTunnel());
        const qsizetype eventsAtStop = events.size();
        held->open();
        // Releases the held reads and waits until all of them have returned; processEvents then
        // delivers anything they queued.
        QTRY_COMPARE_WITH_TIMEOUT(held->answeredShows, held->heldShows, 5000);
        QCoreApplication::processEvents();

        QCOMPARE(events.size(), eventsAtStop);
        QCOMPARE(events.last().first().toMap(), (QVariantMap{{QStringLiteral("phase"), QStringLiteral("disconnected")}}));
    }

    // --- The handshake wait ---

    void waitForHandshake_data()
    {
        QTest::addColumn<QList<ProcessResult>>("dumps");
        QTest::addColumn<int>("readsToSuccess");
        // A non-zero handshake succeeds at once. Otherwise success needs received bytes higher
        // than on the previous read, and a failed read sets no baseline. In the 148, 148, 3, 149
        // row, the first 148 is only a baseline, 148 again and the drop to 3 do not count, and 149
        // does. Sent bytes never count.
        QTest::newRow("handshake at once") << QList<ProcessResult>{exited(0, peerDump(1717171717, 0))} << 1;
        QTest::newRow("handshake on the second read")
            << QList<ProcessResult>{exited(0, peerDump(0, 0)), exited(0, peerDump(1717171717, 0))} << 2;
        QTest::newRow("received bytes 0 then 148")
            << QList<ProcessResult>{exited(0, peerDump(0, 0)), exited(0, peerDump(0, 148))} << 2;
        QTest::newRow("tunnel not up, then bytes 0 then 148")
            << QList<ProcessResult>{exited(1), exited(0, peerDump(0, 0)), exited(0, peerDump(0, 148))} << 3;
        QTest::newRow("bytes only count when rising")
            << QList<ProcessResult>{exited(0, peerDump(0, 148)), exited(0, peerDump(0, 148)), exited(0, peerDump(0, 3)),
                                    exited(0, peerDump(0, 149))}
            << 4;
        QTest::newRow("sent bytes do not count")
            << QList<ProcessResult>{exited(0, peerDump(0, 0, 0)), exited(0, peerDump(0, 0, 500)), exited(0, peerDump(0, 1, 500))} << 3;
    }
    void waitForHandshake()
    {
        QFETCH(QList<ProcessResult>, dumps);
        QFETCH(int, readsToSuccess);
        FakeWindows pc;
        pc.installTools();
        int reads = 0;
        // Reads past the end of the list repeat its last reply.
        pc.show = [&]() { return dumps.at(std::min<int>(reads++, int(dumps.size()) - 1)); };
        auto bridge = pc.bridge();

        runTask(bridge->waitForHandshake(15s));

        QCOMPARE(reads, readsToSuccess);
        QCOMPARE(bridge->phase(), QStringLiteral("connected"));
        // Success sends a single "connected" event; no "connecting" comes before it.
        QCOMPARE(pc.phaseEvents, (QList<QVariantMap>{{{QStringLiteral("phase"), QStringLiteral("connected")}}}));
    }

    void waitTimesOut_data()
    {
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("tools");
        // A zero limit still makes exactly one read before timing out. Without wg.exe nothing is
        // read, and the wait still ends with handshake_timeout.
        QTest::newRow("zero limit still reads once") << 0 << true;
        QTest::newRow("short limit") << 600 << true;
        QTest::newRow("no wg.exe at all") << 300 << false;
    }
    void waitTimesOut()
    {
        QFETCH(int, limitMs);
        QFETCH(bool, tools);
        FakeWindows pc;
        if (tools)
            pc.installTools();
        pc.show = []() { return exited(0, peerDump(0, 0)); };
        auto bridge = pc.bridge();

        const std::exception_ptr failure = failureOf(bridge->waitForHandshake(std::chrono::milliseconds(limitMs)));

        QCOMPARE(timeoutMessage(failure), QStringLiteral("handshake_timeout"));
        if (tools)
            QVERIFY(pc.showCalls() >= 1);
        if (limitMs == 0)
            QCOMPARE(pc.showCalls(), 1);
        QCOMPARE(bridge->phase(), QStringLiteral("disconnected"));
        // A timed-out wait sends no phase event and leaves the phase at "disconnected".
        QVERIFY(pc.phaseEvents.isEmpty());
    }

    // The connection's overall limit may give up on a wait and stop the tunnel; that wait must
    // not later mark the stopped (or a newer) tunnel as connected.
    void waitEndsWhenTheTunnelStops()
    {
        FakeWindows pc;
        pc.installTools();
        pc.putKeys();
        bool stopped = false;
        pc.show = [&]() { return stopped ? exited(0, peerDump(1717171717, 5)) : exited(0, peerDump(0, 0)); };
        auto bridge = pc.bridge();
        runTask(bridge->startTunnel(record(kMinimalRecord)));

        // The wait is created but not awaited yet. After the stop every dump reports a handshake,
        // so a wait that kept reading would succeed. It must instead end with handshake_timeout
        // and leave "disconnected" as the last event.
        auto wait = bridge->waitForHandshake(60s);
        stopped = true;
        runTask(bridge->stopTunnel());

        const std::exception_ptr failure = failureOf(std::move(wait));
        QVERIFY(failure);
        QCOMPARE(failureMessage(failure), QStringLiteral("handshake_timeout"));
        QCOMPARE(bridge->phase(), QStringLiteral("disconnected"));
        QCOMPARE(pc.phaseEvents.last(), (QVariantMap{{QStringLiteral("phase"), QStringLiteral("disconnected")}}));
    }
};

// Creates a QCoreApplication, so the timers, signals and coroutine resumptions used by polling and
// waiting can run.
QTEST_GUILESS_MAIN(TestWindowsWireGuardBridge)
#include "tst_windows_wireguard_bridge.moc"
