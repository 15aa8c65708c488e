/*
 * Fills a fresh database with demo data. It creates three accounts sharing one password: one with
 * an active membership, one with none and one whose membership has lapsed. It then inserts four
 * plans and four payment channels. The inserts go through Database::run with bound values, and the
 * position columns keep the list order given here.
 */
#include "demo_seed.h"

#include "account_service.h"
#include "database.h"
#include "service_time.h"

#include <QVariant>

namespace DemoSeed {

void apply(Database &db, AccountService &accounts)
{
    const QString password = QStringLiteral("demo12345");
    const QDateTime now = ServiceTime::now();

    const qint64 demo =
        accounts.createUser(QStringLiteral("demo@tavrin.example"), password, QStringLiteral("Demo"));
    // Active for 30 days from now, with a limit of three devices.
    accounts.setMembership(demo, now.addDays(30), QStringLiteral("Monthly"), 3);
    accounts.createUser(QStringLiteral("free@tavrin.example"), password, QStringLiteral("Free"));
    const qint64 lapsed =
        accounts.createUser(QStringLiteral("expired@tavrin.example"), password, QStringLiteral("Expired"));
    // Expired three days ago, so this account has a membership row but its end time is in the
    // past.
    accounts.setMembership(lapsed, now.addDays(-3), QStringLiteral("Monthly"), 3);

    struct Plan
    {
        const char *id;
        const char *name;
        int days;
        qint64 cents;
        const char *currency;
        int devices;
        // The quarterly plan's limit works out to 200 GiB, 214748364800 bytes.
        qint64 trafficBytes; // 0: unlimited
    };
    // Per day: 100, about 87, about 73 (the best value) and about 100 cents.
    const Plan plans[] = {
        {"monthly", "Monthly", 30, 3000, "CNY", 3, 0},
        {"quarterly", "Quarterly", 90, 7800, "CNY", 3, 200LL * 1024 * 1024 * 1024},
        {"yearly", "Yearly", 365, 26800, "CNY", 5, 0},
        {"weekly-usd", "Weekly (USD)", 7, 699, "USD", 2, 0},
    };
    // Positions run 0 to 3 in array order.
    int position = 0;
    for (const Plan &p : plans) {
        db.run(QStringLiteral("INSERT INTO plans (id, position, name, duration_days, price_cents, currency,"
                              " device_limit, traffic_limit_bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {QString::fromLatin1(p.id), position++, QString::fromLatin1(p.name), p.days, p.cents,
                QString::fromLatin1(p.currency), p.devices,
                p.trafficBytes > 0 ? QVariant(p.trafficBytes) : QVariant(QMetaType(QMetaType::LongLong))});
    }

    // Positions start again at 0 for the channel list.
    position = 0;
    for (const char *method : {"alipay", "wechat", "usdt", "mock"}) {
        db.run(QStringLiteral("INSERT INTO pay_channels (method, position) VALUES (?, ?)"),
               {QString::fromLatin1(method), position++});
    }
}

} // namespace DemoSeed
