/*
 * Parses the server's bin, holds it in a notifier and keeps it in step with the live search and
 * draft lists. Changes in those lists are ignored until fetch() turns following on, and again
 * after clear() turns it off. Each load takes a run number from m_runs, so a reply overtaken by a
 * newer load or by clear() is dropped. A vanished search is filed locally, while a vanished saved
 * draft only starts a quiet reload. The providers at the end connect the live lists to the
 * notifier and give it a loader that goes through the service.
 */
#include "features/deleted_items/deleted_items.h"

#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "features/search_pricing/providers/saved_searches_provider.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <exception>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcDeletedItems, "ferrolyn.deleted_items")

namespace deleted_items_detail {

// An absent key and a null value both give nullptr, which the callers read as an empty list. The
// pointer refers into `reply` and is valid only as long as that object lives unchanged.
const Json* listUnder(const Json& reply, const char* key)
{
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw DeletedItemsFormatError(QStringLiteral("deleted items: \"%1\" is not a list").arg(QLatin1String(key)));
    return &*it;
}

std::vector<PoDraftModel> draftsUnder(const Json& reply, const char* key)
{
    std::vector<PoDraftModel> out;
    const Json* list = listUnder(reply, key);
    if (!list)
        return out;
    for (const Json& row : *list) {
        if (!row.is_object())
            throw DeletedItemsFormatError(QStringLiteral("deleted items: a \"%1\" row is not an object").arg(QLatin1String(key)));
        // Whatever fromJson throws becomes a DeletedItemsFormatError that names the key, so one
        // unreadable row fails the whole reply instead of leaving a shortened list.
        try {
            out.push_back(PoDraftModel::fromJson(row));
        } catch (const std::exception& e) {
            throw DeletedItemsFormatError(QStringLiteral("deleted items: a \"%1\" row cannot be read (%2)")
                                              .arg(QLatin1String(key), QString::fromUtf8(e.what())));
        }
    }
    return out;
}

// Serves QList and std::vector alike, since it needs only iteration and an `id` member. Duplicate
// ids collapse into one.
template <typename Item>
QSet<QString> idsOf(const Item& list)
{
    QSet<QString> ids;
    for (const auto& item : list)
        ids.insert(item.id);
    return ids;
}

// Keeps the remaining items in their old order. Ids that match nothing have no effect, so taking
// out the same id twice does no harm.
template <typename List>
List without(const List& list, const QSet<QString>& ids)
{
    List out;
    for (const auto& item : list) {
        if (!ids.contains(item.id))
            out.push_back(item);
    }
    return out;
}

} // namespace deleted_items_detail

namespace did = deleted_items_detail;

QString deletedItemsWireValue(DeletedItemsCategory category)
{
    switch (category) {
    case DeletedItemsCategory::instantPricing: return QStringLiteral("INSTANT_PRICING");
    case DeletedItemsCategory::quoting: return QStringLiteral("QUOTE");
    case DeletedItemsCategory::purchasing: return QStringLiteral("PO");
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new category is not handled above.
    return {};
}

QString deletedItemsCategoryLabel(DeletedItemsCategory category)
{
    switch (category) {
    case DeletedItemsCategory::instantPricing: return QStringLiteral("Instant Price Search");
    case DeletedItemsCategory::quoting: return QStringLiteral("Quoting");
    case DeletedItemsCategory::purchasing: return QStringLiteral("Purchasing");
    }
    return {};
}

DeletedItemsResult parseDeletedItemsReply(const Json& reply)
{
    DeletedItemsResult out;
    if (!reply.is_object())
        return out;
    if (const Json* searches = did::listUnder(reply, "INSTANT_PRICING")) {
        for (const Json& row : *searches) {
            if (!row.is_object())
                throw DeletedItemsFormatError(QStringLiteral("deleted items: an \"INSTANT_PRICING\" row is not an object"));
            try {
                out.savedSearches.append(SavedSearchModel::fromJson(row));
            } catch (const std::exception& e) {
                throw DeletedItemsFormatError(QStringLiteral("deleted items: an \"INSTANT_PRICING\" row cannot be read (%1)")
                                                  .arg(QString::fromUtf8(e.what())));
            }
        }
    }
    out.quotes = did::draftsUnder(reply, "QUOTE");
    out.purchaseOrders = did::draftsUnder(reply, "PO");
    return out;
}

std::vector<Json> parseDeletedDraftLines(const Json& reply)
{
    std::vector<Json> out;
    if (!reply.is_array())
        return out;
    out.reserve(reply.size());
    for (const Json& row : reply) {
        if (!row.is_object())
            throw DeletedItemsFormatError(QStringLiteral("deleted draft lines: a line is not an object"));
        out.push_back(row);
    }
    return out;
}

// --- the service

QCoro::Task<DeletedItemsResult> DeletedItemsService::getDeletedItems() const
{
    // The client is copied into the coroutine frame, so the request doesn't read this service's
    // member after the task has been suspended.
    const ApiClient api = m_api;
    const HttpResponse reply = co_await api.transport.get(QStringLiteral("/buyer/deleted-items"));
    co_return parseDeletedItemsReply(reply.data);
}

QCoro::Task<std::vector<Json>> DeletedItemsService::getDraftLines(QString id) const
{
    const ApiClient api = m_api;
    // Encoding keeps an id with reserved characters within one path segment: "a/b" is sent as
    // "a%2Fb".
    const QString path = QStringLiteral("/buyer/deleted-items/") + QString::fromUtf8(QUrl::toPercentEncoding(id));
    const HttpResponse reply = co_await api.transport.get(path);
    co_return parseDeletedDraftLines(reply.data);
}

QCoro::Task<void> DeletedItemsService::restore(DeletedItemsCategory category, QString id) const
{
    const ApiClient api = m_api;
    Json body = Json::object();
    body["id"] = toStd(id);
    body["order_type"] = toStd(deletedItemsWireValue(category));
    co_await api.transport.post(QStringLiteral("/buyer/deleted-items/restore"), HttpBody(body));
}

// --- the bin

DeletedItemsNotifier::DeletedItemsNotifier(Loader load) : Notifier(DeletedItemsResult{}), m_load(std::move(load)) {}

DeletedItemsNotifier::~DeletedItemsNotifier() = default;

QCoro::Task<void> DeletedItemsNotifier::fetch()
{
    // Set before the load, so live changes count while the first reply is still on its way, and
    // also when that load fails.
    m_following = true;
    co_await load(m_runs.next());
}

QCoro::Task<void> DeletedItemsNotifier::load(std::uint64_t run)
{
    // The guard and the loader copy live in the coroutine frame. After the await, `alive` has to
    // be tested before any member is touched, because the notifier may have been destroyed in the
    // meantime.
    const AliveGuard alive = m_lifetime.guard();
    const Loader loader = m_load;
    DeletedItemsResult bin = co_await loader();
    // A newer load or a sign-out since the request left wins.
    if (!alive || !m_runs.isCurrent(run))
        co_return;
    setState(std::move(bin));
}

// Failures end here in the log, since a detached reload has no caller to pass them to. setState is
// not reached then, so the state is left as it was.
QCoro::Task<void> DeletedItemsNotifier::loadQuietly(std::uint64_t run)
{
    try {
        co_await load(run);
    } catch (const std::exception& e) {
        qCWarning(lcDeletedItems).noquote() << "[DeletedItems] reload failed, the bin stays:" << e.what();
    }
}

void DeletedItemsNotifier::reloadQuietly()
{
    // Shares the run counter with fetch(), so of several loads in flight only the one started last
    // may write the bin.
    launchDetached(QStringLiteral("deleted items reload"), loadQuietly(m_runs.next()));
}

// Changes the local bin only and sends no request. Only the list of the given category is
// filtered, so the same id in another list stays.
void DeletedItemsNotifier::remove(const QString& id, DeletedItemsCategory category)
{
    DeletedItemsResult next = state();
    const QSet<QString> ids{id};
    switch (category) {
    case DeletedItemsCategory::instantPricing: next.savedSearches = did::without(next.savedSearches, ids); break;
    case DeletedItemsCategory::quoting: next.quotes = did::without(next.quotes, ids); break;
    case DeletedItemsCategory::purchasing: next.purchaseOrders = did::without(next.purchaseOrders, ids); break;
    }
    setState(std::move(next));
}

void DeletedItemsNotifier::clear()
{
    m_following = false;
    // Makes a load that is still waiting stale, so its reply can't refill the bin after the reset
    // below.
    m_runs.invalidate();
    setState(DeletedItemsResult{});
}

void DeletedItemsNotifier::savedSearchesChanged(const QList<SavedSearchModel>& previous,
                                                const QList<SavedSearchModel>& next)
{
    if (!m_following)
        return;
    // Worked example: with previous {A, B} and next {B, C}, A is appended to the bin, and C is
    // taken out of it if it was there. B is in both lists and changes nothing.
    const QSet<QString> newIds = did::idsOf(next);
    const QSet<QString> oldIds = did::idsOf(previous);
    DeletedItemsResult bin = state();
    for (const SavedSearchModel& search : previous) {
        // A placeholder search is not filed when it leaves the list.
        if (!newIds.contains(search.id) && !isPlaceholderPriceSearchId(search.id))
            bin.savedSearches.append(search);
    }
    // subtract() changes the set it is called on, hence the copy of newIds.
    const QSet<QString> added = QSet<QString>(newIds).subtract(oldIds);
    if (!added.isEmpty())
        bin.savedSearches = did::without(bin.savedSearches, added);
    setState(std::move(bin));
}

void DeletedItemsNotifier::draftsChanged(const PoDraftListState& previous, const PoDraftListState& next)
{
    // Both states must be loaded, otherwise the step from "not loaded" to the first list, or back,
    // would look like a batch of added or removed drafts.
    if (!m_following || !previous.loaded || !next.loaded)
        return;
    const QSet<QString> newIds = did::idsOf(next.drafts);
    const QSet<QString> oldIds = did::idsOf(previous.drafts);
    bool savedDraftLeft = false;
    for (const PoDraftModel& draft : previous.drafts) {
        // Drafts with a "local-" id don't count as saved, so their leaving the list starts no
        // reload.
        if (!newIds.contains(draft.id) && !draft.id.startsWith(QLatin1String("local-")))
            savedDraftLeft = true;
    }
    // A new id is taken out of both draft lists without asking for its category. This is done
    // before the reload, so a restored draft leaves the bin without waiting for the server.
    const QSet<QString> added = QSet<QString>(newIds).subtract(oldIds);
    if (!added.isEmpty()) {
        DeletedItemsResult bin = state();
        bin.quotes = did::without(bin.quotes, added);
        bin.purchaseOrders = did::without(bin.purchaseOrders, added);
        setState(std::move(bin));
    }
    // Deleted or ordered: only the server knows which, and files deletes alone.
    if (savedDraftLeft)
        reloadQuietly();
}

// Returns a copy of the item. A selection can outlast its item, for instance after remove(); the
// id is then not found and the result is the same as for no selection.
DeletedItemModel selectedDeletedItemModel(const DeletedItemsResult& bin,
                                          const std::optional<DeletedItemSelection>& selection)
{
    if (!selection)
        return std::monostate{};
    switch (selection->category) {
    case DeletedItemsCategory::instantPricing:
        for (const SavedSearchModel& s : bin.savedSearches) {
            if (s.id == selection->id)
                return s;
        }
        break;
    case DeletedItemsCategory::quoting:
    case DeletedItemsCategory::purchasing: {
        // Both draft categories use the same model, so only the list to look in differs.
        const auto& list = selection->category == DeletedItemsCategory::quoting ? bin.quotes : bin.purchaseOrders;
        for (const PoDraftModel& d : list) {
            if (d.id == selection->id)
                return d;
        }
        break;
    }
    }
    return std::monostate{};
}

DeletedItemsCategory defaultDeletedItemsCategory(bool isZdx)
{
    return isZdx ? DeletedItemsCategory::quoting : DeletedItemsCategory::instantPricing;
}

void clearDeletedItems(ProviderContainer& container)
{
    // Reading the provider would build the notifier merely to empty it, so one that was never used
    // is left alone.
    if (container.exists(deletedItemsProvider.key()))
        container.read(deletedItemsProvider.key()).clear();
}

const Provider<DeletedItemsService> deletedItemsServiceProvider("deletedItemsService", [](Ref& ref) {
    return std::make_shared<DeletedItemsService>(ref.watch(apiClientProvider));
});

const Provider<DeletedItemsNotifier> deletedItemsProvider("deletedItems", [](Ref& ref) {
    // The QPointer turns null when the container is destroyed, so a load started late fails with
    // an exception instead of reading a dead container.
    QPointer<ProviderContainer> container = &ref.container();
    auto bin = std::make_shared<DeletedItemsNotifier>([container]() -> QCoro::Task<DeletedItemsResult> {
        if (!container)
            throw std::runtime_error("the app is shutting down");
        const DeletedItemsService service = container->read(deletedItemsServiceProvider);
        DeletedItemsResult result = co_await service.getDeletedItems();
        co_return result;
    });
    // The listeners hold a plain pointer; a shared_ptr inside them would keep the notifier alive
    // for as long as its own subscriptions last.
    DeletedItemsNotifier* raw = bin.get();
    ref.listen(savedSearchesProvider, [raw](const SavedSearchList& previous, const SavedSearchList& next) {
        raw->savedSearchesChanged(previous, next);
    });
    ref.listen(poDraftsProvider, [raw](const PoDraftListState& previous, const PoDraftListState& next) {
        raw->draftsChanged(previous, next);
    });
    return bin;
});

const Provider<ValueNotifier<DeletedItemsCategory>> deletedItemsCategoryProvider("deletedItemsCategory", [](Ref& ref) {
    return std::make_shared<ValueNotifier<DeletedItemsCategory>>(
        defaultDeletedItemsCategory(ref.read(clientConfigProvider).state().isZdx()));
});

const Provider<SelectedDeletedItemNotifier> selectedDeletedItemProvider("selectedDeletedItem", [](Ref&) {
    return std::make_shared<SelectedDeletedItemNotifier>();
});

} // namespace ferrolyn
