#pragma once

// The "catalogue changed on the server" signal: a counter raised by the
// per-tenant catalogue-update broadcast and by a version check after a gap
// (realtime drop or return from the background), and the service that reads
// the catalogue versions and the buyer's price spread.

#include "core/config/client_config.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/async/async.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

enum class CatalogSheet { products, prices };

// "products" / "prices".
QString catalogSheetName(CatalogSheet sheet);
// "notificationProductChanges" / "notificationPriceChanges".
QString catalogSheetEventName(CatalogSheet sheet);

struct CatalogVersions {
    std::optional<QString> search;
    std::optional<QString> pricing;

    // From {"search": {"version": ...}, "pricing": {"version": ...}}; a part
    // that is not a map or has no non-empty text version gives none.
    static CatalogVersions fromJson(const Json& reply);

    // `products` when the search version is known and differs, else `prices`
    // when the pricing version is known and differs; an unknown version now
    // is never a change.
    std::optional<CatalogSheet> changedSince(const CatalogVersions& previous) const;

    bool operator==(const CatalogVersions&) const = default;
};

struct BuyerSpread {
    bool isDiscounted = false;
    double discountRate = 1.0;

    static BuyerSpread fromJson(const Json& reply);
    // Same flag and rates within 1e-9; a rate that is not a number never matches.
    bool matches(bool otherIsDiscounted, double otherRate) const;

    bool operator==(const BuyerSpread&) const = default;
};

class CatalogChangeCheckService {
public:
    // Without a client each call builds a default one.
    explicit CatalogChangeCheckService(std::optional<ApiClient> client = std::nullopt) : m_client(std::move(client)) {}

    // GET "reference-data/catalog-version"; a reply that is not a map fails
    // with "catalog-version: unexpected response".
    QCoro::Task<CatalogVersions> fetchCatalogVersions() const;
    // GET "buyer/spread"; a reply that is not a map fails with
    // "buyer/spread: unexpected response".
    QCoro::Task<BuyerSpread> fetchBuyerSpread() const;

private:
    ApiClient client() const { return m_client ? *m_client : ApiClient(); }
    std::optional<ApiClient> m_client;
};

// The reply of the change check that is not a request failure.
class CatalogChangeCheckError : public std::runtime_error {
public:
    explicit CatalogChangeCheckError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Counts catalogue changes; starts at 0. The reason is only logged.
class ReferenceDataUpdatedNotifier : public Notifier<int> {
public:
    void bump(const std::optional<QString>& reason);
};

extern const Provider<ReferenceDataUpdatedNotifier> referenceDataUpdatedProvider;

// Listens to "catalog-update:" + tenant for "ui/background-activity/trigger"
// and checks the catalogue versions after every gap; both raise the counter.
class CatalogUpdateRealtimeNotifier {
public:
    using VersionReader = std::function<QCoro::Task<CatalogVersions>()>;

    CatalogUpdateRealtimeNotifier(ReferenceDataUpdatedNotifier& counter, std::function<ClientConfig()> client,
                                  VersionReader readVersions);

    void connect();
    void clear();
    // Compares the versions with those remembered before the gap.
    QCoro::Task<void> checkAfterGap();

    void handleBroadcast(const QString& event, const Json& payload);

    bool connected() const { return m_connected; }
    const std::optional<CatalogVersions>& rememberedVersions() const { return m_versions; }
    std::optional<QString> topic() const { return m_channel.topic(); }

private:
    QCoro::Task<void> rememberCurrentVersions();

    ReferenceDataUpdatedNotifier& m_counter;
    std::function<ClientConfig()> m_client;
    VersionReader m_readVersions;
    RealtimeChannelManager m_channel;
    bool m_connected = false;
    std::optional<CatalogVersions> m_versions;
    LoadGeneration m_generation;
    Lifetime m_lifetime;
};

extern const Provider<CatalogUpdateRealtimeNotifier> catalogUpdateRealtimeProvider;

} // namespace ferrolyn
