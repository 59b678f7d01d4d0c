#pragma once

// The live buyer settings document: GET "/buyer/settings" once per sign-in,
// then kept current by the buyer's realtime topic (whole replacements and
// two small patches) and by quiet re-reads.
//
// Every new map is mirrored into `priceSearchBuyerSettingsProvider`, the raw
// map the order screens, the price search and the PDF export read.

#include "features/settings_common/settings_document_sync.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

namespace ferrolyn {

class ApiClient;

// The settings map a replacing event carries: the payload's "data" object, or
// the payload itself; the payload is message["payload"], or the message.
// None when the payload is present but not an object.
std::optional<Json> buyerSettingsBroadcastData(const Json& message);

// The events the document follows, in the order it asks for them.
QStringList buyerSettingsEvents();

class BuyerSettingsDataNotifier : public SettingsDocumentNotifier {
public:
    explicit BuyerSettingsDataNotifier(ProviderContainer& container);

    QCoro::Task<void> refetchQuietly() override;
    // A resync: a quiet re-read of a held map, or a new full load when the
    // last one failed (the user is still signed in).
    void onResync();
    void onBroadcast(const QString& event, const Json& message) override;
    // A map read elsewhere (an order screen's reload) becomes the document.
    void adopt(Json map);

protected:
    QCoro::Task<std::optional<Json>> load(const ApiClient& client) const override;
    void apply(SettingsDocumentState next) override;
};

extern const Provider<BuyerSettingsDataNotifier> buyerSettingsDataProvider;

// The sign-in step: the document's full load for the user (nothing without a container).
QCoro::Task<void> fetchLiveBuyerSettings(QPointer<ProviderContainer> container, qint64 userId);

// GET "/buyer/settings": the decoded reply object. Failures pass through.
QCoro::Task<Json> fetchBuyerSettingsData(const ApiClient& client);

} // namespace ferrolyn
