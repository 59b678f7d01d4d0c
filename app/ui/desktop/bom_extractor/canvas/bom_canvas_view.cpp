/*
 * Chooses between the loading card, the failure cards, a bare ring while a document opens, and the
 * pages. The listeners on extraction, load progress and rotation all lead to refresh, which
 * derives the view from their current state. New document bytes go to the renderer through
 * showDocument, and its opened or failed signal moves the view on and calls refresh again. Child
 * widgets draw the pages, the busy layer and the ring; the view itself paints the white ground and
 * the cards.
 */
#include "ui/desktop/bom_extractor/canvas/bom_canvas_view.h"

#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "ui/desktop/bom_extractor/canvas/bom_pages_area.h"
#include "ui/desktop/bom_extractor/canvas/bom_pdf_renderer.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/responsive/ui_scale.h"

#include <QPainter>
#include <algorithm>
#include <QVBoxLayout>

namespace ferrolyn {

namespace bom_canvas_view_detail {

// Page images kept for the canvas (a letter page at 150 % on a wide window is about 8 MB).
constexpr qint64 kCanvasCacheBytes = 192LL * 1024 * 1024;
constexpr double kCanvasMaxDpi = 300;

// Black at 40 % with a centred progress ring, over the pages.
class BusyLayer : public QWidget {
public:
    explicit BusyLayer(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        layout->addWidget(new CircularSpinner(28, 2.5, Qt::white, this), 0, Qt::AlignCenter);
    }
    void setLayers(int count)
    {
        // The count decides both visibility and darkness: 0 hides the layer, and each further one
        // adds a fill.
        m_layers = count;
        setVisible(count > 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Alpha 102 of 255 is 40 %. A second fill darkens what the first let through, so two
        // layers give 1 − 0.6 × 0.6 = 64 %, not 80 %.
        QPainter p(this);
        // Two layers darken twice, as two stacked layers would.
        for (int i = 0; i < m_layers; ++i)
            p.fillRect(rect(), QColor(0, 0, 0, 102));
    }

private:
    int m_layers = 0;
};

} // namespace bom_canvas_view_detail

// The subscriptions and listeners behind refresh. Members are destroyed in reverse order, so the
// listener handles go before the subscriptions declared above them; keep that order when adding
// one.
struct BomCanvasView::Watch {
    ProviderSubscription<BomExtractionController> extraction;
    ProviderSubscription<ValueNotifier<bool>> rotating;
    ProviderSubscription<ValueNotifier<BomLoadProgress>> progress;
    ListenerHandle extractionListener;
    ListenerHandle rotatingListener;
    ListenerHandle progressListener;
    ScaleBinding* scale = nullptr;
    CircularSpinner* openingRing = nullptr;
};

BomCanvasView::BomCanvasView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_watch(std::make_unique<Watch>())
{
    using namespace bom_canvas_view_detail;
    m_renderer = std::make_unique<BomPdfRenderer>(kCanvasCacheBytes, kCanvasMaxDpi);
    m_area = new BomPagesArea(container, m_renderer.get(), this);
    m_area->hide();
    connect(m_area, &BomPagesArea::viewportChanged, this, &BomCanvasView::viewportChanged);
    connect(m_area, &BomPagesArea::firstPageShown, this, &BomCanvasView::firstPageShown);
    m_busyLayer = new BusyLayer(this);
    m_busyLayer->hide();
    m_watch->openingRing = new CircularSpinner(28, 2.5, QColor::fromRgba(0xFF9B9EAC), this);
    m_watch->openingRing->hide();
    // Acts only while a document is opening. If the load has meanwhile failed or restarted, a late
    // signal leaves the card in place.
    connect(m_renderer.get(), &BomPdfRenderer::documentOpened, this, [this](int) {
        if (m_shown == Shown::opening) {
            m_shown = Shown::pages;
            refresh();
        }
    });
    // Also accepted once pages are shown, so a failure reported after opening still replaces them
    // with the card.
    connect(m_renderer.get(), &BomPdfRenderer::documentFailed, this, [this](const QString& message) {
        if (m_shown == Shown::opening || m_shown == Shown::pages) {
            m_shown = Shown::renderFailed;
            m_message = QStringLiteral("Failed to render PDF:\n") + message;
            refresh();
        }
    });

    // When the provider hands over another controller, the listener has to move to it. The test
    // skips refresh should the callback run before watch() has returned, when the subscription is
    // still empty and refresh would dereference it.
    m_watch->extraction = container.watch(bomExtractionProvider, [this](BomExtractionController& c) {
        m_watch->extractionListener = c.listen([this](const auto&, const auto&) { refresh(); });
        if (m_watch->extraction)
            refresh();
    });
    m_watch->extractionListener = m_watch->extraction->listen([this](const auto&, const auto&) { refresh(); });
    // A new load replaces the progress holder: follow the new one.
    m_watch->progress = container.watch(bomLoadProgressProvider, [this](ValueNotifier<BomLoadProgress>& p) {
        m_watch->progressListener = p.listen([this](const auto&, const auto&) { refresh(); });
        if (m_watch->progress)
            refresh();
    });
    m_watch->progressListener = m_watch->progress->listen([this](const auto&, const auto&) { refresh(); });
    m_watch->rotating = container.watch(bomRotatingProvider);
    m_watch->rotatingListener = m_watch->rotating->listen([this](const auto&, const auto&) { refresh(); });
    m_watch->scale = new ScaleBinding(this, [this] { update(); });
    // Runs last because it reads the subscriptions and places the child widgets created above.
    refresh();
}

// Without the explicit delete, the area would be removed by the QWidget base destructor, which
// runs after the m_renderer member is already destroyed.
BomCanvasView::~BomCanvasView()
{
    // The pages go before the renderer they draw from.
    delete m_area;
    m_area = nullptr;
}

QString bomLoadProgressText(const BomLoadProgress& progress)
{
    if (progress.pageCount <= 0)
        return {};
    // A count beyond the total is cut to it: 120 of 100 reads "100 of 100 pages read". A total of
    // 1 gives "1 of 1 page read".
    const int read = std::clamp(progress.pagesRead, 0, progress.pageCount);
    return QStringLiteral("%1 of %2 %3 read")
        .arg(read)
        .arg(progress.pageCount)
        .arg(progress.pageCount == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
}

QString BomCanvasView::loadingText() const
{
    if (m_shown != Shown::loading)
        return {};
    const QString progress = bomLoadProgressText(m_watch->progress->state());
    return progress.isEmpty() ? QStringLiteral("Loading PDF\u2026") : QStringLiteral("Loading PDF\u2026\n") + progress;
}

bool BomCanvasView::busy() const
{
    // Qt reports a widget as visible only when its ancestors are too, so this is false while the
    // view itself is hidden.
    return m_busyLayer && m_busyLayer->isVisible();
}

void BomCanvasView::refresh()
{
    // A value can be present while isLoading() holds. In that case the pages stay on screen under
    // a busy layer instead of giving way to the loading card.
    const BomExtractionState& state = m_watch->extraction->state();
    const BomUploadModel* upload = state.value ? &*state.value : nullptr;
    int busyLayers = 0;
    if (!upload) {
        // Forgetting the bytes makes the next upload open anew, even if it is the same document.
        m_documentBytes.clear();
        if (state.hasError()) {
            m_shown = Shown::loadFailed;
            m_message = QStringLiteral("Failed to load PDF:\n") + bomUserFacingMessage(state.error);
        } else {
            m_shown = Shown::loading;
            m_message.clear();
        }
    } else {
        // Refresh also runs for progress and rotation changes; without this comparison each of
        // them would reopen the document. A document that failed to render keeps its card for as
        // long as the same bytes come back.
        if (upload->bytes != m_documentBytes)
            showDocument(upload->bytes, upload->fileName);
        // Applies when showDocument did not run, since that call leaves neither of these two
        // states behind. The renderer then tells whether pages can be shown yet.
        if (m_shown == Shown::loading || m_shown == Shown::loadFailed)
            m_shown = m_renderer->isOpen() ? Shown::pages : Shown::opening;
        m_area->setPages(upload->pageSizes, upload->pageRotations);
        if (state.isLoading())
            ++busyLayers;
        if (m_watch->rotating->state())
            ++busyLayers;
    }
    m_area->setVisible(m_shown == Shown::pages);
    m_watch->openingRing->setVisible(m_shown == Shown::opening || m_shown == Shown::loading);
    // A reload during a rotation counts 2. Outside the pages view the count is forced to 0, so the
    // layer never covers a card or the opening ring.
    static_cast<bom_canvas_view_detail::BusyLayer*>(m_busyLayer)->setLayers(m_shown == Shown::pages ? busyLayers : 0);
    m_busyLayer->raise();
    // Called directly because the ring's place depends on m_shown as well as on the size, and Qt
    // sends no resize event when only the state changes. The handler must therefore keep ignoring
    // its argument, which is null here.
    resizeEvent(nullptr);
    update();
}

void BomCanvasView::showDocument(const QByteArray& bytes, const QString&)
{
    // Stored before the renderer is called, so a refresh that happens during openDocument sees
    // matching bytes and does not open the document a second time.
    m_documentBytes = bytes;
    m_shown = Shown::opening;
    m_message.clear();
    m_renderer->openDocument(bytes);
}

void BomCanvasView::resizeEvent(QResizeEvent*)
{
    m_area->setGeometry(rect());
    m_busyLayer->setGeometry(rect());
    const QSize ring = m_watch->openingRing->sizeHint();
    // On the loading card the ring stands 12 above the text.
    const int lift = m_shown == Shown::loading ? scaledPx(12, UiScale::of(this)) : 0;
    // In a view 400 high with a ring of 28 at scale 1, the loading ring's top is (400 − 28) / 2 −
    // 12 = 174; while opening it is 186.
    m_watch->openingRing->setGeometry(
        QRect(QPoint((width() - ring.width()) / 2, (height() - ring.height()) / 2 - lift), ring));
}

void BomCanvasView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The pages area or the ring is shown over the white ground here, so no card is drawn.
    if (m_shown == Shown::pages || m_shown == Shown::opening)
        return;
    const double s = UiScale::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The loading and failure cards: a dark rounded box with a thin border, 8 above and below.
    const QFont font = scaledFont(TextStyle{QStringLiteral("Inter"), 13, 400, 0, 0, QColor(0xFF9B9EAC)}, s);
    const QString text = m_shown == Shown::loading ? loadingText() : m_message;
    const QRectF inner = rect().adjusted(0, scaledPx(8, s), 0, -scaledPx(8, s));
    p.setPen(QPen(QColor::fromRgba(0xFF393E47), 1));
    p.setBrush(QColor::fromRgba(0xFF191A20));
    // The half-pixel inset puts the middle of the 1-wide border on pixel centres, so the line
    // stays sharp under antialiasing.
    p.drawRoundedRect(inner.adjusted(0.5, 0.5, -0.5, -0.5), scaledPxF(4, s), scaledPxF(4, s));
    p.setFont(font);
    p.setPen(QColor::fromRgba(0xFF9B9EAC));
    if (m_shown == Shown::loading) {
        // The text hangs from the ring's actual geometry, so resizeEvent must have placed it
        // first. The text box is as tall as the card and runs past its bottom, which is harmless
        // because the text is aligned to the top.
        const QRect ring = m_watch->openingRing->geometry();
        p.drawText(QRectF(inner.left(), ring.bottom() + scaledPxF(12, s), inner.width(), inner.height()),
                   Qt::AlignHCenter | Qt::AlignTop, text);
        return;
    }
    // Failure messages vary in length, so they wrap, with 16 kept free on either side.
    p.drawText(inner.adjusted(scaledPxF(16, s), 0, -scaledPxF(16, s), 0), Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace ferrolyn
