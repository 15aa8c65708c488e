#include "platform/keychain_secret_store_linux.h"

#include "platform/secret_store_error.h"

#include <QCoroSignal>

namespace {
// Runs a job to its end. The start is queued so that the awaiting coroutine is connected to
// `finished` before the job can possibly emit it; the job deletes itself afterwards.
QCoro::Task<void> run(QKeychain::Job *job)
{
    job->setAutoDelete(true);
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
    co_await qCoro(job, &QKeychain::Job::finished);
}
} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

// Every coroutine here takes or copies its arguments by value before it first suspends: a
// caller may start an operation with temporaries and await it later.

QCoro::Task<KeychainSecretStore::Answer> KeychainSecretStore::lookup(QString name)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    co_await run(job);
    // The job is deleted only once control returns to the event loop.
    Answer answer;
    answer.error = job->error();
    answer.errorText = job->errorString();
    if (answer.error == QKeychain::NoError)
        answer.value = job->textData();
    co_return answer;
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(const QString &name)
{
    const QString key = name;
    checkName(key);
    const Answer answer = co_await lookup(key);
    switch (answer.error) {
    case QKeychain::NoError:
        co_return answer.value;
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        throw SecretStoreError(QStringLiteral("could not read the secret %1 from the keyring: %2")
                                   .arg(key, answer.errorText));
    }
}

QCoro::Task<void> KeychainSecretStore::write(const QString &name, const QString &value)
{
    const QString key = name;
    checkName(key);
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    co_await run(job);
    if (job->error() != QKeychain::NoError)
        throw SecretStoreError(QStringLiteral("could not write the secret %1 to the keyring: %2")
                                   .arg(key, job->errorString()));
}

QCoro::Task<void> KeychainSecretStore::remove(const QString &name)
{
    const QString key = name;
    checkName(key);
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    co_await run(job);
    const QKeychain::Error error = job->error();
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw SecretStoreError(QStringLiteral("could not remove the secret %1 from the keyring: %2")
                                   .arg(key, job->errorString()));
}
