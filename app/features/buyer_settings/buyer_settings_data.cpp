/*
 * Loads the buyer settings document and keeps it, with two values derived from it, in step with
 * realtime events. Full loads, quiet re-reads, adopted maps and broadcasts all end in `apply`,
 * which stores the new state and then updates the price search mirror and the net-terms standing.
 * Events either replace the whole map or patch a copy of the held one. Work that suspends must
 * check afterwards that the notifier, the container and the session are still the ones it started
 * with.
 */
#include "features/buyer_settings/buyer_settings_data.h"

#include "core/config/runtime_client.h"
#include "core/network/api_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/realtime/resync_signal.h"
#include "features/settings_common/settings_document_sync.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "features/search_pricing/providers/price_search_header_providers.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBuyerSettingsRealtime, "ferrolyn.buyer.settings.realtime")

namespace ferrolyn {

namespace buyer_settings_data_detail {

const QString kLabel = QStringLiteral("BuyerSettingsRealtime");

// The match is by case-sensitive prefix, so "updateBuyerUser" replaces the document while
// "adminUpdatedCompanyDetails" does not and needs its own branch in `onBroadcast`.
bool isReplacingEvent(const QString& event)
{
    return event.startsWith(QLatin1String("update"));
}

// message["payload"] when present, else the message.
const Json& payloadOf(const Json& message)
{
    // The result refers into `message`, so it must not outlive it. A "payload" that is present but
    // null is returned as null, without falling back to the message.
    if (message.is_object()) {
        if (const auto it = message.find("payload"); it != message.end())
            return *it;
    }
    return message;
}


// The net-terms standing checkout offers, from the map's net-terms block.
NetTermsStanding standingOf(const std::optional<Json>& map)
{
    NetTermsStanding standing;
    if (!map)
        return standing;
    // An unreadable block must not stop the settings from being applied. The parse throws before
    // any field is assigned, so the caller then gets the default standing, the same as with no
    // map.
    try {
        const PaymentsFormModel p = PaymentsFormModel::fromBuyingPreference(*map, nullptr);
        standing.status = p.bnplStatus;
        // The account status is carried over only for an approved request; for any other status it
        // keeps its default.
        if (p.bnplStatus == BnplStatus::approved)
            standing.accountStatus = p.bnplAccountStatus;
        standing.restrictedAmount = p.maxRestrictedAmount;
        standing.desiredCreditLimit = p.desiredCreditLimit;
        standing.availableCredit = p.availableCreditLimit;
    } catch (const std::exception& error) {
        qCWarning(lcBuyerSettingsRealtime).noquote() << "[BuyerSettingsRealtime] unreadable net-terms block: "
                + QString::fromUtf8(error.what());
    }
    return standing;
}

} // namespace buyer_settings_data_detail

using namespace buyer_settings_data_detail;

std::optional<Json> buyerSettingsBroadcastData(const Json& message)
{
    const Json& payload = payloadOf(message);
    if (!payload.is_object())
        return std::nullopt;
    // For {"payload": {"data": {"company": {}}}} the result is {"company": {}}. If "data" is
    // missing or is not an object, the whole payload is taken as the map.
    if (const auto it = payload.find("data"); it != payload.end() && it->is_object())
        return *it;
    return payload;
}

// A new name starting with "update" is handled as a full replacement without further code; any
// other name needs a branch in `onBroadcast`, or it is only logged.
QStringList buyerSettingsEvents()
{
    return {QStringLiteral("updateBuyerCompany"),      QStringLiteral("updateBuyerUser"),
            QStringLiteral("updateBuyerShipment"),     QStringLiteral("updateBuyerResaleCertificate"),
            QStringLiteral("updateBuyerPayment"),      QStringLiteral("mardexPayRequestStatus"),
            QStringLiteral("mardexPayApprovalStatus"), QStringLiteral("adminUpdatedCompanyDetails")};
}

QCoro::Task<Json> fetchBuyerSettingsData(const ApiClient& client)
{
    const RequestOptions options;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("/buyer/settings"), options);
    // An array, null or text reply becomes an exception here, so callers never store a document
    // that is not an object.
    if (!reply.data.is_object())
        throw std::runtime_error("the buyer settings reply is not an object");
    co_return reply.data;
}

QCoro::Task<void> fetchLiveBuyerSettings(QPointer<ProviderContainer> container, qint64 userId)
{
    if (!container)
        co_return;
    co_await container->read(buyerSettingsDataProvider).fetch(userId);
}

BuyerSettingsDataNotifier::BuyerSettingsDataNotifier(ProviderContainer& container)
    : SettingsDocumentNotifier(container, buyerSettingsEvents(), kLabel, lcBuyerSettingsRealtime)
{
}

QCoro::Task<std::optional<Json>> BuyerSettingsDataNotifier::load(const ApiClient& client) const
{
    co_return co_await fetchBuyerSettingsData(client);
}

// The state is set first because both derived values are read back from it. A state that holds no
// document clears the mirror and resets the standing to its defaults, so neither keeps data from
// an earlier document.
void BuyerSettingsDataNotifier::apply(SettingsDocumentState next)
{
    setState(std::move(next));
    if (!m_container)
        return;
    auto& mirror = m_container->read(priceSearchBuyerSettingsProvider);
    mirror.set(state().holdsDocument() ? state().document : std::nullopt);
    m_container->read(netTermsStandingProvider).set(standingOf(state().holdsDocument() ? state().document : std::nullopt));
}

// Re-reads the document without showing a loading or error state: a failure is only logged and the
// held map stays. Does nothing when no document is held.
QCoro::Task<void> BuyerSettingsDataNotifier::refetchQuietly()
{
    if (!m_container || !state().holdsDocument())
        co_return;
    // These locals are taken before the first suspension, since the notifier may be gone when the
    // reply arrives.
    QPointer<ProviderContainer> container = m_container;
    const AliveGuard alive = m_lifetime.guard();
    const std::uint64_t session = m_session.current();
    const ApiClient client = container->read(apiClientProvider);
    try {
        Json map = co_await fetchBuyerSettingsData(client);
        // `alive` has to be tested first, because the session and state checks read members. A
        // reply that belongs to an earlier session, or arrives after the document was dropped, is
        // discarded.
        if (!alive || !container || !m_session.isCurrent(session) || !state().holdsDocument())
            co_return;
        apply(SettingsDocumentState{SettingsDocumentState::Kind::data, std::move(map), {}});
    } catch (const std::exception& error) {
        if (alive)
            qCWarning(lcBuyerSettingsRealtime).noquote() << "[BuyerSettingsRealtime] post-save re-fetch failed: "
                    + settingsFailureText(error);
    }
}

// In any state other than a held document or a failed load, a resync starts nothing.
void BuyerSettingsDataNotifier::onResync()
{
    if (state().holdsDocument()) {
        launchDetached(QStringLiteral("BuyerSettingsRealtime.resync"), refetchQuietly());
        return;
    }
    // A first load that failed leaves nothing to save against: try it again.
    if (state().kind == SettingsDocumentState::Kind::error && userId()) {
        qCInfo(lcBuyerSettingsRealtime).noquote() << "[BuyerSettingsRealtime] resync after a failed load — loading again";
        launchDetached(QStringLiteral("BuyerSettingsRealtime.reload"), fetch(*userId()));
    }
}

// A map that is not an object is ignored and the held document stays.
void BuyerSettingsDataNotifier::adopt(Json map)
{
    if (!map.is_object())
        return;
    apply(SettingsDocumentState{SettingsDocumentState::Kind::data, std::move(map), {}});
}

void BuyerSettingsDataNotifier::onBroadcast(const QString& event, const Json& message)
{
    qCInfo(lcBuyerSettingsRealtime).noquote() << "[BuyerSettingsRealtime] event=" + event;
    if (isReplacingEvent(event)) {
        std::optional<Json> map = buyerSettingsBroadcastData(message);
        if (!map) {
            qCWarning(lcBuyerSettingsRealtime).noquote() << "[BuyerSettingsRealtime] event without an object payload ignored";
            return;
        }
        apply(SettingsDocumentState{SettingsDocumentState::Kind::data, std::move(map), {}});
        // Released only after `apply`, so that whoever waits for the echo finds the new settings
        // already in place. The patching branches below release nothing.
        m_echoes.releaseAll();
        return;
    }
    const Json& payload = payloadOf(message);
    if (event == QLatin1String("mardexPayRequestStatus") || event == QLatin1String("mardexPayApprovalStatus")) {
        // With no document there is nothing to patch, so a full load is started for the signed-in
        // user, if there is one.
        if (!state().holdsDocument()) {
            if (!m_container)
                return;
            const std::optional<PostLoginUser> user = m_container->read(currentUserProvider).state();
            if (user)
                launchDetached(QStringLiteral("BuyerSettingsRealtime.fetch"), fetch(user->userId));
            return;
        }
        // The patch works on a copy, and `apply` then publishes it whole. Other "payments" keys
        // survive: {"x": 1} becomes {"x": 1, "bnpl_settings": payload}. A missing or non-object
        // "payments" starts as an empty object.
        Json map = *state().document;
        Json payments = map.contains("payments") && map["payments"].is_object() ? map["payments"] : Json::object();
        payments["bnpl_settings"] = payload;
        map["payments"] = std::move(payments);
        apply(SettingsDocumentState{SettingsDocumentState::Kind::data, std::move(map), {}});
        return;
    }
    if (event == QLatin1String("adminUpdatedCompanyDetails")) {
        if (!state().holdsDocument())
            return;
        Json map = *state().document;
        Json company = map.contains("company") && map["company"].is_object() ? map["company"] : Json::object();
        // A payload without the key writes null, which clears the stored value rather than keeping
        // the old one.
        company["statement_email_id"] =
            payload.is_object() && payload.contains("statement_email_id") ? payload["statement_email_id"] : Json(nullptr);
        map["company"] = std::move(company);
        apply(SettingsDocumentState{SettingsDocumentState::Kind::data, std::move(map), {}});
    }
}

const Provider<BuyerSettingsDataNotifier> buyerSettingsDataProvider("buyerSettingsDataProvider", [](Ref& ref) {
    auto holder = std::make_shared<BuyerSettingsDataNotifier>(ref.container());
    // The listener captures a plain pointer, so it does not share ownership of the notifier and
    // cannot keep it alive.
    auto* raw = holder.get();
    listenForResync(ref, [raw] { raw->onResync(); });
    return holder;
});

} // namespace ferrolyn
