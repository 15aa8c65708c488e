#pragma once

#include <QJsonObject>
#include <QString>

// Values from the service end up as lines of a file that wg-quick runs with full rights; a line
// break inside one would add lines of the service's choosing (a PostUp line runs as root). Any
// control character makes the node's parameters invalid.
namespace WireGuard {

bool hasControlCharacter(const QString &value);
// Throws BridgeError with the invalid-configuration text when a value of the record that goes
// into the configuration file carries a control character.
void checkTunnelValues(const QJsonObject &wireguard);

} // namespace WireGuard
