#pragma once

#include "vpn/wireguard/wireguard_bridge_base.h"

#include <memory>

class ProcessRunner;
class SystemEnvironment;

// The Linux bridge over wireguard-tools: keys from `wg genkey`/`wg pubkey` in the user's data
// folder, the tunnel brought up and down with `wg-quick` from "Tavrin.conf" there, its state read
// with `wg show Tavrin dump`. A client without root rights runs wg-quick through pkexec; there
// is no installer (missing tools are reported as a component that needs reinstalling).
class LinuxWireGuardBridge : public WireGuardBridgeBase
{
    Q_OBJECT
public:
    LinuxWireGuardBridge(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<SystemEnvironment> environment,
                         QObject *parent = nullptr);

    QCoro::Task<bool> prepare() override;
    QCoro::Task<QString> getPublicKey() override;
    QCoro::Task<void> startTunnel(QJsonObject wireguard) override;
    QCoro::Task<void> stopTunnel() override;

    // The folder of the key pair and the configuration file.
    QString wgDir() const;
    QString confPath() const;

protected:
    QCoro::Task<std::optional<QVariantMap>> readTunnelState(std::optional<std::chrono::milliseconds> timeLimit) override;

private:
    std::optional<QString> findTool(const QString &name) const;
    // Finds wg and wg-quick (and pkexec without root rights), cached for the run.
    void ensureTools();
    bool findTools();
    QCoro::Task<void> ensureKeyPair();
    QString buildConf(const QJsonObject &wireguard) const;
    QCoro::Task<bool> interfacePresent();
    QCoro::Task<int> runWgQuick(QString command, QString conf);

    std::shared_ptr<ProcessRunner> m_runner;
    std::shared_ptr<SystemEnvironment> m_environment;
    std::optional<QString> m_wg;
    std::optional<QString> m_wgQuick;
    std::optional<QString> m_pkexec;
};
