#pragma once

// The centre pane of order management: the dispute cards, the actions menu
// with the canceled/closed banner or the attention stepper (and, while a
// buyer edits, the exit button), the header, the buyer's dispute trails and
// the order lines (the seller's read-only preview, the buyer's lines table
// with the dispute filter). It keeps no order data: the main panels hand it
// every value and action of the selected order, building it for another order
// or mode and updating it in place for a new value of the same one.
//
// Lines are built only while in view: in a pane of bounded height the header
// and lines sit in the scroll shell and the lines box is never taller than
// the shell, so the table or preview builds just the rows it shows.

#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "ui/desktop/order_detail/order_details_headers.h"
#include "ui/desktop/order_detail/order_header_edit_form.h"
#include "ui/desktop/order_detail/order_item_attention_nav.h"
#include "ui/desktop/order_detail/order_menus.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace ferrolyn {

class OrderDisputeFilterDropdown;
class PoScrollShell;
class Scheduler;

struct OrderDetailPaneInputs {
    bool isSeller = false;
    bool isEditMode = false;
    QString freightTerm;

    // Header values.
    QString poName;
    QDate deliveryDate;
    OrderDetailsAddress deliveryAddress;
    QString counterpartyName;
    QString counterpartyCompanyName;
    QDateTime poCreateDate;
    std::optional<QString> sellerPoNumber;
    std::optional<double> totalWeight;
    bool totalWeightChanged = false;
    bool deliverByDisputeOpen = false;
    bool deliverToDisputeOpen = false;
    bool deliveryDateFieldFocused = false;
    bool deliveryAddressFieldFocused = false;
    // The buyer's edit form (edit mode): the values above are copied into it,
    // the rest (dates, saved addresses, locks, callbacks) is set here.
    OrderDetailsEditModeInputs editHeader;

    // Banner.
    bool isCanceled = false;
    bool isClosed = false;
    std::optional<QString> cancelDate;
    std::optional<double> restockingFee;

    // Dispute parts built by the main panels; the pane takes them over.
    QWidget* cancellationDispute = nullptr;
    QWidget* priceBracketDispute = nullptr;
    QWidget* sellerCancellationDispute = nullptr;
    QWidget* deliverByCard = nullptr;
    QWidget* deliverToCard = nullptr;
    std::vector<QWidget*> disputeTrails;
    bool showDisputeFilter = false;
    OrderDisputeFilter disputeFilter = OrderDisputeFilter::allLines;
    std::function<void(OrderDisputeFilter)> onDisputeFilterChanged;

    // Menus and the stepper.
    OrderMenuReadOnlyInputs readOnlyMenu;
    OrderMenuEditModeInputs editMenu;
    OrderItemAttentionNavInputs attention;
    bool hasAttentionItems = false;
    std::function<void()> onExitEditMode;

    // Lines: the seller's preview, the buyer's table.
    OrderPreviewInputs previewLines;
    LineItemsTableInputs buyerLines;
    LineItemsTableCallbacks buyerLineCallbacks;
    bool lineEditsLocked = false;
    // Outside edit mode the buyer's lines show as `previewLines` with their dispute tiles.
    bool buyerDisputeLines = false;
};

// The edit form's inputs: `editHeader` with the pane's shared header values.
OrderDetailsEditModeInputs orderPaneEditHeaderInputs(const OrderDetailPaneInputs& inputs);

class OrderManagementOrderDetail : public QWidget {
    Q_OBJECT
public:
    // `scheduler` serves the buyer's lines table; `container` (may be null) the help videos.
    OrderManagementOrderDetail(OrderDetailPaneInputs inputs, Scheduler& scheduler, ProviderContainer* container,
                               QWidget* parent = nullptr);
    ~OrderManagementOrderDetail() override;

    const OrderDetailPaneInputs& inputs() const { return m_in; }
    // Whether `inputs` can be shown by updating this pane: both read-only, the
    // same role, kind of lines and dispute filter.
    bool canUpdateInPlace(const OrderDetailPaneInputs& inputs) const;
    // Shows `inputs` without building the pane again: the lines keep their rows
    // and dispute tiles (a counter being entered) and both scroll positions
    // stay; the cards, the menu row, the header and the trails are built anew
    // in their places.
    void updateInPlace(OrderDetailPaneInputs inputs);
    // A bounded pane scrolls its header and lines in the shell; an unbounded one as a whole.
    void setBoundedHeight(bool bounded);

    QWidget* menu() const { return m_menu; }
    QLabel* banner() const { return m_banner; }
    OrderItemAttentionNav* attentionNav() const { return m_attention; }
    OrderEditExitButton* exitButton() const { return m_exit; }
    QWidget* header() const { return m_header; }
    // The header edit form in edit mode, else none.
    OrderDetailsEditMode* editForm() const { return m_editForm; }
    // New edit-form values without rebuilding the pane, so that focus, caret
    // and open menus stay (the shared header values are taken from `inputs`).
    void updateEditHeader(const OrderDetailPaneInputs& inputs);
    OrderPreview* preview() const { return m_preview; }
    LineItemsTable* linesTable() const { return m_table; }
    OrderDisputeFilterDropdown* disputeFilter() const { return m_filter; }
    QWidget* linesBox() const { return m_linesBox; }
    PoScrollShell* scrollShell() const { return m_shell; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopBlock();
    QWidget* buildHeaderBlock();
    QWidget* buildHeader();
    QWidget* buildTrails();
    QWidget* buildLinesBlock();
    OrderPreviewInputs previewInputs() const;
    LineItemsTableInputs tableInputs() const;
    bool showsPreview() const;
    void arrange();
    void sizeLinesBox();

    OrderDetailPaneInputs m_in;
    Scheduler& m_scheduler;
    ProviderContainer* m_container;
    bool m_bounded = true;
    // The top block holds one content widget, replaced on an update.
    QWidget* m_top = nullptr;
    QWidget* m_topContent = nullptr;
    QWidget* m_headerBlock = nullptr;
    QWidget* m_trails = nullptr;
    QWidget* m_linesBlock = nullptr;
    QWidget* m_menu = nullptr;
    QLabel* m_banner = nullptr;
    OrderItemAttentionNav* m_attention = nullptr;
    OrderEditExitButton* m_exit = nullptr;
    QWidget* m_header = nullptr;
    OrderDetailsEditMode* m_editForm = nullptr;
    OrderPreview* m_preview = nullptr;
    LineItemsTable* m_table = nullptr;
    OrderDisputeFilterDropdown* m_filter = nullptr;
    QWidget* m_linesBox = nullptr;
    PoScrollShell* m_shell = nullptr;
    QWidget* m_arrangement = nullptr;
    ScaleBinding* m_scale;
};

// "NO DETAILS TO DISPLAY" over "SELECT AN ORDER FROM THE LEFT".
class OrderManagementEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit OrderManagementEmptyState(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
