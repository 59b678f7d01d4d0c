/*
 * Shows the selected order, or an empty or status page in its place, on one stack of widgets.
 * Changes of the selection or of the loaded detail lead to rebuild(), which picks the page and
 * hands the detail to showDetail(); that turns it into pane inputs and updates the pane or
 * replaces it. m_shown is the detail on screen, and requestRebuild() runs it through again when
 * only the panel's own state, such as the attention index, has changed. start() has to run before
 * rebuild(), which reads the watched providers. Work put off to the event loop checks that the
 * panel still exists.
 */
#include "ui/desktop/order_management/main_panel/order_main_panel.h"

#include "core/async/async.h"
#include "core/loading/submit_guard.h"
#include "features/order_management/models/dispute_line_info.h"
#include "features/order_management/order_submit_guard.h"
#include "ui/desktop/order_detail/order_action_gate.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/order_management/order_management_formatters.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/order_management/providers/seller_dispute_staging.h"
#include "ui/desktop/order_management/main_panel/order_document_download.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ferrolyn {

namespace order_main_panel_detail {

QString optionalText(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// The focused field of a pane about to be replaced.
struct FocusCarry {
    QString name;
    // Stays -1 when the focused widget is not a line edit, and then no caret is restored.
    int cursor = -1;
};

// Gives none unless the focus is inside the pane, on a widget whose object name is unique there:
// the name is all that links the old field to its counterpart in a new pane.
std::optional<FocusCarry> focusInside(QWidget* pane)
{
    QWidget* fw = QApplication::focusWidget();
    if (!pane || !fw || !pane->isAncestorOf(fw) || fw->objectName().isEmpty())
        return std::nullopt;
    // Only a field the new pane can name again.
    if (pane->findChildren<QWidget*>(fw->objectName()).size() != 1)
        return std::nullopt;
    FocusCarry carry{fw->objectName(), -1};
    if (auto* line = qobject_cast<QLineEdit*>(fw))
        carry.cursor = line->cursorPosition();
    return carry;
}

// Does nothing unless exactly one visible widget bears the name and can take the focus, so an
// ambiguous match never moves it.
void restoreFocus(QWidget* pane, const FocusCarry& carry)
{
    // Parts replaced in place stay hidden until they go.
    QList<QWidget*> named = pane->findChildren<QWidget*>(carry.name);
    named.removeIf([pane](const QWidget* w) { return !w->isVisibleTo(pane); });
    if (named.size() != 1)
        return;
    QWidget* target = named.front();
    if (!target->isEnabled() || target->focusPolicy() == Qt::NoFocus || !target->isVisibleTo(pane))
        return;
    target->setFocus(Qt::OtherFocusReason);
    // The new text may be shorter: a caret at 8 in a text now 5 long goes to 5.
    if (auto* line = qobject_cast<QLineEdit*>(target); line && carry.cursor >= 0)
        line->setCursorPosition(std::min<int>(carry.cursor, int(line->text().size())));
}

} // namespace order_main_panel_detail

namespace omp = order_main_panel_detail;

// Depends on its arguments alone and reads no panel state. The seller gets preview lines with
// disputes and cancellations, the buyer gets the order lines with editing, search, the domestic
// toggle and quantity suggestions turned off.
OrderDetailPaneInputs orderMainPanelInputs(const OrderManagementSelectedOrderDetail& d, bool isSeller,
                                           const QSet<QString>& fourDecimalUnits,
                                           std::function<void(const QString&)> onDownload)
{
    OrderDetailPaneInputs in;
    in.isSeller = isSeller;
    in.freightTerm = omp::optionalText(d.freightTerm);

    in.poName = d.buyerInternalPo;
    if (d.deliveryDate)
        in.deliveryDate = d.deliveryDate->date();
    in.deliveryAddress = d.address;
    in.counterpartyName = d.counterpartyName;
    in.counterpartyCompanyName = d.counterpartyCompanyName;
    in.poCreateDate = d.createdDate;
    in.deliverByDisputeOpen = d.deliverByDispute.has_value();
    in.deliverToDisputeOpen = d.deliverToDispute.has_value();
    if (isSeller) {
        in.sellerPoNumber = d.sellerPoNumber;
        in.totalWeight = d.totalWeight;
        in.totalWeightChanged = d.weightChangedByDispute;
    }

    in.isCanceled = d.isCanceled;
    in.isClosed = d.isClosed;
    in.cancelDate = d.cancelDate;
    in.restockingFee = d.restockingFee;

    // Blocks the confirmation even when its link is ready, also for an order that is not canceled
    // but has no active line left. The invoice depends on its link alone.
    const bool inactive = d.isCanceled || d.allLinesInactive;
    in.readOnlyMenu.isSeller = isSeller;
    in.readOnlyMenu.onDownload = std::move(onDownload);
    in.readOnlyMenu.confirmationReady = omp::hasText(d.orderPdfUrl);
    in.readOnlyMenu.confirmationBlocked = inactive;
    in.readOnlyMenu.invoiceReady = omp::hasText(d.invoiceUrl);

    if (isSeller) {
        in.previewLines.lines = d.lines;
        in.previewLines.lineDisputes = d.lineDisputes;
        for (auto it = d.canceledLines.cbegin(); it != d.canceledLines.cend(); ++it)
            in.previewLines.canceledLines.insert(it.key(),
                                                 CanceledLineRecord{omp::optionalText(it->cancelDate), it->restockingFee});
        // Answers to the buyer's requests are not offered from this pane.
        in.previewLines.disputeActionsDisabled = true;
    } else {
        in.buyerLines.lines = d.createPoLines;
        in.buyerLines.editable = false;
        in.buyerLines.searchEnabled = false;
        in.buyerLines.domesticToggleEnabled = false;
        in.buyerLines.qtySuggestionsEnabled = false;
        in.buyerLines.fourDecimalUnits = fourDecimalUnits;
        in.buyerLines.draftKey = d.id;
    }
    return in;
}

// Builds the empty and status pages and the action gate but watches nothing yet; that waits for
// start(). The container is kept both as a reference and as m_guarded, which later callbacks test
// before they use it.
OrderMainPanel::OrderMainPanel(ProviderContainer& container, bool isSeller, QWidget* parent)
    : QWidget(parent), m_container(container), m_guarded(&container), m_isSeller(isSeller)
{
    setObjectName(isSeller ? QStringLiteral("sellerOrderMainPanel") : QStringLiteral("buyerOrderMainPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    m_empty = new OrderManagementEmptyState;
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("orderMainPanelStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.6); font-size: 12px;"));
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_status);

    m_gate = new SubmitGuardActionGate(container.read(submitGuardProvider), this);
}

// The closing rebuild() shows whatever state the providers already hold, which no change signal
// would announce. A second call would connect the signals again.
void OrderMainPanel::start()
{
    m_selection = m_container.watch(selectedOrderManagementIdProvider);
    m_detail = m_container.watch(orderManagementSelectedOrderDetailProvider);
    connect(&m_selection.get(), &NotifierBase::changed, this, [this] { rebuild(); });
    connect(&m_detail.get(), &NotifierBase::changed, this, [this] { rebuild(); });
    rebuild();
}

// Several requests within one pass of the event loop end in a single rebuild. It is forced because
// the detail pointer is unchanged, and showDetail() would otherwise return early.
void OrderMainPanel::requestRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QPointer<OrderMainPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the rebuild, so a request made during it can queue another.
        self->m_rebuildQueued = false;
        if (self->m_shown)
            self->showDetail(self->m_shown, true);
    });
}

void OrderMainPanel::showFailure(const QString& text)
{
    QPointer<OrderMainPanel> self(this);
    // The lambda captures nothing and takes its values as parameters: these are copied into the
    // coroutine's frame, while captures would vanish with the lambda object at the end of this
    // statement.
    launchDetached(QStringLiteral("order panel failure"),
                   [](QPointer<OrderMainPanel> p, QString message) -> QCoro::Task<void> {
                       if (p)
                           co_await showOrderManagementError(p.data(), message);
                   }(self, text));
}

// Writes the attention counter, its arrows and the focused item into the inputs. It also stores
// the count, which goToAttentionItem() later uses as its range.
void OrderMainPanel::fillAttention(OrderDetailPaneInputs& in, const OrderAttentionItems& items, AttentionKind kind)
{
    const int count = items.count();
    // The label follows its count: "1 Change Created", "2 Changes Created".
    const bool one = count == 1;
    const QString label = kind == AttentionKind::changesCreated
                              ? (one ? QStringLiteral("Change Created") : QStringLiteral("Changes Created"))
                              : (one ? QStringLiteral("Item Needing Your Attention") : QStringLiteral("Items Needing Your Attention"));
    m_attentionCount = count;
    // Items can disappear between rebuilds: index 2 with a count now of 2 becomes 1, and with a
    // count of 0 it becomes 0.
    if (m_attentionIndex >= count)
        m_attentionIndex = std::max(0, count - 1);
    in.hasAttentionItems = count > 0;
    in.attention.count = count;
    in.attention.label = label;
    in.attention.hasPrevious = m_attentionIndex > 0;
    in.attention.hasNext = m_attentionIndex < count - 1;
    QPointer<OrderMainPanel> self(this);
    in.attention.onPrevious = [self] {
        if (self)
            self->goToAttentionItem(-1);
    };
    in.attention.onNext = [self] {
        if (self)
            self->goToAttentionItem(1);
    };
    if (count == 0)
        return;
    const int lineIndex = m_attentionIndex - items.headerItems;
    if (lineIndex < 0) {
        in.deliveryDateFieldFocused = items.deliverByOpen;
        in.deliveryAddressFieldFocused = !items.deliverByOpen;
    } else if (lineIndex < int(items.lines.size())) {
        in.previewLines.focusedDisputeLine = items.lines[std::size_t(lineIndex)];
        // The tick grows with each step taken, so a step that lands on the same line still carries
        // a new request number.
        in.previewLines.focusRequest = m_attentionTick;
    }
}

// Moves the index and leaves the redraw to requestRebuild(), so the pane is not changed or
// replaced inside its own button's callback. The stored count is the one from the last
// fillAttention().
void OrderMainPanel::goToAttentionItem(int step)
{
    const int count = m_attentionCount;
    if (!m_shown || count == 0)
        return;
    m_attentionIndex = std::clamp(m_attentionIndex + step, 0, count - 1);
    ++m_attentionTick;
    requestRebuild();
}

OrderMainPanel::~OrderMainPanel() = default;

bool OrderMainPanel::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

bool OrderMainPanel::showsStatus() const
{
    return m_stack->currentWidget() == m_status;
}

// Starts the new order at its first attention item. rebuild() calls this before it shows the new
// state, so the inputs built next already see the reset values.
void OrderMainPanel::onOrderChanged()
{
    m_attentionIndex = 0;
    resetPerOrder();
    if (!m_isSeller)
        return;
    // The previous order's staged replies are dropped, never sent.
    QPointer<OrderMainPanel> self(this);
    // Put off until the running change signal has been handled; by then the panel or the container
    // may be gone, hence both checks.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_guarded)
            self->m_guarded->read(sellerDisputeStagingProvider).reset();
    });
}

// Compares the selection first, so state belonging to the previous order is cleared before a page
// is picked. The checks then run in order: no selection, loading, error, no value, and at last the
// detail.
void OrderMainPanel::rebuild()
{
    const std::optional<QString> selected = m_selection->state();
    if (selected != m_lastSelectedId) {
        const bool hadOne = m_lastSelectedId.has_value();
        m_lastSelectedId = selected;
        if (hadOne || selected)
            onOrderChanged();
    }
    const SelectedOrderDetailState& state = m_detail->state();
    const bool isError = selected && state.detail.hasError();
    // Opens the dialog on entering the error state, not on each change signal while it lasts. A
    // retry that passes through loading clears the flag, so a second failure is shown again.
    if (isError && !m_wasError) {
        QPointer<OrderMainPanel> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                launchDetached(QStringLiteral("order detail failure"),
                               [](QPointer<OrderMainPanel> p) -> QCoro::Task<void> {
                                   if (p)
                                       co_await showOrderManagementError(
                                           p.data(), QStringLiteral("Something went wrong. Please try again in sometime"));
                               }(self));
        });
    }
    m_wasError = isError;

    if (!selected) {
        showDetail(nullptr, false);
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    if (state.detail.isLoading()) {
        // Passing null removes the pane and clears m_shown, so a rebuild still in the queue finds
        // nothing to show.
        showDetail(nullptr, false);
        m_status->setText(QStringLiteral("Loading order\u2026"));
        m_stack->setCurrentWidget(m_status);
        return;
    }
    if (state.detail.hasError()) {
        showDetail(nullptr, false);
        m_status->setText(QStringLiteral("Could not load this order.\n") + state.detail.error);
        m_stack->setCurrentWidget(m_status);
        return;
    }
    if (!state.detail.value) {
        showDetail(nullptr, false);
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    showDetail(state.detail.value, false);
}

// Leaves the pane alone, updates it in place or replaces it. With force, the same detail is run
// through again to pick up changed panel state; a null detail just drops the pane, and the caller
// sets the page.
void OrderMainPanel::showDetail(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail, bool force)
{
    // The same detail (a refetch only raised its flag) keeps the pane as it is.
    if (!force && detail && detail == m_shown && m_pane) {
        m_stack->setCurrentWidget(m_pane);
        return;
    }
    // Runs while m_shown still holds the previous detail, as the assignment comes further down.
    if (detail && detail != m_shown)
        detailArrived(detail);
    // A new value of the order on screen (a live update, or the order read
    // again) updates the pane in place while it stays read-only with the same
    // kind of lines, else builds it anew; either way the field being typed in
    // keeps the focus and its caret.
    const bool sameOrder = detail && m_shown && detail->id == m_shown->id;
    // Must be read before dropPane(), since taking the pane off the stack can move the focus.
    const std::optional<omp::FocusCarry> carry = sameOrder ? omp::focusInside(m_pane) : std::nullopt;
    const QPointer<QWidget> focused = QApplication::focusWidget();
    m_shown = detail;
    // A pane that cannot take the detail goes first: the focus leaving it may
    // commit a field (an edit's address), which the new pane's inputs then hold.
    auto dropPane = [this] {
        if (!m_pane)
            return;
        // removeWidget() takes the pane off the stack without deleting it. deleteLater() then
        // waits for the event loop, as the call may have come from the pane itself.
        m_stack->removeWidget(m_pane);
        m_pane->deleteLater();
        m_pane = nullptr;
    };
    if (!detail || !sameOrder || !m_pane || m_pane->inputs().isEditMode)
        dropPane();
    if (!detail)
        return;
    QPointer<OrderMainPanel> self(this);
    // Holds the shared detail, so a download uses the order this pane was filled from even if the
    // selection has since moved on.
    auto onDownload = [self, c = m_guarded, detail](const QString& kind) {
        if (!self || !c)
            return;
        launchDetached(QStringLiteral("order document download"),
                       downloadOrderDocument(c, QPointer<QObject>(self.data()), kind, *detail));
    };
    const QSet<QString> units = m_container.read(fourDecimalUnitsProvider).state();
    OrderDetailPaneInputs inputs = orderMainPanelInputs(*detail, m_isSeller, units, std::move(onDownload));
    // Has to come before canUpdateInPlace(), which judges the finished inputs.
    decorate(inputs, detail);
    if (m_pane && m_pane->canUpdateInPlace(inputs)) {
        m_pane->updateInPlace(std::move(inputs));
    } else {
        // Does nothing if the pane was already dropped above; otherwise the old pane goes because
        // it cannot take these inputs.
        dropPane();
        m_pane = new OrderManagementOrderDetail(std::move(inputs), m_container.read(schedulerProvider), &m_container);
        m_pane->setObjectName(QStringLiteral("orderMainPanelDetail"));
        m_stack->addWidget(m_pane);
    }
    m_stack->setCurrentWidget(m_pane);
    // If the same widget still has the focus after an update in place, it is left alone and its
    // caret does not jump.
    if (carry && (!focused || QApplication::focusWidget() != focused))
        omp::restoreFocus(m_pane, *carry);
}

// Month and day are not padded, the year has two digits: 7 March 2025 gives 3/7/25, and 2005 ends
// in 05.
QString orderPanelShortDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

std::optional<QString> orderPanelCounterDate(const std::optional<Json>& counter)
{
    // Each test guards the next, so the string is read only from an object that has the field as
    // text. A date that fails to parse gives none as well.
    if (!counter || !counter->is_object() || !counter->contains("delivery_date") || !(*counter)["delivery_date"].is_string())
        return std::nullopt;
    const std::optional<QDateTime> date = parseOmDisputeDate(fromStd((*counter)["delivery_date"].get<std::string>()));
    if (!date)
        return std::nullopt;
    return orderPanelShortDate(date->date());
}

QString orderPanelCardKey(const QString& poNumber, const QString& what)
{
    // The prefix is part of the key, so a card's guard differs from one made for the same order
    // with the bare name.
    return OrderSubmitGuard::keyFor(poNumber, QStringLiteral("card.") + what);
}

// Collects what waits for this side's answer. An open delivery date dispute counts for both sides,
// an open address dispute only for the buyer; lines found in the answered set are left out.
OrderAttentionItems orderAttentionItems(const OrderManagementSelectedOrderDetail& d, bool isSeller,
                                        const QSet<int>& answered)
{
    OrderAttentionItems items;
    auto open = [](const std::optional<OrderHeaderDispute>& dispute) {
        // A dispute whose latest entry is this side's own waits for the other side, so it does not
        // count.
        return dispute && dispute->isActionable() && dispute->latestAuthor() != QStringLiteral("Me");
    };
    if (open(d.deliverByDispute)) {
        ++items.headerItems;
        items.deliverByOpen = true;
    }
    if (!isSeller && open(d.deliverToDispute))
        ++items.headerItems;
    // The other side's requests wait for this side.
    const QString mine = isSeller ? QStringLiteral("SELLER") : QStringLiteral("BUYER");
    for (auto it = d.lineDisputes.cbegin(); it != d.lineDisputes.cend(); ++it) {
        // The author is compared in upper case, so "Seller" matches SELLER. A missing author
        // becomes empty text, matches neither side and leaves the line in the list.
        if (it->createdBy.value_or(QString()).toUpper() == mine || it->counterStatus == QStringLiteral("RESOLVED") ||
            answered.contains(it.key()))
            continue;
        items.lines.push_back(it.key());
    }
    return items;
}

} // namespace ferrolyn
