/*
 * Runs the two BNPL credit pages, one for applications and one for limit increases, on a common
 * base that owns the grid, the query, the spinner and the loading. A query change goes from the
 * grid to the base, then to the view's reload, through loadPage into the view's m_page, and back
 * out through showRows. Row buttons open popups or questions, and a confirmed action ends in
 * finishAction, which reloads on success and shows the outcome. Generation counters drop answers
 * that a newer request has overtaken, and a busy count lets overlapping work share one spinner.
 * Coroutines check a QPointer after waiting, before they touch the view.
 */
#include "ui/desktop/admin/payments/bnpl_screens.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_format.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/order_actions/admin_order_action_screens.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace bnpl_screens_detail {

// The number becomes plain text first, because the shared money format is applied to that text.
QString money(double value)
{
    return formatAdminMoney(bnplPlainNumber(value));
}

// The row is already in the body when it is returned, so call this after the fields have been
// added. The leading stretch pushes the buttons added later to the right.
QHBoxLayout* dialogButtons(QVBoxLayout* body)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    row->addStretch(1);
    body->addLayout(row);
    return row;
}

// Text cells of both grids, then the status (a widget) and the actions.
std::vector<AdminGridColumnDef> columns(double statusMin, double actionsWidth)
{
    return {
        {QStringLiteral("First Name"), 2, std::nullopt, 110},
        {QStringLiteral("Last Name"), 2, std::nullopt, 110},
        {QStringLiteral("Company Name"), 2, std::nullopt, 160},
        {QStringLiteral("Company Entity/Location"), 2, std::nullopt, 160},
        {QStringLiteral("Requested Credit Limit"), 1, std::nullopt, 130},
        {QStringLiteral("Approved Limit"), 1, std::nullopt, 120},
        {QStringLiteral("Available Credit"), 1, std::nullopt, 120},
        {QStringLiteral("Status"), 1, std::nullopt, statusMin},
        {QString(), 1, actionsWidth, actionsWidth},
    };
}

// Both follow the seven text columns, 0 to 6, of columns(). The cell callbacks return nothing for
// these two positions because widgets fill them.
constexpr int kStatusColumn = 7;
constexpr int kActionsColumn = 8;

AdminGridOptions gridOptions(const QString& errorText)
{
    AdminGridOptions options;
    options.searchDebounceMs = 1000;
    options.errorText = errorText;
    return options;
}

// Fixed slots, right-aligned, 8 apart; an empty slot keeps its width.
QWidget* actionRow(const std::vector<std::pair<double, AdminRowActionButton*>>& buttons)
{
    auto* cell = new QWidget();
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    // A null button is passed on as it is, so the slot still takes its width and the buttons of
    // different rows stay in line.
    for (const auto& [width, button] : buttons)
        row->addWidget(new AdminRowActionSlot(width, button, cell));
    return cell;
}

// In the grid's own font and padding, so it lines up with the painted cells.
QLabel* statusCell(AdminDataGrid* grid, const QString& text, const QString& tooltip, bool muted)
{
    auto* label = new QLabel(text);
    label->setFont(grid->table()->font());
    // The scale is read once, while the label is being made.
    label->setContentsMargins(scaledPx(4, UiScale::of(grid)), 0, 0, 0);
    label->setObjectName(QStringLiteral("bnplStatusCell"));
    label->setToolTip(tooltip);
    label->setStyleSheet(QStringLiteral("color:%1;").arg((muted ? AppTokens::dark().textMuted : AppTokens::dark().textPrimary).name()));
    return label;
}

// The result and title are taken by value because a coroutine keeps its own copies of such
// parameters while it waits; references could dangle once the caller returns.
QCoro::Task<void> showOutcome(QWidget* context, BnplActionResult result, QString doneTitle)
{
    AdminActionResult shown{result.ok, result.ok ? doneTitle : QStringLiteral("Action Failed"), result.message};
    co_await showAdminMessage(context, std::move(shown));
}

// Opens `popup` and waits until it closes.
QCoro::Task<void> untilClosed(QPointer<QDialog> popup)
{
    // open() returns at once instead of blocking. The wait starts before control goes back to the
    // event loop, so a user cannot close the popup unnoticed in between.
    popup->open();
    co_await qCoro(popup.data(), &QDialog::finished);
}

QString clientNameOf(ProviderContainer& container)
{
    return container.read(clientConfigProvider).state().name;
}

} // namespace bnpl_screens_detail

// ---- popups ----

EditBnplStatusPopup::EditBnplStatusPopup(QWidget* context, const BnplApproveRow& row, Submit onSubmit)
    : AdminDialogCard(context, 420, QStringLiteral("Edit BNPL Status")), m_row(row), m_onSubmit(std::move(onSubmit))
{
    namespace d = bnpl_screens_detail;
    setObjectName(QStringLiteral("editBnplStatusPopup"));
    // A status outside the known list leaves the selection empty, so the dropdown starts without a
    // value and Submit has no action until one is picked.
    if (kBnplAccountStatuses.contains(row.bnplStatus))
        m_selected = row.bnplStatus;

    auto* availableText = new TextController(d::money(row.mardexAvailableCreditLimit), this);
    auto* available = new FormInputField(availableText, new FocusHandle(this), FormInputOptions{}, card());
    // This field is for display: it takes no text, no focus and no mouse input.
    available->setEnabledInput(false);
    available->setFocusPolicy(Qt::NoFocus);
    available->setAttribute(Qt::WA_TransparentForMouseEvents);
    body()->addWidget(adminLabelledField(QStringLiteral("Available Limit"), available, card()));

    QStringList shown;
    for (const QString& s : kBnplAccountStatuses)
        shown << titleCaseWords(s);
    AdminDropdownOptions options;
    options.options = shown;
    options.hint = QStringLiteral("Choose Status");
    // The dropdown deals in title-cased text, which pickStatus turns back into the stored status.
    options.onChanged = [this](const QString& picked) { pickStatus(picked); };
    m_status = new AdminDropdownField(options, card());
    m_status->setObjectName(QStringLiteral("bnplStatusField"));
    body()->addWidget(adminLabelledField(QStringLiteral("Status"), m_status, card()));

    // A missing or zero amount counts as none and leaves the field empty, so that the default can
    // fill it later.
    const bool ownAmount = row.maxRestrictedAmount && *row.maxRestrictedAmount > 0;
    m_amount = new TextController(ownAmount ? bnplPlainNumber(*row.maxRestrictedAmount) : QString(), this);
    m_amountFocus = new FocusHandle(this);
    FormInputOptions amountOptions;
    amountOptions.hint = QStringLiteral("Enter restrict amount");
    amountOptions.keyboardType = KeyboardKind::Decimal;
    amountOptions.onChanged = [this](const QString&) { refresh(); };
    m_amountField = new FormInputField(m_amount, m_amountFocus, amountOptions, card());
    m_amountField->setObjectName(QStringLiteral("bnplRestrictAmount"));
    m_amountBox = adminLabelledField(QStringLiteral("Restrict Amount"), m_amountField, card());
    body()->addWidget(m_amountBox);

    auto* buttons = d::dialogButtons(body());
    buttons->addWidget(new AdminDialogButton(QStringLiteral("Cancel"), false, [this] { reject(); }, card()));
    // Built without an action; refresh() supplies one once the input is complete.
    m_submit = new AdminDialogButton(QStringLiteral("Submit"), true, nullptr, card());
    m_submit->setObjectName(QStringLiteral("bnplStatusSubmit"));
    buttons->addWidget(m_submit);
    // Must stay last, because it uses the status field, the amount box, the amount field and the
    // submit button made above.
    refresh();
}

void EditBnplStatusPopup::setDefaultRestrictedAmount(double amount)
{
    // Remembered even when the field has text, so that pickStatus can still use it after the admin
    // empties the field. With a default of 500, an empty field is filled while a typed 250 stays.
    m_default = amount;
    // A text already in the field is never overwritten.
    if (m_amount->text().isEmpty())
        m_amount->setText(bnplPlainNumber(amount));
    refresh();
}

void EditBnplStatusPopup::pickStatus(const QString& shown)
{
    // Finds the stored status whose title-cased form was picked; a text that matches none leaves
    // the selection as it was.
    for (const QString& s : kBnplAccountStatuses)
        if (titleCaseWords(s) == shown)
            m_selected = s;
    // An empty amount is filled from the row first and from the default second: with 300 on the
    // row and a default of 500, the field gets 300. Without either it stays empty and Submit waits
    // for input.
    if (isRestricted() && m_amount->text().isEmpty()) {
        if (m_row.maxRestrictedAmount && *m_row.maxRestrictedAmount > 0)
            m_amount->setText(bnplPlainNumber(*m_row.maxRestrictedAmount));
        else if (m_default)
            m_amount->setText(bnplPlainNumber(*m_default));
    }
    refresh();
}

// Derives the whole popup from the selected status and the amount text, so each change to one of
// them ends with a call to this.
void EditBnplStatusPopup::refresh()
{
    m_status->setValue(m_selected ? std::optional<QString>(titleCaseWords(*m_selected)) : std::nullopt);
    m_amountBox->setVisible(isRestricted());
    const std::optional<double> amount = parseBnplAmount(m_amount->text());
    const bool amountOk = amount && *amount > 0;
    // An empty field is not marked as wrong, it just keeps Submit without an action. A typed 0 or
    // -5 is marked, because the amount must be above zero.
    m_amountField->setHasError(isRestricted() && !m_amount->text().trimmed().isEmpty() && !amountOk);
    // A restricted account needs the amount it is limited to.
    const bool ready = m_selected && (!isRestricted() || amountOk);
    setAdminButtonAction(m_submit, ready, [this] { submit(); });
}

void EditBnplStatusPopup::submit()
{
    if (!m_selected)
        return;
    // Stays empty for a status that is not restricted, so text left in the hidden amount field is
    // not sent along.
    std::optional<double> amount;
    if (isRestricted()) {
        amount = parseBnplAmount(m_amount->text());
        if (!amount || *amount <= 0)
            return;
    }
    // The callback and status are copied before the popup closes, so nothing after accept() reads
    // a member of a popup that is set to delete itself on close.
    auto done = m_onSubmit;
    const QString status = *m_selected;
    accept();
    done(amount, status);
}

EditCreditLimitPopup::EditCreditLimitPopup(QWidget* context, const BnplApproveRow& row, Save onSave)
    : AdminDialogCard(context, 420, QStringLiteral("Edit Credit Limit")), m_onSave(std::move(onSave))
{
    namespace d = bnpl_screens_detail;
    setObjectName(QStringLiteral("editCreditLimitPopup"));
    // The limit itself: starting from the available credit would cut the limit on a plain save.
    m_amount = new TextController(bnplPlainNumber(row.mardexCreditLimit), this);
    m_reason = new TextController(this);
    m_amountFocus = new FocusHandle(this);
    m_reasonFocus = new FocusHandle(this);
    FormInputOptions amountOptions;
    amountOptions.hint = QStringLiteral("Credit Amount");
    amountOptions.keyboardType = KeyboardKind::Decimal;
    amountOptions.onChanged = [this](const QString&) { refresh(); };
    m_amountField = new FormInputField(m_amount, m_amountFocus, amountOptions, card());
    m_amountField->setObjectName(QStringLiteral("bnplCreditAmount"));
    body()->addWidget(adminLabelledField(QStringLiteral("Credit Amount"), m_amountField, card()));
    FormInputOptions reasonOptions;
    reasonOptions.hint = QStringLiteral("Reason");
    reasonOptions.onChanged = [this](const QString&) { refresh(); };
    m_reasonField = new FormInputField(m_reason, m_reasonFocus, reasonOptions, card());
    m_reasonField->setObjectName(QStringLiteral("bnplCreditReason"));
    body()->addWidget(adminLabelledField(QStringLiteral("Reason"), m_reasonField, card()));
    auto* buttons = d::dialogButtons(body());
    buttons->addWidget(new AdminDialogButton(QStringLiteral("Cancel"), false, [this] { reject(); }, card()));
    m_save = new AdminDialogButton(QStringLiteral("Save"), true, nullptr, card());
    m_save->setObjectName(QStringLiteral("bnplCreditSave"));
    buttons->addWidget(m_save);
    // Runs once all the fields and the button exist, since it reads both texts and sets the action
    // of Save.
    refresh();
}

void EditCreditLimitPopup::refresh()
{
    const std::optional<double> amount = parseBnplAmount(m_amount->text());
    // Save needs an amount above zero and a reason with something other than spaces in it. A
    // prefilled amount alone is therefore not enough.
    const bool valid = amount && *amount > 0 && !m_reason->text().trimmed().isEmpty();
    setAdminButtonAction(m_save, valid, [this] { save(); });
}

void EditCreditLimitPopup::save()
{
    const std::optional<double> amount = parseBnplAmount(m_amount->text());
    const QString reason = m_reason->text().trimmed();
    // The same test as in refresh(), made again on the values that are really handed over; the
    // reason goes out trimmed.
    if (!amount || *amount <= 0 || reason.isEmpty())
        return;
    // Locals again, for the same reason as in the status popup: closing comes first, and the
    // callback may then start work and show its own dialog.
    auto done = m_onSave;
    const double value = *amount;
    accept();
    done(value, reason);
}

// Two independent choices shape the popup. The snapshot decides between the value rows and "No
// data found"; `confirm` decides between Yes and No or a single Ok. A missing snapshot with
// `confirm` set thus still offers Yes and No, but without the "Approve?" line.
CreditLimitPopup::CreditLimitPopup(QWidget* context, const QString& clientName,
                                   const std::optional<BnplCreditSnapshot>& snapshot, std::optional<Confirm> confirm)
    : AdminDialogCard(context, 380, std::nullopt)
{
    namespace d = bnpl_screens_detail;
    setObjectName(QStringLiteral("creditLimitPopup"));
    auto* top = new QHBoxLayout();
    top->addStretch(1);
    m_close = new QToolButton(card());
    m_close->setObjectName(QStringLiteral("creditLimitClose"));
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    // Closing by the cross is kept apart from No, although a caller that looks for Yes treats both
    // alike.
    connect(m_close, &QToolButton::clicked, this, [this] { choose(Answer::Dismissed); });
    top->addWidget(m_close);
    body()->addLayout(top);
    if (!snapshot) {
        m_noData = new AdminTextLabel(QStringLiteral("No data found"), adminCaptionStyle(), card());
        m_noData->setAlignment(Qt::AlignCenter);
        body()->addWidget(m_noData);
    } else {
        if (confirm)
            body()->addWidget(new AdminTextLabel(QStringLiteral("Approve?"), adminBodyStyle().withWeight(600), card()));
        const std::vector<std::pair<QString, QString>> rows{
            {clientName + QStringLiteral(" Available Credit Limit"), d::money(snapshot->balanceAvailableCreditLimit)},
            {clientName + QStringLiteral(" Credit Limit"), d::money(snapshot->balanceCreditLimit)},
            {QStringLiteral("Outstanding Amount"), d::money(snapshot->outstandingAmount)},
            {QStringLiteral("Status"), snapshot->status},
        };
        for (const auto& [label, value] : rows) {
            auto* line = new QHBoxLayout();
            line->addWidget(new AdminTextLabel(label, adminCaptionStyle(), card()));
            line->addStretch(1);
            line->addWidget(new AdminTextLabel(value, adminBodyStyle().withWeight(600), card()));
            body()->addLayout(line);
            // Labels and values alternate, so the four rows give eight entries; without a snapshot
            // the list stays empty.
            m_rowTexts << label << value;
        }
    }
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    if (confirm) {
        // Approval is blocked in two places together: this text gives the reason, and Yes below
        // gets no action.
        if (!confirm->canApprove) {
            auto* why = new AdminTextLabel(QStringLiteral("This application has no available credit to approve. "
                                                          "Set its credit amount with \"Edit\" first."),
                                           adminCaptionStyle(), card());
            why->setObjectName(QStringLiteral("creditLimitNoApproval"));
            why->setWordWrap(true);
            body()->addWidget(why);
        }
        auto* yes = new AdminDialogButton(QStringLiteral("Yes"), true, nullptr, card());
        setAdminButtonAction(yes, confirm->canApprove, [this] { choose(Answer::Yes); });
        buttons->addWidget(yes, 1);
        buttons->addWidget(new AdminDialogButton(QStringLiteral("No"), false, [this] { choose(Answer::No); }, card()), 1);
    } else {
        buttons->addStretch(1);
        buttons->addWidget(new AdminDialogButton(QStringLiteral("Ok"), true, [this] { choose(Answer::Ok); }, card()));
    }
    body()->addLayout(buttons);
}

QStringList CreditLimitPopup::rowTexts() const
{
    return m_rowTexts;
}

// Searches by the visible text and gives null when this form of the popup lacks the button, such
// as "Ok" while it asks for approval.
AdminDialogButton* CreditLimitPopup::button(const QString& label) const
{
    for (AdminDialogButton* b : card()->findChildren<AdminDialogButton*>())
        if (b->text() == label)
            return b;
    return nullptr;
}

void CreditLimitPopup::choose(Answer answer)
{
    // Recorded before closing, because askCreditLimit reads it as soon as the popup has finished.
    // No also ends in accept(), so the dialog's own result cannot tell it from Yes.
    m_chosen = answer;
    if (answer == Answer::Dismissed)
        reject();
    else
        accept();
}

namespace bnpl_screens_detail {

// A snapshot that fails to load shows as "No data found".
QCoro::Task<std::optional<BnplCreditSnapshot>> snapshotOrNone(std::shared_ptr<BnplCreditSnapshotService> snapshots, qint64 userId)
{
    std::optional<BnplCreditSnapshot> snapshot;
    // Every exception ends here, so the callers go on to their next step and take their busy count
    // back after a failed lookup too.
    try {
        snapshot = co_await snapshots->getSnapshot(userId);
    } catch (...) {
        snapshot.reset();
    }
    co_return snapshot;
}

// Shows the credit-limit popup and answers how it was closed.
QCoro::Task<CreditLimitPopup::Answer> askCreditLimit(QWidget* context, QString clientName,
                                                     std::optional<BnplCreditSnapshot> snapshot,
                                                     std::optional<CreditLimitPopup::Confirm> confirm)
{
    // This popup is not set to delete itself on close, because the answer is still read from it
    // afterwards. If it went away together with its context, the guarded pointer is null and the
    // answer becomes Dismissed.
    QPointer<CreditLimitPopup> popup = new CreditLimitPopup(context, clientName, snapshot, confirm);
    QPointer<QDialog> dialog = popup.data();
    co_await untilClosed(dialog);
    const CreditLimitPopup::Answer answer = popup ? popup->chosen() : CreditLimitPopup::Answer::Dismissed;
    if (popup)
        popup->deleteLater();
    co_return answer;
}

} // namespace bnpl_screens_detail

// ---- the pages ----

BnplCreditPage::BnplCreditPage(const QString& title, double statusMinWidth, double actionsWidth,
                               const QString& errorText, AdminGridQuery start, QWidget* parent)
    : QWidget(parent), m_query(std::move(start))
{
    namespace d = bnpl_screens_detail;
    // Nothing is loaded here. The derived views call reload() at the end of their own
    // constructors, when their service and cell widgets are in place.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* header = new QHBoxLayout();
    header->addWidget(new AdminPageTitle(title, this));
    header->addStretch(1);
    m_spinner = new CircularSpinner(18, 2, AppTokens::dark().accent, this);
    m_spinner->hide();
    header->addWidget(m_spinner);
    layout->addLayout(header);
    m_grid = new AdminDataGrid(d::columns(statusMinWidth, actionsWidth), d::gridOptions(errorText), this);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &AdminDataGrid::queryChanged, this, [this](const AdminGridQuery& q) {
        // Stored first, because reload() takes the query from m_query. The signal goes out before
        // the load, so a listener has the new query even if the view is replaced while the page is
        // on its way.
        m_query = q;
        emit queryChanged(q);
        reload();
    });
}

BnplCreditPage::~BnplCreditPage()
{
    // The derived view and its m_page are already destroyed at this point, while the grid still
    // lives as a child. Widgets and rows are taken out now because their callbacks read that page.
    releaseAdminGridRowWidgets(m_grid, this);
    m_grid->clearRows();
}

QWidget* BnplCreditPage::actionsOf(int index) const
{
    QTableView* table = m_grid->table();
    // Null for a row outside the grid or one without an action widget.
    return table->indexWidget(table->model()->index(index, bnpl_screens_detail::kActionsColumn));
}

void BnplCreditPage::setBusy(bool busy)
{
    // A count instead of a flag, so overlapping work keeps the spinner on: two starts give 2, the
    // first end gives 1 and it stays visible, the second gives 0 and it hides. Each true needs
    // exactly one false; an extra false would leave -1, and the next start would then reach 0 and
    // show nothing.
    m_busy += busy ? 1 : -1;
    m_spinner->setVisible(m_busy > 0);
}

// Loads one page for either row type. `page` points into the derived view, so it is written only
// after the check that the view still exists.
template <typename Row>
void BnplCreditPage::loadPage(std::function<QCoro::Task<AdminGridPage<Row>>(AdminGridQuery)> fetch, AdminGridPage<Row>* page)
{
    m_grid->setQuery(m_query);
    m_grid->showLoading();
    // Numbers this load. If load 5 starts while load 4 is waiting, the answer to 4 no longer
    // matches and is dropped, whichever arrives first.
    const int generation = ++m_generation;
    QPointer<BnplCreditPage> self(this);
    // The query is copied, so a change made during the wait belongs to the next load and leaves
    // this one alone.
    const AdminGridQuery query = m_query;
    launch(QStringLiteral("[ADMIN] bnpl page"), [self, fetch, page, query, generation]() -> QCoro::Task<void> {
        AdminGridPage<Row> loaded;
        bool failed = false;
        try {
            loaded = co_await fetch(query);
        } catch (...) {
            failed = true;
        }
        // An overtaken load ends silently, even when it failed: it neither clears the newer rows
        // nor emits loaded().
        if (!self || self->m_generation != generation)
            co_return;
        if (failed) {
            self->m_grid->clearRows();
            self->m_grid->showFailed();
        } else {
            *page = std::move(loaded);
            // Follows the assignment, because showRows() takes its counts and cells from the
            // stored page.
            self->showRows();
        }
        emit self->loaded();
    });
}

// Common end of an action. The caller must have called setBusy(true) before, as this takes that
// count back.
void BnplCreditPage::finishAction(const BnplActionResult& result, const QString& doneTitle)
{
    setBusy(false);
    // After a failure the rows stay as they are, since there is no new state to fetch.
    if (result.ok)
        reload();
    // Sent before the message opens, so listeners do not have to wait until the admin closes it.
    emit outcomeShown(result);
    QPointer<BnplCreditPage> self(this);
    launch(QStringLiteral("[ADMIN] bnpl outcome"), [self, result, doneTitle]() -> QCoro::Task<void> {
        co_await bnpl_screens_detail::showOutcome(self, result, doneTitle);
    });
}

// ---- approve ----

BnplApproveView::BnplApproveView(std::shared_ptr<BnplApproveService> service,
                                 std::shared_ptr<BnplCreditSnapshotService> snapshots, QString clientName,
                                 AdminGridQuery start, QWidget* parent)
    : BnplCreditPage(QStringLiteral("Approve"), 110, 562, QStringLiteral("Could not load BNPL requests."), std::move(start),
                     parent),
      m_service(std::move(service)), m_snapshots(std::move(snapshots)), m_clientName(std::move(clientName))
{
    namespace d = bnpl_screens_detail;
    setObjectName(QStringLiteral("bnplApproveView"));
    // These callbacks hold a plain `this`. That holds up because the base destructor releases them
    // before the grid is deleted. Both are set up before the first reload, so its rows get their
    // buttons and status.
    new AdminGridRowWidgets(m_grid, d::kActionsColumn, [this](int r) { return makeActions(r); });
    new AdminGridRowWidgets(m_grid, d::kStatusColumn, [this](int r) -> QWidget* {
        const BnplApproveRow& row = m_page.items[std::size_t(r)];
        // A restricted row shows its limit as the tooltip, with a missing amount shown as zero;
        // other rows have an empty tooltip.
        const QString tip = row.isRestricted() ? d::money(row.maxRestrictedAmount.value_or(0)) : QString();
        return d::statusCell(m_grid, row.displayStatus(), tip, false);
    });
    reload();
}

void BnplApproveView::reload()
{
    // The fetch shares ownership of the service, so the request can finish even if the view is
    // gone by then.
    std::shared_ptr<BnplApproveService> service = m_service;
    loadPage<BnplApproveRow>([service](AdminGridQuery q) { return service->listBnpl(std::move(q)); }, &m_page);
}

void BnplApproveView::showRows()
{
    namespace d = bnpl_screens_detail;
    // The grid gets the counts now but reads the cells through the callback, straight from m_page.
    // The row count and m_page therefore have to change together, as loadPage does it.
    m_grid->showPage(int(m_page.items.size()), m_page.total, m_page.totalPages, m_page.page,
                     [this](int r, int c) -> AdminGridCell {
                         const BnplApproveRow& row = m_page.items[std::size_t(r)];
                         switch (c) {
                         case 0: return {row.firstName};
                         case 1: return {row.lastName};
                         case 2: return {row.companyName};
                         case 3: return {row.clientCompany.value_or(QString())};
                         case 4: return {d::money(row.requestedCreditLimit)};
                         case 5: return {d::money(row.mardexCreditLimit)};
                         case 6: return {d::money(row.mardexAvailableCreditLimit)};
                         default: return {};
                         }
                     });
}

QWidget* BnplApproveView::makeActions(int index)
{
    // A copy, because the buttons keep the row while a reload may replace m_page under them.
    const BnplApproveRow row = m_page.items[std::size_t(index)];
    // Without a readable user id every action would name the wrong buyer.
    const bool actionable = row.userId.has_value();
    QPointer<BnplApproveView> self(this);
    // Turns a member function into a click handler that carries its own row and does nothing once
    // the view is gone.
    const auto act = [self, row](void (BnplApproveView::*method)(const BnplApproveRow&)) {
        return [self, row, method] {
            if (self)
                (self.data()->*method)(row);
        };
    };
    AdminRowActionButton* edit = actionable ? new AdminRowActionButton(QStringLiteral("Edit"), act(&BnplApproveView::editCredit)) : nullptr;
    // Shown for every row with a user id, but without an action until the application is approved.
    // Approve and Reject below are instead left out once a decision exists.
    AdminRowActionButton* status =
        actionable ? new AdminRowActionButton(QStringLiteral("Edit BNPL Status"),
                                              row.approved() ? std::function<void()>(act(&BnplApproveView::editStatus)) : std::function<void()>())
                   : nullptr;
    AdminRowActionButton* approve =
        actionable && row.isUndecided() ? new AdminRowActionButton(QStringLiteral("Approve"), act(&BnplApproveView::approve)) : nullptr;
    AdminRowActionButton* reject =
        actionable && row.isUndecided() ? new AdminRowActionButton(QStringLiteral("Reject"), act(&BnplApproveView::reject)) : nullptr;
    AdminRowActionButton* credit =
        actionable ? new AdminRowActionButton(QStringLiteral("Get Credit Limit"), act(&BnplApproveView::showCreditLimit)) : nullptr;
    // The widths add up to the column width given in the constructor: 70 + 150 + 85 + 80 + 145 is
    // 530, and four gaps of 8 make 562. A wider button or a new slot has to change that number
    // too.
    QWidget* cell = bnpl_screens_detail::actionRow({{70, edit}, {150, status}, {85, approve}, {80, reject}, {145, credit}});
    if (!actionable)
        cell->setToolTip(QStringLiteral("This row has no readable user id."));
    return cell;
}

void BnplApproveView::run(std::function<QCoro::Task<BnplActionResult>()> action)
{
    // Paired with the setBusy(false) in finishAction.
    setBusy(true);
    QPointer<BnplApproveView> self(this);
    launch(QStringLiteral("[ADMIN] bnpl action"), [self, action]() -> QCoro::Task<void> {
        const BnplActionResult result = co_await action();
        // If the view has gone, the request has still run to its end, and just its outcome is not
        // shown.
        if (self)
            self->finishAction(result, QStringLiteral("BNPL"));
    });
}

void BnplApproveView::editCredit(const BnplApproveRow& row)
{
    if (!row.userId)
        return;
    QPointer<BnplApproveView> self(this);
    const qint64 userId = *row.userId;
    std::shared_ptr<BnplApproveService> service = m_service;
    // The callback carries the user id and the service instead of the row, and starts the request
    // through run(), so the spinner, reload and message follow the common path.
    auto* popup = new EditCreditLimitPopup(this, row, [self, service, userId](double amount, QString reason) {
        if (self)
            self->run([service, amount, reason, userId] { return service->editCreditLimit(amount, reason, userId); });
    });
    // Nobody waits for this popup, its callback delivers the input, so it can delete itself.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->open();
}

void BnplApproveView::editStatus(const BnplApproveRow& row)
{
    // Repeats the button's condition, so the rule holds for calls from elsewhere too.
    if (!row.userId || !row.approved())
        return;
    QPointer<BnplApproveView> self(this);
    const qint64 userId = *row.userId;
    std::shared_ptr<BnplApproveService> service = m_service;
    auto* popup = new EditBnplStatusPopup(this, row, [self, service, userId](std::optional<double> amount, QString status) {
        if (self)
            self->run([service, amount, status, userId] { return service->updateBnplStatus(amount, status, userId); });
    });
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->open();
    QPointer<EditBnplStatusPopup> guard(popup);
    // The popup is already open while the default is fetched, so a slow answer does not hold up
    // the admin. The guard covers a popup closed in the meantime, and a failed fetch leaves the
    // form usable with a typed amount.
    launch(QStringLiteral("[ADMIN] bnpl default restricted amount"), [guard, service]() -> QCoro::Task<void> {
        double amount = 0;
        try {
            amount = co_await service->getDefaultRestrictedAmount();
        } catch (...) {
            co_return; // nothing is filled in
        }
        if (guard)
            guard->setDefaultRestrictedAmount(amount);
    });
}

void BnplApproveView::approve(const BnplApproveRow& row)
{
    // The credit-limit popup doubles as the confirmation here, so the admin sees the buyer's
    // figures before saying yes.
    if (row.userId && row.isUndecided())
        openSnapshot(row, true);
}

void BnplApproveView::reject(const BnplApproveRow& row)
{
    if (!row.userId || !row.isUndecided())
        return;
    QPointer<BnplApproveView> self(this);
    const qint64 userId = *row.userId;
    std::shared_ptr<BnplApproveService> service = m_service;
    launch(QStringLiteral("[ADMIN] bnpl reject"), [self, service, userId]() -> QCoro::Task<void> {
        // A plain question is enough here, as a rejection needs no credit figures; the request
        // carries 0 as its amount.
        const bool yes = co_await confirmAdminContinue(self);
        if (!self || !yes)
            co_return;
        self->run([service, userId] { return service->decide(false, userId, 0); });
    });
}

void BnplApproveView::showCreditLimit(const BnplApproveRow& row)
{
    if (row.userId)
        openSnapshot(row, false);
}

void BnplApproveView::openSnapshot(const BnplApproveRow& row, bool asApproveConfirm)
{
    // Counted apart from the page loads, so a reload does not cancel a lookup.
    const int generation = ++m_snapshotGeneration;
    setBusy(true);
    QPointer<BnplApproveView> self(this);
    std::shared_ptr<BnplCreditSnapshotService> snapshots = m_snapshots;
    std::shared_ptr<BnplApproveService> service = m_service;
    launch(QStringLiteral("[ADMIN] bnpl snapshot"), [self, snapshots, service, row, asApproveConfirm, generation]() -> QCoro::Task<void> {
        // Reading the id without a test relies on approve() and showCreditLimit(), which both
        // check it first.
        std::optional<BnplCreditSnapshot> snapshot = co_await bnpl_screens_detail::snapshotOrNone(snapshots, *row.userId);
        if (!self)
            co_return;
        // Comes before the generation test, since an overtaken lookup must give its count back as
        // well. With two quick clicks the count is 2; the first answer lowers it to 1 and opens
        // nothing, the second brings it to 0 and opens the popup.
        self->setBusy(false);
        // Only the last lookup opens a popup.
        if (self->m_snapshotGeneration != generation)
            co_return;
        std::optional<CreditLimitPopup::Confirm> confirm;
        // Whether Yes works depends on the available credit of the row, not on the snapshot, so a
        // failed lookup does not block an approval by itself.
        if (asApproveConfirm)
            confirm = CreditLimitPopup::Confirm{row.mardexAvailableCreditLimit > 0};
        const CreditLimitPopup::Answer answer =
            co_await bnpl_screens_detail::askCreditLimit(self, self->m_clientName, snapshot, confirm);
        // Ok, No and Dismissed all end here. The credit test repeats the popup's rule right before
        // the request.
        if (!self || answer != CreditLimitPopup::Answer::Yes || row.mardexAvailableCreditLimit <= 0)
            co_return;
        const qint64 userId = *row.userId;
        // The approval carries the limit the buyer asked for; the available credit decides just
        // whether approving is possible.
        const double requested = row.requestedCreditLimit;
        self->run([service, userId, requested] { return service->decide(true, userId, requested); });
    });
}

// ---- limit increase ----

BnplLimitIncreaseView::BnplLimitIncreaseView(std::shared_ptr<BnplLimitIncreaseService> service,
                                             std::shared_ptr<BnplCreditSnapshotService> snapshots, QString clientName,
                                             AdminGridQuery start, QWidget* parent)
    : BnplCreditPage(QStringLiteral("Limit Increase"), 100, 326, QStringLiteral("Could not load credit-increase requests."),
                     std::move(start), parent),
      m_service(std::move(service)), m_snapshots(std::move(snapshots)), m_clientName(std::move(clientName))
{
    namespace d = bnpl_screens_detail;
    setObjectName(QStringLiteral("bnplLimitIncreaseView"));
    new AdminGridRowWidgets(m_grid, d::kActionsColumn, [this](int r) { return makeActions(r); });
    new AdminGridRowWidgets(m_grid, d::kStatusColumn, [this](int r) -> QWidget* {
        const BnplLimitIncreaseRow& row = m_page.items[std::size_t(r)];
        // Muted once the request is no longer pending, which sets open requests apart in the list.
        return d::statusCell(m_grid, row.shownStatus(), QString(), !row.isPending());
    });
    reload();
}

void BnplLimitIncreaseView::reload()
{
    // As on the approve page, the request holds the service and not the view.
    std::shared_ptr<BnplLimitIncreaseService> service = m_service;
    loadPage<BnplLimitIncreaseRow>([service](AdminGridQuery q) { return service->listRequests(std::move(q)); }, &m_page);
}

void BnplLimitIncreaseView::showRows()
{
    namespace d = bnpl_screens_detail;
    // Uses the same columns as the approve page, but the fifth one holds the requested increase.
    m_grid->showPage(int(m_page.items.size()), m_page.total, m_page.totalPages, m_page.page,
                     [this](int r, int c) -> AdminGridCell {
                         const BnplLimitIncreaseRow& row = m_page.items[std::size_t(r)];
                         switch (c) {
                         case 0: return {row.firstName};
                         case 1: return {row.lastName};
                         case 2: return {row.companyName};
                         case 3: return {row.clientCompany.value_or(QString())};
                         case 4: return {d::money(row.requestedIncreaseCredit)};
                         case 5: return {d::money(row.mardexCreditLimit)};
                         case 6: return {d::money(row.mardexAvailableCreditLimit)};
                         default: return {};
                         }
                     });
}

QWidget* BnplLimitIncreaseView::makeActions(int index)
{
    const BnplLimitIncreaseRow row = m_page.items[std::size_t(index)];
    const bool actionable = row.userId.has_value();
    QPointer<BnplLimitIncreaseView> self(this);
    // A decision needs both a user id and an open request, while the credit lookup needs just the
    // id.
    const bool pending = actionable && row.isPending();
    AdminRowActionButton* approve = pending ? new AdminRowActionButton(QStringLiteral("Approve"), [self, row] {
        if (self)
            self->decide(row, true);
    }) : nullptr;
    AdminRowActionButton* reject = pending ? new AdminRowActionButton(QStringLiteral("Reject"), [self, row] {
        if (self)
            self->decide(row, false);
    }) : nullptr;
    AdminRowActionButton* credit = actionable ? new AdminRowActionButton(QStringLiteral("Get Credit Limit"), [self, row] {
        if (self)
            self->showCreditLimit(row);
    }) : nullptr;
    // 85 + 80 + 145 is 310, and two gaps of 8 make the 326 passed as the column width in the
    // constructor.
    QWidget* cell = bnpl_screens_detail::actionRow({{85, approve}, {80, reject}, {145, credit}});
    if (!actionable)
        cell->setToolTip(QStringLiteral("This row has no readable user id."));
    return cell;
}

void BnplLimitIncreaseView::decide(const BnplLimitIncreaseRow& row, bool approve)
{
    if (!row.userId || !row.isPending())
        return;
    QPointer<BnplLimitIncreaseView> self(this);
    std::shared_ptr<BnplLimitIncreaseService> service = m_service;
    // The user id and the request id are taken out before the question opens, so a reload in the
    // meantime cannot change what is decided.
    const qint64 userId = *row.userId;
    const QString requestId = row.userRequestIncreaseCreditId;
    launch(QStringLiteral("[ADMIN] bnpl limit decision"), [self, service, userId, requestId, approve]() -> QCoro::Task<void> {
        const bool yes = co_await confirmAdminContinue(self);
        if (!self || !yes)
            co_return;
        // Set after the question, so the spinner marks the request and not the time the admin
        // spends thinking. finishAction takes the count back.
        self->setBusy(true);
        const BnplActionResult result = co_await service->decide(approve, userId, requestId);
        if (self)
            self->finishAction(result, QStringLiteral("Limit Increase"));
    });
}

void BnplLimitIncreaseView::showCreditLimit(const BnplLimitIncreaseRow& row)
{
    if (!row.userId)
        return;
    setBusy(true);
    QPointer<BnplLimitIncreaseView> self(this);
    std::shared_ptr<BnplCreditSnapshotService> snapshots = m_snapshots;
    const qint64 userId = *row.userId;
    launch(QStringLiteral("[ADMIN] bnpl snapshot"), [self, snapshots, userId]() -> QCoro::Task<void> {
        std::optional<BnplCreditSnapshot> snapshot = co_await bnpl_screens_detail::snapshotOrNone(snapshots, userId);
        if (!self)
            co_return;
        self->setBusy(false);
        // An empty `confirm` gives the popup its single Ok button, so the answer needs no
        // handling.
        const std::optional<CreditLimitPopup::Confirm> none;
        co_await bnpl_screens_detail::askCreditLimit(self, self->m_clientName, snapshot, none);
    });
}

// ---- registration ----

namespace bnpl_screens_detail {

// The body over the chosen environment; a new environment starts at page 1
// with the page size and search text of the last one.
template <typename View, typename Service>
QWidget* environmentBody(ProviderContainer& container, AdminEnvironmentScreen screen)
{
    // Shared between the factory and the signal handler below, so it outlives the view of one
    // environment and is there when the next is built.
    auto last = std::make_shared<AdminGridQuery>(kAdminGridStartQuery);
    const QString clientName = clientNameOf(container);
    return new AdminEnvironmentBody(container, screen, [last, clientName](AdminService& admin) -> QWidget* {
        const ApiClient client = admin.client();
        // View must take these arguments in this order and have a queryChanged signal; that is all
        // the template asks of it. Both services are built on the client of the chosen
        // environment, so a view stays with that environment.
        auto* view = new View(std::make_shared<Service>(client), std::make_shared<BnplCreditSnapshotService>(client),
                              clientName, AdminGridQuery{1, last->limit, last->search});
        // With the view as context the connection ends together with it, while the stored query
        // stays for the next view.
        QObject::connect(view, &View::queryChanged, view, [last](const AdminGridQuery& q) { *last = q; });
        return view;
    });
}

} // namespace bnpl_screens_detail

// The view, its service and the environment screen have to be chosen as a matching set, here and
// in the function below.
QWidget* createBnplApproveBody(ProviderContainer& container)
{
    return bnpl_screens_detail::environmentBody<BnplApproveView, BnplApproveService>(container,
                                                                                   AdminEnvironmentScreen::bnplApprove);
}

QWidget* createBnplLimitIncreaseBody(ProviderContainer& container)
{
    return bnpl_screens_detail::environmentBody<BnplLimitIncreaseView, BnplLimitIncreaseService>(
        container, AdminEnvironmentScreen::bnplLimitIncrease);
}

// The bodies are created inside the handlers, so registering builds no page and sends no request.
void registerBnplScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-bnpl-approve"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        return adminShellPage(match, context, createBnplApproveBody(*context.container));
    });
    screens.registerScreen(QStringLiteral("admin-bnpl-limit-increase"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               return adminShellPage(match, context, createBnplLimitIncreaseBody(*context.container));
                           });
}

} // namespace ferrolyn
