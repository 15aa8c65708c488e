#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The argument lists of `ip netns exec <netns> wg set <iface> peer ...`, which add and remove
// a device's key on a node's WireGuard interface. Every value is checked before it goes into
// a list, and the list is run without a shell, so no value can become another command.
namespace PeerCommand {

// A WireGuard public key: 44 base64 characters, the last group encoding exactly 32 bytes.
bool isValidPublicKey(const QString &key);
// A network namespace or interface name: 1 to 15 of A-Z a-z 0-9 _ . -
bool isValidName(const QString &name);

// Arguments for the `ip` program; none when a value fails its check. address is the device's
// IPv4 host address without prefix.
std::optional<QStringList> addArguments(const QString &netns, const QString &iface, const QString &publicKey,
                                        const QString &address);
std::optional<QStringList> removeArguments(const QString &netns, const QString &iface,
                                           const QString &publicKey);

} // namespace PeerCommand
