/*
 * Builds the starting data for the admin order actions: one JSON list per screen area, gathered
 * under fixed keys by the function at the end. Each list has its own builder and its own field
 * names, so the shapes are close but not interchangeable. Order totals are summed from the lines
 * while those are built, then tax is worked out from the sum. Money is stored as text with two
 * decimals, except in the nexus rows, which hold numbers. Line ids start from a separate base in
 * each order list, which keeps them from colliding.
 */
#include "seed/admin_order_actions_seed.h"

#include <QString>

namespace ferrolyn::devbackend {

namespace admin_order_actions_seed_detail {

// The descriptions differ in line endings, and the first has a blank line and a trailing space, so
// code that splits them must handle both \r\n and \n. The builders index with a literal 6; a
// change in the number of entries has to be carried to those places.
const char* const kProducts[] = {
    "W8X18 Wide Flange Beam\r\n20 ft lengths\r\n\r\nA992 ",
    "HSS 4 x 4 x 1/4\nA500 Grade B\n24 ft",
    "Plate 1/2 x 96 x 240\nA36",
    "Angle 3 x 3 x 1/4\r\n20 ft",
    "Channel C6X8.2\n40 ft\nA36",
    "Flat Bar 1/4 x 2\n20 ft",
};

// Rounds for output only; callers keep adding up the unrounded doubles and convert at the end.
QString money(double v)
{
    return QString::number(v, 'f', 2);
}

Json achOrders()
{
    Json out = Json::array();
    // Each order: price per line; the first order carries a deposit and a partial payment.
    const struct {
        const char* po;
        const char* internal;
        const char* method;
        int lines;
        double price;
        // `deposit` and `paidOnFirst` are charged to the first line alone; the other lines stay
        // fully due.
        double deposit;
        double paidOnFirst;
    } orders[] = {
        {"S-ACH-24001", "BUY-7781", "ACH_CREDIT", 3, 1250.00, 500.00, 300.00},
        {"S-ACH-24002", "BUY-7790", "ACH_CREDIT", 1, 18450.75, 0, 0},
        {"S-ACH-24003", "BUY-7802", "ACH_CREDIT", 2, 3320.40, 1000.00, 0},
        {"S-ACH-24004", "BUY-7811", "ACH_CREDIT", 4, 980.10, 0, 0},
        {"S-ACH-24005", "BUY-7823", "ACH_CREDIT", 2, 12500.00, 2500.00, 0},
        {"S-ACH-24006", "BUY-7834", "ACH_CREDIT", 1, 645.00, 0, 0},
    };
    // Declared outside the loop so that ids keep rising across orders: the 13 lines get 81001 to
    // 81013.
    int lineId = 81001;
    for (const auto& o : orders) {
        Json lines = Json::array();
        double total = 0;
        double paid = 0;
        for (int i = 0; i < o.lines; ++i) {
            const double deposit = i == 0 ? o.deposit : 0;
            const double buyerPaid = i == 0 ? o.paidOnFirst : 0;
            // For the first order this is 1250 - 500 - 300 = 450 on line one and 1250 on each of
            // the other two.
            const double due = o.price - deposit - buyerPaid;
            total += o.price;
            // The deposit counts as paid in the order total, though `buyer_paid` on the line
            // leaves it out. The first order thus has 800 paid of 3750 and 2950 due, equal to the
            // sum of its line dues.
            paid += buyerPaid + deposit;
            // The third line is numbered 5, so a four-line order reads 1, 2, 5, 4: the numbers are
            // unique but neither gapless nor sorted. Members are evaluated left to right, so the
            // description index sees `lineId` already raised: for the first line (0 + 81002) % 6 =
            // 2, the plate.
            lines.push_back(Json{{"id", QString::number(lineId++)},
                                 {"po_line", i == 2 ? 5 : i + 1},
                                 {"description", kProducts[(i + lineId) % 6]},
                                 {"buyer_paid", money(buyerPaid)},
                                 {"price", money(o.price)},
                                 {"deposit_amount", money(deposit)},
                                 {"due_amount", money(due)},
                                 {"status", "OPEN"}});
        }
        // Tax is stored beside the due amount and not added to it: S-ACH-24005 has 25000.00 in
        // lines, 1562.50 tax and 22500.00 due after its deposit.
        const double tax = total * 0.0625;
        out.push_back(Json{{"buyer_po_number", o.po},
                           {"buyer_internal_po", o.internal},
                           {"payment_method", o.method},
                           {"sales_tax", money(tax)},
                           {"buyer_po_price", money(total)},
                           {"deposit_amount", money(o.deposit)},
                           {"buyer_credit", "0.00"},
                           {"total_buyer_paid", money(paid)},
                           {"total_due_amount", money(total - paid)},
                           {"purchase_order_lines", lines}});
    }
    return out;
}

// Here the order fields start with "po_" and the lines sit under the singular
// "purchase_order_line", unlike the other two order lists. Nine orders have one, two or three
// lines in turn.
Json bnplOrders()
{
    Json out = Json::array();
    const char* const companies[] = {"Harbor Fabrication LLC", "Ridge Line Steel Co.", "Delta Welding Works",
                                     "Northgate Builders"};
    int lineId = 91001;
    for (int n = 0; n < 9; ++n) {
        Json lines = Json::array();
        const int count = n % 3 + 1;
        double total = 0;
        for (int i = 0; i < count; ++i) {
            // Rises by 125.50 per order and per line, so neighbouring orders share some prices:
            // the second line of the first two-line order costs 1101.00, as does the first line of
            // the order after it.
            const double price = 850.0 + 125.5 * (n + i);
            total += price;
            lines.push_back(Json{{"id", QString::number(lineId++)},
                                 {"po_line", i + 1},
                                 {"description", kProducts[(n + i) % 6]},
                                 {"price", money(price)},
                                 {"status", "OPEN"}});
        }
        const double tax = total * 0.07;
        // `total_po_price` includes the tax, while `po_buyer_po_price` does not: the first order
        // has 850.00, 59.50 tax and 909.50 in total.
        out.push_back(Json{{"po_buyer_po_number", QStringLiteral("S-BNPL-%1").arg(31001 + n)},
                           {"po_buyer_internal_po", QStringLiteral("NET30-%1").arg(410 + n)},
                           {"buyer_company_name", companies[n % 4]},
                           {"po_buyer_po_price", money(total)},
                           {"po_sales_tax", money(tax)},
                           {"total_po_price", money(total + tax)},
                           {"purchase_order_line", lines}});
    }
    return out;
}

// Orders have one to four lines and alternate between unclaimed and claimed. The line status is
// written "Open" here and "OPEN" in the two builders above, so a comparison across lists must
// ignore case.
Json cancelOrders(const QDateTime& now)
{
    Json out = Json::array();
    const char* const terms[] = {"FOB Origin", "FOB Destination", "Delivered"};
    int lineId = 71001;
    for (int n = 0; n < 14; ++n) {
        Json lines = Json::array();
        const int count = n % 4 + 1;
        double total = 0;
        for (int i = 0; i < count; ++i) {
            // The second order has lines of 481.25 and 603.75, which makes 1085.00 and a tax of
            // 65.10.
            const double price = 420.0 + 61.25 * (n + 2 * i);
            total += price;
            // Line numbers with a gap after the first line.
            lines.push_back(Json{{"purchase_order_line_id", QString::number(lineId++)},
                                 {"po_line", i == 0 ? 1 : i + 2},
                                 {"description", kProducts[(n + i) % 6]},
                                 {"status", "Open"},
                                 {"price", money(price)}});
        }
        // Odd rows are claimed, and they alone get a funding date, 8 to 20 days ahead of `now`. In
        // unclaimed rows that member is missing, not null.
        const bool claimed = n % 2 == 1;
        Json row{{"id", QStringLiteral("ord-%1").arg(5101 + n)},
                 {"buyer_po_number", QStringLiteral("S-%1").arg(62001 + n)},
                 {"buyer_internal_po", QStringLiteral("INT-%1").arg(900 + n)},
                 {"freight_term", terms[n % 3]},
                 {"buyer_total_price", money(total)},
                 {"sales_tax", money(total * 0.06)},
                 {"is_claimed", claimed},
                 {"buyer_email", "buyer@demo.ferrolyn.test"},
                 {"purchase_order_lines", lines}};
        if (claimed)
            row["seller_funding_date"] = now.addDays(7 + n).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        out.push_back(row);
    }
    return out;
}

Json shipments()
{
    Json out = Json::array();
    const char* const names[] = {"Dana Whitfield", "Marco Ruiz", "Priya Natarajan", "Owen Baptiste", "Lena Sorensen"};
    const char* const nick[] = {"Main Yard", "North Dock", "Job Site 14", "Warehouse B", "Plant 2", "Laydown Area",
                                "East Gate"};
    // The cities, state ids and zips are parallel lists read with the same index, so an entry must
    // be added to or removed from all three together, and the literal 7 below adjusted. The ids
    // agree with the states' places, counted from 1, in the name list of nexus(): Texas is 44th
    // there, with the District of Columbia counted.
    const char* const cities[] = {"Houston", "Tulsa", "Denver", "Phoenix", "Omaha", "Columbus", "Fresno"};
    const int states[] = {44, 37, 6, 3, 28, 36, 5};
    const char* const zips[] = {"77002", "74103", "80202", "85004", "68102", "43215", "93721"};
    for (int n = 0; n < 14; ++n) {
        // The name repeats after five rows and the place after seven, so the 14 rows use each
        // place twice but with a different person. House numbers go from 100 to 581. A second
        // address line is filled in every third row, starting with the first.
        out.push_back(Json{{"id", 4401 + n},
                           {"user_name", names[n % 5]},
                           {"location_nickname", nick[n % 7]},
                           {"line1", QStringLiteral("%1 Industrial Pkwy").arg(100 + 37 * n)},
                           {"line2", n % 3 == 0 ? QStringLiteral("Suite %1").arg(10 + n) : QString()},
                           {"city", cities[n % 7]},
                           {"state_id", states[n % 7]},
                           {"zip", zips[n % 7]},
                           {"buyer_email", "buyer@demo.ferrolyn.test"},
                           {"status", "PENDING"}});
    }
    return out;
}

Json certificates(const QDateTime& now)
{
    Json out = Json::array();
    // The spelling varies in case on purpose of the data: "PENDING" and "pending" both occur, so a
    // filter by exact text would miss rows. The status follows the position and is not worked out
    // from the expiry date.
    const char* const statuses[] = {"PENDING", "pending", "Approved", "rejected", "expired", "PENDING"};
    const char* const buyers[] = {"Harbor Fabrication LLC", "Ridge Line Steel Co.", "Delta Welding Works",
                                  "Northgate Builders"};
    const char* const scopes[] = {"ALL_FUTURE_ORDERS", "SINGLE_ORDER", "ALL_FUTURE_ORDERS"};
    for (int n = 0; n < 12; ++n) {
        // An array even for a single state. Row 0 has OK and CO, row 1 TX alone, row 3 TX and CO.
        Json states = Json::array();
        states.push_back(n % 2 ? "TX" : "OK");
        if (n % 3 == 0)
            states.push_back("CO");
        // Row 0 is added at `now` and each further row is a day and an hour older. The expiry
        // limits lie 6 to 17 months ahead; addMonths falls back to the last day when the target
        // month is shorter. Temporary certificates are rows 1, 5 and 9.
        out.push_back(Json{{"resales_cert_id", QStringLiteral("rc-%1").arg(301 + n)},
                           {"buyer_name", buyers[n % 4]},
                           {"state", states},
                           {"certificate_status", statuses[n % 6]},
                           {"document", true},
                           {"expiry_limit", now.date().addMonths(6 + n).toString(QStringLiteral("MM/dd/yyyy"))},
                           {"added_date", now.addDays(-n).addSecs(-3600 * n).toUTC().toString(Qt::ISODate)},
                           {"added_by", n % 2 ? "buyer@demo.ferrolyn.test" : "staff@demo.ferrolyn.test"},
                           {"is_temporary_certificate", n % 4 == 1},
                           {"resale_cert_apply_scope", scopes[n % 3]}});
    }
    return out;
}

Json openPos()
{
    Json out = Json::array();
    // The payment method: null leaves the member out.
    const struct {
        const char* po;
        double tax;
        const char* method;
    } pos[] = {{"S-62001", 151.20, "ach_credit"}, {"S-62002", 0, "ach_credit"},     {"S-62003", 88.45, "bnpl"},
               {"S-62004", 0.01, nullptr},        {"PO 77/B", 42.00, "ach_credit"}, {"S-62006", 0, ""},
               {"S-62007", 310.5, "ach_credit"},  {"S-62008", 19.99, "mardex_pay"}, {"S-62009", 0, "ach_credit"},
               {"S-62010", 1204.75, "bnpl"}};
    for (const auto& p : pos) {
        Json row{{"buyer_po_number", p.po}, {"sales_tax", money(p.tax)}};
        // Tests the pointer and not the text, so the empty method of S-62006 is written as "" and
        // just S-62004 lacks the member.
        if (p.method)
            row["payment_method"] = p.method;
        out.push_back(row);
    }
    return out;
}

Json nexus()
{
    // The 50 states and the District of Columbia in alphabetical order. The position feeds the
    // generated figures below, so inserting a name changes the numbers of those after it.
    const char* const names[] = {
        "Alabama", "Alaska", "Arizona", "Arkansas", "California", "Colorado", "Connecticut", "Delaware",
        "District of Columbia", "Florida", "Georgia", "Hawaii", "Idaho", "Illinois", "Indiana", "Iowa", "Kansas",
        "Kentucky", "Louisiana", "Maine", "Maryland", "Massachusetts", "Michigan", "Minnesota", "Mississippi",
        "Missouri", "Montana", "Nebraska", "Nevada", "New Hampshire", "New Jersey", "New Mexico", "New York",
        "North Carolina", "North Dakota", "Ohio", "Oklahoma", "Oregon", "Pennsylvania", "Rhode Island",
        "South Carolina", "South Dakota", "Tennessee", "Texas", "Utah", "Vermont", "Virginia", "Washington",
        "West Virginia", "Wisconsin", "Wyoming"};
    Json out = Json::array();
    int i = 0;
    for (const char* name : names) {
        const QString n = QString::fromLatin1(name);
        // No sales tax: no thresholds.
        const bool noTax = n == QLatin1String("Alaska") || n == QLatin1String("Delaware") ||
                           n == QLatin1String("Montana") || n == QLatin1String("New Hampshire") ||
                           n == QLatin1String("Oregon");
        // California, Texas and New York get 500000, Alabama and Mississippi 250000, the rest
        // 100000. States without sales tax also fall to 100000 here, but that value is never
        // stored or compared for them.
        const qint64 threshold = n == QLatin1String("California") || n == QLatin1String("Texas") ||
                                         n == QLatin1String("New York")
                                     ? 500000
                                     : n == QLatin1String("Alabama") || n == QLatin1String("Mississippi") ? 250000 : 100000;
        // Gives a count from 0 to 259 that looks irregular but is fixed by the position. Alabama,
        // at 0, has no orders and an amount of 0, which covers the empty case.
        const qint64 orders = (i * 37) % 260;
        const double amount = orders * (812.5 + (i % 7) * 103.37);
        // The flag compares the amount and ignores the number of orders. Arkansas, at position 3,
        // has 111 orders worth 124609.71 and exceeds its 100000; California has 181445.04 and
        // stays below its 500000.
        Json row{{"state_name", name},
                 {"total_closed_orders", orders},
                 {"total_closed_orders_amount", amount},
                 {"nexus_threshold_exceeded", !noTax && amount >= double(threshold)}};
        if (!noTax) {
            row["economic_nexus_threshold"] = threshold;
            // Every third position has a threshold by amount alone, so a reader must accept a row
            // with the first member and without this one, as for Arkansas.
            if (i % 3 != 0)
                row["economic_nexus_threshold_number_transactions"] = 200;
        }
        out.push_back(row);
        ++i;
    }
    return out;
}

} // namespace admin_order_actions_seed_detail

Json seededAdminOrderActions(const QDateTime& now)
{
    namespace d = admin_order_actions_seed_detail;
    // `now` goes just to the two builders that write dates; the other lists are the same at any
    // time. The audit and outbox lists start as empty arrays and `replies` as an empty object, so
    // the members exist with the right type from the beginning.
    return Json{{"ach", d::achOrders()},
                {"bnpl", d::bnplOrders()},
                {"cancel", d::cancelOrders(now)},
                {"shipments", d::shipments()},
                {"certificates", d::certificates(now)},
                {"open_pos", d::openPos()},
                {"nexus", d::nexus()},
                {"exempt_all_users", false},
                {"audit", Json::array()},
                {"outbox", Json::array()},
                {"replies", Json::object()}};
}

} // namespace ferrolyn::devbackend
