#include "platform/host_file_operations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#ifndef Q_OS_WIN
#include <cstdio>
#include <unistd.h>
#endif

namespace HostFileOperations {

namespace {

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
#ifndef Q_OS_WIN
    if (access == FileAccess::OwnerOnly) {
        // A temporary file is created 0600 in one step, so the content is never readable by
        // anyone else, not even through a descriptor opened early; it then replaces the file.
        QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
        constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (!file.open() || (file.permissions() & others))
            return false;
        if (file.write(content) != content.size() || !file.flush() || ::fsync(file.handle()) != 0)
            return false;
        if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
            return false;
        file.setAutoRemove(false);
        return true;
    }
#else
    Q_UNUSED(access);
#endif
    // QSaveFile writes a new file beside the old one and renames it over it on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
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
