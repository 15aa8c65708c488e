#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The tunnel parameters of the service's `wireguard` record, read the way the configuration
// file needs them, and the file's text.
struct TunnelConfig
{
    QString address;
    std::optional<QString> dns;
    std::optional<QString> mtu;
    QString peerPublicKey;
    QString endpoint;
    QString allowedIps;
    QString persistentKeepalive;

    // Every value may be missing from the record; a missing or non-map `interface` or `peer`
    // reads as an empty map.
    static TunnelConfig fromRecord(const QJsonObject &wireguard);

    // The address, the peer's public key and its endpoint are all there.
    bool isComplete() const;
    // Every value that goes into the file, in file order (for checks over all of them).
    QStringList fileValues() const;
    // The file's text: one line per setting, each ended by a line feed, no carriage returns.
    QString text(const QString &privateKey) const;
};
