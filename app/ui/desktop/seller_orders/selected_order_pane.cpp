/*
 * Draws the bar that steps between orders and the box that sums up the selected one. Clicks on the
 * two ghost buttons leave the bar as its own signals; its text and enabled flags change only
 * through setState. For the box, sellerOrderSummaryInputs turns an order into plain inputs, and
 * setInputs rebuilds the label and value rows from them on each call. Each widget holds a
 * ScaleBinding whose callback re-applies the sizes read from m_scale.
 */
#include "ui/desktop/seller_orders/selected_order_pane.h"

#include "core/config/client_config.h"
#include "ui/responsive/ui_scale.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

namespace selected_order_pane_detail {
// Side of the arrow square in unscaled pixels. The coordinates in arrowPath are written for a 28
// by 28 box, so the two change together.
constexpr int kArrow = 28;

// The path is left open, so a pen strokes only the two slanted sides and the rounded tip. The
// right arrow is the left one turned half round: each point (x, y) becomes (28 - x, 28 - y), as
// (20, 7) becomes (8, 21).
QPainterPath arrowPath(NavBarGhostButton::Side side)
{
    QPainterPath path;
    if (side == NavBarGhostButton::Side::left) {
        path.moveTo(20, 7);
        path.lineTo(8.38356, 13.8774);
        path.cubicTo(8.21222, 13.9788, 8.21383, 14.2274, 8.38648, 14.3266);
        path.lineTo(20, 21);
    } else {
        path.moveTo(8, 21);
        path.lineTo(19.6164, 14.1226);
        path.cubicTo(19.7878, 14.0212, 19.7862, 13.7726, 19.6135, 13.6734);
        path.lineTo(8, 7);
    }
    return path;
}

QString labelStyle(int px) { return QStringLiteral("color: #9EA1AA; font-size: %1px;").arg(px); }
QString valueStyle(int px) { return QStringLiteral("color: white; font-size: %1px; font-weight: 600;").arg(px); }
} // namespace selected_order_pane_detail

NavBarGhostButton::NavBarGhostButton(const QString& label, const QString& accessibleLabel, Side side, QWidget* parent)
    : QAbstractButton(parent)
    , m_side(side)
{
    setText(label);
    setAccessibleName(accessibleLabel);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setEnabled(false);
    setCursor(Qt::ForbiddenCursor);
    // The label size feeds both the size hint and the painting, so a scale change needs a new
    // layout pass as well as a repaint.
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

int NavBarGhostButton::labelPx() const { return m_scale->px(14); }

// Only the text follows the scale. A label 70 pixels wide gives 70 + 28 + 8 = 106 by 32.
QSize NavBarGhostButton::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(labelPx());
    return {QFontMetrics(f).horizontalAdvance(text()) + selected_order_pane_detail::kArrow + 8,
            selected_order_pane_detail::kArrow + 4};
}

void NavBarGhostButton::paintEvent(QPaintEvent*)
{
    using namespace selected_order_pane_detail;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This opacity multiplies the alpha of everything below. A disabled button is never lit, so
    // its text at alpha 128 ends up near a quarter strength.
    if (!isEnabled())
        p.setOpacity(0.5);
    const bool lit = isHighlighted();
    const int arrowX = m_side == Side::left ? 0 : width() - kArrow;
    const QRectF arrowBox(arrowX, (height() - kArrow) / 2.0, kArrow, kArrow);
    QPainterPath square;
    square.addRoundedRect(arrowBox, 6, 6);
    p.fillPath(square, QColor(255, 255, 255, qRound(255 * 0.04)));
    // The arrow is drawn in its own 0 to 28 coordinates; without the restore the label would be
    // shifted by the same offset.
    p.save();
    p.translate(arrowBox.topLeft());
    QPen pen(QColor(255, 255, 255, lit ? 255 : 128), 0.52);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPath(arrowPath(m_side));
    p.restore();
    QFont f = font();
    f.setPixelSize(labelPx());
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, lit ? 255 : 128));
    const QRect textBox = m_side == Side::left ? rect().adjusted(kArrow + 8, 0, 0, 0) : rect().adjusted(0, 0, -kArrow - 8, 0);
    p.drawText(textBox, Qt::AlignVCenter | (m_side == Side::left ? Qt::AlignLeft : Qt::AlignRight), text());
}

void NavBarGhostButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavBarGhostButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavBarGhostButton::changeEvent(QEvent* event)
{
    // The cursor follows the enabled state here, so setState need not touch it. m_hovered is left
    // alone: a button disabled under the pointer dims through isHighlighted and can light again
    // once re-enabled.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    QAbstractButton::changeEvent(event);
}

SellerNavBar::SellerNavBar(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_previous = new NavBarGhostButton(QStringLiteral("Prev. Order"), QStringLiteral("Previous order"),
                                       NavBarGhostButton::Side::left, this);
    m_next = new NavBarGhostButton(QStringLiteral("Next Order"), QStringLiteral("Next order"),
                                   NavBarGhostButton::Side::right, this);
    m_claimTime = new QLabel(this);
    m_claimTime->setAlignment(Qt::AlignCenter);
    m_claimTime->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    row->addWidget(m_previous);
    // The stretch gives the label the spare width and keeps the buttons at the two ends, even when
    // the label has no text.
    row->addWidget(m_claimTime, 1);
    row->addWidget(m_next);
    connect(m_previous, &QAbstractButton::clicked, this, &SellerNavBar::previousRequested);
    connect(m_next, &QAbstractButton::clicked, this, &SellerNavBar::nextRequested);
}

void SellerNavBar::applyScale()
{
    m_claimTime->setStyleSheet(
        QStringLiteral("color: #32CCFF; font-size: %1px; font-weight: 700;").arg(m_scale->px(14)));
}

void SellerNavBar::setState(SellerNavBarMode mode, const QString& claimTime, bool hasPrevious, bool hasNext)
{
    m_previous->setEnabled(hasPrevious);
    m_next->setEnabled(hasNext);
    if (mode == SellerNavBarMode::preview) {
        m_claimTime->setText(QStringLiteral("AVAILABLE TO CLAIM @ ") + claimTime);
        m_claimTime->setAccessibleName(QStringLiteral("Available to claim at ") + claimTime);
    } else {
        // The label stays in the layout and is only emptied. Its accessible name is cleared too,
        // or a screen reader could still announce the last claim time.
        m_claimTime->clear();
        m_claimTime->setAccessibleName(QString());
    }
}

OrderSummaryHeaderInputs sellerOrderSummaryInputs(const SellerOrder& order, const QString& stateCode,
                                                  const ClientConfig& client)
{
    OrderSummaryHeaderInputs in;
    // Pickup needs both the client check and the freight term. Otherwise the term gets a suffix,
    // so "Prepaid" is shown as "Prepaid (FOB Destination)".
    in.isPickup = client.isDuvanel() && order.freightTerm == kWillCall;
    in.totalOrderValue = order.totalOrderValue();
    in.deliveryDate = order.deliveryDate;
    in.totalWeight = order.totalWeight;
    in.freightTerm = in.isPickup ? order.freightTerm : order.freightTerm + QStringLiteral(" (FOB Destination)");
    in.city = order.city;
    in.stateCode = stateCode;
    in.zip = order.zip;
    in.caption = QStringLiteral("Total Sale Amount includes cost of material and delivery.");
    // Before the claim the marketplace's own client names neither the buyer nor the street.
    in.showBuyerDetails = !client.isMardex();
    if (in.showBuyerDetails) {
        in.line1 = order.line1;
        in.line2 = order.line2;
    }
    // These two are copied even when buyer details are off; setInputs then leaves out their rows.
    in.poNumber = order.buyerPoNumber;
    in.buyerCompany = order.buyerCompanyName;
    return in;
}

OrderSummaryHeader::OrderSummaryHeader(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Order summary"));
    m_columns = new QHBoxLayout(this);
    m_left = new QGridLayout;
    m_right = new QGridLayout;
    for (QGridLayout* g : {m_left, m_right}) {
        g->setColumnStretch(1, 1);
        m_columns->addLayout(g, 1);
    }
    // The caption gets no grid cell yet; setInputs places it, since its row depends on how many
    // rows stand above it.
    m_caption = new QLabel(this);
    m_caption->setWordWrap(true);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void OrderSummaryHeader::applyScale()
{
    using namespace selected_order_pane_detail;
    m_columns->setContentsMargins(m_scale->px(20), m_scale->px(16), m_scale->px(20), m_scale->px(16));
    m_columns->setSpacing(m_scale->px(24));
    for (QGridLayout* g : {m_left, m_right}) {
        g->setHorizontalSpacing(m_scale->px(12));
        g->setVerticalSpacing(m_scale->px(8));
        g->setColumnMinimumWidth(0, m_scale->px(120));
    }
    // Restyles the rows that exist now. addRow gives new rows the same sizes, so the two places
    // change together.
    for (const auto& [label, value] : m_rows) {
        label->setStyleSheet(labelStyle(m_scale->px(13)));
        value->setStyleSheet(valueStyle(m_scale->px(13)));
    }
    m_caption->setStyleSheet(QStringLiteral("color: #7D808A; font-size: %1px;").arg(m_scale->px(11)));
}

void OrderSummaryHeader::clearRows()
{
    // Deleting a label also takes it out of its grid. The list must be emptied with it, because
    // applyScale and valueOf walk the same pointers.
    for (const auto& [label, value] : m_rows) {
        delete label;
        delete value;
    }
    m_rows.clear();
    // setInputs gives stretch to a row past the last one, and the grid remembers it. Going from
    // four left rows to three would otherwise leave row 4 stretching beside row 3. The highest
    // index in use is 4, within the eight reset here.
    for (int i = 0; i < 8; ++i) {
        m_left->setRowStretch(i, 0);
        m_right->setRowStretch(i, 0);
    }
    m_left->removeWidget(m_caption);
    m_right->removeWidget(m_caption);
}

void OrderSummaryHeader::addRow(QGridLayout* column, int row, const QString& label, const QString& value)
{
    using namespace selected_order_pane_detail;
    auto* l = new QLabel(label, this);
    l->setStyleSheet(labelStyle(m_scale->px(13)));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* v = new QLabel(value, this);
    v->setStyleSheet(valueStyle(m_scale->px(13)));
    v->setWordWrap(true);
    v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(l, row, 0);
    column->addWidget(v, row, 1);
    m_rows.append(qMakePair(l, v));
}

// Rows are numbered as they are added, so a skipped row leaves no gap. With buyer details the left
// column fills rows 0 to 3 and row 4 takes the spare height; without them it fills 0 to 2 and row
// 3 takes it.
void OrderSummaryHeader::setInputs(const OrderSummaryHeaderInputs& in)
{
    clearRows();
    int left = 0;
    if (in.showBuyerDetails)
        addRow(m_left, left++, QStringLiteral("PO Number:"), QStringLiteral("(") + in.poNumber + QStringLiteral(")"));
    addRow(m_left, left++, QStringLiteral("Total Order Value:"), formatOrderDetailsMoney(in.totalOrderValue));
    addRow(m_left, left++, QStringLiteral("Total Weight:"), formatPreviewWeight(in.totalWeight));
    addRow(m_left, left++, in.isPickup ? QStringLiteral("Pickup At:") : QStringLiteral("Delivery Destination:"),
           formatSummaryDestination(in.city, in.stateCode, in.zip, in.line1, in.line2));
    int right = 0;
    if (in.showBuyerDetails)
        addRow(m_right, right++, QStringLiteral("Buyer Company:"), in.buyerCompany.value_or(QString()));
    addRow(m_right, right++, in.isPickup ? QStringLiteral("Pickup By:") : QStringLiteral("Deliver By:"),
           formatSummaryDate(in.deliveryDate));
    addRow(m_right, right++, QStringLiteral("Freight Term:"), in.freightTerm);
    QString caption = in.caption;
    // Matches the exact words with their leading space: "cost of material and delivery." becomes
    // "cost of material."
    if (in.isPickup)
        caption.remove(QStringLiteral(" and delivery"));
    m_caption->setText(caption);
    m_right->addWidget(m_caption, right, 1);
    m_left->setRowStretch(left, 1);
    m_right->setRowStretch(right + 1, 1);
}

// The match is exact, colon included. A shown row without a buyer company gives an empty string,
// while a row left out gives nullopt.
std::optional<QString> OrderSummaryHeader::valueOf(const QString& label) const
{
    for (const auto& [l, v] : m_rows)
        if (l->text() == label)
            return v->text();
    return std::nullopt;
}

QStringList OrderSummaryHeader::rowLabels() const
{
    QStringList out;
    for (const auto& row : m_rows)
        out << row.first->text();
    return out;
}

QString OrderSummaryHeader::captionText() const { return m_caption->text(); }

void OrderSummaryHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset centres the one-pixel outline on whole pixels inside the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_scale->pxF(10), m_scale->pxF(10));
    p.fillPath(box, QColor(255, 255, 255, 10));
    p.setPen(QPen(QColor(255, 255, 255, 26), 1));
    p.drawPath(box);
}

} // namespace ferrolyn
