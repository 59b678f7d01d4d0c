// The extracted-rows grid with 2,000 rows of a bill of materials: one cell
// edit as the buyer makes it (the grid state re-matches the row against a
// 50,000-row catalogue and publishes the new list, the model turns it into a
// one-row change), and the model's update for a deleted row. Goal: an edit
// under 50 ms.

#include "features/bom_pdf_extractor/state/bom_grid_state.h"
#include "seed/seed_data.h"
#include "ui/desktop/bom_extractor/parts/bom_data_grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>

namespace {

constexpr int kCatalogueRows = 50000;
constexpr int kGridRows = 2000;

QString textOf(const ferrolyn::Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? ferrolyn::fromStd(it->get<std::string>()) : QString();
}

struct GridFixture {
    std::shared_ptr<ferrolyn::ProductSearcher> searcher;
    QList<ferrolyn::BomExtractedRow> rows;
    QList<QString> lines;

    GridFixture()
    {
        const ferrolyn::Json list = ferrolyn::devbackend::catalogueRows(kCatalogueRows, /*seed=*/7);
        std::vector<ferrolyn::Json> catalogue(list.begin(), list.end());
        searcher = ferrolyn::buildBomProductSearcher(catalogue, false);
        // Bill lines as a detailer writes them: size, grade and length of catalogue
        // products that the catalogue holds once, so a line can only mean that product.
        auto lineOf = [](const ferrolyn::Json& product) {
            return textOf(product, "Key2") + u' ' + textOf(product, "Key4") + u' ' + textOf(product, "Key5");
        };
        QHash<QString, int> seen;
        for (const ferrolyn::Json& product : catalogue)
            ++seen[lineOf(product)];
        QList<QString> unique;
        for (const ferrolyn::Json& product : catalogue) {
            if (seen.value(lineOf(product)) == 1 && textOf(product, "Key1").contains(QLatin1String("BEAM")))
                unique << textOf(product, "UI_Description");
        }
        if (unique.isEmpty())
            unique << lineOf(catalogue.front());
        for (int i = 0; i < kGridRows; ++i) {
            const QString line = unique[(i * 23) % unique.size()];
            lines << line;
            ferrolyn::BomExtractedRow::Columns columns;
            columns.quantity = QString::number(1 + i % 40);
            rows << ferrolyn::BomExtractedRow::create(line, std::nullopt, 0, columns);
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
    // The edits name catalogue products: every edited row must have matched one.
    int matched = 0;
    for (const ferrolyn::BomExtractedRow& row : notifier.state())
        matched += row.matchedProductCount == 1 ? 1 : 0;
    if (matched == 0)
        state.SkipWithError("no edited row matched a catalogue product");
    state.SetLabel(QStringLiteral("2,000 rows, re-match over 50,000 catalogue rows; %1 rows matched")
                       .arg(matched).toStdString());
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
