#pragma once

// The live buyer settings document: GET "/buyer/settings" once per sign-in,
// then kept current by the buyer's realtime topic (whole replacements and
// two small patches) and by quiet re-reads. Save actions take their place
// for the next replacement before they send (`expectUpdate`: the echo may
// come before the reply) and wait for it (`nextUpdate`), which brings their
// change into the screens.
//
// Every new map is mirrored into `priceSearchBuyerSettingsProvider`, the raw
// map the order screens, the price search and the PDF export read.

#include "core/async/async.h"
#include "core/async/echo_waiters.h"
#include "core/providers/provider.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

class ApiClient;

struct BuyerSettingsDataState {
    enum class Kind { loading, data, error };
    Kind kind = Kind::data;
    // The map while `kind` is data; none before the first load and after logout.
    std::optional<Json> map;
    // Why the last full load failed (kind error).
    QString error;

    bool holdsMap() const { return kind == Kind::data && map.has_value(); }
    bool operator==(const BuyerSettingsDataState&) const = default;
};

// The settings map a replacing event carries: the payload's "data" object, or
// the payload itself; the payload is message["payload"], or the message.
// None when the payload is present but not an object.
std::optional<Json> buyerSettingsBroadcastData(const Json& message);

// The events the document follows, in the order it asks for them.
QStringList buyerSettingsEvents();

class BuyerSettingsDataNotifier : public Notifier<BuyerSettingsDataState> {
public:
    static constexpr int kEchoWaitMs = 5000;

    explicit BuyerSettingsDataNotifier(ProviderContainer& container);
    ~BuyerSettingsDataNotifier() override;

    // Full load for the user, then joins "user:<tenant>:<userId>" whatever the outcome.
    QCoro::Task<void> fetch(qint64 userId);
    // Logout: no map, topic left, pending loads dropped.
    void clear();
    // A place for the next replacement, taken before a save sends.
    EchoWaiters::Expected expectUpdate() { return m_echoes.expect(); }
    // Waits for the replacement expected (at once when it came already), at
    // most 5 s; then one quiet re-read.
    QCoro::Task<void> nextUpdate(EchoWaiters::Expected expected);
    QCoro::Task<void> nextUpdate() { return nextUpdate(expectUpdate()); }
    // Re-reads without a loading state; needs a held map.
    QCoro::Task<void> refetchQuietly();
    // A resync: a quiet re-read of a held map, or a new full load when the
    // last one failed (the user is still signed in).
    void onResync();
    void onBroadcast(const QString& event, const Json& message);
    // A map read elsewhere (an order screen's reload) becomes the document.
    void adopt(Json map);

    // Waiters still pending (for tests and diagnostics).
    int pendingWaiters() const { return m_echoes.pending(); }
    std::optional<QString> topic() const { return m_realtime->topic(); }
    // The topic channel's status; none when no topic is joined.
    std::optional<RealtimeConnStatus> realtimeStatus() const { return m_realtime->status(); }

private:
    void apply(BuyerSettingsDataState next);

    QPointer<ProviderContainer> m_container;
    std::unique_ptr<RealtimeChannelManager> m_realtime;
    EchoWaiters m_echoes;
    // The user of the last fetch; none after clear.
    std::optional<qint64> m_userId;
    LoadGeneration m_session;
    Lifetime m_lifetime;
};

extern const Provider<BuyerSettingsDataNotifier> buyerSettingsDataProvider;

// The sign-in step: the document's full load for the user (nothing without a container).
QCoro::Task<void> fetchLiveBuyerSettings(QPointer<ProviderContainer> container, qint64 userId);

// GET "/buyer/settings": the decoded reply object. Failures pass through.
QCoro::Task<Json> fetchBuyerSettingsData(const ApiClient& client);

} // namespace ferrolyn
