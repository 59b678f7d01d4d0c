/*
 * Shows the admin user list as a grid and carries out the actions on its rows. The controller
 * loads and changes the data; its changed signal leads to showData(), which puts the state into
 * the grid. The switch and the row actions are painted by delegates rather than being widgets, so
 * eventFilter() compares the click position with their rectangles and launches the matching
 * coroutine. Those coroutines take a copy of the row and check that the view still exists after
 * waiting. Registering the list also registers the other admin user screens.
 */
#include "ui/desktop/admin/users/admin_grid_screens.h"

#include "features/admin/companies/admin_companies_service.h"
#include "ui/desktop/admin/users/admin_company_suggestions.h"
#include "ui/desktop/admin/users/admin_spread_dialog.h"

#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/users/admin_pre_approved_screen.h"
#include "ui/desktop/admin/users/admin_email_verification_screen.h"
#include "ui/desktop/admin/users/admin_signups_screen.h"
#include "ui/desktop/admin/users/admin_user_create_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "core/config/runtime_client.h"
#include "core/router/router_providers.h"
#include "features/account/account_notifiers.h"
#include "features/account/account_results.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/app_bootup/sandbox_tenant_keys.h"
#include "features/admin/frame/admin_environment.h"
#include "core/network/service_config.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_list_binding.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace ferrolyn {

// The order matters to AdminUsersGridView, which finds two columns by position: the row actions
// come last and the resale certificate, if present, directly before them. Seven columns are fixed,
// so with both options there are ten, the certificate at index 8 and the actions at 9; with
// neither there are eight, the actions at 7.
std::vector<AdminGridColumn<AdminUserListItem>> adminUserGridColumns(bool externalApi, bool resaleCertificate)
{
    using U = AdminUserListItem;
    const AppTokens& t = AppTokens::dark();
    // No column of the user list sorts: the rows keep the backend's order.
    std::vector<AdminGridColumn<U>> columns{
        {{QStringLiteral("First Name"), 2, std::nullopt, 100}, [](const U& u) { return AdminGridCell{u.firstName}; }, {}},
        {{QStringLiteral("Last Name"), 2, std::nullopt, 100}, [](const U& u) { return AdminGridCell{u.lastName}; }, {}},
        {{QStringLiteral("Email"), 3, std::nullopt, 210}, [](const U& u) { return AdminGridCell{u.email}; }, {}},
        {{QStringLiteral("Company name"), 3, std::nullopt, 150}, [](const U& u) { return AdminGridCell{u.companyName}; }, {}},
        {{QStringLiteral("Date Of Joining"), 2, std::nullopt, 150},
         [](const U& u) { return AdminGridCell{adminJoinDateText(u.created)}; }, {}},
        {{QStringLiteral("Type"), 1, std::nullopt, 80}, [](const U& u) { return AdminGridCell{adminUserTypeWire(u.type)}; }, {}},
        {{QStringLiteral("Onboard Source"), 2, std::nullopt, 130}, [](const U& u) { return AdminGridCell{u.onboardSource}; }, {}},
    };
    // The cell function keeps its own copy of the tokens, so it does not depend on the local
    // reference after this function returns.
    if (externalApi)
        columns.push_back({{QStringLiteral("External API Company Admin"), 2, std::nullopt, 170},
                           [t](const U& u) {
                               // A check mark in the success colour for an admin, a slashed circle
                               // without a colour of its own for everyone else.
                               return u.isExternalApiCompanyAdmin ? AdminGridCell{QStringLiteral("\u2713"), t.success}
                                                                  : AdminGridCell{QStringLiteral("\u2298")};
                           },
                           {}});
    // The switch is painted by its own delegate over an empty cell.
    if (resaleCertificate)
        columns.push_back({{QStringLiteral("Resale Certificate"), 2, std::nullopt, 130}, [](const U&) { return AdminGridCell{}; }, {}});
    // The row actions are painted by their own delegate over an empty cell.
    columns.push_back({{QString(), 1, 380.0, 0}, [](const U&) { return AdminGridCell{}; }, {}});
    return columns;
}

// The texts the local search looks through. The type is given in the same form as its column
// shows; the joining date and the two flags are left out.
QStringList adminUserSearchTexts(const AdminUserListItem& u)
{
    return {u.firstName, u.lastName, u.email, u.companyName, adminUserTypeWire(u.type), u.onboardSource};
}

namespace admin_grid_screens_detail {

// The app's own key bundle's decryption key, which seals a password reset.
QCoro::Task<QString> appDecryptionKey(ProviderContainer* container)
{
    // Waits until the key bundle has loaded, so a reset started early does not fail just because
    // the key is not there yet.
    const std::optional<DecryptionEntity> entity = co_await container->read(decryptionEntityStateProvider).awaitLoaded();
    // A missing or empty key throws instead of being returned, so the caller cannot go on to seal
    // a password with it.
    if (!entity || entity->decryption_key.isEmpty())
        throw std::runtime_error("decryptionEntity unavailable (space_5 decode failed)");
    const QString key = entity->decryption_key;
    co_return key;
}

// A reset on the SANDBOX tab of a direct sandbox on its own backend is sealed
// with the sandbox tenant's key, which that backend opens; otherwise with the app's.
QCoro::Task<QString> resetSealingKey(ProviderContainer* container, QPointer<QWidget> view)
{
    // Stays false when the view is gone or sits in no AdminEnvironmentBody, and the app's own key
    // is then used.
    bool sandbox = false;
    // Walks up the parents to the nearest environment body, whose tab decides.
    for (QObject* p = view ? view->parent() : nullptr; p; p = p->parent()) {
        if (auto* body = qobject_cast<AdminEnvironmentBody*>(p)) {
            sandbox = body->environment() == ExternalApiKeyEnvironment::sandbox;
            break;
        }
    }
    // All three conditions must hold. On the SANDBOX tab of a setup whose sandbox shares the
    // backend, for example, the last one fails and the app's key is used.
    if (sandbox && adminSandboxDirect(container->read(clientConfigProvider).state()) && ServiceConfig::sandboxIsSeparateBackend())
        co_return co_await container->read(sandboxTenantKeysProvider).encryptionKey();
    co_return co_await appDecryptionKey(container);
}

// Closing the question without an answer counts as "No".
QCoro::Task<bool> askToContinue(QWidget* context)
{
    std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
    const std::optional<bool> answer =
        co_await showAdminDialog<bool>(context, std::move(answers), QStringLiteral("Do you want to continue ?"));
    co_return answer.value_or(false);
}

} // namespace admin_grid_screens_detail

AdminUsersGridView::AdminUsersGridView(ProviderContainer& container, const AdminService& service, QWidget* parent)
    : QWidget(parent), m_container(container), m_service(service)
{
    setObjectName(QStringLiteral("adminUsersGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("List Users"), this));
    // Both settings are read once, here, so the set of columns stays fixed for the life of the
    // view.
    m_externalApi = container.read(clientConfigProvider).state().externalApiEnabled();
    const bool resaleCertificate = container.read(clientConfigProvider).state().isZdx();
    auto columns = adminUserGridColumns(m_externalApi, resaleCertificate);
    // Relies on adminUserGridColumns() putting the actions last and the certificate column just
    // before them. A negative m_taxColumn stands for no such column.
    m_actionsColumn = int(columns.size()) - 1;
    if (resaleCertificate)
        m_taxColumn = m_actionsColumn - 1;
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load users.");
    // The grid takes its definitions from the columns before they are moved into m_local below;
    // the other way round the list would already be empty.
    m_grid = new AdminDataGrid(AdminLocalGrid<AdminUserListItem>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<AdminUserListItem>>(m_grid, std::move(columns), adminUserSearchTexts);
    const AdminLocalGrid<AdminUserListItem>* local = m_local.get();
    // The delegate looks its row up in the current page each time it asks, so it follows reloads
    // and searches; a row outside the page gives null. A table view does not own its delegates, so
    // the table is passed as the parent that deletes them.
    m_grid->table()->setItemDelegateForColumn(
        m_actionsColumn, new AdminUserActionsDelegate(
                             [local](int row) -> const AdminUserListItem* {
                                 const auto& items = local->page().items;
                                 return row >= 0 && row < int(items.size()) ? &items[std::size_t(row)] : nullptr;
                             },
                             m_grid->table()->itemDelegate(), m_grid->table()));
    if (m_taxColumn >= 0)
        m_grid->table()->setItemDelegateForColumn(
            m_taxColumn, new AdminUserTaxExemptDelegate(
                             [local](int row) -> const AdminUserListItem* {
                                 const auto& items = local->page().items;
                                 return row >= 0 && row < int(items.size()) ? &items[std::size_t(row)] : nullptr;
                             },
                             m_grid->table()->itemDelegate(), m_grid->table()));
    // A table view receives its mouse events on the viewport, so a filter on the table itself
    // would miss the clicks.
    m_grid->table()->viewport()->installEventFilter(this);
    ProviderContainer* c = &container;
    // The key is chosen when a password is reset, not here: at this point the view may have no
    // parent yet, and resetSealingKey() needs the parents to find the environment.
    QPointer<QWidget> self(this);
    m_controller = std::make_unique<AdminUserListController>(
        service, [c, self]() { return admin_grid_screens_detail::resetSealingKey(c, self); });
    QObject::connect(m_controller.get(), &NotifierBase::changed, this, &AdminUsersGridView::showData);
    // Shows the state the controller already has, since a change made before the connection was
    // not signalled to this view.
    showData();
}

// Cuts the connection before the members are destroyed, so that a late signal cannot call
// showData() on a half-destroyed view.
AdminUsersGridView::~AdminUsersGridView()
{
    if (m_controller)
        QObject::disconnect(m_controller.get(), nullptr, this, nullptr);
}

// Returns without the rows; they appear through the controller's changed signal and showData().
void AdminUsersGridView::reload()
{
    m_controller->reload();
}

void AdminUsersGridView::showData()
{
    showAdminListState(*m_local, m_grid, m_controller->state());
}

// Gives an empty rectangle when the row is not on the page or does not offer the action, such as
// Spread on a row without one. An empty rectangle contains no point, so eventFilter() can test the
// result directly.
QRect AdminUsersGridView::actionRect(int row, AdminUserRowAction action) const
{
    const auto& items = m_local->page().items;
    if (row < 0 || row >= int(items.size()))
        return {};
    QTableView* table = m_grid->table();
    const QRect cell = table->visualRect(table->model()->index(row, m_actionsColumn));
    // The rectangles depend on the cell, on whether the row has a spread and on the font, so they
    // are worked out afresh for each call instead of being stored.
    for (const AdminUserActionRect& a :
         adminUserActionRects(cell, adminUserRowHasSpread(items[std::size_t(row)]), table->fontMetrics())) {
        if (a.action == action)
            return a.rect;
    }
    return {};
}

// Empty when there is no certificate column, when the row is not on the page or when this user has
// no switch, so a click there hits nothing.
QRect AdminUsersGridView::taxExemptRect(int row) const
{
    const auto& items = m_local->page().items;
    if (m_taxColumn < 0 || row < 0 || row >= int(items.size()) || !adminUserRowHasTaxExempt(items[std::size_t(row)]))
        return {};
    QTableView* table = m_grid->table();
    return adminUserTaxExemptRect(table->visualRect(table->model()->index(row, m_taxColumn)));
}

// Acts on the release of the button. A hit is swallowed; a click beside the painted parts goes on
// to the table as usual.
bool AdminUsersGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->table()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_grid->table()->indexAt(pos);
        // A valid index has a column of 0 or more, so without a certificate column this comparison
        // cannot match.
        if (index.isValid() && index.column() == m_taxColumn && taxExemptRect(index.row()).contains(pos)) {
            // Copied, because a reload or search can replace the page's items while the task waits
            // for an answer.
            const AdminUserListItem row = m_local->page().items[std::size_t(index.row())];
            QPointer<AdminUsersGridView> self(this);
            launch(QStringLiteral("[ADMIN] user tax exemption"), [self, row]() -> QCoro::Task<void> {
                if (self)
                    co_await self->toggleTaxExempt(row);
            });
            return true;
        }
        if (index.isValid() && index.column() == m_actionsColumn) {
            // At most one action is started: the first whose rectangle holds the click returns
            // from the loop.
            for (const AdminUserRowAction action : {AdminUserRowAction::Edit, AdminUserRowAction::Spread,
                                                    AdminUserRowAction::ResetPassword, AdminUserRowAction::Active}) {
                if (!actionRect(index.row(), action).contains(pos))
                    continue;
                const AdminUserListItem row = m_local->page().items[std::size_t(index.row())];
                QPointer<AdminUsersGridView> self(this);
                launch(QStringLiteral("[ADMIN] user row action"), [self, action, row]() -> QCoro::Task<void> {
                    if (!self)
                        co_return;
                    if (action == AdminUserRowAction::Active)
                        co_await self->toggleActive(row);
                    else if (action == AdminUserRowAction::Edit)
                        co_await self->openEdit(row);
                    else if (action == AdminUserRowAction::ResetPassword)
                        co_await self->openResetPassword(row);
                    else if (action == AdminUserRowAction::Spread)
                        co_await self->openSpread(row);
                });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Asks for the opposite of the state the row had when clicked: an active user is sent as
// setActive(id, false). The row is taken by value so that it lives in the coroutine's frame.
QCoro::Task<void> AdminUsersGridView::toggleActive(AdminUserListItem row)
{
    AdminUserListController* controller = m_controller.get();
    std::function<QCoro::Task<AdminUserActionOutcome>()> action = [controller, row]() {
        return controller->setActive(row.id, !row.isActive);
    };
    co_await confirmRowSwitch(std::move(action), QStringLiteral("Could Not Update User"), QStringLiteral("Update User"));
}

// Works like toggleActive(), with the tax exemption as the value that is reversed.
QCoro::Task<void> AdminUsersGridView::toggleTaxExempt(AdminUserListItem row)
{
    AdminUserListController* controller = m_controller.get();
    std::function<QCoro::Task<AdminUserActionOutcome>()> action = [controller, row]() {
        return controller->setTaxExempt(row.id, !row.isSalesTaxExempt);
    };
    co_await confirmRowSwitch(std::move(action), QStringLiteral("Could Not Update"), QStringLiteral("Update"));
}

// The common path of both switches: ask, run the action, report a failure. The action is a
// function rather than a started task, so nothing is sent before the answer is "Yes".
QCoro::Task<void> AdminUsersGridView::confirmRowSwitch(std::function<QCoro::Task<AdminUserActionOutcome>()> action,
                                                       QString failureTitle, QString actionName)
{
    QPointer<AdminUsersGridView> self(this);
    const bool yes = co_await admin_grid_screens_detail::askToContinue(this);
    if (!self || !yes)
        co_return;
    // The success title is left empty because a successful result is not shown.
    std::function<AdminActionResult(const AdminUserActionOutcome&)> read = [failureTitle](const AdminUserActionOutcome& o) {
        return adminUserActionResult(o, QString(), failureTitle);
    };
    // An empty function, as this screen shows no busy state for a switch.
    std::function<void(bool)> noBusy;
    const AdminActionResult result = co_await runAdminAction<AdminUserActionOutcome>(std::move(action), std::move(read),
                                                                                     std::move(noBusy), actionName);
    // A success shows nothing: the switch follows the patched row.
    if (self && !result.ok)
        co_await showAdminMessage(self, result);
}

// Two lists are loaded before the form opens, and they are treated differently: without the
// onboard sources the form still opens, without the companies it does not.
QCoro::Task<void> AdminUsersGridView::openEdit(AdminUserListItem row)
{
    QPointer<AdminUsersGridView> self(this);
    QStringList sources;
    try {
        const AdminService service = m_service; // kept in this frame while the call runs
        sources = co_await service.getOnboardSources();
    } catch (...) {
        // No sources: the row's own stays the only choice.
    }
    if (!self)
        co_return;
    // The Main Company choices are the companies of this screen's environment.
    const std::optional<std::vector<CompanyRef>> companies = co_await loadAdminCompaniesOrSay(this, m_service);
    if (!self || !companies)
        co_return;
    QStringList companyNames;
    for (const CompanyRef& c : *companies)
        companyNames << c.companyName;
    AdminUserListController* controller = m_controller.get();
    // The form sends the edit itself through this function, which passes the original row along
    // with the changes. Its outcome is kept in the form and read after the dialog has closed.
    auto* form = new AdminUserEditForm(row, companyNames, sources, m_externalApi, [controller, row](AdminUserEdit edit) {
        return controller->editUser(row, edit);
    });
    // The form can be destroyed while the dialog is awaited, for instance together with this view,
    // so it is watched apart from the raw pointer and tested before outcome() is read.
    const QPointer<QObject> formAlive(form);
    co_await showAdminForm(this, QStringLiteral("Edit User"), 420, form, true);
    if (!formAlive)
        co_return;
    const std::optional<AdminUserActionOutcome> outcome = form->outcome();
    // Without an outcome there is nothing to report, so the method ends silently.
    if (self && outcome)
        co_await showAdminMessage(self, adminUserActionResult(*outcome, QStringLiteral("User Updated"),
                                                              QStringLiteral("Could Not Update User")));
}

// The defaults are fetched anew for each opening, and the editor is not opened without them.
QCoro::Task<void> AdminUsersGridView::openSpread(AdminUserListItem row)
{
    QPointer<AdminUsersGridView> self(this);
    std::optional<AdminSpreadDefaults> defaults;
    try {
        const AdminCompaniesService companies(m_service); // the screen's environment
        defaults = co_await companies.getSpreadDefaults();
    } catch (...) {
        // No defaults: the editor does not open, and the admin is told.
    }
    if (!self)
        co_return;
    if (!defaults) {
        const AdminActionResult failed{false, QStringLiteral("Could Not Update Spread"),
                                       QStringLiteral("The spread defaults could not be loaded. Please try again.")};
        co_await showAdminMessage(self, failed);
        co_return;
    }
    // The editor starts from the values in the clicked row, with the loaded defaults beside them.
    AdminSpreadDialogOptions options;
    options.defaults = *defaults;
    options.title = QStringLiteral("Spread");
    options.initialApplied = row.isSpreadApplied;
    options.initialBuyerPercent = row.buyerSpreadPercent;
    options.initialSellerPercent = row.sellerSpreadPercent;
    options.showOverridden = true;
    options.initialOverridden = row.isSpreadOverridden;
    AdminUserListController* controller = m_controller.get();
    const QString id = row.id;
    // The order of the arguments differs on the two sides: the editor passes applied, buyer,
    // seller, overridden, while the controller takes applied, overridden, buyer, seller. Numbers
    // and booleans convert into each other without an error, so a mix-up here would compile.
    const AdminSpreadSubmit submit = [controller, id](bool applied, double buyer, double seller, bool overridden) {
        return controller->updateSpread(id, applied, overridden, buyer, seller);
    };
    // The editor is opened without being awaited and this coroutine ends at once. For that reason
    // the submit function holds its own copies of the id and the controller pointer instead of
    // references to locals.
    openAdminSpreadEditor(self, options, submit, QStringLiteral("Spread Updated"), {});
}

QCoro::Task<void> AdminUsersGridView::openResetPassword(AdminUserListItem row)
{
    QPointer<AdminUsersGridView> self(this);
    // The container is watched as well as the view, because it is needed again after the dialogs.
    QPointer<ProviderContainer> container = &m_container;
    AdminUserListController* controller = m_controller.get();
    const QString email = row.email;
    // An admin resetting their own password keeps the realtime security
    // event from logging them out mid-dialog, and signs out afterwards.
    const auto& user = container->read(currentUserProvider).state();
    // With nobody signed in there is no address to compare, and nullopt is passed instead.
    const bool own = isSelfSecurityChange(user ? std::optional<QString>(user->emailId) : std::nullopt, email);
    // Set before the form opens, because the security event can arrive while the form is still on
    // the screen.
    if (own)
        container->read(selfInitiatedSecurityChangeProvider).set(true);
    auto* form = new AdminResetPasswordForm([controller, email](QString password) {
        return controller->resetPassword(email, password);
    });
    const QPointer<QObject> formAlive(form);
    co_await showAdminForm(this, QStringLiteral("Enter New Password."), 420, form, false);
    // A form that no longer exists is treated like one closed without a result.
    const std::optional<AdminResetPasswordOutcome> outcome =
        formAlive ? form->outcome() : std::optional<AdminResetPasswordOutcome>();
    const bool reset = outcome && std::holds_alternative<AdminResetPasswordSuccess>(*outcome);
    // Done before the return below, so that cancelling the form or a failed reset also clears the
    // flag and later security events are handled as usual again.
    if (own && !reset && container)
        container->read(selfInitiatedSecurityChangeProvider).set(false);
    if (!self || !container || !outcome)
        co_return;
    AdminActionResult result = adminResetPasswordResult(*outcome);
    // Replaces the usual success text, since the sign-out follows as soon as this message is
    // closed.
    if (own && reset)
        result.message = QStringLiteral("Password reset successful. You will be signed out.");
    co_await showAdminMessage(self, result);
    // The flag stays set while the message is open and is cleared just before the logout. The
    // container is tested again, as it may have gone during the wait.
    if (own && reset && container) {
        container->read(selfInitiatedSecurityChangeProvider).set(false);
        if (!self)
            co_return;
        co_await performSecurityLogout(*container);
        // The login page is opened after the logout has finished, if the view and the container
        // are both still there.
        if (self && container)
            container->read(appRouterProvider).go(QStringLiteral("/login"));
    }
}

// One call registers all the admin user screens: four functions add their own routes, and the user
// list is added here.
void registerAdminGridScreens(ScreenRegistry& screens)
{
    registerAdminPreApprovedScreen(screens);
    registerAdminSignUpScreens(screens);
    registerAdminUserCreateScreen(screens);
    registerAdminEmailVerificationScreen(screens);
    // The environment body gets a factory instead of a finished view, so that the grid is built
    // with the service the body hands over. The factory gives the grid no parent.
    screens.registerScreen(QStringLiteral("admin-user-list"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ProviderContainer& container = *context.container;
                               // SANDBOX / PROD for a super admin of a tenant with the external API.
                               auto* body = new AdminEnvironmentBody(
                                   container, AdminEnvironmentScreen::listUsers,
                                   [&container](AdminService& service) -> QWidget* { return new AdminUsersGridView(container, service); });
                               return adminShellPage(match, context, body);
                           });
}

} // namespace ferrolyn
