/*
 * Switches between a placeholder card, a spinner and the thumbnail column as a document loads,
 * opens or fails. A change in the extraction state runs refresh(), which opens new upload bytes in
 * a renderer owned here and passes the page sizes to the column. The renderer answers by signal:
 * documentOpened turns `opening` into `pages`, documentFailed sets `failed`, and both run
 * refresh() again. refresh() and the scale binding call resizeEvent(nullptr) directly, so that
 * handler must not use its event.
 */
#include "ui/desktop/bom_extractor/canvas/bom_page_thumbnails.h"

#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "ui/desktop/bom_extractor/canvas/bom_canvas_geometry.h"
#include "ui/desktop/bom_extractor/canvas/bom_pdf_renderer.h"
#include "ui/desktop/bom_extractor/canvas/bom_scrollbar.h"
#include "ui/desktop/bom_extractor/canvas/bom_thumbnail_column.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/responsive/ui_scale.h"

#include <QPainter>

namespace ferrolyn {

namespace bom_page_thumbnails_detail {
constexpr qint64 kThumbnailCacheBytes = 32LL * 1024 * 1024;
constexpr double kThumbnailMaxDpi = 96;
constexpr double kBarThickness = 6;
constexpr double kPlaceholderHeight = 208;
} // namespace bom_page_thumbnails_detail

struct BomPageThumbnails::Watch {
    ProviderSubscription<BomExtractionController> extraction;
    ListenerHandle extractionListener;
    std::unique_ptr<BomPdfRenderer> renderer;
    BomScrollBar* bar = nullptr;
    CircularSpinner* ring = nullptr;
    ScaleBinding* scale = nullptr;
};

BomPageThumbnails::BomPageThumbnails(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_watch(std::make_unique<Watch>())
{
    using namespace bom_page_thumbnails_detail;
    m_watch->renderer = std::make_unique<BomPdfRenderer>(kThumbnailCacheBytes, kThumbnailMaxDpi);
    m_column = new BomThumbnailColumn(container, m_watch->renderer.get(), this);
    m_watch->bar = new BomScrollBar(Qt::Vertical, kBarThickness, this);
    m_watch->bar->setController(&m_column->controller());
    m_watch->ring = new CircularSpinner(24, 2, QColor::fromRgba(0xFF9B9EAC), this);
    connect(m_watch->renderer.get(), &BomPdfRenderer::documentOpened, this, [this](int) {
        // If the upload has gone meanwhile, m_shown is `loading` and the signal is ignored.
        if (m_shown == Shown::opening) {
            m_shown = Shown::pages;
            refresh();
        }
    });
    connect(m_watch->renderer.get(), &BomPdfRenderer::documentFailed, this, [this](const QString&) {
        m_shown = Shown::failed;
        refresh();
    });
    // A controller handed to this callback needs a listener of its own. refresh() reads
    // m_watch->extraction, which is still empty if the callback runs before this assignment is
    // done, hence the test.
    m_watch->extraction = container.watch(bomExtractionProvider, [this](BomExtractionController& c) {
        m_watch->extractionListener = c.listen([this](const auto&, const auto&) { refresh(); });
        if (m_watch->extraction)
            refresh();
    });
    m_watch->extractionListener = m_watch->extraction->listen([this](const auto&, const auto&) { refresh(); });
    m_watch->scale = new ScaleBinding(this, [this] { resizeEvent(nullptr); update(); });
    refresh();
}

BomPageThumbnails::~BomPageThumbnails()
{
    // The QWidget destructor would delete this child after m_watch and its renderer are gone; the
    // column was given a pointer to that renderer, so it has to go first.
    delete m_column;
    m_column = nullptr;
}

void BomPageThumbnails::refresh()
{
    const BomExtractionState& state = m_watch->extraction->state();
    const BomUploadModel* upload = state.value ? &*state.value : nullptr;
    if (!upload) {
        // Forgetting the bytes makes the same document open afresh when it comes back.
        m_documentBytes.clear();
        m_shown = Shown::loading;
    } else {
        // Matching bytes keep the present state, so a failed document stays failed until the bytes
        // change or the upload goes away. `opening` is set before openDocument() because
        // documentOpened counts in no other state.
        if (upload->bytes != m_documentBytes) {
            m_documentBytes = upload->bytes;
            m_shown = Shown::opening;
            m_watch->renderer->openDocument(upload->bytes);
        }
        if (m_shown == Shown::loading)
            m_shown = m_watch->renderer->isOpen() ? Shown::pages : Shown::opening;
        m_column->setPages(upload->pageSizes, upload->pageRotations);
    }
    const bool pages = m_shown == Shown::pages;
    m_column->setVisible(pages);
    m_watch->bar->setVisible(pages);
    m_watch->ring->setVisible(m_shown == Shown::loading || m_shown == Shown::opening);
    resizeEvent(nullptr);
    update();
}

void BomPageThumbnails::resizeEvent(QResizeEvent*)
{
    using namespace bom_page_thumbnails_detail;
    const double s = UiScale::of(this);
    const int bar = scaledPx(kBarThickness, s);
    // Pixels to layout units: 212 px with a 12 px bar at scale 2 leaves (212 - 12) / 2 = 100
    // units, cut to kBomThumbnailMaxWidth if that is less.
    const double widthUnits = std::min(kBomThumbnailMaxWidth, std::max(0.0, (width() - bar) / s));
    const int columnPx = scaledPx(widthUnits, s);
    // Top-centre in the space given.
    const int left = std::max(0, (width() - columnPx - bar) / 2);
    m_column->setThumbnailWidth(widthUnits);
    m_column->setGeometry(left, 0, columnPx, height());
    m_watch->bar->setGeometry(left + columnPx, 0, bar, height());
    const QSize ring = m_watch->ring->sizeHint();
    const int cardH = scaledPx(kPlaceholderHeight, s);
    // While opening, no card is painted and the spinner sits at mid-height; otherwise it is
    // centred on the card, which starts at the top edge.
    const int centreY = m_shown == Shown::opening ? height() / 2 : cardH / 2;
    m_watch->ring->setGeometry(QRect(QPoint((width() - ring.width()) / 2, centreY - ring.height() / 2), ring));
}

void BomPageThumbnails::paintEvent(QPaintEvent*)
{
    using namespace bom_page_thumbnails_detail;
    if (m_shown != Shown::loading && m_shown != Shown::failed)
        return;
    const double s = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = scaledPxF(kBomThumbnailMaxWidth, s);
    const QRectF card((width() - w) / 2, 0, w, scaledPxF(kPlaceholderHeight, s));
    p.setPen(QPen(QColor::fromRgba(0xFF393E47), 1));
    p.setBrush(QColor::fromRgba(0xFF191A20));
    // The 1 px pen straddles the path, so the half-pixel inset keeps the border inside the card.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), scaledPxF(4, s), scaledPxF(4, s));
    if (m_shown == Shown::failed) {
        p.setFont(scaledFont(TextStyle{QStringLiteral("Inter"), 12, 400, 0, 0, QColor(0xFF9B9EAC)}, s));
        p.setPen(QColor::fromRgba(0xFF9B9EAC));
        p.drawText(card, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Could not render thumbnails"));
    }
}

} // namespace ferrolyn
