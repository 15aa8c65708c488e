/*
 * Keeps secrets in a hash for tests; each operation validates the name, then spends any failure
 * armed by failNext(), so one later call throws before the entries are touched.
 */
#include "platform/memory_secret_store.h"

#include "platform/secret_store_error.h"

void MemorySecretStore::failNext(const QString &message)
{
    m_failure = message;
}

void MemorySecretStore::consumeFailure()
{
    if (!m_failure)
        return;
    const QString message = *m_failure;
    // Resetting before the throw makes the failure one-shot: the call after it succeeds.
    m_failure.reset();
    throw SecretStoreError(message);
}

QCoro::Task<std::optional<QString>> MemorySecretStore::read(const QString &name)
{
    checkName(name);
    consumeFailure();
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> MemorySecretStore::write(const QString &name, const QString &value)
{
    checkName(name);
    consumeFailure();
    m_entries.insert(name, value);
    co_return;
}

QCoro::Task<void> MemorySecretStore::remove(const QString &name)
{
    checkName(name);
    consumeFailure();
    m_entries.remove(name);
    co_return;
}
