#pragma once

#include "vpn/vpn_bridge.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <chrono>
#include <exception>

// A tunnel bridge whose every operation is scripted by the test: answer at once or after a
// delay, answer false (prepare), fail with a given error, or never complete. It records the calls
// and models whether a tunnel is up: a completed startTunnel brings one up, a completed stopTunnel
// takes it down.
class FakeVpnBridge : public VpnBridge
{
    Q_OBJECT
public:
    enum class Operation { prepare, getPublicKey, startTunnel, waitForHandshake, stopTunnel };
    Q_ENUM(Operation)

    struct Outcome
    {
        enum class Kind { complete, fail, never };
        Kind kind = Kind::complete;
        std::chrono::milliseconds delay{0};
        bool answer = true;  // what prepare answers
        std::exception_ptr failure;

        static Outcome completes(std::chrono::milliseconds delay = std::chrono::milliseconds(0));
        static Outcome answers(bool answer, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
        static Outcome fails(std::exception_ptr failure,
                             std::chrono::milliseconds delay = std::chrono::milliseconds(0));
        template<typename E>
        static Outcome failsWith(E error, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
        {
            return fails(std::make_exception_ptr(std::move(error)), delay);
        }
        static Outcome never();
    };

    explicit FakeVpnBridge(QObject *parent = nullptr);

    // The outcome of every later call of the operation (all complete at once by default).
    void setOutcome(Operation operation, Outcome outcome);
    // The outcome of the next call only, ahead of the standing one; several queue up in order.
    void queueOutcome(Operation operation, Outcome outcome);

    QString publicKey = QStringLiteral("cHVibGljLWtleS1vZi10aGUtZmFrZS1icmlkZ2UtMDE=");

    // Operation names in the order they were called.
    const QStringList &calls() const { return m_calls; }
    int callCount(Operation operation) const;
    // "<operation>:<done|failed>" in the order the operations ended.
    const QStringList &endings() const { return m_endings; }
    // The records startTunnel was given, and the limits waitForHandshake was given.
    const QList<QJsonObject> &tunnelsStarted() const { return m_tunnelsStarted; }
    const QList<std::chrono::milliseconds> &handshakeLimits() const { return m_handshakeLimits; }
    bool tunnelUp() const { return m_tunnelUp; }

    QCoro::Task<bool> prepare() override;
    QCoro::Task<QString> getPublicKey() override;
    QCoro::Task<void> startTunnel(QJsonObject wireguard) override;
    QCoro::Task<void> waitForHandshake(std::chrono::milliseconds limit) override;
    QCoro::Task<void> stopTunnel() override;
    QCoro::Task<QVariantMap> getStatus() override;

Q_SIGNALS:
    // An operation has ended, either way.
    void ended(FakeVpnBridge::Operation operation, bool succeeded);

private:
    Outcome take(Operation operation);
    // Plays an outcome; true when it completed, throws its failure otherwise.
    QCoro::Task<bool> play(Operation operation, Outcome outcome);

    QHash<Operation, Outcome> m_standing;
    QHash<Operation, QQueue<Outcome>> m_queued;
    QStringList m_calls;
    QStringList m_endings;
    QList<QJsonObject> m_tunnelsStarted;
    QList<std::chrono::milliseconds> m_handshakeLimits;
    bool m_tunnelUp = false;
};
