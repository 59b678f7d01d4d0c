/*
 * Checks how purchase order drafts, their lines and the header form made from them are read,
 * written and copied. Most rows hold JSON as text, which is parsed and given to fromJson; the
 * assertions then look at the fields or at what toJson writes. Amounts and dates are read
 * leniently and fall back to zero or the epoch, while badly typed ids, texts and whole numbers
 * throw PoRowTypeError. The process time zone is pinned first, because a date without a time is
 * read as local midnight.
 */
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_header_form_model.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QTest>

#include <ctime>

using namespace ferrolyn;

class TestPoDraftModel : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the other slots and their data functions. tzset() makes the
    // C library read TZ again; under a zone with another offset, the date-only row of dateReading
    // would not come out as 06:00:00.
    void initTestCase()
    {
        qputenv("TZ", "America/Chicago");
        tzset();
    }

    void numberReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("value");
        QTest::addRow("number") << "12.5" << 12.5;
        QTest::addRow("numeric text") << R"("250.5")" << 250.5;
        QTest::addRow("text with blanks and exponent") << R"(" 1.5e2 ")" << 150.0;
        QTest::addRow("grouped text is unreadable") << R"("1,234.50")" << 0.0;
        QTest::addRow("word") << R"("abc")" << 0.0;
        QTest::addRow("empty text") << R"("")" << 0.0;
        QTest::addRow("null") << "null" << 0.0;
        QTest::addRow("boolean") << "true" << 0.0;
    }
    // Unreadable input gives 0.0 and no exception, so the result alone does not tell bad text from
    // a real zero.
    void numberReading()
    {
        QFETCH(QString, json);
        QFETCH(double, value);
        QCOMPARE(po_read::lenientNumber(Json::parse(toStd(json))), value);
    }

    // The two flags follow different rules for the same JSON. pricing_expired is set by true or by
    // a number equal to 1, so 1.0 counts too, while is_converted is set by the boolean alone. The
    // texts "1" and "true" set neither.
    void flagReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("pricingExpired");
        QTest::addColumn<bool>("isConverted");
        QTest::addRow("number 1") << "1" << true << false;
        QTest::addRow("number 1.0") << "1.0" << true << false;
        QTest::addRow("true") << "true" << true << true;
        QTest::addRow("text 1") << R"("1")" << false << false;
        QTest::addRow("text true") << R"("true")" << false << false;
        QTest::addRow("number 0") << "0" << false << false;
    }
    void flagReading()
    {
        QFETCH(QString, json);
        QFETCH(bool, pricingExpired);
        QFETCH(bool, isConverted);
        Json row = Json::parse(R"({"id":"d1"})");
        row["pricing_expired"] = Json::parse(toStd(json));
        row["is_converted"] = Json::parse(toStd(json));
        const PoDraftModel d = PoDraftModel::fromJson(row);
        QCOMPARE(d.pricingExpired, pricingExpired);
        QCOMPARE(d.isConverted, isConverted);
    }

    // The written column is what toJson gives back: UTC, whole seconds, no zone mark. 09:22:10 at
    // -05:00 becomes 14:22:10, and the same clock time at +0100 becomes 08:22:10.
    void dateReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("written");
        QTest::addRow("no zone is UTC") << R"("2025-03-07 14:22:10")" << "2025-03-07 14:22:10";
        QTest::addRow("offset converted to UTC") << R"("2025-03-07T09:22:10-05:00")" << "2025-03-07 14:22:10";
        QTest::addRow("compact offset") << R"("2025-03-07T09:22:10+0100")" << "2025-03-07 08:22:10";
        QTest::addRow("fractions dropped") << R"("2025-03-07T14:22:10.987Z")" << "2025-03-07 14:22:10";
        // On March 7, 2025 Chicago is still on standard time, six hours behind UTC, so local
        // midnight is written as 06:00:00. A text with a time but no zone is taken as UTC instead,
        // so the two forms need separate handling.
        QTest::addRow("date only is local midnight") << R"("2025-03-07")" << "2025-03-07 06:00:00";
        QTest::addRow("empty text: epoch") << R"("")" << "1970-01-01 00:00:00";
        QTest::addRow("word: epoch") << R"("yesterday")" << "1970-01-01 00:00:00";
        QTest::addRow("number: epoch") << "20250307" << "1970-01-01 00:00:00";
    }
    void dateReading()
    {
        QFETCH(QString, json);
        QFETCH(QString, written);
        Json row = Json::parse(R"({"id":"d1"})");
        row["created_date"] = Json::parse(toStd(json));
        const PoDraftModel d = PoDraftModel::fromJson(row);
        QCOMPARE(QString::fromStdString(d.toJson()["created_date"].get<std::string>()), written);
    }

    // An id is enough for a readable draft. Missing amounts become 0 and missing dates the epoch,
    // but a missing total stays absent, which keeps it distinct from a stored total of 0.
    void rowWithOnlyId()
    {
        const PoDraftModel d = PoDraftModel::fromJson(Json::parse(R"({"id":"d1"})"));
        QCOMPARE(d.orderType, PoDraftOrderType::Quote);
        QVERIFY(d.buyerInternalPo.isEmpty() && d.source.isEmpty());
        QCOMPARE(d.depositAmount + d.totalWeight + d.buyerPoPrice + d.salesTax + d.processingFees + d.subscription, 0.0);
        QVERIFY(!d.totalPurchase);
        QCOMPARE(d.shippingDetails, PoShippingDetails{});
        QVERIFY(!d.pricingExpired && !d.isConverted && !d.isConvertedDraftPo);
        QCOMPARE(d.createdDate.toSecsSinceEpoch(), 0);
        QCOMPARE(d.timeStamp.toSecsSinceEpoch(), 0);
    }

    void draftReadAndWrite()
    {
        const Json row = Json::parse(R"({"id":"d7","buyer_internal_po":"Plant 4","order_type":"PO",
            "deposit_amount":"250.5","total_purchase":"abc","sales_tax":null,
            "shipping_details":{"line1":"1 Main","city":"Dallas","zip":"75001","state_id":44,"state_code":"TX"},
            "freight_term":"Will Call","delivery_date":"6/1/26","is_converted_draft_po":true})");
        const PoDraftModel d = PoDraftModel::fromJson(row);
        QCOMPARE(d.orderType, PoDraftOrderType::Po);
        QCOMPARE(d.depositAmount, 250.5);
        // The key is present but its text is unreadable, so the optional holds 0; it is empty when
        // the key is missing.
        QCOMPARE(d.totalPurchase, std::optional<double>(0));
        QCOMPARE(d.shippingDetails.stateId, std::optional<qint64>(44));
        QVERIFY(d.isConvertedDraftPo);

        const Json out = d.toJson();
        QStringList keys;
        for (auto it = out.begin(); it != out.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The keys are joined in iteration order, so this pins their order as well as their names.
        // Fields that the source row lacks are written too.
        QCOMPARE(keys.join(','),
                 QString("id,buyer_internal_po,payment_method,deposit_amount,order_type,shipping_details,freight_term,"
                         "total_weight,buyer_po_price,subscription,sales_tax,processing_fees,total_purchase,source,"
                         "bom_id,pricing_expired,delivery_date,is_converted,is_converted_draft_po,created_date,"
                         "last_price_update_date,time_stamp,user_resale_cert_uuid"));
        QVERIFY(out["order_type"] == Json("PO"));
        QCOMPARE(QString::fromStdString(out["shipping_details"].dump()),
                 QString(R"({"line1":"1 Main","line2":null,"city":"Dallas","zip":"75001","state_id":44,)"
                         R"("state_code":"TX","delivery_address_id":null})"));
        QVERIFY(out["payment_method"].is_null());
        QCOMPARE(PoDraftModel::fromJson(out), d);

        // withId may change nothing but the id: going to srv-1 and back to d7 must give an equal
        // draft.
        const PoDraftModel renamed = d.withId("srv-1");
        QCOMPARE(renamed.id, QString("srv-1"));
        QCOMPARE(renamed.withId("d7"), d);
    }

    // The order type match is case sensitive, so "po" falls back to Quote. The source value joins
    // two fields: the order type picks PO or QUOTE, and isConverted adds -ARCHIVED.
    void orderTypeAndSource()
    {
        QCOMPARE(PoDraftModel::fromJson(Json::parse(R"({"id":"a","order_type":"po"})")).orderType,
                 PoDraftOrderType::Quote);
        PoDraftModel d = PoDraftModel::fromJson(Json::parse(R"({"id":"a","order_type":"PO","is_converted":true})"));
        QCOMPARE(buyerDraftLinesSourceValue(getBuyerDraftLinesSourceFromDraft(d)), QString("PO-ARCHIVED"));
        d.isConverted = false;
        QCOMPARE(buyerDraftLinesSourceValue(getBuyerDraftLinesSourceFromDraft(d)), QString("PO"));
        d.orderType = PoDraftOrderType::Quote;
        QCOMPARE(buyerDraftLinesSourceValue(getBuyerDraftLinesSourceFromDraft(d)), QString("QUOTE"));
        d.isConverted = true;
        QCOMPARE(buyerDraftLinesSourceValue(getBuyerDraftLinesSourceFromDraft(d)), QString("QUOTE-ARCHIVED"));
    }

    // These rows are refused, not patched with a default. A state id of 4.5, for example, throws
    // and is not cut to 4.
    void badlyTypedRowsFail_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addRow("no id") << R"({"buyer_internal_po":"x"})";
        QTest::addRow("numeric id") << R"({"id":5})";
        QTest::addRow("text key holding a number") << R"({"id":"a","source":3})";
        QTest::addRow("fractional state id") << R"({"id":"a","shipping_details":{"state_id":4.5}})";
    }
    void badlyTypedRowsFail()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError, PoDraftModel::fromJson(Json::parse(toStd(json))));
    }

    // The line number comes from po_line when present, else from line_id, else it is 0; poLine is
    // the text form of the same value.
    void draftLines()
    {
        const PoDraftLineModel bare = PoDraftLineModel::fromJson(Json::parse(R"({"line_id":7})"));
        QCOMPARE(bare.qtyUnit, QString("pc"));
        QCOMPARE(bare.priceUnit, QString("pc"));
        QCOMPARE(bare.lineWeightUnit, QString("Lb"));
        QCOMPARE(bare.lineStatus, QString("active"));
        QCOMPARE(bare.lineNumber, 7);
        QCOMPARE(bare.poLine, QString("7"));
        QCOMPARE(bare.unitPrice, 0.0);
        QVERIFY(!bare.buyerPricePerUnit);

        const PoDraftLineModel none = PoDraftLineModel::fromJson(Json::object());
        QCOMPARE(none.lineNumber, 0);
        QCOMPARE(none.poLine, QString("0"));

        const PoDraftLineModel full = PoDraftLineModel::fromJson(Json::parse(
            R"({"po_line":3.0,"line_id":9,"buyer_price_per_unit":"12.3400","line_history":[{"qty":1}],
                "domestic_material_only":1,"product_id":12,"otherDescription":"B"})"));
        // po_line wins over line_id 9. The number becomes 3, but the text keeps the decimal form
        // of the JSON number and reads "3.0".
        QCOMPARE(full.lineNumber, 3);
        QCOMPARE(full.poLine, QString("3.0"));
        QCOMPARE(full.unitPrice, 12.34);
        QCOMPARE(full.buyerPricePerUnit, std::optional<double>(12.34));
        QCOMPARE(full.lineHistory, std::optional<QString>(R"([{"qty":1}])"));
        QVERIFY(full.domesticMaterialOnly);
        QCOMPARE(full.productId, std::optional<qint64>(12));
        QCOMPARE(full.otherDescription, QString("B"));

        QVERIFY(!PoDraftLineModel::fromJson(Json::parse(R"({"line_history":5})")).lineHistory);
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError, PoDraftLineModel::fromJson(Json::parse(R"({"po_line":"3"})")));
    }

    void duplicatedLinesAreRenumbered()
    {
        std::vector<CreatePoLine> lines;
        for (int n : {4, 9, 12}) {
            CreatePoLine l = CreatePoLine::empty(n);
            l.cartItemId = QString("c%1").arg(n);
            l.lineStatus = "active";
            l.description = QString("line %1").arg(n);
            // The placed order's line dates (one of them a day off the new header's).
            l.deliveryDate = QDate(2027, 1, 6);
            l.lineDeliveryDateLabel = "Wed, January 6, 2027";
            l.quantity = n;
            lines.push_back(l);
        }
        const auto out = duplicatedOrderDraftLines(lines);
        QCOMPARE(out.size(), std::size_t(3));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(out[i].lineNumber, i + 1);
            QVERIFY(!out[i].cartItemId && !out[i].lineStatus);
            QCOMPARE(out[i].description, lines[i].description);
            QCOMPARE(out[i].quantity, lines[i].quantity);
            // Only the new draft's header date applies to its lines.
            QVERIFY(!out[i].deliveryDate);
            QVERIFY(!out[i].lineDeliveryDateLabel);
        }
    }

    // Header form model.

    void headerCopyWith()
    {
        PoHeaderFormModel h;
        h.buyerInternalPo = "Job 1";
        h.deliveryDate = QDate(2026, 6, 1);
        h.deliveryDateOffset = 2;
        QCOMPARE(h.copyWith({}), h);
        QVERIFY(!h.copyWith({.deliveryDate = kClear}).deliveryDate);
        // nullopt means "leave as it is", just like a field not named at all. Emptying this text
        // takes an empty QString, as orderInfoFilled does, and emptying an optional field takes
        // kClear.
        QCOMPARE(h.copyWith({.buyerInternalPo = std::nullopt}).buyerInternalPo, QString("Job 1"));
        const auto moved = h.copyWith({.deliveryDate = QDate(2026, 7, 1), .deliveryDateOffset = kClear});
        QCOMPARE(moved.deliveryDate, std::optional<QDate>(QDate(2026, 7, 1)));
        QVERIFY(!moved.deliveryDateOffset);
    }

    // Either flag alone turns isEdit off; a draft that is neither converted nor expired can be
    // edited.
    void headerFromDraft_data()
    {
        QTest::addColumn<bool>("converted");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("isEdit");
        QTest::addRow("converted, prices current") << true << false << false;
        QTest::addRow("open and current") << false << false << true;
        QTest::addRow("open but expired") << false << true << false;
    }
    void headerFromDraft()
    {
        QFETCH(bool, converted);
        QFETCH(bool, expired);
        QFETCH(bool, isEdit);
        PoDraftModel d;
        d.id = "d1";
        d.isConverted = converted;
        d.pricingExpired = expired;
        // With no freight term in the draft, the one passed to fromDraft is used.
        d.freightTerm = QString();
        d.paymentMethod = "ach_credit";
        const auto h = PoHeaderFormModel::fromDraft(d, QString("Delivered"), QDate(2026, 6, 1));
        QCOMPARE(h.isEdit, isEdit);
        QCOMPARE(h.freightTerm, std::optional<QString>("Delivered"));
        QCOMPARE(h.pricingExpired, expired);
        QCOMPARE(h.paymentMethod, d.paymentMethod);
        QVERIFY(!h.userResaleCertUuid && !h.isCheckedTnC && !h.deliveryDateOffset);
    }

    // One header is built up step by step, so the order of the assertions matters: it passes as a
    // quote, fails once it is a PO without a delivery date, and passes again with the date.
    void orderInfoFilled()
    {
        PoHeaderFormModel h;
        h.buyerInternalPo = " ";
        h.shippingDetails.line1 = "1 Main";
        h.shippingDetails.city = "Dallas";
        h.shippingDetails.stateId = 44;
        h.shippingDetails.zip = "75001";
        QVERIFY(isOrderInfoFilled(h)); // a quote needs no date; a blank Job/PO counts
        h.orderType = PoDraftOrderType::Po;
        QVERIFY(!isOrderInfoFilled(h));
        h.deliveryDate = QDate(2026, 6, 1);
        QVERIFY(isOrderInfoFilled(h));
        // copyWith leaves h itself filled, so this failure comes from the zip error alone and the
        // next from the empty Job/PO alone.
        QVERIFY(!isOrderInfoFilled(h.copyWith({.zipError = QString("Zip does not match")})));
        QVERIFY(!isOrderInfoFilled(h.copyWith({.buyerInternalPo = QString()})));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPoDraftModel)
#include "tst_po_draft_model.moc"
