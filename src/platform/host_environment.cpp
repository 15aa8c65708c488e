/*
 * Answers the SystemEnvironment queries from the running process and the real disk: variables
 * through Qt, the executable's folder, the effective user id, and each file operation by
 * forwarding to HostFileOperations, the code the temporary-folder view shares.
 */
#include "platform/host_environment.h"

#include "platform/host_file_operations.h"

#include <QCoreApplication>
#include <QDir>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

std::optional<QString> HostEnvironment::variable(const QString &name) const
{
    // Qt's environment lookups take a byte key, so the name is encoded in the local 8-bit encoding
    // first.
    const QByteArray key = name.toLocal8Bit();
    // Checking presence first keeps an unset variable (nullopt) apart from one set to an empty
    // value.
    if (!qEnvironmentVariableIsSet(key.constData()))
        return std::nullopt;
    return qEnvironmentVariable(key.constData());
}

QString HostEnvironment::executableFolder() const
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

bool HostEnvironment::isPrivileged() const
{
#ifdef Q_OS_WIN
    // Nothing on Windows asks: rights are obtained per command through the elevation prompt.
    return false;
#else
    // An effective user id of 0 is root, so a setuid-root or sudo run also counts.
    return ::geteuid() == 0;
#endif
}

bool HostEnvironment::isFile(const QString &path) const
{
    return HostFileOperations::isFile(path);
}

bool HostEnvironment::isExecutableFile(const QString &path) const
{
    return HostFileOperations::isExecutableFile(path);
}

bool HostEnvironment::isFolder(const QString &path) const
{
    return HostFileOperations::isFolder(path);
}

std::optional<QByteArray> HostEnvironment::readFile(const QString &path) const
{
    return HostFileOperations::readFile(path);
}

bool HostEnvironment::writeFile(const QString &path, const QByteArray &content, FileAccess access)
{
    return HostFileOperations::writeFile(path, content, access);
}

bool HostEnvironment::makeFolders(const QString &path, FileAccess access)
{
    return HostFileOperations::makeFolders(path, access);
}

std::optional<QFileDevice::Permissions> HostEnvironment::permissions(const QString &path) const
{
    return HostFileOperations::permissions(path);
}
