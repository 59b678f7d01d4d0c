/*
 * Sends the buyer's settings changes to the backend and tells the caller whether they went
 * through. Most actions first require the loaded settings document, then run their form checks,
 * and then send the request. They call expectUpdate before sending and await nextUpdate
 * afterwards, so success is normally returned after the settings data has followed. Failures end
 * up as text in the shared API error or in a form's errors. The container can disappear during a
 * wait, so it is held by QPointer and tested again before further use.
 */
#include "features/buyer_settings/buyer_settings_actions.h"

#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/network/service_config.h"
#include "core/services/raygun_service.h"
#include "core/services/state_zip_validation_service.h"
#include "core/services/true_vault_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/buyer_settings/buyer_settings_documents.h"
#include "features/settings_common/settings_form_state.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/buyer_settings/buyer_settings_rules.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcBuyerSettingsActions, "ferrolyn.buyer.settings.actions")

namespace ferrolyn {

namespace buyer_settings_actions_detail {

const QString kSettings = QStringLiteral("/buyer/settings");

// The vault API: the configured "truevault" → "api_base_url", else the
// backend's own stand-in beside its functions.
QString vaultBaseUrl(const ClientConfig& client)
{
    const Json& extras = client.extras;
    // Each level is checked before it is indexed, because a const Json cannot create a missing
    // key.
    if (extras.is_object() && extras.contains("truevault") && extras["truevault"].is_object()) {
        const Json& vault = extras["truevault"];
        if (vault.contains("api_base_url") && vault["api_base_url"].is_string())
            return fromStd(vault["api_base_url"].get<std::string>());
    }
    const QUrl functions(ServiceConfig::domain());
    // The leading slash keeps the scheme, host and port of the functions address and replaces its
    // path.
    return functions.resolved(QUrl(QStringLiteral("/truevault"))).toString();
}

// A missing or non-text setting gives an empty text, not an error.
QString vaultIdOf(const ClientConfig& client)
{
    const Json& extras = client.extras;
    if (!extras.is_object() || !extras.contains("truevault") || !extras["truevault"].is_object())
        return {};
    const Json& vault = extras["truevault"];
    return vault.contains("buyer_vault_id") && vault["buyer_vault_id"].is_string()
               ? fromStd(vault["buyer_vault_id"].get<std::string>())
               : QString();
}

// Finds the first buyer entry for the BALANCE gateway whose method is a text. Without one,
// applyForTerms stops before anything is sent.
std::optional<QString> netTermsPaymentMethod(const Json* referenceData)
{
    if (!referenceData || !referenceData->is_object() || !referenceData->contains("pgpm_mapping"))
        return std::nullopt;
    const Json& list = (*referenceData)["pgpm_mapping"];
    if (!list.is_array())
        return std::nullopt;
    for (const Json& entry : list) {
        // value() throws on anything but an object, so other entries are skipped.
        if (!entry.is_object())
            continue;
        // The empty default makes a missing key compare as unequal instead of throwing.
        if (entry.value("user_type", Json()) == Json("buyer") && entry.value("payment_gateway", Json()) == Json("BALANCE")) {
            const Json method = entry.value("payment_method", Json());
            // A fitting entry without a text method does not end the search.
            if (method.is_string())
                return fromStd(method.get<std::string>());
        }
    }
    return std::nullopt;
}

// Builds the calls that reach outside services. The lambdas that need the container capture a
// QPointer, since they may be called after it is gone.
BuyerSettingsPorts defaultPorts(ProviderContainer& container)
{
    QPointer<ProviderContainer> guarded(&container);
    BuyerSettingsPorts ports;
    ports.zipMatchesState = [guarded](QString zip, qint64 stateId) -> QCoro::Task<bool> {
        if (!guarded)
            co_return false;
        // The coroutine holds its own service object, so it does not go back to the container
        // after the wait.
        StateZipValidationService service = guarded->read(stateZipValidationServiceProvider);
        // A check that got no answer (the buyer was told) is not a mismatch: the address is not marked wrong.
        const std::optional<bool> known = co_await service.checkZipCodeOrNull(zip, QString::number(stateId));
        co_return known.value_or(true);
    };
    ports.vaultAccessToken = [](ApiClient client) -> QCoro::Task<QString> {
        co_return co_await TrueVaultService::fetchAccessToken(client);
    };
    ports.createVaultDocument = [guarded](QString token, Json document, QString vaultId) -> QCoro::Task<QString> {
        const QString base = guarded ? vaultBaseUrl(guarded->read(clientConfigProvider).state()) : QString();
        // The vault receives tax numbers: never over plain HTTP beyond this machine.
        if (!isAllowedDocumentUrl(QUrl(base)))
            throw TrueVaultException(QStringLiteral("The TrueVault address is not a secure address"));
        // Lives in the coroutine's frame, and so until the document id has arrived.
        const TrueVaultService vault(base);
        co_return co_await vault.createDocument(token, document, vaultId);
    };
    ports.report = [](std::exception_ptr error, QStringList tags) { RaygunService::dispatchError(error, tags); };
    return ports;
}

} // namespace buyer_settings_actions_detail

using namespace buyer_settings_actions_detail;

const Provider<BuyerSettingsPorts> buyerSettingsPortsProvider("buyerSettingsPorts", [](Ref& ref) {
    return std::make_shared<BuyerSettingsPorts>(defaultPorts(ref.container()));
});

// Rethrows the error to sort it by type. Known API errors give their own message, a server error
// does so only with status 422, and anything else falls through to the generic text.
QString buyerSettingsErrorText(std::exception_ptr error)
{
    try {
        // `error` must not be null, as rethrowing a null pointer is undefined.
        std::rethrow_exception(error);
    } catch (const HttpFailure& failure) {
        // The API error may sit inside an HttpFailure; a failure without one, or with an unlisted
        // kind, leaves the try block for the generic text.
        if (const ApiException* api = apiExceptionOf(failure)) {
            if (const auto* server = dynamic_cast<const ServerApiException*>(api))
                return server->statusCode() == 422 ? server->message() : kBuyerSettingsGenericError;
            if (dynamic_cast<const BusinessFailureException*>(api) || dynamic_cast<const RateLimitException*>(api)
                || dynamic_cast<const UnauthorizedException*>(api) || dynamic_cast<const TimeoutApiException*>(api)
                || dynamic_cast<const NetworkException*>(api))
                return api->message();
        }
    } catch (const ServerApiException& server) {
        // From here on the same rules apply to API errors thrown without the HttpFailure around
        // them.
        return server.statusCode() == 422 ? server.message() : kBuyerSettingsGenericError;
    } catch (const BusinessFailureException& e) {
        return e.message();
    } catch (const RateLimitException& e) {
        return e.message();
    } catch (const UnauthorizedException& e) {
        return e.message();
    } catch (const TimeoutApiException& e) {
        return e.message();
    } catch (const NetworkException& e) {
        return e.message();
    } catch (...) {
    }
    return kBuyerSettingsGenericError;
}

QString buyerSettingsItemPath(const QString& collection, const QString& id)
{
    // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb".
    return kSettings + QLatin1Char('/') + collection + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

BuyerSettingsActions::BuyerSettingsActions(ProviderContainer& container) : m_container(&container) {}

// Selects the client-specific variant of the form checks and of the user body; false once the
// container is gone.
bool BuyerSettingsActions::isZdx() const
{
    return m_container && m_container->read(clientConfigProvider).state().id == QLatin1String("zdx");
}

// More than a query: when the document is missing it also sets the API error, so callers can
// simply return false.
bool BuyerSettingsActions::documentLoaded()
{
    if (m_container && m_container->read(buyerSettingsDataProvider).state().holdsDocument())
        return true;
    if (m_container)
        m_container->read(buyerSettingsApiErrorProvider).set(kBuyerSettingsNotLoaded);
    return false;
}

void BuyerSettingsActions::setApiError(std::exception_ptr error)
{
    const QString text = buyerSettingsErrorText(error);
    if (m_container)
        m_container->read(buyerSettingsApiErrorProvider).set(text);
}

// True also covers "not checked": a trimmed zip under 5 characters, no state or no container is
// not a mismatch. The arguments are taken by value, because a coroutine can still be suspended
// when the caller's objects are gone.
QCoro::Task<bool> settingsStateZipMatches(QPointer<ProviderContainer> container, CompanyAddressValue address)
{
    if (address.zip.trimmed().size() < 5 || !address.stateId || !container)
        co_return true;
    // This copy keeps the port's lambda alive during the wait; a lambda coroutine reads its
    // captures from the lambda object.
    const BuyerSettingsPorts ports = container->read(buyerSettingsPortsProvider);
    co_return co_await ports.zipMatchesState(address.zip.trimmed(), *address.stateId);
}

// The local checks come first, and the zip lookup runs only when they find nothing. On false the
// reasons are in `holder`, unless the container is gone. `holder` is a reference and must stay
// valid across the wait.
QCoro::Task<bool> gateSettingsForm(QPointer<ProviderContainer> container, FormErrors checks, CompanyAddressValue address,
                                   const Provider<FormErrorsNotifier>& holder)
{
    if (!container)
        co_return false;
    if (!checks.isEmpty()) {
        container->read(holder).set(checks);
        co_return false;
    }
    const bool matches = co_await settingsStateZipMatches(container, address);
    if (!container)
        co_return false;
    if (!matches) {
        // Read after the wait, so errors set in the meantime are kept. Both fields are marked, as
        // either one may be the wrong one.
        FormErrors next = container->read(holder).state();
        next.set(QStringLiteral("address.state"), kAddressStateZipMismatch);
        next.set(QStringLiteral("address.zip"), kAddressStateZipMismatch);
        container->read(holder).set(next);
        co_return false;
    }
    co_return true;
}

// Sends one change and waits for the settings update that follows. DELETE is the one method told
// apart: it ignores `body`, and any other name is sent as a POST. True means the request
// succeeded, even if the container vanished meanwhile.
QCoro::Task<bool> BuyerSettingsActions::simpleCall(QString method, QString path, Json body)
{
    if (!m_container || !documentLoaded())
        co_return false;
    // A local guard, so that testing it after a wait does not touch `this`, which the container's
    // provider hands out.
    QPointer<ProviderContainer> container = m_container;
    const ApiClient client = container->read(apiClientProvider);
    EchoWaiters::Expected echo;
    try {
        const RequestOptions options;
        // Taken before the request leaves, since the update can arrive before the reply does.
        echo = container->read(buyerSettingsDataProvider).expectUpdate();
        if (method == QLatin1String("DELETE"))
            co_await client.transport.del(path, HttpBody(), options);
        else
            co_await client.transport.post(path, HttpBody(body), options);
    } catch (...) {
        // setApiError uses a member, so it is called only while the container still exists.
        if (container)
            setApiError(std::current_exception());
        co_return false;
    }
    // The request went through, so the answer is true although there is nothing left to wait on.
    if (!container)
        co_return true;
    co_await container->read(buyerSettingsDataProvider).nextUpdate(std::move(echo));
    co_return true;
}

QCoro::Task<bool> BuyerSettingsActions::saveCompany(CompanyFormModel model)
{
    if (!m_container || !documentLoaded())
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    // A failed check has already put its findings into the company form errors, so nothing more is
    // reported here.
    const bool checked = co_await checkCompany(model);
    if (!checked || !container)
        co_return false;
    const bool ok = co_await simpleCall(QStringLiteral("POST"), kSettings + QStringLiteral("/company"),
                                        companySaveBody(model, buyerSettingsRemittanceMailbox()));
    // Cleared only after a successful save; a failed one leaves the marks and sets the API error.
    if (ok && container)
        container->read(companyFormErrorsProvider).set(FormErrors{});
    co_return ok;
}

// Can be used without saving, and does not need the loaded settings document.
QCoro::Task<bool> BuyerSettingsActions::checkCompany(CompanyFormModel model)
{
    if (!m_container)
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    co_return co_await gateSettingsForm(m_container, companyFormErrors(model, isZdx()), model.address, companyFormErrorsProvider);
}

// Updates just the state and zip marks of a form. Unlike gateSettingsForm, it also removes them
// once the two agree, and it leaves errors of other fields alone.
QCoro::Task<void> checkSettingsStateZipLive(QPointer<ProviderContainer> container, const Provider<FormErrorsNotifier>& holder,
                                            CompanyAddressValue address)
{
    // Tested here too, because settingsStateZipMatches answers true for an incomplete address,
    // which would clear the marks without a lookup.
    if (!container || address.zip.trimmed().size() < 5 || !address.stateId)
        co_return;
    const bool matches = co_await settingsStateZipMatches(container, address);
    if (!container)
        co_return;
    // The errors are read only now, so edits made during the lookup are not overwritten.
    FormErrors next = container->read(holder).state();
    if (matches) {
        next.remove(QStringLiteral("address.state"));
        next.remove(QStringLiteral("address.zip"));
    } else {
        next.set(QStringLiteral("address.state"), kAddressStateZipMismatch);
        next.set(QStringLiteral("address.zip"), kAddressStateZipMismatch);
    }
    container->read(holder).set(next);
}

QCoro::Task<void> BuyerSettingsActions::validateCompanyStateZip(CompanyAddressValue address)
{
    co_await checkSettingsStateZipLive(m_container, companyFormErrorsProvider, address);
}

QCoro::Task<void> BuyerSettingsActions::validateShipmentStateZip(CompanyAddressValue address)
{
    co_await checkSettingsStateZipLive(m_container, shipmentFormErrorsProvider, address);
}

// Has no zip lookup and so needs no wait. The result is stored even when it is empty, which
// removes old marks.
bool BuyerSettingsActions::validateUser(const UserFormModel& model)
{
    if (!m_container)
        return false;
    const FormErrors errors = userFormErrors(model, isZdx());
    m_container->read(userFormErrorsProvider).set(errors);
    return errors.isEmpty();
}

// Sends the model as it comes; the form checks are in validateUser, which is not called from here.
QCoro::Task<bool> BuyerSettingsActions::commitUser(UserFormModel model)
{
    co_return co_await simpleCall(QStringLiteral("POST"), kSettings + QStringLiteral("/profile"), userSaveBody(model, isZdx()));
}

QCoro::Task<bool> BuyerSettingsActions::saveShipment(ShipmentFormModel model)
{
    if (!m_container || !documentLoaded())
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    // Local checks and the zip lookup both have to pass before the shipment list is consulted and
    // anything is sent.
    const bool passed = co_await gateSettingsForm(m_container, shipmentFormErrors(model, isZdx()), model.address, shipmentFormErrorsProvider);
    if (!passed || !container)
        co_return false;
    // The first location is always the default.
    if (!model.id && container->read(buyerSettingsProvider).state().model.shipments.items.isEmpty())
        model.isDefault = true;
    // The body is built after the default flag has been settled above.
    const bool ok = co_await simpleCall(QStringLiteral("POST"), kSettings + QStringLiteral("/shipments"), shipmentSaveBody(model));
    if (ok && container)
        container->read(shipmentFormErrorsProvider).set(FormErrors{});
    co_return ok;
}

QCoro::Task<bool> BuyerSettingsActions::deleteShipment(QString id)
{
    // The id travels in the path; the empty Json merely fills the parameter.
    co_return co_await simpleCall(QStringLiteral("DELETE"), buyerSettingsItemPath(QStringLiteral("shipments"), id), Json());
}

QCoro::Task<bool> BuyerSettingsActions::deleteResaleCertificate(QString id)
{
    co_return co_await simpleCall(QStringLiteral("DELETE"), buyerSettingsItemPath(QStringLiteral("resale-certificates"), id),
                                  Json());
}

QCoro::Task<bool> BuyerSettingsActions::addResaleCertificate(ResaleCertRecord record)
{
    if (!m_container || !documentLoaded())
        co_return false;
    Json body;
    try {
        // One certificate is sent as a list of one. Building it has its own try block, so an
        // exception here is shown to the buyer and nothing is sent. The nullopt means no apply
        // scope, unlike in addResaleCertificateForOrder.
        body = Json::array({resaleCertBody(record, m_container->read(refStatesProvider).state(), std::nullopt)});
    } catch (...) {
        setApiError(std::current_exception());
        co_return false;
    }
    co_return co_await simpleCall(QStringLiteral("POST"), kSettings + QStringLiteral("/resale-certificates"), body);
}

// Does not require the loaded settings document, and passes `applyScope` into the body. The result
// is the text of the reply: a string as it is, or the first element of a list. A failed request
// sets the API error and gives nullopt, as does a reply in neither form.
QCoro::Task<std::optional<QString>> BuyerSettingsActions::addResaleCertificateForOrder(ResaleCertRecord record,
                                                                                       QString applyScope)
{
    if (!m_container)
        co_return std::nullopt;
    QPointer<ProviderContainer> container = m_container;
    HttpResponse reply;
    EchoWaiters::Expected echo;
    try {
        // Built inside the same try block as the request, so a failure in either is reported the
        // same way.
        const Json body = Json::array({resaleCertBody(record, container->read(refStatesProvider).state(), applyScope)});
        const ApiClient client = container->read(apiClientProvider);
        const RequestOptions options;
        echo = container->read(buyerSettingsDataProvider).expectUpdate();
        reply = co_await client.transport.post(kSettings + QStringLiteral("/resale-certificates"), HttpBody(body), options);
    } catch (...) {
        if (container)
            setApiError(std::current_exception());
        co_return std::nullopt;
    }
    if (!container)
        co_return std::nullopt;
    co_await container->read(buyerSettingsDataProvider).nextUpdate(std::move(echo));
    if (reply.data.is_string())
        co_return fromStd(reply.data.get<std::string>());
    // The empty test comes before front(), which is undefined on an empty list.
    if (reply.data.is_array() && !reply.data.empty())
        co_return jsonToText(reply.data.front());
    co_return std::nullopt;
}

// The steps depend on each other: the form checks, then the payment method and user, then the
// vault document, then the optional withdrawal, and last the application carrying the document's
// id. An exception at one step skips those after it.
QCoro::Task<bool> BuyerSettingsActions::applyForTerms(PaymentsFormModel model, bool cancelPendingFirst)
{
    if (!m_container || !documentLoaded())
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    const FormErrors checks = netTermsFormErrors(model);
    if (!checks.isEmpty()) {
        container->read(paymentsFormErrorsProvider).set(checks);
        co_return false;
    }
    const std::optional<QString> method = netTermsPaymentMethod(container->read(referenceDataProvider).state().currentMap());
    const std::optional<PostLoginUser> user = container->read(currentUserProvider).state();
    // Both values go into the vault document, so without them nothing is sent.
    if (!method || !user)
        co_return false;
    // The client settings, ports and API client are copied before the first wait, so the later
    // steps do not depend on the container.
    const ClientConfig client = container->read(clientConfigProvider).state();
    const BuyerSettingsPorts ports = container->read(buyerSettingsPortsProvider);
    const ApiClient api = container->read(apiClientProvider);
    Json document = Json::object();
    document["company_name"] = toStd(container->read(buyerSettingsProvider).state().model.company.companyName);
    document["user_id"] = user->userId;
    document["dnb_number"] = toStd(model.dunsNumber);
    document["net_30_ein"] = toStd(model.companyEin);
    document["payment_method"] = toStd(*method);
    EchoWaiters::Expected echo;
    try {
        const QString token = co_await ports.vaultAccessToken(api);
        // The returned id is what ties the application below to the stored document.
        const QString documentId = co_await ports.createVaultDocument(token, document, vaultIdOf(client));
        // The pending application is withdrawn only once its replacement is
        // ready to send, so a failed vault step leaves it in place.
        if (cancelPendingFirst) {
            const RequestOptions options;
            co_await api.transport.del(kSettings + QStringLiteral("/payments/bnpl-request"), HttpBody(), options);
        }
        const RequestOptions options;
        // Without a container there is no update to wait for, but the application is still sent.
        if (container)
            echo = container->read(buyerSettingsDataProvider).expectUpdate();
        co_await api.transport.post(kSettings + QStringLiteral("/payments"), HttpBody(netTermsBody(model, documentId)), options);
    } catch (const TrueVaultException& vault) {
        // Vault errors show their own message and are also reported with a tag; other errors are
        // turned into text by setApiError.
        if (container)
            container->read(buyerSettingsApiErrorProvider).set(vault.message());
        ports.report(std::current_exception(), {QStringLiteral("trueVault-raygun-error")});
        co_return false;
    } catch (...) {
        if (container)
            setApiError(std::current_exception());
        co_return false;
    }
    // The application has been accepted by now, so a vanished container does not turn the result
    // into false.
    if (!container)
        co_return true;
    co_await container->read(buyerSettingsDataProvider).nextUpdate(std::move(echo));
    // The wait above may have outlasted the container, hence another test.
    if (container)
        container->read(paymentsFormErrorsProvider).set(FormErrors{});
    co_return true;
}

// Checks the amount locally before sending. Both a rejected amount and a failed request are shown
// in the payments form errors, not in the shared API error.
QCoro::Task<bool> BuyerSettingsActions::requestCreditIncrease(qint64 amount)
{
    if (!m_container || !documentLoaded())
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    const FormErrors checks = creditIncreaseErrors(amount);
    if (!checks.isEmpty()) {
        container->read(paymentsFormErrorsProvider).set(checks);
        co_return false;
    }
    const ApiClient api = container->read(apiClientProvider);
    EchoWaiters::Expected echo;
    try {
        const RequestOptions options;
        Json body = Json::object();
        body["request_increase_credit"] = amount;
        echo = container->read(buyerSettingsDataProvider).expectUpdate();
        co_await api.transport.post(kSettings + QStringLiteral("/credit-increase-requests"), HttpBody(body), options);
    } catch (...) {
        if (container)
            container->read(paymentsFormErrorsProvider)
                .set(FormErrors{{QStringLiteral("requestCreditLine"), buyerSettingsErrorText(std::current_exception())}});
        co_return false;
    }
    if (!container)
        co_return true;
    co_await container->read(buyerSettingsDataProvider).nextUpdate(std::move(echo));
    // A successful request clears the payment errors, including those of an earlier failed
    // attempt.
    if (container)
        container->read(paymentsFormErrorsProvider).set(FormErrors{});
    co_return true;
}

// simpleCall supplies the document check, the error text and the wait for the update.
QCoro::Task<bool> BuyerSettingsActions::cancelCreditIncrease()
{
    co_return co_await simpleCall(QStringLiteral("DELETE"), kSettings + QStringLiteral("/credit-increase-requests"), Json());
}

// Uses the same path as applyForTerms does for its withdrawal, but sends no new application.
QCoro::Task<bool> BuyerSettingsActions::cancelBnplRequest()
{
    co_return co_await simpleCall(QStringLiteral("DELETE"), kSettings + QStringLiteral("/payments/bnpl-request"), Json());
}

const Provider<BuyerSettingsActions> buyerSettingsActionsProvider(
    "buyerSettingsActions", [](Ref& ref) { return std::make_shared<BuyerSettingsActions>(ref.container()); });

} // namespace ferrolyn
