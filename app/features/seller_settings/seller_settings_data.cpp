/*
 * Loads the seller settings document and keeps the held copy current. The first load goes through
 * load(); after that onBroadcast replaces the document whole and wakes whoever waits for the echo,
 * while refetchQuietly re-reads it on a resync signal. Both write the same state, so the broadcast
 * counter decides whether a re-read is still wanted when its reply arrives.
 */
#include "features/seller_settings/seller_settings_data.h"

#include "core/config/runtime_client.h"
#include "core/network/api_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/realtime/resync_signal.h"
#include "features/settings_common/settings_document_sync.h"
#include "features/auth_onboarding/catalogue_holders.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSellerSettingsRealtime, "ferrolyn.seller.settings.realtime")

namespace ferrolyn {

QStringList sellerSettingsEvents()
{
    return {QStringLiteral("updateSellerCompany"), QStringLiteral("updateSellerUser"),
            QStringLiteral("updateSellerShipment"), QStringLiteral("updateSellerPayment")};
}

Json sellerSettingsBroadcastDocument(const Json& message)
{
    if (message.is_object()) {
        if (const auto it = message.find("payload"); it != message.end() && it->is_object())
            return *it;
    }
    return message;
}

// The client is held by reference across the suspension, so the caller must keep it alive until
// the task ends.
QCoro::Task<std::optional<Json>> fetchSellerSettingsData(const ApiClient& client)
{
    const RequestOptions options;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("/seller/settings"), options);
    // Only a null reply counts as no document; an empty object is still returned as one.
    if (reply.data.is_null())
        co_return std::nullopt;
    co_return reply.data;
}

SellerSettingsDataNotifier::SellerSettingsDataNotifier(ProviderContainer& container)
    : SettingsDocumentNotifier(container, sellerSettingsEvents(), QStringLiteral("SellerSettingsRealtime"),
                               lcSellerSettingsRealtime)
{
}

QCoro::Task<std::optional<Json>> SellerSettingsDataNotifier::load(const ApiClient& client) const
{
    co_return co_await fetchSellerSettingsData(client);
}

QCoro::Task<void> SellerSettingsDataNotifier::refetchQuietly()
{
    if (!m_container || !state().holdsDocument())
        co_return;
    QPointer<ProviderContainer> container = m_container;
    // Taken before the first suspension, because the notifier, the container or the session may be
    // gone or changed when the reply arrives.
    const AliveGuard alive = m_lifetime.guard();
    const std::uint64_t session = m_session.current();
    const std::uint64_t broadcasts = m_broadcasts;
    const ApiClient client = container->read(apiClientProvider);
    try {
        std::optional<Json> document = co_await fetchSellerSettingsData(client);
        // The alive check must stay first: the later conditions read members, which is only
        // allowed while the notifier exists. If the counter was 3 at the start and is 4 now, the
        // reply is dropped.
        if (!alive || !container || !m_session.isCurrent(session) || !document || !state().holdsDocument()
            || m_broadcasts != broadcasts)
            co_return;
        setState(SettingsDocumentState{SettingsDocumentState::Kind::data, std::move(document), {}});
    } catch (const std::exception& error) {
        if (alive)
            qCDebug(lcSellerSettingsRealtime).noquote() << "[SellerSettingsRealtime] post-save re-fetch failed: "
                    + settingsFailureText(error);
    }
}

void SellerSettingsDataNotifier::onBroadcast(const QString& event, const Json& message)
{
    // The event and the document are not logged: the document holds bank details.
    Q_UNUSED(event);
    ++m_broadcasts;
    setState(SettingsDocumentState{SettingsDocumentState::Kind::data, sellerSettingsBroadcastDocument(message), {}});
    // Released after setState, so a woken waiter finds the new document already in place.
    m_echoes.releaseAll();
}

const Provider<SellerSettingsDataNotifier> sellerSettingsDataProvider("sellerSettingsDataProvider", [](Ref& ref) {
    auto holder = std::make_shared<SellerSettingsDataNotifier>(ref.container());
    auto* raw = holder.get();
    listenForResync(ref, [raw] { launchDetached(QStringLiteral("SellerSettingsRealtime.resync"), raw->refetchQuietly()); });
    return holder;
});

} // namespace ferrolyn
