/*
 * Builds the JSON request for the order-review PDF from a draft, its lines and the context of the
 * session. buildPdfExportPayload first reduces the lines to the printable ones, then assembles the
 * details, items, receiving hours and appointment data and moves them into one object.
 * exportLineFromLive and shipToLocationsOf prepare its input by converting live lines and buyer
 * settings into the plain types it reads. No state is kept between calls.
 */
#include "features/purchase_order/services/po_pdf_export_payload.h"

#include "features/buyer_settings/buyer_settings_models.h"
#include "core/utils/number_text.h"
#include "features/purchase_order/utils/create_po_format.h"
#include "features/purchase_order/utils/pricing_engine.h"

#include <QHash>

#include <cmath>

namespace ferrolyn {

namespace {

// Decides which lines reach both the item list and the total weight. The status comparison is
// exact and case-sensitive, so any status other than these two spellings passes.
bool isPrinted(const PoDraftLineModel& line)
{
    return !line.description.isEmpty() && line.qty > 0 && line.lineStatus != QLatin1String("SKIPPED") &&
           line.lineStatus != QLatin1String("DELETED");
}

// Opening and closing hours have separate tables with different ranges, so the same text can give
// different results: "16" is "4 pm" as a closing hour and "N/A" as an opening hour. Text that is
// not a whole number, such as "7:30" or an empty one, is also "N/A".
QString hourLabel(const QString& text, bool from)
{
    static const QHash<int, QString> fromLabels{
        {3, "3 am"},  {4, "4 am"},   {5, "5 am"},   {6, "6 am"},   {7, "7 am"},
        {8, "8 am"},  {9, "9 am"},   {10, "10 am"}, {11, "11 am"}, {12, "12 pm"},
        {13, "1 pm"},
    };
    static const QHash<int, QString> toLabels{
        {10, "10 am"}, {11, "11 am"}, {12, "12 pm"}, {13, "1 pm"}, {14, "2 pm"},
        {15, "3 pm"},  {16, "4 pm"},  {17, "5 pm"},  {18, "6 pm"},
    };
    bool ok = false;
    const int hour = text.trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("N/A");
    return (from ? fromLabels : toLabels).value(hour, QStringLiteral("N/A"));
}

// Returns a pointer into the caller's vector, valid only while that vector is unchanged, or null
// when it is empty. With several defaults the first wins.
const PoShipToLocation* defaultOrFirst(const std::vector<PoShipToLocation>& locations)
{
    for (const auto& l : locations)
        if (l.isDefault)
            return &l;
    return locations.empty() ? nullptr : &locations.front();
}

// A single location is used whatever id the draft carries. With more than one, the id decides, and
// a missing or unknown id falls back to the default location, then to the first. The result is
// null only for an empty list.
const PoShipToLocation* chosenLocation(const std::vector<PoShipToLocation>& locations,
                                       const std::optional<QString>& deliveryAddressId)
{
    if (locations.size() == 1)
        return &locations.front();
    if (!deliveryAddressId)
        return defaultOrFirst(locations);
    for (const auto& l : locations)
        if (l.id == *deliveryAddressId)
            return &l;
    return defaultOrFirst(locations);
}

// Keeps absent and empty apart: no value becomes JSON null, while an empty text stays an empty
// string.
Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

} // namespace

QString pdfFreightTermText(const std::optional<QString>& freightTerm)
{
    if (!freightTerm || freightTerm->isEmpty() || *freightTerm == QLatin1String("Delivered"))
        return QStringLiteral("FOB Destination (Delivered)");
    return *freightTerm;
}

// "A<br>B\nC" gives A, B and C. Empty parts are kept, so the list has at least one element, and
// buildPdfExportPayload relies on that when it calls parts.front().
QStringList splitPdfDescription(const QString& description)
{
    QString text = description;
    text.replace(QLatin1String("<br>"), QLatin1String("\n"));
    return text.split(QLatin1Char('\n'));
}

// Each weight is rounded before it is added, so the total agrees with the two-decimal figures:
// 1.234 twice gives 1.23 + 1.23 = 2.46, not 2.47. The second rounding removes the binary residue
// of the additions, which would otherwise defeat the whole-number test below.
QString pdfTotalOrderWeight(const std::vector<PoDraftLineModel>& printedLines)
{
    double sum = 0;
    for (const auto& line : printedLines)
        sum += roundHalfUp(line.lineWeight, 2);
    sum = roundHalfUp(sum, 2);
    return sum == std::trunc(sum) ? formatGrouped(sum, 0) : formatGrouped(sum, 2);
}

// Missing numbers become 0 and missing texts empty. A live line without a quantity therefore gets
// qty 0, which isPrinted drops from the PDF, while the spreadsheet still lists it.
PoDraftLineModel exportLineFromLive(const CreatePoLine& line)
{
    PoDraftLineModel d;
    d.description = line.description.value_or(QString());
    d.productTag = line.productTag.value_or(QString());
    d.domesticMaterialOnly = line.domesticOnly;
    d.qty = line.quantity.value_or(0);
    d.qtyUnit = line.quantityUnit;
    d.priceUnit = line.pricingUnit;
    d.lineTotal = line.extendedPrice.value_or(0);
    d.unitPrice = line.unitPrice.value_or(0);
    // Both the outer value and the pointer inside it are tested, since the call dereferences
    // twice. Without a product the weight is 0.
    d.lineWeight = line.product && *line.product
                       ? calculateLineWeight(**line.product, line.quantity.value_or(0), line.quantityUnit)
                       : 0.0;
    d.lineWeightUnit = QStringLiteral("Lb");
    d.lineNumber = line.lineNumber;
    d.poLine = QString::number(line.lineNumber);
    // A line without a status counts as "active", which isPrinted lets through.
    d.lineStatus = line.lineStatus.value_or(QStringLiteral("active"));
    return d;
}

// The settings' order is kept because defaultOrFirst falls back to the first entry when none is
// marked as default.
std::vector<PoShipToLocation> shipToLocationsOf(const BuyerSettingsModel& settings)
{
    std::vector<PoShipToLocation> out;
    out.reserve(std::size_t(settings.shipments.items.size()));
    for (const ShipmentFormModel& shipment : settings.shipments.items) {
        PoShipToLocation location;
        location.id = shipment.id.value_or(QString());
        location.isApptRequired = shipment.deliveryApptRequired;
        location.firstName = shipment.deliveryContact.firstName;
        location.lastName = shipment.deliveryContact.lastName;
        location.phone = shipment.deliveryContact.phone;
        location.email = shipment.deliveryContact.email;
        location.isDefault = shipment.isDefault;
        for (const ReceivingHoursRow& row : shipment.receivingHours)
            location.receivingHours.push_back({row.displayName, row.isAvailable, row.from, row.to});
        out.push_back(std::move(location));
    }
    return out;
}

Json buildPdfExportPayload(const PdfExportContext& context, const PoDraftModel& draft,
                           const std::vector<PoDraftLineModel>& lines)
{
    std::vector<PoDraftLineModel> printed;
    for (const auto& line : lines)
        if (isPrinted(line))
            printed.push_back(line);

    const QString company = context.user ? context.user->companyName : QString();
    const auto& ship = draft.shippingDetails;
    // The separators are written even when a part is empty, so the text has the same three line
    // breaks with or without a second address line or a company.
    const QString shipTo = company + QStringLiteral(",\n ") + ship.line1 + QStringLiteral(",\n ") +
                           ship.line2.value_or(QString()) + QStringLiteral(",\n ") + ship.city +
                           QStringLiteral(", ") + ship.stateCode.value_or(QString()) + QStringLiteral(" ") + ship.zip;

    QString contact = (context.user ? context.user->displayName : QString()) + QStringLiteral("\n") +
                      (context.user ? context.user->emailId : QString());
    const Json& settings = context.buyerSettingsData;
    // The raw settings may be null or of another shape. The type and the key are checked first
    // because the const subscript requires the key to exist.
    if (settings.is_object() && settings.contains("user") && settings["user"].is_object()) {
        const QString phone = jsonString(settings["user"], "phone");
        if (!phone.isEmpty())
            contact += QStringLiteral("\n") + phone;
    }

    Json details = Json::object();
    details["companyName"] = company;
    details["poNo"] = draft.buyerInternalPo;
    details["version"] = "SAVED DRAFT";
    details["draftDate"] = shortDraftDate(draft.createdDate.date());
    // An empty date is sent as null too, so the receiver sees one form for "no date".
    details["deliveryDueDate"] =
        draft.deliveryDate && !draft.deliveryDate->isEmpty() ? Json(*draft.deliveryDate) : Json(nullptr);
    details["freightTerm"] = pdfFreightTermText(draft.freightTerm);
    details["shipTo"] = shipTo;
    details["contact_info"] = contact;
    // The weight covers the printed lines only, while the money fields come from the draft itself
    // and are not recomputed from those lines.
    details["totalOrderWeight"] = pdfTotalOrderWeight(printed);
    details["materialTotal"] = draft.buyerPoPrice;
    details["salesTax"] = draft.salesTax;
    details["totalPurchase"] = poDraftTotal(draft);
    details["depositAmount"] = draft.depositAmount;
    details["selectedOptionPayment"] = optionalText(draft.paymentMethod);

    Json items = Json::array();
    for (const auto& line : printed) {
        // The first part is the item's main description and the others are rejoined with line
        // breaks: "Bolt<br>M8<br>zinc" gives "Bolt" and "M8\nzinc". A single part leaves
        // otherDescription empty.
        const QStringList parts = splitPdfDescription(line.description);
        Json item = Json::object();
        item["po_line"] = line.poLine;
        item["product_tag"] = line.productTag;
        item["description"] = parts.front();
        item["otherDescription"] = parts.size() >= 2 ? parts.mid(1).join(QLatin1Char('\n')) : QString();
        item["qty"] = formatCreatePoMoney(line.qty);
        item["qty_unit"] = line.qtyUnit;
        item["price"] = formatCreatePoUnitPrice(line.unitPrice, context.fourDecimalUnits, line.priceUnit);
        item["price_unit"] = line.priceUnit;
        // The extended price is passed on as the line's plain number, whereas quantity, unit price
        // and weight go through formatters.
        item["extended"] = line.lineTotal;
        item["line_weight"] = formatCreatePoMoney(line.lineWeight);
        item["line_weight_unit"] = line.lineWeightUnit;
        item["domesticMaterialOnly"] = line.domesticMaterialOnly;
        item["lineStatus"] = line.lineStatus;
        items.push_back(std::move(item));
    }

    // The pointer refers into context.shipToLocations. When it is null, the hours stay an empty
    // array and the appointment says false.
    const PoShipToLocation* location = chosenLocation(context.shipToLocations, ship.deliveryAddressId);
    Json hours = Json::array();
    // The client id named here gets an empty hours array; its appointment data below is still
    // filled.
    if (context.clientId != QLatin1String("duvanel") && location) {
        for (const auto& day : location->receivingHours) {
            // An available day from "7" to "16" reads "7 am to 4 pm".
            const QString timing = day.isAvailable
                                       ? hourLabel(day.from, true) + QStringLiteral(" to ") + hourLabel(day.to, false)
                                       : QStringLiteral("Closed");
            hours.push_back(Json{{"day", toStd(day.displayName)}, {"timing", toStd(timing)}});
        }
    }
    Json appointment = Json::object();
    appointment["is_appt_required"] = location && location->isApptRequired;
    // The contact fields exist only when an appointment is required; otherwise the object holds
    // just the flag.
    if (location && location->isApptRequired) {
        appointment["first_name"] = location->firstName;
        appointment["last_name"] = location->lastName;
        appointment["email"] = location->email;
        appointment["phone"] = location->phone;
    }

    // The parts are moved in, so they must be complete by now and are not to be read afterwards.
    Json payload = Json::object();
    payload["file_type"] = "TemplateExportPdf";
    payload["details"] = std::move(details);
    payload["items"] = std::move(items);
    payload["receivingHours"] = std::move(hours);
    payload["delivery_appt_data"] = std::move(appointment);
    payload["file_name"] = "order_review";
    return payload;
}

} // namespace ferrolyn
