/*
 * Holds the invoicing page's shared state: the order being split, tied to the login state, and the
 * set of actions under way. The guard blocks nothing itself: a caller goes ahead only when
 * tryStart returns true, and must call finish with the same two texts afterwards or that action
 * stays refused.
 */
#include "features/admin/invoicing/split_invoice_providers.h"

#include "features/auth_onboarding/login_auth_notifier.h"

namespace ferrolyn {

const Provider<SplitInvoiceTargetController> splitInvoiceTargetProvider(
    "splitInvoiceTarget", [](Ref& ref) {
        auto controller = std::make_shared<SplitInvoiceTargetController>();
        LoginAuthNotifier& login = ref.read(loginAuthProvider);
        const auto userOf = [](const LoginAuthState& s) { return s.user ? s.user->userId : std::int64_t(0); };
        // The callback takes a raw pointer because the controller owns the watch; a captured
        // shared pointer would keep the controller alive through its own listener.
        SplitInvoiceTargetController* raw = controller.get();
        controller->loginWatch = login.listen([raw, userOf](const LoginAuthState& previous, const LoginAuthState& next) {
            // A login change that keeps the same user id leaves the target open; a state without a
            // user reads as id 0 and always clears it.
            if (userOf(previous) != userOf(next) || !next.user)
                raw->clear();
        });
        return controller;
    });

bool InvoicingActionGuard::tryStart(const QString& action, const QString& poNumber)
{
    const QString key = action + QLatin1Char(':') + poNumber;
    if (m_running.contains(key))
        return false;
    m_running.insert(key);
    return true;
}

void InvoicingActionGuard::finish(const QString& action, const QString& poNumber)
{
    m_running.remove(action + QLatin1Char(':') + poNumber);
}

bool InvoicingActionGuard::isRunning(const QString& action, const QString& poNumber) const
{
    return m_running.contains(action + QLatin1Char(':') + poNumber);
}

const Provider<InvoicingActionGuard> invoicingActionGuardProvider(
    "invoicingActionGuard", [](Ref&) { return std::make_shared<InvoicingActionGuard>(); });

} // namespace ferrolyn
