#pragma once

#include "platform/file_access.h"
#include "vpn/vpn_bridge.h"
#include "vpn/wireguard/key_pair_files.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

class ProcessRunner;
class QTimer;
class SystemEnvironment;

// What both WireGuard bridges share: the bridge's own phase and error text, the status events,
// the key pair and the configuration file in the bridge's data folder, the course of a start
// and a stop, the status record, the wait for the first handshake and the once-a-second status
// poll. A platform bridge supplies its data folder, how its programs are made ready, and how a
// tunnel is brought up, taken down and read.
class WireGuardBridgeBase : public VpnBridge
{
    Q_OBJECT
public:
    static const QString kTunnelName;

    // Makes the programs ready and the key pair exist, then resets the phase to "disconnected"
    // (without an event). Answers true or fails with a bridge text.
    QCoro::Task<bool> prepare() override;
    QCoro::Task<QString> getPublicKey() override;
    // Refuses unsafe values, makes programs and keys ready (a failure there is raised as is),
    // then "connecting" with the poll running; the configuration is built and the tunnel brought
    // up. Any failure from there on: "error" with the mapped text, the tunnel removed again, the
    // failure raised.
    QCoro::Task<void> startTunnel(QJsonObject wireguard) override;
    // Stops the poll, removes the tunnel (ignoring any failure) and reports "disconnected".
    QCoro::Task<void> stopTunnel() override;
    // Phase and error text, plus the tunnel's keys when its state can be read; "connecting"
    // reads as "connected" once the dump shows a handshake. Never fails.
    QCoro::Task<QVariantMap> getStatus() override;
    // Completes on the first handshake, or on received bytes rising, whichever shows first.
    // Fails with TimeoutError("handshake_timeout") at the deadline, and also as soon as the
    // tunnel it waits for is stopped or replaced, so a wait nobody awaits any more ends by
    // itself and never marks a later tunnel as connected.
    QCoro::Task<void> waitForHandshake(std::chrono::milliseconds limit) override;

    // One of "disconnected", "connecting", "connected", "error".
    const QString &phase() const { return m_phase; }
    const std::optional<QString> &error() const { return m_error; }
    bool isPolling() const { return m_pollTimer != nullptr; }

    // The folder of the key pair and the configuration file; fails with the data-folder text
    // when the platform gives none.
    virtual QString wgDir() const = 0;
    // The configuration file, named after the tunnel, in wgDir().
    QString confPath() const;

protected:
    // `separator` joins the data folder and its file names in the platform's path form; the
    // files and the folder are created with `access`.
    WireGuardBridgeBase(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<SystemEnvironment> environment,
                        QChar separator, FileAccess access, QObject *parent);

    // Finds (or installs, where the platform can) the programs a start needs; fails with a
    // bridge text when they stay missing.
    virtual QCoro::Task<void> makeToolsReady() = 0;
    // The wg program that makes the key pair; fails with the platform's text when missing.
    virtual QCoro::Task<QString> keyTool() = 0;
    // Brings the tunnel up from the configuration text (writing the file with writeConf where
    // the platform's order wants it) and answers the exit code of the bringing up.
    virtual QCoro::Task<int> bringUp(QString conf) = 0;
    // Takes the tunnel down; failures are ignored by the caller.
    virtual QCoro::Task<void> takeDown() = 0;
    // The parsed keys of the tunnel's present state, or nullopt when it cannot be read (tool
    // missing, tunnel not up). `timeLimit` bounds the reading program when present.
    // Implementations copy what they need from the bridge before their first suspension.
    virtual QCoro::Task<std::optional<QVariantMap>> readTunnelState(std::optional<std::chrono::milliseconds> timeLimit) = 0;

    // `wg show <tunnel> dump` run with `wg`, parsed; nullopt when it does not run or fails.
    static QCoro::Task<std::optional<QVariantMap>> readDump(std::shared_ptr<ProcessRunner> runner, QString wg,
                                                           std::optional<std::chrono::milliseconds> timeLimit);

    const std::shared_ptr<ProcessRunner> &runner() const { return m_runner; }
    const std::shared_ptr<SystemEnvironment> &environment() const { return m_environment; }

    // Creates wgDir() and writes the configuration file, replacing an earlier one; answers its
    // path. Fails with the data-folder text.
    QString writeConf(const QString &conf);

    void setPhase(QString phase, std::optional<QString> error = std::nullopt);
    void clearError() { m_error.reset(); }
    // Publishes the phase (and the error text when there is one) as a status event.
    void emitStatus();

private:
    KeyPairFiles keyPairFiles() const;
    // Makes the key pair unless both files hold a key; a pair with one file missing or blank
    // is replaced as a whole.
    QCoro::Task<void> ensureKeyPair();
    // The configuration text; fails with the invalid-configuration text when the address, the
    // peer's key or its endpoint is missing, and with the key text when there is no private key.
    QString buildConf(const QJsonObject &wireguard) const;
    // Refuses a record carrying a control character in any value bound for the configuration
    // file, before anything is run or written: error, then disconnected, then the failure.
    void refuseUnsafeValues(const QJsonObject &wireguard);
    // A start or a stop: waits and poll ticks of the tunnel before it stop counting.
    void beginNewTunnel() { ++m_tunnel; }
    void startPolling();
    void stopPolling();
    QCoro::Task<QVariantMap> statusWithin(std::optional<std::chrono::milliseconds> timeLimit);
    void pollTick();

    std::shared_ptr<ProcessRunner> m_runner;
    std::shared_ptr<SystemEnvironment> m_environment;
    QChar m_separator;
    FileAccess m_access;
    QString m_phase = QStringLiteral("disconnected");
    std::optional<QString> m_error;
    QTimer *m_pollTimer = nullptr;
    quint64 m_tunnel = 0;
};
