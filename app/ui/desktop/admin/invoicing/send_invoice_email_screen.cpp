/*
 * Lists placed orders in a paged admin grid and lets an admin email an invoice, open the split
 * workspace, or edit and add order lines from each row. A query change calls reload(), which
 * fetches a page, fills the grid and then lays the row buttons over the last column. Emailing and
 * line editing run as coroutines that hold an entry in the shared action guard, keyed by action
 * and PO number, until their dialog or request ends. A shared target state decides whether the
 * list or the split workspace is on show. Coroutines started from the view check a guarded pointer
 * to it after waiting, because the view can be destroyed meanwhile.
 */
#include "ui/desktop/admin/invoicing/send_invoice_email_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "core/utils/number_text.h"
#include "features/admin/frame/admin_service.h"
#include "features/admin/invoicing/split_invoice_providers.h"
#include "features/admin/invoicing/split_invoice_service.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/invoicing/edit_lines_dialog.h"
#include "ui/desktop/admin/invoicing/split_invoice_screen.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace ferrolyn {

namespace send_invoice_email_screen_detail {

// Zero-based position of the untitled last entry in invoiceOrderColumns(). Adding or removing a
// column before it means changing this number too, or the buttons land on a data column.
constexpr int kActionsColumn = 11;

// Goes through whole cents, so text giving 123450 cents is formatted from 1234.5 with two
// decimals. Text that yields no amount counts as 0 cents and shows as a zero amount, not as a
// blank cell.
QString moneyCell(const QString& text)
{
    const auto cents = invoiceAmountCents(text);
    return formatGrouped(double(cents.value_or(0)) / 100.0, 2);
}

QWidget* addressRow(const QString& label, const QString& text, QWidget* parent, double f)
{
    const AppTokens& t = AppTokens::dark();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label + QLatin1Char(':'), row);
    name->setFixedWidth(scaledPx(44, f));
    name->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    // A blank or whitespace-only address shows as "NA", so the reader can tell an empty recipient
    // from a row that failed to draw. The tooltip repeats the same trimmed text.
    const QString shown = text.trimmed().isEmpty() ? QStringLiteral("NA") : text.trimmed();
    auto* value = new QLabel(shown, row);
    // The label becomes part of the object name, for example invoiceAddressCc, so renaming a label
    // also changes the name the field can be looked up by.
    value->setObjectName(QStringLiteral("invoiceAddress") + label);
    value->setWordWrap(true);
    value->setToolTip(shown);
    value->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:%3px;padding:%4px;")
                             .arg(t.textPrimary.name(), t.inputFill.name())
                             .arg(scaledPx(8, f))
                             .arg(scaledPx(6, f)));
    layout->addWidget(name);
    layout->addWidget(value, 1);
    return row;
}

} // namespace send_invoice_email_screen_detail

// The order here must match the case numbers in invoiceOrderCell() and kActionsColumn, since the
// three are linked by position only.
std::vector<AdminGridColumnDef> invoiceOrderColumns()
{
    return {
        {QStringLiteral("PO Number"), 2, std::nullopt, 110},
        {QStringLiteral("Buyer Internal PO"), 3, std::nullopt, 140},
        {QStringLiteral("Items Count"), 1, std::nullopt, 90},
        {QStringLiteral("Buyer Email"), 3, std::nullopt, 180},
        {QStringLiteral("Claimed By"), 2, std::nullopt, 130},
        {QStringLiteral("Buyer PO Price"), 2, std::nullopt, 115},
        {QStringLiteral("Restocking Fee"), 2, std::nullopt, 115},
        {QStringLiteral("Sales Tax"), 2, std::nullopt, 100},
        {QStringLiteral("Total Weight"), 2, std::nullopt, 110},
        {QStringLiteral("Seller PO Price"), 2, std::nullopt, 115},
        {QStringLiteral("Last Invoice Sent"), 2, std::nullopt, 145},
        {QString(), 1, 390.0, 390},
    };
}

// Column 11 falls to the default and yields empty text, because showRows() places the buttons
// there.
QString invoiceOrderCell(const InvoiceOrderRow& row, int column)
{
    namespace d = send_invoice_email_screen_detail;
    switch (column) {
    case 0: return row.buyerPoNumber;
    case 1: return row.buyerInternalPo;
    case 2: return QString::number(row.itemsCount);
    case 3: return row.buyerEmail;
    case 4: return row.claimedBy;
    case 5: return d::moneyCell(row.buyerPoPrice);
    case 6: return d::moneyCell(row.restockingFee);
    case 7: return d::moneyCell(row.salesTax);
    // The weight shares the money formatting, so it too is shown with two decimals, and unreadable
    // text becomes zero.
    case 8: return d::moneyCell(row.totalWeight);
    case 9: return d::moneyCell(row.sellerPoPrice);
    case 10: return row.lastInvoiceSent.isEmpty() ? QStringLiteral("—") : row.lastInvoiceSent;
    default: return {};
    }
}

// Builds and opens the card, then returns at once without waiting for the answer. The caller waits
// for the dialog to finish, reads answer() (1 for Yes, 0 for No) and deletes the card. A kind that
// is neither Invoice nor SplitInvoice gets the "Email Invoice Complete" title.
AdminDialogCard* openInvoiceEmailConfirm(QWidget* context, InvoiceEmailKind kind, const QString& to,
                                         const InvoiceEmailRecipients& recipients)
{
    namespace d = send_invoice_email_screen_detail;
    const QString title = kind == InvoiceEmailKind::Invoice        ? QStringLiteral("Send Invoice Email")
                          : kind == InvoiceEmailKind::SplitInvoice ? QStringLiteral("Email Split Invoice")
                                                                   : QStringLiteral("Email Invoice Complete");
    auto* card = new AdminDialogCard(context, 460, title);
    card->setObjectName(QStringLiteral("invoiceEmailConfirm"));
    // Without a context widget there is no UI scale to ask for, so sizes stay unscaled.
    const double f = context ? UiScale::of(context) : 1;
    const AppTokens& t = AppTokens::dark();
    QWidget* body = card->card();
    auto* intro = new QLabel(QStringLiteral("Email will be sent -"), body);
    intro->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    card->body()->addWidget(intro);
    card->body()->addWidget(d::addressRow(QStringLiteral("To"), to, body, f));
    card->body()->addWidget(d::addressRow(QStringLiteral("Cc"), recipients.ccEmail, body, f));
    card->body()->addWidget(d::addressRow(QStringLiteral("Bcc"), recipients.bccEmail, body, f));
    // Only this kind replaces the original invoice, so the warning is left out for the other two.
    if (kind == InvoiceEmailKind::InvoiceComplete) {
        auto* note = new QLabel(QStringLiteral("This overwrites the original invoice with the lines still on the left and "
                                               "emails it. No split invoice is created."),
                                body);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;").arg(t.textMuted.name()).arg(scaledPx(11, f)));
        card->body()->addWidget(note);
    }
    auto* question = new QLabel(QStringLiteral("Do you want to continue? (you can use Generate Email feature to send "
                                               "invoice to desired recipients)"),
                                body);
    question->setWordWrap(true);
    question->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    card->body()->addWidget(question);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    // The button callbacks hold a guarded pointer, so a press that arrives after the card is gone
    // does nothing.
    QPointer<AdminDialogCard> guard(card);
    buttons->addWidget(new AdminDialogButton(QStringLiteral("No"), false, [guard] {
        if (guard)
            guard->answerWith(0);
    }, body));
    buttons->addWidget(new AdminDialogButton(QStringLiteral("Yes"), true, [guard] {
        if (guard)
            guard->answerWith(1);
    }, body));
    card->body()->addLayout(buttons);
    card->open();
    return card;
}

// Gives true only for an explicit Yes. The recipients are fetched first, so the dialog appears
// after that request has ended, whether it succeeded or not.
QCoro::Task<bool> confirmInvoiceEmail(QWidget* context, SplitInvoiceService& service, InvoiceEmailKind kind,
                                      QString to)
{
    // Read for every dialog, so a change of the reference data shows at once.
    InvoiceEmailRecipients recipients;
    try {
        if (kind == InvoiceEmailKind::Invoice) {
            recipients = co_await service.getInvoiceEmailRecipients();
        } else {
            // One request returns the recipients for both split kinds, and the kind picks which
            // half is shown.
            const SplitInvoiceRecipients both = co_await service.getSplitInvoiceRecipients();
            recipients = kind == InvoiceEmailKind::SplitInvoice ? both.split : both.complete;
        }
    } catch (...) {
        // A failed lookup does not stop the dialog: Cc and Bcc are empty and show as "NA", and the
        // admin can still answer.
        recipients = {};
    }
    QPointer<QWidget> alive(context);
    if (!alive)
        co_return false;
    QPointer<AdminDialogCard> card = openInvoiceEmailConfirm(context, kind, to, recipients);
    co_await qCoro(card.data(), &QDialog::finished);
    // Closing the card in a way that leaves any answer other than 1 counts as No, as does a card
    // that no longer exists.
    const bool yes = card && card->answer() == 1;
    if (card)
        card->deleteLater();
    co_return yes;
}

InvoiceOrdersView::InvoiceOrdersView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_service(container.read(splitInvoiceServiceProvider)),
      m_guard(container.read(invoicingActionGuardProvider)), m_target(container.read(splitInvoiceTargetProvider))
{
    setObjectName(QStringLiteral("sendInvoiceEmailScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_listPage = new QWidget(m_stack);
    auto* layout = new QVBoxLayout(m_listPage);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(new AdminPageTitle(QStringLiteral("Send Invoice Email"), m_listPage));
    titleRow->addStretch(1);
    m_busy = new CircularSpinner(18, 2, AppTokens::dark().accent, m_listPage);
    m_busy->setObjectName(QStringLiteral("invoiceEmailBusy"));
    m_busy->hide();
    titleRow->addWidget(m_busy);
    layout->addLayout(titleRow);
    AdminGridOptions options;
    options.searchDebounceMs = 1000;
    options.errorText = QStringLiteral("Could not load orders.");
    m_grid = new AdminDataGrid(invoiceOrderColumns(), options, m_listPage);
    layout->addWidget(m_grid, 1);
    m_stack->addWidget(m_listPage);

    // Set before the signal is connected, so this cannot start a load of its own; the reload() at
    // the end of the constructor does the first fetch.
    m_grid->setQuery(kAdminGridStartQuery);
    connect(m_grid, &AdminDataGrid::queryChanged, this, [this](const AdminGridQuery& query) {
        m_grid->setQuery(query);
        reload();
    });
    m_targetWatch = m_target.listen([this](const auto&, const auto&) { showTarget(); });
    // The listener handles later changes; this direct call shows a target that was already set
    // when the view was built.
    showTarget();
    reload();
}

InvoiceOrdersView::~InvoiceOrdersView() = default;

// Brings the stack in line with the shared target: no target shows the list, a target shows its
// split workspace. It can be called repeatedly, as it compares the current state with what is
// already on show.
void InvoiceOrdersView::showTarget()
{
    const auto& target = m_target.state();
    if (!target) {
        if (m_split) {
            // QStackedWidget::removeWidget() only takes the page out of the stack and does not
            // delete it, hence the separate deleteLater(). Deferred deletion lets a call that came
            // from inside the split view return before the view is destroyed.
            m_stack->removeWidget(m_split);
            m_split->deleteLater();
            m_split = nullptr;
        }
        m_stack->setCurrentWidget(m_listPage);
        return;
    }
    // The PO number alone identifies the workspace. A target for the same PO keeps the existing
    // view and whatever was entered in it, even if other fields of the row differ.
    if (m_split && m_split->row().buyerPoNumber == target->buyerPoNumber)
        return;
    if (m_split) {
        m_stack->removeWidget(m_split);
        m_split->deleteLater();
    }
    m_split = new SplitInvoiceView(m_container, *target, m_stack);
    // A save in the workspace refreshes the list behind it, so the rows are current when the admin
    // returns.
    connect(m_split, &SplitInvoiceView::saved, this, [this] { reload(); });
    m_stack->addWidget(m_split);
    m_stack->setCurrentWidget(m_split);
}

void InvoiceOrdersView::reload()
{
    // Each load takes a new number, and only the latest may touch the grid. If load 4 is still
    // running when a new query starts load 5, a late answer to 4 finds 5 in m_generation and is
    // dropped, whichever finishes first.
    const int generation = ++m_generation;
    m_grid->showLoading();
    QPointer<InvoiceOrdersView> self(this);
    // The service pointer and the query are copied before the wait, so the coroutine need not go
    // through the view to make its request.
    SplitInvoiceService* service = &m_service;
    const AdminGridQuery query = m_grid->query();
    launch(QStringLiteral("[ADMIN] invoice orders"), [self, service, generation, query]() -> QCoro::Task<void> {
        std::optional<AdminGridPage<InvoiceOrderRow>> page;
        try {
            page = co_await service->getOrders(query);
        } catch (...) {
            page.reset();
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (!page) {
            // The rows of the previous page are dropped along with the failure message, so m_rows
            // never describes rows the grid no longer shows.
            self->m_rows.clear();
            self->m_grid->showFailed();
            co_return;
        }
        self->m_rows = page->items;
        // The cell reader keeps its own copy of the rows, so it stays consistent with this page
        // even after a later load replaces m_rows.
        self->m_grid->showPage(int(self->m_rows.size()), page->total, page->totalPages, page->page,
                               [rows = self->m_rows](int row, int column) {
                                   return AdminGridCell{invoiceOrderCell(rows[std::size_t(row)], column)};
                               });
        // Must come after showPage(), because the buttons attach to indexes of the table's model
        // and are limited by its row count.
        self->showRows();
        emit self->rowsShown();
    });
}

// Puts a button widget on every shown row. Index widgets belong to the view and to particular
// model indexes, so this has to run again after each new page.
void InvoiceOrdersView::showRows()
{
    namespace d = send_invoice_email_screen_detail;
    QTableView* table = m_grid->table();
    if (!table->model())
        return;
    for (int i = 0; i < int(m_rows.size()) && i < table->model()->rowCount(); ++i) {
        // A copy, because the button callbacks keep the row and can fire long after this loop and
        // after m_rows has changed.
        const InvoiceOrderRow row = m_rows[std::size_t(i)];
        auto* actions = new QWidget();
        actions->setObjectName(QStringLiteral("invoiceRowActions"));
        auto* layout = new QHBoxLayout(actions);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        QPointer<InvoiceOrdersView> self(this);
        AdminRowActionButton* split = nullptr;
        // A cancelled order gets no Split, Edit Line or Add Line button, but can still have its
        // invoice emailed.
        if (!row.isOrderCancelled) {
            split = new AdminRowActionButton(QStringLiteral("Split"), [self, row] {
                if (self)
                    self->m_target.open(row);
            }, QStringLiteral("Open the split workspace for this invoice"));
        }
        // The slot is added even when the button is null, so the remaining buttons line up from
        // row to row. The slot sizes 70, 100, 95 and 90 plus three gaps of 8 make 379, which fits
        // the 390 given to the action column; a wider slot needs a wider column.
        layout->addWidget(new AdminRowActionSlot(70, split, actions));
        auto* send = new AdminRowActionButton(QStringLiteral("Send Email"), [self, row] {
            if (self)
                launchDetached(QStringLiteral("[ADMIN] invoice email"), self->sendInvoiceEmail(row));
        }, QStringLiteral("Send the invoice email to the buyer"));
        layout->addWidget(new AdminRowActionSlot(100, send, actions));
        AdminRowActionButton* edit = nullptr;
        AdminRowActionButton* add = nullptr;
        if (row.showAddEditButton && !row.isOrderCancelled) {
            edit = new AdminRowActionButton(QStringLiteral("Edit Line"), [self, row] {
                if (self)
                    launchDetached(QStringLiteral("[EditLines] open"), self->editLines(row, true));
            }, QStringLiteral("Edit this order's lines"));
            add = new AdminRowActionButton(QStringLiteral("Add Line"), [self, row] {
                if (self)
                    launchDetached(QStringLiteral("[EditLines] open"), self->editLines(row, false));
            }, QStringLiteral("Add new lines to this order"));
        }
        layout->addWidget(new AdminRowActionSlot(95, edit, actions));
        layout->addWidget(new AdminRowActionSlot(90, add, actions));
        // The view takes ownership of the widget, which is why it is created without a parent.
        table->setIndexWidget(table->model()->index(i, d::kActionsColumn), actions);
    }
}

// Takes the row by value, since a coroutine's reference parameter could dangle once it suspends.
// After a successful tryStart(), each way out must call finish() with the same action and PO,
// otherwise that order could not be emailed again.
QCoro::Task<void> InvoiceOrdersView::sendInvoiceEmail(InvoiceOrderRow row)
{
    static const QString kAction = QStringLiteral("invoice-email");
    // One send per order at a time; a second press while one runs does nothing.
    if (!m_guard.tryStart(kAction, row.buyerPoNumber))
        co_return;
    QPointer<InvoiceOrdersView> self(this);
    // Guard and service are held as plain pointers so that the guard entry can be released even
    // when the view was destroyed during a wait.
    InvoicingActionGuard* guard = &m_guard;
    SplitInvoiceService* service = &m_service;
    const QString po = row.buyerPoNumber;
    bool confirmed = false;
    try {
        confirmed = co_await confirmInvoiceEmail(this, *service, InvoiceEmailKind::Invoice, row.sendInvoiceTo);
    } catch (...) {
        confirmed = false;
    }
    if (!confirmed || !self) {
        guard->finish(kAction, po);
        co_return;
    }
    // Sends for different orders can overlap, so the spinner follows a count. With two running,
    // the first to finish lowers it from 2 to 1 and the spinner stays until the second brings it
    // to 0.
    ++m_sending;
    m_busy->show();
    AdminActionResult result;
    try {
        const QString message = co_await service->sendInvoiceEmail(po);
        result = {true, QStringLiteral("Invoice Email Sent"), message};
    } catch (const InvoicingApiError& e) {
        // An API error carries its own message for the admin; any other exception gets a general
        // text that names the PO.
        result = {false, QStringLiteral("Could Not Send"), e.message()};
    } catch (...) {
        result = {false, QStringLiteral("Could Not Send"),
                  QStringLiteral("Could not send the invoice email for ") + po + QStringLiteral(". ") +
                      adminFailureMessage(std::current_exception())};
    }
    // Released before the check on the view, so the entry is cleared whether or not the view still
    // exists.
    guard->finish(kAction, po);
    if (!self)
        co_return;
    if (--m_sending == 0)
        m_busy->hide();
    // Only a successful send reloads the list; the message below is shown either way.
    if (result.ok)
        reload();
    co_await showAdminMessage(this, result);
}

QCoro::Task<void> InvoiceOrdersView::editLines(InvoiceOrderRow row, bool isEdit)
{
    // Editing and adding use separate action names, so each holds its own guard entry for the
    // order.
    const QString action = isEdit ? QStringLiteral("edit-lines") : QStringLiteral("add-lines");
    if (!m_guard.tryStart(action, row.buyerPoNumber))
        co_return;
    QPointer<InvoiceOrdersView> self(this);
    InvoicingActionGuard* guard = &m_guard;
    const QString po = row.buyerPoNumber;
    std::optional<SendInvoiceEmailResult> result;
    try {
        result = co_await showEditLinesDialog(this, m_container, row.order, isEdit);
    } catch (...) {
        // An exception from the dialog is treated like closing it without saving: no reload and no
        // message.
        result.reset();
    }
    guard->finish(action, po);
    if (!self || !result)
        co_return;
    // Reloads after a failed save too, so the list shows what the service now holds instead of
    // what was there before the attempt.
    reload();
    const bool ok = std::holds_alternative<SendInvoiceEmailMessage>(*result);
    const QString message = ok ? std::get<SendInvoiceEmailMessage>(*result).message : std::get<SendInvoiceEmailFailure>(*result).message;
    const AdminActionResult outcome{ok, ok ? QStringLiteral("Order Updated") : QStringLiteral("Could Not Save"), message};
    co_await showAdminMessage(this, outcome);
}

// The container is dereferenced when the route is built, so the screen context must supply one.
// The view is created without a parent and handed to the shell page that wraps it.
void registerSendInvoiceEmailScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-send-invoice-email"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ProviderContainer& container = *context.container;
                               auto* body = new InvoiceOrdersView(container);
                               return adminShellPage(match, context, body);
                           });
}

} // namespace ferrolyn
