#pragma once

#include "platform/secret_store.h"

// The Windows secret store: each entry a DPAPI blob encrypted for the current user, in
// %LOCALAPPDATA%\Tavrin\secrets\<name>.bin (or the folder given, for tests).
class DpapiSecretStore : public SecretStore
{
public:
    // An empty folder means the user's default folder.
    explicit DpapiSecretStore(QString folder = QString());

    QCoro::Task<std::optional<QString>> read(const QString &name) override;
    QCoro::Task<void> write(const QString &name, const QString &value) override;
    QCoro::Task<void> remove(const QString &name) override;

private:
    std::wstring folder() const;

    QString m_folder;
};
