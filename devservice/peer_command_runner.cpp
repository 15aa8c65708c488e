/*
 * Resolves the ip program once, when constructed, and runs it through a QCoro-awaited QProcess.
 * Every failure, whether a missing file, a failed start, a time-out, a crash or a nonzero exit,
 * becomes false plus a line on stderr.
 */
#include "peer_command_runner.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <QCoroProcess>

namespace {

constexpr int kTimeoutMs = 10000;

QString findIp()
{
    // When PATH has no ip, /usr/sbin, /sbin, /usr/bin and /bin are searched in that order; an
    // empty result makes every run fail at the file check.
    QString found = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (found.isEmpty()) {
        const QStringList systemFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                        QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
        found = QStandardPaths::findExecutable(QStringLiteral("ip"), systemFolders);
    }
    return found;
}

} // namespace

PeerCommandRunner::PeerCommandRunner(QString program)
    : m_program(program.isEmpty() ? findIp() : std::move(program))
{
}

QCoro::Task<bool> PeerCommandRunner::run(QStringList arguments) const
{
    QTextStream err(stderr);
    // A missing program would make the start wait for its whole time-out: check first.
    const QFileInfo info(m_program);
    if (m_program.isEmpty() || !info.isFile() || !info.isExecutable()) {
        err << "peer command: program not found: " << m_program << Qt::endl;
        co_return false;
    }
    const QString program = m_program;
    QProcess process;
    // Merged channels let the failure message below include whatever the program wrote to stderr.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!co_await qCoro(process).start(program, arguments)) {
        err << "peer command: could not start " << program << Qt::endl;
        co_return false;
    }
    if (!co_await qCoro(process).waitForFinished(kTimeoutMs)) {
        err << "peer command: no answer, stopped" << Qt::endl;
        // After 10 s without an exit the process is killed, then reaped with a blocking wait of up
        // to one second.
        process.kill();
        process.waitForFinished(1000);
        co_return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        err << "peer command failed (exit " << process.exitCode()
            << "): " << QString::fromLocal8Bit(process.readAll()).trimmed() << Qt::endl;
        co_return false;
    }
    co_return true;
}
