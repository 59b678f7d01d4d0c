/*
 * Builds thirty placed orders for a tenant, with their lines, and the extra recipients of invoice
 * e-mails. An order's index decides its buyer, dates, status and line count, and lineOf turns a
 * product from a small fixed table into a line with buyer and seller prices. Orders hold no total,
 * so amounts have to be worked out from the lines. Prices, quantities and fees are stored as text,
 * weights as numbers.
 */
#include "seed/admin_invoicing_seed.h"

#include <array>

namespace ferrolyn::devbackend {

namespace admin_invoicing_seed_detail {

// One product of the table. The price is kept as decimal text and is parsed in lineOf, where
// spread or margin is applied.
struct SeedProduct {
    int id;
    const char* heading;
    const char* detail;
    double lbPerIncrement; // one increment: `ftPerIncrement` feet, one piece
    double ftPerIncrement;
    const char* pricePerLb;
};

// Weights from the standard shape tables (lb/ft x 20 ft).
constexpr std::array<SeedProduct, 6> kSeedProducts{{
    {9101, "W8X18", "Wide Flange Beam A992 20'", 360, 20, "0.5125"},
    {9102, "W10X22", "Wide Flange Beam A992 20'", 440, 20, "0.5050"},
    {9103, "L2X2X1/4", "Angle A36 20'", 63.8, 20, "0.6175"},
    {9104, "HSS4X4X1/4", "Square Tube A500 20'", 244.2, 20, "0.7340"},
    {9105, "C6X8.2", "Channel A36 20'", 164, 20, "0.5575"},
    {9106, "FB1/2X4", "Flat Bar A36 20'", 136, 20, "0.5990"},
}};

// Gives a fixed number of decimals with a point as separator whatever the locale, so the text can
// be parsed again.
std::string fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals).toStdString();
}

// `quantity` counts pieces. With `byFeet` it is multiplied by 20, the increment length of all six
// products, so 10 pieces become "200" with the unit "ft". A product of another length would need
// that factor changed.
Json lineOf(const SeedProduct& p, int poLine, int quantity, bool byFeet, double spread, bool cancelled)
{
    // The spread touches the buyer's price alone. For W8X18 at 0.5125 and a spread of 1.03 the
    // buyer pays "0.5279" per pound, while the seller price is 0.5125 x 0.95, stored as "0.4869"
    // for either buyer.
    const double price = QString::fromLatin1(p.pricePerLb).toDouble() * spread;
    // The seller is paid the neutral price less the marketplace's margin.
    const double sellerPrice = QString::fromLatin1(p.pricePerLb).toDouble() * 0.95;
    Json weight{{"order_increment_lb", p.lbPerIncrement},
                {"order_increment_ft", p.ftPerIncrement},
                {"order_increment_pc", 1}};
    return Json{{"po_line", poLine},
                {"product_id", p.id},
                {"description", std::string(p.heading) + " " + p.detail},
                {"description_line_1", p.heading},
                {"description_other_part", p.detail},
                {"domestic_material_only", poLine % 4 == 0},
                {"quantity", std::to_string(byFeet ? quantity * 20 : quantity)},
                {"qty_type", byFeet ? "ft" : "pc"},
                {"price_type", "lb"},
                {"price_per_unit", fixed(price, 4)},
                {"seller_price_per_unit", fixed(sellerPrice, 4)},
                {"shape", p.heading},
                {"product_tag", poLine == 1 ? "Job A" : ""},
                {"weight_parameter", weight},
                {"is_canceled", cancelled}};
}

} // namespace admin_invoicing_seed_detail

Json seededInvoicingOrders(const QString& tenant, const QDate& today)
{
    namespace d = admin_invoicing_seed_detail;
    Json orders = Json::array();
    const Json shipping{{"line1", "1200 Industrial Pkwy"}, {"line2", "Dock 4"}, {"city", "Indianapolis"},
                        {"state", "IN"}, {"zip", "46204"}, {"state_id", 15}};
    const Json seller{{"name", "Sam Seller"},
                      {"email", "seller@demo.ferrolyn.test"},
                      {"company_name", "Demo Steel Supply"},
                      {"address", {{"line1", "45 Foundry Ln"}, {"line2", ""}, {"city", "Fort Wayne"},
                                   {"state", "IN"}, {"zip", "46802"}}}};
    // The special cases below are tied to fixed values of `n`, so reordering or shortening this
    // loop moves or drops them.
    for (int n = 0; n < 30; ++n) {
        const bool second = n % 3 == 2; // the buyer with a spread
        const double spread = second ? 1.03 : 1.0;
        // Dates go back two days per order: the first is yesterday, the last 59 days ago.
        const QDate invoiceDate = today.addDays(-(n * 2 + 1));
        Json lines = Json::array();
        // Orders have 2 to 6 lines, except the first, which has 10 and therefore repeats products
        // from the table of six.
        const int lineCount = 2 + n % 5 + (n == 0 ? 8 : 0);
        int poLine = 1;
        for (int i = 0; i < lineCount; ++i) {
            const auto& product = d::kSeedProducts[std::size_t((n + i) % int(d::kSeedProducts.size()))];
            // Pieces cycle through 10, 8 and 6, and every fourth line is sold by the foot. The one
            // cancelled line is the second of order 8, which itself stays open.
            Json line = d::lineOf(product, poLine, 10 - (i % 3) * 2, i % 4 == 3, spread, n == 7 && i == 1);
            // Order 9 of each tenant has a line its buyer closed and one both sides closed.
            if (n == 8 && i < 2) {
                // The flags are the numbers 0 and 1, not booleans, and exist on these two lines
                // alone; other lines lack both members.
                line["is_buyer_order_open"] = 0;
                line["is_seller_order_open"] = i == 0 ? 1 : 0;
            }
            lines.push_back(std::move(line));
            // Some orders skip numbers, as lines removed after checkout leave them.
            poLine += (n % 4 == 1 && i == 0) ? 3 : 1;
        }
        // Padding to five digits gives PO-801000 for the first order and PO-801029 for the last.
        // The number does not contain the tenant, so tenants share the same PO numbers and `id`
        // tells their orders apart.
        const QString po = QStringLiteral("PO-8%1").arg(1000 + n, 5, 10, QLatin1Char('0'));
        // Every fifth order is unclaimed: its seller texts are empty and `seller` is an empty
        // object rather than null.
        const bool claimed = n % 5 != 4;
        // Odd orders pay by ach_credit and carry a deposit, 260.00 for `n` 1; even ones hold "0".
        // Of the two cancelled orders, `n` 5 and 17, just the first has a restocking fee. Dates
        // are month/day/year without leading zeros, and when a last send is set, it equals the
        // invoice date.
        Json order{{"id", QStringLiteral("inv-%1-%2").arg(tenant).arg(n + 1).toStdString()},
                   {"buyer_po_number", po.toStdString()},
                   {"buyer_internal_po", QStringLiteral("JOB-%1").arg(4400 + n * 7).toStdString()},
                   {"buyer_id", second ? "buyer-2" : "buyer-1"},
                   {"buyer_name", second ? "Rita Spread" : "Bea Buyer"},
                   {"buyer_email", second ? "buyer2@demo.ferrolyn.test" : "buyer@demo.ferrolyn.test"},
                   {"buyer_company", second ? "Spread Fabrication" : "Demo Fabricators"},
                   {"claimed_by", claimed ? "seller@demo.ferrolyn.test" : ""},
                   {"seller_id", claimed ? "seller-1" : ""},
                   {"seller", claimed ? seller : Json::object()},
                   {"status", n == 5 || n == 17 ? "CANCELLED" : (n == 9 || n == 21 ? "CLOSED" : "OPEN")},
                   {"payment_method", n % 2 ? "ach_credit" : "mardex_pay"},
                   // Paid at checkout by the cash-in-advance orders.
                   {"deposit_amount", n % 2 ? QStringLiteral("%1.00").arg(250 + n * 10).toStdString() : "0"},
                   {"tax_exempt", n == 3},
                   {"invoice_number", QStringLiteral("INV-%1").arg(51000 + n).toStdString()},
                   {"invoice_date", QStringLiteral("%1/%2/%3")
                                        .arg(invoiceDate.month())
                                        .arg(invoiceDate.day())
                                        .arg(invoiceDate.year())
                                        .toStdString()},
                   {"restocking_fee", n == 5 ? "150.00" : "0"},
                   {"last_invoice_sent", n % 4 == 0 ? QStringLiteral("%1/%2/%3")
                                                          .arg(invoiceDate.month())
                                                          .arg(invoiceDate.day())
                                                          .arg(invoiceDate.year())
                                                          .toStdString()
                                                    : ""},
                   {"shipping", shipping},
                   {"lines", lines},
                   {"history", Json::array()},
                   {"split_invoices", Json::array()}};
        orders.push_back(std::move(order));
    }
    return orders;
}

Json seededInvoiceEmailRecipients()
{
    // The keys name the kind of e-mail. An absent recipient is an empty string, as the bcc of
    // ADMIN_SPLIT_INVOICE shows, so both members are present in each entry.
    return Json{{"WIDGET_SERVICE_BUYER_INVOICE", {{"cc_email", "billing@demo.ferrolyn.test"}, {"bcc_email", "audit@demo.ferrolyn.test"}}},
                {"ADMIN_SPLIT_INVOICE", {{"cc_email", "split-desk@demo.ferrolyn.test"}, {"bcc_email", ""}}},
                {"ADMIN_SPLIT_INVOICE_COMPLETE", {{"cc_email", "billing@demo.ferrolyn.test"}, {"bcc_email", "audit@demo.ferrolyn.test"}}}};
}

} // namespace ferrolyn::devbackend
