#pragma once

#include "vpn/vpn_phase.h"

#include <QString>
#include <optional>

// The immutable record of the connection that the screens show.
class VpnViewState
{
public:
    // The arguments of copyWith, all optional (designated initialisers keep call sites named).
    struct Changes
    {
        std::optional<VpnPhase> phase = std::nullopt;
        std::optional<QString> nodeId = std::nullopt;
        std::optional<QString> nodeName = std::nullopt;
        std::optional<QString> error = std::nullopt;
        std::optional<bool> awaitingHandshake = std::nullopt;
    };

    // The initial constant: disconnected, no node, no error, not awaiting a handshake.
    VpnViewState() = default;

    VpnPhase phase() const { return m_phase; }
    const std::optional<QString> &nodeId() const { return m_nodeId; }
    const std::optional<QString> &nodeName() const { return m_nodeName; }
    const std::optional<QString> &error() const { return m_error; }
    bool awaitingHandshake() const { return m_awaitingHandshake; }

    // An omitted phase, node or handshake flag keeps the current value, so a copy can never clear
    // a node; the error is exactly the argument, so every copy made without one clears it.
    VpnViewState copyWith(const Changes &changes) const;

    bool operator==(const VpnViewState &) const = default;

    // A one-line description for test failure messages.
    QString toString() const;

private:
    VpnPhase m_phase = VpnPhase::disconnected;
    std::optional<QString> m_nodeId;
    std::optional<QString> m_nodeName;
    std::optional<QString> m_error;
    bool m_awaitingHandshake = false;
};
