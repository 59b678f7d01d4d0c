#pragma once

// The admin operations over companies, resale certificates and tenants, on
// the client of one AdminService (so they follow its environment).

#include "features/admin/frame/admin_service.h"
#include "features/admin/companies/tenant_form_data.h"

#include <QCoroTask>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

struct AdminCompany {
    QString id;
    QString companyName;
    QString statementEmail;
    qint64 allowedApiKeysCount = 0;
    qint64 sandboxAllowedApiKeysCount = 0;
    double buyerSpreadRate = 1;
    double sellerSpreadRate = 1;
    QStringList clientCompanies;
    bool isApproved = false;
    bool operator==(const AdminCompany&) const = default;
    static AdminCompany approved(const Json& row);
    static AdminCompany pending(const Json& row);
};

struct CompanyRef {
    QString id;
    QString companyName;
    QStringList clientCompanies;
    bool operator==(const CompanyRef&) const = default;
    static CompanyRef fromJson(const Json& row);
};

struct AdminSpreadDefaults {
    double defaultDiscountPercent = 0;
    double defaultSellerSpreadPercent = 0;
    bool operator==(const AdminSpreadDefaults&) const = default;
    static AdminSpreadDefaults fromReferenceRows(const Json& rows);
};

struct AdminResaleCert {
    QString id;
    QString companyId;
    qint64 stateId = 0;
    QString expirationDate;
    QString storagePath; // "cerificate_url_s3"
    QString status;
    QString fileName;
    QString addedBy;
    std::optional<QString> createdAt;
    // A short-lived signed link to the file ("download_url"); empty when the
    // server could not sign one.
    QString downloadUrl;
    bool operator==(const AdminResaleCert&) const = default;
    bool isExpired() const { return status.compare(QLatin1String("expired"), Qt::CaseInsensitive) == 0; }
    static AdminResaleCert fromJson(const Json& row);
};

struct AdminResaleCertUploadSlot {
    QString path;
    QString signedUrl;
};

struct ResaleCertEntry {
    QString certificateUrl;
    QString expirationDate;
    QString fileName;
    qint64 stateId = 0;
};

struct TenantExternalApiFlag {
    QString tenantId;
    QString slug;
    QString name;
    bool externalApiEnabled = false;
    // A row without a boolean "external_api_enabled" fails the read: an
    // unknown switch is not shown as off.
    static TenantExternalApiFlag fromJson(const Json& row);
};

struct TenantProvisionResult {
    QString id, slug, name, tenantRef;
    bool catalogEmpty = true;
    bool defaultSellerIdSet = false;
    QString adminEmail;
    QString adminRole = QStringLiteral("admin");
    bool operator==(const TenantProvisionResult&) const = default;
    static TenantProvisionResult fromJson(const Json& reply);
};

struct TenantStatus {
    bool hasCatalogSchema = false;
    bool hasSecurityKey = false;
    bool defaultSellerIdSet = false;
    bool productsLoaded = false;
    qint64 productCount = 0;
    qint64 notificationSettingsCount = 0;
    qint64 emailSettingsCount = 0;
    qint64 emailTemplatesCount = 0;
    qint64 adminRecipientsCount = 0;
    bool operator==(const TenantStatus&) const = default;
    static TenantStatus fromJson(const Json& reply);
};

struct AdminCompanySuccess {
    QString message;
};
struct AdminCompanyError {
    QString message;
};
using AdminCompanyOutcome = std::variant<AdminCompanySuccess, AdminCompanyError>;

struct TenantExternalApiSuccess {
    bool enabled = false;
};
struct TenantExternalApiError {
    QString message;
};
using TenantExternalApiOutcome = std::variant<TenantExternalApiSuccess, TenantExternalApiError>;

struct TenantProvisionSuccess {
    TenantProvisionResult result;
};
struct TenantProvisionError {
    QString message;
};
struct TenantProvisionVozov5Failure {
    QString message;
};
using TenantProvisionOutcome = std::variant<TenantProvisionSuccess, TenantProvisionError, TenantProvisionVozov5Failure>;

inline const QString kTenantFlagUnconfirmed =
    QStringLiteral("The server did not confirm the External API setting. The list has been reloaded.");
inline const QString kTenantNoSealingKey =
    QStringLiteral("This app's key bundle is not loaded, so the tenant's secrets cannot be sent safely.");

class AdminCompaniesService {
public:
    explicit AdminCompaniesService(const AdminService& service);
    explicit AdminCompaniesService(ApiClient client);

    QCoro::Task<std::vector<AdminCompany>> getCompanies() const;
    QCoro::Task<std::vector<CompanyRef>> getCompanyList() const;
    QCoro::Task<AdminSpreadDefaults> getSpreadDefaults() const;
    // One company's certificates (the server filters and signs the links).
    QCoro::Task<std::vector<AdminResaleCert>> getResaleCertificates(QString companyId) const;
    QCoro::Task<AdminResaleCertUploadSlot> mintResaleCertUploadUrl(QString companyId, QString fileName) const;
    static QCoro::Task<void> uploadResaleCertBytes(QByteArray bytes, QString contentType, QString signedUrl);

    QCoro::Task<std::vector<TenantListRow>> getTenants() const;
    QCoro::Task<TenantStatus> getTenantStatus(QString tenantId) const;
    QCoro::Task<std::vector<TenantExternalApiFlag>> getTenantExternalApiFlags() const;

    QCoro::Task<AdminCompanyOutcome> addCompany(QString name) const;
    QCoro::Task<AdminCompanyOutcome> updateCompany(qint64 allowedKeys, QString name, QString companyId,
                                                   qint64 sandboxKeys, QString statementEmail) const;
    QCoro::Task<AdminCompanyOutcome> companyPendingAction(QStringList ids, bool approve) const;
    QCoro::Task<AdminCompanyOutcome> deleteResaleCertificates(QStringList certIds) const;
    QCoro::Task<AdminCompanyOutcome> attachResaleCertificates(std::vector<ResaleCertEntry> entries, QString companyId) const;
    QCoro::Task<AdminUserActionOutcome> updateCompanySpread(QString companyId, bool isDiscount, double discountPercent,
                                                            double sellerSpreadPercent) const;
    QCoro::Task<TenantExternalApiOutcome> setTenantExternalApiEnabled(QString tenantId, bool enabled) const;

    // Builds the key image (two tries; nothing sent when both fail), then
    // posts the request keyed by its slug, the admin password and security
    // secret sealed under `sealingKey` (the app's bundle decryption key).
    // `loadTemplate` reads the template picture (the shipped one when null).
    QCoro::Task<TenantProvisionOutcome> provisionTenant(TenantProvisionRequest request, QString sealingKey,
                                                        std::function<QByteArray()> loadTemplate) const;
    QCoro::Task<TenantProvisionOutcome> provisionTenant(TenantProvisionRequest request, QString sealingKey) const
    {
        return provisionTenant(std::move(request), std::move(sealingKey), std::function<QByteArray()>{});
    }

    // The body that provisionTenant posts; the secrets leave it.
    static Json provisionBody(const TenantProvisionRequest& request, const QString& keyImageBase64,
                              const QString& sealingKey);

private:
    QCoro::Task<Json> getJson(QString path, QueryItems query) const;
    QCoro::Task<Json> getJson(QString path) const { return getJson(std::move(path), QueryItems{}); }
    QCoro::Task<AdminCompanyOutcome> companyMutation(HttpMethod method, QString path, Json body,
                                                     std::function<AdminCompanyOutcome(const Json&)> read) const;

    ApiClient m_client;
};

} // namespace ferrolyn
