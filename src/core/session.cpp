/*
 * Keeps the signed-in user's record and drives, through the ApiClient, the service calls that
 * create, restore, refresh or drop it. bootstrap() turns a saved token into a user record at
 * start. login() and register_() post credentials and pass the reply to completeSignIn(), which
 * saves the token, keeps the reply's user and then refreshes the record. logout() and
 * setApiBaseOverride() clear the token and the record. Each change of state is followed by
 * changed(), the notify signal of every property.
 */
#include "core/session.h"

#include "core/api_client.h"
#include "core/app_config.h"
#include "core/malformed_reply_error.h"
#include "core/record.h"

Session::Session(ApiClient &api, QObject *parent) : QObject(parent), m_api(api) {}

std::optional<QJsonObject> Session::subscription() const
{
    if (!m_user)
        return std::nullopt;
    return Record::optionalObject(*m_user, QStringLiteral("subscription"));
}

QString Session::apiBase() const
{
    return m_api.baseUrl();
}

QVariantMap Session::userMap() const
{
    return m_user ? m_user->toVariantMap() : QVariantMap();
}

QVariantMap Session::subscriptionMap() const
{
    const auto s = subscription();
    return s ? s->toVariantMap() : QVariantMap();
}

QCoro::Task<void> Session::bootstrap()
{
    // Listeners see bootstrapping as true before any awaited call.
    m_bootstrapping = true;
    Q_EMIT changed();

    bool failed = false;
    try {
        // The base URL is recomputed from the preferences before the token is read, so a stored
        // override applies to the restore request.
        m_api.repointBaseUrl(AppConfig::effectiveApiBase(m_api.prefsOrGet()));
        const std::optional<QString> token = co_await m_api.getToken();
        // No token, or an empty one, is a plain signed-out start and not a failure, so nothing is
        // cleared.
        if (!token || token->isEmpty()) {
            m_user.reset();
        } else {
            m_user = co_await m_api.get(QStringLiteral("/api/v1/user"));
        }
    } catch (...) {
        // Whatever went wrong (a rejected token, no network, a malformed reply), the restore
        // ends signed out and the token is discarded.
        failed = true;
    }

    // A failure while discarding the token is held back, so bootstrapping still ends and changed()
    // is emitted before it is rethrown.
    std::exception_ptr clearFailure;
    if (failed) {
        m_user.reset();
        try {
            co_await m_api.clearToken();
        } catch (...) {
            clearFailure = std::current_exception();
        }
    }
    m_bootstrapping = false;
    Q_EMIT changed();
    if (clearFailure)
        std::rethrow_exception(clearFailure);
}

QCoro::Task<void> Session::completeSignIn(QJsonObject reply)
{
    const QJsonValue token = reply.value(QStringLiteral("access_token"));
    // The token is saved before the user member is checked.
    if (!token.isString())
        throw MalformedReplyError(QStringLiteral("sign-in reply without access_token"));
    co_await m_api.saveToken(token.toString());

    const QJsonValue user = reply.value(QStringLiteral("user"));
    if (!user.isObject())
        throw MalformedReplyError(QStringLiteral("sign-in reply without user"));
    // Signed in from here on with the record the reply carried; changed() is left to refreshUser()
    // or to the catch below.
    m_user = user.toObject();

    try {
        co_await refreshUser();
    } catch (...) {
        // The record of the sign-in reply stands; listeners still hear of the new user.
        Q_EMIT changed();
    }
}

QCoro::Task<void> Session::login(QString account, QString password)
{
    OrderedJsonObject body;
    // OrderedJsonObject keeps account before password in the request body.
    body.insert(QStringLiteral("account"), account).insert(QStringLiteral("password"), password);
    QJsonObject reply = co_await m_api.post(QStringLiteral("/api/v1/auth/login"), std::move(body));
    co_await completeSignIn(std::move(reply));
}

QCoro::Task<void> Session::register_(QString email, QString password, QString displayName)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("email"), email)
        .insert(QStringLiteral("password"), password)
        .insert(QStringLiteral("display_name"), displayName);
    QJsonObject reply = co_await m_api.post(QStringLiteral("/api/v1/auth/register"), std::move(body));
    co_await completeSignIn(std::move(reply));
}

QCoro::Task<void> Session::logout()
{
    try {
        co_await m_api.post(QStringLiteral("/api/v1/auth/logout"));
    } catch (...) {
        // Signing out locally must work without the service.
    }
    // Unlike the logout request, a failure to clear the stored token propagates, and the record
    // and changed() are then skipped.
    co_await m_api.clearToken();
    m_user.reset();
    Q_EMIT changed();
}

QCoro::Task<void> Session::refreshUser()
{
    QJsonObject user = co_await m_api.get(QStringLiteral("/api/v1/user"));
    // A failed request throws before this line, leaving the previous record in place and emitting
    // nothing.
    m_user = std::move(user);
    Q_EMIT changed();
}

QCoro::Task<void> Session::changePassword(QString oldPassword, QString newPassword)
{
    co_await m_api.changePassword(oldPassword, newPassword);
}

QCoro::Task<void> Session::setApiBaseOverride(std::optional<QString> text)
{
    // Absent, empty or blank text clears the override; any other text is stored trimmed.
    const QString trimmed = text.value_or(QString()).trimmed();
    if (!trimmed.isEmpty())
        co_await AppConfig::setOverride(m_api.prefsOrGet(), trimmed);
    else
        co_await AppConfig::clearOverride(m_api.prefsOrGet());
    // Repointed after the preference write, from the effective base rather than the given text, so
    // the same rule as in bootstrap() picks the URL.
    m_api.repointBaseUrl(AppConfig::effectiveApiBase(m_api.prefsOrGet()));
    try {
        co_await m_api.clearToken();
    } catch (...) {
        // The token belonged to the previous endpoint; a stale one is replaced at next sign-in.
    }
    // Signed out whether or not the token could be cleared.
    m_user.reset();
    Q_EMIT changed();
}
