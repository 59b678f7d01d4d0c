/*
 * Holds the set of keys in flight and derives a flag per key from it. The header's run calls add
 * before awaiting its action and remove afterwards.
 */
#include "core/loading/submit_guard.h"

namespace ferrolyn {

void SubmitGuardNotifier::add(const QString& key)
{
    // Changes a copy and sets it whole, so the old state stays intact until setState.
    QSet<QString> next = state();
    next.insert(key);
    setState(std::move(next));
}

void SubmitGuardNotifier::remove(const QString& key)
{
    QSet<QString> next = state();
    next.remove(key);
    setState(std::move(next));
}

const Provider<SubmitGuardNotifier> submitGuardProvider("submitGuard",
                                                        [](Ref&) { return std::make_shared<SubmitGuardNotifier>(); });

const ProviderFamily<ValueNotifier<bool>, QString> isSubmittingProvider(
    "isSubmitting",
    [](Ref& ref, const QString& key) {
        auto holder = std::make_shared<ValueNotifier<bool>>(ref.watch(submitGuardProvider).isSubmitting(key));
        // The key is captured by value because the listener outlives this call's reference.
        ref.listen(submitGuardProvider, [raw = holder.get(), key](const QSet<QString>&, const QSet<QString>& next) {
            raw->set(next.contains(key));
        });
        return holder;
    },
    ProviderOptions{true});

} // namespace ferrolyn
