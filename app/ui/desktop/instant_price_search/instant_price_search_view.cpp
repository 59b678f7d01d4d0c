/*
 * Shows the instant price search as a left list, a centre results panel and a right share panel,
 * and keeps them in step with the container's holders. Data goes round in a loop: a holder's
 * change queues one sync, sync reads the holders into fresh input structs, and the callbacks in
 * those structs lead to the page object's handlers, which may change holders again. The centre
 * panel is kept while the page state's generation stays the same and is replaced when it moves on.
 * The page object must exist before the panels are given inputs and must outlive them. An outer
 * screen puts the whole view behind a login gate that admits buyers.
 */
#include "ui/desktop/instant_price_search/instant_price_search_view.h"

#include "core/config/runtime_client.h"
#include "core/loading/submit_guard.h"
#include <QEvent>
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/auth_gate.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/catalogue_update_signal.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/price_search_suggestions.h"
#include "features/search_pricing/services/pricing_service.h"
#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"
#include "ui/desktop/instant_price_search/price_search_edit_price/feedback_saved_badge.h"
#include "ui/desktop/instant_price_search/price_search_edit_price/price_search_edit_price.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"
#include "ui/desktop/layout/desktop_layout.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

const QColor kCentreFill(0x19, 0x1A, 0x20);

// The price editor and saved badge laid over a row of the results list.
class PageRowOverlays final : public PriceSearchRowOverlays {
public:
    // The container is held by reference and passed on to each badge, so it must outlive this
    // object and the badges.
    explicit PageRowOverlays(ProviderContainer& container) : m_container(container) {}

    // Copies the request into the editor's own inputs, so the editor does not depend on the
    // request after this call. The editor becomes a child of `parent`.
    QWidget* createEditor(const PriceSearchEditorRequest& request, QWidget* parent) override
    {
        PriceSearchEditPriceInputs in;
        in.currentPrice = request.row.price;
        in.defaultZip = request.defaultZip;
        in.unit = request.unitLabel;
        in.unitChoices = request.unitChoices;
        in.fourDecimalUnits = request.fourDecimalUnits;
        in.isSafeProduct = request.safeProduct;
        // A row with an earlier answer opens with that quantity, price and zip filled in;
        // otherwise the three fields keep their defaults.
        if (request.earlier) {
            in.earlierQuantity = request.earlier->quantity;
            in.earlierPrice = request.earlier->price;
            in.earlierZip = request.earlier->zip;
        }
        // Captures a copy of the submit callback, because `request` is only a reference and the
        // user submits long after this call has returned. The submission is copied into a shared
        // constant object, so it can be passed on without further copies. An empty callback makes
        // submitting do nothing.
        in.onSubmit = [submit = request.submit](const PriceSearchEditPriceSubmission& s) {
            if (submit)
                submit(std::make_shared<const PriceSearchEditPriceSubmission>(s));
        };
        in.onCancel = request.cancel;
        in.preview = request.preview;
        in.onOpen = request.open;
        return new PriceSearchEditPrice(std::move(in), parent);
    }

    QWidget* createSavedBadge(const PriceSearchSavedBadgeRequest& request, QWidget* parent) override
    {
        // Without a submission there is nothing to show, so the caller must expect a null widget
        // here.
        if (!request.submission)
            return nullptr;
        FeedbackSavedBadgeInputs in;
        in.submission = *request.submission;
        in.selected = request.selected;
        in.onEdit = request.edit;
        in.rightInset = request.rightInset;
        in.showConfirmation = request.showConfirmation;
        in.onDismiss = request.dismiss;
        in.hovered = request.hovered;
        return new FeedbackSavedBadge(m_container, std::move(in), parent);
    }

private:
    ProviderContainer& m_container;
};

// Takes its arguments by value because a coroutine can outlive the caller's references. The empty
// optional means the page was already gone, which keeps that case apart from the handler's own
// true or false.
QCoro::Task<std::optional<bool>> sendFeedback(QPointer<InstantPriceSearchPage> page, PriceSearchResult row,
                                              PriceSearchEditPriceSubmission submission)
{
    if (!page)
        co_return std::nullopt;
    co_return co_await page->handlePriceFeedback(std::move(row), std::move(submission));
}

// Same guard as for feedback, but a page that is gone gives an empty price map, so the caller gets
// a result and not a failure.
QCoro::Task<ProductPriceMap> fetchFor(QPointer<InstantPriceSearchPage> page, QStringList ids,
                                      PriceSearchContext context)
{
    if (!page)
        co_return ProductPriceMap();
    co_return co_await page->fetchRealPrices(std::move(ids), context);
}

// Null when nothing is selected and also when the id is no longer in the list. The pointer refers
// to an element of `searches`, so use it before that list can change and do not store it.
const SavedSearchModel* selectedSearch(const SavedSearchList& searches, const std::optional<QString>& id)
{
    if (!id)
        return nullptr;
    for (const SavedSearchModel& s : searches)
        if (s.id == *id)
            return &s;
    return nullptr;
}

} // namespace

// The page object is created first because the list inputs and the right panel both take its
// address. Its second argument tells it whether the left panel came from outside, in which case no
// saved search list is built here and `m_list` has nothing to update.
InstantPriceSearchView::InstantPriceSearchView(ProviderContainer& container, QWidget* leftPanel, QWidget* parent)
    : QWidget(parent), m_container(container),
      m_page(std::make_unique<InstantPriceSearchPage>(container, leftPanel != nullptr)),
      m_overlays(std::make_shared<PageRowOverlays>(container))
{
    setObjectName(QStringLiteral("instantPriceSearchView"));
    QWidget* left = leftPanel;
    if (!left) {
        m_list = new SavedSearchListPanel(container, listInputs(), this);
        left = m_list;
    }
    m_centre = new QWidget(this);
    m_centre->setObjectName(QStringLiteral("instantPriceSearchCentre"));
    // A plain QWidget does not paint its palette's window colour by itself; without this flag the
    // fill set below would not show.
    m_centre->setAutoFillBackground(true);
    QPalette fill = m_centre->palette();
    fill.setColor(QPalette::Window, kCentreFill);
    m_centre->setPalette(fill);
    auto* centreLayout = new QVBoxLayout(m_centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    m_right = new InstantPriceSearchRightPanel(*m_page, this);

    DesktopModuleBodyParts parts;
    parts.leftPanel = left;
    parts.showLeftDivider = true;
    parts.center = m_centre;
    parts.rightWindow = m_right;
    parts.rightWindowFillsHeight = false;
    m_body = new DesktopModuleBody(parts, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);

    // Each holder whose state feeds the list or panel inputs has to be followed here. One that is
    // read but not followed would leave old values on screen until some other holder happened to
    // change. Repeated changes cost little, since they are merged into one sync.
    follow(container.read(savedSearchesProvider.key()));
    follow(container.read(savedSearchLoadErrorProvider.key()));
    follow(container.read(productMappingProvider.key()));
    follow(container.read(productDataProvider.key()));
    follow(container.read(pricingDataProvider.key()));
    follow(container.read(currentUserProvider.key()));
    follow(container.read(activeListingControllerProvider.key()));
    follow(container.read(instantPriceSearchPageProvider.key()));
    follow(container.read(weightPriceBracketsProvider.key()));
    follow(container.read(availablePriceUnitsProvider.key()));
    follow(container.read(defaultPriceSearchZipProvider.key()));
    follow(container.read(fourDecimalUnitsProvider.key()));
    follow(container.read(referenceDataUpdatedProvider.key()));
    follow(container.read(priceFactorChangedProvider.key()));
    follow(container.read(clientConfigProvider.key()));
    follow(container.read(priceSearchSuggestionIndexProvider.key()));
    follow(container.read(submitGuardProvider.key()));

    // The first sync runs directly, so the centre panel exists when the constructor returns. The
    // entry reset is only scheduled by `start()` and therefore comes after this panel has been
    // built.
    sync();
    m_page->start();
}

InstantPriceSearchView::~InstantPriceSearchView()
{
    // QObject would drop these connections only in its base destructor, after this body and the
    // members are gone. Cutting them now keeps holder changes made during the teardown, such as
    // those from the flush that the page's destructor starts, from reaching a half-destroyed view.
    for (const auto& c : m_connections)
        disconnect(c);
    // The panels go before the page whose handlers they call.
    delete m_body;
    // Most panel callbacks hold the raw page pointer, so no panel may be left by this point.
    // Callbacks that hold a QPointer see null from here on.
    m_page.reset();
}

// The panel is replaced whenever the generation changes, so callers should ask again and not keep
// the pointer across event loop turns.
PriceSearchPanel* InstantPriceSearchView::priceSearchPanel() const
{
    return m_panel;
}

// Null when the view was given a left panel from outside.
SavedSearchListPanel* InstantPriceSearchView::savedSearchList() const
{
    return m_list;
}

InstantPriceSearchRightPanel* InstantPriceSearchView::rightPanel() const
{
    return m_right;
}

// The layout scope is found through the parents, so it may be missing or different until the view
// is placed or shown. A change in the scope only queues a sync, and `listInputs` then reads the
// new width.
bool InstantPriceSearchView::event(QEvent* e)
{
    // The list takes its column's width from the layout grid the view sits in.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show)
        followNearestScope(this, m_layoutScope, [this] { scheduleSync(); });
    return QWidget::event(e);
}

// The connection is stored so that the destructor can cut it before the panels are deleted.
void InstantPriceSearchView::follow(NotifierBase& notifier)
{
    m_connections.push_back(connect(&notifier, &NotifierBase::changed, this, &InstantPriceSearchView::scheduleSync));
}

// Merges a burst of changes: if three holders change in one turn, the first queues the call and
// the other two return at the flag, so sync runs once. The view is the call's context object, so
// Qt drops a call still queued when the view is destroyed.
void InstantPriceSearchView::scheduleSync()
{
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    // Holders change inside panel callbacks: rebuild on the next turn, never during one.
    QMetaObject::invokeMethod(this, [this]() {
        // Cleared before the sync, not after it, so that a holder changed while syncing queues
        // another pass and is not lost.
        m_syncQueued = false;
        sync();
    }, Qt::QueuedConnection);
}

// Updates the list in place, then either updates or replaces the centre panel. With a panel built
// for generation 3, a state still at 3 only passes new inputs and keeps the rows; after a bump to
// 4 the panel is deleted and built again. The first call finds no panel and builds one whatever
// the generation is.
void InstantPriceSearchView::sync()
{
    if (m_list)
        m_list->setInputs(listInputs());
    const int generation = m_container.read(instantPriceSearchPageProvider.key()).state().generation;
    if (m_panel && generation == m_panelGeneration) {
        m_panel->setInputs(panelInputs());
        return;
    }
    // A new generation: the old panel with its rows and editors goes, a new one seeds itself.
    delete m_panel;
    m_panelGeneration = generation;
    m_panel = new PriceSearchPanel(panelInputs(), m_overlays, m_centre);
    // Reported only once the panel is constructed, because `panelBuilt()` answers true for this
    // generation from now on. The call sets a plain member and raises no change, so it does not
    // queue another sync.
    m_container.read(instantPriceSearchPageProvider.key()).notePanelBuilt(generation);
    // Deleting the old panel also took it out of this layout, so the layout holds a single panel.
    m_centre->layout()->addWidget(m_panel);
    m_centre->layout()->setAlignment(m_panel, Qt::AlignTop | Qt::AlignHCenter);
}

// Builds the complete list inputs from the holders each time, so nothing from an earlier sync is
// carried over. The callbacks capture the page or the container and not the view.
SavedSearchListInputs InstantPriceSearchView::listInputs() const
{
    InstantPriceSearchPage* page = m_page.get();
    const SavedSearchList& searches = m_container.read(savedSearchesProvider.key()).state();
    const ProductMapping& mapping = m_container.read(productMappingProvider.key()).state();
    const auto& brackets = m_container.read(weightPriceBracketsProvider.key()).state();
    const std::optional<QString> selected =
        m_container.read(activeListingControllerProvider.key()).state().selectedId;

    SavedSearchListInputs in;
    for (const SavedSearchModel& s : searches)
        in.items.append(toUiSavedSearch(s, mapping, brackets));
    in.selectedId = selected;
    // Create New is offered when there is something to leave behind: an open saved search or at
    // least one visible row. With neither, the button is off.
    in.createNewEnabled =
        selected.has_value() || !m_container.read(instantPriceSearchPageProvider.key()).state().visibleResults.isEmpty();
    // The grid is in window pixels; the panel takes base units and scales them once.
    if (const auto metrics = DesktopLayoutScope::maybeOf(this))
        in.width = metrics->leftPanelWidth / UiScale::of(this);
    // The submit key is held until the listing's save has ended. The guard is among the followed
    // holders, so the busy state comes and goes without a call from here.
    in.createNewBusy = m_container.read(submitGuardProvider.key()).isSubmitting(kCreateNewSubmitKey);
    in.onCreateNew = [page]() { launchDetached(QStringLiteral("ips.createNew"), page->createNew()); };
    in.loadError = m_container.read(savedSearchLoadErrorProvider.key()).state();
    in.unsavedNotes = m_container.read(activeListingControllerProvider.key()).state().unsavedNotes;
    ProviderContainer* container = &m_container;
    in.onRetryLoad = [container] {
        launchDetached(QStringLiteral("ips.retryListLoad"), container->read(savedSearchesProvider.key()).fetch());
    };
    // Picking from the list opens the search without selecting its rows, hence the false.
    in.onSelect = [page](const QString& id) { page->handleItemSelected(id, false); };
    in.onDeselect = [page]() { page->handleDeselect(); };
    in.onTitleEdited = [page](const QString& id, const QString& title) { page->handleTitleEdited(id, title); };
    in.onShare = [page](const QString& id) {
        launchDetached(QStringLiteral("ips.shareFromList"), page->handleShareFromLeftPanelItem(id));
    };
    in.onDelete = [page](const QString& id) {
        launchDetached(QStringLiteral("ips.delete"), page->handleDeleteItem(id));
    };
    in.title = QStringLiteral("Instant Price Search");
    in.titleColor = QColor::fromRgba(0xFF32FF6C);
    in.showHeaderRow = true;
    in.restoreMode = false;
    in.dimWhenSelected = false;
    in.hoverVideoId = QStringLiteral("search-left-panel");
    in.createNewHoverVideoId = QStringLiteral("price-search-create-new");
    return in;
}

// Gathers everything the results panel needs, for building a new one as well as for refreshing the
// current one. The seed values are worked out on both paths, so this runs on each sync and should
// stay cheap.
PriceSearchInputs InstantPriceSearchView::panelInputs() const
{
    InstantPriceSearchPage* page = m_page.get();
    // The two callbacks that return a task use this guarded pointer and answer with an empty
    // result once the page is gone. The others use the raw pointer and rely on the panels being
    // deleted before the page.
    QPointer<InstantPriceSearchPage> guarded(page);
    const SavedSearchList& searches = m_container.read(savedSearchesProvider.key()).state();
    const std::optional<QString> selected =
        m_container.read(activeListingControllerProvider.key()).state().selectedId;
    // Points into the saved search list and is read only within this call; no callback may capture
    // it.
    const SavedSearchModel* open = selectedSearch(searches, selected);
    const InstantPriceSearchPageState& holders = m_container.read(instantPriceSearchPageProvider.key()).state();

    PriceSearchInputs in;
    in.catalogue = m_container.read(priceSearchSuggestionIndexProvider.key()).state();
    in.priceFor = [page](const PriceSearchProduct& p, const PriceSearchContext& c) {
        return page->placeholderPrice(p, c);
    };
    // Read when asked, not copied per sync: the view rebuilds the inputs whenever the mapping changes.
    ProviderContainer* container = &m_container;
    // A product that the mapping does not contain counts as not safe.
    in.isSafeProduct = [container](const PriceSearchProduct& p) {
        const CatalogueRow* row = container->read(productMappingProvider.key()).state().find(p.productId);
        return row && isSafeProductRow(*row);
    };
    in.fourDecimalUnits = m_container.read(fourDecimalUnitsProvider.key()).state();
    in.onFetchRealPrices = [guarded](const QStringList& ids, const PriceSearchContext& c) {
        return fetchFor(guarded, ids, c);
    };
    in.initialResults = initialResultsFor(selected, searches);
    in.initialPrices = initialPricesFor(selected, searches);
    in.selectAllOnLoad = holders.selectAllOnLoad;
    in.initial = initialCtxFor(selected, searches, page->seedDefaults());
    const auto& brackets = m_container.read(weightPriceBracketsProvider.key()).state();
    in.orderSizeOptions = orderSizeOptionsFromBrackets(brackets);
    in.pricingUnitOptions = pricingUnitOptionsFor(m_container.read(availablePriceUnitsProvider.key()).state());
    in.onHeaderContextChanged = [page](const PriceSearchContext& c) { page->handleHeaderContextChanged(c); };
    in.onContextChanged = [page](const PriceSearchContext& c) { page->setContext(c); };
    in.onProductSelected = [page](const PriceSearchResult& r, const PriceSearchContext& c, bool isNew) {
        page->handleProductSelected(r, c, isNew);
    };
    in.onPickPriceFailed = [page](const PriceSearchProduct&, std::exception_ptr error) { page->showError(error); };
    in.onKeywordAnalytics = [page](const QString& q, const std::optional<QString>& outcome) {
        page->handleKeywordAnalytics(q, outcome);
    };
    in.onVisibleResultsChanged = [page](const PriceSearchResults& rows) { page->setVisibleResults(rows); };
    in.onResultsChanged = [page](const PriceSearchResults& rows) { page->setAllResults(rows); };
    in.emptyResultsGraphic = QStringLiteral(":/assets/upArrow_emptySearchResult.svg");
    in.onAddToPurchaseOrder = [page]() {
        launchDetached(QStringLiteral("ips.addToPo"), page->handleAddToDraft(PoMode::Purchase));
    };
    in.onAddToQuote = [page]() {
        launchDetached(QStringLiteral("ips.addToQuote"), page->handleAddToDraft(PoMode::Quote));
    };
    in.onSharePricing = [page]() { page->handleSharePricingFromMain(); };
    in.onExport = [page](const QString& kind) { launchDetached(QStringLiteral("ips.export"), page->handleExport(kind)); };
    in.onRowsRemoved = [page]() { page->handleRowsRemoved(); };
    in.onSelectionChanged = [page](const QStringList& ids) { page->setSelection(ids); };
    // A null submission is replaced by a default one, so the handler always receives a value.
    in.onPriceFeedback = [guarded](const PriceSearchResult& r, SharedPriceSearchSubmission s) {
        return sendFeedback(guarded, r, s ? *s : PriceSearchEditPriceSubmission{});
    };
    // False when no search is open or the selected id is missing from the list. The title and
    // creation date below are then left at their defaults.
    in.expired = open && open->pricingExpired;
    if (open) {
        in.expiredTitle = open->title;
        in.expiredCreatedAt = open->createdAt;
    }
    in.onUpdatePricing = [page]() { launchDetached(QStringLiteral("ips.updatePricing"), page->handleUpdatePricing()); };
    in.zipEditable = !m_container.read(clientConfigProvider.key()).state().isDuvanel();
    in.onZipBlur = [page](const QString& text) {
        launchDetached(QStringLiteral("ips.zipBlur"), page->verifyZipOnBlur(text));
    };
    in.referenceDataGeneration = m_container.read(referenceDataUpdatedProvider.key()).state();
    in.priceFactorGeneration = m_container.read(priceFactorChangedProvider.key()).state();
    in.scheduler = &m_container.read(schedulerProvider.key());
    return in;
}

// The view is not created here but by the gate, through the factory below and for buyers. Until
// then this screen owns the supplied left panel, so the panel is not leaked if the view is never
// built.
InstantPriceSearchHomeScreen::InstantPriceSearchHomeScreen(ProviderContainer& container, QWidget* leftPanel,
                                                           QWidget* parent)
    : QWidget(parent)
{
    // The factory runs later, when the panel may already have been deleted. The QPointer then
    // gives null, and the view builds its own saved search list.
    QPointer<QWidget> left(leftPanel);
    if (leftPanel)
        leftPanel->setParent(this); // kept hidden until the page takes it
    // An explicit hide is needed because a child that is not hidden would appear together with its
    // parent, before the view has placed it.
    if (leftPanel)
        leftPanel->hide();
    m_gate = new AuthGate(
        container, [](const PostLoginUser& user) { return user.isBuyer(); },
        [&container, left](const PostLoginUser&, const QString&) -> QWidget* {
            // Undoes the explicit hide above; without it the panel would stay invisible inside the
            // view.
            if (left)
                left->show();
            return new InstantPriceSearchView(container, left.data());
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gate);
}

// Null while the gate has no screen or shows something other than the view. The static_cast holds
// because the constructor stores an AuthGate in `m_gate`.
InstantPriceSearchView* InstantPriceSearchHomeScreen::view() const
{
    return qobject_cast<InstantPriceSearchView*>(static_cast<AuthGate*>(m_gate)->screen());
}

// The screen is returned without a parent, so the caller must give it one or delete it. A supplied
// left panel becomes the screen's child, and the caller must not delete it separately.
QWidget* createInstantPriceSearchScreen(ProviderContainer& container, QWidget* leftPanel)
{
    return new InstantPriceSearchHomeScreen(container, leftPanel);
}

} // namespace ferrolyn
