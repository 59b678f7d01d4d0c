#pragma once

// The instant price search page without its widgets: the page-wide holders
// that outlive the page, and the handlers the panels call. The page widget
// binds its panels to these; tests drive them directly.

#include "core/async/async.h"
#include "core/pricing/pricing_rules.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "features/invite_team/invite_team.h"
#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/search_pricing/models/price_search_models.h"
#include "features/search_pricing/models/saved_search_model.h"
#include "features/search_pricing/providers/active_listing_controller.h"
#include "features/search_pricing/services/price_search_mapping.h"
#include "ui/desktop/instant_price_search/price_search/price_search_types.h"
#include "ui/desktop/instant_price_search/price_search_edit_price/price_edit_rules.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

// The confirmation after a price list export is saved.
inline constexpr const char* kPriceListExportedText = "Price list saved";

struct InstantPriceSearchPageState {
    // Product ids selected among the visible rows.
    QStringList selection;
    // The rows the panel's domestic filter lets through, and all rows.
    QList<PriceSearchResult> visibleResults;
    QList<PriceSearchResult> allResults;
    // The next panel selects all its initial rows.
    bool selectAllOnLoad = false;
    // The price search panel's identity: each bump rebuilds it from its seed.
    int generation = 0;
    bool operator==(const InstantPriceSearchPageState&) const = default;
};

// Registered once for the app: keeps its values while the buyer is elsewhere.
class InstantPriceSearchPageNotifier : public Notifier<InstantPriceSearchPageState> {
public:
    void setSelection(QStringList ids);
    void setVisibleResults(QList<PriceSearchResult> rows);
    void setAllResults(QList<PriceSearchResult> rows);
    void setSelectAllOnLoad(bool on);
    void bump();
    // Both row lists emptied and the generation bumped.
    void clearRowsAndBump();

    // The last real-price fetch the panel of the current generation started;
    // none once the generation moves on.
    using PendingFetch = std::shared_ptr<Completer<ProductPriceMap>>;
    void setPendingFetch(PendingFetch fetch)
    {
        m_pendingFetch = std::move(fetch);
        m_pendingGeneration = state().generation;
    }
    PendingFetch pendingFetch() const
    {
        return m_pendingGeneration == state().generation ? m_pendingFetch : PendingFetch();
    }
    // The view reports each panel it builds; until then the current
    // generation's panel has not started its fetch.
    void notePanelBuilt(int generation) { m_builtGeneration = generation; }
    bool panelBuilt() const { return m_builtGeneration == state().generation; }

    // Select-all for the panel built now, off again on the next turn.
    void selectAllForOneTurn(Scheduler& scheduler);

private:
    PendingFetch m_pendingFetch;
    int m_pendingGeneration = -1;
    int m_builtGeneration = -1;
    TimerHandle m_selectAllOff;
};

extern const Provider<InstantPriceSearchPageNotifier> instantPriceSearchPageProvider;

enum class RightPanelView { idle, compose, success };

struct RightPanelState {
    RightPanelView view = RightPanelView::idle;
    QList<ShareProduct> products;
    // Recipients of the open share who already got it; a retry skips them.
    QStringList sentRecipients;
    bool operator==(const RightPanelState&) const = default;
};

class RightPanelNotifier : public Notifier<RightPanelState> {
public:
    void openCompose(QList<ShareProduct> products);
    void close();
    void shareAgain();
    void onSent();
    // Only while composing.
    void syncProducts(QList<ShareProduct> products);
    void markSent(const QString& recipient);
};

extern const Provider<RightPanelNotifier> rightPanelProvider;

// Hands selected products to a new draft of the mode; true when the draft is
// in place (the page then opens it). The order screens fill it.
using SearchSelectionDraftSeam =
    std::function<QCoro::Task<bool>(PoMode mode, QList<CreatePoLine> lines, QString title)>;

class SearchSelectionDraftSeamHolder {
public:
    SearchSelectionDraftSeamHolder();
    void set(SearchSelectionDraftSeam seam) { m_seam = std::move(seam); }
    const SearchSelectionDraftSeam& seam() const { return m_seam; }

private:
    SearchSelectionDraftSeam m_seam;
};

extern const Provider<SearchSelectionDraftSeamHolder> searchSelectionDraftSeamProvider;

// The message of the default draft seam.
inline const QString kDraftHandOffUnavailable =
    QStringLiteral("Starting an order from the price search is not available yet.");

// --- pure rules of the page

// Ends in "_<digits>": that number plus one; otherwise "_2" appended.
QString incrementedPriceSearchTitle(const QString& title);

// The seed, rows and prices of a panel opened on the saved search `selectedId`.
PriceSearchInitial initialCtxFor(const std::optional<QString>& selectedId, const SavedSearchList& searches,
                                 const PriceSearchInitial& defaults);
QList<PriceSearchProduct> initialResultsFor(const std::optional<QString>& selectedId,
                                            const SavedSearchList& searches);
QHash<QString, double> initialPricesFor(const std::optional<QString>& selectedId, const SavedSearchList& searches);

// The sentence the page's error dialog shows for a failure.
QString instantPriceSearchErrorMessage(std::exception_ptr error);

// Walks the pairs (description, product id) from the last, leaving out safe products.
QList<CreatePoLine> searchSelectionToDraftLines(bool domestic, const ProductMapping& rows,
                                                const QHash<QString, QString>& tags,
                                                const QList<std::pair<QString, QString>>& selection);

// The descriptions of the pairs that `searchSelectionToDraftLines` leaves out
// (safe products), in selection order.
QStringList searchSelectionSkippedProducts(const ProductMapping& rows,
                                           const QList<std::pair<QString, QString>>& selection);
// What the buyer is told after the hand-off when some selected products were
// left out; empty when none were.
QString draftSkippedProductsNotice(PoMode mode, const QStringList& skipped);

// The share request's product objects.
Json shareRequestProducts(const QList<ShareProduct>& products, bool withNton);

// The selected rows in row order; every row when nothing is selected.
QList<PriceSearchResult> selectedRowsOrAll(const QList<PriceSearchResult>& rows, const QStringList& selection);

// --- entry points that need no page on screen

// Opens the saved search `id` as the selected and active listing (the global
// search calls it after showing the page); the listing left behind is saved.
void selectInstantPriceSearchItem(ProviderContainer& container, const QString& id, bool selectAll);
// The side navigation runs it before it opens "/home": saves the pending
// listing, then (with `resetSelection`) empties the page.
QCoro::Task<void> resetInstantPriceSearchToInitial(ProviderContainer& container, bool resetSelection,
                                                   std::shared_ptr<Completer<void>> saveEnded = nullptr);

// --- the handlers

class InstantPriceSearchPage : public QObject {
    Q_OBJECT
public:
    // `hasLeftPanel`: opened from the global search, whose selection is kept on entry.
    InstantPriceSearchPage(ProviderContainer& container, bool hasLeftPanel, QObject* parent = nullptr);
    // Starts the flush of the page (pending listing, renames, expiry); it outlives the page.
    ~InstantPriceSearchPage() override;

    // Schedules the entry reset for a later turn.
    void start();

    ProviderContainer& container() const { return m_container; }
    const QString& sessionId() const { return m_sessionId; }

    // Panel reports.
    void setSelection(const QStringList& ids);
    void setVisibleResults(const QList<PriceSearchResult>& rows);
    void setAllResults(const QList<PriceSearchResult>& rows);
    void setContext(const PriceSearchContext& context);

    // Selection and pricing.
    QCoro::Task<void> resetToInitial(bool resetSelection);
    // Create New: the reset, under its submit key until the listing's save has ended.
    QCoro::Task<void> createNew();
    void handleItemSelected(const QString& id, bool selectAll);
    QCoro::Task<ProductPriceMap> fetchRealPrices(QStringList ids, PriceSearchContext context);
    void handleProductSelected(const PriceSearchResult& row, const PriceSearchContext& context, bool isNew);
    void handleHeaderContextChanged(const PriceSearchContext& context);
    void handleRowsRemoved();
    void handleDeselect();
    QCoro::Task<void> handleUpdatePricing();
    void handleKeywordAnalytics(const QString& query, const std::optional<QString>& outcome);
    void showError(std::exception_ptr error) const;
    void confirmExport() const;

    // The panel's seed for the current selection.
    PriceSearchInitial seedDefaults() const;
    double placeholderPrice(const PriceSearchProduct& product, const PriceSearchContext& context) const;

    // Sharing and list actions.
    QList<ShareProduct> shareProducts() const;
    void handleSharePricingFromMain();
    QCoro::Task<void> handleShareFromLeftPanelItem(QString id);
    // Sends the compose view's products; the recipients that failed (empty when all were sent).
    QCoro::Task<QStringList> handleShareSend(ShareSubmission submission);
    void syncComposeToSelection();
    QCoro::Task<void> handleAddToDraft(PoMode mode);
    QCoro::Task<void> handleDeleteItem(QString id);
    void handleTitleEdited(const QString& id, const QString& title);
    QCoro::Task<bool> handlePriceFeedback(PriceSearchResult row, PriceSearchEditPriceSubmission submission);
    QCoro::Task<void> verifyZipOnBlur(QString text);

    // Export ("excel" or anything else for the PDF).
    QList<PriceSearchResult> exportRows() const;
    QCoro::Task<void> handleExport(QString kind);

private:
    InstantPriceSearchPageNotifier& page() const;
    ActiveListingController& listing() const;
    RightPanelNotifier& rightPanel() const;
    void record(const QString& id, const PriceSearchContext& context, const QList<PriceSearchResult>& rows);
    bool discounted() const;
    double discountRate() const;
    bool isSafe(const QString& productId) const;
    QString priceTextFor(const PriceSearchResult& row) const;
    // Runs `fn` on a later turn unless the page is gone by then.
    void later(std::function<void()> fn);

    ProviderContainer& m_container;
    bool m_hasLeftPanel;
    QString m_sessionId;
    std::vector<ListenerHandle> m_listeners;
    std::vector<TimerHandle> m_timers;
    Lifetime m_lifetime;
};

// Counts one more priced product towards the "how did you hear about us"
// survey; the survey is due after five.
void incrementProductsPriced(ProviderContainer& container);
// Raised when the survey should be offered (the shell reads it).
extern const Provider<ValueNotifier<bool>> onboardingSurveyDueProvider;

} // namespace ferrolyn
