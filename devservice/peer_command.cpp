/*
 * Checks each value against a fixed form and only then assembles the argument list for wg set,
 * with add and remove sharing the eight-word prefix that ends at the public key.
 */
#include "peer_command.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace PeerCommand {

// Anchored patterns throughout: a plain "$" would also accept a trailing line break.
bool isValidPublicKey(const QString &key)
{
    // 43 base64 characters hold 258 bits but a key has 256, so the character before "=" must have
    // its low two bits clear, which only these 16 characters do.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9+/]{42}[AEIMQUYcgkosw048]=")));
    return form.match(key).hasMatch();
}

bool isValidName(const QString &name)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]{1,15}")));
    return form.match(name).hasMatch();
}

namespace {

bool isIpv4Host(const QString &address)
{
    // The pattern admits only four dotted groups of decimal digits; setAddress then refuses groups
    // over 255, such as 300.1.1.1.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}")));
    QHostAddress host;
    return form.match(address).hasMatch() && host.setAddress(address)
        && host.protocol() == QAbstractSocket::IPv4Protocol;
}

QStringList prefix(const QString &netns, const QString &iface, const QString &publicKey)
{
    return {QStringLiteral("netns"),
            QStringLiteral("exec"),
            netns,
            QStringLiteral("wg"),
            QStringLiteral("set"),
            iface,
            QStringLiteral("peer"),
            publicKey};
}

} // namespace

std::optional<QStringList> addArguments(const QString &netns, const QString &iface, const QString &publicKey,
                                        const QString &address)
{
    if (!isValidName(netns) || !isValidName(iface) || !isValidPublicKey(publicKey) || !isIpv4Host(address))
        return std::nullopt;
    // The device is allowed exactly its own address, as a single /32 host.
    return prefix(netns, iface, publicKey)
        << QStringLiteral("allowed-ips") << address + QStringLiteral("/32");
}

std::optional<QStringList> removeArguments(const QString &netns, const QString &iface,
                                           const QString &publicKey)
{
    if (!isValidName(netns) || !isValidName(iface) || !isValidPublicKey(publicKey))
        return std::nullopt;
    return prefix(netns, iface, publicKey) << QStringLiteral("remove");
}

} // namespace PeerCommand
