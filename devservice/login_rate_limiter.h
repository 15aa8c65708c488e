#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// Counts failed sign-ins per account and per source address in a sliding window. Once either
// has reached the limit, further attempts are refused until old failures leave the window.
class LoginRateLimiter
{
public:
    // A limit of 0 turns the check off.
    LoginRateLimiter(int limit, int windowSeconds) : m_limit(limit), m_windowSeconds(windowSeconds) { }

    bool allows(const QString &account, const QString &source, const QDateTime &now);
    void recordFailure(const QString &account, const QString &source, const QDateTime &now);
    // A successful sign-in clears the account's failures (not the source's).
    void recordSuccess(const QString &account);

private:
    int countRecent(const QString &key, const QDateTime &now);

    int m_limit;
    int m_windowSeconds;
    QHash<QString, QList<QDateTime>> m_failures;
};
