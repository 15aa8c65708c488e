/*
 * Picks the tunnel bridge at compile time: the Windows factory on Windows, otherwise a Linux
 * bridge running real processes against the host environment.
 */
#include "vpn/vpn_bridge.h"

#include "platform/host_environment.h"
#include "platform/system_process_runner.h"

#ifdef Q_OS_WIN
#include "vpn/windows_wireguard_bridge.h"
#else
#include "vpn/linux_wireguard_bridge.h"
#endif

std::unique_ptr<VpnBridge> createPlatformBridge()
{
#ifdef Q_OS_WIN
    return createWindowsWireGuardBridge();
#else
    return std::make_unique<LinuxWireGuardBridge>(std::make_shared<SystemProcessRunner>(), std::make_shared<HostEnvironment>());
#endif
}
