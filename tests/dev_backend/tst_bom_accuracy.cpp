// Bills of materials read against their ground truth: typed tables with tight
// columns, the same page rotated, several pages, and a scan read by the local
// backend's OCR. Every field of every row is compared; the table of results
// is printed on each run.

#include "features/bom_pdf_extractor/models/textract_block.h"
#include "features/bom_pdf_extractor/services/bom_page_extraction.h"
#include "features/bom_pdf_extractor/services/bom_spatial_index.h"
#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/pdf_text_layer.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"
#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "seed/seed_data.h"
#include "server/pdf_ocr.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace ferrolyn;

namespace {

// Names are appended straight onto this, so the trailing slash has to stay. FERROLYN_TEST_DATA_DIR
// must expand to a string literal, because it is joined to the rest by the preprocessor.
const QString kDir = QStringLiteral(FERROLYN_TEST_DATA_DIR "/bom_pdf_extractor/accuracy/");

// qFatal ends the whole run when a file can't be opened, so callers use the bytes without checking
// for failure.
QByteArray readFile(const QString& name)
{
    QFile f(kDir + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// One CSV record; fields may be quoted, with "" for a quote.
QStringList csvFields(const QString& line)
{
    QStringList out;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one, or the first of the pair
            // would close the field. For example "1"" PLATE",4 gives the two fields 1" PLATE and
            // 4.
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here. A record with n commas always
    // gives n + 1 fields, empty ones included.
    out << field;
    return out;
}

// The member order is the column order of the CSV, because truth() fills the struct by position.
struct TruthRow {
    int page = 1;
    QString partNumber, quantity, description, length, grade;
};

QList<TruthRow> truth(const QString& name)
{
    QList<TruthRow> rows;
    const QStringList lines = QString::fromUtf8(readFile(name + QStringLiteral(".csv"))).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = csvFields(lines[i].trimmed());
        rows.append({f[0].toInt(), f[1], f[2], f[3], f[4], f[5]});
    }
    return rows;
}

// What the user would have drawn on the canvas: one list of boxes for each page, in page order,
// with an empty list for a page without boxes.
struct Fixture {
    int canvasRotation = 0;
    QList<QList<BomBox>> pages;
};

Fixture boxes(const QString& name)
{
    const Json doc = Json::parse(readFile(name + QStringLiteral(".boxes.json")).toStdString());
    Fixture f;
    f.canvasRotation = doc["canvas_rotation"].get<int>();
    // The counter runs on across pages, so no two boxes of a fixture share an id.
    int id = 0;
    for (const Json& page : doc["pages"]) {
        QList<BomBox> list;
        for (const Json& b : page) {
            const Json& r = b["rect"];
            // The box type is dereferenced unchecked, so a fixture may only use names that
            // bomBoxTypeFromName knows. The page index is zero-based: the current page is appended
            // only after its boxes are read, so the list size is still its own index.
            list.append({QString::number(++id), *bomBoxTypeFromName(QString::fromStdString(b["type"].get<std::string>())),
                         {r["x"].get<double>(), r["y"].get<double>(), r["width"].get<double>(), r["height"].get<double>()},
                         int(f.pages.size())});
        }
        f.pages.append(list);
    }
    return f;
}

// The index the extractor builds for the upload: the text layer, or the
// backend's OCR words for pages without one.
std::unique_ptr<SpatialIndex> indexOf(const QByteArray& pdf, const PdfTextLayer& layer)
{
    // When every page has a text layer this list is empty and no OCR runs, which lets the typed
    // fixtures pass on machines without an OCR program.
    const QList<int> ocr = layer.ocrPages();
    QList<TextractBlock> blocks;
    if (!ocr.isEmpty()) {
        // Nothing sets this flag, so only the 240 second deadline can cut the reading short.
        const std::atomic<bool> stopping{false};
        const devbackend::OcrOutcome read = devbackend::readPdfWithOcr(pdf, QDeadlineTimer(240'000), stopping);
        if (read.status != 0)
            qFatal("OCR failed: %s", qPrintable(read.message));
        for (const Json& b : read.blocks)
            blocks.append(TextractBlock::fromJson(b));
    }
    return std::make_unique<PageWiseSpatialIndex>(ocr, blocks, layer.textItems());
}

// Used only to word the mismatch messages. A part that could not be parsed is left empty, so a
// description with neither gives just "|".
QString shapeKey(const QString& description)
{
    const ParsedSteel p = parseSteel(description);
    return p.shape.value_or(QString()) + u'|' + p.dims.value_or(QString());
}

// A product is right for a row when it has the row's size and, where the
// row's description names a shape, that shape.
bool sameItem(const QString& rowDescription, const QString& productDescription)
{
    const ParsedSteel row = parseSteel(rowDescription);
    const ParsedSteel product = parseSteel(productDescription);
    // The test is one-sided: a row that names no shape accepts a product of any shape, but a row
    // that names one rejects a product without it. Two descriptions that both lack a size count as
    // having equal sizes.
    return row.dims == product.dims && (!row.shape || row.shape == product.shape);
}

// Each ground-truth row that has an extracted partner adds one to exactly one of right, wrong and
// none. Missing rows add to none of the three.
struct Score {
    int rows = 0;         // ground-truth rows
    int extracted = 0;    // rows extracted
    int exact = 0;        // rows with every field right
    int partNumber = 0, quantity = 0, description = 0, length = 0, grade = 0;
    int right = 0, wrong = 0, none = 0; // matched products
    QStringList misses;
};

// Rows are paired by position, so one row lost in the middle makes the rows after it mismatch too.
// Extracted rows beyond the ground truth are not compared and show only as extracted being larger
// than rows.
Score score(const QList<TruthRow>& want, const QList<BomExtractedRow>& got)
{
    Score s;
    s.rows = int(want.size());
    s.extracted = int(got.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (i >= got.size()) {
            s.misses << QStringLiteral("row %1 missing").arg(i + 1);
            continue;
        }
        const TruthRow& t = want[i];
        const BomExtractedRow& r = got[i];
        const bool fields[] = {r.partNumber == t.partNumber, r.quantity == t.quantity, r.description == t.description,
                               r.length == t.length, r.grade == t.grade};
        s.partNumber += fields[0];
        s.quantity += fields[1];
        s.description += fields[2];
        s.length += fields[3];
        s.grade += fields[4];
        if (std::all_of(std::begin(fields), std::end(fields), [](bool b) { return b; }))
            ++s.exact;
        else
            s.misses << QStringLiteral("row %1: [%2|%3|%4|%5|%6] want [%7|%8|%9|%10|%11]")
                            .arg(i + 1)
                            .arg(r.partNumber, r.quantity, r.description, r.length, r.grade, t.partNumber, t.quantity,
                                 t.description, t.length, t.grade);
        // A row without a product is counted but leaves no line in misses.
        if (r.selectedProducts.empty()) {
            ++s.none;
            continue;
        }
        // Only the first selected product is judged, and against the true description rather than
        // the extracted one, so a misread size that led to a matching wrong product counts as
        // wrong.
        const QString matched = QString::fromStdString(r.selectedProducts.front().value("UI_Description", std::string()));
        if (sameItem(t.description, matched))
            ++s.right;
        else {
            ++s.wrong;
            s.misses << QStringLiteral("row %1: %2 (%3) matched to %4 (%5)")
                            .arg(i + 1)
                            .arg(t.description, shapeKey(t.description), matched, shapeKey(matched));
        }
    }
    return s;
}

// The catalogue is loaded on the first call and shared by every later run in the process.
const ProductSearcher& searcher()
{
    static const ProductSearcher s = [] {
        ProductSearcher p;
        const Json rows = devbackend::catalogueRows();
        p.init(std::vector<Json>(rows.begin(), rows.end()));
        return p;
    }();
    return s;
}

// Pages are extracted in order and their rows joined into one list, which must follow the order of
// the CSV because score() pairs by position.
Score run(const QString& name)
{
    const QByteArray pdf = readFile(name + QStringLiteral(".pdf"));
    const PdfTextLayer layer = readPdfTextLayer(pdf);
    const std::unique_ptr<SpatialIndex> index = indexOf(pdf, layer);
    const Fixture fixture = boxes(name);
    QList<BomExtractedRow> rows;
    for (qsizetype i = 0; i < fixture.pages.size(); ++i) {
        // The page's own rotation is combined with that of the canvas. The layer is indexed from
        // 0, while extractPage is given page numbers from 1.
        const int rotation = bomDrawingRotation(fixture.canvasRotation, layer.pageRotations()[i]);
        rows.append(extractPage(fixture.pages[i], int(i) + 1, rotation, layer.pageSizes()[i], searcher(), *index).rows);
    }
    const Score s = score(truth(name), rows);
    qInfo().noquote() << QStringLiteral("%1: rows %2/%3 exact %4 | mark %5 qty %6 desc %7 len %8 grade %9 | products right %10 wrong %11 none %12")
                             .arg(name, -14)
                             .arg(s.extracted)
                             .arg(s.rows)
                             .arg(s.exact)
                             .arg(s.partNumber)
                             .arg(s.quantity)
                             .arg(s.description)
                             .arg(s.length)
                             .arg(s.grade)
                             .arg(s.right)
                             .arg(s.wrong)
                             .arg(s.none);
    for (const QString& m : s.misses.mid(0, 12))
        qInfo().noquote() << "   " << m;
    return s;
}

} // namespace

class TstBomAccuracy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedPagesReadExactly_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("typed, columns 2 pt apart") << "typed";
        QTest::newRow("page rotated 90") << "rotate90";
        QTest::newRow("page rotated 270") << "rotate270";
        QTest::newRow("table drawn turned") << "drawn_rotated";
        QTest::newRow("three pages") << "multipage";
    }
    void typedPagesReadExactly()
    {
        QFETCH(QString, fixture);
        const Score s = run(fixture);
        // This must be checked as well as exact: with 10 true rows and 11 extracted, exact could
        // still be 10.
        QCOMPARE(s.extracted, s.rows);
        QCOMPARE(s.exact, s.rows);
        // Rows without a product are tolerated; only a wrong match fails.
        QCOMPARE(s.wrong, 0);
    }

    void scannedPageReadByOcr()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
            QSKIP("tesseract is not installed");
        const Score s = run(QStringLiteral("scanned"));
        // Nine rows in ten must be exact, compared in whole numbers to avoid rounding. Of 20 rows,
        // 18 pass (180 >= 180) and 17 fail (170 < 180).
        QVERIFY2(s.exact * 10 >= s.rows * 9, qPrintable(QStringLiteral("%1 of %2 rows exact").arg(s.exact).arg(s.rows)));
        QCOMPARE(s.wrong, 0);
    }
};

FERROLYN_TEST_MAIN(TstBomAccuracy)
#include "tst_bom_accuracy.moc"
