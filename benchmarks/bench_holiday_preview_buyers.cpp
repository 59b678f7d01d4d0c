// The delivery-date preview's buyer field per keystroke over 20,000 users
// (buyers and sellers, some inactive): the match alone, and the whole
// keystroke in the field (match, option model and a repaint of the rows in
// sight). An e-mail is typed letter by letter; the goal is 50 ms a keystroke.

#include "features/admin/catalog/holiday_preview_buyers.h"
#include "ui/desktop/admin/catalog/holiday_preview_popup.h"
#include "ui/desktop/primitives/form_input_field.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace ferrolyn;

namespace bench_holiday_preview_buyers_detail {

// Times single keystrokes of a buyer search over a generated user list. Both benchmarks share the
// users and the typed texts, each built on first use and then kept. One asks the index directly
// with growing prefixes; the other sends key events to a live field and paints its option rows.
// Each key has its own clock, because one benchmark iteration covers all the texts.
constexpr int kUsers = 20000;

const std::vector<AdminUserListItem>& users()
{
    static const std::vector<AdminUserListItem> list = [] {
        static const char* const first[] = {"Dana", "Ravi", "Lena", "Sam", "Holly", "Marco", "Aiko", "Tomas", "Priya", "Owen"};
        static const char* const last[] = {"Holt", "Okafor", "Marsh", "Quill", "Dane", "Rossi", "Tanaka", "Novak", "Iyer", "Reed"};
        static const char* const firms[] = {"northmill", "steelbay", "ironworks", "beamline", "platecraft", "rebarco"};
        std::vector<AdminUserListItem> out;
        out.reserve(kUsers);
        for (int i = 0; i < kUsers; ++i) {
            AdminUserListItem u;
            u.id = QString::number(1000 + i);
            u.firstName = QString::fromLatin1(first[i % 10]);
            u.lastName = QString::fromLatin1(last[(i / 10) % 10]);
            u.email = QStringLiteral("%1.%2%3@%4.test").arg(u.firstName.toLower(), u.lastName.toLower()).arg(i).arg(
                QString::fromLatin1(firms[i % 6]));
            u.type = i % 4 == 3 ? AdminUserType::Seller : AdminUserType::Buyer;
            u.isActive = i % 9 != 0;
            out.push_back(u);
        }
        return out;
    }();
    return list;
}

// What is typed, each text into an empty field.
const QStringList& typedTexts()
{
    // Users 137 and 9001 are both active buyers. "priya iyer" names 200 users, and "zzz" occurs in
    // no name or address.
    static const QStringList texts{users()[137].email, users()[9001].email, QStringLiteral("priya iyer"), QStringLiteral("zzz")};
    return texts;
}

const std::vector<QString>& keystrokes()
{
    // Each prefix, shortest first: 27 + 27 + 10 + 3 = 67 searches a pass, cut beforehand so that
    // the clock covers no string building.
    static const std::vector<QString> typed = [] {
        std::vector<QString> out;
        for (const QString& text : typedTexts())
            for (qsizetype i = 1; i <= text.size(); ++i)
                out.push_back(text.left(i));
        return out;
    }();
    return typed;
}

void pressKey(QWidget* target, int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    // sendEvent returns only after the target has handled the event, so a caller's clock covers
    // the handler's work.
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

double percentile99(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    // With 200 times this picks index 198, the second slowest; with 100 or fewer it picks the
    // slowest.
    return times[std::min(times.size() - 1, static_cast<std::size_t>(times.size() * 0.99))];
}

void BM_BuyerMatchPerKeystroke(benchmark::State& state)
{
    const HolidayPreviewBuyerIndex index(users());
    std::vector<double> times;
    std::size_t matched = 0;
    for (auto _ : state) {
        for (const QString& text : keystrokes()) {
            const auto start = std::chrono::steady_clock::now();
            matched += index.matches(text).size();
            // The clock is read before push_back runs, so growing the vector is not counted.
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    benchmark::DoNotOptimize(matched);
    state.counters["buyers"] = double(index.buyers().size());
    state.counters["p99_ms"] = percentile99(times);
}
BENCHMARK(BM_BuyerMatchPerKeystroke)->Unit(benchmark::kMillisecond);

void BM_BuyerFieldPerKeystroke(benchmark::State& state)
{
    const HolidayPreviewBuyerIndex index(users());
    QWidget window;
    window.resize(560, 480);
    auto* layout = new QVBoxLayout(&window);
    auto* field = new HolidayBuyerAutocomplete(&window);
    layout->addWidget(field);
    layout->addStretch();
    window.show();
    // The field is given a pointer, so index is declared before window and outlives the field.
    field->setBuyers(&index);
    QLineEdit* editor = field->input()->editor();
    editor->setFocus();
    std::vector<double> times;
    std::size_t shown = 0;
    for (auto _ : state) {
        for (const QString& text : typedTexts()) {
            // Select all, then delete: the field is emptied outside the per-key times.
            pressKey(editor, Qt::Key_A, QString(), Qt::ControlModifier);
            pressKey(editor, Qt::Key_Backspace);
            for (const QChar c : text) {
                // One key as typed: the match, the option model and the rows in sight painted.
                const auto start = std::chrono::steady_clock::now();
                pressKey(editor, 0, QString(c));
                // repaint paints at once; an update would wait for an event loop, and none runs
                // here.
                if (field->options() && field->options()->isVisible())
                    field->options()->viewport()->repaint();
                times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                shown += std::size_t(field->optionsModel()->rowCount());
            }
        }
    }
    // Each text starts from a cleared field, so only the last one, "zzz", may remain at the end.
    if (editor->text() != typedTexts().back())
        state.SkipWithError("the typed keys did not reach the field");
    benchmark::DoNotOptimize(shown);
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    state.counters["p99_ms"] = percentile99(times);
    state.counters["max_ms"] = sorted.empty() ? 0 : sorted.back();
    state.counters["under_goal"] = percentile99(times) < 50.0 ? 1 : 0;
}
BENCHMARK(BM_BuyerFieldPerKeystroke)->Unit(benchmark::kMillisecond);

} // namespace bench_holiday_preview_buyers_detail

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
