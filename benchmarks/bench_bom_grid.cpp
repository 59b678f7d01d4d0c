// The extracted-rows grid with 2,000 rows of a bill of materials: one cell
// edit as the buyer makes it (the grid state re-matches the row against a
// 50,000-row catalogue and publishes the new list, the model turns it into a
// one-row change), and the model's update for a deleted row. Goal: an edit
// under 50 ms.

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/state/bom_grid_state.h"
#include "seed/seed_data.h"
#include "ui/desktop/bom_extractor/parts/bom_data_grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr int kCatalogueRows = 50000;
constexpr int kGridRows = 2000;

QString textOf(const ferrolyn::Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? ferrolyn::fromStd(it->get<std::string>()) : QString();
}

// Size, grade and length: what names one product. Past the shape tables' own
// products the seed catalogue repeats products (the same item from another
// mill), so a line can name several rows that are all the same product.
QString productLine(const ferrolyn::Json& product)
{
    return textOf(product, "Key2") + u' ' + textOf(product, "Key4") + u' ' + textOf(product, "Key5");
}

struct GridFixture {
    std::shared_ptr<ferrolyn::ProductSearcher> searcher;
    QList<ferrolyn::BomExtractedRow> rows;
    QList<QString> lines;
    QList<QString> named; // the product line each of `lines` names

    GridFixture()
    {
        const ferrolyn::Json list = ferrolyn::devbackend::catalogueRows(kCatalogueRows, /*seed=*/7);
        std::vector<ferrolyn::Json> catalogue(list.begin(), list.end());
        searcher = ferrolyn::buildBomProductSearcher(catalogue, false);
        // Bill lines as a detailer writes them: the descriptions of beams.
        QList<const ferrolyn::Json*> beams;
        QSet<QString> taken;
        for (const ferrolyn::Json& product : catalogue)
            if (textOf(product, "Key1").contains(QLatin1String("BEAM")) && !taken.contains(productLine(product))) {
                taken.insert(productLine(product));
                beams << &product;
            }
        for (int i = 0; i < kGridRows; ++i) {
            const ferrolyn::Json& product = *beams[(i * 23) % beams.size()];
            lines << textOf(product, "UI_Description");
            named << productLine(product);
            ferrolyn::BomExtractedRow::Columns columns;
            columns.quantity = QString::number(1 + i % 40);
            rows << ferrolyn::BomExtractedRow::create(lines.back(), std::nullopt, 0, columns);
        }
    }
};

GridFixture& fixture()
{
    static GridFixture f;
    return f;
}

void BM_EditDescriptionCell(benchmark::State& state)
{
    GridFixture& f = fixture();
    ferrolyn::BomGridRowsNotifier notifier;
    notifier.setRows(f.rows);
    ferrolyn::BomGridModel model;
    const QList<ferrolyn::BomBoxType> types{ferrolyn::BomBoxType::description, ferrolyn::BomBoxType::quantity};
    model.setData(types, notifier.state());
    int i = 0;
    for (auto _ : state) {
        const int row = (i * 37) % kGridRows;
        const QString edited = f.lines[(i * 91 + 5) % kGridRows];
        notifier.editCell(QStringLiteral("description"), f.rows[row].id, *f.searcher, edited);
        model.setData(types, notifier.state());
        benchmark::DoNotOptimize(model.rows().size());
        ++i;
    }
    // Each edit names one product: its re-match must find that product and
    // nothing else (a repeated product matches as several rows).
    int checked = 0;
    for (int k = 0; k < std::min(i, 50); ++k) {
        const int line = (k * 91 + 5) % kGridRows;
        const ferrolyn::ParsedSteel parsed = ferrolyn::parseSteel(f.lines[line]);
        const ferrolyn::SearchResult found =
            f.searcher->search({parsed.shape, parsed.grade, parsed.dims, ferrolyn::lengthText(parsed.length)});
        const bool onlyNamed = !found.products.isEmpty()
            && std::all_of(found.products.cbegin(), found.products.cend(),
                           [&](const auto& p) { return productLine(p.product) == f.named[line]; });
        if (!onlyNamed) {
            const std::string message =
                QStringLiteral("\"%1\" did not re-match only its own product").arg(f.lines[line]).toStdString();
            state.SkipWithError(message.c_str());
            return;
        }
        ++checked;
    }
    state.SetLabel(QStringLiteral("2,000 rows, re-match over 50,000 catalogue rows; %1 edits checked")
                       .arg(checked).toStdString());
}
BENCHMARK(BM_EditDescriptionCell)->Unit(benchmark::kMillisecond);

void BM_DeleteRow(benchmark::State& state)
{
    GridFixture& f = fixture();
    const QList<ferrolyn::BomBoxType> types{ferrolyn::BomBoxType::description, ferrolyn::BomBoxType::quantity};
    for (auto _ : state) {
        state.PauseTiming();
        ferrolyn::BomGridRowsNotifier notifier;
        notifier.setRows(f.rows);
        ferrolyn::BomGridModel model;
        model.setData(types, notifier.state());
        state.ResumeTiming();
        notifier.deleteRow(f.rows[kGridRows / 2].id);
        model.setData(types, notifier.state());
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_DeleteRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
