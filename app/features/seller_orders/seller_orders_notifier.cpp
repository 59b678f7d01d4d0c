/*
 * Turns realtime messages and the seller's own actions into small edits of one order list and
 * publishes the result as notifier state. An edit is a function from a list to a new list, or to
 * none when nothing changes. applyEdit runs it on the held list and also hands it to the quiet
 * refreshes in flight, which replay it on their reply. fetch loads the list first and joins the
 * two topics afterwards; clear undoes both. Work that resumes after a co_await checks the lifetime
 * guard before it touches members, and the loads also compare m_generation, which fetch and clear
 * advance.
 */
#include "features/seller_orders/seller_orders_notifier.h"

#include "core/config/runtime_client.h"
#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"
#include "core/providers/core_providers.h"
#include "core/realtime/app_lifecycle.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/seller_orders/seller_order_service.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSellerOrders, "ferrolyn.seller_orders")

namespace ferrolyn {

namespace seller_orders_detail {

// The HTTP status (0 without one) and the text of a failed call: the transport raises an
// HttpFailure that carries the mapped ServerApiException; a service may raise that one itself.
std::pair<int, QString> failureOf(const std::exception_ptr& error)
{
    // Rethrowing is how the type behind an exception_ptr is found. The handlers run from the
    // specific to the general: with std::exception first, the status of the two typed failures
    // would be lost.
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure& failure) {
        const ServerApiException* server = failure.errorAs<ServerApiException>();
        // The mapped exception's status wins, then the raw response's, then 0. A failure with
        // neither, such as one without a response, gives 0 and so cannot pass for the 404 or 409
        // that claimOrder looks for.
        const int status = server ? server->statusCode() : failure.response ? failure.response->statusCode : 0;
        return {status, QString::fromUtf8(failure.what())};
    } catch (const ServerApiException& server) {
        return {server.statusCode(), QString::fromUtf8(server.what())};
    } catch (const std::exception& other) {
        return {0, QString::fromUtf8(other.what())};
    } catch (...) {
        return {0, QStringLiteral("unknown error")};
    }
}

// The names each channel is set up with. applySellerOrderEvent tests the same names, so a new
// event needs an entry here and a branch there. updatePurchaseOrderInfo is in both lists because
// it can come over either topic.
const QStringList kTenantEvents{QStringLiteral("newPoAdded"), QStringLiteral("newPoToClaim"),
                                QStringLiteral("poAccepted"), QStringLiteral("poCancel"),
                                QStringLiteral("updatePurchaseOrderInfo")};
const QStringList kUserEvents{QStringLiteral("poPreviewListRefresh"), QStringLiteral("updatePurchaseOrderInfo")};

// The event's data: an object "payload", else (missing or null) the message; none otherwise.
const Json* eventData(const Json& message)
{
    // The result points into the message, so it is valid only as long as the message is. A payload
    // of another kind, such as a text or a list, gives nullptr, and the event is then ignored.
    if (!message.is_object())
        return nullptr;
    const auto it = message.find("payload");
    if (it == message.end() || it->is_null())
        return &message;
    return it->is_object() ? &*it : nullptr;
}

// A text member; none when missing, null or of another kind.
std::optional<QString> textMember(const Json& data, const char* key)
{
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string())
        return std::nullopt;
    return fromStd(it->get_ref<const std::string&>());
}

std::optional<std::vector<SellerOrder>> removeWhere(const std::vector<SellerOrder>& list,
                                                    const std::function<bool(const SellerOrder&)>& match)
{
    // Builds the list without the matching rows and keeps the order of the rest. An equal size at
    // the end means nothing matched, and none is returned so that the caller publishes no state.
    std::vector<SellerOrder> out;
    out.reserve(list.size());
    for (const SellerOrder& o : list) {
        if (!match(o))
            out.push_back(o);
    }
    if (out.size() == list.size())
        return std::nullopt;
    return out;
}

std::optional<std::vector<SellerOrder>> changeWhere(const std::vector<SellerOrder>& list,
                                                    const std::function<bool(const SellerOrder&)>& match,
                                                    const std::function<void(SellerOrder&)>& change)
{
    // Works on a copy, so the caller's list stays as it was. A matching row counts as a change
    // only if it differs afterwards: hiding a row that is already hidden gives none, and listeners
    // are not woken for it.
    std::vector<SellerOrder> out = list;
    bool any = false;
    for (SellerOrder& o : out) {
        if (!match(o))
            continue;
        SellerOrder before = o;
        change(o);
        any = any || !(before == o);
    }
    if (!any)
        return std::nullopt;
    return out;
}

} // namespace seller_orders_detail

std::optional<std::vector<SellerOrder>> applySellerOrderEvent(const std::vector<SellerOrder>& list,
                                                              SellerOrderTopic topic, const QString& event,
                                                              const Json& message)
{
    namespace d = seller_orders_detail;
    const Json* data = d::eventData(message);
    if (!data)
        return std::nullopt;
    // A member of the wrong kind can make the JSON or order code throw. The event is then logged
    // and dropped with the list unchanged, so one malformed message does not reach the channel's
    // caller as an exception.
    try {
        if (topic == SellerOrderTopic::tenant && event == QLatin1String("newPoAdded")) {
            const auto it = data->find("po_data");
            if (it == data->end() || it->is_null())
                return std::nullopt;
            SellerOrder order = SellerOrder::fromJson(*it);
            // The same offer can arrive twice, or be in the loaded list already. Rows are compared
            // by buyer PO number, which also lets a recorded event be replayed on a reply that
            // holds the order.
            const bool listed = std::any_of(list.begin(), list.end(),
                                            [&](const SellerOrder& o) { return o.buyerPoNumber == order.buyerPoNumber; });
            if (listed)
                return std::nullopt;
            std::vector<SellerOrder> out = list;
            out.push_back(std::move(order));
            return out;
        }
        if (topic == SellerOrderTopic::tenant && event == QLatin1String("newPoToClaim")) {
            const auto po = d::textMember(*data, "buyer_po_number");
            if (!po)
                return std::nullopt;
            // The row stays in the list and moves to the ready-to-claim state. With an unknown PO,
            // or a row already in that state, the result is none.
            return d::changeWhere(
                list, [&](const SellerOrder& o) { return o.buyerPoNumber == *po; },
                [](SellerOrder& o) { o.claimedBy = kSellerReadyToClaim; });
        }
        if (topic == SellerOrderTopic::tenant && event == QLatin1String("poAccepted")) {
            const auto po = d::textMember(*data, "buyer_po_number");
            if (!po)
                return std::nullopt;
            return d::removeWhere(list, [&](const SellerOrder& o) { return o.buyerPoNumber == *po; });
        }
        if (topic == SellerOrderTopic::tenant && event == QLatin1String("poCancel")) {
            // The PO number is looked for in the event's data first and in the message under
            // another key second. An empty number is refused, so it cannot remove rows whose own
            // number is empty.
            std::optional<QString> po = d::textMember(*data, "buyer_po_number");
            if (!po)
                po = realtimeStringField(message, "po_number");
            if (!po || po->isEmpty())
                return std::nullopt;
            return d::removeWhere(list, [&](const SellerOrder& o) { return o.buyerPoNumber == *po; });
        }
        // Not tied to a topic: both copies of the event come through here, and the topic matters
        // only for the two flags in the merge below.
        if (event == QLatin1String("updatePurchaseOrderInfo")) {
            const auto po = d::textMember(*data, "buyer_po_number");
            if (!po || po->isEmpty())
                return std::nullopt;
            const auto it = std::find_if(list.begin(), list.end(), [&](const SellerOrder& o) { return o.buyerPoNumber == *po; });
            if (it == list.end())
                return std::nullopt;
            // Merged into the row: what the event leaves out stays, and the
            // tenant-wide copy cannot reset this seller's own flags.
            Json merged = it->toJson();
            // Overlays the event's members on the row's JSON. If the row has is_order_view true
            // and a tenant event brings is_order_view false with a new claim state, the row takes
            // the claim state and stays viewed. The same event on the user's topic would set the
            // flag too, since there it speaks for this seller. A member that is present but null
            // does overwrite.
            for (auto member = data->begin(); member != data->end(); ++member) {
                if (topic == SellerOrderTopic::tenant && (member.key() == "is_order_hidden" || member.key() == "is_order_view"))
                    continue;
                merged[member.key()] = member.value();
            }
            SellerOrder updated = SellerOrder::fromJson(merged);
            // The same change may come over both topics. The second copy then leaves the row
            // equal, and none is returned.
            if (updated == *it)
                return std::nullopt;
            std::vector<SellerOrder> out = list;
            // The iterator belongs to the old list, so its offset is used to find the same row in
            // the copy. The order keeps its place.
            out[std::size_t(it - list.begin())] = std::move(updated);
            return out;
        }
        if (topic == SellerOrderTopic::user && event == QLatin1String("poPreviewListRefresh")) {
            const auto id = d::textMember(*data, "id");
            const auto hide = data->find("hide");
            // The flag must be a real boolean; a text or a number is ignored, because get<bool>
            // would throw on it. This event finds its row by order id, where the others go by PO
            // number.
            if (!id || hide == data->end() || !hide->is_boolean())
                return std::nullopt;
            const bool hidden = hide->get<bool>();
            return d::changeWhere(
                list, [&](const SellerOrder& o) { return o.id == *id; }, [hidden](SellerOrder& o) { o.isOrderHidden = hidden; });
        }
    } catch (const std::exception& error) {
        qCWarning(lcSellerOrders).noquote() << "[SellerOrders] " + event + " dropped: " + QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

SellerClaimConfirmation SellerClaimConfirmation::fromJson(const Json& reply)
{
    SellerClaimConfirmation c;
    if (!reply.is_object())
        return c;
    // A missing key gives an empty text, which sellerArrivalPoNumber later takes as "no number
    // given".
    auto text = [&](const char* key) {
        const auto it = reply.find(key);
        return it == reply.end() ? QString() : jsonToText(*it);
    };
    c.buyerInternalPo = text("buyer_internal_po");
    c.sellerPoNumber = text("seller_po_number");
    return c;
}

// A seller number of blanks counts as missing, but a usable one is returned untrimmed. In the
// fallback the search is case-sensitive and changes one letter; a number without a capital S is
// returned as it is.
QString sellerArrivalPoNumber(const QString& buyerPoNumber, const std::optional<SellerClaimConfirmation>& reply)
{
    if (reply && !reply->sellerPoNumber.trimmed().isEmpty())
        return reply->sellerPoNumber;
    QString po = buyerPoNumber;
    const qsizetype s = po.indexOf(QLatin1Char('S'));
    if (s >= 0)
        po[s] = QLatin1Char('P');
    return po;
}

const Provider<LastClaimConfirmationNotifier> lastClaimConfirmationProvider(
    "lastClaimConfirmation", [](Ref&) { return std::make_shared<LastClaimConfirmationNotifier>(); });

// An empty tenant id is treated like a missing one; otherwise the topic would be the bare prefix.
// Client "c1" with tenant "t7" gives "po-claims:t7", and with an empty tenant "po-claims:c1".
QString sellerClaimTopicFor(const QString& clientId, const std::optional<QString>& tenantId)
{
    return QStringLiteral("po-claims:") + (tenantId && !tenantId->isEmpty() ? *tenantId : clientId);
}

namespace seller_orders_detail {

// Runs one channel manager per topic and tags what each receives with its SellerOrderTopic. The
// tag is what later tells a tenant-wide copy from the user's own. Both callbacks hold their own
// copy of the handler.
class RealtimeSellerOrdersChannels final : public SellerOrdersChannels {
public:
    explicit RealtimeSellerOrdersChannels(Handler handler)
        : m_tenant(kTenantEvents,
                   [handler](const QString& e, const Json& m) { handler(SellerOrderTopic::tenant, e, m); },
                   QStringLiteral("SellerOrdersTenantRealtime")),
          m_user(kUserEvents, [handler](const QString& e, const Json& m) { handler(SellerOrderTopic::user, e, m); },
                 QStringLiteral("SellerOrdersUserRealtime"))
    {
    }
    ~RealtimeSellerOrdersChannels() override { disconnect(); }

    void connect(const QString& tenantTopic, const QString& userTopic) override
    {
        m_tenant.connect(tenantTopic);
        m_user.connect(userTopic);
    }
    void disconnect() override
    {
        m_tenant.dispose();
        m_user.dispose();
    }
    std::optional<RealtimeConnStatus> status(SellerOrderTopic topic) const override
    {
        return (topic == SellerOrderTopic::tenant ? m_tenant : m_user).status();
    }
    ListenerHandle listenStatus(SellerOrderTopic topic, RealtimeStatusListener listener) override
    {
        return (topic == SellerOrderTopic::tenant ? m_tenant : m_user).listenStatus(std::move(listener));
    }

private:
    RealtimeChannelManager m_tenant;
    RealtimeChannelManager m_user;
};

} // namespace seller_orders_detail

const Provider<SellerOrdersChannelsFactory> sellerOrdersChannelsFactoryProvider("sellerOrdersChannelsFactory", [](Ref&) {
    auto factory = std::make_shared<SellerOrdersChannelsFactory>();
    factory->make = [](SellerOrdersChannels::Handler handler) -> std::unique_ptr<SellerOrdersChannels> {
        return std::make_unique<seller_orders_detail::RealtimeSellerOrdersChannels>(std::move(handler));
    };
    return factory;
});

SellerOrdersNotifier::SellerOrdersNotifier(ProviderContainer& container, SellerOrderService& service,
                                           Scheduler& scheduler, const SellerOrdersChannelsFactory& channels)
    : m_container(&container), m_service(service), m_scheduler(scheduler)
{
    // The handler captures this, so the channels must not deliver after the notifier is gone. They
    // are owned here, and the destructor disconnects them while the members still exist.
    m_channels = channels.make([this](SellerOrderTopic topic, const QString& event, const Json& message) {
        handleEvent(topic, event, message);
    });
}

SellerOrdersNotifier::~SellerOrdersNotifier()
{
    // The status listeners and the timer go first, so a status change caused by the disconnect
    // cannot schedule a refresh on an object that is being destroyed.
    stopRejoinWatch();
    if (m_channels)
        m_channels->disconnect();
}

QCoro::Task<void> SellerOrdersNotifier::fetch(qint64 userId)
{
    const AliveGuard alive = m_lifetime.guard();
    // Marks this load as the current one. If fetch takes 1 and a clear during the request moves
    // the counter to 2, the reply finds 1 != 2 and is dropped.
    const std::uint64_t generation = ++m_generation;
    // The earlier orders stay in the state while the phase is loading, but hasData() is false, so
    // claims are refused and edits leave the held list alone until the load ends.
    setState({SellerOrdersState::Phase::loading, state().orders, {}});
    SellerOrdersState next;
    try {
        next.orders = co_await m_service.fetchOrders();
    } catch (const std::exception& error) {
        next.phase = SellerOrdersState::Phase::error;
        next.error = QString::fromUtf8(error.what());
    }
    // A logout (or a newer login) while the load ran: the reply and the
    // topics belong to the user who left.
    if (!alive || generation != m_generation || !m_container)
        co_return;
    if (next.phase == SellerOrdersState::Phase::error) {
        qCWarning(lcSellerOrders).noquote() << "[SellerOrders] load failed: " + next.error;
        // Read after the wait and not before, so the error state carries the list as it is now.
        next.orders = state().orders;
    }
    setState(std::move(next));
    const ClientConfig client = m_container->read(clientConfigProvider).state();
    // Reached after a failed load as well. The topics and the rejoin watch are then in place, and
    // a later quiet refresh can take the state from error back to data.
    m_channels->connect(sellerClaimTopicFor(client.id, client.tenantId), userTopicFor(client, QString::number(userId)));
    watchForRejoin();
}

void SellerOrdersNotifier::clear()
{
    // Advanced before the rest, so a fetch or quiet refresh still waiting for its reply will not
    // write into the emptied state. Such a refresh shares ownership of its recorder, so emptying
    // the vector here does not take it away.
    ++m_generation;
    stopRejoinWatch();
    m_refreshRecorders.clear();
    setState({});
    m_channels->disconnect();
}

void SellerOrdersNotifier::watchForRejoin()
{
    // Every fetch ends here, so the earlier listeners are dropped first; otherwise one rejoin
    // would be handled once for each past login.
    stopRejoinWatch();
    for (SellerOrderTopic topic : {SellerOrderTopic::tenant, SellerOrderTopic::user}) {
        // The tracker starts from whether the channel is connected now; a missing status counts as
        // not connected. It is shared with the listener because it must keep what it has seen from
        // one status to the next.
        auto tracker = std::make_shared<RealtimeRejoinTracker>(m_channels->status(topic) == RealtimeConnStatus::connected);
        m_statusWatch.push_back(m_channels->listenStatus(topic, [this, tracker](RealtimeConnStatus status) {
            if (tracker->onStatus(status))
                scheduleRejoinRefresh();
        }));
    }
    m_away = false;
    m_resumeWatch = AppLifecycle::instance().listen([this](AppLifecycleState s) {
        // A refresh on resume needs an earlier hidden or paused. Hidden, paused, resumed leads to
        // one refresh; a resumed without either before it leads to none.
        if (s == AppLifecycleState::hidden || s == AppLifecycleState::paused) {
            m_away = true;
        } else if (s == AppLifecycleState::resumed && m_away) {
            m_away = false;
            scheduleRejoinRefresh();
        }
    });
}

void SellerOrdersNotifier::stopRejoinWatch()
{
    // Dropping the handles ends the listening, and cancelling the timer stops a refresh that has
    // not begun. One already running is not stopped here.
    m_statusWatch.clear();
    m_resumeWatch.reset();
    m_refreshTimer.cancel();
}

void SellerOrdersNotifier::scheduleRejoinRefresh()
{
    // Restarts the wait on every call, so a burst ends in one request. With calls at 0 and 300,
    // the first timer is cancelled and the refresh starts at 800. Both channels rejoining together
    // with an app resume therefore load the list once.
    m_refreshTimer.cancel();
    m_refreshTimer = m_scheduler.callLater(500, [this] {
        launchDetached(QStringLiteral("SellerOrders.refreshQuietly"), refreshQuietly());
    });
}

QCoro::Task<void> SellerOrdersNotifier::refreshQuietly()
{
    const AliveGuard alive = m_lifetime.guard();
    // Read but not advanced: a quiet refresh belongs to the current login and does not make a
    // running fetch outdated.
    const std::uint64_t generation = m_generation;
    // Events and local edits that land while the request runs are applied
    // again to its reply, which may have been read before they happened.
    auto recorder = std::make_shared<std::vector<Edit>>();
    // Registered before the request starts, so no edit can fall between the sending and the
    // recording.
    m_refreshRecorders.push_back(recorder);
    std::vector<SellerOrder> fetched;
    bool ok = true;
    try {
        fetched = co_await m_service.fetchOrders();
    } catch (const std::exception& error) {
        ok = false;
        // A failure leaves the shown list and phase as they are, so it is logged at info level and
        // not put into the state.
        if (alive)
            qCInfo(lcSellerOrders).noquote() << "[SellerOrders] quiet refresh failed, keeping the list: "
                    + QString::fromUtf8(error.what());
    }
    if (!alive)
        co_return;
    // Done on failure too; a recorder left behind would go on collecting edits that nobody
    // replays. After a clear there is nothing to erase.
    std::erase(m_refreshRecorders, recorder);
    if (!ok || generation != m_generation)
        co_return;
    // Replays in order of arrival. Say the list is A, B and A is accepted elsewhere while the
    // request runs: a reply of A, B becomes B. If the reply already lacks A, the edit returns none
    // and the reply stands. Edits must therefore give the same result when applied to a list that
    // already contains them.
    for (const Edit& edit : *recorder) {
        if (auto next = edit(fetched))
            fetched = std::move(*next);
    }
    setState({SellerOrdersState::Phase::data, std::move(fetched), {}});
}

void SellerOrdersNotifier::applyEdit(const Edit& edit)
{
    // Recorded even when the held list cannot take the edit, since the refresh's reply may still
    // need it. Outside the data phase the held list is left untouched.
    for (const auto& recorder : m_refreshRecorders)
        recorder->push_back(edit);
    if (!state().hasData())
        return;
    if (auto next = edit(state().orders))
        setState({SellerOrdersState::Phase::data, std::move(*next), {}});
}

void SellerOrdersNotifier::handleEvent(SellerOrderTopic topic, const QString& event, const Json& message)
{
    qCInfo(lcSellerOrders).noquote() << "[SellerOrders] event=" + event;
    // Topic, event and message are captured by value because a recorder can keep the edit long
    // after this call has returned.
    applyEdit([topic, event, message](const std::vector<SellerOrder>& list) {
        return applySellerOrderEvent(list, topic, event, message);
    });
}

QCoro::Task<SellerClaimResult> SellerOrdersNotifier::claimOrder(QString orderId)
{
    if (!state().hasData())
        co_return SellerClaimResult::failure;
    const auto it = std::find_if(state().orders.begin(), state().orders.end(),
                                 [&](const SellerOrder& o) { return o.id == orderId; });
    if (it == state().orders.end())
        co_return SellerClaimResult::orderUnavailable;
    // Copied before the wait. The list may be replaced while the request runs, and the iterator
    // would then point into freed rows.
    const QString po = it->buyerPoNumber;
    const AliveGuard alive = m_lifetime.guard();
    // Holds the id by value, as a recorder may keep it. Removal goes by id and is harmless if an
    // event took the row out first.
    auto removeOrder = [orderId](const std::vector<SellerOrder>& list) {
        return seller_orders_detail::removeWhere(list, [&](const SellerOrder& o) { return o.id == orderId; });
    };
    Json reply;
    std::exception_ptr failed;
    try {
        reply = co_await m_service.claimPo(po);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        if (!alive)
            co_return SellerClaimResult::failure;
        const auto [status, message] = seller_orders_detail::failureOf(failed);
        // Not found and conflict both mean the order can no longer be claimed, so the row goes and
        // the seller is told it is unavailable. Other failures keep the row for another try.
        if (status == 404 || status == 409) {
            applyEdit(removeOrder);
            co_return SellerClaimResult::orderUnavailable;
        }
        qCWarning(lcSellerOrders).noquote() << "[SellerOrders] claim failed: " + message;
        co_return SellerClaimResult::failure;
    }
    // The backend has taken the claim, so the answer is success even if there is no notifier or
    // container left to record it.
    if (!alive || !m_container)
        co_return SellerClaimResult::success;
    // Set before the row is removed, so a listener woken by the shorter list already finds the
    // confirmation.
    m_container->read(lastClaimConfirmationProvider).set(SellerClaimConfirmation::fromJson(reply));
    applyEdit(removeOrder);
    co_return SellerClaimResult::success;
}

QCoro::Task<bool> SellerOrdersNotifier::setOrderHidden(QString orderId, bool hide)
{
    const AliveGuard alive = m_lifetime.guard();
    try {
        // The row changes only after the backend agreed, so a failure needs no rollback and just
        // returns false.
        co_await m_service.hideOrder(orderId, hide);
    } catch (const std::exception& error) {
        if (alive)
            qCWarning(lcSellerOrders).noquote() << "[SellerOrders] hide failed: " + QString::fromUtf8(error.what());
        co_return false;
    }
    if (!alive)
        co_return true;
    applyEdit([orderId, hide](const std::vector<SellerOrder>& list) {
        return seller_orders_detail::changeWhere(
            list, [&](const SellerOrder& o) { return o.id == orderId; }, [hide](SellerOrder& o) { o.isOrderHidden = hide; });
    });
    co_return true;
}

QCoro::Task<void> SellerOrdersNotifier::markOrderViewed(QString orderId)
{
    const auto it = std::find_if(state().orders.begin(), state().orders.end(),
                                 [&](const SellerOrder& o) { return o.id == orderId; });
    // An unknown, hidden or already viewed order sends no request. After a failed call the flag
    // stays false, so the next view tries again.
    if (it == state().orders.end() || it->isOrderHidden || it->isOrderView)
        co_return;
    const AliveGuard alive = m_lifetime.guard();
    try {
        co_await m_service.markOrderViewed(orderId);
    } catch (const std::exception&) {
        co_return;
    }
    if (!alive)
        co_return;
    applyEdit([orderId](const std::vector<SellerOrder>& list) {
        return seller_orders_detail::changeWhere(
            list, [&](const SellerOrder& o) { return o.id == orderId; }, [](SellerOrder& o) { o.isOrderView = true; });
    });
}

const Provider<SellerOrdersNotifier> sellerOrdersProvider("sellerOrders", [](Ref& ref) {
    return std::make_shared<SellerOrdersNotifier>(ref.container(), ref.read(sellerOrderServiceProvider),
                                                  ref.read(schedulerProvider), ref.read(sellerOrdersChannelsFactoryProvider));
});

} // namespace ferrolyn
