#pragma once

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <exception>
#include <optional>

namespace detail {
// QCoro::waitFor never returns when the task throws: catch inside and rethrow outside.
template<typename T>
QCoro::Task<std::optional<T>> capture(QCoro::Task<T> task, std::exception_ptr &error)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return std::nullopt;
}
inline QCoro::Task<bool> captureVoid(QCoro::Task<void> task, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

// Runs a task to completion inside the test (a nested event loop: tests only). A failure of
// the task is rethrown here.
template<typename T>
T runTask(QCoro::Task<T> &&task)
{
    std::exception_ptr error;
    std::optional<T> result = QCoro::waitFor(detail::capture(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}
inline void runTask(QCoro::Task<void> &&task)
{
    std::exception_ptr error;
    QCoro::waitFor(detail::captureVoid(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

// Runs a task that is expected to fail and returns the failure (a null pointer if it succeeded).
template<typename T>
std::exception_ptr failureOf(QCoro::Task<T> &&task)
{
    try {
        runTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
