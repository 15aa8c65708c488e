#pragma once

#include <QObject>
#include <QString>

// The connection phase. A Qt namespace so that QML can read the values by name.
namespace VpnPhases {
Q_NAMESPACE

enum class VpnPhase {
    disconnected,   // no tunnel; the initial phase and the phase after a disconnect
    preparing,      // node chosen, platform tunnel being prepared, key being obtained
    connecting,     // device being registered, tunnel being started, first handshake awaited
    connected,      // first handshake seen; the heartbeat runs
    disconnecting,  // a disconnect is removing the tunnel
    error,          // the last connect failed and the tunnel was removed
};
Q_ENUM_NS(VpnPhase)

// The value's name as written above ("connected"), for logs of tests and for QML.
QString vpnPhaseName(VpnPhase phase);

} // namespace VpnPhases

using VpnPhases::VpnPhase;
