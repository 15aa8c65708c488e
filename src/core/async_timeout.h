#pragma once

#include "core/timeout_error.h"

#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace AsyncTimeoutDetail {

// What the racing task left behind. Shared by the waiting side and the task's runner, so that
// whichever ends last frees it: the task keeps running after a time-out (QCoro tasks cannot be
// cancelled) and must still have somewhere to put its result.
template<typename T>
struct Race
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;

    QTimer timer;
    std::coroutine_handle<> waiter;
    bool finished = false;
    std::optional<Value> value;
    std::exception_ptr error;

    void wake()
    {
        timer.stop();
        if (waiter)
            std::exchange(waiter, {}).resume();
    }
};

template<typename T>
QCoro::Task<void> runInto(std::shared_ptr<Race<T>> race, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            race->value.emplace(true);
        } else {
            race->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        race->error = std::current_exception();
    }
    race->finished = true;
    race->wake();
}

// Suspends until the task finishes or the timer fires, whichever comes first. Holds a plain
// pointer: g++ 12 may destroy an awaiter temporary that owns something twice.
template<typename T>
struct FirstOf
{
    Race<T> *race;
    std::chrono::milliseconds limit;

    bool await_ready() const noexcept { return race->finished; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        race->waiter = handle;
        race->timer.start(limit);
    }
    void await_resume() const noexcept {}
};

} // namespace AsyncTimeoutDetail

// Awaits `task` for at most `limit`. When the limit passes first this throws
// TimeoutError(timeoutMessage); the task itself is NOT stopped and runs on to its end, its result
// or failure then dropped. Callers whose state a late result could change must recognise it
// themselves (for example by numbering their attempts). A task that finishes in the same turn of
// the event loop as the limit counts as finished in time.
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, QString timeoutMessage)
{
    using namespace AsyncTimeoutDetail;
    auto race = std::make_shared<Race<T>>();
    race->timer.setSingleShot(true);
    QObject::connect(&race->timer, &QTimer::timeout, &race->timer, [raw = race.get()] {
        if (raw->waiter)
            std::exchange(raw->waiter, {}).resume();
    });

    // Started eagerly; dropping the returned handle leaves it running.
    runInto<T>(race, std::move(task));

    FirstOf<T> firstOf{race.get(), limit};
    co_await firstOf;
    if (!race->finished)
        throw TimeoutError(timeoutMessage);
    if (race->error)
        std::rethrow_exception(race->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*race->value);
}
