#pragma once

#include "platform/system_process_runner.h"

#include <QString>

// Runs every program inside a network namespace (`ip netns exec <namespace> <program> ...`), so
// code under test drives a test rig's client side while the test itself stays outside.
class NetnsProcessRunner : public ProcessRunner
{
public:
    explicit NetnsProcessRunner(QString networkNamespace) : m_namespace(std::move(networkNamespace)) {}

    QCoro::Task<ProcessResult> run(ProcessRequest request) override;

private:
    QString m_namespace;
    SystemProcessRunner m_system;
};
