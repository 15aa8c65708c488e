// Connect time on the real road, press to `connected`, side by side in one run with the bare
// road (bench/bare-connect: the same `wg-quick up` of the same file and a 10 ms handshake poll).
//   bench_connect_time [runs]          (default 10; root, /dev/net/tun and the WireGuard tools)
// The client's time is split at its visible steps: prepare, key and device identifier (until
// `connecting`); the registration (until the bridge starts the tunnel); the tunnel start
// (until `awaitingHandshake`); the handshake wait (until `connected`).
#include "bench_road.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>

#include <algorithm>

#ifndef TAVRIN_BARE_CONNECT
#define TAVRIN_BARE_CONNECT ""
#endif

namespace {

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

QString ms(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" ms");
}

struct Timings
{
    double toConnecting = 0;
    double toTunnelStart = 0;
    double toAwaiting = 0;
    double toConnected = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;

    BenchRoad road;
    if (!road.start(QStringLiteral("tvrbench"))) {
        road.stop();
        return 77;
    }
    VpnController &controller = *road.client->controller;
    RoadClient &client = *road.client;

    QElapsedTimer clock;
    Timings current;
    QObject::connect(&controller, &VpnController::changed, &app, [&] {
        const double at = double(clock.nsecsElapsed()) / 1e6;
        if (controller.state().phase() == VpnPhase::connecting && !controller.awaitingHandshake() && current.toConnecting == 0)
            current.toConnecting = at;
        if (controller.awaitingHandshake() && current.toAwaiting == 0)
            current.toAwaiting = at;
    });
    QObject::connect(client.bridge, &VpnBridge::statusEvent, &app, [&](const QVariantMap &status) {
        if (status.value(QStringLiteral("phase")) == QStringLiteral("connecting") && current.toTunnelStart == 0)
            current.toTunnelStart = double(clock.nsecsElapsed()) / 1e6;
    });

    // One connect first: the key pair, the first registration and the configuration file.
    runTask(controller.connect());
    if (controller.state().phase() != VpnPhase::connected) {
        QTextStream(stderr) << "the first connect failed: " << controller.errorText() << Qt::endl;
        road.stop();
        return 1;
    }
    runTask(controller.disconnect());
    const QString conf = client.bridge->confPath();

    QList<Timings> clientRuns;
    QList<double> bareRuns;
    QList<double> bareOuterRuns;
    qsizetype processesPerConnect = 0;
    QMap<QString, int> programsOfOneConnect;
    for (int i = 0; i < runs; ++i) {
        current = {};
        client.runner->clear();
        clock.start();
        runTask(controller.connect());
        current.toConnected = double(clock.nsecsElapsed()) / 1e6;
        if (controller.state().phase() != VpnPhase::connected) {
            QTextStream(stderr) << "connect failed: " << controller.errorText() << Qt::endl;
            road.stop();
            return 1;
        }
        clientRuns << current;
        processesPerConnect = client.runner->runs().size();
        programsOfOneConnect.clear();
        for (const QStringList &run : client.runner->runs())
            ++programsOfOneConnect[QFileInfo(run.first()).fileName() + QLatin1Char(' ') + run.value(1)];
        runTask(controller.disconnect());

        QElapsedTimer outer;
        outer.start();
        const RoadRig::Outcome bare = road.rig->inClient({QStringLiteral(TAVRIN_BARE_CONNECT), conf});
        bareOuterRuns << double(outer.nsecsElapsed()) / 1e6;
        bool number = false;
        const double bareMs = bare.output.trimmed().section(QLatin1Char('\n'), -1).toDouble(&number);
        if (bare.exitCode != 0 || !number) {
            QTextStream(stderr) << "the bare road failed: " << bare.output << Qt::endl;
            road.stop();
            return 1;
        }
        bareRuns << bareMs;
    }

    // What one outside program costs on the rig: the client's programs go through
    // `ip netns exec`, which the bare script (started once inside the namespace) does not pay.
    QList<double> wrapperRuns;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        road.rig->inClient({QStringLiteral("true")});
        wrapperRuns << double(t.nsecsElapsed()) / 1e6;
    }
    road.stop();

    QList<double> total, prepare, registration, tunnelStart, handshake;
    for (const Timings &t : clientRuns) {
        total << t.toConnected;
        prepare << t.toConnecting;
        registration << t.toTunnelStart - t.toConnecting;
        tunnelStart << t.toAwaiting - t.toTunnelStart;
        handshake << t.toConnected - t.toAwaiting;
    }
    out << "connect time over " << runs << " runs each, medians\n";
    out << "  client, press to connected:          " << ms(median(total)) << '\n';
    out << "    prepare, key, device identifier:    " << ms(median(prepare)) << '\n';
    out << "    registration (service + node peer): " << ms(median(registration)) << '\n';
    out << "    tunnel start (checks, wg-quick up): " << ms(median(tunnelStart)) << '\n';
    out << "    handshake wait (250 ms polling):    " << ms(median(handshake)) << '\n';
    out << "  bare wg-quick up to first handshake: " << ms(median(bareRuns)) << '\n';
    out << "  difference:                          " << ms(median(total) - median(bareRuns)) << '\n';
    out << "  bare, with its one ip netns exec and bash start and its down: " << ms(median(bareOuterRuns)) << '\n';
    out << "  one `ip netns exec` wrapper:         " << ms(median(wrapperRuns)) << '\n';
    out << "  programs started by one connect:     " << processesPerConnect;
    for (auto it = programsOfOneConnect.cbegin(); it != programsOfOneConnect.cend(); ++it)
        out << "  [" << it.key() << " x" << it.value() << ']';
    out << Qt::endl;
    return 0;
}
