/*
 * Adapts the DPAPI file helpers to the SecretStore interface. Each operation calls checkName
 * first, resolves the folder, calls the matching helper and turns its Error into a
 * SecretStoreError that names the entry. Values are stored as UTF-8, so read returns exactly what
 * write stored.
 */
#include "platform/dpapi_secret_store_win.h"

#include "platform/dpapi_secret_file_win.h"
#include "platform/secret_store_error.h"

namespace {
// The message becomes "secret <name>: <text>", for example "secret token: could not open the
// secret file (Win32 error 5)".
SecretStoreError translate(const DpapiSecretFile::Error &error, const QString &name)
{
    return SecretStoreError(QStringLiteral("secret %1: %2").arg(name, QString::fromLocal8Bit(error.what())));
}
} // namespace

DpapiSecretStore::DpapiSecretStore(QString folder) : m_folder(std::move(folder)) {}

// An empty folder is resolved to the default on every call, not once at construction.
std::wstring DpapiSecretStore::folder() const
{
    if (m_folder.isEmpty())
        return DpapiSecretFile::defaultFolder();
    return m_folder.toStdWString();
}

QCoro::Task<std::optional<QString>> DpapiSecretStore::read(const QString &name)
{
    checkName(name);
    std::optional<std::string> value;
    try {
        value = DpapiSecretFile::read(folder(), name.toStdWString());
    } catch (const DpapiSecretFile::Error &error) {
        throw translate(error, name);
    }
    if (!value)
        co_return std::nullopt;
    co_return QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
}

QCoro::Task<void> DpapiSecretStore::write(const QString &name, const QString &value)
{
    checkName(name);
    const QByteArray utf8 = value.toUtf8();
    try {
        DpapiSecretFile::write(folder(), name.toStdWString(), std::string(utf8.constData(), utf8.size()));
    } catch (const DpapiSecretFile::Error &error) {
        throw translate(error, name);
    }
    co_return;
}

QCoro::Task<void> DpapiSecretStore::remove(const QString &name)
{
    checkName(name);
    try {
        DpapiSecretFile::remove(folder(), name.toStdWString());
    } catch (const DpapiSecretFile::Error &error) {
        throw translate(error, name);
    }
    co_return;
}
