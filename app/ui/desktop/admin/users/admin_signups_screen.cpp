/*
 * Builds the admin pages for pending sign-ups, cohorts and users with a spread, and registers them
 * by screen name. Each view fills a local grid from a list state and redraws through showData()
 * when that state changes. Row buttons are painted by delegates rather than being widgets, so an
 * event filter on the table's viewport finds the click with the same rectangle helpers that
 * painted them. A click or dialog starts a coroutine, and after a wait the code checks through a
 * QPointer or guard that its widget or controller still exists before using it. The forms keep
 * their outcome and emit finished(); the view that opened the dialog then reads that outcome and
 * shows the message.
 */
#include "ui/desktop/admin/users/admin_signups_screen.h"

#include "ui/desktop/admin/users/admin_company_suggestions.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/theme/app_tokens.h"
#include "features/admin/users/pre_approved_import.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_list_binding.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/users/admin_spread_dialog.h"
#include "ui/desktop/admin/users/admin_user_actions.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QLabel>

#include <cmath>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_signups_detail {

// The order carries meaning: index 0 runs approve() and index 1 runs hide() in the event filter,
// and actionRect() accepts just these two indexes. Painting and hit testing both take their button
// widths from these texts.
const QStringList kPendingActions{QStringLiteral("Create User"), QStringLiteral("Hide")};

// Paints the two row buttons over a cell whose own text is empty. They are pixels and not widgets,
// so clicks are handled by AdminPendingUsersView::eventFilter().
class PendingActionsDelegate : public QStyledItemDelegate {
public:
    // The base delegate is the table's own and is not owned here, hence the QPointer: paint()
    // skips it if it has been destroyed.
    PendingActionsDelegate(QAbstractItemDelegate* base, QObject* parent) : QStyledItemDelegate(parent), m_base(base) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base goes first so that the cell's normal background and selection lie under the
        // buttons; painted later it would cover them.
        if (m_base)
            m_base->paint(p, option, index);
        // The rectangles below are measured with option.fontMetrics, so the painter has to use the
        // matching font or the labels would not fit their buttons.
        p->setFont(option.font);
        const auto rects = adminRowButtonRects(option.rect, kPendingActions, option.fontMetrics);
        for (std::size_t i = 0; i < rects.size(); ++i)
            paintAdminRowButton(p, rects[i], kPendingActions[qsizetype(i)], i == 0);
    }

private:
    QPointer<QAbstractItemDelegate> m_base;
};

// A row's "Spread" button, at the left of its cell.
QRect cohortSpreadRect(const QRect& cell, const QFontMetrics& metrics)
{
    // The label's width plus 10 pixels on each side. The height of 26 is centred by starting 13
    // above the middle: in a cell with left 100, top 0 and height 40 the centre is y 19, so the
    // button starts at x 108, y 6.
    const int w = metrics.horizontalAdvance(QStringLiteral("Spread")) + 20;
    return QRect(cell.left() + 8, cell.center().y() - 13, w, 26);
}

// The same layering as PendingActionsDelegate, with one button. Its place comes from
// cohortSpreadRect(), which spreadRect() also uses, so a change there moves the painted button and
// its click area together.
class CohortSpreadDelegate : public QStyledItemDelegate {
public:
    CohortSpreadDelegate(QAbstractItemDelegate* base, QObject* parent) : QStyledItemDelegate(parent), m_base(base) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_base)
            m_base->paint(p, option, index);
        p->setFont(option.font);
        paintAdminRowButton(p, cohortSpreadRect(option.rect, option.fontMetrics), QStringLiteral("Spread"), false);
    }

private:
    QPointer<QAbstractItemDelegate> m_base;
};

// Adds just the label. The caller must add the control straight afterwards, since the layout's
// order is what puts the label above its field.
QVBoxLayout* labelled(QVBoxLayout* layout, const QString& label, QWidget* parent)
{
    auto* l = new QLabel(label, parent);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textMuted.name()));
    layout->addWidget(l);
    return layout;
}

// Turns each outcome of approving a sign-up into the title and text to show.
AdminActionResult createOutcomeResult(const CreateUserOutcome& outcome)
{
    const QString failed = QStringLiteral("Could Not Create User");
    if (const auto* ok = std::get_if<CreateUserSuccess>(&outcome))
        return {true, QStringLiteral("User Created"), ok->message};
    if (std::holds_alternative<CreateUserDuplicateEmail>(outcome))
        return {false, failed, QStringLiteral("User already exist!")};
    if (const auto* company = std::get_if<CreateUserCompanyNotApproved>(&outcome))
        return {false, failed, QStringLiteral("The company, \"%1\" does not exist.").arg(company->companyName)};
    // std::get throws when the variant holds something else, so a new kind of outcome needs its
    // own branch above this line.
    return {false, failed, std::get<CreateUserGenericError>(outcome).message};
}

} // namespace admin_signups_detail

using namespace admin_signups_detail;

// Month, day and 12-hour clock are unpadded, while the two-digit year and the minutes are padded
// with zeros: 5 March 2025, 15:07 gives "3/5/25 3:07 PM". The time is shown in whatever zone the
// value carries.
QString adminPendingDateText(const QDateTime& created)
{
    const QTime t = created.time();
    // Hours 0 and 12 both leave remainder 0 and must read 12, so 00:30 becomes "12:30 AM" and
    // 12:30 becomes "12:30 PM"; 15 becomes 3.
    const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1/%2/%3 %4:%5 %6")
        .arg(created.date().month())
        .arg(created.date().day())
        .arg(created.date().year() % 100, 2, 10, QLatin1Char('0'))
        .arg(h)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// ---- Controller --------------------------------------------------------------

AdminPendingUsersController::AdminPendingUsersController(const AdminService& service)
    : AdminListData<AdminPendingUser>([service]() { return service.getPendingUsers(); }), m_service(service)
{
}

// Takes a handled sign-up out of the loaded list without asking the service for the list again. An
// id that is not in the list leaves the rows as they were.
void AdminPendingUsersController::removeLocally(const QString& id)
{
    // With no list loaded there is nothing to take the row from.
    if (!state().value)
        return;
    // Works on a copy and hands the result to replaceRows(), so the held state is not edited in
    // place.
    std::vector<AdminPendingUser> rows = *state().value;
    std::erase_if(rows, [&id](const AdminPendingUser& u) { return u.id == id; });
    replaceRows(std::move(rows));
}

// Both arguments are taken by value because the coroutine still needs them after the wait. The
// outcome is returned even when the controller has gone; just the list update is skipped then.
QCoro::Task<PendingUserActionOutcome> AdminPendingUsersController::reject(QString id, QString reason)
{
    // Taken before the wait, while the controller surely exists. After the wait it must be tested
    // before any member is touched.
    const AliveGuard alive(m_lifetime.guard());
    const AdminService service = m_service; // kept in this frame while the call runs
    const PendingUserActionOutcome outcome = co_await service.rejectPendingUser(id, reason);
    // The row goes only on success; a refused request stays listed so that it can be tried again.
    if (alive && std::holds_alternative<PendingUserActionSuccess>(outcome))
        removeLocally(id);
    co_return outcome;
}

// Sends the approval and, like reject(), drops the row only on success. A duplicate e-mail or an
// unapproved company leaves the sign-up in the list.
QCoro::Task<CreateUserOutcome> AdminPendingUsersController::createUser(AdminSignUpApproval approval)
{
    const AliveGuard alive(m_lifetime.guard());
    // Copied now because the approval is moved into the call below and its id could not be relied
    // on afterwards.
    const QString id = approval.signUpId;
    const AdminService service = m_service; // kept in this frame while the call runs
    const CreateUserOutcome outcome = co_await service.approveOnboardUser(std::move(approval));
    if (alive && std::holds_alternative<CreateUserSuccess>(outcome))
        removeLocally(id);
    co_return outcome;
}

// Answers false both for an address the service rejects and for a check that fails. The caller
// then asks the admin whether to go on, so a failed check does not block an approval. No member is
// used after the wait, so no guard is needed.
QCoro::Task<bool> AdminPendingUsersController::isEmailValid(QString email)
{
    bool valid = false;
    try {
        const AdminService service = m_service; // kept in this frame while the call runs
        valid = co_await service.checkEmailValid(email);
    } catch (...) {
        valid = false;
    }
    co_return valid;
}

// ---- Approval form -------------------------------------------------------------

AdminPendingApprovalForm::AdminPendingApprovalForm(const AdminPendingUser& user, QStringList onboardSources, Submit submit,
                                                   QWidget* parent)
    : QWidget(parent), m_user(user), m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("adminPendingApprovalForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The text controllers hold what the admin edits and start from the sign-up's data. They are
    // children of the form, and values() reads them rather than the widgets.
    m_first = new TextController(user.firstName, this);
    m_last = new TextController(user.lastName, this);
    m_email = new TextController(user.email, this);
    m_company = new TextController(user.companyName, this);
    // Company entity and zip code may be absent from a sign-up; they then start as empty fields.
    m_entity = new TextController(user.clientCompany.value_or(QString()), this);
    m_zipText = new TextController(user.zipCode.value_or(QString()), this);
    // Adds a label with its input below and returns the field, so that callers which need it
    // later, for error marks or suggestions, can keep it.
    const auto field = [this, layout](const QString& label, const QString& hint, TextController* text) {
        labelled(layout, label, this);
        FormInputField::Options options;
        options.hint = hint;
        auto* f = new FormInputField(text, new FocusHandle(this), std::move(options), this);
        layout->addWidget(f);
        return f;
    };
    field(QStringLiteral("First Name"), QStringLiteral("e.g. Jane"), m_first);
    field(QStringLiteral("Last Name"), QStringLiteral("e.g. Doe"), m_last);
    // The address is the one the person signed up with; it and a passcode
    // are the admin's to set only for a sign-up that asks for them.
    labelled(layout, QStringLiteral("Email"), this);
    // m_emailField is set in this branch alone, and submit() uses that to tell whether there is an
    // address field to mark. In the other branch m_email keeps the sign-up's address, so values()
    // works the same for both.
    if (user.showPassword) {
        FormInputField::Options options;
        options.hint = QStringLiteral("jane.doe@example.com");
        options.keyboardType = KeyboardKind::Email;
        m_emailField = new FormInputField(m_email, new FocusHandle(this), std::move(options), this);
        layout->addWidget(m_emailField);
    } else {
        auto* email = new QLabel(user.email, this);
        email->setMinimumHeight(40);
        email->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;padding:0 12px;")
                                 .arg(AppTokens::dark().textPrimary.name(), AppTokens::dark().inputFill.name()));
        layout->addWidget(email);
    }
    FormInputField* company = field(QStringLiteral("Main Company"), QStringLiteral("Main Company Name"), m_company);
    FormInputField* entity = field(QStringLiteral("Company Entity/Location"), QStringLiteral("Company Entity/Location"), m_entity);
    // Attached to both the company and the entity field. The company list arrives separately
    // through setCompanies().
    m_suggestions = new AdminCompanySuggestions(company, entity, this);
    m_zip = field(QStringLiteral("Zip Code"), QStringLiteral("Zip Code"), m_zipText);
    m_zip->editor()->setMaxLength(5);
    // The pattern accepts zero to five digits, so a half-typed zip can stand in the editor.
    // Whether "123" is good enough is decided by valid(), not here.
    m_zip->editor()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), m_zip));
    // m_passcode doubles as the sign that a passcode is required: valid() and submit() check its
    // length only when the field exists.
    if (user.showPassword) {
        labelled(layout, QStringLiteral("Passcode"), this);
        m_passcodeText = new TextController(this);
        m_passcode = adminPasswordField(m_passcodeText, new FocusHandle(this), {}, this);
        layout->addWidget(m_passcode);
    }
    labelled(layout, QStringLiteral("Type"), this);
    // Set along with the dropdown's starting value below, because valid() and values() read
    // m_typeValue and not the dropdown.
    m_typeValue = user.type;
    AdminDropdownOptions type;
    type.value = adminUserTypeWire(user.type);
    type.options = {QStringLiteral("BUYER"), QStringLiteral("SELLER")};
    type.hint = QStringLiteral("Choose One");
    // The handler stores the choice and also sets it on the dropdown. It reads m_type when it
    // runs, so it may be written before m_type is assigned below.
    type.onChanged = [this](const QString& picked) {
        m_typeValue = picked == QLatin1String("SELLER") ? AdminUserType::Seller : AdminUserType::Buyer;
        m_type->setValue(picked);
    };
    m_type = new AdminDropdownField(type, this);
    layout->addWidget(m_type);
    labelled(layout, QStringLiteral("Onboard Source"), this);
    AdminDropdownOptions source;
    QStringList sources;
    // Drops empty and repeated sources and keeps the first appearance's place: "Web", "",
    // "Referral", "Web" becomes "Web", "Referral".
    for (const QString& s : onboardSources)
        if (!s.isEmpty() && !sources.contains(s))
            sources << s;
    // No starting value is given, so the admin has to pick a source before valid() lets the form
    // through.
    source.options = sources;
    source.hint = QStringLiteral("Choose One");
    source.onChanged = [this](const QString& picked) {
        m_sourceValue = picked;
        m_source->setValue(picked);
        // Clears the mark that submit() sets when no source was chosen.
        m_source->setHasError(false);
    };
    m_source = new AdminDropdownField(source, this);
    layout->addWidget(m_source);
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Submit"), [this] { this->submit(); },
                                           [this] { emit finished(false); }, this);
    layout->addSpacing(8);
    layout->addWidget(m_buttons);
}

void AdminPendingApprovalForm::setCompanies(std::vector<CompanyRef> companies)
{
    m_suggestions->setCompanies(std::move(companies));
}

AdminDialogButton* AdminPendingApprovalForm::submitButton() const
{
    return m_buttons->submitButton();
}

// Gathers the form into the request, with the ends of each text trimmed. valid() judges these same
// trimmed values, so what is checked is what is sent.
AdminSignUpApproval AdminPendingApprovalForm::values() const
{
    AdminSignUpApproval a;
    a.signUpId = m_user.id;
    a.firstName = m_first->text().trimmed();
    a.lastName = m_last->text().trimmed();
    a.email = m_email->text().trimmed();
    a.companyName = m_company->text().trimmed();
    a.clientCompany = m_entity->text().trimmed();
    // The fallbacks here and for the type only keep values() callable on an unfinished form.
    // valid() tests the optionals themselves, so a fallback does not pass for a choice.
    a.onboardSource = m_sourceValue.value_or(QString());
    a.type = m_typeValue.value_or(AdminUserType::Buyer);
    a.zipCode = m_zipText->text().trimmed();
    return a;
}

// The gate before sending. It has no side effects; the red marks are set by submit().
bool AdminPendingApprovalForm::valid() const
{
    const AdminSignUpApproval a = values();
    // An empty zip is allowed, a partial one is not: "" and "12345" pass, "123" fails.
    const bool zipOk = a.zipCode.isEmpty() || a.zipCode.size() >= 5;
    // The passcode is measured untrimmed, so spaces count towards its six characters. Without a
    // passcode field that test is passed over.
    return !a.firstName.isEmpty() && !a.lastName.isEmpty() && !a.companyName.isEmpty() && !adminHasAngleBrackets(a.companyName)
           && !a.clientCompany.isEmpty() && !adminHasAngleBrackets(a.clientCompany) && m_sourceValue && m_typeValue && zipOk
           && adminEmailPatternMatches(a.email) && (!m_passcode || m_passcodeText->text().size() >= 6);
}

// Marks the faulty fields, then sends the form once it is valid. The form stays open until an
// outcome arrives, and the submit function it was given does the real work.
void AdminPendingApprovalForm::submit()
{
    // Keeps a second press from sending the approval twice while the first is still running.
    if (m_busy)
        return;
    // Each mark is set from the current test and not only switched on, so a field corrected since
    // the last try loses its mark here.
    m_source->setHasError(!m_sourceValue);
    const QString zip = m_zipText->text().trimmed();
    m_zip->setHasError(!zip.isEmpty() && zip.size() < 5);
    if (m_emailField)
        m_emailField->setHasError(!adminEmailPatternMatches(m_email->text().trimmed()));
    if (m_passcode)
        m_passcode->setHasError(m_passcodeText->text().size() < 6);
    if (!valid())
        return;
    m_busy = true;
    m_buttons->setBusy(true, QStringLiteral("Submit"));
    QPointer<AdminPendingApprovalForm> self(this);
    // The function and the values are copied into the task, which can then run to its end even if
    // the form is destroyed meanwhile.
    auto run = m_submit;
    const AdminSignUpApproval approval = values();
    launch(QStringLiteral("[ADMIN] approve sign-up"), [self, run, approval]() -> QCoro::Task<void> {
        std::optional<CreateUserOutcome> outcome;
        std::exception_ptr failure;
        try {
            outcome = co_await run(approval);
        } catch (...) {
            // The exception is stored and dealt with further down, because C++ does not allow
            // co_await inside a catch block and the message dialog has to be awaited.
            failure = std::current_exception();
        }
        // The dialog may have been closed during the call; from here on the form's members are
        // needed.
        if (!self)
            co_return;
        // Released before the result is looked at, so after a failure or a declined address the
        // admin can submit again with the fields still filled in.
        self->m_busy = false;
        self->m_buttons->setBusy(false, QStringLiteral("Submit"));
        if (failure) {
            const AdminActionResult failed{false, QStringLiteral("Could Not Create User"), adminFailureMessage(failure)};
            co_await showAdminMessage(self, failed);
            co_return;
        }
        if (!outcome)
            co_return; // the admin declined the address; the form stays filled in
        // Stored before the signal, since approve() reads outcome() once the dialog has ended.
        // finished(true) means that there is an outcome, not that the user was created: a
        // duplicate e-mail also comes this way.
        self->m_outcome = outcome;
        emit self->finished(true);
    });
}

// ---- Pending users screen ----------------------------------------------------

AdminPendingUsersView::AdminPendingUsersView(ProviderContainer& container, const AdminService& service, QWidget* parent)
    : QWidget(parent), m_container(container), m_service(service)
{
    using U = AdminPendingUser;
    setObjectName(QStringLiteral("adminPendingUsers"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Pending Users"), this));
    std::vector<AdminGridColumn<U>> columns{
        {{QStringLiteral("Created Date"), 2, std::nullopt, 150}, [](const U& u) { return AdminGridCell{adminPendingDateText(u.created)}; }, {}},
        {{QStringLiteral("First Name"), 2, std::nullopt, 100}, [](const U& u) { return AdminGridCell{u.firstName}; }, {}},
        {{QStringLiteral("Last Name"), 2, std::nullopt, 100}, [](const U& u) { return AdminGridCell{u.lastName}; }, {}},
        {{QStringLiteral("Email"), 3, std::nullopt, 200}, [](const U& u) { return AdminGridCell{u.email}; }, {}},
        {{QStringLiteral("Company Name"), 3, std::nullopt, 140}, [](const U& u) { return AdminGridCell{u.companyName}; }, {}},
        {{QStringLiteral("Company Entity/Location"), 3, std::nullopt, 150},
         [](const U& u) { return AdminGridCell{u.clientCompany.value_or(QString())}; }, {}},
        {{QStringLiteral("Type"), 1, std::nullopt, 80}, [](const U& u) { return AdminGridCell{adminUserTypeWire(u.type)}; }, {}},
        {{QString(), 1, 210.0, 0}, [](const U&) { return AdminGridCell{}; }, {}},
    };
    // The buttons column must stay last, as its index is taken from the count: eight columns give
    // 7. It has to be read before the columns are moved into the local grid.
    m_actionsColumn = int(columns.size()) - 1;
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load pending users.");
    m_grid = new AdminDataGrid(AdminLocalGrid<U>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    // Gives each row's texts as the cells show them, so the date is in its displayed form. The
    // empty buttons column is left out.
    m_local = std::make_unique<AdminLocalGrid<U>>(m_grid, std::move(columns), [](const U& u) {
        return QStringList{adminPendingDateText(u.created), u.firstName, u.lastName, u.email, u.companyName,
                           u.clientCompany.value_or(QString()), adminUserTypeWire(u.type)};
    });
    // Wraps the delegate the table has at this moment, so the grid must exist first. The table is
    // the new delegate's parent because setItemDelegateForColumn() does not take ownership.
    m_grid->table()->setItemDelegateForColumn(m_actionsColumn,
                                              new PendingActionsDelegate(m_grid->table()->itemDelegate(), m_grid->table()));
    // An item view gets its mouse events on the viewport, so a filter on the table itself would
    // miss the clicks.
    m_grid->table()->viewport()->installEventFilter(this);
    m_controller = std::make_unique<AdminPendingUsersController>(service);
    QObject::connect(m_controller.get(), &NotifierBase::changed, this, &AdminPendingUsersView::showData);
    // The signal reports later changes only; this call shows the state as it is now.
    showData();
}

// Disconnects before the members are destroyed. Otherwise a late change could call showData() on a
// grid that is already partly gone, since QObject drops its connections only after the members.
AdminPendingUsersView::~AdminPendingUsersView()
{
    if (m_controller)
        QObject::disconnect(m_controller.get(), nullptr, this, nullptr);
}

void AdminPendingUsersView::showData()
{
    showAdminListState(*m_local, m_grid, m_controller->state());
}

// The area of one painted button in viewport coordinates, the same ones the mouse position uses.
// The row counts within the page shown, not within the whole list.
QRect AdminPendingUsersView::actionRect(int row, int action) const
{
    // An empty rectangle contains no point, so callers can hit-test the result without checking
    // for a bad row or action first.
    if (row < 0 || row >= int(m_local->page().items.size()) || action < 0 || action > 1)
        return {};
    QTableView* table = m_grid->table();
    const QRect cell = table->visualRect(table->model()->index(row, m_actionsColumn));
    return adminRowButtonRects(cell, kPendingActions, table->fontMetrics())[std::size_t(action)];
}

// Acts on the release of the mouse over a button. Clicks beside the buttons or in other columns go
// on to the table as usual.
bool AdminPendingUsersView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->table()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_grid->table()->indexAt(pos);
        if (index.isValid() && index.column() == m_actionsColumn) {
            for (int action = 0; action < 2; ++action) {
                if (!actionRect(index.row(), action).contains(pos))
                    continue;
                // Copied by value, because the page may be reloaded or sorted while the dialogs
                // are open, and the index would then point at another person.
                const AdminPendingUser row = m_local->page().items[std::size_t(index.row())];
                QPointer<AdminPendingUsersView> self(this);
                launch(QStringLiteral("[ADMIN] pending row action"), [self, action, row]() -> QCoro::Task<void> {
                    if (self && action == 0)
                        co_await self->approve(row);
                    else if (self)
                        co_await self->hide(row);
                });
                // The click is used up here, so the table does not handle the release as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Loads what the form needs, shows it and reports the outcome. After each wait the view is checked
// again, as the admin may have left the page.
QCoro::Task<void> AdminPendingUsersView::approve(AdminPendingUser row)
{
    QPointer<AdminPendingUsersView> self(this);
    QStringList sources;
    try {
        const AdminService service = m_service; // kept in this frame while the call runs
        // The sources are optional for opening the form, so an error here is swallowed, whereas
        // missing companies end the flow below.
        sources = co_await service.getOnboardSources();
    } catch (...) {
        // A failed list counts as empty.
    }
    if (!self)
        co_return;
    std::optional<std::vector<CompanyRef>> companies = co_await loadAdminCompaniesOrSay(this, m_service);
    if (!self || !companies)
        co_return;
    AdminPendingUsersController* controller = m_controller.get();
    QPointer<QWidget> context = this;
    // Runs while the form is open. An empty result tells the form that the admin backed out, so it
    // stays open with its contents; an outcome ends it.
    auto submit = [controller, context](AdminSignUpApproval approval) -> QCoro::Task<std::optional<CreateUserOutcome>> {
        const bool valid = co_await controller->isEmailValid(approval.email);
        if (!valid) {
            if (!context)
                co_return std::nullopt;
            std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
            const std::optional<bool> go = co_await showAdminDialog<bool>(
                context, std::move(answers), QStringLiteral("Email is not valid\nDo you want to continue ?"));
            // Closing the question without an answer counts as No.
            if (!go.value_or(false))
                co_return std::nullopt;
        }
        const CreateUserOutcome outcome = co_await controller->createUser(std::move(approval));
        co_return outcome;
    };
    auto* form = new AdminPendingApprovalForm(row, sources, submit);
    form->setCompanies(std::move(*companies));
    // Watches the form on its own, because it can be destroyed separately from this view and
    // outcome() is read from it after the dialog.
    const QPointer<QObject> formAlive(form);
    co_await showAdminForm(this, QStringLiteral("Create User"), 520, form, false);
    if (!formAlive)
        co_return;
    // Empty when the dialog was cancelled, in which case there is nothing to report.
    const std::optional<CreateUserOutcome> outcome = form->outcome();
    if (!self || !outcome)
        co_return;
    const AdminActionResult result = createOutcomeResult(*outcome);
    // This refusal can be resolved by the admin, so the message gets an extra button leading to
    // the company list. The sign-up stays pending meanwhile.
    if (std::holds_alternative<CreateUserCompanyNotApproved>(*outcome)) {
        std::vector<AdminDialogAnswer<QString>> answers{{QStringLiteral("Approve Company"), QStringLiteral("nav")},
                                                        {QStringLiteral("Ok"), QStringLiteral("ok")}};
        const std::optional<QString> answer = co_await showAdminDialog<QString>(this, std::move(answers), result.message, result.title);
        // Only the first button navigates; Ok and closing the dialog without an answer both just
        // end here.
        if (self && answer == QStringLiteral("nav"))
            m_container.read(appRouterProvider).go(QStringLiteral("/admin/user/pending-company-list"));
        co_return;
    }
    co_await showAdminMessage(this, result);
}

// Asks for a reason, then rejects the sign-up through the controller, which removes the row on
// success.
QCoro::Task<void> AdminPendingUsersView::hide(AdminPendingUser row)
{
    QPointer<AdminPendingUsersView> self(this);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new TextController(body);
    FormInputField::Options options;
    options.hint = QStringLiteral("Reason");
    auto* field = new FormInputField(text, new FocusHandle(body), std::move(options), body);
    layout->addWidget(field);
    // Held weakly because the dialog is a child window of this view and can be destroyed with it
    // while the wait below is running.
    QPointer<AdminFormDialog> dialog = new AdminFormDialog(this, QStringLiteral("Hide Request"), 360, body, true);
    auto* buttons = new AdminFormDialogButtons(QStringLiteral("Hide"), [dialog] { if (dialog) dialog->finishWith(true); },
                                               [dialog] { if (dialog) dialog->finishWith(false); }, body);
    // The busy state serves here to block the Hide button until a reason is typed. The field
    // starts empty, so the button starts blocked.
    buttons->setBusy(true, QStringLiteral("Hide"));
    connect(text, &TextController::valueChanged, buttons, [buttons](const TextEditingValue& v) {
        // Trimmed for the test, so a reason of nothing but spaces keeps the button blocked.
        buttons->setBusy(v.text.trimmed().isEmpty(), QStringLiteral("Hide"));
    });
    layout->addWidget(buttons);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return;
    const bool accepted = dialog->result() == QDialog::Accepted;
    // Read before the dialog is released, as the text controller belongs to the dialog's body.
    const QString reason = text->text();
    dialog->deleteLater();
    if (!self || !accepted)
        co_return;
    AdminPendingUsersController* controller = m_controller.get();
    const QString id = row.id;
    std::function<QCoro::Task<PendingUserActionOutcome>()> action = [controller, id, reason]() {
        return controller->reject(id, reason);
    };
    // Translates the outcome for the message box. A success without a text from the service falls
    // back to "Request hidden".
    std::function<AdminActionResult(const PendingUserActionOutcome&)> read = [](const PendingUserActionOutcome& o) {
        if (const auto* ok = std::get_if<PendingUserActionSuccess>(&o))
            return AdminActionResult{true, QStringLiteral("Request Hidden"), ok->message.value_or(QStringLiteral("Request hidden"))};
        return AdminActionResult{false, QStringLiteral("Could Not Hide Request"), std::get<PendingUserActionError>(o).message};
    };
    std::function<void(bool)> noBusy;
    const AdminActionResult result = co_await runAdminAction<PendingUserActionOutcome>(std::move(action), std::move(read),
                                                                                       std::move(noBusy), QStringLiteral("Hide Request"));
    if (self)
        co_await showAdminMessage(self, result);
}

// ---- Cohorts -----------------------------------------------------------------

AdminAddCohortForm::AdminAddCohortForm(const AdminService& service, QWidget* parent) : QWidget(parent), m_service(service)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new TextController(this);
    FormInputField::Options options;
    options.hint = QStringLiteral("Cohort Name");
    // Each edit re-evaluates the Save button, so no error marks are needed in this form.
    options.onChanged = [this](const QString&) { refresh(); };
    m_field = new FormInputField(m_text, new FocusHandle(this), std::move(options), this);
    layout->addWidget(m_field);
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Save"), [this] { this->submit(); }, [this] { emit finished(false); }, this);
    layout->addWidget(m_buttons);
    // Run once at the start so that Save is blocked while the name is still empty.
    refresh();
}

AdminDialogButton* AdminAddCohortForm::saveButton() const
{
    return m_buttons->submitButton();
}

// Blocks Save while a request runs, while the name is blank, or while it contains angle brackets.
// m_busy must be updated before this is called, since the button merely mirrors it.
void AdminAddCohortForm::refresh()
{
    const QString name = adminTrimmed(m_text->text());
    m_buttons->setBusy(m_busy || name.isEmpty() || adminHasAngleBrackets(name), QStringLiteral("Save"));
}

void AdminAddCohortForm::submit()
{
    const QString name = adminTrimmed(m_text->text());
    // The same conditions as in refresh(), repeated so that a call which does not come through the
    // button obeys them too.
    if (m_busy || name.isEmpty() || adminHasAngleBrackets(name))
        return;
    // Not reset afterwards: success and failure both end in finished(true), so the form is used
    // for one request.
    m_busy = true;
    refresh();
    QPointer<AdminAddCohortForm> self(this);
    const AdminService service = m_service;
    launch(QStringLiteral("[ADMIN] add cohort"), [self, service, name]() -> QCoro::Task<void> {
        std::optional<AdminCohortAddOutcome> outcome;
        std::exception_ptr failure;
        try {
            outcome = co_await service.addCohort(name);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // A thrown error becomes an ordinary error outcome. The dialog therefore closes in this
        // case too, and openAddCohort() shows the message; the approval form instead stays open on
        // such an error.
        if (failure)
            outcome = AdminCohortAddError{adminFailureMessage(failure)};
        self->m_outcome = outcome;
        emit self->finished(true);
    });
}

AdminCohortsView::AdminCohortsView(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    using C = AdminCohort;
    setObjectName(QStringLiteral("adminCohorts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Cohorts"), this));
    std::vector<AdminGridColumn<C>> columns{
        {{QStringLiteral("Cohort Name"), 4, std::nullopt, 200}, [](const C& c) { return AdminGridCell{c.name}; }, {}},
        // "Spread", painted by its own delegate over an empty cell.
        {{QString(), 1, 120.0, 0}, [](const C&) { return AdminGridCell{}; }, {}},
    };
    // Index 1 of the two columns. Read before the columns are moved away below.
    m_spreadColumn = int(columns.size()) - 1;
    AdminGridOptions options;
    options.searchHint = QStringLiteral("Search Cohort");
    options.errorText = QStringLiteral("Could not load cohorts.");
    m_grid = new AdminDataGrid(AdminLocalGrid<C>::definitionsOf(columns), options, this);
    QPointer<AdminCohortsView> self(this);
    // The button's handler checks the view twice: once on the click and again when the launched
    // task starts to run.
    m_grid->addAction(new AdminDialogButton(QStringLiteral("Add Cohort"), true, [self] {
        if (self)
            launch(QStringLiteral("[ADMIN] add cohort dialog"), [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->openAddCohort();
            });
    }, m_grid));
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<C>>(m_grid, std::move(columns), adminCohortSearchTexts);
    m_grid->table()->setItemDelegateForColumn(m_spreadColumn,
                                              new CohortSpreadDelegate(m_grid->table()->itemDelegate(), m_grid->table()));
    m_grid->table()->viewport()->installEventFilter(this);
    // The subscription is kept as a member for as long as the view needs the list. It has to be
    // set before the connection below, which uses its notifier.
    m_data = container.watch(adminCohortsProvider.key());
    connect(&m_data.get(), &NotifierBase::changed, this, &AdminCohortsView::showData);
    showData();
}

// The notifier belongs to the provider and may outlive this view, so the connection is cut before
// the grid members are destroyed.
AdminCohortsView::~AdminCohortsView()
{
    disconnect(&m_data.get(), nullptr, this, nullptr);
}

void AdminCohortsView::showData()
{
    showAdminListState(*m_local, m_grid, m_data->state());
}

// The click area of a row's "Spread" button, built with the helper that paints it. Rows outside
// the current page give an empty rectangle, which no click can hit.
QRect AdminCohortsView::spreadRect(int row) const
{
    if (row < 0 || row >= int(m_local->page().items.size()))
        return {};
    QTableView* table = m_grid->table();
    return cohortSpreadRect(table->visualRect(table->model()->index(row, m_spreadColumn)), table->fontMetrics());
}

bool AdminCohortsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->table()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_grid->table()->indexAt(pos);
        if (index.isValid() && index.column() == m_spreadColumn && spreadRect(index.row()).contains(pos)) {
            // A copy, as the list may reload while the spread editor is open.
            const AdminCohort row = m_local->page().items[std::size_t(index.row())];
            QPointer<AdminCohortsView> self(this);
            launch(QStringLiteral("[ADMIN] cohort spread"), [self, row]() -> QCoro::Task<void> {
                if (self)
                    co_await self->openSpread(row);
            });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Opens the shared spread editor with this cohort's rates and its own way of saving them.
QCoro::Task<void> AdminCohortsView::openSpread(AdminCohort cohort)
{
    QPointer<AdminCohortsView> self(this);
    const AdminService service = m_container.read(adminServiceProvider);
    const QString id = cohort.id;
    // The editor passes four values, but a cohort update has no use for the last flag, so it is
    // left unnamed. Service and id are captured by value because the editor calls this later.
    const AdminSpreadSubmit submit = [service, id](bool applied, double buyer, double seller, bool) {
        return service.updateCohortSpread(id, applied, buyer, seller);
    };
    const AdminRatesSpread spread{QStringLiteral("Edit Spread Detail (Cohort)"), QStringLiteral("Cohort Name :"), cohort.name,
                                  cohort.buyerSpreadRate, cohort.sellerSpreadRate, QStringLiteral("Cohort Spread Updated")};
    // The list reloads whether or not the editor was submitted.
    const std::function<void()> reload = [self] {
        // The editor may call this after the page has been left, so the view is checked first.
        if (self)
            self->m_data->reload();
    };
    const AdminCompaniesService companies(service);
    co_await openAdminRatesSpread(this, companies, spread, submit, reload);
}

// Shows the form and reports its outcome. A cancelled dialog has no outcome, so it neither reloads
// the list nor shows a message.
QCoro::Task<void> AdminCohortsView::openAddCohort()
{
    QPointer<AdminCohortsView> self(this);
    auto* form = new AdminAddCohortForm(m_container.read(adminServiceProvider));
    const QPointer<QObject> formAlive(form);
    co_await showAdminForm(this, QStringLiteral("Add Cohort"), 420, form, true);
    if (!formAlive)
        co_return;
    const std::optional<AdminCohortAddOutcome> outcome = form->outcome();
    if (!self || !outcome)
        co_return;
    // Reloaded after an error outcome as well, so the list shows what the service holds in either
    // case.
    m_data->reload();
    AdminActionResult result;
    if (const auto* ok = std::get_if<AdminCohortAddSuccess>(&*outcome))
        result = {true, QStringLiteral("Cohort Added"), ok->message};
    else
        result = {false, QStringLiteral("Could Not Add Cohort"), std::get<AdminCohortAddError>(*outcome).message};
    co_await showAdminMessage(this, result);
}

// The number is shown without its sign, which the colour carries instead: 2.5 gives "2.50" in the
// success colour, -2 gives "2.00" in the danger colour, and 0 gives "0.00" with no colour of its
// own.
AdminGridCell adminSpreadCell(double v)
{
    const AppTokens& t = AppTokens::dark();
    const QString text = QString::number(std::abs(v), 'f', 2);
    // The colour follows the unrounded value, so 0.001 reads "0.00" but is still coloured.
    if (v > 0)
        return {text, t.success};
    if (v < 0)
        return {text, t.danger};
    return {text};
}

AdminSpreadUsersView::AdminSpreadUsersView(ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    using U = AdminSpreadUser;
    setObjectName(QStringLiteral("adminSpreadUsers"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Spread Users"), this));
    auto* legend = new QLabel(QStringLiteral("*Buyer/Seller Spread - Red indicates MarkDown and Green indicates Markup"), this);
    legend->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(AppTokens::dark().textMuted.name()));
    layout->addWidget(legend);
    // Spread rates are multipliers around 1, turned into percentages for the cells: 1.025 becomes
    // 2.5 and shows as a green "2.50", 0.98 becomes -2 and shows as a red "2.00", and 1 shows a
    // plain "0.00".
    std::vector<AdminGridColumn<U>> columns{
        {{QStringLiteral("First Name"), 2, std::nullopt, 100}, [](const U& u) { return AdminGridCell{u.firstName}; }, {}},
        {{QStringLiteral("Last Name"), 2, std::nullopt, 100}, [](const U& u) { return AdminGridCell{u.lastName}; }, {}},
        {{QStringLiteral("Email"), 3, std::nullopt, 210}, [](const U& u) { return AdminGridCell{u.email}; }, {}},
        {{QStringLiteral("Buyer Spread (%)"), 2, std::nullopt, 120},
         [](const U& u) { return adminSpreadCell((u.buyerSpreadRate - 1.0) * 100.0); }, {}},
        {{QStringLiteral("Base Pricing Column"), 2, std::nullopt, 150},
         [](const U&) { return AdminGridCell{QStringLiteral("Neutral_Pricing")}; }, {}},
        {{QStringLiteral("Seller Spread (%)"), 2, std::nullopt, 120},
         [](const U& u) { return adminSpreadCell((u.sellerSpreadRate - 1.0) * 100.0); }, {}},
        {{QStringLiteral("Spread Overriden"), 2, std::nullopt, 120},
         [](const U& u) { return AdminGridCell{u.isBuyerSpreadOverridden ? QStringLiteral("Yes") : QStringLiteral("No")}; }, {}},
    };
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load spread users.");
    m_grid = new AdminDataGrid(AdminLocalGrid<U>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<U>>(m_grid, std::move(columns), adminSpreadUserSearchTexts);
    m_data = container.watch(adminSpreadUsersProvider.key());
    connect(&m_data.get(), &NotifierBase::changed, this, &AdminSpreadUsersView::showData);
    showData();
}

// As in the cohorts view, the connection goes before the members that showData() uses.
AdminSpreadUsersView::~AdminSpreadUsersView()
{
    disconnect(&m_data.get(), nullptr, this, nullptr);
}

void AdminSpreadUsersView::showData()
{
    showAdminListState(*m_local, m_grid, m_data->state());
}

// Ties the screen names to the functions that build their pages. The names are the lookup keys, so
// they must match those the routes use.
void registerAdminSignUpScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-user-spread-users"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer& container = *context.container;
        return adminShellPage(match, context, new AdminSpreadUsersView(container));
    });
    screens.registerScreen(QStringLiteral("admin-user-pending"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer& container = *context.container;
        // The pending list depends on the chosen environment, so its view is built through a
        // callback that receives that environment's service. The other two screens take theirs
        // from the container's providers.
        auto* body = new AdminEnvironmentBody(container, AdminEnvironmentScreen::pendingUsers,
                                              [&container](AdminService& service) -> QWidget* {
                                                  // The container is captured by reference and
                                                  // therefore has to outlive the page body.
                                                  return new AdminPendingUsersView(container, service);
                                              });
        return adminShellPage(match, context, body);
    });
    screens.registerScreen(QStringLiteral("admin-user-cohorts"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer& container = *context.container;
        return adminShellPage(match, context, new AdminCohortsView(container));
    });
}

} // namespace ferrolyn
