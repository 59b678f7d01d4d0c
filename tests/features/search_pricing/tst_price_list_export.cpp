/*
 * Checks the price list export by building a real workbook, unzipping it and comparing its cells,
 * styles and sheet names with literal values. Workbook turns the xlsx bytes into lookups keyed by
 * cell reference, so the tests need no XML of their own. SaveDialog takes the place of the
 * system's save dialog and records what the export asked of it. The price text, unit label and PDF
 * helpers are called directly, without a workbook.
 */
#include "features/search_pricing/services/price_list_export.h"

#include "core/platform/file_dialogs.h"
#include "support/async_test.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QXmlStreamReader>

using namespace ferrolyn;

namespace {

// Scripted dialog: the test sets answer before the export runs and reads suggestedName and group
// afterwards. An empty answer plays the user cancelling.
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
    bool bold = false;
    QString fill;
    // The reader starts at true and ands in the sides it meets, so thin, thin, thin and none gives
    // false.
    bool thinBox = false;
};

struct Cell {
    QString type;
    QString text;
    // Optional, so that a cell without a style attribute differs from one that names style 0.
    std::optional<int> style;
};

// The cells, their styles and the sheet names of an xlsx, read back from the zip.
struct Workbook {
    // Raw bytes of the zip entries by their path inside the archive. Both private readers draw on
    // this map, so it is filled before they run.
    QMap<QString, QByteArray> parts;
    QStringList sheetNames;
    QMap<QString, Cell> cells;
    QList<CellStyle> styles;

    static Workbook read(const QByteArray& bytes)
    {
        Workbook wb;
        // QBuffer needs a non-const array to point at. The copy and the buffer are declared before
        // zip so that they outlive it.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdUnzip))
            throw std::runtime_error("not a zip");
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
            QuaZipFile f(&zip);
            f.open(QIODevice::ReadOnly);
            wb.parts.insert(f.getActualFileName(), f.readAll());
        }
        QXmlStreamReader w(wb.parts.value("xl/workbook.xml"));
        while (!w.atEnd())
            if (w.readNext() == QXmlStreamReader::StartElement && w.name() == QLatin1String("sheet"))
                wb.sheetNames << w.attributes().value("name").toString();
        wb.readStyles();
        wb.readSheet();
        return wb;
    }

    // An unknown reference gives an empty string, the same as a cell without a value, so tests
    // that care whether a cell exists ask cells.contains instead.
    QString text(const QString& ref) const { return cells.value(ref).text; }
    CellStyle styleOf(const QString& ref) const
    {
        const auto s = cells.value(ref).style;
        return s ? styles.at(*s) : CellStyle{};
    }
    // Builds references from a single letter, so columns can be at most 26. For r = 2 and columns
    // = 6 it reads A2 to F2.
    QStringList row(int r, int columns) const
    {
        QStringList out;
        for (int c = 0; c < columns; ++c)
            out << text(QString(QChar('A' + c)) + QString::number(r));
        return out;
    }

private:
    // Collects fonts, fills and borders into lists by position, then resolves the cellXfs entries
    // against them. This relies on the stylesheet listing those three tables before cellXfs, as
    // the format prescribes; an xf met earlier would index lists that are still empty.
    void readStyles()
    {
        QList<bool> fonts;
        QStringList fills;
        QList<bool> borders;
        QXmlStreamReader x(parts.value("xl/styles.xml"));
        QString section;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto n = x.name();
            // Remembers the enclosing table because child names repeat: cellStyleXfs also holds xf
            // elements, and counting those would shift the indexes in styles. Listing it here
            // moves section on, so its entries match no branch.
            if (n == QLatin1String("fonts") || n == QLatin1String("fills") || n == QLatin1String("borders") ||
                n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
                section = n.toString();
            else if (section == "fonts" && n == QLatin1String("font"))
                fonts.append(false);
            else if (section == "fonts" && n == QLatin1String("b"))
                fonts.last() = true;
            else if (section == "fills" && n == QLatin1String("fill"))
                fills.append(QString());
            else if (section == "fills" && n == QLatin1String("fgColor"))
                fills.last() = x.attributes().value("rgb").toString();
            else if (section == "borders" && n == QLatin1String("border"))
                borders.append(true);
            else if (section == "borders" && (n == QLatin1String("left") || n == QLatin1String("right") ||
                                              n == QLatin1String("top") || n == QLatin1String("bottom")))
                borders.last() = borders.last() && x.attributes().value("style") == QLatin1String("thin");
            else if (section == "cellXfs" && n == QLatin1String("xf")) {
                // An xf with fontId 1, fillId 2 and borderId 1 takes the second font, third fill
                // and second border. A missing id converts to 0, the first entry.
                const auto a = x.attributes();
                styles.append({fonts.at(a.value("fontId").toInt()), fills.at(a.value("fillId").toInt()),
                               borders.at(a.value("borderId").toInt())});
            }
        }
    }

    // Joins the sheet to the shared string table. In xlsx a cell of type "s" stores a position in
    // that table rather than its text, so a v of 3 becomes the fourth shared string; other types
    // keep v as written.
    void readSheet()
    {
        QStringList shared;
        QXmlStreamReader s(parts.value("xl/sharedStrings.xml"));
        // A position in shared equals the string's index only while a string item has a single t
        // element; rich text split into several runs would shift the later entries.
        while (!s.atEnd())
            if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("t"))
                shared << s.readElementText();
        QXmlStreamReader x(parts.value("xl/worksheets/sheet1.xml"));
        QString ref;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("c")) {
                ref = x.attributes().value("r").toString();
                const auto a = x.attributes();
                // Entered even when no v follows, so cells records that the cell exists, with
                // empty text.
                cells[ref] = {a.value("t").toString(), QString(),
                              a.hasAttribute("s") ? std::optional<int>(a.value("s").toInt()) : std::nullopt};
            } else if (x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                cells[ref].text = cells[ref].type == "s" ? shared.at(v.toInt()) : v;
            }
        }
    }
};

const PriceSearchContext kExportCtx{QStringLiteral("75001"), 12500, PricingUnit::lb, true};

} // namespace

// Lets QTest carry the optional as a data column. The macro specialises a Qt template, so it
// stands at global scope with the full type name.
Q_DECLARE_METATYPE(std::optional<ferrolyn::PriceSearchContext>)

class TestPriceListExport : public QObject {
    Q_OBJECT
private slots:
    // Expected layout: summary headers in row 1, their values in row 2, a spacer in row 3, product
    // headers in row 4 and products from row 5.
    void workbookCellByCell()
    {
        const QDateTime now(QDate(2026, 3, 4), QTime(15, 7));
        const PriceListSheet sheet =
            priceListSheet(QStringLiteral("Yard: east"), kExportCtx, now,
                           {{QStringLiteral("HR Flat 1/4 x 2"), QStringLiteral("12.3457"), QStringLiteral("LB")},
                            {QStringLiteral("Pipe 2\" SCH40"), QStringLiteral("1,204.50"), QStringLiteral("LB")}});
        const Workbook wb = Workbook::read(buildPriceListWorkbook(sheet));

        QCOMPARE(wb.sheetNames, QStringList{"Sheet1"});
        QCOMPARE(wb.row(1, 6), (QStringList{"Title", "Zip Code", "Order Size (LB)", "Pricing Unit",
                                            "Domestic Required", "Search Time"}));
        QCOMPARE(wb.row(2, 6), (QStringList{"Yard: east", "75001", "12,500", "LB", "Yes", "3/4/26 @ 3:07 PM"}));
        QCOMPARE(wb.row(3, 2), (QStringList{" ", ""}));
        QCOMPARE(wb.row(4, 3), (QStringList{"Description", "Price", "Pricing Unit"}));
        QCOMPARE(wb.row(5, 3), (QStringList{"HR Flat 1/4 x 2", "12.3457", "LB"}));
        QCOMPARE(wb.row(6, 3), (QStringList{"Pipe 2\" SCH40", "1,204.50", "LB"}));
        QVERIFY(!wb.cells.contains("A7"));

        // Every written cell is text, numbers included.
        for (auto it = wb.cells.cbegin(); it != wb.cells.cend(); ++it)
            QVERIFY2(it->type == "s", qPrintable(it.key()));

        // Summary headers: filled, boxed, bold except "Domestic Required".
        for (const char* ref : {"A1", "B1", "C1", "D1", "E1", "F1", "A4", "B4", "C4"}) {
            const CellStyle s = wb.styleOf(ref);
            QCOMPARE(s.fill, QStringLiteral("FFFFEB9C"));
            QVERIFY2(s.thinBox, ref);
            QCOMPARE(s.bold, QString(ref) != "E1");
        }
        for (const char* ref : {"A2", "F2", "A5", "C6"}) {
            const CellStyle s = wb.styleOf(ref);
            QVERIFY2(s.thinBox && !s.bold && s.fill.isEmpty(), ref);
        }
        // The spacer has no style of its own.
        QVERIFY(!wb.cells.value("A3").style.has_value());
    }

    // Without a context the summary falls back to an empty zip, size 0, CWT and No. With no
    // products the header in row 4 is still written and A5 stays absent.
    void summaryWithoutContext()
    {
        const PriceListSheet s = priceListSheet(QStringLiteral("Untitled"), std::nullopt, QDateTime(), {});
        QCOMPARE(s.zip, QString());
        QCOMPARE(s.orderSize, QStringLiteral("0"));
        QCOMPARE(s.pricingUnit, QStringLiteral("CWT"));
        QCOMPARE(s.domestic, QStringLiteral("No"));
        const Workbook wb = Workbook::read(buildPriceListWorkbook(s));
        QCOMPARE(wb.row(4, 3), (QStringList{"Description", "Price", "Pricing Unit"}));
        QVERIFY(!wb.cells.contains("A5"));
    }

    // The same price, 12.34567, becomes 12.3457 when the context's unit is in the list passed and
    // the safe flag is off, and 12.35 in the other rows.
    void priceText_data()
    {
        QTest::addColumn<std::optional<PriceSearchContext>>("context");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::newRow("four-decimal unit") << std::optional(kExportCtx) << false << "12.3457" << "LB";
        QTest::newRow("safe product in a four-decimal unit") << std::optional(kExportCtx) << true << "12.35" << "LB";
        QTest::newRow("two-decimal unit") << std::optional(kExportCtx.withUnit(PricingUnit::ft)) << false << "12.35"
                                          << "FT";
        QTest::newRow("no context") << std::optional<PriceSearchContext>() << false << "12.35" << "CWT";
    }
    void priceText()
    {
        QFETCH(std::optional<PriceSearchContext>, context);
        QFETCH(bool, safe);
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QCOMPARE(priceListPriceText(12.34567, context, {"lb"}, safe), text);
        QCOMPARE(priceListUnitLabel(context), unit);
    }

    // The characters : / * and ? are dropped and spaces become underscores, which turns "Q3: A/B
    // *rush*?" into "Q3_AB_rush".
    void savedUnderSanitisedTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("forbidden characters") << "Q3: A/B *rush*?" << "Q3_AB_rush.xlsx";
        QTest::newRow("untitled") << "Untitled" << "Untitled.xlsx";
    }
    void savedUnderSanitisedTitle()
    {
        QFETCH(QString, title);
        QTemporaryDir dir;
        SaveDialog dialog;
        dialog.answer = dir.filePath("out.xlsx");
        ScopedFileDialogBackend scoped(dialog);
        const PriceListSheet sheet = priceListSheet(title, kExportCtx, QDateTime::currentDateTime(), {});
        QVERIFY(ferrolyn::test::runTask(exportPriceSearchToExcel(sheet)));
        QFETCH(QString, suggested);
        QCOMPARE(dialog.suggestedName, suggested);
        QVERIFY(!dialog.group.has_value());
        QFile saved(*dialog.answer);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Only the file name is sanitised; the title cell keeps the text as given.
        QCOMPARE(Workbook::read(saved.readAll()).text("A2"), title);

        dialog.answer.reset();
        QVERIFY(!ferrolyn::test::runTask(exportPriceSearchToExcel(sheet)));
    }

    void pdfDetails()
    {
        PostLoginUser user;
        user.firstName = QStringLiteral("Ada");
        // An empty last name must leave "Ada", without a trailing space, in buyerName and
        // quotedBy.
        user.lastName = QStringLiteral("");
        user.companyName = QStringLiteral("Forge Co");
        const Json d = priceListPdfDetails(user, kExportCtx, QDate(2026, 3, 4));
        // Comparing the dumped text fixes the key order as well as the values.
        QCOMPARE(dumpJsonString(d),
                 QStringLiteral(R"x({"companyName":"Forge Co","buyerName":"Ada","quotationDate":"3/4/26","quotedBy":"Ada",)x"
                                R"x("quotedOn":"3/4/26","freightTerm":"FOB Destination (Delivered)","quotedDestination":"75001",)x"
                                R"x("orderSize":"12,500","domesticMaterialOnly":"Required"})x"));
        const Json none = priceListPdfDetails(std::nullopt, std::nullopt, QDate(2026, 12, 25));
        QVERIFY(none["buyerName"] == Json(""));
        QVERIFY(none["quotedDestination"] == Json(""));
        QVERIFY(none["orderSize"] == Json("0"));
        QVERIFY(none["domesticMaterialOnly"] == Json("Not Required"));
        QCOMPARE(dumpJsonString(priceListPdfItems({{"A", "1.00", "CWT"}})),
                 QStringLiteral(R"([{"product_description":"A","price":"1.00","priceUnit":"CWT"}])"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPriceListExport)
#include "tst_price_list_export.moc"
