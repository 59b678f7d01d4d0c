/*
 * Builds BOM spreadsheets in memory and checks what a reader of the workbook would see, along with
 * the names chosen for the exported file. Each sheet test passes the export's bytes to
 * Sheet::read, which unzips them and parses the style, cell and workbook XML into maps, so the
 * checks address cells by reference such as "A4". The name tests call the naming functions
 * directly. One fixed time stamp feeds the sheets and the file names, which keeps the expected
 * texts constant.
 */
#include "features/bom_pdf_extractor/services/bom_export.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QBuffer>
#include <QMap>
#include <QTest>
#include <QXmlStreamReader>

using namespace ferrolyn;

namespace {

// Also serves as a bare font record while the style sheet is being read; the fill is added once a
// cell format combines a font with a fill. The size stays text, so it compares with the value
// exactly as written in the XML.
struct Style {
    bool bold = false;
    QString font;
    QString size;
    QString fill; // fgColor of the fill, empty without one
};

// What the export decides, read back out of the zip.
struct Sheet {
    // Raw bytes of each zip entry, keyed by its path inside the archive.
    QMap<QString, QByteArray> parts;
    QMap<QString, QPair<QString, int>> cells; // "A4" -> text, style index
    QList<Style> styles;
    QStringList sheetNames;
    QXmlStreamAttributes format;
    // Number of the last row element read, whether or not that row holds cells.
    int lastRow = 0;

    // Takes the bytes by value because QBuffer needs a modifiable array that outlives the zip
    // reader. It throws instead of using QVERIFY, whose plain return would not compile in a
    // function that returns a Sheet.
    static Sheet read(QByteArray bytes)
    {
        Sheet s;
        QBuffer buffer(&bytes);
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdUnzip))
            throw std::runtime_error("not a zip");
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
            QuaZipFile f(&zip);
            f.open(QIODevice::ReadOnly);
            s.parts.insert(f.getActualFileName(), f.readAll());
        }
        s.readStyles();
        s.readCells();
        QXmlStreamReader w(s.parts.value("xl/workbook.xml"));
        while (!w.atEnd())
            if (w.readNext() == QXmlStreamReader::StartElement && w.name() == QLatin1String("sheet"))
                s.sheetNames << w.attributes().value("name").toString();
        return s;
    }
    QString text(const QString& ref) const { return cells.value(ref).first; }
    // An absent cell yields an empty text and style index 0, just like a blank unstyled cell, so
    // tests for absence must ask cells.contains instead.
    Style style(const QString& ref) const { return styles.value(cells.value(ref).second); }

private:
    // Builds the styles list in the order of the cellXfs entries, since a cell's "s" attribute is
    // an index into that list. Fonts and fills are collected first because each entry refers to
    // them by position.
    void readStyles()
    {
        QList<Style> fonts;
        QStringList fills;
        QString section;
        QXmlStreamReader x(parts.value("xl/styles.xml"));
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString n = x.name().toString();
            const auto a = x.attributes();
            // Remembering the section keeps equally named elements apart: xf also occurs under
            // cellStyleXfs, and counting those entries would shift the index of each real cell
            // format.
            if (n == "fonts" || n == "fills" || n == "cellXfs" || n == "cellStyleXfs" || n == "borders")
                section = n;
            else if (section == "fonts" && n == "font")
                fonts.append(Style{});
            else if (section == "fonts" && n == "b")
                fonts.last().bold = true;
            else if (section == "fonts" && n == "name")
                fonts.last().font = a.value("val").toString();
            else if (section == "fonts" && n == "sz")
                fonts.last().size = a.value("val").toString();
            else if (section == "fills" && n == "fill")
                fills.append(QString());
            else if (section == "fills" && n == "fgColor")
                fills.last() = a.value("rgb").toString();
            else if (section == "cellXfs" && n == "xf") {
                Style st = fonts.value(a.value("fontId").toInt());
                st.fill = fills.value(a.value("fillId").toInt());
                styles.append(st);
            }
        }
    }
    // Resolves each cell's value through the shared string table. The table gets one entry per t
    // element, so its indexes fit the cells as long as each string item holds a single t.
    void readCells()
    {
        QStringList shared;
        QXmlStreamReader s(parts.value("xl/sharedStrings.xml"));
        while (!s.atEnd())
            if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("t"))
                shared << s.readElementText();
        QXmlStreamReader x(parts.value("xl/worksheets/sheet1.xml"));
        QString ref;
        QString type;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("sheetFormatPr")) {
                format = x.attributes();
            } else if (x.name() == QLatin1String("row")) {
                lastRow = x.attributes().value("r").toInt();
            } else if (x.name() == QLatin1String("c")) {
                ref = x.attributes().value("r").toString();
                type = x.attributes().value("t").toString();
                // Stored before any value is seen, so a cell with a style but no text still counts
                // as present.
                cells[ref] = {QString(), x.attributes().value("s").toInt()};
            } else if (x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                // On failure this leaves readCells only; the failure is recorded and read()
                // carries on with the cells gathered so far.
                QVERIFY(type == QLatin1String("s")); // every cell is text
                cells[ref].first = shared.value(v.toInt());
            }
        }
    }
};

// The length is filled although the tests never ask for that column, so its text would show up if
// the export ignored the column list.
BomExtractedRow row(const QString& description, const QString& qty, const QString& grade)
{
    BomExtractedRow::Columns c;
    c.quantity = qty;
    c.grade = grade;
    c.length = QStringLiteral("not exported");
    return BomExtractedRow::create(description, std::nullopt, 0, c);
}

// Month, day, minute and second are single digits, so a missing leading zero would change the
// expected texts.
const QDateTime kAt(QDate(2025, 3, 5), QTime(14, 7, 9));

} // namespace

class TestBomExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fixes the layout: name in row 1, time in row 2, row 3 empty, headers in row 4 and data from
    // row 5. Three data rows are the fewest that show the shading start, stop and start again.
    void sheetCellByCell()
    {
        const QList<BomBoxType> columns{BomBoxType::description, BomBoxType::quantity, BomBoxType::grade};
        const QList<BomExtractedRow> rows{row("W8X10 BEAM", "4", "A992"), row("PL 1/2", "2", "A36"),
                                          row("HSS 4X4", "7", "A500")};
        const Sheet s = Sheet::read(buildBomExportBytes(QStringLiteral("Tower A"), columns, rows, kAt));
        QCOMPARE(s.sheetNames, QStringList{"Sheet1"});
        QCOMPARE(s.text("A1"), QStringLiteral("BOM Name: Tower A"));
        QCOMPARE(s.text("A2"), QStringLiteral("Exported: 2025-03-05 14:07:09"));
        QVERIFY(!s.cells.contains("A3"));
        const QStringList headers{s.text("A4"), s.text("B4"), s.text("C4")};
        QCOMPARE(headers, (QStringList{"INPUT DESC", "INPUT QTY", "INPUT GRADE"}));
        QVERIFY(!s.cells.contains("D4"));
        for (const char* ref : {"A4", "B4", "C4"}) {
            QVERIFY2(s.style(ref).bold, ref);
            QCOMPARE(s.style(ref).fill, QString());
        }
        QCOMPARE(s.text("A5"), QStringLiteral("W8X10 BEAM"));
        QCOMPARE(s.text("B6"), QStringLiteral("2"));
        QCOMPARE(s.text("C7"), QStringLiteral("A500"));
        // Shading alternates from the first data row: 5 and 7 are grey, 6 is plain.
        for (const char* ref : {"A5", "B5", "C5", "A7", "C7"})
            QCOMPARE(s.style(ref).fill, QStringLiteral("FFF2F2F2"));
        for (const char* ref : {"A6", "B6", "C6", "A1"}) {
            QCOMPARE(s.style(ref).fill, QString());
            QVERIFY(!s.style(ref).bold);
        }
        QCOMPARE(s.style("A1").font, QStringLiteral("Arial"));
        QCOMPARE(s.style("A1").size, QStringLiteral("10"));
        QCOMPARE(s.format.value("defaultColWidth").toString(), QStringLiteral("14.43"));
        QCOMPARE(s.format.value("defaultRowHeight").toString(), QStringLiteral("15.75"));
        // Widths come from the sheet's default alone, so no per-column widths may be written.
        QVERIFY(!s.parts.value("xl/worksheets/sheet1.xml").contains("<cols>"));
    }

    // A missing name leaves the label with its trailing blank, and the header row is written even
    // when no data follows, so row 4 is the last.
    void withoutRowsOrName()
    {
        const Sheet s = Sheet::read(buildBomExportBytes(std::nullopt, {BomBoxType::partNumber}, {}, kAt));
        QCOMPARE(s.text("A1"), QStringLiteral("BOM Name: "));
        QCOMPARE(s.text("A4"), QStringLiteral("INPUT PART#"));
        QCOMPARE(s.lastRow, 4);
    }

    void fileNames_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("expected");
        QTest::addRow("forbidden colon") << std::optional<QString>("Tower A: Rev 3") << "Tower A_ Rev 3_20250305_140709.xlsx";
        QTest::addRow("only spaces") << std::optional<QString>("   ") << "BOM_Export_20250305_140709.xlsx";
        QTest::addRow("none") << std::optional<QString>() << "BOM_Export_20250305_140709.xlsx";
        // Three replaced characters plus the separator before the date make four underscores. The
        // fallback name applies to blank names only, not to one that consists of replacements.
        QTest::addRow("only forbidden characters") << std::optional<QString>("???") << "____20250305_140709.xlsx";
        // Outer blanks are trimmed, while blanks inside a name stay, as the first case shows.
        QTest::addRow("path separators") << std::optional<QString>(" a/b\\c ") << "a_b_c_20250305_140709.xlsx";
    }
    void fileNames()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, expected);
        QCOMPARE(buildBomExportFileName(name, kAt), expected);
    }

    // The suffix is matched in any case but only at the very end, and a missing name stays
    // missing.
    void exportNameDropsThePdfSuffix()
    {
        QCOMPARE(bomExportNameOf(QStringLiteral("Plan.PDF")), std::optional<QString>("Plan"));
        QCOMPARE(bomExportNameOf(QStringLiteral("plan.pdf.txt")), std::optional<QString>("plan.pdf.txt"));
        QCOMPARE(bomExportNameOf(std::nullopt), std::nullopt);
    }
};

FERROLYN_TEST_MAIN(TestBomExport)
#include "tst_bom_export.moc"
