#pragma once

// Which order order management shows, a PO number it is asked to open, and
// the lookup of an order id by PO number (also for an order that the rows do
// not hold yet).

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace ferrolyn {

class SelectedOrderManagementIdNotifier : public Notifier<std::optional<QString>> {
public:
    explicit SelectedOrderManagementIdNotifier(ProviderContainer& container) : m_container(container) {}

    void select(const QString& orderId) { setState(orderId); }
    void set(std::optional<QString> orderId) { setState(std::move(orderId)); }
    void clear() { setState(std::nullopt); }

    // The id text of the order with that PO number (buyer or seller PO, any
    // letter case); waits for the first load and then up to `wait` for rows
    // published later; none when no row carries it or the load failed.
    QCoro::Task<std::optional<QString>> resolveIdForPoNumber(QString poNumber);
    QCoro::Task<std::optional<QString>> resolveIdForPoNumber(QString poNumber, std::chrono::milliseconds wait);
    // The id of the listed order with this PO number (either side's), now.
    std::optional<QString> idForPoNumberNow(const QString& poNumber) const;

private:
    ProviderContainer& m_container;
};

class PendingOpenPoNotifier : public Notifier<std::optional<QString>> {
public:
    void set(std::optional<QString> poNumber) { setState(std::move(poNumber)); }
    void clear() { setState(std::nullopt); }
    // The pending PO number, once.
    std::optional<QString> take()
    {
        std::optional<QString> pending = state();
        setState(std::nullopt);
        return pending;
    }
};

extern const Provider<SelectedOrderManagementIdNotifier> selectedOrderManagementIdProvider;
extern const Provider<PendingOpenPoNotifier> pendingOpenPoProvider;

} // namespace ferrolyn
