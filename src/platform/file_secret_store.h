#pragma once

#include "platform/secret_store.h"

#include <QStringList>

// Secrets kept as one file per entry in a folder only the user can enter (0700); each file is
// readable only by the user (0600) from the moment it exists and is replaced atomically.
// The store where no keyring answers.
class FileSecretStore : public SecretStore
{
public:
    explicit FileSecretStore(QString folder = defaultFolder());

    // $XDG_DATA_HOME/Tavrin/secrets (~/.local/share/Tavrin/secrets when unset).
    static QString defaultFolder();

    const QString &folder() const { return m_folder; }
    // The names of the entries held, in name order.
    QStringList names() const;

    QCoro::Task<std::optional<QString>> read(const QString &name) override;
    QCoro::Task<void> write(const QString &name, const QString &value) override;
    QCoro::Task<void> remove(const QString &name) override;

private:
    QString pathOf(const QString &name) const;
    void ensureFolder() const;
    void writeNow(const QString &name, const QString &value) const;

    QString m_folder;
};
