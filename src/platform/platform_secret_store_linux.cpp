#include "platform/platform_secret_store_linux.h"

#include "platform/secret_store_error.h"

#include <QCoroSignal>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcSecrets, "tavrin.secrets")

// Clears the "deciding" mark and wakes the waiting operations however decide() ends.
class DecisionGuard
{
public:
    DecisionGuard(bool &deciding, PlatformSecretStore *store) : m_deciding(deciding), m_store(store)
    {
        m_deciding = true;
    }
    ~DecisionGuard()
    {
        m_deciding = false;
        Q_EMIT m_store->decisionEnded();
    }

private:
    bool &m_deciding;
    PlatformSecretStore *m_store;
};
} // namespace

PlatformSecretStore::PlatformSecretStore()
    : PlatformSecretStore(std::make_unique<KeychainSecretStore>(), std::make_unique<FileSecretStore>())
{
}

PlatformSecretStore::PlatformSecretStore(std::unique_ptr<KeychainSecretStore> keychain,
                                         std::unique_ptr<FileSecretStore> file)
    : m_keychain(std::move(keychain)), m_file(std::move(file))
{
}

PlatformSecretStore::~PlatformSecretStore() = default;

// The operations copy their arguments before the first suspension: a caller may start an
// operation with temporaries and await it later, when those are gone.

QCoro::Task<std::optional<QString>> PlatformSecretStore::read(const QString &name)
{
    const QString key = name;
    checkName(key);
    SecretStore *store = co_await chosen(key);
    co_return co_await store->read(key);
}

QCoro::Task<void> PlatformSecretStore::write(const QString &name, const QString &value)
{
    const QString key = name;
    const QString secret = value;
    checkName(key);
    SecretStore *store = co_await chosen(key);
    co_await store->write(key, secret);
}

QCoro::Task<void> PlatformSecretStore::remove(const QString &name)
{
    const QString key = name;
    checkName(key);
    SecretStore *store = co_await chosen(key);
    co_await store->remove(key);
}

QCoro::Task<SecretStore *> PlatformSecretStore::chosen(QString name)
{
    // Operations started while the first one is still probing wait for its outcome rather
    // than probe (and move files) a second time.
    while (m_backend == Backend::Undecided && m_deciding)
        co_await qCoro(this, &PlatformSecretStore::decisionEnded);
    if (m_backend == Backend::Undecided)
        co_await decide(name);
    if (m_backend == Backend::Keyring)
        co_return m_keychain.get();
    co_return m_file.get();
}

QCoro::Task<void> PlatformSecretStore::decide(QString name)
{
    DecisionGuard guard(m_deciding, this);
    const KeychainSecretStore::Answer answer = co_await m_keychain->lookup(name);
    switch (answer.error) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        co_await moveFilesIntoKeyring();
        break;
    case QKeychain::AccessDeniedByUser:
        // A keyring is there and the user said no: storing the secret elsewhere behind their
        // back would defeat that answer. This operation fails; the next one asks again.
        throw SecretStoreError(QStringLiteral("access to the keyring was refused"));
    default:
        qCInfo(lcSecrets) << "no keyring answers (" << answer.errorText << "); secrets are kept in"
                          << m_file->folder();
        m_backend = Backend::File;
        break;
    }
}

QCoro::Task<void> PlatformSecretStore::moveFilesIntoKeyring()
{
    const QStringList names = m_file->names();
    for (const QString &name : names) {
        const std::optional<QString> value = co_await m_file->read(name);
        if (!value)
            continue;
        try {
            co_await m_keychain->write(name, *value);
        } catch (const SecretStoreError &error) {
            // The keyring reads but does not take the entries: keep using the files, which
            // still hold everything.
            qCWarning(lcSecrets) << "the keyring refused a secret (" << error.message()
                                 << "); secrets stay in" << m_file->folder();
            m_backend = Backend::File;
            co_return;
        }
    }
    // Only now that every entry is in the keyring are the files deleted. A file that cannot be
    // deleted leaves the choice open, so the move is done again (it is repeatable) next time
    // instead of an old file coming back later over a newer keyring value.
    for (const QString &name : names)
        co_await m_file->remove(name);
    if (!names.isEmpty())
        qCInfo(lcSecrets) << "moved" << names.size() << "secret(s) from" << m_file->folder() << "into the keyring";
    m_backend = Backend::Keyring;
}
