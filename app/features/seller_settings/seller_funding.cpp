// The seller's bank funding save. The full bank numbers go only to the data
// vault and, when the reference data asks for it, to the payment service's
// supplier registration; the backend receives the vault document's id and
// the numbers masked to their last four digits. Nothing here logs a body.

#include "features/seller_settings/seller_settings.h"

#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/network/service_config.h"
#include "core/services/cass_service.h"
#include "core/services/true_vault_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/seller_settings/seller_settings_data.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

// Saves a seller's bank details in stages driven by savePayments. It decides whether the bank
// fields changed, validates the matching part of the form, and for changed details runs the
// optional supplier registration, then the vault write, then the POST to the backend. The vault
// write has to come before the POST because the id it returns goes into the body as
// reference_document_id. An exception from these stages reaches one handler, which sets the error
// text and reports the two service exception types. The container can vanish while a coroutine is
// suspended, so it is held through a QPointer and tested again before later provider reads.
Q_LOGGING_CATEGORY(lcSellerFunding, "ferrolyn.seller.funding")

namespace ferrolyn {

namespace seller_funding_detail {

// Flattens a JSON scalar to text so that an id may arrive as a number or a string: 42 and "42"
// both give 42. Null, arrays and objects give an empty string, which callers treat as "not set".
QString scalarText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    // Seventeen significant digits are enough to restore the same double; the cost is that 0.1
    // reads 0.10000000000000001.
    if (value.is_number_float())
        return QString::number(value.get<double>(), 'g', 17);
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// Returns a reference into the client's own extras, so the ClientConfig must outlive the result. A
// missing or non-object section yields the static empty object, which has to be static because it
// is returned by reference; callers can then search the result without a type check.
const Json& extrasSection(const ClientConfig& client, const char* key)
{
    static const Json empty = Json::object();
    const Json& extras = client.extras;
    if (!extras.is_object())
        return empty;
    const auto it = extras.find(key);
    return it != extras.end() && it->is_object() ? *it : empty;
}

// Empty text covers a missing section, a missing key, a null and a nested value alike, so callers
// need only one isEmpty() test.
QString extrasText(const ClientConfig& client, const char* section, const char* key)
{
    const Json& s = extrasSection(client, section);
    const auto it = s.find(key);
    return it != s.end() ? scalarText(*it) : QString();
}

// Limits text to the field widths used in the registration body: 45 characters with length 40 keep
// the first 40, while shorter text is returned as it is. The count is in QString's UTF-16 units.
QString cut(const QString& text, int length)
{
    return text.size() > length ? text.left(length) : text;
}

// Payment-service hosts the registration may reach (and their subdomains).
const QStringList& allowedCassHosts()
{
    // Entries must be lower case and carry no leading dot: isAllowedCassUrl lower-cases the host
    // before comparing and adds the dot itself for subdomains.
    static const QStringList hosts{QStringLiteral("cassinfo.com")};
    return hosts;
}

// Expects a host already in lower case. QUrl gives an IPv6 host without brackets, hence the bare
// ::1. The match is exact, so other addresses of the 127 range do not count as loopback.
bool isLoopbackHost(const QString& host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

// runCassSync takes these calls from sellerFundingPortsProvider instead of naming CassService, so
// whatever that provider holds decides which functions run.
SellerFundingPorts defaultFundingPorts()
{
    SellerFundingPorts ports;
    // The lambdas are coroutines: their by-value parameters are kept in the coroutine frame and
    // survive suspension. They capture nothing, because a capture would live in the lambda object
    // and not in the frame.
    ports.cassAccessToken = [](ApiClient client) -> QCoro::Task<QString> {
        co_return co_await CassService::fetchAccessToken(client);
    };
    ports.createSupplier = [](QString token, Json supplier, QString apiUrl) -> QCoro::Task<QString> {
        co_return co_await CassService::createSupplier(std::move(token), std::move(supplier), std::move(apiUrl));
    };
    ports.saveSupplier = [](ApiClient client, QString uniqueId) -> QCoro::Task<void> {
        co_await CassService::saveSupplier(client, std::move(uniqueId));
    };
    return ports;
}

// Rethrows the stored exception to recover its type. The two service exceptions supply their own
// text; the empty catch-all lets everything else fall through to the shared formatter. The pointer
// must not be null, since rethrowing a null exception_ptr is undefined.
QString fundingErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TrueVaultException& e) {
        return e.message();
    } catch (const CassException& e) {
        return e.errorMessage();
    } catch (...) {
    }
    return buyerSettingsErrorText(error);
}

} // namespace seller_funding_detail

using namespace seller_funding_detail;

const Provider<SellerFundingPorts> sellerFundingPortsProvider("sellerFundingPorts", [](Ref&) {
    return std::make_shared<SellerFundingPorts>(defaultFundingPorts());
});

// Missing or non-object reference data leaves the defaults of CassRefSettings in place, and a
// missing key inside general_settings becomes empty text.
CassRefSettings CassRefSettings::fromReferenceData(const Json* referenceData, qint64 achMappingId)
{
    CassRefSettings s;
    if (!referenceData || !referenceData->is_object())
        return s;
    const Json general = referenceData->value("general_settings", Json::object());
    if (general.is_object()) {
        // Only the JSON literal true turns registration on; the string "true" or the number 1
        // compares unequal and leaves it off.
        s.masterDataCreate = general.value("cass_master_data_create", Json()) == Json(true);
        s.disbursementTransactionCode = scalarText(general.value("cass_disbursement_transaction_code", Json()));
        s.refundTransactionCode = scalarText(general.value("cass_refund_transaction_code", Json()));
        s.sellerUniqueIdentifierPrefix = scalarText(general.value("cass_seller_unique_identifier_prefix", Json()));
        s.uniqueIdentifierTag = scalarText(general.value("cass_unique_identifier_tag", Json()));
    }
    const auto methods = referenceData->find("cass_disbursement_method");
    if (methods != referenceData->end() && methods->is_array()) {
        for (const Json& entry : *methods) {
            if (!entry.is_object())
                continue;
            const Json id = entry.value("pgpm_mapping_id", Json());
            // The type test comes first because get on a null or a string would throw. The first
            // match wins: with mapping id 3 and entries 1, 3, 3, the second entry supplies
            // cass_code. Without a match cassCode keeps its default.
            if (id.is_number() && id.get<qint64>() == achMappingId) {
                s.cassCode = scalarText(entry.value("cass_code", Json()));
                break;
            }
        }
    }
    return s;
}

// Decides whether the registration may be sent to a URL. Scheme and host are compared in lower
// case, and an invalid URL or one without a host is refused, which also rules out relative paths.
bool isAllowedCassUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString host = url.host().toLower();
    const QString scheme = url.scheme().toLower();
    // Loopback is tested before the https rule, so plain http is accepted there and for no other
    // host.
    if (isLoopbackHost(host))
        return scheme == QLatin1String("https") || scheme == QLatin1String("http");
    if (scheme != QLatin1String("https"))
        return false;
    // The dot in the suffix test marks a label boundary: for an allowed entry a.b, the host
    // pay.a.b matches but xa.b does not.
    for (const QString& allowed : allowedCassHosts())
        if (host == allowed || host.endsWith(QLatin1Char('.') + allowed))
            return true;
    return false;
}

// Empty when nothing is configured. A relative setting is resolved against the service domain, an
// absolute one is returned as written. runCassSync puts any non-empty result through
// isAllowedCassUrl.
QString cassMasterDataUrl(const ClientConfig& client)
{
    const QString configured = extrasText(client, "cass", "cass_save_master_service");
    if (configured.isEmpty())
        return {};
    const QUrl url(configured);
    if (url.isRelative())
        return QUrl(ServiceConfig::domain()).resolved(url).toString();
    return configured;
}

// Expects a model whose referenceDocumentId already holds the id returned by runVaultSync, because
// only that id links the masked numbers to the stored full ones. The e-mail list travels as one
// string: a and b become "a,b".
Json achChangedFundingBody(const seller::PaymentsFormModel& m)
{
    Json funding = Json::object();
    funding["bank_name"] = m.bankName1.toStdString();
    funding["routing_number"] = seller::maskLastFour(m.routingNo).toStdString();
    funding["account_number"] = seller::maskLastFour(m.accountNo).toStdString();
    funding["reference_document_id"] = m.referenceDocumentId.toStdString();
    funding["pgpm_mapping_id"] = m.pgpmMappingId;
    return Json{{"funding_settings", std::move(funding)},
                {"remittance_email", m.remittanceEmails.join(QLatin1Char(',')).toStdString()}};
}

// Takes the bank fields from the saved model and only the e-mails from the form, so the stored
// document id goes back unchanged and no new vault document is needed.
Json achUnchangedFundingBody(const seller::PaymentsFormModel& saved, const QStringList& remittanceEmails)
{
    Json funding = Json::object();
    funding["bank_name"] = saved.bankName1.toStdString();
    // The saved numbers are the backend's masked ones; masking again keeps a
    // stray full number from ever leaving.
    funding["routing_number"] = seller::maskLastFour(saved.routingNo).toStdString();
    funding["account_number"] = seller::maskLastFour(saved.accountNo).toStdString();
    funding["pgpm_mapping_id"] = saved.pgpmMappingId;
    funding["reference_document_id"] = saved.referenceDocumentId.toStdString();
    return Json{{"funding_settings", std::move(funding)},
                {"remittance_email", remittanceEmails.join(QLatin1Char(',')).toStdString()}};
}

// Drops punctuation first and whitespace second, then adds the prefix: "(555) 010-1234" becomes
// +15550101234. The two expressions are static so that they are compiled only once.
QString formatPhoneNumberWithCountryCode(const QString& text)
{
    static const QRegularExpression strip(QStringLiteral("[^\\w\\s]"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString cleaned = text;
    cleaned.remove(strip);
    cleaned.remove(blanks);
    return QStringLiteral("+1") + cleaned;
}

// Builds the registration body, or returns nullopt when the bank data cannot be registered;
// runCassSync turns that into a CassException before any request is made. The result holds the
// full bank numbers and must stay out of logs.
std::optional<Json> buildCassMasterDataPayload(const QString& clientKey, const seller::PaymentsFormModel& p,
                                               const QString& sellerIdentifier, const CassRefSettings& s,
                                               const SellerSettingsModel& model, const QString& groupIdentifier)
{
    if (p.bankName1.isEmpty() || p.routingNo.isEmpty() || p.accountNo.isEmpty())
        return std::nullopt;
    // An x means the number is a masked one, as loaded from the backend. Without this test a
    // masked value would be registered as a real account.
    if (p.routingNo.contains(QLatin1Char('x')) || p.accountNo.contains(QLatin1Char('x')))
        return std::nullopt;
    const CompanyAddressValue& a = model.company.address;
    Json body = Json::object();
    body["clientKey"] = clientKey.toStdString();
    body["uniqueIdentifier"] = (s.sellerUniqueIdentifierPrefix + sellerIdentifier).toStdString();
    body["uniqueGroupIdentifier"] = groupIdentifier.toStdString();
    body["masterDataType"] = "Supplier";
    // The service fields have fixed widths, so free text is cut: a 52-character company name goes
    // out as its first 40.
    body["masterDataName"] = cut(model.company.companyName, 40).toStdString();
    body["phoneNumber"] = formatPhoneNumberWithCountryCode(model.user.phone).toStdString();
    body["primaryContactName"] = cut(model.user.firstName, 40).toStdString();
    body["primaryContactEmailAddress"] = cut(model.user.emailId, 50).toStdString();
    body["remitEmailAddresses"] = cut(model.user.emailId, 200).toStdString();
    body["disbursementMethod"] = s.cassCode.toStdString();
    body["disbursementTransactionCode"] = s.disbursementTransactionCode.toStdString();
    body["disbursementRoutingNumber"] = p.routingNo.toStdString();
    body["disbursementAccountNumber"] = p.accountNo.toStdString();
    // Refunds use the same account as disbursements; only the transaction code differs.
    body["refundTransactionCode"] = s.refundTransactionCode.toStdString();
    body["refundRoutingNumber"] = p.routingNo.toStdString();
    body["refundAccountNumber"] = p.accountNo.toStdString();
    body["address1"] = cut(a.line1, 40).toStdString();
    body["address2"] = nullptr;
    body["city"] = cut(a.city, 40).toStdString();
    body["stateOrProvince"] = a.stateCode.toStdString();
    body["zipOrPostalCode"] = cut(a.zip, 10).toStdString();
    return body;
}

// Tells savePayments which path to take. With nothing saved, or no bank value saved, any form
// counts as changed. The saved numbers are masked, so an untouched form compares equal, while
// typing the full number again counts as a change even for the same account. E-mails are not
// compared, so editing only them returns false.
bool SellerSettingsNotifier::isAchChanged(const seller::PaymentsFormModel& m) const
{
    if (!m_saved || !m_saved->payments.hasAnyAchValue())
        return true;
    const seller::PaymentsFormModel& s = m_saved->payments;
    return m.bankName1 != s.bankName1 || m.routingNo != s.routingNo || m.accountNo != s.accountNo;
}

// Stores the full numbers in the vault and returns the new document's id. Everything needed from
// the container and from state() is read before the first co_await, so nothing after it depends on
// either still being there.
QCoro::Task<QString> SellerSettingsNotifier::runVaultSync(seller::PaymentsFormModel model)
{
    QPointer<ProviderContainer> container = m_container;
    if (!container)
        throw TrueVaultException(QStringLiteral("No TrueVault vault id configured"));
    const ClientConfig client = container->read(clientConfigProvider).state();
    const QString vaultId = extrasText(client, "truevault", "seller_vault_id");
    const std::optional<PostLoginUser> user = container->read(currentUserProvider).state();
    Json document = Json::object();
    document["company_name"] = state().company.companyName.toStdString();
    document["user_id"] = user ? Json(user->userId) : Json(nullptr);
    document["bank_name"] = model.bankName1.toStdString();
    document["routing_number"] = model.routingNo.toStdString();
    document["account_number"] = model.accountNo.toStdString();
    document["pgpm_mapping_id"] = model.pgpmMappingId;
    // Copied into the coroutine frame, so the functions stay alive while their own tasks are
    // suspended.
    const BuyerSettingsPorts ports = container->read(buyerSettingsPortsProvider);
    const ApiClient api = container->read(apiClientProvider);
    const QString token = co_await ports.vaultAccessToken(api);
    // Tested after the token request, so a token failure is reported ahead of a missing vault id.
    if (vaultId.isEmpty())
        throw TrueVaultException(QStringLiteral("No TrueVault vault id configured"));
    co_return co_await ports.createVaultDocument(token, std::move(document), vaultId);
}

// Registers the seller as a supplier with the payment service. The body and the address are
// checked before the first request. A vanished container ends this quietly, and savePayments makes
// its own test afterwards.
QCoro::Task<void> SellerSettingsNotifier::runCassSync(seller::PaymentsFormModel model)
{
    QPointer<ProviderContainer> container = m_container;
    if (!container)
        co_return;
    const CassRefSettings settings = CassRefSettings::fromReferenceData(
        container->read(referenceDataProvider).state().currentMap(), container->read(achPgpmMappingIdProvider).state());
    const SettingsDocumentState& data = container->read(sellerSettingsDataProvider).state();
    const Json document = data.holdsDocument() && data.document->is_object() ? *data.document : Json::object();
    const std::optional<PostLoginUser> user = container->read(currentUserProvider).state();
    const QString userId = user ? QString::number(user->userId) : QString();

    // The reference data may name a key of the settings document whose value replaces the user id.
    // With prefix "S-", user 12 and a tagged value of 77 the body carries "S-77"; with no tag, or
    // a null or missing value, it carries "S-12".
    QString identifier = userId;
    if (!settings.uniqueIdentifierTag.isEmpty()) {
        const Json tagged = document.value(settings.uniqueIdentifierTag.toStdString(), Json());
        if (!tagged.is_null())
            identifier = scalarText(tagged);
    }
    const Json group = document.value("user_id", Json());
    const QString groupIdentifier = group.is_null() ? userId : scalarText(group);

    const ClientConfig client = container->read(clientConfigProvider).state();
    const QString clientKey = extrasText(client, "cass", "client_key");
    const QString url = cassMasterDataUrl(client);
    const std::optional<Json> body = buildCassMasterDataPayload(clientKey, model, identifier, settings, state(), groupIdentifier);
    if (!body)
        throw CassException(QStringLiteral("bankName or disbursementRoutingNumber or disbursementAccountNumber is not valid"));
    // The registration carries the full numbers and a bearer token.
    if (!url.isEmpty() && !isAllowedCassUrl(QUrl(url)))
        throw CassException(QStringLiteral("The CASS master-data address is not an allowed secure address"));
    const SellerFundingPorts ports = container->read(sellerFundingPortsProvider);
    const ApiClient api = container->read(apiClientProvider);
    // The order is fixed: the token authorises the creation, and the creation returns the id that
    // is then saved through the backend. A throw from any of the three stops savePayments before
    // the vault write and the POST.
    const QString token = co_await ports.cassAccessToken(api);
    const QString uniqueId = co_await ports.createSupplier(token, *body, url);
    co_await ports.saveSupplier(api, uniqueId);
}

// Returns true once the backend has accepted the POST, even if the container disappears before the
// update arrives. Invalid input, a document that is not loaded and any failed stage give false.
QCoro::Task<bool> SellerSettingsNotifier::savePayments(seller::PaymentsFormModel model)
{
    if (!m_container)
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    const bool changed = isAchChanged(model);
    // On the unchanged path only the e-mails come from the form, so only they are validated; the
    // bank numbers there are masked values.
    const FormErrors errors = changed ? model.achErrors() : model.emailErrors();
    if (!errors.isEmpty()) {
        container->read(sellerPaymentsFormErrorsProvider).set(errors);
        co_return false;
    }
    // Without a loaded document there is no saved model to compare with or to send back.
    if (!documentHeld()) {
        container->read(sellerPaymentsSaveErrorProvider).set(kBuyerSettingsNotLoaded);
        co_return false;
    }
    const BuyerSettingsPorts reportPorts = container->read(buyerSettingsPortsProvider);
    // Carried out of the catch block so that the code below can turn it into text and then rethrow
    // it to choose the report by type.
    std::exception_ptr failure;
    EchoWaiters::Expected echo;
    try {
        Json body;
        if (changed) {
            const CassRefSettings settings = CassRefSettings::fromReferenceData(
                container->read(referenceDataProvider).state().currentMap(),
                container->read(achPgpmMappingIdProvider).state());
            // Registration runs before the vault write, so a refused registration leaves no new
            // vault document behind.
            if (settings.masterDataCreate)
                co_await runCassSync(model);
            if (!container)
                co_return false;
            seller::PaymentsFormModel withDocument = model;
            withDocument.referenceDocumentId = co_await runVaultSync(model);
            body = achChangedFundingBody(withDocument);
        } else {
            // No await lies between documentHeld() and this line on this path, so m_saved is still
            // the model that check saw.
            const seller::PaymentsFormModel saved = m_saved ? m_saved->payments : seller::PaymentsFormModel{};
            body = achUnchangedFundingBody(saved, model.remittanceEmails);
        }
        if (!container)
            co_return false;
        const ApiClient api = container->read(apiClientProvider);
        const RequestOptions options;
        const QString path = QStringLiteral("/seller/settings/payments");
        // Requested before the POST, so that an update arriving while the request is still in
        // flight is already expected when nextUpdate waits for it.
        echo = container->read(sellerSettingsDataProvider).expectUpdate();
        co_await api.transport.post(path, HttpBody(std::move(body)), options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!container)
            co_return false;
        const QString message = fundingErrorText(failure);
        // The message only: request bodies and numbers are never logged.
        qCWarning(lcSellerFunding).noquote() << "[SellerFunding] save failed:" << message;
        container->read(sellerPaymentsSaveErrorProvider).set(message);
        // Sorts the failure by type for reporting. Other exceptions, such as a failed POST, are
        // shown and logged but not reported; the empty catch-all keeps them from leaving the
        // coroutine.
        try {
            std::rethrow_exception(failure);
        } catch (const CassException&) {
            // The report function may be unset, and calling an empty one would throw from inside
            // this handler.
            if (reportPorts.report)
                reportPorts.report(failure, {QStringLiteral("cassErrorMessage")});
        } catch (const TrueVaultException&) {
            if (reportPorts.report)
                reportPorts.report(failure, {QStringLiteral("trueVault-raygun-error")});
        } catch (...) {
        }
        co_return false;
    }
    qCInfo(lcSellerFunding).noquote() << "[SellerFunding] funding saved; bank details changed:" << changed
                                      << "routing" << seller::maskLastFour(model.routingNo) << "account"
                                      << seller::maskLastFour(model.accountNo);
    // The save itself has succeeded, so the result is true although there is nobody left to
    // update.
    if (!container)
        co_return true;
    co_await container->read(sellerSettingsDataProvider).nextUpdate(std::move(echo));
    if (container)
        container->read(sellerPaymentsFormErrorsProvider).set(FormErrors{});
    co_return true;
}

} // namespace ferrolyn
