/*
 * Builds bearer tokens by filling 32 bytes with eight 32-bit words from the system generator and
 * hex-encoding them into 64 characters. digest hashes a token's UTF-8 with SHA-256, also into 64
 * hex characters.
 */
#include "access_token.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace AccessToken {

QString generate()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

QString digest(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace AccessToken
