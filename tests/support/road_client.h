#pragma once

#include "core/api_client.h"
#include "core/locale_controller.h"
#include "core/preference_store.h"
#include "core/session.h"
#include "platform/memory_secret_store.h"
#include "support/recording_process_runner.h"
#include "vpn/linux_wireguard_bridge.h"
#include "vpn/vpn_controller.h"

#include <QTemporaryDir>

#include <memory>

// The client's side of the road on a RoadRig: a preference store and data folder of its own, the
// API client, the session, the English interface, and the VPN controller over the real Linux
// bridge, whose programs run in the client namespace through a recording runner. Build it after
// the calling thread has entered the client namespace.
class RoadClient
{
public:
    RoadClient(const QString &serviceBase, const QString &clientNamespace);

    // Signs the account in through the session and loads the node list; throws what they throw.
    void signIn(const QString &account, const QString &password);

    // The key pair and Tavrin.conf live under here (XDG_DATA_HOME of the process).
    QTemporaryDir data;
    std::unique_ptr<PreferenceStore> preferences;
    MemorySecretStore secrets;
    ApiClient api;
    Session session;
    LocaleController locale;
    std::shared_ptr<RecordingProcessRunner> runner;
    LinuxWireGuardBridge *bridge = nullptr;
    std::unique_ptr<VpnController> controller;
};
