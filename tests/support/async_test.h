#pragma once

// Runs a coroutine to completion inside a test, spinning the event loop.

#include <QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace ferrolyn::test {

namespace detail {
template <typename T>
struct RunState {
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> value;
};

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<RunState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->value.emplace(0);
        } else {
            state->value.emplace(co_await task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}
} // namespace detail

// Waits (processing events) until `task` ends or `timeoutMs` passes; returns
// its value or rethrows its exception. Throws std::runtime_error on time-out.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    auto state = std::make_shared<detail::RunState<T>>();
    detail::drive(std::move(task), state);
    QDeadlineTimer deadline(timeoutMs);
    while (!state->done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!state->done)
        throw std::runtime_error("task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Starts `task` and returns its shared state, for tests that drive time by hand
// (FakeClock) and look at the outcome afterwards.
template <typename T>
std::shared_ptr<detail::RunState<T>> startTask(QCoro::Task<T> task)
{
    auto state = std::make_shared<detail::RunState<T>>();
    detail::drive(std::move(task), state);
    return state;
}

} // namespace ferrolyn::test
