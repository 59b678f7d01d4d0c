/*
 * Switches an admin screen between its sandbox and prod service. The choice lives in the screen's
 * provider, not in the widgets: a click on a tab calls select(), and the provider's changed signal
 * then marks the tab through refresh() and swaps the screen's body through rebuild(). A change
 * made elsewhere takes the same path. The container is held by reference, so it has to outlive the
 * widgets that read it.
 */
#include "ui/desktop/admin/frame/admin_environment_tabs.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_environment_services.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/responsive/ui_scale.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrolyn {

AdminEnvironmentTabs::AdminEnvironmentTabs(ExternalApiKeyEnvironment selected,
                                           std::function<void(ExternalApiKeyEnvironment)> onChanged, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("adminEnvironmentTabs"));
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    const auto make = [this, row](ExternalApiKeyEnvironment env) {
        auto* button = new QPushButton(externalApiKeyEnvironmentWire(env), this);
        button->setObjectName(QStringLiteral("adminEnvironmentTab:") + externalApiKeyEnvironmentWire(env));
        button->setFlat(true);
        // A click doesn't mark the tab itself. That waits for setSelected, so the strip shows a
        // new choice only once its owner confirms it.
        connect(button, &QPushButton::clicked, this, [this, env] {
            if (env == m_selected || !m_onChanged)
                return;
            // The copy keeps the callable alive for the whole call, even if the callback leads to
            // this strip being destroyed.
            const auto onChanged = m_onChanged;
            onChanged(env);
        });
        row->addWidget(button);
        return button;
    };
    m_sandbox = make(ExternalApiKeyEnvironment::sandbox);
    m_prod = make(ExternalApiKeyEnvironment::prod);
    new ScaleBinding(this, [this] { restyle(); });
    restyle();
}

QPushButton* AdminEnvironmentTabs::tab(ExternalApiKeyEnvironment env) const
{
    return env == ExternalApiKeyEnvironment::sandbox ? m_sandbox : m_prod;
}

void AdminEnvironmentTabs::setSelected(ExternalApiKeyEnvironment selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    restyle();
}

void AdminEnvironmentTabs::restyle()
{
    const AppTokens& t = AppTokens::dark();
    const double f = UiScale::of(this);
    setStyleSheet(QStringLiteral("#adminEnvironmentTabs { border: 1px solid %1; border-radius: %2px; }")
                      .arg(t.border.name())
                      .arg(scaledPx(6, f)));
    QColor faint = t.accent;
    faint.setAlphaF(0.12);
    for (QPushButton* button : {m_sandbox, m_prod}) {
        // True when button and choice are both sandbox or both prod. With prod selected, the
        // sandbox button compares true with false and is off; the prod button compares false with
        // false and is on.
        const bool on = (button == m_sandbox) == (m_selected == ExternalApiKeyEnvironment::sandbox);
        button->setFont(scaledFont(TextStyle{}.withSize(12).withWeight(600), f));
        button->setMinimumHeight(scaledPx(26, f));
        button->setCursor(on ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // The transparent 1 px border of the unselected tab takes the same room as the accent one,
        // so labels don't shift when the choice moves. HexArgb is needed because plain name()
        // would drop the alpha of the faint fill.
        button->setStyleSheet(
            on ? QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: %2px; background: %3;"
                                " padding: 0 %4px; }")
                     .arg(t.accent.name())
                     .arg(scaledPx(4, f))
                     .arg(faint.name(QColor::HexArgb))
                     .arg(scaledPx(12, f))
               : QStringLiteral("QPushButton { color: %1; border: 1px solid transparent; background: transparent;"
                                " padding: 0 %2px; }")
                     .arg(t.textMuted.name())
                     .arg(scaledPx(12, f)));
    }
}

AdminScreenEnvironmentTabs::AdminScreenEnvironmentTabs(ProviderContainer& container, AdminEnvironmentScreen screen,
                                                       std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_container(container), m_screen(screen), m_onChanged(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_tabs = new AdminEnvironmentTabs(
        container.read(adminScreenEnvironmentProvider(screen)).state(),
        [this](ExternalApiKeyEnvironment env) {
            // Selects first, so that onChanged already finds the new environment in the provider.
            m_container.read(adminScreenEnvironmentProvider(m_screen)).select(env);
            if (m_onChanged)
                m_onChanged();
        },
        this);
    row->addWidget(m_tabs);
    row->addStretch(1);
    // UniqueConnection keeps a single link per holder if the same one is handed in again. Qt
    // supports it for member functions but not for lambdas, so refresh is connected directly.
    const auto follow = [this](NotifierBase& holder) {
        connect(&holder, &NotifierBase::changed, this, &AdminScreenEnvironmentTabs::refresh, Qt::UniqueConnection);
    };
    m_watches.push_back(std::make_shared<ProviderSubscription<ValueNotifier<bool>>>(
        container.watch(adminEnvironmentTabsEnabledProvider, follow)));
    m_watches.push_back(std::make_shared<ProviderSubscription<AdminScreenEnvironmentController>>(
        container.watch(adminScreenEnvironmentProvider(screen), follow)));
    refresh();
}

void AdminScreenEnvironmentTabs::refresh()
{
    const bool enabled = m_container.read(adminEnvironmentTabsEnabledProvider).state();
    // A strip without a parent is never shown as a window of its own.
    if (parentWidget() || !enabled)
        setVisible(enabled);
    m_tabs->setSelected(m_container.read(adminScreenEnvironmentProvider(m_screen)).state());
}

AdminEnvironmentBody::AdminEnvironmentBody(ProviderContainer& container, AdminEnvironmentScreen screen,
                                           BodyFactory makeBody, QWidget* parent)
    : QWidget(parent), m_container(container), m_screen(screen), m_makeBody(std::move(makeBody))
{
    setObjectName(QStringLiteral("adminEnvironmentBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The body is built again on the change itself; nothing else to reset.
    m_tabs = new AdminScreenEnvironmentTabs(container, screen, {}, this);
    auto* tabsRow = new QHBoxLayout;
    tabsRow->setContentsMargins(24, 16, 24, 0);
    tabsRow->addWidget(m_tabs);
    column->addLayout(tabsRow);
    m_watch = std::make_shared<ProviderSubscription<AdminScreenEnvironmentController>>(container.watch(
        adminScreenEnvironmentProvider(screen), [this](NotifierBase& holder) {
            connect(&holder, &NotifierBase::changed, this, &AdminEnvironmentBody::rebuild, Qt::UniqueConnection);
        }));
    rebuild();
}

void AdminEnvironmentBody::rebuild()
{
    // On the first run m_body is null, so a body is built even when the choice equals the prod
    // that m_environment starts with. Later, a signal without a real change leaves the body and
    // its state alone.
    const ExternalApiKeyEnvironment env = m_container.read(adminScreenEnvironmentProvider(m_screen)).state();
    if (m_body && env == m_environment)
        return;
    m_environment = env;
    // The lists on the other backend start at page 1 with the page size and
    // search text they had here.
    std::vector<AdminGridQuery> queries;
    if (m_body)
        for (const AdminDataGrid* grid : m_body->findChildren<AdminDataGrid*>())
            queries.push_back(grid->query());
    // Has to come after the queries are read, as the grids die with the body. The deletion is
    // immediate, so the environment must not be changed from code running inside the body.
    delete m_body;
    m_body = m_makeBody ? m_makeBody(adminEnvironmentService(m_container, env)) : new QWidget;
    m_body->setParent(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body, 1);
    const QList<AdminDataGrid*> grids = m_body->findChildren<AdminDataGrid*>();
    // Grids are paired by position, so the factory has to create them in the same order each time.
    // With two old grids and three new ones, the first two adopt a query and the third keeps its
    // own.
    for (qsizetype i = 0; i < grids.size() && i < qsizetype(queries.size()); ++i)
        grids[i]->adoptQuery(queries[std::size_t(i)]);
    // setParent() hides a widget, so without this call a body swapped in later would stay
    // invisible.
    m_body->show();
}

} // namespace ferrolyn
