#pragma once

#include "support/road_client.h"
#include "support/road_rig.h"

#include <QJsonArray>
#include <QTextStream>

#include <memory>

#ifndef TAVRIN_RIG_DIR
#define TAVRIN_RIG_DIR ""
#endif

// The connection road on this machine for the VPN benchmarks: the rig with the development
// service in the node namespace (one node, its peers managed by the service, the tunnel
// carrying the node's tunnel subnet), this process in the client namespace, the demo account
// signed in and the node chosen. Needs root, /dev/net/tun and the WireGuard tools.
struct BenchRoad
{
    static inline const QString kNode = QStringLiteral("road-1");

    std::unique_ptr<RoadRig> rig;
    std::unique_ptr<RoadClient> client;

    // False, with the reason printed, when the road cannot be built.
    bool start(const QString &prefix)
    {
        QTextStream err(stderr);
        rig = std::make_unique<RoadRig>(QStringLiteral(TAVRIN_RIG_DIR), prefix);
        const RoadRig::Outcome up = rig->up();
        if (up.exitCode != 0) {
            err << "cannot build the tunnel rig: " << up.output.trimmed() << Qt::endl;
            return false;
        }
        const QString subnet = QStringLiteral("10.232.0.0/24");
        const QJsonObject node{
            {QStringLiteral("id"), kNode},
            {QStringLiteral("name"), QStringLiteral("Road 01")},
            {QStringLiteral("endpoint"), rig->nodeEndpoint()},
            {QStringLiteral("public_key"), rig->nodePublicKey()},
            {QStringLiteral("address_pool"), subnet},
            {QStringLiteral("mtu"), 1420},
            {QStringLiteral("allowed_ips"), QJsonArray{subnet}},
            {QStringLiteral("persistent_keepalive"), 25},
            {QStringLiteral("netns"), rig->nodeNamespace()},
            {QStringLiteral("wg_interface"), rig->nodeInterface()},
        };
        if (!rig->startService(QJsonArray{node})) {
            err << "the development service did not start: " << rig->serviceLog() << Qt::endl;
            return false;
        }
        if (!rig->enterClientNamespace()) {
            err << "cannot enter the client namespace" << Qt::endl;
            return false;
        }
        client = std::make_unique<RoadClient>(rig->serviceBase(), rig->clientNamespace());
        try {
            client->signIn(QStringLiteral("demo@tavrin.example"), QStringLiteral("demo12345"));
        } catch (...) {
            err << "cannot sign in: " << rig->serviceLog() << Qt::endl;
            return false;
        }
        client->controller->selectNode(kNode);
        return true;
    }

    void stop()
    {
        client.reset();
        if (rig)
            rig->down();
    }
};
