#pragma once

// The purchasing ("/create-po") and quoting ("/quote") screens: the draft
// list on the left, the order header above the lines table in the centre,
// the order summary on the right, all bound to the holders of one order mode.
// The screens hold no order data; every action goes to the mode's controller.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_enums.h"
#include "ui/desktop/line_items/po_focus_order.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace ferrolyn {

class AppRouter;
class CircularSpinner;
class ContentScrollArea;
class DesktopModuleBody;
class LineItemsTable;
class NotifierBase;
class OrderHeaderInfo;
class PoScrollShell;
class OrderSummary;
class RecordList;
struct LineItemsTableInputs;
struct OrderHeaderInputs;
struct OrderSummaryInputs;
struct RecordListInputs;

// What differs between the two screens.
struct OrderScreenConfig {
    PoMode mode = PoMode::Purchase;
    QString failedText;
    // Prefix of the hover-video ids ("purchase", "quoting").
    QString videoPrefix;
    // The UPDATE PRICING help video (none on the quoting screen).
    QString updatePricingVideoId;
};
const OrderScreenConfig& orderScreenConfigFor(PoMode mode);

// "UN-CONVERT": floats at the bottom right of the purchasing centre.
class UnconvertFab : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;
    explicit UnconvertFab(Action onUnconvert, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    // Ignored while busy; otherwise runs the action and is busy until it ends.
    void handleTap();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<void> run();
    void applyCursor();

    Action m_action;
    bool m_busy = false;
    bool m_hovered = false;
    bool m_pressed = false;
    Lifetime m_lifetime;
    class ScaleBinding* m_scale;
};

class OrderScreenView : public PoTraversalScope {
    Q_OBJECT
public:
    // `leftPanel` (optional) replaces the draft list; the view takes it.
    OrderScreenView(ProviderContainer& container, AppRouter& router, PoMode mode, QWidget* leftPanel,
                    QWidget* parent = nullptr);
    ~OrderScreenView() override;

    PoMode mode() const { return m_config.mode; }
    OrderHeaderInfo* header() const { return m_header; }
    LineItemsTable* linesTable() const { return m_table; }
    PoScrollShell* scrollShell() const { return m_shell; }
    QWidget* leftColumn() const { return m_left; }
    QWidget* centreColumn() const { return m_centre; }
    QWidget* rightColumn() const { return m_right; }
    DesktopModuleBody* body() const { return m_body; }
    // Null on the quoting screen.
    UnconvertFab* unconvertButton() const { return m_fab; }
    QWidget* loadingVeil() const { return m_veil; }
    // The draft list's own states (spinner, failed text) and the slot the list goes into.
    QWidget* draftListSpinner() const { return m_listSpinner; }
    QWidget* draftListSlot() const { return m_listSlot; }
    QLabel* draftListFailedText() const { return m_listFailed; }
    // The slot the order summary and the cards go into.
    QWidget* summarySlot() const { return m_summarySlot; }
    // Scrolls the summary column when its cards pass the window's height.
    ContentScrollArea* summaryScroll() const { return m_rightScroll; }
    RecordList* draftList() const { return m_list; }
    OrderSummary* summary() const { return m_summary; }
    // The share card, when the share state names a listed draft.
    QWidget* shareCard() const { return m_shareCard; }
    // The no-match search popup while it is open.
    class ZdxNoMatchPopupLayer* noMatchPopup() const;

    // Every header and lines-table input, as of now.
    OrderHeaderInputs headerInputs();
    // The screen's part of the lines table inputs (lines, draft and catalogue come from the binding).
    void applyTableInputs(LineItemsTableInputs& in) const;
    RecordListInputs listInputs();
    OrderSummaryInputs summaryInputs();

    // The screen's actions (also what the summary's buttons call).
    QCoro::Task<void> convertToPo();
    QCoro::Task<void> placeOrder();
    QCoro::Task<void> selectPaymentMethod(QString method);
    QCoro::Task<void> unconvert();
    void updatePricing();
    void uploadBom();

    std::optional<PoDraftModel> selectedDraft() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(NotifierBase& notifier);
    void scheduleSync();
    void sync();
    void placeCentreOverlays();
    void afterFirstFrame();
    QCoro::Task<void> loadSavedAddresses();
    QString clientId() const;
    std::vector<PoDraftModel> modeDrafts() const;
    void syncShareCard();
    void syncNoMatchPopup();

    ProviderContainer& m_container;
    QPointer<ProviderContainer> m_guardedContainer;
    AppRouter& m_router;
    const OrderScreenConfig& m_config;
    DesktopModuleBody* m_body = nullptr;
    QWidget* m_left = nullptr;
    QWidget* m_listSpinner = nullptr;
    QWidget* m_listSlot = nullptr;
    QLabel* m_listFailed = nullptr;
    QWidget* m_centre = nullptr;
    PoScrollShell* m_shell = nullptr;
    // The draft the shell's scroll position belongs to.
    std::optional<QString> m_scrolledDraftId;
    OrderHeaderInfo* m_header = nullptr;
    LineItemsTable* m_table = nullptr;
    UnconvertFab* m_fab = nullptr;
    QWidget* m_veil = nullptr;
    QWidget* m_right = nullptr;
    ContentScrollArea* m_rightScroll = nullptr;
    QWidget* m_summarySlot = nullptr;
    RecordList* m_list = nullptr;
    OrderSummary* m_summary = nullptr;
    QPointer<QWidget> m_shareCard;
    std::optional<QString> m_shareCardKey;
    QPointer<QObject> m_noMatchPopup; // the ZdxNoMatchPopupLayer
    bool m_noMatchWasOpen = false;
    bool m_syncQueued = false;
    ListenerHandle m_committer;
    class LinesTableOrderBinding* m_tableBinding = nullptr;
    std::vector<QMetaObject::Connection> m_connections;
    Lifetime m_lifetime;
};

// A buyer gets the view; others the gate's spinner and its redirect.
class OrderScreen : public QWidget {
    Q_OBJECT
public:
    OrderScreen(ProviderContainer& container, AppRouter& router, PoMode mode, QWidget* leftPanel = nullptr,
                QWidget* parent = nullptr);
    OrderScreenView* view() const;

private:
    QWidget* m_gate = nullptr;
};

QWidget* createPurchasingScreen(ProviderContainer& container, AppRouter& router);
QWidget* createQuotingScreen(ProviderContainer& container, AppRouter& router);

} // namespace ferrolyn
