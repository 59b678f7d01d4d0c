/*
 * Builds a searchable table of users and turns a click on a row into the start of an
 * impersonation. The search text and the user list live in providers, and a change of either runs
 * refresh(), which shows a message or the filtered rows. Row numbers therefore refer to the
 * filtered model, not to the full list. The start itself is a coroutine that can outlive the
 * screen, so it checks that the screen still exists before it reports an error or navigates.
 */
#include "ui/desktop/admin/users/impersonate_screen.h"

#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/primitives/snack_bar.h"
#include "ui/responsive/ui_scale.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace ferrolyn {

namespace impersonate_screen_detail {

const AppTokens& tokens() { return AppTokens::dark(); }

} // namespace impersonate_screen_detail

// Replaces all rows in one model reset. An equal list returns early, because a reset invalidates
// every index the view holds, and refresh() also runs for changes that leave the rows the same.
void ImpersonableUsersModel::setUsers(std::vector<ImpersonableUser> users)
{
    if (users == m_users)
        return;
    beginResetModel();
    m_users = std::move(users);
    endResetModel();
}

int ImpersonableUsersModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invalid root index has rows. A cell reports none, as Qt expects of a
    // table model.
    return parent.isValid() ? 0 : int(m_users.size());
}

int ImpersonableUsersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant ImpersonableUsersModel::data(const QModelIndex& index, int role) const
{
    // The row is checked before the vector is indexed, so an index past the last user yields an
    // empty value. Roles other than the display text fall back to the view's defaults.
    if (!index.isValid() || index.row() >= int(m_users.size()) || role != Qt::DisplayRole)
        return {};
    const ImpersonableUser& u = m_users[size_t(index.row())];
    switch (index.column()) {
    case 0: return u.firstName;
    case 1: return u.lastName;
    case 2: return u.email;
    }
    return {};
}

QVariant ImpersonableUsersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return QStringLiteral("First Name");
    case 1: return QStringLiteral("Last Name");
    case 2: return QStringLiteral("Email");
    }
    return {};
}

ImpersonateScreen::ImpersonateScreen(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router)
{
    using namespace impersonate_screen_detail;
    setObjectName(QStringLiteral("impersonateScreen"));
    const AppTokens& t = tokens();

    auto* centre = new QWidget;
    centre->setObjectName(QStringLiteral("impersonateCentre"));
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(centre);
    bar->setObjectName(QStringLiteral("impersonateSearchBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#impersonateSearchBar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(t.panel.name(), t.border.name()));
    auto* barRow = new QVBoxLayout(bar);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("impersonateSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search User"));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; border: none; }"));
    // Restores the search kept in the provider. This comes before the connect below, so filling
    // the field does not write the same text back.
    m_search->setText(container.read(impersonateSearchProvider).state());
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_container.read(impersonateSearchProvider).set(text); });
    barRow->addWidget(m_search);
    column->addWidget(bar);

    m_area = new QStackedWidget(centre);
    m_message = new QLabel(m_area);
    m_message->setObjectName(QStringLiteral("impersonateMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(t.textMuted.name()));
    m_model = new ImpersonableUsersModel(this);
    m_table = new QTableView(m_area);
    m_table->setObjectName(QStringLiteral("impersonateTable"));
    m_table->setModel(m_model);
    m_table->setMouseTracking(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The two name columns take the width of their contents and the email column takes what is
    // left, which fits with the horizontal scroll bar being switched off above.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->viewport()->setCursor(Qt::PointingHandCursor);
    m_table->setStyleSheet(
        QStringLiteral("QTableView { background: %1; color: white; border: none; }"
                       " QTableView::item { border-bottom: 1px solid %2; padding: 0 12px; }"
                       " QTableView::item:hover { background: %3; }"
                       " QHeaderView::section { background: %1; color: %4; border: none;"
                       " border-bottom: 1px solid %2; padding: 8px 12px; font-weight: 600; }")
            .arg(t.background.name(), t.border.name(), t.inputFill.name(), t.textMuted.name()));
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) { startImpersonationAt(index.row()); });
    m_area->addWidget(m_message);
    m_area->addWidget(m_table);
    column->addWidget(m_area, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DesktopModuleBodyParts parts;
    parts.leftPanel = new QWidget;
    parts.center = centre;
    parts.rightWindow = new QWidget;
    layout->addWidget(new DesktopModuleBody(parts, this));

    // Should this run again for the same holder, the unique connection keeps refresh() from being
    // called twice per change. Qt can only detect duplicates for member function pointers, so a
    // lambda as the slot would not work here.
    const auto follow = [this](NotifierBase& holder) {
        connect(&holder, &NotifierBase::changed, this, &ImpersonateScreen::refresh, Qt::UniqueConnection);
    };
    // The two subscriptions have different types; shared_ptr<void> lets them share one vector and
    // still destroys each with its real type. They stay alive as long as the screen does.
    m_watches.push_back(std::make_shared<ProviderSubscription<ImpersonableUsersNotifier>>(
        container.watch(impersonableUsersProvider, follow)));
    m_watches.push_back(std::make_shared<ProviderSubscription<ImpersonateSearchNotifier>>(
        container.watch(impersonateSearchProvider, follow)));
    // Fonts and row height are derived from the same UiScale here, so text and rows grow together.
    new ScaleBinding(this, [this] {
        const QFont font = scaledFont(TextStyle{}.withSize(13), UiScale::of(this));
        m_search->setFont(font);
        m_table->setFont(font);
        m_table->horizontalHeader()->setFont(scaledFont(TextStyle{}.withSize(13).withWeight(600), UiScale::of(this)));
        m_message->setFont(font);
        m_table->verticalHeader()->setDefaultSectionSize(scaledPx(40, UiScale::of(this)));
    });
    // Shows the state the providers already hold; the load started next is not awaited, and its
    // results arrive through the watches.
    refresh();
    launchDetached(QStringLiteral("impersonable users"), container.read(impersonableUsersProvider).load());
}

ImpersonateScreen::~ImpersonateScreen() = default;

// Tells which page is up by comparing the current widget, so a text left in the label from an
// earlier load is not reported while the table shows.
QString ImpersonateScreen::messageText() const
{
    return m_area->currentWidget() == m_message ? m_message->text() : QString();
}

// Chooses the page by priority: loading first, then an error, then the table. A state that is
// loading and still carries an error therefore shows the loading text. The model is left untouched
// in the first two cases, so its old rows stay behind the message.
void ImpersonateScreen::refresh()
{
    const ImpersonableUsersState& list = m_container.read(impersonableUsersProvider).state();
    if (list.loading) {
        m_message->setText(QStringLiteral("Loading\u2026"));
        m_area->setCurrentWidget(m_message);
        return;
    }
    if (list.error) {
        m_message->setText(*list.error);
        m_area->setCurrentWidget(m_message);
        return;
    }
    // Filters the full list anew each time, so shortening the search text brings back rows that a
    // longer one had hidden.
    m_model->setUsers(filterImpersonableUsers(list.users, m_container.read(impersonateSearchProvider).state()));
    m_area->setCurrentWidget(m_table);
}

// Takes an index into the filtered rows. With three rows shown, 0 to 2 start an impersonation,
// while -1 and 3 are ignored. The user is passed on by value, so a model reset during the wait
// cannot pull it away from the coroutine.
void ImpersonateScreen::startImpersonationAt(int row)
{
    if (row < 0 || row >= int(m_model->users().size()))
        return;
    launchDetached(QStringLiteral("impersonation start"), startImpersonation(m_model->users()[size_t(row)]));
}

// Everything needed across the wait is copied into locals first, because the screen may be
// destroyed while the coroutine is suspended. After the co_await no member may be touched until
// the guard has been checked.
QCoro::Task<void> ImpersonateScreen::startImpersonation(ImpersonableUser user)
{
    const AliveGuard alive = m_lifetime.guard();
    ProviderContainer* container = &m_container;
    QPointer<AppRouter> router = m_router;
    const ImpersonationStartOutcome outcome = co_await container->read(impersonationProvider).start(std::move(user));
    // With the screen gone there is no parent for a message and no navigation is done, even if the
    // start succeeded.
    if (!alive)
        co_return;
    if (const auto* error = std::get_if<ImpersonationStartError>(&outcome)) {
        SnackBar::show(this, error->message);
        co_return;
    }
    // The route is used only if both the state and its landingRoute are set; if either is missing,
    // the fallback is /home.
    const auto& state = container->read(impersonationProvider).state();
    const QString landing = state && state->landingRoute ? *state->landingRoute : QStringLiteral("/home");
    // The QPointer turns null when the router is destroyed during the wait, and a null router
    // given to the constructor ends here too.
    if (router)
        router->go(landing);
}

} // namespace ferrolyn
