#pragma once

// The live seller settings document: GET "/seller/settings" once per sign-in,
// then replaced whole by the four "updateSeller..." events on the user's
// topic. A save takes its place for the next replacement (`expectUpdate`)
// before it sends, since the backend's echo may come before its reply, then
// waits for it (`nextUpdate`), at most 5 s, then re-reads quietly.

#include "core/async/async.h"
#include "core/async/echo_waiters.h"
#include "core/providers/provider.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

class ApiClient;

struct SellerSettingsDataState {
    enum class Kind { loading, data, error };
    Kind kind = Kind::data;
    // The document while `kind` is data; none before the first load and after logout.
    std::optional<Json> document;
    QString error;

    bool holdsDocument() const { return kind == Kind::data && document.has_value(); }
    bool operator==(const SellerSettingsDataState&) const = default;
};

// "updateSellerCompany", "updateSellerUser", "updateSellerShipment", "updateSellerPayment".
QStringList sellerSettingsEvents();
// The new document an event carries: message["payload"] when it is an object, else the message.
Json sellerSettingsBroadcastDocument(const Json& message);

class SellerSettingsDataNotifier : public Notifier<SellerSettingsDataState> {
public:
    static constexpr int kEchoWaitMs = 5000;

    explicit SellerSettingsDataNotifier(ProviderContainer& container);
    ~SellerSettingsDataNotifier() override;

    // Full load, then joins "user:<tenant>:<userId>" whatever the outcome. Never throws.
    QCoro::Task<void> fetch(qint64 userId);
    // Logout: no document, topic left, pending loads dropped.
    void clear();
    // A place for the next document by realtime, taken before a save sends.
    EchoWaiters::Expected expectUpdate() { return m_echoes.expect(); }
    // The document expected (at once when it came already), or after 5 s one
    // quiet re-read. Never throws.
    QCoro::Task<void> nextUpdate(EchoWaiters::Expected expected);
    QCoro::Task<void> nextUpdate() { return nextUpdate(expectUpdate()); }
    // Re-reads without a loading state; only while a document is held. A
    // reply is dropped when an event brought a document while it was asked
    // for: that document is at least as new.
    QCoro::Task<void> refetchQuietly();
    void onBroadcast(const QString& event, const Json& message);

    int pendingWaiters() const { return m_echoes.pending(); }
    std::optional<QString> topic() const { return m_realtime->topic(); }
    // The topic channel's status; none when no topic is joined.
    std::optional<RealtimeConnStatus> realtimeStatus() const { return m_realtime->status(); }

private:

    QPointer<ProviderContainer> m_container;
    std::unique_ptr<RealtimeChannelManager> m_realtime;
    EchoWaiters m_echoes;
    // Documents brought by events so far.
    std::uint64_t m_broadcasts = 0;
    LoadGeneration m_session;
    Lifetime m_lifetime;
};

extern const Provider<SellerSettingsDataNotifier> sellerSettingsDataProvider;

// GET "/seller/settings": the decoded reply, none for an empty reply. Failures pass through.
QCoro::Task<std::optional<Json>> fetchSellerSettingsData(const ApiClient& client);

} // namespace ferrolyn
