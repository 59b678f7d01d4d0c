#pragma once

// The orders offered to the signed-in seller's tenant: loaded after login,
// kept current over the tenant's claim topic and the user's own topic,
// re-loaded quietly after a rejoin or a return from the background, and the
// seller's claim, hide and view actions. Lives as long as the app.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/utils/clock.h"
#include "features/seller_orders/seller_order.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

class SellerOrderService;

struct SellerOrdersState {
    enum class Phase { data, loading, error };
    Phase phase = Phase::data;
    // The list; while loading or after an error, the previous one.
    std::vector<SellerOrder> orders;
    QString error;

    bool hasData() const { return phase == Phase::data; }
    bool operator==(const SellerOrdersState&) const = default;
};

enum class SellerOrderTopic { tenant, user };

// One realtime event applied to a list: the new list, or none when the event
// changes nothing or cannot be read. A shared tenant broadcast never carries
// this seller's hidden and viewed flags, so the row keeps its own.
std::optional<std::vector<SellerOrder>> applySellerOrderEvent(const std::vector<SellerOrder>& list,
                                                              SellerOrderTopic topic, const QString& event,
                                                              const Json& message);

enum class SellerClaimResult { success, orderUnavailable, failure };

struct SellerClaimConfirmation {
    QString buyerInternalPo;
    QString sellerPoNumber;
    // Never raises: a member that is not text is taken by its text form.
    static SellerClaimConfirmation fromJson(const Json& reply);
    bool operator==(const SellerClaimConfirmation&) const = default;
};

class LastClaimConfirmationNotifier : public Notifier<std::optional<SellerClaimConfirmation>> {
public:
    void set(SellerClaimConfirmation confirmation) { setState(std::move(confirmation)); }
    void clear() { setState(std::nullopt); }
};

extern const Provider<LastClaimConfirmationNotifier> lastClaimConfirmationProvider;

// The seller's PO number of a claimed order for the hand-off to order
// management: the claim reply's when it gave one, else the buyer's with its
// first "S" turned into "P" (S123-S1 -> P123-S1).
QString sellerArrivalPoNumber(const QString& buyerPoNumber, const std::optional<SellerClaimConfirmation>& reply);

// The two topics of the list: the app's realtime channels, a fake in tests.
class SellerOrdersChannels {
public:
    using Handler = std::function<void(SellerOrderTopic, const QString& event, const Json& message)>;
    virtual ~SellerOrdersChannels() = default;
    // A channel already on its topic keeps it.
    virtual void connect(const QString& tenantTopic, const QString& userTopic) = 0;
    virtual void disconnect() = 0;
    virtual std::optional<RealtimeConnStatus> status(SellerOrderTopic topic) const = 0;
    [[nodiscard]] virtual ListenerHandle listenStatus(SellerOrderTopic topic, RealtimeStatusListener listener) = 0;
};

struct SellerOrdersChannelsFactory {
    std::function<std::unique_ptr<SellerOrdersChannels>(SellerOrdersChannels::Handler)> make;
};

extern const Provider<SellerOrdersChannelsFactory> sellerOrdersChannelsFactoryProvider;

// "po-claims:" + tenant (the client id without one).
QString sellerClaimTopicFor(const QString& clientId, const std::optional<QString>& tenantId);

class SellerOrdersNotifier : public Notifier<SellerOrdersState> {
public:
    SellerOrdersNotifier(ProviderContainer& container, SellerOrderService& service, Scheduler& scheduler,
                         const SellerOrdersChannelsFactory& channels);
    ~SellerOrdersNotifier() override;

    // Never raises; a failed load ends in the error state.
    QCoro::Task<void> fetch(qint64 userId);
    void clear();
    QCoro::Task<SellerClaimResult> claimOrder(QString orderId);
    QCoro::Task<bool> setOrderHidden(QString orderId, bool hide);
    QCoro::Task<void> markOrderViewed(QString orderId);
    QCoro::Task<void> refreshQuietly();
    void scheduleRejoinRefresh();

    void handleEvent(SellerOrderTopic topic, const QString& event, const Json& message);

private:
    using Edit = std::function<std::optional<std::vector<SellerOrder>>(const std::vector<SellerOrder>&)>;
    // Applies an edit to the held list and keeps it for a quiet refresh that is in flight.
    void applyEdit(const Edit& edit);
    void watchForRejoin();
    void stopRejoinWatch();

    QPointer<ProviderContainer> m_container;
    SellerOrderService& m_service;
    Scheduler& m_scheduler;
    std::unique_ptr<SellerOrdersChannels> m_channels;
    std::vector<ListenerHandle> m_statusWatch;
    ListenerHandle m_resumeWatch;
    bool m_away = false;
    TimerHandle m_refreshTimer;
    std::uint64_t m_generation = 0;
    std::vector<std::shared_ptr<std::vector<Edit>>> m_refreshRecorders;
    Lifetime m_lifetime;
};

extern const Provider<SellerOrdersNotifier> sellerOrdersProvider;

} // namespace ferrolyn
