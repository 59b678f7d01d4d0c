#pragma once

// A new ad-hoc payee of the payment screen, written in three places in turn:
// the full bank numbers into a vault document, a supplier record at the
// payment service under a new identifier, and the backend's payee record
// with the numbers masked and the vault document's id. Nothing here logs or
// keeps the full numbers beyond the two outside calls.

#include "core/config/client_config.h"
#include "core/utils/json.h"
#include "features/admin/payments/make_a_payment_service.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace ferrolyn {

class ProviderContainer;

// What one creation reads from the reference data and the client settings.
struct AdhocAccountSettings {
    QString prefix;
    int length = 8; // 1..32
    Json disbursementTransactionCode = nullptr;
    Json refundTransactionCode = nullptr;
    Json disbursementMethod = nullptr;
    QString vaultId;
    QString clientKey;
    QString masterDataUrl;

    // Throws std::runtime_error for a setting of the wrong kind.
    static AdhocAccountSettings read(const Json& referenceData, const ClientConfig& client);
};

// `prefix` + the first `length` lower-case hexadecimal digits of a random UUID.
QString newAdhocPayeeIdentifier(const QString& prefix, int length);

Json adhocVaultDocument(const QString& company, const QString& routing, const QString& account);
Json adhocSupplierRecord(const AdhocAccountSettings& settings, const QString& identifier, const QString& company,
                         const QString& routing, const QString& account);

struct CreateAdhocAccountSuccess {
    MakeAPaymentAdhocSeller seller;
};
struct CreateAdhocAccountFailure {
    QString message;
};
using CreateAdhocAccountResult = std::variant<CreateAdhocAccountSuccess, CreateAdhocAccountFailure>;

// The outside steps of one creation; tests replace them.
struct AdhocAccountPorts {
    // The reference data, fetched first when not loaded; none when still missing.
    std::function<QCoro::Task<std::optional<Json>>()> referenceData;
    std::function<ClientConfig()> clientConfig;
    std::function<QCoro::Task<QString>()> vaultToken;
    // The new document's id.
    std::function<QCoro::Task<QString>(QString token, Json document, QString vaultId)> createDocument;
    std::function<QCoro::Task<QString>()> cassToken;
    std::function<QCoro::Task<QString>(QString token, Json supplier, QString url)> createSupplier;
    std::function<QCoro::Task<void>(QString account, QString id, QString routing, QString company, QString documentId)>
        createPayee;
    std::function<QCoro::Task<void>()> reloadPayees;
};

// Never throws; every failure is a CreateAdhocAccountFailure.
QCoro::Task<CreateAdhocAccountResult> createAdhocAccount(AdhocAccountPorts ports, QString accountNumber, QString companyName,
                                                         QString routingNumber);

// The app's own steps: the shared vault and payment-service clients, the
// admin's CASS token, `service` for the payee record.
AdhocAccountPorts defaultAdhocAccountPorts(ProviderContainer& container, std::shared_ptr<MakeAPaymentService> service,
                                           std::function<QCoro::Task<void>()> reloadPayees);

// The reference data's "general_settings", fetched first when not loaded.
MakeAPaymentSettingsSource makeAPaymentGeneralSettings(ProviderContainer& container);

} // namespace ferrolyn
