/*
 * Checks the order model with plain function calls: reading from JSON, writing back, sorting and
 * turning values into display text. Most tests are data tables whose rows name one edge case each,
 * with a short body that runs the same check on every row. Members fall into two groups when read:
 * some accept several kinds of value and fall back to a default, others reject a wrong kind by
 * throwing. Instants are mostly built in UTC so that the machine's own time zone does not decide
 * the result.
 */
#include "features/seller_orders/seller_order.h"
#include "features/seller_orders/seller_order_service.h"
#include "support/ids_of.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::idsOf;

namespace {

// Sets just the members that the sorts and the shape summary are tested with. A null shape gives
// an order with no lines at all, which is different from a line whose shape is empty.
SellerOrder orderWith(const char* id, const char* po, double price, const QDateTime& created, const char* shape)
{
    SellerOrder o;
    o.id = QString::fromLatin1(id);
    o.buyerPoNumber = QString::fromLatin1(po);
    o.sellerPoPrice = price;
    o.createdDate = created;
    if (shape) {
        SellerOrderLine line;
        line.shape = QString::fromLatin1(shape);
        o.items.push_back(line);
    }
    return o;
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

class TestSellerOrder : public QObject {
    Q_OBJECT
private slots:
    void readsTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // The single digit is a fraction of a second, so .5 must become 500 ms and not 5 ms.
        QTest::addRow("space and a short fraction is UTC with padded ms") << "2025-03-04 15:20:11.5" << utc(2025, 3, 4, 15, 20, 11, 500);
        QTest::addRow("no zone is UTC, not local") << "2025-03-04T15:20:11" << utc(2025, 3, 4, 15, 20, 11);
        QTest::addRow("long fraction cut to ms") << "2025-03-04T15:20:11.123456" << utc(2025, 3, 4, 15, 20, 11, 123);
        // 15:20:11 at five hours behind UTC is 20:20:11 UTC.
        QTest::addRow("an offset is honoured") << "2025-03-04T15:20:11-05:00" << utc(2025, 3, 4, 20, 20, 11);
        QTest::addRow("Z") << "2025-03-04T15:20:11Z" << utc(2025, 3, 4, 15, 20, 11);
        // On the 12-hour clock 12 stands for hour 0 before noon and for hour 12 after it, so
        // adding 12 to each PM hour would turn 12:05 PM into 24:05.
        QTest::addRow("12 AM is midnight") << "03/04/2025 12:05 AM" << utc(2025, 3, 4, 0, 5);
        QTest::addRow("12 PM is noon") << "03/04/2025 12:05 PM" << utc(2025, 3, 4, 12, 5);
        QTest::addRow("1 PM is 13") << "03/04/2025 01:05 PM" << utc(2025, 3, 4, 13, 5);
        // The slash form needs two digits for the month; this text is refused rather than read
        // leniently.
        QTest::addRow("one-digit month is no time") << "3/4/2025 12:05 PM" << QDateTime();
        QTest::addRow("bare date is no time") << "2025-03-04" << QDateTime();
        QTest::addRow("garbage") << "soon" << QDateTime();
    }
    void readsTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> got = sellerOrderTimeFrom(text);
        // An invalid expected time marks a row whose text must give no value. The message prints
        // what was read instead, if anything was.
        if (!expected.isValid()) {
            QVERIFY2(!got, qPrintable(got ? got->toString(Qt::ISODateWithMs) : QString()));
            return;
        }
        QVERIFY(got);
        // Converting to UTC first compares the instant, whatever zone or offset the reader
        // attached to it.
        QCOMPARE(got->toUTC(), expected);
    }

    void readsLooseMembers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("stateId");
        QTest::addColumn<bool>("domestic");
        QTest::addColumn<double>("price");
        // The price may come as text and the flag as the number 1; both are understood, as are the
        // plain forms in the next row.
        QTest::addRow("number state and 1") << QByteArray(R"({"state_id":7,"seller_po_price":"12.5","items":[{"domestic_material_only":1}]})") << 7 << true << 12.5;
        QTest::addRow("text state and 0") << QByteArray(R"({"state_id":"7","seller_po_price":3,"items":[{"domestic_material_only":0}]})") << 7 << false << 3.0;
        // A state id must be a whole JSON number or text holding one. The parser keeps 7.0 as a
        // floating value, so it reads as 0, and the text "true" does not set the flag.
        QTest::addRow("7.0 is no state, text true is false") << QByteArray(R"({"state_id":7.0,"seller_po_price":"x","items":[{"domestic_material_only":"true"}]})") << 0 << false << 0.0;
        QTest::addRow("text x") << QByteArray(R"({"state_id":"x","items":[{}]})") << 0 << false << 0.0;
    }
    void readsLooseMembers()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, stateId);
        QFETCH(bool, domestic);
        QFETCH(double, price);
        const SellerOrder o = SellerOrder::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(o.stateId, stateId);
        QCOMPARE(o.items.at(0).domesticMaterialOnly, domestic);
        QCOMPARE(o.sellerPoPrice, price);
    }

    // A fraction beyond the 64-bit range once hit an undefined cast; a line
    // number beyond int once wrapped into another line's number.
    void idsBeyondTheRangeReadAsZero_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("productId");
        QTest::addColumn<int>("poLine");
        QTest::addRow("huge") << QByteArray(R"({"items":[{"product_id":1e300,"po_line":1e300}]})") << qint64(0) << 0;
        // The 64-bit range ends near 9.22e18 on both sides, so -1e19 is already outside it and the
        // line number becomes 0.
        QTest::addRow("huge negative") << QByteArray(R"({"items":[{"product_id":-1e300,"po_line":-1e19}]})") << qint64(0) << 0;
        QTest::addRow("just past the range") << QByteArray(R"({"items":[{"product_id":9.3e18}]})") << qint64(0) << 0;
        // A fraction is cut toward zero, not rounded: -9.5 gives -9 and 3.9 gives 3.
        QTest::addRow("inside, cut") << QByteArray(R"({"items":[{"product_id":-9.5,"po_line":3.9}]})") << qint64(-9) << 3;
        QTest::addRow("largest below the range") << QByteArray(R"({"items":[{"product_id":9.2e18}]})") << qint64(9200000000000000000LL) << 0;
        QTest::addRow("line past int") << QByteArray(R"({"items":[{"product_id":0,"po_line":4294967297}]})") << qint64(0) << 0;
        // One less than the smallest int. The row after it holds the largest int, which must still
        // come through unchanged.
        QTest::addRow("line below int") << QByteArray(R"({"items":[{"product_id":0,"po_line":-2147483649}]})") << qint64(0) << 0;
        QTest::addRow("largest line") << QByteArray(R"({"items":[{"product_id":0,"po_line":2147483647}]})") << qint64(0) << 2147483647;
    }
    void idsBeyondTheRangeReadAsZero()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, productId);
        QFETCH(int, poLine);
        const SellerOrder o = SellerOrder::fromJson(Json::parse(json.toStdString()));
        // The expected value is a filled optional: an id out of range is present and equal to 0,
        // not absent.
        QCOMPARE(o.items.at(0).productId, std::optional<qint64>(productId));
        QCOMPARE(o.items.at(0).poLine, poLine);
    }

    void missingTimesFallBackToTheEpoch()
    {
        // A date without a time of day is not read as a time. The created date then takes its
        // default, while the approval date, which is optional and missing here, stays empty.
        const SellerOrder o = SellerOrder::fromJson(Json::parse(R"({"created_date":"2025-03-04"})"));
        QCOMPARE(o.createdDate, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime));
        QVERIFY(!o.achPoApprovedDate);
    }

    // These members are strict: a value of the wrong kind makes the whole order unreadable, unlike
    // state_id and seller_po_price, which fall back to 0.
    void wrongKindsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("numeric id") << QByteArray(R"({"id":5})");
        QTest::addRow("numeric zip") << QByteArray(R"({"zip":77002})");
        // Text is refused here even though it holds a number, so po_line is stricter than
        // state_id, where "7" is read as 7.
        QTest::addRow("text po_line") << QByteArray(R"({"items":[{"po_line":"1"}]})");
        QTest::addRow("items not a list") << QByteArray(R"({"items":{}})");
        QTest::addRow("line not an object") << QByteArray(R"({"items":[3]})");
        QTest::addRow("hidden as text") << QByteArray(R"({"is_order_hidden":"true"})");
    }
    void wrongKindsFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(SellerOrderFormatError, SellerOrder::fromJson(Json::parse(json.toStdString())));
    }

    // One unreadable offer must not hide every other one.
    void listReplySkipsAnUnreadableRow()
    {
        // The second row fails on its numeric id and the third on its items, so an error inside a
        // row's members costs that row alone. The rest keep their order.
        const auto orders = sellerOrdersFromReply(Json::parse(R"([{"id":"a"},{"id":5},{"id":"c","items":"x"},{"id":"d"}])"));
        QCOMPARE(idsOf(orders), (QStringList{"a", "d"}));
        // A null reply means no orders. A single object is refused, even though it would be a
        // readable order by itself.
        QVERIFY(sellerOrdersFromReply(Json()).empty());
        QVERIFY_THROWS_EXCEPTION(SellerOrderFormatError, sellerOrdersFromReply(Json::parse(R"({"id":"a"})")));
    }

    void roundTripsThroughJson()
    {
        const SellerOrder o = SellerOrder::fromJson(Json::parse(R"({"id":"a","buyer_po_number":"S1","claimed_by":"PENDING",
            "is_order_hidden":true,"payment_method":"ach","seller_po_price":10.5,"state_id":4,"line1":"1 Main",
            "created_date":"2025-03-04T15:20:11Z","ach_po_approved_date":"2025-03-04T16:00:00Z",
            "items":[{"id":"l","po_line":2,"shape":"Angle","product_id":9,"qty":3}]})"));
        // Compares the order with its own second reading, so a member that is read but not
        // written, or written in a form the reader refuses, breaks equality.
        QCOMPARE(SellerOrder::fromJson(o.toJson()), o);
    }

    // A delivery date is read only when the order's JSON can carry it back:
    // an offset that moves the first or last day of the calendar past year 1
    // or 9999 is no time (the epoch default), everything else is kept to the
    // millisecond; either way the order comes back from its own JSON.
    void edgeDatesSurviveTheRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: not read
        // Midnight at +05:30 is 18:30 UTC on the day before, which lies before year 1.
        QTest::addRow("year 1 with a positive offset") << "0001-01-01T00:00+05:30" << QDateTime();
        QTest::addRow("year 1 with seconds and a positive offset") << "0001-01-01T03:00:00+05:30" << QDateTime();
        // 23:00 at -05:00 is 04:00 UTC on the first day of year 10000, beyond the last year with
        // four digits.
        QTest::addRow("year 9999 with a negative offset") << "9999-12-31T23:00:00-05:00" << QDateTime();
        QTest::addRow("year 9999, short form, negative offset") << "9999-12-31T20:00-05:00" << QDateTime();
        // The same first day with the opposite sign moves forward to 05:30 UTC and stays inside
        // the calendar, so it must be read.
        QTest::addRow("year 1 with a negative offset") << "0001-01-01T00:00:00-05:30" << utc(1, 1, 1, 5, 30);
        QTest::addRow("year 9999 with a positive offset") << "9999-12-31T23:00:00+05:00" << utc(9999, 12, 31, 18, 0);
        QTest::addRow("fractional seconds with an offset") << "2025-03-04T15:20:11.25+02:00" << utc(2025, 3, 4, 13, 20, 11, 250);
        // The digits after the milliseconds are dropped. Rounding them up would carry the time
        // into year 10000.
        QTest::addRow("fractional seconds beyond ms, no zone") << "9999-12-31T23:59:59.999999" << utc(9999, 12, 31, 23, 59, 59, 999);
        QTest::addRow("no zone") << "0001-01-01T00:00:00" << utc(1, 1, 1, 0, 0);
        QTest::addRow("Z") << "0001-01-01T00:00:00Z" << utc(1, 1, 1, 0, 0);
        QTest::addRow("Z at the end of the calendar") << "9999-12-31T23:59:59.999Z" << utc(9999, 12, 31, 23, 59, 59, 999);
    }
    void edgeDatesSurviveTheRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // The same text goes into four members: two dates that have a default and two that are
        // optional, one of them on a line.
        const Json reply{{"id", "o"}, {"delivery_date", toStd(text)}, {"created_date", toStd(text)},
                         {"ach_po_approved_date", toStd(text)}, {"items", Json::array({Json{{"created_date", toStd(text)}}})}};
        const SellerOrder o = SellerOrder::fromJson(reply);
        const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
        // When the text is refused, the two plain dates become the epoch at local midnight, while
        // the optional ones checked below become empty.
        QCOMPARE(o.deliveryDate.toUTC(), expected.isValid() ? expected : epoch.toUTC());
        QCOMPARE(o.createdDate.toUTC(), expected.isValid() ? expected : epoch.toUTC());
        QCOMPARE(o.achPoApprovedDate.has_value(), expected.isValid());
        QCOMPARE(o.items.at(0).createdDate.has_value(), expected.isValid());
        const SellerOrder back = SellerOrder::fromJson(o.toJson());
        QCOMPARE(back.deliveryDate.toUTC(), o.deliveryDate.toUTC());
        // Whole-order equality must hold for refused texts too, so the epoch default itself has to
        // survive being written and read again.
        QVERIFY(back == o);
    }

    void availabilityBasis_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withApproval");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime created = utc(2025, 3, 4, 10, 0);
        const QDateTime approved = utc(2025, 3, 4, 12, 0);
        // The approval date is set here as well, two hours after creation, so the row would give
        // 12:00 if the method were not looked at.
        QTest::addRow("marketplace pay ignores approval") << "mardex_pay" << true << created;
        QTest::addRow("other method uses approval") << "ach" << true << approved;
        QTest::addRow("no approval uses created") << "ach" << false << created;
    }
    void availabilityBasis()
    {
        QFETCH(QString, method);
        QFETCH(bool, withApproval);
        QFETCH(QDateTime, expected);
        SellerOrder o;
        o.paymentMethod = method;
        o.createdDate = utc(2025, 3, 4, 10, 0);
        if (withApproval)
            o.achPoApprovedDate = utc(2025, 3, 4, 12, 0);
        QCOMPARE(o.availabilityBasisDate(), expected);
        // The second argument is in minutes: 3 minutes after the basis date is 180 seconds later.
        QCOMPARE(sellerOrderAvailableAt(o, 3), expected.addSecs(180));
    }

    void shapeSummary()
    {
        SellerOrder o = orderWith("1", "S-9", 0, {}, nullptr);
        // With no lines there is no shape to show, so the summary falls back to the PO number.
        QCOMPARE(sellerOrderShapeSummary(o), QStringLiteral("S-9"));
        for (const char* shape : {"Angle", "Plate", "Angle"}) {
            SellerOrderLine line;
            line.shape = QString::fromLatin1(shape);
            o.items.push_back(line);
        }
        o.items.insert(o.items.begin(), SellerOrderLine{}); // a line without shape is skipped
        // Angle occurs on two lines but is listed once, and the empty shape at the front leaves no
        // stray comma.
        QCOMPARE(sellerOrderShapeSummary(o), QStringLiteral("Angle, Plate"));
    }

    // Equal keys must come out in one order whatever order they came in, or rows jump on every rebuild.
    void equalKeysSortByIdWhateverTheInputOrder_data()
    {
        QTest::addColumn<int>("sort");
        // The rows come from the list of sorts itself, so a sort added to that list is tested here
        // without a new row.
        for (SellerOrderSort s : allSellerOrderSorts())
            QTest::addRow("%s", qPrintable(sellerOrderSortLabel(s))) << int(s);
    }
    void equalKeysSortByIdWhateverTheInputOrder()
    {
        QFETCH(int, sort);
        const QDateTime t = utc(2025, 1, 1, 0, 0);
        // Price and date are equal, and the shapes differ only in case, so the three orders tie
        // under each key and the id has to decide.
        std::vector<SellerOrder> orders{orderWith("c", "3", 5, t, "Beam"), orderWith("a", "1", 5, t, "Beam"),
                                        orderWith("b", "2", 5, t, "beam")};
        const QStringList forward = idsOf(sortSellerOrders(orders, SellerOrderSort(sort)));
        // The first input has the ids c, a, b and the reversed one b, a, c. A sort that merely
        // kept tied rows as they came would give two different results.
        std::reverse(orders.begin(), orders.end());
        QCOMPARE(idsOf(sortSellerOrders(orders, SellerOrderSort(sort))), forward);
        QCOMPARE(forward, (QStringList{"a", "b", "c"}));
    }

    void sortsByTheirKeys_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("newest") << int(SellerOrderSort::newestFirst) << QStringList{"z", "y", "x"};
        QTest::addRow("oldest") << int(SellerOrderSort::oldestFirst) << QStringList{"x", "y", "z"};
        // A case-sensitive comparison would put Beam and Plate before the lower-case angle, giving
        // z, x, y.
        QTest::addRow("a to z ignores case") << int(SellerOrderSort::aToZ) << QStringList{"y", "z", "x"};
        QTest::addRow("z to a") << int(SellerOrderSort::zToA) << QStringList{"x", "z", "y"};
        QTest::addRow("highest") << int(SellerOrderSort::highestFirst) << QStringList{"x", "z", "y"};
        QTest::addRow("lowest") << int(SellerOrderSort::lowestFirst) << QStringList{"y", "z", "x"};
    }
    void sortsByTheirKeys()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, expected);
        // The input is already oldest first, so the other five sorts must really move rows to
        // pass.
        const std::vector<SellerOrder> orders{orderWith("x", "1", 300, utc(2025, 1, 1, 0, 0), "Plate"),
                                              orderWith("y", "2", 100, utc(2025, 1, 2, 0, 0), "angle"),
                                              orderWith("z", "3", 200, utc(2025, 1, 3, 0, 0), "Beam")};
        QCOMPARE(idsOf(sortSellerOrders(orders, SellerOrderSort(sort))), expected);
    }

    void formats_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        using std::chrono::milliseconds;
        // 03:00 UTC on March 6 is still 21:00 on March 5 in central time. The month has no leading
        // zero, the day does.
        QTest::addRow("delivery in central time") << formatPreviewDeliveryDate(utc(2025, 3, 6, 3, 0), false) << "Deliver By: 3/05/25";
        QTest::addRow("pickup label") << formatPreviewDeliveryDate(utc(2025, 11, 20, 18, 0), true) << "Pickup By: 11/20/25";
        // Each started minute counts as a whole one and the least shown is 1. So 0, 1 and 60000 ms
        // give 1 minute, 60001 ms gives 2, and a negative time also gives 1.
        QTest::addRow("active in 0") << formatPreviewActiveIn(milliseconds(0)) << "1 minute";
        QTest::addRow("active in 1 ms") << formatPreviewActiveIn(milliseconds(1)) << "1 minute";
        QTest::addRow("active in 60000") << formatPreviewActiveIn(milliseconds(60000)) << "1 minute";
        QTest::addRow("active in 60001") << formatPreviewActiveIn(milliseconds(60001)) << "2 minutes";
        QTest::addRow("active in negative") << formatPreviewActiveIn(milliseconds(-5000)) << "1 minute";
        // The empty second address line adds no separator; only the filled one goes in front of
        // the city.
        QTest::addRow("destination with lines") << formatSummaryDestination("Houston", "TX", "77002", QString("1 Main"), QString()) << "1 Main, Houston, TX 77002";
        QTest::addRow("destination bare") << formatSummaryDestination("Houston", "TX", "77002", std::nullopt, std::nullopt) << "Houston, TX 77002";
        QTest::addRow("row money") << formatPreviewMoney(1234.5) << "$1,234.50";
        // The sign goes before the currency mark, and the cents keep their leading zero.
        QTest::addRow("row money small negative") << formatPreviewMoney(-0.05) << "-$0.05";
        QTest::addRow("row money zero") << formatPreviewMoney(0) << "$0.00";
        // Rounding to cents must carry into the dollars: 9.996 becomes 10.00, not 9.100 or 9.00.
        QTest::addRow("row money carries") << formatPreviewMoney(9.996) << "$10.00";
        QTest::addRow("weight") << formatPreviewWeight(12345.6) << "12,346 LBS";
        // The carry adds a digit, so the thousands separator has to be placed after rounding.
        QTest::addRow("weight half up") << formatPreviewWeight(999.5) << "1,000 LBS";
        QTest::addRow("details money") << formatOrderDetailsMoney(1234.5) << "$ 1,234.50";
        QTest::addRow("details negative") << formatOrderDetailsMoney(-1234.5) << "-$ 1,234.50";
        QTest::addRow("details tiny") << formatOrderDetailsMoney(0.004) << "$ 0.00";
        // Without an amount the flag chooses between the two words; with one, as in the third tax
        // row, the amount is shown even though the flag is set.
        QTest::addRow("tax absent pending") << formatOrderDetailsSalesTax(std::nullopt, true) << "TBD";
        QTest::addRow("tax absent exempt") << formatOrderDetailsSalesTax(std::nullopt, false) << "Exempt";
        QTest::addRow("tax present") << formatOrderDetailsSalesTax(12.5, true) << "$ 12.50";
        // 03:00 UTC on January 1 is 21:00 on December 31 in central time, so the day, the month
        // and the year all change.
        QTest::addRow("summary date in central") << formatSummaryDate(utc(2025, 1, 1, 3, 0)) << "Dec 31, 2024";
        QTest::addRow("summary date") << formatSummaryDate(utc(2025, 3, 5, 18, 0)) << "Mar 05, 2025";
    }
    void formats()
    {
        // The formatted text was produced while the rows were being built, so this body only
        // compares two strings.
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void claimTimeIsOneMinuteLaterOnA12HourClock()
    {
        // 00:04 plus one minute is 00:05, and hour 0 is written as 12. The inputs are in local
        // time so that the expected text is the same in whatever zone the test runs.
        const QDateTime local(QDate(2025, 3, 4), QTime(0, 4), Qt::LocalTime);
        QCOMPARE(formatSellerClaimTime(local), QStringLiteral("12:05 AM"));
        QCOMPARE(formatSellerClaimTime(QDateTime(QDate(2025, 3, 4), QTime(12, 29), Qt::LocalTime)), QStringLiteral("12:30 PM"));
        QCOMPARE(formatSellerClaimTime(QDateTime(QDate(2025, 3, 4), QTime(9, 4), Qt::LocalTime)), QStringLiteral("9:05 AM"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSellerOrder)
#include "tst_seller_order.moc"
