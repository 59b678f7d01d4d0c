/*
 * Turns a set of cost inputs into table rows, a total, a spoken summary and a painted widget. The
 * free functions decide which charges appear; rows, total and summary each repeat the same
 * conditions, so a new or changed charge has to be handled in all three. The widget keeps the rows
 * built by setInputs and derives its height and painting from their count, while the total is
 * worked out again at each paint. Positions are written in base units and scaled to pixels.
 */
#include "ui/desktop/order_summary/order_cost_details.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/painted_accessible.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ferrolyn {

namespace order_cost_details_detail {

// Height of one row in base units. The widget height, the icon position and the painting all build
// on it.
constexpr double kPitch = 24;

TextStyle rowTextStyle(const QColor& color)
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = 500;
    s.color = color;
    return s;
}

// An absent fee counts as 0, so a true result also means the optional holds a value and callers
// may dereference it.
bool showRestocking(const OrderCostDetailsInputs& in)
{
    return in.restockingFee.value_or(0) > 0;
}

// Compares with exactly 0. A tax shown as TBD still goes into the total, where it adds nothing.
bool taxTbd(const OrderCostDetailsInputs& in)
{
    return in.salesTaxTbdWhenZero && in.salesTax == 0;
}

// The tax-exempt upload icon: brighter while hovered, a tap runs the action.
class TaxExemptIcon : public QWidget {
public:
    explicit TaxExemptIcon(QWidget* parent) : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Tax exempt? Upload cert here."));
        setAccessibleName(QStringLiteral("Tax exempt? Upload cert here."));
        AccessibleDescription a11y;
        a11y.role = QAccessible::Button;
        describeAccessible(this, std::move(a11y));
        setAttribute(Qt::WA_Hover);
    }
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(underMouse() ? 1.0 : 0.75);
        drawSvg(p, QStringLiteral("assets/icon_upload.svg"), QRectF(rect()));
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Only a left release inside the icon counts, so a drag that ends outside it does nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }
};

} // namespace order_cost_details_detail

using namespace order_cost_details_detail;

QString formatOrderCostDetailsAmount(double value)
{
    // The sign is split off so that it can stand before the currency mark. Rounding then works on
    // the magnitude: -45.678 becomes 45.68 and is written "-$ 45.68".
    const bool negative = value < 0;
    // Grouping and half-up rounding on the decimal text, as the line prices are written.
    const QString digits = formatGrouped(std::fabs(value), 2);
    return (negative ? QStringLiteral("-") : QString()) + QStringLiteral("$ ") + digits;
}

// The order here is the order on screen. Sales Tax has to stay second, because relayout places the
// icon at row 1, counted from 0. The two flags that end each row are bright and taxExemptIcon.
std::vector<OrderCostRow> orderCostDetailsRows(const OrderCostDetailsInputs& in)
{
    std::vector<OrderCostRow> rows;
    rows.push_back({QStringLiteral("Material Total"), formatOrderCostDetailsAmount(in.materialTotal), true, false});
    rows.push_back({QStringLiteral("Sales Tax"),
                    taxTbd(in) ? QStringLiteral("TBD") : formatOrderCostDetailsAmount(in.salesTax), false,
                    in.showTaxExemptIcon});
    if (in.processingFees > 0)
        rows.push_back(
            {QStringLiteral("Processing Fee"), formatOrderCostDetailsAmount(in.processingFees), false, false});
    if (in.showDeposit)
        rows.push_back({QStringLiteral("Deposit"), formatOrderCostDetailsAmount(in.deposit), false, false});
    if (showRestocking(in))
        rows.push_back(
            {QStringLiteral("Restocking Fee"), formatOrderCostDetailsAmount(*in.restockingFee), false, false});
    if (in.showSubscription)
        rows.push_back({QStringLiteral("Subscription"), formatOrderCostDetailsAmount(in.subscription), false, false});
    if (in.showFreight)
        rows.push_back({QStringLiteral("Freight"), formatOrderCostDetailsAmount(in.freight), false, false});
    return rows;
}

double orderCostDetailsTotal(const OrderCostDetailsInputs& in)
{
    // An override replaces the whole sum and is returned as given, without rounding.
    if (in.totalOverride)
        return *in.totalOverride;
    // Each condition below matches one in orderCostDetailsRows. With 100 of material, 8.25 of tax
    // and a deposit of 20, the result is 128.25 while showDeposit is set and 108.25 while it is
    // not.
    double total = in.materialTotal + in.salesTax;
    if (in.processingFees > 0)
        total += in.processingFees;
    if (in.showDeposit)
        total += in.deposit;
    if (showRestocking(in))
        total += *in.restockingFee;
    if (in.showSubscription)
        total += in.subscription;
    if (in.showFreight)
        total += in.freight;
    // A sum of cent amounts, rid of the binary remainder.
    return roundHalfUp(total, 2);
}

// Tests the same conditions as the rows, so the spoken charges are the drawn ones, in the same
// order.
QString orderCostDetailsSpokenSummary(const OrderCostDetailsInputs& in)
{
    QString s = QStringLiteral("Order cost details. Material total ") + formatOrderCostDetailsAmount(in.materialTotal) +
                QStringLiteral(". Sales tax ") +
                (taxTbd(in) ? QStringLiteral("TBD") : formatOrderCostDetailsAmount(in.salesTax)) + QStringLiteral(". ");
    if (in.processingFees > 0)
        s += QStringLiteral("Processing fee ") + formatOrderCostDetailsAmount(in.processingFees) + QStringLiteral(". ");
    if (in.showDeposit)
        s += QStringLiteral("Deposit ") + formatOrderCostDetailsAmount(in.deposit) + QStringLiteral(". ");
    if (showRestocking(in))
        s += QStringLiteral("Restocking fee ") + formatOrderCostDetailsAmount(*in.restockingFee) + QStringLiteral(". ");
    if (in.showSubscription)
        s += QStringLiteral("Subscription ") + formatOrderCostDetailsAmount(in.subscription) + QStringLiteral(". ");
    if (in.showFreight)
        s += QStringLiteral("Freight ") + formatOrderCostDetailsAmount(in.freight) + QStringLiteral(". ");
    return s + in.totalLabel + QStringLiteral(" ") + formatOrderCostDetailsAmount(orderCostDetailsTotal(in)) +
           QStringLiteral(".");
}

double orderCostDetailsHeight(int rowCount)
{
    // 47 is the footer's offset of 13 plus its height of 34, as painted in paintEvent. Three rows
    // give 3 × 24 + 47 = 119.
    return rowCount * kPitch + 47;
}

OrderCostDetails::OrderCostDetails(OrderCostDetailsInputs inputs, QWidget* parent)
    : QWidget(parent), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          relayout();
      }))
{
    // The icon has to exist before setInputs, which hands it the tap action and sets its
    // visibility.
    auto* icon = new TaxExemptIcon(this);
    m_icon = icon;
    setInputs(std::move(inputs));
}

OrderCostDetails::~OrderCostDetails() = default;

void OrderCostDetails::setInputs(OrderCostDetailsInputs inputs)
{
    m_in = std::move(inputs);
    // Rebuilt before the layout calls below, since the height is computed from the number of rows.
    m_rows = orderCostDetailsRows(m_in);
    // The cast holds because m_icon is set only in the constructor, to a TaxExemptIcon. An empty
    // action is allowed; the icon tests it before calling.
    static_cast<TaxExemptIcon*>(m_icon)->onTap = m_in.onTaxExemptTap;
    m_icon->setVisible(m_in.showTaxExemptIcon);
    setAccessibleName(orderCostDetailsSpokenSummary(m_in));
    updateGeometry();
    relayout();
    update();
}

QWidget* OrderCostDetails::taxExemptIcon() const
{
    // The child widget exists either way; null here means that it is hidden.
    return m_in.showTaxExemptIcon ? m_icon : nullptr;
}

QSize OrderCostDetails::sizeHint() const
{
    return {m_scale->px(282), heightForWidth(0)};
}

int OrderCostDetails::heightForWidth(int) const
{
    // The width plays no part because rows do not wrap, which is why sizeHint can pass 0.
    return m_scale->px(orderCostDetailsHeight(static_cast<int>(m_rows.size())));
}

void OrderCostDetails::resizeEvent(QResizeEvent*)
{
    relayout();
}

void OrderCostDetails::relayout()
{
    if (!m_in.showTaxExemptIcon)
        return;
    // The icon follows the "Sales Tax" label of row 1.
    const QFont font = m_scale->font(rowTextStyle(Qt::white));
    // Measured with the font size and weight the row is painted with, so the gap of 6 units after
    // the label holds at each scale.
    const int labelWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("Sales Tax"));
    const int size = m_scale->px(22);
    // The first row starts at 10, so row 1 starts at 10 + 24 = 34 base units, the same place
    // paintEvent gives it.
    const int rowTop = m_scale->px(10 + kPitch);
    const int rowHeight = m_scale->px(kPitch);
    m_icon->setGeometry(m_scale->px(14) + labelWidth + m_scale->px(6), rowTop + (rowHeight - size) / 2, size, size);
}

void OrderCostDetails::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const int n = static_cast<int>(m_rows.size());
    const double w = width();
    const QColor bright = Qt::white;
    const QColor dim(0x9A, 0x9E, 0xA6);

    // Top panel with a gradient outline.
    const QRectF panel(0.5, 0.5, w - 1, (n * kPitch + 14) * f);
    QPainterPath panelPath;
    panelPath.addRoundedRect(panel, 8 * f, 8 * f);
    p.fillPath(panelPath, QColor(0x1B, 0x1D, 0x22));
    QLinearGradient stroke(panel.topLeft(), panel.bottomRight());
    stroke.setColorAt(0, QColor(255, 255, 255, 70));
    stroke.setColorAt(1, QColor(255, 255, 255, 12));
    // The panel rectangle is inset by 0.5, so this one-pixel pen covers whole pixels instead of
    // blurring across two.
    p.setPen(QPen(QBrush(stroke), 1));
    p.drawPath(panelPath);

    // Footer band.
    const QRectF footer(0, (n * kPitch + 13) * f, w, 34 * f);
    // Painted after the panel and starting one unit above its lower end (13 against 14), so the
    // band covers the panel's bottom edge.
    QPainterPath footerPath;
    footerPath.addRoundedRect(footer, 8 * f, 8 * f);
    p.fillPath(footerPath, QColor(0x2A, 0x2D, 0x34));

    const double inset = 14 * f;
    for (int i = 0; i < n; ++i) {
        const OrderCostRow& row = m_rows[static_cast<size_t>(i)];
        // Label and amount share one band and are aligned to opposite sides, so a very long label
        // would run into the amount.
        const QRectF band(inset, (10 + kPitch * i) * f, w - 2 * inset, kPitch * f);
        const QColor color = row.bright ? bright : dim;
        p.setFont(m_scale->font(rowTextStyle(color)));
        p.setPen(color);
        p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, row.label);
        p.drawText(band, Qt::AlignRight | Qt::AlignVCenter, row.amount);
    }
    // Centres the total in the footer: 19 - 13 leaves 6 units above, and 47 - (19 + 22) leaves 6
    // below.
    const QRectF totalBand(inset, (n * kPitch + 19) * f, w - 2 * inset, 22 * f);
    TextStyle total = rowTextStyle(bright);
    total.weight = 700;
    p.setFont(m_scale->font(total));
    p.setPen(bright);
    p.drawText(totalBand, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Total Purchase"));
    p.drawText(totalBand, Qt::AlignRight | Qt::AlignVCenter,
               formatOrderCostDetailsAmount(orderCostDetailsTotal(m_in)));
}

} // namespace ferrolyn
