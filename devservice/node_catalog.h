#pragma once

#include "address_pool.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

// The VPN nodes the service offers, read once at start from a JSON file (or the built-in demo
// list). Values meant for the client are passed through exactly as the file gives them.
class NodeCatalog
{
public:
    struct Node
    {
        QString id;
        QJsonObject config; // the node's object from the file, untouched
        AddressPool pool;
        QString netns; // both empty unless the node's peers are managed on this machine
        QString wgInterface;

        bool managesPeers() const { return !netns.isEmpty() || !wgInterface.isEmpty(); }
    };

    // Throws std::runtime_error with a readable reason when the document is not a valid list.
    static NodeCatalog fromJson(const QByteArray &json);
    static NodeCatalog fromFile(const QString &path);
    static NodeCatalog builtIn();

    const Node *find(const QString &id) const;
    const std::vector<Node> &nodes() const { return m_nodes; }

    // What GET /api/v1/nodes shows of a node.
    static QJsonObject publicRecord(const Node &node);
    // The "wireguard" member of a device registration reply, for a device holding address.
    static QJsonObject tunnelParameters(const Node &node, const QString &address);

private:
    std::vector<Node> m_nodes;
};
