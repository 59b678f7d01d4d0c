/*
 * Passes the content's size hints on as the scroll area's own and announces them again when the
 * content's layout changes.
 */
#include "ui/desktop/primitives/content_scroll_area.h"

#include <QEvent>

namespace ferrolyn {

ContentScrollArea::ContentScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    setWidget(content);
}

QSize ContentScrollArea::sizeHint() const
{
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

QSize ContentScrollArea::minimumSizeHint() const
{
    // The zero height lets a layout squeeze the area below its content, which is when scrolling
    // starts.
    return {widget() ? widget()->minimumSizeHint().width() : 0, 0};
}

bool ContentScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // QScrollArea filters its widget's events, so the content's layout requests arrive here
    // without a separate installEventFilter().
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace ferrolyn
