#pragma once

// The centre pane of order management for each role: it follows the selected
// order's detail and shows the empty state, a loading or failure text, or the
// order detail pane built from the detail. The shown pane stays while the
// detail is fetched again and is built anew when the detail changes.

#include "core/providers/provider.h"
#include "features/order_management/models/order_management_selected_order_detail.h"
#include "ui/desktop/order_detail/order_detail_pane.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace ferrolyn {

class OrderManagementSelectedOrderDetailNotifier;
class SelectedOrderManagementIdNotifier;

// The pane's inputs for one order of either role (the read-only layout).
// `onDownload` receives the chosen document kind.
OrderDetailPaneInputs orderMainPanelInputs(const OrderManagementSelectedOrderDetail& detail, bool isSeller,
                                           const QSet<QString>& fourDecimalUnits,
                                           std::function<void(const QString&)> onDownload);

class OrderMainPanel : public QWidget {
    Q_OBJECT
public:
    ~OrderMainPanel() override;

    bool isSeller() const { return m_isSeller; }
    // What the pane shows now: the order, the empty state, loading or the failure text.
    OrderManagementOrderDetail* detailPane() const { return m_pane; }
    OrderManagementEmptyState* emptyState() const { return m_empty; }
    QLabel* statusLabel() const { return m_status; }
    bool showsEmptyState() const;
    bool showsStatus() const;

protected:
    OrderMainPanel(ProviderContainer& container, bool isSeller, QWidget* parent);

private:
    void rebuild();
    void onOrderChanged();
    void showDetail(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail);

    ProviderContainer& m_container;
    QPointer<ProviderContainer> m_guarded;
    bool m_isSeller;
    QStackedWidget* m_stack = nullptr;
    OrderManagementEmptyState* m_empty = nullptr;
    QLabel* m_status = nullptr;
    OrderManagementOrderDetail* m_pane = nullptr;
    std::shared_ptr<const OrderManagementSelectedOrderDetail> m_shown;
    std::optional<QString> m_lastSelectedId;
    bool m_wasError = false;
    ProviderSubscription<SelectedOrderManagementIdNotifier> m_selection;
    ProviderSubscription<OrderManagementSelectedOrderDetailNotifier> m_detail;
};

// The buyer's lines read-only with the buyer's documents.
class BuyerMainPanel : public OrderMainPanel {
    Q_OBJECT
public:
    explicit BuyerMainPanel(ProviderContainer& container, QWidget* parent = nullptr);
};

// The seller: the preview lines with the seller's documents.
class SellerMainPanel : public OrderMainPanel {
    Q_OBJECT
public:
    explicit SellerMainPanel(ProviderContainer& container, QWidget* parent = nullptr);
};

} // namespace ferrolyn
