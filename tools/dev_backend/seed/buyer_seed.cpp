// The demo buyer's ordering data: ship-to locations, company and net terms,
// the seller pickup address, and drafts dated relative to the seeding day.

#include "seed/seed_data.h"

#include "seed/buyer_settings_seed.h"

#include <QUuid>

#include <array>
#include <cmath>

namespace ferrolyn::devbackend {

namespace buyer_seed_detail {

// Ids are name-based UUIDs, so every seed gives the same ones.
const QUuid kIdSpace(QStringLiteral("5c1f6b2e-8d4a-4e0b-9f3c-2a7d6e1b0c94"));

// The result depends on the name text alone: a changed name means a new id, and a repeated name
// the same id. Draft, line and BOM names start with a prefix of their own to keep the kinds of
// record apart.
QString fixedId(const QString& name)
{
    return QUuid::createUuidV5(kIdSpace, name).toString(QUuid::WithoutBraces);
}

// Gate for the public functions that take an account: any other kind gets an empty array or empty
// settings sections instead of data.
bool isSeededBuyer(const DemoAccount& account)
{
    return account.kind == u"buyer";
}

double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The text names no time zone, so the conversion to UTC has to happen before formatting; a reader
// must take it as UTC.
QString utcText(const QDateTime& at)
{
    return at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The result is in the machine's local time zone, so the draft groups follow local days until
// utcText converts them for storage.
QDateTime localAt(const QDate& date, int hour, int minute)
{
    return QDateTime(date, QTime(hour, minute));
}

// "M/D/YY" without zero padding, as the delivery-date options give it.
QString deliveryText(const QDate& date)
{
    // Only the year is padded, to two digits: 5 December 2026 becomes 12/5/26, and 2005 would end
    // in 05.
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

// The first weekday at least two days after `from`: a date the delivery options offer.
QDate offeredDeliveryDate(const QDate& from)
{
    QDate date = from.addDays(2);
    // Qt counts Monday as 1 and Sunday as 7, so 6 and above is the weekend. From a Thursday, two
    // days on is Saturday, which moves to Monday.
    while (date.dayOfWeek() >= 6)
        date = date.addDays(1);
    return date;
}

// One ship-to hours row as the app writes it: the weekday and its short label ("Mon").
Json hoursRow(const char* day, const char* from, const char* to, bool available)
{
    return Json{{"day", day},
                {"display_name", std::string(day).substr(0, 3)},
                {"from", from},
                {"to", to},
                {"is_user_available", available ? 1 : 0}};
}

// The name goes into the draft's key and so into its id; renaming a bucket gives its drafts new
// ids.
struct Bucket {
    const char* name;
    QDateTime at;
};

// One date in each group the draft list shows that exists on the day of `now`.
std::vector<Bucket> bucketDates(const QDateTime& now)
{
    // Example for Wednesday 16 December 2026: the week starts on the 14th, last week on the 7th,
    // the month on the 1st, and the previous month on 1 November.
    const QDate today = now.date();
    const QDate weekStart = today.addDays(1 - today.dayOfWeek());
    const QDate lastWeekStart = weekStart.addDays(-7);
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate previousMonthStart = monthStart.addMonths(-1);

    std::vector<Bucket> out;
    // Shortly after midnight, twenty minutes ago would be yesterday, so the time is held at 00:01
    // or later.
    out.push_back({"Today", std::max(now.addSecs(-20 * 60), localAt(today, 0, 1))});
    out.push_back({"Yesterday", localAt(today.addDays(-1), 15, 10)});
    // Monday must lie before yesterday to make a group of its own, which holds from Wednesday on.
    // On a Tuesday, Monday is already the Yesterday entry.
    if (weekStart < today.addDays(-1))
        out.push_back({"This Week", localAt(weekStart, 11, 0)});
    out.push_back({"Last Week", localAt(lastWeekStart.addDays(2), 10, 30)});
    // Added only when the 1st falls before last week began; otherwise that day would belong to one
    // of the week groups or to a nearer day.
    if (monthStart < lastWeekStart)
        out.push_back({"This Month", localAt(monthStart, 9, 0)});
    out.push_back({"Last Month", localAt(previousMonthStart.addDays(9), 14, 0)});
    // In January and February, 10 January would still count as this month or last month, so the
    // entry starts in March.
    if (today.month() >= 3)
        out.push_back({"This Year", localAt(QDate(today.year(), 1, 10), 9, 30)});
    out.push_back({"Older", localAt(QDate(today.year() - 1, 6, 15), 10, 0)});
    return out;
}

// One cart line to be made: which catalogue row, and how many pieces of it.
struct LinePick {
    int index; // into the catalogue
    int pieces;
};

// The index wraps round, so the fixed picks work with a catalogue of any size: index 411 in 100
// rows gives row 11. Returns null for an empty or non-array catalogue. The pointer refers into the
// catalogue and is valid only while that stays unchanged.
const Json* catalogueRow(const Json& catalogue, int index)
{
    if (!catalogue.is_array() || catalogue.empty())
        return nullptr;
    return &catalogue[std::size_t(index) % catalogue.size()];
}

// A missing, null or non-numeric value counts as 0, so a row without a weight adds nothing to the
// order instead of stopping the seed.
double numberAt(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Cart items priced as the pricing calls price them at the draft's weight, with the buyer's spread.
struct PricedDraft {
    Json items = Json::array();
    // Sum over the lines, unrounded; draftRow rounds it for the stored row.
    double weight = 0;
    // Sum of the rounded line totals, before sales tax.
    double total = 0;
};

PricedDraft pricedItems(const DemoAccount& account, const Json& catalogue, const ProductWeights& weights,
                        const std::vector<LinePick>& picks, double priceFactor)
{
    // Two passes are needed: the unit price depends on the weight of the whole order, so all picks
    // are weighed before the first line is priced.
    PricedDraft out;
    for (const LinePick& pick : picks)
        if (const Json* row = catalogueRow(catalogue, pick.index))
            out.weight += numberAt(*row, "Weight_Per_Piece") * pick.pieces;
    const qint64 orderSize = qint64(std::llround(out.weight));
    const bool spread = account.user.value("is_buyer_spread", false);
    const double rate = account.user.value("buyer_spread_rate", 1.0);
    int lineId = 0;
    for (const LinePick& pick : picks) {
        const Json* row = catalogueRow(catalogue, pick.index);
        if (!row)
            continue;
        const qint64 productId = row->value("Product_ID", qint64(0));
        const bool safe = row->value("is_safe_product_code", false);
        // The buyer's spread applies only when it is switched on and the product is not marked as
        // a safe code. The draft's own priceFactor applies to each line either way.
        const double factor = (spread && !safe ? rate : 1.0) * priceFactor;
        const Json unit = unitPricesFor(productId, orderSize, weights);
        const double cwt = round2(unit.value("cwt", 0.0) * factor);
        const double lineWeight = numberAt(*row, "Weight_Per_Piece") * pick.pieces;
        Json prices = Json::object();
        // The factor is applied to each unit. The pound price keeps four decimals because it is
        // small and cents would lose too much; the other units are rounded to cents.
        for (auto it = unit.begin(); it != unit.end(); ++it) {
            const double value = it->get<double>() * factor;
            prices[it.key()] = it.key() == "lb" ? std::round(value * 10000.0) / 10000.0 : round2(value);
        }
        // Pieces at the piece price, as the client extends a line it reprices.
        const double lineTotal = prices.contains("pc") ? round2(pick.pieces * prices["pc"].get<double>())
                                                       : round2(cwt * lineWeight / 100.0);
        Json item = Json::object();
        // The name uses lineId before it is raised on the next line, so ids count from 0 while
        // line_id counts from 1. The position keeps two lines of one draft apart even when they
        // hold the same product.
        item["id"] = toStd(fixedId(QStringLiteral("line:%1:%2:%3").arg(productId).arg(pick.index).arg(lineId)));
        item["line_id"] = ++lineId;
        item["description"] = row->value("UI_Description", std::string());
        item["qty"] = pick.pieces;
        item["qty_unit"] = "EA";
        item["product_tag"] = "";
        item["product_tag_mapping_id"] = nullptr;
        item["buyer_price_per_unit"] = cwt;
        item["price_unit"] = "CWT";
        item["buyer_line_total"] = lineTotal;
        item["product_id"] = productId;
        item["reference_product_id"] = row->value("id", productId);
        item["shape"] = row->value("Key2", std::string());
        item["domestic_material_only"] = false;
        item["buyer_calculation_price"] = cwt;
        item["line_status"] = nullptr;
        item["prices_list"] = prices;
        item["line_weight"] = lineWeight;
        item["is_removed"] = false;
        out.total += lineTotal;
        out.items.push_back(std::move(item));
    }
    // Adding many cent amounts as doubles leaves small binary remainders, so the sum is rounded
    // once more.
    out.total = round2(out.total);
    return out;
}

// What sets one seeded draft apart from another; draftRow turns it into the stored row. The key
// must be unique among the plans, since the draft's id is made from it alone.
struct DraftPlan {
    QString key;
    QString title;
    bool po = false;
    QDateTime created;
    std::vector<LinePick> picks;
    // Kept separately from po, because a purchase order converted from a quote still has QUOTE as
    // its source.
    QString source;
    std::optional<QString> bomId;
    bool pricingExpired = false;
    bool convertedDraftPo = false;
    std::optional<QDate> deliveryDate;
    // Scales the prices of all lines; the expired draft uses 0.92, so its stored prices lie 8
    // percent below the current ones.
    double priceFactor = 1.0;
};

// Copies the address fields into the draft and carries the location's id as delivery_address_id. A
// field the location lacks becomes null.
Json shippingOf(const Json& address)
{
    return Json{{"line1", address.value("line1", Json())},
                {"line2", address.value("line2", Json())},
                {"city", address.value("city", Json())},
                {"state_id", address.value("state_id", Json())},
                {"state_code", address.value("state_code", Json())},
                {"zip", address.value("zip", Json())},
                {"delivery_address_id", address.value("id", Json())}};
}

Json draftRow(const DemoAccount& account, const Json& catalogue, const ProductWeights& weights, const DraftPlan& plan,
              const Json& address)
{
    const PricedDraft priced = pricedItems(account, catalogue, weights, plan.picks, plan.priceFactor);
    // An expired draft keeps its creation time as its price date; the others look repriced one
    // minute after they were created.
    const QDateTime pricedAt = plan.pricingExpired ? plan.created : plan.created.addSecs(60);
    Json row = Json::object();
    row["id"] = toStd(fixedId(QStringLiteral("draft:") + plan.key));
    row["buyer_internal_po"] = plan.title;
    row["payment_method"] = nullptr;
    row["deposit_amount"] = 0;
    row["order_type"] = plan.po ? "PO" : "QUOTE";
    row["shipping_details"] = shippingOf(address);
    row["freight_term"] = "Delivered";
    row["total_weight"] = std::round(priced.weight * 100.0) / 100.0;
    row["buyer_po_price"] = priced.total;
    row["subscription"] = 0;
    // Flat 7 percent of the goods total: 1,000.00 gives 70.00. It is stored beside buyer_po_price
    // and not added to it.
    row["sales_tax"] = round2(priced.total * 0.07);
    row["processing_fees"] = 0;
    row["total_purchase"] = nullptr;
    row["source"] = plan.source;
    row["bom_id"] = plan.bomId ? Json(*plan.bomId) : Json(nullptr);
    row["pricing_expired"] = plan.pricingExpired;
    row["delivery_date"] = plan.deliveryDate ? Json(deliveryText(*plan.deliveryDate)) : Json(nullptr);
    row["is_converted"] = false;
    row["is_converted_draft_po"] = plan.convertedDraftPo;
    row["created_date"] = utcText(plan.created);
    row["last_price_update_date"] = utcText(pricedAt);
    row["time_stamp"] = utcText(pricedAt);
    row["user_resale_cert_uuid"] = nullptr;
    row["cart_items"] = priced.items;
    return row;
}

// Spreads the picks over the catalogue and alternates the quantity: first 37, count 3, step 53 and
// base 1 give rows 37, 90 and 143 with 1, 2 and 1 pieces.
std::vector<LinePick> picksFrom(int first, int count, int step, int basePieces)
{
    std::vector<LinePick> picks;
    picks.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        picks.push_back({first + i * step, basePieces + i % 2});
    return picks;
}

} // namespace buyer_seed_detail

Json unitPricesFor(qint64 productId, qint64 orderSize, const ProductWeights& weights)
{
    // A made-up but repeatable pound price between 0.42 and 1.20, taken from the product id. Id
    // 100 leaves 39 after division by 61, so it costs 0.927.
    double lb = 0.42 + double(productId % 61) * 0.013;
    // Orders under 2,000 lb pay 18 percent more and those from 20,000 lb pay 7 percent less.
    // Product 100 in a 1,500 lb order comes to 1.0939 per lb. A size of 0 keeps the base price.
    if (orderSize > 0 && orderSize < 2000)
        lb *= 1.18;
    else if (orderSize >= 20000)
        lb *= 0.93;
    lb = std::round(lb * 10000.0) / 10000.0;
    using buyer_seed_detail::round2;
    const ProductWeights::Weights w = weights.of(productId);
    // The other units are derived from the rounded pound price, so they agree with it: 1.0939 per
    // lb gives 109.39 per cwt and 2187.80 per nton. Foot and piece prices are left out when the
    // weight is unknown, and callers must expect that.
    Json prices{{"lb", lb}, {"cwt", round2(lb * 100.0)}, {"nton", round2(lb * 2000.0)}};
    if (w.perFoot > 0)
        prices["ft"] = round2(lb * w.perFoot);
    if (w.perPiece > 0)
        prices["pc"] = round2(lb * w.perPiece);
    return prices;
}

Json deliveryAddressesFor(const DemoAccount& account)
{
    using namespace buyer_seed_detail;
    Json out = Json::array();
    if (!isSeededBuyer(account))
        return out;
    // This check must come after the buyer check and before the two fixed locations, which the
    // settings buyer does not get.
    if (isSettingsBuyer(account))
        return settingsBuyerLocations(account, kSettingsBuyerLocations);
    const int indiana = stateIdForCode("IN");
    // The ids include the account's email, so two buyers get separate locations although the
    // address data is the same.
    Json main{{"id", toStd(fixedId(account.email + QStringLiteral(":main-yard")))},
              {"location_nickname", "Main yard"},
              {"line1", "1200 Industrial Pkwy"},
              {"line2", nullptr},
              {"city", "Indianapolis"},
              {"state_id", indiana},
              {"state_code", "IN"},
              {"zip", "46204"},
              {"is_default", true},
              {"is_appt_required", false},
              {"first_name", nullptr},
              {"last_name", nullptr},
              {"phone", nullptr},
              {"email_id", nullptr},
              {"shipping_docs_to", "receiving@demo-fab.test"}};
    main["user_delivery_receiving_availability_details"] =
        Json::array({hoursRow("Monday", "7", "16", true), hoursRow("Tuesday", "7", "16", true),
                     hoursRow("Wednesday", "7", "16", true), hoursRow("Thursday", "7", "16", true),
                     hoursRow("Friday", "7", "12", true)});
    // The counterpart of the main yard: a second address line, a named contact, a required
    // appointment and a closed Wednesday that still has its hours filled in.
    Json north{{"id", toStd(fixedId(account.email + QStringLiteral(":north-shop")))},
               {"location_nickname", "North shop"},
               {"line1", "45 Foundry Ln"},
               {"line2", "Dock 3"},
               {"city", "Fort Wayne"},
               {"state_id", indiana},
               {"state_code", "IN"},
               {"zip", "46802"},
               {"is_default", false},
               {"is_appt_required", true},
               {"first_name", "Rita"},
               {"last_name", "Moss"},
               {"phone", "2605550187"},
               {"email_id", "rita.moss@demo-fab.test"},
               {"shipping_docs_to", "rita.moss@demo-fab.test"}};
    north["user_delivery_receiving_availability_details"] =
        Json::array({hoursRow("Monday", "8", "15", true), hoursRow("Tuesday", "8", "15", true),
                     hoursRow("Wednesday", "8", "15", false), hoursRow("Thursday", "8", "15", true),
                     hoursRow("Friday", "8", "15", true)});
    // Main yard goes in first: draftsFor picks locations by position, 0 for the main yard and 1
    // for the north shop.
    for (Json* row : {&main, &north}) {
        (*row)["user_id"] = toStd(account.authId);
        (*row)["is_active"] = true;
        out.push_back(*row);
    }
    return out;
}

Json buyerSettingsSeed(const DemoAccount& account)
{
    // Both sections exist as empty objects for accounts that are not buyers, so readers can look
    // into them without checking for the keys.
    Json settings{{"company", Json::object()}, {"payments", Json::object()}};
    if (!buyer_seed_detail::isSeededBuyer(account))
        return settings;
    if (isSettingsBuyer(account))
        return settingsBuyerDocument(account);
    settings["company"] = Json{
        {"name", account.user.value("company_name", std::string())},
        {"type", "Fabricator"},
        {"address", Json{{"line1", "1200 Industrial Pkwy"},
                         {"line2", nullptr},
                         {"city", "Indianapolis"},
                         {"state_id", stateIdForCode("IN")},
                         {"state_code", "IN"},
                         {"zip", "46204"}}},
        {"w9_pdf_name", nullptr},
        {"w9_pdf_url", nullptr},
        // The accounts-payable contact is left for the buyer, so the account setup still asks for it.
        {"ap_contact_name", nullptr},
        {"ap_email_id", nullptr},
        {"send_invoices_to", nullptr},
        {"statement_email_id", nullptr}};
    // Outstanding credit is worked out as the limit minus kSeedAvailableCredit, so the two parts
    // add up to the limit. Lowering the limit below that constant would make the outstanding
    // amount negative.
    const int limit = 25000;
    settings["payments"] = Json{
        {"bnpl_settings", Json{{"bnpl_status", "APPROVED"},
                               {"credit_status", "Active"},
                               {"duns", "123456789"},
                               {"ein_number", "xxxxxxx21"},
                               {"mardex_credit_limit", limit},
                               {"mardex_outstanding_credit_limit", limit - kSeedAvailableCredit},
                               {"mardex_available_credit_limit", kSeedAvailableCredit},
                               {"requested_credit_limit", limit},
                               {"max_restricted_amount", nullptr}}}};
    return settings;
}

Json draftsFor(const DemoAccount& account, const QDateTime& now, const Json& catalogue)
{
    // Builds the weight table from the whole catalogue on each call; a caller that already has one
    // can use the overload below.
    return draftsFor(account, now, catalogue, ProductWeights(catalogue));
}

Json draftsFor(const DemoAccount& account, const QDateTime& now, const Json& catalogue, const ProductWeights& weights)
{
    using namespace buyer_seed_detail;
    Json out = Json::array();
    // The settings buyer has no drafts: the seeded drafts' ids are fixed, and
    // a second owner would take them over from the demo buyer.
    if (!isSeededBuyer(account) || isSettingsBuyer(account) || !catalogue.is_array() || catalogue.empty())
        return out;
    const Json addresses = deliveryAddressesFor(account);
    const QDate offered = offeredDeliveryDate(now.date());
    // Titles a buyer could type into the 20-character Job/PO field: a job and its number.
    static const std::array<const char*, 8> jobs{{"Mezzanine deck", "Dock canopy", "Trailer repair", "Conveyor legs",
                                                  "Stair stringers", "Roof screen", "Pipe rack", "Equipment skids"}};

    std::vector<DraftPlan> plans;
    // Runs on across the groups and sets titles and picks, so these shift when a group is absent
    // on a given day. The ids do not, as they come from the group name.
    int n = 0;
    for (const Bucket& bucket : bucketDates(now)) {
        for (bool po : {false, true}) {
            DraftPlan plan;
            plan.key = QStringLiteral("%1:%2").arg(QLatin1String(bucket.name), po ? QStringLiteral("po") : QStringLiteral("quote"));
            // The longest titles, such as "Equipment skids 4108", fill the 20 characters exactly,
            // so longer job names or five-digit numbers would not fit.
            plan.title = QStringLiteral("%1 %2").arg(QLatin1String(jobs[std::size_t(n) % jobs.size()])).arg(4101 + n);
            plan.po = po;
            // The order is 45 seconds older than its quote, which fixes their sequence in the
            // sort. It must stay under a minute: a Today entry held at 00:01 gives 00:00:15, still
            // the same day.
            plan.created = po ? bucket.at.addSecs(-45) : bucket.at;
            // For n = 4 this picks four lines, from rows 185, 238, 291 and 344.
            plan.picks = picksFrom(37 * (n + 1), 3 + n % 3, 53, 1);
            plan.source = po ? QStringLiteral("PO") : QStringLiteral("QUOTE");
            if (po)
                plan.deliveryDate = offered;
            plans.push_back(std::move(plan));
            ++n;
        }
    }

    // Two hours back, so the special drafts below sort as older than the Today pair.
    const QDateTime recent = now.addSecs(-2 * 3600);
    DraftPlan converted;
    converted.key = QStringLiteral("converted");
    converted.title = QStringLiteral("Shop addition 3307");
    converted.po = true;
    converted.convertedDraftPo = true;
    converted.created = recent.addDays(-3);
    converted.picks = picksFrom(411, 4, 29, 2);
    converted.source = QStringLiteral("QUOTE");
    converted.deliveryDate = offered;
    plans.push_back(converted);

    DraftPlan expired;
    expired.key = QStringLiteral("expired");
    expired.title = QStringLiteral("Warehouse racking");
    expired.created = recent.addDays(-12);
    expired.picks = picksFrom(733, 3, 41, 1);
    expired.source = QStringLiteral("QUOTE");
    expired.pricingExpired = true;
    expired.priceFactor = 0.92;
    plans.push_back(expired);

    DraftPlan bom;
    bom.key = QStringLiteral("bom");
    bom.title = QStringLiteral("Bridge crane rails");
    bom.created = recent.addDays(-1);
    bom.picks = picksFrom(1201, 6, 17, 1);
    bom.source = QStringLiteral("BOM-QUOTE");
    bom.bomId = fixedId(QStringLiteral("bom:bridge-crane"));
    plans.push_back(bom);

    // Holds a delivery date three days before the seeding day, a date offeredDeliveryDate would
    // never give.
    DraftPlan pastDate;
    pastDate.key = QStringLiteral("past-delivery-date");
    pastDate.title = QStringLiteral("Fence posts 2290");
    pastDate.po = true;
    pastDate.created = recent.addDays(-9);
    pastDate.picks = picksFrom(1601, 3, 23, 2);
    pastDate.source = QStringLiteral("PO");
    pastDate.deliveryDate = now.date().addDays(-3);
    plans.push_back(pastDate);

    DraftPlan large;
    large.key = QStringLiteral("plant-expansion");
    large.title = QStringLiteral("Plant expansion");
    large.created = recent.addSecs(-40 * 60);
    // A draft of 500 lines, reaching up to index 5494; in a smaller catalogue the index wraps and
    // products may repeat.
    large.picks = picksFrom(5, 500, 11, 1);
    large.source = QStringLiteral("QUOTE");
    plans.push_back(large);

    // Oldest first: the store lists the newest row first.
    std::stable_sort(plans.begin(), plans.end(),
                     [](const DraftPlan& a, const DraftPlan& b) { return a.created < b.created; });
    // Counts in sorted order, so every third draft, at i = 2, 5, 8 and so on, ships to the north
    // shop and the rest to the main yard.
    int i = 0;
    for (const DraftPlan& plan : plans)
        out.push_back(draftRow(account, catalogue, weights, plan, addresses[std::size_t(i++ % 3 == 2 ? 1 : 0)]));
    return out;
}

// Only one tenant has a pickup address; for any other the result is JSON null, which callers must
// tell apart from an object.
Json pickupAddressFor(const QString& tenant)
{
    if (tenant != u"duvanel")
        return nullptr;
    // Built by hand rather than with hoursRow, because display_name holds the full weekday here
    // and not the three-letter label.
    Json hours = Json::array();
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"})
        hours.push_back(Json{{"day", day}, {"display_name", day}, {"from", "7"}, {"to", "15"}, {"is_user_available", 1}});
    return Json{{"seller_company_name", "Duvanel Metals"},
                {"location_name", "Will-call yard"},
                {"location_address", Json{{"line1", "800 Mill St"},
                                          {"line2", nullptr},
                                          {"city", "Gary"},
                                          {"state_code", "IN"},
                                          {"state_id", stateIdForCode("IN")},
                                          {"zip", "46402"}}},
                {"loading_hours", hours},
                {"pickup_appt_required", false},
                {"pickup_contact_first_name", "Lee"},
                {"pickup_contact_last_name", "Carter"},
                {"pickup_contact_email", "willcall@duvanel.test"},
                {"pickup_contact_phone", "2195550110"},
                {"additional_instructions", "Check in at the scale house."}};
}

} // namespace ferrolyn::devbackend
