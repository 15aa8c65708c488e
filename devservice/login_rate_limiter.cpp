/*
 * Keeps one list of failure times per key in a single hash, with account keys and source keys kept
 * apart by their prefix.
 */
#include "login_rate_limiter.h"

namespace {

// Account names are trimmed and lowercased, so different spellings of one account share a count.
QString accountKey(const QString &account)
{
    return QStringLiteral("account:") + account.trimmed().toLower();
}

QString sourceKey(const QString &source)
{
    return QStringLiteral("source:") + source;
}

} // namespace

// Prunes as it counts: entries at or before now minus the window are removed, and a key left empty
// leaves the hash. Example: with a 60 s window, a failure exactly 60 s old no longer counts.
int LoginRateLimiter::countRecent(const QString &key, const QDateTime &now)
{
    auto it = m_failures.find(key);
    if (it == m_failures.end())
        return 0;
    const QDateTime oldest = now.addSecs(-m_windowSeconds);
    it->removeIf([&](const QDateTime &t) { return t <= oldest; });
    if (it->isEmpty()) {
        m_failures.erase(it);
        return 0;
    }
    return int(it->size());
}

bool LoginRateLimiter::allows(const QString &account, const QString &source, const QDateTime &now)
{
    if (m_limit <= 0)
        return true;
    // Both keys must stay under the limit. With a limit of 5, the fifth failure inside the window
    // blocks the next attempt.
    return countRecent(accountKey(account), now) < m_limit && countRecent(sourceKey(source), now) < m_limit;
}

void LoginRateLimiter::recordFailure(const QString &account, const QString &source, const QDateTime &now)
{
    if (m_limit <= 0)
        return;
    m_failures[accountKey(account)].append(now);
    m_failures[sourceKey(source)].append(now);
}

void LoginRateLimiter::recordSuccess(const QString &account)
{
    m_failures.remove(accountKey(account));
}
