/*
 * Plays back a queue of expected runs for tests: expect() appends steps, and run() records each
 * request, pops the front step and answers from it on an exact program-and-arguments match, uses
 * the handler once the queue is empty, and otherwise returns a failed start and notes a mismatch.
 */
#include "platform/scripted_process_runner.h"

#include <QCoroTimer>

#include <chrono>

void ScriptedProcessRunner::expect(QString program, QStringList arguments, ProcessResult result)
{
    m_script.push_back(Step{std::move(program), std::move(arguments), std::move(result)});
}

QStringList ScriptedProcessRunner::programs() const
{
    QStringList programs;
    for (const ProcessRequest &call : m_calls)
        programs << call.program;
    return programs;
}

ProcessResult ScriptedProcessRunner::exited(int exitCode, QByteArray standardOutput, QByteArray standardError)
{
    ProcessResult result;
    result.outcome = ProcessResult::Outcome::Finished;
    result.exitCode = exitCode;
    result.standardOutput = std::move(standardOutput);
    result.standardError = std::move(standardError);
    return result;
}

ProcessResult ScriptedProcessRunner::notStarted()
{
    ProcessResult result;
    result.outcome = ProcessResult::Outcome::FailedToStart;
    result.errorText = QStringLiteral("not started");
    return result;
}

QCoro::Task<ProcessResult> ScriptedProcessRunner::run(ProcessRequest request)
{
    m_calls << request;
    ProcessResult answer = notStarted();
    // The command as one space-joined text, used only in mismatch messages; program git with
    // arguments status and -s gives "git status -s".
    const QString shown = (QStringList{request.program} + request.arguments).join(QLatin1Char(' '));
    if (!m_script.empty()) {
        // A mismatched step is still consumed, so the next call is compared with the next step.
        Step step = std::move(m_script.front());
        m_script.pop_front();
        if (step.program == request.program && step.arguments == request.arguments) {
            answer = std::move(step.result);
        } else {
            m_mismatches << QStringLiteral("expected [%1], got [%2]")
                                .arg((QStringList{step.program} + step.arguments).join(QLatin1Char(' ')), shown);
        }
    } else if (m_handler) {
        answer = m_handler(request);
    } else {
        m_mismatches << QStringLiteral("unexpected [%1]").arg(shown);
    }
    // A real program never answers within the call: resume from the event loop like one.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return answer;
}
