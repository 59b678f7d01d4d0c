/*
 * Keeps the buyer's saved-search list in step with the server: a fetch replaces the whole list,
 * and realtime broadcasts then patch it. Broadcasts are accepted only after connect has named a
 * user; they are queued and merged one per scheduler turn. Changes made here but not sent yet are
 * laid over both the fetched list and each updated search, so server data does not undo them on
 * screen. Loads and merges set the list through setAll, which takes the domestic flags from the
 * catalogue. The provider at the end wires in the services and starts sending the waiting changes
 * after a load.
 */
#include "features/search_pricing/providers/saved_searches_provider.h"

#include "core/providers/core_providers.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/search_pricing/providers/active_listing_controller.h"
#include "features/search_pricing/services/active_listing_storage.h"
#include "features/search_pricing/services/price_search_mapping.h"

#include <QLoggingCategory>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcIpsSave, "ferrolyn.ips.save")

namespace {

const QString kTag = QStringLiteral("[IPS-SAVE][SavedSearchesRealtime] ");
const QString kUpdated = QStringLiteral("updatedSavedSearchProducts");
const QString kRemoved = QStringLiteral("removedSavedSearchProducts");
const QString kExpired = QStringLiteral("updatedSearchList");

// No value means the payload has no usable list, which callers log and skip; an empty list gives
// an empty set, which simply changes nothing. Ids are turned into text to compare with the ids of
// the searches.
std::optional<QSet<QString>> idSet(const Json& payload, const char* key)
{
    const auto it = payload.is_object() ? payload.find(key) : payload.end();
    if (!payload.is_object() || it == payload.end() || !it->is_array())
        return std::nullopt;
    QSet<QString> out;
    for (const Json& id : *it)
        out.insert(jsonToText(id));
    return out;
}

} // namespace

void RemoteSavedSearchUpdateNotifier::notify(const QString& id)
{
    // The growing serial makes two updates of the same search in a row distinct: {"a", 1}, then
    // {"a", 2}.
    setState(RemoteSavedSearchUpdate{id, ++m_serial});
}

// Tenant key "acme" and user 42 give "saved-search:acme:42".
QString savedSearchTopicFor(const QString& tenantKey, qint64 userId)
{
    return QStringLiteral("saved-search:") + tenantKey + QLatin1Char(':') + QString::number(userId);
}

// An empty tenant id counts as missing, so the topic never gets an empty tenant part from it.
QString savedSearchTenantKey(const ClientConfig& client)
{
    return client.tenantId && !client.tenantId->isEmpty() ? *client.tenantId : client.id;
}

QCoro::Task<void> startSavedSearchSync(SavedSearchesNotifier& notifier, qint64 userId, QString tenantKey)
{
    // The failure is carried past the catch so the topic is connected either way; live updates
    // still arrive after a failed load, and the caller still sees the error.
    std::exception_ptr failure;
    try {
        co_await notifier.fetch(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    notifier.connect(userId, tenantKey);
    if (failure)
        std::rethrow_exception(failure);
}

// The catalogue overrules the flag stored with a search line. Lines whose product is not in the
// catalogue keep the flag they came with.
SavedSearchList withCatalogDomestic(const SavedSearchList& searches, const ProductMapping& mapping)
{
    if (mapping.isEmpty())
        return searches;
    SavedSearchList out;
    out.reserve(searches.size());
    for (const SavedSearchModel& search : searches) {
        bool changed = false;
        QList<SavedSearchProductModel> lines = search.products;
        for (SavedSearchProductModel& line : lines) {
            const CatalogueRow* row = mapping.find(QString::number(line.productId));
            if (!row)
                continue;
            const std::optional<Json> flag = row->find("domestic_material_only");
            // A catalogue row without the flag counts as not domestic, so a line marked true turns
            // false here.
            const bool domestic = flag && isTruthyDomesticFlag(*flag);
            if (domestic != line.domesticMaterialOnly) {
                line.domesticMaterialOnly = domestic;
                changed = true;
            }
        }
        // Searches with no differing line are passed on as they are; only changed ones are
        // rebuilt.
        out.append(changed ? search.withProducts(lines) : search);
    }
    return out;
}

SavedSearchesNotifier::SavedSearchesNotifier(Deps deps)
    : Notifier(SavedSearchList()), m_deps(std::move(deps)),
      m_channel(QStringList{kUpdated, kRemoved, kExpired},
                [this](const QString& event, const Json& message) { onBroadcast(event, message); },
                QStringLiteral("SavedSearchesRealtime"))
{
}

// The timer and the channel both call back into this object, so both are stopped before its
// members go.
SavedSearchesNotifier::~SavedSearchesNotifier()
{
    m_drain.cancel();
    m_channel.dispose();
}

// With neither a given nor a signed-in user the list is still loaded, but no local changes are
// laid over it and the loaded hook is not run.
QCoro::Task<void> SavedSearchesNotifier::fetch(std::optional<qint64> userId)
{
    if (!userId && m_deps.signedInUserId)
        userId = m_deps.signedInUserId();
    // Taken before the wait: afterwards no member may be touched until the guard has been checked,
    // which is why it comes first in the condition of the catch as well.
    const AliveGuard alive = m_lifetime.guard();
    const SearchPricingService service = m_deps.service();
    SavedSearchList loaded;
    try {
        loaded = co_await service.getSavedSearches();
    } catch (...) {
        if (alive && m_deps.loadError)
            m_deps.loadError->set(kSavedSearchLoadFailedMessage);
        throw;
    }
    if (!alive)
        co_return;
    if (m_deps.loadError)
        m_deps.loadError->set(QString());
    // Local changes go in before the list is published, so a search whose delete is still waiting
    // does not reappear for a moment. The hook that sends those changes runs only afterwards.
    setAll(m_deps.withLocalChanges && userId ? m_deps.withLocalChanges(loaded, *userId) : loaded);
    if (m_deps.loaded && userId)
        m_deps.loaded(*userId);
}

// Without a mapping source an empty mapping is used, which leaves the flags untouched.
void SavedSearchesNotifier::setAll(const SavedSearchList& searches)
{
    setState(withCatalogDomestic(searches, m_deps.productMapping ? m_deps.productMapping() : ProductMapping()));
}

// Returns the removed search so the caller can still use it; an unknown id gives no value and
// leaves the state unset. The remaining entries already carry their catalogue flags, so setAll is
// not needed.
std::optional<SavedSearchModel> SavedSearchesNotifier::remove(const QString& id)
{
    std::optional<SavedSearchModel> removed;
    SavedSearchList rest;
    for (const SavedSearchModel& s : state()) {
        if (s.id == id)
            removed = s;
        else
            rest.append(s);
    }
    if (removed)
        setState(rest);
    return removed;
}

void SavedSearchesNotifier::clear()
{
    // Queue and timer go first, so no waiting merge can put searches back into the emptied list.
    // Resetting the user makes onBroadcast ignore anything that comes in later.
    m_pending.clear();
    m_drain.cancel();
    m_connectedUser.reset();
    if (m_deps.loadError)
        m_deps.loadError->set(QString());
    setState(SavedSearchList());
    m_channel.dispose();
}

void SavedSearchesNotifier::connect(qint64 userId, const QString& tenantKey)
{
    // Only a known, different user is refused; with nobody signed in yet the connection goes
    // ahead.
    const std::optional<qint64> signedIn = m_deps.signedInUserId ? m_deps.signedInUserId() : std::nullopt;
    if (signedIn && *signedIn != userId) {
        // Only the signed-in buyer's own topic may change this list.
        qCWarning(lcIpsSave).noquote() << kTag + QStringLiteral("refusing the topic of another user");
        return;
    }
    const QString topic = savedSearchTopicFor(tenantKey, userId);
    qCInfo(lcIpsSave).noquote() << kTag + QStringLiteral("connecting to ") + topic;
    // Events queued from the old topic would otherwise be merged under the new user. Connecting to
    // the same topic again keeps the queue.
    if (m_channel.topic() && *m_channel.topic() != topic) {
        m_pending.clear();
        m_channel.dispose();
    }
    m_connectedUser = userId;
    m_channel.connect(topic);
}

// Sends the current list through setAll again, which works the flags out from the new catalogue.
void SavedSearchesNotifier::catalogueChanged()
{
    if (!state().isEmpty())
        setAll(state());
}

void SavedSearchesNotifier::onBroadcast(const QString& event, const Json& message)
{
    qCDebug(lcIpsSave).noquote() << kTag + QStringLiteral("event=") + event + QStringLiteral(" payload=")
                                        + dumpJsonString(message);
    if (!m_connectedUser)
        return;
    // The data may be wrapped or bare: {"payload": {"id": "a"}} and {"id": "a"} both yield {"id":
    // "a"}.
    const auto inner = message.is_object() ? message.find("payload") : message.end();
    const Json payload = message.is_object() && inner != message.end() && inner->is_object() ? *inner : message;
    if (event != kUpdated && event != kRemoved && event != kExpired)
        return;
    m_pending.emplace_back(event, payload);
    scheduleDrain();
}

// At most one timer waits at a time, and each one merges a single event, so a burst of 50
// broadcasts is spread over 50 turns instead of blocking one.
void SavedSearchesNotifier::scheduleDrain()
{
    if (m_drain.isActive() || m_pending.empty() || !m_deps.scheduler)
        return;
    m_drain = m_deps.scheduler->callLater(0, [this] { drainOne(); });
}

void SavedSearchesNotifier::drainOne()
{
    if (m_pending.empty())
        return;
    // Taken off the queue before the merge, so an event whose merge throws is logged once and not
    // tried again, and those behind it still get their turn.
    auto [event, payload] = std::move(m_pending.front());
    m_pending.pop_front();
    try {
        merge(event, payload);
    } catch (const std::exception& e) {
        qCWarning(lcIpsSave).noquote() << kTag + QStringLiteral("merge for ") + event + QStringLiteral(" FAILED: ")
                                              + QString::fromUtf8(e.what());
    }
    // Drops the handle of the timer that has just fired, so scheduleDrain does not take it for one
    // still waiting and leave the rest of the queue unmerged.
    m_drain = TimerHandle();
    scheduleDrain();
}

void SavedSearchesNotifier::merge(const QString& event, const Json& payload)
{
    if (event == kUpdated)
        mergeUpdated(payload);
    else if (event == kRemoved)
        mergeRemoved(payload);
    else if (event == kExpired)
        mergeExpired(payload);
}

void SavedSearchesNotifier::mergeUpdated(const Json& payload)
{
    const auto id = payload.is_object() ? payload.find("id") : payload.end();
    if (!payload.is_object() || id == payload.end() || !id->is_string()) {
        qCWarning(lcIpsSave).noquote() << kTag + QStringLiteral("updatedSavedSearchProducts: no usable \"id\" in payload, skipping");
        return;
    }
    // The owner is optional: a missing or null user_id passes, and only a different one is
    // skipped. Both sides are compared as text.
    const auto owner = payload.find("user_id");
    if (owner != payload.end() && !owner->is_null() && m_connectedUser
        && jsonToText(*owner) != QString::number(*m_connectedUser)) {
        qCWarning(lcIpsSave).noquote() << kTag + QStringLiteral("updatedSavedSearchProducts: another user's search, skipping");
        return;
    }
    SavedSearchModel incoming = SavedSearchModel::fromJson(payload);
    if (m_deps.withLocalChanges && m_connectedUser) {
        // A rename made here and not on the server yet stays on screen; a delete stays done.
        std::optional<SavedSearchModel> local;
        // The overlay is the one used for a full load and may also add the user's leftover
        // listing, so only the entry with the incoming id is picked out. If there is none, the
        // search was deleted here.
        for (const SavedSearchModel& s : m_deps.withLocalChanges(SavedSearchList{incoming}, *m_connectedUser))
            if (s.id == incoming.id)
                local = s;
        if (!local)
            return;
        incoming = *local;
    }
    SavedSearchList list = state();
    qsizetype at = -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).id == incoming.id) {
            at = i;
            break;
        }
    if (at < 0) {
        // Saved elsewhere (another client of this buyer): it goes first. The
        // page promotes its own unsaved listing from the save reply, so an
        // unknown id never takes the place of a listing being worked on.
        list.prepend(incoming);
        setAll(list);
        return;
    }
    // Replaced in place, so the search keeps its position in the list.
    list[at] = incoming;
    setAll(list);
    // Announced only for a search that was already listed, and after the list is set, so a
    // listener that reads the list finds the new version.
    if (m_deps.remoteUpdates)
        m_deps.remoteUpdates->notify(incoming.id);
}

void SavedSearchesNotifier::mergeRemoved(const Json& payload)
{
    const auto ids = idSet(payload, "removed_ids");
    if (!ids) {
        qCWarning(lcIpsSave).noquote() << kTag + QStringLiteral("removedSavedSearchProducts: no usable \"removed_ids\" list, skipping");
        return;
    }
    SavedSearchList rest;
    for (const SavedSearchModel& s : state())
        if (!ids->contains(s.id))
            rest.append(s);
    // Ids that are not in the list remove nothing, and the state is then left alone.
    if (rest.size() != state().size())
        setAll(rest);
}

void SavedSearchesNotifier::mergeExpired(const Json& payload)
{
    const auto ids = idSet(payload, "updated_ids");
    if (!ids) {
        qCWarning(lcIpsSave).noquote() << kTag + QStringLiteral("updatedSearchList: no usable \"updated_ids\" list, skipping");
        return;
    }
    SavedSearchList list = state();
    bool changed = false;
    // Searches already expired are passed over, so a repeated broadcast does not set the list
    // again.
    for (SavedSearchModel& s : list)
        if (ids->contains(s.id) && !s.pricingExpired) {
            s = s.withPricingExpired();
            changed = true;
        }
    if (changed)
        setAll(list);
}

void DeletedSearchesNotifier::add(const SavedSearchModel& search)
{
    SavedSearchList next = state();
    next.append(search);
    setState(next);
}

void DeletedSearchesNotifier::clear()
{
    setState(SavedSearchList());
}

const Provider<RemoteSavedSearchUpdateNotifier> remoteSavedSearchUpdateProvider(
    "remoteSavedSearchUpdateProvider", [](Ref&) { return std::make_shared<RemoteSavedSearchUpdateNotifier>(); });

const Provider<DeletedSearchesNotifier> deletedSearchesProvider(
    "deletedSearchesProvider", [](Ref&) { return std::make_shared<DeletedSearchesNotifier>(); });

const QString kSavedSearchLoadFailedMessage = QStringLiteral("Your saved searches could not be loaded.");

// An empty text means no error: a failed fetch sets the message, a successful one or clear()
// empties it.
const Provider<ValueNotifier<QString>> savedSearchLoadErrorProvider(
    "savedSearchLoadErrorProvider", [](Ref&) { return std::make_shared<ValueNotifier<QString>>(QString()); });

const Provider<SavedSearchesNotifier> savedSearchesProvider("savedSearchesProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    SavedSearchesNotifier::Deps deps;
    // The callbacks look their providers up when called, not while this holder is being built.
    // They thus see the current service and user, and building the list does not build the listing
    // controller along with it.
    deps.service = [container]() -> const SearchPricingService& {
        return container->read(searchPricingServiceProvider.key());
    };
    deps.productMapping = [container] { return container->read(productMappingProvider.key()).state(); };
    deps.remoteUpdates = &ref.read(remoteSavedSearchUpdateProvider);
    deps.scheduler = &ref.read(schedulerProvider);
    deps.loadError = &ref.read(savedSearchLoadErrorProvider);
    deps.signedInUserId = [container]() -> std::optional<qint64> {
        const auto& user = container->read(currentUserProvider.key()).state();
        return user ? std::optional<qint64>(user->userId) : std::nullopt;
    };
    deps.withLocalChanges = [container](const SavedSearchList& loaded, qint64 userId) {
        // Renames and deletes are applied first; the leftover listing is then put into the result.
        const SavedSearchList changed =
            withPendingSearchChanges(loaded, container->read(activeListingStorageProvider.key()).pendingChangesOf(userId));
        return container->read(activeListingControllerProvider.key()).withLeftoverListing(changed, userId);
    };
    // What was changed here while the server could not be reached (also before a restart) goes now.
    deps.loaded = [container](qint64 userId) {
        // The sends are launched detached, so the fetch does not wait for them. The user id is
        // passed along because a sign-in may not have published its user yet.
        ActiveListingController& listing = container->read(activeListingControllerProvider.key());
        listing.resendLeftoverListing(userId);
        launchDetached(QStringLiteral("ips.sendPendingChanges"), listing.sendPendingChanges(userId));
    };
    auto holder = std::make_shared<SavedSearchesNotifier>(std::move(deps));
    auto* raw = holder.get();
    ref.listen(productMappingProvider, [raw](const ProductMapping&, const ProductMapping&) { raw->catalogueChanged(); });
    return holder;
});

} // namespace ferrolyn
