// A typed bill of materials of 20 pages (and 50: 2,000 rows), from the PDF
// bytes to extracted rows:
// the poppler text layer, the spatial index over its phrases and the
// column-box extraction of every page.
//
// `--write=<path>` writes the benchmark's PDF to <path> and exits, so that
// other text extractors can be timed on the same file;
// `--read=<path>` reads that file's text layer once, prints its item count
// to stderr and exits, so that this reader is timed as a whole process as
// well (benchmarks/bom_pdf_compare.sh).

#include "steel_corpus.h"

#include "features/bom_pdf_extractor/services/bom_page_extraction.h"
#include "features/bom_pdf_extractor/services/bom_spatial_index.h"
#include "features/bom_pdf_extractor/services/pdf_text_layer.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace {

constexpr int kPages = 20;
constexpr int kRowsPerPage = 40;
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kTableTop = 96;  // baseline of the first row, points from the top
constexpr double kRowPitch = 16;

// Left edge and width of each column, in points.
struct Column {
    ferrolyn::BomBoxType type;
    double x;
    double width;
    const char* heading;
};

const std::array<Column, 7> kColumns{{
    {ferrolyn::BomBoxType::partNumber, 30, 52, "MARK"},
    {ferrolyn::BomBoxType::description, 86, 250, "DESCRIPTION"},
    {ferrolyn::BomBoxType::quantity, 340, 34, "QTY"},
    {ferrolyn::BomBoxType::quantityUm, 378, 30, "UM"},
    {ferrolyn::BomBoxType::length, 412, 56, "LENGTH"},
    {ferrolyn::BomBoxType::lengthUm, 472, 30, "UM"},
    {ferrolyn::BomBoxType::grade, 506, 76, "GRADE"},
}};

const QStringList& grades()
{
    static const QStringList g{"A500 GR B", "A992", "A36", "A572-50", "A53B", "A500B", "AR400", "A1011"};
    return g;
}

QString cellText(ferrolyn::BomBoxType type, int page, int row)
{
    static const QStringList descriptions = ferrolyn::bench::steelDescriptions();
    const int n = page * kRowsPerPage + row;
    switch (type) {
    case ferrolyn::BomBoxType::partNumber:
        return QStringLiteral("B%1-%2").arg(page + 1).arg(row + 1, 2, 10, QLatin1Char('0'));
    case ferrolyn::BomBoxType::description:
        return descriptions[n % descriptions.size()];
    case ferrolyn::BomBoxType::quantity:
        return QString::number(1 + (n * 7) % 48);
    case ferrolyn::BomBoxType::quantityUm:
        return n % 5 == 0 ? QStringLiteral("PCS") : QStringLiteral("EA");
    case ferrolyn::BomBoxType::length:
        return n % 3 == 0 ? QStringLiteral("%1'-%2\"").arg(10 + n % 31).arg(n % 12)
                          : QStringLiteral("%1'").arg(20 + (n % 3) * 20);
    case ferrolyn::BomBoxType::lengthUm:
        return QStringLiteral("FT");
    case ferrolyn::BomBoxType::grade:
        return grades()[n % grades().size()];
    case ferrolyn::BomBoxType::steelSpec:
        break;
    }
    return {};
}

// `pages` Letter pages with a title block and a 40-row table each.
QByteArray billOfMaterialsPdf(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont body(QStringLiteral("DejaVu Sans"));
        body.setPixelSize(8);
        const QFontMetricsF metrics(body);
        QFont bold = body;
        bold.setBold(true);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.setFont(bold);
            painter.drawText(QPointF(30, 40), QStringLiteral("BILL OF MATERIALS - JOB 24-117 STRUCTURAL STEEL"));
            painter.drawText(QPointF(460, 40), QStringLiteral("SHEET %1 OF %2").arg(page + 1).arg(pages));
            for (const Column& c : kColumns)
                painter.drawText(QPointF(c.x, kTableTop - kRowPitch), QString::fromLatin1(c.heading));
            painter.setFont(body);
            for (int row = 0; row < kRowsPerPage; ++row) {
                const double baseline = kTableTop + row * kRowPitch;
                // Long descriptions are cut to their column, as a typed table does.
                for (const Column& c : kColumns)
                    painter.drawText(QPointF(c.x, baseline),
                                     metrics.elidedText(cellText(c.type, page, row), Qt::ElideRight, c.width - 4));
                painter.drawLine(QPointF(30, baseline + 4), QPointF(582, baseline + 4));
            }
        }
    }
    return buffer.data();
}

const QByteArray& pdfBytes(int pages = kPages)
{
    static std::map<int, QByteArray> made;
    auto it = made.find(pages);
    if (it == made.end())
        it = made.emplace(pages, billOfMaterialsPdf(pages)).first;
    return it->second;
}

// One box per column over the table body (below the headings) of every page.
QList<ferrolyn::BomBox> columnBoxes(int pageIndex)
{
    QList<ferrolyn::BomBox> boxes;
    const double top = kTableTop - kRowPitch + 4;
    const double bottom = kTableTop + (kRowsPerPage - 1) * kRowPitch + 6;
    for (const Column& c : kColumns) {
        ferrolyn::BomBox box;
        box.id = QStringLiteral("%1-%2").arg(pageIndex).arg(int(c.type));
        box.type = c.type;
        box.rect = {(c.x - 2) / kPageWidth, top / kPageHeight, (c.width + 2) / kPageWidth,
                    (bottom - top) / kPageHeight};
        box.pageIndex = pageIndex;
        boxes.append(box);
    }
    return boxes;
}

const ferrolyn::ProductSearcher& catalogueSearcher()
{
    static const ferrolyn::ProductSearcher searcher = [] {
        ferrolyn::ProductSearcher s;
        s.init(std::make_shared<const ferrolyn::ProductRows>(ferrolyn::bench::syntheticCatalogue(5000)));
        return s;
    }();
    return searcher;
}

// The rows of every page, as the extractor builds them.
QList<ferrolyn::BomExtractedRow> extractRows(const QByteArray& bytes, const ferrolyn::ProductSearcher& searcher)
{
    const ferrolyn::PdfTextLayer layer = ferrolyn::readPdfTextLayer(bytes);
    if (layer.needsOcr())
        throw std::runtime_error("the benchmark PDF has no text layer");
    const auto index = ferrolyn::PdfSpatialIndex::fromPdfText(layer.textItems());
    const QList<QSizeF> sizes = layer.pageSizes();
    QList<ferrolyn::BomExtractedRow> rows;
    for (int i = 0; i < sizes.size(); ++i)
        rows.append(ferrolyn::extractPage(columnBoxes(i), i + 1, 0, sizes[i], searcher, index).rows);
    return rows;
}

// Empty when every drawn row came back with its own mark, quantity and grade,
// so that the timings are of a correct extraction.
std::string extractionFault(const QList<ferrolyn::BomExtractedRow>& rows, int pages)
{
    if (rows.size() != pages * kRowsPerPage)
        return "extracted " + std::to_string(rows.size()) + " rows of " + std::to_string(pages * kRowsPerPage);
    for (int n = 0; n < rows.size(); ++n) {
        const int page = n / kRowsPerPage;
        const int row = n % kRowsPerPage;
        const auto& r = rows[n];
        if (r.partNumber != cellText(ferrolyn::BomBoxType::partNumber, page, row)
            || r.quantity != cellText(ferrolyn::BomBoxType::quantity, page, row)
            || r.grade != cellText(ferrolyn::BomBoxType::grade, page, row))
            return "row " + std::to_string(n) + " read as " + (r.partNumber + " | " + r.quantity + " | " + r.grade).toStdString();
    }
    return {};
}

// The page count is the benchmark's argument (40 rows a page).
void timeExtraction(benchmark::State& state, const ferrolyn::ProductSearcher& searcher)
{
    const int pages = int(state.range(0));
    const QByteArray& bytes = pdfBytes(pages);
    if (const std::string fault = extractionFault(extractRows(bytes, searcher), pages); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(extractRows(bytes, searcher).size());
    state.counters["rows"] = pages * kRowsPerPage;
}

// The text layer alone: what `pdftotext -bbox` and pdfminer are timed against.
void BM_ReadTextLayer(benchmark::State& state)
{
    const QByteArray& bytes = pdfBytes();
    for (auto _ : state) {
        const ferrolyn::PdfTextLayer layer = ferrolyn::readPdfTextLayer(bytes);
        benchmark::DoNotOptimize(layer.textItems().size());
    }
    state.SetItemsProcessed(state.iterations() * kPages);
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_ReadTextLayer)->Unit(benchmark::kMillisecond);

// Bytes to rows with an empty catalogue: text layer, index, grid and parsing.
void BM_BytesToRows(benchmark::State& state)
{
    const ferrolyn::ProductSearcher empty;
    timeExtraction(state, empty);
}
BENCHMARK(BM_BytesToRows)->Arg(kPages)->Arg(50)->Unit(benchmark::kMillisecond);

// The same with every row matched against a 5,000-product catalogue.
void BM_BytesToMatchedRows(benchmark::State& state)
{
    timeExtraction(state, catalogueSearcher());
}
BENCHMARK(BM_BytesToMatchedRows)->Arg(kPages)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--read=", 7) == 0) {
            QFile in(QString::fromLocal8Bit(argv[i] + 7));
            if (!in.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", argv[i] + 7);
                return 1;
            }
            const ferrolyn::PdfTextLayer layer = ferrolyn::readPdfTextLayer(in.readAll());
            std::fprintf(stderr, "%zu\n", static_cast<std::size_t>(layer.textItems().size()));
            return layer.textItems().empty() ? 1 : 0;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // QPdfWriter needs the font database
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write=", 8) == 0) {
            QFile out(QString::fromLocal8Bit(argv[i] + 8));
            if (!out.open(QIODevice::WriteOnly) || out.write(pdfBytes()) != pdfBytes().size()) {
                std::fprintf(stderr, "cannot write %s\n", argv[i] + 8);
                return 1;
            }
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
