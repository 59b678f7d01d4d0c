/*
 * Stands in for the seller order backend and its realtime channels, so that tests decide what each
 * call returns, when it returns and which status changes arrive. The rig's overrides put the fake
 * service, a channel factory and one fake clock into the container. Code under test then calls the
 * fakes, which record the arguments and answer from their public fields. Fetches and saves can be
 * held open, and a test finishes them in the order it likes. The channels pointer is set only once
 * the factory has been used.
 */
#pragma once

// Fakes of the seller order service and channels, wired through container overrides.

#include "core/async/async.h"
#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"
#include "core/providers/core_providers.h"
#include "features/seller_orders/seller_order_service.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "support/fake_clock.h"

#include <deque>
#include <map>

namespace ferrolyn::test {

// A reply the test releases by hand, so calls can overlap.
struct HeldCall {
    // failWith is read right after the wait ends, so a test has to set it before completing this.
    Completer<void> release;
    std::function<void()> failWith; // raises when set
};

class FakeSellerOrderService : public SellerOrderService {
public:
    // The base gets a default client because it needs one; the overrides below answer without it.
    FakeSellerOrderService() : SellerOrderService(ApiClient{}) {}

    std::vector<SellerOrder> orders;
    bool holdFetch = false;
    // Held calls are queued in call order, but each has its own completer, so a later one can be
    // released first. Switching holdFetch off affects new calls only; those already waiting still
    // need their release.
    std::deque<std::shared_ptr<HeldCall>> heldFetches;
    int fetchCount = 0;
    int claimStatus = 0; // 0 = success, else the HTTP status of the failure
    bool claimFailsAsTransport = false; // the failure raised as the HTTP transport raises it
    Json claimReply = Json::object();
    QStringList claimed;
    bool hideFails = false;
    QStringList viewedCalls;
    std::vector<QStringList> saves;
    bool holdSaves = false;
    std::deque<std::shared_ptr<HeldCall>> heldSaves;

    QCoro::Task<std::vector<SellerOrder>> fetchOrders() override
    {
        ++fetchCount;
        if (holdFetch) {
            // Shared by the queue and the suspended coroutine, so a test may pop the entry while
            // the call is still waiting on it.
            auto call = std::make_shared<HeldCall>();
            heldFetches.push_back(call);
            co_await call->release.wait();
            if (call->failWith)
                call->failWith();
        }
        // A named copy: `co_return orders` may move the member out.
        std::vector<SellerOrder> reply = orders;
        // The copy is made after the wait, so a held fetch returns the orders as they are at its
        // release, not as they were when it was called.
        co_return reply;
    }
    QCoro::Task<Json> claimPo(QString po) override
    {
        // Recorded before the status is looked at, so refused claims are listed too.
        claimed << po;
        if (claimStatus != 0 && claimFailsAsTransport) {
            HttpResponse response;
            response.statusCode = claimStatus;
            HttpFailure failure(HttpRequest{}, HttpFailureKind::BadResponse, QStringLiteral("claim refused"), response);
            // The status sits both on the response and on the wrapped exception, so code can find
            // it either way. The branch below throws the bare ServerApiException instead.
            failure.error = std::make_shared<ServerApiException>(claimStatus, Json::object(), QStringLiteral("/orders/seller/claim"),
                                                                 std::nullopt, QStringLiteral("already_claimed"));
            throw failure;
        }
        if (claimStatus != 0)
            throw ServerApiException(claimStatus, Json::object(), QStringLiteral("/orders/seller/claim"), std::nullopt,
                                     QStringLiteral("claim refused"));
        Json reply = claimReply;
        co_return reply;
    }
    QCoro::Task<void> hideOrder(QString, bool) override
    {
        if (hideFails)
            throw std::runtime_error("hide refused");
        co_return;
    }
    QCoro::Task<void> markOrderViewed(QString id) override
    {
        viewedCalls << id;
        co_return;
    }
    QCoro::Task<bool> saveViewedOrders(QStringList list) override
    {
        // The list is recorded before the hold, so a test can see what is being saved while the
        // save is still open.
        saves.push_back(list);
        if (holdSaves) {
            auto call = std::make_shared<HeldCall>();
            heldSaves.push_back(call);
            co_await call->release.wait();
        }
        // A held save also ends in true: failWith is honoured by fetches only.
        co_return true;
    }
};

class FakeSellerOrdersChannels : public SellerOrdersChannels {
public:
    explicit FakeSellerOrdersChannels(Handler handler) : handler(std::move(handler)) {}
    Handler handler;
    QString tenantTopic;
    QString userTopic;
    std::map<SellerOrderTopic, std::optional<RealtimeConnStatus>> statuses;
    std::map<SellerOrderTopic, std::vector<RealtimeStatusListener>> listeners;

    void connect(const QString& tenant, const QString& user) override
    {
        // Only the arguments are kept. No status follows by itself; a test sends one with
        // emitStatus().
        tenantTopic = tenant;
        userTopic = user;
    }
    void disconnect() override
    {
        tenantTopic.clear();
        userTopic.clear();
    }
    std::optional<RealtimeConnStatus> status(SellerOrderTopic topic) const override
    {
        // A topic without an entry and one stored without a value both read as no status.
        const auto it = statuses.find(topic);
        return it == statuses.end() ? std::nullopt : it->second;
    }
    ListenerHandle listenStatus(SellerOrderTopic topic, RealtimeStatusListener listener) override
    {
        listeners[topic].push_back(std::move(listener));
        const std::size_t index = listeners[topic].size() - 1;
        // The slot is emptied, not erased, because the other handles remember their index: with
        // two listeners, dropping index 0 must leave the second at 1. The handle refers to this
        // object, so it has to be released first.
        return ListenerHandle([this, topic, index] { listeners[topic][index] = nullptr; });
    }
    void emitStatus(SellerOrderTopic topic, RealtimeConnStatus status)
    {
        // Stored before the listeners run, so one that calls status() sees the new value.
        statuses[topic] = status;
        for (const auto& l : listeners[topic]) {
            if (l)
                l(status);
        }
    }
};

struct SellerOrdersRig {
    std::shared_ptr<FakeSellerOrderService> service = std::make_shared<FakeSellerOrderService>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // Not owned: the unique_ptr goes to whoever called the factory, so this is valid only while
    // that owner keeps the channels. Making channels again points it at the newer ones.
    FakeSellerOrdersChannels* channels = nullptr;

    std::vector<ProviderOverride> overrides()
    {
        auto factory = std::make_shared<SellerOrdersChannelsFactory>();
        // The factory captures the rig by address, so the rig must stay in place and outlive the
        // container's use of it.
        factory->make = [this](SellerOrdersChannels::Handler handler) -> std::unique_ptr<SellerOrdersChannels> {
            auto fake = std::make_unique<FakeSellerOrdersChannels>(std::move(handler));
            channels = fake.get();
            return fake;
        };
        // The scheduler and the clock are the same object, so advancing it moves both the timers
        // and the time that code reads.
        return {sellerOrderServiceProvider.overrideWithValue(service),
                sellerOrdersChannelsFactoryProvider.overrideWithValue(factory),
                schedulerProvider.overrideWithValue(std::static_pointer_cast<Scheduler>(clock)),
                clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock))};
    }
};

// Unless a claimant is given, the order is still pending.
inline SellerOrder offer(const char* id, const char* po, const QString& claimedBy = kSellerPending)
{
    SellerOrder o;
    o.id = QString::fromLatin1(id);
    o.buyerPoNumber = QString::fromLatin1(po);
    o.claimedBy = claimedBy;
    return o;
}

} // namespace ferrolyn::test
