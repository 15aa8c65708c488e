/*
 * Rewrites each request into "ip netns exec <namespace> <program> <arguments>" and passes it to
 * the system runner.
 */
#include "support/netns_process_runner.h"

QCoro::Task<ProcessResult> NetnsProcessRunner::run(ProcessRequest request)
{
    request.arguments = QStringList{QStringLiteral("netns"), QStringLiteral("exec"), m_namespace, request.program} + request.arguments;
    request.program = QStringLiteral("ip");
    return m_system.run(std::move(request));
}
