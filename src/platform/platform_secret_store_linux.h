#pragma once

#include "platform/file_secret_store.h"
#include "platform/keychain_secret_store_linux.h"

#include <QObject>

// The Linux secret store: the desktop keyring when one answers, else a private file.
// The choice is made at the first operation and kept for the life of the object. The keyring
// answers when a lookup gives the entry or "no such entry"; no keyring service, no session bus
// or any other failure means the file, except that a user who refuses the keyring's prompt gets
// a failed operation (and is asked again next time), not a secret quietly put in a file.
// When the keyring is chosen, entries left in the file store by an earlier run without keyring
// are moved into it (the file's value wins, being the newer) and the files are deleted once
// all of them are in the keyring.
class PlatformSecretStore : public QObject, public SecretStore
{
    Q_OBJECT
public:
    enum class Backend { Undecided, Keyring, File };
    Q_ENUM(Backend)

    PlatformSecretStore();
    PlatformSecretStore(std::unique_ptr<KeychainSecretStore> keychain, std::unique_ptr<FileSecretStore> file);
    ~PlatformSecretStore() override;

    Backend backend() const { return m_backend; }

    QCoro::Task<std::optional<QString>> read(const QString &name) override;
    QCoro::Task<void> write(const QString &name, const QString &value) override;
    QCoro::Task<void> remove(const QString &name) override;

Q_SIGNALS:
    // A decision attempt ended (successfully or not); waiting operations look again.
    void decisionEnded();

private:
    QCoro::Task<SecretStore *> chosen(QString name);
    QCoro::Task<void> decide(QString name);
    QCoro::Task<void> moveFilesIntoKeyring();

    std::unique_ptr<KeychainSecretStore> m_keychain;
    std::unique_ptr<FileSecretStore> m_file;
    Backend m_backend = Backend::Undecided;
    bool m_deciding = false;
};
