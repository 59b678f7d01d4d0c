#pragma once

// The body of the three seller screens (preview, claim, deleted): the order
// list, the selected order and its details, and the claim flow with its
// dialogs. The one-second tick of the preview and deleted screens moves only
// the countdowns.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/seller_orders/seller_order.h"
#include "features/order_management/models/order_preview_line.h"
#include "features/seller_orders/seller_order_groups.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace ferrolyn {

class AppRouter;
class DesktopModuleBody;
class JustMissedItDialog;
class OrderConfirmationDialog;
class SellerOnboardingGateDialog;
class OrderPreview;
class OrderSummaryHeader;
class PreviewOrderList;
class SellerNavBar;
class SellerOrderDetailsPanel;
struct SellerSettingsModel;

struct SellerViewTexts {
    QString title;
    QString filteredEmptyMessage;
    QString allEmptyMessage;
};
SellerViewTexts sellerViewTexts(SellerOrderMode mode);
QString sellerEmptyPaneText(SellerOrderMode mode);
// Whether the selected order may stay selected on this screen.
bool sellerSelectionStillValid(const std::optional<SellerOrder>& order, SellerOrderMode mode);
// The order's lines as the read-only lines table shows them: no counters, no delivery text.
std::vector<OrderPreviewLine> sellerOrderPreviewLines(const SellerOrder& order);
// The fulfilment states and the claim-preferences flag of the seller's shipments settings.
SellerShipmentPreferences sellerShipmentPreferencesOf(const SellerSettingsModel& settings);
// The buyer's PO number with its first "S" turned into "P".
QString sellerPoFromBuyerPo(const QString& buyerPoNumber);

class SellerView : public QWidget {
    Q_OBJECT
public:
    // `leftPanel`, when given, takes the place of the screen's own order list (the search results).
    SellerView(ProviderContainer& container, AppRouter& router, SellerOrderMode mode, QWidget* parent = nullptr,
               QWidget* leftPanel = nullptr);
    ~SellerView() override;

    SellerOrderMode mode() const { return m_mode; }
    PreviewOrderList* list() const { return m_list; }
    OrderConfirmationDialog* confirmationDialog() const { return m_confirmation; }
    JustMissedItDialog* justMissedDialog() const { return m_justMissed; }
    SellerOnboardingGateDialog* gateDialog() const { return m_gate; }
    QAbstractButton* actionButton() const;
    QLabel* statusLabel() const { return m_status; }
    SellerNavBar* navBar() const { return m_navBar; }
    OrderSummaryHeader* summary() const { return m_summary; }
    SellerOrderDetailsPanel* detailsPanel() const { return m_details; }
    // The account-setup card under the details panel, while it applies.
    QWidget* accountSetupCard() const { return m_setupCard; }
    OrderPreview* centreLines() const { return m_centreLines; }
    bool isTicking() const { return m_ticker.isActive(); }
    // One tick of the countdowns, at the clock's time.
    void tick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void refreshPanes();
    void refreshOverlay();
    void refreshSetupCard();
    void onSelectedIdChanged(const std::optional<QString>& previous, const std::optional<QString>& next);
    void onOrdersChanged(const struct SellerOrdersState& previous, const struct SellerOrdersState& next);
    void select(const std::optional<QString>& id);
    void acceptSelected();
    bool requiredSettingsFilled() const;
    QCoro::Task<void> claim(SellerOrder order);
    QCoro::Task<void> setHidden(QString id, bool hide, bool reportFailure);
    void showGenericError();
    std::optional<SellerOrder> selectedOrder() const;
    QString stateCodeFor(int stateId) const;
    int availInMinutes() const;

    QPointer<ProviderContainer> m_container;
    AppRouter& m_router;
    SellerOrderMode m_mode;
    SellerOrderGroups m_groups;

    bool m_confirmationShown = false;
    bool m_agreed = false;
    bool m_justMissedShown = false;
    bool m_claimInFlight = false;
    bool m_gateShown = false;
    QTimer m_ticker;

    QStackedLayout* m_stack = nullptr;
    QLabel* m_status = nullptr;
    DesktopModuleBody* m_body = nullptr;
    PreviewOrderList* m_list = nullptr;
    QWidget* m_centre = nullptr;
    QLabel* m_centreEmpty = nullptr;
    QWidget* m_centreOrder = nullptr;
    SellerNavBar* m_navBar = nullptr;
    OrderSummaryHeader* m_summary = nullptr;
    OrderPreview* m_centreLines = nullptr;
    SellerOrderDetailsPanel* m_details = nullptr;
    QVBoxLayout* m_rightColumn = nullptr;
    QPointer<QWidget> m_setupCard;
    std::shared_ptr<void> m_setupWatch;
    QWidget* m_backdrop = nullptr;
    OrderConfirmationDialog* m_confirmation = nullptr;
    JustMissedItDialog* m_justMissed = nullptr;
    SellerOnboardingGateDialog* m_gate = nullptr;
    // The selection lives as long as a seller screen is open.
    ProviderSubscription<ValueNotifier<std::optional<QString>>> m_selectedKeep;
    std::vector<ListenerHandle> m_listens;
    Lifetime m_lifetime;
};

} // namespace ferrolyn
