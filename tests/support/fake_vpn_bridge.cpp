/*
 * Plays back scripted tunnel operations for tests. Each operation first takes its outcome: take
 * logs the call, then pops the operation's queue, falls back to the standing outcome, and finally
 * to a default that completes at once. play waits as scripted, records the ending, updates the
 * modelled tunnel state, emits ended, and then returns or rethrows the scripted failure. getStatus
 * reads that state without taking an outcome.
 */
#include "support/fake_vpn_bridge.h"

#include <QCoroTimer>
#include <QMetaEnum>
#include <QPointer>

namespace {
// Uses the Q_ENUM metadata, so names are the enumerator spellings such as "startTunnel".
QString nameOf(FakeVpnBridge::Operation operation)
{
    return QString::fromLatin1(
        QMetaEnum::fromType<FakeVpnBridge::Operation>().valueToKey(static_cast<int>(operation)));
}
} // namespace

FakeVpnBridge::Outcome FakeVpnBridge::Outcome::completes(std::chrono::milliseconds delay)
{
    Outcome o;
    o.delay = delay;
    return o;
}

FakeVpnBridge::Outcome FakeVpnBridge::Outcome::answers(bool answer, std::chrono::milliseconds delay)
{
    Outcome o = completes(delay);
    o.answer = answer;
    return o;
}

FakeVpnBridge::Outcome FakeVpnBridge::Outcome::fails(std::exception_ptr failure, std::chrono::milliseconds delay)
{
    Outcome o = completes(delay);
    o.kind = Kind::fail;
    o.failure = std::move(failure);
    return o;
}

FakeVpnBridge::Outcome FakeVpnBridge::Outcome::never()
{
    Outcome o;
    o.kind = Kind::never;
    return o;
}

FakeVpnBridge::FakeVpnBridge(QObject *parent) : VpnBridge(parent) {}

void FakeVpnBridge::setOutcome(Operation operation, Outcome outcome)
{
    // insert replaces any earlier standing outcome for the same operation.
    m_standing.insert(operation, std::move(outcome));
}

void FakeVpnBridge::queueOutcome(Operation operation, Outcome outcome)
{
    m_queued[operation].enqueue(std::move(outcome));
}

int FakeVpnBridge::callCount(Operation operation) const
{
    return int(m_calls.count(nameOf(operation)));
}

FakeVpnBridge::Outcome FakeVpnBridge::take(Operation operation)
{
    m_calls.append(nameOf(operation));
    QQueue<Outcome> &queue = m_queued[operation];
    if (!queue.isEmpty())
        return queue.dequeue();
    // A default Outcome completes with no delay and answers true.
    return m_standing.value(operation, Outcome());
}

QCoro::Task<bool> FakeVpnBridge::play(Operation operation, Outcome outcome)
{
    // The timers can outlive the fake; the guard lets the resumed coroutine return false without
    // touching members.
    QPointer<FakeVpnBridge> self(this);
    if (outcome.kind == Outcome::Kind::never) {
        // A timer that outlives any test: the caller stays suspended for good.
        QTimer endless;
        endless.setSingleShot(true);
        // Twenty days is 1728000000 ms, below the int limit of about 2147483647 ms.
        endless.start(std::chrono::hours(24 * 20));  // within QTimer's int milliseconds
        co_await endless;
    }
    // A zero delay finishes without going back to the event loop.
    if (outcome.delay.count() > 0) {
        QTimer delay;
        delay.setSingleShot(true);
        delay.start(outcome.delay);
        co_await delay;
    }
    if (!self)
        co_return false;
    const bool succeeded = outcome.kind == Outcome::Kind::complete;
    // E.g. a failed startTunnel records "startTunnel:failed" and leaves tunnelUp unchanged.
    m_endings.append(nameOf(operation) + (succeeded ? QStringLiteral(":done") : QStringLiteral(":failed")));
    if (succeeded && operation == Operation::startTunnel)
        m_tunnelUp = true;
    if (succeeded && operation == Operation::stopTunnel)
        m_tunnelUp = false;
    // Emitted before the rethrow, so listeners hear of a failure that the caller receives as an
    // exception.
    Q_EMIT ended(operation, succeeded);
    if (!succeeded)
        std::rethrow_exception(outcome.failure);
    co_return true;
}

QCoro::Task<bool> FakeVpnBridge::prepare()
{
    const Outcome outcome = take(Operation::prepare);
    co_await play(Operation::prepare, outcome);
    // Outcome::answers(false) makes prepare return false while still counting as completed.
    co_return outcome.answer;
}

QCoro::Task<QString> FakeVpnBridge::getPublicKey()
{
    // Copied before the wait, so a later change to publicKey does not alter this call's result.
    const QString key = publicKey;
    co_await play(Operation::getPublicKey, take(Operation::getPublicKey));
    co_return key;
}

QCoro::Task<void> FakeVpnBridge::startTunnel(QJsonObject wireguard)
{
    // Recorded before the outcome plays, so a failing or endless start still leaves its record.
    m_tunnelsStarted.append(wireguard);
    co_await play(Operation::startTunnel, take(Operation::startTunnel));
}

QCoro::Task<void> FakeVpnBridge::waitForHandshake(std::chrono::milliseconds limit)
{
    m_handshakeLimits.append(limit);
    co_await play(Operation::waitForHandshake, take(Operation::waitForHandshake));
}

QCoro::Task<void> FakeVpnBridge::stopTunnel()
{
    co_await play(Operation::stopTunnel, take(Operation::stopTunnel));
}

QCoro::Task<QVariantMap> FakeVpnBridge::getStatus()
{
    co_return QVariantMap{{QStringLiteral("phase"), m_tunnelUp ? QStringLiteral("up") : QStringLiteral("down")},
                          {QStringLiteral("handshakeOk"), m_tunnelUp}};
}
