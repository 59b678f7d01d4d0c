#pragma once

// The app-wide search state behind the header's search box: the typed text,
// the chosen category, the loading flags, the hits and the keyboard highlight.
// Typing is debounced (300 ms, more than 2 characters); the search runs through
// `globalSearchSourceProvider`, which the backend search fills by default. A
// run that fails clears the hits and marks the state failed, so the old term's
// hits never stand under a new term.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "ui/desktop/chrome/global_search_rules.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

// The member name of a category, as log lines show it ("previewOrder").
QString globalSearchCategoryName(GlobalSearchCategory category);

// The category whose display label is `label`; none for "All" and unknown labels.
std::optional<GlobalSearchCategory> globalSearchCategoryForLabel(const QString& label);

// The labels of the category menu: a seller's order pages, else the buying
// pages (without "Instant Price Search" for the ZDX tenant).
QStringList globalSearchCategoryLabels(bool isSeller, bool isZdx);

struct GlobalSearchResults {
    // Hits per category; the map's order is the category order.
    std::map<GlobalSearchCategory, std::vector<GlobalSearchResultItem>> categories;

    bool operator==(const GlobalSearchResults&) const = default;

    // Display label -> hits, non-empty lists only, in category order.
    GlobalSearchGroups groupsForDisplay() const;
    // Every hit, in category order.
    std::vector<GlobalSearchResultItem> allItems() const;
};

struct GlobalSearchState {
    // As typed, untrimmed.
    QString searchText;
    QString selectedCategoryLabel = QStringLiteral("All");
    bool isPending = false;
    bool showWarmupLoading = false;
    GlobalSearchResults results;
    std::optional<int> selectedIndex;
    // The last run for the current text failed (its hits were cleared).
    bool searchFailed = false;

    bool operator==(const GlobalSearchState&) const = default;

    bool isDropdownOpen() const { return !searchText.trimmed().isEmpty(); }
    // The selected category's hits; all hits for "All" or a label without category.
    std::vector<GlobalSearchResultItem> visibleItems() const;
    std::optional<GlobalSearchResultItem> selectedItem() const;
};

// Searches `text` (trimmed) in the category `categoryLabel`; failures throw.
using GlobalSearchFunction = std::function<QCoro::Task<GlobalSearchResults>(QString text, QString categoryLabel)>;

// The seam the search runs through; by default the backend search of the
// signed-in user (`createBackendGlobalSearch`), with a seller's offered orders
// searched on the device.
struct GlobalSearchSource {
    GlobalSearchFunction search;
};

class GlobalSearchNotifier : public Notifier<GlobalSearchState> {
public:
    static constexpr std::int64_t kDebounceMs = 300;
    static constexpr std::int64_t kWarmupMs = 200;
    static constexpr int kMinSearchLength = 3;

    GlobalSearchNotifier(GlobalSearchFunction search, Clock& clock, Scheduler& scheduler,
                         std::function<QStringList()> categoryLabels);
    ~GlobalSearchNotifier() override;

    void onTextChanged(const QString& text);
    void selectCategory(const QString& label);
    // +1 (Down) or -1 (Up); wraps around in both directions.
    void moveSelection(int step);
    // Empties the text; the results stay and a running search still lands.
    void closeDropdown();
    // Follows the page: the first offered label whose page is `path`, else "All".
    void syncCategoryToRoute(const QString& path);
    // Logout: back to the initial state; a running search is ignored.
    void clear();

    QStringList categoryLabels() const;

private:
    void runSearch(const QString& term);
    QCoro::Task<void> awaitSearch(std::uint64_t run, QString term, QString label);
    void finishWarmup();
    void update(const std::function<void(GlobalSearchState&)>& change);

    GlobalSearchFunction m_search;
    Clock& m_clock;
    Scheduler& m_scheduler;
    std::function<QStringList()> m_categoryLabels;
    TimerHandle m_debounce;
    TimerHandle m_warmup;
    LoadGeneration m_runs;
    std::optional<std::int64_t> m_firstKeystrokeMs;
    std::optional<QString> m_lastRoute;
    Lifetime m_lifetime;
};

// The hit the user opened last; the search-results page reads it.
class GlobalSearchSelectionNotifier : public ValueNotifier<std::optional<GlobalSearchResultItem>> {
public:
    using ValueNotifier::ValueNotifier;
    void clear() { set(std::nullopt); }
};

struct SellerOrder;

// The seller's own search over the offered orders: hidden orders never match;
// PENDING ones are preview hits, READY_TO_CLAIM ones claim hits ("preview_orders"
// keeps only the first, "claim_orders" only the second). The label is the
// first order text holding the term, as stored.
GlobalSearchResults searchSellerOrdersLocally(const std::vector<SellerOrder>& orders, const QString& term,
                                              const QString& criterion, bool isZdx);

// The backend search over the container's service, key bundle and login: a
// seller's criterion is always "all", and the seller's preview and claim hits
// come from the offered orders (only those for "Preview Orders" and "Claim
// Orders"); without the key bundle a server run fails.
GlobalSearchFunction createBackendGlobalSearch(ProviderContainer& container);

// The app's search holder over the container's search source, login and
// client, on the given time sources (globalSearchProvider passes the container's).
std::shared_ptr<GlobalSearchNotifier> createGlobalSearchNotifier(ProviderContainer& container, Clock& clock,
                                                                 Scheduler& scheduler);

// Logout: clears the search holder and the picked hit, where they exist.
void clearGlobalSearch(ProviderContainer& container);

extern const Provider<GlobalSearchSource> globalSearchSourceProvider;
extern const Provider<GlobalSearchNotifier> globalSearchProvider;
extern const Provider<GlobalSearchSelectionNotifier> globalSearchSelectionProvider;

} // namespace ferrolyn
