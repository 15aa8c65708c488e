#pragma once

#include "platform/process_runner.h"

// The real runner: QProcess, awaited through the event loop.
class SystemProcessRunner : public ProcessRunner
{
public:
    QCoro::Task<ProcessResult> run(ProcessRequest request) override;
};
