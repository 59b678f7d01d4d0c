/*
 * Shows ACH orders in a grid paged by the server, inside an environment switcher, and lets an
 * admin approve or reject a row. Queries pass through AdminServerGrid to the service; the page
 * that comes back is painted through cellOf, while a factory builds the buttons for the last
 * column. A decision runs as a coroutine that confirms, submits, reloads on success and then
 * reports. m_deciding is shared by that coroutine and the button factory, and setDeciding keeps
 * it, the buttons and the screen's spinner in step. Callbacks hold a QPointer because the panel
 * can go away while they wait.
 */
#include "ui/desktop/admin/payments/ach_credit_orders_screen.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_format.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/order_actions/admin_order_action_screens.h"
#include "ui/desktop/admin/payments/admin_payments_screens.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/router/screen_registry.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ferrolyn {

namespace ach_credit_orders_screen_detail {

// Position of the untitled last entry of columns(). A column added before it must move this number
// and the cases of cellOf together.
constexpr int kActionsColumn = 7;

std::vector<AdminGridColumnDef> columns()
{
    return {
        {QStringLiteral("Delivery Date"), 2, std::nullopt, 120},
        {QStringLiteral("Freight Term"), 2, std::nullopt, 120},
        {QStringLiteral("Internal PO Number"), 2, std::nullopt, 140},
        {QStringLiteral("PO Number"), 2, std::nullopt, 110},
        {QStringLiteral("Price"), 1, std::nullopt, 100},
        {QStringLiteral("Sales Tax"), 1, std::nullopt, 90},
        {QStringLiteral("Status"), 1, std::nullopt, 90},
        {QString(), 1, 180.0, 180},
    };
}

// The case numbers follow the order of columns(). Column 7 falls to the default and paints
// nothing, because its buttons are widgets.
AdminGridCell cellOf(const AchOrderRow& row, int column)
{
    switch (column) {
    case 0:
        return {row.deliveryDate};
    case 1:
        return {row.freightTerm};
    case 2:
        return {row.buyerInternalPo};
    case 3:
        return {row.buyerPoNumber};
    case 4:
        return {formatAdminMoney(row.buyerPoPrice)};
    case 5:
        return {formatAdminMoney(row.salesTax)};
    case 6:
        return {row.statusText()};
    default:
        return {};
    }
}

// The stretch before and after the buttons centres them in the cell.
QWidget* buttonsRow(const std::vector<AdminRowActionButton*>& buttons)
{
    auto* host = new QWidget();
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(6);
    layout->addStretch(1);
    for (auto* b : buttons)
        layout->addWidget(b);
    layout->addStretch(1);
    return host;
}

} // namespace ach_credit_orders_screen_detail

AchOrdersPanel::AchOrdersPanel(AchOrdersService service, AdminGridQuery query, std::function<void(bool)> onBusy,
                               QWidget* parent)
    : QWidget(parent), m_service(std::move(service)), m_onBusy(std::move(onBusy))
{
    namespace d = ach_credit_orders_screen_detail;
    setObjectName(QStringLiteral("achOrdersPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);
    AdminGridOptions options;
    options.searchDebounceMs = 1000;
    options.errorText = QStringLiteral("Could not load ACH credit orders.");
    m_grid = new AdminDataGrid(d::columns(), options, this);
    layout->addWidget(m_grid, 1);
    QPointer<AchOrdersPanel> self(this);
    // The fetch holds its own copy of the service instead of the panel, so a running request does
    // not depend on the panel's lifetime.
    m_rows = std::make_unique<AdminServerGrid<AchOrderRow>>(
        m_grid, std::move(query), [service = m_service](AdminGridQuery q) { return service.getOrders(std::move(q)); },
        &d::cellOf,
        [self] {
            if (self)
                emit self->loaded();
        },
        [self](const AdminGridQuery& q) {
            if (self)
                emit self->queryChanged(q);
        });
    // Rows past the current page and rows with a decision get no widget, so their action cell
    // stays empty.
    m_actions = new AdminGridRowWidgets(m_grid, d::kActionsColumn, [self](int r) -> QWidget* {
        if (!self || r >= int(self->page().items.size()) || !self->page().items[std::size_t(r)].undecided())
            return nullptr;
        std::vector<AdminRowActionButton*> buttons;
        for (const bool approve : {true, false}) {
            std::function<void()> tap;
            // During a decision the buttons are still built but get an empty action; the rebuild
            // in setDeciding swaps the two forms.
            if (!self->m_deciding)
                tap = [self, r, approve] {
                    if (self)
                        self->decide(r, approve);
                };
            auto* b = new AdminRowActionButton(approve ? QStringLiteral("Approve") : QStringLiteral("Reject"), tap);
            b->setObjectName(QStringLiteral("achDecision_%1_%2").arg(r).arg(approve ? QStringLiteral("approve")
                                                                                    : QStringLiteral("reject")));
            buttons.push_back(b);
        }
        return d::buttonsRow(buttons);
    });
    // Comes last because the loaded page is shown through both m_rows and m_actions.
    reload();
}

AchOrdersPanel::~AchOrdersPanel()
{
    // The row widgets go while m_rows still exists, since their factory reads page() through it.
    releaseAdminGridRowWidgets(m_grid, this);
    m_rows.reset();
    // The coroutine of a running decision finds its pointer null and stops before
    // setDeciding(false), so the owner's spinner is turned off here.
    if (m_deciding && m_onBusy)
        m_onBusy(false);
}

void AchOrdersPanel::reload()
{
    m_rows->reload();
}

void AchOrdersPanel::setDeciding(bool deciding)
{
    // The flag changes before the rebuild because the button factory reads it.
    m_deciding = deciding;
    m_actions->rebuild();
    if (m_onBusy)
        m_onBusy(deciding);
}

void AchOrdersPanel::decide(int index, bool approve)
{
    // Checked again because this is public and the page may have changed since the button was
    // drawn. A negative index must be caught before the cast, which would turn -1 into a huge
    // position.
    if (m_deciding || index < 0 || index >= int(page().items.size()) || !page().items[std::size_t(index)].undecided())
        return;
    // A copy, so a reload while the question is open cannot swap the order being decided.
    const AchOrderRow row = page().items[std::size_t(index)];
    QPointer<AchOrdersPanel> self(this);
    const AchOrdersService service = m_service;
    launch(QStringLiteral("[ADMIN] ach decision"), [self, service, row, approve]() -> QCoro::Task<void> {
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const QString title = approve ? QStringLiteral("Approve ACH Order") : QStringLiteral("Reject ACH Order");
        const std::optional<bool> yes =
            co_await showAdminDialog<bool>(self, std::move(answers), QStringLiteral("Do you want to continue?"), title);
        // An answer without a value also differs from true, so it counts as a no. m_deciding is
        // tested again because it is not yet set while the question is open.
        if (!self || yes != true || self->m_deciding)
            co_return;
        self->setDeciding(true);
        const AchOrderDecisionResult result = co_await service.submit(approve, row);
        if (!self)
            co_return;
        // The buttons come back before the outcome is shown, and a failed decision keeps the
        // current page.
        self->setDeciding(false);
        const auto* ok = std::get_if<AchOrderDecisionMessage>(&result);
        if (ok)
            self->reload();
        const QString message = ok ? ok->message : std::get<AchOrderDecisionFailure>(result).message;
        emit self->outcomeShown(ok != nullptr, message);
        std::vector<AdminDialogAnswer<bool>> okButton{{QStringLiteral("Ok"), true}};
        const QString outcomeTitle = ok ? QStringLiteral("ACH Credit Order") : QStringLiteral("Action Failed");
        co_await showAdminDialog<bool>(self, std::move(okButton), message, outcomeTitle);
    });
}

AchCreditOrderScreen::AchCreditOrderScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("achCreditOrderScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(0);
    auto* title = new QHBoxLayout();
    title->setContentsMargins(24, 0, 24, 0);
    title->addWidget(new AdminPageTitle(QStringLiteral("ACH Credit Orders"), this));
    title->addStretch(1);
    m_spinner = new CircularSpinner(18, 2, AppTokens::dark().accent, this);
    m_spinner->setObjectName(QStringLiteral("achDecisionBusy"));
    m_spinner->hide();
    title->addWidget(m_spinner);
    layout->addLayout(title);
    // The panel's destructor may call the busy callback while this screen is being torn down, when
    // the spinner can already be deleted.
    QPointer<CircularSpinner> spinner = m_spinner;
    // A new environment starts at page 1 with the same page size and search.
    m_body = new AdminEnvironmentBody(container, AdminEnvironmentScreen::achOrders, [this, spinner](AdminService& service) -> QWidget* {
        auto* panel = new AchOrdersPanel(AchOrdersService(service.client()), m_query.copyWith(1), [spinner](bool busy) {
            if (spinner)
                spinner->setVisible(busy);
        });
        // Kept on the screen because the panel is replaced with its environment; the factory above
        // reads it for the next one.
        connect(panel, &AchOrdersPanel::queryChanged, this, [this](const AdminGridQuery& q) { m_query = q; });
        return panel;
    }, this);
    layout->addWidget(m_body, 1);
}

AchOrdersPanel* AchCreditOrderScreen::panel() const
{
    // Null when the body is missing or is another kind of widget.
    return qobject_cast<AchOrdersPanel*>(m_body->body());
}

void registerAchCreditOrderScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-ach-credit-orders"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               return adminShellPage(match, context, new AchCreditOrderScreen(*context.container));
                           });
}

} // namespace ferrolyn
