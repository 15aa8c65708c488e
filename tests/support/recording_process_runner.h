#pragma once

#include "platform/process_runner.h"

#include <QList>
#include <QStringList>

#include <memory>

// Passes every run on to another runner and keeps the program and arguments of each, so that a
// test can tell which outside programs the code under test started (and a benchmark how many).
class RecordingProcessRunner : public ProcessRunner
{
public:
    explicit RecordingProcessRunner(std::shared_ptr<ProcessRunner> inner) : m_inner(std::move(inner)) {}

    QCoro::Task<ProcessResult> run(ProcessRequest request) override;

    // Each run as the program followed by its arguments, oldest first.
    const QList<QStringList> &runs() const { return m_runs; }
    void clear() { m_runs.clear(); }
    // Whether a run's program file name is `name` (e.g. "wg-quick").
    bool ran(const QString &name) const;

private:
    std::shared_ptr<ProcessRunner> m_inner;
    QList<QStringList> m_runs;
};
