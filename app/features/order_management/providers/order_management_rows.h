#pragma once

// The placed orders of the signed-in user as the backend sends them (a buyer's
// purchase orders or a seller's claimed orders), kept current by the user
// topic's order events and a quiet re-fetch after every resync.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/order_management/models/om_async_value.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

class RealtimeChannelManager;
struct LoginAuthState;

// Rows are shared and never changed: an update replaces the row's pointer, so
// a watcher of one order sees whether its row was replaced.
using OrderRow = std::shared_ptr<const Json>;
using OrderRowList = std::vector<OrderRow>;
using OrderRowsState = OmAsyncValue<std::shared_ptr<const OrderRowList>>;

// The id of a row as text (a number id and its text are one order).
QString orderRowIdText(const Json& row);

class OrderManagementListService {
public:
    explicit OrderManagementListService(ApiClient client);
    // GET "buyer/orders" / "seller/orders"; a reply that is not an array gives no
    // rows; elements that are not objects are left out. Failures pass through.
    QCoro::Task<std::vector<Json>> fetchBuyerOrders();
    QCoro::Task<std::vector<Json>> fetchSellerClaimOrders();

private:
    QCoro::Task<std::vector<Json>> fetch(QString path);
    ApiClient m_client;
};

class OrderManagementRawOrdersNotifier : public Notifier<OrderRowsState> {
public:
    static const QStringList& realtimeEvents();

    explicit OrderManagementRawOrdersNotifier(ProviderContainer& container);
    ~OrderManagementRawOrdersNotifier() override;

    // Re-fetch without a loading state; after a failed load, loads again.
    QCoro::Task<void> refreshQuietly();
    void markOrderChatUnread(const QString& poNumber);
    void clearOrderChatUnread(const QString& poNumber);
    // Logout: no topic, an empty list.
    void clear();

    // One broadcast of the user topic (the realtime callback; tests call it too).
    void onBroadcast(const QString& event, const Json& message);

    // The loaded list (null while loading or failed).
    std::shared_ptr<const OrderRowList> rows() const { return state().hasData() ? state().value : nullptr; }
    // The first row whose id text is `id`.
    OrderRow rowById(const QString& id) const;
    quint64 loadGeneration() const { return m_generation; }
    bool hasRealtime() const { return m_realtime != nullptr; }
    // Starts a load for the current user (called on creation and login changes).
    void rebuild();

private:
    struct Identity {
        std::optional<qint64> userId;
        bool isSeller = false;
        bool operator==(const Identity&) const = default;
    };
    struct Journalled {
        QString event;
        Json message;
    };

    Identity currentIdentity() const;
    QCoro::Task<void> load(quint64 generation, Identity who);
    QCoro::Task<void> quietRefresh(quint64 generation, Identity who);
    QCoro::Task<std::vector<Json>> fetchFor(Identity who);
    void connectRealtime(qint64 userId);
    void disconnectRealtime();
    // Applies an event to `rows`; true when it changed them. `advance` is set when
    // the selected order was removed. Invalidated detail ids are added to `touched`.
    bool applyEvent(OrderRowList& rows, const QString& event, const Json& message, bool& advance,
                    QStringList& touched) const;
    void publish(std::shared_ptr<const OrderRowList> rows);
    void invalidateDetailRow(const QString& id);
    void advanceSelectionAfterCancel();
    std::optional<QString> mostRecentRemainingOrderId() const;
    std::optional<QString> selectedId() const;

    ProviderContainer& m_container;
    quint64 m_generation = 0;
    Identity m_identity;
    std::unique_ptr<RealtimeChannelManager> m_realtime;
    ListenerHandle m_realtimeStatus;
    // Events that arrived while a fetch was in flight, replayed over its reply
    // (m_journalBase is the sequence number of the first kept entry).
    std::vector<Journalled> m_journal;
    quint64 m_journalBase = 0;
    int m_fetchesInFlight = 0;
    quint64 beginFetch();
    void replaySince(quint64 sequence, OrderRowList& rows);
    void endFetch();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Lives until the container ends.
extern const Provider<OrderManagementRawOrdersNotifier> orderManagementRawOrdersProvider;

// What the rows holder needs of edit mode when the selected order goes away;
// edit mode fills it in when its state is created.
struct OrderManagementEditHooks {
    std::function<bool()> isEditing;
    std::function<void()> exitEditMode;
};
extern const Provider<OrderManagementEditHooks> orderManagementEditHooksProvider;

// Logout: empties the rows, the selection, the pending open and arrival and the
// seller's staging and leaves edit mode, each only where its holder exists;
// drops the cached detail rows and document links.
void clearOrderManagementState(ProviderContainer& container);

// Row equality ignoring the signature query of signed storage links.
bool sameOrderRow(const Json& a, const Json& b);
Json withoutLinkSignatures(const Json& value);

} // namespace ferrolyn
