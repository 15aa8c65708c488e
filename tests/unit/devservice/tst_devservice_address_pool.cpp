// Tunnel addresses handed to devices: never the network, the node's own first host or the
// broadcast address, never one in use, nothing from a malformed pool.
#include "address_pool.h"

#include <QTest>

class TestDevServiceAddressPool : public QObject
{
    Q_OBJECT

private slots:
    void next_data()
    {
        QTest::addColumn<QString>("pool");
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("expected"); // empty: none free

        // The first free address is offset 2 in the network, because offsets 0 (network) and 1
        // (the node's own host) are never handed out.
        QTest::newRow("first device")
            << QStringLiteral("10.66.0.0/24") << QStringList() << QStringLiteral("10.66.0.2");
        QTest::newRow("skips used, fills gaps")
            << QStringLiteral("10.66.0.0/24")
            << QStringList{QStringLiteral("10.66.0.2"), QStringLiteral("10.66.0.4")}
            << QStringLiteral("10.66.0.3");
        // Host bits are masked off, so a pool written with a nonzero last octet behaves as the
        // network it lies in.
        QTest::newRow("host bits in the pool text are ignored")
            << QStringLiteral("10.66.0.77/24") << QStringList() << QStringLiteral("10.66.0.2");
        // A /23 spans 512 addresses. With offsets 2 to 255 used, the next free one is offset 256,
        // where the third octet carries over and the last octet restarts at 0. That address is a
        // valid host because only the /23's own network address is excluded.
        QTest::newRow("crosses an octet") << QStringLiteral("10.66.0.0/23") << [] {
            QStringList all;
            for (int i = 2; i <= 255; ++i)
                all << QStringLiteral("10.66.0.%1").arg(i);
            return all;
        }() << QStringLiteral("10.66.1.0");
        // A /30 holds four addresses (network, node host, device, broadcast), so offset 2 is the
        // only one to hand out.
        QTest::newRow("/30 has one device address")
            << QStringLiteral("192.168.5.8/30") << QStringList() << QStringLiteral("192.168.5.10");
        QTest::newRow("/30 full") << QStringLiteral("192.168.5.8/30")
                                  << QStringList{QStringLiteral("192.168.5.10")} << QString();
        // Offsets 2 through 254 fill a /24, and 0, 1 and 255 are never handed out, so nothing
        // remains.
        QTest::newRow("/24 full") << QStringLiteral("10.1.2.0/24") << [] {
            QStringList all;
            for (int i = 2; i <= 254; ++i)
                all << QStringLiteral("10.1.2.%1").arg(i);
            return all;
        }() << QString();
    }

    void next()
    {
        QFETCH(QString, pool);
        QFETCH(QStringList, used);
        QFETCH(QString, expected);
        const auto parsed = AddressPool::parse(pool);
        QVERIFY(parsed);
        const auto address = parsed->next(QSet<QString>(used.begin(), used.end()));
        QCOMPARE(address.value_or(QString()), expected);
        // A returned address must also lie inside the pool as contains reports it.
        if (address)
            QVERIFY(parsed->contains(*address));
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("pool");
        QTest::newRow("no prefix") << QStringLiteral("10.66.0.0");
        // A /31 and a /7 are both refused when the pool is parsed, before next is ever asked.
        QTest::newRow("/31") << QStringLiteral("10.66.0.0/31");
        QTest::newRow("/7") << QStringLiteral("10.0.0.0/7");
        QTest::newRow("octet too big") << QStringLiteral("10.66.0.300/24");
        QTest::newRow("IPv6") << QStringLiteral("fd00::/64");
        // Parsing is strict: a trailing line break or a leading blank rejects the text instead of
        // being trimmed.
        QTest::newRow("trailing line break") << QStringLiteral("10.66.0.0/24\n");
        QTest::newRow("blank") << QStringLiteral(" 10.66.0.0/24");
    }

    void malformed()
    {
        QFETCH(QString, pool);
        QVERIFY(!AddressPool::parse(pool));
    }
};

QTEST_GUILESS_MAIN(TestDevServiceAddressPool)
#include "tst_devservice_address_pool.moc"
