/*
 * Serves the plan and payment-channel lists, creates orders against a known plan and channel, and
 * turns a pending order into an extended membership. Each order row copies the plan's name,
 * duration, device limit and price when it is created, so later plan changes do not alter it.
 * createOrder returns the order id as decimal text, and orderStatus, markPaid and pageView take it
 * back in that form through parseId. markPaid is the only path that moves an order from pending to
 * paid, and the mock branch of createOrder calls it at once. Writes that must land together run
 * between m_db.begin and commit and are rolled back before the exception is rethrown.
 */
#include "order_service.h"

#include "account_service.h"
#include "database.h"
#include "service_error.h"
#include "service_time.h"

#include <QSqlQuery>

// A clearly fake TRON-style address: the development service never receives real transfers.
const QString OrderService::kUsdtAddress = QStringLiteral("TDevServiceDemoWa11etAddre55xxxxxx");

namespace {

// The two values stored in orders.status; markPaid acts only on rows still holding kPending.
const QString kPending = QStringLiteral("pending");
const QString kPaid = QStringLiteral("paid");

// Used both for a malformed id and for a row that is missing or belongs to another user, so the
// reply never tells these cases apart.
[[noreturn]] void unknownOrder()
{
    throw ServiceError(ServiceError::kNotFound, QStringLiteral("order not found"));
}

} // namespace

// Splits integer cents into whole units and a two-digit remainder: 3005 gives 30 and 5, padded to
// "30.05".
QString OrderService::amountText(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Accepts only the canonical decimal form of a positive id: "007" and "+7" parse to 7 but differ
// from QString::number(7) and are refused, as are "0" and "-3".
std::optional<qint64> OrderService::parseId(const QString &orderId) const
{
    bool ok = false;
    const qint64 id = orderId.toLongLong(&ok);
    if (!ok || id <= 0 || QString::number(id) != orderId)
        return std::nullopt;
    return id;
}

QJsonArray OrderService::plans()
{
    // Rows come in the plans table's position order, which is the order the client receives.
    QSqlQuery row = m_db.run(QStringLiteral(
        "SELECT id, name, duration_days, price_cents, currency, device_limit, traffic_limit_bytes"
        " FROM plans ORDER BY position"));
    QJsonArray items;
    while (row.next()) {
        QJsonObject plan{
            {QStringLiteral("id"), row.value(0).toString()},
            {QStringLiteral("name"), row.value(1).toString()},
            {QStringLiteral("duration_days"), row.value(2).toInt()},
            {QStringLiteral("price_cents"), row.value(3).toLongLong()},
            {QStringLiteral("currency"), row.value(4).toString()},
            {QStringLiteral("device_limit"), row.value(5).toInt()},
        };
        // A NULL traffic limit leaves the member out of the plan object rather than sending null
        // or 0.
        if (!row.value(6).isNull())
            plan.insert(QStringLiteral("traffic_limit_bytes"), row.value(6).toLongLong());
        items.append(plan);
    }
    return items;
}

QJsonArray OrderService::payChannels()
{
    QSqlQuery row = m_db.run(QStringLiteral("SELECT method FROM pay_channels ORDER BY position"));
    QJsonArray items;
    while (row.next())
        items.append(QJsonObject{{QStringLiteral("method"), row.value(0).toString()}});
    return items;
}

QJsonObject OrderService::createOrder(qint64 userId, const QString &planId, const QString &payChannel,
                                      const QString &baseUrl)
{
    // The plan and the channel are both checked before any write, so an unknown plan (40004) or
    // channel (40100) leaves no order row behind.
    QSqlQuery plan = m_db.run(QStringLiteral("SELECT name, duration_days, device_limit, price_cents,"
                                             " currency FROM plans WHERE id = ?"),
                              {planId});
    if (!plan.next())
        throw ServiceError(ServiceError::kNotFound, QStringLiteral("plan not found"));
    if (!m_db.scalar(QStringLiteral("SELECT method FROM pay_channels WHERE method = ?"), {payChannel})
             .isValid())
        throw ServiceError(ServiceError::kInvalidInput, QStringLiteral("unknown pay_channel"));

    const QDateTime now = ServiceTime::now();
    // Price and currency are copied from the plan row now, so the stored order keeps the amount
    // that was quoted.
    const qint64 cents = plan.value(3).toLongLong();
    const QString currency = plan.value(4).toString();
    m_db.begin();
    qint64 id = 0;
    QString orderNo;
    try {
        const QSqlQuery insert = m_db.run(
            QStringLiteral("INSERT INTO orders (user_id, plan_id, plan_name, duration_days, device_limit,"
                           " amount_cents, currency, pay_channel, status, created_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {userId, planId, plan.value(0).toString(), plan.value(1).toInt(), plan.value(2).toInt(), cents,
             currency, payChannel, kPending, ServiceTime::format(now)});
        // The order number needs the id the insert produced, so it is written by a second
        // statement inside the same transaction; a failure in either statement leaves neither in
        // place.
        id = insert.lastInsertId().toLongLong();
        // Example: id 42 gives "TV", the current day as yyyyMMdd, then "000042"; ids above 999999
        // simply make the number longer.
        orderNo = QStringLiteral("TV%1%2")
                      .arg(now.toString(QStringLiteral("yyyyMMdd")))
                      .arg(id, 6, 10, QLatin1Char('0'));
        m_db.run(QStringLiteral("UPDATE orders SET order_no = ? WHERE id = ?"), {orderNo, id});
        m_db.commit();
    } catch (...) {
        m_db.rollback();
        throw;
    }

    const QString idText = QString::number(id);
    QJsonObject pay;
    // alipay and wechat both send the user to this service's own page at baseUrl/pay/<id>, usdt
    // returns the fixed address and the amount text to transfer, and every other channel name
    // found in pay_channels takes the last branch, where markPaid runs after the insert has
    // committed, so it finds the row and opens its own transaction.
    if (payChannel == QLatin1String("alipay") || payChannel == QLatin1String("wechat")) {
        pay = {{QStringLiteral("type"), QStringLiteral("epay")},
               {QStringLiteral("pay_url"), baseUrl + QStringLiteral("/pay/") + idText}};
    } else if (payChannel == QLatin1String("usdt")) {
        pay = {{QStringLiteral("type"), QStringLiteral("usdt")},
               {QStringLiteral("usdt_address"), kUsdtAddress},
               {QStringLiteral("amount"), amountText(cents)},
               {QStringLiteral("order_no"), orderNo}};
    } else {
        // "mock": a simulated payment that arrives at once.
        markPaid(idText);
        pay = {{QStringLiteral("type"), QStringLiteral("mock")}};
    }
    // The status in the reply is chosen from the channel name rather than reread from the row.
    return {
        {QStringLiteral("id"), idText},
        {QStringLiteral("order_no"), orderNo},
        {QStringLiteral("status"), payChannel == QLatin1String("mock") ? kPaid : kPending},
        {QStringLiteral("pay"), pay},
    };
}

QJsonArray OrderService::orders(qint64 userId)
{
    // Only the caller's orders, newest first by id; ids go out as strings, the same form
    // createOrder returns.
    QSqlQuery row = m_db.run(QStringLiteral("SELECT id, order_no, status, plan_name, plan_id, amount_cents,"
                                            " currency, created_at, pay_channel FROM orders"
                                            " WHERE user_id = ? ORDER BY id DESC"),
                             {userId});
    QJsonArray items;
    while (row.next()) {
        items.append(QJsonObject{
            {QStringLiteral("id"), row.value(0).toString()},
            {QStringLiteral("order_no"), row.value(1).toString()},
            {QStringLiteral("status"), row.value(2).toString()},
            {QStringLiteral("plan_name"), row.value(3).toString()},
            {QStringLiteral("plan_id"), row.value(4).toString()},
            {QStringLiteral("amount_cents"), row.value(5).toLongLong()},
            {QStringLiteral("currency"), row.value(6).toString()},
            {QStringLiteral("created_at"), row.value(7).toString()},
            {QStringLiteral("pay_channel"), row.value(8).toString()},
        });
    }
    return items;
}

QJsonObject OrderService::orderStatus(qint64 userId, const QString &orderId)
{
    // Another user's order is filtered out by the user_id condition and so looks exactly like a
    // missing one.
    const auto id = parseId(orderId);
    if (!id)
        unknownOrder();
    QSqlQuery row = m_db.run(
        QStringLiteral("SELECT status, order_no FROM orders WHERE id = ? AND user_id = ?"), {*id, userId});
    if (!row.next())
        unknownOrder();
    return {{QStringLiteral("id"), orderId},
            {QStringLiteral("status"), row.value(0).toString()},
            {QStringLiteral("order_no"), row.value(1).toString()}};
}

bool OrderService::markPaid(const QString &orderId)
{
    const auto id = parseId(orderId);
    if (!id)
        return false;
    QSqlQuery row = m_db.run(QStringLiteral("SELECT user_id, plan_name, duration_days, device_limit, status"
                                            " FROM orders WHERE id = ?"),
                             {*id});
    if (!row.next())
        return false;
    // Anything not pending counts as already handled: the call succeeds without touching the order
    // or the membership, so repeated confirmations extend only once.
    if (row.value(4).toString() != kPending)
        return true;

    const qint64 userId = row.value(0).toLongLong();
    const QDateTime now = ServiceTime::now();
    // The membership is read before the transaction opens. For example, one still active until day
    // D with a 30-day plan ends at D+30, while an expired or absent one ends 30 days from now.
    const AccountService::Membership current = m_accounts.membership(userId);
    // A membership still in force is extended from its end; otherwise from now.
    const QDateTime from = current.active ? current.expiresAt : now;
    // When the order carries no positive device limit, the user's current positive limit is kept,
    // or 1 is used when there is none.
    int deviceLimit = row.value(3).toInt();
    if (deviceLimit <= 0)
        deviceLimit = current.exists && current.deviceLimit > 0 ? current.deviceLimit : 1;

    // The status change and the membership update sit in one begin/commit; if setMembership
    // throws, the rollback leaves the order pending.
    m_db.begin();
    try {
        m_db.run(QStringLiteral("UPDATE orders SET status = ?, paid_at = ? WHERE id = ?"),
                 {kPaid, ServiceTime::format(now), *id});
        m_accounts.setMembership(userId, from.addDays(row.value(2).toInt()), row.value(1).toString(),
                                 deviceLimit);
        m_db.commit();
    } catch (...) {
        m_db.rollback();
        throw;
    }
    return true;
}

std::optional<OrderService::PageView> OrderService::pageView(const QString &orderId)
{
    // Looks the order up by id alone, with no user condition; a malformed or unknown id yields no
    // view.
    const auto id = parseId(orderId);
    if (!id)
        return std::nullopt;
    QSqlQuery row = m_db.run(QStringLiteral("SELECT order_no, plan_name, amount_cents, currency, status"
                                            " FROM orders WHERE id = ?"),
                             {*id});
    if (!row.next())
        return std::nullopt;
    // The amount is formatted by amountText, and paid is true only for the exact kPaid status.
    return PageView{orderId,
                    row.value(0).toString(),
                    row.value(1).toString(),
                    amountText(row.value(2).toLongLong()),
                    row.value(3).toString(),
                    row.value(4).toString() == kPaid};
}
