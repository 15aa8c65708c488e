#pragma once

#include <QString>
#include <memory>

class PreferenceStore;
class SecretStore;

// Where this run keeps its preferences and its secrets. Normally the user's own places (the
// registry or the XDG config folder, the platform's secret store). When TAVRIN_PROFILE_DIR names
// a folder, both live there instead (the preferences in Tavrin.conf, the secrets in secrets/), so
// that a demo or a test run never touches the user's real settings.
class LaunchProfile
{
public:
    static inline const char *const kVariable = "TAVRIN_PROFILE_DIR";

    static LaunchProfile fromEnvironment();
    static LaunchProfile inFolder(const QString &folder);

    // Empty for the user's normal places.
    const QString &folder() const { return m_folder; }

    std::unique_ptr<PreferenceStore> openPreferences() const;
    std::unique_ptr<SecretStore> createSecretStore() const;

private:
    QString m_folder;
};
