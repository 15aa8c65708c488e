/*
 * Checks two functions in the WireGuard namespace. parseDump reads the tab-separated output of wg
 * show: the first non-blank line is the interface line, which is skipped and whose private key
 * never reaches the result, and the next non-blank line is the first peer. From the peer's
 * handshake, rx and tx fields it builds a map with handshakeOk, lastHandshakeEpochSec only for a
 * nonzero handshake, and rxBytes and txBytes only for whole-number counters. handshakeOk judges
 * such a map, or one of the same shape, by a boolean flag or a nonzero handshake time.
 */
#include "vpn/wireguard/tunnel_dump.h"

#include <QTest>

// Reading `wg show Tavrin dump` and judging a status record.
class TestTunnelDump : public QObject
{
    Q_OBJECT

    static QString interfaceLine() { return QStringLiteral("cPrIvAtEkEy=\tpUbLiCkEy=\t51820\toff"); }
    // Eight tab-separated fields; the handshake time, received bytes and sent bytes are the fifth,
    // sixth and seventh.
    static QString peerLine(const QString &handshake, const QString &rx, const QString &tx)
    {
        return QStringLiteral("nOdEkEy=\t(none)\t192.0.2.1:51820\t0.0.0.0/0,::/0\t%1\t%2\t%3\t25").arg(handshake, rx, tx);
    }

private Q_SLOTS:
    void parseDump_data()
    {
        QTest::addColumn<QString>("dump");
        QTest::addColumn<QVariantMap>("expected");
        const QString handshakeOk = QStringLiteral("handshakeOk");

        // With no interface line the map stays empty, without even a handshakeOk key.
        QTest::newRow("empty") << QString() << QVariantMap();
        // Lines holding only blanks, tabs or a carriage return count as blank.
        QTest::newRow("blank lines only") << QStringLiteral("\n \r\n\t\n") << QVariantMap();
        QTest::newRow("interface line only") << interfaceLine() + QLatin1Char('\n') << QVariantMap{{handshakeOk, false}};
        // A handshake time of 0 means none: no lastHandshakeEpochSec key, and handshakeOk is
        // false, while the counters are still read.
        QTest::newRow("no handshake yet, counters 0 and 92")
            << interfaceLine() + QLatin1Char('\n') + peerLine(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("92")) + QLatin1Char('\n')
            << QVariantMap{{handshakeOk, false}, {QStringLiteral("rxBytes"), qint64(0)}, {QStringLiteral("txBytes"), qint64(92)}};
        QTest::newRow("handshake")
            << interfaceLine() + QLatin1Char('\n') + peerLine(QStringLiteral("1717171717"), QStringLiteral("148"), QStringLiteral("300"))
            << QVariantMap{{handshakeOk, true}, {QStringLiteral("lastHandshakeEpochSec"), qint64(1717171717)},
                           {QStringLiteral("rxBytes"), qint64(148)}, {QStringLiteral("txBytes"), qint64(300)}};
        QTest::newRow("CRLF line ends")
            << interfaceLine() + QStringLiteral("\r\n") + peerLine(QStringLiteral("1700000000"), QStringLiteral("1"), QStringLiteral("2")) + QStringLiteral("\r\n")
            << QVariantMap{{handshakeOk, true}, {QStringLiteral("lastHandshakeEpochSec"), qint64(1700000000)},
                           {QStringLiteral("rxBytes"), qint64(1)}, {QStringLiteral("txBytes"), qint64(2)}};
        // Blank lines are skipped, so the peer is the next non-blank line after the interface.
        QTest::newRow("blank line before the peer line")
            << interfaceLine() + QStringLiteral("\n\n") + peerLine(QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("6"))
            << QVariantMap{{handshakeOk, false}, {QStringLiteral("rxBytes"), qint64(5)}, {QStringLiteral("txBytes"), qint64(6)}};
        // A six-field peer line is ignored entirely, although it holds a handshake time.
        QTest::newRow("peer line with 6 fields")
            << interfaceLine() + QLatin1Char('\n') + QStringLiteral("nOdEkEy=\t(none)\t192.0.2.1:51820\t0.0.0.0/0\t1700000000\t10")
            << QVariantMap{{handshakeOk, false}};
        // A handshake field that is not a number is treated like 0, and the counters are still
        // read.
        QTest::newRow("non-numeric handshake counts as none")
            << interfaceLine() + QLatin1Char('\n') + peerLine(QStringLiteral("soon"), QStringLiteral("7"), QStringLiteral("8"))
            << QVariantMap{{handshakeOk, false}, {QStringLiteral("rxBytes"), qint64(7)}, {QStringLiteral("txBytes"), qint64(8)}};
        // "1.5" is not a whole number, so, like "many", it leaves its key out of the map.
        QTest::newRow("non-numeric counters left out")
            << interfaceLine() + QLatin1Char('\n') + peerLine(QStringLiteral("1700000000"), QStringLiteral("many"), QStringLiteral("1.5"))
            << QVariantMap{{handshakeOk, true}, {QStringLiteral("lastHandshakeEpochSec"), qint64(1700000000)}};
        QTest::newRow("only the first peer is read")
            << interfaceLine() + QLatin1Char('\n') + peerLine(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")) + QLatin1Char('\n')
                   + peerLine(QStringLiteral("1700000000"), QStringLiteral("9"), QStringLiteral("9"))
            << QVariantMap{{handshakeOk, false}, {QStringLiteral("rxBytes"), qint64(0)}, {QStringLiteral("txBytes"), qint64(0)}};
        // A lone line is taken as the interface line, so no peer is read from it.
        QTest::newRow("one line that is a peer line") << peerLine(QStringLiteral("1700000000"), QStringLiteral("1"), QStringLiteral("1"))
                                                      << QVariantMap{{handshakeOk, false}};
        // 8589934592 is 2^33, which needs the qint64 the map stores.
        QTest::newRow("counters beyond 32 bits")
            << interfaceLine() + QLatin1Char('\n') + peerLine(QStringLiteral("0"), QStringLiteral("8589934592"), QStringLiteral("1"))
            << QVariantMap{{handshakeOk, false}, {QStringLiteral("rxBytes"), qint64(8589934592)}, {QStringLiteral("txBytes"), qint64(1)}};
    }
    void parseDump()
    {
        QFETCH(QString, dump);
        QFETCH(QVariantMap, expected);
        const QVariantMap parsed = WireGuard::parseDump(dump);
        QCOMPARE(parsed, expected);
        // The check compares every kept value with the interface line's private-key field.
        QVERIFY2(!parsed.values().contains(QVariant(QStringLiteral("cPrIvAtEkEy="))), "the private key is never kept");
    }

    void handshakeOk_data()
    {
        QTest::addColumn<QVariantMap>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << QVariantMap() << false;
        QTest::newRow("handshakeOk true") << QVariantMap{{QStringLiteral("handshakeOk"), true}} << true;
        QTest::newRow("handshakeOk false") << QVariantMap{{QStringLiteral("handshakeOk"), false}} << false;
        // The flag must be a real boolean; the text "true" does not count.
        QTest::newRow("handshakeOk as text") << QVariantMap{{QStringLiteral("handshakeOk"), QStringLiteral("true")}} << false;
        // A nonzero handshake time makes the status true even when the flag says false.
        QTest::newRow("epoch seconds") << QVariantMap{{QStringLiteral("handshakeOk"), false}, {QStringLiteral("lastHandshakeEpochSec"), qint64(5)}} << true;
        QTest::newRow("epoch seconds zero") << QVariantMap{{QStringLiteral("lastHandshakeEpochSec"), 0}} << false;
        // Any nonzero number counts, fractions included; a number stored as text does not.
        QTest::newRow("epoch seconds real") << QVariantMap{{QStringLiteral("lastHandshakeEpochSec"), 0.5}} << true;
        QTest::newRow("epoch seconds as text") << QVariantMap{{QStringLiteral("lastHandshakeEpochSec"), QStringLiteral("5")}} << false;
        QTest::newRow("lastHandshake when epoch key missing") << QVariantMap{{QStringLiteral("lastHandshake"), 7}} << true;
        // lastHandshake is consulted only when lastHandshakeEpochSec is absent; a present 0
        // decides false.
        QTest::newRow("epoch key present wins over lastHandshake")
            << QVariantMap{{QStringLiteral("lastHandshakeEpochSec"), 0}, {QStringLiteral("lastHandshake"), 7}} << false;
    }
    void handshakeOk()
    {
        QFETCH(QVariantMap, status);
        QFETCH(bool, ok);
        QCOMPARE(WireGuard::handshakeOk(status), ok);
    }
};

QTEST_GUILESS_MAIN(TestTunnelDump)
#include "tst_tunnel_dump.moc"
