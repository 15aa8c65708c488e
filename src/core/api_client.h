#pragma once

#include "core/ordered_json_object.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <chrono>
#include <optional>

class PreferenceStore;
class SecretStore;

// The one gateway to the service's HTTP JSON API. Every reply is an envelope
// {code, message, data}; code 0 is success, anything else raises ApiException. The bearer
// token is read from the secret store for each request.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{10000};

    ApiClient(const QString &baseUrl, PreferenceStore &prefs, SecretStore &secrets, QObject *parent = nullptr);
    ~ApiClient() override;

    QString baseUrl() const { return m_baseUrl; }
    void repointBaseUrl(const QString &url);
    PreferenceStore &prefsOrGet() const { return m_prefs; }

    QCoro::Task<QJsonObject> get(const QString &path);
    QCoro::Task<QJsonObject> post(const QString &path, std::optional<OrderedJsonObject> body = std::nullopt);
    QCoro::Task<QJsonObject> delete_(const QString &path);

    // The `items` member as a list of objects; absent or not a list gives an empty list,
    // an element that is not an object throws MalformedReplyError.
    static QList<QJsonObject> items(const QJsonObject &data);

    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<void> saveToken(const QString &token);
    QCoro::Task<void> clearToken();

    // Service operations with a method of their own; the others go through get/post.
    QCoro::Task<void> changePassword(const QString &oldPassword, const QString &newPassword);
    QCoro::Task<QList<QJsonObject>> listDevices();
    QCoro::Task<void> deleteDevice(const QString &id);
    QCoro::Task<QList<QJsonObject>> listPlans();
    QCoro::Task<QList<QJsonObject>> listPayMethods();
    QCoro::Task<QJsonObject> createOrder(const QString &payMethod, const QString &planId);
    QCoro::Task<QJsonObject> getOrder(const QString &orderId);
    QCoro::Task<QList<QJsonObject>> listOrders();

    // One path segment, percent-encoded outside the unreserved set. "." and ".." throw
    // InvalidArgumentError: they would climb the path.
    static QString pathSegment(const QString &id);
    // The unwrapped data of a reply body, by the envelope rules (throws ApiException or
    // MalformedReplyError).
    static QJsonObject unwrap(const QByteArray &body);

    // For tests: a shorter connection limit.
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }

private:
    QCoro::Task<QJsonObject> send(QByteArray method, QString path, std::optional<QByteArray> body);

    QNetworkAccessManager m_nam;
    QString m_baseUrl;
    PreferenceStore &m_prefs;
    SecretStore &m_secrets;
    std::chrono::milliseconds m_connectTimeout = kConnectTimeout;
};
