/*
 * Builds changed copies of the view state and renders them as one-line text for test messages.
 */
#include "vpn/vpn_view_state.h"

VpnViewState VpnViewState::copyWith(const Changes &changes) const
{
    VpnViewState next = *this;
    if (changes.phase)
        next.m_phase = *changes.phase;
    if (changes.nodeId)
        next.m_nodeId = changes.nodeId;
    if (changes.nodeName)
        next.m_nodeName = changes.nodeName;
    // Set unconditionally: a phase-only change out of error also drops the error text.
    next.m_error = changes.error;
    if (changes.awaitingHandshake)
        next.m_awaitingHandshake = *changes.awaitingHandshake;
    return next;
}

QString VpnViewState::toString() const
{
    const auto optional = [](const std::optional<QString> &v) {
        // An absent value prints as a dash and a present one in quotes, so an empty text shows as
        // "".
        return v ? QLatin1Char('"') + *v + QLatin1Char('"') : QStringLiteral("-");
    };
    return QStringLiteral("%1 node=%2 name=%3 error=%4%5")
        .arg(vpnPhaseName(m_phase), optional(m_nodeId), optional(m_nodeName), optional(m_error),
             m_awaitingHandshake ? QStringLiteral(" awaitingHandshake") : QString());
}
