#pragma once

// The request body of the order-review PDF that the backend renders, and the
// conversion of live lines into draft lines for both exports.

#include "features/purchase_order/models/po_draft_model.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct BuyerSettingsModel;

struct PdfExportUser {
    QString companyName;
    QString emailId;
    // First and last name joined and trimmed, or the e-mail address when that is empty.
    QString displayName;
};

struct PoReceivingDay {
    QString displayName;
    bool isAvailable = false;
    QString from; // hour texts such as "7" or "16"
    QString to;
};

// One of the buyer's ship-to locations as the buyer settings hold it.
struct PoShipToLocation {
    QString id;
    bool isApptRequired = false;
    QString firstName;
    QString lastName;
    QString phone;
    QString email;
    bool isDefault = false;
    std::vector<PoReceivingDay> receivingHours;
};

// What the payload reads of the session, the reference data, the buyer settings and the tenant.
struct PdfExportContext {
    std::optional<PdfExportUser> user;
    QSet<QString> fourDecimalUnits;
    // The raw loaded buyer settings; the phone is read from "user"."phone".
    Json buyerSettingsData;
    std::vector<PoShipToLocation> shipToLocations;
    QString clientId;
};

// The ship-to locations of the buyer settings, in their order.
std::vector<PoShipToLocation> shipToLocationsOf(const BuyerSettingsModel& settings);

Json buildPdfExportPayload(const PdfExportContext& context, const PoDraftModel& draft,
                           const std::vector<PoDraftLineModel>& lines);

// The freight term as the PDF prints it: the delivered term (also the default
// when the draft has none) as "FOB Destination (Delivered)", any other term as it is.
QString pdfFreightTermText(const std::optional<QString>& freightTerm);

// "<br>" and line breaks split the description; an empty one gives one empty part.
QStringList splitPdfDescription(const QString& description);
// Sum of the printed lines' weights on two-decimal steps: "12,346" or "12,345.50".
QString pdfTotalOrderWeight(const std::vector<PoDraftLineModel>& printedLines);
// A live line as a draft line for the exports.
PoDraftLineModel exportLineFromLive(const CreatePoLine& line);

} // namespace ferrolyn
