#pragma once

// The live seller settings document: GET "/seller/settings" once per sign-in,
// then replaced whole by the four "updateSeller..." events on the user's
// topic.

#include "features/settings_common/settings_document_sync.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace ferrolyn {

class ApiClient;

// "updateSellerCompany", "updateSellerUser", "updateSellerShipment", "updateSellerPayment".
QStringList sellerSettingsEvents();
// The new document an event carries: message["payload"] when it is an object, else the message.
Json sellerSettingsBroadcastDocument(const Json& message);

class SellerSettingsDataNotifier : public SettingsDocumentNotifier {
public:
    explicit SellerSettingsDataNotifier(ProviderContainer& container);

    // A reply is dropped when an event brought a document while it was asked
    // for: that document is at least as new.
    QCoro::Task<void> refetchQuietly() override;
    void onBroadcast(const QString& event, const Json& message) override;

protected:
    QCoro::Task<std::optional<Json>> load(const ApiClient& client) const override;

private:
    // Documents brought by events so far.
    std::uint64_t m_broadcasts = 0;
};

extern const Provider<SellerSettingsDataNotifier> sellerSettingsDataProvider;

// GET "/seller/settings": the decoded reply, none for an empty reply. Failures pass through.
QCoro::Task<std::optional<Json>> fetchSellerSettingsData(const ApiClient& client);

} // namespace ferrolyn
