/*
 * Shows a dialog's content over a still picture of the opener's window. present() grabs that
 * picture and opens the layer, place() sizes and centres the content on every show, resize and
 * scale change, and paintEvent draws header, backdrop and tint beneath it. Every way of closing
 * runs through reject(), where the options and m_closing decide whether it goes ahead.
 */
#include "ui/desktop/order_detail/order_modal_layer.h"

#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/shared/blur.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace ferrolyn {

namespace order_modal_layer_detail {
constexpr double kBackdropSigma = 3.5;
constexpr QRgb kTint = 0x3B000000;
} // namespace order_modal_layer_detail

OrderModalLayer::OrderModalLayer(QWidget* opener, QWidget* content, OrderModalLayerOptions options)
    : QDialog(opener ? opener->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_window(opener ? opener->window() : nullptr), m_content(content), m_options(std::move(options))
{
    UiScale::setScaleSource(this, opener);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    // Without an opener there is no view to measure, so a fixed band is used.
    m_headerBand = opener ? appHeaderHeight(opener) : 88;
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // place() sets the content's size itself; a resizable scroll area would override it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the content here, so it goes when the layer deletes
    // itself on close.
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false);
    m_scale = new ScaleBinding(this, [this] { place(); });
}

QRect OrderModalLayer::coveredRect() const
{
    const int band = int(std::round(m_headerBand));
    return QRect(0, band, width(), std::max(0, height() - band));
}

void OrderModalLayer::present()
{
    if (m_window) {
        const QRect g(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
        setGeometry(g);
        const int band = int(std::round(m_headerBand));
        // Both pictures are taken before open(), while the layer is not yet on screen. The blur
        // grows with the window's scale: at 2 the sigma is 7.
        m_backdrop = grabBlurred(m_window, QRect(0, band, m_window->width(), std::max(0, m_window->height() - band)),
                                 order_modal_layer_detail::kBackdropSigma * UiScale::of(m_window));
        m_header = band > 0 ? m_window->grab(QRect(0, 0, m_window->width(), band)).toImage() : QImage();
    }
    open();
}

void OrderModalLayer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_window)
        setGeometry(QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()));
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    place();
}

void OrderModalLayer::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    place();
}

void OrderModalLayer::place()
{
    const QRect area = coveredRect();
    m_content->adjustSize();
    const QSize want = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
    const int w = std::min(want.width(), area.width());
    // The content keeps its full height while the scroll area is cut to the free height, which is
    // what makes it scroll. Content of 600 x 900 in an area of 1000 x 700 gives a scroll area at x
    // 200, 700 high and wider by the scroll bar, so the bar does not cover the content.
    m_content->resize(w, want.height());
    const int h = std::min(want.height(), area.height());
    m_scroll->setGeometry(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2,
                          w + (want.height() > area.height() ? m_scroll->verticalScrollBar()->sizeHint().width() : 0), h);
}

void OrderModalLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = coveredRect();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_header.isNull())
        p.drawImage(QRectF(0, 0, width(), area.y()), m_header);
    if (!m_backdrop.isNull())
        p.drawImage(QRectF(area), m_backdrop);
    p.fillRect(area, QColor::fromRgba(order_modal_layer_detail::kTint));
}

void OrderModalLayer::mousePressEvent(QMouseEvent* event)
{
    if (m_options.barrierDismisses && coveredRect().contains(event->position().toPoint())
        && !m_scroll->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void OrderModalLayer::closeLayer()
{
    // QDialog's close handling calls reject(), which would refuse when barrier dismissal is off.
    // The flag lets it through, and clearing onDismissed keeps that callback for closings by the
    // user.
    m_closing = true;
    m_options.onDismissed = {};
    close();
}

void OrderModalLayer::reject()
{
    if (!m_options.barrierDismisses && !m_closing)
        return; // closed only by the content's own callbacks
    // Taken out of the options first, so it runs at most once even if the callback causes another
    // close.
    auto onDismissed = std::exchange(m_options.onDismissed, {});
    QDialog::reject();
    if (onDismissed)
        onDismissed();
}

} // namespace ferrolyn
