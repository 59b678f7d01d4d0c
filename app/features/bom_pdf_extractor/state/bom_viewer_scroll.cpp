/*
 * Wraps a scroll bar so that callers work with offsets counted from 0, whatever the bar's minimum
 * is. Attaching forwards the bar's value and range signals as one changed signal; without a bar
 * the readings are 0 and jumps do nothing. The pan helpers turn a drag into a clamped jump.
 */
#include "features/bom_pdf_extractor/state/bom_viewer_scroll.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

void BomScrollController::attach(QScrollBar* bar)
{
    // Cuts the old bar's signals first, or both bars would report through this controller.
    detach();
    m_bar = bar;
    if (bar) {
        m_valueConnection = connect(bar, &QScrollBar::valueChanged, this, &BomScrollController::changed);
        m_rangeConnection = connect(bar, &QScrollBar::rangeChanged, this, &BomScrollController::changed);
    }
    Q_EMIT changed();
}

void BomScrollController::detach()
{
    disconnect(m_valueConnection);
    disconnect(m_rangeConnection);
    // The QPointer becomes null by itself when the bar is destroyed, and then no signal is sent
    // here.
    const bool was = !m_bar.isNull();
    m_bar = nullptr;
    if (was)
        Q_EMIT changed();
}

double BomScrollController::viewportExtent() const
{
    return m_bar ? m_bar->pageStep() : 0;
}

double BomScrollController::offset() const
{
    // On a bar from 10 to 110 at value 30, the offset is 20 and the largest offset 100.
    return m_bar ? m_bar->value() - m_bar->minimum() : 0;
}

double BomScrollController::maxScrollExtent() const
{
    return m_bar ? m_bar->maximum() - m_bar->minimum() : 0;
}

void BomScrollController::jumpTo(double target)
{
    if (!m_bar)
        return;
    // Counts the call even if the bar already has this value and stays silent.
    ++m_jumps;
    m_bar->setValue(m_bar->minimum() + static_cast<int>(std::lround(target)));
}

void BomPdfViewerController::jumpToPage(int page)
{
    // Stored before the signal, so a slot that reads page() gets the new one.
    m_page = page;
    Q_EMIT pageRequested(page);
}

void panCanvasScrollBy(BomScrollController& controller, double delta)
{
    if (delta == 0 || !controller.isAttached())
        return;
    const double current = controller.offset();
    // At offset 30 a delta of 50 gives -20, clamped to 0.
    const double target = std::clamp(current - delta, 0.0, controller.maxScrollExtent());
    if (target != current)
        controller.jumpTo(target);
}

void panCanvasScrollByX(BomScrollController& controller, double delta)
{
    panCanvasScrollBy(controller, delta);
}

const Provider<BomScrollController> bomCanvasScrollControllerProvider(
    "bomCanvasScrollController", [](Ref&) { return std::make_shared<BomScrollController>(); });
const Provider<BomScrollController> bomCanvasHorizontalScrollControllerProvider(
    "bomCanvasHorizontalScrollController", [](Ref&) { return std::make_shared<BomScrollController>(); });
const Provider<BomViewportKey> bomCanvasViewportKeyProvider("bomCanvasViewportKey", [](Ref&) {
    return std::make_shared<BomViewportKey>(BomViewportKey{QUuid::createUuid().toString(QUuid::WithoutBraces)});
});
const Provider<BomPdfViewerController> bomPdfViewerControllerProvider(
    "bomPdfViewerController", [](Ref&) { return std::make_shared<BomPdfViewerController>(); });

} // namespace ferrolyn
