#pragma once

#include "vpn/vpn_bridge.h"
#include "vpn/vpn_phase.h"
#include "vpn/vpn_view_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

class ApiClient;
class AppLocalizations;
class LocaleController;
class PreferenceStore;

// The connection state machine and the owner of the node list. One press of the connect button
// becomes: choose a node, prepare the bridge, get the public key and the device identifier,
// register the device for the node, start the tunnel, wait for the first handshake, keep a
// heartbeat going. Every failure on that road ends in phase `error` with a text, after the tunnel
// has been removed again.
//
// Each connect is an attempt with its own number. The connect limit ends the wait, not the steps
// still running: a step of an attempt that has failed, timed out or been cancelled by a disconnect
// never changes the state, and a tunnel such a step brings up late is removed again.
//
// Listeners are told through changed() after each change.
class VpnController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(VpnPhases::VpnPhase phase READ phase NOTIFY changed)
    // Empty when absent.
    Q_PROPERTY(QString nodeId READ nodeIdText NOTIFY changed)
    Q_PROPERTY(QString nodeName READ nodeNameText NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool awaitingHandshake READ awaitingHandshake NOTIFY changed)
    Q_PROPERTY(QVariantList nodes READ nodeList NOTIFY changed)
    // Empty for the automatic choice.
    Q_PROPERTY(QString selectedNodeId READ selectedNodeIdText NOTIFY changed)
    // Invalid while not connected.
    Q_PROPERTY(QDateTime connectedAt READ connectedAtValue NOTIFY changed)
    Q_PROPERTY(bool loadingNodes READ loadingNodes NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kConnectTimeout{18000};
    static constexpr std::chrono::milliseconds kHandshakeTimeout{15000};
    static constexpr std::chrono::milliseconds kHeartbeatPeriod{30000};

    // The bridge is owned from here on; the others must outlive the controller.
    VpnController(ApiClient &api, LocaleController &localeController, PreferenceStore &preferences,
                  std::unique_ptr<VpnBridge> bridge, QObject *parent = nullptr);
    ~VpnController() override;

    const VpnViewState &state() const { return m_state; }
    const QList<QJsonObject> &nodes() const { return m_nodes; }
    const std::optional<QString> &selectedNodeId() const { return m_selectedNodeId; }
    const std::optional<QDateTime> &connectedAt() const { return m_connectedAt; }
    bool loadingNodes() const { return m_loadingRequests > 0; }
    bool heartbeatRunning() const { return m_heartbeat != nullptr; }
    VpnBridge &bridge() const { return *m_bridge; }

    // Never fails: every outcome is reported through the state.
    QCoro::Task<void> connect();
    // Never fails.
    QCoro::Task<void> disconnect();
    // Replaces the node list. Fails with the service's error, or MalformedReplyError when `items`
    // is not a list or an element is not an object whose `id` is a text (and whose `name` and
    // `country`, when present, are texts); the old list then stays.
    QCoro::Task<void> refreshNodes();
    // Absent returns to automatic choice.
    void selectNode(const std::optional<QString> &id);
    // The node the controller shows as the current choice, or absent.
    std::optional<QJsonObject> selectedNode() const;
    QMap<QString, QList<QJsonObject>> nodesByCountry() const;
    // Selects the best node of the country, or the automatic choice when no node has it. Throws
    // MalformedReplyError, changing nothing, when a node of that country has a malformed score.
    void selectCountry(const QString &code);
    // Stops the heartbeat and releases the listeners; the tunnel is left as it is.
    void dispose();

    // Shorter limits for tests; production keeps the defaults above.
    struct Limits
    {
        std::chrono::milliseconds connect = kConnectTimeout;
        std::chrono::milliseconds handshake = kHandshakeTimeout;
        std::chrono::milliseconds heartbeat = kHeartbeatPeriod;
    };
    void setLimits(const Limits &limits) { m_limits = limits; }

    // Property readers for QML.
    VpnPhase phase() const { return m_state.phase(); }
    QString nodeIdText() const { return m_state.nodeId().value_or(QString()); }
    QString nodeNameText() const { return m_state.nodeName().value_or(QString()); }
    QString errorText() const { return m_state.error().value_or(QString()); }
    bool awaitingHandshake() const { return m_state.awaitingHandshake(); }
    QVariantList nodeList() const { return m_nodeVariants; }
    QString selectedNodeIdText() const { return m_selectedNodeId.value_or(QString()); }
    QDateTime connectedAtValue() const { return m_connectedAt.value_or(QDateTime()); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> connectPipeline(quint64 attempt, QString nodeId);
    QCoro::Task<QString> deviceUid();
    void startHeartbeat(const QString &deviceUid, const QString &nodeId);
    void stopHeartbeat();
    // Ends the heartbeat and the connected time and removes the tunnel; a failed removal is
    // ignored.
    QCoro::Task<void> dropTunnel();
    QCoro::Task<void> failOpen(std::exception_ptr error);
    QCoro::Task<void> startTunnelOf(quint64 attempt, QJsonObject wireguard);
    QString friendlyError(const std::exception_ptr &error) const;
    std::unique_ptr<AppLocalizations> l10n() const;

    bool isLive(quint64 attempt) const { return attempt != 0 && attempt == m_liveAttempt; }
    void setState(const VpnViewState &state);

    ApiClient &m_api;
    LocaleController &m_localeController;
    PreferenceStore &m_preferences;
    std::unique_ptr<VpnBridge> m_bridge;
    Limits m_limits;

    VpnViewState m_state;
    QList<QJsonObject> m_nodes;
    QVariantList m_nodeVariants;
    std::optional<QString> m_selectedNodeId;
    std::optional<QDateTime> m_connectedAt;
    std::unique_ptr<QTimer> m_heartbeat;
    int m_loadingRequests = 0;

    // Every connect and disconnect takes the next number; the attempt whose number is live may
    // change the state, every other one only finishes quietly.
    quint64 m_lastNumber = 0;
    quint64 m_liveAttempt = 0;
    // One tunnel start at a time, so that a late start of an old attempt is taken down again
    // before a new attempt installs its own tunnel.
    struct StartGate;
    bool m_tunnelStartBusy = false;
    std::deque<std::coroutine_handle<>> m_tunnelStartWaiters;
    void releaseStartGate();
};
