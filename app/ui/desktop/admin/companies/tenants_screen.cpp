/*
 * Builds the admin Tenants page: a grid of tenants, a switch per row for the External API, a
 * Status dialog and the way into the Add Tenant form. The rows and the map of External API flags
 * load separately, and each load carries a number so that an answer overtaken by a newer load is
 * dropped. The last two columns are widgets laid over empty cells, so pageShown sets them again
 * after a model reset and after a change to the flags or the busy set. Coroutines hold the screen
 * by QPointer and test it before touching its members, since it can be destroyed during an await.
 */
#include "ui/desktop/admin/companies/tenants_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/companies/tenant_form_dialog.h"
#include "core/config/runtime_client.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/router/screen_registry.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace ferrolyn {

namespace tenants_screen_detail {

// Positions, counted from zero, in the list tenantColumns returns. pageShown places its widgets by
// these numbers, so adding or moving a column there means changing them too.
constexpr int kExternalApiColumn = 8;
constexpr int kStatusColumn = 9;
// Stands for a value that is absent or not known: no tenant ref, no creation time, no flag for the
// tenant.
const QString kTenantDash = QStringLiteral("\u2014");

// Text and colour travel together so that the grid cells and the status dialog show a flag the
// same way.
struct FlagLook {
    QString text;
    QColor colour;
};

// `pending` matters only when the value is false: it picks the warning look for something still to
// be done over the danger look of a plain No.
FlagLook flagLook(bool value, bool pending)
{
    const AppTokens& t = AppTokens::dark();
    if (value)
        return {QStringLiteral("Yes"), t.success};
    return pending ? FlagLook{QStringLiteral("Pending"), t.warning} : FlagLook{QStringLiteral("No"), t.danger};
}

AdminGridCell flagCell(bool value, bool pending)
{
    const FlagLook look = flagLook(value, pending);
    return AdminGridCell{look.text, look.colour};
}

// The order here fixes the column positions. Each entry pairs a heading with the function that
// fills its cell and the one that compares two rows. The last two have empty cells and no
// comparison, because pageShown covers them with widgets.
std::vector<AdminGridColumn<TenantListRow>> tenantColumns()
{
    using R = TenantListRow;
    // Turns a pointer to a bool member into a comparison: No (0) sorts before Yes (1). The pointer
    // is captured by value because the comparison outlives this call.
    const auto byFlag = [](bool R::*flag) {
        return [flag](const R& a, const R& b) { return int(a.*flag) < int(b.*flag); };
    };
    const QDateTime yearZero(QDate(0, 1, 1), QTime(0, 0), Qt::UTC);
    return {
        {{QStringLiteral("Slug"), 1, std::nullopt, 130}, [](const R& r) { return AdminGridCell{r.slug}; },
         [](const R& a, const R& b) { return a.slug < b.slug; }},
        {{QStringLiteral("Name"), 2, std::nullopt, 160}, [](const R& r) { return AdminGridCell{r.name}; },
         [](const R& a, const R& b) { return a.name < b.name; }},
        {{QStringLiteral("Tenant Ref"), 1, std::nullopt, 150}, [](const R& r) { return AdminGridCell{r.tenantRef.value_or(kTenantDash)}; },
         [](const R& a, const R& b) { return a.tenantRef.value_or(QString()) < b.tenantRef.value_or(QString()); }},
        {{QStringLiteral("Created"), 1, std::nullopt, 110}, [](const R& r) { return AdminGridCell{tenantFormatDate(r.createdAt)}; },
         [yearZero](const R& a, const R& b) { return a.createdAt.value_or(yearZero) < b.createdAt.value_or(yearZero); }},
        {{QStringLiteral("Catalog Schema"), 1, std::nullopt, 120, Qt::AlignCenter},
         [](const R& r) { return flagCell(r.hasCatalogSchema, false); }, byFlag(&R::hasCatalogSchema)},
        {{QStringLiteral("Security Key"), 1, std::nullopt, 110, Qt::AlignCenter},
         [](const R& r) { return flagCell(r.hasSecurityKey, false); }, byFlag(&R::hasSecurityKey)},
        {{QStringLiteral("Default Seller"), 1, std::nullopt, 115, Qt::AlignCenter},
         [](const R& r) { return flagCell(r.defaultSellerIdSet, true); }, byFlag(&R::defaultSellerIdSet)},
        {{QStringLiteral("Products"), 1, std::nullopt, 110, Qt::AlignCenter},
         [](const R& r) {
             // The count appears only once products are loaded, for example 12345 as "12,345";
             // until then the cell reads Pending, while sorting still goes by productCount.
             return r.productsLoaded ? AdminGridCell{tenantThousands(r.productCount), AppTokens::dark().success} : flagCell(false, true);
         },
         [](const R& a, const R& b) { return a.productCount < b.productCount; }},
        {{QStringLiteral("External API"), 1, std::nullopt, 110, Qt::AlignCenter}, [](const R&) { return AdminGridCell{}; }, {}},
        {{QString(), 0, 92.0, 92}, [](const R&) { return AdminGridCell{}; }, {}},
    };
}

// name() gives the colour as #rrggbb, so an alpha value would be lost in the style sheet.
QLabel* statusLabel(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
    return l;
}

// The body of the status dialog for a loaded status.
QWidget* statusBody(const TenantStatus& s, std::function<void()> ok)
{
    const AppTokens& t = AppTokens::dark();
    // Made without a parent; openStatus hands it to a layout, which gives it one.
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    // Shared by both lambdas below, which put the label at `row` and the value at `row++`, so a
    // pair stays on one line. The flags take rows 0 to 3, the rule 4, the counts 5 to 9 and the
    // button 10.
    int row = 0;
    const auto flag = [&](const QString& label, bool value, bool pending) {
        const FlagLook look = flagLook(value, pending);
        grid->addWidget(statusLabel(label, t.textMuted, body), row, 0);
        grid->addWidget(statusLabel(look.text, look.colour, body), row++, 1, Qt::AlignRight);
    };
    flag(QStringLiteral("Catalog schema"), s.hasCatalogSchema, false);
    flag(QStringLiteral("Security key set"), s.hasSecurityKey, false);
    flag(QStringLiteral("Default seller set"), s.defaultSellerIdSet, true);
    flag(QStringLiteral("Products loaded"), s.productsLoaded, true);
    auto* line = new QFrame(body);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(t.textMuted.name()));
    grid->addWidget(line, row++, 0, 1, 2);
    // A count below 1 is drawn in the warning colour, to point out what the tenant still lacks.
    const auto count = [&](const QString& label, qint64 value) {
        grid->addWidget(statusLabel(label, t.textMuted, body), row, 0);
        auto* v = statusLabel(QString::number(value), value < 1 ? t.warning : t.textPrimary, body);
        // The object name contains the visible label, so rewording a label also changes the name
        // the value is found by.
        v->setObjectName(QStringLiteral("tenantStatusCount:") + label);
        grid->addWidget(v, row++, 1, Qt::AlignRight);
    };
    count(QStringLiteral("Products"), s.productCount);
    count(QStringLiteral("Notification settings"), s.notificationSettingsCount);
    count(QStringLiteral("Email settings"), s.emailSettingsCount);
    count(QStringLiteral("Email templates"), s.emailTemplatesCount);
    count(QStringLiteral("Admin recipients"), s.adminRecipientsCount);
    grid->addWidget(new AdminDialogButton(QStringLiteral("Ok"), true, std::move(ok), body), row, 1, Qt::AlignRight);
    return body;
}

} // namespace tenants_screen_detail

using namespace tenants_screen_detail;

// Groups the digits in threes. A comma goes before digit i when the digits left, counting that
// one, are a multiple of three: 1234567 has seven digits, so commas fall at i = 1 and i = 4,
// giving "1,234,567". The sign is set aside first, so -123456 gives "-123,456" with no comma after
// the minus.
QString tenantThousands(qint64 count)
{
    const QString digits = QString::number(count < 0 ? -count : count);
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return count < 0 ? QLatin1Char('-') + out : out;
}

// Month, day, year in the viewer's own time zone, so the day can differ from the stored one: 02:00
// UTC on 1 January 2024 reads 12/31/2023 five hours west of UTC.
QString tenantFormatDate(const std::optional<QDateTime>& time)
{
    if (!time)
        return kTenantDash;
    const QDate d = time->toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.year());
}

QString tenantCreatedMessage(const TenantProvisionResult& r)
{
    QString todo;
    if (r.catalogEmpty)
        todo += QStringLiteral("upload the product catalog");
    // The separator is needed only when both tasks remain; with one of them, the text stands
    // alone.
    if (r.catalogEmpty && !r.defaultSellerIdSet)
        todo += QStringLiteral(", ");
    if (!r.defaultSellerIdSet)
        todo += QStringLiteral("set the default seller");
    const QString last = todo.isEmpty() ? QStringLiteral("Nothing else is needed.")
                                        : QStringLiteral("Still to do: ") + todo + QStringLiteral(". Neither is part of provisioning.");
    // The empty strings become blank lines once the list is joined, setting the details apart from
    // the first and last sentences.
    return QStringList{r.name + QStringLiteral(" (") + r.slug + QStringLiteral(") is provisioned."), QString(),
                       QStringLiteral("Tenant Ref: ") + r.tenantRef,
                       QStringLiteral("Admin user: ") + r.adminEmail + QStringLiteral(" (") + r.adminRole + QLatin1Char(')'),
                       QString(), last}
        .join(QLatin1Char('\n'));
}

TenantsScreen::TenantsScreen(const AdminService& service, QString environment, std::function<QString()> sealingKey,
                             QWidget* parent)
    : QWidget(parent), m_service(service), m_environment(std::move(environment)), m_sealingKey(std::move(sealingKey))
{
    setObjectName(QStringLiteral("adminTenantsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Tenants"), this));
    // Kept in a variable because it is used twice: the grid reads the headings from it first, and
    // only then is it moved into m_local.
    auto columns = tenantColumns();
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load tenants.");
    options.searchHint = QStringLiteral("Search Tenant");
    m_grid = new AdminDataGrid(AdminLocalGrid<TenantListRow>::definitionsOf(columns), options, this);
    auto* add = new AdminDialogButton(QStringLiteral("Add Tenant"), true, [this] { openAddTenant(); }, this);
    add->setObjectName(QStringLiteral("tenantAdd"));
    m_grid->addAction(add);
    layout->addWidget(m_grid, 1);
    // These are the strings m_local takes from a row. A missing ref gives an empty string here,
    // not the dash shown in the cell.
    m_local = std::make_unique<AdminLocalGrid<TenantListRow>>(m_grid, std::move(columns), [](const TenantListRow& r) {
        return QStringList{r.slug, r.name, r.tenantRef.value_or(QString())};
    });
    // A model reset makes the view drop its index widgets, so the switches and Status buttons have
    // to be put back after each one.
    m_pageConnection = connect(m_grid->table()->model(), &QAbstractItemModel::modelReset, this, [this] { pageShown(); });
    // The two loads run side by side and may finish in either order; pageShown copes with rows
    // that have no flags yet.
    reload();
    reloadFlags();
}

TenantsScreen::~TenantsScreen()
{
    // Both steps must come before the base destructor, which deletes the child grid. Qt would cut
    // the connection only in ~QObject, too late to keep a reset during teardown from reaching
    // pageShown, and m_local was built around m_grid.
    disconnect(m_pageConnection);
    m_local.reset();
}

void TenantsScreen::reload()
{
    // Each call takes the next number. If calls 5 and 6 overlap and the answer to 5 comes last, it
    // no longer matches m_generation and is ignored, whether it succeeded or failed.
    const int generation = ++m_generation;
    QPointer<TenantsScreen> self(this);
    // The coroutine uses its own copy of the service, so it does not reach through a screen that
    // may be gone.
    const AdminCompaniesService service = m_service;
    launch(QStringLiteral("[ADMIN] tenants"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<TenantListRow> rows;
        bool failed = false;
        try {
            rows = co_await service.getTenants();
        } catch (...) {
            // Only noted here, so that the check for an outdated load comes before the grid shows
            // an error.
            failed = true;
        }
        // `self` has to be tested first: m_generation cannot be read once the screen is destroyed.
        if (!self || self->m_generation != generation)
            co_return;
        if (failed)
            self->m_local->setFailed();
        else
            self->m_local->setRows(std::move(rows));
    });
}

void TenantsScreen::reloadFlags()
{
    // Counted apart from m_generation, so reloading the rows does not cancel a running load of the
    // flags, or the reverse.
    const int generation = ++m_flagsGeneration;
    // Old values are dropped and the page redrawn at once, so the rows show a dash, with no switch
    // to click, while the new map loads.
    m_flags.reset();
    pageShown();
    QPointer<TenantsScreen> self(this);
    const AdminCompaniesService service = m_service;
    launch(QStringLiteral("[ADMIN] tenant external API"), [self, service, generation]() -> QCoro::Task<void> {
        std::optional<QHash<QString, bool>> flags;
        try {
            QHash<QString, bool> map;
            for (const TenantExternalApiFlag& f : co_await service.getTenantExternalApiFlags())
                map.insert(f.tenantId, f.externalApiEnabled);
            // Assigned only after the whole list is read, so a failure leaves `flags` empty and
            // never half filled.
            flags = map;
        } catch (...) {
            // Every row shows "—" until a later load works.
        }
        if (!self || self->m_flagsGeneration != generation)
            co_return;
        self->m_flags = flags;
        self->pageShown();
    });
}

// Null when the tenant is not on the shown page or its flag is unknown, since only a known flag
// gets a check box. The pointer should not be kept, because pageShown replaces the widgets.
QCheckBox* TenantsScreen::switchOf(const QString& tenantId) const
{
    return m_grid->table()->findChild<QCheckBox*>(QStringLiteral("tenantExternalApi:") + tenantId);
}

// Null when the tenant is not on the shown page. Unlike the switch, the button does not depend on
// the flags.
QWidget* TenantsScreen::statusButtonOf(const QString& tenantId) const
{
    return m_grid->table()->findChild<QWidget*>(QStringLiteral("tenantStatus:") + tenantId);
}

// Sets the widgets of the last two columns for each row on the page. It can be called at any time:
// setIndexWidget hands the new widget to the view, which deletes the one it replaces.
void TenantsScreen::pageShown()
{
    if (!m_local)
        return;
    QTableView* table = m_grid->table();
    const std::vector<TenantListRow>& page = m_local->page().items;
    const int shown = table->model()->rowCount();
    // Stops at the shorter of the page and the model, so a widget is never set for a row the model
    // does not have.
    for (int row = 0; row < int(page.size()) && row < shown; ++row) {
        // A copy, because the handlers below outlive this loop and the page may have changed by
        // the time they run.
        const TenantListRow tenant = page[std::size_t(row)];
        auto* cell = new QWidget(table);
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        // Without a map this is only a placeholder iterator; the test below checks m_flags first,
        // so it is not compared or read.
        const auto flag = m_flags ? m_flags->constFind(tenant.id) : QHash<QString, bool>::const_iterator();
        if (!m_flags || flag == m_flags->constEnd()) {
            h->addWidget(statusLabel(kTenantDash, AppTokens::dark().textMuted, cell), 0, Qt::AlignCenter);
        } else {
            auto* toggle = new QCheckBox(cell);
            toggle->setObjectName(QStringLiteral("tenantExternalApi:") + tenant.id);
            toggle->setChecked(*flag);
            // Disabled while a change for this tenant is under way. The busy set is keyed by id,
            // so the state follows the tenant through sorting and paging.
            toggle->setEnabled(!m_busy.contains(tenant.id));
            const bool current = *flag;
            // Qt sends clicked for a click but not for setChecked, so putting the box back does
            // not ask the question again.
            connect(toggle, &QCheckBox::clicked, this, [this, tenant, current, toggle] {
                // The switch shows the map's value until the server says otherwise.
                const QSignalBlocker block(toggle);
                toggle->setChecked(current);
                confirmToggle(tenant, current);
            });
            h->addWidget(toggle, 0, Qt::AlignCenter);
        }
        table->setIndexWidget(table->model()->index(row, kExternalApiColumn), cell);
        auto* status = new AdminDialogButton(QStringLiteral("Status"), false, [this, tenant] { openStatus(tenant); }, table);
        status->setObjectName(QStringLiteral("tenantStatus:") + tenant.id);
        table->setIndexWidget(table->model()->index(row, kStatusColumn), status);
    }
}

// Asks, sends the opposite of `current`, then shows what the server answered. The switch itself is
// not moved ahead of the answer.
void TenantsScreen::confirmToggle(const TenantListRow& row, bool current)
{
    if (m_busy.contains(row.id))
        return;
    const QString who = row.name + QStringLiteral(" (") + row.slug + QStringLiteral(")?");
    const QString title = current ? QStringLiteral("Turn Off External API") : QStringLiteral("Turn On External API");
    const QString message = current ? QStringLiteral("Turn the External API off for ") + who
                                          + QStringLiteral(" Its partner API keys will be refused until it is turned back on. The keys themselves are kept.")
                                    : QStringLiteral("Turn the External API on for ") + who
                                          + QStringLiteral(" Its existing partner API keys will be accepted again.");
    QPointer<TenantsScreen> self(this);
    const AdminCompaniesService service = m_service;
    const QString id = row.id;
    launch(QStringLiteral("[ADMIN] tenant external API switch"), [self, service, id, current, title, message]() -> QCoro::Task<void> {
        const std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const std::optional<bool> yes =
            co_await showAdminDialog<bool>(self, answers, message, title);
        // Closing the question without an answer counts as No.
        if (!self || !yes.value_or(false))
            co_return;
        // Marked only after a Yes, so the switch stays usable when the question is declined. The
        // redraw then disables it.
        self->m_busy.insert(id);
        self->pageShown();
        // Three endings are possible: a success or an error held in `outcome`, or an exception,
        // which leaves `outcome` empty and its text in `failure`.
        std::optional<TenantExternalApiOutcome> outcome;
        QString failure;
        try {
            outcome = co_await service.setTenantExternalApiEnabled(id, !current);
        } catch (...) {
            failure = adminFailureMessage(std::current_exception());
        }
        if (!self)
            co_return;
        // Cleared before the branches below, so whichever redraw follows enables the switch again.
        self->m_busy.remove(id);
        if (outcome && std::holds_alternative<TenantExternalApiSuccess>(*outcome)) {
            // reloadFlags may have emptied the map during the await; then there is nothing to
            // update. Otherwise the value the server reports is stored, not the one asked for.
            if (self->m_flags)
                self->m_flags->insert(id, std::get<TenantExternalApiSuccess>(*outcome).enabled);
            self->pageShown();
            co_return;
        }
        // The success case has already returned, so an outcome that is present holds the error
        // here.
        const QString text = outcome ? std::get<TenantExternalApiError>(*outcome).message : failure;
        // What the switch is now is not known: read the map again.
        if (outcome && text == kTenantFlagUnconfirmed)
            self->reloadFlags();
        else
            self->pageShown();
        // Shown last, so the grid is already redrawn or reloading while the message is open.
        const AdminActionResult shownMessage{false, QStringLiteral("Could Not Update"), text};
        co_await showAdminMessage(self, shownMessage);
    });
}

// Opens the dialog at once with a spinner, then swaps in the status or an error line when the load
// ends.
void TenantsScreen::openStatus(const TenantListRow& row)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new CircularSpinner(28, 2, AppTokens::dark().accent, holder);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    // The dialog deletes itself when closed, which can happen while the status is loading, so the
    // coroutine must be able to see that it is gone.
    QPointer<AdminFormDialog> dialog =
        new AdminFormDialog(this, QStringLiteral("Tenant Status \u2014 ") + row.slug, 460, holder);
    dialog->setObjectName(QStringLiteral("tenantStatusDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const AdminCompaniesService service = m_service;
    QPointer<QWidget> holderPtr(holder);
    const QString id = row.id;
    launch(QStringLiteral("[ADMIN] tenant status"), [dialog, holderPtr, service, id]() -> QCoro::Task<void> {
        // Stays empty if the load throws, and that is what selects the error line below.
        std::optional<TenantStatus> status;
        try {
            status = co_await service.getTenantStatus(id);
        } catch (...) {
        }
        if (!dialog || !holderPtr)
            co_return;
        QLayout* layout = holderPtr->layout();
        // takeAt only removes the item from the layout; the spinner and the item each need
        // deleting, or the spinner would stay visible beside the new content.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (status) {
            layout->addWidget(statusBody(*status, [dialog] {
                if (dialog)
                    dialog->finishWith(true);
            }));
        } else {
            layout->addWidget(new QLabel(QStringLiteral("Could not load status for this tenant.")));
        }
    });
}

void TenantsScreen::openAddTenant()
{
    QPointer<TenantsScreen> self(this);
    // The key is asked for on each opening, not stored, so the form gets the one current at that
    // moment, or an empty string when no getter was given.
    openAddTenantDialog(this, m_service, m_environment, m_sealingKey ? m_sealingKey() : QString(),
                        [self](const TenantProvisionResult& result) {
                            if (!self)
                                return;
                            // Both are needed: the first brings in the new tenant's row, the
                            // second its External API flag.
                            self->reload();
                            self->reloadFlags();
                            const QPointer<TenantsScreen> screen = self;
                            launch(QStringLiteral("[ADMIN] tenant created"), [screen, result]() -> QCoro::Task<void> {
                                const AdminActionResult shownMessage{true, QStringLiteral("Tenant Created"),
                                                                                    tenantCreatedMessage(result)};
                                co_await showAdminMessage(screen, shownMessage);
                            });
                        });
}

void registerTenantsScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-tenants"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer& container = *context.container;
        const QString environment = appEnvName(container.read(appEnvProvider).state());
        // The key getter keeps this pointer and runs on later clicks, so the container must
        // outlive the screen.
        ProviderContainer* c = &container;
        // The environment name is fixed when the page is built, while the key is read through a
        // getter, so an entity that arrives later is still picked up. Until there is one, the key
        // is empty.
        auto* body = new TenantsScreen(container.read(adminServiceProvider), environment, [c]() {
            const auto& entity = c->read(decryptionEntityProvider).state();
            return entity ? entity->decryption_key : QString();
        });
        return adminShellPage(match, context, body);
    });
}

} // namespace ferrolyn
