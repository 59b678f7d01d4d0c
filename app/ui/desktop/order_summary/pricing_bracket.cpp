/*
 * Turns an order's weight, value and weight brackets into a gauge of rising bars with numbered
 * badges, and warns when the order is below the minimum. pricingBracketViewFor computes everything
 * shown as a plain view value, and paintEvent draws from that value alone. Inputs, animation
 * ticks, client changes and the loaded checkout configuration all pass through recompute(), which
 * repaints only when the view differs. The view is built from the animated weight m_shown, not
 * directly from the target weight.
 */
#include "ui/desktop/order_summary/pricing_bracket.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/theme/app_theme.h"
#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/state/checkout_config_state.h"
#include "ui/responsive/ui_scale.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace pricing_bracket_detail {

// Tied to kBars: twelve bars of ten segments make 120, and paintEvent counts on ten per bar.
constexpr int kSegments = 120;
constexpr int kBars = 12;

// The lowest lower bound among the brackets, in whatever order they come. No brackets, or a lowest
// bound of zero or less, gives 500, so there is always a positive minimum.
double minimumWeightOf(const std::vector<WeightBracket>& brackets)
{
    if (brackets.empty())
        return 500;
    double low = brackets.front().lowValueLbs;
    for (const WeightBracket& b : brackets)
        low = std::min(low, b.lowValueLbs);
    return low <= 0 ? 500 : low;
}

QColor rampAt(double t)
{
    static const QColor stops[] = {QColor(0xE5, 0x3B, 0x3B), QColor(0xF2, 0x8C, 0x28), QColor(0xF5, 0xD2, 0x2E),
                                   QColor(0xA6, 0xD8, 0x3A), QColor(0x3C, 0xC8, 0x6A)};
    const double x = std::clamp(t, 0.0, 1.0) * 4;
    // Five stops make four spans. At t = 0.5, x is 2 and the third stop comes out pure; at t = 1,
    // x is 4, and the cap at 3 keeps i + 1 on the last stop instead of past the array.
    const int i = std::min(3, static_cast<int>(x));
    return lerpColor(stops[i], stops[i + 1], x - i);
}

TextStyle figureStyle(bool bold)
{
    TextStyle s;
    s.pixelSize = 28;
    s.weight = bold ? 700 : 400;
    return s;
}

} // namespace pricing_bracket_detail

using namespace pricing_bracket_detail;

QString formatPricingBracketLbs(qint64 value)
{
    // The sign is taken off before grouping, otherwise -123 would become "-,123". For 1234567
    // commas go in at 4 and then at 1, giving 1,234,567.
    QString digits = QString::number(value < 0 ? -value : value);
    for (auto i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

// Fills the gauge afresh within each bracket. With a first bracket of 500 to 1699 a step is 1200 /
// 120 = 10 lb, so 500 lb fills 1 segment, 1100 lb fills 61 and 1699 lb all 120.
int segmentsFilledFor(qint64 weight, const std::vector<WeightBracket>& brackets)
{
    if (brackets.empty())
        return 0;
    const double w = static_cast<double>(weight);
    for (std::size_t b = 0; b < brackets.size(); ++b) {
        const WeightBracket& br = brackets[b];
        // Both bounds are inclusive and the first matching bracket wins; a bracket without an
        // upper bound matches everything from its lower bound up.
        if (!(br.lowValueLbs <= w && (!br.highValueLbs || w <= *br.highValueLbs)))
            continue;
        // An open-ended bracket is measured as if it ended at twice its lower bound.
        const double high = br.highValueLbs.value_or(br.lowValueLbs * 2);
        const double step = (high - br.lowValueLbs + 1) / kSegments;
        // A bracket whose upper bound lies too far below its lower one gives no positive step, and
        // dividing by it would be meaningless.
        if (!(step > 0))
            return 0;
        const double n = static_cast<double>(b) * kSegments + std::ceil((w - br.lowValueLbs + 1) / step);
        if (n <= 0)
            return 0;
        // A remainder of 0 means the last segment of the bracket was reached, so it stands for a
        // full gauge, not an empty one.
        const int r = static_cast<int>(std::fmod(n, kSegments));
        return r == 0 ? kSegments : r;
    }
    // A weight that no bracket covers shows an empty gauge below the first bracket and a full one
    // otherwise.
    return w < brackets.front().lowValueLbs ? 0 : kSegments;
}

// The two cases meet at 59 + 17 = 76: short figures keep the label in a fixed place, wider ones
// push it along, so a width of 80 gives 97.
double minOrderLeftFor(double figureWidth)
{
    return figureWidth <= 59 ? 76 : figureWidth + 17;
}

PricingBracketView pricingBracketViewFor(qint64 w, double orderValue, const std::vector<WeightBracket>& brackets,
                                         const PricingBracketConfig& config)
{
    PricingBracketView v;
    v.weight = w;
    const double minWeight = minimumWeightOf(brackets);
    const double minValue = config.minimumOrderValue.value_or(1000);
    // Both the client and the unit must match; otherwise the minimum is judged by weight.
    v.dollarMode = config.clientId == QStringLiteral("duvanel") && config.orderUnit == QStringLiteral("dollar");
    // An order exactly at the minimum is not below it.
    v.belowMinimum = v.dollarMode ? orderValue < minValue : static_cast<double>(w) < minWeight;
    v.activeBracket = activeGearFor(w, brackets);
    // Without brackets six unlit places are still drawn, which also keeps paintEvent from dividing
    // by zero.
    v.badgeCount = brackets.empty() ? 6 : static_cast<int>(brackets.size());
    v.segments = segmentsFilledFor(w, brackets);
    const qint64 minValueRounded = std::llround(minValue);
    const qint64 minWeightRounded = std::llround(minWeight);
    if (v.belowMinimum) {
        v.minimumLabel = v.dollarMode
                             ? QStringLiteral("$") + formatPricingBracketLbs(minValueRounded) +
                                   QStringLiteral(" MIN\nORDER")
                             : formatPricingBracketLbs(minWeightRounded) + QStringLiteral(" LB MIN\nORDER");
    }
    // The minimum takes precedence: an order below it is announced as having no bracket even if
    // activeBracket is set.
    QString bracket;
    if (v.belowMinimum)
        bracket = v.dollarMode ? QStringLiteral("none — below $%1 minimum order").arg(minValueRounded)
                               : QStringLiteral("none — below %1 lb minimum").arg(minWeightRounded);
    else if (v.activeBracket)
        bracket = QString::number(*v.activeBracket) + QStringLiteral(" of 6");
    else
        bracket = QStringLiteral("none");
    v.accessibleLabel = QStringLiteral("Order size ") + formatPricingBracketLbs(w) +
                        QStringLiteral(" pounds, pricing bracket ") + bracket;
    return v;
}

PricingBracket::PricingBracket(ProviderContainer& container, PricingBracketInputs inputs, QWidget* parent)
    : QWidget(parent), m_container(&container), m_in(std::move(inputs)), m_shown(static_cast<double>(m_in.weightLbs)),
      m_anim(new QVariantAnimation(this)), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    m_anim->setEasingCurve(QEasingCurve::Linear);
    // Each tick rebuilds the whole view, so the figure, bars and badge move together through the
    // weights in between.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toDouble();
        recompute();
    });
    if (auto* clientConfig = &container.read(clientConfigProvider)) {
        m_watched.append(clientConfig);
        connect(clientConfig, &NotifierBase::changed, this, [this] { recompute(); });
    }
    // The checkout configuration arrives once; until then the weight rule holds.
    QPointer<PricingBracket> self(this);
    // The lambda captures nothing and takes its pointers as parameters, because a coroutine copies
    // parameters into its own frame, while captures would vanish with the temporary lambda at the
    // first suspension.
    launchDetached(QStringLiteral("pricingBracket.config"),
                   [](QPointer<PricingBracket> self, QPointer<ProviderContainer> c) -> QCoro::Task<void> {
                       if (!c)
                           co_return;
                       try {
                           const AdminCheckoutConfig config = co_await c->read(adminCheckoutConfigProvider).value();
                           // The widget may have been destroyed while the load was awaited; the
                           // QPointer is then null.
                           if (!self)
                               co_return;
                           self->m_checkout = config;
                           self->recompute();
                       } catch (const std::exception&) {
                           // A failed load leaves the defaults.
                       }
                   }(self, m_container));
    setAccessibleDescription(QString());
    // Gives a complete view with default settings at once, before the configuration has arrived.
    recompute();
}

PricingBracket::~PricingBracket() = default;

// An unchanged weight leaves a running animation alone and only recomputes for the other inputs.
void PricingBracket::setInputs(PricingBracketInputs inputs)
{
    const qint64 previous = m_in.weightLbs;
    m_in = std::move(inputs);
    if (m_in.weightLbs != previous) {
        // Continue from the figure shown now to the new weight.
        m_anim->stop();
        m_anim->setDuration(m_in.durationMs);
        // If a change from 1000 to 2000 has reached 1400 when 3000 arrives, the figure runs on
        // from 1400 rather than jumping.
        m_anim->setStartValue(m_shown);
        m_anim->setEndValue(static_cast<double>(m_in.weightLbs));
        if (m_in.durationMs <= 0) {
            m_shown = static_cast<double>(m_in.weightLbs);
        } else {
            m_anim->start();
            // No recompute is needed here, as the ticks do it and read the new order value and
            // brackets too.
            return;
        }
    }
    recompute();
}

PricingBracketConfig PricingBracket::config() const
{
    PricingBracketConfig c;
    if (m_checkout) {
        c.minimumOrderValue = m_checkout->minimumOrderValueCheckout;
        c.orderUnit = m_checkout->pricingBracketOrderUnit;
    }
    if (m_container)
        c.clientId = m_container->read(clientConfigProvider).state().id;
    return c;
}

void PricingBracket::recompute()
{
    const PricingBracketView next =
        pricingBracketViewFor(std::llround(m_shown), m_in.orderValue, m_in.brackets, config());
    // Ticks that round to the same pound, such as 1200.2 and 1200.4, usually end here without a
    // repaint. The test for an empty label lets the first run through even if its view equals the
    // default one.
    if (next == m_view && !m_view.accessibleLabel.isEmpty())
        return;
    m_view = next;
    setAccessibleName(m_view.accessibleLabel);
    update();
}

QSize PricingBracket::sizeHint() const
{
    return {m_scale->px(282), m_scale->px(147)};
}

void PricingBracket::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const double width = this->width() > 0 ? this->width() / f : 282;
    const double W = width - 20;
    // Everything below is in design units. Fonts are therefore requested at factor 1, since the
    // painter already enlarges them and a scaled font would grow twice.
    p.scale(f, f);

    // Drawn first so that the bars and the figure lie on top of the red wedge.
    if (m_view.belowMinimum) {
        QPainterPath wedge;
        wedge.moveTo(10, 10);
        wedge.lineTo(10 + W, 10 + 56 * 0.55);
        wedge.lineTo(10 + W, 66);
        wedge.lineTo(10, 66);
        wedge.closeSubpath();
        p.fillPath(wedge, QColor(0xC8, 0x2A, 0x2A, 200));
    }

    // Twelve bars rising to the right, each ten segments wide.
    const double graphTop = 19, graphHeight = 58;
    const double barGap = 3;
    const double barWidth = (W - barGap * (kBars - 1)) / kBars;
    for (int i = 0; i < kBars; ++i) {
        const double x = 10 + i * (barWidth + barGap);
        // Heights rise evenly from about 18 units for the first bar to the full 58 for the last.
        const double h = graphHeight * (0.25 + 0.75 * (i + 1) / kBars);
        const double top = graphTop + graphHeight - h;
        const double slant = std::min(6.0, h * 0.2);
        QPainterPath bar;
        bar.moveTo(x, top + slant);
        bar.lineTo(x + barWidth, top);
        bar.lineTo(x + barWidth, graphTop + graphHeight);
        bar.lineTo(x, graphTop + graphHeight);
        bar.closeSubpath();
        p.fillPath(bar, QColor(0x2B, 0x2E, 0x35));
        // Each bar takes its share of ten: 61 segments fill bars 0 to 5, a tenth of bar 6 and
        // nothing after that.
        const int filled = std::clamp(m_view.segments - 10 * i, 0, 10);
        if (filled > 0) {
            p.save();
            // The fill is a plain rectangle; the clip cuts it to the bar's slanted top.
            p.setClipPath(bar);
            p.fillRect(QRectF(x, top, barWidth * filled / 10.0, h), rampAt(i / 11.0));
            p.restore();
        }
    }

    // Weight figure, unit and the minimum label.
    const QFont figureFont = scaledFont(figureStyle(m_view.belowMinimum), 1);
    p.setFont(figureFont);
    p.setPen(Qt::white);
    const QString figure = formatPricingBracketLbs(m_view.weight);
    p.drawText(QRectF(14, 14, W, 28), Qt::AlignLeft | Qt::AlignVCenter, figure);
    TextStyle unit;
    unit.pixelSize = 10;
    unit.weight = 600;
    p.setFont(scaledFont(unit, 1));
    p.drawText(QRectF(14, 48, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LBS"));
    if (m_view.belowMinimum) {
        // The width is measured with the unscaled font, which matches the painter's design units.
        const double left = minOrderLeftFor(QFontMetricsF(figureFont).horizontalAdvance(figure));
        TextStyle min;
        min.pixelSize = 10;
        min.weight = 700;
        p.setFont(scaledFont(min, 1));
        p.drawText(QRectF(left, 16, std::max(0.0, width - left), 28), Qt::AlignLeft | Qt::AlignTop,
                   m_view.minimumLabel);
    }

    TextStyle caption;
    caption.pixelSize = 10;
    caption.weight = 600;
    caption.letterSpacing = 1;
    p.setFont(scaledFont(caption, 1));
    p.setPen(QColor(0x9A, 0x9E, 0xA6));
    p.drawText(QRectF(10, 81, W, 14), Qt::AlignCenter, QStringLiteral("PRICING BRACKET"));

    // Numbered badges; the active one lit.
    const int n = m_view.badgeCount;
    const double badgeWidth = W / n;
    TextStyle badgeText;
    badgeText.pixelSize = 13;
    badgeText.weight = 700;
    p.setFont(scaledFont(badgeText, 1));
    for (int k = 1; k <= n; ++k) {
        const QRectF cell(10 + (k - 1) * badgeWidth + 2, 99, badgeWidth - 4, 38);
        // Badges count from one, like activeBracket; an empty activeBracket equals no number, so
        // none is lit.
        const bool lit = m_view.activeBracket == k;
        QPainterPath path;
        path.addRoundedRect(cell, 6, 6);
        p.fillPath(path, lit ? QColor(0x3C, 0xC8, 0x6A) : QColor(255, 255, 255, 18));
        p.setPen(lit ? QColor(0x10, 0x12, 0x16) : QColor(255, 255, 255, 90));
        p.drawText(cell, Qt::AlignCenter, QString::number(k));
    }
}

} // namespace ferrolyn
