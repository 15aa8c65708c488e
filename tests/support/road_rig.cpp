/*
 * Drives the end-to-end rig through the rig scripts and `ip netns`, and holds the machine-wide
 * lock while anything is built. up() takes the lock and clears what a killed run left behind. It
 * then runs rig-up and keeps that script's NAME=value output lines as facts, which the namespace
 * and endpoint accessors read. startService() then runs the development service inside the node
 * namespace and learns its port from the service's first output line. devGet() reaches that
 * service from a short-lived thread that joins the node namespace, while enterClientNamespace()
 * moves the calling thread itself; down() undoes the service, the namespace move, the rig and the
 * lock, in that order.
 */
#include "support/road_rig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>

#include <thread>

#ifndef DEVSERVICE_PATH
// When the build supplies no service path, startService() finds this empty and returns false
// without starting anything.
#define DEVSERVICE_PATH ""
#endif

namespace {

// One lock file for the whole machine: every RoadRig, whatever its prefix, contends for it in
// up().
const QString kLockPath = QStringLiteral("/tmp/tavrin-wireguard-rig.lock");
// The client tunnel's interface name, looked up in the client namespace by
// tunnelInterfacePresent().
const QString kTunnelName = QStringLiteral("Tavrin");

// The handle iproute2 keeps for a named network namespace; opening it gives a descriptor that
// setns() accepts.
QByteArray namespaceFile(const QString &name)
{
    return (QStringLiteral("/var/run/netns/") + name).toLocal8Bit();
}

// Only the calling thread changes namespace. The result is false when the name has no file or
// setns() fails. The descriptor is closed either way, because a joined thread stays in the
// namespace without it.
bool joinNamespace(const QString &name)
{
    const int fd = ::open(namespaceFile(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool joined = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return joined;
}

// One HTTP/1.1 GET to 127.0.0.1:<port> over a plain socket of the calling thread's namespace;
// the reply's body, or empty.
QByteArray loopbackGet(quint16 port, const QByteArray &path)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    // Ten-second send and receive limits turn a silent server into a failed recv() that ends the
    // loop, instead of a hang.
    const timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray reply;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        const QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                                   + "\r\nConnection: close\r\n\r\n";
        // A short send counts as failure: nothing is retried, and the reply stays empty.
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
            // Read until the declared body length is in (the server may keep the connection).
            qsizetype wanted = -1;
            char buffer[8192];
            for (;;) {
                const qsizetype headerEnd = reply.indexOf("\r\n\r\n");
                // The body length is worked out once, on the first pass where the blank line that
                // ends the header has arrived; `wanted` is then fixed.
                if (headerEnd >= 0 && wanted < 0) {
                    static const QRegularExpression length(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
                    const QRegularExpressionMatch m = length.match(QString::fromLatin1(reply.left(headerEnd)));
                    // `wanted` is the whole reply size: header, the 4-byte separator and the body.
                    // A 120-byte header with Content-Length 42 gives 166. Without Content-Length
                    // it is 0, which never meets the break below, so reading goes on until the
                    // server closes or the time limit hits.
                    wanted = m.hasMatch() ? headerEnd + 4 + m.captured(1).toLongLong() : 0;
                }
                if (wanted > 0 && reply.size() >= wanted)
                    break;
                // recv() gives 0 when the peer closes and -1 on the time-out; both end the loop
                // with whatever was read.
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                reply.append(buffer, got);
            }
        }
    }
    ::close(fd);
    // Whatever follows the separator is returned, even a partial body; a reply without a complete
    // header yields an empty array.
    const qsizetype headerEnd = reply.indexOf("\r\n\r\n");
    return headerEnd < 0 ? QByteArray() : reply.mid(headerEnd + 4);
}

} // namespace

RoadRig::RoadRig(QString rigDir, QString prefix) : m_rigDir(std::move(rigDir)), m_prefix(std::move(prefix)) {}

// Each step of down() checks its own state, so running it here after an explicit down() does
// nothing more.
RoadRig::~RoadRig()
{
    down();
}

// Exit code -1 stands for both a time-out and an abnormal exit. In the returned text, standard
// output comes before standard error, not interleaved by time.
RoadRig::Outcome RoadRig::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        // The child is killed and then reaped before the QProcess goes out of scope.
        process.kill();
        process.waitForFinished();
        return {-1, program + QStringLiteral(": did not finish")};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

RoadRig::Outcome RoadRig::script(const QString &name, const QStringList &arguments) const
{
    // Every script gets the prefix as its first argument, ahead of the caller's arguments.
    return run(m_rigDir + QLatin1Char('/') + name, QStringList{m_prefix} + arguments);
}

void RoadRig::removeLeftovers() const
{
    // A run that was killed leaves its namespaces, their processes (wireguard-go, the service)
    // and the rig's records behind. rig-down removes what the records list; the namespaces are
    // also removed by name, in case the records are gone.
    script(QStringLiteral("rig-down"));
    // Only the two names this prefix yields, <prefix>-node and <prefix>-client, are checked and
    // removed here.
    for (const QString &suffix : {QStringLiteral("-node"), QStringLiteral("-client")}) {
        const QString name = m_prefix + suffix;
        if (!QFileInfo::exists(QString::fromLocal8Bit(namespaceFile(name))))
            continue;
        const Outcome pids = run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("pids"), name});
        for (const QString &pid : pids.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            bool number = false;
            // Lines that are not numbers are skipped. Pids 0 and 1 are never signalled: kill(0, …)
            // would hit the test's own process group, and 1 is init.
            const pid_t id = pid_t(pid.trimmed().toInt(&number));
            if (number && id > 1)
                ::kill(id, SIGKILL);
        }
        // The namespace is deleted only after its processes have been sent SIGKILL.
        run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), name});
    }
    // These are the per-namespace /etc files that `ip netns exec` binds over /etc. They are
    // removed even when the namespace itself was already gone.
    QDir(QStringLiteral("/etc/netns/") + m_prefix + QStringLiteral("-client")).removeRecursively();
}

RoadRig::Outcome RoadRig::up()
{
    // Each up() gets a new QLockFile, so an up() after down() locks again.
    m_lock = std::make_unique<QLockFile>(kLockPath);
    // A lock whose holder has died is taken over at once.
    m_lock->setStaleLockTime(0);
    // Waits up to 300000 ms, five minutes, for another run. On failure the lock object is dropped,
    // so down() releases nothing it does not hold.
    if (!m_lock->tryLock(300000)) {
        m_lock.reset();
        return {1, QStringLiteral("another run holds the WireGuard rig (%1)").arg(kLockPath)};
    }
    // Leftovers are cleared only when running as root, because deleting namespaces and killing
    // their processes needs it.
    if (::geteuid() == 0)
        removeLeftovers();
    // Set before rig-up runs, so that down() runs rig-down even when rig-up stops half-way.
    m_built = true;
    const Outcome outcome = script(QStringLiteral("rig-up"));
    // A line becomes a fact when its text before the first '=' is non-empty and has no lower-case
    // letters: "NODE_NS=abc" makes nodeNamespace() return "abc". Other lines are ignored, and a
    // repeated name keeps its last value.
    for (const QString &line : outcome.output.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).toUpper() == line.left(equals))
            m_facts.insert(line.left(equals), line.mid(equals + 1));
    }
    return outcome;
}

bool RoadRig::startService(const QJsonArray &nodes)
{
    const QString program = QStringLiteral(DEVSERVICE_PATH);
    // No service path, or a temporary folder that could not be made, means no start.
    if (program.isEmpty() || !m_serviceDir.isValid())
        return false;
    // The nodes are written as {"nodes": [...]} to a file in the temporary folder, which is passed
    // to the service by path.
    const QString nodesFile = m_serviceDir.filePath(QStringLiteral("nodes.json"));
    QFile file(nodesFile);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(QJsonObject{{QStringLiteral("nodes"), nodes}}).toJson()) < 0)
        return false;
    file.close();

    // `ip netns exec` replaces itself with the service, so the process is the service.
    m_service.setProgram(QStringLiteral("ip"));
    // Port 0 lets the kernel choose a free port; the service reports the port it got on its first
    // line of output.
    m_service.setArguments({QStringLiteral("netns"), QStringLiteral("exec"), nodeNamespace(), program,
                            QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0"), QStringLiteral("--db"),
                            QStringLiteral(":memory:"), QStringLiteral("--nodes"), nodesFile});
    // An unread pipe could fill up and stall the service.
    m_service.setStandardErrorFile(m_serviceDir.filePath(QStringLiteral("service.log")));
    m_service.start();
    if (!m_service.waitForStarted(10000))
        return false;
    // Waits up to 10 seconds for each chunk of output until a whole first line is in.
    while (!m_service.canReadLine()) {
        if (!m_service.waitForReadyRead(10000))
            return false;
    }
    static const QRegularExpression line(QStringLiteral("^listening 0\\.0\\.0\\.0:(\\d+)\\s*$"));
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(m_service.readLine()));
    if (!m.hasMatch())
        return false;
    m_servicePort = quint16(m.captured(1).toUInt());
    const QString host = nodeEndpoint().section(QLatin1Char(':'), 0, 0);
    m_serviceBase = QStringLiteral("http://%1:%2").arg(host).arg(m_servicePort);
    return true;
}

QString RoadRig::serviceLog() const
{
    QFile f(m_serviceDir.filePath(QStringLiteral("service.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(no service log)");
}

void RoadRig::stopService()
{
    // A service that never started or has already stopped is left alone, which keeps down()
    // repeatable.
    if (m_service.state() == QProcess::NotRunning)
        return;
    // SIGTERM first, SIGKILL if the service is still there after 5 seconds, then one last wait to
    // reap it.
    m_service.terminate();
    if (!m_service.waitForFinished(5000))
        m_service.kill();
    m_service.waitForFinished(5000);
}

bool RoadRig::enterClientNamespace()
{
    // The way back is saved only on the first entry, so a second enter before a leave still
    // returns to where the thread began. thread-self names this thread's namespace, not the
    // process's.
    if (m_originalNamespace < 0)
        m_originalNamespace = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    return m_originalNamespace >= 0 && joinNamespace(clientNamespace());
}

void RoadRig::leaveClientNamespace()
{
    if (m_originalNamespace < 0)
        return;
    ::setns(m_originalNamespace, CLONE_NEWNET);
    ::close(m_originalNamespace);
    m_originalNamespace = -1;
}

void RoadRig::down()
{
    // The service stops while its namespace still exists, and the thread leaves the client
    // namespace before rig-down deletes it; the lock goes last.
    stopService();
    leaveClientNamespace();
    if (m_built) {
        script(QStringLiteral("rig-down"));
        m_built = false;
    }
    m_lock.reset();
}

QJsonObject RoadRig::devGet(const QString &path) const
{
    // Asked from a thread of its own that joins the node namespace: the calling thread stays
    // where it is.
    QByteArray body;
    const QString ns = nodeNamespace();
    const quint16 port = m_servicePort;
    // Copies of the name, port and path go into the thread, and the body is captured by reference;
    // join() finishes before the body is read. The namespace change dies with the thread.
    std::thread asker([&body, ns, port, path] {
        if (joinNamespace(ns))
            body = loopbackGet(port, path.toUtf8());
    });
    asker.join();
    // A failed join, no answer, invalid JSON or a missing "data" object all come out as an empty
    // object.
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("data")).toObject();
}

RoadRig::Outcome RoadRig::inClient(const QStringList &command) const
{
    // Runs under run()'s default 30-second limit; a time-out gives exit code -1.
    return run(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), clientNamespace()} + command);
}

bool RoadRig::tunnelInterfacePresent() const
{
    // Exit code 0 from `ip link show dev <tunnel>` means the interface exists; an error or a
    // time-out reads as absent.
    return inClient({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("show"), QStringLiteral("dev"), kTunnelName})
               .exitCode
           == 0;
}

RoadRig::Outcome RoadRig::nodeDown() const
{
    return script(QStringLiteral("rig-node-down"));
}
