#pragma once

// The persisted client ("client_id", "client_name") and the app-config fetch.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/storage/preferences.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ferrolyn {

struct PersistedClient {
    QString clientId;
    std::optional<QString> clientName;
    bool operator==(const PersistedClient&) const = default;
};

class ClientEnvStore {
public:
    static inline const QString kClientIdKey = QStringLiteral("client_id");
    static inline const QString kClientNameKey = QStringLiteral("client_name");
    // An older key: only ever removed.
    static inline const QString kClientEnvJsonKey = QStringLiteral("client_env_json");

    explicit ClientEnvStore(PreferenceStore& preferences) : m_preferences(preferences) {}

    // None when no id is stored or the store fails.
    std::optional<PersistedClient> read() const;
    void write(const QString& clientId, const std::optional<QString>& clientName);
    void remove();

private:
    PreferenceStore& m_preferences;
};

class AppBootupService {
public:
    AppBootupService(ClientEnvStore store, ApiClient api) : m_store(store), m_api(std::move(api)) {}

    // GET "/reference-data/app-config" for the tenant, normalised.
    // Fails with EnvUnusableException or EnvFetchException.
    QCoro::Task<Json> fetchClientEnv(QString clientId);
    std::optional<PersistedClient> readPersistedClient() const { return m_store.read(); }
    void saveEnv(const Json& map);
    void clearPersistedEnv() { m_store.remove(); }

    // Copies the reply and fills the five camel-case keys from their snake-case forms.
    static Json normalise(const Json& reply);

private:
    ClientEnvStore m_store;
    ApiClient m_api;
};

extern const Provider<ClientEnvStore> clientEnvStoreProvider;
extern const Provider<AppBootupService> appBootupServiceProvider;

} // namespace ferrolyn
