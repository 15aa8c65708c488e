#include "platform/file_secret_store.h"

#include "platform/secret_store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
constexpr QFile::Permissions kFilePermissions = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kFolderPermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOthersPermissions = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Makes sure nobody but the owner has any access; false when that cannot be made so.
bool restrictToOwner(const QString &path, QFile::Permissions wanted)
{
    if (!(QFile::permissions(path) & kOthersPermissions))
        return true;
    return QFile::setPermissions(path, wanted) && !(QFile::permissions(path) & kOthersPermissions);
}
} // namespace

FileSecretStore::FileSecretStore(QString folder) : m_folder(std::move(folder)) {}

QString FileSecretStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tavrin/secrets");
}

QString FileSecretStore::pathOf(const QString &name) const
{
    return m_folder + QLatin1Char('/') + name;
}

QStringList FileSecretStore::names() const
{
    QStringList result;
    const QStringList files = QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Anything else in the folder (an interrupted write's temporary file) is not an entry.
    for (const QString &file : files) {
        if (isValidName(file))
            result.append(file);
    }
    return result;
}

void FileSecretStore::ensureFolder() const
{
    QDir dir(m_folder);
    if (!dir.exists()) {
        const QString parent = QFileInfo(m_folder).absolutePath();
        // The folder is made with its final mode, so it is never open to others.
        if (!QDir().mkpath(parent) || !QDir().mkdir(m_folder, kFolderPermissions)) {
            if (!dir.exists())
                throw SecretStoreError(QStringLiteral("could not create the secret folder"));
        }
    }
    if (!restrictToOwner(m_folder, kFolderPermissions))
        throw SecretStoreError(QStringLiteral("could not make the secret folder private"));
}

QCoro::Task<std::optional<QString>> FileSecretStore::read(const QString &name)
{
    checkName(name);
    QFile file(pathOf(name));
    if (!file.exists())
        co_return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw SecretStoreError(QStringLiteral("could not read the secret %1: %2").arg(name, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SecretStoreError(QStringLiteral("could not read the secret %1: %2").arg(name, file.errorString()));
    co_return QString::fromUtf8(bytes);
}

QCoro::Task<void> FileSecretStore::write(const QString &name, const QString &value)
{
    checkName(name);
    writeNow(name, value);
    co_return;
}

void FileSecretStore::writeNow(const QString &name, const QString &value) const
{
    ensureFolder();
    const QString path = pathOf(name);
    auto fail = [&](const QString &cause) {
        return SecretStoreError(QStringLiteral("could not write the secret %1: %2").arg(name, cause));
    };

    // QSaveFile gives a new file's temporary copy the default mode (0666 less the umask) but
    // keeps an existing file's mode. So an absent entry is first created empty with 0600 and
    // an existing one is made private before any secret byte is written.
    bool placeholder = false;
    if (!QFileInfo::exists(path)) {
        QFile create(path);
        if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFilePermissions))
            throw fail(create.errorString());
        create.close();
        placeholder = true;
    }
    auto dropPlaceholder = [&] {
        if (placeholder)
            QFile::remove(path);
    };
    if (!restrictToOwner(path, kFilePermissions)) {
        dropPlaceholder();
        throw fail(QStringLiteral("the file cannot be made private"));
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        dropPlaceholder();
        throw fail(file.errorString());
    }
    const QByteArray bytes = value.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString cause = file.errorString();
        file.cancelWriting();
        dropPlaceholder();
        throw fail(cause);
    }
    // The file must have been private all along; finding it otherwise means a secret was
    // exposed for a moment, which is reported rather than papered over.
    if (QFile::permissions(path) & kOthersPermissions) {
        QFile::remove(path);
        throw fail(QStringLiteral("the file was not private"));
    }
}

QCoro::Task<void> FileSecretStore::remove(const QString &name)
{
    checkName(name);
    QFile file(pathOf(name));
    if (file.exists() && !file.remove())
        throw SecretStoreError(QStringLiteral("could not remove the secret %1: %2").arg(name, file.errorString()));
    co_return;
}
