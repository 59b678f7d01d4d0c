// The share window's recipients box with many pills: one full layout (each
// address measured and cut, the lines flowed, the entry placed) and the paint
// of the box, as a width change causes, and the add and removal of a pill at
// the recipient limit. Addresses are shaped
// like real ones (names, departments, company domains of varied length).

#include "ui/desktop/share/share_recipients_input.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QPixmap>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QStringList sampleAddresses(int count)
{
    const QStringList names{"ana.lopez", "bo", "procurement.team", "j.smith", "estimating", "mike.oconnor",
                            "purchasing-east", "li.wei", "accounts.payable", "shop.floor.lead"};
    const QStringList domains{"mill.example", "steelworks.example", "northern-fabrication.example", "acme.example",
                              "great-lakes-structural-supply.example"};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1%2@%3").arg(names[i % names.size()]).arg(i).arg(domains[i % domains.size()]);
    return out;
}

struct Box {
    std::unique_ptr<QWidget> host;
    ferrolyn::ShareRecipientsInput* box = nullptr;

    explicit Box(int count)
    {
        host = std::make_unique<QWidget>();
        host->setObjectName(QStringLiteral("appRoot"));
        new ferrolyn::UiScale(host.get());
        host->resize(1920, 1080);
        box = new ferrolyn::ShareRecipientsInput(sampleAddresses(count), std::nullopt, host.get());
        box->setGeometry(0, 0, 500, 64);
        host->show();
        QApplication::processEvents();
    }
};

void layoutPills(benchmark::State& state)
{
    Box b(int(state.range(0)));
    QPixmap frame(b.box->size());
    int flip = 0;
    for (auto _ : state) {
        // A width change lays every pill out again; the grab paints what shows.
        b.box->resize(500 - (flip ^= 1), 64);
        b.box->render(&frame);
    }
    state.counters["pills"] = double(b.box->recipients().size());
}
BENCHMARK(layoutPills)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// The first layout: a new box measures and cuts every address.
void buildAndLayoutPills(benchmark::State& state)
{
    const QStringList addresses = sampleAddresses(int(state.range(0)));
    QWidget host;
    host.setObjectName(QStringLiteral("appRoot"));
    new ferrolyn::UiScale(&host);
    host.resize(1920, 1080);
    host.show();
    QApplication::processEvents();
    QPixmap frame(500, 64);
    for (auto _ : state) {
        auto* box = new ferrolyn::ShareRecipientsInput(addresses, std::nullopt, &host);
        box->setGeometry(0, 0, 500, 64);
        box->render(&frame);
        delete box;
    }
}
BENCHMARK(buildAndLayoutPills)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void addAndRemovePill(benchmark::State& state)
{
    Box b(int(state.range(0)) - 1);
    for (auto _ : state) {
        b.box->entry()->setText(QStringLiteral("new.colleague@mill.example"));
        b.box->commitEntry();
        if (b.box->recipients().size() != state.range(0)) {
            state.SkipWithError("the pill was not added");
            break;
        }
        b.box->removeAt(int(b.box->recipients().size()) - 1);
    }
}
// The most one share may name (the backend's guard).
constexpr int kLongestShare = 50;
BENCHMARK(addAndRemovePill)->Arg(kLongestShare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
