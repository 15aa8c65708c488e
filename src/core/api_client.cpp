#include "core/api_client.h"

#include "core/api_exception.h"
#include "core/app_config.h"
#include "core/invalid_argument_error.h"
#include "core/malformed_reply_error.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"
#include "platform/secret_store.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {
const QString kInvalidResponse = QStringLiteral("invalid response");

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
} // namespace

ApiClient::ApiClient(const QString &baseUrl, PreferenceStore &prefs, SecretStore &secrets, QObject *parent)
    : QObject(parent), m_baseUrl(AppConfig::normalize(baseUrl)), m_prefs(prefs), m_secrets(secrets)
{
    // Reply bodies are read whole; redirects are not part of the service's contract.
    m_nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ApiClient::~ApiClient() = default;

void ApiClient::repointBaseUrl(const QString &url)
{
    m_baseUrl = AppConfig::normalize(url);
}

QCoro::Task<QJsonObject> ApiClient::get(const QString &path)
{
    return send("GET", path, std::nullopt);
}

QCoro::Task<QJsonObject> ApiClient::post(const QString &path, std::optional<OrderedJsonObject> body)
{
    std::optional<QByteArray> encoded;
    if (body)
        encoded = body->toJson();
    return send("POST", path, std::move(encoded));
}

QCoro::Task<QJsonObject> ApiClient::delete_(const QString &path)
{
    return send("DELETE", path, std::nullopt);
}

QCoro::Task<QJsonObject> ApiClient::send(QByteArray method, QString path, std::optional<QByteArray> body)
{
    // The interceptor: the token is read for each request, so a token saved or cleared
    // meanwhile applies from the next request on. A failure to read it fails the request.
    const std::optional<QString> token = co_await getToken();

    QNetworkRequest request(QUrl(m_baseUrl + path, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (token && !token->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        body ? m_nam.sendCustomRequest(request, method, *body) : m_nam.sendCustomRequest(request, method));

    // A limit on reaching the service only: once the request has gone out, the reply may
    // take as long as it takes. A reused keep-alive connection still emits requestSent.
    bool timedOut = false;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    QObject::connect(&connectTimer, &QTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->abort();
    });
    connectTimer.start(m_connectTimeout);

    co_await qCoro(raw).waitForFinished();
    connectTimer.stop();

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray payload = raw->isOpen() ? raw->readAll() : QByteArray();
    const bool hasStatus = status.isValid() && status.toInt() > 0;

    if (hasStatus && status.toInt() < 600)
        co_return unwrap(payload);
    if (raw->error() != QNetworkReply::NoError || hasStatus) {
        if (!payload.isEmpty())
            co_return unwrap(payload);
        QString description = timedOut ? QStringLiteral("Connection timed out") : raw->errorString();
        if (description.isEmpty())
            description = QStringLiteral("network error");
        throw ApiException(ApiException::kClientSide, description);
    }
    // Finished without error and without a status: not an HTTP reply at all.
    throw ApiException(ApiException::kClientSide, QStringLiteral("network error"));
}

QJsonObject ApiClient::unwrap(const QByteArray &body)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        throw ApiException(ApiException::kClientSide, kInvalidResponse);
    const QJsonObject envelope = doc.object();

    // A null member reads as an absent one, as everywhere in the service's records.
    int code = -1;
    const QJsonValue codeValue = envelope.value(QStringLiteral("code"));
    if (!codeValue.isUndefined() && !codeValue.isNull()) {
        const double d = codeValue.toDouble();
        if (!codeValue.isDouble() || d != std::trunc(d) || std::fabs(d) > 2147483647.0)
            throw MalformedReplyError(QStringLiteral("envelope code is not an integer"));
        code = static_cast<int>(d);
    }
    std::optional<QString> message;
    const QJsonValue messageValue = envelope.value(QStringLiteral("message"));
    if (!messageValue.isUndefined() && !messageValue.isNull()) {
        if (!messageValue.isString())
            throw MalformedReplyError(QStringLiteral("envelope message is not a text"));
        message = messageValue.toString();
    }
    if (code != 0)
        throw ApiException(code, message.value_or(QStringLiteral("error")));

    const QJsonValue data = envelope.value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull())
        return QJsonObject();
    if (data.isObject())
        return data.toObject();
    return QJsonObject{{QStringLiteral("value"), data}};
}

QList<QJsonObject> ApiClient::items(const QJsonObject &data)
{
    const QJsonValue value = data.value(QStringLiteral("items"));
    if (!value.isArray())
        return {};
    QList<QJsonObject> out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw MalformedReplyError(QStringLiteral("a list element is not an object"));
        out.append(element.toObject());
    }
    return out;
}

QCoro::Task<std::optional<QString>> ApiClient::getToken()
{
    std::optional<QString> token = co_await m_secrets.read(SecretStore::accessTokenName);
    if (token)
        co_return token;
    // A token left in the plain preference store by an earlier installation moves into the
    // protected store on first read.
    const std::optional<QString> legacy = m_prefs.getString(PreferenceKeys::accessToken);
    if (!legacy)
        co_return std::nullopt;
    co_await m_secrets.write(SecretStore::accessTokenName, *legacy);
    co_await m_prefs.remove(PreferenceKeys::accessToken);
    co_return legacy;
}

QCoro::Task<void> ApiClient::saveToken(const QString &token)
{
    co_await m_secrets.write(SecretStore::accessTokenName, token);
}

QCoro::Task<void> ApiClient::clearToken()
{
    co_await m_secrets.remove(SecretStore::accessTokenName);
}

QString ApiClient::pathSegment(const QString &id)
{
    // QUrl decodes %2E and the HTTP stack then removes dot-segments, so "." and ".." cannot
    // travel as one segment at all: such an identifier is refused before anything is sent.
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        throw InvalidArgumentError(QStringLiteral("identifier is not a valid path segment"));
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<void> ApiClient::changePassword(const QString &oldPassword, const QString &newPassword)
{
    // g++ 12 rejects a braced list inside a co_await expression: build the body first.
    OrderedJsonObject body;
    body.insert(QStringLiteral("old_password"), oldPassword).insert(QStringLiteral("new_password"), newPassword);
    co_await post(QStringLiteral("/api/v1/auth/password"), std::move(body));
}

QCoro::Task<QList<QJsonObject>> ApiClient::listDevices()
{
    co_return items(co_await get(QStringLiteral("/api/v1/devices")));
}

QCoro::Task<void> ApiClient::deleteDevice(const QString &id)
{
    co_await delete_(QStringLiteral("/api/v1/devices/") + pathSegment(id));
}

QCoro::Task<QList<QJsonObject>> ApiClient::listPlans()
{
    co_return items(co_await get(QStringLiteral("/api/v1/plans")));
}

QCoro::Task<QList<QJsonObject>> ApiClient::listPayMethods()
{
    co_return items(co_await get(QStringLiteral("/api/v1/pay-channels")));
}

QCoro::Task<QJsonObject> ApiClient::createOrder(const QString &payMethod, const QString &planId)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("plan_id"), planId).insert(QStringLiteral("pay_channel"), payMethod);
    co_return co_await post(QStringLiteral("/api/v1/orders"), std::move(body));
}

QCoro::Task<QJsonObject> ApiClient::getOrder(const QString &orderId)
{
    co_return co_await get(QStringLiteral("/api/v1/orders/") + pathSegment(orderId));
}

QCoro::Task<QList<QJsonObject>> ApiClient::listOrders()
{
    co_return items(co_await get(QStringLiteral("/api/v1/orders")));
}
