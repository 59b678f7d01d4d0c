/*
 * Paints the filter bar and runs the floating menu that belongs to it. A left click on the bar
 * calls toggle, which builds a new menu, hosts it in an overlay entry and places it under the bar.
 * A pick travels from the menu's mouse release to the bar, which closes the menu and then calls
 * the owner. The bar's own value is set only in the constructor, so a pick does not change the
 * label shown. m_open and m_overlay describe the same state and are changed together by toggle and
 * close.
 */
#include "ui/desktop/order_detail/order_dispute_filter_dropdown.h"

#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/frosted_backdrop.h"
#include "ui/shared/overlay_entry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace dispute_filter_detail {
constexpr double kBarWidth = 450;
constexpr double kBarHeight = 36;
constexpr double kFunnelWell = 44;
constexpr double kArrowBox = 36;
constexpr double kMenuWidth = 410;
// Measured from the top of the bar: 44 less the bar's height of 36 leaves a gap of 8.
constexpr double kMenuDrop = 44;
constexpr double kRowHeight = 36;
constexpr double kMenuInset = 6;
// Painting and hit testing walk this list, but a row's place comes from the enum value in rowRect.
// The values must therefore run from 0 without gaps.
const OrderDisputeFilter kAllFilters[] = {OrderDisputeFilter::allLines, OrderDisputeFilter::acceptedBySupplier,
                                          OrderDisputeFilter::counteredBySupplier,
                                          OrderDisputeFilter::rejectedBySupplier};
TextStyle filterTextStyle() { return TextStyle{QStringLiteral("Inter"), 14, 400, 0.2, 1.2, QColor(0xFFEAECF0)}; }
} // namespace dispute_filter_detail

namespace dfd = dispute_filter_detail;

std::optional<QColor> disputeFilterMarker(OrderDisputeFilter filter)
{
    switch (filter) {
    case OrderDisputeFilter::acceptedBySupplier:
        return QColor(0xFF2C8A4A);
    case OrderDisputeFilter::counteredBySupplier:
        return QColor(0xFFBC6D42);
    case OrderDisputeFilter::rejectedBySupplier:
        return QColor(0xFF9D1D20);
    // Has no marker, so its label starts further left than the others.
    case OrderDisputeFilter::allLines:
        break;
    }
    return std::nullopt;
}

// onPick is called without a check, so it must not be empty.
DisputeFilterOptionsMenu::DisputeFilterOptionsMenu(std::function<void(OrderDisputeFilter)> onPick, QWidget* parent)
    : QWidget(parent), m_onPick(std::move(onPick)), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    setObjectName(QStringLiteral("orderDisputeFilter.menu"));
    // Without tracking, move events would arrive only while a button is held and hovering would
    // not highlight.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

QSize DisputeFilterOptionsMenu::sizeHint() const
{
    // At scale 1 this is 410 by 2 * 6 + 4 * 36 = 156. The 4 is the number of filters and has to
    // follow kAllFilters.
    return QSize(m_scale->px(dfd::kMenuWidth), m_scale->px(2 * dfd::kMenuInset + 4 * dfd::kRowHeight));
}

QRect DisputeFilterOptionsMenu::rowRect(OrderDisputeFilter filter) const
{
    // The enum value is the row index. At scale 1 index 2 starts at 6 + 2 * 36 = 78 and is 410 -
    // 12 = 398 wide.
    const int i = int(filter);
    const double inset = m_scale->pxF(dfd::kMenuInset);
    const double h = m_scale->pxF(dfd::kRowHeight);
    return QRectF(inset, inset + i * h, width() - 2 * inset, h).toRect();
}

std::optional<OrderDisputeFilter> DisputeFilterOptionsMenu::filterAt(const QPoint& pos) const
{
    for (OrderDisputeFilter f : dfd::kAllFilters)
        if (rowRect(f).contains(pos))
            return f;
    // The inset around the rows belongs to no filter, so a click there picks nothing and leaves
    // the menu open.
    return std::nullopt;
}

void DisputeFilterOptionsMenu::setBackdrop(const QImage& backdrop)
{
    m_backdrop = backdrop;
    update();
}

void DisputeFilterOptionsMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), m_scale->pxF(8), m_scale->pxF(8));
    // The clip cuts the square backdrop image to the rounded corners. Until setBackdrop has been
    // called, only the tint is painted.
    p.setClipPath(panel);
    if (!m_backdrop.isNull())
        p.drawImage(QRectF(rect()), m_backdrop);
    // fromRgba keeps the alpha of 179 out of 255; the plain QColor constructor would ignore it and
    // hide the backdrop.
    p.fillPath(panel, QColor::fromRgba(0xB371737F));
    const QFont font = m_scale->font(dfd::filterTextStyle());
    for (OrderDisputeFilter f : dfd::kAllFilters) {
        const QRectF r = rowRect(f);
        const bool hot = m_hovered == f;
        if (hot) {
            QPainterPath row;
            row.addRoundedRect(r, m_scale->pxF(6), m_scale->pxF(6));
            p.fillPath(row, QColor(255, 255, 255, 178));
        }
        double x = r.left() + m_scale->pxF(10);
        // At scale 1 the marker stands at 6 + 10 = 16 and is 3 wide, and the label moves on to 27.
        // A row without a marker has its label at 16.
        if (const auto marker = disputeFilterMarker(f)) {
            p.fillRect(QRectF(x, r.center().y() - m_scale->pxF(8), m_scale->pxF(3), m_scale->pxF(16)), *marker);
            x += m_scale->pxF(11);
        }
        p.setFont(font);
        p.setPen(hot ? QColor(0xFF191A20) : QColor(0xFFEAECF0));
        const QRectF text(x, r.top(), r.right() - x - m_scale->pxF(10), r.height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(orderDisputeFilterLabel(f), Qt::ElideRight, text.width()));
    }
}

void DisputeFilterOptionsMenu::mouseMoveEvent(QMouseEvent* event)
{
    const auto f = filterAt(event->position().toPoint());
    // Repaints only when the pointer changes rows, not on each move.
    if (f != m_hovered) {
        m_hovered = f;
        update();
    }
}

void DisputeFilterOptionsMenu::leaveEvent(QEvent*)
{
    m_hovered.reset();
    update();
}

void DisputeFilterOptionsMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto f = filterAt(event->position().toPoint())) {
        auto pick = m_onPick; // picking closes the menu, which deletes it
        pick(*f);
    }
}

OrderDisputeFilterDropdown::OrderDisputeFilterDropdown(OrderDisputeFilter value,
                                                       std::function<void(OrderDisputeFilter)> onChanged,
                                                       QWidget* parent)
    : QWidget(parent), m_value(value), m_onChanged(std::move(onChanged)),
      m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    setObjectName(QStringLiteral("orderDisputeFilter"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Filter lines: ") + orderDisputeFilterLabel(value));
    // Asks whether the menu is open and closes it through the same close() as every other way out.
    m_routeCover = new CloseOverlayOnRouteCovered(
        this, [this] { return m_open; }, [this] { close(); });
}

OrderDisputeFilterDropdown::~OrderDisputeFilterDropdown() = default;

DisputeFilterOptionsMenu* OrderDisputeFilterDropdown::menu() const
{
    // The cast holds because toggle is the only place that fills m_overlay, and it puts this menu
    // type in.
    return m_overlay ? static_cast<DisputeFilterOptionsMenu*>(m_overlay->content()) : nullptr;
}

QSize OrderDisputeFilterDropdown::sizeHint() const
{
    return QSize(m_scale->px(dfd::kBarWidth), m_scale->px(dfd::kBarHeight));
}

double OrderDisputeFilterDropdown::funnelWidth() const
{
    // Shared by painting, the hover test and the menu's left edge, so the three stay in line.
    return m_scale->pxF(dfd::kFunnelWell);
}

void OrderDisputeFilterDropdown::toggle()
{
    if (m_open) {
        close();
        return;
    }
    m_open = true;
    // The callbacks check this pointer because the bar may be gone by the time they run.
    QPointer<OrderDisputeFilterDropdown> self(this);
    auto* menu = new DisputeFilterOptionsMenu([self](OrderDisputeFilter f) {
        if (!self)
            return;
        // Copied before closing, and called last: the owner may replace the bar in response, so
        // nothing touches self afterwards.
        auto onChanged = self->m_onChanged;
        self->close();
        if (onChanged)
            onChanged(f);
    });
    // The menu is created without a parent, so it is told to take its scale from the bar.
    UiScale::setScaleSource(menu, this);
    // The barrier takes a click anywhere else; the bar's own click toggles.
    m_overlay = std::make_unique<OverlayEntry>(this, menu, OverlayEntryOptions{true, [self] {
                                                                                   if (self)
                                                                                       self->close();
                                                                               },
                                                                               false});
    connect(m_overlay.get(), &OverlayEntry::anchorMoved, this, [this] { placeMenu(); });
    // Placed before it is shown, so it does not appear elsewhere first. The backdrop follows once
    // the menu has its geometry, and is made once per opening.
    placeMenu();
    menu->show();
    menu->setBackdrop(frostedBackdropFor(menu, 10 * m_scale->factor()));
}

void OrderDisputeFilterDropdown::close()
{
    // Cleared first, so that anything asking during the teardown already finds the menu closed.
    // This also runs with nothing open, as hideEvent calls it each time.
    m_open = false;
    discardOverlayEntry(m_overlay);
}

void OrderDisputeFilterDropdown::placeMenu()
{
    if (!m_overlay)
        return;
    const QRect a = m_overlay->anchorRect();
    const QSize s = m_overlay->content()->sizeHint();
    // At scale 1 a bar at 100, 200 puts the menu at 144, 244, level with the end of the funnel
    // well.
    m_overlay->setContentGeometry(
        QRect(int(a.left() + funnelWidth()), a.top() + m_scale->px(dfd::kMenuDrop), s.width(), s.height()));
}

void OrderDisputeFilterDropdown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath bar;
    bar.addRoundedRect(r, m_scale->pxF(8), m_scale->pxF(8));
    p.fillPath(bar, QColor(255, 255, 255, 10));
    const double well = funnelWidth();
    QPainterPath wellPath;
    wellPath.addRoundedRect(QRectF(0, 0, well, r.height()), m_scale->pxF(8), m_scale->pxF(8));
    p.fillPath(wellPath, QColor(255, 255, 255, 15));
    const double icon = m_scale->pxF(20);
    // The opacity is for the icon alone and goes back to 1 before the label is drawn.
    p.setOpacity(m_funnelHovered ? 1.0 : 0.8);
    drawTintedSvg(p, QStringLiteral("assets/order_management/filter-outlined.svg"),
                  QRectF((well - icon) / 2, (r.height() - icon) / 2, icon, icon), Qt::white);
    p.setOpacity(1);
    const QFont font = m_scale->font(dfd::filterTextStyle());
    const double arrow = m_scale->pxF(dfd::kArrowBox);
    // At scale 1 a bar 450 wide leaves 450 - 44 - 36 - 12 = 358 for the label, which is elided
    // beyond that.
    const QRectF text(well + m_scale->pxF(12), 0, r.width() - well - arrow - m_scale->pxF(12), r.height());
    p.setFont(font);
    p.setPen(QColor(0xFFEAECF0));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(orderDisputeFilterLabel(m_value), Qt::ElideRight, text.width()));
    const double glyph = 20.0 / UiScale::of(this) * m_scale->factor();
    drawSvg(p, QStringLiteral("assets/order_management/dropdown_arrow.svg"),
            QRectF(r.width() - arrow + (arrow - glyph) / 2, (r.height() - glyph) / 2, glyph, glyph));
}

void OrderDisputeFilterDropdown::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = event->position().x() < funnelWidth();
    if (over != m_funnelHovered) {
        m_funnelHovered = over;
        update();
    }
}

void OrderDisputeFilterDropdown::leaveEvent(QEvent*)
{
    m_funnelHovered = false;
    update();
}

void OrderDisputeFilterDropdown::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the bar before the release does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toggle();
}

void OrderDisputeFilterDropdown::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The menu is not a child of the bar, so it has to be closed explicitly when the bar is
    // hidden.
    close();
}

} // namespace ferrolyn
