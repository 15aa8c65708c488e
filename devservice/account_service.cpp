/*
 * Keeps the account rules on top of the Database. Emails are trimmed and lower-cased before every
 * store and lookup. Passwords are kept as the salt, key and iteration count from PasswordHasher.
 * Bearer tokens are kept only as their SHA-256 digest. registerAccount and login both end in
 * issueToken, which hands back the raw token just once; userForToken, authenticate and logout find
 * it again by digest. login asks the LoginRateLimiter before reading the database and reports each
 * failed or successful check to it. userRecord folds the account, its single subscriptions row and
 * its device count into one JSON object.
 */
#include "account_service.h"

#include "access_token.h"
#include "database.h"
#include "service_error.h"
#include "service_time.h"

#include <QRegularExpression>

namespace {

constexpr int kMinimumPasswordLength = 8;

QString normalizedEmail(const QString &email)
{
    return email.trimmed().toLower();
}

// Length is in code points: seven letters plus one emoji is 8 code points and passes, though it is
// 9 UTF-16 units.
void requireStrongPassword(const QString &password)
{
    // Counted in characters as the user typed them, not in UTF-16 units.
    if (password.toUcs4().size() < kMinimumPasswordLength)
        throw ServiceError(ServiceError::kInvalidInput,
                           QStringLiteral("weak password: use at least 8 characters"));
}

// Unknown emails and wrong passwords both end here with the same message, so the reply does not
// tell them apart.
[[noreturn]] void badCredentials()
{
    throw ServiceError(ServiceError::kBadCredentials, QStringLiteral("invalid credentials"));
}

} // namespace

// The hasher is copied and the limiter moved in, so the limiter's counts live inside this service.
// The database is only referenced and must outlive it.
AccountService::AccountService(Database &db, PasswordHasher hasher, LoginRateLimiter limiter)
    : m_db(db), m_hasher(hasher), m_limiter(std::move(limiter))
{
}

qint64 AccountService::createUser(const QString &email, const QString &password, const QString &displayName)
{
    static const QRegularExpression emailForm(
        QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")));
    const QString address = normalizedEmail(email);
    if (!emailForm.match(address).hasMatch())
        throw ServiceError(ServiceError::kInvalidInput, QStringLiteral("invalid email address"));
    requireStrongPassword(password);
    // The duplicate check runs on the normalized address and before the costly hash, so a repeat
    // registration fails fast.
    if (m_db.scalar(QStringLiteral("SELECT id FROM users WHERE email = ?"), {address}).isValid())
        throw ServiceError(ServiceError::kAlreadyRegistered, QStringLiteral("email already registered"));

    const PasswordHasher::Hash hash = m_hasher.hash(password);
    const QSqlQuery insert =
        m_db.run(QStringLiteral("INSERT INTO users (email, display_name, password_salt, password_key,"
                                " password_iterations, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                 {address, displayName.trimmed(), hash.salt, hash.key, hash.iterations,
                  ServiceTime::format(ServiceTime::now())});
    // The new row's id is the user id that tokens, devices and subscriptions refer to.
    return insert.lastInsertId().toLongLong();
}

AccountService::SignedIn AccountService::registerAccount(const QString &email, const QString &password,
                                                         const QString &displayName)
{
    // Any validation or duplicate error from createUser throws before a token row is written.
    const qint64 userId = createUser(email, password, displayName);
    return {issueToken(userId), userId};
}

AccountService::SignedIn AccountService::login(const QString &account, const QString &password,
                                               const QString &source)
{
    const QDateTime now = ServiceTime::now();
    // A refused attempt throws before the database or the hasher is touched, and it is not
    // recorded as a failure.
    if (!m_limiter.allows(account, source, now))
        throw ServiceError(ServiceError::kTooManyAttempts,
                           QStringLiteral("too many sign-in attempts, try again later"));

    QSqlQuery row = m_db.run(QStringLiteral("SELECT id, password_salt, password_key, password_iterations"
                                            " FROM users WHERE email = ?"),
                             {normalizedEmail(account)});
    // A missing row and a failed verify share one branch, so both count against the limiter for
    // this account and source.
    if (!row.next()
        || !PasswordHasher::verify(
            password, {row.value(1).toByteArray(), row.value(2).toByteArray(), row.value(3).toInt()})) {
        m_limiter.recordFailure(account, source, now);
        badCredentials();
    }
    const qint64 userId = row.value(0).toLongLong();
    m_limiter.recordSuccess(account);
    return {issueToken(userId), userId};
}

// Returns the plain token, which exists only in this return value. Each call adds a row and
// deletes none, so a user's earlier tokens keep working until logout.
QString AccountService::issueToken(qint64 userId)
{
    const QString token = AccessToken::generate();
    m_db.run(QStringLiteral("INSERT INTO tokens (token_digest, user_id, created_at) VALUES (?, ?, ?)"),
             {AccessToken::digest(token), userId, ServiceTime::format(ServiceTime::now())});
    return token;
}

// Removes only the row for this token's digest; other sessions of the same user stay signed in.
void AccountService::logout(const QString &token)
{
    m_db.run(QStringLiteral("DELETE FROM tokens WHERE token_digest = ?"), {AccessToken::digest(token)});
}

std::optional<qint64> AccountService::userForToken(const QString &token)
{
    // An empty token is turned away without hashing or querying.
    if (token.isEmpty())
        return std::nullopt;
    const QVariant id = m_db.scalar(QStringLiteral("SELECT user_id FROM tokens WHERE token_digest = ?"),
                                    {AccessToken::digest(token)});
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

// Missing and unknown tokens get the same error code and differ only in the message.
qint64 AccountService::authenticate(const QString &token)
{
    if (token.isEmpty())
        throw ServiceError(ServiceError::kBadCredentials, QStringLiteral("missing token"));
    const auto userId = userForToken(token);
    if (!userId)
        throw ServiceError(ServiceError::kBadCredentials, QStringLiteral("token invalid or expired"));
    return *userId;
}

// The old password is checked before the new one's strength, so a wrong old password reports bad
// credentials even when the new one is also too short. Existing tokens are left in place.
void AccountService::changePassword(qint64 userId, const QString &oldPassword, const QString &newPassword)
{
    QSqlQuery row = m_db.run(QStringLiteral("SELECT password_salt, password_key, password_iterations"
                                            " FROM users WHERE id = ?"),
                             {userId});
    if (!row.next()
        || !PasswordHasher::verify(
            oldPassword, {row.value(0).toByteArray(), row.value(1).toByteArray(), row.value(2).toInt()}))
        badCredentials();
    requireStrongPassword(newPassword);
    const PasswordHasher::Hash hash = m_hasher.hash(newPassword);
    m_db.run(QStringLiteral("UPDATE users SET password_salt = ?, password_key = ?, password_iterations = ?"
                            " WHERE id = ?"),
             {hash.salt, hash.key, hash.iterations, userId});
}

// With no row, the result keeps exists false and the defaults. active needs an expiry that parses
// and is later than now, so an unreadable date counts as inactive.
AccountService::Membership AccountService::membership(qint64 userId)
{
    QSqlQuery row = m_db.run(
        QStringLiteral("SELECT plan_name, device_limit, expires_at FROM subscriptions WHERE user_id = ?"),
        {userId});
    Membership m;
    if (!row.next())
        return m;
    m.exists = true;
    m.planName = row.value(0).toString();
    m.deviceLimit = row.value(1).toInt();
    m.expiresAt = ServiceTime::parse(row.value(2).toString());
    m.active = m.expiresAt.isValid() && m.expiresAt > ServiceTime::now();
    return m;
}

// An upsert keyed on user_id: a second call replaces the plan name, device limit and expiry of the
// first.
void AccountService::setMembership(qint64 userId, const QDateTime &expiresAt, const QString &planName,
                                   int deviceLimit)
{
    m_db.run(QStringLiteral("INSERT INTO subscriptions (user_id, plan_name, device_limit, expires_at)"
                            " VALUES (?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET"
                            " plan_name = excluded.plan_name, device_limit = excluded.device_limit,"
                            " expires_at = excluded.expires_at"),
             {userId, planName, deviceLimit, ServiceTime::format(expiresAt)});
}

// JSON null when the user has no subscription row. device_count counts every devices row for the
// user, whatever the membership's state.
QJsonValue AccountService::subscriptionRecord(qint64 userId)
{
    const Membership m = membership(userId);
    if (!m.exists)
        return QJsonValue::Null;
    const int devices =
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM devices WHERE user_id = ?"), {userId}).toInt();
    return QJsonObject{
        {QStringLiteral("status"), m.active ? QStringLiteral("active") : QStringLiteral("expired")},
        {QStringLiteral("expires_at"), ServiceTime::format(m.expiresAt)},
        {QStringLiteral("plan_name"), m.planName},
        {QStringLiteral("device_limit"), m.deviceLimit},
        {QStringLiteral("device_count"), devices},
    };
}

// A token whose user row is gone gets the same invalid-token error as an unknown token. member_no
// is 100000 plus the id, so id 42 gives "100042".
QJsonObject AccountService::userRecord(qint64 userId)
{
    QSqlQuery row = m_db.run(QStringLiteral("SELECT email, display_name FROM users WHERE id = ?"), {userId});
    if (!row.next())
        throw ServiceError(ServiceError::kBadCredentials, QStringLiteral("token invalid or expired"));
    return QJsonObject{
        {QStringLiteral("id"), QString::number(userId)},
        {QStringLiteral("member_no"), QString::number(100000 + userId)},
        {QStringLiteral("email"), row.value(0).toString()},
        {QStringLiteral("display_name"), row.value(1).toString()},
        {QStringLiteral("subscription"), subscriptionRecord(userId)},
    };
}
