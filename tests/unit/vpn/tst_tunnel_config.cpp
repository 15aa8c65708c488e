/*
 * Checks two steps applied to the service's wireguard record. TunnelConfig::fromRecord reads the
 * record, isComplete tells whether address, public key and endpoint are all usable, and
 * text(privateKey) writes the file with a fixed line layout, trimmed values and defaults for
 * AllowedIPs and PersistentKeepalive. WireGuard::checkTunnelValues looks at the same record
 * separately and throws BridgeError, always with one fixed message, when a value that reaches the
 * file holds a control character inside it. The text rows assume a complete record, so isComplete
 * is checked before text is read.
 */
#include "vpn/bridge_error.h"
#include "vpn/wireguard/tunnel_config.h"
#include "vpn/wireguard/tunnel_value_check.h"

#include <QJsonDocument>
#include <QTest>

// The configuration file's text from the service's `wireguard` record, and the refusal of
// values that would add lines to it.
class TestTunnelConfig : public QObject
{
    Q_OBJECT

    static QJsonObject record(const QByteArray &json)
    {
        // Unlike a silent empty object, badly written test JSON stops the run at once, so a typo
        // cannot pass as an empty record.
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError)
            qFatal("bad test JSON: %s", json.constData());
        return document.object();
    }

    static QStringList linesOf(const QString &text)
    {
        // Every line ends with a line feed, so the last split item is empty.
        QStringList lines = text.split(QLatin1Char('\n'));
        // If the text lacked a final line feed the last line would be kept here, though the
        // endsWith check in text() fails first.
        if (lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");

        const QByteArray peer = R"("public_key":"PEERKEY=","endpoint":"192.0.2.1:51820")";
        // Builds a record with the fixed address and peer members, with extra members added after
        // a comma only when given.
        const auto withPeer = [&](const QByteArray &interfaceMembers, const QByteArray &peerMembers = {}) {
            return "{\"interface\":{\"address\":\"10.8.0.2/32\"" + (interfaceMembers.isEmpty() ? "" : "," + interfaceMembers)
                + "},\"peer\":{" + peer + (peerMembers.isEmpty() ? "" : "," + peerMembers) + "}}";
        };
        // The expected layout: the extra interface lines go right after Address, then a blank line
        // and the five peer lines; the defaults are what a missing, empty or null value yields.
        const auto lines = [](const QStringList &interfaceExtra, const QString &allowed = QStringLiteral("0.0.0.0/0, ::/0"),
                              const QString &keepalive = QStringLiteral("25")) {
            return QStringList{QStringLiteral("[Interface]"), QStringLiteral("PrivateKey = PRIVKEY="),
                               QStringLiteral("Address = 10.8.0.2/32")}
                + interfaceExtra
                + QStringList{QString(), QStringLiteral("[Peer]"), QStringLiteral("PublicKey = PEERKEY="),
                              QStringLiteral("Endpoint = 192.0.2.1:51820"), QStringLiteral("AllowedIPs = ") + allowed,
                              QStringLiteral("PersistentKeepalive = ") + keepalive};
        };

        // Three interface lines, the blank line and five peer lines make nine.
        QTest::newRow("minimal record: nine lines") << withPeer({}) << lines({});
        QTest::newRow("values trimmed")
            << QByteArray(R"({"interface":{"address":"  10.8.0.2/32 "},"peer":{"public_key":" PEERKEY= ","endpoint":"192.0.2.1:51820  "}})")
            << lines({});
        // List items are trimmed, blank ones dropped, and the rest joined with a comma and a
        // blank.
        QTest::newRow("dns list drops blank items") << withPeer(R"("dns":["1.1.1.1",""," 8.8.8.8 "])")
                                                   << lines({QStringLiteral("DNS = 1.1.1.1, 8.8.8.8")});
        QTest::newRow("dns empty list") << withPeer(R"("dns":[])") << lines({});
        QTest::newRow("dns list of blanks") << withPeer(R"("dns":[" ",""])") << lines({});
        QTest::newRow("dns text") << withPeer(R"("dns":" 9.9.9.9 ")") << lines({QStringLiteral("DNS = 9.9.9.9")});
        QTest::newRow("dns blank text") << withPeer(R"("dns":"  ")") << lines({});
        // A DNS value that is neither a list nor text is ignored rather than refused.
        QTest::newRow("dns number") << withPeer(R"("dns":53)") << lines({});
        QTest::newRow("mtu whole") << withPeer(R"("mtu":1420)") << lines({QStringLiteral("MTU = 1420")});
        // 1420.7 is written as 1420; a zero or negative MTU writes no MTU line at all.
        QTest::newRow("mtu fraction truncated") << withPeer(R"("mtu":1420.7)") << lines({QStringLiteral("MTU = 1420")});
        QTest::newRow("mtu zero") << withPeer(R"("mtu":0)") << lines({});
        QTest::newRow("mtu negative") << withPeer(R"("mtu":-1)") << lines({});
        // Text MTU values are trimmed and written as given.
        QTest::newRow("mtu text") << withPeer(R"("mtu":" 1380 ")") << lines({QStringLiteral("MTU = 1380")});
        QTest::newRow("mtu blank text") << withPeer(R"("mtu":" ")") << lines({});
        // DNS is always written before MTU, whatever order the members have in the JSON.
        QTest::newRow("dns before mtu") << withPeer(R"("mtu":1280,"dns":"10.0.0.1")")
                                        << lines({QStringLiteral("DNS = 10.0.0.1"), QStringLiteral("MTU = 1280")});
        // An empty list keeps the default AllowedIPs, but a list holding only a blank item writes
        // "AllowedIPs = " with nothing after it.
        QTest::newRow("allowed ips empty list") << withPeer({}, R"("allowed_ips":[])") << lines({});
        QTest::newRow("allowed ips one blank item") << withPeer({}, R"("allowed_ips":[" "])") << lines({}, QString());
        QTest::newRow("allowed ips list") << withPeer({}, R"("allowed_ips":["10.0.0.0/8"," fd00::/8 "])")
                                          << lines({}, QStringLiteral("10.0.0.0/8, fd00::/8"));
        QTest::newRow("allowed ips text") << withPeer({}, R"("allowed_ips":" 10.0.0.0/8 ")") << lines({}, QStringLiteral("10.0.0.0/8"));
        QTest::newRow("allowed ips blank text") << withPeer({}, R"("allowed_ips":"  ")") << lines({});
        // A keepalive of 0 is written as 0, not replaced by the default 25; only null falls back
        // to it.
        QTest::newRow("keepalive zero") << withPeer({}, R"("persistent_keepalive":0)") << lines({}, QStringLiteral("0.0.0.0/0, ::/0"), QStringLiteral("0"));
        QTest::newRow("keepalive text") << withPeer({}, R"("persistent_keepalive":"15")") << lines({}, QStringLiteral("0.0.0.0/0, ::/0"), QStringLiteral("15"));
        QTest::newRow("keepalive null") << withPeer({}, R"("persistent_keepalive":null)") << lines({});
    }
    void text()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        const TunnelConfig config = TunnelConfig::fromRecord(record(json));
        QVERIFY(config.isComplete());
        // The private key is passed with blanks and a line feed around it; the expected line shows
        // it trimmed to PRIVKEY=.
        const QString text = config.text(QStringLiteral("  PRIVKEY=\n"));
        QVERIFY2(!text.contains(QLatin1Char('\r')), "no carriage returns");
        QVERIFY2(text.endsWith(QLatin1Char('\n')), "the last line ends with a line feed too");
        QCOMPARE(linesOf(text), expected);
    }

    void incomplete_data()
    {
        QTest::addColumn<QByteArray>("json");
        // An empty record, blank or empty required values, and required parts of the wrong JSON
        // type all count as incomplete rather than failing.
        QTest::newRow("empty record") << QByteArray("{}");
        QTest::newRow("empty endpoint") << QByteArray(R"({"interface":{"address":"10.8.0.2/32"},"peer":{"public_key":"K","endpoint":""}})");
        QTest::newRow("blank public key") << QByteArray(R"({"interface":{"address":"10.8.0.2/32"},"peer":{"public_key":"  ","endpoint":"e:1"}})");
        QTest::newRow("interface not a map") << QByteArray(R"({"interface":"10.8.0.2/32","peer":{"public_key":"K","endpoint":"e:1"}})");
        QTest::newRow("peer missing") << QByteArray(R"({"interface":{"address":"10.8.0.2/32"}})");
        QTest::newRow("address a list") << QByteArray(R"({"interface":{"address":["10.8.0.2/32"]},"peer":{"public_key":"K","endpoint":"e:1"}})");
    }
    void incomplete()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!TunnelConfig::fromRecord(record(json)).isComplete());
    }

    // Each value that reaches the file, carrying a line break or another control character
    // inside it, makes the whole record invalid; the same characters at the ends are trimmed
    // away and harmless.
    void controlCharacters_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("refused");
        // Unlike withPeer, this builds the record from exactly the members given, with no fixed
        // address or peer added.
        const auto rec = [](const QByteArray &interfaceMembers, const QByteArray &peerMembers) {
            return "{\"interface\":{" + interfaceMembers + "},\"peer\":{" + peerMembers + "}}";
        };
        const QByteArray address = R"("address":"10.8.0.2/32")";
        const QByteArray peer = R"("public_key":"K=","endpoint":"192.0.2.1:51820")";
        QTest::newRow("clean") << rec(address, peer) << false;
        QTest::newRow("line feed in mtu text") << rec(address + R"(,"mtu":"1420\nPostUp = touch /tmp/x")", peer) << true;
        QTest::newRow("line feed in address") << rec(R"("address":"10.8.0.2/32\nPostUp = id")", peer) << true;
        QTest::newRow("carriage return in endpoint") << rec(address, R"("public_key":"K=","endpoint":"192.0.2.1:51820\rX")") << true;
        QTest::newRow("line feed in a dns item") << rec(address + R"(,"dns":["1.1.1.1","8.8.8.8\n[Interface]"])", peer) << true;
        QTest::newRow("line feed in allowed ips text") << rec(address, peer + R"(,"allowed_ips":"0.0.0.0/0\nTable = off")") << true;
        QTest::newRow("line feed in keepalive") << rec(address, peer + R"(,"persistent_keepalive":"25\nPostUp = id")") << true;
        // A trailing line feed in the keepalive text is refused, while one at the end of the
        // address is trimmed and accepted below.
        QTest::newRow("line feed at keepalive's end") << rec(address, peer + R"(,"persistent_keepalive":"25\n")") << true;
        QTest::newRow("tab in public key") << rec(address, R"("public_key":"K\t=","endpoint":"e:1")") << true;
        // The JSON escape yields a real NUL character inside the QString.
        QTest::newRow("NUL in address") << rec(R"("address":"10.8.0.2\u0000/32")", peer) << true;
        // C1 controls such as U+0085 are refused as well, not only ASCII controls.
        QTest::newRow("C1 control in endpoint") << rec(address, R"("public_key":"K=","endpoint":"e\u0085:1")") << true;
        QTest::newRow("line feed only at a trimmed end") << rec(R"("address":"10.8.0.2/32\n")", peer) << false;
        // Members the file never uses are not checked, so a line feed there is accepted.
        QTest::newRow("unused member ignored") << rec(address + R"(,"comment":"a\nb")", peer) << false;
        QTest::newRow("non-ASCII text is fine") << rec(address + R"(,"dns":"名前.example")", peer) << false;
    }
    void controlCharacters()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, refused);
        // Only a BridgeError is caught; any other exception escapes the slot and fails the test.
        try {
            WireGuard::checkTunnelValues(record(json));
            QVERIFY2(!refused, "the record should have been refused");
        } catch (const BridgeError &error) {
            QVERIFY2(refused, "a clean record was refused");
            // Every refusal carries the same fixed user-facing message, whichever value caused it.
            QCOMPARE(error.message(), QStringLiteral("节点配置无效，请稍后重试"));
        }
    }
};

QTEST_GUILESS_MAIN(TestTunnelConfig)
#include "tst_tunnel_config.moc"
