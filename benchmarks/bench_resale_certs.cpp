// Resale certificates at admin scale: 20,000 rows filtered by a state search
// and turned into map colours, and the state map projected into its box.

#include "ui/desktop/admin/companies/resale_cert_dialog.h"
#include "ui/desktop/admin/companies/us_state_map.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// Builds synthetic certificates and a state list, then times the search with the map colouring,
// and separately the projection of the outlines. The two fixtures are tied by id: states are
// numbered 1 to 51 in array order, and certificates draw their state id from the same range, so
// each lookup finds a state. Fixtures are prepared before the timed loops.
const QList<StateRef>& states()
{
    static const QList<StateRef> list = [] {
        const char* codes[] = {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS",
                               "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC",
                               "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};
        QList<StateRef> out;
        qint64 id = 0;
        for (const char* c : codes)
            out.push_back(StateRef{++id, QString::fromLatin1(c), QStringLiteral("State of ") + QString::fromLatin1(c)});
        return out;
    }();
    return list;
}

std::vector<AdminResaleCert> certificates(int n)
{
    std::vector<AdminResaleCert> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        AdminResaleCert c;
        c.id = QString::number(i + 1);
        c.companyId = QString::number(1 + i % 400);
        // Ids cycle through the 51 states: i = 43 gives 44, which is TX, and 392 of 20,000 rows
        // carry that id. Adding or removing a state code means changing this modulus too.
        c.stateId = 1 + i % 51;
        c.status = i % 7 == 0 ? QStringLiteral("Expired") : QStringLiteral("Approved");
        c.fileName = QStringLiteral("cert-%1.pdf").arg(i);
        c.storagePath = QStringLiteral("resale-certs/ferrolyn/%1/%2").arg(c.companyId, c.fileName);
        out.push_back(std::move(c));
    }
    return out;
}

void BM_ResaleCertsFiltered(benchmark::State& state)
{
    const std::vector<AdminResaleCert> certs = certificates(20000);
    // The map holds addresses of elements in the static list, so the loop below must bind by
    // reference; pointers to a loop copy would dangle.
    QHash<qint64, const StateRef*> byId;
    for (const StateRef& s : states())
        byId.insert(s.id, &s);
    std::size_t kept = 0;
    for (auto _ : state) {
        kept = filterResaleCerts(certs, byId, QStringLiteral("tx")).size();
        // The colours are worked out from all the certificates, not from the filtered ones.
        const auto statuses = resaleCertMapStatuses(certs, byId);
        benchmark::DoNotOptimize(statuses);
    }
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_ResaleCertsFiltered)->Unit(benchmark::kMillisecond);

void BM_StateMapProjected(benchmark::State& state)
{
    const auto geometry = UsMapGeometry::load();
    // Without outlines there is nothing to project, so the benchmark reports an error and returns
    // before geometry is dereferenced.
    if (!geometry) {
        state.SkipWithError("state outlines missing");
        return;
    }
    std::size_t n = 0;
    for (auto _ : state)
        n = geometry->projectInto(QSizeF(1100, 320)).size();
    state.counters["states"] = double(n);
}
BENCHMARK(BM_StateMapProjected)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value already set in the environment wins.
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
