/*
 * Checks how order lines with counter offers, given as JSON, become DisputeLineInfo values, and
 * how those values are read and shown. mapLineDisputes() turns the lines into a map keyed by PO
 * line number: the newest counter supplies the current state and earlier ones supply the original
 * figures. copyWithStagedCounter() then lays an unsent counter over such a value. The remaining
 * tests cover labels, dates and number formats as tables of input and expected text. The tests
 * share no state, so they can run in any order.
 */
#include "features/order_management/models/dispute_line_info.h"
#include "features/order_management/models/order_preview_line.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// Builds a counter whose buyer and seller figures differ, so a test can tell which side was read.
// The seller's total is text on purpose, to cover numbers that arrive as strings. A null `by`
// leaves the author out entirely instead of writing a null.
Json counter(const char* by, double qty, const char* status)
{
    // The id follows from the quantity: 100 gives "c-100".
    Json c = {{"counter_id", "c-" + std::to_string(int(qty))}, {"qty", qty}, {"qty_unit", "PC"}, {"price_unit", "lb"},
              {"buyer_price_per_unit", 1.5}, {"seller_price_per_unit", 1.25}, {"buyer_line_total", 150},
              {"seller_line_total", "125.5"}, {"counter_status", status}};
    if (by)
        c["created_by"] = by;
    return c;
}

// A line with quantities 10, 20 and 30 at indexes 0 to 2. The latest fields are set by hand to
// match the last entry, as a mapped line would have them.
DisputeLineInfo threeCounters()
{
    DisputeLineInfo d;
    for (int i = 0; i < 3; ++i) {
        DisputeLineCounterEntry e;
        e.index = i;
        e.qty = 10.0 * (i + 1);
        e.qtyUnit = QStringLiteral("PC");
        d.counters.push_back(e);
    }
    d.latestQty = 30;
    d.latestQtyUnit = QStringLiteral("PC");
    d.createdBy = QStringLiteral("BUYER");
    d.counterStatus = QStringLiteral("COUNTERED");
    return d;
}

} // namespace

class TestDisputeLineInfo : public QObject {
    Q_OBJECT
private slots:
    void mapsCountersForEachSide_data();
    void mapsCountersForEachSide();
    void mapsLatestAndFirstCounterFields();
    void skipsLinesWithoutAnOpenDispute();
    void wrongTextTypeFailsTheMapping();
    void copyWithStagedCounter_data();
    void copyWithStagedCounter();
    void productLookups();
    void counterLabels_data();
    void counterLabels();
    void parsesDisputeDates_data();
    void parsesDisputeDates();
    void formatsTwoDecimals_data();
    void formatsTwoDecimals();
    void formatsPreviewCells_data();
    void formatsPreviewCells();
};

void TestDisputeLineInfo::mapsCountersForEachSide_data()
{
    QTest::addColumn<bool>("isSeller");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("total");
    // Expected figures come from counter(): 1.5 and 150 for the buyer, 1.25 and the text "125.5"
    // for the seller.
    QTest::newRow("the buyer reads the buyer's prices") << false << 1.5 << 150.0;
    QTest::newRow("the seller reads the seller's prices, numeric text included") << true << 1.25 << 125.5;
}

void TestDisputeLineInfo::mapsCountersForEachSide()
{
    QFETCH(bool, isSeller);
    QFETCH(double, price);
    QFETCH(double, total);
    const Json items = Json::array({{{"po_line", 4}, {"line_dispute_counter", Json::array({counter(nullptr, 100, "ORIGINAL"), counter("SELLER", 120, "PENDING")})}}});
    const QMap<int, DisputeLineInfo> map = mapLineDisputes(items, Json::object(), isSeller);
    QCOMPARE(map.keys(), QList<int>{4});
    const DisputeLineInfo& d = map[4];
    QCOMPARE(d.counters.size(), std::size_t(2));
    // The index is the position in the list, starting at 0.
    QCOMPARE(d.counters[1].index, 1);
    QCOMPARE(d.counters[1].pricePerUnit, std::optional<double>(price));
    QCOMPARE(d.counters[1].lineTotal, std::optional<double>(total));
    // The original total comes from the first counter and follows the viewer's side as well. Both
    // counters share the same prices, so one expected value serves for both.
    QCOMPARE(d.originalLineTotal, std::optional<double>(total));
}

// The first counter is full and the last one sparse, which shows field by field what is carried
// over from the earlier counter, what gets a default and what stays empty.
void TestDisputeLineInfo::mapsLatestAndFirstCounterFields()
{
    Json first = counter(nullptr, 100, "ORIGINAL");
    // This date is March 7 and the line's own date is March 10, written in another format. The
    // line is expected to count as a delivery date dispute.
    first["delivery_date"] = "3/7/2025";
    // Product id and fee are given as text and the flag as 1, so loosely typed values have to be
    // accepted.
    first["product_id"] = "77";
    first["domestic_material_only"] = 1;
    first["restocking_fee"] = "40";
    // Leaves out the status, the id, the product and the fee. The reject reason is present but
    // empty, which must count as no reason.
    Json last = {{"qty", "120.5"}, {"created_by", "BUYER"}, {"event", "cancel_line"}, {"reject_reason", ""},
                 {"counter_number", 1}};
    // The line number arrives as 2.0 and still has to end up under the key 2.
    const Json items = Json::array({{{"line_dispute_counter", Json::array({first, last})}, {"po_line", 2.0},
                                     {"line_delivery_date", "2025-03-10"}}});
    // Products are looked up by their id as text, here "77" from the first counter.
    const Json mapping = {{"77", {{"QUM_Dropdown_Options", "PC, FT"}, {"order_increment_pc", "2.5"}}}};
    const DisputeLineInfo d = mapLineDisputes(items, mapping).value(2);
    // The last counter has no status, so the line falls back to PENDING. Its missing id becomes an
    // empty string.
    QCOMPARE(d.counterStatus, QStringLiteral("PENDING"));
    QCOMPARE(d.counterId, QString());
    QCOMPARE(d.latestQty, std::optional<double>(120.5));
    // The fee of 40 belongs to the earlier counter and is kept as the previous one. It must not
    // appear as the current fee, or the line would look like a new fee proposal.
    QCOMPARE(d.previousRestockingFee, std::optional<double>(40));
    QCOMPARE(d.restockingFee, std::nullopt);
    QVERIFY(!d.isRestockingFeeProposal());
    QVERIFY(!d.hasRejectReason());
    QVERIFY(d.isCancelLineEvent());
    QVERIFY(d.isDeliveryDateDispute());
    QVERIFY(d.domesticOnly);
    // Only the first counter names a product, so the id is taken from there and turned from text
    // into a number.
    QCOMPARE(d.productId, std::optional<qint64>(77));
    QCOMPARE(d.counters[1].counterNumber, std::optional<QString>(QStringLiteral("1")));
    QCOMPARE(d.lineDeliveryDate, std::optional<QString>(QStringLiteral("2025-03-10")));
    // The option list is split at the comma and trimmed: "PC, FT" gives PC and FT.
    QCOMPARE(d.quantityUnitOptions(), (QStringList{QStringLiteral("PC"), QStringLiteral("FT")}));
    // EA has no increment of its own in the product and uses the one for pieces, 2.5.
    QCOMPARE(d.orderIncrementFor(QStringLiteral("EA")), std::optional<double>(2.5));
}

void TestDisputeLineInfo::skipsLinesWithoutAnOpenDispute()
{
    const Json c = counter(nullptr, 1, "ORIGINAL");
    const Json items = Json::array({
        {{"po_line", 1}, {"line_cancel_date", "2025-01-01"}, {"line_dispute_counter", Json::array({c})}},
        {{"po_line", 2}, {"line_dispute_counter", Json::array()}},
        {{"po_line", 3}, {"line_dispute_counter", Json::array({c, 5})}},
        {{"line_dispute_counter", Json::array({c})}},
        "not a line",
        {{"po_line", 6}, {"line_cancel_date", ""}, {"line_dispute_counter", Json::array({c})}},
    });
    QCOMPARE(mapLineDisputes(items, Json::object()).keys(), QList<int>{6});
    // Null instead of a list gives an empty map, not an exception.
    QVERIFY(mapLineDisputes(Json(), Json::object()).isEmpty());
}

void TestDisputeLineInfo::wrongTextTypeFailsTheMapping()
{
    Json c = counter(nullptr, 1, "ORIGINAL");
    // Numeric text is accepted for numbers, but a number where text belongs is an error. It fails
    // the whole mapping with an exception instead of skipping the line.
    c["qty_unit"] = 5;
    const Json items = Json::array({{{"po_line", 1}, {"line_dispute_counter", Json::array({c})}}});
    QVERIFY_THROWS_EXCEPTION(PoRowTypeError, mapLineDisputes(items, Json::object()));
}

void TestDisputeLineInfo::copyWithStagedCounter_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("withStatus");
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<QString>("status");
    // The line holds indexes 0 to 2, so index 3 adds a fourth entry.
    QTest::newRow("index past the end appends") << 3 << true << QList<double>{10, 20, 30, 99} << "PENDING";
    // Staging at index 1 replaces that entry and drops the ones after it: of 10, 20 and 30 only 10
    // stays, followed by 99.
    QTest::newRow("index 1 keeps the first counter") << 1 << true << QList<double>{10, 99} << "PENDING";
    // The staged entry brings no status, so the line's COUNTERED remains.
    QTest::newRow("no status keeps the line's") << 3 << false << QList<double>{10, 20, 30, 99} << "COUNTERED";
}

void TestDisputeLineInfo::copyWithStagedCounter()
{
    QFETCH(int, index);
    QFETCH(bool, withStatus);
    QFETCH(QList<double>, quantities);
    QFETCH(QString, status);
    DisputeLineCounterEntry e;
    e.index = index;
    e.createdBy = QStringLiteral("SELLER");
    e.qty = 99;
    if (withStatus)
        e.counterStatus = QStringLiteral("PENDING");
    const DisputeLineInfo copy = threeCounters().copyWithStagedCounter(e);
    QList<double> got;
    // -1 marks an entry without a quantity, which no row expects.
    for (const auto& c : copy.counters)
        got << c.qty.value_or(-1);
    QCOMPARE(got, quantities);
    QCOMPARE(copy.counterStatus, status);
    // The source line was created by the BUYER, so SELLER here shows that the staged entry's
    // author replaced it.
    QCOMPARE(copy.createdBy, std::optional<QString>(QStringLiteral("SELLER")));
    QCOMPARE(copy.latestQty, std::optional<double>(99));
    QCOMPARE(copy.latestQtyUnit, std::optional<QString>(QStringLiteral("PC"))); // no unit in the entry
}

void TestDisputeLineInfo::productLookups()
{
    DisputeLineInfo d;
    // Without a product the unit list falls back to these defaults, and no increment is known.
    QCOMPARE(d.quantityUnitOptions(), (QStringList{QStringLiteral("PC"), QStringLiteral("LB"), QStringLiteral("FT")}));
    QCOMPARE(d.orderIncrementFor(QStringLiteral("PC")), std::nullopt);
    // One usable increment and one that is not a number. The text "heavy" must give no increment
    // rather than 0, and PC has no entry at all.
    d.product = std::make_shared<const Json>(Json{{"order_increment_ft", 20}, {"order_increment_lb", "heavy"}});
    QCOMPARE(d.orderIncrementFor(QStringLiteral("FT")), std::optional<double>(20));
    QCOMPARE(d.orderIncrementFor(QStringLiteral("lb")), std::nullopt);
    QCOMPARE(d.orderIncrementFor(QStringLiteral("PC")), std::nullopt);
}

void TestDisputeLineInfo::counterLabels_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("isSeller");
    QTest::addColumn<QString>("label");
    // Index 0 reads "Original" whoever wrote it, and it gets no number.
    QTest::newRow("first entry") << 0 << "SELLER" << "0" << true << "Original";
    // Without an author a later entry is also called "Original", but it keeps its number.
    QTest::newRow("no author") << 2 << "" << "2" << false << "Original (2)";
    QTest::newRow("seller sees own") << 1 << "SELLER" << "1" << true << "Me (1)";
    QTest::newRow("seller sees buyer") << 1 << "BUYER" << "1" << true << "Buyer (1)";
    // A number of only spaces counts as missing, so the index 3 is used instead.
    QTest::newRow("buyer sees supplier, blank number uses index") << 3 << "SELLER" << " " << false << "Supplier (3)";
    // Where both are present the counter number wins over the index: 7, not 2.
    QTest::newRow("buyer sees own") << 2 << "BUYER" << "7" << false << "Me (7)";
}

void TestDisputeLineInfo::counterLabels()
{
    QFETCH(int, index);
    QFETCH(QString, author);
    QFETCH(QString, number);
    QFETCH(bool, isSeller);
    QFETCH(QString, label);
    DisputeLineCounterEntry e;
    e.index = index;
    // An empty cell leaves the author unset, which is not the same as an author with an empty
    // name.
    if (!author.isEmpty())
        e.createdBy = author;
    e.counterNumber = number;
    QCOMPARE(e.labelFor(isSeller) + e.labelSuffix(), label);
}

void TestDisputeLineInfo::parsesDisputeDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("iso date") << "2025-03-07" << QDate(2025, 3, 7);
    QTest::newRow("month/day/year") << "3/7/2025" << QDate(2025, 3, 7);
    QTest::newRow("two-digit year is this century") << "1/5/26" << QDate(2026, 1, 5);
    QTest::newRow("trailing text after the date") << "12/31/2030 (firm)" << QDate(2030, 12, 31);
    QTest::newRow("no date") << "next week" << QDate();
    // February 30 gives no date at all; it does not roll over into March.
    QTest::newRow("impossible day") << "2/30/2025" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestDisputeLineInfo::parsesDisputeDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const std::optional<QDateTime> parsed = parseOmDisputeDate(text);
    // An invalid QDate in the table stands for "no result", so its validity must match whether the
    // parser returned a value.
    QCOMPARE(parsed.has_value(), date.isValid());
    if (parsed)
        QCOMPARE(parsed->date(), date);
}

void TestDisputeLineInfo::formatsTwoDecimals_data()
{
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<QString>("text");
    // An absent value prints the same text as zero, so the two cannot be told apart in the output.
    QTest::newRow("absent") << std::optional<double>() << "0.00";
    QTest::newRow("zero") << std::optional<double>(0) << "0.00";
    QTest::newRow("grouped") << std::optional<double>(1250) << "1,250.00";
    // Rounding works on the size of the number and the sign is kept: .555 becomes .56.
    QTest::newRow("negative, rounded") << std::optional<double>(-1234567.555) << "-1,234,567.56";
}

void TestDisputeLineInfo::formatsTwoDecimals()
{
    QFETCH(std::optional<double>, value);
    QFETCH(QString, text);
    QCOMPARE(formatToTwoDecimalPlaces(value), text);
}

void TestDisputeLineInfo::formatsPreviewCells_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    // A whole quantity loses its decimals, while 12.5 keeps the one it needs.
    QTest::newRow("whole quantity") << "qty" << 3.0 << "" << "3";
    QTest::newRow("fractional quantity") << "qty" << 12.5 << "" << "12.5";
    // The minus sign stands after the dollar sign.
    QTest::newRow("negative extended") << "ext" << -1234.5 << "" << "$-1,234.50";
    QTest::newRow("extended grouped") << "ext" << 1234567.891 << "" << "$1,234,567.89";
    QTest::newRow("four-decimal unit") << "price" << 0.0525 << "LB" << "0.0525 LB";
    QTest::newRow("two-decimal unit") << "price" << 1234.567 << "FT" << "1,234.57 FT";
    // Without a unit the cell ends after the number, with no trailing space.
    QTest::newRow("no price unit") << "price" << 5.0 << "" << "5.00";
}

void TestDisputeLineInfo::formatsPreviewCells()
{
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    // Units listed here are shown with four decimals and others with two. The set holds "lb" while
    // the table passes "LB", so the lookup must ignore case.
    const QSet<QString> four{QStringLiteral("lb")};
    if (kind == QLatin1String("qty"))
        QCOMPARE(formatOrderPreviewQuantity(value), text);
    else if (kind == QLatin1String("ext"))
        QCOMPARE(formatOrderPreviewExtended(value), text);
    else
        QCOMPARE(formatOrderPreviewUnitPriceCell(value, unit, four), text);
}

FERROLYN_TEST_GUILESS_MAIN(TestDisputeLineInfo)
#include "tst_dispute_line_info.moc"
