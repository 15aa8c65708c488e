// The scoring rule, the choice of the best node and the grouping by country.
#include "core/malformed_reply_error.h"
#include "vpn/node_scorer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Parses one row's JSON text; malformed text yields an empty object, which scores 0 rather than
// failing, so a typo in a row can pass unnoticed.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Nodes written as one JSON array per row keep the rows short.
QList<QJsonObject> nodes(const QByteArray &jsonArray)
{
    QList<QJsonObject> out;
    // Elements that are not objects become empty objects through toObject(), so the list keeps one
    // entry per array element.
    for (const QJsonValue &v : QJsonDocument::fromJson(jsonArray).array())
        out.append(v.toObject());
    return out;
}

// Order follows the list; a node without a text "id" contributes an empty string, which would
// still show in the joined group.
QStringList idsOf(const QList<QJsonObject> &list)
{
    QStringList out;
    for (const QJsonObject &node : list)
        out.append(node.value(QStringLiteral("id")).toString());
    return out;
}

} // namespace

// Each slot ending in _data fills the rows that QTest feeds, one by one, to the slot of the same
// name without the suffix.
class TestNodeScorer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void score_data()
    {
        QTest::addColumn<QByteArray>("node");
        QTest::addColumn<double>("expected");
        // The rows fix the estimate as bandwidth_mbps minus cpu_percent minus online_peers
        // truncated toward zero, with each missing figure counting as 0; here 100 - 35.5 - 12 =
        // 52.5.
        QTest::newRow("worked example") << QByteArray(R"({"bandwidth_mbps":100,"metrics":{"cpu_percent":35.5,"online_peers":12.9}})") << 52.5;
        QTest::newRow("nothing scores 0") << QByteArray(R"({"id":"a"})") << 0.0;
        // A present score_hint replaces the estimate entirely, even when it is 0 or negative; only
        // null counts as absent and falls back to the estimate (12 here).
        QTest::newRow("hint replaces the estimate") << QByteArray(R"({"score_hint":7.25,"bandwidth_mbps":1000})") << 7.25;
        QTest::newRow("hint 0 is a hint") << QByteArray(R"({"score_hint":0,"bandwidth_mbps":1000})") << 0.0;
        QTest::newRow("negative hint") << QByteArray(R"({"score_hint":-3,"bandwidth_mbps":1000})") << -3.0;
        QTest::newRow("null hint is absent") << QByteArray(R"({"score_hint":null,"bandwidth_mbps":12})") << 12.0;
        // With no bandwidth or cpu, 0 - 0 - trunc(2.9) = -2; for -2.9, trunc gives -2 and the
        // score becomes +2.
        QTest::newRow("peers truncated") << QByteArray(R"({"metrics":{"online_peers":2.9}})") << -2.0;
        QTest::newRow("negative peers truncated toward zero") << QByteArray(R"({"metrics":{"online_peers":-2.9}})") << 2.0;
        QTest::newRow("cpu kept as a real") << QByteArray(R"({"bandwidth_mbps":10,"metrics":{"cpu_percent":0.25}})") << 9.75;
        // A metrics member that is not an object (text, list or empty object) is passed over and
        // the score is bandwidth alone, unlike a wrongly typed figure, which throws.
        QTest::newRow("metrics a text") << QByteArray(R"({"bandwidth_mbps":33,"metrics":"busy"})") << 33.0;
        QTest::newRow("metrics a list") << QByteArray(R"({"bandwidth_mbps":33,"metrics":[50,5]})") << 33.0;
        QTest::newRow("metrics without members") << QByteArray(R"({"bandwidth_mbps":33,"metrics":{}})") << 33.0;
        // 1 - 90 - 400 = -489: the estimate is neither floored at 0 nor capped.
        QTest::newRow("no clamping") << QByteArray(R"({"bandwidth_mbps":1,"metrics":{"cpu_percent":90,"online_peers":400}})") << -489.0;
        // Fields the rule does not read cannot fail it.
        QTest::newRow("hint present, bandwidth a text") << QByteArray(R"({"score_hint":5,"bandwidth_mbps":"fast"})") << 5.0;
    }
    void score()
    {
        QFETCH(QByteArray, node);
        QFETCH(double, expected);
        QCOMPARE(NodeScorer::score(object(node)), expected);
    }

    // Each row gives a figure the rule actually reads a JSON type it cannot use; the metrics rows
    // above show that a wrongly typed container is tolerated instead.
    void malformedScore_data()
    {
        QTest::addColumn<QByteArray>("node");
        QTest::newRow("hint a text") << QByteArray(R"({"score_hint":"5"})");
        QTest::newRow("hint a boolean") << QByteArray(R"({"score_hint":true})");
        QTest::newRow("bandwidth a text") << QByteArray(R"({"bandwidth_mbps":"100"})");
        QTest::newRow("cpu a text") << QByteArray(R"({"metrics":{"cpu_percent":"35%"}})");
        QTest::newRow("peers an object") << QByteArray(R"({"metrics":{"online_peers":{"n":3}}})");
    }
    void malformedScore()
    {
        QFETCH(QByteArray, node);
        QVERIFY_THROWS_EXCEPTION(MalformedReplyError, NodeScorer::score(object(node)));
        // ...and with it the choice that needed it, wherever the node stands in the list.
        QList<QJsonObject> list = nodes(R"([{"id":"a","score_hint":1},{"id":"b"}])");
        // Index 1 places the bad node between "a" (hint 1) and "b" (score 0); best must throw
        // rather than return "a", which would otherwise win.
        list.insert(1, object(node));
        QVERIFY_THROWS_EXCEPTION(MalformedReplyError, NodeScorer::best(list));
    }

    void best_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("best");  // "-" for absent
        QTest::newRow("empty") << QByteArray("[]") << "-";
        QTest::newRow("one node, whatever its figures") << QByteArray(R"([{"id":"a","bandwidth_mbps":1,"metrics":{"cpu_percent":99}}])") << "a";
        // Hints and estimates compete on one scale: the plain number decides, not where it came
        // from.
        QTest::newRow("hint 5 beats estimate 4.9") << QByteArray(R"([{"id":"est","bandwidth_mbps":4.9},{"id":"hint","score_hint":5}])") << "hint";
        QTest::newRow("estimate 5.1 beats hint 5") << QByteArray(R"([{"id":"hint","score_hint":5},{"id":"est","bandwidth_mbps":5.1}])") << "est";
        // The estimate is 10 - 20 = -10, so the hint of 0 is higher.
        QTest::newRow("hint 0 beats estimate -10") << QByteArray(R"([{"id":"est","bandwidth_mbps":10,"metrics":{"cpu_percent":20}},{"id":"zero","score_hint":0}])") << "zero";
        // "b" and "c" both score 7; the one earlier in the list is kept.
        QTest::newRow("tie: the earlier one") << QByteArray(R"([{"id":"a","score_hint":3},{"id":"b","score_hint":7},{"id":"c","bandwidth_mbps":7}])") << "b";
        QTest::newRow("tie at the start") << QByteArray(R"([{"id":"a"},{"id":"b"},{"id":"c","score_hint":-1}])") << "a";
        QTest::newRow("best last") << QByteArray(R"([{"id":"a","score_hint":-5},{"id":"b","score_hint":-4},{"id":"c","score_hint":-3}])") << "c";
        // "a" scores -4 and "b" scores -trunc(3.99) = -3, so "b" wins.
        QTest::newRow("all negative estimates") << QByteArray(R"([{"id":"a","metrics":{"online_peers":4}},{"id":"b","metrics":{"online_peers":3.99}}])") << "b";
    }
    void best()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, best);
        const QList<QJsonObject> given = nodes(list);
        // The copy taken before the call lets the test confirm that choosing leaves the caller's
        // list as it was, in content and order.
        const QList<QJsonObject> copy = given;
        const std::optional<QJsonObject> chosen = NodeScorer::best(given);
        QCOMPARE(chosen ? chosen->value(QStringLiteral("id")).toString() : QStringLiteral("-"), best);
        QCOMPARE(given, copy);
    }

    // QMap iterates in key order, and "_" (the key for nodes without a country) sorts after every
    // upper-case letter, so it comes last in these rows.
    void nodesByCountry_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("groups");  // "KEY:id,id" in key order
        // Lower case, surrounding blanks and the "USA" alias all fold into the key "US".
        QTest::newRow("aliases, case and blanks")
            << QByteArray(R"([{"id":"a","country":"us"},{"id":"b","country":" US "},{"id":"c","country":"USA"}])")
            << QStringList{"US:a,b,c"};
        QTest::newRow("key order whatever the list order")
            << QByteArray(R"([{"id":"1","country":"US"},{"id":"2"},{"id":"3","country":"JP"},{"id":"4","country":"DE"},{"id":"5","country":"CA"}])")
            << QStringList({"CA:5", "DE:4", "JP:3", "US:1", "_:2"});
        QTest::newRow("no country: absent, empty, blank, null")
            << QByteArray(R"([{"id":"a"},{"id":"b","country":""},{"id":"c","country":"  "},{"id":"d","country":null}])")
            << QStringList{"_:a,b,c,d"};
        // Within a group, nodes keep their order from the input list: "z" stays ahead of "x".
        QTest::newRow("list order inside a group")
            << QByteArray(R"([{"id":"z","country":"JP"},{"id":"y","country":"US"},{"id":"x","country":"jp"}])")
            << QStringList({"JP:z,x", "US:y"});
        // An empty list gives an empty map, with no "_" group created.
        QTest::newRow("empty") << QByteArray("[]") << QStringList();
    }
    void nodesByCountry()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, groups);
        const QMap<QString, QList<QJsonObject>> byCountry = NodeScorer::nodesByCountry(nodes(list));
        QStringList got;
        // Flattening each group into one "KEY:id,id" string lets a single QCOMPARE check keys, key
        // order and member order together.
        for (auto it = byCountry.cbegin(); it != byCountry.cend(); ++it)
            got.append(it.key() + QLatin1Char(':') + idsOf(it.value()).join(QLatin1Char(',')));
        QCOMPARE(got, groups);
    }

    void nodesByCountryMalformed()
    {
        // One node with a numeric country makes the whole grouping throw, even though the node
        // before it is well formed.
        QVERIFY_THROWS_EXCEPTION(MalformedReplyError,
                                 NodeScorer::nodesByCountry(nodes(R"([{"id":"a","country":"US"},{"id":"b","country":840}])")));
    }

    void bestInCountry_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("best");  // "-" for absent
        // US group: us-a hint 10, us-b estimate 20, us-c ("USA") hint 20; us-b and us-c tie at 20
        // and us-b comes first.
        QTest::newRow("alias picks the best US node") << "usa" << "us-b";
        QTest::newRow("plain code") << "JP" << "jp-a";
        QTest::newRow("code nobody has") << "FR" << "-";
        // Passing "_" reaches no group, although nodesByCountry uses that key for nodes without a
        // country; only the empty code selects them.
        QTest::newRow("the no-country key") << "_" << "-";
        QTest::newRow("empty code: nodes without a country") << "" << "none";
    }
    void bestInCountry()
    {
        QFETCH(QString, code);
        QFETCH(QString, best);
        // One list serves every row; "none" has the top score of 99 but is chosen only when nodes
        // without a country are asked for.
        const QList<QJsonObject> list = nodes(R"([
            {"id":"us-a","country":"US","score_hint":10},
            {"id":"jp-a","country":"JP","score_hint":50},
            {"id":"us-b","country":"us","bandwidth_mbps":20},
            {"id":"none","score_hint":99},
            {"id":"us-c","country":"USA","score_hint":20}])");
        const std::optional<QJsonObject> chosen = NodeScorer::bestInCountry(list, code);
        QCOMPARE(chosen ? chosen->value(QStringLiteral("id")).toString() : QStringLiteral("-"), best);
    }
};

// No application object is created; the scorer needs only JSON values.
QTEST_APPLESS_MAIN(TestNodeScorer)
#include "tst_node_scorer.moc"
