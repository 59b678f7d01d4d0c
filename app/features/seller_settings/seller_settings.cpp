#include "features/seller_settings/seller_settings.h"

#include "core/network/network_providers.h"

#include <stdexcept>

namespace ferrolyn {

SellerSettingsModel SellerSettingsModel::fromJson(const Json& settings)
{
    if (!settings.is_object())
        throw std::invalid_argument("seller settings: the reply is not an object");
    SellerSettingsModel m;
    const Json& company = settingsObject(settings, "company");
    m.companyName = settingsText(company, "name");
    m.companyType = settingsText(company, "type");
    m.companyAddress = CompanyAddressValue::fromJson(settingsObject(company, "address"));
    m.arContactName = settingsText(company, "ar_contact_name");
    m.arContactEmails = splitEmails(settingsText(company, "ar_email_id"));

    const Json& user = settingsObject(settings, "user");
    m.firstName = settingsText(user, "first_name");
    m.lastName = settingsText(user, "last_name");
    m.email = settingsText(user, "email_id");
    m.phone = settingsText(user, "phone");

    const Json& shipments = settingsObject(settings, "shipments");
    m.stockingAddress = CompanyAddressValue::fromJson(settingsObject(shipments, "stocking_address"));
    m.mainStockingLocationAddress = CompanyAddressValue::fromJson(
        settingsObject(settingsObject(shipments, "main_stocking_location"), "location_address"));
    if (const auto states = shipments.find("order_fulfillment_states"); states != shipments.end() && states->is_array())
        for (const Json& id : *states)
            if (id.is_number_integer())
                m.orderFulfillmentStateIds.push_back(id.get<qint64>());
    if (const auto flag = shipments.find("order_claim_preferences"); flag != shipments.end())
        m.orderClaimPreferences = (flag->is_boolean() && flag->get<bool>()) || (flag->is_number() && flag->get<double>() == 1);

    const Json& payments = settingsObject(settings, "payments");
    const Json& funding = settingsObject(payments, "funding_settings");
    m.bankName = settingsText(funding, "bank_name");
    m.routingNumber = settingsText(funding, "routing_number");
    m.accountNumber = settingsText(funding, "account_number");
    m.remittanceEmails = splitEmails(settingsText(payments, "remittance_email"));
    return m;
}

const Provider<ValueNotifier<SellerSettingsModel>> sellerSettingsProvider(
    "sellerSettingsProvider", [](Ref&) { return std::make_shared<ValueNotifier<SellerSettingsModel>>(SellerSettingsModel{}); });

QCoro::Task<void> fetchSellerSettings(QPointer<ProviderContainer> container)
{
    if (!container)
        co_return;
    const ApiClient client = container->read(apiClientProvider);
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("seller/settings"));
    if (!container)
        co_return;
    container->read(sellerSettingsProvider).set(SellerSettingsModel::fromJson(reply.data));
}

bool isRequiredSellerSettingsFilled(const SellerSettingsModel& settings)
{
    const CompanyAddressValue& a = settings.companyAddress;
    for (const QString* part : {&a.line1, &a.city, &a.stateCode, &a.zip})
        if (part->trimmed().isEmpty())
            return false;
    int digits = 0;
    for (const QChar c : settings.phone)
        digits += c.isDigit() ? 1 : 0;
    return digits >= 10;
}

QCoro::Task<void> saveSellerOnboardingGate(QPointer<ProviderContainer> container, CompanyAddressValue address,
                                           QString phoneDigits)
{
    if (!container)
        co_return;
    const ApiClient client = container->read(apiClientProvider);
    const SellerSettingsModel current = container->read(sellerSettingsProvider).state();
    Json stored = Json{{"line1", address.line1.toStdString()},
                       {"city", address.city.toStdString()},
                       {"zip", address.zip.toStdString()}};
    stored["line2"] = address.line2.trimmed().isEmpty() ? Json() : Json(address.line2.toStdString());
    stored["state_id"] = address.stateId ? Json(*address.stateId) : Json();
    // Paths and bodies are built first: gcc 12 rejects a text literal inside a co_await.
    const QString companyPath = QString::fromLatin1("seller/settings/company");
    const QString profilePath = QString::fromLatin1("seller/settings/profile");
    const Json companyBody{{"company_name", current.companyName.toStdString()}, {"company_address", stored}};
    const Json profileBody{{"first_name", current.firstName.toStdString()},
                           {"last_name", current.lastName.toStdString()},
                           {"email", current.email.toStdString()},
                           {"phone", phoneDigits.toStdString()}};
    co_await client.transport.post(companyPath, companyBody);
    co_await client.transport.post(profilePath, profileBody);
    if (!container)
        co_return;
    SellerSettingsModel next = container->read(sellerSettingsProvider).state();
    next.companyAddress = address;
    next.phone = phoneDigits;
    container->read(sellerSettingsProvider).set(next);
}

} // namespace ferrolyn
