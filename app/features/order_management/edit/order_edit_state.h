#pragma once

// Edit mode of the selected order, shared by every part of order management:
// the buyer's changed and added lines, untouched lines repriced for display,
// and the charges recomputed for the working copy.

#include "core/providers/provider.h"
#include "features/purchase_order/models/create_po_line.h"

#include <QMap>
#include <QSet>

#include <optional>

namespace ferrolyn {

struct OrderManagementEditState {
    bool isEditing = false;
    // The buyer's changes; these are sent.
    QMap<int, CreatePoLine> linePriceOverrides;
    // Untouched lines repriced for display; never sent.
    QMap<int, CreatePoLine> displayPriceOverrides;
    std::optional<double> salesTax;
    std::optional<double> deposit;
    std::optional<double> processingFees;
    // Lines the server changed while the buyer held an override of them.
    QSet<int> linesChangedUnderOverride;

    static OrderManagementEditState notEditing() { return {}; }
    static OrderManagementEditState editing()
    {
        OrderManagementEditState s;
        s.isEditing = true;
        return s;
    }

    struct Changes {
        std::optional<QMap<int, CreatePoLine>> linePriceOverrides;
        std::optional<QMap<int, CreatePoLine>> displayPriceOverrides;
        std::optional<double> salesTax;
        std::optional<double> deposit;
        std::optional<double> processingFees;
        std::optional<QSet<int>> linesChangedUnderOverride;
    };
    // Absent values keep the old ones; `isEditing` never changes here.
    OrderManagementEditState copyWith(const Changes& changes) const;

    bool operator==(const OrderManagementEditState& other) const;
};

class OrderManagementEditNotifier : public Notifier<OrderManagementEditState> {
public:
    OrderManagementEditNotifier() : Notifier(OrderManagementEditState::notEditing()) {}

    void enterEditMode() { setState(OrderManagementEditState::editing()); }
    void exitEditMode() { setState(OrderManagementEditState::notEditing()); }
    // Ignored while not editing: overrides exist only in edit mode.
    void setLinePriceOverride(int lineNumber, const CreatePoLine& line);
    void setDisplayPriceOverride(int lineNumber, const CreatePoLine& line);
    void clearLinePriceOverride(int lineNumber);
    void clearDisplayPriceOverride(int lineNumber);
    void setOrderCharges(double deposit, double processingFees, double salesTax);
    void markChangedUnderOverride(const QSet<int>& lineNumbers);
    void clearChangedUnderOverride(int lineNumber);
};

// Lives with the container.
extern const Provider<OrderManagementEditNotifier> orderManagementEditProvider;

} // namespace ferrolyn
