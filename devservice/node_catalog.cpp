/*
 * Loads the node list from JSON, given either as a bare array or as an object with a "nodes"
 * array. Each entry is checked and turned into a Node holding its id, its whole config object, its
 * parsed address pool and its optional netns and WireGuard interface names. Any problem throws
 * std::runtime_error that names the entry's index, so a bad file stops the service at start.
 * Lookups search by id in list order, and the public and tunnel views copy only chosen keys from
 * the stored config.
 */
#include "node_catalog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <stdexcept>

namespace {

[[noreturn]] void invalid(const QString &why)
{
    throw std::runtime_error(("invalid nodes file: " + why).toStdString());
}

// Copies a key only when it is present, under the name given in as when that is not empty.
void copyIfPresent(const QJsonObject &from, QJsonObject &to, const QString &key, const QString &as = {})
{
    const QJsonValue value = from.value(key);
    if (!value.isUndefined())
        to.insert(as.isEmpty() ? key : as, value);
}

} // namespace

NodeCatalog NodeCatalog::fromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // A parse error reports Qt's own message.
    if (error.error != QJsonParseError::NoError)
        invalid(error.errorString());
    QJsonArray list;
    if (doc.isArray())
        list = doc.array();
    else if (doc.isObject() && doc.object().value(QStringLiteral("nodes")).isArray())
        list = doc.object().value(QStringLiteral("nodes")).toArray();
    else
        invalid(QStringLiteral("expected {\"nodes\": [...]} or a list"));

    NodeCatalog catalog;
    QSet<QString> ids;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("node %1: ").arg(i);
        if (!list.at(i).isObject())
            invalid(where + QStringLiteral("not an object"));
        const QJsonObject object = list.at(i).toObject();
        const QString id = object.value(QStringLiteral("id")).toString();
        // toString gives an empty string for a missing or non-string id, so both are refused with
        // this message.
        if (id.isEmpty())
            invalid(where + QStringLiteral("\"id\" must be a non-empty string"));
        if (ids.contains(id))
            invalid(where + QStringLiteral("duplicate id ") + id);
        ids.insert(id);
        const auto pool = AddressPool::parse(object.value(QStringLiteral("address_pool")).toString());
        if (!pool)
            invalid(where + QStringLiteral("\"address_pool\" must be an IPv4 range such as 10.66.0.0/24"));
        const QJsonValue netns = object.value(QStringLiteral("netns"));
        const QJsonValue iface = object.value(QStringLiteral("wg_interface"));
        // Both names or neither. A node with neither ends up with two empty names, because
        // toString of an undefined value is empty.
        if (netns.isUndefined() != iface.isUndefined())
            invalid(where + QStringLiteral("\"netns\" and \"wg_interface\" go together"));
        if (!netns.isUndefined() && (!netns.isString() || !iface.isString()))
            invalid(where + QStringLiteral("\"netns\" and \"wg_interface\" must be strings"));
        // The names themselves are checked each time a command is built, so a bad name makes
        // registration on that node fail rather than the whole service refuse to start.
        catalog.m_nodes.push_back({id, object, *pool, netns.toString(), iface.toString()});
    }
    return catalog;
}

NodeCatalog NodeCatalog::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read nodes file " + path).toStdString());
    return fromJson(file.readAll());
}

// Reads the example catalog built into the Qt resources.
NodeCatalog NodeCatalog::builtIn()
{
    return fromFile(QStringLiteral(":/devservice/nodes.example.json"));
}

// The pointer points into m_nodes and stays valid as long as the catalog exists and is not
// changed.
const NodeCatalog::Node *NodeCatalog::find(const QString &id) const
{
    for (const Node &node : m_nodes) {
        if (node.id == id)
            return &node;
    }
    return nullptr;
}

QJsonObject NodeCatalog::publicRecord(const Node &node)
{
    QJsonObject record;
    // Works as an allow list, so netns, wg_interface and address_pool never reach clients through
    // this record.
    for (const char *key : {"id", "name", "country", "city", "score_hint", "bandwidth_mbps", "metrics"})
        copyIfPresent(node.config, record, QString::fromLatin1(key));
    return record;
}

QJsonObject NodeCatalog::tunnelParameters(const Node &node, const QString &address)
{
    QJsonObject iface{{QStringLiteral("address"), address + QStringLiteral("/32")}};
    copyIfPresent(node.config, iface, QStringLiteral("dns"));
    copyIfPresent(node.config, iface, QStringLiteral("mtu"));
    QJsonObject peer;
    for (const char *key : {"public_key", "endpoint", "allowed_ips", "persistent_keepalive"})
        copyIfPresent(node.config, peer, QString::fromLatin1(key));
    return {{QStringLiteral("interface"), iface}, {QStringLiteral("peer"), peer}};
}
