// The one queue of notices at the bottom of the window.
#include "ui/notices.h"

#include <QSignalSpy>
#include <QTest>

class TestNotices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noticesQueue()
    {
        Notices notices(nullptr);
        QSignalSpy changes(&notices, &Notices::currentChanged);
        notices.show(QStringLiteral("Selected Japan"));
        notices.show(QStringLiteral("Password changed"));
        notices.show(QString()); // nothing to show: ignored
        QCOMPARE(notices.current(), QStringLiteral("Selected Japan"));
        QCOMPARE(notices.waiting(), 1);

        notices.dismiss();
        QCOMPARE(notices.current(), QStringLiteral("Password changed"));
        QCOMPARE(notices.waiting(), 0);
        notices.dismiss();
        QVERIFY(notices.current().isEmpty());
        // A notice on its own goes away by itself.
        notices.show(QStringLiteral("Copied"));
        QTRY_VERIFY_WITH_TIMEOUT(notices.current().isEmpty(), int(Notices::kShowFor.count()) + 2000);
        QVERIFY(changes.size() >= 5);
    }
};

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
