#include "features/app_bootup/boot_client_env.h"

#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/app_bootup/boot_state.h"

#include <stdexcept>

namespace ferrolyn {

namespace {

bool hasValue(const Json& map, const char* key)
{
    if (!map.contains(key))
        return false;
    const Json& v = map.at(key);
    return !v.is_null() && !(v.is_string() && v.get<std::string>().empty());
}

QString firstNonBlank(const Json& map, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (map.contains(key) && map.at(key).is_string()) {
            const QString text = fromStd(map.at(key).get<std::string>()).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return QString();
}

} // namespace

std::optional<PersistedClient> ClientEnvStore::read() const
{
    try {
        const QString id = m_preferences.getString(kClientIdKey).value_or(QString()).trimmed();
        if (id.isEmpty())
            return std::nullopt;
        const QString name = m_preferences.getString(kClientNameKey).value_or(QString()).trimmed();
        return PersistedClient{id, name.isEmpty() ? std::nullopt : std::optional<QString>(name)};
    } catch (...) {
        return std::nullopt;
    }
}

void ClientEnvStore::write(const QString& clientId, const std::optional<QString>& clientName)
{
    m_preferences.setString(kClientIdKey, clientId.trimmed());
    const QString name = clientName.value_or(QString()).trimmed();
    if (name.isEmpty())
        m_preferences.remove(kClientNameKey);
    else
        m_preferences.setString(kClientNameKey, name);
    m_preferences.remove(kClientEnvJsonKey);
}

void ClientEnvStore::remove()
{
    m_preferences.remove(kClientIdKey);
    m_preferences.remove(kClientNameKey);
    m_preferences.remove(kClientEnvJsonKey);
}

Json AppBootupService::normalise(const Json& reply)
{
    Json map = reply;
    static const std::pair<const char*, const char*> pairs[] = {{"clientId", "client_id"},
                                                                {"tenantId", "tenant_id"},
                                                                {"appEnv", "app_env"},
                                                                {"appName", "app_name"},
                                                                {"quoteMode", "quote_mode"}};
    for (const auto& [camel, snake] : pairs) {
        if (hasValue(reply, camel))
            map[camel] = reply.at(camel);
        else if (hasValue(reply, snake))
            map[camel] = reply.at(snake);
        else
            map[camel] = nullptr;
    }
    return map;
}

QCoro::Task<Json> AppBootupService::fetchClientEnv(QString clientId)
{
    const QString id = clientId.trimmed();
    if (id.isEmpty())
        throw std::logic_error("clientId is empty");
    HttpResponse reply;
    try {
        RequestOptions options;
        options.query = {{QStringLiteral("tenant"), id}};
        options.extra["skipTenant"] = true;
        reply = co_await m_api.transport.get(QStringLiteral("/reference-data/app-config"), options);
    } catch (...) {
        throw EnvFetchException(id, std::current_exception());
    }
    if (!reply.data.is_object())
        throw EnvUnusableException(id);
    Json map = normalise(reply.data);
    if (!hasValue(map, "clientId") || !hasValue(map, "appEnv"))
        throw EnvUnusableException(id);
    co_return map;
}

void AppBootupService::saveEnv(const Json& map)
{
    const QString id = firstNonBlank(map, {"clientId", "CLIENT_ID"});
    const QString name = firstNonBlank(map, {"appName", "APP_NAME"});
    m_store.write(id, name.isEmpty() ? std::nullopt : std::optional<QString>(name));
}

const Provider<ClientEnvStore> clientEnvStoreProvider("clientEnvStore", [](Ref& ref) {
    return std::make_shared<ClientEnvStore>(ref.read(preferenceStoreProvider));
});

const Provider<AppBootupService> appBootupServiceProvider("appBootupService", [](Ref& ref) {
    return std::make_shared<AppBootupService>(ref.read(clientEnvStoreProvider), ref.read(apiClientProvider));
});

} // namespace ferrolyn
