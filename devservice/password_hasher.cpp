/*
 * Produces and checks salted PBKDF2-SHA256 keys: hash draws a fresh 16-byte salt and derives a
 * 32-byte key with this hasher's iteration count, while verify derives again with the salt and
 * count stored in the Hash and compares every byte before deciding.
 */
#include "password_hasher.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

PasswordHasher::Hash PasswordHasher::hash(const QString &password) const
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The 16 salt bytes are filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    return {salt, derive(password, salt, m_iterations), m_iterations};
}

bool PasswordHasher::verify(const QString &password, const Hash &stored)
{
    // A Hash with no salt, no key or a count below 1 never verifies, so a blank record cannot
    // match any password.
    if (stored.salt.isEmpty() || stored.key.isEmpty() || stored.iterations <= 0)
        return false;
    return sameBytes(derive(password, stored.salt, stored.iterations), stored.key);
}
