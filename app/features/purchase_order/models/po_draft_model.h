#pragma once

// Quote and purchase-order drafts as the backend lists them, and their lines.

#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/models/po_enums.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace ferrolyn {

struct PoShippingDetails {
    QString line1;
    std::optional<QString> line2;
    QString city;
    QString zip;
    std::optional<qint64> stateId;
    std::optional<QString> stateCode;
    std::optional<QString> deliveryAddressId;

    // An absent or null object gives the empty details.
    static PoShippingDetails fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const PoShippingDetails&) const = default;
};

struct PoDraftModel {
    QString id;
    QString buyerInternalPo;
    std::optional<QString> paymentMethod;
    double depositAmount = 0;
    PoDraftOrderType orderType = PoDraftOrderType::Quote;
    PoShippingDetails shippingDetails;
    std::optional<QString> freightTerm;
    double totalWeight = 0;
    double buyerPoPrice = 0;
    double subscription = 0;
    double salesTax = 0;
    double processingFees = 0;
    QString source;
    std::optional<QString> bomId;
    bool pricingExpired = false;
    std::optional<QString> deliveryDate;
    bool isConverted = false;
    bool isConvertedDraftPo = false;
    QDateTime createdDate;
    QDateTime lastPriceUpdateDate;
    QDateTime timeStamp;
    std::optional<double> totalPurchase;
    std::optional<QString> userResaleCertUuid;

    // Throws PoRowTypeError when "id" is not a text or a key holds the wrong type.
    static PoDraftModel fromJson(const Json& row);
    Json toJson() const;
    PoDraftModel withId(const QString& newId) const;
    bool operator==(const PoDraftModel&) const = default;
};

struct PoDraftLineModel {
    QString description;
    QString otherDescription;
    QString productTag;
    bool domesticMaterialOnly = false;
    std::optional<QString> shape;
    double qty = 0;
    QString qtyUnit = QStringLiteral("pc");
    QString priceUnit = QStringLiteral("pc");
    double lineTotal = 0;
    double unitPrice = 0;
    double lineWeight = 0;
    QString lineWeightUnit = QStringLiteral("Lb");
    int lineNumber = 0;
    QString poLine = QStringLiteral("0");
    QString lineStatus = QStringLiteral("active");
    std::optional<qint64> productId;
    std::optional<double> buyerPricePerUnit;
    std::optional<QString> lineHistory;
    std::optional<QString> id;

    static PoDraftLineModel fromJson(const Json& row);
    bool operator==(const PoDraftLineModel&) const = default;
};

BuyerDraftLinesSource getBuyerDraftLinesSourceFromDraft(const PoDraftModel& draft);

// Lines copied from a placed order renumbered 1..n, without server ids and statuses.
std::vector<CreatePoLine> duplicatedOrderDraftLines(const std::vector<CreatePoLine>& lines);

// The draft's total: `totalPurchase` when present, else the sum of its amounts.
double poDraftTotal(const PoDraftModel& draft);

} // namespace ferrolyn
