/*
 * Shows a searchable grid of purchase orders with their buyer payments and lets an admin record a
 * further payment on one of them. The screen fetches rows through its copy of the service and puts
 * a button in the first column; pressing it opens a form for that row. The form keeps the typed
 * amount and the close mark in an entry object, and refresh() redraws the error, balance and
 * buttons from that object. Saving asks for confirmation, submits, and ends the form only on
 * success; the screen then reloads and shows the server's message. Dialogs and requests are
 * awaited, so the code checks guarded pointers before it touches a widget again.
 */
#include "ui/desktop/admin/payments/buyer_payments_screen.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/order_actions/admin_order_action_screens.h"
#include "ui/desktop/admin/payments/admin_payments_screens.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QCheckBox>
#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace buyer_payments_screen_detail {

// Column 0 has no title and no text; AdminGridRowWidgets fills it with the row's button.
constexpr int kButtonColumn = 0;
const QColor kAlert(0xFF, 0x6B, 0x6B);

// The position in this list is the column number that cellOf() switches on, so a column added,
// removed or moved here needs the same change there, and kButtonColumn must still point at the
// untitled one.
std::vector<AdminGridColumnDef> columns()
{
    return {
        {QString(), 1, 140.0, 140},
        {QStringLiteral("PO#"), 8, std::nullopt, 130},
        {QStringLiteral("Total Amt"), 10, std::nullopt, 130},
        {QStringLiteral("Amt Received from Buyer"), 10, std::nullopt, 180},
        {QStringLiteral("Balance Amt"), 10, std::nullopt, 130},
        {QStringLiteral("Buyer Company"), 12, std::nullopt, 170},
        {QStringLiteral("Buyer Name"), 10, std::nullopt, 150},
        {QStringLiteral("Seller Company"), 12, std::nullopt, 170},
        {QStringLiteral("Seller Name"), 10, std::nullopt, 150},
        {QStringLiteral("Comment"), 15, std::nullopt, 200},
        {QStringLiteral("Status"), 8, std::nullopt, 130},
    };
}

// Gives the text of one cell. Column 0 and numbers past 10 take the default branch and stay empty.
// For example, column 4 is the balance, the fifth entry of columns().
AdminGridCell cellOf(const BuyerPaymentRow& row, int column)
{
    switch (column) {
    case 1:
        return {row.poNumber};
    case 2:
        return {buyerPaymentMoney(row.totalAmount)};
    case 3:
        return {buyerPaymentMoney(row.amountReceived)};
    case 4:
        return {buyerPaymentMoney(row.balanceAmount)};
    case 5:
        return {row.buyerCompany};
    case 6:
        return {row.buyerName};
    case 7:
        return {row.sellerCompany};
    case 8:
        return {row.sellerName};
    case 9:
        return {row.comment, std::nullopt};
    case 10:
        // Only the shown text falls back to "Unknown"; the colour is still looked up with the raw,
        // possibly empty status.
        return {row.status.isEmpty() ? QStringLiteral("Unknown") : row.status, buyerPaymentStatusColor(row.status)};
    default:
        return {};
    }
}

// Makes a fixed-height label that looks like an input but can only be selected and copied. The
// dash for empty text is applied just once, here; a later setText(), as refresh() does on the
// balance, shows its text as given.
QLabel* readOnlyBox(const QString& text, QWidget* parent)
{
    const AppTokens& t = AppTokens::dark();
    auto* label = new QLabel(text.isEmpty() ? QStringLiteral("\u2014") : text, parent);
    label->setFixedHeight(40);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border:1px solid %3;border-radius:8px;padding:0 12px;font-size:14px;}")
                             .arg(t.textPrimary.name(), t.panel.name(), t.border.name()));
    return label;
}

} // namespace buyer_payments_screen_detail

// The entry is built from the member m_row, not from the parameter, which has already been moved
// from. The constructor ends with refresh(), so the first display follows the same rules as later
// changes.
AddBuyerPaymentForm::AddBuyerPaymentForm(BuyerPaymentsService service, BuyerPaymentRow row, QWidget* parent)
    : QWidget(parent), m_service(std::move(service)), m_row(std::move(row)), m_entry(m_row)
{
    namespace d = buyer_payments_screen_detail;
    const AppTokens& t = AppTokens::dark();
    setObjectName(QStringLiteral("addBuyerPaymentForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    m_error = new AdminTextLabel(QString(), adminBodyStyle(), this);
    m_error->setObjectName(QStringLiteral("buyerPaymentError"));
    m_error->setWordWrap(true);
    m_error->setStyleColor(d::kAlert);
    m_error->setStyleSheet(QStringLiteral("QLabel{border:1px solid %1;background:rgba(255,107,107,31);border-radius:8px;padding:10px 12px;}")
                               .arg(d::kAlert.name()));
    m_error->hide();
    layout->addWidget(m_error);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->addWidget(adminLabelledField(QStringLiteral("PO#"), d::readOnlyBox(m_row.poNumber, this), this), 0, 0);
    grid->addWidget(adminLabelledField(QStringLiteral("Total Amt (read-only)"), d::readOnlyBox(buyerPaymentMoney(m_row.totalAmount), this), this), 0, 1);
    grid->addWidget(adminLabelledField(QStringLiteral("Buyer Company (read-only)"), d::readOnlyBox(m_row.buyerCompany, this), this), 1, 0);
    grid->addWidget(adminLabelledField(QStringLiteral("Buyer Name (read-only)"), d::readOnlyBox(m_row.buyerName, this), this), 1, 1);
    grid->addWidget(adminLabelledField(QStringLiteral("Seller Company (read-only)"), d::readOnlyBox(m_row.sellerCompany, this), this), 2, 0);
    grid->addWidget(adminLabelledField(QStringLiteral("Seller Name (read-only)"), d::readOnlyBox(m_row.sellerName, this), this), 2, 1);
    m_amount = new TextController(this);
    FormInputOptions amountOptions;
    amountOptions.hint = QStringLiteral("e.g. 25000");
    amountOptions.keyboardType = KeyboardKind::Decimal;
    // A new amount makes the last server failure out of date, so it is dropped before refresh();
    // otherwise it would go on hiding the entry's own problem text.
    amountOptions.onChanged = [this](const QString& text) {
        m_entry.setAmountText(text);
        m_failure.clear();
        refresh();
    };
    m_amountField = new FormInputField(m_amount, new FocusHandle(this), amountOptions, this);
    m_amountField->setObjectName(QStringLiteral("buyerPaymentAmount"));
    grid->addWidget(adminLabelledField(QStringLiteral("Amt Received from Buyer (this entry)"), m_amountField, this), 3, 0);
    m_balance = d::readOnlyBox(buyerPaymentMoney(m_entry.balancePreview()), this);
    m_balance->setObjectName(QStringLiteral("buyerPaymentBalance"));
    grid->addWidget(adminLabelledField(QStringLiteral("Balance Amt (computed)"), m_balance, this), 3, 1);
    layout->addLayout(grid);

    // A click anywhere on the row toggles the box.
    m_closeRow = new QWidget(this);
    m_closeRow->setObjectName(QStringLiteral("buyerPaymentCloseRow"));
    m_closeRow->setCursor(Qt::PointingHandCursor);
    m_closeRow->installEventFilter(this);
    auto* closeLine = new QHBoxLayout(m_closeRow);
    closeLine->setContentsMargins(0, 4, 0, 4);
    m_close = new QCheckBox(QStringLiteral("Check the box to close the PO#"), m_closeRow);
    m_close->setObjectName(QStringLiteral("buyerPaymentClose"));
    // The fixed size keeps the box as wide as its text. The rest of the line belongs to
    // m_closeRow, where eventFilter() picks up the click.
    m_close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_close->setStyleSheet(QStringLiteral("QCheckBox{color:%1;font-size:14px;}").arg(d::kAlert.name()));
    // Uses clicked, which Qt emits for a user's click and for click(), but not for setChecked().
    // So refresh() can write the state back without running this handler again.
    connect(m_close, &QCheckBox::clicked, this, [this](bool on) {
        m_entry.setClose(on);
        refresh();
    });
    closeLine->addWidget(m_close);
    closeLine->addStretch(1);
    layout->addWidget(m_closeRow);

    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("buyerPaymentComment"));
    m_comment->setPlaceholderText(QStringLiteral("Optional notes (reference ID, bank details, partial payment remark, etc.)"));
    const int line = m_comment->fontMetrics().lineSpacing();
    // Room for four text lines plus 18 pixels for padding and frame: a line spacing of 17 gives 4
    // * 17 + 18 = 86.
    m_comment->setFixedHeight(line * 4 + 18);
    m_comment->setStyleSheet(QStringLiteral("QPlainTextEdit{color:%1;background:%2;border:1px solid %3;border-radius:8px;padding:4px 8px;}")
                                 .arg(t.textPrimary.name(), t.panel.name(), t.border.name()));
    layout->addWidget(adminLabelledField(QStringLiteral("Comment"), m_comment, this));

    m_buttons = new AdminFormDialogButtons(QStringLiteral("Save"), [this] { save(); }, [this] { emit finished(false); }, this);
    layout->addWidget(m_buttons);
    refresh();
}

// Turns a left-button release on the row into a click of the box, so both ways run the same
// clicked handler. The event counts as handled then; a disabled box, as on a cancelled order, lets
// it pass on unchanged.
bool AddBuyerPaymentForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_closeRow && event->type() == QEvent::MouseButtonRelease && m_close->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_close->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString AddBuyerPaymentForm::errorText() const
{
    // isHidden() is false once the label has been told to show, even while the form itself is not
    // on screen yet. The text is therefore reported before the dialog appears, when isVisible()
    // alone would still be false.
    return m_error->isVisible() || !m_error->isHidden() ? m_error->text() : QString();
}

// Brings the widgets in line with m_entry, m_failure and m_saving; call it after changing any of
// them. A server failure takes precedence over the entry's own problem.
void AddBuyerPaymentForm::refresh()
{
    const QString problem = m_failure.isEmpty() ? m_entry.problem() : m_failure;
    m_error->setText(problem);
    // True only when the visibility has to change. A hidden label with a new problem compares true
    // with false and is shown; a hidden label without a problem compares true with true and
    // nothing happens. The resize event is posted, not sent, so the dialog handles it after the
    // current call has returned.
    if (m_error->isHidden() != problem.isEmpty()) {
        m_error->setVisible(!problem.isEmpty());
        // The dialog fits its height to the form again.
        if (auto* dialog = qobject_cast<AdminFormDialog*>(window()))
            QCoreApplication::postEvent(dialog, new QResizeEvent(dialog->size(), dialog->size()));
    }
    m_balance->setText(buyerPaymentMoney(m_entry.balancePreview()));
    // Writing the state back is not user input, so the box stays silent for the rest of this
    // function.
    const QSignalBlocker block(m_close);
    // The entry decides: if it holds something other than what the click showed, the box goes back
    // to the entry's value.
    m_close->setChecked(m_entry.close());
    m_close->setEnabled(!m_row.cancelled);
    m_amountField->setEnabledInput(!m_row.cancelled);
    // The buttons are also set busy when the entry cannot be submitted; only the caption tells
    // that state from a running save.
    m_buttons->setBusy(m_saving || !m_entry.canSubmit(), m_saving ? QStringLiteral("Saving...") : QStringLiteral("Save"));
}

// Runs confirmation and submission as one task. m_saving is set before the question is asked, so a
// second press during the dialog or the request returns at once.
void AddBuyerPaymentForm::save()
{
    if (m_saving || !m_entry.canSubmit())
        return;
    m_saving = true;
    refresh();
    // The task can outlive the form, so it works on copies and reaches the form only through the
    // guarded pointer. The same entry copy feeds the question and the request, so the amount
    // confirmed is the amount sent.
    QPointer<AddBuyerPaymentForm> self(this);
    const BuyerPaymentsService service = m_service;
    const BuyerPaymentEntry entry = m_entry;
    const QString po = m_row.poNumber;
    const QString comment = m_comment->toPlainText();
    launch(QStringLiteral("[ADMIN] buyer payment"), [self, service, entry, po, comment]() -> QCoro::Task<void> {
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const std::optional<bool> yes =
            co_await showAdminDialog<bool>(self, std::move(answers), entry.confirmation(), QStringLiteral("Confirm Payment"));
        if (!self)
            co_return;
        // Covers both "No" and a dialog closed without an answer, which yields an empty optional.
        // The form becomes editable again with its input kept.
        if (yes != true) {
            self->m_saving = false;
            self->refresh();
            co_return;
        }
        // A negative amount is sent as zero: -50 becomes 0, while 25000 stays 25000.
        const double amount = std::max(0.0, entry.enteredAmount());
        const BuyerPaymentResult result = co_await service.submit(amount, entry.close(), comment, po);
        if (!self)
            co_return;
        self->m_saving = false;
        if (const auto* ok = std::get_if<BuyerPaymentSuccess>(&result)) {
            // Must be set before finished(true), because addPayment() reads the message once the
            // dialog has ended.
            self->m_recorded = ok->message;
            emit self->finished(true);
            co_return;
        }
        // The form stays open with its input. The message remains until the amount is edited, and
        // it does not block another save, since canSubmit() is asked of the entry alone.
        self->m_failure = std::get<BuyerPaymentFailure>(result).message;
        self->refresh();
    });
}

BuyerPaymentsScreen::BuyerPaymentsScreen(BuyerPaymentsService service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service))
{
    namespace d = buyer_payments_screen_detail;
    setObjectName(QStringLiteral("buyerPaymentsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Buyer Payments"), this));
    AdminGridOptions options;
    // The search waits for one second without typing.
    options.searchDebounceMs = 1000;
    options.searchHint = QStringLiteral("Search in table (PO#, names, company, comment, amounts\u2026)");
    options.errorText = QStringLiteral("Could not load payments.");
    m_grid = new AdminDataGrid(d::columns(), options, this);
    layout->addWidget(m_grid, 1);
    QPointer<BuyerPaymentsScreen> guard(this);
    // The fetch function holds its own copy of the service and so does not depend on the screen;
    // the loaded callback does, and checks its guard first.
    m_rows = std::make_unique<AdminServerGrid<BuyerPaymentRow>>(
        m_grid, AdminGridQuery{}, [service = m_service](AdminGridQuery q) { return service.getPayments(std::move(q)); },
        &d::cellOf, [guard] {
            if (guard)
                emit guard->loaded();
        });
    QPointer<BuyerPaymentsScreen> self(this);
    // Builds the button for one row of the current page, or nothing when the row number lies past
    // its end, as with an empty page.
    m_buttons = new AdminGridRowWidgets(m_grid, d::kButtonColumn, [self](int r) -> QWidget* {
        if (!self || r >= int(self->page().items.size()))
            return nullptr;
        const BuyerPaymentRow& row = self->page().items[std::size_t(r)];
        std::function<void()> tap;
        // On a cancelled order the handler stays empty, and the button carries the reason instead.
        if (!row.cancelled)
            tap = [self, r] {
                // Keeps the row number rather than the reference, which a reload may leave
                // dangling; addPayment() looks the row up again.
                if (self)
                    self->addPayment(r);
            };
        auto* button = new AdminRowActionButton(QStringLiteral("Add Payment"), tap,
                                                row.cancelled ? QStringLiteral("This order is cancelled.") : QString());
        button->setObjectName(QStringLiteral("addBuyerPayment_%1").arg(r));
        button->setCursor(row.cancelled ? Qt::ArrowCursor : Qt::PointingHandCursor);
        return new AdminRowActionSlot(132, button);
    });
    reload();
}

BuyerPaymentsScreen::~BuyerPaymentsScreen()
{
    // Row widgets go first, then the row source, both while m_grid still exists: as a child widget
    // it is deleted only later, in the QWidget destructor.
    releaseAdminGridRowWidgets(m_grid, this);
    m_rows.reset();
}

void BuyerPaymentsScreen::reload()
{
    m_rows->reload();
}

void BuyerPaymentsScreen::addPayment(int index)
{
    // Repeats the range and cancelled checks because the page may have changed since the button
    // was made. On a page of 10 rows, index 10 is refused.
    if (index < 0 || index >= int(page().items.size()) || page().items[std::size_t(index)].cancelled)
        return;
    QPointer<BuyerPaymentsScreen> self(this);
    auto* form = new AddBuyerPaymentForm(m_service, page().items[std::size_t(index)]);
    // Tells after the dialog whether the form still exists; the raw pointer serves only to hand
    // the form over.
    QPointer<AddBuyerPaymentForm> held(form);
    launch(QStringLiteral("[ADMIN] add buyer payment"), [self, form, held]() -> QCoro::Task<void> {
        const bool recorded = co_await showAdminForm(self, QStringLiteral("Add Buyer Payment"), 640, form, true);
        const std::optional<QString> message = held ? held->recorded() : std::nullopt;
        // Ends quietly when the form was cancelled, when it is gone and its message with it, or
        // when the screen was closed meanwhile.
        if (!self || !recorded || !message)
            co_return;
        // Started before the message is shown, so the grid can refresh while the dialog is still
        // open.
        self->reload();
        std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
        co_await showAdminDialog<bool>(self, std::move(ok), *message);
    });
}

// The service is built when the route is opened, from the client the container holds at that time.
void registerBuyerPaymentsScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-pay-buyer-payments"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               BuyerPaymentsService service(context.container->read(adminServiceProvider).client());
                               return adminShellPage(match, context, new BuyerPaymentsScreen(std::move(service)));
                           });
}

} // namespace ferrolyn
