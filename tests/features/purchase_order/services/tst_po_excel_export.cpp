/*
 * Builds a purchase order draft as an xlsx in memory, reads the zip back and compares cells,
 * styles and sheet settings with what is expected. Workbook::read first unpacks the archive into
 * parts, and the three readers then parse the workbook, style and sheet XML out of that map. A
 * cell keeps only a style index, which styleOf resolves against the parsed style list, so text and
 * looks can both be checked by a reference such as B4. Further tests cover the sales tax row,
 * saving through a scripted dialog, and the number, date and file name helpers.
 */
#include "features/purchase_order/services/po_excel_export.h"

#include "core/platform/file_dialogs.h"
#include "support/async_test.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace ferrolyn;

namespace {

// Takes the place of the real save dialog: it records what the export asked for and returns the
// preset answer, where an empty optional plays the part of a cancelled dialog.
class SaveDialog final : public FileDialogBackend {
public:
    std::optional<QString> answer;
    QString suggestedName;
    std::optional<FileTypeGroup> group;
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override { return std::nullopt; }
    std::optional<QString> chooseSaveLocation(const QString& name, const std::optional<FileTypeGroup>& g) override
    {
        suggestedName = name;
        group = g;
        return answer;
    }
};

struct CellStyle {
    int numFmtId = 0;
    bool bold = false;
    QString font;
    QString fill;   // fgColor of a solid fill, empty without one
    bool thinBox = false;
};

// One c element of the sheet. The text is already looked up in the shared strings when type is
// "s", and style is an index into Workbook::styles.
struct Cell {
    QString type;
    QString text;
    int style = 0;
};

// The parts of an xlsx that the export decides, read back from the zip.
struct Workbook {
    QMap<QString, QByteArray> parts;
    QStringList sheetNames;
    QMap<QString, Cell> cells; // "B4" -> cell
    // Kept in cellXfs order, because the s attribute of a cell is a position in that list.
    QList<CellStyle> styles;
    QXmlStreamAttributes sheetFormat;
    bool hasCols = false;

    // Throws when the archive can't be opened. The parts map has to be filled before the three
    // readers run, since they take their XML from it; a part that is missing reads as empty bytes
    // and yields no entries.
    static Workbook read(const QByteArray& bytes)
    {
        Workbook wb;
        // QBuffer wants a pointer to a non-const array, so it works on a copy, which must outlive
        // both the buffer and the zip.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdUnzip))
            throw std::runtime_error("not a zip");
        // QuaZipFile reads the entry the zip currently points at, so each step makes a new one,
        // and its destructor closes it before the zip moves on.
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
            QuaZipFile f(&zip);
            f.open(QIODevice::ReadOnly);
            wb.parts.insert(f.getActualFileName(), f.readAll());
        }
        wb.readWorkbook();
        wb.readStyles();
        wb.readSheet();
        return wb;
    }

    // A cell that doesn't exist also gives an empty string, so check cells.contains first where
    // the difference matters.
    QString text(const QString& ref) const { return cells.value(ref).text; }
    // An unknown reference falls back to style 0. The result points into styles and is valid only
    // as long as the Workbook lives.
    const CellStyle& styleOf(const QString& ref) const { return styles.at(cells.value(ref).style); }

private:
    void readWorkbook()
    {
        QXmlStreamReader x(parts.value("xl/workbook.xml"));
        // readNextStartElement returns false at an end tag too, so the atEnd test is what carries
        // the loop on to later siblings.
        while (x.readNextStartElement() || !x.atEnd())
            if (x.isStartElement() && x.name() == QLatin1String("sheet"))
                sheetNames << x.attributes().value("name").toString();
    }

    // A cell format holds nothing but index numbers, so fonts, fills and borders are collected
    // first and joined once cellXfs is reached, which comes after them in a stylesheet.
    void readStyles()
    {
        QList<QPair<bool, QString>> fonts; // bold, name
        QStringList fills;
        QList<bool> borders;
        QXmlStreamReader x(parts.value("xl/styles.xml"));
        // The last container entered; it isn't reset when that container ends. Both cellStyleXfs
        // and cellXfs hold xf elements, but only those under cellXfs are numbered for use by
        // cells.
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto n = x.name();
            // Each font, fill or border opens a new list entry, and the elements nested in it then
            // change that last entry. A border starts as true and its sides are ANDed in, so a
            // thin left side followed by a bottom side without a style ends as false.
            if (n == QLatin1String("fonts") || n == QLatin1String("fills") || n == QLatin1String("borders") ||
                n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
                section = n.toString();
            else if (section == "fonts" && n == QLatin1String("font"))
                fonts.append({false, QString()});
            else if (section == "fonts" && n == QLatin1String("b"))
                fonts.last().first = true;
            else if (section == "fonts" && n == QLatin1String("name"))
                fonts.last().second = x.attributes().value("val").toString();
            else if (section == "fills" && n == QLatin1String("fill"))
                fills.append(QString());
            else if (section == "fills" && n == QLatin1String("fgColor"))
                fills.last() = x.attributes().value("rgb").toString();
            else if (section == "borders" && n == QLatin1String("border"))
                borders.append(true);
            else if (section == "borders" &&
                     (n == QLatin1String("left") || n == QLatin1String("right") || n == QLatin1String("top") ||
                      n == QLatin1String("bottom")))
                borders.last() = borders.last() && x.attributes().value("style") == QLatin1String("thin");
            else if (section == "cellXfs" && n == QLatin1String("xf")) {
                // An id attribute that is absent reads as 0 and so picks the first font, fill or
                // border.
                const auto a = x.attributes();
                const int font = a.value("fontId").toInt();
                CellStyle s;
                s.numFmtId = a.value("numFmtId").toInt();
                s.bold = fonts.at(font).first;
                s.font = fonts.at(font).second;
                s.fill = fills.at(a.value("fillId").toInt());
                s.thinBox = borders.at(a.value("borderId").toInt());
                styles.append(s);
            }
        }
    }

    void readSheet()
    {
        // Each t element takes the next index, so the numbers in v match only while a shared
        // string consists of a single t.
        QStringList shared;
        QXmlStreamReader s(parts.value("xl/sharedStrings.xml"));
        while (!s.atEnd()) {
            s.readNext();
            if (s.isStartElement() && s.name() == QLatin1String("t"))
                shared << s.readElementText();
        }
        QXmlStreamReader x(parts.value("xl/worksheets/sheet1.xml"));
        // Carries the reference from a c element to the v nested in it. A cell without a v keeps
        // its empty text.
        QString ref;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("sheetFormatPr")) {
                sheetFormat = x.attributes();
            } else if (x.name() == QLatin1String("cols")) {
                hasCols = true;
            } else if (x.name() == QLatin1String("c")) {
                ref = x.attributes().value("r").toString();
                cells[ref] = {x.attributes().value("t").toString(), QString(), x.attributes().value("s").toInt()};
            } else if (x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                // For type "s" the value is an index, so a v of 3 means the fourth shared string;
                // for other types v is the text itself.
                cells[ref].text = cells[ref].type == "s" ? shared.at(v.toInt()) : v;
            }
        }
    }
};

// The fees of 5 and the deposit of 100 are there to expose a wrong total: the sheet must show 1000
// + 82.5 = 1082.50, and adding them would give 1187.50.
PoDraftModel fixtureDraft()
{
    PoDraftModel d;
    d.id = "d-1";
    d.buyerInternalPo = "Plant 4: Q3/Q4 *rush*";
    d.deliveryDate = "2026-06-01";
    d.shippingDetails.line1 = "1 Main St";
    d.shippingDetails.city = "Dallas";
    d.shippingDetails.zip = "75001";
    d.shippingDetails.stateCode = "TX";
    d.totalWeight = 1234.0;
    d.buyerPoPrice = 1000;
    d.salesTax = 82.5;
    d.processingFees = 5;
    d.depositAmount = 100;
    return d;
}

// The second line is skipped and has no description, yet the sheet must still list it, as row 12
// with "No", 0 and PC.
std::vector<PoDraftLineModel> fixtureLines()
{
    PoDraftLineModel a;
    a.lineNumber = 1;
    a.domesticMaterialOnly = true;
    a.description = "Flat bar";
    a.qty = 12.5;
    a.qtyUnit = "pc";
    a.lineTotal = 1234.567;
    PoDraftLineModel empty; // an empty row of the lines table
    empty.lineNumber = 2;
    empty.lineStatus = "SKIPPED";
    return {a, empty};
}

} // namespace

class TestPoExcelExport : public QObject {
    Q_OBJECT
private slots:
    void sheetCellByCell()
    {
        const Workbook wb = Workbook::read(buildPoDraftWorkbook(fixtureDraft(), false, fixtureLines()));
        QCOMPARE(wb.sheetNames, QStringList{"Sheet1"});

        // Entry r is sheet row r + 1 and position c is the column, so r = 10 and c = 5 mean F11
        // with 1234.567. A row holding a single space is a separator.
        const QList<QStringList> expected{
            {"Title", "Plant 4: Q3/Q4 *rush*"},
            {"Delivery Date", "June 01, 2026, 12:00 AM"},
            {"Address"},
            {"Line1", "1 Main St"},
            {"Line2", ""},
            {"City", "Dallas"},
            {"Zip", "75001"},
            {"State", "TX"},
            {" "},
            {"Line #", "Domestic Material", "Description", "Quantity", "Quantity Unit", "Extended Price"},
            {"1", "Yes", "Flat bar", "12.5", "PC", "1234.567"},
            {"2", "No", "", "0", "PC", "0"},
            {" "},
            {"Total Weight", "1234 LBs"},
            {"Material Total", "$ 1000"},
            {"Sales Tax", "$ 82.5"},
            {"Subscription", "$ 0"},
            // Material + tax + subscription only: fees and deposit are not in this sheet's total.
            {"Total Purchase", "$ 1082.50"},
        };
        const QString columns = "ABCDEF";
        int cellCount = 0;
        for (int r = 0; r < expected.size(); ++r) {
            for (int c = 0; c < expected[r].size(); ++c) {
                const QString ref = columns[c] + QString::number(r + 1);
                // text() can't tell a missing cell from an empty one, and B5, the blank Line2
                // value, has to exist.
                QVERIFY2(wb.cells.contains(ref), qPrintable(ref));
                QCOMPARE(wb.text(ref), expected[r][c]);
                const CellStyle& style = wb.styleOf(ref);
                QCOMPARE(style.numFmtId, 0); // text cells, general format
                ++cellCount;
                // The separators A9 and A13 are already counted at this point, but they carry the
                // default style, so the box and label checks don't apply to them.
                if (expected[r] == QStringList{" "}) {
                    QCOMPARE(wb.cells.value(ref).style, 0);
                    continue;
                }
                // Labels are the whole table header (r = 9) and column A outside the table. A1 and
                // F10 are therefore bold and filled, while B1 and A11 are not.
                const bool label = r == 9 || (c == 0 && (r < 8 || r > 12)); // table rows are value style
                QVERIFY2(style.thinBox, qPrintable(ref));
                QVERIFY2(style.bold == label, qPrintable(ref));
                QCOMPARE(style.fill, label ? QString("FFFFEB9C") : QString());
                QCOMPARE(style.font, QString("Arial"));
            }
        }
        // The loop has counted 45 cells; a larger map means a stray cell outside the expected
        // rows.
        QCOMPARE(wb.cells.size(), cellCount); // nothing else is written
        for (const auto& cell : wb.cells)
            if (!cell.text.isEmpty())
                QCOMPARE(cell.type, QString("s")); // every value a text cell, numbers included

        // The template's widths and heights, untouched by the export.
        QVERIFY(!wb.hasCols);
        QCOMPARE(wb.sheetFormat.value("defaultColWidth").toString(), QString("14.43"));
        QCOMPARE(wb.sheetFormat.value("defaultRowHeight").toString(), QString("15.75"));
        QCOMPARE(wb.sheetFormat.value("customHeight").toString(), QString("1"));
        QCOMPARE(wb.styles.at(0).font, QString("Arial"));
    }

    // Only the flag together with a zero tax gives TBD; a tax that is set prints as an amount even
    // with the flag on.
    void salesTaxRow_data()
    {
        QTest::addColumn<bool>("zdx");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("text");
        QTest::addRow("ZDX without tax") << true << 0.0 << "TBD";
        QTest::addRow("ZDX with tax") << true << 12.5 << "$ 12.5";
        QTest::addRow("other tenant without tax") << false << 0.0 << "$ 0";
    }
    void salesTaxRow()
    {
        QFETCH(bool, zdx);
        QFETCH(double, tax);
        QFETCH(QString, text);
        PoDraftModel d = fixtureDraft();
        d.salesTax = tax;
        d.deliveryDate = std::nullopt;
        // Without lines the table header and both separators stay, so Sales Tax moves up from row
        // 16 to row 14.
        const Workbook wb = Workbook::read(buildPoDraftWorkbook(d, zdx, {}));
        QCOMPARE(wb.text("A2"), QString("Delivery Date"));
        QCOMPARE(wb.text("B2"), QString());
        QCOMPARE(wb.text("A14"), QString("Sales Tax")); // no line rows
        QCOMPARE(wb.text("B14"), text);
    }

    void savedThroughTheDialog()
    {
        QTemporaryDir dir;
        SaveDialog dialog;
        // Declared after the dialog so that it is destroyed first and never refers to a dead
        // backend.
        ScopedFileDialogBackend scoped(dialog);
        dialog.answer = dir.filePath("out.xlsx");
        QVERIFY(test::runTask(exportPoDraftToExcel(fixtureDraft(), false, fixtureLines())));
        // Colon, slash and asterisks are dropped and spaces become underscores, while B1 in the
        // saved file still holds the title as typed.
        QCOMPARE(dialog.suggestedName, QString("Plant_4_Q3Q4_rush.xlsx"));
        QVERIFY(!dialog.group);
        QFile file(*dialog.answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(Workbook::read(file.readAll()).text("B1"), QString("Plant 4: Q3/Q4 *rush*"));

        // After a cancel the task returns false. The dialog was still asked, and with an empty
        // title it was offered the bare extension.
        dialog.answer = std::nullopt;
        PoDraftModel untitled = fixtureDraft();
        untitled.buyerInternalPo.clear();
        QVERIFY(!test::runTask(exportPoDraftToExcel(untitled, false, {})));
        QCOMPARE(dialog.suggestedName, QString(".xlsx"));
    }

    // The kind column selects the helper that texts() calls, so one table serves three functions.
    void texts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addRow("number whole") << "number" << "12" << "12";
        QTest::addRow("number real") << "number" << "1234.5" << "1234.5";
        QTest::addRow("number shortest") << "number" << "0.125" << "0.125";
        QTest::addRow("number tiny in exponent form") << "number" << "0.0000001" << "1e-7";
        QTest::addRow("date only") << "date" << "2026-06-01" << "June 01, 2026, 12:00 AM";
        QTest::addRow("date without dashes") << "date" << "20260601" << "June 01, 2026, 12:00 AM";
        QTest::addRow("UTC time shown in UTC") << "date" << "2026-06-01T13:05:00Z" << "June 01, 2026, 1:05 PM";
        // 20:30 at -05:00 is 01:30 UTC on the next day, which here also carries the date into a
        // new year.
        QTest::addRow("offset shown in UTC") << "date" << "2026-12-31T20:30:00-05:00" << "January 01, 2027, 1:30 AM";
        QTest::addRow("time without zone as written") << "date" << "2026-03-09 00:30" << "March 09, 2026, 12:30 AM";
        QTest::addRow("noon") << "date" << "2026-03-09T12:00:00" << "March 09, 2026, 12:00 PM";
        QTest::addRow("month/day/year unchanged") << "date" << "6/1/26" << "6/1/26";
        QTest::addRow("file name") << "file" << "Plant 4: Q3/Q4 *rush*" << "Plant_4_Q3Q4_rush";
        // The white-space run collapses into one underscore, while the control character, the
        // angle brackets and the bar vanish, so b and c end up side by side.
        QTest::addRow("file name white-space runs and controls") << "file" << "a \t\n b\x01<c>|" << "a_bc";
    }
    void texts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, output);
        if (kind == "number")
            QCOMPARE(poExcelNumber(input.toDouble()), output);
        else if (kind == "date")
            QCOMPARE(poExcelLongDate(input), output);
        else
            QCOMPARE(sanitizePoFileName(input), output);
    }

    void longFileNamesAreCut()
    {
        // A name of exactly 255 characters is left whole; one of 300 is cut back to that length.
        QCOMPARE(sanitizePoFileName(QString(255, 'x')).size(), 255);
        QCOMPARE(sanitizePoFileName(QString(300, 'x')).size(), 255);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this cpp and not in a
// header.
FERROLYN_TEST_GUILESS_MAIN(TestPoExcelExport)
#include "tst_po_excel_export.moc"
