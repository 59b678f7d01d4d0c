// The sign-up's company field per keystroke over 20,000 companies: the
// filter and ghost search alone, and the whole keystroke in the field (rules,
// list model, and a repaint of the rows in sight). A name is typed letter by
// letter, as a person types it; the goal is one frame (16 ms) a keystroke.

#include "features/onboarding/company_autocomplete_rules.h"
#include "seed/onboarding_seed.h"
#include "ui/desktop/onboarding/company_autocomplete_field.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace ferrolyn;

namespace {

// The keystrokes take names()[19999], the last entry of a list this long, so a smaller count needs
// other indexes there.
constexpr int kCompanies = 20000;

const QStringList& names()
{
    static const QStringList list = devbackend::onboardingCompanyNames(kCompanies);
    return list;
}

// Prefixes of a few names as typed: "P", "Pi", ..., then the next name.
const std::vector<QString>& keystrokes()
{
    // The prefixes are stored in lower case, whatever the case of the listed names. "zzz" is added
    // by hand and gives "z", "zz" and "zzz".
    static const std::vector<QString> typed = [] {
        std::vector<QString> out;
        for (const QString& name : {names()[137], names()[9001], names()[19999], QStringLiteral("zzz")})
            for (qsizetype i = 1; i <= name.size(); ++i)
                out.push_back(name.left(i).toLower());
        return out;
    }();
    return typed;
}

// Takes a copy, so sorting leaves the caller's order alone. The index is 0.99 times the count,
// rounded down and capped at the last entry: 150 times give 148, the second largest. An empty list
// gives 0.
double percentile99(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(times.size() * 0.99))];
}

// One benchmark iteration types all the names, so its time is a sum. Each keystroke therefore gets
// its own clock reading for the percentile.
void BM_CompanyRulesPerKeystroke(benchmark::State& state)
{
    CompanyAutocompleteState rules;
    rules.setOptions(names());
    rules.setFocused(true);
    std::vector<double> times;
    std::size_t matched = 0;
    for (auto _ : state) {
        for (const QString& text : keystrokes()) {
            const auto start = std::chrono::steady_clock::now();
            rules.textChanged(text);
            // The matches and the ghost text are read inside the timed span, so work done only on
            // reading them would count too. Summing the sizes keeps the results in use.
            matched += rules.matches().size() + std::size_t(rules.ghostSuffix().size());
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    benchmark::DoNotOptimize(matched);
    state.counters["keystrokes"] = double(keystrokes().size());
    state.counters["p99_ms"] = percentile99(times);
}
BENCHMARK(BM_CompanyRulesPerKeystroke)->Unit(benchmark::kMillisecond);

void BM_CompanyFieldPerKeystroke(benchmark::State& state)
{
    // The field is given pointers to the controller and the focus handle, so both are declared
    // first and destroyed after it.
    TextController controller;
    FocusHandle focus;
    CompanyAutocompleteField field(&controller, &focus);
    field.setOptions(names());
    field.resize(365, 200);
    field.show();
    field.input()->setFocus();
    std::vector<double> times;
    for (auto _ : state) {
        for (const QString& text : keystrokes()) {
            const auto start = std::chrono::steady_clock::now();
            controller.setText(text);
            // repaint() paints at once, while update() would leave it to the event loop, outside
            // the timed span.
            field.listView()->viewport()->repaint();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    state.counters["p99_ms"] = percentile99(times);
    state.counters["max_ms"] = sorted.empty() ? 0 : sorted.back();
    // The limit is strict: a percentile of exactly 16 ms reports 0.
    state.counters["under_frame"] = percentile99(times) < 16.0 ? 1 : 0;
}
BENCHMARK(BM_CompanyFieldPerKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
