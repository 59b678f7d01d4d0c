// Order cards and the selected order's detail from raw rows, and the
// order-level dispute trails.

#include "features/order_management/models/order_header_dispute.h"
#include "features/order_management/order_management_detail_mapper.h"
#include "features/order_management/order_management_formatters.h"
#include "features/order_management/order_management_list_mapper.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QtTest>

using namespace ferrolyn;

// Feeds raw JSON rows to the list and detail mappers and compares the texts, numbers and dates
// they produce. The list tests take one row per card; the detail tests add an optional detail
// object, whose pending dispute values can take the place of the row's. The last test maps dispute
// trails straight from arrays and derives the restocking fee ledger from one. Buyer and seller
// have separate mappers, so several tests run the same row through both and expect different
// answers.
class TestOrderMapping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardTexts_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("duvanel");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("deliverBy");
        QTest::addColumn<QString>("counterparty");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("disputes");
        // The amount comes as text and is rounded to cents, 1234567.891 giving 1,234,567.89. The
        // weight is rounded to whole pounds, 12345.6 giving 12,346. In the date the day is padded
        // to two digits and the month is not.
        QTest::newRow("text amount, delivery M/D/YYYY")
            << R"({"id":1,"total_purchase":"1234567.891","total_weight":12345.6,"delivery_date":"3/5/2025","seller_company_name":"Acme"})"
            << false << "$1,234,567.89" << "12,346 LBS" << "Deliver By: 3/05/25" << "Fulfilled By: Acme" << "" << -1;
        // A negative weight shows as 0, and a delivery date that cannot be read is shown word for
        // word instead of being dropped.
        QTest::newRow("null amount, no weight, words as date")
            << R"({"id":2,"total_purchase":null,"total_weight":-4,"delivery_date":"next week"})" << false << "$0.00"
            << "0 LBS" << "Deliver By: next week" << "Fulfilled By: -" << "" << -1;
        // The row has both a cancel date and the closed flag, and Canceled wins. The minus sign
        // stands after the dollar sign.
        QTest::newRow("negative, duvanel pickup, canceled beats closed")
            << R"({"id":3,"total_purchase":-1234,"freight_term":"Will Call","delivery_date":"2026-11-21","cancel_date":"2026-01-01","is_closed_order":1,"in_dispute":true,"dispute_count":2})"
            << true << "$-1,234.00" << "0 LBS" << "Pickup By: 11/21/26" << "Fulfilled By: -" << "Canceled" << 2;
        // Three digits after a minus sign must not get a comma, as in $-,123.00. The same Will
        // Call term reads Deliver By here because the flag is false, and a count of 0 is treated
        // as no count.
        QTest::newRow("will call elsewhere, closed, dispute count 0")
            << R"({"id":4,"total_purchase":-123,"freight_term":"Will Call","is_closed_order":1,"in_dispute":1,"dispute_count":0})"
            << false << "$-123.00" << "0 LBS" << "Deliver By: -" << "Fulfilled By: -" << "Closed" << -1;
        // Converting a double outside int's range is undefined behavior in C++, so the count must
        // be limited before the cast: 1.2e27 becomes 2147483647.
        QTest::newRow("a count beyond int is held to its largest")
            << R"({"id":6,"in_dispute":true,"dispute_count":1.2e27})" << false << "$0.00" << "0 LBS" << "Deliver By: -"
            << "Fulfilled By: -" << "" << 2147483647;
        // Far below int's range the result is no count at all, not the smallest int.
        QTest::newRow("a count below int is no count")
            << R"({"id":7,"in_dispute":true,"dispute_count":-1e300})" << false << "$0.00" << "0 LBS" << "Deliver By: -"
            << "Fulfilled By: -" << "" << -1;
        // The count is shown only for an order in dispute; here in_dispute is false and the 3 is
        // ignored.
        QTest::newRow("not in dispute with a count")
            << R"({"id":5,"in_dispute":false,"dispute_count":3})" << false << "$0.00" << "0 LBS" << "Deliver By: -"
            << "Fulfilled By: -" << "" << -1;
    }
    void cardTexts()
    {
        QFETCH(QString, row);
        QFETCH(bool, duvanel);
        const auto item = mapBuyerOrderToListItem(Json::parse(row.toStdString()), duvanel);
        QTEST(item.amountText, "amount");
        QTEST(item.weightText, "weight");
        QTEST(item.deliverByLine, "deliverBy");
        QTEST(item.counterpartyLine, "counterparty");
        QTEST(item.statusLabel.value_or(QString()), "status");
        QTEST(item.disputeCount.value_or(-1), "disputes");
        // None of the rows has a PO number, and the missing text becomes an empty string rather
        // than an error.
        QVERIFY(item.buyerInternalPo.isEmpty());
        QVERIFY(item.poNumber.isEmpty());
    }

    // The list date is a real date, so a text that cannot be read needs a fallback: 1 January
    // 1970.
    void listDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("MM/DD/YYYY") << "03/05/2025" << QDate(2025, 3, 5);
        // Stricter than the card's Deliver By line, which does read 3/5/2025: here month and day
        // need two digits.
        QTest::newRow("single digits are not read") << "3/5/2025" << QDate(1970, 1, 1);
        QTest::newRow("iso") << "2026-02-03T10:00:00" << QDate(2026, 2, 3);
        QTest::newRow("empty") << "" << QDate(1970, 1, 1);
    }
    void listDates()
    {
        QFETCH(QString, text);
        QTEST(om_list_format::listDate(text).date(), "date");
    }

    // The seller's card takes its number from seller_po_number, its date from claimed_date and its
    // other party from the buyer's company.
    void sellerCardAndBadRowTypes()
    {
        const Json row = {{"id", 8},       {"seller_po_number", "S-8"},       {"claimed_date", "2026-04-01"},
                          {"buyer_company_name", "Beta"}, {"shipping_details", {{"city", "Austin"}, {"state_code", "TX"}}},
                          {"is_unread_chat", true}};
        const auto item = mapSellerOrderToListItem(row, false);
        QCOMPARE(item.poNumber, QStringLiteral("S-8"));
        QCOMPARE(item.counterpartyLine, QStringLiteral("Buyer: Beta"));
        QCOMPARE(item.location, std::optional<QString>("Austin, TX"));
        QCOMPARE(item.listDate.date(), QDate(2026, 4, 1));
        QCOMPARE(sideNavCountsOf({item}).ordersWithUnreadChat, 1);
        QCOMPARE(item.amountText, QStringLiteral("$0.00"));
        // The seller's list rows carry the seller's price, not the buyer's total.
        Json priced = row;
        priced["seller_po_price"] = 1840.5;
        QCOMPARE(mapSellerOrderToListItem(priced, false).amountText, QStringLiteral("$1,840.50"));
        QCOMPARE(mapSellerOrderToListItem(priced, false).amount, 1840.5);
        // When both prices are present total_purchase wins, 2000 over 1840.5; the seller's price
        // is used when the total is absent.
        priced["total_purchase"] = 2000;
        QCOMPARE(mapSellerOrderToListItem(priced, false).amountText, QStringLiteral("$2,000.00"));
        priced.erase("total_purchase");
        // The buyer's mapper does not fall back to seller_po_price, so without a total it shows
        // zero.
        QCOMPARE(mapBuyerOrderToListItem(priced, false).amountText, QStringLiteral("$0.00"));
        // A field of the wrong JSON type throws instead of being converted: a number as PO number
        // here, a text as dispute count below. Amounts are more lenient and accept numeric text.
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError, mapBuyerOrderToListItem(Json{{"id", 1}, {"buyer_po_number", 5}}, false));
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError, mapBuyerOrderToListItem(Json{{"id", 1}, {"dispute_count", "2"}}, false));
    }

    // Text that is no number counts as 0, and halves round away from zero, -2.5 giving -3. Unlike
    // the card's weight text, this function lets a negative weight through.
    void weightWithComma()
    {
        QCOMPARE(formatOrderWeightWithComma(Json("abc")), QStringLiteral("0"));
        QCOMPARE(formatOrderWeightWithComma(Json(-2.5)), QStringLiteral("-3"));
        QCOMPARE(formatOrderWeightWithComma(Json("1234567")), QStringLiteral("1,234,567"));
    }

    // With a null detail pointer, address, tax and total are read from the row itself, and the
    // line collections stay empty.
    void detailWithoutDetailRowReadsTheRowAndKeepsAnUnreadableDate()
    {
        const Json row = {{"id", 12},
                          {"buyer_po_number", "P-12"},
                          {"delivery_date", "ASAP please"},
                          {"created_date", "01/05/2026"},
                          {"shipping_details", {{"line1", "1 Main"}, {"city", "Reno"}, {"state_code", "NV"}, {"zip", "89501"}}},
                          {"sales_tax", "7.5"},
                          {"total_purchase", 200}};
        const auto d = mapBuyerOrderDetail(row, nullptr, omProductLookup(Json::object()));
        QCOMPARE(d.id, QStringLiteral("12"));
        // An unreadable delivery date leaves the parsed value empty and keeps the raw text beside
        // it, so the text can still be shown.
        QVERIFY(!d.deliveryDate.has_value()); // not "now"
        QCOMPARE(d.deliveryDateRaw, QStringLiteral("ASAP please"));
        QCOMPARE(d.createdDate.date(), QDate(2026, 1, 5));
        QCOMPARE(d.address.city, QStringLiteral("Reno"));
        QVERIFY(!d.address.line2);
        QVERIFY(d.lines.empty() && d.createPoLines.empty() && d.lineDisputes.isEmpty());
        // With no lines at all, "all lines inactive" would hold trivially; the mapper must report
        // false, or an order without detail would look fully inactive.
        QVERIFY(!d.allLinesInactive);
        QCOMPARE(d.salesTax, 7.5);
        QCOMPARE(d.totalPurchase, std::optional<double>(200));
    }

    // The order's cancellation date reads as a date, not as the backend's timestamp.
    void cancelDateForPeople_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        // The day is taken as written in the UTC timestamp. Converted to local time three or more
        // hours west of UTC, 02:50 on the 31st would show as 12/30/26.
        QTest::addRow("timestamp") << "2026-12-31T02:50:28Z" << "12/31/26";
        QTest::addRow("date") << "2026-01-05" << "1/05/26";
        QTest::addRow("unreadable text") << "yesterday" << "yesterday";
    }
    void cancelDateForPeople()
    {
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        const Json row = {{"id", 12}, {"buyer_po_number", "P-12"}, {"cancel_date", raw.toStdString()}};
        // Both mappers must give the same text, so the rule is checked for the buyer here and the
        // seller next.
        QCOMPARE(mapBuyerOrderDetail(row, nullptr, omProductLookup(Json::object())).cancelDate,
                 std::optional<QString>(shown));
        QCOMPARE(mapSellerOrderDetail(row, nullptr, omProductLookup(Json::object())).cancelDate,
                 std::optional<QString>(shown));
    }

    void detailLinesFromCartAndCounters()
    {
        // The lookup is keyed by the id as text, while the cart item carries product_id as the
        // number 77; the two must still meet.
        const Json products = {{"77", {{"id", 77}, {"description", "Beam"}}}};
        const Json row = {{"id", 1}, {"buyer_po_number", "P1"}, {"in_dispute", 1}, {"sales_tax", 3},
                          {"seller_company_name", "Acme"}, {"current_volume_bracket", 3}};
        // Four cart items, one per case: a line whose last counter was rejected, a line described
        // only by its counter, a line with a counter that is no object, and a canceled line with a
        // fee.
        const Json detail = {
            {"order_level_dispute",
             {{"total_pending_amount", 900}, {"deliver_to", Json::array({Json{{"zip", "10001"}}})}}},
            {"cart_items",
             Json::array({
                 Json{{"po_line", 1}, {"description", "Plate"}, {"qty", "5"}, {"qty_unit", "EA"}, {"product_id", 77},
                      {"product_tag", "own"},
                      {"line_dispute_counter",
                       Json::array({Json{{"qty", 5}, {"qty_unit", "EA"}, {"product_tag", "first"}},
                                    Json{{"qty", 9}, {"created_by", "SELLER"}, {"counter_status", "REJECTED"}}})}},
                 Json{{"po_line", 2},
                      {"line_dispute_counter", Json::array({Json{{"description", "Bar"}, {"po_line", 2}, {"qty", 3}}})}},
                 Json{{"po_line", 3}, {"line_dispute_counter", Json::array({1})}},
                 Json{{"po_line", 4}, {"description", "Gone"}, {"qty_unit", ""}, {"line_cancel_date", "2026-01-05"},
                      {"restocking_fee", "25"}},
             })}};
        const auto d = mapBuyerOrderDetail(row, &detail, omProductLookup(products));
        QCOMPARE(d.lines.size(), std::size_t(3)); // the item with a non-object counter is left out
        QCOMPARE(d.lines[0].quantityUnit, QStringLiteral("EA"));
        // The trail has two entries but the count is 1: the first entry is not counted as a
        // counter.
        QCOMPARE(d.lines[0].counterCount, 1);
        QCOMPARE(d.lines[0].latestCounterStatus, std::optional<QString>("REJECTED"));
        // This item has no description of its own, so the text comes from its counter.
        QCOMPARE(d.lines[1].description, QStringLiteral("Bar"));
        // Rejected last counter: the first counter's values with the item's own tag.
        QCOMPARE(d.createPoLines[0].quantity, std::optional<double>(5));
        // The unit EA is turned into pc in createPoLines, while the same line in d.lines above
        // keeps EA.
        QCOMPARE(d.createPoLines[0].quantityUnit, QStringLiteral("pc"));
        QCOMPARE(d.createPoLines[0].productTag, std::optional<QString>("own"));
        QVERIFY(d.createPoLines[0].product.has_value());
        // A line without a unit keeps an empty one and is not given pc by default.
        QCOMPARE(d.createPoLines.back().quantityUnit, QString());
        // Canceled lines are looked up by line number. The date is shortened for display and the
        // fee, sent as the text "25", becomes a number.
        QCOMPARE(d.canceledLines.value(4).cancelDate, std::optional<QString>("1/05/26"));
        QCOMPARE(d.canceledLines.value(4).restockingFee, std::optional<double>(25));
        QVERIFY(!d.cancelableLineNumbers(false).contains(4));
        QVERIFY(d.cancelableLineNumbers(false).contains(1));
        QCOMPARE(d.address.zip, QStringLiteral("10001"));
        QCOMPARE(d.address.city, QString()); // the latest counter replaces every address field
        QCOMPARE(d.totalPurchase, std::optional<double>(900));
        QCOMPARE(d.salesTax, 3.0); // absent from the dispute: the row's
        QVERIFY(d.lineDisputes.contains(1));
    }

    // The dispute's weight replaces the row's 500 only if it is neither zero nor the same: 0 and
    // 500 leave it unchanged, 650 is taken and sets the flag.
    void sellerWeightAndMoney()
    {
        const Json row = {{"id", 1}, {"seller_po_number", "S1"}, {"buyer_po_number", "P1"}, {"total_weight", 500},
                          {"deposit", 9}, {"subscription", 9}, {"freight_fee", 9}};
        // The first pair names its type so that the loop's list type can be deduced; the plain
        // braces after it follow that type.
        for (const auto& [disputeWeight, changed] : {std::pair{0, false}, {500, false}, {650, true}}) {
            const Json detail = {{"order_level_dispute", {{"total_weight", disputeWeight}}}};
            const auto d = mapSellerOrderDetail(row, &detail, omProductLookup(Json::object()));
            QCOMPARE(d.weightChangedByDispute, changed);
            QCOMPARE(d.totalWeight, changed ? 650.0 : 500.0);
            // The row has 9 in each of these fees, yet the seller's detail reports zero for them.
            QCOMPARE(d.deposit + d.subscription + d.freightFee, 0.0);
            // Both PO numbers are in the row, and the one for the seller's requests must be the
            // seller's own.
            QCOMPARE(d.sellerPayloadPoNumber(), QStringLiteral("S1"));
            QVERIFY(d.hasOrderLevelDispute);
        }
    }

    // The seller's tax is the pending sale's while changes are open, else the stored one;
    // the buyer's processing fee is read for its ledger row.
    void sellerPendingTaxAndBuyerFee()
    {
        const Json row = {{"id", 1}, {"seller_po_number", "S1"}, {"buyer_po_number", "P1"}, {"seller_sales_tax", 347.35},
                          {"processing_fees", 94.21}};
        const Json pending = {{"order_level_dispute", {{"sales_tax", 423.21}}}};
        QCOMPARE(mapSellerOrderDetail(row, &pending, omProductLookup(Json::object())).salesTax, 423.21);
        // An empty object is not the same as a null detail: there is a detail, but without a
        // dispute, so the stored tax applies.
        const Json none = Json::object();
        QCOMPARE(mapSellerOrderDetail(row, &none, omProductLookup(Json::object())).salesTax, 347.35);
        QCOMPARE(mapBuyerOrderDetail(row, &none, omProductLookup(Json::object())).processingFees, 94.21);
    }

    // The same trail is mapped for both sides, the last argument being true for the seller. An
    // entry without created_by is the original; the viewer's own entries read Me, the other side's
    // Supplier or Buyer.
    void headerTrailAuthorsAndLedger()
    {
        const Json trail = Json::array({Json{{"delivery_date", "2026-01-05"}},
                                        Json{{"created_by", "BUYER"}, {"delivery_date", "1/9/26"}},
                                        Json{{"created_by", "SELLER"}, {"counter_status", "PENDING"}, {"counter_id", "c3"}}});
        const auto buyer = mapHeaderDispute(trail, formatOmDeliverByValue, false);
        QVERIFY(buyer);
        QCOMPARE(buyer->entries[0].author, QStringLiteral("Originally"));
        QCOMPARE(buyer->entries[0].value, QStringLiteral("Mon, Jan 05, 2026"));
        QCOMPARE(buyer->entries[1].author, QStringLiteral("Me"));
        QCOMPARE(buyer->latestAuthor(), std::optional<QString>("Supplier"));
        // The latest entry is pending and comes from the seller, so the buyer can act on it; its
        // counter id is the one kept for the answer.
        QVERIFY(buyer->isActionable());
        QCOMPARE(buyer->counterId, std::optional<QString>("c3"));
        const auto seller = mapHeaderDispute(trail, formatOmDeliverByValue, true);
        QCOMPARE(seller->entries[1].author, QStringLiteral("Buyer"));
        QCOMPARE(seller->entries[2].author, QStringLiteral("Me"));

        // Entries that are no objects are skipped, but "latest" goes by the last place in the raw
        // array. Here that place holds 5, so the remaining entry is not marked as latest and there
        // is no counter id. With no object at all there is no dispute.
        const auto lastNotObject = mapHeaderDispute(Json::array({Json::object(), 5}), formatOmDeliverByValue, false);
        QVERIFY(lastNotObject && !lastNotObject->entries[0].isLatest && !lastNotObject->counterId);
        QVERIFY(!mapHeaderDispute(Json::array({1, 2}), formatOmDeliverByValue, false));

        const Json fees = Json::array({Json::object(), Json{{"created_by", "SELLER"}, {"restocking_fee", 250}},
                                       Json{{"created_by", "BUYER"}, {"restocking_fee", "300"}}});
        // Three entries give two rows, because the first has no fee. The first fee, 250, is
        // labeled as the original although the seller made it; the next, 300, gets its author and
        // a running number. The space after Original belongs to the label.
        const auto ledger = restockingFeeLedger(mapHeaderDispute(fees, formatOmCancelOrderValue, false));
        QCOMPARE(ledger.size(), std::size_t(2));
        QCOMPARE(ledger[0], (RestockingFeeLedgerRow{"250.00", "Original "}));
        QCOMPARE(ledger[1], (RestockingFeeLedgerRow{"300.00", "Me(1)"}));
        // Missing address parts are left out together with their separators, so a lone zip has no
        // stray comma. An address with no parts shows a dash.
        QCOMPARE(formatOmDeliverToValue(Json{{"zip", "10001"}}), QStringLiteral("10001"));
        QCOMPARE(formatOmDeliverToValue(Json{{"line1", "1 Main"}, {"city", "Reno"}, {"state_code", "NV"}, {"zip", "1"}}),
                 QStringLiteral("1 Main, Reno, NV 1"));
        QCOMPARE(formatOmDeliverToValue(Json::object()), QStringLiteral("-"));
    }
};

// Builds a main function without a GUI; the .moc include after it supplies the meta-object code
// for the class above.
FERROLYN_TEST_GUILESS_MAIN(TestOrderMapping)
#include "tst_order_mapping.moc"
