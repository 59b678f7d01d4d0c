#pragma once

// The placed order that order management selects and confirms when it opens.

#include "core/providers/provider.h"

#include <QString>

#include <optional>

namespace ferrolyn {

struct OrderManagementArrival {
    QString poNumber;
    std::optional<QString> shapeSummary; // a seller's claimed order only
    bool operator==(const OrderManagementArrival&) const = default;
};

class OrderManagementArrivalNotifier : public Notifier<std::optional<OrderManagementArrival>> {
public:
    void set(OrderManagementArrival arrival) { setState(std::move(arrival)); }
    // The pending arrival, once; none afterwards.
    std::optional<OrderManagementArrival> take()
    {
        std::optional<OrderManagementArrival> pending = state();
        setState(std::nullopt);
        return pending;
    }
};

extern const Provider<OrderManagementArrivalNotifier> orderManagementArrivalProvider;

} // namespace ferrolyn
