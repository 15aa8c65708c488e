#pragma once

#include "platform/process_request.h"

namespace WireGuard {

// A run of `program` with `arguments` and nothing else set.
inline ProcessRequest programRequest(const QString &program, const QStringList &arguments)
{
    ProcessRequest request;
    request.program = program;
    request.arguments = arguments;
    return request;
}

} // namespace WireGuard
