// Placed orders of the demo buyer that the tenant's sellers are offered:
// pending ones that turn claimable a few minutes apart, claimable ones, one
// paid by the marketplace's own payment, one picked up ("Will Call"),
// destinations inside and outside the complete seller's fulfilment states;
// optionally a stress set. Also the two seller profiles.

#include "seed/order_seed.h"
#include "seed/seed_data.h"

#include <QDateTime>

#include <array>
#include <cmath>

namespace ferrolyn::devbackend {

namespace seller_seed_detail {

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
    const char* category;    // the catalogue's "Product_Category"
    const char* designation; // its "Key2"
    const char* description; // when the catalogue has no such product
};

constexpr Shape kShapes[] = {
    {"Angle", "Angle", "L3X3X1/4", "L3X3X1/4 A36 20'"},
    {"Plate", "Plate", "PL1/2", "PL1/2X48X96 A36"},
    {"Beam", "Wide Flange Beam", "W8X18", "W8X18 A992 40'"},
    {"Tube", "HSS Square", "HSS4X4X1/4", "HSS4X4X1/4 A500 24'"},
    {"Channel", "Channel", "C6X8.2", "C6X8.2 A36 20'"},
    {"Flat Bar", "Flat Bar", "FB1/4X2", "FB1/4X2 A36 20'"},
};

// The catalogue product a shape's lines name: one of its designation, else
// the first of its category; none in an empty catalogue.
const Json* productFor(const Json& catalogue, const Shape& shape)
{
    const Json* ofCategory = nullptr;
    for (const Json& row : catalogue) {
        if (row.value("Key2", std::string()) == shape.designation)
            return &row;
        if (!ofCategory && row.value("Product_Category", std::string()) == shape.category)
            ofCategory = &row;
    }
    return ofCategory;
}

} // namespace seller_seed_detail

std::vector<OrderRow> sellerOfferSeed(const OrderSeedParties& parties, const QDateTime& now, qint64 firstId,
                                      int availMinutes, int stressCount, const Json& catalogue)
{
    namespace d = seller_seed_detail;
    std::array<const Json*, std::size(d::kShapes)> products{};
    for (std::size_t k = 0; k < products.size(); ++k)
        products[k] = catalogue.is_array() ? d::productFor(catalogue, d::kShapes[k]) : nullptr;
    std::vector<OrderRow> out;
    const int total = stressCount > 0 ? stressCount : 14;
    out.reserve(std::size_t(total));
    const qint64 nowSecs = now.toSecsSinceEpoch();
    const qint64 wait = qint64(availMinutes) * 60;
    for (int i = 0; i < total; ++i) {
        const d::Destination& dest = d::kDestinations[i % std::size(d::kDestinations)];
        // Pending offers turn claimable 40 s apart, starting a minute after the seed.
        const bool pending = i % 2 == 0;
        OrderRow o;
        o.id = firstId + i;
        o.buyerPoNumber = QStringLiteral("PO-9%1").arg(o.id, 5, 10, QLatin1Char('0'));
        o.tenant = parties.tenant;
        o.buyerId = parties.buyerId;
        o.createdAt = pending ? nowSecs - wait + 60 + 40 * (i / 2) : nowSecs - 3600 - 600 * i;
        o.availableAt = o.createdAt + wait;
        o.status = pending ? kOrderPending : kOrderReady;
        const QString delivery = now.date().addDays(7 + i % 9).toString(Qt::ISODate);
        Json& h = o.header;
        h["buyer_internal_po"] = toStd(QStringLiteral("JOB-%1").arg(4100 + i));
        h["delivery_date"] = toStd(delivery);
        h["freight_term"] = i == 5 ? "Will Call" : "Delivered";
        h["payment_method"] = i == 3 ? "mardex_pay" : "ach_credit";
        h["shipping_details"] = Json{{"line1", dest.line1},         {"line2", nullptr},
                                     {"city", dest.city},           {"state_code", dest.state},
                                     {"state_id", stateIdForCode(dest.state)}, {"zip", dest.zip},
                                     {"delivery_address_id", nullptr}};
        if (stressCount <= 0 && (i == 6 || i == 9))
            h[kSeedHiddenForFirstSeller] = true;
        const int lines = 1 + i % 4;
        for (int l = 0; l < lines; ++l) {
            const std::size_t k = std::size_t(i + l * 2) % std::size(d::kShapes);
            const d::Shape& shape = d::kShapes[k];
            const Json* product = products[k];
            // Whole pieces: feet of a product sold by length, else a count.
            const int pieces = 1 + (i + l) % 4;
            const double lengthFt = product ? product->value("Length_Ft", 0.0) : 0.0;
            o.lines.push_back(Json{{"id", toStd(QStringLiteral("offer-%1-%2").arg(o.id).arg(l + 1))},
                                   {"po_line", l + 1},
                                   {"product_id", product ? product->value("Product_ID", Json(0)) : Json(0)},
                                   {"description", product ? product->value("UI_Description", Json(shape.description))
                                                           : Json(shape.description)},
                                   {"shape", shape.shape},
                                   {"qty", lengthFt > 0 ? qint64(std::llround(pieces * lengthFt)) : qint64(pieces)},
                                   {"qty_unit", lengthFt > 0 || !product ? "FT" : "EA"},
                                   {"price_unit", "LB"},
                                   {"domestic_material_only", l == 0 && i % 5 == 0},
                                   {"product_tag", ""},
                                   {"line_status", ""},
                                   {"is_active", 1},
                                   {"delivery_date", toStd(delivery)}});
        }
        out.push_back(std::move(o));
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
                       {"state_code", "TX"}, {"state_id", stateIdForCode("TX")}, {"zip", "77029"}};
    }
    company["name"] = complete ? "Gulf Coast Metals" : "Demo Steel Supply";
    company["address"] = address;
    company["send_invoices_to"] = complete ? "ar@gulfcoast.example" : "";
    company["shipping_docs_to"] = complete ? "docs@gulfcoast.example" : "";
    Json shipments = Json::object();
    if (complete) {
        shipments["order_fulfillment_states"] = Json::array({stateIdForCode("TX"), stateIdForCode("OK")});
        shipments["order_claim_preferences"] = 1;
    }
    return Json{{"company", company}, {"shipments", shipments}, {"phone", complete ? "7135550188" : ""}};
}

} // namespace ferrolyn::devbackend
