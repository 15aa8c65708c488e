/*
 * Picks where preferences and secrets live: the platform's own stores when no folder is set,
 * otherwise files inside that folder.
 */
#include "app/launch_profile.h"

#include "core/preference_store.h"
#include "platform/file_secret_store.h"
#include "platform/secret_store.h"

#include <QDir>

LaunchProfile LaunchProfile::fromEnvironment()
{
    return inFolder(qEnvironmentVariable(kVariable));
}

LaunchProfile LaunchProfile::inFolder(const QString &folder)
{
    LaunchProfile profile;
    // An unset or empty variable leaves the folder empty, meaning the normal places; a relative
    // path is resolved against the current directory now.
    if (!folder.isEmpty())
        profile.m_folder = QDir(folder).absolutePath();
    return profile;
}

std::unique_ptr<PreferenceStore> LaunchProfile::openPreferences() const
{
    if (m_folder.isEmpty())
        return PreferenceStore::openNow();
    // Created first so the preference file can be written there.
    QDir().mkpath(m_folder);
    return PreferenceStore::openFileNow(QDir(m_folder).filePath(QStringLiteral("Tavrin.conf")));
}

std::unique_ptr<SecretStore> LaunchProfile::createSecretStore() const
{
    if (m_folder.isEmpty())
        return SecretStore::createDefault();
    return std::make_unique<FileSecretStore>(QDir(m_folder).filePath(QStringLiteral("secrets")));
}
