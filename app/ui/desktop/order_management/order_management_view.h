#pragma once

// The body of "/order-management": the order list on the left, the role's
// main panel in the centre (the order detail pane's slot) and the money
// summary over the chat's place on the right. It keeps no order data; it
// rebuilds from the holders whenever they change.

#include "core/providers/provider.h"
#include "features/order_management/models/om_async_value.h"
#include "features/order_management/models/order_management_list_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace ferrolyn {

class DesktopModuleBody;
class OrderManagementOrderList;
class OrderManagementLedger;
class OrderMainPanel;
class SellerOrderManagementLedger;

// The one way the list, the arrival and a mail link change the selected order:
// the same order again re-fetches its detail (not while it is edited);
// another order first passes the leave-edit guard.
QCoro::Task<void> selectOrderManagementOrder(ProviderContainer& container, QString orderId);

// The card with the latest list date (the first of equal ones); none while loading, failed or empty.
std::optional<QString> mostRecentOrderId(const OmAsyncValue<std::shared_ptr<const std::vector<OrderManagementListItem>>>& cards);

class OrderManagementView : public QWidget {
    Q_OBJECT
public:
    // `leftPanel` (the global search results) replaces the order list when given.
    OrderManagementView(ProviderContainer& container, QWidget* leftPanel = nullptr, QWidget* parent = nullptr);
    ~OrderManagementView() override;

    bool isBuyerLayout() const { return m_isBuyer; }
    OrderManagementOrderList* orderList() const { return m_list; }
    // The centre pane's slot, where the order detail pane goes.
    QWidget* centerSlot() const { return m_center; }
    // The role's main panel inside the centre slot.
    OrderMainPanel* mainPanel() const { return m_mainPanel; }
    QWidget* rightWindow() const { return m_right; }
    // Text of the left pane while loading failed; empty otherwise.
    QString leftPaneError() const;
    bool leftPaneLoading() const;
    OrderManagementLedger* buyerLedger() const { return m_buyerLedger; }
    SellerOrderManagementLedger* sellerLedger() const { return m_sellerLedger; }
    // The account-setup card between the money summary and the chat, while it applies.
    QWidget* accountSetupCard() const { return m_setupCard; }

private:
    void rebuildLeft();
    void rebuildRight();
    void submitSellerReplies();
    void refreshSetupCard();

    ProviderContainer& m_container;
    QPointer<ProviderContainer> m_guarded;
    bool m_isBuyer = true;
    DesktopModuleBody* m_body = nullptr;
    QStackedWidget* m_left = nullptr;
    QLabel* m_loading = nullptr;
    QLabel* m_error = nullptr;
    OrderManagementOrderList* m_list = nullptr;
    QWidget* m_center = nullptr;
    OrderMainPanel* m_mainPanel = nullptr;
    QWidget* m_right = nullptr;
    QVBoxLayout* m_rightColumn = nullptr;
    QWidget* m_chatSlot = nullptr;
    OrderManagementLedger* m_buyerLedger = nullptr;
    SellerOrderManagementLedger* m_sellerLedger = nullptr;
    QPointer<QWidget> m_setupCard;
    std::shared_ptr<void> m_setupWatch;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subs;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace ferrolyn
