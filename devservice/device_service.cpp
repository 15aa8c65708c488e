/*
 * Keeps each account's devices in the devices table and, on nodes that manage peers, mirrors them
 * as WireGuard peers through the peer command runner. Registration checks the input, the
 * membership, the device limit and key uniqueness. It then picks a tunnel address from the node's
 * pool, writes the row and only after that awaits the peer command, undoing the row write if the
 * command fails. Removal runs the other way round: the peer goes first, and the row is deleted
 * only afterwards. Failures leave as ServiceError exceptions, including those thrown from inside
 * the coroutines.
 */
#include "device_service.h"

#include "account_service.h"
#include "database.h"
#include "node_catalog.h"
#include "peer_command.h"
#include "peer_command_runner.h"
#include "service_error.h"
#include "service_time.h"

#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// Called after a failed peer command, once the caller has undone or kept its row so that the
// request can be tried again.
[[noreturn]] void nodeUnavailable()
{
    throw ServiceError(ServiceError::kInternal, QStringLiteral("node unavailable"));
}

// Every input check in this file reports through here with kInvalidInput.
[[noreturn]] void invalid(const QString &message)
{
    throw ServiceError(ServiceError::kInvalidInput, message);
}

} // namespace

DeviceService::DeviceService(Database &db, AccountService &accounts, const NodeCatalog &nodes,
                             const PeerCommandRunner &peers)
    : m_db(db), m_accounts(accounts), m_nodes(nodes), m_peers(peers)
{
}

// One public record per catalog node, in catalog order.
QJsonArray DeviceService::nodeRecords() const
{
    QJsonArray list;
    for (const NodeCatalog::Node &node : m_nodes.nodes())
        list.append(NodeCatalog::publicRecord(node));
    return list;
}

// Looks a device up by the pair of user and device uid, so the same uid under another account is a
// different device. The column order of the SELECT is the field order of Stored.
std::optional<DeviceService::Stored> DeviceService::find(qint64 userId, const QString &deviceUid)
{
    QSqlQuery row = m_db.run(QStringLiteral("SELECT id, name, platform, wg_public_key, node_id, address"
                                            " FROM devices WHERE user_id = ? AND device_uid = ?"),
                             {userId, deviceUid});
    // No row means this user has not registered this uid yet.
    if (!row.next())
        return std::nullopt;
    return Stored{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                  row.value(3).toString(),   row.value(4).toString(), row.value(5).toString()};
}

// Writes back the fields that registerDevice overwrote, from the snapshot taken before the update.
// last_online_at is not in the snapshot, so it keeps the new time.
void DeviceService::restore(const Stored &before)
{
    m_db.run(QStringLiteral("UPDATE devices SET name = ?, platform = ?, wg_public_key = ?, node_id = ?,"
                            " address = ? WHERE id = ?"),
             {before.name, before.platform, before.publicKey, before.nodeId, before.address, before.id});
}

// Returns true without running anything when the node is unknown or does not manage peers, so
// there only the database record matters. Returns false when the node's netns or interface name is
// refused, and otherwise the runner's result. The strings are taken by value so they stay alive
// across the co_await.
QCoro::Task<bool> DeviceService::addPeer(QString nodeId, QString publicKey, QString address)
{
    const NodeCatalog::Node *node = m_nodes.find(nodeId);
    if (!node || !node->managesPeers())
        co_return true;
    const auto arguments = PeerCommand::addArguments(node->netns, node->wgInterface, publicKey, address);
    if (!arguments) {
        QTextStream(stderr) << "node " << nodeId << ": netns or wg_interface name refused" << Qt::endl;
        co_return false;
    }
    co_return co_await m_peers.run(*arguments);
}

// Mirrors addPeer: the same shortcut for unknown or unmanaged nodes, and the same refusal of bad
// names.
QCoro::Task<bool> DeviceService::removePeer(QString nodeId, QString publicKey)
{
    const NodeCatalog::Node *node = m_nodes.find(nodeId);
    if (!node || !node->managesPeers())
        co_return true;
    const auto arguments = PeerCommand::removeArguments(node->netns, node->wgInterface, publicKey);
    if (!arguments) {
        QTextStream(stderr) << "node " << nodeId << ": netns or wg_interface name refused" << Qt::endl;
        co_return false;
    }
    co_return co_await m_peers.run(*arguments);
}

QCoro::Task<QJsonObject> DeviceService::registerDevice(qint64 userId, Registration request)
{
    // trimmed() makes a uid of only spaces count as empty, but the uid is stored as sent,
    // untrimmed.
    if (request.deviceUid.trimmed().isEmpty())
        invalid(QStringLiteral("device_uid must not be empty"));
    if (!PeerCommand::isValidPublicKey(request.publicKey))
        invalid(QStringLiteral("wg_public_key is not a WireGuard public key"));
    // Membership is checked before the existing row is looked up, so it also gates re-registering
    // a known device.
    const AccountService::Membership membership = m_accounts.membership(userId);
    if (!membership.active)
        throw ServiceError(ServiceError::kMembershipNeeded, QStringLiteral("membership expired or missing"));
    const NodeCatalog::Node *node = m_nodes.find(request.nodeId);
    if (!node)
        throw ServiceError(ServiceError::kNotFound, QStringLiteral("node not found"));

    const std::optional<Stored> existing = find(userId, request.deviceUid);
    // ownId is 0 for a first registration. Otherwise the "id <> ?" filters below leave out the
    // device's own row.
    const qint64 ownId = existing ? existing->id : 0;
    if (!existing) {
        // A device already registered comes back without taking a second place.
        const int count =
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM devices WHERE user_id = ?"), {userId}).toInt();
        // Example: with a limit of 3 and 3 devices stored, a new uid is refused, while any of the
        // three may still register again.
        if (count >= membership.deviceLimit)
            throw ServiceError(ServiceError::kDeviceLimit, QStringLiteral("device limit reached"));
    }
    // Another device's key would take over that device's tunnel address on the node.
    if (m_db.scalar(QStringLiteral("SELECT id FROM devices WHERE wg_public_key = ? AND id <> ?"),
                    {request.publicKey, ownId})
            .isValid())
        invalid(QStringLiteral("wg_public_key is already used by another device"));

    QString address;
    // An existing device keeps its address only when it stays on the same node and the address
    // still lies in that node's pool. In every other case a free address is picked.
    if (existing && existing->nodeId == node->id && node->pool.contains(existing->address)) {
        address = existing->address;
    } else {
        // Collects the addresses taken on this node by every other device of any account.
        QSet<QString> used;
        QSqlQuery row = m_db.run(QStringLiteral("SELECT address FROM devices WHERE node_id = ? AND id <> ?"),
                                 {node->id, ownId});
        while (row.next())
            used.insert(row.value(0).toString());
        // pool.next gives an address outside used; an empty result means the pool is exhausted.
        const auto free = node->pool.next(used);
        if (!free)
            throw ServiceError(ServiceError::kInternal, QStringLiteral("no free address on node"));
        address = *free;
    }

    // Written before the peer command runs, so that a request arriving meanwhile sees the
    // address as taken; undone when the command fails.
    const QString now = ServiceTime::format(ServiceTime::now());
    // deviceId is the existing row's id, or after an insert the new row's id taken from
    // lastInsertId.
    qint64 deviceId = ownId;
    if (existing) {
        // The update leaves created_at and the heartbeat columns as they were.
        m_db.run(QStringLiteral("UPDATE devices SET name = ?, platform = ?, wg_public_key = ?, node_id = ?,"
                                " address = ?, last_online_at = ? WHERE id = ?"),
                 {request.name, request.platform, request.publicKey, node->id, address, now, deviceId});
    } else {
        const QSqlQuery insert = m_db.run(
            QStringLiteral("INSERT INTO devices (user_id, device_uid, name, platform, wg_public_key, node_id,"
                           " address, created_at, last_online_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {userId, request.deviceUid, request.name, request.platform, request.publicKey, node->id, address,
             now, now});
        deviceId = insert.lastInsertId().toLongLong();
    }

    const QString nodeId = node->id; // the catalog outlives the wait, but keep plain values
    // The tunnel parameters are built from the catalog node before the wait.
    const QJsonObject tunnel = NodeCatalog::tunnelParameters(*node, address);
    // On failure the database goes back to its state before this call: the old fields for an
    // existing device, or no row for a new one. The request then ends with an internal error.
    if (!co_await addPeer(nodeId, request.publicKey, address)) {
        if (existing)
            restore(*existing);
        else
            m_db.run(QStringLiteral("DELETE FROM devices WHERE id = ?"), {deviceId});
        nodeUnavailable();
    }
    // The old peer is removed only after the new one is in place, and only when the key or the
    // node changed. A failure here is just logged, because the new registration already stands.
    if (existing && (existing->publicKey != request.publicKey || existing->nodeId != nodeId)) {
        if (!co_await removePeer(existing->nodeId, existing->publicKey))
            QTextStream(stderr) << "could not remove the replaced peer of device " << deviceId << Qt::endl;
    }
    // record reads the row back, so the reply shows what was stored, for example the original
    // created_at of an existing device.
    co_return QJsonObject{{QStringLiteral("device"), record(deviceId)},
                          {QStringLiteral("wireguard"), tunnel}};
}

// The beat's node id and counters are stored as sent inside last_heartbeat, next to the server's
// own time under "at".
void DeviceService::heartbeat(qint64 userId, const Heartbeat &beat)
{
    const std::optional<Stored> device = find(userId, beat.deviceUid);
    if (!device)
        throw ServiceError(ServiceError::kNotFound, QStringLiteral("device not found"));
    const QString now = ServiceTime::format(ServiceTime::now());
    const QJsonObject last{
        {QStringLiteral("node_id"), beat.nodeId},
        {QStringLiteral("bytes_up"), beat.bytesUp},
        {QStringLiteral("bytes_down"), beat.bytesDown},
        {QStringLiteral("connected_seconds"), beat.connectedSeconds},
        {QStringLiteral("client_ip"), beat.clientIp},
        {QStringLiteral("at"), now},
    };
    // last_heartbeat holds only the compact JSON text of the latest beat; every beat overwrites
    // it, while heartbeat_count keeps the total.
    m_db.run(QStringLiteral("UPDATE devices SET last_online_at = ?, heartbeat_count = heartbeat_count + 1,"
                            " last_heartbeat = ? WHERE id = ?"),
             {now, QString::fromUtf8(QJsonDocument(last).toJson(QJsonDocument::Compact)), device->id});
}

// The public view of one row. The id is returned as a string, the address and key are left out,
// and last_online_at is omitted while it is null. An unknown id gives an empty object.
QJsonObject DeviceService::record(qint64 deviceId)
{
    QSqlQuery row = m_db.run(QStringLiteral("SELECT id, name, device_uid, platform, node_id, created_at,"
                                            " last_online_at FROM devices WHERE id = ?"),
                             {deviceId});
    if (!row.next())
        return {};
    QJsonObject device{
        {QStringLiteral("id"), row.value(0).toString()},
        {QStringLiteral("name"), row.value(1).toString()},
        {QStringLiteral("device_uid"), row.value(2).toString()},
        {QStringLiteral("platform"), row.value(3).toString()},
        {QStringLiteral("node_id"), row.value(4).toString()},
        {QStringLiteral("created_at"), row.value(5).toString()},
    };
    if (!row.value(6).isNull())
        device.insert(QStringLiteral("last_online_at"), row.value(6).toString());
    return device;
}

QJsonArray DeviceService::devices(qint64 userId)
{
    // The ids are gathered first, so record can run its own query for each of them, in ascending
    // id order.
    QSqlQuery row =
        m_db.run(QStringLiteral("SELECT id FROM devices WHERE user_id = ? ORDER BY id"), {userId});
    QList<qint64> ids;
    while (row.next())
        ids.append(row.value(0).toLongLong());
    QJsonArray items;
    for (qint64 id : ids)
        items.append(record(id));
    return items;
}

QCoro::Task<void> DeviceService::removeDevice(qint64 userId, QString deviceId)
{
    bool ok = false;
    // The id comes in as text. A non-numeric id ends as "not found", the same as an id that
    // belongs to another account.
    const qint64 id = deviceId.toLongLong(&ok);
    QString key;
    QString nodeId;
    {
        // This query exists only inside the block, so it is gone before the coroutine suspends.
        QSqlQuery row = m_db.run(
            QStringLiteral("SELECT wg_public_key, node_id FROM devices WHERE id = ? AND user_id = ?"),
            {ok ? id : qint64(0), userId});
        if (!ok || !row.next())
            throw ServiceError(ServiceError::kNotFound, QStringLiteral("device not found"));
        key = row.value(0).toString();
        nodeId = row.value(1).toString();
    }
    // The key keeps its access to the node until the peer is really gone: keep the record
    // (and report the failure) otherwise, so that removing can be tried again.
    if (!co_await removePeer(nodeId, key))
        nodeUnavailable();
    // The delete repeats the user_id condition of the lookup.
    m_db.run(QStringLiteral("DELETE FROM devices WHERE id = ? AND user_id = ?"), {id, userId});
}

// Not bound to a user: when the uid exists under several accounts, the row with the latest
// last_online_at wins, and the higher id breaks ties. Unlike record, this exposes the address, the
// key and the parsed last heartbeat, with JSON null for missing values.
std::optional<QJsonObject> DeviceService::inspect(const QString &deviceUid)
{
    QSqlQuery row =
        m_db.run(QStringLiteral("SELECT id, user_id, node_id, address, wg_public_key, last_online_at,"
                                " heartbeat_count, last_heartbeat FROM devices WHERE device_uid = ?"
                                " ORDER BY last_online_at DESC, id DESC LIMIT 1"),
                 {deviceUid});
    if (!row.next())
        return std::nullopt;
    QJsonObject info{
        {QStringLiteral("id"), row.value(0).toString()},
        {QStringLiteral("device_uid"), deviceUid},
        {QStringLiteral("user_id"), row.value(1).toString()},
        {QStringLiteral("node_id"), row.value(2).toString()},
        {QStringLiteral("address"), row.value(3).toString()},
        {QStringLiteral("wg_public_key"), row.value(4).toString()},
        {QStringLiteral("last_online_at"), row.value(5).isNull() ? QJsonValue() : row.value(5).toString()},
        {QStringLiteral("heartbeat_count"), row.value(6).toInt()},
    };
    // The stored heartbeat text is parsed back into an object; text that is not a JSON object
    // gives an empty object.
    info.insert(QStringLiteral("last_heartbeat"),
                row.value(7).isNull()
                    ? QJsonValue()
                    : QJsonValue(QJsonDocument::fromJson(row.value(7).toString().toUtf8()).object()));
    return info;
}
