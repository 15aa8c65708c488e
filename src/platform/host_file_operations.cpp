#include "platform/host_file_operations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace HostFileOperations {

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Windows keeps per-user folders private through their inherited access lists; the Unix mode
// bits Qt emulates there would only toggle the read-only flag.
constexpr bool kHasModeBits =
#ifdef Q_OS_WIN
    false;
#else
    true;
#endif

} // namespace

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

bool writeFile(const QString &path, const QByteArray &content, FileAccess access)
{
    if (path.isEmpty())
        return false;
    // QSaveFile writes a new file beside the old one and renames it over it on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (access == FileAccess::OwnerOnly && kHasModeBits && !file.setPermissions(kOwnerFile)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool makeFolders(const QString &path, FileAccess access)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    if (access == FileAccess::OwnerOnly && kHasModeBits)
        return QFile::setPermissions(path, kOwnerFolder);
    return true;
}

std::optional<QFileDevice::Permissions> permissions(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return std::nullopt;
    return info.permissions();
}

} // namespace HostFileOperations
