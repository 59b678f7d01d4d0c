// Offered orders for the demo sellers: pending ones that turn claimable a few
// minutes apart, claimable ones, one paid by the marketplace's own payment,
// one picked up ("Will Call"), destinations inside and outside the complete
// seller's fulfilment states; optionally a stress set.

#include "seed/seed_data.h"

#include <QDateTime>
#include <QTimeZone>

namespace ferrolyn::devbackend {

namespace seller_seed_detail {

qint64 stateIdOf(const char* code)
{
    for (const Json& state : referenceData().value("states", Json::array())) {
        if (state.value("code", std::string()) == code)
            return state.value("id", qint64(0));
    }
    return 0;
}

struct Destination {
    const char* city;
    const char* state;
    const char* zip;
    const char* line1;
};

constexpr Destination kDestinations[] = {
    {"Houston", "TX", "77002", "1200 Main St"},     {"Dallas", "TX", "75201", "400 Elm St"},
    {"Oklahoma City", "OK", "73102", "12 Reno Ave"}, {"Chicago", "IL", "60601", "233 Wacker Dr"},
    {"Denver", "CO", "80202", "1701 Wynkoop St"},    {"Austin", "TX", "78701", "600 Congress Ave"},
    {"Tulsa", "OK", "74103", "5 W 3rd St"},          {"Atlanta", "GA", "30303", "55 Park Pl"},
};

struct Shape {
    const char* shape;
    const char* description;
    double weightPerFt;
    double pricePerFt;
};

constexpr Shape kShapes[] = {
    {"Angle", "L3X3X1/4 A36 20'", 4.9, 6.10},     {"Plate", "PL1/2X48X96 A36", 20.4, 31.0},
    {"Beam", "W8X18 A992 40'", 18.0, 24.5},       {"Tube", "HSS4X4X1/4 A500 24'", 12.2, 17.9},
    {"Channel", "C6X8.2 A36 20'", 8.2, 10.4},     {"Flat Bar", "FB1/4X2 A36 20'", 1.7, 2.3},
};

QString isoUtc(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace seller_seed_detail

// One seeded offer with its claim state and, when pending, when it turns claimable.
struct SeededSellerOffer {
    Json order;
    QString claimedBy;
    qint64 readyAtMs = 0;
    bool hiddenForFirstSeller = false;
};

std::vector<SeededSellerOffer> sellerOfferSeed(const QDateTime& now, int availMinutes, int stressCount)
{
    namespace d = seller_seed_detail;
    std::vector<SeededSellerOffer> out;
    const int base = 8;
    const int total = stressCount > 0 ? stressCount : 14;
    for (int i = 0; i < total; ++i) {
        const d::Destination& dest = d::kDestinations[i % std::size(d::kDestinations)];
        // Pending offers turn claimable 40 s apart, starting a minute after the seed.
        const bool pending = i % 2 == 0;
        const QDateTime created = pending ? now.addSecs(-qint64(availMinutes) * 60 + 60 + 40 * (i / 2))
                                          : now.addSecs(-3600 - 600 * i);
        Json order = Json::object();
        const QString po = QStringLiteral("S%1-%2").arg(26000 + base + i).arg(i % 3 + 1);
        order["id"] = toStd(QStringLiteral("offer-%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        order["buyer_po_number"] = toStd(po);
        order["payment_method"] = i == 3 ? "mardex_pay" : "ach";
        order["state_id"] = d::stateIdOf(dest.state);
        order["zip"] = dest.zip;
        order["city"] = dest.city;
        order["line1"] = dest.line1;
        order["line2"] = Json();
        order["created_date"] = toStd(d::isoUtc(created));
        order["ach_po_approved_date"] = i == 3 ? Json() : Json(toStd(d::isoUtc(created)));
        order["delivery_date"] = toStd(d::isoUtc(now.addDays(7 + i % 9)));
        order["freight_term"] = i == 5 ? "Will Call" : "Prepaid";
        order["buyer_internal_po"] = toStd(QStringLiteral("JOB-%1").arg(4100 + i));
        order["buyer_company_name"] = "Demo Fabrication Co.";
        Json items = Json::array();
        double price = 0;
        double weight = 0;
        const int lines = 1 + i % 4;
        for (int l = 0; l < lines; ++l) {
            const d::Shape& shape = d::kShapes[(i + l * 2) % std::size(d::kShapes)];
            const double qty = 20.0 * (l + 1) + i % 7 * 10;
            Json line = Json::object();
            line["id"] = toStd(QStringLiteral("%1-l%2").arg(po).arg(l + 1));
            line["po_line"] = l + 1;
            line["description"] = shape.description;
            line["domestic_material_only"] = l == 0 && i % 5 == 0;
            line["qty"] = qty;
            line["qty_unit"] = "FT";
            line["price_unit"] = "FT";
            line["seller_price_per_unit"] = shape.pricePerFt;
            line["seller_line_total"] = qty * shape.pricePerFt;
            line["seller_sales_tax"] = 0;
            line["total_weight"] = qty * shape.weightPerFt;
            line["shape"] = shape.shape;
            line["product_id"] = 100 + (i + l) % 40;
            line["product_tag"] = Json();
            line["buyer_po_number"] = toStd(po);
            price += qty * shape.pricePerFt;
            weight += qty * shape.weightPerFt;
            items.push_back(std::move(line));
        }
        order["seller_po_price"] = price;
        order["seller_sales_tax"] = i % 4 == 1 ? price * 0.0825 : 0.0;
        order["total_weight"] = weight;
        order["items"] = std::move(items);
        SeededSellerOffer offer;
        offer.order = std::move(order);
        offer.claimedBy = pending ? QStringLiteral("PENDING") : QStringLiteral("READY_TO_CLAIM");
        offer.readyAtMs = pending ? created.addSecs(qint64(availMinutes) * 60).toMSecsSinceEpoch() : 0;
        offer.hiddenForFirstSeller = stressCount == 0 && (i == 6 || i == 9);
        out.push_back(std::move(offer));
    }
    return out;
}

// The seller profiles: the first lacks a company address and phone (the
// claim gate asks for them), the second is complete and fulfils TX and OK.
Json sellerProfileSeed(bool complete)
{
    namespace d = seller_seed_detail;
    Json company = Json::object();
    Json address = Json::object();
    if (complete) {
        address = Json{{"line1", "900 Industrial Blvd"}, {"line2", nullptr}, {"city", "Houston"},
                       {"state_code", "TX"}, {"state_id", d::stateIdOf("TX")}, {"zip", "77029"}};
    }
    company["name"] = complete ? "Gulf Coast Metals" : "Demo Steel Supply";
    company["address"] = address;
    company["send_invoices_to"] = complete ? "ar@gulfcoast.example" : "";
    company["shipping_docs_to"] = complete ? "docs@gulfcoast.example" : "";
    Json shipments = Json::object();
    if (complete) {
        shipments["order_fulfillment_states"] = Json::array({d::stateIdOf("TX"), d::stateIdOf("OK")});
        shipments["order_claim_preferences"] = 1;
    }
    return Json{{"company", company}, {"shipments", shipments}, {"phone", complete ? "7135550188" : ""}};
}

} // namespace ferrolyn::devbackend
