/*
 * Runs one external program to its end as a coroutine and reports how it ended. run() first
 * resolves the program to a file and returns "program not found" at once when there is none. It
 * then configures a QProcess, feeds it the given input and awaits a ProcessEnd that both the
 * finished signal and a start failure mark. An optional single-shot timer kills the process at the
 * time limit, and the flags set by the handlers are read after the await to choose the outcome.
 */
#include "platform/system_process_runner.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

// Signals once when the process is over, whether it finished or never started: awaiting
// QProcess's own signals would hang on a program that fails to start.
class ProcessEnd : public QObject
{
    Q_OBJECT
public:
    bool over = false;
    // Idempotent: a second call, such as a later finished signal after a start failure has already
    // ended the wait, emits nothing more.
    void markOver()
    {
        if (over)
            return;
        over = true;
        Q_EMIT ended();
    }
Q_SIGNALS:
    void ended();
};

bool hasFolderPart(const QString &program)
{
#ifdef Q_OS_WIN
    return program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'));
#else
    return program.contains(QLatin1Char('/'));
#endif
}

// The file that will be run, or empty when there is none: checked before the start because a
// start of a missing program is only reported late.
QString resolveProgram(const QString &program)
{
    if (program.isEmpty())
        return {};
    // With a folder part, the path is taken as given and must name an executable file; a bare name
    // such as "git" is looked up in the PATH folders.
    if (hasFolderPart(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? program : QString();
    }
    return QStandardPaths::findExecutable(program);
}

} // namespace

QCoro::Task<ProcessResult> SystemProcessRunner::run(ProcessRequest request)
{
    ProcessResult result;
    const QString program = resolveProgram(request.program);
    if (program.isEmpty()) {
        result.errorText = QStringLiteral("program not found: %1").arg(request.program);
        co_return result;
    }

    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(request.arguments);
    if (!request.workingFolder.isEmpty())
        process->setWorkingDirectory(request.workingFolder);
    if (!request.environmentAdditions.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Additions are laid over the full system environment; insert replaces a variable of the
        // same name.
        for (auto it = request.environmentAdditions.cbegin(); it != request.environmentAdditions.cend(); ++it)
            environment.insert(it.key(), it.value());
        process->setProcessEnvironment(environment);
    }

    ProcessEnd end;
    bool failedToStart = false;
    bool timedOut = false;
    QObject::connect(process.get(), &QProcess::finished, &end, &ProcessEnd::markOver);
    // Other errors are ignored here, because a crash or a kill still ends in finished.
    QObject::connect(process.get(), &QProcess::errorOccurred, &end, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            end.markOver();
        }
    });
    QTimer limit;
    if (request.timeLimit) {
        limit.setSingleShot(true);
        limit.setInterval(*request.timeLimit);
        // Killing ends the process through finished, so the wait ends on the normal path; timedOut
        // lets the result tell this case from a crash.
        QObject::connect(&limit, &QTimer::timeout, process.get(), [&]() {
            timedOut = true;
            process->kill();
        });
    }

    process->start();
    if (request.standardInput)
        process->write(*request.standardInput);
    // Closing the write channel gives the child end of input even when no input was given, so a
    // program reading stdin does not wait forever.
    process->closeWriteChannel();
    if (request.timeLimit)
        limit.start();

    // A start failure may already have been reported inside start(), and awaiting then would wait
    // for a signal that has already passed.
    if (!end.over)
        co_await qCoro(&end, &ProcessEnd::ended);
    limit.stop();

    if (failedToStart) {
        result.outcome = ProcessResult::Outcome::FailedToStart;
        result.errorText = process->errorString();
        co_return result;
    }
    result.standardOutput = process->readAllStandardOutput();
    result.standardError = process->readAllStandardError();
    // Checked before the exit status because a killed process also reports a crash exit.
    if (timedOut) {
        result.outcome = ProcessResult::Outcome::TimedOut;
        result.errorText = QStringLiteral("stopped after its time limit");
    } else if (process->exitStatus() == QProcess::CrashExit) {
        result.outcome = ProcessResult::Outcome::Crashed;
        result.errorText = process->errorString();
    } else {
        result.outcome = ProcessResult::Outcome::Finished;
        result.exitCode = process->exitCode();
    }
    co_return result;
}

#include "system_process_runner.moc"
