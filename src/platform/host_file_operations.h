#pragma once

#include "platform/file_access.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// The file and folder operations of the environment views on real paths, shared by the host
// view and the temporary-folder view so that tests exercise the same code.
namespace HostFileOperations {

bool isFile(const QString &path);
bool isExecutableFile(const QString &path);
bool isFolder(const QString &path);
std::optional<QByteArray> readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &content, FileAccess access);
bool makeFolders(const QString &path, FileAccess access);
std::optional<QFileDevice::Permissions> permissions(const QString &path);

} // namespace HostFileOperations
