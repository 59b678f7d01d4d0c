/*
 * Turns JSON rows for delivery addresses, seller pickup addresses and delivery date options into
 * structs, then answers questions about them. Each fromJson takes its fields through the po_read
 * helpers, and nested lists of hours go through one shared template. For the payload,
 * poPayloadDeliveryAddressId relies on poDeliveryAddressChanged to decide whether a saved id still
 * describes the entered address. Both date parsers share normalisedDate, and isDeliveryDateInvalid
 * compares a chosen day with the parsed options. Nothing is kept between calls except the compiled
 * regular expressions.
 */
#include "features/purchase_order/models/po_delivery_address.h"

#include "features/purchase_order/utils/po_json_read.h"

namespace ferrolyn {

namespace {

// T needs a static fromJson that takes one Json. Elements keep their order, and a single bad
// element throws, so the caller gets no partial list.
template <typename T>
std::vector<T> readObjectList(const Json& row, const char* key)
{
    std::vector<T> out;
    // A missing key and an explicit null both mean an empty list. The contains test has to precede
    // row[key], because a const lookup does not create a missing key.
    if (!row.is_object() || !row.contains(key) || row[key].is_null())
        return out;
    const Json& list = row[key];
    if (!list.is_array())
        throw PoRowTypeError(key, "a list");
    for (const Json& element : list) {
        if (!element.is_object())
            throw PoRowTypeError(key, "a list of objects");
        out.push_back(T::fromJson(element));
    }
    return out;
}

// Folds an empty text into nullopt, so a comparison sees no difference between the two.
std::optional<QString> noneWhenEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// The calendar day of year/month/day with out-of-range parts rolled over.
std::optional<QDate> normalisedDate(int year, int month, int day)
{
    // QDate has no year 0, so that year ends here with nullopt.
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return std::nullopt;
    // Stepping from 1 January lets out-of-range parts carry: 2025, 2, 30 goes to 1 February, then
    // 29 days on to 2 March 2025. Month 13 lands in January of the next year.
    const QDate date = first.addMonths(month - 1).addDays(day - 1);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

const QRegularExpression& kUsaZipRegex()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QRegularExpression re(QStringLiteral("^[0-9]{5}$"));
    return re;
}

PoDeliveryReceivingHours PoDeliveryReceivingHours::fromJson(const Json& row)
{
    PoDeliveryReceivingHours h;
    h.id = po_read::text(row, "id");
    h.day = po_read::text(row, "day");
    h.from = po_read::textForm(row, "from");
    h.to = po_read::textForm(row, "to");
    h.isUserAvailable = po_read::flag(row, "is_user_available");
    h.displayName = po_read::text(row, "display_name");
    return h;
}

PoDeliveryAddressModel PoDeliveryAddressModel::fromJson(const Json& row)
{
    if (!row.is_object() || !row.contains("id") || !row["id"].is_string())
        throw PoRowTypeError("id", "a text");
    PoDeliveryAddressModel a;
    a.id = po_read::text(row, "id");
    a.userId = po_read::textForm(row, "user_id");
    a.locationNickname = po_read::optText(row, "location_nickname");
    a.line1 = po_read::text(row, "line1");
    a.line2 = po_read::optText(row, "line2");
    a.city = po_read::text(row, "city");
    a.stateId = po_read::optInt(row, "state_id");
    a.zip = po_read::textForm(row, "zip");
    a.isApptRequired = po_read::flag(row, "is_appt_required");
    a.firstName = po_read::optText(row, "first_name");
    a.lastName = po_read::optText(row, "last_name");
    a.phone = po_read::optText(row, "phone");
    a.emailId = po_read::optText(row, "email_id");
    a.shippingDocsTo = po_read::optText(row, "shipping_docs_to");
    a.isDefault = po_read::flag(row, "is_default");
    a.buyerImpersonatorId = po_read::optTextForm(row, "buyer_impersonator_id");
    // An absent or null is_active counts as active, so flag is asked only when there is a value.
    a.isActive = row.contains("is_active") && !row["is_active"].is_null() ? po_read::flag(row, "is_active") : true;
    a.createdDate = po_read::optText(row, "created_date");
    a.timeStamp = po_read::optText(row, "time_stamp");
    a.receivingHours =
        readObjectList<PoDeliveryReceivingHours>(row, "user_delivery_receiving_availability_details");
    return a;
}

SellerPickupLoadingHour SellerPickupLoadingHour::fromJson(const Json& row)
{
    SellerPickupLoadingHour h;
    h.day = po_read::text(row, "day");
    h.from = po_read::textForm(row, "from");
    h.to = po_read::textForm(row, "to");
    h.displayName = po_read::text(row, "display_name");
    h.isUserAvailable = po_read::flag(row, "is_user_available");
    return h;
}

SellerPickupLocationAddress SellerPickupLocationAddress::fromJson(const Json& o)
{
    SellerPickupLocationAddress a;
    if (!o.is_object())
        return a;
    a.line1 = po_read::text(o, "line1");
    a.line2 = po_read::optText(o, "line2");
    a.city = po_read::text(o, "city");
    a.stateCode = po_read::text(o, "state_code");
    a.stateId = po_read::optInt(o, "state_id");
    a.zip = po_read::text(o, "zip");
    return a;
}

SellerPickupAddressModel SellerPickupAddressModel::fromJson(const Json& row)
{
    SellerPickupAddressModel a;
    a.sellerCompanyName = po_read::text(row, "seller_company_name");
    a.locationName = po_read::text(row, "location_name");
    // value() needs an object, so a row of another type hands over a null, which the address
    // reader turns into an empty address.
    a.locationAddress = SellerPickupLocationAddress::fromJson(row.is_object() ? row.value("location_address", Json())
                                                                              : Json());
    a.loadingHours = readObjectList<SellerPickupLoadingHour>(row, "loading_hours");
    a.pickupApptRequired = po_read::flag(row, "pickup_appt_required");
    a.pickupContactFirstName = po_read::text(row, "pickup_contact_first_name");
    a.pickupContactLastName = po_read::text(row, "pickup_contact_last_name");
    a.pickupContactEmail = po_read::text(row, "pickup_contact_email");
    a.pickupContactPhone = po_read::text(row, "pickup_contact_phone");
    a.additionalInstructions = po_read::optText(row, "additional_instructions");
    return a;
}

PoDeliveryDateOptionModel PoDeliveryDateOptionModel::fromJson(const Json& row)
{
    PoDeliveryDateOptionModel o;
    if (row.is_object() && row.contains("days_to_add") && !row["days_to_add"].is_null()) {
        if (!row["days_to_add"].is_number())
            throw PoRowTypeError("days_to_add", "a number");
        // The cast drops the fraction, so 2.9 becomes 2.
        o.daysToAdd = static_cast<int>(row["days_to_add"].get<double>());
    }
    o.title = po_read::text(row, "title");
    o.value = po_read::text(row, "value");
    o.disabled = po_read::strictTrue(row, "disabled");
    return o;
}

std::optional<PoDeliveryAddressModel> defaultDeliveryAddressOf(const std::vector<PoDeliveryAddressModel>& addresses)
{
    if (addresses.empty())
        return std::nullopt;
    // List order matters: when several addresses are flagged, the earliest one wins.
    for (const auto& a : addresses)
        if (a.isDefault)
            return a;
    return addresses.front();
}

bool poDeliveryAddressChanged(const PoAddressFields& address, const PoSavedAddress& saved)
{
    // Taking optionals lets the plain texts and the optional line2 share one test. Texts are
    // compared exactly, so a change of letter case counts as a difference.
    auto differs = [](const std::optional<QString>& a, const std::optional<QString>& b) {
        return noneWhenEmpty(a) != noneWhenEmpty(b);
    };
    return differs(address.line1, saved.line1) || differs(address.line2, saved.line2) ||
           differs(address.city, saved.city) || address.stateId != saved.stateId || differs(address.zip, saved.zip);
}

std::optional<QString> poPayloadDeliveryAddressId(const PoAddressFields& address,
                                                  const std::optional<QString>& deliveryAddressId,
                                                  const std::vector<PoSavedAddress>& savedAddresses)
{
    if (!deliveryAddressId || deliveryAddressId->isEmpty())
        return std::nullopt;
    // The first saved address with this id decides: the id is kept while the entered fields match
    // and dropped once one differs. An id that is not in the list cannot be compared and is passed
    // on unchanged.
    for (const auto& saved : savedAddresses)
        if (saved.id == *deliveryAddressId)
            return poDeliveryAddressChanged(address, saved) ? std::nullopt : deliveryAddressId;
    return deliveryAddressId;
}

std::optional<QString> poPayloadLine2(const std::optional<QString>& line2, bool omStyleEmptyString, bool trim)
{
    // An absent or empty line gives nullopt whatever the flags say; omStyleEmptyString matters
    // only for a text that trimming empties, such as three blanks.
    if (!line2 || line2->isEmpty())
        return std::nullopt;
    if (!trim)
        return line2;
    const QString trimmed = line2->trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return omStyleEmptyString ? std::optional<QString>(QString()) : std::nullopt;
}

std::optional<QDateTime> parseDeliveryDateOptionValue(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression re(QStringLiteral(R"(^([0-9]{1,2})/([0-9]{1,2})/([0-9]{2,4})$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // Years 0 to 99 are placed in the 2000s, so 25 gives 2025 and 99 gives 2099. A three-digit
    // year is taken literally.
    if (year <= 99)
        year += 2000;
    // The text is month first, so "2/30/25" passes 2025, 2, 30.
    const auto date = normalisedDate(year, m.captured(1).toInt(), m.captured(2).toInt());
    if (!date)
        return std::nullopt;
    return QDateTime(*date, QTime(0, 0), Qt::LocalTime);
}

std::optional<QDateTime> parseDraftListDeliveryDate(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // The option pattern is anchored at both ends, so a text with a time fails here and goes on to
    // the longer pattern.
    if (auto date = parseDeliveryDateOptionValue(*text))
        return date;
    // Four year digits are required, so no century is added. The blank before AM or PM is
    // optional.
    static const QRegularExpression re(
        QStringLiteral(R"(^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})\s+([0-9]{1,2}):([0-9]{2})\s*(AM|PM)$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text->trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(4).toInt();
    const bool pm = m.captured(6).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
    // Converts to the 24-hour clock: 3 PM becomes 15, 12 PM stays 12 and 12 AM becomes 0.
    if (pm && hour != 12)
        hour += 12;
    if (!pm && hour == 12)
        hour = 0;
    const auto day = normalisedDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!day)
        return std::nullopt;
    // Excess minutes carry into the next day, since QTime rejects a minute of 75: "1/31/2025 11:75
    // PM" is 23 * 60 + 75 = 1455 minutes, one day and 15 minutes, so 1 February at 00:15.
    const int minutes = hour * 60 + m.captured(5).toInt();
    const QDate date = day->addDays(minutes / 1440);
    return QDateTime(date, QTime((minutes % 1440) / 60, minutes % 60), Qt::LocalTime);
}

bool isDeliveryDateInvalid(const std::optional<QDateTime>& date, const std::vector<PoDeliveryDateOptionModel>& options)
{
    if (!date || options.empty())
        return false;
    for (const auto& option : options) {
        const auto parsed = parseDeliveryDateOptionValue(option.value);
        // An option that cannot be parsed is skipped and neither allows nor forbids a day.
        if (!parsed)
            continue;
        // Only calendar days are compared, so the time of day plays no part. The first option on
        // that day settles the answer.
        if (parsed->date() == date->date())
            return option.disabled;
    }
    // No option names this day. This is also the result when not one option could be parsed.
    return true;
}

} // namespace ferrolyn
