#pragma once

#include "vpn/wireguard/wireguard_bridge_base.h"

#include <memory>

class ProcessRunner;
class SystemEnvironment;

// The Windows bridge: drives wireguard.exe (tunnel service install and removal) and wg.exe
// (keys, tunnel state) of WireGuard for Windows, installing WireGuard from an installer file
// beside the client when the programs are missing, and repeating a command through the
// elevation prompt when Windows refuses it for lack of rights. Every outside program goes
// through the process runner and every file through the environment view.
class WindowsWireGuardBridge : public WireGuardBridgeBase
{
    Q_OBJECT
public:
    WindowsWireGuardBridge(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<SystemEnvironment> environment,
                           QObject *parent = nullptr);

    // LOCALAPPDATA, then "\Tavrin\wg".
    QString wgDir() const override;

    // Found program paths, cached for the run.
    const std::optional<QString> &wireguardExe() const { return m_wireguardExe; }
    const std::optional<QString> &wgExe() const { return m_wgExe; }
    // Set by the run's first (and only) installer attempt.
    bool provisionAttempted() const { return m_provisionAttempted; }

protected:
    QCoro::Task<void> makeToolsReady() override;
    QCoro::Task<QString> keyTool() override;
    QCoro::Task<int> bringUp(QString conf) override;
    QCoro::Task<void> takeDown() override;
    QCoro::Task<std::optional<QVariantMap>> readTunnelState(std::optional<std::chrono::milliseconds> timeLimit) override;

private:
    QStringList candidatePaths(const QString &name) const;
    QStringList installerPaths() const;
    QCoro::Task<std::optional<QString>> which(QString name);
    std::optional<QString> firstCandidate(const QString &name) const;
    QCoro::Task<std::optional<QString>> resolveTool(QString name);
    QCoro::Task<std::optional<QString>> resolveWireGuardExe();
    QCoro::Task<std::optional<QString>> resolveWgExe();
    // wg.exe as cached, else resolved afresh (without caching).
    QCoro::Task<std::optional<QString>> currentWgExe();
    QCoro::Task<void> ensureTools(bool provision);
    QCoro::Task<bool> tryProvisionTools();
    QCoro::Task<int> runElevatedInstaller(QString path);
    QCoro::Task<int> runWireGuard(QStringList arguments);

    std::optional<QString> m_wireguardExe;
    std::optional<QString> m_wgExe;
    bool m_provisionAttempted = false;
};

// The bridge of a Windows PC: real programs, the real environment.
std::unique_ptr<WindowsWireGuardBridge> createWindowsWireGuardBridge();
