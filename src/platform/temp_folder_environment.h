#pragma once

#include "platform/system_environment.h"

#include <QMap>

// An environment for tests: its own variables, program folder and rights, and a file system
// kept inside one existing folder on disk (the root). Every absolute path the code under test
// uses is placed under the root: "C:\Program Files\x" becomes <root>/C/Program Files/x and
// "/usr/bin/x" becomes <root>/usr/bin/x. Paths already under the root are used as they are.
class TempFolderEnvironment : public SystemEnvironment
{
public:
    explicit TempFolderEnvironment(QString root);

    const QString &root() const { return m_root; }
    // Where a path of the code under test is on disk.
    QString hostPath(const QString &path) const;
    // Whether `path` is an absolute Windows path ("C:\..." or "C:/...").
    static bool isWindowsPath(const QString &path);

    void setVariable(const QString &name, const QString &value) { m_variables.insert(name, value); }
    void unsetVariable(const QString &name) { m_variables.remove(name); }
    void setExecutableFolder(QString folder) { m_executableFolder = std::move(folder); }
    void setPrivileged(bool privileged) { m_privileged = privileged; }
    // Places a file (and its folders) for the code under test to find.
    bool putFile(const QString &path, const QByteArray &content = {}, bool executable = false);

    std::optional<QString> variable(const QString &name) const override;
    QString executableFolder() const override { return m_executableFolder; }
    bool isPrivileged() const override { return m_privileged; }
    bool isFile(const QString &path) const override;
    bool isExecutableFile(const QString &path) const override;
    bool isFolder(const QString &path) const override;
    std::optional<QByteArray> readFile(const QString &path) const override;
    bool writeFile(const QString &path, const QByteArray &content, FileAccess access) override;
    bool makeFolders(const QString &path, FileAccess access) override;
    std::optional<QFileDevice::Permissions> permissions(const QString &path) const override;

private:
    QString m_root;
    QMap<QString, QString> m_variables;
    QString m_executableFolder;
    bool m_privileged = false;
};
