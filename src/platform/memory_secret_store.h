#pragma once

#include "platform/secret_store.h"

#include <QHash>

// A secret store held in memory, for tests. failNext() makes the next operation, whatever it
// is, fail with SecretStoreError and leave the entries untouched.
class MemorySecretStore : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(const QString &name) override;
    QCoro::Task<void> write(const QString &name, const QString &value) override;
    QCoro::Task<void> remove(const QString &name) override;

    void failNext(const QString &message = QStringLiteral("the secret store is unavailable"));
    // The entries as they stand, for assertions.
    const QHash<QString, QString> &entries() const { return m_entries; }

private:
    void consumeFailure();

    QHash<QString, QString> m_entries;
    std::optional<QString> m_failure;
};
