#pragma once

// The buyer's recycle bin: deleted price searches, quotes and purchase-order
// drafts, loaded at sign-in and emptied at sign-out. It deletes nothing itself.
// A saved search that leaves the live list is filed at once (searches leave it
// only by a delete). A draft also leaves its list when it is ordered, so the
// bin files drafts only from the server, which keeps explicit deletes alone:
// a saved draft that leaves the list makes the bin load again. An id that
// comes back into a live list (restored, re-created) leaves the bin.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/search_pricing/models/saved_search_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace ferrolyn {

enum class DeletedItemsCategory { instantPricing, quoting, purchasing };

// "INSTANT_PRICING", "QUOTE", "PO".
QString deletedItemsWireValue(DeletedItemsCategory category);
// "Instant Price Search", "Quoting", "Purchasing".
QString deletedItemsCategoryLabel(DeletedItemsCategory category);

// A bin reply that cannot be read.
class DeletedItemsFormatError : public std::runtime_error {
public:
    explicit DeletedItemsFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct DeletedItemsResult {
    QList<SavedSearchModel> savedSearches;
    std::vector<PoDraftModel> quotes;
    std::vector<PoDraftModel> purchaseOrders;

    bool operator==(const DeletedItemsResult&) const = default;
    bool isEmpty() const { return savedSearches.isEmpty() && quotes.empty() && purchaseOrders.empty(); }
};

// GET "/buyer/deleted-items": an object with optional "INSTANT_PRICING",
// "QUOTE" and "PO" lists (the key decides the list); a reply that is not an
// object is an empty bin; a key that is not a list, or a row that is not an
// object or cannot be read, throws DeletedItemsFormatError.
DeletedItemsResult parseDeletedItemsReply(const Json& reply);
// A list of objects; a reply that is not a list is empty; a non-object throws.
std::vector<Json> parseDeletedDraftLines(const Json& reply);

class DeletedItemsService {
public:
    explicit DeletedItemsService(ApiClient api) : m_api(std::move(api)) {}

    QCoro::Task<DeletedItemsResult> getDeletedItems() const;
    QCoro::Task<std::vector<Json>> getDraftLines(QString id) const;
    // POST "/buyer/deleted-items/restore" {"id", "order_type"}; failures pass on.
    QCoro::Task<void> restore(DeletedItemsCategory category, QString id) const;

private:
    ApiClient m_api;
};

class DeletedItemsNotifier : public Notifier<DeletedItemsResult> {
public:
    using Loader = std::function<QCoro::Task<DeletedItemsResult>()>;
    explicit DeletedItemsNotifier(Loader load);
    ~DeletedItemsNotifier() override;

    // Loads the bin and replaces it whole; fails with the load's failure (the
    // bin then stays). Also starts following the live lists.
    QCoro::Task<void> fetch();
    void remove(const QString& id, DeletedItemsCategory category);
    // Sign-out: the empty bin; the live lists' emptying that follows is not a delete.
    void clear();

    // The live lists' changes (public for tests; the provider wires them).
    void savedSearchesChanged(const QList<SavedSearchModel>& previous, const QList<SavedSearchModel>& next);
    void draftsChanged(const PoDraftListState& previous, const PoDraftListState& next);

    bool isFollowing() const { return m_following; }

private:
    QCoro::Task<void> load(std::uint64_t run);
    QCoro::Task<void> loadQuietly(std::uint64_t run);
    void reloadQuietly();

    Loader m_load;
    LoadGeneration m_runs;
    bool m_following = false;
    Lifetime m_lifetime;
};

struct DeletedItemSelection {
    DeletedItemsCategory category = DeletedItemsCategory::instantPricing;
    QString id;
    bool operator==(const DeletedItemSelection&) const = default;
};

class SelectedDeletedItemNotifier : public ValueNotifier<std::optional<DeletedItemSelection>> {
public:
    SelectedDeletedItemNotifier() : ValueNotifier(std::nullopt) {}
    void clear() { set(std::nullopt); }
};

// The selected item of the bin: a search, a draft, or nothing.
using DeletedItemModel = std::variant<std::monostate, SavedSearchModel, PoDraftModel>;
DeletedItemModel selectedDeletedItemModel(const DeletedItemsResult& bin,
                                          const std::optional<DeletedItemSelection>& selection);

// "zdx" opens on quotes, every other tenant on price searches.
DeletedItemsCategory defaultDeletedItemsCategory(bool isZdx);

extern const Provider<DeletedItemsService> deletedItemsServiceProvider;
extern const Provider<DeletedItemsNotifier> deletedItemsProvider;
extern const Provider<ValueNotifier<DeletedItemsCategory>> deletedItemsCategoryProvider;
extern const Provider<SelectedDeletedItemNotifier> selectedDeletedItemProvider;

// Sign-out: empties the bin when it exists.
void clearDeletedItems(ProviderContainer& container);

} // namespace ferrolyn
