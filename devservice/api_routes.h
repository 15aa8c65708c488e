#pragma once

#include "body_schema.h"
#include "request_router.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

class AccountService;
class DeviceService;
class OrderService;
class RequestLog;

// Every route of the service: the client's API under /api/v1, the payment pages under /pay and
// the development helpers under /dev (answered only for callers on this machine).
class ApiRoutes
{
public:
    struct Settings
    {
        bool strict = false;
        QString fallbackBase; // "http://host:port", used when a request has no usable Host header
    };

    ApiRoutes(AccountService &accounts, DeviceService &devices, OrderService &orders, RequestLog &log,
              Settings settings);

    const RequestRouter &router() const { return m_router; }
    void setFallbackBase(const QString &base) { m_settings.fallbackBase = base; }
    // Called for every request as it arrives; records it in strict mode.
    void observe(const IncomingRequest &request);

private:
    // A checked API call: the signed-in user (0 for the two open routes) and the body object.
    struct Call
    {
        IncomingRequest request;
        qint64 userId = 0;
        QJsonObject body;
    };
    using ApiHandler = std::function<QCoro::Task<QJsonValue>(Call)>;

    void api(const QString &method, const QString &path, bool needsToken, BodySchema schema,
             ApiHandler handler);
    void dev(const QString &method, const QString &path, std::function<HttpReply(IncomingRequest)> handler);
    QCoro::Task<HttpReply> runApi(IncomingRequest request, bool needsToken, const BodySchema *schema,
                                  const ApiHandler *handler);
    QString baseUrl(const IncomingRequest &request) const;

    void addAccountRoutes();
    void addDeviceRoutes();
    void addOrderRoutes();
    void addPaymentPages();
    void addDevRoutes();

    AccountService &m_accounts;
    DeviceService &m_devices;
    OrderService &m_orders;
    RequestLog &m_log;
    Settings m_settings;
    RequestRouter m_router;
};
