/*
 * Finds wireguard.exe and wg.exe, first in fixed folders and then through where.exe, and caches
 * the paths it finds; when either is missing and installing is allowed, it runs an installer file
 * beside the client through PowerShell, once per run, and looks again. A tunnel command runs
 * wireguard.exe directly and runs it again through an elevated PowerShell when the exit code or
 * output shows a refusal. Bring-up writes the configuration, removes any tunnel service of the
 * same name, waits, and then installs the service from the file. Take-down only removes the
 * service and never installs anything. Tunnel state is read with wg.exe through the base's dump
 * reader.
 */
#include "vpn/windows_wireguard_bridge.h"

#include "platform/host_environment.h"
#include "platform/process_runner.h"
#include "platform/system_environment.h"
#include "platform/system_process_runner.h"
#include "vpn/bridge_error.h"
#include "vpn/powershell_script.h"
#include "vpn/wireguard/bridge_texts.h"
#include "vpn/wireguard/friendly.h"
#include "vpn/wireguard/process_start_error.h"
#include "vpn/wireguard/program_request.h"
#include "vpn/wireguard/text_match.h"

#include <QCoroTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QString kWireGuardExe = QStringLiteral("wireguard.exe");
const QString kWgExe = QStringLiteral("wg.exe");
const QString kUninstall = QStringLiteral("/uninstalltunnelservice");
const QString kInstall = QStringLiteral("/installtunnelservice");
// Exit codes read as a refusal for lack of rights or as a cancelled prompt, checked on direct
// runs, elevated runs and installer runs.
constexpr int kAccessDenied = 5;
constexpr int kElevationRequired = 740;
constexpr int kCancelledByUser = 1223;

// Standard error followed by standard output, in lower case: what refusals are judged by.
QString loweredOutput(const ProcessResult &result)
{
    // Both streams are searched because a refusal may be written to either; lower case lets
    // containsAny match its fixed phrases.
    return (QString::fromUtf8(result.standardError) + QString::fromUtf8(result.standardOutput)).toLower();
}

bool reportsCancel(const QString &loweredText)
{
    // Used only for the elevated and installer runs, where a refused prompt may show as text
    // rather than only as an exit code.
    return WireGuard::containsAny(loweredText, {"canceled", "cancelled", "取消"});
}

// -NoProfile keeps profile scripts out and Bypass lets the script run under a strict execution
// policy. Only a process that never started throws; a non-zero exit is returned for the caller to
// judge.
QCoro::Task<ProcessResult> runPowerShell(std::shared_ptr<ProcessRunner> runner, QString script)
{
    const QString program = QStringLiteral("powershell.exe");
    const QStringList arguments{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"),
                                QStringLiteral("Bypass"), QStringLiteral("-Command"), script};
    ProcessResult result = co_await runner->run(WireGuard::programRequest(program, arguments));
    if (!result.ran())
        throw ProcessStartError(program, result.errorText);
    co_return result;
}

} // namespace

WindowsWireGuardBridge::WindowsWireGuardBridge(std::shared_ptr<ProcessRunner> runner,
                                               std::shared_ptr<SystemEnvironment> environment, QObject *parent)
    : WireGuardBridgeBase(std::move(runner), std::move(environment), QLatin1Char('\\'), FileAccess::Default, parent)
{
}

// --- Finding and installing the programs ---

QStringList WindowsWireGuardBridge::candidatePaths(const QString &name) const
{
    // The list order is the search order: the client's wireguard subfolder, the client folder,
    // then the two standard install folders. A bundled copy therefore wins over an installed one.
    const QString folder = environment()->executableFolder();
    return {
        folder + QStringLiteral("\\wireguard\\") + name,
        folder + QStringLiteral("\\") + name,
        QStringLiteral("C:\\Program Files\\WireGuard\\") + name,
        QStringLiteral("C:\\Program Files (x86)\\WireGuard\\") + name,
    };
}

QStringList WindowsWireGuardBridge::installerPaths() const
{
    // Only the client folder and its wireguard subfolder are searched, the .msi before the .exe in
    // each; tryProvisionTools takes the first file that exists.
    const QString folder = environment()->executableFolder();
    return {
        folder + QStringLiteral("\\wireguard\\wireguard-amd64.msi"),
        folder + QStringLiteral("\\wireguard\\wireguard-installer.exe"),
        folder + QStringLiteral("\\wireguard-amd64.msi"),
        folder + QStringLiteral("\\wireguard-installer.exe"),
    };
}

QCoro::Task<std::optional<QString>> WindowsWireGuardBridge::which(QString name)
{
    const auto runner = this->runner();
    const auto environment = this->environment();
    const QStringList arguments{name};
    const ProcessResult result = co_await runner->run(WireGuard::programRequest(QStringLiteral("where.exe"), arguments));
    std::optional<QString> found;
    // Any unsuccessful run gives absent rather than an error; a listed path counts only when the
    // environment view sees it as a file.
    if (result.succeeded()) {
        const QStringList lines = QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n'));
        // trimmed() also strips the carriage return left when Windows output is split on line
        // feeds only.
        const auto first = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) { return !line.trimmed().isEmpty(); });
        if (first != lines.cend() && environment->isFile(first->trimmed()))
            found = first->trimmed();
    }
    co_return found;
}

std::optional<QString> WindowsWireGuardBridge::firstCandidate(const QString &name) const
{
    for (const QString &path : candidatePaths(name)) {
        if (environment()->isFile(path))
            return path;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> WindowsWireGuardBridge::resolveTool(QString name)
{
    // The fixed folders come first, so where.exe runs only when no candidate file exists.
    const std::optional<QString> candidate = firstCandidate(name);
    if (candidate)
        co_return candidate;
    const std::optional<QString> found = co_await which(name);
    co_return found;
}

QCoro::Task<std::optional<QString>> WindowsWireGuardBridge::resolveWireGuardExe()
{
    // Neither resolver caches; ensureTools and tryProvisionTools store what they return.
    return resolveTool(kWireGuardExe);
}

QCoro::Task<std::optional<QString>> WindowsWireGuardBridge::resolveWgExe()
{
    return resolveTool(kWgExe);
}

// Only missing paths are resolved, so a cached path is never checked again.
QCoro::Task<void> WindowsWireGuardBridge::ensureTools(bool provision)
{
    if (!m_wireguardExe) {
        const std::optional<QString> found = co_await resolveWireGuardExe();
        m_wireguardExe = found;
    }
    if (!m_wgExe) {
        const std::optional<QString> found = co_await resolveWgExe();
        m_wgExe = found;
    }
    // Without provision, a missing program is not an error here; takeDown relies on this.
    if ((m_wireguardExe && m_wgExe) || !provision)
        co_return;
    const bool installed = co_await tryProvisionTools();
    if (installed) {
        const std::optional<QString> wireguard = co_await resolveWireGuardExe();
        const std::optional<QString> wg = co_await resolveWgExe();
        m_wireguardExe = wireguard;
        m_wgExe = wg;
    }
    // Reached when the installer was skipped (already tried or no file found) and when it ran but
    // did not yield both programs.
    if (!m_wireguardExe || !m_wgExe)
        throw BridgeError(BridgeTexts::kPermissionDenied);
}

QCoro::Task<bool> WindowsWireGuardBridge::tryProvisionTools()
{
    // The installer is offered once per run: a refused prompt is not shown again until the
    // client is started anew.
    if (m_provisionAttempted)
        co_return false;
    // Set before the installer search, so a run that has no installer file never searches again
    // either.
    m_provisionAttempted = true;

    std::optional<QString> installer;
    for (const QString &path : installerPaths()) {
        if (environment()->isFile(path)) {
            installer = path;
            break;
        }
    }
    if (!installer)
        co_return false;

    // Listeners see the preparing status before the installer prompt appears.
    setPhase(QStringLiteral("connecting"), BridgeTexts::kComponentPreparing);
    emitStatus();

    std::exception_ptr failure;
    try {
        co_await runElevatedInstaller(*installer);
        co_await QCoro::sleepFor(2s);
        // Both paths are cleared so that neither keeps a value from before the install.
        m_wireguardExe.reset();
        m_wgExe.reset();
        const std::optional<QString> wireguard = co_await resolveWireGuardExe();
        const std::optional<QString> wg = co_await resolveWgExe();
        m_wireguardExe = wireguard;
        m_wgExe = wg;
        // Success is judged by finding both programs, not by the installer's exit code.
        if (m_wireguardExe && m_wgExe) {
            clearError();
            co_return true;
        }
        co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a failure whose friendly text contains this phrase reaches the caller; any other
    // failure counts as not installed.
    if (WireGuard::friendly(failure).contains(QStringLiteral("未获得系统权限")))
        std::rethrow_exception(failure);
    co_return false;
}

QCoro::Task<int> WindowsWireGuardBridge::runElevatedInstaller(QString path)
{
    // The .msi test ignores case, so SETUP.MSI also gets the msi script; every other file gets the
    // exe script.
    const QString script = path.endsWith(QStringLiteral(".msi"), Qt::CaseInsensitive)
        ? PowerShellScript::msiInstall(path)
        : PowerShellScript::exeInstall(path);
    const ProcessResult result = co_await runPowerShell(runner(), script);
    // A cancelled prompt, shown by the exit code or the output, becomes the permission-denied
    // error; any other exit code is returned unchanged.
    if (result.exitCode == kCancelledByUser || reportsCancel(loweredOutput(result)))
        throw BridgeError(BridgeTexts::kPermissionDenied);
    co_return result.exitCode;
}

// --- Keys and the configuration file ---

QString WindowsWireGuardBridge::wgDir() const
{
    const QString localAppData = environment()->variable(QStringLiteral("LOCALAPPDATA")).value_or(QString());
    // An unset LOCALAPPDATA and an empty one are treated alike and throw, so no path is built from
    // an empty base.
    if (localAppData.isEmpty())
        throw BridgeError(BridgeTexts::kDataFolderUnavailable);
    return localAppData + QStringLiteral("\\Tavrin\\wg");
}

QCoro::Task<QString> WindowsWireGuardBridge::keyTool()
{
    // A wg.exe found here is not cached, and a missing one throws rather than starting an install.
    const std::optional<QString> wg = co_await currentWgExe();
    if (!wg)
        throw BridgeError(BridgeTexts::kComponentPreparing);
    co_return *wg;
}

// --- Commands of wireguard.exe ---

QCoro::Task<int> WindowsWireGuardBridge::runWireGuard(QStringList arguments)
{
    // Needs ensureTools to have found wireguard.exe beforehand; this method never looks for the
    // path itself.
    if (!m_wireguardExe)
        throw BridgeError(BridgeTexts::kComponentPreparing);
    const QString program = *m_wireguardExe;
    const auto runner = this->runner();

    const ProcessResult direct = co_await runner->run(WireGuard::programRequest(program, arguments));
    if (!direct.ran())
        throw ProcessStartError(program, direct.errorText);
    const QString text = loweredOutput(direct);
    // For example, exit 740 or output containing "access is denied" leads to the elevated rerun.
    const bool refused = direct.exitCode == kAccessDenied || direct.exitCode == kElevationRequired
        || WireGuard::containsAny(text, {"access is denied", "access denied", "拒绝访问", "elevation", "administrator"});
    // Any other exit code, failures included, goes back to the caller as it is.
    if (!refused)
        co_return direct.exitCode;

    const ProcessResult elevated = co_await runPowerShell(runner, PowerShellScript::elevatedRun(program, arguments));
    // Exit 0 is checked first, so cancel text in the output of a successful elevated run is
    // ignored.
    if (elevated.exitCode == 0)
        co_return 0;
    // A cancelled prompt becomes a request to answer yes in the prompt, not a plain exit code.
    if (reportsCancel(loweredOutput(elevated)) || elevated.exitCode == kCancelledByUser)
        throw BridgeError(BridgeTexts::kAnswerYesInPrompt);
    co_return elevated.exitCode;
}

// --- Start and stop ---

QCoro::Task<void> WindowsWireGuardBridge::makeToolsReady()
{
    // The only path in this file that allows installing.
    return ensureTools(true);
}

QCoro::Task<int> WindowsWireGuardBridge::bringUp(QString conf)
{
    // The file is written before any command runs, and the service is installed from that file's
    // path.
    const QString path = writeConf(conf);
    // A tunnel of the same name may be left from an earlier run; whether it was there, or
    // could be removed, is not known and does not matter here.
    const QStringList uninstall{kUninstall, kTunnelName};
    try {
        // Every failure here is swallowed, including a missing wireguard.exe or a refused
        // elevation; the install below throws again if the program is still missing.
        co_await runWireGuard(uninstall);
    } catch (...) {
    }
    co_await QCoro::sleepFor(400ms);
    const QStringList install{kInstall, path};
    // Unlike the removal, failures here propagate; a non-zero exit code is returned to the base.
    const int exitCode = co_await runWireGuard(install);
    co_return exitCode;
}

QCoro::Task<void> WindowsWireGuardBridge::takeDown()
{
    // Never installs; without wireguard.exe there is nothing to remove the tunnel with.
    co_await ensureTools(false);
    // Absent means the program was found neither in the folders nor by where.exe; nothing is
    // removed and no error is raised.
    if (!m_wireguardExe)
        co_return;
    const QStringList uninstall{kUninstall, kTunnelName};
    // Failures propagate here, including a cancelled elevation prompt.
    co_await runWireGuard(uninstall);
}

// --- Status ---

QCoro::Task<std::optional<QString>> WindowsWireGuardBridge::currentWgExe()
{
    // A copy: co_return moves from what it is given.
    const std::optional<QString> cached = m_wgExe;
    if (cached)
        co_return cached;
    const std::optional<QString> found = co_await resolveWgExe();
    co_return found;
}

QCoro::Task<std::optional<QVariantMap>> WindowsWireGuardBridge::readTunnelState(std::optional<std::chrono::milliseconds> timeLimit)
{
    const auto runner = this->runner();
    const std::optional<QString> wg = co_await currentWgExe();
    // Without wg.exe there is no state to read, and the result is absent rather than an error.
    if (!wg)
        co_return std::nullopt;
    const std::optional<QVariantMap> state = co_await readDump(runner, *wg, timeLimit);
    co_return state;
}

std::unique_ptr<WindowsWireGuardBridge> createWindowsWireGuardBridge()
{
    // Each bridge gets its own runner and environment, both backed by the real system.
    return std::make_unique<WindowsWireGuardBridge>(std::make_shared<SystemProcessRunner>(), std::make_shared<HostEnvironment>());
}
