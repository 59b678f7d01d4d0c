/*
 * Turns one request for a new payee into a chain of awaited steps, and supplies the app's own
 * version of those steps. createAdhocAccount condenses the reference data and client settings into
 * AdhocAccountSettings, then creates the vault document, the supplier and the payee in that order,
 * since the payee record needs the document's id and the supplier's identifier. Exceptions from
 * the steps end as a message in the result. The default ports reach the providers through a
 * QPointer, so a step that starts after the container is gone throws or yields an empty value
 * instead of using a dead object.
 */
#include "features/admin/payments/make_a_payment_adhoc_account.h"

#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/services/cass_service.h"
#include "core/services/true_vault_service.h"
#include "features/admin/frame/admin_service.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/seller_settings/seller_settings.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace adhoc_account_detail {

// Gives a shared null for a missing key and for a value that is not an object, so lookups can be
// nested without checks in between. The result is a reference into `object`, which must outlive
// it.
const Json& member(const Json& object, const char* key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// An absent setting reads as empty text, while a value of another kind throws with the key in the
// message, so a number stored where text belongs is not taken for a missing setting.
QString textSetting(const Json& value, const char* key)
{
    if (value.is_null())
        return {};
    if (!value.is_string())
        throw std::runtime_error(std::string(key) + " is not a text");
    return fromStd(value.get<std::string>());
}

} // namespace adhoc_account_detail

AdhocAccountSettings AdhocAccountSettings::read(const Json& referenceData, const ClientConfig& client)
{
    namespace d = adhoc_account_detail;
    AdhocAccountSettings s;
    const Json& general = d::member(referenceData, "general_settings");
    // A missing section is accepted and leaves the defaults, but a section of another kind stops
    // the read; without this check member() would treat it as if it were absent.
    if (!general.is_null() && !general.is_object())
        throw std::runtime_error("general_settings is not a map");
    s.prefix = d::textSetting(d::member(general, "cass_adhoc_seller_unique_identifier_prefix"),
                              "cass_adhoc_seller_unique_identifier_prefix");
    if (const Json& length = d::member(general, "cass_adhoc_seller_unique_identifier_length"); !length.is_null()) {
        if (!length.is_number())
            throw std::runtime_error("cass_adhoc_seller_unique_identifier_length is not a number");
        const double n = std::trunc(length.get<double>());
        // The range is applied before the cast because converting a double outside int's range is
        // undefined. 12.7 becomes 12, 0 becomes 1 and 50 becomes 32; a value that is not finite
        // becomes 1. A missing length never gets here and stays 8.
        s.length = int(std::clamp(std::isfinite(n) ? n : 1.0, 1.0, 32.0));
    }
    // Both codes are copied as raw JSON, so a number stays a number and a missing code goes into
    // the supplier record as null.
    s.disbursementTransactionCode = d::member(general, "cass_disbursement_transaction_code");
    s.refundTransactionCode = d::member(general, "cass_refund_transaction_code");
    if (const Json& methods = d::member(referenceData, "cass_disbursement_method"); !methods.is_null()) {
        if (!methods.is_array())
            throw std::runtime_error("cass_disbursement_method is not a list");
        // Only the first entry of the list counts. An empty list is no error and leaves the method
        // null.
        if (!methods.empty()) {
            if (!methods[0].is_object())
                throw std::runtime_error("cass_disbursement_method holds a value that is not a map");
            s.disbursementMethod = d::member(methods[0], "cass_code");
        }
    }
    s.vaultId = d::textSetting(d::member(d::member(client.extras, "truevault"), "seller_vault_id"), "seller_vault_id");
    s.clientKey = d::textSetting(d::member(d::member(client.extras, "cass"), "client_key"), "client_key");
    s.masterDataUrl = cassMasterDataUrl(client);
    return s;
}

// Id128 prints the UUID as 32 digits without braces or hyphens, which is where the upper limit of
// 32 comes from. The length is clamped here too, for callers that did not get it from
// AdhocAccountSettings::read. With prefix "AH" and length 8 the identifier has 10 characters.
QString newAdhocPayeeIdentifier(const QString& prefix, int length)
{
    const QString hex = QUuid::createUuid().toString(QUuid::Id128).toLower();
    return prefix + hex.left(std::clamp(length, 1, 32));
}

// Takes the full, unmasked numbers. The fields that have no value for an ad-hoc payee are still
// sent, as null, so the document keeps the same set of keys.
Json adhocVaultDocument(const QString& company, const QString& routing, const QString& account)
{
    return Json{{"company_name", toStd(company)},     {"user_id", nullptr},
                {"bank_name", nullptr},               {"routing_number", toStd(routing)},
                {"account_number", toStd(account)},   {"pgpm_mapping_id", nullptr}};
}

// The same bank account serves for disbursements and refunds, so both pairs of fields get the full
// numbers. The name is cut to 40 characters in this record only: a 55-character company name loses
// its last 15 here but stays whole in the vault document and the payee record.
Json adhocSupplierRecord(const AdhocAccountSettings& s, const QString& identifier, const QString& company,
                         const QString& routing, const QString& account)
{
    Json body = Json::object();
    body["clientKey"] = toStd(s.clientKey);
    body["uniqueIdentifier"] = toStd(identifier);
    body["masterDataType"] = "SUPPLIER";
    body["masterDataName"] = toStd(company.left(40));
    body["disbursementMethod"] = s.disbursementMethod;
    body["disbursementTransactionCode"] = s.disbursementTransactionCode;
    body["disbursementRoutingNumber"] = toStd(routing);
    body["disbursementAccountNumber"] = toStd(account);
    body["refundTransactionCode"] = s.refundTransactionCode;
    body["refundRoutingNumber"] = toStd(routing);
    body["refundAccountNumber"] = toStd(account);
    return body;
}

// The parameters are taken by value because they must live in the coroutine's frame: the callables
// in `ports` and the texts are still used after the first suspension, when the caller's own
// objects may be gone.
QCoro::Task<CreateAdhocAccountResult> createAdhocAccount(AdhocAccountPorts ports, QString accountNumber, QString companyName,
                                                         QString routingNumber)
{
    std::optional<Json> referenceData;
    try {
        referenceData = co_await ports.referenceData();
    } catch (...) {
        // A failed load is treated like missing data, so both give the same message and nothing
        // has been written yet.
        referenceData.reset();
    }
    if (!referenceData || referenceData->is_null())
        co_return CreateAdhocAccountFailure{QStringLiteral("Sorry unable to get reference data!")};
    std::exception_ptr failure;
    try {
        // Settings are read before the first outside call, so one of the wrong kind ends the
        // creation before a document or supplier exists. A further attempt comes through here
        // again and gets a new identifier.
        const AdhocAccountSettings settings = AdhocAccountSettings::read(*referenceData, ports.clientConfig());
        const QString id = newAdhocPayeeIdentifier(settings.prefix, settings.length);
        const QString vaultToken = co_await ports.vaultToken();
        const QString documentId =
            co_await ports.createDocument(vaultToken, adhocVaultDocument(companyName, routingNumber, accountNumber), settings.vaultId);
        const QString cassToken = co_await ports.cassToken();
        co_await ports.createSupplier(cassToken, adhocSupplierRecord(settings, id, companyName, routingNumber, accountNumber),
                                      settings.masterDataUrl);
        // Masked copies are made only after the vault and the supplier have received the full
        // numbers. From here on the payee record and the returned seller use the masked ones.
        const QString maskedAccount = maskAdhocBankValue(accountNumber);
        const QString maskedRouting = maskAdhocBankValue(routingNumber);
        // Five texts in a row, in the order account, identifier, routing, company, document id;
        // the compiler cannot notice two of them being swapped.
        co_await ports.createPayee(maskedAccount, id, maskedRouting, companyName, documentId);
        MakeAPaymentAdhocSeller seller;
        seller.companyName = companyName;
        seller.accountNumber = maskedAccount;
        seller.routingNumber = maskedRouting;
        seller.cassUniqueId = id;
        // The payee exists by now, so a failed reload is swallowed: reporting it as a failure
        // would invite the user to create the same payee twice.
        if (ports.reloadPayees) {
            try {
                co_await ports.reloadPayees();
            } catch (...) {
            }
        }
        co_return CreateAdhocAccountSuccess{seller};
    } catch (...) {
        failure = std::current_exception();
    }
    // Rethrowing the stored exception sorts it by type. The three known types carry a message that
    // is shown as it is; the rest drop through to the general text below, which still needs
    // `failure` for its details.
    try {
        std::rethrow_exception(failure);
    } catch (const MakeAPaymentApiError& e) {
        co_return CreateAdhocAccountFailure{e.message()};
    } catch (const TrueVaultException& e) {
        co_return CreateAdhocAccountFailure{e.message()};
    } catch (const CassException& e) {
        co_return CreateAdhocAccountFailure{e.errorMessage()};
    } catch (...) {
    }
    co_return CreateAdhocAccountFailure{QStringLiteral("Could not create the new account. ") + adminFailureMessage(failure)};
}

namespace adhoc_account_detail {

// Takes the QPointer by value so that the coroutine owns its copy, and tests it again after the
// fetch because the container can be destroyed during the wait. The state is also looked up afresh
// then, and the map is copied out, so the caller holds no pointer into the provider.
QCoro::Task<std::optional<Json>> loadedReferenceData(QPointer<ProviderContainer> container)
{
    if (!container)
        co_return std::nullopt;
    if (const Json* map = container->read(referenceDataProvider).state().currentMap(); map && !map->is_null())
        co_return *map;
    co_await container->read(referenceDataProvider).fetch();
    if (!container)
        co_return std::nullopt;
    if (const Json* map = container->read(referenceDataProvider).state().currentMap(); map && !map->is_null())
        co_return *map;
    co_return std::nullopt;
}

} // namespace adhoc_account_detail

// The returned function loads the data when it is called, not when it is made. It gives none if
// the section is missing or is not an object.
MakeAPaymentSettingsSource makeAPaymentGeneralSettings(ProviderContainer& container)
{
    QPointer<ProviderContainer> guarded(&container);
    return [guarded]() -> QCoro::Task<std::optional<Json>> {
        const std::optional<Json> data = co_await adhoc_account_detail::loadedReferenceData(guarded);
        if (!data || !data->is_object())
            co_return std::nullopt;
        const auto it = data->find("general_settings");
        if (it == data->end() || !it->is_object())
            co_return std::nullopt;
        co_return *it;
    };
}

AdhocAccountPorts defaultAdhocAccountPorts(ProviderContainer& container, std::shared_ptr<MakeAPaymentService> service,
                                           std::function<QCoro::Task<void>()> reloadPayees)
{
    QPointer<ProviderContainer> guarded(&container);
    AdhocAccountPorts ports;
    ports.referenceData = [guarded]() { return adhoc_account_detail::loadedReferenceData(guarded); };
    ports.clientConfig = [guarded]() { return guarded ? guarded->read(clientConfigProvider).state() : ClientConfig{}; };
    ports.vaultToken = [guarded]() -> QCoro::Task<QString> {
        // With the container gone, these ports throw the exception types that createAdhocAccount
        // knows, so the text reaches the user without the general lead.
        if (!guarded)
            throw TrueVaultException(QStringLiteral("No TrueVault access token returned by the backend"));
        const BuyerSettingsPorts settings = guarded->read(buyerSettingsPortsProvider);
        co_return co_await settings.vaultAccessToken(guarded->read(apiClientProvider));
    };
    ports.createDocument = [guarded](QString token, Json document, QString vaultId) -> QCoro::Task<QString> {
        if (!guarded)
            throw TrueVaultException(QStringLiteral("No TrueVault vault id configured"));
        const BuyerSettingsPorts settings = guarded->read(buyerSettingsPortsProvider);
        co_return co_await settings.createVaultDocument(std::move(token), std::move(document), std::move(vaultId));
    };
    ports.cassToken = [guarded]() -> QCoro::Task<QString> {
        if (!guarded)
            throw CassException(QStringLiteral("No CASS access token returned by the backend"));
        co_return co_await CassService::fetchAdminAccessToken(guarded->read(apiClientProvider));
    };
    // The address is checked before the record is handed on, so a refused one sends nothing to the
    // supplier port and ends as a CassException message.
    ports.createSupplier = [guarded](QString token, Json supplier, QString url) -> QCoro::Task<QString> {
        // The record carries the full numbers and a bearer token.
        if (!url.isEmpty() && !isAllowedCassUrl(QUrl(url)))
            throw CassException(QStringLiteral("The CASS master-data address is not an allowed secure address"));
        if (!guarded)
            throw CassException(QStringLiteral("CASS createSupplier failed"));
        const SellerFundingPorts funding = guarded->read(sellerFundingPortsProvider);
        co_return co_await funding.createSupplier(std::move(token), std::move(supplier), std::move(url));
    };
    // The captured shared_ptr keeps the service alive as long as the ports, even if the screen has
    // let go of it.
    ports.createPayee = [service](QString account, QString id, QString routing, QString company,
                                  QString documentId) -> QCoro::Task<void> {
        co_await service->createAdhocSeller(std::move(account), std::move(id), std::move(routing), std::move(company),
                                            std::move(documentId));
    };
    ports.reloadPayees = std::move(reloadPayees);
    return ports;
}

} // namespace ferrolyn
