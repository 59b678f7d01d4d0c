/*
 * Adapts the submit guard to the gate the order buttons watch: the guard's notifications become
 * busyChanged, and submit starts an action unless its key is already in flight.
 */
#include "ui/desktop/order_detail/order_action_gate.h"

#include "core/async/async.h"
#include "core/loading/submit_guard.h"

namespace ferrolyn {

SubmitGuardActionGate::SubmitGuardActionGate(SubmitGuardNotifier& guard, QObject* parent)
    : OrderActionGate(parent), m_guard(guard)
{
    m_listener = m_guard.listen([this](const QSet<QString>&, const QSet<QString>&) { emit busyChanged(); });
}

SubmitGuardActionGate::~SubmitGuardActionGate() = default;

bool SubmitGuardActionGate::isBusy(const QString& key) const
{
    return m_guard.isSubmitting(key);
}

void SubmitGuardActionGate::submit(const GuardedAction& action)
{
    if (!action.run || m_guard.isSubmitting(action.key))
        return;
    // The coroutine captures copies and the guard's address, not the gate, so the caller's action
    // may go away meanwhile.
    SubmitGuardNotifier* guard = &m_guard;
    auto run = action.run;
    const QString key = action.key;
    launch(QStringLiteral("[OrderDetail] ") + key,
           [guard, run, key]() -> QCoro::Task<void> { co_await guard->run(key, run, [] {}); });
}

} // namespace ferrolyn
