/*
 * Turns a fixed table of order kinds into finished order rows for the demo buyer. `seededOrders`
 * walks the table: its `make` lambda fills in what the kinds share, then the steps for claiming,
 * disputing, cancelling and closing change the row in that order, as a later step may overwrite an
 * earlier status. Disputes get their history from `trailOf`. One long order, the offers of
 * `sellerOfferSeed` and the load-test extras follow. A single running id links these parts, and
 * quantities, products and creation times are derived from it.
 */
#include "seed/order_seed.h"

#include "seed/seed_data.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace ferrolyn::devbackend {

namespace order_seed_detail {

// One row of the table below. The flags combine: a kind can be claimed and cancelled at once, and
// `status` is read only when `dispute` is not empty.
struct Kind {
    const char* name;      // shown in the job name
    int daysAgo;
    bool claimed;
    const char* dispute;   // "", "deliver_by", "deliver_to", "cancel_order", "line"
    const char* status;    // latest counter status
    bool cancelled;
    bool closed;
    bool willCall;
    const char* documents; // "buyer", "buyer,seller", "buyer,seller,invoice", ""
};

// The position in this table decides the order's id: the first row gets `firstId`, the next one
// `firstId` + 1. A row inserted in the middle therefore shifts the ids, PO numbers, products and
// quantities of the orders after it.
const Kind kKinds[] = {
    {"Unclaimed today", 0, false, "", "", false, false, false, "buyer"},
    {"Unclaimed yesterday", 1, false, "", "", false, false, false, ""},
    {"Claimed this week", 3, true, "", "", false, false, false, "buyer,seller"},
    {"Will Call pickup", 2, true, "", "", false, false, true, "buyer,seller"},
    {"Date change pending", 4, true, "deliver_by", "PENDING", false, false, false, "buyer,seller"},
    {"Date change countered", 5, true, "deliver_by", "COUNTERED", false, false, false, "buyer,seller"},
    {"Date change rejected", 6, true, "deliver_by", "REJECTED", false, false, false, "buyer,seller"},
    {"Date change resolved", 8, true, "deliver_by", "RESOLVED", false, false, false, "buyer,seller"},
    {"Address change pending", 9, true, "deliver_to", "PENDING", false, false, false, "buyer,seller"},
    {"Address change countered", 10, true, "deliver_to", "COUNTERED", false, false, false, "buyer"},
    {"Address change rejected", 11, true, "deliver_to", "REJECTED", false, false, false, "buyer,seller"},
    {"Address change resolved", 12, true, "deliver_to", "RESOLVED", false, false, false, "buyer,seller"},
    {"Cancel request pending", 13, true, "cancel_order", "PENDING", false, false, false, "buyer,seller"},
    {"Cancel fee countered", 14, true, "cancel_order", "COUNTERED", false, false, false, "buyer,seller"},
    {"Cancel request rejected", 15, true, "cancel_order", "REJECTED", false, false, false, "buyer,seller"},
    {"Cancelled with a fee", 16, true, "cancel_order", "RESOLVED", true, false, false, "buyer,seller"},
    {"Line change pending", 17, true, "line", "PENDING", false, false, false, "buyer,seller"},
    {"Line change countered", 18, true, "line", "COUNTERED", false, false, false, "buyer,seller"},
    {"Line change rejected", 19, true, "line", "REJECTED", false, false, false, "buyer,seller"},
    {"Line change resolved", 20, true, "line", "RESOLVED", false, false, false, "buyer,seller"},
    {"Cancelled before claim", 24, false, "", "", true, false, false, "buyer"},
    {"Closed and invoiced", 45, true, "", "", false, true, false, "buyer,seller,invoice"},
    {"Closed last year", 400, true, "", "", false, true, false, "buyer,seller,invoice"},
};

Json address(const char* line1, const char* city, const char* state, const char* zip)
{
    // The state id is looked up from the code, so "IN" gives 15; a code missing from the reference
    // data would give 0.
    return Json{{"line1", line1}, {"line2", nullptr}, {"city", city}, {"state_code", state},
                {"state_id", stateIdForCode(state)}, {"zip", zip}, {"delivery_address_id", nullptr}};
}

Json counterOf(const QString& id, const char* author, const char* status)
{
    // Builds the part that the request and the answer have in common; `trailOf` then adds the
    // disputed values. Without an author the "created_by" key is left out.
    Json c = Json::object();
    if (author)
        c["created_by"] = author;
    // A null `status` has to become a JSON null here, because a JSON string cannot be built from a
    // null pointer.
    c["counter_status"] = status ? Json(status) : Json(nullptr);
    c["counter_id"] = toStd(id);
    return c;
}

// A trail: the original values, the buyer's request, and the answer for the wanted status.
Json trailOf(qint64 orderId, const Json& original, const Json& proposal, const Json& counter, const QString& status)
{
    Json trail = Json::array();
    // Counter ids are the order id and the place in the trail: order 50001 gets "50001-1",
    // "50001-2" and "50001-3".
    auto id = [orderId](int n) { return QStringLiteral("%1-%2").arg(orderId).arg(n); };
    // The first entry holds the original values and its counter id only; it has neither an author
    // nor a status.
    Json first = original;
    first["counter_id"] = toStd(id(1));
    trail.push_back(first);
    // A countered request keeps "COUNTERED"; the seller's counter then waits for the buyer.
    Json request = counterOf(id(2), "BUYER", status == QLatin1String("COUNTERED") ? "COUNTERED" : "PENDING");
    // The proposal's keys are merged into the entry itself, not nested. For a line change this
    // also carries its "event" key into the request.
    for (auto it = proposal.begin(); it != proposal.end(); ++it)
        request[it.key()] = it.value();
    // A pending request has no answer yet, so its trail stops at two entries; the other statuses
    // give three.
    if (status == QLatin1String("PENDING")) {
        trail.push_back(request);
        return trail;
    }
    trail.push_back(request);
    // The answer's status differs from the wanted one in the countered case: the request is then
    // "COUNTERED" and the answer "PENDING". A rejected or resolved trail leaves the request
    // "PENDING" and puts the outcome in the answer. A status other than the three tested ones ends
    // up as "RESOLVED".
    Json answer = counterOf(id(3), "SELLER", status == QLatin1String("COUNTERED") ? "PENDING"
                                             : status == QLatin1String("REJECTED") ? "REJECTED"
                                                                                   : "RESOLVED");
    // The answer repeats the values that hold after it: the seller's own for a counter, the
    // original ones after a rejection, the buyer's after a resolution. A date moved from the 5th
    // to the 12th and rejected thus shows the 5th again.
    const Json& values = status == QLatin1String("COUNTERED") ? counter
                       : status == QLatin1String("REJECTED")  ? original
                                                              : proposal;
    for (auto it = values.begin(); it != values.end(); ++it)
        answer[it.key()] = it.value();
    trail.push_back(answer);
    return trail;
}

} // namespace order_seed_detail

std::vector<OrderRow> seededOrders(const OrderSeedParties& parties, const QDateTime& now, qint64 firstId,
                                   const Json& products, int extra)
{
    using namespace order_seed_detail;
    // Rows are appended in id order, and `id` is raised once for each, so the ids have no gaps as
    // long as `sellerOfferSeed` also numbers its rows one by one.
    std::vector<OrderRow> orders;
    // Minutes before `now`, so that today's orders are already placed.
    const qint64 base = now.toSecsSinceEpoch() - 300;
    // Ids of the seeded catalogue (its rows start at 100001), so the lines find their products.
    const Json catalogue = Json::array({100001, 100002, 100111, 100777, 101040, 101201});
    // Descriptions of the six products used below, by product id. A product that `products` lacks
    // has no entry here, and its lines get a text such as "Product 100777".
    QHash<qint64, QString> descriptions;
    // Each row must be a JSON object, since `value` throws on other types. An empty list is fine.
    for (const Json& row : products) {
        const qint64 productId = row.value("Product_ID", qint64(0));
        if (std::any_of(catalogue.begin(), catalogue.end(), [&](const Json& id) { return id == productId; }))
            descriptions.insert(productId, fromStd(row.value("UI_Description", std::string())));
    }
    // Builds an unclaimed, ready order. What differs between two orders comes from the arguments
    // alone, with no random numbers, which keeps a seeding repeatable for the same `now`.
    auto make = [&](qint64 id, const QString& job, int daysAgo, int lineCount) {
        OrderRow o;
        o.id = id;
        // The id is padded with zeros to five digits: 42 gives "PO-900042". A longer id is written
        // in full.
        o.buyerPoNumber = QStringLiteral("PO-9%1").arg(id, 5, 10, QLatin1Char('0'));
        o.tenant = parties.tenant;
        o.buyerId = parties.buyerId;
        o.status = kOrderReady;
        // The id spreads orders of one day over seven different minutes. With `id % 7` equal to 2
        // and three days, the time is `base` - 259200 - 120. The latest possible creation is 5
        // minutes before `now`, so `availableAt`, 3 minutes later, has passed too.
        o.createdAt = base - qint64(daysAgo) * 86400 - (id % 7) * 60;
        o.availableAt = o.createdAt + 180;
        // Delivery is counted from `now`, not from the creation date, and falls 3 to 7 days ahead
        // even for old orders: 8 days ago gives 7 - 3, so 4 days from now.
        const QDate delivery = now.date().addDays(7 - daysAgo % 5);
        o.header["buyer_internal_po"] = toStd(job);
        o.header["counter_seq"] = 10; // seeded trails use counter ids 1 to 3
        o.header["delivery_date"] = toStd(delivery.toString(Qt::ISODate));
        o.header["freight_term"] = "Delivered";
        o.header["payment_method"] = id % 2 ? "ach_credit" : "mardex_pay";
        o.header["shipping_details"] = address("1200 Industrial Pkwy", "Indianapolis", "IN", "46204");
        for (int n = 1; n <= lineCount; ++n) {
            const qint64 product = catalogue[size_t((id + n) % catalogue.size())].get<qint64>();
            o.lines.push_back(Json{{"id", toStd(QStringLiteral("seed-%1-%2").arg(id).arg(n))},
                                   {"po_line", n},
                                   {"product_id", product},
                                   {"description", toStd(descriptions.value(product, QStringLiteral("Product %1").arg(product)))},
                                   {"qty", 10 * n + id % 5},
                                   // Counted in PC: any whole count meets the increment, so the seeded orders can be edited.
                                   {"qty_unit", "PC"},
                                   {"price_unit", "LB"},
                                   {"domestic_material_only", n == 2},
                                   {"product_tag", ""},
                                   {"line_status", ""},
                                   {"is_active", 1},
                                   {"delivery_date", toStd(delivery.toString(Qt::ISODate))}});
        }
        return o;
    };
    qint64 id = firstId;
    for (const Kind& kind : kKinds) {
        // Three lines, because the line dispute below works on the second one.
        OrderRow o = make(id, QString::fromLatin1(kind.name), kind.daysAgo, 3);
        // The seller fields and the claim time are set together with the status. The claimed kinds
        // are at least two days old, so a claim one hour after creation lies in the past.
        if (kind.claimed) {
            o.sellerCompanyId = parties.sellerCompanyId;
            o.sellerUserId = parties.sellerUserId;
            o.sellerPoNumber = QStringLiteral("SO-9%1").arg(id, 5, 10, QLatin1Char('0'));
            o.status = kOrderClaimed;
            o.claimedAt = o.createdAt + 3600;
        }
        if (kind.willCall)
            o.header["freight_term"] = "Will Call";
        const QString status = QString::fromLatin1(kind.status);
        const QString dispute = QString::fromLatin1(kind.dispute);
        // A copy taken before a resolved dispute overwrites the header, so that the trail can
        // start from the old date.
        const Json date = o.header["delivery_date"];
        if (dispute == QLatin1String("deliver_by")) {
            // Both dates lie beyond the original one, which is at most 7 days ahead: the buyer
            // asks for 12 days from now, the seller counters with 15.
            const QString later = now.date().addDays(12).toString(Qt::ISODate);
            const QString counter = now.date().addDays(15).toString(Qt::ISODate);
            o.dispute = Json{{"deliver_by", trailOf(id, Json{{"delivery_date", date}}, Json{{"delivery_date", toStd(later)}},
                                                    Json{{"delivery_date", toStd(counter)}}, status)}};
            // In a resolved trail the last entry is the seller's answer with the buyer's date, and
            // the header must show that same date.
            const Json& last = o.dispute["deliver_by"].back();
            if (status == QLatin1String("RESOLVED"))
                o.header["delivery_date"] = last["delivery_date"];
        } else if (dispute == QLatin1String("deliver_to")) {
            // The trail's addresses go without "delivery_address_id", while the header keeps that
            // key; this is why the resolved case builds the new address again instead of reusing
            // `moved`.
            Json original = o.header["shipping_details"];
            original.erase("delivery_address_id");
            Json moved = address("45 Foundry Ln", "Fort Wayne", "IN", "46802");
            moved.erase("delivery_address_id");
            // `moved` serves as proposal and as counter, so a countered address change shows the
            // same address in both entries.
            o.dispute = Json{{"deliver_to", trailOf(id, original, moved, moved, status)}};
            if (status == QLatin1String("RESOLVED"))
                o.header["shipping_details"] = address("45 Foundry Ln", "Fort Wayne", "IN", "46802");
            o.dispute["state_zip_dispute"] = false;
        } else if (dispute == QLatin1String("cancel_order")) {
            // The buyer's request names no fee; only a counter carries the 150. As a resolved
            // answer copies the proposal, its fee would be null, hence the assignment after it.
            o.dispute = Json{{"cancel_order", trailOf(id, Json{{"restocking_fee", nullptr}}, Json{{"restocking_fee", nullptr}},
                                                      Json{{"restocking_fee", 150}}, status)}};
            if (status == QLatin1String("RESOLVED")) {
                o.dispute["cancel_order"].back()["restocking_fee"] = 150;
                o.header["order_restocking_fee"] = 150;
            }
        } else if (dispute == QLatin1String("line")) {
            // Index 1 is the line with "po_line" 2, as lines are numbered from 1. The reference
            // stays good because no line is added after this point.
            Json& line = o.lines[1];
            Json original{{"po_line", 2}, {"qty", line["qty"]}, {"qty_unit", line["qty_unit"]},
                          {"price_unit", line["price_unit"]}, {"product_id", line["product_id"]},
                          {"description", line["description"]}};
            Json proposal = original;
            // With a second line of 21 pieces, the buyer asks for 36 and the seller counters with
            // 26. The counter starts from `original`, so it has no "event" key.
            proposal["qty"] = line["qty"].get<qint64>() + 15;
            proposal["event"] = "qty_change";
            Json counter = original;
            counter["qty"] = line["qty"].get<qint64>() + 5;
            // A line's trail is stored on the line itself; `o.dispute` stays as it was.
            line["line_dispute_counter"] = trailOf(id, original, proposal, counter, status);
            if (status == QLatin1String("RESOLVED"))
                line["qty"] = proposal["qty"];
        }
        // Comes after the claim step so that "CANCELLED" wins over the claimed status. The seller
        // fields stay, which tells an order cancelled with a fee from one cancelled before a
        // claim.
        if (kind.cancelled) {
            o.status = kOrderCancelled;
            o.cancelledAt = o.createdAt + 7200;
        }
        if (kind.closed) {
            o.status = kOrderClosed;
            o.closed = true;
        }
        o.header["seed_documents"] = kind.documents;
        orders.push_back(std::move(o));
        ++id;
    }
    // A large order: 120 lines.
    {
        OrderRow big = make(id++, QStringLiteral("Large project"), 27, 120);
        big.header["seed_documents"] = "buyer";
        orders.push_back(std::move(big));
    }
    {
        // The wait before an offer can be claimed comes from the reference data; a value that is
        // not a whole number falls back to 3.
        const Json minutes =
            referenceData().value("general_settings", Json::object()).value("seller_avail_in_minutes", Json(3));
        // Qt leaves the flag false when the variable is missing or is not a number, so a misspelt
        // value gives the normal set of offers.
        bool stressSet = false;
        const int stress = qEnvironmentVariableIntValue("FERROLYN_DEV_SELLER_OFFERS", &stressSet);
        // `id` is passed before the loop raises it, so the offers start at the next free id and
        // the extras continue behind the last offer.
        for (OrderRow& offer : sellerOfferSeed(parties, now, id, minutes.is_number_integer() ? minutes.get<int>() : 3,
                                               stressSet ? stress : 0, products)) {
            offer.header["seed_documents"] = stressSet && stress > 0 ? "" : "buyer";
            orders.push_back(std::move(offer));
            ++id;
        }
    }
    // Spreads the extras over 90 days and 1 to 6 lines, with every third one claimed. For example,
    // `i` = 7 gives "Load order 8", 7 days old, with two lines and no seller. An `extra` of 0 adds
    // none.
    for (int i = 0; i < extra; ++i) {
        OrderRow o = make(id, QStringLiteral("Load order %1").arg(i + 1), i % 90, 1 + i % 6);
        if (i % 3 == 0) {
            o.sellerCompanyId = parties.sellerCompanyId;
            o.sellerUserId = parties.sellerUserId;
            o.sellerPoNumber = QStringLiteral("SO-9%1").arg(id, 5, 10, QLatin1Char('0'));
            o.status = kOrderClaimed;
            o.claimedAt = o.createdAt + 3600;
        }
        o.header["seed_documents"] = "";
        orders.push_back(std::move(o));
        ++id;
    }
    return orders;
}

} // namespace ferrolyn::devbackend
