// copyWith: node and phase are kept when omitted, the error never is.
#include "vpn/vpn_view_state.h"

#include <QTest>

namespace {
using Changes = VpnViewState::Changes;

// A state in phase error naming node "n1" with error "E", awaiting a handshake.
VpnViewState busy()
{
    // Sets every field to a non-default value, so each copyWith row shows which fields survive an
    // omitted change and which do not.
    return VpnViewState().copyWith(
        {.phase = VpnPhase::error, .nodeId = "n1", .nodeName = "Node 1", .error = "E", .awaitingHandshake = true});
}
} // namespace

// QTest calls this overload to print both sides of a failing QCOMPARE on VpnViewState and frees
// the qstrdup'd buffer itself with delete[].
char *toString(const VpnViewState &s)
{
    return qstrdup(qPrintable(s.toString()));
}

// Lets Changes be a QTest data column, which copyWith_data needs.
Q_DECLARE_METATYPE(VpnViewState::Changes)

class TestVpnViewState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialConstant()
    {
        const VpnViewState s;
        QCOMPARE(s.phase(), VpnPhase::disconnected);
        QCOMPARE(s.nodeId(), std::nullopt);
        QCOMPARE(s.nodeName(), std::nullopt);
        QCOMPARE(s.error(), std::nullopt);
        QVERIFY(!s.awaitingHandshake());
    }

    // The expected strings print an absent value as "-" and leave out awaitingHandshake when it is
    // false. The "everything" row sets nodeName and error to empty strings, which print as "" and
    // so stay distinct from absent.
    void copyWith_data()
    {
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<QString>("expected");  // toString of the copy of busy()
        QTest::newRow("nothing: only the error goes")
            << Changes{} << R"(error node="n1" name="Node 1" error=- awaitingHandshake)";
        QTest::newRow("new error")
            << Changes{.error = "F"} << R"(error node="n1" name="Node 1" error="F" awaitingHandshake)";
        QTest::newRow("phase only")
            << Changes{.phase = VpnPhase::connecting} << R"(connecting node="n1" name="Node 1" error=- awaitingHandshake)";
        QTest::newRow("node replaced")
            << Changes{.nodeId = "n2", .nodeName = "Node 2"} << R"(error node="n2" name="Node 2" error=- awaitingHandshake)";
        QTest::newRow("handshake flag cleared")
            << Changes{.awaitingHandshake = false} << R"(error node="n1" name="Node 1" error=-)";
        QTest::newRow("everything")
            << Changes{.phase = VpnPhase::connected, .nodeId = "n3", .nodeName = "", .error = "", .awaitingHandshake = false}
            << R"(connected node="n3" name="" error="")";
    }
    void copyWith()
    {
        QFETCH(Changes, changes);
        QFETCH(QString, expected);
        // copyWith is called on a const copy; the second QCOMPARE below checks that it returned a
        // new state and left this one unchanged.
        const VpnViewState original = busy();
        QCOMPARE(original.copyWith(changes).toString(), expected);
        QCOMPARE(original, busy());  // the original is untouched
    }
};

// No QApplication is created, because these tests need neither an event loop nor timers.
QTEST_APPLESS_MAIN(TestVpnViewState)
#include "tst_vpn_view_state.moc"
