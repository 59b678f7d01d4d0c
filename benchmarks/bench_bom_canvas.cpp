// The extractor's page canvas on a typed 100-page bill of materials (letter
// pages of 40-line steel tables): from the loaded upload to the first page
// painted from its render, one hover and one drag step repainted on a page
// with boxes, and one magnifier frame (region render and paint).

#include "../tests/fixtures/bom_canvas/bom_canvas_pdf.h"

#include "core/providers/provider.h"
#include "core/theme/app_theme.h"
#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "ui/desktop/bom_extractor/canvas/bom_canvas_view.h"
#include "ui/desktop/bom_extractor/canvas/bom_magnifier.h"
#include "ui/desktop/bom_extractor/canvas/bom_pages_area.h"
#include "ui/desktop/bom_extractor/canvas/bom_pdf_renderer.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using namespace ferrolyn;

// A ready upload is pushed straight into the canvas by a controller subclass that can publish any
// model as its state. The window fixture installs that controller in a provider container, builds
// the canvas view around it and waits until the first page has been painted. Each benchmark starts
// with this step and is skipped if it fails. Hover and drag then send mouse events to the viewport
// and grab only the rectangles it reports as changed, while the magnifier requests regions from
// the view's renderer and waits for each image.
class BenchExtraction : public BomExtractionController {
public:
    using BomExtractionController::BomExtractionController;
    void show(const BomUploadModel& model)
    {
        BomExtractionState s;
        s.value = model;
        setState(s);
    }
};

// Built on the first call and kept until the program ends, so all benchmarks share one document
// and the returned reference stays valid.
const BomUploadModel& hundredPages()
{
    static const BomUploadModel model = test::canvasUploadOf(test::canvasBillPdf(100));
    return model;
}

// The container is declared before the window, so it is created first and destroyed last: the view
// is deleted with the window while its container still exists. root and view are plain pointers
// because the Qt parent chain owns them.
struct CanvasWindow {
    ProviderContainer container{{bomExtractionProvider.overrideWith(
        [](Ref& ref) { return std::make_shared<BenchExtraction>(ref.container()); })}};
    QWidget window;
    QWidget* root;
    BomCanvasView* view;

    CanvasWindow()
    {
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        root = new QWidget;
        root->setObjectName(QStringLiteral("appRoot"));
        new UiScale(root);
        auto* inner = new QVBoxLayout(root);
        inner->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(root);
        view = new BomCanvasView(container, root);
        inner->addWidget(view);
        window.resize(1366, 768);
        window.show();
    }
    // The cast is valid because the override above makes the provider create a BenchExtraction.
    BenchExtraction& extraction() { return static_cast<BenchExtraction&>(container.read(bomExtractionProvider)); }

    // Shows the upload and waits for the first page painted from its render.
    bool showAndWait()
    {
        QEventLoop loop;
        // Remembers a signal that arrives while show() is still running. quit() has no effect on a
        // loop that has not started, so without the flag exec() would then sit until the timeout.
        bool shown = false;
        // Connected before the upload is shown so the signal cannot be missed. With the loop as
        // context, the connection ends with it, and a later signal cannot reach these locals.
        QObject::connect(view, &BomCanvasView::firstPageShown, &loop, [&] {
            shown = true;
            loop.quit();
        });
        // Ends the wait after 10 seconds; shown is then still false and the caller skips its
        // benchmark.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        extraction().show(hundredPages());
        if (!shown)
            loop.exec();
        return shown;
    }

    // The buttons argument is the state after the event, so a release passes NoButton although the
    // event itself names the left button. Positions are in viewport coordinates.
    void send(QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons)
    {
        QWidget* vp = view->pagesArea()->viewport();
        QMouseEvent e(type, pos, vp->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        // Delivered synchronously: the canvas has handled the input when this returns, so its
        // changed areas can be collected right after.
        QCoreApplication::sendEvent(vp, &e);
    }
    // Paints what the last input marked as changed.
    void paintChanged()
    {
        QWidget* vp = view->pagesArea()->viewport();
        for (const QRect& r : view->pagesArea()->takeRepaints())
            benchmark::DoNotOptimize(vp->grab(r));
    }
};

void BM_HundredPagesToFirstPage(benchmark::State& state)
{
    hundredPages(); // the loader's work, done before the canvas sees the upload
    int cached = 0;
    for (auto _ : state) {
        // Each iteration opens a new window, so no page from the previous one is already rendered.
        // Building it comes before the timer starts and is not counted.
        CanvasWindow w;
        QElapsedTimer t;
        t.start();
        if (!w.showAndWait()) {
            state.SkipWithError("the first page was not shown");
            return;
        }
        // The library expects seconds, so nanoseconds are divided by 1e9. UseManualTime() below
        // makes it report this value rather than the time of the whole iteration.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        cached = w.view->renderer()->cache().count();
    }
    state.counters["pages_cached"] = cached;
}
BENCHMARK(BM_HundredPagesToFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A page with a column box in every column; the pointer crosses them.
void BM_HoverRepaint(benchmark::State& state)
{
    CanvasWindow w;
    if (!w.showAndWait()) {
        state.SkipWithError("the first page was not shown");
        return;
    }
    BomCanvasNotifier& canvas = w.container.read(bomCanvasProvider);
    canvas.toggleMagnifier();
    // In fractions of the page, the boxes start at 0.05, 0.28, 0.51 and 0.74 and are 0.2 wide,
    // which leaves gaps of 0.03 for the pointer to enter and leave.
    for (int i = 0; i < 4; ++i)
        canvas.addBox(0, NormalizedRect{0.05 + i * 0.23, 0.08, 0.2, 0.85});
    BomPagesArea* area = w.view->pagesArea();
    const QRect page = area->pageViewportRect(0);
    int step = 0;
    for (auto _ : state) {
        // Crosses the page in 40 steps of 1/40 of its width and starts over, so about eight steps
        // fall in each box. The height, a third of the page, lies within the boxes' range of 0.08
        // to 0.93.
        const double x = page.left() + (step++ % 40) * page.width() / 40.0;
        w.send(QEvent::MouseMove, QPointF(x, page.top() + page.height() / 3.0), Qt::NoButton);
        w.paintChanged();
    }
}
BENCHMARK(BM_HoverRepaint)->Unit(benchmark::kMillisecond);

void BM_DragRepaint(benchmark::State& state)
{
    CanvasWindow w;
    if (!w.showAndWait()) {
        state.SkipWithError("the first page was not shown");
        return;
    }
    BomCanvasNotifier& canvas = w.container.read(bomCanvasProvider);
    canvas.toggleMagnifier();
    for (int i = 0; i < 4; ++i)
        canvas.addBox(0, NormalizedRect{0.05 + i * 0.23, 0.08, 0.2, 0.85});
    BomPagesArea* area = w.view->pagesArea();
    const QRect page = area->pageViewportRect(0);
    const QPointF start(page.left() + page.width() * 0.1, page.top() + 40);
    // Pressed once before the loop, so each timed move continues the same drag.
    w.send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // The distance grows by 4 pixels up to 236 and then jumps back to 0. It is measured from
        // the start point, so it does not accumulate over the iterations.
        const double d = (step++ % 60) * 4;
        w.send(QEvent::MouseMove, start + QPointF(d, d), Qt::LeftButton);
        w.paintChanged();
    }
    // Ends the drag outside the timed loop, before the window is destroyed.
    w.send(QEvent::MouseButtonRelease, start, Qt::NoButton);
}
BENCHMARK(BM_DragRepaint)->Unit(benchmark::kMillisecond);

// One magnifier frame: the 53 × 39 region rendered on the worker and the
// loupe painted (the 16 ms rest before a render is not counted).
void BM_MagnifierFrame(benchmark::State& state)
{
    CanvasWindow w;
    if (!w.showAndWait()) {
        state.SkipWithError("the first page was not shown");
        return;
    }
    BomPdfRenderer* renderer = w.view->renderer();
    // Declared after the window, so it is destroyed before the view and renderer it was given.
    BomMagnifier magnifier(renderer, w.view);
    const QSizeF points(612, 792);
    // Keeps the proportions of the page in points: 612 / 792 and 927 / 1200 are both about 0.77.
    const QSizeF size(927, 1200);
    magnifier.setTarget({0, points, size, QPointF(100, 100), 0});
    int step = 0;
    for (auto _ : state) {
        // x runs from 100 to 670 and y from 100 to 900, so the spot stays on the 927 by 1200 page.
        // As 20 and 17 share no factor, a position returns only after 340 frames.
        const QPointF spot(100 + (step % 20) * 30, 100 + (step % 17) * 50);
        ++step;
        const auto crop = bomMagnifierCrop(points, size, spot);
        QEventLoop loop;
        QImage image;
        // Connected before the request, and bound to this iteration's loop so that handlers from
        // earlier frames are gone.
        QObject::connect(renderer, &BomPdfRenderer::regionRendered, &loop, [&](std::uint64_t, QImage i) {
            image = std::move(i);
            loop.quit();
        });
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        renderer->requestRegion(0, 0, crop->fullSize, crop->crop);
        loop.exec();
        // Still null if two seconds passed without an answer or the renderer delivered an empty
        // image.
        if (image.isNull()) {
            state.SkipWithError("the region was not rendered");
            return;
        }
        benchmark::DoNotOptimize(magnifier.grab());
    }
}
BENCHMARK(BM_MagnifierFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which loads the platform plugin; offscreen lets the canvas be
    // painted without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::install(app, AppTheme::dark());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
