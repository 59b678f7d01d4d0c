/*
 * Turns news of a changed catalogue into steps of one integer counter that other code listens to.
 * Two paths raise it: a realtime broadcast, and a version comparison run on a resync signal. The
 * notifier remembers the last versions it read; connecting and each accepted broadcast read them
 * again, and the comparison is made against them. A generation ties each read to the connection it
 * started under, so an answer that arrives after a reconnect or a clear is dropped.
 */
#include "features/auth_onboarding/catalogue_update_signal.h"

#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/network/network_providers.h"
#include "core/network/service_config.h"
#include "core/realtime/resync_signal.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcCatalogUpdate, "ferrolyn.catalogue.update")

namespace ferrolyn {

QString catalogSheetName(CatalogSheet sheet)
{
    return sheet == CatalogSheet::products ? QStringLiteral("products") : QStringLiteral("prices");
}

QString catalogSheetEventName(CatalogSheet sheet)
{
    return sheet == CatalogSheet::products ? QStringLiteral("notificationProductChanges")
                                           : QStringLiteral("notificationPriceChanges");
}

namespace {

// A numeric version such as {"version": 3} is not converted and gives none.
std::optional<QString> versionOf(const Json& reply, const char* part)
{
    const auto it = reply.find(part);
    if (it == reply.end() || !it->is_object())
        return std::nullopt;
    const auto version = it->find("version");
    if (version == it->end() || !version->is_string() || version->get_ref<const std::string&>().empty())
        return std::nullopt;
    return fromStd(version->get_ref<const std::string&>());
}

QString orNone(const std::optional<QString>& text) { return text.value_or(QStringLiteral("null")); }

} // namespace

CatalogVersions CatalogVersions::fromJson(const Json& reply)
{
    if (!reply.is_object())
        return {};
    return {versionOf(reply, "search"), versionOf(reply, "pricing")};
}

// From search "5", pricing "8" to "6" and "9" the answer is products alone, as only the first
// difference is reported. Versions are compared for inequality, not order, so going back counts as
// a change, and so does a known version where the previous one was unknown.
std::optional<CatalogSheet> CatalogVersions::changedSince(const CatalogVersions& previous) const
{
    if (search && search != previous.search)
        return CatalogSheet::products;
    if (pricing && pricing != previous.pricing)
        return CatalogSheet::prices;
    return std::nullopt;
}

// Each field is read on its own: a missing or unusable one keeps its default, not discounted or a
// rate of 1.0, without affecting the other.
BuyerSpread BuyerSpread::fromJson(const Json& reply)
{
    BuyerSpread spread;
    if (!reply.is_object())
        return spread;
    if (const auto it = reply.find("is_buyer_spread"); it != reply.end()) {
        // True, 1, 1.0 and "1" set the flag; the text "true" and the number 2 do not.
        spread.isDiscounted = (it->is_boolean() && it->get<bool>()) || (it->is_number() && it->get<double>() == 1.0)
                              || (it->is_string() && it->get_ref<const std::string&>() == "1");
    }
    // The rate is parsed from its text form with blanks trimmed, and text that is no number leaves
    // 1.0.
    if (const auto it = reply.find("buyer_spread_rate"); it != reply.end() && !it->is_null()) {
        bool ok = false;
        const double rate = jsonToText(*it).trimmed().toDouble(&ok);
        if (ok)
            spread.discountRate = rate;
    }
    return spread;
}

// Rates 0.95 and 0.9500000001 match, being 1e-10 apart; 0.95 and 0.951 do not. Two infinite rates
// do not match either, as their difference is not a number.
bool BuyerSpread::matches(bool otherIsDiscounted, double otherRate) const
{
    return isDiscounted == otherIsDiscounted && std::abs(discountRate - otherRate) < 1e-9;
}

QCoro::Task<CatalogVersions> CatalogChangeCheckService::fetchCatalogVersions() const
{
    // The copied client stays in the coroutine's frame for the length of the request.
    const ApiClient api = client();
    const HttpResponse reply =
        co_await api.transport.get(ServiceConfig::url(QStringLiteral("reference-data/catalog-version")).toString());
    // An empty object passes this check and yields two unknown versions, which changedSince never
    // reports as a change.
    if (!reply.data.is_object())
        throw CatalogChangeCheckError(QStringLiteral("catalog-version: unexpected response"));
    const CatalogVersions versions = CatalogVersions::fromJson(reply.data);
    qCInfo(lcCatalogUpdate).noquote() << "[CatalogChangeCheck] catalog versions: search=" + orNone(versions.search)
                                             + " pricing=" + orNone(versions.pricing);
    co_return versions;
}

QCoro::Task<BuyerSpread> CatalogChangeCheckService::fetchBuyerSpread() const
{
    const ApiClient api = client();
    const HttpResponse reply = co_await api.transport.get(ServiceConfig::url(QStringLiteral("buyer/spread")).toString());
    if (!reply.data.is_object())
        throw CatalogChangeCheckError(QStringLiteral("buyer/spread: unexpected response"));
    co_return BuyerSpread::fromJson(reply.data);
}

void ReferenceDataUpdatedNotifier::bump(const std::optional<QString>& reason)
{
    qCInfo(lcCatalogUpdate).noquote() << "[CatalogUpdateRealtime] catalogue update signal, reason=" + orNone(reason);
    // Each bump gives a new value, so two signals with the same reason still count as two changes.
    setState(state() + 1);
}

const Provider<ReferenceDataUpdatedNotifier> referenceDataUpdatedProvider(
    "referenceDataUpdatedProvider", [](Ref&) { return std::make_shared<ReferenceDataUpdatedNotifier>(); });

// The counter is kept by reference and must outlive this object.
CatalogUpdateRealtimeNotifier::CatalogUpdateRealtimeNotifier(ReferenceDataUpdatedNotifier& counter,
                                                             std::function<ClientConfig()> client,
                                                             VersionReader readVersions)
    : m_counter(counter), m_client(std::move(client)), m_readVersions(std::move(readVersions)),
      m_channel(QStringList{QStringLiteral("ui/background-activity/trigger")},
                [this](const QString& event, const Json& payload) { handleBroadcast(event, payload); },
                QStringLiteral("CatalogUpdateRealtime"))
{
}

void CatalogUpdateRealtimeNotifier::connect()
{
    const ClientConfig client = m_client();
    // With tenant id "t1" and client id "c9" the topic is "catalog-update:t1"; with a missing or
    // empty tenant id it is "catalog-update:c9".
    const QString tenant = client.tenantId && !client.tenantId->isEmpty() ? *client.tenantId : client.id;
    const QString topic = QStringLiteral("catalog-update:") + tenant;
    qCInfo(lcCatalogUpdate).noquote() << "[CatalogUpdateRealtime] connecting to topic=" + topic
                                             + " for events=[ui/background-activity/trigger]";
    m_channel.connect(topic);
    m_connected = true;
    // Must come before the read is launched, which takes the current generation as its own;
    // invalidating afterwards would make it discard its own answer.
    m_generation.invalidate();
    // Versions from an earlier connection are no basis for comparison. Until the new read ends, a
    // gap check finds nothing to compare with.
    m_versions.reset();
    launchDetached(QStringLiteral("catalog-version read"), rememberCurrentVersions());
}

// Resetting the flag turns later gap checks into no-ops, and the new generation discards reads
// still under way.
void CatalogUpdateRealtimeNotifier::clear()
{
    m_connected = false;
    m_versions.reset();
    m_generation.invalidate();
    m_channel.dispose();
}

QCoro::Task<void> CatalogUpdateRealtimeNotifier::rememberCurrentVersions()
{
    const AliveGuard alive = m_lifetime.guard();
    // Uses the current generation without starting a new one, so overlapping reads of one
    // connection all stay valid and the last to finish is remembered.
    const std::uint64_t generation = m_generation.current();
    try {
        CatalogVersions versions = co_await m_readVersions();
        // The guard comes first, as the generation is itself a member. A failed read leaves the
        // remembered versions unchanged.
        if (!alive || !m_generation.isCurrent(generation))
            co_return;
        m_versions = std::move(versions);
    } catch (...) {
        if (alive)
            qCWarning(lcCatalogUpdate).noquote()
                << "[CatalogUpdateRealtime] catalog-version read failed: " + describeException(std::current_exception());
    }
}

// Accepts the fields either at the top level or inside a "payload" object. For example,
// {"payload": {"user_type": "buyer", "notification_event": "notificationPriceChanges"}} raises the
// counter with that event as the reason.
void CatalogUpdateRealtimeNotifier::handleBroadcast(const QString& event, const Json& payload)
{
    // Payloads are not logged: the event name and size only.
    qCDebug(lcCatalogUpdate).noquote() << "[CatalogUpdateRealtime] event=" + event
                                              + QStringLiteral(" entries=%1").arg(payload.is_object() ? payload.size() : 0);
    if (event != QLatin1String("ui/background-activity/trigger") || !payload.is_object())
        return;
    const Json* fields = &payload;
    if (const auto inner = payload.find("payload"); inner != payload.end()) {
        if (!inner->is_object())
            return;
        // Points into the caller's payload, which is enough because nothing here keeps it past the
        // call.
        fields = &*inner;
    }
    // A broadcast without a user type is accepted; one that names a type other than buyer, in any
    // letter case, is ignored.
    if (const auto type = fields->find("user_type"); type != fields->end()) {
        if (jsonToText(*type).toUpper() != QLatin1String("BUYER"))
            return;
    }
    std::optional<QString> reason;
    if (const auto it = fields->find("notification_event"); it != fields->end() && !it->is_null())
        reason = jsonToText(*it);
    m_counter.bump(reason);
    // The counter has already been raised for this change; remembering the new versions keeps the
    // next gap check from reporting it again.
    launchDetached(QStringLiteral("catalog-version read"), rememberCurrentVersions());
}

QCoro::Task<void> CatalogUpdateRealtimeNotifier::checkAfterGap()
{
    if (!m_connected)
        co_return;
    const AliveGuard alive = m_lifetime.guard();
    // Copied before the await, since a broadcast's own read may replace m_versions while this one
    // is under way.
    const std::optional<CatalogVersions> before = m_versions;
    const std::uint64_t generation = m_generation.current();
    CatalogVersions now;
    try {
        now = co_await m_readVersions();
    } catch (...) {
        if (alive)
            qCWarning(lcCatalogUpdate).noquote()
                << "[CatalogUpdateRealtime] catalog-version check failed: " + describeException(std::current_exception());
        // The remembered versions stay as they were, so the next check still compares against the
        // state before the gap.
        co_return;
    }
    if (!alive || !m_generation.isCurrent(generation))
        co_return;
    // Stored before the comparison, so a check without earlier versions raises nothing but gives
    // the next one its basis.
    m_versions = now;
    if (!before)
        co_return;
    // From "5"/"8" to "5"/"9" this finds prices and raises the counter once, with
    // notificationPriceChanges as the reason.
    if (const auto sheet = now.changedSince(*before)) {
        qCInfo(lcCatalogUpdate).noquote()
            << "[CatalogUpdateRealtime] " + catalogSheetName(*sheet) + " changed while away (" + orNone(before->search)
                   + "/" + orNone(before->pricing) + " -> " + orNone(now.search) + "/" + orNone(now.pricing)
                   + ") — reloading the catalog";
        m_counter.bump(catalogSheetEventName(*sheet));
    }
}

namespace {
QCoro::Task<CatalogVersions> readVersionsWith(ApiClient client)
{
    const CatalogChangeCheckService service(std::move(client));
    // Awaiting here keeps the local service alive until the reply has been read.
    co_return co_await service.fetchCatalogVersions();
}
} // namespace

const Provider<CatalogUpdateRealtimeNotifier> catalogUpdateRealtimeProvider("catalogUpdateRealtimeProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto& counter = ref.read(referenceDataUpdatedProvider);
    // The client is looked up at each read, and the configuration at each connect, not once at
    // creation.
    auto reader = [container] { return readVersionsWith(container->read(apiClientProvider.key())); };
    auto notifier = std::make_shared<CatalogUpdateRealtimeNotifier>(
        counter, [container] { return container->read(clientConfigProvider.key()).state(); }, reader);
    // The resync listener holds no ownership; once the notifier is gone, the lock fails and the
    // signal is ignored.
    std::weak_ptr<CatalogUpdateRealtimeNotifier> weak = notifier;
    listenForResync(ref, [weak] {
        if (auto self = weak.lock())
            launchDetached(QStringLiteral("catalog change check"), self->checkAfterGap());
    });
    return notifier;
});

} // namespace ferrolyn
