/*
 * Builds the company list page, its edit, add and spread dialogs, and the route that opens it.
 * Rows arrive through reload(), pass into the local grid, and each table reset brings pageShown()
 * back to lay tick boxes and buttons over the blank cells. Ticks live in m_selection rather than
 * in the boxes, and refreshControls() derives the bulk buttons and the header box from it.
 * Requests run as launched coroutines that hold guarded pointers and copies, because the screen or
 * a dialog may be gone when the answer comes. Finished changes end in another reload() and, for
 * approvals and the two forms, a message.
 */
#include "ui/desktop/admin/companies/companies_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_input_formatters.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/users/admin_spread_dialog.h"
#include "ui/desktop/admin/companies/resale_cert_dialog.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace ferrolyn {

namespace companies_screen_detail {

// Both indices must match the order in companyColumns(), where entries 0 and 5 are the blank ones.
// A column inserted between them without changing these would put the row buttons over data.
constexpr int kSelectColumn = 0;
constexpr int kActionsColumn = 5;
const QString kDash = QStringLiteral("\u2014");


// The first and last cells stay empty because pageShown() covers them with widgets. Both key
// counts show a dash until the company is approved, so a waiting company with a stored count of 0
// reads as a dash, not as "0".
std::vector<AdminGridColumn<AdminCompany>> companyColumns()
{
    using C = AdminCompany;
    const auto mutedCell = [](QString text) { return AdminGridCell{std::move(text), std::nullopt}; };
    return {
        {{QString(), 0, 44.0, 44}, [](const C&) { return AdminGridCell{}; }, {}},
        {{QStringLiteral("Company Name"), 4, std::nullopt, 180}, [](const C& c) { return AdminGridCell{c.companyName}; }, {}},
        {{QStringLiteral("Account Statement Email Id"), 4, std::nullopt, 200},
         [mutedCell](const C& c) { return mutedCell(c.statementEmail.isEmpty() ? kDash : c.statementEmail); }, {}},
        {{QStringLiteral("Allowed API Keys Count (Sandbox)"), 3, std::nullopt, 180},
         [mutedCell](const C& c) { return mutedCell(c.isApproved ? QString::number(c.sandboxAllowedApiKeysCount) : kDash); }, {}},
        {{QStringLiteral("Allowed API Keys Count (Prod)"), 3, std::nullopt, 180},
         [mutedCell](const C& c) { return mutedCell(c.isApproved ? QString::number(c.allowedApiKeysCount) : kDash); }, {}},
        {{QString(), 1, 330.0, 0}, [](const C&) { return AdminGridCell{}; }, {}},
    };
}

// A small fixed-size rounded row button.
QPushButton* rowButton(const QString& label, std::function<void()> action, QWidget* parent)
{
    auto* b = new AdminDialogButton(label, false, std::move(action), parent);
    // pageShown() reserves the same 104 for a missing button, so change them together. Three
    // buttons plus the row's side margins of 4 and 4 come to 320, against the 330 given to the
    // actions column.
    b->setMinimumSize(104, 32);
    b->setMaximumSize(104, 32);
    return b;
}

QString outcomeText(const AdminCompanyOutcome& o)
{
    if (const auto* ok = std::get_if<AdminCompanySuccess>(&o))
        return ok->message;
    // Relies on the outcome being either a success or an error: std::get throws if the variant
    // holds anything else.
    return std::get<AdminCompanyError>(o).message;
}

// When the dialog closes after its request answered, reloads the list and
// says how it went. `keep` holds what the dialog's handlers share until then.
void reportWhenClosed(QPointer<CompaniesScreen> self, QPointer<AdminFormDialog> dialog,
                      std::shared_ptr<std::optional<AdminCompanyOutcome>> outcome, const QString& done,
                      const QString& failed, const QString& task, std::shared_ptr<void> keep = {})
{
    // A plain connection, not an awaited signal: a dialog destroyed unfinished leaves nothing waiting.
    QObject::connect(dialog, &QDialog::finished, self, [self, dialog, outcome, done, failed, task, keep](int) {
        // Deferred because this runs inside the dialog's own finished signal; deleting it here
        // would destroy the sender while it is still emitting.
        if (dialog)
            dialog->deleteLater();
        // An empty outcome means the dialog was cancelled or its request threw. Nothing is known
        // to have changed then, so there is neither a reload nor a message.
        if (!self || !*outcome)
            return;
        // Started before the message, so the list does not wait for the user to dismiss it. A
        // refusal reloads too, and differs only in the title and the flag shown.
        self->reload();
        const bool ok = std::holds_alternative<AdminCompanySuccess>(**outcome);
        const AdminActionResult shown{ok, ok ? done : failed, outcomeText(**outcome)};
        launch(task, [self, shown]() -> QCoro::Task<void> { co_await showAdminMessage(self, shown); });
    });
}
// A labelled single-line input of the edit form.
TextController* addField(QVBoxLayout* layout, QWidget* parent, const QString& caption, const QString& text,
                         const QString& hint, bool digits, std::function<void()> changed)
{
    auto* label = new QLabel(caption, parent);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textMuted.name()));
    layout->addWidget(label);
    // Owned by the parent widget through Qt, so the returned pointer stays valid as long as the
    // form does and callers must not delete it.
    auto* controller = new TextController(text, parent);
    FormInputOptions options;
    options.hint = hint;
    if (digits) {
        options.keyboardType = KeyboardKind::Number;
        options.inputFormatters.push_back(std::make_shared<AdminDigitsFormatter>());
    }
    // The new text is ignored: the callback re-reads every field, since validity depends on all of
    // them together.
    options.onChanged = [changed](const QString&) { changed(); };
    layout->addWidget(new FormInputField(controller, new FocusHandle(parent), options, parent));
    return controller;
}

} // namespace companies_screen_detail

using namespace companies_screen_detail;

CompanyEditForm::CompanyEditForm(const AdminCompany& company, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("companyEditForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const auto changed = [this] { refresh(); };
    // The slots are positional: 0 name, 1 statement emails, 2 sandbox count, 3 production count.
    // The four getters below and field(index) depend on this order.
    m_text[0] = addField(layout, this, QStringLiteral("Company Name"), company.companyName, QString(), false, changed);
    m_text[1] = addField(layout, this, QStringLiteral("Account Statement Email Id"), company.statementEmail,
                         QStringLiteral("ap@company.com, billing@company.com"), false, changed);
    m_text[2] = addField(layout, this, QStringLiteral("Allowed API Keys Count (Sandbox)"),
                         QString::number(company.sandboxAllowedApiKeysCount), QString(), true, changed);
    m_text[3] = addField(layout, this, QStringLiteral("Allowed API Keys Count (Prod)"),
                         QString::number(company.allowedApiKeysCount), QString(), true, changed);
    m_quotaMessage = new QLabel(this);
    m_quotaMessage->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().danger.name()));
    m_quotaMessage->hide();
    layout->addWidget(m_quotaMessage);
    // Both handlers start empty. openEdit() supplies Cancel directly and Submit through
    // setOnSubmit().
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Submit"), {}, {}, this);
    layout->addWidget(m_buttons);
    // Has to come last: refresh() reads all four fields and writes to the message label and the
    // buttons, which are null until created above. Submit stays off at this point because no
    // handler is set yet.
    refresh();
}

QString CompanyEditForm::name() const { return m_text[0]->text(); }
QString CompanyEditForm::statement() const { return m_text[1]->text(); }
QString CompanyEditForm::sandbox() const { return m_text[2]->text(); }
QString CompanyEditForm::prod() const { return m_text[3]->text(); }

CompanyEditCheck CompanyEditForm::check() const
{
    // All four arguments are strings, so swapping sandbox and prod would compile without
    // complaint. The order here is sandbox first, while updateCompany() takes prod first.
    return checkCompanyEdit(name(), statement(), sandbox(), prod());
}

// Storing the handler is not enough to enable the button; the refresh() call hands it over if the
// fields are already valid.
void CompanyEditForm::setOnSubmit(std::function<void()> submit)
{
    m_submit = std::move(submit);
    refresh();
}

// Works out the quota message and the Submit state afresh from the fields on each call. Submit
// needs three things at once: valid fields, no request under way and a stored handler. With valid
// text and a handler but m_submitting true, the button loses its handler and is disabled.
void CompanyEditForm::refresh()
{
    const CompanyEditCheck c = check();
    m_quotaMessage->setText(c.quotaMessage);
    m_quotaMessage->setVisible(!c.quotaMessage.isEmpty());
    // Replacing the handler destroys the function the button held, which may be the one running
    // now. This is why the submit lambda in openEdit() copies its captures before it gets here.
    m_buttons->submitButton()->setOnPressed(c.valid && !m_submitting && m_submit ? m_submit : std::function<void()>{});
    m_buttons->submitButton()->setEnabled(c.valid && !m_submitting && m_submit);
}

CompaniesScreen::CompaniesScreen(const AdminService& service,
                                 std::function<void(QWidget*, const AdminCompany&)> openCertificates,
                                 std::function<void(QWidget*, const AdminCompany&)> openSpread, QWidget* parent)
    : QWidget(parent), m_service(service), m_openCertificates(std::move(openCertificates)),
      m_openSpread(std::move(openSpread))
{
    setObjectName(QStringLiteral("adminCompaniesScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Companies"), this));
    // Used twice: the grid takes the definitions first, then the vector is moved into the local
    // grid, so definitionsOf() must stay ahead of that move.
    auto columns = companyColumns();
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load companies.");
    options.searchHint = QStringLiteral("Search Company");
    m_grid = new AdminDataGrid(AdminLocalGrid<AdminCompany>::definitionsOf(columns), options, this);
    // Created without handlers; refreshControls() attaches them once something is ticked and takes
    // them away again.
    m_approve = new AdminDialogButton(QStringLiteral("Approve Selected"), true, {}, this);
    m_reject = new AdminDialogButton(QStringLiteral("Reject Selected"), false, {}, this);
    m_grid->addAction(m_approve);
    m_grid->addAction(m_reject);
    m_grid->addAction(new AdminDialogButton(QStringLiteral("Add Company"), false, [this] { openAdd(); }, this));
    layout->addWidget(m_grid, 1);
    // The selection hears the query first, so a new search drops the ticks.
    connect(m_grid, &AdminDataGrid::queryChanged, this, [this](const AdminGridQuery& q) {
        // Needs the previous query for the comparison, so m_lastQuery is overwritten only
        // afterwards.
        m_selection.queryChanged(m_lastQuery, q);
        m_lastQuery = q;
    });
    m_local = std::make_unique<AdminLocalGrid<AdminCompany>>(m_grid, std::move(columns), adminCompanySearchTexts);
    // The table view drops its cell widgets when its model resets, so they are rebuilt here each
    // time. The view connected to the model before this line and therefore clears the old widgets
    // first. The connection is kept so that the destructor can cut it.
    m_pageConnection = connect(m_grid->table()->model(), &QAbstractItemModel::modelReset, this, [this] { pageShown(); });
    refreshControls();
    reload();
}

CompaniesScreen::~CompaniesScreen()
{
    // Dropping the rows resets the table; no row controls are built then.
    disconnect(m_pageConnection);
    // The grid widget still exists here, since Qt deletes child widgets only after this body, in
    // the base destructor.
    m_local.reset();
}

void CompaniesScreen::reload()
{
    // Numbers each load so that only the newest may touch the screen. If loads 1 and 2 overlap and
    // 1 answers last, m_generation is already 2 and the late rows are dropped.
    const int generation = ++m_generation;
    QPointer<CompaniesScreen> self(this);
    // Copied so that the coroutine does not reach into a screen that may be destroyed while it
    // waits.
    const AdminCompaniesService service = m_service;
    launch(QStringLiteral("[ADMIN] companies"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<AdminCompany> rows;
        bool failed = false;
        try {
            rows = co_await service.getCompanies();
        } catch (...) {
            // Only noted here: whether the screen still exists and still wants this answer must be
            // settled before anything is shown.
            failed = true;
        }
        // The pointer test comes first because the second half dereferences it.
        if (!self || self->m_generation != generation)
            co_return;
        if (failed) {
            // Ticks go with the rows; otherwise the bulk buttons could act on companies no longer
            // listed.
            self->m_rows.clear();
            self->m_selection.clear();
            self->m_local->setFailed();
        } else {
            self->m_rows = rows;
            // Pruned before setRows(), because pageShown() sets each new tick box from
            // m_selection. m_rows is filled first, as the move below empties the local vector.
            self->m_selection.prune(self->m_rows);
            self->m_local->setRows(std::move(rows));
        }
        self->refreshControls();
    });
}

QCheckBox* CompaniesScreen::rowBox(const QString& id) const
{
    // Null for an approved company or one not on the page shown, so callers test the result. The
    // search is recursive and finds the box inside its centring holder.
    return m_grid->table()->findChild<QCheckBox*>(QStringLiteral("companyTick:") + id);
}

QWidget* CompaniesScreen::rowActions(const QString& id) const
{
    return m_grid->table()->findChild<QWidget*>(QStringLiteral("companyActions:") + id);
}

void CompaniesScreen::pageShown()
{
    QTableView* table = m_grid->table();
    const std::vector<AdminCompany>& page = m_local->page().items;
    bool anyWaiting = false;
    for (int row = 0; row < int(page.size()); ++row) {
        // Copied because the button handlers below keep it, while the page's own vector can be
        // replaced by a later load or query.
        const AdminCompany company = page[std::size_t(row)];
        if (!company.isApproved) {
            anyWaiting = true;
            auto* holder = new QWidget(table);
            auto* centre = new QHBoxLayout(holder);
            centre->setContentsMargins(0, 0, 0, 0);
            auto* box = new QCheckBox(holder);
            centre->addWidget(box, 0, Qt::AlignCenter);
            box->setObjectName(QStringLiteral("companyTick:") + company.id);
            // Set before the signal is connected, so restoring a tick after paging does not count
            // as a user change.
            box->setChecked(m_selection.contains(company.id));
            connect(box, &QCheckBox::toggled, this, [this, id = company.id](bool on) {
                m_selection.set(id, on);
                refreshControls();
            });
            // The view takes ownership of the holder and removes it at the next model reset, which
            // is why no pointer to it is stored.
            table->setIndexWidget(table->model()->index(row, kSelectColumn), holder);
        }
        auto* actions = new QWidget(table);
        actions->setObjectName(QStringLiteral("companyActions:") + company.id);
        auto* h = new QHBoxLayout(actions);
        h->setContentsMargins(4, 2, 4, 2);
        // Both kinds of row fill three slots of equal width. An approved row has Edit, Resale Cert
        // and Spread; a waiting row has Approve, a gap and Reject, so the outer buttons line up
        // down the column.
        if (company.isApproved) {
            h->addWidget(rowButton(QStringLiteral("Edit"), [this, company] { openEdit(company); }, actions));
            // An action this screen was given no handler for is left out, not shown dead.
            if (m_openCertificates)
                h->addWidget(rowButton(QStringLiteral("Resale Cert"), [this, company] { m_openCertificates(this, company); }, actions));
            else
                h->addSpacing(104);
            if (m_openSpread)
                h->addWidget(rowButton(QStringLiteral("Spread"), [this, company] { m_openSpread(this, company); }, actions));
            else
                h->addSpacing(104);
        } else {
            // Acts on this one company whatever is ticked, through the same confirmation as the
            // bulk buttons.
            h->addWidget(rowButton(QStringLiteral("Approve"), [this, id = company.id] { confirmAndAct({id}, true); }, actions));
            h->addSpacing(104);
            h->addWidget(rowButton(QStringLiteral("Reject"), [this, id = company.id] { confirmAndAct({id}, false); }, actions));
        }
        table->setIndexWidget(table->model()->index(row, kActionsColumn), actions);
    }
    if (anyWaiting) {
        // The tri-state header box sits over the empty header section.
        if (!m_headerBox) {
            m_headerBox = new QCheckBox(table->horizontalHeader());
            m_headerBox->setObjectName(QStringLiteral("companyTickAll"));
            m_headerBox->setTristate(true);
            // Uses clicked, which Qt emits for user action but not for setCheckState(), so
            // refreshControls() can set the box without coming back here. The click also moves the
            // box to its own next state; the refresh at the end replaces that with the state
            // worked out from the selection.
            connect(m_headerBox, &QCheckBox::clicked, this, [this] {
                m_selection.tapHeader(m_local->page().items);
                for (const AdminCompany& c : m_local->page().items) {
                    if (QCheckBox* b = rowBox(c.id)) {
                        // The selection already holds the new value; without the block each box
                        // would write it again and run a full refresh per row.
                        const QSignalBlocker block(b);
                        b->setChecked(m_selection.contains(c.id));
                    }
                }
                refreshControls();
            });
        }
        // Centred by halving the spare room: a box 18 wide in a column of 44 goes to x = (44 - 18)
        // / 2 = 13.
        const QSize box = m_headerBox->sizeHint();
        m_headerBox->move((table->columnWidth(kSelectColumn) - box.width()) / 2,
                          (table->horizontalHeader()->height() - box.height()) / 2);
        m_headerBox->show();
    } else if (m_headerBox) {
        m_headerBox->deleteLater();
        // Cleared at once, although the widget is deleted later, because the refreshControls()
        // call below tests this pointer.
        m_headerBox = nullptr;
    }
    refreshControls();
}

void CompaniesScreen::refreshControls()
{
    const bool enabled = !m_selection.isEmpty() && !m_busy;
    // The ids are read when the button is pressed, not when the handler is attached, so the
    // request covers the ticks of that moment.
    m_approve->setOnPressed(enabled ? std::function<void()>([this] { confirmAndAct(m_selection.ids(), true); }) : nullptr);
    m_reject->setOnPressed(enabled ? std::function<void()>([this] { confirmAndAct(m_selection.ids(), false); }) : nullptr);
    m_approve->setEnabled(enabled);
    m_reject->setEnabled(enabled);
    if (m_headerBox) {
        const QSignalBlocker block(m_headerBox);
        const CompanyHeaderTick tick = m_selection.headerOf(m_local->page().items);
        m_headerBox->setCheckState(tick == CompanyHeaderTick::All    ? Qt::Checked
                                   : tick == CompanyHeaderTick::Some ? Qt::PartiallyChecked
                                                                     : Qt::Unchecked);
    }
    // Only Approve and Reject lock during a bulk request; the buttons of approved rows are skipped
    // and stay usable.
    for (const AdminCompany& c : m_local->page().items) {
        if (c.isApproved)
            continue;
        if (QWidget* actions = rowActions(c.id)) {
            for (auto* b : actions->findChildren<AdminDialogButton*>())
                b->setEnabled(!m_busy);
        }
    }
}

void CompaniesScreen::setBusy(bool busy)
{
    m_busy = busy;
    refreshControls();
}

void CompaniesScreen::confirmAndAct(QStringList ids, bool approve)
{
    // Stops an empty request and a second one during a running request. Busy is set only after the
    // user says Yes, so an open question alone does not lock the page.
    if (ids.isEmpty() || m_busy)
        return;
    QPointer<CompaniesScreen> self(this);
    const AdminCompaniesService service = m_service;
    launch(QStringLiteral("[ADMIN] company approval"), [self, service, ids, approve]() -> QCoro::Task<void> {
        const std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        // Closing the dialog without an answer gives an empty optional, which the next test treats
        // as No.
        const std::optional<bool> yes = co_await showAdminDialog<bool>(self, answers, companyBulkQuestion(int(ids.size()), approve));
        if (!self || !yes.value_or(false))
            co_return;
        self->setBusy(true);
        std::optional<AdminCompanyOutcome> outcome;
        QString failure;
        try {
            outcome = co_await service.companyPendingAction(ids, approve);
        } catch (...) {
            // Leaves outcome empty, which is how the code below tells a request that threw from
            // one the service refused.
            failure = adminFailureMessage(std::current_exception());
        }
        if (!self)
            co_return;
        // Set directly instead of through setBusy(), so that the controls are refreshed once,
        // after the selection and boxes are cleared as well.
        self->m_busy = false;
        // Done for success, refusal and exception alike: after a failed attempt the user has to
        // tick the companies again.
        self->m_selection.clear();
        // The search covers the header's children too, so this unticks the header box along with
        // the row boxes. Signals are blocked so that no box writes back into the selection.
        for (QCheckBox* b : self->m_grid->table()->findChildren<QCheckBox*>()) {
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
        self->refreshControls();
        self->reload();
        AdminActionResult result;
        // Three endings: the call threw and the text comes from the exception, the service
        // accepted, or it refused and gave its own message. The last shares its title with the
        // first.
        if (!outcome) {
            result = {false, approve ? QStringLiteral("Could Not Approve") : QStringLiteral("Could Not Reject"), failure};
        } else if (std::holds_alternative<AdminCompanySuccess>(*outcome)) {
            result = {true, approve ? QStringLiteral("Companies Approved") : QStringLiteral("Companies Rejected"), outcomeText(*outcome)};
        } else {
            result = {false, approve ? QStringLiteral("Could Not Approve") : QStringLiteral("Could Not Reject"), outcomeText(*outcome)};
        }
        co_await showAdminMessage(self, result);
    });
}

void CompaniesScreen::openEdit(const AdminCompany& company)
{
    auto* form = new CompanyEditForm(company);
    QPointer<AdminFormDialog> dialog = new AdminFormDialog(this, QStringLiteral("Edit Company"), 420, form);
    dialog->setObjectName(QStringLiteral("companyEditDialog"));
    QPointer<CompanyEditForm> formPtr(form);
    QPointer<CompaniesScreen> self(this);
    const AdminCompaniesService service = m_service;
    // Shared between the request, which fills it, and the closing handler, which reads it. It must
    // outlive this function, and it lets the request finish even after the dialog is gone.
    auto outcome = std::make_shared<std::optional<AdminCompanyOutcome>>();
    form->m_buttons->cancelButton()->setOnPressed([dialog] {
        if (dialog)
            dialog->finishWith(false);
    });
    form->setOnSubmit([formPtr, dialog, service, company, outcome] {
        // Checked again at the moment of submitting, since the two quota reads below dereference
        // an optional that is only filled for a readable number.
        if (!formPtr || !formPtr->check().valid)
            return;
        // Going busy drops this handler: everything it needs is copied first.
        const QPointer<CompanyEditForm> formNow = formPtr;
        const QPointer<AdminFormDialog> dialogNow = dialog;
        const AdminCompaniesService serviceNow = service;
        const QString id = company.id;
        const auto outcomeNow = outcome;
        const qint64 prod = *readCompanyQuota(formPtr->prod());
        const qint64 sandbox = *readCompanyQuota(formPtr->sandbox());
        const QString name = adminTrimmedName(formPtr->name());
        const QString statement = formPtr->statement().trimmed();
        // Must be set before refresh(), which reads it to take the handler away and so blocks a
        // second submit.
        formNow->m_submitting = true;
        formNow->m_buttons->setBusy(true, QStringLiteral("Submit"));
        formNow->refresh();
        launch(QStringLiteral("[ADMIN] company edit"), [dialog = dialogNow, service = serviceNow, id, outcome = outcomeNow, prod,
                                                       sandbox, name, statement]() -> QCoro::Task<void> {
            try {
                *outcome = co_await service.updateCompany(prod, name, id, sandbox, statement);
            } catch (...) {
                // Not a refusal: the dialog stays open and Cancel closes it.
                co_return;
            }
            // A refusal closes the dialog as well: any answer has filled the outcome, and
            // reportWhenClosed() shows it.
            if (dialog)
                dialog->finishWith(true);
        });
    });
    reportWhenClosed(self, dialog, outcome, QStringLiteral("Company Updated"), QStringLiteral("Could Not Update Company"),
                     QStringLiteral("[ADMIN] company edit dialog result"));
    // Opened last, when the buttons and the closing handler are connected, so no way of closing it
    // goes unnoticed. open() returns at once and the rest happens in callbacks.
    dialog->open();
}

void CompaniesScreen::openAdd()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new TextController(body);
    auto* buttons = new AdminFormDialogButtons(QStringLiteral("Save"), {}, {}, body);
    FormInputOptions options;
    options.hint = QStringLiteral("Company Name");
    QPointer<AdminFormDialog> dialog = new AdminFormDialog(this, QStringLiteral("Add Company"), 420, body);
    dialog->setObjectName(QStringLiteral("companyAddDialog"));
    auto outcome = std::make_shared<std::optional<AdminCompanyOutcome>>();
    auto submitting = std::make_shared<bool>(false);
    const AdminCompaniesService service = m_service;
    QPointer<AdminFormDialogButtons> buttonsPtr(buttons);
    QPointer<TextController> textPtr(text);
    // Created empty because the two functions need each other: refresh hands submit to the button,
    // and submit calls refresh once it is busy.
    auto submit = std::make_shared<std::function<void()>>();
    // Weak to avoid a cycle: submit holds a copy of refresh, so a strong pointer back would keep
    // both alive for good. The strong one is handed to reportWhenClosed() as `keep`; without that,
    // refresh would find nothing to lock after this function returns and Save would stop following
    // the text.
    const std::weak_ptr<std::function<void()>> weakSubmit = submit;
    const auto refresh = [buttonsPtr, textPtr, submitting, weakSubmit] {
        const auto submitNow = weakSubmit.lock();
        if (!buttonsPtr || !textPtr || !submitNow)
            return;
        const bool ok = adminNameValid(textPtr->text()) && !*submitting;
        // The button receives its own copy of the function, so replacing it with an empty one
        // leaves the shared original intact.
        buttonsPtr->submitButton()->setOnPressed(ok ? *submitNow : std::function<void()>{});
        buttonsPtr->submitButton()->setEnabled(ok);
    };
    *submit = [textPtr, buttonsPtr, dialog, service, outcome, submitting, refresh] {
        // Guards the start even though refresh already disables Save for an invalid name or a
        // running request.
        if (!textPtr || !adminNameValid(textPtr->text()) || *submitting)
            return;
        // Going busy drops this handler: everything it needs is copied first.
        const QPointer<AdminFormDialog> dialogNow = dialog;
        const AdminCompaniesService serviceNow = service;
        const auto outcomeNow = outcome;
        const auto refreshNow = refresh;
        const QString name = adminTrimmedName(textPtr->text());
        *submitting = true;
        buttonsPtr->setBusy(true, QStringLiteral("Save"));
        refreshNow();
        launch(QStringLiteral("[ADMIN] company add"), [dialog = dialogNow, service = serviceNow, outcome = outcomeNow, name]() -> QCoro::Task<void> {
            try {
                *outcome = co_await service.addCompany(name);
            } catch (...) {
                // The outcome stays empty and submitting stays true, so Save remains off and
                // closing the dialog reports nothing.
                co_return;
            }
            if (dialog)
                dialog->finishWith(true);
        });
    };
    options.onChanged = [refresh](const QString&) { refresh(); };
    layout->addWidget(new FormInputField(text, new FocusHandle(body), options, body));
    layout->addWidget(buttons);
    buttons->cancelButton()->setOnPressed([dialog] {
        if (dialog)
            dialog->finishWith(false);
    });
    // Sets Save for the initial text; after this, it runs on edits and when a submit starts.
    refresh();
    QPointer<CompaniesScreen> self(this);
    reportWhenClosed(self, dialog, outcome, QStringLiteral("Company Added"), QStringLiteral("Could Not Add Company"),
                     QStringLiteral("[ADMIN] company add dialog result"), submit);
    dialog->open();
}

void CompaniesScreen::openSpread(const AdminCompany& company)
{
    QPointer<CompaniesScreen> self(this);
    const AdminCompaniesService service = m_service;
    const QString id = company.id;
    // Captures copies only, so the editor can call it without the screen. The fourth argument is
    // not used for a company.
    const AdminSpreadSubmit submit = [service, id](bool applied, double buyer, double seller, bool) {
        return service.updateCompanySpread(id, applied, buyer, seller);
    };
    const AdminRatesSpread spread{QStringLiteral("Edit Spread Detail (Company)"), QStringLiteral("Company Name :"),
                                  company.companyName, company.buyerSpreadRate, company.sellerSpreadRate,
                                  QStringLiteral("Company Spread Updated")};
    // The screen may be closed while the editor is open, hence the guarded pointer before
    // reloading.
    launchDetached(QStringLiteral("[ADMIN] company spread"), openAdminRatesSpread(this, service, spread, submit, [self] {
                       if (self)
                           self->reload();
                   }));
}

void registerCompaniesScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-user-pending-companies"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ProviderContainer& container = *context.container;
                               // Kept as a reference by the certificate handler below, so the
                               // container's service must live as long as the page.
                               const AdminService& service = container.read(adminServiceProvider);
                               // A plain pointer for the handler to capture, because the context
                               // parameter is only valid during this call.
                               ProviderContainer* c = &container;
                               auto* body = new CompaniesScreen(
                                   service,
                                   [c, &service](QWidget* context, const AdminCompany& company) {
                                       // The reference states are read on each press, so the
                                       // dialog gets the state of that moment and not that of page
                                       // creation.
                                       openResaleCertDialog(context, AdminCompaniesService(service), company,
                                                            c->read(refStatesProvider).state());
                                   },
                                   [](QWidget* context, const AdminCompany& company) {
                                       // The row button passes its own screen as the context, so
                                       // the cast finds it; for another kind of widget it gives
                                       // null and nothing opens.
                                       if (auto* companies = qobject_cast<CompaniesScreen*>(context))
                                           companies->openSpread(company);
                                   });
                               return adminShellPage(match, context, body);
                           });
}

} // namespace ferrolyn
