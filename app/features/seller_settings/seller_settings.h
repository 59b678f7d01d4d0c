#pragma once

// The seller's settings as the tabs, the account-setup card and the claim
// gate read them: `SellerSettingsNotifier` derives the model from the live
// document (`sellerSettingsDataProvider`) and runs every save. A save checks
// its form, checks the ZIP against the state, posts, and reports success
// only once the echo of the new document arrived (or a quiet re-read after
// 5 s). Field messages go to one errors holder per tab, request failures to
// a text holder.

#include "core/config/client_config.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/settings_common/settings_form_state.h"
#include "features/seller_settings/seller_settings_models.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

namespace ferrolyn {

// The payment-disbursement service's settings from the reference data.
struct CassRefSettings {
    bool masterDataCreate = false;
    QString disbursementTransactionCode;
    QString refundTransactionCode;
    QString sellerUniqueIdentifierPrefix;
    QString uniqueIdentifierTag;
    QString cassCode;

    static CassRefSettings fromReferenceData(const Json* referenceData, qint64 achMappingId);
    bool operator==(const CassRefSettings&) const = default;
};

// The outside calls of the funding save beyond the vault (which is the buyer
// settings' vault port); tests replace them.
struct SellerFundingPorts {
    std::function<QCoro::Task<QString>(ApiClient client)> cassAccessToken;
    // The supplier's unique identifier; CassException on any failure.
    std::function<QCoro::Task<QString>(QString token, Json supplier, QString apiUrl)> createSupplier;
    std::function<QCoro::Task<void>(ApiClient client, QString uniqueId)> saveSupplier;
};

extern const Provider<SellerFundingPorts> sellerFundingPortsProvider;

// Where the supplier registration may go: https to an allowed payment-service
// host, or this machine (the local stand-in).
bool isAllowedCassUrl(const QUrl& url);
// The configured master-data address ("cass" → "cass_save_master_service"),
// a relative one resolved against the backend; empty when none.
QString cassMasterDataUrl(const ClientConfig& client);

class SellerSettingsNotifier : public Notifier<SellerSettingsModel> {
public:
    explicit SellerSettingsNotifier(ProviderContainer& container);

    // Derives the model anew from the document and the reference data.
    void rederive();
    // The model last derived from a document; none before the first document.
    const std::optional<SellerSettingsModel>& saved() const { return m_saved; }
    // A document is held: saves are sent only then.
    bool documentHeld() const;

    QCoro::Task<bool> saveCompany(seller::CompanyFormModel model);
    bool validateUser(const seller::UserFormModel& model);
    QCoro::Task<bool> commitUser(seller::UserFormModel model);
    void discardUserToSaved();
    QCoro::Task<bool> saveShipment(seller::ShipmentFormModel model);
    QCoro::Task<bool> saveAlternateShipment(seller::AlternateShipmentFormModel model);
    QCoro::Task<void> validateCompanyStateZip(CompanyAddressValue address);
    QCoro::Task<void> validateShipmentStateZip(CompanyAddressValue address);
    QCoro::Task<void> validateAlternateShipmentStateZip(CompanyAddressValue address);
    // The claim gate's short save: company address, then the phone. Refused
    // while no document is held, so nothing stored is overwritten with blanks.
    QCoro::Task<bool> saveOnboardingGate(CompanyAddressValue address, QString phone);

    // The bank funding save: vault, payment service, then the masked numbers.
    QCoro::Task<bool> savePayments(seller::PaymentsFormModel model);
    bool isAchChanged(const seller::PaymentsFormModel& model) const;

private:
    QCoro::Task<bool> post(QString path, Json body, const Provider<ValueNotifier<std::optional<QString>>>& errorHolder);
    QCoro::Task<QString> runVaultSync(seller::PaymentsFormModel model);
    QCoro::Task<void> runCassSync(seller::PaymentsFormModel model);

    QPointer<ProviderContainer> m_container;
    std::optional<SellerSettingsModel> m_saved;
};

extern const Provider<SellerSettingsNotifier> sellerSettingsProvider;
extern const Provider<ValueNotifier<qint64>> achPgpmMappingIdProvider;

extern const Provider<FormErrorsNotifier> sellerCompanyFormErrorsProvider;
extern const Provider<FormErrorsNotifier> sellerUserFormErrorsProvider;
extern const Provider<FormErrorsNotifier> sellerShipmentFormErrorsProvider;
extern const Provider<FormErrorsNotifier> sellerAlternateShipmentFormErrorsProvider;
extern const Provider<FormErrorsNotifier> sellerPaymentsFormErrorsProvider;
extern const Provider<ValueNotifier<std::optional<QString>>> sellerSettingsApiErrorProvider;
extern const Provider<ValueNotifier<std::optional<QString>>> sellerPaymentsSaveErrorProvider;
extern const Provider<ValueNotifier<std::optional<QString>>> sellerOnboardingGateErrorProvider;

// The sign-in step: the document's full load for the seller.
QCoro::Task<void> fetchSellerSettings(QPointer<ProviderContainer> container, qint64 userId);
// Logout: the document is emptied and the topic left.
void clearSellerSettings(ProviderContainer& container);

// A claim needs the company address (line 1, city, state code, zip) and a phone of at least 10 digits.
bool isRequiredSellerSettingsFilled(const SellerSettingsModel& settings);

// Request bodies.
Json sellerAddressBody(const CompanyAddressValue& address);
Json sellerCompanyBody(const seller::CompanyFormModel& model);
// The claim gate's company body: the held name and mailboxes with the new address.
Json sellerOnboardingCompanyBody(const seller::CompanyFormModel& held, const CompanyAddressValue& address);
Json sellerUserBody(const seller::UserFormModel& model);
Json sellerShipmentBody(const seller::ShipmentFormModel& model);
Json sellerAlternateShipmentBody(const seller::AlternateShipmentFormModel& model);
// Funding bodies: only masked numbers ever leave for the backend.
Json achChangedFundingBody(const seller::PaymentsFormModel& model);
Json achUnchangedFundingBody(const seller::PaymentsFormModel& saved, const QStringList& remittanceEmails);
// The supplier registration; none when a bank value is missing or masked.
std::optional<Json> buildCassMasterDataPayload(const QString& clientKey, const seller::PaymentsFormModel& payments,
                                               const QString& sellerIdentifier, const CassRefSettings& settings,
                                               const SellerSettingsModel& model, const QString& groupIdentifier);
QString formatPhoneNumberWithCountryCode(const QString& text);

inline const QString kSellerSettingsGenericError = QStringLiteral("Something went wrong. Please try again in sometime");

} // namespace ferrolyn
