#include "vpn/vpn_controller.h"

#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/app_error.h"
#include "core/async_timeout.h"
#include "core/errors.h"
#include "core/locale_controller.h"
#include "core/malformed_reply_error.h"
#include "core/ordered_json_object.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"
#include "core/record.h"
#include "core/timeout_error.h"
#include "l10n/app_localizations.h"
#include "platform/clock.h"
#include "vpn/node_scorer.h"

#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kCountry = QStringLiteral("country");
const QString kConnectTimeoutMessage = QStringLiteral("connect_timeout");
const QString kHandshakeTimeoutMessage = QStringLiteral("handshake_timeout");

// The display name of a node: its name, or its id when it has none.
QString displayNameOf(const QJsonObject &node, const QString &id)
{
    return Record::optionalText(node, kName).value_or(id);
}

std::optional<QJsonObject> findNode(const QList<QJsonObject> &nodes, const QString &id)
{
    for (const QJsonObject &node : nodes) {
        const QJsonValue v = node.value(kId);
        if (v.isString() && v.toString() == id)
            return node;
    }
    return std::nullopt;
}

// The node list of a reply: absent or null `items` is an empty list; anything else that is not a
// list of nodes with text identifiers is malformed.
QList<QJsonObject> nodesOf(const QJsonObject &data)
{
    const QJsonValue items = data.value(QStringLiteral("items"));
    if (items.isUndefined() || items.isNull())
        return {};
    if (!items.isArray())
        throw MalformedReplyError(QStringLiteral("the node list's items is not a list"));
    QList<QJsonObject> nodes;
    const QJsonArray array = items.toArray();
    nodes.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw MalformedReplyError(QStringLiteral("a node list element is not an object"));
        const QJsonObject node = element.toObject();
        Record::requiredText(node, kId);
        Record::optionalText(node, kName);
        Record::optionalText(node, kCountry);
        nodes.append(node);
    }
    return nodes;
}

// One heartbeat. Its reply is not read and every failure is dropped: the next beat goes out on
// schedule whatever happened to this one.
QCoro::Task<void> sendHeartbeat(ApiClient &api, QString deviceUid, QString nodeId)
{
    try {
        OrderedJsonObject body;
        body.insert(QStringLiteral("device_uid"), deviceUid)
            .insert(QStringLiteral("node_id"), nodeId)
            .insert(QStringLiteral("bytes_up"), 0)
            .insert(QStringLiteral("bytes_down"), 0)
            .insert(QStringLiteral("connected_seconds"), 30)
            .insert(QStringLiteral("client_ip"), QString());
        co_await api.post(QStringLiteral("/api/v1/device/heartbeat"), std::move(body));
    } catch (...) {
    }
}

} // namespace

// Waits for the right to start a tunnel; the holder passes it on with releaseStartGate().
struct VpnController::StartGate
{
    VpnController *controller;

    bool await_ready() const
    {
        if (controller->m_tunnelStartBusy)
            return false;
        controller->m_tunnelStartBusy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> handle) { controller->m_tunnelStartWaiters.push_back(handle); }
    void await_resume() const noexcept {}
};

VpnController::VpnController(ApiClient &api, LocaleController &localeController, PreferenceStore &preferences,
                             std::unique_ptr<VpnBridge> bridge, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_localeController(localeController),
      m_preferences(preferences),
      m_bridge(std::move(bridge))
{
}

VpnController::~VpnController() = default;

void VpnController::setState(const VpnViewState &state)
{
    m_state = state;
    Q_EMIT changed();
}

QCoro::Task<void> VpnController::connect()
{
    QPointer<VpnController> self(this);
    const quint64 attempt = ++m_lastNumber;
    m_liveAttempt = attempt;

    std::optional<QString> nodeId = m_selectedNodeId;
    QString nodeName;
    std::exception_ptr failure;
    try {
        if (!nodeId) {
            if (const std::optional<QJsonObject> best = NodeScorer::best(m_nodes))
                nodeId = Record::requiredText(*best, kId);
        }
        if (nodeId) {
            const std::optional<QJsonObject> node = findNode(m_nodes, *nodeId);
            nodeName = node ? displayNameOf(*node, *nodeId) : *nodeId;
        }
    } catch (...) {
        // A node list that cannot be scored or named: the attempt ends before it touched anything.
        failure = std::current_exception();
    }
    if (failure || !nodeId) {
        m_liveAttempt = 0;
        const QString text = failure ? friendlyError(failure) : l10n()->vpnNoLocations();
        setState(m_state.copyWith({.phase = VpnPhase::error, .error = text}));
        co_return;
    }

    setState(m_state.copyWith({.phase = VpnPhase::preparing, .nodeId = nodeId, .nodeName = nodeName}));

    try {
        co_await withTimeout(connectPipeline(attempt, *nodeId), m_limits.connect, kConnectTimeoutMessage);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failure of an attempt that is no longer live was already reported, or was overtaken by a
    // newer connect or a disconnect.
    if (failure && isLive(attempt))
        co_await failOpen(failure);
}

QCoro::Task<void> VpnController::connectPipeline(quint64 attempt, QString nodeId)
{
    QPointer<VpnController> self(this);
    const auto stillLive = [&] { return self && self->isLive(attempt); };

    const bool ready = co_await m_bridge->prepare();
    if (!stillLive())
        co_return;
    if (!ready) {
        m_liveAttempt = 0;
        setState(m_state.copyWith({.phase = VpnPhase::error, .error = l10n()->vpnPermissionNeeded()}));
        co_return;
    }

    const QString publicKey = co_await m_bridge->getPublicKey();
    if (!stillLive())
        co_return;
    const QString uid = co_await deviceUid();
    if (!stillLive())
        co_return;
    setState(m_state.copyWith({.phase = VpnPhase::connecting}));

    OrderedJsonObject body;
    body.insert(QStringLiteral("device_uid"), uid)
        .insert(QStringLiteral("platform"), QStringLiteral("windows"))
        .insert(QStringLiteral("name"), QStringLiteral("Windows PC"))
        .insert(QStringLiteral("wg_public_key"), publicKey)
        .insert(QStringLiteral("node_id"), nodeId);
    const QJsonObject registration = co_await m_api.post(QStringLiteral("/api/v1/device/register"), std::move(body));
    if (!stillLive())
        co_return;
    const QJsonValue wireguard = registration.value(QStringLiteral("wireguard"));
    if (!wireguard.isObject())
        throw MalformedReplyError(QStringLiteral("the device registration carries no tunnel parameters"));

    co_await startTunnelOf(attempt, wireguard.toObject());
    if (!stillLive())
        co_return;
    setState(m_state.copyWith({.phase = VpnPhase::connecting, .awaitingHandshake = true}));

    co_await m_bridge->waitForHandshake(m_limits.handshake);
    if (!stillLive())
        co_return;
    m_connectedAt = Clock::now();
    // Started before the listeners hear of `connected`, so that they never see one without the other.
    startHeartbeat(uid, nodeId);
    setState(m_state.copyWith({.phase = VpnPhase::connected, .awaitingHandshake = false}));
}

QCoro::Task<void> VpnController::startTunnelOf(quint64 attempt, QJsonObject wireguard)
{
    QPointer<VpnController> self(this);
    StartGate gate{this};
    co_await gate;
    if (!self)
        co_return;
    if (!isLive(attempt)) {
        releaseStartGate();
        co_return;
    }

    std::exception_ptr failure;
    try {
        co_await m_bridge->startTunnel(wireguard);
    } catch (...) {
        // The bridge has already removed what it had built.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure && !isLive(attempt)) {
        // The attempt was given up (time-out, disconnect, newer connect) while the tunnel was being
        // installed, and the stop made then may have come before the install: take this tunnel
        // down again so that nothing stays up unnoticed. A newer attempt waits at the gate
        // until this is done, so its own tunnel is not touched.
        try {
            co_await m_bridge->stopTunnel();
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    releaseStartGate();
    if (failure)
        std::rethrow_exception(failure);
}

void VpnController::releaseStartGate()
{
    if (m_tunnelStartWaiters.empty()) {
        m_tunnelStartBusy = false;
        return;
    }
    // The gate passes straight to the next waiter; it resumes from the event loop, not inside
    // the coroutine that released it.
    const std::coroutine_handle<> next = m_tunnelStartWaiters.front();
    m_tunnelStartWaiters.pop_front();
    QMetaObject::invokeMethod(this, [next] { next.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<QString> VpnController::deviceUid()
{
    const std::optional<QString> stored = m_preferences.getString(PreferenceKeys::deviceUid);
    if (stored && !stored->isEmpty())
        co_return *stored;
    // QUuid makes version 4 identifiers from a random source, in lower-case hex.
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    co_await m_preferences.setString(PreferenceKeys::deviceUid, uid);
    co_return uid;
}

void VpnController::startHeartbeat(const QString &deviceUid, const QString &nodeId)
{
    stopHeartbeat();
    m_heartbeat = std::make_unique<QTimer>();
    m_heartbeat->setInterval(m_limits.heartbeat);
    QObject::connect(m_heartbeat.get(), &QTimer::timeout, this,
                     [this, deviceUid, nodeId] { sendHeartbeat(m_api, deviceUid, nodeId); });
    m_heartbeat->start();
}

void VpnController::stopHeartbeat()
{
    m_heartbeat.reset();
}

QCoro::Task<void> VpnController::dropTunnel()
{
    stopHeartbeat();
    m_connectedAt.reset();
    try {
        co_await m_bridge->stopTunnel();
    } catch (...) {
    }
}

QCoro::Task<void> VpnController::failOpen(std::exception_ptr error)
{
    QPointer<VpnController> self(this);
    // From here on no step of the failed attempt may change the state.
    m_liveAttempt = 0;
    const quint64 number = m_lastNumber;
    co_await dropTunnel();
    // A connect or disconnect made while the tunnel was being removed owns the state now.
    if (!self || m_lastNumber != number)
        co_return;
    setState(m_state.copyWith(
        {.phase = VpnPhase::error, .error = friendlyError(error), .awaitingHandshake = false}));
}

QCoro::Task<void> VpnController::disconnect()
{
    QPointer<VpnController> self(this);
    const quint64 number = ++m_lastNumber;
    m_liveAttempt = 0;
    const bool direct = m_state.phase() == VpnPhase::disconnected
                        || (m_state.phase() == VpnPhase::error && !m_heartbeat);
    if (!direct)
        setState(m_state.copyWith({.phase = VpnPhase::disconnecting}));
    co_await dropTunnel();
    if (!self || m_lastNumber != number)
        co_return;
    setState(VpnViewState());
}

QCoro::Task<void> VpnController::refreshNodes()
{
    QPointer<VpnController> self(this);
    ++m_loadingRequests;
    Q_EMIT changed();

    std::exception_ptr failure;
    QList<QJsonObject> fresh;
    try {
        fresh = nodesOf(co_await m_api.get(QStringLiteral("/api/v1/nodes")));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        if (!failure) {
            m_nodes = fresh;
            m_nodeVariants.clear();
            m_nodeVariants.reserve(m_nodes.size());
            for (const QJsonObject &node : std::as_const(m_nodes))
                m_nodeVariants.append(node.toVariantMap());
        }
        --m_loadingRequests;
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void VpnController::selectNode(const std::optional<QString> &id)
{
    m_selectedNodeId = id;
    if (id && m_state.phase() != VpnPhase::connected) {
        if (const std::optional<QJsonObject> node = findNode(m_nodes, *id))
            m_state = m_state.copyWith({.nodeId = *id, .nodeName = displayNameOf(*node, *id)});
    }
    Q_EMIT changed();
}

std::optional<QJsonObject> VpnController::selectedNode() const
{
    const std::optional<QString> id = m_selectedNodeId ? m_selectedNodeId : m_state.nodeId();
    if (!id)
        return std::nullopt;
    return findNode(m_nodes, *id);
}

QMap<QString, QList<QJsonObject>> VpnController::nodesByCountry() const
{
    return NodeScorer::nodesByCountry(m_nodes);
}

void VpnController::selectCountry(const QString &code)
{
    const std::optional<QJsonObject> best = NodeScorer::bestInCountry(m_nodes, code);
    selectNode(best ? std::optional<QString>(Record::requiredText(*best, kId)) : std::nullopt);
}

void VpnController::dispose()
{
    stopHeartbeat();
    // Late steps of an attempt under way change nothing any more.
    ++m_lastNumber;
    m_liveAttempt = 0;
    QObject::disconnect(this, nullptr, nullptr, nullptr);
}

std::unique_ptr<AppLocalizations> VpnController::l10n() const
{
    // Looked up at the moment a text is made: a text already shown keeps its language.
    const OptionalLocale &chosen = m_localeController.override();
    return lookupAppLocalizations(LocaleController::resolve(chosen ? chosen : LocaleController::systemLocale(),
                                                            LocaleController::supportedLocales()));
}

QString VpnController::friendlyError(const std::exception_ptr &error) const
{
    const std::unique_ptr<AppLocalizations> texts = l10n();
    QString textForm;
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutError &e) {
        if (e.message().contains(kHandshakeTimeoutMessage) || e.message().contains(QStringLiteral("握手")))
            return texts->vpnHandshakeTimeout();
        return texts->vpnConnectTimeout();
    } catch (const ApiException &e) {
        // The client's own code without "network" is a reply that was no envelope: the road broke
        // somewhere, not the PC's connection.
        if (e.code() == ApiException::kClientSide && !e.message().contains(QStringLiteral("network")))
            return texts->vpnConnectFailed();
        return ::friendlyError(*texts, e);
    } catch (const AppError &e) {
        textForm = e.toString();
    } catch (const std::exception &e) {
        textForm = QString::fromUtf8(e.what());
    } catch (...) {
    }

    static const QRegularExpression leadingException(QStringLiteral("^Exception:\\s*"));
    static const QRegularExpression leadingApiException(QStringLiteral("^ApiException\\(\\d+,\\s*"));
    static const QRegularExpression trailingParen(QStringLiteral("\\)\\z"));
    textForm.remove(leadingException);
    textForm.remove(leadingApiException);
    textForm.remove(trailingParen);

    if (textForm.contains(kHandshakeTimeoutMessage) || textForm.contains(QStringLiteral("握手超时")))
        return texts->vpnHandshakeTimeout();
    if (textForm.contains(kConnectTimeoutMessage) || textForm.contains(QStringLiteral("TimeoutException"))
        || textForm.contains(QStringLiteral("连接超时")))
        return texts->vpnConnectTimeout();
    // The error's own wording is never shown.
    return texts->vpnConnectFailed();
}
