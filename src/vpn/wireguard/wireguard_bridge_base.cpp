/*
 * Carries a WireGuard tunnel through prepare, start, status and stop, leaving the platform's steps
 * to pure virtual methods. A start checks the record's values, readies the programs and the key
 * pair, reports "connecting", starts the one-second poll and brings the tunnel up. A failure
 * reports "error" and runs a stop before the failure is raised again. Each status record starts
 * from the stored phase and error and adds what the tunnel's state gives. m_tunnel is raised by
 * every start and stop, so a handshake wait or poll tick begun for an earlier tunnel gives up or
 * stays silent.
 */
#include "vpn/wireguard/wireguard_bridge_base.h"

#include "core/timeout_error.h"
#include "platform/process_runner.h"
#include "platform/system_environment.h"
#include "vpn/bridge_error.h"
#include "vpn/wireguard/bridge_texts.h"
#include "vpn/wireguard/friendly.h"
#include "vpn/wireguard/program_request.h"
#include "vpn/wireguard/tunnel_config.h"
#include "vpn/wireguard/tunnel_dump.h"
#include "vpn/wireguard/tunnel_value_check.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The pause between status reads in the handshake wait.
constexpr auto kHandshakeStep = 250ms;
constexpr auto kPollInterval = 1s;
// A status read inside the handshake wait may take the time left, but never less than this:
// the wait always reads at least one real status, even with a limit of zero.
constexpr std::chrono::milliseconds kShortestRead = 1s;

// The reason text of the TimeoutError that a handshake wait throws, whichever way it ends
// unfinished.
const QString kHandshakeTimeout = QStringLiteral("handshake_timeout");

} // namespace

const QString WireGuardBridgeBase::kTunnelName = QStringLiteral("Tavrin");

WireGuardBridgeBase::WireGuardBridgeBase(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<SystemEnvironment> environment,
                                         QChar separator, FileAccess access, QObject *parent)
    : VpnBridge(parent), m_runner(std::move(runner)), m_environment(std::move(environment)), m_separator(separator),
      m_access(access)
{
}

// --- Keys and the configuration file ---

QString WireGuardBridgeBase::confPath() const
{
    return wgDir() + m_separator + kTunnelName + QStringLiteral(".conf");
}

KeyPairFiles WireGuardBridgeBase::keyPairFiles() const
{
    return KeyPairFiles(*m_environment, wgDir(), m_separator, m_access);
}

QCoro::Task<void> WireGuardBridgeBase::ensureKeyPair()
{
    // The key files hold on to the environment across the program runs.
    const auto runner = m_runner;
    const auto environment = m_environment;
    // The folder is created before the files are checked so that generate() has a place to write.
    if (!environment->makeFolders(wgDir(), m_access))
        throw BridgeError(BridgeTexts::kDataFolderUnavailable);
    KeyPairFiles keys = keyPairFiles();
    // A complete pair is kept as it is. keyTool() is called only when a new pair must be made.
    if (keys.isComplete())
        co_return;
    const QString wg = co_await keyTool();
    co_await keys.generate(*runner, wg);
}

QString WireGuardBridgeBase::buildConf(const QJsonObject &wireguard) const
{
    const TunnelConfig config = TunnelConfig::fromRecord(wireguard);
    if (!config.isComplete())
        throw BridgeError(BridgeTexts::kInvalidNodeConfig);
    const QString privateKey = keyPairFiles().privateKey();
    if (privateKey.isEmpty())
        throw BridgeError(BridgeTexts::kKeyNotReady);
    return config.text(privateKey);
}

QString WireGuardBridgeBase::writeConf(const QString &conf)
{
    const QString path = confPath();
    if (!m_environment->makeFolders(wgDir(), m_access) || !m_environment->writeFile(path, conf.toUtf8(), m_access))
        throw BridgeError(BridgeTexts::kDataFolderUnavailable);
    return path;
}

// --- The operations ---

QCoro::Task<bool> WireGuardBridgeBase::prepare()
{
    // Programs are readied before keys. A failure in either step propagates and leaves the phase
    // untouched.
    co_await makeToolsReady();
    co_await ensureKeyPair();
    setPhase(QStringLiteral("disconnected"));
    co_return true;
}

QCoro::Task<QString> WireGuardBridgeBase::getPublicKey()
{
    co_await makeToolsReady();
    co_await ensureKeyPair();
    // The key is read back from the file after ensureKeyPair, so the key returned is the one on
    // disk.
    const QString publicKey = keyPairFiles().publicKey();
    if (publicKey.isEmpty())
        throw BridgeError(BridgeTexts::kKeyNotReady);
    co_return publicKey;
}

QCoro::Task<void> WireGuardBridgeBase::startTunnel(QJsonObject wireguard)
{
    // This runs first so that an unsafe record never reaches a program or a file.
    refuseUnsafeValues(wireguard);
    co_await makeToolsReady();
    co_await ensureKeyPair();

    setPhase(QStringLiteral("connecting"));
    emitStatus();
    // The counter is raised before polling starts, so waits and ticks of an earlier tunnel stop
    // counting before the new tunnel's poll begins.
    beginNewTunnel();
    startPolling();

    std::exception_ptr failure;
    try {
        const QString conf = buildConf(wireguard);
        // Only exit code 0 counts as up. Any other code is reported with the permission text.
        const int exitCode = co_await bringUp(conf);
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
        // The stop emits its own "disconnected" event after the error event, and it clears the
        // error text. Any failure from the stop is dropped, so the caller sees the original
        // failure.
        co_await stopTunnel();
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

QCoro::Task<void> WireGuardBridgeBase::stopTunnel()
{
    stopPolling();
    // The counter is raised so that a running wait and any poll ticks still in flight for this
    // tunnel end without publishing.
    beginNewTunnel();
    try {
        co_await takeDown();
    } catch (...) {
        // A removal that fails or is refused still ends in "disconnected".
    }
    // setPhase without an error also clears the earlier error text.
    setPhase(QStringLiteral("disconnected"));
    emitStatus();
}

// --- Status ---

void WireGuardBridgeBase::setPhase(QString phase, std::optional<QString> error)
{
    m_phase = std::move(phase);
    m_error = std::move(error);
}

void WireGuardBridgeBase::emitStatus()
{
    QVariantMap status{{QStringLiteral("phase"), m_phase}};
    if (m_error)
        status.insert(QStringLiteral("error"), *m_error);
    Q_EMIT statusEvent(status);
}

void WireGuardBridgeBase::refuseUnsafeValues(const QJsonObject &wireguard)
{
    try {
        WireGuard::checkTunnelValues(wireguard);
    } catch (const BridgeError &refusal) {
        // Two events go out, error then disconnected, so listeners see the refusal and the bridge
        // still ends disconnected. The bare throw keeps the BridgeError type.
        setPhase(QStringLiteral("error"), refusal.message());
        emitStatus();
        setPhase(QStringLiteral("disconnected"));
        emitStatus();
        throw;
    }
}

QCoro::Task<std::optional<QVariantMap>> WireGuardBridgeBase::readDump(std::shared_ptr<ProcessRunner> runner, QString wg,
                                                                       std::optional<std::chrono::milliseconds> timeLimit)
{
    ProcessRequest show = WireGuard::programRequest(wg, QStringList{QStringLiteral("show"), kTunnelName, QStringLiteral("dump")});
    show.timeLimit = timeLimit;
    const ProcessResult result = co_await runner->run(show);
    // A failed or refused run gives nullopt, which a status read treats as no readable state.
    if (!result.succeeded())
        co_return std::nullopt;
    co_return WireGuard::parseDump(QString::fromUtf8(result.standardOutput));
}

QCoro::Task<QVariantMap> WireGuardBridgeBase::getStatus()
{
    return statusWithin(std::nullopt);
}

QCoro::Task<QVariantMap> WireGuardBridgeBase::statusWithin(std::optional<std::chrono::milliseconds> timeLimit)
{
    QVariantMap status{{QStringLiteral("phase"), m_phase}};
    if (m_error)
        status.insert(QStringLiteral("error"), *m_error);
    std::optional<QVariantMap> state;
    try {
        state = co_await readTunnelState(timeLimit);
    } catch (...) {
        // A state that cannot be read leaves the base record: a status read never fails.
    }
    if (!state)
        co_return status;
    // Keys from the state overwrite base keys of the same name.
    for (auto it = state->cbegin(); it != state->cend(); ++it)
        status.insert(it.key(), it.value());
    // Only the reported phase is changed here; m_phase is set by waitForHandshake.
    if (status.value(QStringLiteral("phase")) == QStringLiteral("connecting")
        && state->value(QStringLiteral("handshakeOk")).toBool())
        status.insert(QStringLiteral("phase"), QStringLiteral("connected"));
    co_return status;
}

QCoro::Task<void> WireGuardBridgeBase::waitForHandshake(std::chrono::milliseconds limit)
{
    // The bridge may be deleted while the wait is suspended, and the QPointer becomes null when
    // that happens. The tunnel number taken here shows whether a start or stop has happened since.
    QPointer<WireGuardBridgeBase> self(this);
    const quint64 tunnel = m_tunnel;
    const auto stillWanted = [&self, tunnel]() { return self && self->m_tunnel == tunnel; };
    const QDeadlineTimer deadline(limit, Qt::PreciseTimer);
    std::optional<qint64> remembered;

    for (;;) {
        // With 300 ms left, the read is given 1 s. With 5 s left, it is given 5 s. Once the
        // deadline has passed, the limit is 1 s.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        const QVariantMap status = co_await self->statusWithin(std::max(left, kShortestRead));
        if (!stillWanted())
            throw TimeoutError(kHandshakeTimeout);
        if (WireGuard::handshakeOk(status))
            break;
        // Traffic from the node counts as a working tunnel even before a handshake time shows.
        const std::optional<qint64> received = WireGuard::wholeNumber(status.value(QStringLiteral("rxBytes")));
        // The first readable count is recorded; until a count shows, each read tries again. After
        // that, a larger count completes the wait: 100 then 100 keeps waiting, 100 then 180
        // completes.
        if (!remembered)
            remembered = received;
        else if (received && *received > *remembered)
            break;
        // The deadline is tested only after a read, so even a limit of zero gets one read before
        // the timeout.
        if (deadline.hasExpired())
            throw TimeoutError(kHandshakeTimeout);
        co_await QCoro::sleepFor(kHandshakeStep);
        // After the sleep, a stopped or replaced tunnel ends the wait before self is used again.
        if (!stillWanted())
            throw TimeoutError(kHandshakeTimeout);
    }
    // Sets the phase directly, keeping any error text, and publishes it.
    self->m_phase = QStringLiteral("connected");
    self->emitStatus();
}

void WireGuardBridgeBase::startPolling()
{
    // Stopping first means there is never more than one timer, and deleting the old timer also
    // drops its connection.
    stopPolling();
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(kPollInterval);
    connect(m_pollTimer, &QTimer::timeout, this, &WireGuardBridgeBase::pollTick);
    m_pollTimer->start();
}

void WireGuardBridgeBase::stopPolling()
{
    // Deleting a null pointer does nothing, so this may be called when no poll is running.
    delete m_pollTimer;
    m_pollTimer = nullptr;
}

void WireGuardBridgeBase::pollTick()
{
    // Ticks do not wait for each other; a tick that ends after its tunnel was stopped or
    // replaced publishes nothing.
    const quint64 tunnel = m_tunnel;
    // A stop deletes the timer, which makes isPolling() false. A result from that tunnel is
    // therefore dropped even when no new tunnel has started.
    QCoro::connect(getStatus(), this, [this, tunnel](const QVariantMap &status) {
        if (m_tunnel == tunnel && isPolling())
            Q_EMIT statusEvent(status);
    });
}
