/*
 * Ties the content of the results route to the kind of the opened hit. The constructor subscribes
 * to the selection and builds once; after that, each change signal runs rebuild, which compares
 * the selected category with the one shown and stops when they match. Otherwise it retires the old
 * content, makes a new results panel and hands it to the screen of the new kind. A tap in that
 * panel goes through openGlobalSearchHit.
 */
#include "ui/desktop/global_search/search_result_screen.h"

#include "core/providers/provider.h"
#include "core/theme/app_theme.h"
#include "features/global_search/global_search.h"
#include "features/seller_orders/seller_order.h"
#include "ui/desktop/global_search/global_search_left_panel.h"
#include "ui/desktop/global_search/global_search_open.h"
#include "ui/desktop/instant_price_search/instant_price_search_view.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/order_management/order_management_screen.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/desktop/seller_orders/seller_screens.h"
#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace search_result_screen_detail {

QWidget* emptyPane(QWidget* parent)
{
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("searchResultEmptyPane"));
    auto* column = new QVBoxLayout(pane);
    auto* heading = new QLabel(QStringLiteral("Search Results"), pane);
    heading->setObjectName(QStringLiteral("searchResultHeading"));
    auto* text = new QLabel(searchResultEmptyPaneText(), pane);
    text->setObjectName(QStringLiteral("searchResultEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    const AppTokens& t = appTokens();
    heading->setStyleSheet(QStringLiteral("color: white; font-family: Syncopate; font-size: 20px; font-weight: 700;"));
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(t.textMuted.name()));
    column->addWidget(heading, 0, Qt::AlignLeft | Qt::AlignTop);
    // The stretches of 1 above and 2 below split the spare height, so 300 spare pixels leave 100
    // above the text and 200 under it.
    column->addStretch(1);
    column->addWidget(text, 0, Qt::AlignCenter);
    column->addStretch(2);
    return pane;
}

} // namespace search_result_screen_detail

QString searchResultEmptyPaneText()
{
    return QStringLiteral("This is the viewing pane.\nSelect from the list on the left to\nreview searched item.");
}

SearchResultScreen::SearchResultScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router)
{
    setObjectName(QStringLiteral("searchResultScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Held through a shared_ptr so that the header can keep it as shared_ptr<void> without naming
    // the subscription type; the right destructor still runs.
    auto selection =
        std::make_shared<ProviderSubscription<GlobalSearchSelectionNotifier>>(container.watch(globalSearchSelectionProvider));
    connect(&selection->get(), &NotifierBase::changed, this, [this] { rebuild(); });
    m_watch = selection;
    // The signal reports later changes only, so the first content is built by hand.
    rebuild();
}

SearchResultScreen::~SearchResultScreen() = default;

void SearchResultScreen::rebuild()
{
    const auto& selected = m_container.read(globalSearchSelectionProvider).state();
    const std::optional<GlobalSearchCategory> category =
        selected ? std::optional<GlobalSearchCategory>(selected->category) : std::nullopt;
    // m_built is needed for the first run: with no hit opened both categories are empty and equal,
    // and nothing would be built. Going from one quote hit to another returns here and keeps the
    // screen.
    if (m_built && category == m_shown)
        return;
    m_built = true;
    m_shown = category;
    // The selection changes inside a tap on the old panel: its content goes later.
    if (m_content) {
        // Hidden and out of the layout at once, so the new content gets the space while the old
        // one waits for the event loop.
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
        m_content = nullptr;
    }
    m_feature = nullptr;

    ProviderContainer* c = &m_container;
    AppRouter* r = &m_router;
    // A new panel for each rebuild, since the former one was given to the content being discarded.
    // The callback captures the container and router, not this screen.
    m_panel = new GlobalSearchLeftPanel(m_container, [c, r](const GlobalSearchResultItem& hit) {
        openGlobalSearchHit(*c, *r, hit);
    });
    QWidget* content = nullptr;
    if (!category) {
        DesktopModuleBodyParts parts;
        parts.leftPanel = m_panel;
        parts.center = search_result_screen_detail::emptyPane(nullptr);
        parts.rightWindow = new QWidget;
        content = new DesktopModuleBody(parts);
    } else {
        // There is no default case: a new category needs its own case here, or content stays null.
        switch (*category) {
        case GlobalSearchCategory::pricing: content = createInstantPriceSearchScreen(m_container, m_panel); break;
        case GlobalSearchCategory::quote: content = new OrderScreen(m_container, m_router, PoMode::Quote, m_panel); break;
        case GlobalSearchCategory::purchase:
            content = new OrderScreen(m_container, m_router, PoMode::Purchase, m_panel);
            break;
        case GlobalSearchCategory::order: content = new OrderManagementScreen(m_container, m_router, m_panel); break;
        case GlobalSearchCategory::previewOrder:
        case GlobalSearchCategory::claimOrder: {
            content = createSellerScreen(m_container, m_router,
                                         *category == GlobalSearchCategory::claimOrder ? SellerOrderMode::claim
                                                                                        : SellerOrderMode::preview,
                                         m_panel);
            break;
        }
        }
        m_feature = content;
    }
    m_content = content;
    layout()->addWidget(content);
}

void registerSearchResultScreen(ScreenRegistry& screens)
{
    // The screen is created without a parent, so the caller of the factory takes it over. The
    // container pointer is dereferenced and must be set.
    screens.registerScreen(QStringLiteral("search-result"), [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
        return new SearchResultScreen(*context.container, context.router);
    });
}

} // namespace ferrolyn
