#include "address_pool.h"

#include <QHostAddress>
#include <QRegularExpression>

std::optional<AddressPool> AddressPool::parse(const QString &text)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3})/([0-9]{1,2})")));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QHostAddress address;
    // The pattern lets octets up to 999 through; setAddress turns down any above 255.
    if (!address.setAddress(m.captured(1)) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    const int prefix = m.captured(2).toInt();
    if (prefix < 8 || prefix > 30)
        return std::nullopt;
    const quint32 mask = ~quint32(0) << (32 - prefix);
    return AddressPool(address.toIPv4Address() & mask, prefix);
}

std::optional<QString> AddressPool::next(const QSet<QString> &used) const
{
    // A /24 gives size 256 and offsets 2 to 254; a /30 gives size 4 and offset 2 alone.
    const quint32 size = quint32(1) << (32 - m_prefix);
    // network + 1 is the node's own address; network + size - 1 is the broadcast address.
    for (quint32 offset = 2; offset < size - 1; ++offset) {
        const QString candidate = QHostAddress(m_network + offset).toString();
        if (!used.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool AddressPool::contains(const QString &address) const
{
    QHostAddress host;
    if (!host.setAddress(address) || host.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const quint32 mask = ~quint32(0) << (32 - m_prefix);
    return (host.toIPv4Address() & mask) == m_network;
}
