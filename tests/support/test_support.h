#pragma once

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

// Runs a task to completion inside the test (a nested event loop: tests only).
template<typename T>
T runTask(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}
inline void runTask(QCoro::Task<void> &&task)
{
    QCoro::waitFor(std::move(task));
}
