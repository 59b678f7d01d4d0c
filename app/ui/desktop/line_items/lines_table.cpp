/*
 * Shows order lines in a scrolled list that builds widgets just for rows near the view, and passes
 * edits, searches and dispute actions out through callbacks. setInputs() and setCallbacks()
 * replace state whole, raise m_generation and call relayout(), which refreshes columns, tiles,
 * offsets and scroll extent before layoutRows() places the rows. A built row is rebound when its
 * stored generation differs from m_generation, so plain scrolling merely moves widgets. m_built
 * and m_rowOffsets go by row index, while tiles, banners, analytics and focus state go by line
 * number; rowIndexOfLine() links the two.
 */
#include "ui/desktop/line_items/lines_table.h"

#include "core/utils/json.h"
#include "ui/desktop/common/price_display_widgets.h"
#include "ui/desktop/line_items/create_po_quantity_input.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/description_cell.h"
#include "ui/desktop/line_items/dispute/dispute_line_tile.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/line_items/product_search/line_product_index.h"
#include "ui/desktop/line_items/product_search/product_search_overlay.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/close_overlay_on_route_covered.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace lines_table_detail {

// Layout units before scaling. The header painting and viewportRect() share them, so the header
// text and the rows under it move together.
constexpr double kTopGap = 18;
constexpr double kHeaderHeight = 16;
constexpr double kHeaderGap = 10;
constexpr double kBottomGap = 8;

TextStyle headerStyle()
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = 16;
    s.weight = 700;
    s.color = QColor(0x8A, 0x8D, 0x96);
    return s;
}

// A missing product, a null id and an empty id all come back as nullopt, which sameTagWarningFor()
// answers with no warning. The product is tested before its row is read.
std::optional<QString> productIdText(const CreatePoLine& line)
{
    if (!line.product)
        return std::nullopt;
    const Json& row = line.productRow();
    const auto it = row.find("Product_ID");
    if (it == row.end() || it->is_null())
        return std::nullopt;
    const QString text = jsonToText(*it);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace lines_table_detail

// The viewport, the own controller and the scale binding must exist before
// attachScrollController() runs at the end, because its relayout() uses all three.
LineItemsTable::LineItemsTable(Scheduler& scheduler, QWidget* parent) : QWidget(parent), m_scheduler(scheduler)
{
    setObjectName(QStringLiteral("lineItemsTable"));
    m_viewport = new QWidget(this);
    m_viewport->setObjectName(QStringLiteral("lineItemsViewport"));
    m_ownController = new PoScrollController(this);
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    // These wrappers read m_callbacks when they are called, so a later setCallbacks() takes effect
    // without building m_analytics again.
    LineSearchAnalytics::Callbacks analytics;
    analytics.onSessionIdGenerated = [this](int line, const QString& id) {
        if (m_callbacks.onLineSessionIdGenerated)
            m_callbacks.onLineSessionIdGenerated(line, id);
    };
    analytics.onAnalytic = [this](int line, const QString& text, const std::optional<QString>& action) {
        if (m_callbacks.onProductSearchAnalytic)
            m_callbacks.onProductSearchAnalytic(line, text, action);
    };
    analytics.isExactDescription = [this](const QString& text) {
        if (!m_inputs.products)
            return false;
        // The index's candidates are compared again with the plain text, so a hit needs the very
        // same characters, case included.
        for (int row : m_inputs.products->exactDescription(text)) {
            if (m_inputs.products->description(row) == text)
                return true;
        }
        return false;
    };
    m_analytics = std::make_unique<LineSearchAnalytics>(m_scheduler, std::move(analytics));
    m_routeCover = new CloseOverlayOnRouteCovered(
        this, [this] { return m_searchLine.has_value(); }, [this] { closeProductSearch(); });
    attachScrollController();
}

LineItemsTable::~LineItemsTable()
{
    // Cut by hand because Qt would drop the connection only in QObject's destructor, when the
    // table's own members are already gone and onScrolled() could no longer run on them.
    QObject::disconnect(m_scrollConnection);
    // The overlay goes while the table's members are still whole, rather than later as a child
    // widget. Its callbacks reach back into the table.
    delete m_searchOverlay.data();
    m_searchLine.reset();
}

void LineItemsTable::setCallbacks(LineItemsTableCallbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    ++m_generation;
    relayout();
}

void LineItemsTable::setInputs(LineItemsTableInputs inputs)
{
    // The old values are read before the move below overwrites them; the rest of the method acts
    // on the differences.
    const bool draftChanged = inputs.draftKey != m_inputs.draftKey;
    const std::optional<int> previousRefocus = m_inputs.refocusLineNumber;
    const std::optional<int> previousDisputeFocus = m_inputs.focusedDisputeLine;
    m_inputs = std::move(inputs);
    // The count of mounted rows can rise here but not fall: with 3 lines, minRows 5 and 9 rows
    // already mounted it stays 9. Empty rows added while scrolling therefore survive an update
    // from the host.
    m_mountedEmptyRows = std::max({m_mountedEmptyRows, int(m_inputs.lines.size()), m_inputs.minRows});
    if (draftChanged)
        resetPerLineState();
    else if (!m_inputs.searchEnabled || !m_inputs.editable)
        closeProductSearch();
    ++m_generation;
    relayout();
    // relayout() has bound the rows by generation, without asking for a text reset except on
    // m_draftResetLine. A new draft binds them once more with the reset, so text typed for the
    // previous draft does not linger in a field.
    if (draftChanged)
        rebindBuiltRows(true);
    // Scrolls when the target changes, not on each setInputs(), so an update that repeats the same
    // focused line does not pull the list away from where the reader has moved it.
    if (m_inputs.focusedDisputeLine && m_inputs.focusedDisputeLine != previousDisputeFocus) {
        QPointer<LineItemsTable> self = this;
        runAfterFrame(this, [self] {
            if (self)
                self->scrollToFocusedDispute();
        });
    }
    // A repeated request is ignored: the values 3, 3 open the search once, while 3, none, 3 open
    // it twice. The line number is copied because m_inputs may be replaced before the frame ends.
    if (m_inputs.refocusLineNumber && m_inputs.refocusLineNumber != previousRefocus) {
        const int n = *m_inputs.refocusLineNumber;
        m_analytics->forgetLastSearch(n);
        QPointer<LineItemsTable> self = this;
        runAfterFrame(this, [self, n] {
            if (!self)
                return;
            self->openProductSearch(n, QString(), true);
            if (self->m_callbacks.onRefocusConsumed)
                self->m_callbacks.onRefocusConsumed();
        });
    }
    scheduleViewportCheck();
}

void LineItemsTable::resetPerLineState()
{
    // The focused field shows the new draft's quantity until it is typed into or left.
    m_draftResetLine = m_focusedQuantityLine;
    closeProductSearch();
    m_quantityBeforeEdit.clear();
    m_expandedCanceled.clear();
    m_analytics->reset();
    // Another order's line n is another dispute: its tile starts afresh.
    for (auto& [n, tile] : m_tiles)
        delete tile.data();
    m_tiles.clear();
}

// The bounds are tested before the lines are indexed, so callers may pass the -1 of
// rowIndexOfLine() or the index of an empty row; both give false.
bool LineItemsTable::isDisputeRow(int rowIndex) const
{
    return !m_inputs.lineDisputes.isEmpty() && rowIndex >= 0 && rowIndex < int(m_inputs.lines.size()) &&
           m_inputs.lineDisputes.contains(m_inputs.lines[size_t(rowIndex)].lineNumber);
}

DisputeLineTile* LineItemsTable::disputeTile(int lineNumber) const
{
    const auto it = m_tiles.find(lineNumber);
    return it == m_tiles.end() ? nullptr : it->second.data();
}

// Needs the index of a real line, as there is no bounds check. The callbacks are copied together
// with the line number, so the tile's handlers do not refer to m_callbacks; a replaced callback
// reaches the tile at its next binding.
DisputeLineTileInputs LineItemsTable::disputeTileInputs(int rowIndex) const
{
    const CreatePoLine& line = m_inputs.lines[size_t(rowIndex)];
    const int n = line.lineNumber;
    DisputeLineTileInputs t;
    t.poLineNumber = n;
    t.description = line.description.value_or(QString());
    t.productTag = line.productTag;
    t.tagEditable = m_inputs.partNumbersEditable && !m_inputs.canceledLines.contains(n);
    if (m_callbacks.onProductTagChanged) {
        auto f = m_callbacks.onProductTagChanged;
        t.onTagChanged = [f, n](const QString& text) { f(n, text); };
    }
    if (m_callbacks.onProductTagCommitted) {
        auto f = m_callbacks.onProductTagCommitted;
        t.onTagCommitted = [f, n](const QString& text) { f(n, text); };
    }
    t.columns = DisputeRowColumns{m_columns.lnWidth, m_columns.descWidth, m_columns.totalWidth()};
    t.dispute = m_inputs.lineDisputes.value(n);
    // An absent host callback stays an empty function instead of becoming a wrapper that does
    // nothing, so the tile can still test for it.
    auto bind = [n](const std::function<void(int)>& f) -> std::function<void()> {
        if (!f)
            return {};
        return [f, n] { f(n); };
    };
    t.onAccept = bind(m_callbacks.onDisputeAccept);
    t.onCancelLine = bind(m_callbacks.onDisputeCancelLine);
    t.onRevertToOriginal = bind(m_callbacks.onDisputeRevert);
    t.onAcceptFee = bind(m_callbacks.onDisputeAcceptFee);
    t.onCounterFee = bind(m_callbacks.onDisputeCounterFee);
    t.onRescindCancel = bind(m_callbacks.onDisputeRescindFee);
    if (m_callbacks.onDisputeCounter) {
        auto f = m_callbacks.onDisputeCounter;
        t.onCounter = [f, n](double q, const QString& u, const std::optional<QString>& d) { f(n, q, u, d); };
    }
    t.isSellerView = false;
    t.actionsDisabled = m_inputs.disputeActionsDisabled;
    t.locked = m_inputs.disputesLocked;
    t.lockedMessage = m_inputs.disputeLockMessage;
    t.selectableDates = m_inputs.disputeSelectableDates;
    t.isFocusTarget = m_inputs.focusedDisputeLine == n;
    t.lineDateLabel = m_inputs.newLineDateLabel;
    t.collapseCancelLineTrail = m_inputs.collapseCancelLineTrail;
    return t;
}

// Every dispute line has its tile (they are few): its height places the rows below it.
void LineItemsTable::syncDisputeTiles()
{
    // Gathers the lines that have a dispute now; the loop at the end deletes the tiles of all
    // others.
    QSet<int> wanted;
    for (int i = 0; i < int(m_inputs.lines.size()); ++i) {
        if (!isDisputeRow(i))
            continue;
        const int n = m_inputs.lines[size_t(i)].lineNumber;
        wanted.insert(n);
        // The lookup creates a null entry for a line seen for the first time. An entry whose tile
        // was destroyed elsewhere is null too, and both get a new tile below.
        QPointer<DisputeLineTile>& tile = m_tiles[n];
        if (!tile) {
            tile = new DisputeLineTile(disputeTileInputs(i), m_viewport);
            tile->setObjectName(QStringLiteral("disputeRow.%1").arg(n));
            // Hidden until layoutRows() finds it in view. It has to exist before that, because
            // rowHeightUnits() asks it for its height.
            tile->hide();
            QPointer<LineItemsTable> self = this;
            // Opening or closing the counter editor changes the tile's height.
            connect(tile, &DisputeLineTile::counterModeChanged, this, [self] {
                runAfterFrame(self.data(), [self] {
                    if (self)
                        self->relayout();
                });
            });
        } else if (tile->property("boundGeneration").toULongLong() != m_generation) {
            // Reached when the inputs, callbacks or columns have changed since the last binding. A
            // relayout without such a change, after a change of height for instance, leaves the
            // tile's inputs alone.
            tile->setInputs(disputeTileInputs(i));
        }
        tile->setProperty("boundGeneration", QVariant::fromValue<qulonglong>(m_generation));
    }
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!wanted.contains(it->first) || !it->second) {
            delete it->second.data();
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
}

void LineItemsTable::scrollToFocusedDispute()
{
    // Runs a frame after setInputs() asked for it, so the focused line may have gone or lost its
    // dispute meanwhile; both are checked afresh.
    if (!m_inputs.focusedDisputeLine)
        return;
    const int index = rowIndexOfLine(*m_inputs.focusedDisputeLine);
    if (!isDisputeRow(index) || !disputeTile(*m_inputs.focusedDisputeLine))
        return;
    PoScrollController* c = scrollController();
    // Leaves 30 % of the free height above the tile: in a view of 600 a tile of 200 stops 120
    // below the upper edge. The clamp keeps the target within the scroll range near either end of
    // the list.
    const double h = m_scale->pxF(rowHeightUnits(index));
    const double viewH = m_viewport->height();
    // Eased, so the reader sees where the list went.
    c->animateTo(std::clamp(rowTop(index) - 0.3 * (viewH - h), 0.0, std::max(0.0, c->maxExtent())));
    layoutRows();
}

// The real lines come first and empty rows fill up to the mounted count: 3 lines with 8 mounted
// rows give 8, while 12 lines give 12.
int LineItemsTable::rowCount() const { return std::max(int(m_inputs.lines.size()), m_mountedEmptyRows); }

CreatePoLine LineItemsTable::lineAt(int rowIndex) const
{
    if (rowIndex >= 0 && rowIndex < int(m_inputs.lines.size()))
        return m_inputs.lines[rowIndex];
    return CreatePoLine::empty(rowIndex + 1);
}

std::optional<CreatePoLine> LineItemsTable::lineByNumber(int lineNumber) const
{
    for (const CreatePoLine& line : m_inputs.lines) {
        if (line.lineNumber == lineNumber)
            return line;
    }
    return std::nullopt;
}

// An empty row is not among the input lines, so it has no quantity until the host adds the line to
// them. The commit checks compare this answer before and after an edit.
std::optional<double> LineItemsTable::quantityOf(int lineNumber) const
{
    for (const CreatePoLine& line : m_inputs.lines) {
        if (line.lineNumber == lineNumber)
            return line.quantity;
    }
    return std::nullopt;
}

bool LineItemsTable::sameTagWarning(const CreatePoLine& line) const
{
    return sameTagWarningFor(line.productTag, lines_table_detail::productIdText(line), m_inputs.productTagMapping);
}

// Gathers everything a row shows and may call from the table's state. The focus code also calls
// it, just to ask which stops take part, so it must stay free of side effects.
CreatePoLineRowInputs LineItemsTable::rowInputsFor(int rowIndex) const
{
    CreatePoLineRowInputs in;
    in.line = lineAt(rowIndex);
    const int n = in.line.lineNumber;
    in.columns = m_columns;
    // The card belongs to the first row after the real lines: with 3 lines that is index 3.
    in.showsHeaderGateCard = m_inputs.headerIncomplete && rowIndex == int(m_inputs.lines.size());
    in.editable = m_inputs.editable;
    in.headerComplete = !m_inputs.headerIncomplete;
    in.domesticEnabled = m_inputs.domesticToggleEnabled;
    in.searchOpen = m_searchLine == n;
    in.rowActive = in.searchOpen || m_focusedQuantityLine == n;
    in.sameTagWarning = sameTagWarning(in.line);
    // cancelSelected stays unset on a line that can't be cancelled, which differs from false, a
    // line that can be but is not ticked.
    if (m_inputs.cancelableLines.contains(n)) {
        in.cancelSelected = m_inputs.selectedCancelLines.contains(n);
        if (m_callbacks.onCancelLineToggled) {
            auto f = m_callbacks.onCancelLineToggled;
            in.onCancelToggled = [f, n](bool on) { f(n, on); };
        }
    }
    if (const auto badge = m_inputs.lineChangeBadges.constFind(n); badge != m_inputs.lineChangeBadges.cend())
        in.changeBadge = *badge;
    const bool canceled = rowIndex < int(m_inputs.lines.size()) && m_inputs.canceledLines.contains(n);
    in.newLineDateLabel = m_inputs.newLineDateLabel;
    if (m_inputs.newLineDateLines.contains(n)) {
        in.isNewLine = true;
        in.newLineAllowedDates = m_inputs.newLineSelectableDates;
        if (m_callbacks.onNewLineDateSelected) {
            auto f = m_callbacks.onNewLineDateSelected;
            in.onNewLineDateSelected = [f, n](const QDate& date) { f(n, date); };
        }
    }
    in.usesQtySuggestions = m_inputs.qtySuggestionsEnabled;
    in.bundleMultiplierApplies = m_inputs.bundleMultiplierApplies;
    in.lineLocked = m_inputs.productLockedLines.contains(n);
    in.bomStatusMode = m_inputs.bomLineActions;
    in.fourDecimalUnits = m_inputs.fourDecimalUnits;
    // The method is const but the handlers made here change the table later, hence the cast. The
    // QPointer turns them into no-ops once the table is gone.
    QPointer<LineItemsTable> self = const_cast<LineItemsTable*>(this);
    if (m_callbacks.onDomesticToggled) {
        const auto fn = m_callbacks.onDomesticToggled;
        in.onDomesticToggled = [fn, n](bool flag) { fn(n, flag); };
    }
    // The row gets a way to open the search only while one could open. openProductSearch() tests
    // the same conditions again, since they may change between binding and click.
    if (m_inputs.editable && m_inputs.searchEnabled && hasCatalogue()) {
        const std::optional<QString> description = in.line.description;
        in.onOpenProductSearch = [self, n, description] {
            if (self)
                self->openProductSearch(n, description);
        };
    }
    // Quantity edits pass through the table instead of going straight to the host, because
    // onQuantityEdited() has to note the value from before the edit.
    if (m_callbacks.onQuantityChanged) {
        in.onQuantityChanged = [self, n](std::optional<double> q) {
            if (self)
                self->onQuantityEdited(n, q);
        };
    }
    in.onQuantityFocusChanged = [self, n](bool focused) {
        if (self)
            self->setQuantityFocused(n, focused);
    };
    auto bindText = [n](const std::function<void(int, const QString&)>& fn) -> std::function<void(const QString&)> {
        if (!fn)
            return {};
        return [fn, n](const QString& text) { fn(n, text); };
    };
    auto bindLine = [n](const std::function<void(int)>& fn) -> std::function<void()> {
        if (!fn)
            return {};
        return [fn, n] { fn(n); };
    };
    if (m_inputs.lineStatusChangesEnabled)
        in.onLineStatusChanged = bindText(m_callbacks.onLineStatusChanged);
    in.onQuantityUnitChanged = bindText(m_callbacks.onQuantityUnitChanged);
    in.onPricingUnitChanged = bindText(m_callbacks.onPricingUnitChanged);
    in.onProductTagChanged = bindText(m_callbacks.onProductTagChanged);
    in.onProductTagBlurred = bindText(m_callbacks.onProductTagCommitted);
    in.disputeBadgeCount = m_inputs.disputeBadgeCounts.value(n, 0);
    in.onQtySuggestionAccepted = bindLine(m_callbacks.onQtySuggestionAccepted);
    in.onBundleQtyOfferAccepted = bindLine(m_callbacks.onBundleQtyOfferAccepted);
    in.onBundleQtyOfferUndo = bindLine(m_callbacks.onBundleQtyOfferUndo);
    if (m_inputs.partNumbersEditable)
        in.tagEditableOverride = !canceled;
    in.domesticHoverVideoId = m_inputs.domesticHoverVideoId;
    in.partNumberHoverVideoId = m_inputs.partNumberHoverVideoId;
    in.hoverVideoContainer = m_inputs.hoverVideoContainer;
    // Comes last because it overrides values set further up: a line listed as both cancelable and
    // canceled ends without a tick.
    if (canceled) {
        // A canceled line is shown, never edited, ticked or searched.
        in.editable = false;
        in.lineLocked = true;
        in.cancelSelected.reset();
        in.onCancelToggled = {};
        in.onOpenProductSearch = {};
        in.changeBadge.reset();
        in.isNewLine = false;
        // The same inset that rowHeightUnits() adds to an opened line's height, so the row's
        // content starts below the banner.
        in.topInset = m_expandedCanceled.contains(n) ? kCanceledOpenInset : 0;
    }
    return in;
}

void LineItemsTable::onQuantityEdited(int lineNumber, std::optional<double> quantity)
{
    // The user has typed into the field, so a later rebinding must not reset its text to the
    // line's quantity.
    if (m_draftResetLine == lineNumber)
        m_draftResetLine.reset();
    // Noted once per edit and before the host is told, since its reply may replace the line. From
    // 10, typing 12 and then 125 keeps 10 as the value to compare with; going back to 10 commits
    // nothing.
    if (!m_quantityBeforeEdit.contains(lineNumber))
        m_quantityBeforeEdit.insert(lineNumber, quantityOf(lineNumber));
    if (m_callbacks.onQuantityChanged)
        m_callbacks.onQuantityChanged(lineNumber, quantity);
}

void LineItemsTable::setQuantityFocused(int lineNumber, bool focused)
{
    const std::optional<int> before = m_focusedQuantityLine;
    if (focused)
        m_focusedQuantityLine = lineNumber;
    else if (m_focusedQuantityLine == lineNumber)
        m_focusedQuantityLine.reset();
    if (!focused) {
        if (m_draftResetLine == lineNumber)
            m_draftResetLine.reset();
        if (const auto it = m_quantityBeforeEdit.find(lineNumber); it != m_quantityBeforeEdit.end()) {
            // The entry is copied and erased before the host is called, because the call may lead
            // back into setInputs(), which clears this hash on a new draft.
            const std::optional<double> previous = *it;
            m_quantityBeforeEdit.erase(it);
            if (previous != quantityOf(lineNumber) && m_callbacks.onQuantityCommitted)
                m_callbacks.onQuantityCommitted(lineNumber);
        }
    }
    // The focused line decides rowActive in rowInputsFor(), so a change needs a new generation for
    // the rows to be bound again.
    if (before != m_focusedQuantityLine) {
        ++m_generation;
        QPointer<LineItemsTable> self = this;
        // Rebinding inside the focus event of the field would recycle under its feet.
        runAfterFrame(this, [self] {
            if (self)
                self->layoutRows();
        });
    }
}

// Commits the quantity being edited without moving the focus, for a host that needs the value at
// once. True means onQuantityCommitted was called. As the noted value is erased, leaving the field
// afterwards does not commit the same edit twice.
bool LineItemsTable::commitFocusedEdits()
{
    if (!m_focusedQuantityLine)
        return false;
    const int n = *m_focusedQuantityLine;
    bool committed = false;
    if (const auto it = m_quantityBeforeEdit.find(n); it != m_quantityBeforeEdit.end()) {
        const std::optional<double> previous = *it;
        m_quantityBeforeEdit.erase(it);
        if (previous != quantityOf(n) && m_callbacks.onQuantityCommitted) {
            m_callbacks.onQuantityCommitted(n);
            committed = true;
        }
    }
    // A text that is not a number (a lone ".") is dropped: the field shows the line's quantity again.
    for (const auto& [index, row] : m_built) {
        if (row->lineNumber() == n && !quantityReportFor(row->quantityInput()->text()).reports)
            row->quantityInput()->resetQuantity(quantityOf(n));
    }
    return committed;
}

ProductSearchOverlay* LineItemsTable::searchOverlay() const { return m_searchOverlay.data(); }

bool LineItemsTable::hasCatalogue() const { return m_inputs.products && m_inputs.products->size() > 0; }

int LineItemsTable::rowIndexOfLine(int lineNumber) const
{
    for (int i = 0; i < int(m_inputs.lines.size()); ++i) {
        if (m_inputs.lines[i].lineNumber == lineNumber)
            return i;
    }
    return lineNumber - 1 >= int(m_inputs.lines.size()) && lineNumber - 1 < rowCount() ? lineNumber - 1 : -1;
}

// Keeps the line number rather than the index, because the lines may be replaced before the frame
// ends. With onlyIfFocusable set, the row's current inputs decide whether the stop may take the
// focus.
void LineItemsTable::focusAfterFrame(int lineNumber, PoRowStop stop, bool onlyIfFocusable)
{
    QPointer<LineItemsTable> self = this;
    runAfterFrame(this, [self, lineNumber, stop, onlyIfFocusable] {
        if (!self)
            return;
        const int index = self->rowIndexOfLine(lineNumber);
        if (index < 0)
            return;
        if (onlyIfFocusable && !CreatePoLineRow::stopTakesPart(self->rowInputsFor(index), stop))
            return;
        self->focusStop(index, stop);
    });
}

void LineItemsTable::openProductSearch(int lineNumber, const std::optional<QString>& description,
                                       bool placeCursorAtEnd)
{
    // Opening the line that is already being searched does nothing, which keeps the text typed so
    // far. A caller that wants a fresh overlay has to close the search first.
    if (!m_inputs.editable || !m_inputs.searchEnabled || m_searchLine == lineNumber)
        return;
    // Another line's search is closed even if the checks below then refuse to open this one.
    closeProductSearch();
    const int index = rowIndexOfLine(lineNumber);
    if (!hasCatalogue() || !window() || index < 0)
        return;
    // The overlay is built on a row widget, so the row has to be scrolled into view and built
    // first. If it still has no widget, the method returns before m_searchLine is set.
    ensureRowVisible(index);
    CreatePoLineRow* row = builtRow(index);
    if (!row)
        return;
    const int n = lineNumber;
    QPointer<LineItemsTable> self = this;
    ProductSearchOverlayInputs in;
    in.catalog = m_inputs.products;
    in.description = description;
    if (const auto line = lineByNumber(n))
        in.productTag = line->productTag;
    in.tagMapping = m_inputs.productTagMapping;
    in.noMatchEnabled = m_inputs.zdxNoMatchEnabled;
    in.placeCursorAtEnd = placeCursorAtEnd;
    in.descriptionLeft = m_columns.descLeft;
    in.descriptionWidth = m_columns.descWidth;
    in.scheduler = &m_scheduler;
    // The overlay's handlers hold the line number, not the row widget, because layoutRows() reuses
    // row widgets for other lines.
    in.onTagChanged = [self, n](const QString& tag) {
        if (self && self->m_callbacks.onProductTagChanged)
            self->m_callbacks.onProductTagChanged(n, tag);
    };
    in.onQueryChanged = [self, n](const QString& text) {
        if (self)
            self->searchQueryChanged(n, text);
    };
    in.onProductSelected = [self, n](const ProductRow& product) {
        if (self)
            self->searchProductSelected(n, product);
    };
    in.onTabOut = [self, n](bool forward) {
        if (!self)
            return;
        // Closed first, so the inputs read below and the later focus move see a row without an
        // open search.
        self->closeProductSearch();
        const int i = self->rowIndexOfLine(n);
        if (i < 0)
            return;
        const CreatePoLineRowInputs row = self->rowInputsFor(i);
        PoRowStop target = PoRowStop::quantity;
        if (!forward && CreatePoLineRow::stopTakesPart(row, PoRowStop::domesticToggle))
            target = PoRowStop::domesticToggle;
        if (CreatePoLineRow::stopTakesPart(row, target)) {
            self->focusAfterFrame(n, target, true);
            return;
        }
        // An empty line's quantity takes no focus: go on to the stop after (or before) the description.
        const double from = poRowOrder(n - 1, PoRowStop::description).order;
        QPointer<LineItemsTable> table = self;
        runAfterFrame(self, [table, from, forward] {
            if (table)
                table->focusNeighbourOf(from, forward);
        });
    };
    in.onClearLine = [self, n] {
        if (self)
            self->searchLineCleared(n);
    };
    in.onNoMatchDetected = [self, n] {
        if (self && self->m_callbacks.onZdxNoMatchLineDetected)
            self->m_callbacks.onZdxNoMatchLineDetected(n);
    };
    in.onNoMatchCleared = [self, n] {
        if (self && self->m_callbacks.onZdxNoMatchLineCleared)
            self->m_callbacks.onZdxNoMatchLineCleared(n);
    };
    in.onNoMatchAutoTrigger = [self, n] {
        // The host's answer decides: the search closes on true and stays open on false or without
        // a callback.
        if (self && self->m_callbacks.onZdxNoMatchPopupAutoTrigger && self->m_callbacks.onZdxNoMatchPopupAutoTrigger(n))
            self->closeProductSearch();
    };
    in.onShowSearchGuidance = [self, n] {
        if (!self)
            return;
        self->closeProductSearch();
        if (self->m_callbacks.onRecallZdxNoMatchPopup)
            self->m_callbacks.onRecallZdxNoMatchPopup(n);
    };
    in.onClose = [self] {
        if (self)
            self->closeProductSearch();
    };
    // Set before layoutRows(), so the row is bound with searchOpen on and is already in that state
    // when the overlay is built on it. m_searchColumns lets relayout() notice later that the
    // description column has moved.
    m_searchLine = n;
    m_searchColumns = m_columns;
    ++m_generation;
    layoutRows();
    m_searchOverlay = new ProductSearchOverlay(row, std::move(in), this);
}

void LineItemsTable::closeProductSearch()
{
    if (m_searchOverlay) {
        // The member is cleared before the deferred deletion, so searchOverlay() returns null at
        // once and a new overlay can be stored while the old one still waits to be deleted.
        ProductSearchOverlay* overlay = m_searchOverlay;
        m_searchOverlay.clear();
        // The call may come from inside the overlay's own handlers.
        overlay->deleteLater();
    }
    if (!m_searchLine)
        return;
    // With the line reset the row is no longer kept built for the search, and the raised
    // generation rebinds it with searchOpen off.
    m_searchLine.reset();
    m_searchColumns.reset();
    ++m_generation;
    layoutRows();
}

void LineItemsTable::searchQueryChanged(int lineNumber, const QString& text)
{
    m_analytics->onQueryChanged(lineNumber, text);
}

void LineItemsTable::searchProductSelected(int lineNumber, const ProductRow& row)
{
    // The host hears of the product first and of the Accept event after it. The search closes
    // last, as the calls above still belong to it.
    if (m_callbacks.onProductSelected)
        m_callbacks.onProductSelected(lineNumber, row);
    if (m_callbacks.onZdxNoMatchLineCleared)
        m_callbacks.onZdxNoMatchLineCleared(lineNumber);
    m_analytics->fireAcceptIfActive(lineNumber);
    closeProductSearch();
    QPointer<LineItemsTable> self = this;
    // The focus waits 100 ms and then looks for the row by line number, because the host's reply
    // to the selection may have changed the lines in between.
    m_focusTimer = m_scheduler.callLater(100, [self, lineNumber] {
        if (!self)
            return;
        for (int i = 0; i < self->rowCount(); ++i) {
            if (self->lineAt(i).lineNumber == lineNumber) {
                self->focusStop(i, PoRowStop::quantity);
                break;
            }
        }
    });
}

void LineItemsTable::searchLineCleared(int lineNumber)
{
    // Drops the session before the host is told, so the pending timer can't report the cleared
    // text and the line's next search gets a new session id.
    m_analytics->clearLine(lineNumber);
    if (m_callbacks.onZdxNoMatchLineCleared)
        m_callbacks.onZdxNoMatchLineCleared(lineNumber);
    if (m_callbacks.onDescriptionCleared)
        m_callbacks.onDescriptionCleared(lineNumber);
}

// ---- Layout and the row pool ------------------------------------------------------------------------------------

PoScrollController* LineItemsTable::scrollController() const
{
    // m_controller turns null by itself when the shell that owns the controller is destroyed; the
    // table then falls back to its own.
    return m_controller ? m_controller.data() : m_ownController;
}

// A shell counts only if the table lies inside its body; a table elsewhere in the shell scrolls by
// its own controller.
void LineItemsTable::attachScrollController()
{
    PoScrollShell* shell = PoScrollShell::enclosing(this);
    PoScrollController* wanted = shell && shell->body() && shell->body()->isAncestorOf(this) ? shell->innerController()
                                                                                           : m_ownController;
    if (shell && !(shell->body() && shell->body()->isAncestorOf(this)))
        shell = nullptr;
    // Makes repeated calls cheap, so event() and showEvent() can call this without tracking what
    // changed.
    if (wanted == m_controller && shell == m_shell)
        return;
    // The old connection must go before the new one is stored, or the former controller would go
    // on driving this table.
    QObject::disconnect(m_scrollConnection);
    m_controller = wanted;
    m_shell = shell;
    m_scrollConnection = connect(wanted, &PoScrollController::offsetChanged, this, [this] { onScrolled(); });
    relayout();
}

bool LineItemsTable::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange)
        attachScrollController();
    return QWidget::event(e);
}

void LineItemsTable::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends ParentChange only to the widget that is moved. A table whose ancestor was put into
    // a shell gets no such event and finds the shell here, when it is shown.
    attachScrollController();
    scheduleViewportCheck();
}

bool LineItemsTable::userScrollable() const { return m_shell ? m_shell->bodyUserScrollable() : true; }

QRect LineItemsTable::viewportRect() const
{
    using namespace lines_table_detail;
    // At scale 1 this is 18 + 16 + 10 = 44, so a table 500 high leaves 500 - 44 - 8 = 448 for the
    // rows. A table too low for the header gets height 0, not a negative one.
    const int top = m_scale->px(kTopGap + kHeaderHeight + kHeaderGap);
    return QRect(0, top, width(), std::max(0, height() - top - m_scale->px(kBottomGap)));
}

// Measured in pixels from the top of the content; callers subtract the scroll offset. Without
// m_rowOffsets the rows are equally high and a multiplication does.
double LineItemsTable::rowTop(int rowIndex) const
{
    if (!m_rowOffsets.empty() && rowIndex >= 0 && rowIndex < int(m_rowOffsets.size()))
        return m_scale->pxF(kListPadding + m_rowOffsets[size_t(rowIndex)]);
    return m_scale->pxF(kListPadding + rowIndex * (kCreatePoRowHeight + kRowGap));
}

double LineItemsTable::rowHeightUnits(int rowIndex) const
{
    if (isDisputeRow(rowIndex)) {
        if (DisputeLineTile* tile = disputeTile(m_inputs.lines[size_t(rowIndex)].lineNumber)) {
            // A tile with a fixed height reports that height, another its size hint. Both are
            // pixels while the table counts in units: 240 px at factor 1.5 is 160 units. The
            // result is at least a plain row's height.
            const int h = tile->minimumHeight() == tile->maximumHeight() ? tile->minimumHeight()
                                                                         : tile->sizeHint().height();
            return std::max(kCreatePoRowHeight, h / std::max(0.01, m_scale->factor()));
        }
        return kCreatePoRowHeight;
    }
    if (m_inputs.canceledLines.isEmpty() || rowIndex >= int(m_inputs.lines.size()))
        return kCreatePoRowHeight;
    const int n = m_inputs.lines[size_t(rowIndex)].lineNumber;
    if (!m_inputs.canceledLines.contains(n))
        return kCreatePoRowHeight;
    // The height here, the inset in rowInputsFor() and the mask in syncCanceledDecorations()
    // describe the same two states, folded and open, and have to change together.
    return m_expandedCanceled.contains(n) ? kCreatePoRowHeight + kCanceledOpenInset : kCanceledFoldedHeight;
}

void LineItemsTable::rebuildRowOffsets()
{
    // An empty vector means rows of equal height, and rowTop(), contentHeight() and layoutRows()
    // all test for that. It has to be rebuilt after the dispute tiles are synced, as it reads
    // their heights.
    m_rowOffsets.clear();
    if (m_inputs.canceledLines.isEmpty() && m_inputs.lineDisputes.isEmpty())
        return;
    const int rows = rowCount();
    m_rowOffsets.reserve(size_t(rows) + 1);
    double top = 0;
    for (int i = 0; i < rows; ++i) {
        m_rowOffsets.push_back(top);
        top += rowHeightUnits(i) + kRowGap;
    }
    // One entry more than there are rows marks the end of the list. Heights of 50 and 80 with a
    // gap of 10 give 0, 60 and 150.
    m_rowOffsets.push_back(top);
}

double LineItemsTable::contentHeight() const
{
    const int rows = rowCount();
    // Without this case the formula at the end would count -1 gaps.
    if (rows == 0)
        return m_scale->pxF(2 * kListPadding);
    // The end mark includes a gap after the last row, which is taken off: 150 - 10 = 140, plus the
    // padding at both ends.
    if (!m_rowOffsets.empty())
        return m_scale->pxF(2 * kListPadding + m_rowOffsets.back() - kRowGap);
    return m_scale->pxF(2 * kListPadding + rows * kCreatePoRowHeight + (rows - 1) * kRowGap);
}

void LineItemsTable::toggleCanceledLine(int lineNumber)
{
    // The banner calls this a frame after the press, when the line may no longer be canceled.
    if (!m_inputs.canceledLines.contains(lineNumber))
        return;
    // remove() tells whether the line was open: if so it is now folded, otherwise it is inserted
    // and opens. The row's height changes, so the whole list is laid out again, not just this row.
    if (!m_expandedCanceled.remove(lineNumber))
        m_expandedCanceled.insert(lineNumber);
    ++m_generation;
    relayout();
}

CanceledLineBanner* LineItemsTable::canceledBanner(int lineNumber) const
{
    const auto it = m_banners.find(lineNumber);
    return it == m_banners.end() ? nullptr : it->second.data();
}

// The banner (and, opened, the fee note) of each built canceled row, in the
// viewport over it; a folded row shows only its number column.
void LineItemsTable::syncCanceledDecorations()
{
    // Runs at the end of layoutRows(), because the banners and notes copy the geometry the rows
    // have just been given.
    QSet<int> shown;
    for (const auto& [index, row] : m_built) {
        if (index >= int(m_inputs.lines.size()))
            continue;
        const int n = m_inputs.lines[size_t(index)].lineNumber;
        if (!m_inputs.canceledLines.contains(n)) {
            // Row widgets are reused, so this one may still carry the mask of a folded line it
            // showed before.
            row->clearMask();
            continue;
        }
        shown.insert(n);
        const bool open = m_expandedCanceled.contains(n);
        if (open)
            row->clearMask();
        else
            row->setMask(QRegion(0, 0, m_scale->px(m_columns.descLeft), m_scale->px(kCanceledFoldedHeight)));
        QPointer<CanceledLineBanner>& banner = m_banners[n];
        if (!banner) {
            QPointer<LineItemsTable> self = this;
            banner = new CanceledLineBanner(open, [self, n] {
                // The press comes from the banner itself: the table rebuilds after it.
                runAfterFrame(self.data(), [self, n] {
                    if (self)
                        self->toggleCanceledLine(n);
                });
            }, m_viewport);
            banner->setObjectName(QStringLiteral("canceledLineBanner.%1").arg(n));
        }
        banner->setOpen(open);
        const QRect r = row->geometry();
        const int h = banner->sizeHint().height();
        banner->setGeometry(r.x() + m_scale->px(m_columns.descLeft), r.y(),
                            std::max(0, m_scale->px(m_columns.descWidth - 8)), h);
        banner->show();
        // Banner and row are siblings in the viewport, where a widget created later lies on top.
        // Without this a row built after the banner would cover it.
        banner->raise();
        const double fee = m_inputs.canceledLines.value(n).restockingFee.value_or(0);
        QPointer<QWidget>& note = m_feeNotes[n];
        // The note needs an opened line and a fee above zero; a missing fee was read as 0 and
        // shows none.
        if (open && fee > 0) {
            if (!note) {
                note = new CanceledLineRestockingFeeNote(fee, m_inputs.canceledLines.value(n).cancelDate, m_viewport);
                note->setObjectName(QStringLiteral("canceledLineFeeNote.%1").arg(n));
            }
            const QSize size = note->sizeHint();
            // Aligned with the row's lower edge. QRect::bottom() is one less than top plus height,
            // hence the + 1: a row at 100 with height 80 ends at 180, and a note 20 high starts at
            // 160.
            note->setGeometry(r.x() + m_scale->px(m_columns.qtyLeft + 22), r.bottom() + 1 - size.height(), size.width(),
                              size.height());
            note->show();
            note->raise();
        } else if (note) {
            // The map entry is a QPointer and becomes null by itself, so opening the line again
            // creates a new note.
            delete note.data();
        }
    }
    // Removes the banners of lines that are no longer canceled or whose row is not built now. The
    // banner is deleted later, since its own press may still be running.
    for (auto it = m_banners.begin(); it != m_banners.end();) {
        if (!shown.contains(it->first)) {
            if (it->second)
                it->second->deleteLater();
            if (auto note = m_feeNotes.find(it->first); note != m_feeNotes.end()) {
                delete note->second.data();
                m_feeNotes.erase(note);
            }
            it = m_banners.erase(it);
        } else {
            ++it;
        }
    }
}

void LineItemsTable::relayout()
{
    // Converts the width to layout units: 1090 px at factor 1.25 is 872, less 16 makes 856. Until
    // the table has a usable width, 708 is taken instead.
    const double available = width() / std::max(0.01, m_scale->factor()) - 16;
    const CreatePoColumns next =
        CreatePoColumns::forWidth(available > 0 ? available : 708, UiScale::viewportWidthOf(this));
    if (!(next == m_columns)) {
        m_columns = next;
        ++m_generation;
        if (m_searchLine && m_searchColumns &&
            (m_searchColumns->descLeft != next.descLeft || m_searchColumns->descWidth != next.descWidth)) {
            // The overlay follows the description column: rebuilt on it after the frame.
            const int n = *m_searchLine;
            QPointer<LineItemsTable> self = this;
            runAfterFrame(this, [self, n] {
                // By the end of the frame the search may have closed or moved to another line;
                // then there is nothing to rebuild.
                if (!self || self->m_searchLine != n || !self->m_searchOverlay)
                    return;
                // Read before the close, which clears m_searchOverlay. The close itself is needed
                // because openProductSearch() ignores a line that is already open.
                const QString text = self->m_searchOverlay->queryController()->text();
                self->closeProductSearch();
                self->openProductSearch(n, text, true);
            });
        }
    }
    // The order matters: the tiles take their inputs from the new columns, the offsets read the
    // tiles' heights, the scroll extent is computed from the offsets, and layoutRows() places
    // everything by these results.
    m_viewport->setGeometry(viewportRect());
    syncDisputeTiles();
    rebuildRowOffsets();
    PoScrollController* controller = scrollController();
    controller->setMaxExtent(std::max(0.0, contentHeight() - m_viewport->height()));
    layoutRows();
    update();
}

// Finds the built row that is the widget or contains it. A null widget, as when nothing has the
// focus, gives -1.
int LineItemsTable::rowIndexContaining(const QWidget* widget) const
{
    for (const auto& [index, row] : m_built) {
        if (widget && (row == widget || row->isAncestorOf(widget)))
            return index;
    }
    return -1;
}

void LineItemsTable::layoutRows()
{
    const int rows = rowCount();
    const double offset = scrollController()->offset();
    const double pitch = m_scale->pxF(kCreatePoRowHeight + kRowGap);
    const double viewH = m_viewport->height();
    const double padding = m_scale->pxF(kListPadding);
    // With a pitch of 60, padding 10, offset 310 and a view of 240, this gives rows 5 to 9,
    // widened by kRowMargin on both sides so that a short scroll meets rows already built.
    int first = int(std::floor((offset - padding) / pitch)) - kRowMargin;
    int last = int(std::ceil((offset + viewH - padding) / pitch)) + kRowMargin;
    if (!m_rowOffsets.empty()) {
        // Rows of different heights: the rows whose span meets the view.
        const double f = std::max(0.01, m_scale->factor());
        const double from = (offset - padding) / f;
        const double to = (offset + viewH - padding) / f;
        // upper_bound finds the first row starting below the view's top edge, and the one before
        // it is the row on that edge. With offsets 0, 60, 150 and a top at 70 that is index 1. The
        // end mark is left out of the search, as it is no row.
        first = int(std::upper_bound(m_rowOffsets.begin(), m_rowOffsets.end() - 1, from) - m_rowOffsets.begin()) - 1 -
                kRowMargin;
        last = int(std::lower_bound(m_rowOffsets.begin(), m_rowOffsets.end() - 1, to) - m_rowOffsets.begin()) + kRowMargin;
    }
    // With no rows this gives first 0 and last -1, so the placing loop does not run.
    first = std::clamp(first, 0, std::max(0, rows - 1));
    last = std::clamp(last, -1, rows - 1);
    // A viewport without height still gets a few rows near the offset, so there is something to
    // bind before the first real layout.
    if (viewH <= 0)
        last = std::min(last, first + kRowMargin);
    // The focused row and the row the search overlay follows stay built.
    int pinned = rowIndexContaining(QApplication::focusWidget());
    if (pinned < 0 && m_searchLine)
        pinned = rowIndexOfLine(*m_searchLine);

    // Release rows out of range (the focused one stays built).
    for (auto it = m_built.begin(); it != m_built.end();) {
        // A line that has become a dispute gives up its row widget too, since its tile takes the
        // place.
        if ((it->first < first || it->first > last || it->first >= rows || isDisputeRow(it->first)) &&
            it->first != pinned) {
            // Hidden and kept for reuse instead of deleted. Its generation is forgotten, so the
            // next index that takes the widget binds it to its own line.
            it->second->hide();
            m_free.push_back(it->second);
            m_boundGeneration.remove(it->second);
            it = m_built.erase(it);
        } else {
            ++it;
        }
    }
    QSet<int> tilesShown;
    // Puts one index on screen: a dispute line through its tile, any other line through the row it
    // already has, else a free one, else a new one.
    auto place = [&](int index) {
        if (isDisputeRow(index)) {
            const int n = m_inputs.lines[size_t(index)].lineNumber;
            if (DisputeLineTile* tile = disputeTile(n)) {
                tile->setGeometry(m_scale->px(kListPadding), int(std::lround(rowTop(index) - offset)),
                                  m_scale->px(m_columns.totalWidth()), m_scale->px(rowHeightUnits(index)));
                tile->show();
                tilesShown.insert(n);
            }
            return;
        }
        CreatePoLineRow* row = nullptr;
        if (auto it = m_built.find(index); it != m_built.end()) {
            row = it->second;
        } else if (!m_free.empty()) {
            row = m_free.back();
            m_free.pop_back();
            m_built[index] = row;
        } else {
            row = new CreatePoLineRow(m_viewport);
            m_built[index] = row;
        }
        // While the generation is unchanged a scroll only moves the row, which leaves its fields
        // and their contents alone.
        if (m_boundGeneration.value(row) != m_generation) {
            CreatePoLineRowInputs in = rowInputsFor(index);
            // For the line that held the focus when the draft changed, the reset is repeated at
            // later bindings until the user types or leaves the field.
            const bool reset = m_draftResetLine == in.line.lineNumber;
            row->setInputs(std::move(in), reset);
            m_boundGeneration.insert(row, m_generation);
        }
        const int x = m_scale->px(kListPadding);
        const int y = int(std::lround(rowTop(index) - offset));
        row->setGeometry(x, y, m_scale->px(m_columns.totalWidth()), m_scale->px(rowHeightUnits(index)));
        if (!row->isVisible())
            row->show();
    };
    for (int i = first; i <= last; ++i)
        place(i);
    // The pinned row still follows its true position. Outside the view the viewport clips it, yet
    // it keeps the focus or carries the search overlay.
    if (pinned >= 0 && pinned < rows && (pinned < first || pinned > last))
        place(pinned);
    for (const auto& [n, tile] : m_tiles) {
        // A tile holding the focus (its counter editor) stays shown, as a focused row does.
        if (tile && !tilesShown.contains(n) && !tile->isAncestorOf(QApplication::focusWidget()))
            tile->hide();
    }
    // The second condition covers the pass after the last canceled line has gone, when the
    // leftover banners have to be removed.
    if (!m_inputs.canceledLines.isEmpty() || !m_banners.empty())
        syncCanceledDecorations();
}

// Binds the built rows whatever their generation, then stamps them as current so the next
// layoutRows() does not bind them again.
void LineItemsTable::rebindBuiltRows(bool resetTexts)
{
    for (const auto& [index, row] : m_built) {
        row->setInputs(rowInputsFor(index), resetTexts);
        m_boundGeneration.insert(row, m_generation);
    }
}

CreatePoLineRow* LineItemsTable::builtRow(int rowIndex) const
{
    const auto it = m_built.find(rowIndex);
    return it == m_built.end() ? nullptr : it->second;
}

// Adds a batch of empty rows and asks for another check, so a tall view is filled over several
// frames. The chain ends once the content is higher than the view.
void LineItemsTable::grow()
{
    m_mountedEmptyRows += kGrowStep;
    ++m_generation;
    relayout();
    emit rowCountChanged(rowCount());
    scheduleViewportCheck();
}

void LineItemsTable::scheduleViewportCheck()
{
    // The flag keeps one check pending at most, however many resizes and updates arrive within the
    // frame.
    if (m_fillScheduled || !m_inputs.growToFillViewport || !m_inputs.editable)
        return;
    m_fillScheduled = true;
    QPointer<LineItemsTable> self = this;
    runAfterFrame(this, [self] {
        if (!self)
            return;
        self->m_fillScheduled = false;
        // Tested again because the inputs may have changed during the frame. A hidden table is
        // left alone, as showEvent() schedules a new check.
        if (!self->m_inputs.growToFillViewport || !self->m_inputs.editable || !self->isVisible() ||
            self->m_viewport->height() <= 0)
            return;
        if (self->scrollController()->maxExtent() <= 0)
            self->grow();
    });
}

void LineItemsTable::onScrolled()
{
    layoutRows();
    PoScrollController* c = scrollController();
    // Adds rows as the view nears the end of the list, so the reader meets more empty rows before
    // the bottom. Nothing is added until the controller has its dimensions.
    if (m_inputs.growToFillViewport && c->hasDimensions() &&
        c->maxExtent() - c->offset() <= m_scale->pxF(kGrowThreshold))
        grow();
}

void LineItemsTable::ensureRowVisible(int rowIndex)
{
    PoScrollController* c = scrollController();
    const double top = rowTop(rowIndex);
    const double bottom = top + m_scale->pxF(rowHeightUnits(rowIndex));
    const double viewH = m_viewport->height();
    // Scrolls as little as possible, and not at all for a row in full view. A row from 500 to 560
    // in a view of 300 at offset 100, with padding 10, moves the offset to 560 - 300 + 10 = 270.
    if (top < c->offset())
        c->jumpTo(top - m_scale->pxF(kListPadding));
    else if (bottom > c->offset() + viewH)
        c->jumpTo(bottom - viewH + m_scale->pxF(kListPadding));
    // Called directly, because a row that is already in view causes no scroll and so no
    // offsetChanged, while callers read builtRow() right after this.
    layoutRows();
    if (!builtRow(rowIndex)) {
        // Far outside the view (the viewport has no height yet): build it anyway.
        const int saved = rowIndex;
        Q_UNUSED(saved);
    }
}

bool LineItemsTable::focusStop(int rowIndex, PoRowStop stop)
{
    // Dispute rows are refused because they have a tile and no row widget to take the stop.
    if (rowIndex < 0 || rowIndex >= rowCount() || isDisputeRow(rowIndex))
        return false;
    // The row may be far outside the view and without a widget, so it is brought in before its
    // stop is looked up.
    ensureRowVisible(rowIndex);
    CreatePoLineRow* row = builtRow(rowIndex);
    if (!row)
        return false;
    QWidget* target = row->stopWidget(stop);
    // A stop can lack a widget or refuse Tab focus; the caller then gets false and the focus stays
    // where it was.
    if (!target || !(target->focusPolicy() & Qt::TabFocus))
        return false;
    target->setFocus(Qt::TabFocusReason);
    return true;
}

bool LineItemsTable::focusNeighbourOf(double order, bool forward)
{
    // Built afresh, so the search sees the present rows. best points into this vector, which must
    // not change until focus() has been called.
    std::vector<Stop> stops = poFocusStops(nullptr);
    const Stop* best = nullptr;
    for (const Stop& stop : stops) {
        // Picks the nearest stop on the wanted side: with orders 1, 4 and 6, going from 4 leads
        // forward to 6 and back to 1. Stops marked skipOnForward are passed over going forward but
        // can be reached going back.
        if (forward && (stop.order.skipOnForward || stop.order.order <= order))
            continue;
        if (!forward && stop.order.order >= order)
            continue;
        if (!best || (forward ? stop.order.order < best->order.order : stop.order.order > best->order.order))
            best = &stop;
    }
    if (!best)
        return false;
    best->focus();
    return true;
}

// Lists the stops of all ordinary rows, built or not. Focusing one goes through focusStop(), which
// scrolls its row in, so Tab can reach lines outside the view.
std::vector<PoFocusStopSource::Stop> LineItemsTable::poFocusStops(const QWidget* current) const
{
    std::vector<Stop> stops;
    const int currentRow = rowIndexContaining(current);
    const int rows = rowCount();
    QPointer<LineItemsTable> self = const_cast<LineItemsTable*>(this);
    constexpr PoRowStop kStops[] = {PoRowStop::domesticToggle, PoRowStop::description, PoRowStop::productTag,
                                    PoRowStop::quantity, PoRowStop::quantityUnit, PoRowStop::pricingUnit};
    for (int i = 0; i < rows; ++i) {
        // A dispute tile's own fields follow the widget order inside it.
        if (isDisputeRow(i))
            continue;
        const CreatePoLineRowInputs in = rowInputsFor(i);
        // Only the row holding the current widget needs its widgets compared. With a null current
        // widget no row qualifies and no stop is marked.
        CreatePoLineRow* row = i == currentRow ? builtRow(i) : nullptr;
        // The part-number field lies inside the description cell: an exact match wins.
        bool exact = false;
        // With the focus in the part-number field, both that field and the description cell around
        // it would match. A direct hit found here switches off the match by ancestor below.
        if (row) {
            for (PoRowStop stop : kStops)
                exact = exact || (CreatePoLineRow::stopTakesPart(in, stop) && row->stopWidget(stop) == current);
        }
        for (PoRowStop stop : kStops) {
            if (!CreatePoLineRow::stopTakesPart(in, stop))
                continue;
            Stop s;
            // The order comes from the line number, as in the overlay's Tab handling, so both
            // place a stop alike even where numbers and row indexes differ.
            s.order = poRowOrder(in.line.lineNumber - 1, stop);
            s.focus = [self, i, stop] {
                if (self)
                    self->focusStop(i, stop);
            };
            if (row) {
                const QWidget* w = row->stopWidget(stop);
                s.isCurrent = w && (w == current || (!exact && w->isAncestorOf(current)));
            }
            stops.push_back(std::move(s));
        }
    }
    return stops;
}

// ---- Events and painting ------------------------------------------------------------------------------------------

void LineItemsTable::resizeEvent(QResizeEvent*)
{
    relayout();
    // A taller view may now reach past the last row, which calls for more empty ones.
    scheduleViewportCheck();
}

void LineItemsTable::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120, positive when turned away from the user, so the sign is reversed: -120
    // scrolls 100 units down the list.
    const double delta = -event->angleDelta().y() / 120.0 * m_scale->pxF(100);
    // Inside a shell the movement is handed over whole, so the table does not scroll a second time
    // by itself.
    if (m_shell)
        m_shell->wheelFromBody(delta);
    else if (userScrollable())
        scrollController()->scrollBy(delta);
    // Accepted in either case, so the event does not travel on and scroll a parent widget too.
    event->accept();
}

void LineItemsTable::paintEvent(QPaintEvent*)
{
    using namespace lines_table_detail;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const QColor background(0x17, 0x18, 0x1C);
    p.fillRect(box, background);
    // The frame fades from grey at the top to the background at 26 % of the height.
    QLinearGradient frame(box.topLeft(), box.bottomLeft());
    frame.setColorAt(0, QColor(0x5A, 0x5D, 0x66));
    frame.setColorAt(0.26, background);
    frame.setColorAt(1, background);
    p.setPen(QPen(QBrush(frame), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel pen on whole pixels; on the bare edge it would
    // straddle two and be cut off on the outside.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), m_scale->pxF(12), m_scale->pxF(12));

    // Column header row, its columns inset by 8.
    const CreatePoColumns& c = m_columns;
    p.setFont(m_scale->font(headerStyle()));
    p.setPen(headerStyle().color);
    const double left = m_scale->pxF(8);
    const double top = m_scale->pxF(kTopGap);
    const double h = m_scale->pxF(kHeaderHeight) + 4;
    // Uses the same column values that are given to the rows, so the headings stay above their
    // columns at any width and scale.
    auto cell = [&](double x, double w) { return QRectF(left + m_scale->pxF(x), top, m_scale->pxF(w), h); };
    p.drawText(cell(c.lnLeft, c.lnWidth), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("LN"));
    p.drawText(cell(c.descLeft, c.descWidth), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("DESCRIPTION"));
    p.drawText(cell(c.qtyLeft, c.qtyWidth), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("QTY"));
    p.drawText(cell(c.priceLeft, c.priceWidth), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("$/UNIT"));
    // Shortened by the right inset, so the right-aligned heading ends that far before the column's
    // edge.
    p.drawText(cell(c.extLeft, c.extWidth - c.extRightInset), Qt::AlignRight | Qt::AlignTop,
               QStringLiteral("EXT ($)"));
}

} // namespace ferrolyn

namespace ferrolyn {

// Starts from copies of the table's present inputs and callbacks and replaces the dispute parts,
// as both setters take the whole set and would otherwise wipe the rest.
void showPreviewDisputesIn(LineItemsTable& table, const OrderPreviewInputs& preview)
{
    LineItemsTableInputs inputs = table.inputs();
    inputs.lineDisputes = preview.lineDisputes;
    inputs.focusedDisputeLine = preview.focusedDisputeLine;
    inputs.disputeSelectableDates = preview.disputeSelectableDates;
    inputs.disputeActionsDisabled = preview.disputeActionsDisabled;
    inputs.disputesLocked = preview.disputesLocked;
    inputs.disputeLockMessage = preview.disputeLockMessage;
    inputs.collapseCancelLineTrail = preview.collapseCancelLineTrail;
    LineItemsTableCallbacks callbacks = table.callbacks();
    callbacks.onDisputeAccept = preview.onDisputeAccept;
    callbacks.onDisputeCancelLine = preview.onDisputeCancelLine;
    callbacks.onDisputeRevert = preview.onDisputeRevert;
    callbacks.onDisputeAcceptFee = preview.onDisputeAcceptFee;
    callbacks.onDisputeCounterFee = preview.onDisputeCounterFee;
    callbacks.onDisputeRescindFee = preview.onDisputeRescindFee;
    callbacks.onDisputeCounter = preview.onDisputeCounter;
    // The callbacks go first, so the tiles that setInputs() creates are bound to the preview's
    // handlers from the start. setInputs() also scrolls to the focused dispute if that line has
    // changed.
    table.setCallbacks(std::move(callbacks));
    table.setInputs(std::move(inputs));
}

} // namespace ferrolyn
