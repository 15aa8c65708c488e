#include "vpn/linux_wireguard_bridge.h"

#include "platform/process_runner.h"
#include "platform/system_environment.h"
#include "vpn/bridge_error.h"
#include "vpn/wireguard/bridge_texts.h"
#include "vpn/wireguard/process_start_error.h"
#include "vpn/wireguard/program_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// pkexec's own exit codes: 126 when the prompt was dismissed, 127 when the rights were not
// granted (or could not be asked for).
constexpr int kPromptDismissed = 126;
constexpr int kNotAuthorized = 127;

bool isAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('/'));
}

// Received and sent bytes from `ip -j -s link show`: the interface counters, which anyone may
// read (the handshake time needs root rights).
QVariantMap countersFromLinkJson(const QByteArray &json)
{
    const QJsonArray links = QJsonDocument::fromJson(json).array();
    const QJsonObject stats = links.first().toObject().value(QStringLiteral("stats64")).toObject();
    QVariantMap counters;
    const QJsonValue rx = stats.value(QStringLiteral("rx")).toObject().value(QStringLiteral("bytes"));
    const QJsonValue tx = stats.value(QStringLiteral("tx")).toObject().value(QStringLiteral("bytes"));
    if (rx.isDouble())
        counters.insert(QStringLiteral("rxBytes"), qint64(rx.toDouble()));
    if (tx.isDouble())
        counters.insert(QStringLiteral("txBytes"), qint64(tx.toDouble()));
    return counters;
}

} // namespace

LinuxWireGuardBridge::LinuxWireGuardBridge(std::shared_ptr<ProcessRunner> runner,
                                           std::shared_ptr<SystemEnvironment> environment, QObject *parent)
    : WireGuardBridgeBase(std::move(runner), std::move(environment), QLatin1Char('/'), FileAccess::OwnerOnly, parent)
{
}

// --- Tools ---

std::optional<QString> LinuxWireGuardBridge::findTool(const QString &name) const
{
    QStringList folders;
    // Only absolute PATH entries: an empty or relative one would mean the current folder, and a
    // program found there could end up running as root.
    for (const QString &folder : environment()->variable(QStringLiteral("PATH")).value_or(QString()).split(QLatin1Char(':'))) {
        if (isAbsolute(folder))
            folders << folder;
    }
    folders << QStringLiteral("/usr/bin") << QStringLiteral("/usr/sbin");
    for (const QString &folder : folders) {
        const QString path = folder + QLatin1Char('/') + name;
        if (environment()->isExecutableFile(path))
            return path;
    }
    return std::nullopt;
}

bool LinuxWireGuardBridge::findTools()
{
    if (!m_wg)
        m_wg = findTool(QStringLiteral("wg"));
    if (!m_wgQuick)
        m_wgQuick = findTool(QStringLiteral("wg-quick"));
    if (!m_pkexec && !environment()->isPrivileged())
        m_pkexec = findTool(QStringLiteral("pkexec"));
    return m_wg && m_wgQuick;
}

void LinuxWireGuardBridge::ensureTools()
{
    if (!findTools())
        throw BridgeError(BridgeTexts::kComponentReinstall);
    if (!environment()->isPrivileged() && !m_pkexec)
        throw BridgeError(BridgeTexts::kPermissionDenied);
}

// --- Keys and the configuration file ---

QString LinuxWireGuardBridge::wgDir() const
{
    const QString dataHome = environment()->variable(QStringLiteral("XDG_DATA_HOME")).value_or(QString());
    if (isAbsolute(dataHome))
        return dataHome + QStringLiteral("/Tavrin/wg");
    const QString home = environment()->variable(QStringLiteral("HOME")).value_or(QString());
    if (isAbsolute(home))
        return home + QStringLiteral("/.local/share/Tavrin/wg");
    throw BridgeError(BridgeTexts::kDataFolderUnavailable);
}

QCoro::Task<QString> LinuxWireGuardBridge::keyTool()
{
    if (!m_wg)
        throw BridgeError(BridgeTexts::kComponentReinstall);
    // A copy: co_return moves from what it is given.
    const QString wg = *m_wg;
    co_return wg;
}

// --- Commands ---

QCoro::Task<bool> LinuxWireGuardBridge::interfacePresent()
{
    // Asked without rights, so that no prompt is shown when there is nothing to remove. When
    // `ip` cannot answer, the tunnel may be there.
    const std::optional<QString> ip = findTool(QStringLiteral("ip"));
    if (!ip)
        co_return true;
    const QStringList arguments{QStringLiteral("link"), QStringLiteral("show"), QStringLiteral("dev"), kTunnelName};
    const ProcessResult result = co_await runner()->run(WireGuard::programRequest(*ip, arguments));
    co_return !result.ran() || result.exitCode == 0;
}

QCoro::Task<int> LinuxWireGuardBridge::runWgQuick(QString command, QString conf)
{
    if (!m_wgQuick)
        throw BridgeError(BridgeTexts::kComponentReinstall);
    const bool privileged = environment()->isPrivileged();
    if (!privileged && !m_pkexec)
        throw BridgeError(BridgeTexts::kPermissionDenied);
    const ProcessRequest run = privileged ? WireGuard::programRequest(*m_wgQuick, QStringList{command, conf})
                                          : WireGuard::programRequest(*m_pkexec, QStringList{*m_wgQuick, command, conf});
    const ProcessResult result = co_await runner()->run(run);
    if (!result.ran())
        throw ProcessStartError(run.program, result.errorText);
    if (!privileged && (result.exitCode == kPromptDismissed || result.exitCode == kNotAuthorized))
        throw BridgeError(BridgeTexts::kAnswerYesInPrompt);
    co_return result.exitCode;
}

// --- Start and stop ---

QCoro::Task<void> LinuxWireGuardBridge::makeToolsReady()
{
    ensureTools();
    co_return;
}

QCoro::Task<int> LinuxWireGuardBridge::bringUp(QString conf)
{
    const QString path = confPath();
    // A tunnel left from an earlier run goes down with the file it came up from (wg-quick
    // reads the file again to undo its routes and DNS), before that file is replaced.
    const bool earlierFile = environment()->isFile(path);
    const bool stale = co_await interfacePresent();
    if (stale && earlierFile) {
        try {
            co_await runWgQuick(QStringLiteral("down"), path);
        } catch (...) {
        }
    }
    writeConf(conf);
    if (stale && !earlierFile) {
        try {
            co_await runWgQuick(QStringLiteral("down"), path);
        } catch (...) {
        }
    }
    const int exitCode = co_await runWgQuick(QStringLiteral("up"), path);
    co_return exitCode;
}

QCoro::Task<void> LinuxWireGuardBridge::takeDown()
{
    // Without the tools or the file the tunnel came up from, there is nothing to take it down
    // with.
    if (!findTools() || !environment()->isFile(confPath()))
        co_return;
    const QString path = confPath();
    const bool up = co_await interfacePresent();
    if (up)
        co_await runWgQuick(QStringLiteral("down"), path);
}

// --- Status ---

QCoro::Task<std::optional<QVariantMap>> LinuxWireGuardBridge::readTunnelState(std::optional<std::chrono::milliseconds> timeLimit)
{
    const auto runner = this->runner();
    if (environment()->isPrivileged()) {
        const std::optional<QString> wg = m_wg ? m_wg : findTool(QStringLiteral("wg"));
        if (!wg)
            co_return std::nullopt;
        const std::optional<QVariantMap> state = co_await readDump(runner, *wg, timeLimit);
        co_return state;
    }
    // Without root rights the handshake time cannot be read: the interface's counters can,
    // and received bytes rising show a working tunnel all the same.
    const std::optional<QString> ip = findTool(QStringLiteral("ip"));
    if (!ip)
        co_return std::nullopt;
    ProcessRequest link = WireGuard::programRequest(*ip, QStringList{QStringLiteral("-j"), QStringLiteral("-s"), QStringLiteral("link"),
                                                   QStringLiteral("show"), QStringLiteral("dev"), kTunnelName});
    link.timeLimit = timeLimit;
    const ProcessResult result = co_await runner->run(link);
    if (!result.succeeded())
        co_return std::nullopt;
    co_return countersFromLinkJson(result.standardOutput);
}
