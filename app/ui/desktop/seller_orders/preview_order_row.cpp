/*
 * Turns a seller order into the flat data of one list row, then draws that row by hand and handles
 * its clicks. There are no child widgets: painting and hit testing share the same icon rectangles,
 * so what is drawn and what reacts stay together. Setters compare before they store, because the
 * list view hands rows their data again on each scroll step. A click is settled on release and
 * leaves as a signal with the order id.
 */
#include "ui/desktop/seller_orders/preview_order_row.h"

#include "ui/responsive/ui_scale.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace preview_order_row_detail {
const QColor kRowDark = QColor::fromRgba(0xFF1E1F24);
const QColor kRowSelected = QColor::fromRgba(0xFF3A3C44);
// The hovered row is light, which is why its text switches to kDarkText.
const QColor kRowHover = QColor::fromRgba(0xFFE6E7EB);
const QColor kGreyText = QColor::fromRgba(0xFF9A9CA5);
const QColor kDarkText = QColor::fromRgba(0xFF17181C);

TextStyle rowStyle(double size, int weight, const QColor& colour)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = colour;
    return s;
}
} // namespace preview_order_row_detail

// availableAt is filled in for each order, but activeIn is set only when the countdown is shown
// and otherwise keeps its default. It is measured from `now`, and is negative for an order that is
// already available.
PreviewOrder sellerOrderToPreviewOrder(const SellerOrder& order, int availInMinutes, bool inFilteredGroup,
                                       SellerOrderMode mode, const QString& stateCode, const QDateTime& now)
{
    PreviewOrder row;
    row.id = order.id;
    row.title = sellerOrderShapeSummary(order);
    row.totalValue = order.totalOrderValue();
    // A countdown needs a pending order and the preview or delete mode; the claim mode does
    // without it.
    row.showCountdown = order.isPending() && (mode == SellerOrderMode::preview || mode == SellerOrderMode::delete_);
    row.availableAt = sellerOrderAvailableAt(order, availInMinutes);
    if (row.showCountdown)
        row.activeIn = std::chrono::milliseconds(now.msecsTo(row.availableAt));
    row.city = order.city;
    row.stateCode = stateCode;
    row.totalWeight = order.totalWeight;
    row.deliveryDate = order.deliveryDate;
    row.freightTerm = order.freightTerm;
    row.inFilteredGroup = inFilteredGroup;
    row.availabilityBasisDate = order.availabilityBasisDate();
    return row;
}

QString previewOrderAccessibleLabel(const PreviewOrder& order, bool showPickupLabel)
{
    // The same test as in paintEvent(), so that the spoken delivery date has the wording of the
    // drawn one.
    const bool pickup = showPickupLabel && order.freightTerm == kWillCall;
    return QStringList{order.title, formatPreviewMoney(order.totalValue),
                       QStringLiteral("Active In: ") + formatPreviewActiveIn(order.activeIn),
                       order.city + QStringLiteral(", ") + order.stateCode, formatPreviewWeight(order.totalWeight),
                       formatPreviewDeliveryDate(order.deliveryDate, pickup)}
        .join(QStringLiteral(", "));
}

PreviewOrderRow::PreviewOrderRow(SellerOrderMode mode, bool showPickupLabel, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_showPickupLabel(showPickupLabel)
{
    m_scale = new ScaleBinding(this, [this] {
        setFixedHeight(px(kHeight));
        update();
    });
    setFixedHeight(px(kHeight));
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAccessibleDescription(QStringLiteral("button"));
}

// Falls back to a factor of 1 as long as the binding has not been assigned.
int PreviewOrderRow::px(double units) const { return m_scale ? m_scale->px(units) : scaledPx(units, 1); }

void PreviewOrderRow::setOrder(const PreviewOrder& order)
{
    if (order == m_order)
        return;
    m_order = order;
    updateAccessibleName();
    update();
}

void PreviewOrderRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

// Called on each tick. The old text has to be taken before the new time is stored; if the
// formatted text stays the same, neither the accessible name nor the screen is touched. Otherwise
// just the countdown line is repainted.
void PreviewOrderRow::setActiveIn(std::chrono::milliseconds activeIn)
{
    if (activeIn == m_order.activeIn)
        return;
    const QString before = countdownText();
    m_order.activeIn = activeIn;
    if (countdownText() == before)
        return;
    updateAccessibleName();
    if (m_order.showCountdown)
        update(countdownRect());
}

QString PreviewOrderRow::countdownText() const { return formatPreviewActiveIn(m_order.activeIn); }

void PreviewOrderRow::updateAccessibleName() { setAccessibleName(previewOrderAccessibleLabel(m_order, m_showPickupLabel)); }

// Starts at 16 and ends 64 units before the right edge, which is the room for the margin, two
// icons and their gap: 16 + 20 + 8 + 20. The text thus stops where the remove icon begins.
QRect PreviewOrderRow::countdownRect() const { return {px(16), px(40), width() - px(80), px(20)}; }

// The leftmost icon slot. At scale 1 and a width of 320, two icons put it at 304 - 40 - 8 = 256,
// with the details icon at 284. In delete mode there is one icon, so it moves to 284, and
// paintEvent() draws the restore arrow there.
QRect PreviewOrderRow::removeIconRect() const
{
    const int right = width() - px(16);
    const int icons = m_mode == SellerOrderMode::delete_ ? 1 : 2;
    return {right - icons * px(20) - (icons - 1) * px(8), px(40), px(20), px(20)};
}

QRect PreviewOrderRow::detailsIconRect() const
{
    // An empty rectangle contains no point, so there is nothing to hit in delete mode.
    if (m_mode == SellerOrderMode::delete_)
        return {};
    return {width() - px(16) - px(20), px(40), px(20), px(20)};
}

void PreviewOrderRow::paintEvent(QPaintEvent*)
{
    using namespace preview_order_row_detail;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover takes precedence over selection, for the background as well as the text colours.
    const QColor bg = m_hovered ? kRowHover : (m_selected ? kRowSelected : kRowDark);
    const QColor strong = m_hovered ? kDarkText : QColor(Qt::white);
    const QColor details = m_hovered ? kDarkText : (m_selected ? QColor(Qt::white) : kGreyText);
    p.fillRect(rect(), bg);
    p.setPen(QColor::fromRgba(0x22FFFFFF));
    p.drawLine(0, height() - 1, width(), height() - 1);

    const double f = m_scale ? m_scale->factor() : 1;
    const int left = px(16);
    const int right = width() - px(16);
    auto font = [f](double size, int weight) { return scaledFont(rowStyle(size, weight, Qt::white), f); };

    // Value (with the optional badge) at the top right, the title cut before it.
    const QString money = formatPreviewMoney(m_order.totalValue);
    p.setFont(font(16, 700));
    // Measured first, because the value is shown in full and the title gets what is left. With a
    // top line of 288 and a value 70 wide, the title has 288 - 70 - 12 = 206 before it is cut with
    // an ellipsis.
    const int moneyWidth = p.fontMetrics().horizontalAdvance(money);
    p.setPen(strong);
    const QRect topLine(left, px(12), right - left, px(24));
    p.drawText(topLine, Qt::AlignRight | Qt::AlignVCenter, money);
    const int titleWidth = std::max(0, topLine.width() - moneyWidth - px(12));
    p.drawText(QRect(left, topLine.top(), titleWidth, topLine.height()), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(m_order.title, Qt::ElideRight, titleWidth));

    p.setFont(font(13, 400));
    if (m_order.showCountdown) {
        const QRect line = countdownRect();
        const QString label = QStringLiteral("Active In: ");
        p.setPen(kGreyText);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, label);
        p.setPen(kSellerPreviewGreen);
        // Moved right by the width of the label, so the green time follows directly after the grey
        // text.
        p.drawText(line.adjusted(p.fontMetrics().horizontalAdvance(label), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   countdownText());
    }
    const bool pickup = m_showPickupLabel && m_order.freightTerm == kWillCall;
    const QStringList lines{m_order.city + QStringLiteral(", ") + m_order.stateCode,
                            formatPreviewWeight(m_order.totalWeight),
                            formatPreviewDeliveryDate(m_order.deliveryDate, pickup)};
    p.setPen(details);
    // The three lines start at 62, 84 and 106 units, below the countdown line that ends at 60.
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRect(left, px(62 + 22 * i), right - left, px(20)), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);

    // Icons: a cross for remove, a box with an arrow for details, a curved arrow for restore.
    QPen iconPen(details, std::max(1.0, 1.6 * f));
    p.setPen(iconPen);
    p.setBrush(Qt::NoBrush);
    const QRect a = removeIconRect().adjusted(px(4), px(4), -px(4), -px(4));
    if (m_mode == SellerOrderMode::delete_) {
        // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock: start at
        // 30 degrees, sweep 280, leaving a gap of 80 on the right for the arrow head.
        p.drawArc(a, 30 * 16, 280 * 16);
        p.drawLine(a.topRight(), a.topRight() + QPoint(-px(5), 0));
        p.drawLine(a.topRight(), a.topRight() + QPoint(0, px(5)));
    } else {
        p.drawLine(a.topLeft(), a.bottomRight());
        p.drawLine(a.topRight(), a.bottomLeft());
        const QRect b = detailsIconRect().adjusted(px(3), px(3), -px(3), -px(3));
        p.drawRoundedRect(b.adjusted(0, px(3), -px(3), 0), 2, 2);
        p.drawLine(b.center(), b.topRight());
        p.drawLine(b.topRight(), b.topRight() + QPoint(-px(5), 0));
        p.drawLine(b.topRight(), b.topRight() + QPoint(0, px(5)));
    }
}

void PreviewOrderRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

// A click counts when the left button went down on this row and comes up inside it; dragging off
// the row cancels it. The place of release decides which action is meant, and an icon hit returns
// early so that it does not select the order too.
void PreviewOrderRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at))
        return;
    // Copied because a slot may refill the list and give this row another order while the signal
    // is still being handled.
    const QString id = m_order.id;
    if (m_mode == SellerOrderMode::delete_) {
        if (restoreIconRect().contains(at)) {
            emit restoreRequested(id);
            return;
        }
    } else if (removeIconRect().contains(at)) {
        emit removeRequested(id);
        return;
    } else if (detailsIconRect().contains(at)) {
        emit openDetailsRequested(id);
        return;
    }
    emit tapped(id);
}

// The default handler ignores the event, which would pass it on to the parent; an empty one keeps
// it here.
void PreviewOrderRow::mouseMoveEvent(QMouseEvent*) {}

void PreviewOrderRow::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void PreviewOrderRow::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

} // namespace ferrolyn
