/*
 * Paints two ledger panels and the button that submits replies. OrderManagementLedger does no
 * arithmetic: it hands its inputs to a pricing bracket and a cost list.
 * SellerOrderManagementLedger turns its inputs into text rows and recreates its child widgets each
 * time the inputs change, with the last row in a black box of its own under the others. The busy
 * flag lives in the seller ledger, not just in the button, so it outlasts such a rebuild.
 */
#include "ui/desktop/order_management/order_ledger/order_management_ledger.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/order_summary/order_cost_details.h"
#include "ui/desktop/order_summary/pricing_bracket.h"
#include "ui/desktop/primitives/inner_shadow.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

namespace order_ledger_detail {

constexpr QRgb kPanelFill = 0xFF191A20;

TextStyle rowStyle()
{
    TextStyle s;
    s.pixelSize = 18;
    return s;
}

// Label at the left, value at the right, at least 8 units apart; the label wraps.
class LedgerRow : public QWidget {
public:
    LedgerRow(SellerLedgerRow row, bool bottomAligned, QWidget* parent)
        : QWidget(parent), m_row(std::move(row)), m_bottom(bottomAligned)
    {
        setObjectName(QStringLiteral("ledgerRow"));
        // Works on a copy, since replace changes the string in place and the painted label must
        // keep its line break. "Pending\nTotal Sale" is announced as "Pending Total Sale: " and
        // the value.
        setAccessibleName(QString(m_row.label).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral(": ")
                          + m_row.value);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
    }
    const SellerLedgerRow& row() const { return m_row; }
    bool hasHeightForWidth() const override { return true; }
    // The value stays on one line and the label wraps in what is left: at width 300 with a
    // 90-pixel value and an 8-pixel gap, the label gets 202. The lower limit of 1 keeps the
    // rectangle valid when the value fills the row. paintEvent repeats this split, so the two must
    // change together or wrapped lines get cut off.
    int heightForWidth(int w) const override
    {
        const QFontMetrics fm(m_scale->font(rowStyle()));
        const int valueWidth = fm.horizontalAdvance(m_row.value);
        const int labelWidth = std::max(1, w - valueWidth - m_scale->px(8));
        return fm.boundingRect(QRect(0, 0, labelWidth, 10000), Qt::TextWordWrap, m_row.label).height();
    }
    QSize sizeHint() const override { return {m_scale->px(200), heightForWidth(m_scale->px(300))}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setOpacity(m_row.dimmed ? 0.4 : 1.0);
        p.setFont(m_scale->font(rowStyle()));
        p.setPen(Qt::white);
        const QFontMetrics fm(p.font());
        const int valueWidth = fm.horizontalAdvance(m_row.value);
        // Beside a two-line label, bottom alignment puts the value level with the label's last
        // line.
        const Qt::Alignment v = m_bottom ? Qt::AlignBottom : Qt::AlignVCenter;
        p.drawText(QRect(width() - valueWidth, 0, valueWidth, height()), v | Qt::AlignRight, m_row.value);
        p.drawText(QRect(0, 0, std::max(1, width() - valueWidth - m_scale->px(8)), height()),
                   v | Qt::AlignLeft | Qt::TextWordWrap, m_row.label);
    }

private:
    SellerLedgerRow m_row;
    bool m_bottom;
    ScaleBinding* m_scale;
};

// A filled box with two rounded corners: the top pair when roundTop is true, the bottom pair
// otherwise. Two of them stacked look like one rounded panel.
class Box : public QWidget {
public:
    Box(QColor fill, bool roundTop, QWidget* parent) : QWidget(parent), m_fill(fill), m_top(roundTop)
    {
        m_scale = new ScaleBinding(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = m_scale->pxF(10);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), r, r);
        // Square the corners on the joined side.
        QPainterPath square;
        // For a box 100 high with a rounded top, the rectangle covers y from 50 to 100 and fills
        // in the bottom corners.
        square.addRect(m_top ? QRectF(0, height() / 2.0, width(), height() / 2.0)
                             : QRectF(0, 0, width(), height() / 2.0));
        // The shapes are merged and filled once. Filling them one after the other would paint a
        // translucent colour twice where they overlap and leave a visible band.
        p.fillPath(path.united(square), m_fill);
    }

private:
    QColor m_fill;
    bool m_top;
    ScaleBinding* m_scale;
};

} // namespace order_ledger_detail

namespace old = order_ledger_detail;

OrderManagementLedger::OrderManagementLedger(ProviderContainer& container, OrderManagementLedgerInputs inputs,
                                             QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("orderManagementLedger"));
    auto* column = new QVBoxLayout(this);
    m_bracket = new PricingBracket(container, {}, this);
    m_costs = new OrderCostDetails({}, this);
    column->addWidget(m_bracket);
    column->addWidget(m_costs);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    // The children start with empty inputs and get the real ones here. The argument is a copy of
    // m_in, so setInputs can move it back into m_in.
    setInputs(m_in);
}

// Both input structs are built anew on each call, so nothing from an earlier order lingers in a
// field. The material total feeds both children: as the order value of the bracket and as a line
// in the cost list.
void OrderManagementLedger::setInputs(OrderManagementLedgerInputs inputs)
{
    m_in = std::move(inputs);
    PricingBracketInputs bracket;
    bracket.weightLbs = m_in.totalWeight;
    bracket.brackets = m_in.weightBrackets;
    bracket.orderValue = m_in.materialTotal;
    bracket.durationMs = 1000;
    m_bracket->setInputs(bracket);
    OrderCostDetailsInputs costs;
    costs.materialTotal = m_in.materialTotal;
    costs.salesTax = m_in.salesTax;
    costs.salesTaxTbdWhenZero = m_in.salesTaxTbd;
    costs.processingFees = m_in.processingFees;
    costs.deposit = m_in.deposit;
    costs.showDeposit = m_in.showDeposit;
    costs.restockingFee = m_in.restockingFee;
    costs.subscription = m_in.subscription;
    costs.showSubscription = m_in.showSubscription;
    costs.freight = m_in.freight;
    costs.showFreight = m_in.showFreight;
    costs.totalOverride = m_in.totalOverride;
    costs.totalLabel = QStringLiteral("Total Purchase");
    costs.showTaxExemptIcon = false;
    m_costs->setInputs(costs);
}

// Layout margins and spacing are plain pixels, so they are set again at each scale change; the
// repaint redraws the corners with the new radius.
void OrderManagementLedger::applyScale()
{
    const int pad = m_scale->px(16);
    layout()->setContentsMargins(pad, pad, pad, pad);
    layout()->setSpacing(m_scale->px(16));
    update();
}

void OrderManagementLedger::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double r = m_scale->pxF(10);
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, QColor::fromRgba(old::kPanelFill));
}

// The total must stay last, because rebuild puts the last row in the black box. There are at least
// three rows: material total, sales tax and total. Pending changes and a restocking fee can bring
// that to five.
std::vector<SellerLedgerRow> sellerLedgerRows(const SellerLedgerInputs& in)
{
    std::vector<SellerLedgerRow> rows;
    rows.push_back({in.hasPendingChanges ? QStringLiteral("Original\nMaterial Total") : QStringLiteral("Material Total"),
                    in.materialTotal, false});
    // Needs both the flag and a value; an amount of "$50.00" is shown as "($50.00)".
    if (in.hasPendingChanges && in.pendingChangeOrders)
        rows.push_back({QStringLiteral("Pending\nChange Orders"),
                        QStringLiteral("(") + *in.pendingChangeOrders + QStringLiteral(")"), false});
    if (in.restockingFee)
        rows.push_back({QStringLiteral("Restocking Fee"), *in.restockingFee, false});
    // The only dimmed row, drawn at 0.4 opacity.
    rows.push_back({QStringLiteral("Sales Tax"), in.salesTax, true});
    rows.push_back({in.hasPendingChanges ? QStringLiteral("Pending\nTotal Sale") : QStringLiteral("Total Sale"),
                    in.totalSale, false});
    return rows;
}

// Gives "SUBMIT 1 REPLY" and "SUBMIT 3 REPLIES". Zero would also take the singular, but the seller
// ledger creates the button only for counts above zero.
QString submitReplyLabel(int count)
{
    return QStringLiteral("SUBMIT ") + QString::number(count) + QLatin1Char(' ')
        + (count < 2 ? QStringLiteral("REPLY") : QStringLiteral("REPLIES"));
}

SellerSubmitReplyButton::SellerSubmitReplyButton(int count, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_count(count), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("submitReplyButton"));
    setAccessibleName(label());
    // Tests the member, because the parameter has already been moved from. Without a callback the
    // button keeps the arrow cursor and draws faded.
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
}

// The widget stays enabled while busy, so hover tracking goes on and the highlight is right when
// busy ends. The tap itself is blocked in mouseReleaseEvent.
void SellerSubmitReplyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setCursor(m_onTap && !busy ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleDescription(busy ? QStringLiteral("busy") : QString());
    update();
}

QSize SellerSubmitReplyButton::sizeHint() const
{
    // The 56 units include the 6-unit shadow strip, which leaves 50 for the coloured body.
    return {m_scale->px(240), m_scale->px(56)};
}

void SellerSubmitReplyButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // A dark shadow above the button.
    QLinearGradient shade(0, 0, 0, m_scale->pxF(6));
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 140));
    p.fillRect(QRectF(0, 0, width(), m_scale->pxF(6)), shade);
    // Starts where the shadow strip ends, so both must use the same 6 units. The strip still
    // belongs to the widget, and a click on it counts.
    const QRectF body = box.adjusted(0, m_scale->pxF(6), 0, 0);
    p.fillRect(body, AppTokens::dark().accentGradient.toLinearGradient(body));
    const bool active = m_onTap && !m_busy;
    // White at alpha 51 of 255 lightens the body by a fifth, and only while a click would do
    // something.
    if (active && m_hovered)
        p.fillRect(body, QColor(255, 255, 255, 51));
    TextStyle s;
    s.pixelSize = 18;
    s.weight = 700;
    p.setFont(m_scale->font(s));
    p.setPen(active ? QColor(Qt::white) : QColor(255, 255, 255, 128));
    p.drawText(body, Qt::AlignCenter, m_busy ? QStringLiteral("SUBMITTING…") : label());
}

void SellerSubmitReplyButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SellerSubmitReplyButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void SellerSubmitReplyButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_onTap && !m_busy && rect().contains(event->position().toPoint()))
        m_onTap();
}

SellerOrderManagementLedger::SellerOrderManagementLedger(SellerLedgerInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("sellerOrderManagementLedger"));
    auto* column = new QVBoxLayout(this);
    // No gap, so the upper and lower boxes touch and read as one panel.
    column->setSpacing(0);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    // Must come after the layout and m_scale are set, since rebuild uses the layout and ends in
    // applyScale, which reads m_scale.
    rebuild();
}

void SellerOrderManagementLedger::setInputs(SellerLedgerInputs inputs)
{
    m_in = std::move(inputs);
    rebuild();
}

// The flag is stored even when there is no button, and rebuild passes it to the next one it
// creates.
void SellerOrderManagementLedger::setSubmitBusy(bool busy)
{
    m_busy = busy;
    if (m_submit)
        m_submit->setBusy(busy);
}

// Replaces all children, so pointers to earlier rows or to the earlier button must not be kept
// across a call.
void SellerOrderManagementLedger::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // takeAt hands over the layout item but leaves its widget alone, so each is disposed of
    // separately. The widget goes through deleteLater because onSubmitReply may lead to setInputs
    // while the old button is still inside its mouse handler.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Cleared because the new inputs may bring no button; setSubmitBusy would otherwise reach the
    // old one.
    m_submit = nullptr;
    const std::vector<SellerLedgerRow> rows = sellerLedgerRows(m_in);

    // Created without a parent, as it is handed to the InnerShadow below; that wrapper, not the
    // box, goes into the column.
    auto* upper = new old::Box(QColor(255, 255, 255, 18), true, nullptr);
    auto* upperColumn = new QVBoxLayout(upper);
    // Stops before the last row: with three rows, 0 and 1 go here and 2 goes in the lower box.
    // Writing i + 1 on the left avoids the unsigned wrap that size() - 1 would give for an empty
    // list.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        upperColumn->addWidget(new old::LedgerRow(rows[i], true, upper));
    InnerShadowSpec shadow;
    shadow.offset = QPointF(-2.1, -2.0);
    shadow.blur = 4.1;
    shadow.spread = 0;
    shadow.color = QColor(0, 0, 0, 160);
    // The same number as the corner radius in Box; change both together.
    shadow.radius = 10;
    auto* sunk = new InnerShadow(upper, shadow, this);
    m_upper = upper;
    column->addWidget(sunk);

    auto* lower = new old::Box(QColor(Qt::black), false, this);
    auto* lowerColumn = new QVBoxLayout(lower);
    lowerColumn->addWidget(new old::LedgerRow(rows.back(), false, lower));
    m_lower = lower;
    column->addWidget(lower);

    // The rows it replaces go later: styled through this pointer, not by name.
    m_note = new QLabel(QStringLiteral("Total Sale Amount includes cost of material and delivery."), this);
    m_note->setObjectName(QStringLiteral("ledgerNote"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    column->addWidget(m_note);

    if (m_in.replyCount > 0) {
        // The callback is copied, so m_in still holds it for the next rebuild.
        m_submit = new SellerSubmitReplyButton(m_in.replyCount, m_in.onSubmitReply, this);
        m_submit->setBusy(m_busy);
        column->addWidget(m_submit);
    }
    // The new widgets have no scaled margins or note font until this runs.
    applyScale();
}

// Sets the margins and note style that the boxes and label do not scale themselves. The pointer
// checks cover the time before the first rebuild has created them.
void SellerOrderManagementLedger::applyScale()
{
    const double f = m_scale->factor();
    if (m_upper)
        m_upper->layout()->setContentsMargins(scaledPx(18, f), scaledPx(16, f), scaledPx(18, f), scaledPx(12, f));
    if (m_upper)
        m_upper->layout()->setSpacing(scaledPx(12, f));
    if (m_lower)
        m_lower->layout()->setContentsMargins(scaledPx(18, f), scaledPx(16, f), scaledPx(18, f), scaledPx(16, f));
    if (QLabel* note = m_note) {
        TextStyle s;
        s.pixelSize = 12;
        s.color = AppTokens::dark().textMuted;
        note->setFont(m_scale->font(s));
        // %2 appears twice, so the one scaled value sets both the top and the bottom padding.
        note->setStyleSheet(QStringLiteral("color: %1; padding-top: %2px; padding-bottom: %2px;")
                                .arg(s.color.name())
                                .arg(scaledPx(10, f)));
    }
}

} // namespace ferrolyn
