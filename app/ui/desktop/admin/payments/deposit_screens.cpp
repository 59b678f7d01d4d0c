/*
 * Provides two deposit settings screens: one global percentage with a reason, and percentages per
 * user edited in a popup. Both load their history through a coroutine into a local grid, and after
 * a successful save they load it again so the grid shows what the backend holds. A save passes
 * through validation and a Yes/No question before the service is called. The coroutines share
 * ownership of the service and hold the view by a guarded pointer, because the view can close
 * during a wait; a generation number discards answers to superseded loads.
 */
#include "ui/desktop/admin/payments/deposit_screens.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/payments/admin_payments_screens.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace ferrolyn {

namespace deposit_screens_detail {

const QString kConfirm = QStringLiteral("Do you want to continue ?");

// Each entry pairs a column's definition with the function that makes its cell, so the two cannot
// drift apart when columns move.
std::vector<AdminGridColumn<GlobalDepositHistoryRow>> globalColumns()
{
    using R = GlobalDepositHistoryRow;
    return {
        {{QStringLiteral("Deposit Percentage"), 1, std::nullopt, 140},
         [](const R& r) { return AdminGridCell{depositPercentText(r.depositPercentage) + QLatin1Char('%')}; }, {}},
        {{QStringLiteral("Applied"), 1, std::nullopt, 100}, [](const R& r) { return AdminGridCell{r.applied}; }, {}},
        {{QStringLiteral("Created Date"), 1, std::nullopt, 110},
         [](const R& r) { return AdminGridCell{formatCustomDepositDate(r.createdDate)}; }, {}},
        {{QStringLiteral("Note"), 2, std::nullopt, 200}, [](const R& r) { return AdminGridCell{r.note}; }, {}},
    };
}

// Uses the same formatting as the cells, so a search matches the date as displayed. The percentage
// goes in without the % sign that the cell adds.
QStringList globalSearchTexts(const GlobalDepositHistoryRow& r)
{
    return {depositPercentText(r.depositPercentage), r.applied, formatCustomDepositDate(r.createdDate), r.note};
}

// "Edit" must stay the sixth column: the view's click handler knows it by index 5. It has no
// button of its own, only a coloured text cell that reacts to the click.
std::vector<AdminGridColumn<CustomDepositRow>> customColumns()
{
    using R = CustomDepositRow;
    return {
        {{QStringLiteral("User Id"), 1, std::nullopt, 90}, [](const R& r) { return AdminGridCell{r.userId}; }, {}},
        {{QStringLiteral("Company Name"), 2, std::nullopt, 180}, [](const R& r) { return AdminGridCell{r.companyName}; }, {}},
        {{QStringLiteral("User Name"), 2, std::nullopt, 160}, [](const R& r) { return AdminGridCell{r.userName}; }, {}},
        {{QStringLiteral("Deposit Percentage"), 1, std::nullopt, 140},
         [](const R& r) { return AdminGridCell{depositPercentText(r.depositPercentage) + QLatin1Char('%')}; }, {}},
        {{QStringLiteral("Created Date"), 1, std::nullopt, 110},
         [](const R& r) { return AdminGridCell{formatCustomDepositDate(r.createdDate)}; }, {}},
        {{QString(), 1, 80.0, 80}, [](const R&) { return AdminGridCell{QStringLiteral("Edit"), AppTokens::dark().accent}; }, {}},
    };
}

// Covers the five data columns; the "Edit" text is left out, or a search for it would match every
// row.
QStringList customSearchTexts(const CustomDepositRow& r)
{
    return {r.userId, r.companyName, r.userName, depositPercentText(r.depositPercentage),
            formatCustomDepositDate(r.createdDate)};
}

// Turns either outcome into a message for the admin. The given title is used for success only; a
// failure has its own title and the service's message.
AdminActionResult resultOf(const DepositResult& result, const QString& title)
{
    if (const auto* ok = std::get_if<DepositMessage>(&result))
        return {true, title, ok->message};
    return {false, QStringLiteral("Could Not Save"), std::get<DepositFailure>(result).message};
}

} // namespace deposit_screens_detail

// Builds the form above the history grid and starts the first load. The current deposit line stays
// hidden until a load finds a setting in force.
GlobalDepositView::GlobalDepositView(std::shared_ptr<DepositSettingsService> service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service))
{
    namespace d = deposit_screens_detail;
    setObjectName(QStringLiteral("globalDepositView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* header = new QHBoxLayout();
    header->addWidget(new AdminPageTitle(QStringLiteral("Global Deposit"), this));
    header->addStretch(1);
    m_spinner = new CircularSpinner(18, 2, AppTokens::dark().accent, this);
    m_spinner->hide();
    header->addWidget(m_spinner);
    layout->addLayout(header);

    auto* panel = new AdminPanel(this);
    auto* form = new QVBoxLayout(panel);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(14);
    m_current = new AdminTextLabel(QString(), adminBodyStyle(), panel);
    m_current->setObjectName(QStringLiteral("currentDeposit"));
    m_current->hide();
    form->addWidget(m_current);
    m_deposit = new TextController(this);
    m_reason = new TextController(this);
    m_depositFocus = new FocusHandle(this);
    m_reasonFocus = new FocusHandle(this);
    FormInputOptions depositOptions;
    depositOptions.hint = QStringLiteral("e.g. 25");
    depositOptions.keyboardType = KeyboardKind::Decimal;
    m_depositField = new FormInputField(m_deposit, m_depositFocus, depositOptions, panel);
    m_depositField->setObjectName(QStringLiteral("depositField"));
    FormInputOptions reasonOptions;
    reasonOptions.hint = QStringLiteral("Reason for this change");
    // Enter in the reason field takes the same path as the button, so submit() itself has to
    // refuse a second run; disabling the button would not be enough.
    reasonOptions.onSubmitted = [this](const QString&) { submit(); };
    m_reasonField = new FormInputField(m_reason, m_reasonFocus, reasonOptions, panel);
    m_reasonField->setObjectName(QStringLiteral("reasonField"));
    auto* fields = new QHBoxLayout();
    fields->setSpacing(20);
    fields->addWidget(adminLabelledField(QStringLiteral("Deposit"), m_depositField, panel), 1);
    fields->addWidget(adminLabelledField(QStringLiteral("Reason For Deposit Change"), m_reasonField, panel), 2);
    form->addLayout(fields);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_submit = new AdminDialogButton(QStringLiteral("Submit"), true, nullptr, panel);
    setAdminButtonAction(m_submit, true, [this] { submit(); });
    m_submit->setObjectName(QStringLiteral("depositSubmit"));
    buttons->addWidget(m_submit);
    form->addLayout(buttons);
    layout->addWidget(panel);

    // Kept in a variable because it is used twice: the grid takes the definitions from it first,
    // then m_local takes the columns over by move. The other order would read a moved-from list.
    auto columns = d::globalColumns();
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load the deposit history.");
    m_grid = new AdminDataGrid(AdminLocalGrid<GlobalDepositHistoryRow>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<GlobalDepositHistoryRow>>(m_grid, std::move(columns), d::globalSearchTexts);
    // Needs m_grid and m_local, so it comes after both are set.
    reload();
}

GlobalDepositView::~GlobalDepositView() = default;

// Safe to call while a load is running: with generations 1 and 2 under way, only the answer that
// still matches m_generation reaches the grid, whichever arrives first.
void GlobalDepositView::reload()
{
    const int generation = ++m_generation;
    m_grid->showLoading();
    QPointer<GlobalDepositView> self(this);
    // A shared copy keeps the service alive until the coroutine ends, even if the view is closed
    // first.
    std::shared_ptr<DepositSettingsService> service = m_service;
    launch(QStringLiteral("[ADMIN] global deposit"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<GlobalDepositHistoryRow> rows;
        bool failed = false;
        try {
            rows = co_await service->getGlobalHistory();
        } catch (...) {
            failed = true;
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (failed) {
            // Without a list the percentage in force is unknown, so the old figure is hidden
            // instead of being left standing.
            self->m_current->hide();
            self->m_local->setFailed();
            co_return;
        }
        // The setting in force comes from the whole list, not the page shown.
        if (const auto current = currentGlobalDeposit(rows)) {
            self->m_current->setText(QStringLiteral("Current deposit: ") + depositPercentText(current->depositPercentage) +
                                     QLatin1Char('%'));
            self->m_current->show();
        } else {
            self->m_current->hide();
        }
        // Comes last because it moves the rows away; the lookup of the current setting above needs
        // them complete.
        self->m_local->setRows(activeGlobalDeposits(std::move(rows)));
    });
}

// Applies the same tests as submit(), but marks nothing before the first attempt, so an untouched
// form shows no errors.
void GlobalDepositView::markErrors()
{
    m_depositField->setHasError(m_submitted && !parseDepositPercent(m_deposit->text()));
    m_reasonField->setHasError(m_submitted && m_reason->text().trimmed().isEmpty());
}

// Validates, asks for confirmation, saves, then reports. m_saving covers the whole span from the
// question to the answer of the service, and both ways out, refusal and result, must clear it and
// enable the button again.
void GlobalDepositView::submit()
{
    if (m_saving)
        return;
    // Set before the marks are updated, since markErrors() shows nothing without it.
    m_submitted = true;
    markErrors();
    const auto percent = parseDepositPercent(m_deposit->text());
    const QString note = m_reason->text().trimmed();
    // Leaves before m_saving is set, so the admin can correct the input and submit again. A reason
    // made only of spaces counts as empty.
    if (!percent || note.isEmpty())
        return;
    // Set before the question appears; otherwise a second Enter could open a second dialog for the
    // same input.
    m_saving = true;
    setAdminButtonAction(m_submit, false, {});
    QPointer<GlobalDepositView> self(this);
    std::shared_ptr<DepositSettingsService> service = m_service;
    // The number and the note are fixed here, so what gets saved is what was validated, even if
    // the fields change during the wait.
    const double value = *percent;
    launch(QStringLiteral("[ADMIN] save global deposit"), [self, service, value, note]() -> QCoro::Task<void> {
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const std::optional<bool> yes = co_await showAdminDialog<bool>(self, std::move(answers), deposit_screens_detail::kConfirm);
        if (!self)
            co_return;
        // "No" and a dialog closed without an answer end here alike. The typed values stay in the
        // fields.
        if (yes != true) {
            self->m_saving = false;
            // A plain pointer is enough in this callback: the button is a descendant of the view
            // and goes away with it.
            setAdminButtonAction(self->m_submit, true, [raw = self.data()] { raw->submit(); });
            co_return;
        }
        self->m_spinner->show();
        const DepositResult result = co_await service->saveGlobal(value, note);
        if (!self)
            co_return;
        self->m_spinner->hide();
        self->m_saving = false;
        setAdminButtonAction(self->m_submit, true, [raw = self.data()] { raw->submit(); });
        const bool ok = std::holds_alternative<DepositMessage>(result);
        // Only a success clears the fields; after a failure the input remains for another try.
        if (ok) {
            self->m_deposit->clear();
            self->m_reason->clear();
            // Must be reset before markErrors(), or the fields just emptied would be marked as
            // errors.
            self->m_submitted = false;
            self->markErrors();
            self->reload();
        }
        // The message waits for the admin, so it comes after the form is usable again and the
        // reload has started.
        co_await showAdminMessage(self, deposit_screens_detail::resultOf(result, QStringLiteral("Global Deposit")));
    });
}

// Popup that edits one user's percentage. It does not save anything itself: after a valid entry
// and a "Yes" it closes and hands the number to the callback given by its opener.
class EditCustomDepositPopup : public AdminDialogCard {
public:
    EditCustomDepositPopup(QWidget* context, const CustomDepositRow& row, std::function<void(double)> onConfirmed)
        : AdminDialogCard(context, 420, QStringLiteral("Edit Custom Deposit")), m_onConfirmed(std::move(onConfirmed))
    {
        setObjectName(QStringLiteral("editCustomDepositPopup"));
        // The three values identify the user and are shown as plain text; only the percentage
        // below can be changed.
        for (const auto& [label, value] : {std::pair{QStringLiteral("User Id"), row.userId},
                                            std::pair{QStringLiteral("Company Name"), row.companyName},
                                            std::pair{QStringLiteral("User Name"), row.userName}}) {
            auto* line = new QHBoxLayout();
            line->addWidget(new AdminTextLabel(label, adminCaptionStyle(), card()));
            line->addStretch(1);
            line->addWidget(new AdminTextLabel(value, adminBodyStyle().withWeight(600), card()));
            body()->addLayout(line);
        }
        body()->addWidget(new AdminTextLabel(QStringLiteral("Deposit Percentage"), adminCaptionStyle(), card()));
        // Starts from the percentage the row has now, in the same format as in the grid.
        m_text = new TextController(depositPercentText(row.depositPercentage), this);
        m_focus = new FocusHandle(this);
        FormInputOptions options;
        options.keyboardType = KeyboardKind::Decimal;
        // Enables the button only while the text parses as a percentage. The handler uses m_save,
        // which is created further down, so the text must not change before that.
        options.onChanged = [this](const QString&) {
            setAdminButtonAction(m_save, parseDepositPercent(m_text->text()).has_value(), [this] { confirm(); });
        };
        m_field = new FormInputField(m_text, m_focus, options, card());
        m_field->setObjectName(QStringLiteral("customDepositField"));
        body()->addWidget(m_field);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        buttons->addWidget(new AdminDialogButton(QStringLiteral("Cancel Edit"), false, [this] { reject(); }, card()));
        m_save = new AdminDialogButton(QStringLiteral("Submit"), true, nullptr, card());
        // Enabled from the start without a check of the prefilled text; confirm() does its own.
        setAdminButtonAction(m_save, true, [this] { confirm(); });
        m_save->setObjectName(QStringLiteral("customDepositSubmit"));
        buttons->addWidget(m_save);
        body()->addLayout(buttons);
    }

    FormInputField* field() const { return m_field; }
    AdminDialogButton* saveButton() const { return m_save; }

private:
    // Parses the text again instead of relying on the button's state, then asks. A "No" leaves the
    // popup open with the text as typed.
    void confirm()
    {
        const auto percent = parseDepositPercent(m_text->text());
        if (!percent)
            return;
        QPointer<EditCustomDepositPopup> self(this);
        const double value = *percent;
        launch(QStringLiteral("[ADMIN] confirm custom deposit"), [self, value]() -> QCoro::Task<void> {
            std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
            const std::optional<bool> yes =
                co_await showAdminDialog<bool>(self, std::move(answers), deposit_screens_detail::kConfirm);
            if (!self || yes != true)
                co_return;
            // The callback is copied out first because accept() closes the popup, which is deleted
            // on closing, and the member would go with it. Calling it last means the save starts
            // with the popup already closed.
            auto done = self->m_onConfirmed;
            self->accept();
            done(value);
        });
    }

    std::function<void(double)> m_onConfirmed;
    TextController* m_text;
    FocusHandle* m_focus;
    FormInputField* m_field;
    AdminDialogButton* m_save;
};

// Returns at once, since open() does not wait for the dialog. The popup deletes itself when
// closed, so a caller that keeps the pointer must not use it after that.
EditCustomDepositPopup* openEditCustomDepositPopup(QWidget* context, const CustomDepositRow& row,
                                                   std::function<void(double)> onConfirmed)
{
    auto* popup = new EditCustomDepositPopup(context, row, std::move(onConfirmed));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->open();
    return popup;
}

// Same layout and load as the global view, without a form: changes start from a click in the grid.
CustomDepositView::CustomDepositView(std::shared_ptr<DepositSettingsService> service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service))
{
    namespace d = deposit_screens_detail;
    setObjectName(QStringLiteral("customDepositView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* header = new QHBoxLayout();
    header->addWidget(new AdminPageTitle(QStringLiteral("Custom Deposit"), this));
    header->addStretch(1);
    m_spinner = new CircularSpinner(18, 2, AppTokens::dark().accent, this);
    m_spinner->hide();
    header->addWidget(m_spinner);
    layout->addLayout(header);
    auto columns = d::customColumns();
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load the custom deposit history.");
    m_grid = new AdminDataGrid(AdminLocalGrid<CustomDepositRow>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<CustomDepositRow>>(m_grid, std::move(columns), d::customSearchTexts);
    // The row number counts within the page on display, which is how editRow() reads it.
    connect(m_grid->table(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == 5)
            editRow(index.row());
    });
    reload();
}

CustomDepositView::~CustomDepositView() = default;

// Works like the global view's reload(), with its own generation number, so a reload after one
// save replaces a load still running from another.
void CustomDepositView::reload()
{
    const int generation = ++m_generation;
    m_grid->showLoading();
    QPointer<CustomDepositView> self(this);
    std::shared_ptr<DepositSettingsService> service = m_service;
    launch(QStringLiteral("[ADMIN] custom deposits"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<CustomDepositRow> rows;
        bool failed = false;
        try {
            rows = co_await service->getCustomDeposits();
        } catch (...) {
            failed = true;
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (failed)
            self->m_local->setFailed();
        else
            self->m_local->setRows(activeCustomDeposits(std::move(rows)));
    });
}

// Looks the row up in the page held by m_local, not in the full list, and ignores an index outside
// it.
void CustomDepositView::editRow(int index)
{
    const auto& items = m_local->page().items;
    if (index < 0 || index >= int(items.size()))
        return;
    // Copied because a reload can replace the page's items while the popup is still open; the save
    // then still concerns the user who was clicked.
    const CustomDepositRow row = items[std::size_t(index)];
    QPointer<CustomDepositView> self(this);
    openEditCustomDepositPopup(this, row, [self, row](double percent) {
        // The popup's callback may come after the view has closed, in which case nothing is saved.
        if (self)
            self->save(row, percent);
    });
}

// The grid holds the user id as text, but the service takes a number. "42" becomes 42, while an
// empty text or "42a" fails to convert and is refused with a message before any request.
void CustomDepositView::save(const CustomDepositRow& row, double percent)
{
    bool ok = false;
    const qint64 userId = row.userId.toLongLong(&ok);
    if (!ok) {
        // Showing a message is awaited, so even this refusal needs a coroutine of its own.
        launch(QStringLiteral("[ADMIN] custom deposit refused"), [self = QPointer<CustomDepositView>(this)]() -> QCoro::Task<void> {
            const AdminActionResult refused{false, QStringLiteral("Could Not Save"), QStringLiteral("This row has no readable user id.")};
            co_await showAdminMessage(self, refused);
        });
        return;
    }
    // A count instead of a flag, because a second row can be saved while the first is still on its
    // way. With two running, the first to finish lowers it to 1 and the spinner stays; the second
    // brings it to 0 and hides it.
    ++m_saving;
    m_spinner->show();
    QPointer<CustomDepositView> self(this);
    std::shared_ptr<DepositSettingsService> service = m_service;
    launch(QStringLiteral("[ADMIN] save custom deposit"), [self, service, percent, userId]() -> QCoro::Task<void> {
        const DepositResult result = co_await service->saveCustom(percent, userId);
        if (!self)
            co_return;
        if (--self->m_saving == 0)
            self->m_spinner->hide();
        // The grid is not patched locally; the new value appears through the reload. After a
        // failure the rows on show are left alone.
        if (std::holds_alternative<DepositMessage>(result))
            self->reload();
        co_await showAdminMessage(self, deposit_screens_detail::resultOf(result, QStringLiteral("Custom Deposit")));
    });
}

// Registers both screens. The helper is captured by value in each builder because the builders are
// kept and run after this function has returned.
void registerDepositScreens(ScreenRegistry& screens)
{
    // Makes a new service for each opened screen. It is shared so that a view and its running
    // coroutines can both hold it.
    const auto serviceOf = [](const ScreenContext& context) {
        return std::make_shared<DepositSettingsService>(context.container->read(adminServiceProvider).client());
    };
    screens.registerScreen(QStringLiteral("admin-deposit-global"),
                           [serviceOf](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               return adminShellPage(match, context, new GlobalDepositView(serviceOf(context)));
                           });
    screens.registerScreen(QStringLiteral("admin-deposit-custom"),
                           [serviceOf](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               return adminShellPage(match, context, new CustomDepositView(serviceOf(context)));
                           });
}

} // namespace ferrolyn
