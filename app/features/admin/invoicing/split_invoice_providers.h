#pragma once

// The state around the invoicing page: which order the split workspace
// shows (none: the order list), and the guard that lets one action run per
// order at a time. The split target belongs to the signed-in user: it is
// cleared when the user signs out or another one signs in.

#include "core/providers/provider.h"
#include "features/admin/invoicing/split_invoice_models.h"

#include <QSet>

#include <optional>

namespace ferrolyn {

class SplitInvoiceTargetController : public Notifier<std::optional<InvoiceOrderRow>> {
public:
    SplitInvoiceTargetController() = default;
    void open(const InvoiceOrderRow& row) { setState(row); }
    void clear() { setState(std::nullopt); }
    // Kept by the holder: the sign-in watch that clears the target.
    ListenerHandle loginWatch;
};

extern const Provider<SplitInvoiceTargetController> splitInvoiceTargetProvider;

// "<action>:<PO number>" keys of the invoicing actions under way. `tryStart`
// is false while the same action on the same order runs.
class InvoicingActionGuard {
public:
    bool tryStart(const QString& action, const QString& poNumber);
    void finish(const QString& action, const QString& poNumber);
    bool isRunning(const QString& action, const QString& poNumber) const;

private:
    QSet<QString> m_running;
};

extern const Provider<InvoicingActionGuard> invoicingActionGuardProvider;

} // namespace ferrolyn
