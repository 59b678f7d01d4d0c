// Placed orders of the demo buyer that the tenant's sellers are offered:
// pending ones that turn claimable a few minutes apart, claimable ones, one
// paid by the marketplace's own payment, one picked up ("Will Call"),
// destinations inside and outside the complete seller's fulfilment states;
// optionally a stress set. Also the two seller profiles.

#include "seed/order_seed.h"
#include "seed/seed_data.h"

#include <QDateTime>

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
};

constexpr Shape kShapes[] = {
    {"Angle", "L3X3X1/4 A36 20'"}, {"Plate", "PL1/2X48X96 A36"},    {"Beam", "W8X18 A992 40'"},
    {"Tube", "HSS4X4X1/4 A500 24'"}, {"Channel", "C6X8.2 A36 20'"}, {"Flat Bar", "FB1/4X2 A36 20'"},
};

} // namespace seller_seed_detail

std::vector<OrderRow> sellerOfferSeed(const OrderSeedParties& parties, const QDateTime& now, qint64 firstId,
                                      int availMinutes, int stressCount)
{
    namespace d = seller_seed_detail;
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
                                     {"state_id", d::stateIdOf(dest.state)}, {"zip", dest.zip},
                                     {"delivery_address_id", nullptr}};
        if (stressCount <= 0 && (i == 6 || i == 9))
            h[kSeedHiddenForFirstSeller] = true;
        const int lines = 1 + i % 4;
        for (int l = 0; l < lines; ++l) {
            const d::Shape& shape = d::kShapes[(i + l * 2) % std::size(d::kShapes)];
            o.lines.push_back(Json{{"id", toStd(QStringLiteral("offer-%1-%2").arg(o.id).arg(l + 1))},
                                   {"po_line", l + 1},
                                   {"product_id", 100 + (i + l) % 40},
                                   {"description", shape.description},
                                   {"shape", shape.shape},
                                   {"qty", 20 * (l + 1) + i % 7 * 10},
                                   {"qty_unit", "FT"},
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
