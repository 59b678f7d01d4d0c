#pragma once

// How code outside the buyer's panel reads the working copy, and the path out
// of order management while an order is edited: an unclaimed order is saved
// as a new purchase-order draft and then cancelled, after the buyer agreed.

#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/order_management/edit/order_edit_types.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class OrderEditController;

// The panel that edits registers here; a newer panel's registration survives
// the disposal of an older one.
class OrderManagementEditSnapshotRegistry {
public:
    std::function<std::optional<OrderEditSnapshot>()> editSnapshotProvider;
    // The order the panel shows.
    std::function<std::optional<OrderEditOrder>()> selectedOrder;
    // The panel's quiet exit save (quit and restart).
    std::function<QCoro::Task<void>()> exitSave;

    void registerPanel(const OrderEditController* owner, std::function<std::optional<OrderEditSnapshot>()> snapshot,
                       std::function<std::optional<OrderEditOrder>()> order, std::function<QCoro::Task<void>()> save);
    // Clears only when `owner` is the one registered.
    void unregister(const OrderEditController* owner);
    const OrderEditController* owner() const { return m_owner; }

private:
    const OrderEditController* m_owner = nullptr;
};

extern const Provider<OrderManagementEditSnapshotRegistry> orderManagementEditSnapshotRegistryProvider;

enum class OrderManagementLeaveOutcome { done, cancelFailed, draftFailed };

struct OrderManagementLeaveResult {
    std::exception_ptr error;
    OrderManagementLeaveOutcome outcome = OrderManagementLeaveOutcome::done;
};

inline const QString kLeaveEditMessage = QStringLiteral(
    "Navigating away will cancel this order and save it as a purchase draft. Do you want to continue?");

// The draft a left unclaimed order becomes.
Json buildOrderManagementLeaveDraft(const OrderEditOrder& order, const OrderEditSnapshot& snapshot,
                                    std::optional<qint64> stateId);

// Saves the working copy as a new draft, then cancels the order. A failed save
// cancels nothing; a failed cancellation removes the draft again.
QCoro::Task<OrderManagementLeaveResult> cancelOrderAndSaveAsDraft(ProviderContainer& container);

// The decision: true when the caller may leave.
QCoro::Task<bool> confirmLeaveOrderManagementEdit(ProviderContainer& container, bool isClaimed, bool isEditing,
                                                  std::function<void()> onExitEdit,
                                                  std::function<QCoro::Task<OrderManagementLeaveResult>()> onCancelAndSaveDraft);

// What every way out of order management asks first. Callers that ask at the
// same time share one dialog and one answer.
QCoro::Task<bool> confirmLeaveOrderManagementEditFor(ProviderContainer& container);

// The quit and restart path: releases an order held for editing without asking.
QCoro::Task<void> flushOrderManagementEditForExit(ProviderContainer& container);

} // namespace ferrolyn
