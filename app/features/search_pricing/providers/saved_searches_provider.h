#pragma once

// The buyer's saved searches on the client: filled at sign-in, kept in step
// by the buyer's own saved-search topic, corrected against the catalogue's
// domestic flags, emptied at sign-out. Beside it: the last search a realtime
// event replaced and the searches deleted in this sign-in.

#include "core/providers/provider.h"
#include "core/async/async.h"
#include "core/config/client_config.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/utils/clock.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/search_pricing/models/saved_search_model.h"
#include "features/search_pricing/services/search_pricing_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace ferrolyn {

using SavedSearchList = QList<SavedSearchModel>;

struct RemoteSavedSearchUpdate {
    QString id;
    // Makes every notification a new value, also for the same id.
    quint64 serial = 0;
    bool operator==(const RemoteSavedSearchUpdate&) const = default;
};

class RemoteSavedSearchUpdateNotifier : public Notifier<std::optional<RemoteSavedSearchUpdate>> {
public:
    RemoteSavedSearchUpdateNotifier() : Notifier(std::nullopt) {}
    void notify(const QString& id);

private:
    quint64 m_serial = 0;
};

// "saved-search:" + tenant key + ":" + user id.
QString savedSearchTopicFor(const QString& tenantKey, qint64 userId);
// The tenant id of the client, or its client id without one.
QString savedSearchTenantKey(const ClientConfig& client);

class SavedSearchesNotifier : public Notifier<SavedSearchList> {
public:
    struct Deps {
        std::function<const SearchPricingService&()> service;
        std::function<ProductMapping()> productMapping;
        RemoteSavedSearchUpdateNotifier* remoteUpdates = nullptr;
        Scheduler* scheduler = nullptr;
        // The signed-in user's id; none when nobody is signed in.
        std::function<std::optional<qint64>()> signedInUserId;
        // Set to the sentence shown when the last load failed, emptied by a load that succeeded.
        ValueNotifier<QString>* loadError = nullptr;
        // The loaded list with the user's changes made here and not yet on the server.
        std::function<SavedSearchList(const SavedSearchList&, qint64 userId)> withLocalChanges;
        // After each load that succeeded, with the user it was loaded for.
        std::function<void(qint64 userId)> loaded;
    };
    explicit SavedSearchesNotifier(Deps deps);
    ~SavedSearchesNotifier() override;

    // Fails with the load's failure; the list is then unchanged and the load
    // error is set, until a later load succeeds.
    // `userId` names the user loaded for (a sign-in loads before the user is
    // published); without it the signed-in one.
    QCoro::Task<void> fetch(std::optional<qint64> userId = std::nullopt);
    // An unmodifiable copy after the domestic correction.
    void setAll(const SavedSearchList& searches);
    // The removed search (the last of several), or none.
    std::optional<SavedSearchModel> remove(const QString& id);
    // Empties the list and leaves the topic.
    void clear();
    // Joins the buyer's own topic; refused for a user other than the signed-in one.
    void connect(qint64 userId, const QString& tenantKey);

    // The realtime callback (public for tests): merges run later, one at a time.
    void onBroadcast(const QString& event, const Json& message);
    std::optional<QString> topic() const { return m_channel.topic(); }
    std::optional<RealtimeConnStatus> status() const { return m_channel.status(); }
    // Re-runs the domestic correction (the catalogue changed).
    void catalogueChanged();

private:
    void scheduleDrain();
    void drainOne();
    void merge(const QString& event, const Json& payload);
    void mergeUpdated(const Json& payload);
    void mergeRemoved(const Json& payload);
    void mergeExpired(const Json& payload);

    Deps m_deps;
    RealtimeChannelManager m_channel;
    std::optional<qint64> m_connectedUser;
    std::deque<std::pair<QString, Json>> m_pending;
    TimerHandle m_drain;
    Lifetime m_lifetime;
};

class DeletedSearchesNotifier : public Notifier<SavedSearchList> {
public:
    DeletedSearchesNotifier() : Notifier(SavedSearchList()) {}
    void add(const SavedSearchModel& search);
    void clear();
};

// Every line's domestic flag from the catalogue row of its product (an empty
// mapping leaves the list alone); searches without a change stay as they are.
SavedSearchList withCatalogDomestic(const SavedSearchList& searches, const ProductMapping& mapping);

// After sign-in: `fetch`, then `connect` (also when the fetch failed), then the fetch's failure.
QCoro::Task<void> startSavedSearchSync(SavedSearchesNotifier& notifier, qint64 userId, QString tenantKey);

// "Your saved searches could not be loaded."
extern const QString kSavedSearchLoadFailedMessage;

extern const Provider<SavedSearchesNotifier> savedSearchesProvider;
// Empty, or kSavedSearchLoadFailedMessage while the list on screen is not what the backend holds.
extern const Provider<ValueNotifier<QString>> savedSearchLoadErrorProvider;
extern const Provider<RemoteSavedSearchUpdateNotifier> remoteSavedSearchUpdateProvider;
extern const Provider<DeletedSearchesNotifier> deletedSearchesProvider;

} // namespace ferrolyn
