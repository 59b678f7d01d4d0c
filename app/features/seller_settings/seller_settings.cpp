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

} // namespace ferrolyn
