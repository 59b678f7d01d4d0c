/*
 * Pins down the value types of the extractor: extracted rows, the submission payload, the upload
 * model and the boxes drawn on a page. Rows have two JSON forms, a stored one that must read back
 * to an equal row and a wire one that goes out only and renames, drops and nulls fields. The small
 * builders below supply catalogue products and a filled row, so the tests state just what they
 * vary.
 */
#include "features/bom_pdf_extractor/models/bom_box.h"
#include "features/bom_pdf_extractor/models/bom_models.h"

#include <QTest>

using namespace ferrolyn;

// Test columns carry their values in a QVariant, which needs the type known to the meta-type
// system. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(NormalizedRect)

namespace {

// A null id leaves the Product_ID key out altogether instead of storing a null, which gives the
// wire test a product without an id.
Json catalogueRow(Json id, const char* description)
{
    Json r = Json::object();
    if (!id.is_null())
        r["Product_ID"] = id;
    r["UI_Description"] = description;
    return r;
}

// Two calls give equal contents but different ids, so two sample rows never compare equal.
BomExtractedRow sampleRow()
{
    BomExtractedRow::Columns c;
    c.length = u"20'"_qs;
    c.quantity = u"4"_qs;
    c.grade = u"A992"_qs;
    c.searchString = u"W8X10 20' A992"_qs;
    c.splitString = u"W 8 X 10 240.0 A992"_qs;
    c.matchedProducts = {catalogueRow(5, "W8X10 A992 20'")};
    c.selectedProducts = c.matchedProducts;
    return BomExtractedRow::create(u"W8X10"_qs, u"W8X10 A992 20'"_qs, 1, c);
}

} // namespace

class TestBomModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createdRowIsApproved()
    {
        const BomExtractedRow a = sampleRow();
        const BomExtractedRow b = sampleRow();
        QCOMPARE(a.status, u"APPROVED"_qs);
        QVERIFY(a.confidence == Json(100));
        QCOMPARE(a.id.size(), 36);
        QVERIFY(a.id != b.id);
    }

    void storedFormRoundTrips()
    {
        const BomExtractedRow row = sampleRow();
        const Json j = row.toJson();
        QStringList keys;
        for (const auto& [k, v] : j.items())
            keys << QString::fromStdString(k);
        // The comparison covers order as well as names, so a field inserted in the middle of the
        // stored form fails here even if it reads back correctly.
        QCOMPARE(keys, (QStringList{u"id"_qs, u"description"_qs, u"length"_qs, u"lengthUm"_qs, u"partNumber"_qs,
                                    u"quantity"_qs, u"quantityUm"_qs, u"specification"_qs, u"grade"_qs,
                                    u"matchedProduct"_qs, u"confidence"_qs, u"status"_qs, u"searchString"_qs,
                                    u"splitString"_qs, u"matchedProductCount"_qs, u"matchedProducts"_qs,
                                    u"selectedProducts"_qs}));
        QVERIFY(BomExtractedRow::fromJson(j) == row);
    }

    // A stored row with gaps gets PENDING and confidence 0, whereas a row made by create starts as
    // APPROVED with 100. Reading must not promote an incomplete record to an approved one.
    void storedRowDefaults()
    {
        Json j = Json::object();
        j["confidence"] = 87.5;
        const BomExtractedRow a = BomExtractedRow::fromJson(j);
        QVERIFY(a.confidence == Json(87.5));
        QCOMPARE(a.status, u"PENDING"_qs);
        QVERIFY(!a.matchedProduct);
        QCOMPARE(a.description, QString());
        // Without a stored id every read gets a fresh one.
        QVERIFY(!(BomExtractedRow::fromJson(j) == a));

        const BomExtractedRow b = BomExtractedRow::fromJson(Json::object());
        QVERIFY(b.confidence == Json(0));
        QCOMPARE(b.matchedProductCount, 0);
    }

    // Absent fields fall back to defaults, but a present field of the wrong kind is refused. Not
    // even the text "1" is converted to a count.
    void storedRowOfWrongKindFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("number for a text") << QByteArray(R"({"description": 5})");
        QTest::addRow("text for a number") << QByteArray(R"({"confidence": "90"})");
        QTest::addRow("text for a list") << QByteArray(R"({"matchedProducts": "x"})");
        QTest::addRow("text for the count") << QByteArray(R"({"matchedProductCount": "1"})");
        QTest::addRow("not an object") << QByteArray(R"([1])");
    }
    void storedRowOfWrongKindFails()
    {
        QFETCH(QByteArray, json);
        // All the texts are valid JSON, so the exception has to come from fromJson and not from
        // the parser.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BomExtractedRow::fromJson(Json::parse(json.toStdString())));
    }

    void copyWithTellsNullFromOmitted()
    {
        const BomExtractedRow row = sampleRow();
        BomRowChanges keep;
        keep.quantity = u"6"_qs;
        const BomExtractedRow kept = row.copyWith(keep);
        QCOMPARE(kept.matchedProduct, row.matchedProduct);
        QCOMPARE(kept.quantity, u"6"_qs);
        QCOMPARE(kept.id, row.id);
        QCOMPARE(kept.splitString, row.splitString);

        BomRowChanges clear;
        // An empty inner optional is a change that says clear; a change left untouched says keep.
        // Assigning std::nullopt here would empty the outer level and so mean keep.
        clear.matchedProduct = std::optional<QString>();
        const BomExtractedRow cleared = row.copyWith(clear);
        QVERIFY(!cleared.matchedProduct);
        QCOMPARE(cleared.quantity, u"4"_qs);
    }

    void wireResultNullsEmptyTexts()
    {
        BomExtractedRow::Columns c;
        c.matchedProducts = {catalogueRow(nullptr, "NO ID"), catalogueRow(9, "W8")};
        const Json w = BomExtractedRow::create(u"W8"_qs, std::nullopt, 1, c).toWireResult(3, 12);
        QVERIFY(w["product_tag"].is_null());
        QVERIFY(w["qty"].is_null());
        QVERIFY(w["qty_unit"].is_null());
        QCOMPARE(w["product_index"].get<int>(), 3);
        QCOMPARE(w["total_pages"].get<int>(), 12);
        QCOMPARE(w["current_page"].get<int>(), 1);
        // Products shrink to their ids on the wire, and the one without an id drops out, leaving 9
        // alone. The selection is separate: nothing was selected, so its list is empty although
        // products matched.
        QCOMPARE(QByteArray::fromStdString(w["matched_products"].dump()), QByteArray("[9]"));
        QCOMPARE(QByteArray::fromStdString(w["selected_products"].dump()), QByteArray("[]"));
        QVERIFY(!w.contains("lengthUm") && !w.contains("id"));
        QCOMPARE(w.begin().key(), std::string("original_line_status"));
        QCOMPARE(w.size(), std::size_t(27));

        // Only empty texts become null. "0" is a real quantity and has to arrive as the text "0".
        c.quantity = u"0"_qs;
        c.partNumber = u"PN"_qs;
        const Json z = BomExtractedRow::create(u"W8"_qs, std::nullopt, 0, c).toWireResult(1, 1);
        QCOMPARE(z["qty"].get<std::string>(), std::string("0"));
        QCOMPARE(z["product_tag"].get<std::string>(), std::string("PN"));
    }

    void payloadNumbersRowsFromOne()
    {
        BomSubmissionPayload p;
        p.totalPages = 12;
        p.fileName = u"bom.pdf"_qs;
        p.line1 = u"ignored"_qs;
        p.rows = {sampleRow(), sampleRow(), sampleRow()};
        const Json j = p.toJson();
        QCOMPARE(j["result"].size(), std::size_t(3));
        // Positions count from one, so the row at index 2 goes out as 3. The payload also passes
        // its own page total, 12, to each row.
        QCOMPARE(j["result"][2]["product_index"].get<int>(), 3);
        QCOMPARE(j["result"][2]["total_pages"].get<int>(), 12);
        QVERIFY(j["line1"].is_null());
        QVERIFY(j["zip"].is_null());
        QCOMPARE((std::prev(j.end())).key(), std::string("result"));
        QCOMPARE(j.size(), std::size_t(22));
    }

    void uploadCopyKeepsOcrReplyUnlessGiven()
    {
        BomUploadModel m;
        m.fileName = u"a.pdf"_qs;
        m.textractResponse = Json::object({{"Blocks", Json::array()}});
        // An omitted reply keeps the old one, so the id can be added later without losing the OCR
        // result. An empty object counts as given and replaces it.
        const BomUploadModel kept = m.copyWith(u"id-1"_qs, std::nullopt);
        QCOMPARE(kept.bomUploadId, std::optional<QString>(u"id-1"_qs));
        QVERIFY(kept.textractResponse == m.textractResponse);
        const BomUploadModel replaced = m.copyWith(u"id-1"_qs, Json::object());
        QVERIFY(replaced.textractResponse == Json::object());
        QVERIFY(!(replaced == kept));
    }

    void clamp_data()
    {
        QTest::addColumn<NormalizedRect>("rect");
        QTest::addColumn<NormalizedRect>("clamped");
        // The position is corrected first and the size then limited by what remains: x goes from
        // -0.1 to 0 and the width stays 0.4, not 0.3, while the height shrinks from 0.7 to 1 - 0.5
        // = 0.5.
        QTest::addRow("left overhang keeps the width") << NormalizedRect{-0.1, 0.5, 0.4, 0.7}
                                                       << NormalizedRect{0, 0.5, 0.4, 0.5};
        // The expected width is written as 1 - 0.9 because the comparison is exact and that
        // difference is not the same double as 0.1.
        QTest::addRow("right edge limits the width") << NormalizedRect{0.9, 0.2, 0.3, 0.1}
                                                     << NormalizedRect{0.9, 0.2, 1 - 0.9, 0.1};
        QTest::addRow("negative width") << NormalizedRect{0.2, 0.2, -0.3, 0.1} << NormalizedRect{0.2, 0.2, 0, 0.1};
    }
    void clamp()
    {
        QFETCH(NormalizedRect, rect);
        QFETCH(NormalizedRect, clamped);
        QVERIFY(rect.clamp() == clamped);
    }

    void boxTypes()
    {
        QCOMPARE(bomBoxTypeFromName(u"quantityUm"_qs), std::optional<BomBoxType>(BomBoxType::quantityUm));
        // The lookup takes the enumerator's own spelling, case included. Neither a label such as
        // QTY UM nor a capitalised name is accepted.
        QCOMPARE(bomBoxTypeFromName(u"QTY UM"_qs), std::nullopt);
        QCOMPARE(bomBoxTypeFromName(u"Description"_qs), std::nullopt);
        QCOMPARE(QString::fromLatin1(bomBoxTypeInfo(BomBoxType::partNumber).code), u"PART#"_qs);
        QCOMPARE(bomBoxTypeInfo(BomBoxType::partNumber).fillColor, 0x6694A8D2u);
        const BomBox a{u"1"_qs, BomBoxType::grade, {0.1, 0.1, 0.2, 0.2}, 0};
        QVERIFY(a == a.copyWith({0.1, 0.1, 0.2, 0.2}));
        QVERIFY(!(a == a.copyWith({0.1, 0.1, 0.3, 0.2})));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestBomModels)
#include "tst_bom_models.moc"
