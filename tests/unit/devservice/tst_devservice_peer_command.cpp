// The checks and argument lists behind adding a device's key to a node's WireGuard interface:
// whatever passes here reaches `ip netns exec ... wg set ...` as one argument each.
#include "peer_command.h"

#include <QTest>

class TestDevServicePeerCommand : public QObject
{
    Q_OBJECT

private slots:
    // Accepted keys are exactly 44 characters of the standard base64 alphabet ending in one '=',
    // the length of a 32-byte value. Each rejected row changes one aspect of a valid key.
    void publicKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");

        // body holds the first 42 characters of the valid key, and rows append different endings
        // to it.
        const QString body = QStringLiteral("xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8D");
        QTest::newRow("wg pubkey output")
            << QStringLiteral("xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=") << true;
        QTest::newRow("all zero bytes")
            << QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=") << true;
        // 42 characters carry 252 bits, so the 43rd carries the last 4 data bits plus 2 unused
        // bits. A last character with those unused bits set is refused even though its length and
        // alphabet are right.
        QTest::newRow("last character encodes stray bits") << body + QStringLiteral("h=") << false;
        QTest::newRow("no padding") << body + QStringLiteral("gA") << false;
        // The 43- and 45-character rows show that the length check is exact.
        QTest::newRow("43 characters") << body.left(41) + QStringLiteral("g=") << false;
        QTest::newRow("45 characters") << body + QStringLiteral("Ag=") << false;
        // Line breaks, whether trailing or inside, are refused rather than stripped, since the key
        // reaches the command as a single argument.
        QTest::newRow("trailing line break") << body + QStringLiteral("g=\n") << false;
        QTest::newRow("line break inside")
            << body.left(20) + QLatin1Char('\n') + body.mid(21) + QStringLiteral("g=") << false;
        // Only the standard alphabet passes; the '-' of the URL-safe alphabet is refused.
        QTest::newRow("url-safe alphabet")
            << QStringLiteral("xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp-Dg=") << false;
        // A value starting with '--' could be read by the command as an option, and it already
        // fails the format check.
        QTest::newRow("option-looking") << QStringLiteral("--") + body + QStringLiteral("=") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void publicKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QCOMPARE(PeerCommand::isValidPublicKey(key), valid);
    }

    // Names pass with 1 to 15 characters drawn only from ASCII letters, digits, '-', '_' and '.'.
    void name_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");

        QTest::newRow("plain") << QStringLiteral("wg0") << true;
        QTest::newRow("all allowed signs") << QStringLiteral("a-b_c.D9") << true;
        QTest::newRow("15 characters") << QStringLiteral("abcdefghijklmno") << true;
        QTest::newRow("16 characters") << QStringLiteral("abcdefghijklmnop") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank") << QStringLiteral("wg 0") << false;
        QTest::newRow("shell sign") << QStringLiteral("ns;reboot") << false;
        QTest::newRow("slash") << QStringLiteral("../ns") << false;
        QTest::newRow("trailing line break") << QStringLiteral("wg0\n") << false;
        // The letter check is ASCII-only, not Unicode.
        QTest::newRow("non-ASCII letter") << QStringLiteral("wgé") << false;
    }

    void name()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(PeerCommand::isValidName(name), valid);
    }

    // The expected list starts after the program name, with each value as its own element. The
    // builder appends /32 to the address so the peer is allowed exactly one host.
    void argumentLists()
    {
        const QString key = QStringLiteral("xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=");
        QCOMPARE(
            PeerCommand::addArguments(QStringLiteral("node-ns"), QStringLiteral("wg1"), key,
                                      QStringLiteral("10.66.0.2")),
            std::optional<QStringList>({QStringLiteral("netns"), QStringLiteral("exec"),
                                        QStringLiteral("node-ns"), QStringLiteral("wg"),
                                        QStringLiteral("set"), QStringLiteral("wg1"), QStringLiteral("peer"),
                                        key, QStringLiteral("allowed-ips"), QStringLiteral("10.66.0.2/32")}));
        // The remove list carries no address and ends with the word remove.
        QCOMPARE(PeerCommand::removeArguments(QStringLiteral("node-ns"), QStringLiteral("wg1"), key),
                 std::optional<QStringList>({QStringLiteral("netns"), QStringLiteral("exec"),
                                             QStringLiteral("node-ns"), QStringLiteral("wg"),
                                             QStringLiteral("set"), QStringLiteral("wg1"),
                                             QStringLiteral("peer"), key, QStringLiteral("remove")}));
    }

    void argumentListsRefuseBadValues_data()
    {
        QTest::addColumn<QString>("netns");
        QTest::addColumn<QString>("iface");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("address");

        const QString key = QStringLiteral("xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=");
        QTest::newRow("namespace") << QStringLiteral("ns x") << QStringLiteral("wg1") << key
                                   << QStringLiteral("10.0.0.2");
        QTest::newRow("interface") << QStringLiteral("ns") << QStringLiteral("wg1\n") << key
                                   << QStringLiteral("10.0.0.2");
        QTest::newRow("key") << QStringLiteral("ns") << QStringLiteral("wg1") << QStringLiteral("remove")
                             << QStringLiteral("10.0.0.2");
        // The address must be a bare dotted host. A prefix, a comma list or an octet above 255 is
        // refused, since the builder adds /32 itself.
        QTest::newRow("address with prefix")
            << QStringLiteral("ns") << QStringLiteral("wg1") << key << QStringLiteral("10.0.0.2/24");
        QTest::newRow("address list")
            << QStringLiteral("ns") << QStringLiteral("wg1") << key << QStringLiteral("10.0.0.2,0.0.0.0");
        QTest::newRow("address out of range")
            << QStringLiteral("ns") << QStringLiteral("wg1") << key << QStringLiteral("10.0.0.256");
    }

    void argumentListsRefuseBadValues()
    {
        QFETCH(QString, netns);
        QFETCH(QString, iface);
        QFETCH(QString, key);
        QFETCH(QString, address);
        QVERIFY(!PeerCommand::addArguments(netns, iface, key, address));
        // removeArguments takes no address, so it is checked only on rows whose address is valid,
        // where the bad value lies in the namespace, the interface or the key.
        if (address == QLatin1String("10.0.0.2"))
            QVERIFY(!PeerCommand::removeArguments(netns, iface, key));
    }
};

QTEST_GUILESS_MAIN(TestDevServicePeerCommand)
#include "tst_devservice_peer_command.moc"
