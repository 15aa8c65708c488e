#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class AccountService;
class Database;

// Plans, payment channels and orders. A paid order extends the buyer's membership.
class OrderService
{
public:
    // What the payment page shows of an order.
    struct PageView
    {
        QString id;
        QString orderNo;
        QString planName;
        QString amount; // "30.00"
        QString currency;
        bool paid = false;
    };

    OrderService(Database &db, AccountService &accounts) : m_db(db), m_accounts(accounts) { }

    QJsonArray plans();
    QJsonArray payChannels();
    // baseUrl: this service's address as the caller reached it, for the payment page link.
    QJsonObject createOrder(qint64 userId, const QString &planId, const QString &payChannel,
                            const QString &baseUrl);
    QJsonArray orders(qint64 userId);
    // Only the caller's own orders; any other id is 40004.
    QJsonObject orderStatus(qint64 userId, const QString &orderId);

    // Marks a pending order paid and extends the membership once; paying a paid order again
    // changes nothing. False when there is no such order.
    bool markPaid(const QString &orderId);
    std::optional<PageView> pageView(const QString &orderId);

    static QString amountText(qint64 cents);
    static const QString kUsdtAddress;

private:
    std::optional<qint64> parseId(const QString &orderId) const;

    Database &m_db;
    AccountService &m_accounts;
};
