#pragma once

#include <QByteArray>
#include <QString>

// Salted PBKDF2-HMAC-SHA256 password hashes. The salt is random per hash; the iteration count
// is stored beside each hash so it can change without breaking old accounts.
class PasswordHasher
{
public:
    struct Hash
    {
        QByteArray salt;
        QByteArray key;
        int iterations = 0;
    };

    explicit PasswordHasher(int iterations = 20000) : m_iterations(iterations) { }

    Hash hash(const QString &password) const;
    static bool verify(const QString &password, const Hash &stored);

private:
    int m_iterations;
};
