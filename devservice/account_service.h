#pragma once

#include "login_rate_limiter.h"
#include "password_hasher.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class Database;

// Accounts, their passwords and bearer tokens, and their memberships.
class AccountService
{
public:
    struct SignedIn
    {
        QString token; // handed to the client once; only its digest is stored
        qint64 userId = 0;
    };

    struct Membership
    {
        bool exists = false;
        bool active = false;
        QString planName;
        int deviceLimit = 0;
        QDateTime expiresAt;
    };

    AccountService(Database &db, PasswordHasher hasher, LoginRateLimiter limiter);

    // source: the caller's address, for the rate limit.
    SignedIn login(const QString &account, const QString &password, const QString &source);
    SignedIn registerAccount(const QString &email, const QString &password, const QString &displayName);
    void logout(const QString &token);
    // The user a token belongs to; throws 40001 (without the word "credentials") otherwise.
    qint64 authenticate(const QString &token);
    std::optional<qint64> userForToken(const QString &token);
    void changePassword(qint64 userId, const QString &oldPassword, const QString &newPassword);

    // Creates an account without signing in (demo data). Throws like registerAccount.
    qint64 createUser(const QString &email, const QString &password, const QString &displayName);

    QJsonObject userRecord(qint64 userId);
    Membership membership(qint64 userId);
    // Sets the membership's end, plan name and device limit.
    void setMembership(qint64 userId, const QDateTime &expiresAt, const QString &planName, int deviceLimit);

private:
    QString issueToken(qint64 userId);
    QJsonValue subscriptionRecord(qint64 userId);

    Database &m_db;
    PasswordHasher m_hasher;
    LoginRateLimiter m_limiter;
};
