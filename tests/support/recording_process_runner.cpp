/*
 * Keeps each run's program and arguments, then forwards the request unchanged to the inner runner.
 */
#include "support/recording_process_runner.h"

#include <QFileInfo>

QCoro::Task<ProcessResult> RecordingProcessRunner::run(ProcessRequest request)
{
    m_runs.append(QStringList{request.program} + request.arguments);
    return m_inner->run(std::move(request));
}

bool RecordingProcessRunner::ran(const QString &name) const
{
    for (const QStringList &run : m_runs) {
        // Compares the file name only, so "/usr/bin/wg-quick" counts as "wg-quick".
        if (QFileInfo(run.first()).fileName() == name)
            return true;
    }
    return false;
}
