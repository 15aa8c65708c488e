// CPU used by the client while connected and idle: one real connect on the rig, then the event
// loop runs for the given time with the status poll (every second) and the heartbeat (every
// 30 seconds) going. Reports the process's own CPU time, the CPU time of the programs it started,
// and the programs started per minute.
//   bench_idle_cpu [seconds]           (default 60; root, /dev/net/tun and the WireGuard tools)
#include "bench_road.h"

#include "core/preference_keys.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

namespace {

// Adds user and system CPU time in seconds for who. RUSAGE_SELF gives this process, and
// RUSAGE_CHILDREN gives only the children that have ended and been waited for. Example: 1 s 250000
// µs of user time plus 500000 µs of system time gives 1.75. The struct starts zeroed, so a failed
// call reads as 0.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // A missing argument gives 60. Text that does not parse gives 0, which is raised to 1.
    const int seconds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 60;

    BenchRoad road;
    if (!road.start(QStringLiteral("tvrbench"))) {
        road.stop();
        // This exit code is kept apart from 1, which marks a failed measurement, and is used when
        // the rig cannot be built.
        return 77;
    }
    VpnController &controller = *road.client->controller;
    runTask(controller.connect());
    if (controller.state().phase() != VpnPhase::connected) {
        QTextStream(stderr) << "connect failed: " << controller.errorText() << Qt::endl;
        road.stop();
        return 1;
    }
    // The heartbeat count is read before the idle window and again after it, so only beats sent
    // while idle are counted.
    const QString uid = road.client->preferences->getString(PreferenceKeys::deviceUid).value_or(QString());
    const int beatsBefore = road.rig->devGet(QStringLiteral("/dev/devices/") + uid).value(QStringLiteral("heartbeat_count")).toInt();

    // Clearing the recorded runs and taking the CPU baselines after the connect leaves the
    // connect's own programs and CPU out of the figures.
    road.client->runner->clear();
    const double selfBefore = cpuSeconds(RUSAGE_SELF);
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    QEventLoop idle;
    // The client's poll and heartbeat timers fire inside this nested loop until the single-shot
    // quits it.
    QTimer::singleShot(std::chrono::seconds(seconds), &idle, &QEventLoop::quit);
    idle.exec();
    // The wall time is measured rather than taken from the argument, because the loop can run a
    // little past the timer.
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double self = cpuSeconds(RUSAGE_SELF) - selfBefore;
    const double children = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
    // Keyed by file name plus all arguments, so each distinct command line gets its own count.
    QMap<QString, int> programs;
    for (const QStringList &run : road.client->runner->runs())
        ++programs[QFileInfo(run.first()).fileName() + QLatin1Char(' ') + run.mid(1).join(QLatin1Char(' '))];
    const qsizetype started = road.client->runner->runs().size();
    const int beats = road.rig->devGet(QStringLiteral("/dev/devices/") + uid).value(QStringLiteral("heartbeat_count")).toInt() - beatsBefore;
    // Read before the disconnect. A connection lost during the idle window still prints the report
    // but makes the exit code 1.
    const bool stillConnected = controller.state().phase() == VpnPhase::connected;

    runTask(controller.disconnect());
    road.stop();

    out << "connected and idle for " << QString::number(elapsed, 'f', 1) << " s"
        << (stillConnected ? "" : " (the connection was lost meanwhile)") << '\n';
    out << "  client process CPU:   " << QString::number(self, 'f', 3) << " s = "
        << QString::number(100 * self / elapsed, 'f', 2) << " % of one core\n";
    out << "  its programs' CPU:    " << QString::number(children, 'f', 3) << " s = "
        << QString::number(100 * children / elapsed, 'f', 2) << " % of one core"
        << " (each also wrapped by `ip netns exec` on the rig)\n";
    // Example: 61 programs in 60.5 s gives 61 × 60 / 60.5 ≈ 60.5 per minute.
    out << "  programs started:     " << started << " = " << QString::number(started * 60 / elapsed, 'f', 1)
        << " per minute\n";
    for (auto it = programs.cbegin(); it != programs.cend(); ++it)
        out << "    " << it.value() << " x " << it.key() << '\n';
    out << "  heartbeats received:  " << beats << Qt::endl;
    return stillConnected ? 0 : 1;
}
