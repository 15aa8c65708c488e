/*
 * Registers every HTTP route on one router and wraps the JSON API routes in a common pipeline.
 * Each /api/v1 route goes through api(), whose stored lambda calls runApi: optional token lookup,
 * a Content-Type check in strict mode, then BodySchema validation before the handler runs and its
 * value is wrapped with HttpReply::ok. The /dev routes go through dev(), which answers only
 * loopback callers. The /pay pages are added straight to the router and skip token, schema and
 * JSON envelope. observe() sits outside routing and feeds the request log.
 */
#include "api_routes.h"

#include "account_service.h"
#include "device_service.h"
#include "order_service.h"
#include "payment_page.h"
#include "request_log.h"
#include "service_error.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <memory>

namespace {

using Kind = BodySchema::Kind;

// Wraps a list as {"items": [...]}, the shape that every list route here returns.
QJsonObject items(const QJsonArray &list)
{
    return {{QStringLiteral("items"), list}};
}

bool isLoopback(const QHostAddress &address)
{
    if (address.isLoopback())
        return true;
    bool mapped = false;
    const QHostAddress v4(address.toIPv4Address(&mapped));
    return mapped && v4.isLoopback();
}

bool hasJsonContentType(const IncomingRequest &request)
{
    const QByteArray value = request.header(QByteArrayLiteral("content-type"));
    // Drops any parameters after ';', so "Application/JSON; charset=utf-8" compares as
    // "application/json".
    const QByteArray media = value.left(value.indexOf(';') < 0 ? value.size() : value.indexOf(';'));
    return media.trimmed().toLower() == QByteArrayLiteral("application/json");
}

} // namespace

// Every route is registered here, so the router is complete once construction ends. Each handler
// captures this, so the object must outlive any request that the router dispatches.
ApiRoutes::ApiRoutes(AccountService &accounts, DeviceService &devices, OrderService &orders, RequestLog &log,
                     Settings settings)
    : m_accounts(accounts), m_devices(devices), m_orders(orders), m_log(log), m_settings(std::move(settings))
{
    addAccountRoutes();
    addDeviceRoutes();
    addOrderRoutes();
    addPaymentPages();
    addDevRoutes();
}

void ApiRoutes::observe(const IncomingRequest &request)
{
    // Recording happens only in strict mode and never for /dev/ paths, so reading or clearing the
    // log through /dev/requests does not add entries to it.
    if (!m_settings.strict || request.rawPath.startsWith(QLatin1String("/dev/")))
        return;
    // Left empty when there is no Authorization header; otherwise it holds whether the bearer
    // token maps to a user.
    std::optional<bool> tokenValid;
    if (request.hasHeader(QByteArrayLiteral("authorization")))
        tokenValid = m_accounts.userForToken(request.bearerToken()).has_value();
    m_log.record(request, tokenValid);
}

// Schema and handler move into shared pointers held by the router's lambda, so the raw pointers
// passed to runApi stay valid for as long as the route exists.
void ApiRoutes::api(const QString &method, const QString &path, bool needsToken, BodySchema schema,
                    ApiHandler handler)
{
    // The router keeps the lambda for the life of the service, and with it these two.
    auto sharedSchema = std::make_shared<const BodySchema>(std::move(schema));
    auto sharedHandler = std::make_shared<const ApiHandler>(std::move(handler));
    m_router.add(method, path, [this, needsToken, sharedSchema, sharedHandler](IncomingRequest request) {
        return runApi(std::move(request), needsToken, sharedSchema.get(), sharedHandler.get());
    });
}

// The steps run in a fixed order: token, Content-Type (strict only), body schema, handler. The
// request moves into the Call only after the schema has read request.body. Any ServiceError thrown
// here or in the handler is left to the caller to turn into a reply.
QCoro::Task<HttpReply> ApiRoutes::runApi(IncomingRequest request, bool needsToken, const BodySchema *schema,
                                         const ApiHandler *handler)
{
    Call call;
    // The two open routes pass needsToken false and keep userId at 0.
    if (needsToken)
        call.userId = m_accounts.authenticate(request.bearerToken());
    if (m_settings.strict && !hasJsonContentType(request))
        throw ServiceError(ServiceError::kInvalidInput,
                           QStringLiteral("Content-Type must be application/json"));
    call.body = schema->check(request.body, m_settings.strict);
    call.request = std::move(request);
    const QJsonValue data = co_await (*handler)(std::move(call));
    co_return HttpReply::ok(data);
}

void ApiRoutes::dev(const QString &method, const QString &path,
                    std::function<HttpReply(IncomingRequest)> handler)
{
    // The handler is moved into the route's lambda and called synchronously inside the coroutine.
    m_router.add(
        method, path, [handler = std::move(handler)](IncomingRequest request) -> QCoro::Task<HttpReply> {
            // Development helpers change accounts without a token: this machine only.
            if (!isLoopback(request.remote))
                co_return HttpReply::failure(ServiceError::kNotFound, QStringLiteral("unknown path"));
            co_return handler(std::move(request));
        });
}

QString ApiRoutes::baseUrl(const IncomingRequest &request) const
{
    static const QRegularExpression hostForm(QRegularExpression::anchoredPattern(
        QStringLiteral("([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]{1,5})?")));
    const QString host = QString::fromLatin1(request.header(QByteArrayLiteral("host")));
    if (hostForm.match(host).hasMatch())
        return QStringLiteral("http://") + host;
    return m_settings.fallbackBase;
}

void ApiRoutes::addAccountRoutes()
{
    api(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"), false,
        {{QStringLiteral("account"), Kind::Text}, {QStringLiteral("password"), Kind::Text}},
        [this](Call call) -> QCoro::Task<QJsonValue> {
            // The peer address as text is passed to login() as the source of the attempt.
            const QString source = call.request.remote.toString();
            const auto signedIn =
                m_accounts.login(call.body.value(QStringLiteral("account")).toString(),
                                 call.body.value(QStringLiteral("password")).toString(), source);
            // Login and registration answer with the same shape: the new token and the user's
            // record.
            co_return QJsonObject{{QStringLiteral("access_token"), signedIn.token},
                                  {QStringLiteral("user"), m_accounts.userRecord(signedIn.userId)}};
        });
    api(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/register"), false,
        {{QStringLiteral("email"), Kind::Text},
         {QStringLiteral("password"), Kind::Text},
         {QStringLiteral("display_name"), Kind::Text}},
        [this](Call call) -> QCoro::Task<QJsonValue> {
            const auto signedIn =
                m_accounts.registerAccount(call.body.value(QStringLiteral("email")).toString(),
                                           call.body.value(QStringLiteral("password")).toString(),
                                           call.body.value(QStringLiteral("display_name")).toString());
            co_return QJsonObject{{QStringLiteral("access_token"), signedIn.token},
                                  {QStringLiteral("user"), m_accounts.userRecord(signedIn.userId)}};
        });
    api(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"), true, {},
        [this](Call call) -> QCoro::Task<QJsonValue> {
            // Hands the same bearer token that runApi authenticated to logout().
            m_accounts.logout(call.request.bearerToken());
            co_return QJsonValue::Null;
        });
    api(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/password"), true,
        {{QStringLiteral("old_password"), Kind::Text}, {QStringLiteral("new_password"), Kind::Text}},
        [this](Call call) -> QCoro::Task<QJsonValue> {
            // call.userId comes from the token, so the password changed is always that of the
            // signed-in user.
            m_accounts.changePassword(call.userId, call.body.value(QStringLiteral("old_password")).toString(),
                                      call.body.value(QStringLiteral("new_password")).toString());
            co_return QJsonValue::Null;
        });
    api(QStringLiteral("GET"), QStringLiteral("/api/v1/user"), true, {},
        [this](Call call) -> QCoro::Task<QJsonValue> { co_return m_accounts.userRecord(call.userId); });
}

void ApiRoutes::addDeviceRoutes()
{
    // The node list is the same for every signed-in user; the call itself is not used.
    api(QStringLiteral("GET"), QStringLiteral("/api/v1/nodes"), true, {},
        [this](Call) -> QCoro::Task<QJsonValue> { co_return items(m_devices.nodeRecords()); });
    api(QStringLiteral("POST"), QStringLiteral("/api/v1/device/register"), true,
        {{QStringLiteral("device_uid"), Kind::Text},
         {QStringLiteral("platform"), Kind::Text},
         {QStringLiteral("name"), Kind::Text},
         {QStringLiteral("wg_public_key"), Kind::Text},
         {QStringLiteral("node_id"), Kind::Text}},
        [this](Call call) -> QCoro::Task<QJsonValue> {
            const QJsonObject &b = call.body;
            // Builds the Registration from the five members in the order the schema lists them;
            // all five are already known to be strings.
            DeviceService::Registration registration{b.value(QStringLiteral("device_uid")).toString(),
                                                     b.value(QStringLiteral("platform")).toString(),
                                                     b.value(QStringLiteral("name")).toString(),
                                                     b.value(QStringLiteral("wg_public_key")).toString(),
                                                     b.value(QStringLiteral("node_id")).toString()};
            // registerDevice is asynchronous; its result becomes the reply's data unchanged.
            co_return co_await m_devices.registerDevice(call.userId, std::move(registration));
        });
    api(QStringLiteral("POST"), QStringLiteral("/api/v1/device/heartbeat"), true,
        {{QStringLiteral("device_uid"), Kind::Text},
         {QStringLiteral("node_id"), Kind::Text},
         {QStringLiteral("bytes_up"), Kind::Number},
         {QStringLiteral("bytes_down"), Kind::Number},
         {QStringLiteral("connected_seconds"), Kind::Number},
         {QStringLiteral("client_ip"), Kind::Text}},
        [this](Call call) -> QCoro::Task<QJsonValue> {
            const QJsonObject &b = call.body;
            // The three counters are JSON numbers, so they reach heartbeat() as doubles.
            m_devices.heartbeat(call.userId,
                                {b.value(QStringLiteral("device_uid")).toString(),
                                 b.value(QStringLiteral("node_id")).toString(),
                                 b.value(QStringLiteral("bytes_up")).toDouble(),
                                 b.value(QStringLiteral("bytes_down")).toDouble(),
                                 b.value(QStringLiteral("connected_seconds")).toDouble(),
                                 b.value(QStringLiteral("client_ip")).toString()});
            co_return QJsonValue::Null;
        });
    api(QStringLiteral("GET"), QStringLiteral("/api/v1/devices"), true, {},
        [this](Call call) -> QCoro::Task<QJsonValue> { co_return items(m_devices.devices(call.userId)); });
    api(QStringLiteral("DELETE"), QStringLiteral("/api/v1/devices/<id>"), true, {},
        [this](Call call) -> QCoro::Task<QJsonValue> {
            // captures.at(0) is the <id> path segment, passed through as text.
            co_await m_devices.removeDevice(call.userId, call.request.captures.at(0));
            co_return QJsonValue::Null;
        });
}

void ApiRoutes::addOrderRoutes()
{
    api(QStringLiteral("GET"), QStringLiteral("/api/v1/plans"), true, {},
        [this](Call) -> QCoro::Task<QJsonValue> { co_return items(m_orders.plans()); });
    api(QStringLiteral("GET"), QStringLiteral("/api/v1/pay-channels"), true, {},
        [this](Call) -> QCoro::Task<QJsonValue> { co_return items(m_orders.payChannels()); });
    api(QStringLiteral("POST"), QStringLiteral("/api/v1/orders"), true,
        {{QStringLiteral("plan_id"), Kind::Text}, {QStringLiteral("pay_channel"), Kind::Text}},
        [this](Call call) -> QCoro::Task<QJsonValue> {
            // The base URL comes from the request's Host header, or the fallback, through
            // baseUrl().
            co_return m_orders.createOrder(call.userId, call.body.value(QStringLiteral("plan_id")).toString(),
                                           call.body.value(QStringLiteral("pay_channel")).toString(),
                                           baseUrl(call.request));
        });
    api(QStringLiteral("GET"), QStringLiteral("/api/v1/orders"), true, {},
        [this](Call call) -> QCoro::Task<QJsonValue> { co_return items(m_orders.orders(call.userId)); });
    api(QStringLiteral("GET"), QStringLiteral("/api/v1/orders/<id>"), true, {},
        [this](Call call) -> QCoro::Task<QJsonValue> {
            // The order id is the <id> segment, looked up together with the caller's user id.
            co_return m_orders.orderStatus(call.userId, call.request.captures.at(0));
        });
}

void ApiRoutes::addPaymentPages()
{
    // The browser has no token: knowing the order's link is what lets one pay it, as with a
    // real payment gateway.
    m_router.add(QStringLiteral("GET"), QStringLiteral("/pay/<id>"),
                 [this](IncomingRequest request) -> QCoro::Task<HttpReply> {
                     // An order with no page view answers with the not-found HTML page and status
                     // 404 instead of a JSON envelope.
                     const auto view = m_orders.pageView(request.captures.at(0));
                     co_return view ? HttpReply::html(PaymentPage::checkout(*view))
                                    : HttpReply::html(PaymentPage::notFound(), 404);
                 });
    m_router.add(QStringLiteral("POST"), QStringLiteral("/pay/<id>/confirm"),
                 [this](IncomingRequest request) -> QCoro::Task<HttpReply> {
                     const QString id = request.captures.at(0);
                     // When markPaid reports failure the reply is the not-found page. After
                     // success the view is read again, so the done page shows the order in its
                     // updated state.
                     if (!m_orders.markPaid(id))
                         co_return HttpReply::html(PaymentPage::notFound(), 404);
                     co_return HttpReply::html(PaymentPage::done(*m_orders.pageView(id)));
                 });
}

void ApiRoutes::addDevRoutes()
{
    // Dev handlers are plain functions returning HttpReply directly, without the token, schema or
    // JSON content-type checks of api().
    dev(QStringLiteral("POST"), QStringLiteral("/dev/orders/<id>/mark-paid"),
        [this](IncomingRequest request) {
            const QString id = request.captures.at(0);
            // Unlike the /pay confirm page, a failure here answers with a JSON 404 envelope.
            if (!m_orders.markPaid(id))
                return HttpReply::failure(ServiceError::kNotFound, QStringLiteral("order not found"));
            return HttpReply::ok(
                QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("status"), QStringLiteral("paid")}});
        });
    dev(QStringLiteral("GET"), QStringLiteral("/dev/devices/<device_uid>"), [this](IncomingRequest request) {
        // inspect() takes the device_uid segment alone, without a user, so any user's device can
        // be looked up from this machine.
        const auto info = m_devices.inspect(request.captures.at(0));
        if (!info)
            return HttpReply::failure(ServiceError::kNotFound, QStringLiteral("device not found"));
        return HttpReply::ok(*info);
    });
    dev(QStringLiteral("GET"), QStringLiteral("/dev/requests"),
        [this](IncomingRequest) { return HttpReply::ok(items(m_log.items())); });
    dev(QStringLiteral("DELETE"), QStringLiteral("/dev/requests"), [this](IncomingRequest) {
        // Answers with an empty ok reply once the log is cleared.
        m_log.clear();
        return HttpReply::ok();
    });
}
