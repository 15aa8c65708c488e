/*
 * Declares the real-host SystemEnvironment; it holds no fields, and every member overrides the
 * interface, so instances are interchangeable.
 */
#pragma once

#include "platform/system_environment.h"

// The running process's own environment and the real file system.
class HostEnvironment : public SystemEnvironment
{
public:
    std::optional<QString> variable(const QString &name) const override;
    QString executableFolder() const override;
    bool isPrivileged() const override;
    bool isFile(const QString &path) const override;
    bool isExecutableFile(const QString &path) const override;
    bool isFolder(const QString &path) const override;
    std::optional<QByteArray> readFile(const QString &path) const override;
    // Unlike the queries, writeFile and makeFolders are non-const because they change the disk.
    bool writeFile(const QString &path, const QByteArray &content, FileAccess access) override;
    bool makeFolders(const QString &path, FileAccess access) override;
    std::optional<QFileDevice::Permissions> permissions(const QString &path) const override;
};
