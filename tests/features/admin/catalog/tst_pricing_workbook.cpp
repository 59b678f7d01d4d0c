// The pricing workbook read into its upload plan: sheet and column binding,
// cell conversions, chunking and the refusals that keep a bad workbook from
// going live.

#include "features/admin/catalog/pricing_workbook.h"

#include "support/async_test.h"
#include "support/xlsx_fixture.h"

#include <QTest>
#include <QThread>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace tst_pricing_workbook_detail {

// Small workbooks are built in memory, parsed, and the resulting plan is compared with exact JSON
// bytes, so key order and number form count as much as the values. Most tests start from one valid
// workbook and replace a single sheet, which leaves that sheet as the only cause of a difference.
// In the plan, the regional and ZIP sheets become chunks of column arrays, regional first, while
// tiers and brackets are each one array of row objects. The last tables call the ZIP and
// multiplier conversions directly, without a workbook.
const QStringList kRegionalHeader = {"product_id", "lbs_per_ft", "order_increment_ft", "mill_$_price_per_cwt",
                                     "state_abbreviation", "regional_distributor_multiplier_%_tier_1",
                                     "regional_distributor_multiplier_%_tier_2"};
const QStringList kZipHeader = {"zip_code", "tier_1", "tier_2", "tier_3", "state_abbreviation"};
const QStringList kTiersHeader = {"state_abbreviation", "tiers"};
// breaking_bundle_multiplier is left out because the column is optional; tests that want it append
// it to this header.
const QStringList kBracketHeader = {"bracket", "low_value_lbs", "high_value_lbs", "default_bracket", "ui_dropdown_choice",
                                    "value"};

// Rows are numbered from 1, so the first list is the header. Rows appended to the result by hand
// must carry their own number, the next one being values.size() + 1. An empty list gives a row
// without values.
QString rows(const QList<QStringList>& values)
{
    QString out;
    for (int i = 0; i < values.size(); ++i)
        out += xlsxPlainRow(i + 1, values[i]);
    return out;
}

// A valid workbook; a test replaces the sheet it is about.
XlsxFixture validWorkbook()
{
    XlsxFixture f;
    // The order counts: the refusal table renames sheets by their position here, 0 for the
    // regional sheet and 2 for the tiers.
    f.sheets = {
        {"regional_pricing_lookup", rows({kRegionalHeader, {"HR-A36-1", "3.4", "20", "52.5", "TX", "1.1", "1.2"}})},
        {"region_lookup_by_zip", rows({kZipHeader, {"75001", "1", "1.1", "1.2", "TX"}})},
        {"tiers_per_state", rows({kTiersHeader, {"TX", "3"}})},
        {"volume_pricing_brackets", rows({kBracketHeader + QStringList{"breaking_bundle_multiplier"},
                                          {"1", "0", "1999", "false", "Under 2,000 lb", "1.08", "2"}})},
    };
    return f;
}

// Changes the fixture in place and keeps the sheet's position. A name that matches no sheet
// changes nothing, so a misspelt one would leave the valid data under test.
void replaceSheet(XlsxFixture& f, const QString& name, const QString& sheetData)
{
    for (XlsxFixtureSheet& s : f.sheets) {
        if (s.name == name)
            s.sheetData = sheetData;
    }
}

// Turns a refusal into its message so that it can be compared as a value. A workbook that parses
// gives the marker text, which makes the comparison fail with a readable result, and an exception
// of another type passes through and fails the test.
QString refusalOf(const QByteArray& bytes)
{
    try {
        parsePricingWorkbookSync(bytes);
    } catch (const PricingWorkbookParseException& e) {
        return e.message();
    }
    return QStringLiteral("<no refusal>");
}

} // namespace tst_pricing_workbook_detail

using namespace tst_pricing_workbook_detail;

class TestPricingWorkbook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zipSheetBecomesColumnArrays()
    {
        XlsxFixture f = validWorkbook();
        // Two rows follow the data, one without values and one with a cell that has a style but no
        // value. Neither may add an entry to the arrays. The ZIP 601 lacks its leading zeros, as a
        // spreadsheet number does, and must come out as "00601".
        replaceSheet(f, "region_lookup_by_zip",
                     rows({kZipHeader, {"601", "1.05", "1.1", "1.2", "PR"}, {}}) + "<row r=\"3\"><c r=\"A3\" s=\"1\"/></row>");
        const PricingUploadPlan plan = parsePricingWorkbookSync(buildXlsx(f));
        QCOMPARE(plan.chunks.size(), size_t(2));
        const PricingChunkBody& zip = plan.chunks[1];
        QCOMPARE(zip.stream, QString("region_lookup_by_zip"));
        QCOMPARE(zip.partNo, 0);
        QCOMPARE(zip.totalParts, 1);
        QCOMPARE(zip.rowsJson, QByteArray(R"({"zip_code":["00601"],"tier_1":[1.05],"tier_2":[1.1],"tier_3":[1.2],"state_abbreviation":["PR"]})"));
    }

    // A cell whose only character is U+FEFF is a value: its row is kept.
    void zipRowOfAnInvisibleCharacterIsKept()
    {
        XlsxFixture f = validWorkbook();
        replaceSheet(f, "region_lookup_by_zip", rows({kZipHeader, {QString(QChar(0xFEFF)), "", "", "", ""}}));
        const PricingUploadPlan plan = parsePricingWorkbookSync(buildXlsx(f));
        // The three bytes are U+FEFF in UTF-8, neither trimmed away nor padded to five digits. The
        // empty cells of the kept row become null, so every column array still has one entry per
        // row.
        QCOMPARE(plan.chunks[1].rowsJson,
                 QByteArray("{\"zip_code\":[\"\xEF\xBB\xBF\"],\"tier_1\":[null],\"tier_2\":[null],\"tier_3\":[null],"
                            "\"state_abbreviation\":[null]}"));
    }

    void columnsBindByHeaderWhateverTheirOrder()
    {
        XlsxFixture f = validWorkbook();
        // Reversing the header and putting "notes" at index 2 shifts every column, so binding by
        // position would give wrong values. The row below follows the same order.
        QStringList header = kRegionalHeader;
        std::reverse(header.begin(), header.end());
        header.insert(2, "notes");
        replaceSheet(f, "regional_pricing_lookup",
                     rows({header, {"1.2", "1.1", "ignored", "TX", "52.5", "20", "3.4", "HR-A36-1"},
                           {"", "", "only an extra column", "", "", "", "", ""}}));
        const PricingUploadPlan plan = parsePricingWorkbookSync(buildXlsx(f));
        // The keys come in the plan's own order, not the sheet's, and some are shorter than the
        // headers: "mill_$_price_per_cwt" becomes mill_price_per_cwt and the long multiplier
        // headers become tier_1 and tier_2.
        QCOMPARE(plan.chunks[0].rowsJson,
                 QByteArray(R"({"product_id":["HR-A36-1"],"lbs_per_ft":[3.4],"order_increment_ft":[20],)"
                            R"("mill_price_per_cwt":[52.5],"state_abbreviation":["TX"],"tier_1":[1.1],"tier_2":[1.2]})"));
        QCOMPARE(plan.tiersJson, QByteArray(R"([{"state_abbreviation":"TX","tiers":3}])"));
        // default_bracket was written as the text false and stays a JSON string, while the numbers
        // beside it travel without quotes.
        QCOMPARE(plan.bracketsJson,
                 QByteArray(R"([{"bracket":1,"low_value_lbs":0,"high_value_lbs":1999,"default_bracket":"false",)"
                            R"("ui_dropdown_choice":"Under 2,000 lb","value":1.08,"breaking_bundle_multiplier":2}])"));
    }

    void cellKindsTravelAsJson()
    {
        XlsxFixture f = validWorkbook();
        f.sharedStrings = {"  KY  "};
        // Row 2 takes shared string 0, trimmed to "KY". Row 3 points at shared string 9, which
        // does not exist, and gives null, while its formula gives the stored result 2. In row 4,
        // 12.0 keeps its decimal point and is not shortened to 12.
        replaceSheet(f, "tiers_per_state",
                     rows({kTiersHeader}) + xlsxRowXml(2, {xlsxShared("A2", 0), xlsxBool("B2", true)}) +
                         xlsxRowXml(3, {xlsxShared("A3", 9), xlsxFormula("B3", "1+1", "2")}) +
                         xlsxRowXml(4, {xlsxInline("A4", "OH"), xlsxNum("B4", "12.0")}));
        const PricingUploadPlan plan = parsePricingWorkbookSync(buildXlsx(f));
        QCOMPARE(plan.tiersJson, QByteArray(R"([{"state_abbreviation":"KY","tiers":true},)"
                                            R"({"state_abbreviation":null,"tiers":2},{"state_abbreviation":"OH","tiers":12.0}])"));
    }

    // Text cells of the tiers sheet, each row's state cell given as the XML
    // of its cells, and the sheet's JSON. Covers the texts written as they
    // are and those that need escaping, and values left from the row before.
    void textCellsAsJson_data()
    {
        QTest::addColumn<QStringList>("stateCells");
        QTest::addColumn<QByteArray>("json");
        // Builds the expected object for one row. The state is passed as finished JSON, quotes
        // included, so that null, numbers and booleans fit too; tiers is 1 in every row.
        const auto row = [](const QString& state) { return QByteArray("{\"state_abbreviation\":") + state.toUtf8() + ",\"tiers\":1}"; };
        QTest::newRow("plain text, trimmed") << QStringList{xlsxInline("A2", "  TX ")} << "[" + row("\"TX\"") + "]";
        QTest::newRow("quote and backslash escaped")
            << QStringList{xlsxInline("A2", "a\"b\\c")} << "[" + row("\"a\\\"b\\\\c\"") + "]";
        QTest::newRow("tab inside escaped") << QStringList{xlsxInline("A2", "a\tb")} << "[" + row("\"a\\tb\"") + "]";
        QTest::newRow("non-ASCII as UTF-8") << QStringList{xlsxInline("A2", QString::fromUtf8("Zürich"))}
                                            << "[" + row(QString::fromUtf8("\"Zürich\"")) + "]";
        QTest::newRow("DEL kept as it is") << QStringList{xlsxInline("A2", QString("a") + QChar(0x7F))}
                                           << "[" + row(QString("\"a") + QChar(0x7F) + "\"") + "]";
        QTest::newRow("only blanks is null") << QStringList{xlsxInline("A2", "   ")} << "[" + row("null") + "]";
        // Both cells claim the address A2 in the same row, and the one read last must replace the
        // first, here a number over a text.
        QTest::newRow("a later cell of the column wins over plain text")
            << QStringList{xlsxInline("A2", "TX") + xlsxNum("A2", "7")} << "[" + row("7") + "]";
        // The same rule with two texts, where the earlier one needed escaping and the later one
        // does not.
        QTest::newRow("plain text wins over an earlier escaped one")
            << QStringList{xlsxInline("A2", "\"q\"") + xlsxInline("A2", "OK")} << "[" + row("\"OK\"") + "]";
        // The empty string stands for a row without a state cell. It must give null and not repeat
        // the "TX" of the row above.
        QTest::newRow("a row without the cell is null after plain text")
            << QStringList{xlsxInline("A2", "TX"), QString()} << "[" + row("\"TX\"") + "," + row("null") + "]";
        // Values that are not text, written beside the serializer's own.
        QTest::newRow("negative whole number") << QStringList{xlsxNum("A2", "-42")} << "[" + row("-42") + "]";
        // This is 2^53 + 1, which a double cannot hold: going through one would give
        // 9007199254740992.
        QTest::newRow("whole number past 2^53")
            << QStringList{xlsxNum("A2", "9007199254740993")} << "[" + row("9007199254740993") + "]";
        // This is 2^64, too large for a 64-bit integer, so it is written as the nearest double in
        // its shortest form.
        QTest::newRow("whole number past int64 as a double")
            << QStringList{xlsxNum("A2", "18446744073709551616")} << "[" + row("1.8446744073709552e+19") + "]";
        QTest::newRow("booleans") << QStringList{xlsxBool("A2", false), xlsxBool("A2", true)}
                                  << "[" + row("false") + "," + row("true") + "]";
        // The type changes from row to row, so a boolean or null left over from the row before
        // would show in the next one.
        QTest::newRow("a number after a boolean and a null")
            << QStringList{xlsxBool("A2", true), QString(), xlsxNum("A2", "0")}
            << "[" + row("true") + "," + row("null") + "," + row("0") + "]";
    }

    void textCellsAsJson()
    {
        QFETCH(QStringList, stateCells);
        QFETCH(QByteArray, json);
        QString sheet = rows({kTiersHeader});
        // Data starts at row 2, under the header, hence i + 2. The table writes each cell as "A2"
        // and the address is corrected here, so the cell texts themselves must not contain "A2".
        // The 1 in column B keeps a row from being blank, which is why a null state still yields
        // an object.
        for (int i = 0; i < stateCells.size(); ++i) {
            const QString r = QString::number(i + 2);
            sheet += xlsxRowXml(i + 2, {QString(stateCells[i]).replace("A2", "A" + r), xlsxNum("B" + r, "1")});
        }
        XlsxFixture f = validWorkbook();
        replaceSheet(f, "tiers_per_state", sheet);
        QCOMPARE(parsePricingWorkbookSync(buildXlsx(f)).tiersJson, json);
    }

    void headerOnlySheetsGiveEmptyData()
    {
        XlsxFixture f = validWorkbook();
        replaceSheet(f, "regional_pricing_lookup", rows({kRegionalHeader}));
        replaceSheet(f, "tiers_per_state", rows({kTiersHeader}));
        replaceSheet(f, "volume_pricing_brackets", rows({kBracketHeader}));
        const PricingUploadPlan plan = parsePricingWorkbookSync(buildXlsx(f));
        // A sheet without data still gives one chunk with empty arrays, so each chunked stream is
        // present in the plan.
        QCOMPARE(plan.chunks[0].totalParts, 1);
        QCOMPARE(plan.chunks[0].rowsJson, QByteArray(R"({"product_id":[],"lbs_per_ft":[],"order_increment_ft":[],)"
                                                     R"("mill_price_per_cwt":[],"state_abbreviation":[],"tier_1":[],"tier_2":[]})"));
        QCOMPARE(plan.tiersJson, QByteArray("[]"));
        QCOMPARE(plan.bracketsJson, QByteArray("[]")); // without the optional column no multiplier key
    }

    void chunking_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QList<int>>("chunkSizes");
        // The two rows sit on either side of the limit: a full chunk must not be followed by an
        // empty one, and the single row beyond it must get a chunk of its own.
        QTest::newRow("exactly one chunk's worth") << kPricingChunkRows << QList<int>{kPricingChunkRows};
        QTest::newRow("one row more starts a second chunk") << kPricingChunkRows + 1 << QList<int>{kPricingChunkRows, 1};
    }

    void chunking()
    {
        QFETCH(int, rowCount);
        QFETCH(QList<int>, chunkSizes);
        QString data = xlsxPlainRow(1, kZipHeader);
        // Room for about 160 characters a row is set aside first, so the long text is not
        // reallocated again and again while it grows.
        data.reserve(rowCount * 160);
        // Each row's number is also its ZIP, so a chunk's first ZIP tells which sheet row it
        // starts with. Only the first two columns are filled.
        for (int r = 2; r <= rowCount + 1; ++r)
            data += xlsxRowXml(r, {xlsxNum("A" + QString::number(r), QString::number(r)), xlsxNum("B" + QString::number(r), "1")});
        XlsxFixture f = validWorkbook();
        replaceSheet(f, "region_lookup_by_zip", data);
        const PricingUploadPlan plan = parsePricingWorkbookSync(buildXlsx(f));
        // The extra 1 is the regional chunk, which comes before the ZIP chunks.
        QCOMPARE(int(plan.chunks.size()), 1 + chunkSizes.size());
        // The sheet row the next chunk must begin with. The first is row 2, seen as ZIP "00002",
        // and the second is row 2 + kPricingChunkRows, so a lost or repeated row at the seam fails
        // the comparison.
        int first = 2;
        for (int i = 0; i < chunkSizes.size(); ++i) {
            const PricingChunkBody& chunk = plan.chunks[size_t(i + 1)];
            QCOMPARE(chunk.partNo, i);
            QCOMPARE(chunk.totalParts, int(chunkSizes.size()));
            const Json rowsJson = Json::parse(chunk.rowsJson.toStdString());
            QCOMPARE(int(rowsJson["zip_code"].size()), chunkSizes[i]);
            // No row has a tier_3 cell, yet its array must be as long as the others, or the
            // columns would no longer line up by index.
            QCOMPARE(int(rowsJson["tier_3"].size()), chunkSizes[i]);
            QCOMPARE(QString::fromStdString(rowsJson["zip_code"][0].get<std::string>()),
                     QString::number(first).rightJustified(5, '0'));
            first += chunkSizes[i];
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        QTest::newRow("not a zip") << QByteArray("plain text") << "Could not read the pricing workbook. Please upload a valid .xlsx file.";
        // Two required sheets are missing, but only the first in reading order is named.
        XlsxFixture renamed = validWorkbook();
        renamed.sheets[0].name = "Regional";
        renamed.sheets[2].name = "Tiers";
        QTest::newRow("first missing sheet in reading order")
            << buildXlsx(renamed) << "Missing required sheet: \"regional_pricing_lookup\".";
        XlsxFixture noSheets = validWorkbook();
        noSheets.sheets.clear();
        QTest::newRow("workbook without sheets") << buildXlsx(noSheets) << "The pricing workbook has no sheets.";
        XlsxFixture caseDiffers = validWorkbook();
        // Only one column is reported: " tiers " is trimmed and found, while "State_Abbreviation"
        // does not match because case counts.
        replaceSheet(caseDiffers, "tiers_per_state", rows({{"State_Abbreviation", " tiers "}}));
        QTest::newRow("a header differing in case is missing; surrounding blanks are not")
            << buildXlsx(caseDiffers) << "Sheet \"tiers_per_state\" is missing required column(s): state_abbreviation.";
        XlsxFixture blankFirst = validWorkbook();
        // Row 1 exists but has no cells, and the true header stands in row 2. The parser takes the
        // first row present as the header, so both columns are missing, listed in one message.
        replaceSheet(blankFirst, "tiers_per_state", "<row r=\"1\" customFormat=\"1\"/>" + xlsxPlainRow(2, kTiersHeader));
        QTest::newRow("a formatted blank first row is the header")
            << buildXlsx(blankFirst) << "Sheet \"tiers_per_state\" is missing required column(s): state_abbreviation, tiers.";
        XlsxFixture empty = validWorkbook();
        replaceSheet(empty, "region_lookup_by_zip", "");
        QTest::newRow("a sheet without rows") << buildXlsx(empty) << "Sheet \"region_lookup_by_zip\" is empty.";

        // A fraction, a negative number and a word all get the same message, which quotes the
        // cell's text as it was.
        for (const QString& bad : {QString("1.5"), QString("-1"), QString("abc")}) {
            XlsxFixture f = validWorkbook();
            replaceSheet(f, "volume_pricing_brackets",
                         rows({kBracketHeader + QStringList{"breaking_bundle_multiplier"}, {"1", "0", "1999", "0", "x", "1", bad}}));
            QTest::addRow("multiplier %s", qPrintable(bad))
                << buildXlsx(f)
                << QString("Sheet \"volume_pricing_brackets\": breaking_bundle_multiplier must be a non-negative whole number, got \"%1\".")
                       .arg(bad);
        }

        XlsxFixture na = validWorkbook();
        // The faulty row comes after a good one, and the message gives its number in the sheet, 3,
        // not its place among the data rows, 2.
        replaceSheet(na, "regional_pricing_lookup",
                     rows({kRegionalHeader, {"HR-1", "3.4", "20", "52.5", "TX", "1.1", "1.2"}}) +
                         xlsxRowXml(3, {xlsxInline("A3", "HR-2"), xlsxNum("B3", "3"), xlsxNum("C3", "20"),
                                        xlsxErrorCell("D3", "#N/A"), xlsxInline("E3", "TX")}));
        QTest::newRow("an error value in a price cell names sheet and row")
            << buildXlsx(na)
            << "Sheet \"regional_pricing_lookup\", row 3, cell D3 holds the error \"#N/A\". Correct it and upload the workbook again.";
        XlsxFixture uncached = validWorkbook();
        replaceSheet(uncached, "region_lookup_by_zip",
                     rows({kZipHeader}) + xlsxRowXml(2, {xlsxNum("A2", "75001"), xlsxFormula("B2", "C2*1.1")}));
        QTest::newRow("a formula without its result names sheet and row")
            << buildXlsx(uncached)
            << "Sheet \"region_lookup_by_zip\", row 2, cell B2 holds a formula without a calculated value. Open the workbook "
               "in a spreadsheet program, let it calculate, save it and upload it again.";
    }

    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(refusalOf(bytes), message);
        // A workbook refused part way through a sheet leaves nothing to the next one on the thread.
        const PricingUploadPlan next = parsePricingWorkbookSync(buildXlsx(validWorkbook()));
        QCOMPARE(next.chunks.size(), size_t(2));
        // The whole plan is compared and not just its size, because a row or column left over from
        // the refused sheet would show only in the arrays.
        QCOMPARE(next.chunks[0].rowsJson,
                 QByteArray(R"({"product_id":["HR-A36-1"],"lbs_per_ft":[3.4],"order_increment_ft":[20],)"
                            R"("mill_price_per_cwt":[52.5],"state_abbreviation":["TX"],"tier_1":[1.1],"tier_2":[1.2]})"));
        QCOMPARE(next.chunks[1].rowsJson,
                 QByteArray(R"({"zip_code":["75001"],"tier_1":[1],"tier_2":[1.1],"tier_3":[1.2],"state_abbreviation":["TX"]})"));
        QCOMPARE(next.tiersJson, QByteArray(R"([{"state_abbreviation":"TX","tiers":3}])"));
        QCOMPARE(next.bracketsJson,
                 QByteArray(R"([{"bracket":1,"low_value_lbs":0,"high_value_lbs":1999,"default_bracket":"false",)"
                            R"("ui_dropdown_choice":"Under 2,000 lb","value":1.08,"breaking_bundle_multiplier":2}])"));
    }

    void zeroPadZip_data()
    {
        // Input and output are both JSON text, which lets a row tell the number 501 from the text
        // "501". Apart from null, the result is a JSON string in every row.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("number 501") << QByteArray("501") << QByteArray(R"("00501")");
        QTest::newRow("text 501") << QByteArray(R"("501")") << QByteArray(R"("00501")");
        QTest::newRow("whole float") << QByteArray("601.0") << QByteArray(R"("00601")");
        QTest::newRow("text with leading zero") << QByteArray(R"("0601")") << QByteArray(R"("00601")");
        // Text is read as a number before padding, so 6.01E2 is 601 and becomes "00601".
        QTest::newRow("exponent text") << QByteArray(R"("6.01E2")") << QByteArray(R"("00601")");
        QTest::newRow("six digits stay") << QByteArray("123456") << QByteArray(R"("123456")");
        QTest::newRow("number 0") << QByteArray("0") << QByteArray(R"("00000")");
        // A sign prevents padding, but the number still turns into a string.
        QTest::newRow("negative number stays") << QByteArray("-501") << QByteArray(R"("-501")");
        QTest::newRow("whole number past 1e15 stays") << QByteArray("12345678901234567") << QByteArray(R"("12345678901234567")");
        // This is 2^64 - 1, the largest unsigned 64-bit value, and its digits must survive without
        // a detour through a double.
        QTest::newRow("largest unsigned stays") << QByteArray("18446744073709551615") << QByteArray(R"("18446744073709551615")");
        QTest::newRow("ZIP+4 stays") << QByteArray(R"("12345-6789")") << QByteArray(R"("12345-6789")");
        QTest::newRow("fraction stays") << QByteArray("601.5") << QByteArray(R"("601.5")");
        // The whole float loses its ".0" but, being negative, is not padded.
        QTest::newRow("negative whole float stays") << QByteArray("-501.0") << QByteArray(R"("-501")");
        // Minus zero is not less than zero, so it is padded like 0 and its sign disappears.
        QTest::newRow("minus zero") << QByteArray("-0.0") << QByteArray(R"("00000")");
        // Whole floats such as 601.0 lose their point, but from 1e15 on the serializer's form is
        // kept, ".0" included.
        QTest::newRow("whole float at 1e15 keeps its point") << QByteArray("1e15") << QByteArray(R"("1000000000000000.0")");
        QTest::newRow("large float in exponent form") << QByteArray("1.5e21") << QByteArray(R"("1.5e+21")");
        QTest::newRow("small float in exponent form") << QByteArray("1.5e-7") << QByteArray(R"("1.5e-7")");
        // An empty cell stays null and does not become the string "00000", so a missing ZIP can be
        // told from the number 0.
        QTest::newRow("null stays null") << QByteArray("null") << QByteArray("null");
        QTest::newRow("a lone U+FEFF stays") << QByteArray("\"\xEF\xBB\xBF\"") << QByteArray("\"\xEF\xBB\xBF\"");
    }

    void zeroPadZip()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        // The parse decides the number's kind, and the cases above depend on it: 601 is read as an
        // integer and 601.0 as a float.
        QCOMPARE(dumpJson(pricingZeroPadZip(Json::parse(input.toStdString()))), output);
    }

    void multiplierCell_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("output");
        // An empty cell and one with only blanks both mean 0. Values that cannot be a whole count
        // are covered by the refusal table.
        QTest::newRow("empty") << QByteArray("null") << 0;
        QTest::newRow("blank text") << QByteArray(R"("  ")") << 0;
        QTest::newRow("text 3") << QByteArray(R"("3")") << 3;
        QTest::newRow("whole float") << QByteArray("2.0") << 2;
        QTest::newRow("text 2.0") << QByteArray(R"("2.0")") << 2;
    }

    void multiplierCell()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, output);
        const Json result = pricingMultiplierCell(Json::parse(input.toStdString()));
        // The type is checked first because get<int> would also convert a float 2.0 to 2 and hide
        // that the value had kept its decimal point.
        QVERIFY(result.is_number_integer());
        QCOMPARE(result.get<int>(), output);
    }

    void parsesInAWorker()
    {
        const QByteArray bytes = buildXlsx(validWorkbook());
        // Runs the same parse through the asynchronous entry point, with runTask waiting for the
        // plan.
        const PricingUploadPlan plan = runTask(parsePricingWorkbook(bytes));
        QCOMPARE(plan.chunks.size(), size_t(2));
        bool refused = false;
        try {
            // The flag is set only for the parser's own exception type; any other would leave the
            // slot and fail the test.
            runTask(parsePricingWorkbook(QByteArray("not a workbook")));
        } catch (const PricingWorkbookParseException&) {
            refused = true;
        }
        QVERIFY(refused); // the worker's refusal reaches the caller as itself
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPricingWorkbook)
#include "tst_pricing_workbook.moc"
