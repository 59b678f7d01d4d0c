/*
 * Builds small workbooks and zip archives in memory, reads them back and compares rows, cells,
 * error kinds and messages with what was put in. A typical case makes sheet XML with the fixture
 * helpers, turns it into bytes with buildXlsx, sometimes patches zip header fields, and reads the
 * result through readAll, errorKindOf or listing. Where a declared size is patched, the same bytes
 * are first read unpatched, so the refusal that follows is due to the patch alone. Several cases
 * depend on the order in which parts or readers are used on one thread, because one reader takes
 * over room and XML state from the one before. Sheets of 12000 rows stand for those past 1 MB,
 * which are streamed instead of read whole.
 */
#include "core/files/xlsx_reader.h"
#include "core/files/zip_archive.h"

#include "support/xlsx_fixture.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <optional>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Qt Test keeps the values of a data row as QVariant, so a type used in addColumn and QFETCH has
// to be declared as a metatype first.
Q_DECLARE_METATYPE(XlsxCell::Kind)
Q_DECLARE_METATYPE(XlsxError::Kind)
Q_DECLARE_METATYPE(ferrolyn::XlsxLimits)
Q_DECLARE_METATYPE(ferrolyn::XlsxXmlPath)

namespace tst_xlsx_reader_detail {

// Collects a sheet through the row callback. An XlsxError from readSheet passes through to the
// caller, and the rows gathered up to then are lost with the local vector.
std::vector<XlsxRow> readAll(XlsxReader& reader, const QString& sheet)
{
    std::vector<XlsxRow> rows;
    reader.readSheet(sheet, [&](const XlsxRow& row) {
        // The row is copied, so the result stays usable after the reader has moved on to other
        // rows or is gone.
        rows.push_back(row);
        return true;
    });
    return rows;
}

// Turns a throwing action into a value that QCOMPARE can check. Exceptions of other types are not
// caught here.
XlsxError::Kind errorKindOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const XlsxError& e) {
        return e.kind();
    }
    // qFail only records the failure and does not leave the function, so a value must still be
    // returned. A caller that expects Malformed then compares equal, but the test has failed
    // already.
    QTest::qFail("no XlsxError was thrown", __FILE__, __LINE__);
    return XlsxError::Kind::Malformed;
}

// A stored workbook whose entry `path` claims to be deflated (in its local
// header and in the directory): its plain bytes then fail to inflate.
QByteArray withEntryMethod(QByteArray zip, const QByteArray& path, char method)
{
    // Visits each occurrence of the signature and patches only where the entry's name follows at
    // its fixed place, so the same four bytes inside packed data are passed over. Just path.size()
    // bytes are compared: an entry whose name merely begins with path would be patched too.
    const auto mark = [&](const QByteArray& signature, int nameOffset, int methodOffset) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1)) {
            if (zip.mid(at + nameOffset, path.size()) == path)
                zip[at + methodOffset] = method;
        }
    };
    // A local header has 30 fixed bytes before the name and its method at byte 8; a directory
    // record has 46 and byte 10. Both are changed so that the two still agree with each other.
    mark(QByteArray("PK\x03\x04", 4), 30, 8);
    mark(QByteArray("PK\x01\x02", 4), 46, 10);
    return zip;
}

// Workbook entry `path` with `size` written as its inflated size, in its
// local header and in the directory.
QByteArray withEntrySizeDeclared(QByteArray zip, const QByteArray& path, quint32 size)
{
    const auto mark = [&](const QByteArray& signature, int nameOffset, int sizeOffset) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1)) {
            // The zip is a by-value parameter, so writing through data() detaches it and the
            // caller's archive keeps its bytes.
            if (zip.mid(at + nameOffset, path.size()) == path)
                qToLittleEndian<quint32>(size, zip.data() + at + sizeOffset);
        }
    };
    // The inflated size is a four-byte little-endian field at byte 22 of the local header and byte
    // 24 of the directory record.
    mark(QByteArray("PK\x03\x04", 4), 30, 22);
    mark(QByteArray("PK\x01\x02", 4), 46, 24);
    return zip;
}

// Entry `path` with the four bytes at `localOffset` of its local header and
// `centralOffset` of its directory record set to `value`.
QByteArray withEntryField(QByteArray zip, const QByteArray& path, int localOffset, int centralOffset, quint32 value)
{
    // The general form of the size patch above. Callers give both offsets because a field sits two
    // bytes later in the directory record: the checksum is at 14 and 16, the packed size at 18 and
    // 20.
    const auto mark = [&](const QByteArray& signature, int nameOffset, int offset) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1)) {
            if (zip.mid(at + nameOffset, path.size()) == path)
                qToLittleEndian<quint32>(value, zip.data() + at + offset);
        }
    };
    mark(QByteArray("PK\x03\x04", 4), 30, localOffset);
    mark(QByteArray("PK\x01\x02", 4), 46, centralOffset);
    return zip;
}

// The entries deflated, as the module's writer writes them.
QByteArray deflatedZip(const QList<std::pair<QString, QByteArray>>& entries)
{
    QByteArray bytes;
    QBuffer target(&bytes);
    const auto writer = openZipWriter(&target);
    for (const auto& [name, data] : entries)
        writer->addEntry(name, data);
    // A zip's directory lies behind its entries, so the archive is finished before the bytes are
    // handed out.
    writer->finish();
    return bytes;
}

// The entries and their bytes as the zip reader `symbol` gives them; "none"
// when it does not open the archive.
QStringList listing(const QByteArray& zip, const char* symbol, qint64 limit = 1 << 20)
{
    // Declared before the reader and so destroyed after it, because the reader closes its source
    // when it goes.
    QBuffer buffer;
    buffer.setData(zip);
    buffer.open(QIODevice::ReadOnly);
    // Both ways of opening an archive are looked up by name and share one function type, so a test
    // can run the same steps on either and compare the lists.
    const auto open = reinterpret_cast<ZipReaderOpenFunction>(zipModuleEntry(kZipModule, symbol));
    const std::unique_ptr<ZipReader> reader(open(&buffer));
    if (!reader)
        return {"none"};
    QStringList out;
    for (qsizetype i = 0; i < reader->entries().size(); ++i) {
        QByteArray bytes;
        const auto status = reader->readEntry(i, bytes, limit);
        // One line per entry: name, declared size, read status as a number, bytes in hex. With the
        // bytes "<a/>" the line for a.xml is "a.xml 4", the status, then "3c612f3e". Hex keeps
        // blanks out of the last field, so a line whose name has no blank splits into exactly four
        // parts, the last one empty when no bytes came back.
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(reader->entries()[i].name)
                   .arg(reader->entries()[i].uncompressedSize)
                   .arg(int(status))
                   .arg(QString::fromLatin1(bytes.toHex()));
    }
    return out;
}

} // namespace tst_xlsx_reader_detail

using namespace tst_xlsx_reader_detail;

// Qt Test runs the private slots as tests and calls a slot named like a test with "_data" added
// first, to fill the rows that the test then fetches one by one.
class TestXlsxReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the XML of one cell in column B. The kind, text and number of a row marked
    // not present are placeholders that the test does not look at, and number counts only for the
    // Number kind.
    void cellValues_data()
    {
        QTest::addColumn<QString>("cellXml");
        QTest::addColumn<bool>("present");
        QTest::addColumn<XlsxCell::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");

        using K = XlsxCell::Kind;
        // The test's string table is alpha, beta, so index 1 is "beta" while index 7 lies past its
        // end and yields no cell at all, not an empty one.
        QTest::newRow("shared string") << xlsxShared("B1", 1) << true << K::Text << "beta" << 0.0;
        QTest::newRow("shared index past the table is no value") << xlsxShared("B1", 7) << false << K::Text << "" << 0.0;
        // Read as a number, "0601" would lose its leading zero, so the cell's declared type
        // decides and not the look of its text.
        QTest::newRow("inline string that looks like a number stays text")
            << xlsxInline("B1", "0601") << true << K::Text << "0601" << 0.0;
        QTest::newRow("inline rich-text runs are joined")
            << "<c r=\"B1\" t=\"inlineStr\"><is><r><t>Hot </t></r><r><t>rolled</t></r></is></c>" << true << K::Text
            << "Hot rolled" << 0.0;
        QTest::newRow("phonetic runs are not text")
            << "<c r=\"B1\" t=\"inlineStr\"><is><t>Kou</t><rPh sb=\"0\" eb=\"1\"><t>ko</t></rPh></is></c>" << true << K::Text
            << "Kou" << 0.0;
        QTest::newRow("integer") << xlsxNum("B1", "601") << true << K::Number << "601" << 601.0;
        QTest::newRow("decimal") << xlsxNum("B1", "1.05") << true << K::Number << "1.05" << 1.05;
        // The text stays as written in the file, "6.01E2", beside the parsed value 601.
        QTest::newRow("exponent") << xlsxNum("B1", "6.01E2") << true << K::Number << "6.01E2" << 601.0;
        // A boolean's text stays the raw "1" or "0"; the test derives the expected flag from it.
        QTest::newRow("boolean true") << xlsxBool("B1", true) << true << K::Boolean << "1" << 0.0;
        QTest::newRow("boolean false") << xlsxBool("B1", false) << true << K::Boolean << "0" << 0.0;
        QTest::newRow("error value is an error, not text") << xlsxErrorCell("B1", "#N/A") << true << K::Error << "#N/A" << 0.0;
        QTest::newRow("formula gives its cached result") << xlsxFormula("B1", "A1*2", "12.5") << true << K::Number << "12.5" << 12.5;
        // A formula without a stored result is still a cell with a kind of its own, so a caller
        // can tell it from a blank, which gives no cell.
        QTest::newRow("formula without a result is reported uncached")
            << xlsxFormula("B1", "A1*2") << true << K::UncachedFormula << "" << 0.0;
        QTest::newRow("string formula result")
            << "<c r=\"B1\" t=\"str\"><f>A1&amp;\"x\"</f><v>ax</v></c>" << true << K::Text << "ax" << 0.0;
        QTest::newRow("formula that failed caches its error")
            << "<c r=\"B1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>" << true << K::Error << "#DIV/0!" << 0.0;
        QTest::newRow("styled blank cell is no value") << "<c r=\"B1\" s=\"3\"/>" << false << K::Text << "" << 0.0;
        QTest::newRow("entities are resolved") << xlsxInline("B1", "A&B <1>") << true << K::Text << "A&B <1>" << 0.0;
    }

    void cellValues()
    {
        QFETCH(QString, cellXml);
        QFETCH(bool, present);
        QFETCH(XlsxCell::Kind, kind);
        QFETCH(QString, text);
        QFETCH(double, number);

        // QCOMPARE returns only from the function it stands in, here the lambda. That is why each
        // call is followed by a look at currentTestFailed before the test goes on.
        const auto check = [&](const XlsxRow& row) {
            // Columns count from zero, so 1 is B. A null pointer means that the row holds no value
            // there.
            const XlsxCell* cell = row.cell(1);
            QCOMPARE(cell != nullptr, present);
            if (!present)
                return;
            QCOMPARE(cell->kind, kind);
            QCOMPARE(cell->text, text);
            if (kind == XlsxCell::Kind::Number)
                QCOMPARE(cell->number, number);
            if (kind == XlsxCell::Kind::Boolean)
                QCOMPARE(cell->boolean, text == "1");
        };
        XlsxFixture fixture;
        fixture.sharedStrings = {"alpha", "beta"};
        // A1 is always filled, so the row exists even when the tested cell yields nothing and
        // rows[0] may be used.
        fixture.sheets = {{"Data", xlsxRowXml(1, {xlsxNum("A1", "6"), cellXml})}};
        XlsxReader reader(buildXlsx(fixture));
        const auto rows = readAll(reader, "Data");
        QCOMPARE(rows.size(), size_t(1));
        check(rows[0]);
        if (QTest::currentTestFailed())
            return;

        // The same cell after rows and a sheet of longer texts, on either
        // path: nothing of the cells read before shows in it, whether the
        // caller let those rows go or kept them (which then stay as read).
        const QString earlier = QStringLiteral("an earlier cell's longer text");
        // Three filled cells with longer texts, so that leftovers in a reused row would show up as
        // extra characters, an extra cell or a wrong value.
        const QString earlierRow = xlsxRowXml(1, {xlsxInline("A1", earlier), xlsxInline("B1", earlier + "!"), xlsxNum("C1", "7.5")});
        // The tested cell still calls itself B1 although it now stands in row 2. That does no harm
        // here: its column comes from the reference, and the row is picked by the number of the
        // row element.
        fixture.sheets = {{"Before", earlierRow}, {"Data", earlierRow + xlsxRowXml(2, {xlsxNum("A2", "6"), cellXml})}};
        const QByteArray workbook = buildXlsx(fixture);
        for (const XlsxXmlPath path : {XlsxXmlPath::Scanner, XlsxXmlPath::StreamReader}) {
            for (const bool keepRows : {false, true}) {
                XlsxReader again(workbook, XlsxLimits{}, path);
                std::vector<XlsxRow> kept;
                const auto onRow = [&](const XlsxRow& row) {
                    // With keepRows off only row 2 of "Data" is stored, and the reader is free to
                    // reuse the rows before it. With it on, copies of the earlier rows stay alive
                    // while the reader goes on.
                    if (keepRows || row.number == 2)
                        kept.push_back(row);
                    return true;
                };
                again.readSheet("Before", onRow);
                again.readSheet("Data", onRow);
                // Kept are row 1 of "Before" and rows 1 and 2 of "Data", which makes three, or
                // else row 2 alone. The tested row is the last in both cases.
                QCOMPARE(kept.size(), size_t(keepRows ? 3 : 1));
                check(kept.back());
                if (QTest::currentTestFailed())
                    return;
                // Writing the bound as i + 1 leaves out the tested last row without subtracting
                // from an unsigned size. With one row kept the body does not run.
                for (size_t i = 0; i + 1 < kept.size(); ++i) {
                    QCOMPARE(kept[i].cells.size(), size_t(3));
                    QCOMPARE(kept[i].cells[0].text, earlier);
                    QCOMPARE(kept[i].cells[1].text, earlier + "!");
                    QCOMPARE(kept[i].cells[2].text, QString("7.5"));
                }
            }
        }
    }

    // The formula has no stored result, yet its text and its column must be there. C gives column
    // 2, as columns count from zero.
    void formulaTextIsKept()
    {
        XlsxFixture fixture;
        fixture.sheets = {{"Data", xlsxRowXml(1, {xlsxFormula("C1", "SUM(A1:B1)")})}};
        XlsxReader reader(buildXlsx(fixture));
        const auto rows = readAll(reader, "Data");
        QCOMPARE(rows[0].cells.size(), size_t(1));
        QVERIFY(rows[0].cells[0].hasFormula);
        QCOMPARE(rows[0].cells[0].formula, QString("SUM(A1:B1)"));
        QCOMPARE(rows[0].cells[0].column, 2);
    }

    // Letters count as digits from A = 1 to Z = 26, and one is taken off at the end: AB is 1 * 26
    // + 2 - 1 = 27, and XFD is 24 * 676 + 6 * 26 + 4 - 1 = 16383. The next column, XFE, would be
    // 16384 and is refused with -1, like a reference without letters.
    void columnIndex_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("index");
        QTest::newRow("A1") << "A1" << 0;
        QTest::newRow("Z9") << "Z9" << 25;
        QTest::newRow("AA3") << "AA3" << 26;
        QTest::newRow("AB12") << "AB12" << 27;
        QTest::newRow("lower case") << "ab12" << 27;
        QTest::newRow("last column XFD") << "XFD1" << 16383;
        QTest::newRow("past the last column") << "XFE1" << -1;
        QTest::newRow("no letters") << "12" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void columnIndex()
    {
        QFETCH(QString, reference);
        QFETCH(int, index);
        QCOMPARE(xlsxColumnIndex(reference), index);
        // The way back goes through the index and not the reference, since "ab12" cannot be
        // rebuilt from 27: case and row number are gone. Indexes of -1 have no name and are left
        // out.
        if (index >= 0)
            QCOMPARE(xlsxColumnIndex(xlsxColumnName(index) + "1"), index);
    }

    void rowsKeepTheirNumbersAndImpliedColumns()
    {
        XlsxFixture fixture;
        // Covers three gaps in the numbering. The cell after "b2" has no reference and lands in
        // column 2, the row after row 5 has no number and becomes 6, and that row's first cell
        // starts again at column 0 instead of going on from the row before.
        fixture.sheets = {{"Data", "<row r=\"2\"><c r=\"b2\"><v>1</v></c><c><v>2</v></c></row>"
                                   "<row r=\"5\" customHeight=\"1\"/>"
                                   "<row><c><v>3</v></c></row>"}};
        XlsxReader reader(buildXlsx(fixture));
        const auto rows = readAll(reader, "Data");
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0].number, 2);
        QCOMPARE(rows[0].cells.size(), size_t(2));
        QCOMPARE(rows[0].cells[0].column, 1);
        QVERIFY(rows[0].cells[0].hasReference);
        QCOMPARE(rows[0].cells[1].column, 2); // no reference: the next column
        QVERIFY(!rows[0].cells[1].hasReference);
        QCOMPARE(rows[1].number, 5);
        QVERIFY(rows[1].cells.empty()); // a formatted blank row is still a row
        QCOMPARE(rows[2].number, 6);
        QCOMPARE(rows[2].cells[0].column, 0);
    }

    void sheetsInWorkbookOrderWithTheirOwnTargets()
    {
        // Both extra parts use paths of parts that a workbook has anyway; the test relies on the
        // given bytes standing in for the built ones.
        XlsxFixture fixture;
        fixture.sheets = {{"Zips", xlsxPlainRow(1, {"zip"})}, {"Prices", xlsxPlainRow(1, {"price"})}};
        // An absolute target, an id given twice (the later counts) and a sheet whose relationship is missing.
        fixture.extraParts.insert(
            "xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId2\" Type=\"x/worksheet\" Target=\"worksheets/replaced.xml\"/>"
            "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"x/worksheet\" Target=\"worksheets/../worksheets/sheet2.xml\"/>"
            "</Relationships>");
        fixture.extraParts.insert(
            "xl/workbook.xml",
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
            "<sheet name=\"Zips\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Prices\" sheetId=\"2\" r:id=\"rId2\"/>"
            "<sheet name=\"Orphan\" sheetId=\"3\" r:id=\"rId9\"/></sheets></workbook>");
        XlsxReader reader(buildXlsx(fixture));
        // "Orphan" points to rId9, which has no relationship, so it is left out of the names and
        // does not fail the whole workbook.
        QCOMPARE(reader.sheetNames(), QStringList({"Zips", "Prices"}));
        // Reading "Prices" shows that the later rId2 counts, since the fixture adds no part named
        // replaced.xml, and that the ".." in its target is resolved. The sheets are read in the
        // reverse of the workbook's order, so neither depends on the other.
        QCOMPARE(readAll(reader, "Prices")[0].cells[0].text, QString("price"));
        QCOMPARE(readAll(reader, "Zips")[0].cells[0].text, QString("zip"));
        QVERIFY(!reader.hasSheet("Orphan"));
    }

    void callbackStopsTheRead()
    {
        QStringList rows;
        for (int r = 1; r <= 50; ++r)
            rows << xlsxPlainRow(r, {QString::number(r)});
        XlsxFixture fixture;
        fixture.sheets = {{"Data", rows.join(QString())}};
        XlsxReader reader(buildXlsx(fixture));
        int seen = 0;
        // Returns true for rows 1 and 2 and false for row 3, so the row whose callback says stop
        // has still been delivered and seen ends at 3.
        reader.readSheet("Data", [&](const XlsxRow&) { return ++seen < 3; });
        QCOMPARE(seen, 3);
        QCOMPARE(readAll(reader, "Data").size(), size_t(50)); // a sheet can be read again
    }

    // Some writers store entries without compression.
    void storedEntriesReadTheSame()
    {
        XlsxFixture fixture;
        fixture.sheets = {{"Data", xlsxPlainRow(1, {"name", "qty"}) + xlsxPlainRow(2, {"bar", "12"})}};
        XlsxReader compressed(buildXlsx(fixture));
        fixture.stored = true;
        const QByteArray bytes = buildXlsx(fixture);
        // The sheet's markup can be found in the archive only when it is not compressed, so this
        // proves that the second reader takes the stored route.
        QVERIFY(bytes.contains("<sheetData><row r=\"1\">"));
        XlsxReader stored(bytes);
        const auto expected = readAll(compressed, "Data");
        const auto rows = readAll(stored, "Data");
        QCOMPARE(rows.size(), size_t(2));
        for (std::size_t r = 0; r < rows.size(); ++r) {
            QCOMPARE(rows[r].cells.size(), expected[r].cells.size());
            for (std::size_t c = 0; c < rows[r].cells.size(); ++c)
                QCOMPARE(rows[r].cells[c].displayText(), expected[r].cells[c].displayText());
        }
        // The loops above compare the two readers only with each other. This pins one actual
        // value, in case both are wrong in the same way.
        QCOMPARE(rows[1].cells[1].displayText(), QString("12"));
    }

    // A part that holds more than it declares is refused as damaged, never
    // cut short at the declared size, whether read whole or streamed.
    void aPartHoldingMoreThanItDeclaresIsRefused_data()
    {
        // The number of rows picks the route: 40 rows stay well below 1 MB, 12000 go past it.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("cutInTrailingBlanks"); // 0: cut through the rows
        QTest::newRow("deflated, read whole") << 40 << false << 0;
        QTest::newRow("stored, read whole") << 40 << true << 0;
        QTest::newRow("deflated, streamed") << 12000 << false << 0;
        // The XML left is whole: only the checksum tells.
        QTest::newRow("deflated, cut after the XML") << 40 << false << 100;
        QTest::newRow("streamed, cut after the XML") << 12000 << false << 100;
    }
    void aPartHoldingMoreThanItDeclaresIsRefused()
    {
        QFETCH(int, rows);
        QFETCH(bool, stored);
        QFETCH(int, cutInTrailingBlanks);
        XlsxFixture fixture;
        QString xml;
        for (int r = 1; r <= rows; ++r)
            appendXlsxPlainRow(xml, r, {QStringLiteral("item-%1-with-some-padding-text").arg(r), QString::number(r)});
        fixture.sheets = {{"Data", xml}};
        fixture.stored = stored;
        // Twice as many blanks as the cut follow the XML. With 100 the part ends in 200 blanks and
        // declares 100 bytes less, so the declared end falls among the blanks and the XML before
        // it is complete.
        const QByteArray sheet = xlsxSheetPart(xml) + QByteArray(2 * cutInTrailingBlanks, ' ');
        fixture.extraParts.insert(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
        const QByteArray bytes = buildXlsx(fixture);
        XlsxReader honest(bytes);
        QCOMPARE(readAll(honest, "Data").size(), size_t(rows));

        // In the blank cases the cut falls between the end of the XML and the end of the part.
        // Otherwise a small sheet is halved, while a large one loses only 4096 bytes, so that its
        // declared size still passes 1 MB and the sheet is streamed.
        const quint32 declared = quint32(cutInTrailingBlanks ? sheet.size() - cutInTrailingBlanks
                                         : rows < 1000       ? sheet.size() / 2
                                                             : sheet.size() - 4096);
        // Guards the test itself: a large sheet declared at 1 MB or less would no longer exercise
        // streaming, and the streamed rows would prove nothing new.
        QVERIFY(rows < 1000 || declared > 1024 * 1024);
        XlsxReader lying(withEntrySizeDeclared(bytes, "xl/worksheets/sheet1.xml", declared));
        // The reader is made outside the guarded call, so an error from its constructor would
        // escape. The wrong size must show when the sheet is read, not when the workbook is
        // opened.
        QCOMPARE(errorKindOf([&] { readAll(lying, "Data"); }), XlsxError::Kind::Malformed);
    }

    // A deflated part whose stream ends before its declared size lost its
    // end, and is refused as damaged, whether read whole or streamed.
    void aPartHoldingLessThanItDeclaresIsRefused_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("read whole") << 40;
        QTest::newRow("streamed") << 12000;
    }

    void aPartHoldingLessThanItDeclaresIsRefused()
    {
        QFETCH(int, rows);
        XlsxFixture fixture;
        QString xml;
        for (int r = 1; r <= rows; ++r)
            appendXlsxPlainRow(xml, r, {QStringLiteral("item-%1-with-some-padding-text").arg(r), QString::number(r)});
        fixture.sheets = {{"Data", xml}};
        const QByteArray sheet = xlsxSheetPart(xml);
        fixture.extraParts.insert(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
        const QByteArray bytes = buildXlsx(fixture);
        XlsxReader honest(bytes);
        QCOMPARE(readAll(honest, "Data").size(), size_t(rows));

        // Ten bytes more than the part has: the stream inflates completely and its XML is whole,
        // so only the count against the declared size tells that something is missing.
        XlsxReader lying(withEntrySizeDeclared(bytes, "xl/worksheets/sheet1.xml", quint32(sheet.size() + 10)));
        QCOMPARE(errorKindOf([&] { readAll(lying, "Data"); }), XlsxError::Kind::Malformed);
    }

    // The budget holds parts that end exactly at it and refuses one byte more,
    // whether a part is read whole or streamed (a sheet past 1 MB).
    void budgetEndsExactlyAtTheLastByte_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("small parts") << 3;
        QTest::newRow("a sheet streamed") << 12000;
    }

    void budgetEndsExactlyAtTheLastByte()
    {
        QFETCH(int, rows);
        XlsxFixture fixture;
        QString xml;
        for (int r = 1; r <= rows; ++r)
            appendXlsxPlainRow(xml, r, {QStringLiteral("item-%1-with-some-padding-text").arg(r), QString::number(r)});
        fixture.sheets = {{"Data", xml}};
        const QByteArray bytes = buildXlsx(fixture);

        XlsxReader whole(bytes);
        QCOMPARE(readAll(whole, "Data").size(), size_t(rows));
        // The exact budget is measured, not computed, since the count may take in other parts
        // besides the sheet, whose sizes the test does not know.
        const qint64 total = whole.unzippedBytesRead();
        QVERIFY(rows < 1000 || total > 1024 * 1024);

        // The first limit caps the file and the second the inflated bytes. With 1 << 30 for the
        // file, only the second one can matter here.
        XlsxReader exact(bytes, XlsxLimits{1 << 30, total});
        const auto read = readAll(exact, "Data");
        QCOMPARE(read.size(), size_t(rows));
        QCOMPARE(read.back().number, rows);
        QCOMPARE(read.back().cells[1].displayText(), QString::number(rows));
        // A tight budget must not change how much is read; otherwise a total measured under the
        // default limits would not be the right border.
        QCOMPARE(exact.unzippedBytesRead(), total);

        // One byte less than needed. The constructor stands outside the guarded call, so it has to
        // succeed and the budget must run out while the sheet is read.
        XlsxReader short_(bytes, XlsxLimits{1 << 30, total - 1});
        QCOMPARE(errorKindOf([&] { readAll(short_, "Data"); }), XlsxError::Kind::UnzippedTooLarge);
    }

    // One failed part leaves the reader whole: the next part reads from its start.
    void sheetsReadAfterAFailedOne()
    {
        XlsxFixture fixture;
        // The first sheet never closes its c element, which makes it broken XML. "Stop" is sound
        // but has two rows, so stopping after the first leaves it half read.
        fixture.sheets = {{"Broken", "<row r=\"1\"><c r=\"A1\"><v>1</v></row>"},
                          {"Data", xlsxPlainRow(1, {"name", "qty"}) + xlsxPlainRow(2, {"bar", "12"})},
                          {"Stop", xlsxPlainRow(1, {"a"}) + xlsxPlainRow(2, {"b"})}};
        XlsxReader reader(buildXlsx(fixture));
        QCOMPARE(errorKindOf([&] { readAll(reader, "Broken"); }), XlsxError::Kind::Malformed);
        // Leaves a part in the middle through the callback, the second way besides an error in
        // which a read can end early. "Data" must then begin at its own row 1.
        reader.readSheet("Stop", [](const XlsxRow&) { return false; });
        const auto rows = readAll(reader, "Data");
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].number, 1);
        QCOMPARE(rows[1].cells[1].displayText(), QString("12"));
        // The broken sheet fails in the same way the second time, so neither the earlier failure
        // nor the good read in between changes its outcome.
        QCOMPARE(errorKindOf([&] { readAll(reader, "Broken"); }), XlsxError::Kind::Malformed);
    }

    // Readers one after another on a thread read as each would alone, the
    // XML reader they pass on included: a broken part's error line, then a
    // good workbook's rows, whether the reader before stopped on an error.
    void readersOneAfterAnotherReadAsAlone()
    {
        XlsxFixture brokenFixture;
        // The line breaks move the broken row further down, so the line named in the error depends
        // on counting from the start of this part. Lines carried over from another reader would
        // change the message.
        brokenFixture.sheets = {{"Data", xlsxPlainRow(1, {"a"}) + "\n\n<row r=\"2\"><c r=\"A2\"><v>1</v></row>"}};
        const QByteArray broken = buildXlsx(brokenFixture);
        XlsxFixture goodFixture;
        goodFixture.sheets = {{"Data", xlsxPlainRow(1, {"name", "qty"}) + xlsxPlainRow(2, {"bar", "12"})}};
        const QByteArray good = buildXlsx(goodFixture);
        QString firstMessage;
        // In the first round the failing reader's message is recorded; in the second it comes
        // after a reader that finished well. A good reader follows the failing one both times.
        for (int round = 0; round < 2; ++round) {
            XlsxReader failing(broken, XlsxLimits{}, XlsxXmlPath::StreamReader);
            try {
                readAll(failing, "Data");
                QFAIL("no error");
            } catch (const XlsxError& e) {
                QCOMPARE(e.kind(), XlsxError::Kind::Malformed);
                // In round 0 the comparison below is with the message just stored and cannot fail;
                // it gets its force in round 1.
                if (round == 0)
                    firstMessage = e.message();
                QCOMPARE(e.message(), firstMessage);
            }
            XlsxReader reader(good, XlsxLimits{}, XlsxXmlPath::StreamReader);
            const auto rows = readAll(reader, "Data");
            QCOMPARE(rows.size(), size_t(2));
            QCOMPARE(rows[1].cells[1].displayText(), QString("12"));
        }
        // Makes sure that the message names a line at all. Without one, equal messages would say
        // nothing about the line count.
        QVERIFY2(firstMessage.contains(QStringLiteral("line")), qPrintable(firstMessage));
    }

    // A reader takes over the room of the cells and texts of the reader
    // before it on the thread: its cells hold their own texts whatever came
    // before, also while the reader before still lives and holds rows.
    void cellTextsDoNotCarryOverBetweenReaders_data()
    {
        QTest::addColumn<bool>("beforeStillLives");
        QTest::newRow("one after another") << false;
        QTest::newRow("the one before still alive") << true;
    }

    void cellTextsDoNotCarryOverBetweenReaders()
    {
        QFETCH(bool, beforeStillLives);
        const auto workbook = [](const QStringList& texts) {
            XlsxFixture f;
            // Both rows carry the same texts, so the second row also shows whether a cell is right
            // after its room was used by the first.
            f.sheets = {{"Data", xlsxPlainRow(1, texts) + xlsxPlainRow(2, texts)}};
            return buildXlsx(f);
        };
        // The long texts come first and the short ones second: characters left over from the
        // earlier reader would then stand behind "ab", "c" or "de".
        const QByteArray longTexts = workbook({"a much longer first text", "another long one", "x1"});
        const QByteArray shortTexts = workbook({"ab", "c", "de"});
        // An optional lets the first reader be destroyed in the middle of the test, before the
        // second one is made.
        std::optional<XlsxReader> before(std::in_place, longTexts);
        const auto beforeRows = readAll(*before, "Data");
        if (!beforeStillLives)
            before.reset();
        XlsxReader reader(shortTexts);
        const auto rows = readAll(reader, "Data");
        QCOMPARE(rows.size(), size_t(2));
        for (const XlsxRow& row : rows) {
            QCOMPARE(row.cells.size(), size_t(3));
            QCOMPARE(row.cells[0].text, QString("ab"));
            QCOMPARE(row.cells[1].text, QString("c"));
            QCOMPARE(row.cells[2].text, QString("de"));
        }
        // Only in the case where the first reader still lives: it reads its sheet again after the
        // other has used the thread, and must give its own texts.
        if (before)
            QCOMPARE(readAll(*before, "Data")[1].cells[0].text, QString("a much longer first text"));
        // Rows copied out earlier keep their texts in both cases, even when the reader they came
        // from is gone.
        QCOMPARE(beforeRows[1].cells[1].text, QString("another long one"));
    }

    // Each part is a document of its own: entities one part's document type
    // declares, and namespaces a part cut short left open, are unknown to the
    // next part and to the next reader on the thread (the XML reader passed
    // on keeps both when it is merely cleared).
    void declarationsDoNotReachTheNextPartOrReader_data()
    {
        QTest::addColumn<XlsxXmlPath>("path");
        QTest::newRow("scanner") << XlsxXmlPath::Scanner;
        QTest::newRow("stream reader") << XlsxXmlPath::StreamReader;
    }

    void declarationsDoNotReachTheNextPartOrReader()
    {
        QFETCH(XlsxXmlPath, path);
        const QString inlineCell = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>%1</t></is></c></row>");

        // The note element opens the prefix x and is never closed, so the read ends in an error
        // while the declaration is still in force.
        XlsxFixture cutShort;
        cutShort.sheets = {{"Data", inlineCell.arg("a") + "<row r=\"2\"><c r=\"A2\"><x:note xmlns:x=\"urn:left-open\">"}};
        XlsxFixture prefixed;
        // Uses x without declaring it, which is an error as long as nothing is left over from
        // another document.
        prefixed.sheets = {{"Data", inlineCell.arg("b") + "<x:note/>"}};
        const QByteArray usesPrefix = buildXlsx(prefixed);
        // The same workbook is read before and after the one that leaves x open. The first read
        // shows that the error is the sheet's own, the second that the declaration did not get
        // through; were it carried over, the prefix would resolve and the sheet would pass.
        XlsxReader alone(usesPrefix, XlsxLimits{}, path);
        QCOMPARE(errorKindOf([&] { readAll(alone, "Data"); }), XlsxError::Kind::Malformed);
        XlsxReader leaving(buildXlsx(cutShort), XlsxLimits{}, path);
        QCOMPARE(errorKindOf([&] { readAll(leaving, "Data"); }), XlsxError::Kind::Malformed);
        XlsxReader after(usesPrefix, XlsxLimits{}, path);
        QCOMPARE(errorKindOf([&] { readAll(after, "Data"); }), XlsxError::Kind::Malformed);

        XlsxFixture declaring;
        // Within one workbook the shared strings declare the entity e and the sheet uses it
        // without declaring it. Were it carried from part to part, the cell would read "leak" and
        // no error would come.
        declaring.sheets = {{"Data", inlineCell.arg("&e;")}};
        declaring.extraParts.insert(QStringLiteral("xl/sharedStrings.xml"),
                                    "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY e \"leak\">]>"
                                    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>x</t></si></sst>");
        XlsxReader withEntity(buildXlsx(declaring), XlsxLimits{}, path);
        QCOMPARE(errorKindOf([&] { readAll(withEntity, "Data"); }), XlsxError::Kind::Malformed);
    }

    // A part the XML reader left on an error or cut short passes nothing on
    // to the next part or reader, however it declared: the following part
    // reads as it reads alone, its rows or its error line. Part bytes are
    // given whole, without the worksheet's own namespace declarations.
    void aPartLeftOnAnErrorPassesNothingOn_data()
    {
        // The first part declares something or breaks off, the second is what is read next. Where
        // the second uses a prefix or an entity it does not declare, the right outcome is an error
        // with its own message; the plain part has rows to give.
        QTest::addColumn<QByteArray>("leaving");
        QTest::addColumn<QByteArray>("following");
        const QByteArray row = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>";
        // Read after a reader merely cleared, the prefix resolves through the
        // declaration left behind, whose text lies where this one's names go.
        const QByteArray prefixed = "<worksheet><x:note/></worksheet>";
        const QByteArray entity = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&e;</t></is></c></row>"
                                  "</sheetData></worksheet>";
        const QByteArray plain = "<worksheet><sheetData>" + row + "<row r=\"2\"><c r=\"B2\"><v>12</v></c></row></sheetData></worksheet>";
        const auto utf16 = [](const QString& markup) {
            // Takes the UTF-16 units as they lie in memory, two bytes each, in the host's byte
            // order. The byte order mark FF FE used below stands for little-endian, so the row
            // with the mark fits a little-endian host.
            return QByteArray(reinterpret_cast<const char*>(markup.utf16()), markup.size() * 2);
        };
        const QString leftOpen = QStringLiteral("<worksheet><sheetData><x:row xmlns:x=\"urn:left-open\">");

        QTest::newRow("prefix on an element cut short") << "<worksheet><sheetData>" + row + "<x:note xmlns:x=\"urn:left-open\">" << prefixed;
        QTest::newRow("prefix on a tag cut short") << "<worksheet><sheetData>" + row + "<x:note xmlns:x=\"urn:left-open\" " << prefixed;
        QTest::newRow("prefix in UTF-16 after its byte order mark") << QByteArray("\xFF\xFE", 2) + utf16(leftOpen) << prefixed;
        QTest::newRow("prefix in UTF-16 without a byte order mark") << utf16(leftOpen) << prefixed;
        // The document type never ends here, so the entity is declared although no root element
        // has been reached.
        QTest::newRow("entity of a document type cut short") << QByteArray("<!DOCTYPE worksheet [<!ENTITY e \"leak\">") << entity;
        QTest::newRow("entity of a document type broken") << QByteArray("<!DOCTYPE worksheet [<!ENTITY e \"leak\"> <x ]><worksheet/>")
                                                         << entity;
        QTest::newRow("entity, the part cut short") << "<!DOCTYPE worksheet [<!ENTITY e \"leak\">]><worksheet><sheetData>" + row
                                                    << entity;
        QTest::newRow("nothing declared, broken") << "<worksheet><sheetData>" + row + "<row r=\"2\"></c></row>" << plain;
        QTest::newRow("nothing declared, cut short") << "<worksheet><sheetData>" + row + "<row r=\"2\"><c r=\"A2\"><v>1" << plain;
        // The zero byte is built with an explicit length, because in a plain literal it would end
        // the text and the rest of the part would be missing.
        QTest::newRow("nothing declared, a zero byte") << "<worksheet><sheetData>" + row + QByteArray(1, '\0') + "<row r=\"2\">" << plain;
        // Both parts are broken here. What is compared is the second one's message, which must not
        // take over anything from the first, such as its position.
        QTest::newRow("nothing declared, before a broken part") << "<worksheet><sheetData>" + row + "<row " << prefixed;
    }

    void aPartLeftOnAnErrorPassesNothingOn()
    {
        QFETCH(QByteArray, leaving);
        QFETCH(QByteArray, following);
        const auto workbook = [](const QList<QByteArray>& parts) {
            XlsxFixture fixture;
            for (qsizetype i = 0; i < parts.size(); ++i) {
                // The sheets get empty content, and the extra part under the same path supplies
                // the bytes whole. Numbering starts at 1, so parts[0] is sheet S1 in sheet1.xml.
                fixture.sheets.push_back({QStringLiteral("S%1").arg(i + 1), QString()});
                fixture.extraParts.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), parts[i]);
            }
            return buildXlsx(fixture);
        };
        // The rows read, or the error's message.
        const auto outcome = [](XlsxReader& reader, const QString& sheet) {
            // For the plain part this gives "A1 a" and "B2 12" on two lines. The sheet is read to
            // its end before the first cell is written out, so the outcome is either the rows or
            // one error line, never a mixture.
            QStringList out;
            try {
                for (const XlsxRow& row : readAll(reader, sheet)) {
                    for (const XlsxCell& cell : row.cells)
                        out << QStringLiteral("%1%2 %3").arg(xlsxColumnName(cell.column)).arg(row.number).arg(cell.displayText());
                }
            } catch (const XlsxError& e) {
                out << QStringLiteral("error %1: %2").arg(int(e.kind())).arg(e.message());
            }
            return out.join(u'\n');
        };
        // The following part is the second sheet throughout, as messages name it.
        const QByteArray followingTwice = workbook({following, following});
        // The expected outcome comes from a reader that opens only S2. S1 holds the same bytes and
        // is there just to make the part the second sheet, as it is in the comparison that
        // follows.
        XlsxReader aloneReader(followingTwice, XlsxLimits{}, XlsxXmlPath::StreamReader);
        const QString alone = outcome(aloneReader, "S2");

        // First way to follow: the same reader reads the broken part and then the next one.
        XlsxReader bothReader(workbook({leaving, following}), XlsxLimits{}, XlsxXmlPath::StreamReader);
        QCOMPARE(errorKindOf([&] { readAll(bothReader, "S1"); }), XlsxError::Kind::Malformed);
        QCOMPARE(outcome(bothReader, "S2"), alone);

        {
            // Second way: the block destroys this reader before the next is made, so whatever it
            // passes on along the thread is there to be taken over.
            XlsxReader leavingReader(workbook({leaving}), XlsxLimits{}, XlsxXmlPath::StreamReader);
            QCOMPARE(errorKindOf([&] { readAll(leavingReader, "S1"); }), XlsxError::Kind::Malformed);
        }
        XlsxReader afterReader(followingTwice, XlsxLimits{}, XlsxXmlPath::StreamReader);
        QCOMPARE(outcome(afterReader, "S2"), alone);
    }

    void fromFileReadsTheSameRows()
    {
        XlsxFixture fixture;
        fixture.sheets = {{"Emails", xlsxPlainRow(1, {"email"}) + xlsxPlainRow(2, {"a@b.test"})}};
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(buildXlsx(fixture));
        // Closing flushes the file's buffer; without it the reader could find an incomplete
        // workbook at the path.
        file.close();
        XlsxReader reader = XlsxReader::fromFile(path);
        const auto rows = readAll(reader, reader.sheetNames().first());
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[1].cells[0].displayText(), QString("a@b.test"));
    }

    // The module lists a plain directory itself and anything else through the
    // zip library: either way the entries are the library's.
    void zipListingIsTheLibrarys_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<int>("entries"); // -1: not readable

        // A QMap is ordered by key, so a.xml is the first entry and b/c.xml the second.
        const QMap<QString, QByteArray> parts{{"a.xml", "<a/>"}, {"b/c.xml", "<c>1</c>"}};
        const QByteArray plain = xlsxStoredZip(parts);
        // Without a comment the end record is the last 22 bytes of the archive. The offsets added
        // to end below are fields of that record.
        const qsizetype end = plain.size() - 22;
        QTest::newRow("plain") << plain << 2;
        // The 11 bytes in front move everything, while the offsets stored in the archive still
        // count from its old start. It has to open all the same.
        QTest::newRow("bytes before the archive") << QByteArray("#!launcher\n") + plain << 2;
        QByteArray comment = plain;
        // The comment's length is at byte 20 of the end record, and 7 is the length of the
        // "comment" appended behind it.
        qToLittleEndian<quint16>(7, comment.data() + end + 20);
        QTest::newRow("archive comment") << comment + "comment" << 2;
        QTest::newRow("name outside ASCII") << xlsxStoredZip({{QStringLiteral(u"x/m\u00e9dia.xml"), "<m/>"}}) << 1;
        // The marker of a zip64 archive appears here as plain entry data, and must not be taken
        // for one. The length is given because the bytes contain zeros.
        QTest::newRow("zip64 locator bytes in an entry") << xlsxStoredZip({{"a.bin", QByteArray("PK\x06\x07\0\0\0\0", 8)}}) << 1;
        QByteArray tooMany = plain;
        // The end record holds the number of entries twice, at bytes 8 and 10. Both say 3 while
        // the directory holds 2, so the two counts agree and only the directory contradicts them.
        qToLittleEndian<quint16>(3, tooMany.data() + end + 8);
        qToLittleEndian<quint16>(3, tooMany.data() + end + 10);
        QTest::newRow("end record counts one entry too many") << tooMany << -1;
        QByteArray shifted = plain;
        // Byte 16 of the end record holds the offset of the directory. One more than the true
        // value points past the first byte of its signature.
        qToLittleEndian<quint32>(qFromLittleEndian<quint32>(plain.constData() + end + 16) + 1, shifted.data() + end + 16);
        QTest::newRow("directory placed one byte late") << shifted << -1;
        QByteArray longName = plain;
        // The stored offset leads to the first directory record, where byte 28 gives the length of
        // the name. A length of 400 reaches far beyond the small directory.
        const qsizetype record = qFromLittleEndian<quint32>(plain.constData() + end + 16);
        qToLittleEndian<quint16>(400, longName.data() + record + 28);
        QTest::newRow("name running past the directory") << longName << -1;
    }

    void zipListingIsTheLibrarys()
    {
        QFETCH(QByteArray, zip);
        QFETCH(int, entries);
        const QStringList own = listing(zip, kZipReaderSymbol);
        QCOMPARE(own, listing(zip, kZipLibraryListedReaderSymbol));
        // Equal lists could also mean that both readers refused the archive, so the number of
        // entries is pinned as well. An unopened archive is the single line "none", which counts
        // as -1; an entry's line has more fields and cannot be mistaken for it.
        QCOMPARE(own == QStringList{"none"} ? -1 : int(own.size()), entries);
    }

    // Entries read from the archive's bytes read as the zip library reads
    // them: the same bytes and status, damaged or not, at or past the limit.
    void zipEntryReadsAreTheLibrarys_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("status");     // of the entry "a.xml", the first
        QTest::addColumn<QByteArray>("bytes"); // of it

        using S = ZipReader::ReadStatus;
        QByteArray text;
        for (int i = 0; i < 300; ++i)
            text += "<row r=\"" + QByteArray::number(i) + "\"/>";
        const QByteArray plain = deflatedZip({{"a.xml", text}, {"b.xml", QByteArray(5000, 'x')}});
        QTest::newRow("deflated") << plain << qint64(1 << 20) << int(S::Ok) << text;
        // The limit is inclusive: an entry of exactly that many bytes is still read in full with
        // status Ok.
        QTest::newRow("deflated, ending at the limit") << plain << qint64(text.size()) << int(S::Ok) << text;
        // Going past the limit gives TooLarge together with the first bytes up to it, here 100,
        // and not an empty result.
        QTest::newRow("deflated, past the limit") << plain << qint64(100) << int(S::TooLarge) << text.left(100);
        // Bytes 14 and 16 hold the checksum. The data still inflates to the right text, so only
        // the comparison with the changed value makes the read fail.
        QTest::newRow("deflated, failing its checksum")
            << withEntryField(plain, "a.xml", 14, 16, 0x12345678) << qint64(1 << 20) << int(S::Failed) << QByteArray();
        // The first local header belongs to a.xml, the first entry added, and byte 18 holds its
        // packed size. Declaring eight bytes less ends the compressed stream too early.
        const qsizetype local = plain.indexOf("PK\x03\x04");
        const quint32 packed = qFromLittleEndian<quint32>(plain.constData() + local + 18);
        QTest::newRow("deflated stream cut short")
            << withEntryField(plain, "a.xml", 18, 20, packed - 8) << qint64(1 << 20) << int(S::Failed) << QByteArray();
        QTest::newRow("deflated, holding more than it declares")
            << withEntrySizeDeclared(plain, "a.xml", quint32(text.size() - 10)) << qint64(1 << 20) << int(S::Failed) << QByteArray();
        // The library takes a stream that ends early without its checksum;
        // the entry lost its end all the same.
        QTest::newRow("deflated, ending before its declared size")
            << withEntrySizeDeclared(plain, "a.xml", quint32(text.size() + 10)) << qint64(1 << 20) << int(S::Failed) << QByteArray();
        QTest::newRow("stored, past the limit")
            << xlsxStoredZip({{"a.xml", text}}) << qint64(100) << int(S::TooLarge) << text.left(100);
        // Two archives of the same entries one after the other: the library
        // reads the second, whose places count from its own start.
        const QByteArray first = xlsxStoredZip({{"a.xml", "AAAA"}});
        // The two entries have the same name and length, so taking the offset from the start of
        // the joined bytes would quietly give "AAAA". Only "BBBB" shows that it was taken from the
        // second archive's own start.
        QTest::newRow("an archive after another") << first + xlsxStoredZip({{"a.xml", "BBBB"}}) << qint64(1 << 20) << int(S::Ok)
                                                  << QByteArray("BBBB");
    }

    void zipEntryReadsAreTheLibrarys()
    {
        QFETCH(QByteArray, zip);
        QFETCH(qint64, limit);
        QFETCH(int, status);
        QFETCH(QByteArray, bytes);
        const QStringList own = listing(zip, kZipReaderSymbol, limit);
        QCOMPARE(own, listing(zip, kZipLibraryListedReaderSymbol, limit));
        // The list must hold something before its first line is taken.
        QVERIFY(!own.isEmpty());
        const QStringList first = own.first().split(u' ');
        // A failed read may leave no bytes. The split keeps the empty last field, so there are
        // still four.
        QCOMPARE(first.size(), 4);
        QCOMPARE(first[0], QStringLiteral("a.xml"));
        QCOMPARE(first[2].toInt(), status);
        // For a failed read no particular bytes are expected, and the column is only a
        // placeholder. The comparison with the library above covers them nonetheless, as the hex
        // is part of each line.
        if (status != int(ZipReader::ReadStatus::Failed))
            QCOMPARE(QByteArray::fromHex(first[3].toLatin1()), bytes);
    }

    // The source is closed with the reader, as the zip library closes it,
    // whether the archive opened or not.
    void zipReaderClosesItsSource()
    {
        for (const QByteArray& zip : {xlsxStoredZip({{"a.xml", "<a/>"}}), QByteArray("not a zip")}) {
            for (const char* symbol : {kZipReaderSymbol, kZipLibraryListedReaderSymbol}) {
                QBuffer buffer;
                buffer.setData(zip);
                QVERIFY(buffer.open(QIODevice::ReadOnly));
                // For the bytes that are no zip the open call gives a null pointer, and deleting
                // that does nothing. The source must therefore have been closed by the failed open
                // itself, while in the other case the deleted reader closes it.
                delete reinterpret_cast<ZipReaderOpenFunction>(zipModuleEntry(kZipModule, symbol))(&buffer);
                QVERIFY(!buffer.isOpen());
            }
        }
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<XlsxLimits>("limits");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<XlsxError::Kind>("kind");

        using K = XlsxError::Kind;
        XlsxFixture ok;
        // The 4000 equal letters make the sheet inflate past the cap of 3000 bytes used below,
        // while the packed file stays under its own cap of 1 << 20.
        ok.sheets = {{"Data", xlsxPlainRow(1, {QString(4000, 'x')}) + xlsxPlainRow(2, {"1"})}};
        const QByteArray good = buildXlsx(ok);

        // Begins like a local header but has no directory, so the first bytes alone must not be
        // enough to count as a workbook.
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04 this is not a zip at all") << XlsxLimits{} << "Data" << K::NotAWorkbook;
        QTest::newRow("empty bytes") << QByteArray() << XlsxLimits{} << "Data" << K::NotAWorkbook;
        XlsxFixture noWorkbook = ok;
        noWorkbook.omitParts = {"xl/workbook.xml"};
        QTest::newRow("zip without a workbook part") << buildXlsx(noWorkbook) << XlsxLimits{} << "Data" << K::NotAWorkbook;
        // The cap is one byte under the file's size, and the generous second limit makes sure that
        // the file cap is the one that is hit.
        QTest::newRow("file over its cap") << good << XlsxLimits{good.size() - 1, 1 << 30} << "Data" << K::FileTooLarge;
        QTest::newRow("inflated parts over their cap") << good << XlsxLimits{1 << 20, 3000} << "Data" << K::UnzippedTooLarge;
        QTest::newRow("sheet absent") << good << XlsxLimits{} << "Prices" << K::MissingSheet;
        XlsxFixture broken;
        broken.sheets = {{"Data", "<row r=\"1\"><c r=\"A1\"><v>1</v></row>"}};
        QTest::newRow("broken sheet XML") << buildXlsx(broken) << XlsxLimits{} << "Data" << K::Malformed;
        XlsxFixture brokenStrings = ok;
        brokenStrings.extraParts.insert("xl/sharedStrings.xml", "<sst><si><t>a</si></sst>");
        QTest::newRow("broken shared strings") << buildXlsx(brokenStrings) << XlsxLimits{} << "Data" << K::Malformed;
        XlsxFixture stored = ok;
        stored.stored = true;
        // Stored XML marked with method 8, deflate, is not a valid deflate stream. The other parts
        // keep their method, so the workbook opens and the sheet alone fails.
        QTest::newRow("sheet data that does not inflate")
            << withEntryMethod(buildXlsx(stored), "xl/worksheets/sheet1.xml", 8) << XlsxLimits{} << "Data" << K::Malformed;
        // A stored value changed after its checksum was written: still good XML, but not the entry's bytes.
        QByteArray changed = buildXlsx(stored);
        // Old and new text have the same length, so the sizes and offsets in the archive stay
        // right and the checksum is the only thing that no longer fits.
        changed.replace("<v>1</v>", "<v>2</v>");
        QTest::newRow("stored sheet failing its checksum") << changed << XlsxLimits{} << "Data" << K::Malformed;
        // The same past 1 MB, where the sheet streams.
        XlsxFixture big;
        big.stored = true;
        QString rows;
        for (int r = 1; r <= 12000; ++r)
            appendXlsxPlainRow(rows, r, {QStringLiteral("item-%1-with-some-padding-text").arg(r), QString::number(r)});
        big.sheets = {{"Data", rows}};
        QByteArray bigChanged = buildXlsx(big);
        // Guards the row below: the sheet is stored, so the size of the archive shows that it is
        // large enough to be streamed.
        QVERIFY(bigChanged.size() > 1024 * 1024);
        bigChanged.replace("<v>6000</v>", "<v>6001</v>");
        QTest::newRow("streamed stored sheet failing its checksum") << bigChanged << XlsxLimits{} << "Data" << K::Malformed;
    }

    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(XlsxLimits, limits);
        QFETCH(QString, sheet);
        QFETCH(XlsxError::Kind, kind);
        // The reader is made inside the guarded call, because some of these workbooks may be
        // refused on opening and others only when the sheet is read. The test accepts either and
        // checks just the kind.
        const XlsxError::Kind thrown = errorKindOf([&] {
            XlsxReader reader(bytes, limits);
            readAll(reader, sheet);
        });
        QCOMPARE(thrown, kind);
    }

    // A part in a compression the reader lacks is named in the message, read
    // whole or streamed.
    void aPartThatCannotBeOpenedIsNamed_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("read whole") << 2;
        QTest::newRow("streamed") << 12000;
    }

    void aPartThatCannotBeOpenedIsNamed()
    {
        QFETCH(int, rows);
        XlsxFixture fixture;
        fixture.stored = true;
        QString xml;
        for (int r = 1; r <= rows; ++r)
            appendXlsxPlainRow(xml, r, {QStringLiteral("item-%1-with-some-padding-text").arg(r), QString::number(r)});
        fixture.sheets = {{"Data", xml}};
        // Method 99 is written over both headers after the workbook is built, so the sheet's bytes
        // are intact and only the way to unpack them is unknown.
        const QByteArray bytes = withEntryMethod(buildXlsx(fixture), "xl/worksheets/sheet1.xml", 99);
        // Stays empty when nothing is thrown, so a read that succeeds fails at the last comparison
        // without a check of its own.
        QString message;
        try {
            XlsxReader reader(bytes, XlsxLimits{});
            readAll(reader, QStringLiteral("Data"));
        } catch (const XlsxError& error) {
            QCOMPARE(error.kind(), XlsxError::Kind::Malformed);
            message = error.message();
        }
        // The message uses the sheet's name from the workbook, "Data", and not the path of the
        // part in the archive. It is the same text for both routes.
        QCOMPARE(message, QStringLiteral("The workbook part sheet \"Data\" could not be opened."));
    }
};

// The include that follows brings in the moc output, which a class with Q_OBJECT needs when it is
// declared in a .cpp file; without it the program does not link.
FERROLYN_TEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsx_reader.moc"
