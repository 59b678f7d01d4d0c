#pragma once

// "/order-management": the view, and the two hand-offs it consumes once when
// it opens — the order just placed or claimed (select it, then show the
// order-confirmed card one second later) and a PO number from a mail link
// (select that order; also while the screen is open).

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace ferrolyn {

class AppRouter;
class OrderManagementView;

class OrderManagementScreen : public QWidget {
    Q_OBJECT
public:
    OrderManagementScreen(ProviderContainer& container, AppRouter& router, QWidget* leftPanel = nullptr,
                          QWidget* parent = nullptr);
    ~OrderManagementScreen() override;

    OrderManagementView* view() const { return m_view; }
    // The order-confirmed layer while it is open.
    OrderConfirmedLayer* confirmedLayer() const { return m_layer; }

private:
    QCoro::Task<void> handlePendingOpenPo();
    QCoro::Task<void> handleArrival();
    void showBuyerConfirmed(const QString& poNumber, const QString& poLabel);
    void submitRating(const QString& poNumber, bool thumbsUp);
    void closeConfirmed();

    ProviderContainer& m_container;
    AppRouter& m_router;
    OrderManagementView* m_view;
    QPointer<OrderConfirmedLayer> m_layer;
    Lifetime m_lifetime;
    ListenerHandle m_pendingWatch;
};

QWidget* createOrderManagementScreen(ProviderContainer& container, AppRouter& router);

} // namespace ferrolyn
