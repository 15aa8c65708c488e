#include "vpn/linux_wireguard_bridge.h"

#include "platform/process_runner.h"
#include "platform/system_environment.h"
#include "vpn/bridge_error.h"
#include "vpn/wireguard/bridge_texts.h"
#include "vpn/wireguard/friendly.h"
#include "vpn/wireguard/key_pair_files.h"
#include "vpn/wireguard/process_start_error.h"
#include "vpn/wireguard/tunnel_config.h"
#include "vpn/wireguard/tunnel_dump.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// pkexec's own exit codes: 126 when the prompt was dismissed, 127 when the rights were not
// granted (or could not be asked for).
constexpr int kPromptDismissed = 126;
constexpr int kNotAuthorized = 127;

ProcessRequest request(const QString &program, const QStringList &arguments)
{
    ProcessRequest request;
    request.program = program;
    request.arguments = arguments;
    return request;
}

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
    : WireGuardBridgeBase(parent), m_runner(std::move(runner)), m_environment(std::move(environment))
{
}

// --- Tools ---

std::optional<QString> LinuxWireGuardBridge::findTool(const QString &name) const
{
    QStringList folders;
    // Only absolute PATH entries: an empty or relative one would mean the current folder, and a
    // program found there could end up running as root.
    for (const QString &folder : m_environment->variable(QStringLiteral("PATH")).value_or(QString()).split(QLatin1Char(':'))) {
        if (isAbsolute(folder))
            folders << folder;
    }
    folders << QStringLiteral("/usr/bin") << QStringLiteral("/usr/sbin");
    for (const QString &folder : folders) {
        const QString path = folder + QLatin1Char('/') + name;
        if (m_environment->isExecutableFile(path))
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
    if (!m_pkexec && !m_environment->isPrivileged())
        m_pkexec = findTool(QStringLiteral("pkexec"));
    return m_wg && m_wgQuick;
}

void LinuxWireGuardBridge::ensureTools()
{
    if (!findTools())
        throw BridgeError(BridgeTexts::kComponentReinstall);
    if (!m_environment->isPrivileged() && !m_pkexec)
        throw BridgeError(BridgeTexts::kPermissionDenied);
}

// --- Keys and the configuration file ---

QString LinuxWireGuardBridge::wgDir() const
{
    const QString dataHome = m_environment->variable(QStringLiteral("XDG_DATA_HOME")).value_or(QString());
    if (isAbsolute(dataHome))
        return dataHome + QStringLiteral("/Tavrin/wg");
    const QString home = m_environment->variable(QStringLiteral("HOME")).value_or(QString());
    if (isAbsolute(home))
        return home + QStringLiteral("/.local/share/Tavrin/wg");
    throw BridgeError(BridgeTexts::kDataFolderUnavailable);
}

QString LinuxWireGuardBridge::confPath() const
{
    return wgDir() + QLatin1Char('/') + kTunnelName + QStringLiteral(".conf");
}

QCoro::Task<void> LinuxWireGuardBridge::ensureKeyPair()
{
    const QString folder = wgDir();
    if (!m_environment->makeFolders(folder, FileAccess::OwnerOnly))
        throw BridgeError(BridgeTexts::kDataFolderUnavailable);
    KeyPairFiles keys(*m_environment, folder, QLatin1Char('/'), FileAccess::OwnerOnly);
    if (keys.isComplete())
        co_return;
    if (!m_wg)
        throw BridgeError(BridgeTexts::kComponentReinstall);
    co_await keys.generate(*m_runner, *m_wg);
}

QString LinuxWireGuardBridge::buildConf(const QJsonObject &wireguard) const
{
    const TunnelConfig config = TunnelConfig::fromRecord(wireguard);
    if (!config.isComplete())
        throw BridgeError(BridgeTexts::kInvalidNodeConfig);
    const QString privateKey = KeyPairFiles(*m_environment, wgDir(), QLatin1Char('/'), FileAccess::OwnerOnly).privateKey();
    if (privateKey.isEmpty())
        throw BridgeError(BridgeTexts::kKeyNotReady);
    return config.text(privateKey);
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
    const ProcessResult result = co_await m_runner->run(request(*ip, arguments));
    co_return !result.ran() || result.exitCode == 0;
}

QCoro::Task<int> LinuxWireGuardBridge::runWgQuick(QString command, QString conf)
{
    if (!m_wgQuick)
        throw BridgeError(BridgeTexts::kComponentReinstall);
    const bool privileged = m_environment->isPrivileged();
    if (!privileged && !m_pkexec)
        throw BridgeError(BridgeTexts::kPermissionDenied);
    const ProcessRequest run = privileged ? request(*m_wgQuick, QStringList{command, conf})
                                          : request(*m_pkexec, QStringList{*m_wgQuick, command, conf});
    const ProcessResult result = co_await m_runner->run(run);
    if (!result.ran())
        throw ProcessStartError(run.program, result.errorText);
    if (!privileged && (result.exitCode == kPromptDismissed || result.exitCode == kNotAuthorized))
        throw BridgeError(BridgeTexts::kAnswerYesInPrompt);
    co_return result.exitCode;
}

// --- The operations ---

QCoro::Task<bool> LinuxWireGuardBridge::prepare()
{
    ensureTools();
    co_await ensureKeyPair();
    setPhase(QStringLiteral("disconnected"));
    co_return true;
}

QCoro::Task<QString> LinuxWireGuardBridge::getPublicKey()
{
    ensureTools();
    co_await ensureKeyPair();
    const QString publicKey = KeyPairFiles(*m_environment, wgDir(), QLatin1Char('/'), FileAccess::OwnerOnly).publicKey();
    if (publicKey.isEmpty())
        throw BridgeError(BridgeTexts::kKeyNotReady);
    co_return publicKey;
}

QCoro::Task<void> LinuxWireGuardBridge::startTunnel(QJsonObject wireguard)
{
    refuseUnsafeValues(wireguard);
    ensureTools();
    co_await ensureKeyPair();

    setPhase(QStringLiteral("connecting"));
    emitStatus();
    beginNewTunnel();
    startPolling();

    std::exception_ptr failure;
    try {
        const QString conf = buildConf(wireguard);
        const QString path = confPath();
        // A tunnel left from an earlier run goes down with the file it came up from (wg-quick
        // reads the file again to undo its routes and DNS), before that file is replaced.
        const bool earlierFile = m_environment->isFile(path);
        const bool stale = co_await interfacePresent();
        if (stale && earlierFile) {
            try {
                co_await runWgQuick(QStringLiteral("down"), path);
            } catch (...) {
            }
        }
        if (!m_environment->makeFolders(wgDir(), FileAccess::OwnerOnly)
            || !m_environment->writeFile(path, conf.toUtf8(), FileAccess::OwnerOnly))
            throw BridgeError(BridgeTexts::kDataFolderUnavailable);
        if (stale && !earlierFile) {
            try {
                co_await runWgQuick(QStringLiteral("down"), path);
            } catch (...) {
            }
        }
        const int exitCode = co_await runWgQuick(QStringLiteral("up"), path);
        if (exitCode == 0) {
            setPhase(QStringLiteral("connected"));
            emitStatus();
            co_return;
        }
        throw BridgeError(BridgeTexts::kPermissionDenied);
    } catch (...) {
        failure = std::current_exception();
    }
    setPhase(QStringLiteral("error"), WireGuard::friendly(failure));
    emitStatus();
    try {
        co_await stopTunnel();
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

QCoro::Task<void> LinuxWireGuardBridge::stopTunnel()
{
    stopPolling();
    beginNewTunnel();
    std::optional<QString> path;
    try {
        if (findTools() && m_environment->isFile(confPath()))
            path = confPath();
    } catch (...) {
    }
    bool up = false;
    if (path)
        up = co_await interfacePresent();
    if (up) {
        try {
            co_await runWgQuick(QStringLiteral("down"), *path);
        } catch (...) {
        }
    }
    setPhase(QStringLiteral("disconnected"));
    emitStatus();
}

// --- Status ---

QCoro::Task<std::optional<QVariantMap>> LinuxWireGuardBridge::readTunnelState(std::optional<std::chrono::milliseconds> timeLimit)
{
    const auto runner = m_runner;
    if (m_environment->isPrivileged()) {
        const std::optional<QString> wg = m_wg ? m_wg : findTool(QStringLiteral("wg"));
        if (!wg)
            co_return std::nullopt;
        ProcessRequest show = request(*wg, QStringList{QStringLiteral("show"), kTunnelName, QStringLiteral("dump")});
        show.timeLimit = timeLimit;
        const ProcessResult result = co_await runner->run(show);
        if (!result.succeeded())
            co_return std::nullopt;
        co_return WireGuard::parseDump(QString::fromUtf8(result.standardOutput));
    }
    // Without root rights the handshake time cannot be read: the interface's counters can,
    // and received bytes rising show a working tunnel all the same.
    const std::optional<QString> ip = findTool(QStringLiteral("ip"));
    if (!ip)
        co_return std::nullopt;
    ProcessRequest link = request(*ip, QStringList{QStringLiteral("-j"), QStringLiteral("-s"), QStringLiteral("link"),
                                                   QStringLiteral("show"), QStringLiteral("dev"), kTunnelName});
    link.timeLimit = timeLimit;
    const ProcessResult result = co_await runner->run(link);
    if (!result.succeeded())
        co_return std::nullopt;
    co_return countersFromLinkJson(result.standardOutput);
}
