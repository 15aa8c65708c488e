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

    // XDG_DATA_HOME (else HOME and ".local/share"), then "/Tavrin/wg".
    QString wgDir() const override;

protected:
    QCoro::Task<void> makeToolsReady() override;
    QCoro::Task<QString> keyTool() override;
    QCoro::Task<int> bringUp(QString conf) override;
    QCoro::Task<void> takeDown() override;
    QCoro::Task<std::optional<QVariantMap>> readTunnelState(std::optional<std::chrono::milliseconds> timeLimit) override;

private:
    std::optional<QString> findTool(const QString &name) const;
    // Finds wg and wg-quick (and pkexec without root rights), cached for the run.
    void ensureTools();
    bool findTools();
    QCoro::Task<bool> interfacePresent();
    QCoro::Task<int> runWgQuick(QString command, QString conf);

    std::optional<QString> m_wg;
    std::optional<QString> m_wgQuick;
    std::optional<QString> m_pkexec;
};
