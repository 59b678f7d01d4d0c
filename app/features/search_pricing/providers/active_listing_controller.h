#pragma once

// The price list the buyer is working on in the price search page: kept as a
// local snapshot, shown at once in the saved-search list, and saved to the
// server only at save points. Page-independent: the page binds its panels to
// this holder and calls the save points.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/auth_onboarding/post_login_user.h"
#include "features/search_pricing/models/price_search_models.h"
#include "features/search_pricing/providers/saved_searches_provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

// One priced row of the page as the snapshot reads it.
struct ActiveListingRow {
    PriceSearchProduct product;
    double price = 0;
    bool operator==(const ActiveListingRow&) const = default;
};

// "no-id-Price-search-" + a version-4 UUID.
QString newUnsavedListingId();
// The title of the first saved search with the id; "Untitled" without one.
QString titleFor(const QString& id, const SavedSearchList& searches);
// The stored form of the listing: "id", "title", "zipcode", "order_size", "source", "products".
Json snapshotActiveListing(const PriceSearchContext& context, const QSet<QString>& fourDecimalUnits,
                           const QString& id, const ProductMapping& mapping, const QList<ActiveListingRow>& rows,
                           const QString& title);
// The list with the entry built from the snapshot put first (new) or in place (existing).
SavedSearchList upsertLeftPanelEntry(const QString& id, const Json& snapshot, const SavedSearchList& searches,
                                     const std::optional<PostLoginUser>& user, const QDateTime& nowUtc);

struct ActiveListingState {
    std::optional<QString> activeListingId;
    std::optional<QString> selectedId;
    bool isSaving = false;
    // Saved searches renamed on the page, in rename order.
    QStringList renamedSearchIds;
    std::optional<PriceSearchContext> headerContext;
    bool pageOnScreen = false;
    bool operator==(const ActiveListingState&) const = default;
};

// The holder's state container went away while a step was waiting.
class ActiveListingDisposedError : public std::logic_error {
public:
    ActiveListingDisposedError() : std::logic_error("state container disposed") {}
};

class ActiveListingController : public Notifier<ActiveListingState> {
public:
    using ErrorSink = std::function<void(std::exception_ptr)>;

    explicit ActiveListingController(ProviderContainer& container);

    void setActiveListingId(std::optional<QString> id);
    void setSelectedId(std::optional<QString> id);
    void setHeaderContext(std::optional<PriceSearchContext> context);
    void setPageOnScreen(bool onScreen);
    void markRenamed(const QString& id);
    // Save failures go here (the page shows its error dialog); logged without a sink.
    void setErrorSink(ErrorSink sink) { m_errorSink = std::move(sink); }

    // Stores the snapshot of the listing and puts its entry into the saved-search list.
    void recordActiveListing(const QString& id, const PriceSearchContext& context,
                             const QList<ActiveListingRow>& rows);
    // A saved search deleted on the server: its stored snapshot is dropped, so no
    // later save point stores it again.
    void discardSnapshotOf(const QString& id);
    // After the rows' prices changed: rewrites the stored snapshot of the active listing.
    QCoro::Task<void> refreshPendingSnapshotPrices(QList<ActiveListingRow> rows);
    // Saves the stored snapshot; the server's id, or none when nothing was saved.
    // A save point while a save runs waits for it and then saves what is stored.
    QCoro::Task<std::optional<QString>> saveActiveListingIfPending();
    // Starts the pending save, yields one turn, then (with `resetSelection`)
    // clears the active and selected ids and runs `clearPanel`.
    QCoro::Task<void> resetToInitial(bool resetSelection, std::function<void()> clearPanel);

    // Leaving the page: the pending listing, the renamed searches, then every
    // live saved search marked pricing-expired locally and on the server.
    static QCoro::Task<void> disposeFlush(ProviderContainer& container);

private:
    QCoro::Task<std::optional<QString>> saveOnce();
    void reportError(std::exception_ptr error);

    ProviderContainer& m_container;
    ErrorSink m_errorSink;
    std::shared_ptr<Completer<std::optional<QString>>> m_queuedSave;
    Lifetime m_lifetime;
};

extern const Provider<ActiveListingController> activeListingControllerProvider;

} // namespace ferrolyn
