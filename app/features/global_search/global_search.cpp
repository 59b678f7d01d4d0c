/*
 * Drives the search box: typed text is debounced, passed to a search function and turned into
 * hits, a highlighted row and a warm-up indicator. GlobalSearchNotifier keeps all of this in one
 * state and numbers its searches through m_runs, so that an overtaken reply writes nothing. The
 * search function built here asks the backend and, for sellers, adds or substitutes a local search
 * of their loaded orders. The category label links the parts: it filters the visible hits, sets
 * the search criterion and follows the current route. clear() cancels both timers, outdates a
 * waiting search and resets the state.
 */
#include "features/global_search/global_search.h"

#include "core/config/runtime_client.h"
#include "core/providers/core_providers.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "core/utils/number_text.h"
#include "features/global_search/global_search_service.h"
#include "features/seller_orders/seller_order.h"
#include "features/seller_orders/seller_orders_notifier.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcGlobalSearch, "ferrolyn.search")

namespace {

// globalSearchCategoryForLabel() looks through this list, so a category left out of it is never
// found by its label and visibleItems() would then show all hits for it.
constexpr std::array kCategories{GlobalSearchCategory::previewOrder, GlobalSearchCategory::claimOrder,
                                 GlobalSearchCategory::pricing,      GlobalSearchCategory::quote,
                                 GlobalSearchCategory::purchase,     GlobalSearchCategory::order};

const QString kSearchResultPath = QStringLiteral("/search-result");

} // namespace

QString globalSearchCategoryName(GlobalSearchCategory category)
{
    switch (category) {
    case GlobalSearchCategory::previewOrder: return QStringLiteral("previewOrder");
    case GlobalSearchCategory::claimOrder: return QStringLiteral("claimOrder");
    case GlobalSearchCategory::pricing: return QStringLiteral("pricing");
    case GlobalSearchCategory::quote: return QStringLiteral("quote");
    case GlobalSearchCategory::purchase: return QStringLiteral("purchase");
    case GlobalSearchCategory::order: return QStringLiteral("order");
    }
    return {};
}

// A label that belongs to no category gives none, which visibleItems() takes as "no filter".
std::optional<GlobalSearchCategory> globalSearchCategoryForLabel(const QString& label)
{
    for (GlobalSearchCategory c : kCategories) {
        if (globalSearchCategoryLabel(c) == label)
            return c;
    }
    return std::nullopt;
}

// A seller gets All, previewOrder, claimOrder and order, whatever isZdx says. A buyer gets All,
// pricing, quote, purchase and order, without pricing when isZdx is set. syncCategoryToRoute()
// tries the labels in this order.
QStringList globalSearchCategoryLabels(bool isSeller, bool isZdx)
{
    QStringList labels{QStringLiteral("All")};
    const auto add = [&labels](GlobalSearchCategory c) { labels << globalSearchCategoryLabel(c); };
    if (isSeller) {
        add(GlobalSearchCategory::previewOrder);
        add(GlobalSearchCategory::claimOrder);
    } else {
        if (!isZdx)
            add(GlobalSearchCategory::pricing);
        add(GlobalSearchCategory::quote);
        add(GlobalSearchCategory::purchase);
    }
    add(GlobalSearchCategory::order);
    return labels;
}

// --- results and state

GlobalSearchGroups GlobalSearchResults::groupsForDisplay() const
{
    GlobalSearchGroups groups;
    for (const auto& [category, items] : categories) {
        // Skipping empty categories leaves no bare headings and doesn't disturb the row numbers:
        // allItems() walks the same container in the same order, so the n-th row across all groups
        // is the n-th item there.
        if (!items.empty())
            groups.emplace_back(globalSearchCategoryLabel(category), items);
    }
    return groups;
}

std::vector<GlobalSearchResultItem> GlobalSearchResults::allItems() const
{
    std::vector<GlobalSearchResultItem> all;
    for (const auto& [category, items] : categories)
        all.insert(all.end(), items.begin(), items.end());
    return all;
}

std::vector<GlobalSearchResultItem> GlobalSearchState::visibleItems() const
{
    const auto category = globalSearchCategoryForLabel(selectedCategoryLabel);
    if (!category)
        return results.allItems();
    const auto it = results.categories.find(*category);
    return it == results.categories.end() ? std::vector<GlobalSearchResultItem>{} : it->second;
}

std::optional<GlobalSearchResultItem> GlobalSearchState::selectedItem() const
{
    if (!selectedIndex)
        return std::nullopt;
    // The index counts into the currently visible items, not into all results, so it is checked
    // against that list. An index past its end gives none.
    const auto items = visibleItems();
    if (*selectedIndex < 0 || *selectedIndex >= static_cast<int>(items.size()))
        return std::nullopt;
    return items[static_cast<std::size_t>(*selectedIndex)];
}

// --- the notifier

GlobalSearchNotifier::GlobalSearchNotifier(GlobalSearchFunction search, Clock& clock, Scheduler& scheduler,
                                           std::function<QStringList()> categoryLabels)
    : m_search(std::move(search)), m_clock(clock), m_scheduler(scheduler), m_categoryLabels(std::move(categoryLabels))
{
}

GlobalSearchNotifier::~GlobalSearchNotifier() = default;

// Changes a copy and publishes it once, so the fields touched by one change arrive together and
// not as a string of half-finished states.
void GlobalSearchNotifier::update(const std::function<void(GlobalSearchState&)>& change)
{
    GlobalSearchState next = state();
    change(next);
    setState(std::move(next));
}

QStringList GlobalSearchNotifier::categoryLabels() const
{
    // With no label source set, the labels of a buyer with isZdx off are used.
    return m_categoryLabels ? m_categoryLabels() : globalSearchCategoryLabels(false, false);
}

void GlobalSearchNotifier::onTextChanged(const QString& text)
{
    // Each change of the text drops the search still waiting for its delay, so only the text left
    // standing after a pause is searched.
    m_debounce.cancel();
    const QString term = text.trimmed();
    // Text made only of blanks clears the hits, but searchText keeps it as typed; storing the
    // trimmed term would take the user's spaces out of the field.
    if (term.isEmpty()) {
        m_firstKeystrokeMs.reset();
        update([&text](GlobalSearchState& s) {
            s.searchText = text;
            s.showWarmupLoading = false;
            s.results = {};
            s.searchFailed = false;
            s.selectedIndex.reset();
        });
        return;
    }
    // Only the first keystroke is timed. finishWarmup() measures from it, so typing on doesn't
    // lengthen the minimum time of the indicator.
    if (!m_firstKeystrokeMs)
        m_firstKeystrokeMs = m_clock.monotonicMs();
    update([&text](GlobalSearchState& s) {
        s.searchText = text;
        s.showWarmupLoading = true;
        s.selectedIndex.reset();
    });
    // A term below the minimum length starts no search. The lambda owns its copy of the term, as
    // `text` is only a reference to the caller's string.
    if (term.size() >= kMinSearchLength)
        m_debounce = m_scheduler.callLater(kDebounceMs, [this, term] { runSearch(term); });
}

void GlobalSearchNotifier::selectCategory(const QString& label)
{
    update([&label](GlobalSearchState& s) {
        s.selectedCategoryLabel = label;
        s.selectedIndex.reset();
    });
    const QString term = state().searchText.trimmed();
    // Runs without the debounce delay, because a category change is a single deliberate step and
    // the label is an input of the search.
    if (term.size() >= kMinSearchLength)
        runSearch(term);
}

void GlobalSearchNotifier::moveSelection(int step)
{
    // Besides having nothing to select, a count of zero would make the modulo below divide by
    // zero.
    const int count = static_cast<int>(state().visibleItems().size());
    if (count == 0)
        return;
    int next;
    // With no row selected, a step forward enters at the first row and any other step at the last.
    // Otherwise the selection wraps around: % keeps the sign of a negative number, so count is
    // added before the second %. With 5 rows, index 0 and step -1, (-1 % 5 + 5) % 5 gives 4; index
    // 4 and step 1 gives 0.
    if (!state().selectedIndex)
        next = step >= 1 ? 0 : count - 1;
    else
        next = ((*state().selectedIndex + step) % count + count) % count;
    update([next](GlobalSearchState& s) { s.selectedIndex = next; });
}

// Resets the text, the indicator and the highlight; the results and the selected category stay in
// the state.
void GlobalSearchNotifier::closeDropdown()
{
    m_debounce.cancel();
    m_firstKeystrokeMs.reset();
    update([](GlobalSearchState& s) {
        s.searchText.clear();
        s.showWarmupLoading = false;
        s.selectedIndex.reset();
    });
}

void GlobalSearchNotifier::syncCategoryToRoute(const QString& path)
{
    // The new path is stored before the early return below, so the next call compares with it in
    // every case. The first call has no previous route and therefore only records this one.
    const std::optional<QString> previous = std::exchange(m_lastRoute, path);
    if (!previous || *previous == path || path == kSearchResultPath)
        return;
    QString label = QStringLiteral("All");
    // The first label whose route equals the path wins; a path that belongs to no label falls back
    // to "All".
    for (const QString& candidate : categoryLabels()) {
        if (routeForCategoryLabel(candidate) == path) {
            label = candidate;
            break;
        }
    }
    if (label == state().selectedCategoryLabel)
        return;
    update([&label](GlobalSearchState& s) {
        s.selectedCategoryLabel = label;
        s.selectedIndex.reset();
    });
}

void GlobalSearchNotifier::clear()
{
    m_debounce.cancel();
    m_warmup.cancel();
    m_firstKeystrokeMs.reset();
    // Makes a waiting search stale, so its reply can't put old hits into the fresh state.
    m_runs.invalidate();
    // The next route then counts as the first one again and is recorded without changing the
    // category.
    m_lastRoute.reset();
    setState(GlobalSearchState{});
}

void GlobalSearchNotifier::runSearch(const QString& term)
{
    // Taking a number outdates the run before it. The label is read here and passed along, so a
    // later change of category doesn't alter what this run asks for.
    const std::uint64_t run = m_runs.next();
    const QString label = state().selectedCategoryLabel;
    update([](GlobalSearchState& s) { s.isPending = true; });
    launchDetached(QStringLiteral("global search"), awaitSearch(run, term, label));
}

QCoro::Task<void> GlobalSearchNotifier::awaitSearch(std::uint64_t run, QString term, QString label)
{
    const AliveGuard alive = m_lifetime.guard();
    std::optional<GlobalSearchResults> found;
    try {
        // A missing search function counts as an empty result, not as a failure: `found` is set,
        // so searchFailed becomes false. Only an exception leaves it unset.
        if (m_search) {
            auto search = m_search; // the seam may be replaced while this run waits
            found = co_await search(term, label);
        } else {
            found = GlobalSearchResults{};
        }
    } catch (const std::exception& e) {
        qCWarning(lcGlobalSearch).noquote() << "[GlobalSearch] search failed (swallowed):" << e.what();
    } catch (...) {
        qCWarning(lcGlobalSearch).noquote() << "[GlobalSearch] search failed (swallowed): unknown error";
    }
    // An overtaken run writes nothing.
    if (!alive || !m_runs.isCurrent(run))
        co_return;
    // A failed run leaves no hits: the previous term's would stand under this one.
    update([&found](GlobalSearchState& s) {
        // Moving the value out leaves the optional itself engaged, so the test of `found` on the
        // next line still tells success from failure.
        s.results = found ? std::move(*found) : GlobalSearchResults{};
        s.searchFailed = !found;
        s.selectedIndex.reset();
        s.isPending = false;
    });
    finishWarmup();
}

void GlobalSearchNotifier::finishWarmup()
{
    m_warmup.cancel();
    const std::optional<std::int64_t> first = std::exchange(m_firstKeystrokeMs, std::nullopt);
    // Without a recorded keystroke, as after a change of category alone, the full time counts as
    // elapsed and the wait is 0. Otherwise only the rest is waited for: if kWarmupMs were 600,
    // hits after 450 ms would leave 150 ms, and hits after 900 ms would be clamped from -300 to 0.
    const std::int64_t elapsed = first ? m_clock.monotonicMs() - *first : kWarmupMs;
    const std::int64_t wait = std::clamp<std::int64_t>(kWarmupMs - elapsed, 0, kWarmupMs);
    m_warmup = m_scheduler.callLater(wait, [this] { update([](GlobalSearchState& s) { s.showWarmupLoading = false; }); });
}

// --- providers

namespace global_search_source_detail {

std::optional<QString> firstSellerMatch(const SellerOrder& o, const QString& needle, bool isZdx)
{
    const auto stamp = [](const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); };
    // The first text that matches becomes the label of the hit, so the order of this list decides
    // what the user sees; the line descriptions come last.
    std::vector<QString> texts{o.buyerPoNumber,           o.city,         QString::number(o.stateId),
                               o.zip,                     stamp(o.deliveryDate), stamp(o.createdDate),
                               realText(o.sellerPoPrice), o.freightTerm,  realText(o.totalWeight)};
    if (isZdx) {
        texts.push_back(o.buyerCompanyName.value_or(QString()));
        texts.push_back(o.buyerInternalPo.value_or(QString()));
    }
    for (const SellerOrderLine& line : o.items)
        texts.push_back(line.description);
    for (const QString& text : texts) {
        // An invalid date is formatted as an empty string and is passed over here like any other
        // empty text.
        if (!text.isEmpty() && text.contains(needle, Qt::CaseInsensitive))
            return text;
    }
    return std::nullopt;
}

bool isSellerOnlyCriterion(const QString& criterion)
{
    return criterion == QLatin1String("preview_orders") || criterion == QLatin1String("claim_orders");
}

QCoro::Task<GlobalSearchResults> runBackendSearch(QPointer<ProviderContainer> container, QString term, QString label)
{
    if (!container)
        throw std::runtime_error("the app is shutting down");
    const auto& user = container->read(loginAuthProvider).state().user;
    const bool seller = user && user->isSeller();
    const QString criterion = globalSearchCriterionForLabel(label);
    const bool zdx = container->read(clientConfigProvider).state().isZdx();
    // Reads the orders at the moment of the call, so the call after the await below uses the list
    // as it stands then. Without loaded data it gives an empty list.
    const auto offered = [&container]() -> std::vector<SellerOrder> {
        const SellerOrdersState& s = container->read(sellerOrdersProvider).state();
        return s.hasData() ? s.orders : std::vector<SellerOrder>{};
    };
    // A seller's preview and claim orders are searched here only.
    if (seller && isSellerOnlyCriterion(criterion))
        co_return searchSellerOrdersLocally(offered(), term, criterion, zdx);

    const auto& entity = container->read(decryptionEntityProvider).state();
    // The service call needs this key for the reply. Throwing, instead of returning no hits, lets
    // the notifier show a failed search and not an empty one.
    if (!entity || entity->search_res_key.isEmpty()) {
        qCInfo(lcGlobalSearch).noquote() << "[GlobalSearch] _runSearch: no searchResKey yet, skipping";
        throw std::runtime_error("no search reply key yet");
    }
    const QString key = entity->search_res_key;
    // A seller's criterion is not sent; the backend is asked for everything, and visibleItems()
    // narrows the hits to the chosen label.
    const QString sent = seller ? QStringLiteral("all") : criterion;
    qCDebug(lcGlobalSearch).noquote() << "[GlobalSearch] _runSearch label=" << label << "criteria=" << criterion
                                      << "sent=" << sent << "isSeller=" << seller;
    const GlobalSearchService service = container->read(globalSearchServiceProvider);
    GlobalSearchResults results = co_await service.search(term, sent, key);
    // The container is tested again because it may have gone during the await; the backend's hits
    // are then returned without the local ones.
    if (container && seller && (criterion == QLatin1String("all") || criterion == QLatin1String("order_management"))) {
        // "order_management" is neither of the two criteria that leave a list out, so the local
        // search returns both preview and claim orders.
        const GlobalSearchResults local =
            searchSellerOrdersLocally(offered(), term, QStringLiteral("order_management"), zdx);
        for (GlobalSearchCategory c : {GlobalSearchCategory::previewOrder, GlobalSearchCategory::claimOrder}) {
            // operator[] creates the category when the backend sent none, and local hits are
            // appended after those already there.
            auto& into = results.categories[c];
            const auto it = local.categories.find(c);
            if (it != local.categories.end())
                into.insert(into.end(), it->second.begin(), it->second.end());
        }
    }
    QStringList counts;
    for (const auto& [category, items] : results.categories)
        counts << QStringLiteral("%1: %2").arg(globalSearchCategoryName(category)).arg(items.size());
    qCDebug(lcGlobalSearch).noquote() << "[GlobalSearch] _runSearch final counts:" << counts.join(QStringLiteral(", "));
    co_return results;
}

} // namespace global_search_source_detail

// Needs no network. Hidden orders are skipped, and a term of only blanks finds nothing, although
// an empty needle would otherwise be contained in every text.
GlobalSearchResults searchSellerOrdersLocally(const std::vector<SellerOrder>& orders, const QString& term,
                                              const QString& criterion, bool isZdx)
{
    const QString needle = term.trimmed();
    std::vector<GlobalSearchResultItem> preview;
    std::vector<GlobalSearchResultItem> claim;
    for (const SellerOrder& order : orders) {
        if (order.isOrderHidden || needle.isEmpty())
            continue;
        const std::optional<QString> match = global_search_source_detail::firstSellerMatch(order, needle, isZdx);
        if (!match)
            continue;
        const bool pending = order.isPending();
        // Pending is tested first, so an order that is both pending and ready to claim is listed
        // once, as a preview order. One that is neither is dropped even though its text matched.
        if (!pending && !order.isReadyToClaim())
            continue;
        GlobalSearchResultItem item;
        item.id = order.id;
        item.category = pending ? GlobalSearchCategory::previewOrder : GlobalSearchCategory::claimOrder;
        item.label = *match;
        // 5 March 2024 becomes "03-05-2024". An order without a valid date keeps the default
        // dateText.
        if (order.deliveryDate.isValid())
            item.dateText = order.deliveryDate.toString(QStringLiteral("MM-dd-")) + QString::number(order.deliveryDate.date().year());
        (pending ? preview : claim).push_back(std::move(item));
    }
    GlobalSearchResults out;
    // "preview_orders" leaves out the claim list, "claim_orders" leaves out the preview list, and
    // any other criterion returns both. A returned list may be empty; groupsForDisplay() skips it.
    if (criterion != QLatin1String("claim_orders"))
        out.categories[GlobalSearchCategory::previewOrder] = std::move(preview);
    if (criterion != QLatin1String("preview_orders"))
        out.categories[GlobalSearchCategory::claimOrder] = std::move(claim);
    return out;
}

GlobalSearchFunction createBackendGlobalSearch(ProviderContainer& container)
{
    QPointer<ProviderContainer> c = &container;
    // The lambda is not a coroutine itself. It passes the pointer, term and label by value into
    // runBackendSearch, whose frame then owns them, so a waiting search doesn't depend on this
    // function object.
    return [c](QString term, QString label) -> QCoro::Task<GlobalSearchResults> {
        return global_search_source_detail::runBackendSearch(c, std::move(term), std::move(label));
    };
}

const Provider<GlobalSearchSource> globalSearchSourceProvider("globalSearchSource", [](Ref& ref) {
    auto source = std::make_shared<GlobalSearchSource>();
    source->search = createBackendGlobalSearch(ref.container());
    return source;
});

std::shared_ptr<GlobalSearchNotifier> createGlobalSearchNotifier(ProviderContainer& container, Clock& clock,
                                                                 Scheduler& scheduler)
{
    ProviderContainer* c = &container;
    // Works out the labels on each call, so a change of user or client shows up without building
    // the notifier again.
    auto labels = [c] {
        const auto& user = c->read(loginAuthProvider).state().user;
        const bool seller = user && user->isSeller();
        return globalSearchCategoryLabels(seller, c->read(clientConfigProvider).state().isZdx());
    };
    return std::make_shared<GlobalSearchNotifier>(container.read(globalSearchSourceProvider).search, clock, scheduler,
                                                  std::move(labels));
}

void clearGlobalSearch(ProviderContainer& container)
{
    // Resets only what has already been built; reading a provider that doesn't exist yet would
    // create it just to clear it.
    if (container.exists(globalSearchProvider))
        container.read(globalSearchProvider).clear();
    if (container.exists(globalSearchSelectionProvider))
        container.read(globalSearchSelectionProvider).clear();
}

const Provider<GlobalSearchNotifier> globalSearchProvider("globalSearch", [](Ref& ref) {
    return createGlobalSearchNotifier(ref.container(), ref.read(clockProvider), ref.read(schedulerProvider));
});

const Provider<GlobalSearchSelectionNotifier> globalSearchSelectionProvider("globalSearchSelection", [](Ref&) {
    return std::make_shared<GlobalSearchSelectionNotifier>();
});

} // namespace ferrolyn
