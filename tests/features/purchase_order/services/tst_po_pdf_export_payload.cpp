/*
 * Checks the JSON payload that describes a purchase order or quote for the PDF export. The
 * fixtures supply a context with user, settings and locations, a draft and its lines;
 * buildPdfExportPayload merges them, and the tests compare key order, texts and amounts. Separate
 * tables narrow down the freight term, the choice of delivery location and the rounding of the
 * total weight. The last test converts a live order line into the draft line type that the payload
 * builder takes as input.
 */
#include "features/purchase_order/services/po_pdf_export_payload.h"

#include <QTest>

using namespace ferrolyn;

namespace {

// Covers the fields that decide whether a line is printed and what it weighs; callers add the
// others they need.
PoDraftLineModel printedLine(const QString& poLine, const QString& description, double qty, double weight)
{
    PoDraftLineModel l;
    l.poLine = poLine;
    l.description = description;
    l.qty = qty;
    l.lineWeight = weight;
    return l;
}

// The two locations are made easy to tell apart: the first opens on Monday and needs no
// appointment, the second opens on Wednesday and needs one.
PdfExportContext fixtureContext()
{
    PdfExportContext c;
    c.user = PdfExportUser{"Acme Steel", "buyer@acme.test", "Jane Doe"};
    // A price in a listed unit gets four decimals and other prices get two: 12.5 per CWT prints as
    // 12.5000, 3.456 per ft as 3.46.
    c.fourDecimalUnits = {"cwt"};
    c.buyerSettingsData = Json::parse(R"({"user":{"phone":"555-0100"}})");
    // The closing hour 19 comes out as N/A in the payload, whereas 7 to 16 prints as 7 am to 4 pm.
    PoShipToLocation first{"loc-1", false, "", "", "", "", false, {{"Monday", true, "6", "19"}}};
    // Thursday has hours but its flag is false, and the flag wins: the payload says Closed.
    PoShipToLocation second{"loc-2", true, "Sam", "Lee", "555-0199", "sam@acme.test", false,
                            {{"Wednesday", true, "7", "16"}, {"Thursday", false, "7", "16"}}};
    c.shipToLocations = {first, second};
    c.clientId = "zdx";
    return c;
}

// No totalPurchase is stored here, so the builder has to add it up: 1000 + 82.5 + 5 + 100 =
// 1187.5.
PoDraftModel fixturePo()
{
    PoDraftModel d;
    d.id = "po-1";
    d.orderType = PoDraftOrderType::Po;
    d.buyerInternalPo = "PO-77";
    d.createdDate = QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
    d.deliveryDate = "6/3/26";
    d.freightTerm = "Will Call";
    d.shippingDetails.line1 = "1 Main";
    d.shippingDetails.city = "Dallas";
    d.shippingDetails.stateCode = "TX";
    d.shippingDetails.zip = "75001";
    d.shippingDetails.deliveryAddressId = "loc-2";
    d.buyerPoPrice = 1000;
    d.salesTax = 82.5;
    d.processingFees = 5;
    d.depositAmount = 100;
    d.paymentMethod = "ach_credit";
    return d;
}

std::vector<PoDraftLineModel> printedFixtureLines()
{
    // The description uses both separators: the piece before the first one becomes description,
    // and the others are joined with newlines into otherDescription.
    PoDraftLineModel a = printedLine("1", "FLAT BAR<br>A36\nHot rolled", 1234.5, 1000.004);
    a.productTag = "P-1";
    a.qtyUnit = "pc";
    a.unitPrice = 12.5;
    a.priceUnit = "CWT ";
    a.lineTotal = 15431.25;
    a.domesticMaterialOnly = true;
    PoDraftLineModel noQty = printedLine("2", "ROUND", 0, 50);
    PoDraftLineModel noDescription = printedLine("3", "", 4, 50);
    PoDraftLineModel skipped = printedLine("4", "PIPE", 4, 50);
    skipped.lineStatus = "SKIPPED";
    PoDraftLineModel lowerCase = printedLine("5", "ANGLE", 2, 2000.004);
    lowerCase.lineStatus = "skipped";
    lowerCase.qtyUnit = "ft";
    lowerCase.priceUnit = "ft";
    lowerCase.unitPrice = 3.456;
    lowerCase.lineTotal = 6.912;
    return {a, noQty, noDescription, skipped, lowerCase};
}

// Keeps the iteration order of the object, so comparing with a list checks the order of the keys
// as well as their names.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace

class TestPoPdfExportPayload : public QObject {
    Q_OBJECT
private slots:
    void purchaseOrderPayload()
    {
        const Json p = buildPdfExportPayload(fixtureContext(), fixturePo(), printedFixtureLines());
        QCOMPARE(keysOf(p), QStringList({"file_type", "details", "items", "receivingHours", "delivery_appt_data",
                                         "file_name"}));
        QVERIFY(p["file_type"] == "TemplateExportPdf");
        QVERIFY(p["file_name"] == "order_review");

        const Json& d = p["details"];
        QCOMPARE(keysOf(d), QStringList({"companyName", "poNo", "version", "draftDate", "deliveryDueDate",
                                         "freightTerm", "shipTo", "contact_info", "totalOrderWeight", "materialTotal",
                                         "salesTax", "totalPurchase", "depositAmount", "selectedOptionPayment"}));
        QVERIFY(d["companyName"] == "Acme Steel");
        QVERIFY(d["poNo"] == "PO-77");
        QVERIFY(d["version"] == "SAVED DRAFT");
        QVERIFY(d["draftDate"] == "6/1/26");
        QVERIFY(d["deliveryDueDate"] == "6/3/26");
        QVERIFY(d["freightTerm"] == "Will Call"); // the draft's own term, not the delivered text
        // line2 isn't set, but its separator stays, which leaves a lone comma on the third row.
        QVERIFY(d["shipTo"] == "Acme Steel,\n 1 Main,\n ,\n Dallas, TX 75001");
        // Name and email come from the context's user, the phone from user.phone in the buyer
        // settings.
        QVERIFY(d["contact_info"] == "Jane Doe\nbuyer@acme.test\n555-0100");
        QVERIFY(d["totalOrderWeight"] == "3,000"); // 1000.00 + 2000.00 of the printed lines only
        QVERIFY(d["materialTotal"] == 1000.0);
        QVERIFY(d["salesTax"] == 82.5);
        QVERIFY(d["totalPurchase"] == 1187.5); // material + tax + fees + deposit + subscription
        QVERIFY(d["depositAmount"] == 100.0);
        QVERIFY(d["selectedOptionPayment"] == "ach_credit");

        const Json& items = p["items"];
        QCOMPARE(items.size(), std::size_t(2));
        QCOMPARE(keysOf(items[0]), QStringList({"po_line", "product_tag", "description", "otherDescription", "qty",
                                                "qty_unit", "price", "price_unit", "extended", "line_weight",
                                                "line_weight_unit", "domesticMaterialOnly", "lineStatus"}));
        const Json& a = items[0];
        QVERIFY(a["po_line"] == "1");
        QVERIFY(a["product_tag"] == "P-1");
        QVERIFY(a["description"] == "FLAT BAR");
        QVERIFY(a["otherDescription"] == "A36\nHot rolled");
        QVERIFY(a["qty"] == "1,234.50");
        QVERIFY(a["qty_unit"] == "pc");
        QVERIFY(a["price"] == "12.5000"); // "CWT " trimmed and lower-cased is a four-decimal unit
        QVERIFY(a["price_unit"] == "CWT ");
        QVERIFY(a["extended"] == 15431.25);
        QVERIFY(a["line_weight"] == "1,000.00");
        QVERIFY(a["line_weight_unit"] == "Lb");
        QVERIFY(a["domesticMaterialOnly"] == true);
        QVERIFY(a["lineStatus"] == "active");
        const Json& b = items[1];
        QVERIFY(b["po_line"] == "5"); // "skipped" in lower case is printed
        QVERIFY(b["otherDescription"] == "");
        QVERIFY(b["price"] == "3.46");
        QVERIFY(b["lineStatus"] == "skipped");

        // The draft's address id picks the second location.
        QVERIFY(p["receivingHours"] == Json::parse(R"([{"day":"Wednesday","timing":"7 am to 4 pm"},
                                                      {"day":"Thursday","timing":"Closed"}])"));
        QVERIFY(p["delivery_appt_data"] == Json::parse(R"({"is_appt_required":true,"first_name":"Sam",
            "last_name":"Lee","email":"sam@acme.test","phone":"555-0199"})"));
    }

    // An empty context and a sparse draft show the fallbacks: user texts become empty strings, the
    // date and payment method null, and the lists empty arrays instead of null.
    void quotePayloadWithoutUser()
    {
        PdfExportContext c;
        PoDraftModel d;
        d.id = "q-1";
        d.buyerInternalPo = "Q-1";
        d.createdDate = QDateTime(QDate(2005, 5, 3), QTime(9, 0), Qt::UTC);
        // The optional is set but holds an empty string, and the payload must still give null for
        // it.
        d.deliveryDate = QString();
        d.freightTerm = "Delivered";
        d.shippingDetails.line2 = "Suite 4";
        d.buyerPoPrice = 900;
        d.totalPurchase = 0;
        const Json p = buildPdfExportPayload(c, d, {});
        const Json& details = p["details"];
        QVERIFY(details["companyName"] == "");
        // Day, month and the last two digits of the year are written without leading zeros, so
        // 2005 ends up as 5.
        QVERIFY(details["draftDate"] == "5/3/5");
        QVERIFY(details["deliveryDueDate"].is_null());
        QVERIFY(details["freightTerm"] == "FOB Destination (Delivered)");
        // Company, line1, city, state and zip are empty, yet their separators remain. The two
        // adjacent literals join, so the text ends in a comma and two spaces, one ahead of the
        // state and one ahead of the zip.
        QVERIFY(details["shipTo"] == ",\n ,\n Suite 4,\n , " " ");
        // The newline between the empty name and email stays; without a phone there is no second
        // one.
        QVERIFY(details["contact_info"] == "\n");
        QVERIFY(details["totalOrderWeight"] == "0");
        QVERIFY(details["totalPurchase"] == 0.0); // a stored total wins, even 0
        QVERIFY(details["selectedOptionPayment"].is_null());
        QVERIFY(p["items"] == Json::array());
        QVERIFY(p["receivingHours"] == Json::array());
        // With no location to choose from, the contact keys are left out instead of being sent
        // empty.
        QVERIFY(p["delivery_appt_data"] == Json::parse(R"({"is_appt_required":false})"));
    }

    void freightTerm_data()
    {
        QTest::addColumn<QString>("term"); // "-" = none
        QTest::addColumn<QString>("text");
        QTest::addRow("will call") << "Will Call" << "Will Call";
        QTest::addRow("delivered") << "Delivered" << "FOB Destination (Delivered)";
        QTest::addRow("none defaults to delivered") << "-" << "FOB Destination (Delivered)";
    }
    void freightTerm()
    {
        QFETCH(QString, term);
        QFETCH(QString, text);
        // A QString column can't express a missing term, so the dash is turned into nullopt here.
        QCOMPARE(pdfFreightTermText(term == "-" ? std::nullopt : std::optional<QString>(term)), text);
    }

    // The rows pin down the order of choice: a sole location is taken whatever the id, then a
    // matching id, then the default location, then the first. The first opening day shows which
    // one was picked.
    void deliveryLocation_data()
    {
        QTest::addColumn<QString>("addressId"); // "-" = none
        QTest::addColumn<bool>("secondIsDefault");
        QTest::addColumn<bool>("onlyFirst");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("firstDay"); // "" = no hours
        QTest::addColumn<bool>("appt");
        QTest::addRow("one location whatever the id") << "loc-9" << false << true << "zdx" << "Monday" << false;
        QTest::addRow("no id, no default: first location") << "-" << false << false << "zdx" << "Monday" << false;
        QTest::addRow("no id: the default location") << "-" << true << false << "zdx" << "Wednesday" << true;
        QTest::addRow("unknown id: default rule") << "loc-9" << false << false << "zdx" << "Monday" << false;
        QTest::addRow("Duvanel: no hours, appointment still follows")
            << "loc-2" << false << false << "duvanel" << "" << true;
    }
    void deliveryLocation()
    {
        QFETCH(QString, addressId);
        QFETCH(bool, secondIsDefault);
        QFETCH(bool, onlyFirst);
        QFETCH(QString, client);
        QFETCH(QString, firstDay);
        QFETCH(bool, appt);
        PdfExportContext c = fixtureContext();
        c.clientId = client;
        // Has to come before the resize, which removes element 1.
        c.shipToLocations[1].isDefault = secondIsDefault;
        if (onlyFirst)
            c.shipToLocations.resize(1);
        PoDraftModel d = fixturePo();
        d.shippingDetails.deliveryAddressId = addressId == "-" ? std::nullopt : std::optional<QString>(addressId);
        const Json p = buildPdfExportPayload(c, d, {});
        // An empty list has no element 0 to look at, so the case without hours is checked
        // separately.
        if (firstDay.isEmpty())
            QVERIFY(p["receivingHours"].empty());
        else
            QVERIFY(p["receivingHours"][0]["day"] == toStd(firstDay));
        QVERIFY(p["delivery_appt_data"]["is_appt_required"] == appt);
        if (firstDay == "Monday")
            QVERIFY(p["receivingHours"][0]["timing"] == "6 am to N/A");
    }

    void totalWeight_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<QString>("text");
        // Weights are rounded to two decimals per line and then added: 1000.00 + 2000.00 prints as
        // 3,000. Rounding only the sum, 3000.008, would print 3,000.01.
        QTest::addRow("rounded parts add to a whole") << 1000.004 << 2000.004 << "3,000";
        QTest::addRow("fractional total") << 1000.5 << 2000.25 << "3,000.75";
        // Each 0.005 becomes 0.01 before the addition; summing first would give just 0.01.
        QTest::addRow("halves round up per line") << 0.005 << 0.005 << "0.02";
    }
    void totalWeight()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(QString, text);
        QCOMPARE(pdfTotalOrderWeight({printedLine("1", "A", 1, first), printedLine("2", "B", 1, second)}), text);
    }

    void descriptionSplit()
    {
        // An empty text still yields one empty piece, so there is a first piece to use as the
        // description.
        QCOMPARE(splitPdfDescription("A<br>B\nC"), QStringList({"A", "B", "C"}));
        QCOMPARE(splitPdfDescription(""), QStringList({""}));
    }

    void liveLineForExport()
    {
        CreatePoLine line = CreatePoLine::empty(4);
        line.description = "FLAT";
        line.quantity = 2;
        line.quantityUnit = "PC";
        line.pricingUnit = "CWT";
        line.extendedPrice = 30;
        line.unitPrice = 15;
        line.domesticOnly = true;
        // By these increments one piece weighs 40 lb, so the quantity of 2 PC gives the line
        // weight of 80 expected below.
        line.product = makeProductRow(Json::parse(R"({"order_increment_ft":20,"order_increment_lb":40,"order_increment_pc":1})"));
        // The line number also supplies poLine as text, and both prices arrive as they were set on
        // the live line.
        const PoDraftLineModel d = exportLineFromLive(line);
        QCOMPARE(d.lineNumber, 4);
        QCOMPARE(d.poLine, QString("4"));
        QCOMPARE(d.lineWeight, 80.0);
        QCOMPARE(d.lineWeightUnit, QString("Lb"));
        QCOMPARE(d.lineStatus, QString("active"));
        QCOMPARE(d.qtyUnit, QString("PC"));
        QCOMPARE(d.priceUnit, QString("CWT"));
        QCOMPARE(d.lineTotal, 30.0);
        QCOMPARE(d.unitPrice, 15.0);
        QVERIFY(d.domesticMaterialOnly && d.otherDescription.isEmpty() && !d.id && !d.productId);

        // A blank live line converts to zeros and an empty text. With no quantity and no
        // description, it would then be left out of the printed items.
        const PoDraftLineModel empty = exportLineFromLive(CreatePoLine::empty(7));
        QCOMPARE(empty.qty, 0.0);
        QCOMPARE(empty.lineWeight, 0.0);
        QCOMPARE(empty.description, QString());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPoPdfExportPayload)
#include "tst_po_pdf_export_payload.moc"
