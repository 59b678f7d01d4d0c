#include "features/auth_onboarding/catalogue_holders.h"

#include "core/config/runtime_client.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProductTags, "ferrolyn.catalogue.tags")

namespace ferrolyn {

void ProductDataNotifier::setProductData(ProductRows rows)
{
    setState({std::make_shared<const ProductRows>(std::move(rows))});
}

void ProductDataNotifier::setProductData(std::shared_ptr<const ProductRows> rows)
{
    setState({rows ? std::move(rows) : std::make_shared<const ProductRows>()});
}

void ProductDataNotifier::clear()
{
    if (!state().rows->empty())
        setState({});
}

void ProductMappingNotifier::setProductMapping(ProductMapping mapping) { setState(std::move(mapping)); }

void ProductMappingNotifier::clear() { setState({}); }

void ProductTagMappingNotifier::setProductTagMapping(ProductTagMapping tags) { setState(std::move(tags)); }

void ProductTagMappingNotifier::mergeProductTagMapping(const ProductTagMapping& tags)
{
    ProductTagMapping merged = state();
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        merged.insert(it.key(), it.value());
    setState(std::move(merged));
}

void ProductTagMappingNotifier::clear() { setState({}); }

const Provider<ProductDataNotifier> productDataProvider("productDataProvider",
                                                        [](Ref&) { return std::make_shared<ProductDataNotifier>(); });
const Provider<ProductMappingNotifier> productMappingProvider(
    "productMappingProvider", [](Ref&) { return std::make_shared<ProductMappingNotifier>(); });
const Provider<ProductTagMappingNotifier> productTagMappingProvider(
    "productTagMappingProvider", [](Ref&) { return std::make_shared<ProductTagMappingNotifier>(); });

std::optional<ProductTagMapping> productTagUpdatesOf(const QString& event, const Json& payload)
{
    if (event != QLatin1String("updateProductTag") || !payload.is_object())
        return std::nullopt;
    const Json* updates = &payload;
    if (const auto inner = payload.find("payload"); inner != payload.end()) {
        if (!inner->is_object())
            return std::nullopt;
        updates = &*inner;
    }
    ProductTagMapping out;
    for (auto it = updates->begin(); it != updates->end(); ++it)
        out.insert(fromStd(it.key()), jsonToText(it.value()));
    return out;
}

QString userTopicFor(const ClientConfig& client, const QString& userId)
{
    const QString tenant = client.tenantId && !client.tenantId->isEmpty() ? *client.tenantId : client.id;
    return QStringLiteral("user:") + tenant + QLatin1Char(':') + userId;
}

ProductTagRealtimeNotifier::ProductTagRealtimeNotifier(ProductTagMappingNotifier& tags,
                                                       std::function<ClientConfig()> client)
    : m_tags(tags), m_client(std::move(client)),
      m_channel(QStringList{QStringLiteral("updateProductTag")},
                [this](const QString& event, const Json& payload) { handleBroadcast(event, payload); },
                QStringLiteral("ProductTagRealtime"))
{
}

void ProductTagRealtimeNotifier::connect(const QString& userId)
{
    const QString topic = userTopicFor(m_client(), userId);
    qCInfo(lcProductTags).noquote() << "[ProductTagRealtime] connecting to topic=" + topic
                                           + " for events=[updateProductTag]";
    m_channel.connect(topic);
}

void ProductTagRealtimeNotifier::clear() { m_channel.dispose(); }

void ProductTagRealtimeNotifier::handleBroadcast(const QString& event, const Json& payload)
{
    // Tags are the company's data: the log shows the event and sizes only.
    qCDebug(lcProductTags).noquote() << "[PartNumber] realtime event=" + event
                                            + QStringLiteral(" entries=%1").arg(payload.is_object() ? payload.size() : 0);
    const auto updates = productTagUpdatesOf(event, payload);
    if (!updates) {
        if (event == QLatin1String("updateProductTag"))
            qCWarning(lcProductTags) << "[PartNumber] realtime update ignored: payload is not a map";
        return;
    }
    if (updates->isEmpty())
        return;
    qCInfo(lcProductTags).noquote() << QStringLiteral("[PartNumber] realtime merging %1 product tag(s)").arg(updates->size());
    m_tags.mergeProductTagMapping(*updates);
}

const Provider<ProductTagRealtimeNotifier> productTagRealtimeProvider("productTagRealtimeProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto& tags = ref.read(productTagMappingProvider);
    return std::make_shared<ProductTagRealtimeNotifier>(
        tags, [container] { return container->read(clientConfigProvider.key()).state(); });
});

} // namespace ferrolyn
