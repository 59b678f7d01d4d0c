#pragma once

// Coroutine helpers over QCoro: fire-and-forget launches that never let an
// exception escape, lifetime guards for use after each co_await, a shared
// one-shot result, single-flight work and load generations.
//
// GCC 12 destroys a lambda's captures twice when the lambda is written inside
// a co_await expression (`co_await flight.run([p] {...})`). Inside coroutines,
// name such a lambda first (`auto start = [p] {...}; co_await flight.run(start);`).
// scripts/lint-coroutines rejects the pattern.

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ferrolyn {

// Receives every exception that reaches the root of a detached task (after it is logged).
using DetachedErrorHandler = std::function<void(const QString& label, std::exception_ptr error)>;
void setDetachedErrorHandler(DetachedErrorHandler handler);

namespace detail {
void reportDetachedError(const QString& label, std::exception_ptr error);
QCoro::Task<void> guardDetached(QCoro::Task<void> task, QString label);

template <typename F>
QCoro::Task<void> runDetachedCallable(F fn, QString label)
{
    // `fn` lives in this coroutine's frame, so its captures outlive every suspension.
    try {
        co_await fn();
    } catch (...) {
        reportDetachedError(label, std::current_exception());
    }
}
} // namespace detail

// Runs an already started task to its end without awaiting it; a failure is
// logged under `label` and handed to the detached-error handler.
inline void launchDetached(const QString& label, QCoro::Task<void>&& task)
{
    detail::guardDetached(std::move(task), label);
}

// Starts `fn()` (a callable returning QCoro::Task<void>), keeping the callable
// alive until the task ends. Safe for capturing lambdas.
template <typename F>
    requires std::is_invocable_v<F&>
void launch(const QString& label, F fn)
{
    detail::runDetachedCallable(std::move(fn), label);
}

// Tells a coroutine whether its owner still exists after a co_await.
class AliveGuard {
public:
    AliveGuard() = default;
    explicit AliveGuard(std::weak_ptr<void> token) : m_token(std::move(token)) {}
    explicit AliveGuard(const QObject* object) : m_object(object), m_usesObject(true) {}

    bool alive() const { return m_usesObject ? !m_object.isNull() : !m_token.expired(); }
    explicit operator bool() const { return alive(); }

private:
    std::weak_ptr<void> m_token;
    QPointer<const QObject> m_object;
    bool m_usesObject = false;
};

// Member of a non-QObject owner: guards taken from it report false once the owner is gone.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    AliveGuard guard() const { return AliveGuard(std::weak_ptr<void>(m_token)); }
    // Ends every guard taken so far, as if the owner had gone.
    void reset() { m_token = std::make_shared<int>(0); }

private:
    std::shared_ptr<void> m_token = std::make_shared<int>(0);
};

inline AliveGuard aliveGuard(const QObject* object) { return AliveGuard(object); }

namespace detail {
template <typename T>
struct CompleterState {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
    bool done() const { return value.has_value() || error != nullptr; }
    void finish()
    {
        auto waiting = std::move(waiters);
        waiters.clear();
        for (auto h : waiting)
            h.resume();
    }
};

template <typename T>
struct CompleterAwaiter {
    std::shared_ptr<CompleterState<T>> state;
    bool await_ready() const noexcept { return state->done(); }
    void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
    decltype(auto) await_resume() const
    {
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            return T(*state->value);
    }
};
} // namespace detail

// A one-shot result that any number of coroutines can await; completing it
// resumes them in the order they started waiting.
template <typename T>
class Completer {
public:
    bool isCompleted() const { return m_state->done(); }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    void complete(U value)
    {
        if (m_state->done())
            return;
        m_state->value.emplace(std::move(value));
        m_state->finish();
    }
    template <typename U = T>
        requires std::is_void_v<U>
    void complete()
    {
        if (m_state->done())
            return;
        m_state->value.emplace();
        m_state->finish();
    }
    void completeError(std::exception_ptr error)
    {
        if (m_state->done())
            return;
        m_state->error = std::move(error);
        m_state->finish();
    }

    // Awaiting this keeps the shared state alive, so the completer itself may go.
    detail::CompleterAwaiter<T> operator co_await() const { return {m_state}; }
    QCoro::Task<T> wait() const { return waitOn(m_state); }

private:
    static QCoro::Task<T> waitOn(std::shared_ptr<detail::CompleterState<T>> state)
    {
        detail::CompleterAwaiter<T> awaiter{std::move(state)};
        if constexpr (std::is_void_v<T>) {
            co_await awaiter;
        } else {
            co_return co_await awaiter;
        }
    }

    std::shared_ptr<detail::CompleterState<T>> m_state = std::make_shared<detail::CompleterState<T>>();
};

// Runs one attempt at a time: a caller arriving while an attempt runs awaits
// that attempt's result (or its failure) instead of starting another.
template <typename T>
class SingleFlight {
public:
    bool running() const { return static_cast<bool>(*m_slot); }

    template <typename F>
    QCoro::Task<T> run(F start)
    {
        auto flight = *m_slot;
        if (!flight) {
            flight = std::make_shared<Completer<T>>();
            *m_slot = flight;
            drive(std::weak_ptr<std::shared_ptr<Completer<T>>>(m_slot), flight, std::move(start));
        }
        return flight->wait();
    }

private:
    template <typename F>
    static QCoro::Task<void> drive(std::weak_ptr<std::shared_ptr<Completer<T>>> slot,
                                   std::shared_ptr<Completer<T>> flight, F start)
    {
        std::exception_ptr error;
        std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await start();
                value.emplace();
            } else {
                value.emplace(co_await start());
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (auto s = slot.lock(); s && *s == flight)
            s->reset();
        if (error) {
            flight->completeError(error);
        } else if constexpr (std::is_void_v<T>) {
            flight->complete();
        } else {
            flight->complete(std::move(*value));
        }
    }

    std::shared_ptr<std::shared_ptr<Completer<T>>> m_slot = std::make_shared<std::shared_ptr<Completer<T>>>();
};

// Numbers the loads of one holder so that the result of a superseded load is dropped.
class LoadGeneration {
public:
    std::uint64_t next() { return ++m_current; }
    bool isCurrent(std::uint64_t generation) const { return generation == m_current; }
    void invalidate() { ++m_current; }
    std::uint64_t current() const { return m_current; }

private:
    std::uint64_t m_current = 0;
};

} // namespace ferrolyn
