#pragma once

// The loaded product catalogue for every feature: the normalised rows, the
// product id -> row mapping and the user's product tags, plus the realtime
// listener that merges tag changes made elsewhere. All live for the whole
// process; every change replaces the value as a whole.

#include "core/config/client_config.h"
#include "core/providers/provider.h"
#include "core/realtime/realtime_channel_manager.h"
#include "features/auth_onboarding/catalogue_pipeline.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace ferrolyn {

// The catalogue rows; never null (an empty list before the first load).
struct ProductDataState {
    std::shared_ptr<const ProductRows> rows = std::make_shared<const ProductRows>();

    const ProductRows& list() const { return *rows; }
    // Every set is a new value, even with equal rows.
    bool operator==(const ProductDataState& other) const { return rows == other.rows; }
};

class ProductDataNotifier : public Notifier<ProductDataState> {
public:
    void setProductData(ProductRows rows);
    // Takes a list already shared (the download hands over its rows this way).
    void setProductData(std::shared_ptr<const ProductRows> rows);
    void clear();
};

class ProductMappingNotifier : public Notifier<ProductMapping> {
public:
    void setProductMapping(ProductMapping mapping);
    void clear();
};

// Product id -> the user's tag for it.
using ProductTagMapping = QHash<QString, QString>;

class ProductTagMappingNotifier : public Notifier<ProductTagMapping> {
public:
    void setProductTagMapping(ProductTagMapping tags);
    // Adds the entries, replacing the tag of a product already tagged.
    void mergeProductTagMapping(const ProductTagMapping& tags);
    void clear();
};

extern const Provider<ProductDataNotifier> productDataProvider;
extern const Provider<ProductMappingNotifier> productMappingProvider;
extern const Provider<ProductTagMappingNotifier> productTagMappingProvider;

// The tag updates of one realtime broadcast: none for another event, a
// "payload" that is not a map, or a payload that is not a map; otherwise each
// entry's key and value as text (null becomes "").
std::optional<ProductTagMapping> productTagUpdatesOf(const QString& event, const Json& payload);

// "user:" + tenant (its client id without one) + ":" + user id.
QString userTopicFor(const ClientConfig& client, const QString& userId);

// Merges "updateProductTag" broadcasts of the user's own topic into the tags.
// Only the personal topic is joined; the realtime layer drops payloads there
// that name another user.
class ProductTagRealtimeNotifier {
public:
    ProductTagRealtimeNotifier(ProductTagMappingNotifier& tags, std::function<ClientConfig()> client);

    void connect(const QString& userId);
    void clear();

    // The broadcast handler (public for tests).
    void handleBroadcast(const QString& event, const Json& payload);
    std::optional<QString> topic() const { return m_channel.topic(); }

private:
    ProductTagMappingNotifier& m_tags;
    std::function<ClientConfig()> m_client;
    RealtimeChannelManager m_channel;
};

extern const Provider<ProductTagRealtimeNotifier> productTagRealtimeProvider;

} // namespace ferrolyn
