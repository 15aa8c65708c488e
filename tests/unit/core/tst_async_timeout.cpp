// Racing a task against a time limit: the result or failure passes through, the limit gives a
// TimeoutError with the caller's message, and the task runs on to its end after a time-out.
#include "core/async_timeout.h"
#include "support/test_support.h"

#include <QCoroTimer>
#include <QTimer>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A task that ends after `delay`: with `value`, or with a runtime_error when `fail`. `ended` is
// set when it has run to its end.
QCoro::Task<int> after(std::chrono::milliseconds delay, int value, bool fail, std::shared_ptr<bool> ended)
{
    if (delay.count() > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        co_await timer;
    }
    *ended = true;
    if (fail)
        throw std::runtime_error("task failed");
    co_return value;
}

QCoro::Task<void> voidAfter(std::chrono::milliseconds delay, std::shared_ptr<bool> ended)
{
    co_await after(delay, 0, false, ended);
}

} // namespace

class TestAsyncTimeout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void race_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("outcome");  // "value 7", "failure: <what>", "timeout: <message>"
        QTest::newRow("ready at once") << 0 << 100 << false << "value 7";
        QTest::newRow("in time") << 20 << 2000 << false << "value 7";
        QTest::newRow("fails at once") << 0 << 100 << true << "failure: task failed";
        QTest::newRow("fails in time") << 20 << 2000 << true << "failure: task failed";
        QTest::newRow("too late") << 2000 << 30 << false << "timeout: connect_timeout";
        QTest::newRow("fails too late") << 2000 << 30 << true << "timeout: connect_timeout";
        QTest::newRow("zero limit, ready at once") << 0 << 0 << false << "value 7";
    }
    void race()
    {
        QFETCH(int, delayMs);
        QFETCH(int, limitMs);
        QFETCH(bool, fail);
        QFETCH(QString, outcome);
        auto ended = std::make_shared<bool>(false);
        QString got;
        try {
            const int v = runTask(withTimeout(after(std::chrono::milliseconds(delayMs), 7, fail, ended),
                                              std::chrono::milliseconds(limitMs), QStringLiteral("connect_timeout")));
            got = QStringLiteral("value %1").arg(v);
        } catch (const TimeoutError &e) {
            got = QStringLiteral("timeout: ") + e.message();
        } catch (const std::exception &e) {
            got = QStringLiteral("failure: ") + QString::fromUtf8(e.what());
        }
        QCOMPARE(got, outcome);
    }

    // The loser is not stopped: it runs to its end and its late result goes nowhere.
    void lateTaskRunsOn()
    {
        auto ended = std::make_shared<bool>(false);
        const std::exception_ptr error =
            failureOf(withTimeout(after(60ms, 1, true, ended), 10ms, QStringLiteral("handshake_timeout")));
        QVERIFY_THROWS_EXCEPTION(TimeoutError, std::rethrow_exception(error));
        QVERIFY(!*ended);
        QTRY_VERIFY(*ended);
    }

    void voidTask()
    {
        auto ended = std::make_shared<bool>(false);
        runTask(withTimeout(voidAfter(10ms, ended), 2000ms, QStringLiteral("x")));
        QVERIFY(*ended);
        auto late = std::make_shared<bool>(false);
        const std::exception_ptr error = failureOf(withTimeout(voidAfter(2000ms, late), 10ms, QStringLiteral("x")));
        QVERIFY(error);
    }
};

QTEST_GUILESS_MAIN(TestAsyncTimeout)
#include "tst_async_timeout.moc"
