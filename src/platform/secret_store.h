#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// The per-user protected store for secrets (the bearer token). Entries are texts under short
// names; every operation is asynchronous and fails with SecretStoreError. The store must
// outlive the operations started on it.
class SecretStore
{
public:
    // The name the bearer token is kept under.
    static inline const QString accessTokenName = QStringLiteral("access_token");

    virtual ~SecretStore() = default;

    // The entry's value, or nothing when there is no such entry.
    virtual QCoro::Task<std::optional<QString>> read(const QString &name) = 0;
    // Creates or replaces the entry.
    virtual QCoro::Task<void> write(const QString &name, const QString &value) = 0;
    // Removes the entry; removing a missing entry succeeds.
    virtual QCoro::Task<void> remove(const QString &name) = 0;

    // The platform's store: DPAPI-protected files on Windows; elsewhere the desktop keyring
    // when one answers, else a file readable only by the user.
    static std::unique_ptr<SecretStore> createDefault();

    // Entry names become file names in some stores, so they are kept to one plain path
    // segment: 1 to 64 ASCII letters, digits, '_' or '-'.
    static bool isValidName(const QString &name);
    // Throws SecretStoreError for a name isValidName() rejects.
    static void checkName(const QString &name);
};
