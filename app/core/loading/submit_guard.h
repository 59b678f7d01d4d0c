#pragma once

// Keeps a second press of a submit button from starting the same action
// twice: an action runs only while its key is not in flight.

#include "core/async/async.h"
#include "core/providers/provider.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <exception>
#include <type_traits>

namespace ferrolyn {

class SubmitGuardNotifier : public Notifier<QSet<QString>> {
public:
    SubmitGuardNotifier() = default;

    bool isSubmitting(const QString& key) const { return state().contains(key); }

    // Runs `action()` (a callable returning QCoro::Task<T>) unless `key` is in
    // flight, in which case it returns `whenBusy()` at once. The key is added
    // before the first suspension and removed when the action ends, whether
    // it succeeded or failed; a failure reaches the caller unchanged.
    template <typename Action, typename WhenBusy>
    auto run(QString key, Action action, WhenBusy whenBusy)
        -> QCoro::Task<typename std::invoke_result_t<Action&>::value_type>
    {
        using T = typename std::invoke_result_t<Action&>::value_type;
        if (isSubmitting(key)) {
            if constexpr (std::is_void_v<T>) {
                whenBusy();
                co_return;
            } else {
                co_return whenBusy();
            }
        }
        add(key);
        const AliveGuard guard = m_lifetime.guard();
        std::exception_ptr failure;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await action();
            } catch (...) {
                failure = std::current_exception();
            }
            if (guard)
                remove(key);
            if (failure)
                std::rethrow_exception(failure);
        } else {
            std::optional<T> result;
            try {
                result.emplace(co_await action());
            } catch (...) {
                failure = std::current_exception();
            }
            if (guard)
                remove(key);
            if (failure)
                std::rethrow_exception(failure);
            co_return std::move(*result);
        }
    }

private:
    void add(const QString& key);
    void remove(const QString& key);

    Lifetime m_lifetime;
};

// Never auto-disposed: the keys in flight are process-wide.
extern const Provider<SubmitGuardNotifier> submitGuardProvider;
// True while `key` is in flight.
extern const ProviderFamily<ValueNotifier<bool>, QString> isSubmittingProvider;

} // namespace ferrolyn
