/*
 * Checks memberStatusOf against a clock pinned through Clock::setSource, over subscription records
 * that differ in their status text and expires_at form. The rows expect none without a record.
 * With a record, they expect active only when status is exactly active, absent or null, and
 * expires_at reads as a time after now. Every other record is expected to be expired.
 */
#include "features/home/member_status.h"
#include "platform/clock.h"

#include <QJsonObject>
#include <QTest>

namespace {
const QDateTime fixedNow(QDate(2025, 3, 7), QTime(12, 0), Qt::UTC);
const QString future = QStringLiteral("2025-04-07T12:00:00Z");
const QString past = QStringLiteral("2025-03-06T12:00:00Z");
const QString now = QStringLiteral("2025-03-07T12:00:00Z");
} // namespace

class TstMemberStatus : public QObject
{
    Q_OBJECT

private slots:
    // init and cleanup run around each test function, so the pinned clock is set for every row and
    // the source is cleared afterwards.
    void init() { Clock::setSource([] { return fixedNow; }); }
    void cleanup() { Clock::setSource({}); }

    void memberStatusOf_data()
    {
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<MemberStatus>("expected");

        // row fills hasRecord with true, so only the no-record row spells it out.
        auto row = [](const char *name, const QJsonObject &record, MemberStatus expected) {
            QTest::newRow(name) << true << record << expected;
        };
        QTest::newRow("no record") << false << QJsonObject() << MemberStatus::none;
        row("empty record", {}, MemberStatus::expired);
        row("active, future", {{"status", "active"}, {"expires_at", future}}, MemberStatus::active);
        row("active, no expiry", {{"status", "active"}}, MemberStatus::expired);
        row("active, past", {{"status", "active"}, {"expires_at", past}}, MemberStatus::expired);
        // An expiry equal to now counts as ended; only a strictly later time keeps the member
        // active.
        row("active, expiring now", {{"status", "active"}, {"expires_at", now}}, MemberStatus::expired);
        row("active, unreadable expiry", {{"status", "active"}, {"expires_at", "soon"}}, MemberStatus::expired);
        // A numeric expires_at is not taken as a timestamp.
        row("active, numeric expiry", {{"status", "active"}, {"expires_at", 1900000000}}, MemberStatus::expired);
        row("active, loose date ahead", {{"status", "active"}, {"expires_at", "until 2099/1/1"}},
            MemberStatus::active);
        // Status matching is exact, so a capital letter or surrounding blanks make it a different
        // status.
        row("capital A", {{"status", "Active"}, {"expires_at", future}}, MemberStatus::expired);
        row("blank around", {{"status", " active"}, {"expires_at", future}}, MemberStatus::expired);
        row("expired status, future", {{"status", "expired"}, {"expires_at", future}}, MemberStatus::expired);
        row("cancelled, future", {{"status", "cancelled"}, {"expires_at", future}}, MemberStatus::expired);
        row("non-text status", {{"status", 1}, {"expires_at", future}}, MemberStatus::expired);
        // A missing or null status leaves the date alone to decide.
        row("no status, future", {{"expires_at", future}}, MemberStatus::active);
        row("no status, past", {{"expires_at", past}}, MemberStatus::expired);
        row("null status, future", {{"status", QJsonValue::Null}, {"expires_at", future}}, MemberStatus::active);
    }
    void memberStatusOf()
    {
        QFETCH(bool, hasRecord);
        QFETCH(QJsonObject, record);
        QFETCH(MemberStatus, expected);
        const std::optional<QJsonObject> subscription =
            hasRecord ? std::optional<QJsonObject>(record) : std::nullopt;
        QCOMPARE(::memberStatusOf(subscription), expected);
    }
};

QTEST_APPLESS_MAIN(TstMemberStatus)
#include "tst_member_status.moc"
