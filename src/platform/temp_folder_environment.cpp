/*
 * Maps every path the code under test uses into one root folder and answers SystemEnvironment's
 * file queries there by handing the mapped path to HostFileOperations. Variables, the program
 * folder and the privileged flag come only from the setters and are never read from the host.
 * Tests place files with putFile first and then run the code under test against this environment.
 */
#include "platform/temp_folder_environment.h"

#include "platform/host_file_operations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// The root is made absolute and cleaned, with no trailing slash, so the prefix test in hostPath
// matches; for example, "tmp/t/" run from /work becomes "/work/tmp/t".
TempFolderEnvironment::TempFolderEnvironment(QString root)
    : m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
{
}

bool TempFolderEnvironment::isWindowsPath(const QString &path)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(path).hasMatch();
}

QString TempFolderEnvironment::hostPath(const QString &path) const
{
    if (path.isEmpty())
        return {};
    // A path already under the root is left alone, so mapping a mapped path a second time does not
    // nest the root.
    if (path == m_root || path.startsWith(m_root + QLatin1Char('/')))
        return path;
    if (isWindowsPath(path)) {
        QString rest = path.mid(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The drive letter becomes an upper-case folder: "d:\a\b" maps to <root>/D/a/b.
        return m_root + QLatin1Char('/') + path.at(0).toUpper() + rest;
    }
    if (path.startsWith(QLatin1Char('/')))
        return m_root + path;
    // A relative path is placed directly under the root.
    return m_root + QLatin1Char('/') + path;
}

bool TempFolderEnvironment::putFile(const QString &path, const QByteArray &content, bool executable)
{
    const QString host = hostPath(path);
    if (!QDir().mkpath(QFileInfo(host).absolutePath()))
        return false;
    QFile file(host);
    // Truncate replaces an existing file's content, and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    if (executable)
        return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

std::optional<QString> TempFolderEnvironment::variable(const QString &name) const
{
    const auto it = m_variables.constFind(name);
    if (it == m_variables.cend())
        return std::nullopt;
    return *it;
}

bool TempFolderEnvironment::isFile(const QString &path) const
{
    return HostFileOperations::isFile(hostPath(path));
}

bool TempFolderEnvironment::isExecutableFile(const QString &path) const
{
    return HostFileOperations::isExecutableFile(hostPath(path));
}

bool TempFolderEnvironment::isFolder(const QString &path) const
{
    return HostFileOperations::isFolder(hostPath(path));
}

std::optional<QByteArray> TempFolderEnvironment::readFile(const QString &path) const
{
    return HostFileOperations::readFile(hostPath(path));
}

bool TempFolderEnvironment::writeFile(const QString &path, const QByteArray &content, FileAccess access)
{
    return HostFileOperations::writeFile(hostPath(path), content, access);
}

bool TempFolderEnvironment::makeFolders(const QString &path, FileAccess access)
{
    return HostFileOperations::makeFolders(hostPath(path), access);
}

std::optional<QFileDevice::Permissions> TempFolderEnvironment::permissions(const QString &path) const
{
    return HostFileOperations::permissions(hostPath(path));
}
