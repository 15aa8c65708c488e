#pragma once

#include "platform/secret_store.h"

#include <qt6keychain/keychain.h>

// Secrets kept in the desktop keyring (the Secret Service over D-Bus) through QtKeychain,
// under the service name given (the application's name).
class KeychainSecretStore : public SecretStore
{
public:
    // What the keyring said to a lookup: the job's error, its description, the value found.
    struct Answer
    {
        QKeychain::Error error = QKeychain::NoError;
        QString errorText;
        QString value;
    };

    explicit KeychainSecretStore(QString service = QStringLiteral("Tavrin"));

    const QString &service() const { return m_service; }

    // A raw lookup that never throws: lets the caller tell "no such entry" from "no keyring".
    QCoro::Task<Answer> lookup(QString name);

    QCoro::Task<std::optional<QString>> read(const QString &name) override;
    QCoro::Task<void> write(const QString &name, const QString &value) override;
    QCoro::Task<void> remove(const QString &name) override;

private:
    QString m_service;
};
