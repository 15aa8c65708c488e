#pragma once

#include "platform/file_access.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// What the client reads and changes of the machine outside its own state: environment
// variables, its own program folder, and whole files and folders. Behind an interface so that
// code written for one platform's paths can be exercised in a temporary folder anywhere.
class SystemEnvironment
{
public:
    virtual ~SystemEnvironment() = default;

    // The variable's value, or nullopt when it is not set (an empty value is returned as is).
    virtual std::optional<QString> variable(const QString &name) const = 0;
    // The folder holding the running executable, in the platform's own path form.
    virtual QString executableFolder() const = 0;
    // Whether the process runs with full rights (root on Linux).
    virtual bool isPrivileged() const = 0;

    virtual bool isFile(const QString &path) const = 0;
    virtual bool isExecutableFile(const QString &path) const = 0;
    virtual bool isFolder(const QString &path) const = 0;
    // The whole content, or nullopt when the file cannot be read.
    virtual std::optional<QByteArray> readFile(const QString &path) const = 0;
    // Replaces the whole content (a reader sees the old or the new content, never a part).
    // With OwnerOnly the file is readable by its owner only from its creation on.
    virtual bool writeFile(const QString &path, const QByteArray &content, FileAccess access = FileAccess::Default) = 0;
    // Creates the folder with its parents; no failure when it exists. With OwnerOnly the folder
    // itself (not its parents) is restricted, also when it existed before.
    virtual bool makeFolders(const QString &path, FileAccess access = FileAccess::Default) = 0;
    // The file's permissions, or nullopt when it does not exist.
    virtual std::optional<QFileDevice::Permissions> permissions(const QString &path) const = 0;
};
