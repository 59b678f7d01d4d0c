/*
 * Holds plain value types for addresses, receiving and loading hours and date options, with the
 * functions that work on them. The types with a static fromJson are built from a JSON row, while
 * PoSavedAddress and PoAddressFields are the two sides of the address comparison. A saved address
 * is found by id and its fields are then compared with the entered ones; a delivery date is looked
 * up by day in the list of options.
 */
#pragma once

// Saved delivery addresses, the seller pickup address, the saved-address match
// of a draft's shipping details, and the allowed delivery dates.

#include "core/utils/json.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

// "^\d{5}$": exactly five ASCII digits.
const QRegularExpression& kUsaZipRegex();

struct PoDeliveryReceivingHours {
    QString id;
    QString day;
    QString from;
    QString to;
    bool isUserAvailable = false;
    QString displayName;
    static PoDeliveryReceivingHours fromJson(const Json& row);
    // Equality covers the hours and labels as well as the id, so two rows with one id can still
    // differ.
    bool operator==(const PoDeliveryReceivingHours&) const = default;
};

// fromJson throws PoRowTypeError unless the row is an object whose id is a string.
struct PoDeliveryAddressModel {
    QString id;
    QString userId;
    std::optional<QString> locationNickname;
    QString line1;
    std::optional<QString> line2;
    QString city;
    std::optional<qint64> stateId;
    QString zip;
    bool isApptRequired = false;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> phone;
    std::optional<QString> emailId;
    std::optional<QString> shippingDocsTo;
    bool isDefault = false;
    std::optional<QString> buyerImpersonatorId;
    bool isActive = true;
    std::optional<QString> createdDate;
    std::optional<QString> timeStamp;
    // Keeps the order of the row, and is empty when the row has no such list or a null one.
    std::vector<PoDeliveryReceivingHours> receivingHours;
    static PoDeliveryAddressModel fromJson(const Json& row);
    bool operator==(const PoDeliveryAddressModel&) const = default;
};

struct SellerPickupLoadingHour {
    QString day;
    QString from;
    QString to;
    QString displayName;
    bool isUserAvailable = false;
    static SellerPickupLoadingHour fromJson(const Json& row);
    bool operator==(const SellerPickupLoadingHour&) const = default;
};

// Reading something other than an object gives the defaults below and throws nothing, so a pickup
// row without an address still loads.
struct SellerPickupLocationAddress {
    QString line1;
    std::optional<QString> line2;
    QString city;
    QString stateCode;
    std::optional<qint64> stateId;
    QString zip;
    static SellerPickupLocationAddress fromJson(const Json& object);
    bool operator==(const SellerPickupLocationAddress&) const = default;
};

struct SellerPickupAddressModel {
    QString sellerCompanyName;
    QString locationName;
    SellerPickupLocationAddress locationAddress;
    std::vector<SellerPickupLoadingHour> loadingHours;
    bool pickupApptRequired = false;
    QString pickupContactFirstName;
    QString pickupContactLastName;
    QString pickupContactEmail;
    QString pickupContactPhone;
    std::optional<QString> additionalInstructions;
    static SellerPickupAddressModel fromJson(const Json& row);
    bool operator==(const SellerPickupAddressModel&) const = default;
};

struct PoSavedAddress {
    QString id;
    QString line1;
    std::optional<QString> line2;
    QString city;
    std::optional<qint64> stateId;
    QString zip;
    bool operator==(const PoSavedAddress&) const = default;
};

struct PoDeliveryDateOptionModel {
    // Stays 0 when the row has no value; a value that is not a number throws.
    int daysToAdd = 0;
    QString title;
    // Kept as text and parsed again on each isDeliveryDateInvalid call.
    QString value;
    bool disabled = false;
    static PoDeliveryDateOptionModel fromJson(const Json& row);
    bool operator==(const PoDeliveryDateOptionModel&) const = default;
};

// Gives nullopt only for an empty list; otherwise a copy of the flagged address or, failing that,
// of the first one.
std::optional<PoDeliveryAddressModel> defaultDeliveryAddressOf(const std::vector<PoDeliveryAddressModel>& addresses);

// Has no id of its own, so poPayloadDeliveryAddressId takes the id as a separate argument.
struct PoAddressFields {
    QString city;
    QString line1;
    std::optional<QString> line2;
    std::optional<qint64> stateId;
    QString zip;
};

// Gives nullopt when there is no id, or when the address no longer matches the one saved under it.
std::optional<QString> poPayloadDeliveryAddressId(const PoAddressFields& address,
                                                  const std::optional<QString>& deliveryAddressId,
                                                  const std::vector<PoSavedAddress>& savedAddresses);
bool poDeliveryAddressChanged(const PoAddressFields& address, const PoSavedAddress& savedAddress);
// With the default flags a blank line gives nullopt and other text comes back trimmed: " Dock 4 "
// gives "Dock 4".
std::optional<QString> poPayloadLine2(const std::optional<QString>& line2, bool omStyleEmptyString = false,
                                      bool trim = true);

// "M/D/YY" or "M/D/YYYY" at local midnight; out-of-range parts roll over.
std::optional<QDateTime> parseDeliveryDateOptionValue(const QString& text);
// The option form, else "M/D/YYYY h:mm AM|PM" in local time.
std::optional<QDateTime> parseDraftListDeliveryDate(const std::optional<QString>& text);
// False does not prove that the day was found among the options: it is also the answer without a
// date or with an empty list.
bool isDeliveryDateInvalid(const std::optional<QDateTime>& date,
                           const std::vector<PoDeliveryDateOptionModel>& options);

} // namespace ferrolyn
