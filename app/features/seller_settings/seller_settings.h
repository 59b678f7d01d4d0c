#pragma once

// The seller's settings (GET "seller/settings"): what the account-setup
// status reads of them. Loaded at sign-in, emptied at logout.

#include "core/providers/provider.h"
#include "features/buyer_settings/buyer_settings_models.h"

#include <QCoroTask>
#include <QPointer>

namespace ferrolyn {

struct SellerSettingsModel {
    QString companyName;
    QString companyType;
    CompanyAddressValue companyAddress;
    QString arContactName;
    QStringList arContactEmails;
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    CompanyAddressValue stockingAddress;
    CompanyAddressValue mainStockingLocationAddress;
    // "order_fulfillment_states" (integers) and "order_claim_preferences" (1 or true).
    QList<qint64> orderFulfillmentStateIds;
    bool orderClaimPreferences = false;
    QString bankName;
    QString routingNumber;
    QString accountNumber;
    QStringList remittanceEmails;

    // Raises std::invalid_argument for a reply that is not an object or holds a value of the wrong kind.
    static SellerSettingsModel fromJson(const Json& settings);
    bool operator==(const SellerSettingsModel&) const = default;
};

// The empty model until loaded and after logout.
extern const Provider<ValueNotifier<SellerSettingsModel>> sellerSettingsProvider;

// Loads the settings into `sellerSettingsProvider`; a failure raises and leaves the holder as it was.
QCoro::Task<void> fetchSellerSettings(QPointer<ProviderContainer> container);

// A claim needs the company address (line 1, city, state code, zip) and a phone of at least 10 digits.
bool isRequiredSellerSettingsFilled(const SellerSettingsModel& settings);

// Saves the company address and the user's phone digits, then keeps them in
// `sellerSettingsProvider`; a failure raises and leaves the holder as it was.
QCoro::Task<void> saveSellerOnboardingGate(QPointer<ProviderContainer> container, CompanyAddressValue address,
                                           QString phoneDigits);

} // namespace ferrolyn
