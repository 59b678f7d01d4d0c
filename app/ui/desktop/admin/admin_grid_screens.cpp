/*
 * Builds the users list of the admin console and registers its screen. The column table and
 * adminUserSearchTexts() say how a user is shown, compared and searched; AdminUsersGridView hands
 * both to an AdminLocalGrid that sits behind the visible grid. The view's constructor ends in
 * reload(), which fetches the list in a coroutine and passes the rows, or the failure, to that
 * local grid. A generation counter shared by all runs of reload() lets only the newest answer
 * through.
 */
#include "ui/desktop/admin/admin_grid_screens.h"

#include "ui/desktop/admin/admin_environment_tabs.h"
#include "ui/desktop/admin/admin_pre_approved_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/admin_display.h"
#include "ui/desktop/admin/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QVBoxLayout>

namespace ferrolyn {

// Each entry joins a heading and its widths with a function that makes the cell and one that
// compares two users. Type and Cohort leave the comparison empty.
std::vector<AdminGridColumn<AdminUserListItem>> adminUserGridColumns()
{
    using U = AdminUserListItem;
    const AppTokens& t = AppTokens::dark();
    return {
        {{QStringLiteral("Name"), 2, std::nullopt, 160},
         [](const U& u) { return AdminGridCell{(u.firstName + QLatin1Char(' ') + u.lastName).trimmed()}; },
         [](const U& a, const U& b) {
             // The last name decides and the first name breaks ties, so Ann Lee comes before Bob
             // Lee although the cell shows the first name first.
             const int c = QString::localeAwareCompare(a.lastName, b.lastName);
             return c != 0 ? c < 0 : QString::localeAwareCompare(a.firstName, b.firstName) < 0;
         }},
        {{QStringLiteral("E-mail"), 3, std::nullopt, 220}, [](const U& u) { return AdminGridCell{u.email}; },
         [](const U& a, const U& b) { return a.email.compare(b.email, Qt::CaseInsensitive) < 0; }},
        {{QStringLiteral("Company"), 2, std::nullopt, 160}, [](const U& u) { return AdminGridCell{u.companyName}; },
         [](const U& a, const U& b) { return QString::localeAwareCompare(a.companyName, b.companyName) < 0; }},
        {{QStringLiteral("Type"), 1, 80.0, 80}, [](const U& u) { return AdminGridCell{adminUserTypeWire(u.type)}; }, {}},
        {{QStringLiteral("Cohort"), 1, std::nullopt, 120}, [](const U& u) { return AdminGridCell{u.onboardSource}; }, {}},
        {{QStringLiteral("Created"), 1, 110.0, 110},
         [](const U& u) { return AdminGridCell{u.created.date().toString(QStringLiteral("M/d/yyyy"))}; },
         [](const U& a, const U& b) { return a.created < b.created; }},
        {{QStringLiteral("Status"), 1, 100.0, 100},
         [t](const U& u) {
             // The colours come from the copy of the tokens held by this function. The comparison
             // below is true only for an active user against an inactive one, so active users come
             // first.
             return AdminGridCell{u.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"),
                                  u.isActive ? t.success : t.danger};
         },
         [](const U& a, const U& b) { return a.isActive > b.isActive; }},
    };
}

QStringList adminUserSearchTexts(const AdminUserListItem& u)
{
    return {u.firstName, u.lastName, u.email, u.companyName, u.onboardSource};
}

AdminUsersGridView::AdminUsersGridView(const AdminService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("adminUsersGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Users"), this));
    auto columns = adminUserGridColumns();
    AdminGridOptions options;
    options.searchDebounceMs = 250;
    options.errorText = QStringLiteral("Could not load users.");
    // definitionsOf() has to read `columns` here, because the vector is moved into the local grid
    // two statements later.
    m_grid = new AdminDataGrid(AdminLocalGrid<AdminUserListItem>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<AdminUserListItem>>(m_grid, std::move(columns), adminUserSearchTexts);
    reload();
}

AdminUsersGridView::~AdminUsersGridView() = default;

void AdminUsersGridView::reload()
{
    // Raising the number makes an answer still on its way stale: if run 1 answers after run 2 has
    // begun, it finds 2 in the view and is dropped.
    const int generation = ++m_generation;
    m_grid->showLoading();
    QPointer<AdminUsersGridView> self(this);
    const AdminService* service = &m_service;
    launch(QStringLiteral("[ADMIN] users"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<AdminUserListItem> rows;
        bool failed = false;
        try {
            rows = co_await service->getUserList();
        } catch (...) {
            // The failure is only noted here and acted on after the generation check, so a late
            // failure cannot replace the rows of a newer run.
            failed = true;
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (failed)
            self->m_local->setFailed();
        else
            self->m_local->setRows(std::move(rows));
    });
}

void registerAdminGridScreens(ScreenRegistry& screens)
{
    registerAdminPreApprovedScreen(screens);
    screens.registerScreen(QStringLiteral("admin-user-list"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ProviderContainer& container = *context.container;
                               // Navigation can be asked for after the router is gone; the guarded
                               // pointer is then null and the request is ignored.
                               QPointer<AppRouter> router = &context.router;
                               // SANDBOX / PROD for a super admin of a tenant with the external API.
                               auto* body = new AdminEnvironmentBody(
                                   container, AdminEnvironmentScreen::listUsers,
                                   [](AdminService& service) -> QWidget* { return new AdminUsersGridView(service); });
                               return new AdminShell(container, match.path, body, [router](const QString& location) {
                                   if (router)
                                       router->go(location);
                               });
                           });
}

} // namespace ferrolyn
