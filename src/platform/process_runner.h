#pragma once

#include "platform/process_request.h"
#include "platform/process_result.h"

#include <QCoroTask>

// Runs outside programs without blocking the event loop. A program that cannot be started is
// reported in the result at once (never a hang, never an exception), so callers judge every
// outcome from the result alone.
class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;
    virtual QCoro::Task<ProcessResult> run(ProcessRequest request) = 0;
};
