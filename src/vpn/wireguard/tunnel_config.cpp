/*
 * Reads the service's wireguard record into TunnelConfig and writes it out as a WireGuard
 * configuration file. Values come through Record's text-form helpers and are mostly trimmed. DNS
 * and MTU stay absent when the record gives nothing usable, the allowed IPs fall back to every
 * address, and the keepalive falls back to 25. fileValues() lists every value taken from the
 * record that text() writes, so a check over that list covers all the lines the service supplies.
 */
#include "vpn/wireguard/tunnel_config.h"

#include "core/record.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Every IPv4 and every IPv6 address, so by default all traffic goes through the tunnel.
const QString kDefaultAllowedIps = QStringLiteral("0.0.0.0/0, ::/0");

// A list's items in text form, trimmed, blank ones dropped, joined with ", ".
QString joinedItems(const QJsonArray &list)
{
    QStringList items;
    for (const QJsonValue &item : list) {
        const QString text = Record::textForm(item).trimmed();
        if (!text.isEmpty())
            items << text;
    }
    return items.join(QStringLiteral(", "));
}

std::optional<QString> readDns(const QJsonValue &value)
{
    // An empty array falls through to nullopt. A string is kept even when blank, giving an empty
    // DNS value that text() leaves out.
    if (value.isArray() && !value.toArray().isEmpty())
        return joinedItems(value.toArray());
    if (value.isString())
        return value.toString().trimmed();
    return std::nullopt;
}

std::optional<QString> readMtu(const QJsonValue &value)
{
    // Only a positive number or a non-blank string counts. A value of 0 or -1, or a blank string,
    // leaves the MTU out of the file.
    if (value.isDouble() && value.toDouble() > 0)
        return QString::number(Record::truncatedInt(value));
    if (value.isString() && !value.toString().trimmed().isEmpty())
        return value.toString().trimmed();
    return std::nullopt;
}

QString readAllowedIps(const QJsonValue &value)
{
    if (value.isArray() && !value.toArray().isEmpty())
        return joinedItems(value.toArray());
    if (value.isString() && !value.toString().trimmed().isEmpty())
        return value.toString().trimmed();
    // An empty array, a blank string or a value of any other type gives the default.
    return kDefaultAllowedIps;
}

} // namespace

TunnelConfig TunnelConfig::fromRecord(const QJsonObject &wireguard)
{
    const QJsonObject interface = Record::optionalObject(wireguard, QStringLiteral("interface")).value_or(QJsonObject());
    const QJsonObject peer = Record::optionalObject(wireguard, QStringLiteral("peer")).value_or(QJsonObject());

    TunnelConfig config;
    config.address = Record::textForm(interface, QStringLiteral("address")).trimmed();
    config.dns = readDns(interface.value(QStringLiteral("dns")));
    config.mtu = readMtu(interface.value(QStringLiteral("mtu")));
    config.peerPublicKey = Record::textForm(peer, QStringLiteral("public_key")).trimmed();
    config.endpoint = Record::textForm(peer, QStringLiteral("endpoint")).trimmed();
    config.allowedIps = readAllowedIps(peer.value(QStringLiteral("allowed_ips")));
    // Only a missing key gets the default of 25. A key that is present keeps its text form as it
    // is, even when empty, and unlike the other values it is not trimmed.
    config.persistentKeepalive = Record::has(peer, QStringLiteral("persistent_keepalive"))
        ? Record::textForm(peer, QStringLiteral("persistent_keepalive"))
        : QStringLiteral("25");
    return config;
}

bool TunnelConfig::isComplete() const
{
    // Only these three values are required; the others are optional or have defaults.
    return !address.isEmpty() && !peerPublicKey.isEmpty() && !endpoint.isEmpty();
}

QStringList TunnelConfig::fileValues() const
{
    // dns and mtu are added only when present, so the list holds five to seven values.
    QStringList values{address};
    if (dns)
        values << *dns;
    if (mtu)
        values << *mtu;
    values << peerPublicKey << endpoint << allowedIps << persistentKeepalive;
    return values;
}

QString TunnelConfig::text(const QString &privateKey) const
{
    QString text;
    const auto line = [&text](const QString &content) { text += content + QLatin1Char('\n'); };
    line(QStringLiteral("[Interface]"));
    // The private key comes from the caller rather than the record, so it is trimmed here.
    line(QStringLiteral("PrivateKey = ") + privateKey.trimmed());
    line(QStringLiteral("Address = ") + address);
    // An empty DNS value is skipped. An empty MTU cannot occur, because readMtu never returns a
    // blank string.
    if (dns && !dns->isEmpty())
        line(QStringLiteral("DNS = ") + *dns);
    if (mtu)
        line(QStringLiteral("MTU = ") + *mtu);
    // The blank line separates the two sections.
    line(QString());
    line(QStringLiteral("[Peer]"));
    line(QStringLiteral("PublicKey = ") + peerPublicKey);
    line(QStringLiteral("Endpoint = ") + endpoint);
    line(QStringLiteral("AllowedIPs = ") + allowedIps);
    line(QStringLiteral("PersistentKeepalive = ") + persistentKeepalive);
    return text;
}
