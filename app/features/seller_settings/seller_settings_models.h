#pragma once

// Typed views of the seller settings document (GET "/seller/settings"): one
// immutable form model per area, their checks, and the bank-number rules.
// The address, day-row and contact types are the buyer settings' own.

#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/settings_common/settings_form_state.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "features/buyer_settings/receiving_hours.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn {

enum class SellerCompanyType { fabricator, machineShop, generalContractor, mill, distributor };
QString sellerCompanyTypeLabel(SellerCompanyType type);
// Exact (case-sensitive) match of a label, else none.
std::optional<SellerCompanyType> sellerCompanyTypeFromLabel(const QString& label);
QList<SellerCompanyType> allSellerCompanyTypes();

enum class SellerSettingsTab { company, user, shipments, payments, notifications };
QString sellerSettingsTabLabel(SellerSettingsTab tab);
QString sellerSettingsTabRoute(SellerSettingsTab tab);
QList<SellerSettingsTab> allSellerSettingsTabs();

enum class SellerNotificationCategoryName { userAccount, orderUpdates, appFeatures };
QString sellerNotificationCategoryLabel(SellerNotificationCategoryName name);
// "userAccount", "orderUpdates", "appFeatures" (automation keys).
QString sellerNotificationCategoryKey(SellerNotificationCategoryName name);

// The marketplace mailboxes a company without its own addressees sends to.
QString marketplaceInvoiceMailbox();
QString marketplaceShippingDocsMailbox();

enum class SellerBankField { bankName, routing, account };

namespace seller {

struct CompanyFormModel {
    QString companyName;
    QString companyType;
    CompanyAddressValue address;
    QString arContactName;
    QStringList arContactEmails;
    QString sendInvoicesTo;
    QString shippingDocsTo;

    // `withMailboxDefaults`: empty addressees take the marketplace mailboxes.
    static CompanyFormModel fromJson(const Json& company, bool withMailboxDefaults = true);
    FormErrors errors() const;
    bool operator==(const CompanyFormModel&) const = default;
};

struct UserFormModel {
    QString firstName;
    QString lastName;
    QString emailId;
    QString phone;

    static UserFormModel fromJson(const Json& user);
    FormErrors errors() const;
    bool operator==(const UserFormModel&) const = default;
};

struct ShipmentFormModel {
    CompanyAddressValue address;
    QSet<qint64> fulfillmentStateIds;
    bool orderClaimPreferences = false;

    static ShipmentFormModel fromJson(const Json& shipments);
    FormErrors errors() const;
    bool operator==(const ShipmentFormModel&) const = default;
};

// The pickup location ("shipments" → "main_stocking_location").
struct AlternateShipmentFormModel {
    QString locationName;
    CompanyAddressValue address;
    QList<ReceivingHoursRow> loadingHours;
    bool pickupApptRequired = false;
    DeliveryContact pickupContact;
    QString additionalInstructions;

    AlternateShipmentFormModel();
    // Null or absent gives the default location.
    static AlternateShipmentFormModel fromMainStockingLocation(const Json& location);
    FormErrors errors() const;
    bool operator==(const AlternateShipmentFormModel&) const = default;
};

// Monday to Sunday, from 7 to 16, all available.
QList<ReceivingHoursRow> defaultLoadingHours();
// The seven default rows, each replaced by the last given row of its day; other days dropped.
QList<ReceivingHoursRow> parseLoadingHours(const Json& rows);

struct PaymentsFormModel {
    QString bankName1;
    QString routingNo;
    QString accountNo;
    QStringList remittanceEmails;
    QString referenceDocumentId;
    qint64 pgpmMappingId = 0;

    static PaymentsFormModel fromJson(const Json& payments, qint64 pgpmMappingId);
    bool hasAnyAchValue() const { return !bankName1.isEmpty() || !routingNo.isEmpty() || !accountNo.isEmpty(); }
    FormErrors emailErrors() const;
    // Bank details and remittance e-mails.
    FormErrors achErrors() const;
    bool operator==(const PaymentsFormModel&) const = default;
};

// The working copy after the seller typed `text` into one bank field: a
// masked number in the other number field(s) is cleared (routing and bank
// name edits clear the account number, account edits the routing number,
// a bank-name edit both). The bank name itself is never taken for masked.
PaymentsFormModel withBankEdit(const PaymentsFormModel& model, SellerBankField field, const QString& text);

// All but the last four characters as "x"; four or fewer come back unchanged.
QString maskLastFour(const QString& text);
// The backend's masked form of a bank number: one or more "x" and exactly four digits.
bool isMaskedBankNumber(const QString& text);
// Nine digits whose 3-7-1 weighted sum is a multiple of ten.
bool passesAbaChecksum(const QString& routing);

// The state id for a picked code: the address's own id when the code is its
// code and the id is known, else the first reference state with that code.
std::optional<qint64> resolveStateId(const CompanyAddressValue& current, const QString& code,
                                     const QList<StateRef>& states);

// The pickup location's loading hours follow the buyer's receiving-hours rules.
using ferrolyn::applyReceivingHourSelection;
using ferrolyn::formatShipmentHour;
using ferrolyn::isReceivingHourSelectable;
using ferrolyn::receivingHourChoices;
// Comma-separated contact e-mails: trimmed, non-empty entries; joined back with "," alone.
QStringList splitContactEmails(const QString& text);
QString joinContactEmails(const QStringList& emails);

// Digits only; 1-3 as they are, then ddd-d.., then ddd-ddd-d..; at most ten digits.
QString formatPhone(const QString& text);

} // namespace seller

struct SellerSettingsModel {
    seller::CompanyFormModel company;
    seller::UserFormModel user;
    seller::ShipmentFormModel shipments;
    seller::AlternateShipmentFormModel mainStockingLocation;
    seller::PaymentsFormModel payments;

    // The model without a document: no mailbox defaults.
    static SellerSettingsModel empty(qint64 achMappingId);
    // Raises std::invalid_argument for a document that is not an object or holds a value of the wrong kind.
    static SellerSettingsModel fromSellingPreference(const Json& document, qint64 achMappingId);
    SellerSettingsModel withUser(seller::UserFormModel user) const
    {
        SellerSettingsModel next = *this;
        next.user = std::move(user);
        return next;
    }
    bool operator==(const SellerSettingsModel&) const = default;
};

// The reference data's first seller ACH payment-method mapping id; 0 when none.
qint64 achPgpmMappingIdOf(const Json* referenceData);

} // namespace ferrolyn
