/*
 * Turns the seller's settings document into form models and posts edited forms back.
 * sellerSettingsProvider runs rederive at creation and whenever the document or the mapping id
 * changes, so saves do not patch the state themselves. The company and shipment saves pass through
 * gateSettingsForm, a body builder makes the JSON, and post sends it and waits for the document
 * update that follows. m_saved holds the last document that could be read; through documentHeld it
 * is the condition for post and saveOnboardingGate to send anything.
 */
#include "features/seller_settings/seller_settings.h"

#include "core/network/network_providers.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/buyer_settings/buyer_settings_rules.h"
#include "features/seller_settings/seller_settings_data.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSellerSettings, "ferrolyn.seller.settings")

namespace ferrolyn {

namespace seller_settings_detail {

const QString kSellerSettingsPath = QStringLiteral("/seller/settings");

// Only truly empty text becomes null; text made of blanks is sent as it is.
Json textOrNullIfEmpty(const QString& text)
{
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

} // namespace seller_settings_detail

using namespace seller_settings_detail;

// A line2 of blanks becomes null, but a real one is sent untrimmed, so " Apt 4" keeps its leading
// space. An unset stateId is sent as an explicit null, so the key is present either way.
Json sellerAddressBody(const CompanyAddressValue& a)
{
    Json body = Json::object();
    body["line1"] = a.line1.toStdString();
    body["line2"] = a.line2.trimmed().isEmpty() ? Json(nullptr) : Json(a.line2.toStdString());
    body["city"] = a.city.toStdString();
    body["state_id"] = a.stateId ? Json(*a.stateId) : Json(nullptr);
    body["zip"] = a.zip.toStdString();
    return body;
}

Json sellerCompanyBody(const seller::CompanyFormModel& m)
{
    Json body = Json::object();
    body["company_name"] = m.companyName.toStdString();
    body["company_type"] = m.companyType.toStdString();
    body["company_address"] = sellerAddressBody(m.address);
    body["ar_contact_name"] = m.arContactName.toStdString();
    body["ar_email_id"] = m.arContactEmails.join(QLatin1Char(',')).toStdString();
    body["send_invoices_to"] = m.sendInvoicesTo.toStdString();
    body["shipping_docs_to"] = m.shippingDocsTo.toStdString();
    return body;
}

// Used by saveOnboardingGate, where the user enters only an address and a phone. The name and the
// two delivery settings come from the held model so that they are sent back unchanged; company
// type and receivables contact are left out of the body.
Json sellerOnboardingCompanyBody(const seller::CompanyFormModel& held, const CompanyAddressValue& address)
{
    Json body = Json::object();
    body["company_name"] = held.companyName.toStdString();
    body["company_address"] = sellerAddressBody(address);
    body["send_invoices_to"] = held.sendInvoicesTo.toStdString();
    body["shipping_docs_to"] = held.shippingDocsTo.toStdString();
    return body;
}

Json sellerUserBody(const seller::UserFormModel& m)
{
    Json body = Json::object();
    body["first_name"] = m.firstName.toStdString();
    body["last_name"] = m.lastName.toStdString();
    body["email_id"] = m.emailId.toStdString();
    // The same reduction that saveOnboardingGate and isRequiredSellerSettingsFilled apply before
    // they measure the length.
    body["phone"] = digitsOnly(m.phone).toStdString();
    return body;
}

Json sellerShipmentBody(const seller::ShipmentFormModel& m)
{
    // Sorted so that the body does not depend on the iteration order of the model's container: 30,
    // 4, 12 is sent as [4, 12, 30]. An empty selection is sent as [] and not as null.
    QList<qint64> ids(m.fulfillmentStateIds.cbegin(), m.fulfillmentStateIds.cend());
    std::sort(ids.begin(), ids.end());
    Json states = Json::array();
    for (qint64 id : ids)
        states.push_back(id);
    Json body = Json::object();
    body["stocking_address"] = sellerAddressBody(m.address);
    body["order_fulfillment_states"] = std::move(states);
    body["order_claim_preferences"] = m.orderClaimPreferences;
    return body;
}

// Empty contact fields and instructions become null, while the location name is sent as text even
// when empty. The loading hours keep the order of the model's rows.
Json sellerAlternateShipmentBody(const seller::AlternateShipmentFormModel& m)
{
    Json hours = Json::array();
    // Each inner pair starts with a string, which is what makes the JSON library build an object
    // from the braces and not an array.
    for (const ReceivingHoursRow& r : m.loadingHours)
        hours.push_back(Json{{"day", r.day.toStdString()},
                             {"from", r.from.toStdString()},
                             {"to", r.to.toStdString()},
                             {"is_user_available", r.isAvailable},
                             {"display_name", r.displayName.toStdString()}});
    Json body = Json::object();
    body["location_name"] = m.locationName.toStdString();
    body["location_address"] = sellerAddressBody(m.address);
    body["pickup_appt_required"] = m.pickupApptRequired;
    body["pickup_contact_first_name"] = textOrNullIfEmpty(m.pickupContact.firstName);
    body["pickup_contact_last_name"] = textOrNullIfEmpty(m.pickupContact.lastName);
    body["pickup_contact_phone"] = textOrNullIfEmpty(m.pickupContact.phone);
    body["pickup_contact_email"] = textOrNullIfEmpty(m.pickupContact.email);
    body["loading_hours"] = std::move(hours);
    body["additional_instructions"] = textOrNullIfEmpty(m.additionalInstructions);
    return body;
}

// Blanks do not count as filled, line2 is optional, and the phone needs ten digits, so nine give
// false. saveOnboardingGate applies the same conditions to its input; a change to one has to be
// made in the other, or the gate could accept values that still read as incomplete here.
bool isRequiredSellerSettingsFilled(const SellerSettingsModel& settings)
{
    const CompanyAddressValue& a = settings.company.address;
    for (const QString* part : {&a.line1, &a.city, &a.stateCode, &a.zip})
        if (part->trimmed().isEmpty())
            return false;
    return digitsOnly(settings.user.phone).size() >= 10;
}

SellerSettingsNotifier::SellerSettingsNotifier(ProviderContainer& container)
    : Notifier<SellerSettingsModel>(SellerSettingsModel{}), m_container(&container)
{
}

// Rebuilds the state from the document. A missing, null or unreadable document gives the empty
// model and clears m_saved, which makes documentHeld() false and so blocks saving blanks over
// stored data. A readable one replaces the whole state, including user edits not yet saved.
void SellerSettingsNotifier::rederive()
{
    if (!m_container)
        return;
    const qint64 mapping = m_container->read(achPgpmMappingIdProvider).state();
    const SettingsDocumentState& data = m_container->read(sellerSettingsDataProvider).state();
    if (!data.holdsDocument() || data.document->is_null()) {
        m_saved.reset();
        setState(SellerSettingsModel::empty(mapping));
        return;
    }
    // Declared outside the try so that only the parsing is covered; an exception from a listener
    // of setState is not mistaken for an unreadable document.
    SellerSettingsModel model;
    try {
        model = SellerSettingsModel::fromSellingPreference(*data.document, mapping);
    } catch (const std::exception& e) {
        qCWarning(lcSellerSettings).noquote() << "[SellerSettings] unreadable settings document:" << e.what();
        m_saved.reset();
        setState(SellerSettingsModel::empty(mapping));
        return;
    }
    // Copied before the state is set, for two reasons: the next line moves the model away, and
    // listeners that setState notifies should already find the matching m_saved.
    m_saved = model;
    setState(std::move(model));
}

// Needs both a loaded document and a successful parse: after an unreadable one the data provider
// may still hold a document, but m_saved is empty and the answer is false.
bool SellerSettingsNotifier::documentHeld() const
{
    return m_container && m_saved.has_value() && m_container->read(sellerSettingsDataProvider).state().holdsDocument();
}

// Shared sending step of the form saves. True means the backend accepted the request, even if the
// container has gone since. The error holder is a reference kept across suspension, so it must
// outlive the coroutine; the callers pass providers defined at namespace scope.
QCoro::Task<bool> SellerSettingsNotifier::post(QString path, Json body,
                                               const Provider<ValueNotifier<std::optional<QString>>>& errorHolder)
{
    if (!m_container)
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    if (!documentHeld()) {
        container->read(errorHolder).set(kBuyerSettingsNotLoaded);
        co_return false;
    }
    const ApiClient client = container->read(apiClientProvider);
    // Taken before the request goes out and handed to nextUpdate after it; when the request fails
    // it is simply dropped with the coroutine frame.
    EchoWaiters::Expected echo = container->read(sellerSettingsDataProvider).expectUpdate();
    try {
        const RequestOptions options;
        co_await client.transport.post(path, HttpBody(std::move(body)), options);
    } catch (...) {
        // The text has to be made here, because current_exception() refers to this exception only
        // while the handler runs.
        if (container)
            container->read(errorHolder).set(buyerSettingsErrorText(std::current_exception()));
        co_return false;
    }
    if (!container)
        co_return true;
    co_await container->read(sellerSettingsDataProvider).nextUpdate(std::move(echo));
    co_return true;
}

// Checks the form and address first, then posts. Form errors are cleared only after success; a
// failed request leaves its text in sellerSettingsApiErrorProvider.
QCoro::Task<bool> SellerSettingsNotifier::saveCompany(seller::CompanyFormModel model)
{
    if (!m_container)
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    const bool gated = co_await gateSettingsForm(m_container, model.errors(), model.address, sellerCompanyFormErrorsProvider);
    // The gate is awaited, so the container may have gone in the meantime; post is a member and
    // must not be called then.
    if (!gated || !container)
        co_return false;
    const bool ok = co_await post(kSellerSettingsPath + QStringLiteral("/company"), sellerCompanyBody(model),
                                  sellerSettingsApiErrorProvider);
    if (ok && container)
        container->read(sellerCompanyFormErrorsProvider).set(FormErrors{});
    co_return ok;
}

// Writes the errors even when there are none, which clears messages from an earlier attempt. The
// result is the same without a container; only the display is skipped.
bool SellerSettingsNotifier::validateUser(const seller::UserFormModel& model)
{
    const FormErrors errors = model.errors();
    if (m_container)
        m_container->read(sellerUserFormErrorsProvider).set(errors);
    return errors.isEmpty();
}

// Makes no check of the form itself, so validateUser has to be called first with the same model.
QCoro::Task<bool> SellerSettingsNotifier::commitUser(seller::UserFormModel model)
{
    co_return co_await post(kSellerSettingsPath + QStringLiteral("/profile"), sellerUserBody(model),
                            sellerSettingsApiErrorProvider);
}

// Puts back only the user part; other sections of the state stay as they are. Without a saved
// model it does nothing.
void SellerSettingsNotifier::discardUserToSaved()
{
    if (m_saved)
        setState(state().withUser(m_saved->user));
}

// Follows the steps of saveCompany with its own errors provider, so a message for one form does
// not appear on another.
QCoro::Task<bool> SellerSettingsNotifier::saveShipment(seller::ShipmentFormModel model)
{
    if (!m_container)
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    const bool gated = co_await gateSettingsForm(m_container, model.errors(), model.address, sellerShipmentFormErrorsProvider);
    if (!gated || !container)
        co_return false;
    const bool ok = co_await post(kSellerSettingsPath + QStringLiteral("/shipments"), sellerShipmentBody(model),
                                  sellerSettingsApiErrorProvider);
    if (ok && container)
        container->read(sellerShipmentFormErrorsProvider).set(FormErrors{});
    co_return ok;
}

// Posts to the same path as saveShipment. The bodies differ in their keys: location_address and
// loading_hours here, stocking_address and order_fulfillment_states there.
QCoro::Task<bool> SellerSettingsNotifier::saveAlternateShipment(seller::AlternateShipmentFormModel model)
{
    if (!m_container)
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    const bool gated = co_await gateSettingsForm(m_container, model.errors(), model.address, sellerAlternateShipmentFormErrorsProvider);
    if (!gated || !container)
        co_return false;
    const bool ok = co_await post(kSellerSettingsPath + QStringLiteral("/shipments"), sellerAlternateShipmentBody(model),
                                  sellerSettingsApiErrorProvider);
    if (ok && container)
        container->read(sellerAlternateShipmentFormErrorsProvider).set(FormErrors{});
    co_return ok;
}

// This check and the two after it differ only in the errors provider that receives the result.
QCoro::Task<void> SellerSettingsNotifier::validateCompanyStateZip(CompanyAddressValue address)
{
    co_await checkSettingsStateZipLive(m_container, sellerCompanyFormErrorsProvider, std::move(address));
}

QCoro::Task<void> SellerSettingsNotifier::validateShipmentStateZip(CompanyAddressValue address)
{
    co_await checkSettingsStateZipLive(m_container, sellerShipmentFormErrorsProvider, std::move(address));
}

QCoro::Task<void> SellerSettingsNotifier::validateAlternateShipmentStateZip(CompanyAddressValue address)
{
    co_await checkSettingsStateZipLive(m_container, sellerAlternateShipmentFormErrorsProvider, std::move(address));
}

// Saves the address and phone through two requests, company first and profile second. Incomplete
// input returns false without setting an error text: "555-0101" has seven digits and stops at the
// length test. False can also mean that the company request went through and the profile request
// failed.
QCoro::Task<bool> SellerSettingsNotifier::saveOnboardingGate(CompanyAddressValue address, QString phone)
{
    if (!m_container)
        co_return false;
    QPointer<ProviderContainer> container = m_container;
    for (const QString* part : {&address.line1, &address.city, &address.stateCode, &address.zip})
        if (part->trimmed().isEmpty())
            co_return false;
    const QString digits = digitsOnly(phone);
    if (digits.size() < 10)
        co_return false;
    // Without the document the stored names and e-mail are unknown: sending
    // the empty model's blanks would wipe the profile.
    if (!documentHeld()) {
        container->read(sellerOnboardingGateErrorProvider).set(kBuyerSettingsNotLoaded);
        co_return false;
    }
    const ApiClient client = container->read(apiClientProvider);
    // A reference to the live state, which a document update can replace while a request is
    // suspended. Both bodies are therefore built before the first co_await, and the reference is
    // not used after it.
    const SellerSettingsModel& model = state();
    const Json companyBody = sellerOnboardingCompanyBody(model.company, address);
    seller::UserFormModel user = model.user;
    user.phone = digits;
    const Json profileBody = sellerUserBody(user);
    const QString companyPath = kSellerSettingsPath + QStringLiteral("/company");
    const QString profilePath = kSellerSettingsPath + QStringLiteral("/profile");
    // The profile's echo, the last, brings both changes.
    EchoWaiters::Expected echo;
    try {
        const RequestOptions options;
        co_await client.transport.post(companyPath, HttpBody(companyBody), options);
        // If the container has gone, only the expectation is skipped; the profile request still
        // goes out through the local client.
        if (container)
            echo = container->read(sellerSettingsDataProvider).expectUpdate();
        co_await client.transport.post(profilePath, HttpBody(profileBody), options);
    } catch (...) {
        if (container)
            container->read(sellerOnboardingGateErrorProvider).set(buyerSettingsErrorText(std::current_exception()));
        co_return false;
    }
    if (!container)
        co_return true;
    co_await container->read(sellerSettingsDataProvider).nextUpdate(std::move(echo));
    co_return true;
}

QCoro::Task<void> fetchSellerSettings(QPointer<ProviderContainer> container, qint64 userId)
{
    if (!container)
        co_return;
    co_await container->read(sellerSettingsDataProvider).fetch(userId);
}

// The exists test keeps the clear from touching a provider that has not been created yet.
void clearSellerSettings(ProviderContainer& container)
{
    if (container.exists(sellerSettingsDataProvider.key()))
        container.read(sellerSettingsDataProvider).clear();
}

// Derives the mapping id from the reference data, once at creation and again on each change. The
// listener captures a plain pointer and so adds no owner; the returned shared_ptr keeps the
// notifier alive.
const Provider<ValueNotifier<qint64>> achPgpmMappingIdProvider("achPgpmMappingIdProvider", [](Ref& ref) {
    auto& reference = ref.read(referenceDataProvider);
    auto holder = std::make_shared<ValueNotifier<qint64>>(achPgpmMappingIdOf(reference.state().currentMap()));
    auto* raw = holder.get();
    ref.listen(referenceDataProvider, [raw, &reference](const auto&, const auto&) {
        raw->set(achPgpmMappingIdOf(reference.state().currentMap()));
    });
    return holder;
});

// The first rederive runs before the holder is returned, so the first reader already sees the
// current document. The second listener matters when reference data arrives after the document:
// the new mapping id then causes the model to be built again.
const Provider<SellerSettingsNotifier> sellerSettingsProvider("sellerSettingsProvider", [](Ref& ref) {
    auto holder = std::make_shared<SellerSettingsNotifier>(ref.container());
    auto* raw = holder.get();
    raw->rederive();
    ref.listen(sellerSettingsDataProvider, [raw](const auto&, const auto&) { raw->rederive(); });
    ref.listen(achPgpmMappingIdProvider, [raw](const auto&, const auto&) { raw->rederive(); });
    return holder;
});

namespace seller_settings_detail {
// Makes a new notifier on each call, so the providers below share this function but not their
// errors.
std::shared_ptr<FormErrorsNotifier> emptyErrors(Ref&)
{
    return std::make_shared<FormErrorsNotifier>(FormErrors{});
}
// nullopt means that there is no error to show.
std::shared_ptr<ValueNotifier<std::optional<QString>>> noText(Ref&)
{
    return std::make_shared<ValueNotifier<std::optional<QString>>>(std::nullopt);
}
} // namespace seller_settings_detail

const Provider<FormErrorsNotifier> sellerCompanyFormErrorsProvider("sellerCompanyFormErrorsProvider", emptyErrors);
const Provider<FormErrorsNotifier> sellerUserFormErrorsProvider("sellerUserFormErrorsProvider", emptyErrors);
const Provider<FormErrorsNotifier> sellerShipmentFormErrorsProvider("sellerShipmentFormErrorsProvider", emptyErrors);
const Provider<FormErrorsNotifier> sellerAlternateShipmentFormErrorsProvider("sellerAlternateShipmentFormErrorsProvider",
                                                                             emptyErrors);
const Provider<FormErrorsNotifier> sellerPaymentsFormErrorsProvider("sellerPaymentsFormErrorsProvider", emptyErrors);
// Shared by the company, profile and both shipment saves, so a later failure in one replaces the
// text of another. The payments save and the onboarding gate have their own holders below.
const Provider<ValueNotifier<std::optional<QString>>> sellerSettingsApiErrorProvider("sellerSettingsApiErrorProvider", noText);
const Provider<ValueNotifier<std::optional<QString>>> sellerPaymentsSaveErrorProvider("sellerPaymentsSaveErrorProvider",
                                                                                     noText);
const Provider<ValueNotifier<std::optional<QString>>> sellerOnboardingGateErrorProvider(
    "sellerOnboardingGateErrorProvider", noText);

} // namespace ferrolyn
