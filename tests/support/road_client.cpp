/*
 * Builds the client-side stack for road tests. Member order matters: data exists first, dataHomeOf
 * points XDG_DATA_HOME at it before the preferences open, and later members refer to earlier ones.
 */
#include "support/road_client.h"

#include "core/locale_id.h"
#include "platform/host_environment.h"
#include "support/netns_process_runner.h"
#include "support/test_support.h"

namespace {

// Points the bridge's data folder at the throw-away folder before anything reads it.
QString dataHomeOf(QTemporaryDir &data)
{
    // Set for the whole process, so every later reader of XDG_DATA_HOME sees this folder.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    return data.path();
}

} // namespace

RoadClient::RoadClient(const QString &serviceBase, const QString &clientNamespace)
    : preferences(PreferenceStore::openFileNow(dataHomeOf(data) + QStringLiteral("/prefs.ini"))),
      api(serviceBase, *preferences, secrets),
      session(api),
      locale(*preferences),
      runner(std::make_shared<RecordingProcessRunner>(std::make_shared<NetnsProcessRunner>(clientNamespace)))
{
    auto linuxBridge = std::make_unique<LinuxWireGuardBridge>(runner, std::make_shared<HostEnvironment>());
    // Pointer taken before the move; from here on the controller owns the bridge.
    bridge = linuxBridge.get();
    controller = std::make_unique<VpnController>(api, locale, *preferences, std::move(linuxBridge));
}

void RoadClient::signIn(const QString &account, const QString &password)
{
    // Each step blocks in turn, and a throw skips the steps after it.
    runTask(locale.setOverride(LocaleId::en()));
    runTask(session.login(account, password));
    runTask(controller->refreshNodes());
}
