#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QVariantMap>
#include <chrono>
#include <memory>

// The platform tunnel bridge the connection state machine drives. Every operation is
// asynchronous; failures are raised as exceptions (the bridge's own BridgeError, TimeoutError).
class VpnBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~VpnBridge() override = default;

    // True when the tunnel tools are present (installed if needed) and the device key pair
    // exists; false when the user must grant a permission first.
    virtual QCoro::Task<bool> prepare() = 0;
    // The device's WireGuard public key (base64), stable across runs.
    virtual QCoro::Task<QString> getPublicKey() = 0;
    // Installs and starts the tunnel from the service's `wireguard` record. On failure the
    // tunnel has already been removed again.
    virtual QCoro::Task<void> startTunnel(QJsonObject wireguard) = 0;
    // Completes when the tunnel shows traffic from the node; TimeoutError("handshake_timeout")
    // when the limit passes first.
    virtual QCoro::Task<void> waitForHandshake(std::chrono::milliseconds limit) = 0;
    virtual QCoro::Task<void> stopTunnel() = 0;
    // The tunnel's present status record (phase, error, handshakeOk, lastHandshakeEpochSec,
    // rxBytes, txBytes); never fails.
    virtual QCoro::Task<QVariantMap> getStatus() = 0;

Q_SIGNALS:
    // Phase changes and each poll's status.
    void statusEvent(const QVariantMap &status);
};

// The bridge of the platform the client runs on.
std::unique_ptr<VpnBridge> createPlatformBridge();
