#pragma once

#include <QSet>
#include <QString>

#include <optional>

// An IPv4 range such as "10.66.0.0/24" from which devices of one node get their tunnel
// address. The first host (.1 in a /24) is left for the node itself; devices get the next
// free host address after it, never the network or broadcast address.
class AddressPool
{
public:
    // Prefix lengths 8 to 30; anything else (or any stray character) is refused.
    static std::optional<AddressPool> parse(const QString &text);

    // The lowest free host address (dotted form, without prefix), or none when all are used.
    std::optional<QString> next(const QSet<QString> &used) const;
    bool contains(const QString &address) const;

private:
    AddressPool(quint32 network, int prefix) : m_network(network), m_prefix(prefix) { }

    quint32 m_network;
    int m_prefix;
};
