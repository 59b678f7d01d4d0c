#pragma once

// Partner API keys: their rows, the grantable endpoint groups, and the client
// of the three backend calls. The backend never sends a whole key, only its
// last four characters.

#include "core/network/api_client.h"
#include "features/admin/frame/admin_environment.h"
#include "features/admin/frame/admin_grid.h"

#include <QCoroTask>

#include <stdexcept>
#include <vector>

namespace ferrolyn {

struct ExternalApiKey {
    QString keyId;
    QString name;
    QString companyName;
    QString keyLastFour;
    QString purpose;
    QString createdDate;
    QStringList endpoints;
    qint64 userSlots = 0;
    // The mapping's version; a save names it so a change made meanwhile is not overwritten.
    qint64 version = 0;
    bool operator==(const ExternalApiKey&) const = default;
    // Throws std::runtime_error when a member has the wrong kind.
    static ExternalApiKey fromJson(const Json& row);
    QString maskedApiKey() const;
};

struct ExternalApiEndpoint {
    QString endpoint;
    QString value;
    bool operator==(const ExternalApiEndpoint&) const = default;
    static ExternalApiEndpoint fromJson(const Json& row);
};

struct ExternalApiEndpointGroup {
    QString name;
    std::vector<ExternalApiEndpoint> endpoints;
    bool operator==(const ExternalApiEndpointGroup&) const = default;
    static std::vector<ExternalApiEndpointGroup> listFromJson(const Json& map);
};

class ExternalApiKeyApiError : public std::runtime_error {
public:
    explicit ExternalApiKeyApiError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& errorMessage() const { return m_message; }

private:
    QString m_message;
};

// The page of a GET "/admin/external-api-keys" reply.
AdminGridPage<ExternalApiKey> parseExternalApiKeysPage(const Json& reply, const AdminGridQuery& query);

Json buildExternalApiKeyMappingPayload(const QString& keyId, const QStringList& endpoints, ExternalApiKeyEnvironment env,
                                       qint64 userSlots, qint64 version);

// The endpoints a save sends: the selected values in group order (a value
// offered twice is sent twice), then the key's grants that no group offers,
// which the dialog cannot show and must not drop.
QStringList externalApiKeyMappingEndpoints(const std::vector<ExternalApiEndpointGroup>& groups,
                                           const QStringList& selected, const QStringList& keyEndpoints);
// The key's grants that no group offers.
QStringList externalApiKeyUnofferedGrants(const std::vector<ExternalApiEndpointGroup>& groups,
                                          const QStringList& keyEndpoints);

inline const QString kExternalApiKeyMappingUpdated = QStringLiteral("API key endpoint mapping updated.");

class ExternalApiKeyService {
public:
    explicit ExternalApiKeyService(ApiClient client);

    QCoro::Task<AdminGridPage<ExternalApiKey>> getKeys(ExternalApiKeyEnvironment env, AdminGridQuery query) const;
    QCoro::Task<std::vector<ExternalApiEndpointGroup>> getEndpointGroups() const;
    // Fails with ExternalApiKeyApiError on a refusal (a stale version included).
    QCoro::Task<QString> saveMapping(QString keyId, QStringList endpoints, ExternalApiKeyEnvironment env,
                                     qint64 userSlots, qint64 version) const;

private:
    ApiClient m_client;
};

} // namespace ferrolyn
