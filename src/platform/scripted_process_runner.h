#pragma once

#include "platform/process_runner.h"

#include <QList>

#include <deque>
#include <functional>

// A runner for tests: it records every call and answers from a script of expected calls, then
// from a handler. Nothing is started. A call that does not match the script, or that comes when
// nothing is scripted, is answered as a failed start and listed in mismatches().
class ScriptedProcessRunner : public ProcessRunner
{
public:
    using Handler = std::function<ProcessResult(const ProcessRequest &)>;

    // Expects the next call to run exactly `program` with exactly `arguments`.
    void expect(QString program, QStringList arguments, ProcessResult result);
    // Answers the calls that no scripted step is left for.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    const QList<ProcessRequest> &calls() const { return m_calls; }
    // The programs of the calls, in order (a quick view of what ran).
    QStringList programs() const;
    const QStringList &mismatches() const { return m_mismatches; }
    int unusedSteps() const { return int(m_script.size()); }

    static ProcessResult exited(int exitCode, QByteArray standardOutput = {}, QByteArray standardError = {});
    static ProcessResult notStarted();

    QCoro::Task<ProcessResult> run(ProcessRequest request) override;

private:
    struct Step
    {
        QString program;
        QStringList arguments;
        ProcessResult result;
    };
    std::deque<Step> m_script;
    Handler m_handler;
    QList<ProcessRequest> m_calls;
    QStringList m_mismatches;
};
