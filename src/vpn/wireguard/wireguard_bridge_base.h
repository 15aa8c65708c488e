#pragma once

#include "vpn/vpn_bridge.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

class QTimer;

// What both WireGuard bridges share: the bridge's own phase and error text, the status events,
// the status record, the wait for the first handshake and the once-a-second status poll. A
// platform bridge supplies how the tunnel's state is read and the start and stop themselves.
class WireGuardBridgeBase : public VpnBridge
{
    Q_OBJECT
public:
    static const QString kTunnelName;

    // One of "disconnected", "connecting", "connected", "error".
    const QString &phase() const { return m_phase; }
    const std::optional<QString> &error() const { return m_error; }
    bool isPolling() const { return m_pollTimer != nullptr; }

    // Phase and error text, plus the tunnel's keys when its state can be read; "connecting"
    // reads as "connected" once the dump shows a handshake. Never fails.
    QCoro::Task<QVariantMap> getStatus() override;
    // Completes on the first handshake, or on received bytes rising, whichever shows first.
    // Fails with TimeoutError("handshake_timeout") at the deadline, and also as soon as the
    // tunnel it waits for is stopped or replaced, so a wait nobody awaits any more ends by
    // itself and never marks a later tunnel as connected.
    QCoro::Task<void> waitForHandshake(std::chrono::milliseconds limit) override;

protected:
    explicit WireGuardBridgeBase(QObject *parent = nullptr);

    // The parsed keys of the tunnel's present state, or nullopt when it cannot be read (tool
    // missing, tunnel not up). `timeLimit` bounds the reading program when present.
    // Implementations copy what they need from the bridge before their first suspension.
    virtual QCoro::Task<std::optional<QVariantMap>> readTunnelState(std::optional<std::chrono::milliseconds> timeLimit) = 0;

    void setPhase(QString phase, std::optional<QString> error = std::nullopt);
    void clearError() { m_error.reset(); }
    // Publishes the phase (and the error text when there is one) as a status event.
    void emitStatus();
    // A start or a stop: waits and poll ticks of the tunnel before it stop counting.
    void beginNewTunnel() { ++m_tunnel; }
    void startPolling();
    void stopPolling();

    // Refuses a record carrying a control character in any value bound for the configuration
    // file, before anything is run or written: error, then disconnected, then the failure.
    void refuseUnsafeValues(const QJsonObject &wireguard);

private:
    QCoro::Task<QVariantMap> statusWithin(std::optional<std::chrono::milliseconds> timeLimit);
    void pollTick();

    QString m_phase = QStringLiteral("disconnected");
    std::optional<QString> m_error;
    QTimer *m_pollTimer = nullptr;
    quint64 m_tunnel = 0;
};
