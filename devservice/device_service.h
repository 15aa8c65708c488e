#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class AccountService;
class Database;
class NodeCatalog;
class PeerCommandRunner;

// The devices of each account: registration for a node (with its tunnel address and, on nodes
// run on this machine, its WireGuard peer), heartbeats, listing and removal.
class DeviceService
{
public:
    struct Registration
    {
        QString deviceUid;
        QString platform;
        QString name;
        QString publicKey;
        QString nodeId;
    };

    struct Heartbeat
    {
        QString deviceUid;
        QString nodeId;
        double bytesUp = 0;
        double bytesDown = 0;
        double connectedSeconds = 0;
        QString clientIp;
    };

    DeviceService(Database &db, AccountService &accounts, const NodeCatalog &nodes,
                  const PeerCommandRunner &peers);

    // What GET /api/v1/nodes lists.
    QJsonArray nodeRecords() const;
    // The reply of a registration: {"device": ..., "wireguard": tunnel parameters}.
    QCoro::Task<QJsonObject> registerDevice(qint64 userId, Registration request);
    void heartbeat(qint64 userId, const Heartbeat &beat);
    QJsonArray devices(qint64 userId);
    QCoro::Task<void> removeDevice(qint64 userId, QString deviceId);

    // For tests: what the service knows of the most recently seen device with this uid.
    std::optional<QJsonObject> inspect(const QString &deviceUid);

private:
    struct Stored
    {
        qint64 id = 0;
        QString name;
        QString platform;
        QString publicKey;
        QString nodeId;
        QString address;
    };

    std::optional<Stored> find(qint64 userId, const QString &deviceUid);
    void restore(const Stored &before);
    QCoro::Task<bool> addPeer(QString nodeId, QString publicKey, QString address);
    QCoro::Task<bool> removePeer(QString nodeId, QString publicKey);
    QJsonObject record(qint64 deviceId);

    Database &m_db;
    AccountService &m_accounts;
    const NodeCatalog &m_nodes;
    const PeerCommandRunner &m_peers;
};
