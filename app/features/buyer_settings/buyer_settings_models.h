#pragma once

// Typed, immutable views of the raw buyer settings map (GET "buyer/settings").
// Absent or null keys take their defaults; a value of another JSON kind than
// expected raises std::invalid_argument.

#include "core/utils/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn {

// Reading helpers shared by the settings models: absent or null gives the
// default; another JSON kind raises std::invalid_argument.
QString settingsText(const Json& object, const char* key);
const Json& settingsObject(const Json& object, const char* key);

// Splits a comma list of e-mails: pieces trimmed, empty ones dropped.
QStringList splitEmails(const QString& text);
// A stored month/day/year ("2/28/2025", blanks around allowed, years 1000..9999);
// none for anything that is not a real date. The date field has its own stricter mask.
std::optional<QDate> readStoredMdY(const QString& text);

enum class ResaleCertStatus { pending, approved, rejected, expired };
// Case-insensitive; no match or not a text gives pending.
ResaleCertStatus resaleCertStatusFromRaw(const Json& value);

enum class ShipmentApproval { approved, rejected, pending };
ShipmentApproval shipmentApprovalFromRaw(const Json& value);

enum class BnplStatus { notApplied, pending, approved, rejected };
enum class BnplAccountStatus { approved, onCreditHold, restricted };

struct CompanyAddressValue {
    QString line1;
    QString line2;
    QString city;
    QString stateCode;
    std::optional<qint64> stateId;
    QString zip;

    static CompanyAddressValue fromJson(const Json& object);
    bool operator==(const CompanyAddressValue&) const = default;
};

struct CompanyFormModel {
    QString companyName;
    QString companyType;
    CompanyAddressValue address;
    QString w9PdfName;
    QString w9PdfUrl;
    QString apContactName;
    QStringList apContactEmails;
    QStringList sendInvoicesTo;
    QStringList statementEmails;

    static CompanyFormModel fromBuyingPreference(const Json& settings);
    CompanyFormModel withW9PdfUrl(const QString& url) const;
    bool operator==(const CompanyFormModel&) const = default;
};

struct UserFormModel {
    QString firstName;
    QString lastName;
    QString email;
    QString phone;

    static UserFormModel fromBuyingPreference(const Json& settings);
    UserFormModel withEmail(const QString& email) const;
    bool operator==(const UserFormModel&) const = default;
};

struct DeliveryContact {
    QString firstName;
    QString lastName;
    QString phone;
    QString email;

    bool isEmpty() const { return firstName.isEmpty() && lastName.isEmpty() && phone.isEmpty() && email.isEmpty(); }
    bool operator==(const DeliveryContact&) const = default;
};

struct ReceivingHoursRow {
    std::optional<QString> id;
    QString day;
    QString displayName;
    QString from = QStringLiteral("7");
    QString to = QStringLiteral("16");
    bool isAvailable = true;

    static ReceivingHoursRow fromJson(const Json& object);
    bool operator==(const ReceivingHoursRow&) const = default;
};

// Monday to Friday in order: the first row of each day, defaults for missing days.
QList<ReceivingHoursRow> parseReceivingHours(const Json& rows);

struct ShipmentFormModel {
    std::optional<QString> id;
    QString locationNickName;
    CompanyAddressValue address;
    bool deliveryApptRequired = false;
    DeliveryContact deliveryContact;
    QStringList shippingDocsEmails;
    bool isDefault = false;
    QList<ReceivingHoursRow> receivingHours;
    ShipmentApproval approval = ShipmentApproval::pending;
    bool hasApproval = false;

    static ShipmentFormModel fromJson(const Json& object);
    bool operator==(const ShipmentFormModel&) const = default;
};

struct ShipmentsListModel {
    QList<ShipmentFormModel> items;

    static ShipmentsListModel fromBuyingPreference(const Json& settings);
    bool operator==(const ShipmentsListModel&) const = default;
};

struct ResaleCertRecord {
    std::optional<QString> id;
    std::optional<QString> certificateUrl;
    QString fileName;
    // Only for a freshly picked file, never from the server.
    std::optional<QString> filePath;
    std::optional<QByteArray> fileBytes;
    QStringList stateCodes;
    bool neverExpires = false;
    std::optional<QDate> expirationDate;
    ResaleCertStatus status = ResaleCertStatus::pending;
    bool isDeletable = false;

    static ResaleCertRecord fromJson(const Json& object);
    bool operator==(const ResaleCertRecord&) const = default;
};

struct ResaleCertsListModel {
    QList<ResaleCertRecord> items;

    static ResaleCertsListModel fromBuyingPreference(const Json& settings);
    bool operator==(const ResaleCertsListModel&) const = default;
};

struct PaymentsFormModel {
    BnplStatus bnplStatus = BnplStatus::notApplied;
    QString creditStatus;
    BnplAccountStatus bnplAccountStatus = BnplAccountStatus::approved;
    std::optional<qint64> maxRestrictedAmount;
    QString dunsNumber;
    QString companyEin;
    std::optional<qint64> desiredCreditLimit;
    qint64 creditLimit = 0;
    qint64 outstandingAmount = 0;
    qint64 availableCreditLimit = 0;
    QString bankName;
    QString accountName;
    QString routingNumber;
    QString accountNumber;
    QString ciaRoutingNumber;
    QString ciaAccountNumber;
    bool hasCard = false;
    bool hasBnplSettings = false;

    // `referenceData` is the tenant's reference map, or null.
    static PaymentsFormModel fromBuyingPreference(const Json& settings, const Json* referenceData);
    bool isNet30FormFilled() const { return !dunsNumber.isEmpty() && !companyEin.isEmpty() && desiredCreditLimit; }
    bool operator==(const PaymentsFormModel&) const = default;
};

// Whole dollars: numbers rounded half away from zero, numeric texts parsed; anything else 0.
qint64 parseIntFromNum(const Json& value);
// As above, but none for absent, blank or non-numeric values.
std::optional<qint64> parseNullableInt(const Json& value);

struct BuyerSettingsModel {
    CompanyFormModel company;
    UserFormModel user;
    ShipmentsListModel shipments;
    ResaleCertsListModel resaleCerts;
    PaymentsFormModel payments;

    static BuyerSettingsModel fromBuyingPreference(const Json& settings, const Json* referenceData);
    bool operator==(const BuyerSettingsModel&) const = default;
};

} // namespace ferrolyn
