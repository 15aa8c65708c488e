#include "vpn/wireguard/wireguard_bridge_base.h"

#include "core/timeout_error.h"
#include "vpn/bridge_error.h"
#include "vpn/wireguard/tunnel_dump.h"
#include "vpn/wireguard/tunnel_value_check.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr auto kHandshakeStep = 250ms;
constexpr auto kPollInterval = 1s;
// A status read inside the handshake wait may take the time left, but never less than this:
// the wait always reads at least one real status, even with a limit of zero.
constexpr std::chrono::milliseconds kShortestRead = 1s;

const QString kHandshakeTimeout = QStringLiteral("handshake_timeout");

} // namespace

const QString WireGuardBridgeBase::kTunnelName = QStringLiteral("Tavrin");

WireGuardBridgeBase::WireGuardBridgeBase(QObject *parent) : VpnBridge(parent) {}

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
        setPhase(QStringLiteral("error"), refusal.message());
        emitStatus();
        setPhase(QStringLiteral("disconnected"));
        emitStatus();
        throw;
    }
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
    for (auto it = state->cbegin(); it != state->cend(); ++it)
        status.insert(it.key(), it.value());
    if (status.value(QStringLiteral("phase")) == QStringLiteral("connecting")
        && state->value(QStringLiteral("handshakeOk")).toBool())
        status.insert(QStringLiteral("phase"), QStringLiteral("connected"));
    co_return status;
}

QCoro::Task<void> WireGuardBridgeBase::waitForHandshake(std::chrono::milliseconds limit)
{
    QPointer<WireGuardBridgeBase> self(this);
    const quint64 tunnel = m_tunnel;
    const auto stillWanted = [&self, tunnel]() { return self && self->m_tunnel == tunnel; };
    const QDeadlineTimer deadline(limit, Qt::PreciseTimer);
    std::optional<qint64> remembered;

    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        const QVariantMap status = co_await self->statusWithin(std::max(left, kShortestRead));
        if (!stillWanted())
            throw TimeoutError(kHandshakeTimeout);
        if (WireGuard::handshakeOk(status))
            break;
        // Traffic from the node counts as a working tunnel even before a handshake time shows.
        const std::optional<qint64> received = WireGuard::wholeNumber(status.value(QStringLiteral("rxBytes")));
        if (!remembered)
            remembered = received;
        else if (received && *received > *remembered)
            break;
        if (deadline.hasExpired())
            throw TimeoutError(kHandshakeTimeout);
        co_await QCoro::sleepFor(kHandshakeStep);
        if (!stillWanted())
            throw TimeoutError(kHandshakeTimeout);
    }
    self->m_phase = QStringLiteral("connected");
    self->emitStatus();
}

void WireGuardBridgeBase::startPolling()
{
    stopPolling();
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(kPollInterval);
    connect(m_pollTimer, &QTimer::timeout, this, &WireGuardBridgeBase::pollTick);
    m_pollTimer->start();
}

void WireGuardBridgeBase::stopPolling()
{
    delete m_pollTimer;
    m_pollTimer = nullptr;
}

void WireGuardBridgeBase::pollTick()
{
    // Ticks do not wait for each other; a tick that ends after its tunnel was stopped or
    // replaced publishes nothing.
    const quint64 tunnel = m_tunnel;
    QCoro::connect(getStatus(), this, [this, tunnel](const QVariantMap &status) {
        if (m_tunnel == tunnel && isPolling())
            Q_EMIT statusEvent(status);
    });
}
