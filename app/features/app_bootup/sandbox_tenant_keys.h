#pragma once

// The sandbox backend's key bundle and tenant reference for the admin
// console, each loaded once and shared; a failed load is tried again by the
// next caller. A change of the active client starts over.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/app_bootup/decryption_entity.h"
#include "features/app_bootup/vozov5_service.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace ferrolyn {

class SandboxTenantKeys {
public:
    // The sandbox app-config for a tenant, fetched with the given security hash; {} when it has no data.
    using AppConfigFetch = std::function<QCoro::Task<Json>(QString tenant, QString securityHash)>;
    using ClientIdSource = std::function<QString()>;

    SandboxTenantKeys(ClientIdSource clientId, Vozov5Service& service, AppConfigFetch fetch = defaultAppConfigFetch());

    QCoro::Task<DecryptionEntity> entity();
    QCoro::Task<QString> securityHash();
    QCoro::Task<QString> encryptionKey();
    QCoro::Task<QString> tenantRef();

    // GET "/reference-data/app-config" on the sandbox functions base URL with the
    // sandbox publishable key and the given security hash.
    static AppConfigFetch defaultAppConfigFetch();

private:
    void followClient();
    QCoro::Task<void> loadEntity(QString clientId, std::shared_ptr<Completer<DecryptionEntity>> memo);
    QCoro::Task<void> loadTenantRef(QString clientId, std::shared_ptr<Completer<QString>> memo);

    ClientIdSource m_clientId;
    Vozov5Service& m_service;
    AppConfigFetch m_fetch;
    QString m_memoClient;
    std::shared_ptr<Completer<DecryptionEntity>> m_entity;
    std::shared_ptr<Completer<QString>> m_tenantRef;
    Lifetime m_lifetime;
};

extern const Provider<SandboxTenantKeys> sandboxTenantKeysProvider;

} // namespace ferrolyn
