/*
 * Turns a phase value into its enumerator name through Qt's meta-enum data.
 */
#include "vpn/vpn_phase.h"

#include <QMetaEnum>

namespace VpnPhases {

QString vpnPhaseName(VpnPhase phase)
{
    return QString::fromLatin1(QMetaEnum::fromType<VpnPhase>().valueToKey(static_cast<int>(phase)));
}

} // namespace VpnPhases
