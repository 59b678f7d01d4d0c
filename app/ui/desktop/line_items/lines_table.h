#pragma once

// The editable table of order lines of the quoting and purchasing screens:
// the column header row and a lazily built list of line rows (one per line,
// then empty rows up to a minimum, growing five at a time to fill the view and
// as the user nears the end). Only the rows in view (plus a margin) exist as
// widgets, taken from a small pool as the list scrolls; the keyboard order runs
// on (row, stop), so Tab reaches rows that are not built yet.
//
// The table owns no order data: every edit leaves it as a callback naming the
// line by its number.

#include "features/auth_onboarding/catalogue_holders.h"
#include "features/order_management/models/dispute_line_info.h"
#include "features/purchase_order/models/create_po_line.h"
#include "ui/desktop/line_items/create_po_columns.h"
#include "ui/desktop/line_items/create_po_line_row.h"
#include "ui/desktop/line_items/line_search_analytics.h"
#include "ui/desktop/line_items/po_focus_order.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "ui/responsive/ui_scale.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

class CloseOverlayOnRouteCovered;
class DisputeLineTile;
struct DisputeLineTileInputs;
struct OrderPreviewInputs;
class LineProductIndex;
class ProductSearchOverlay;
class CanceledLineBanner;
class PoScrollController;
class PoScrollShell;

struct LineItemsTableInputs {
    std::vector<CreatePoLine> lines;
    int minRows = 5;
    bool growToFillViewport = true;
    bool headerIncomplete = false;
    bool editable = true;
    // Part numbers stay editable (also when `editable` is off) except on canceled
    // lines; unset, each row's editability decides.
    bool partNumbersEditable = false;
    // Off: no row offers a line status change (a converted draft's removed
    // bill-of-materials lines show their placeholder text only).
    bool lineStatusChangesEnabled = true;
    // Help videos of the domestic-only chip and the part-number field (empty: none).
    QString domesticHoverVideoId;
    QString partNumberHoverVideoId;
    ProviderContainer* hoverVideoContainer = nullptr;
    bool searchEnabled = true;
    bool domesticToggleEnabled = true;
    bool qtySuggestionsEnabled = true;
    bool bundleMultiplierApplies = false;
    QSet<QString> fourDecimalUnits;
    // The catalogue the product search reads; none or empty: the search does not open.
    std::shared_ptr<const LineProductIndex> products;
    // Product id (as text) to the part number the buyer gave it.
    ProductTagMapping productTagMapping;
    bool zdxNoMatchEnabled = false;
    std::optional<int> refocusLineNumber;
    bool bomLineActions = false;
    QSet<int> productLockedLines;
    // The draft the lines belong to: a change drops typed texts and per-line state.
    std::optional<QString> draftKey;
    // A placed order's lines that can be ticked for cancellation, and those ticked.
    QSet<int> cancelableLines;
    QSet<int> selectedCancelLines;
    // Lines canceled on a placed order: folded to their number under a
    // "Line Canceled / Deleted" banner until "Show Details" opens them.
    QMap<int, CanceledLineRecord> canceledLines;
    // Change badges of the lines edited in a placed order, by line number.
    QMap<int, LineChangeBadge> lineChangeBadges;
    // Lines added in an order edit, which pick their own delivery date, and the dates offered.
    QSet<int> newLineDateLines;
    QSet<QDate> newLineSelectableDates;
    QString newLineDateLabel = QStringLiteral("Deliver New Line by:");
    // Lines of a placed order under a line-level dispute, by line number: each
    // is shown as a dispute tile instead of an editable row.
    QMap<int, DisputeLineInfo> lineDisputes;
    // The dispute line the screen points at: scrolled into view and marked.
    std::optional<int> focusedDisputeLine;
    std::optional<QSet<QDate>> disputeSelectableDates;
    bool disputeActionsDisabled = false;
    bool disputesLocked = false;
    std::optional<QString> disputeLockMessage;
    bool collapseCancelLineTrail = false;
    // Counter counts shown in a dispute badge at the top right of a normal row, by line number.
    QMap<int, int> disputeBadgeCounts;
};

struct LineItemsTableCallbacks {
    std::function<void(int, bool)> onDomesticToggled;
    std::function<void(int, std::optional<double>)> onQuantityChanged;
    std::function<void(int)> onQuantityCommitted;
    std::function<void(int, const QString&)> onQuantityUnitChanged;
    std::function<void(int, const QString&)> onPricingUnitChanged;
    std::function<void(int, const QString&)> onProductTagChanged;
    // The part-number field was left (order management saves the tag then).
    std::function<void(int, const QString&)> onProductTagCommitted;
    std::function<void(int, const ProductRow&)> onProductSelected;
    std::function<void(int)> onDescriptionCleared;
    std::function<void(int)> onZdxNoMatchLineDetected;
    std::function<void(int)> onZdxNoMatchLineCleared;
    std::function<bool(int)> onZdxNoMatchPopupAutoTrigger;
    std::function<void(int)> onRecallZdxNoMatchPopup;
    std::function<void()> onRefocusConsumed;
    std::function<void(int)> onQtySuggestionAccepted;
    std::function<void(int)> onBundleQtyOfferAccepted;
    std::function<void(int)> onBundleQtyOfferUndo;
    std::function<void(int, const QString&)> onLineSessionIdGenerated;
    std::function<void(int, const QString&, const std::optional<QString>&)> onProductSearchAnalytic;
    std::function<void(int, const QString&)> onLineStatusChanged;
    std::function<void(int, bool)> onCancelLineToggled;
    std::function<void(int, const QDate&)> onNewLineDateSelected;
    // The buyer's answers on a dispute tile, by line number.
    std::function<void(int)> onDisputeAccept;
    std::function<void(int)> onDisputeCancelLine;
    std::function<void(int)> onDisputeRevert;
    std::function<void(int)> onDisputeAcceptFee;
    std::function<void(int)> onDisputeCounterFee;
    std::function<void(int)> onDisputeRescindFee;
    std::function<void(int, double, const QString&, const std::optional<QString>&)> onDisputeCounter;
};

class LineItemsTable;
// The buyer's line disputes of a placed order, as order management hands them
// to its read-only lines, shown on the tiles of an edit-mode table.
void showPreviewDisputesIn(LineItemsTable& table, const OrderPreviewInputs& preview);

class LineItemsTable : public QWidget, public PoFocusStopSource {
    Q_OBJECT
public:
    static constexpr double kRowGap = 24;
    static constexpr double kListPadding = 8;
    static constexpr double kGrowThreshold = 206;
    static constexpr int kGrowStep = 5;
    static constexpr int kRowMargin = 2;

    explicit LineItemsTable(Scheduler& scheduler, QWidget* parent = nullptr);
    ~LineItemsTable() override;

    void setInputs(LineItemsTableInputs inputs);
    const LineItemsTableInputs& inputs() const { return m_inputs; }
    void setCallbacks(LineItemsTableCallbacks callbacks);
    const LineItemsTableCallbacks& callbacks() const { return m_callbacks; }

    int rowCount() const;
    int mountedEmptyRows() const { return m_mountedEmptyRows; }
    const CreatePoColumns& columns() const { return m_columns; }
    CreatePoLine lineAt(int rowIndex) const;
    std::optional<CreatePoLine> lineByNumber(int lineNumber) const;
    bool sameTagWarning(const CreatePoLine& line) const;

    // The built row of `rowIndex`, or none when it is out of view.
    CreatePoLineRow* builtRow(int rowIndex) const;
    int builtRowCount() const { return int(m_built.size()); }
    int pooledRowCount() const { return int(m_built.size() + m_free.size()); }
    PoScrollController* scrollController() const;
    // Scrolls the row fully into view and builds it.
    void ensureRowVisible(int rowIndex);
    // Focuses a stop of a row, building it first; false when the stop cannot take focus.
    bool focusStop(int rowIndex, PoRowStop stop);
    // Focuses the table's nearest stop after (or before) the order value; false when there is none.
    bool focusNeighbourOf(double order, bool forward);

    std::optional<int> focusedQuantityLine() const { return m_focusedQuantityLine; }
    // Commits the quantity being typed (as leaving the field would) without
    // moving the focus. True when a commit was made.
    bool commitFocusedEdits();

    // The product search (opened on a line's description).
    std::optional<int> searchLine() const { return m_searchLine; }
    ProductSearchOverlay* searchOverlay() const;
    void openProductSearch(int lineNumber, const std::optional<QString>& description, bool placeCursorAtEnd = false);
    void closeProductSearch();
    // What the search overlay reports for the line it is open on.
    void searchQueryChanged(int lineNumber, const QString& text);
    void searchProductSelected(int lineNumber, const ProductRow& row);
    void searchLineCleared(int lineNumber);
    const LineSearchAnalytics& analytics() const { return *m_analytics; }

    std::vector<Stop> poFocusStops(const QWidget* current) const override;

    // Canceled lines whose details are shown, and the banner of a built canceled row.
    bool canceledLineExpanded(int lineNumber) const { return m_expandedCanceled.contains(lineNumber); }
    void toggleCanceledLine(int lineNumber);
    CanceledLineBanner* canceledBanner(int lineNumber) const;
    static constexpr double kCanceledFoldedHeight = 61.48;
    static constexpr double kCanceledOpenInset = 49.2;

    // The dispute tile of a line under dispute (built for every such line), or none.
    DisputeLineTile* disputeTile(int lineNumber) const;
    bool isDisputeRow(int rowIndex) const;

signals:
    void rowCountChanged(int rows);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    CreatePoLineRowInputs rowInputsFor(int rowIndex) const;
    void onQuantityEdited(int lineNumber, std::optional<double> quantity);
    void setQuantityFocused(int lineNumber, bool focused);
    std::optional<double> quantityOf(int lineNumber) const;
    void relayout();
    void layoutRows();
    void rebindBuiltRows(bool resetTexts);
    void scheduleViewportCheck();
    void onScrolled();
    void attachScrollController();
    void resetPerLineState();
    int rowIndexContaining(const QWidget* widget) const;
    double rowTop(int rowIndex) const;
    // Base units: 162, a folded canceled line 61.48, an opened one 162 + 49.2.
    double rowHeightUnits(int rowIndex) const;
    void rebuildRowOffsets();
    void syncCanceledDecorations();
    double contentHeight() const;
    QRect viewportRect() const;
    bool userScrollable() const;
    void grow();
    bool hasCatalogue() const;
    int rowIndexOfLine(int lineNumber) const;
    void focusAfterFrame(int lineNumber, PoRowStop stop, bool onlyIfFocusable);
    DisputeLineTileInputs disputeTileInputs(int rowIndex) const;
    void syncDisputeTiles();
    void scrollToFocusedDispute();

    Scheduler& m_scheduler;
    LineItemsTableInputs m_inputs;
    LineItemsTableCallbacks m_callbacks;
    CreatePoColumns m_columns;
    int m_mountedEmptyRows = 5;
    bool m_fillScheduled = false;
    std::optional<int> m_focusedQuantityLine;
    QHash<int, std::optional<double>> m_quantityBeforeEdit;
    std::optional<int> m_draftResetLine;
    std::optional<int> m_searchLine;
    QPointer<ProductSearchOverlay> m_searchOverlay;
    std::optional<CreatePoColumns> m_searchColumns;
    std::unique_ptr<LineSearchAnalytics> m_analytics;
    // Hands the focus to the quantity after a product pick.
    TimerHandle m_focusTimer;

    QWidget* m_viewport;
    std::map<int, CreatePoLineRow*> m_built;
    // Row tops in base units below the list padding (rows + 1 entries); empty
    // while every row has the same height.
    std::vector<double> m_rowOffsets;
    QSet<int> m_expandedCanceled;
    std::map<int, QPointer<CanceledLineBanner>> m_banners;
    std::map<int, QPointer<QWidget>> m_feeNotes;
    std::vector<CreatePoLineRow*> m_free;
    std::map<int, QPointer<DisputeLineTile>> m_tiles;
    std::uint64_t m_generation = 1;
    QHash<CreatePoLineRow*, std::uint64_t> m_boundGeneration;

    PoScrollController* m_ownController;
    QPointer<PoScrollController> m_controller;
    QPointer<PoScrollShell> m_shell;
    QMetaObject::Connection m_scrollConnection;
    CloseOverlayOnRouteCovered* m_routeCover;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
