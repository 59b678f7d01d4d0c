/*
 * Paints one order card with QPainter calls and wraps that painter in a small clickable widget.
 * Height, colours and painting are free functions taking the item and an OrderCardLook, so a list
 * can draw cards without a widget for each. Lengths are base units, multiplied by the scale factor
 * while painting. The height function and the painter share the same constants and must agree on
 * which lines are drawn. The widget adds the hover state, a size hint and the tap callback.
 */
#include "ui/desktop/order_management/order_list/order_management_card.h"

#include "ui/desktop/global_search/global_search_category_icon.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/order_management/shared/om_picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace order_card_detail {

// These heights stack from the card's top: the first line starts at 12, the second at 34 and the
// small lines at 54, then every 17. kSmallRightClear is measured from the card's right edge, not
// from the text margin.
constexpr double kPadX = 16;
constexpr double kPadTop = 12;
constexpr double kFirstLine = 22;
constexpr double kSecondLine = 20;
constexpr double kSmallLine = 17;
constexpr double kPadBottom = 12;
constexpr double kSmallRightClear = 55;

TextStyle firstStyle()
{
    TextStyle s;
    s.pixelSize = 15;
    s.weight = 600;
    return s;
}

TextStyle secondStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    return s;
}

TextStyle smallStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    return s;
}

} // namespace order_card_detail

namespace ocd = order_card_detail;

double orderManagementCardHeight(const OrderManagementListItem& item)
{
    // Weight, delivery and counterparty take a line each even when their text is empty; the
    // location adds one when set. That gives 117 units without it and 134 with it. A line added to
    // the painter must be counted here too, or the text outgrows the card.
    const int smallLines = 3 + (item.location ? 1 : 0);
    return ocd::kPadTop + ocd::kFirstLine + ocd::kSecondLine + smallLines * ocd::kSmallLine + ocd::kPadBottom;
}

OrderCardColors orderCardColors(const OrderCardLook& look)
{
    // Selection is tested before hover, so hovering a selected card does not change its colours.
    if (look.selected)
        return {QColor(0x43, 0x44, 0x49), Qt::white, Qt::white};
    if (look.hovered)
        return {QColor(0xC3, 0xC4, 0xCA), QColor(0x0F, 0x0F, 0x14), QColor(0x0F, 0x0F, 0x14)};
    return {QColor(0x22, 0x23, 0x29), Qt::white, QColor(0x9B, 0x9E, 0xAC)};
}

void paintOrderManagementCard(QPainter& p, const QRectF& card, double f, const OrderManagementListItem& item,
                              const OrderCardLook& look)
{
    // Paired with the restore at the end, because the caller's painter may go on to draw other
    // things. An opacity set by the caller stays in force for the card.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const OrderCardColors colors = orderCardColors(look);
    QPainterPath shape;
    const double r = look.isLast ? scaledPxF(8, f) : 0;
    shape.addRoundedRect(card, r, r);
    // Uniting the rounded shape with a plain rectangle over the top half squares off the upper
    // corners, so just the bottom of the last card is rounded.
    if (look.isLast) {
        QPainterPath top;
        top.addRect(QRectF(card.left(), card.top(), card.width(), card.height() / 2));
        shape = shape.united(top);
    }
    p.fillPath(shape, colors.background);

    const double x = card.left() + scaledPxF(ocd::kPadX, f);
    const double right = card.right() - scaledPxF(12, f);
    double y = card.top() + scaledPxF(ocd::kPadTop, f);

    // First line: job name taking the free width, the category icon, the amount.
    const QFont first = scaledFont(ocd::firstStyle(), f);
    p.setFont(first);
    const QFontMetricsF fm(first);
    const double amountWidth = fm.horizontalAdvance(item.amountText);
    // The amount is measured first and gets its full width; the job name is elided into what
    // remains.
    double nameRight = right - amountWidth - scaledPxF(8, f);
    p.setPen(colors.text);
    p.drawText(QRectF(right - amountWidth, y, amountWidth, scaledPxF(ocd::kFirstLine, f)),
               Qt::AlignRight | Qt::AlignVCenter, item.amountText);
    if (look.showCategoryIcon) {
        const double side = scaledPxF(14, f);
        // The icon costs the name 14 + 6 = 20 units and is drawn 3 units after the name's new
        // right end.
        nameRight -= side + scaledPxF(6, f);
        paintGlobalSearchCategoryIcon(p, GlobalSearchCategory::order,
                                      QRectF(nameRight + scaledPxF(3, f), y + (scaledPxF(ocd::kFirstLine, f) - side) / 2,
                                             side, side));
    }
    p.drawText(QRectF(x, y, std::max(0.0, nameRight - x), scaledPxF(ocd::kFirstLine, f)),
               Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(item.buyerInternalPo, Qt::ElideRight, nameRight - x));
    y += scaledPxF(ocd::kFirstLine, f);

    const QFont second = scaledFont(ocd::secondStyle(), f);
    p.setFont(second);
    p.drawText(QRectF(x, y, right - x, scaledPxF(ocd::kSecondLine, f)), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(second).elidedText(item.poNumber, Qt::ElideRight, right - x));
    y += scaledPxF(ocd::kSecondLine, f);

    const QFont small = scaledFont(ocd::smallStyle(), f);
    p.setFont(small);
    p.setPen(colors.small);
    // The icon column begins 32 units from the right edge and the small text stops at 55, which
    // leaves 23 units between them.
    const double smallWidth = std::max(0.0, card.right() - scaledPxF(ocd::kSmallRightClear, f) - x);
    QStringList lines;
    if (item.location)
        lines << *item.location;
    lines << item.weightText << item.deliverByLine << item.counterpartyLine;
    for (const QString& line : lines) {
        p.drawText(QRectF(x, y, smallWidth, scaledPxF(ocd::kSmallLine, f)), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(small).elidedText(line, Qt::ElideRight, smallWidth));
        y += scaledPxF(ocd::kSmallLine, f);
    }

    // Top right: status in red, the pop-out icon, the unread-chat icon under it.
    const double iconTop = card.top() + scaledPxF(36, f);
    // The icons hang from the card's top, so a location line does not move them: pop-out from 36
    // to 56, chat from 60 to 80 after a gap of 4.
    const double icon = scaledPxF(20, f);
    const double iconLeft = card.right() - scaledPxF(12, f) - icon;
    if (item.statusLabel) {
        p.setPen(AppTokens::dark().danger);
        const double w = QFontMetricsF(small).horizontalAdvance(*item.statusLabel);
        p.drawText(QRectF(iconLeft - scaledPxF(6, f) - w, iconTop, w, icon), Qt::AlignRight | Qt::AlignVCenter,
                   *item.statusLabel);
    }
    paintOrderManagementPicture(p, QStringLiteral("assets/order_management/icon_popout.svg"),
                                QRectF(iconLeft, iconTop, icon, icon), colors.small);
    if (item.hasUnreadChat)
        paintOrderManagementPicture(p, QStringLiteral("assets/order_management/chat_notification.svg"),
                                    QRectF(iconLeft, iconTop + icon + scaledPxF(4, f), icon, icon));

    // The dispute badge sticks out past the right edge.
    if (item.disputeCount && *item.disputeCount >= 1) {
        // The hand ends 3 units right of the card, and its bottom at 84.6 + 39 = 123.6 lies below
        // a card of 117 units.
        const QRectF hand(card.right() + scaledPxF(3, f) - scaledPxF(30, f), card.top() + scaledPxF(84.6, f),
                          scaledPxF(30, f), scaledPxF(39, f));
        // A clip set on the painter would cut off the part outside the card; the final restore
        // brings that clip back.
        p.setClipping(false);
        paintOrderManagementPicture(p, QStringLiteral("assets/order_management/point_left.svg"), hand);
        TextStyle badge = ocd::firstStyle();
        badge.weight = 700;
        p.setFont(scaledFont(badge, f));
        p.setPen(AppTokens::dark().warning);
        const QString count = QString::number(*item.disputeCount);
        const double w = QFontMetricsF(p.font()).horizontalAdvance(count);
        p.drawText(QRectF(hand.left() - scaledPxF(4, f) - w, hand.top(), w, hand.height()),
                   Qt::AlignRight | Qt::AlignVCenter, count);
    }
    p.restore();
}

OrderManagementCard::OrderManagementCard(OrderManagementListItem item, bool isSelected, std::function<void()> onTap,
                                         bool showCategoryIcon, bool isLast, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_onTap(std::move(onTap))
{
    m_look.selected = isSelected;
    m_look.showCategoryIcon = showCategoryIcon;
    m_look.isLast = isLast;
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_item.buyerInternalPo + QLatin1Char(' ') + m_item.poNumber);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A new factor changes sizeHint, so the layout has to ask again; a repaint alone would keep
    // the old height. The fixed vertical policy makes the hinted height binding.
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
}

QSize OrderManagementCard::sizeHint() const
{
    return {m_scale->px(320), m_scale->px(orderManagementCardHeight(m_item))};
}

void OrderManagementCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOrderManagementCard(p, QRectF(rect()), m_scale->factor(), m_item, m_look);
}

void OrderManagementCard::enterEvent(QEnterEvent* event)
{
    m_look.hovered = true;
    update();
    QWidget::enterEvent(event);
}

void OrderManagementCard::leaveEvent(QEvent* event)
{
    m_look.hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void OrderManagementCard::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The release must land inside the card, so dragging off it before letting go cancels the tap.
    // An empty callback is allowed.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

} // namespace ferrolyn
