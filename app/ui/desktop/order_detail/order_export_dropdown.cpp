/*
 * Paints a panel of export options and reports the value of the one clicked. The panel stacks its
 * rows by their size hints, and each row places its own info icon behind its label. Only a
 * disabled row with a tooltip text has that icon. Hovering the icon starts a short timer, which
 * opens a bubble in an overlay and fades it in; leaving runs the same animation backward, and its
 * end removes the overlay. The panel does not close itself on a selection but leaves that to the
 * callback.
 */
#include "ui/desktop/order_detail/order_export_dropdown.h"

#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/shared/frosted_backdrop.h"
#include "ui/shared/overlay_entry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace order_export_dropdown_detail {
constexpr double kPanelWidth = 190;
constexpr double kPanelInset = 4;
constexpr double kRowGap = 4;
constexpr double kRowPadX = 10;
constexpr double kRowPadY = 6;
constexpr double kInfoSize = 24;
constexpr double kBubbleMaxWidth = 381;
constexpr double kArrowWidth = 8.52;

TextStyle exportRowStyle(double size, bool bold)
{
    return TextStyle{QStringLiteral("Inter"), size, bold ? 700 : 400, 0, 1.3, Qt::white};
}

// The tooltip's bubble: an arrow pointing left and the message box.
class ExportTooltipBubble : public QWidget {
public:
    ExportTooltipBubble(const QString& message, QWidget* parent)
        : QWidget(parent), m_message(message), m_scale(new ScaleBinding(this, [this] { update(); }))
    {
        // The bubble slightly overlaps the icon. If it took the mouse, the icon would get a leave
        // event and start hiding it again.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacity(double o)
    {
        m_opacity = o;
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font12());
        // The 24 is the padding of 12 on both sides, so text wraps at 381 - 24 = 357 units. The
        // height of 10000 merely leaves room for any number of lines.
        const double maxText = m_scale->pxF(kBubbleMaxWidth - 24);
        const QRectF r = fm.boundingRect(QRectF(0, 0, maxText, 10000), Qt::TextWordWrap, m_message);
        // At scale 1 a text of 100 by 16 gives 100 + 24 + 8.52, rounded up to 133, by 16 + 12 =
        // 28.
        return QSize(int(std::ceil(r.width() + m_scale->pxF(24 + kArrowWidth))),
                     int(std::ceil(std::max(r.height() + m_scale->pxF(12), m_scale->pxF(12)))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_opacity);
        const double aw = m_scale->pxF(kArrowWidth);
        const double ah = m_scale->pxF(12);
        QPainterPath arrow;
        arrow.moveTo(0, height() / 2.0);
        arrow.lineTo(aw, height() / 2.0 - ah / 2);
        arrow.lineTo(aw, height() / 2.0 + ah / 2);
        arrow.closeSubpath();
        p.fillPath(arrow, QColor(255, 255, 255, 179));
        // The box begins where the arrow ends, so the two translucent fills do not overlap and
        // show a brighter patch.
        const QRectF box(aw, 0, width() - aw, height());
        QPainterPath path;
        path.addRoundedRect(box, m_scale->pxF(6), m_scale->pxF(6));
        p.fillPath(path, QColor(255, 255, 255, 179));
        p.setPen(Qt::black);
        p.setFont(font12());
        p.drawText(box.adjusted(m_scale->pxF(12), m_scale->pxF(6), -m_scale->pxF(12), -m_scale->pxF(6)),
                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_message);
    }

private:
    QFont font12() const { return m_scale->font(TextStyle{QStringLiteral("Inter"), 12, 400, 0, 1.4, Qt::black}); }
    QString m_message;
    // Starts invisible; the tooltip's animation raises it.
    double m_opacity = 0;
    ScaleBinding* m_scale;
};

} // namespace order_export_dropdown_detail

namespace oed = order_export_dropdown_detail;

OrderExportInfoTooltip::OrderExportInfoTooltip(const QString& message, const QColor& color, QWidget* parent)
    : QWidget(parent), m_message(message), m_color(color), m_scale(new ScaleBinding(this, [this] { updateGeometry(); }))
{
    setObjectName(QStringLiteral("order-export-option-info-icon"));
    setAttribute(Qt::WA_Hover);
    m_showTimer.setSingleShot(true);
    // The delay keeps the bubble from popping up when the pointer merely crosses the icon.
    m_showTimer.setInterval(100);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        // The icon may have been hidden while the timer was running.
        if (isVisible())
            showBubble();
    });
    m_anim.setDuration(200);
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Kept here as well as in the bubble, because it gives the position for the next start of
        // the animation.
        m_fade = v.toDouble();
        if (m_overlay)
            static_cast<oed::ExportTooltipBubble*>(m_overlay->content())->setOpacity(m_fade);
    });
    connect(&m_anim, &QVariantAnimation::finished, this, [this] {
        // The signal also comes at the end of the fade-in, when the bubble must stay. Only a
        // finished fade-out removes it.
        if (m_anim.direction() == QAbstractAnimation::Backward && m_fade <= 0)
            discardOverlayEntry(m_overlay);
    });
}

OrderExportInfoTooltip::~OrderExportInfoTooltip() = default;

bool OrderExportInfoTooltip::bubbleShown() const
{
    // Stays true during the fade-out, since the overlay lives until the animation ends.
    return bool(m_overlay);
}

QSize OrderExportInfoTooltip::sizeHint() const
{
    return QSize(m_scale->px(oed::kInfoSize), m_scale->px(oed::kInfoSize));
}

void OrderExportInfoTooltip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    const QRectF box((width() - s) / 2 + s * 0.12, (height() - s) / 2 + s * 0.12, s * 0.76, s * 0.76);
    QPen pen(m_color, std::max(1.0, s / 14));
    p.setPen(pen);
    p.drawEllipse(box);
    const QPointF c = box.center();
    p.drawLine(QPointF(c.x(), c.y() - s * 0.02), QPointF(c.x(), c.y() + s * 0.2));
    p.setBrush(m_color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(c.x(), c.y() - s * 0.16), s * 0.045, s * 0.045);
}

void OrderExportInfoTooltip::enterEvent(QEnterEvent*)
{
    m_showTimer.stop();
    m_showTimer.start();
}

void OrderExportInfoTooltip::leaveEvent(QEvent*)
{
    // Stopping the timer cancels a bubble that has not opened yet, and then there is nothing to
    // fade.
    m_showTimer.stop();
    if (!m_overlay)
        return;
    m_anim.setDirection(QAbstractAnimation::Backward);
    // A running fade simply turns round where it is: left after 80 of its 200 ms, the bubble fades
    // from 0.4 back to 0 in another 80 ms. Only an animation at rest has to be started.
    if (m_anim.state() != QAbstractAnimation::Running) {
        m_anim.setCurrentTime(int(m_fade * m_anim.duration()));
        m_anim.start();
    }
}

void OrderExportInfoTooltip::showBubble()
{
    // A bubble still fading out is used again, so coming back to the icon quickly does not create
    // a second one.
    if (!m_overlay) {
        auto* bubble = new oed::ExportTooltipBubble(m_message, nullptr);
        UiScale::setScaleSource(bubble, this);
        m_overlay = std::make_unique<OverlayEntry>(this, bubble, OverlayEntryOptions{false, {}, true});
        connect(m_overlay.get(), &OverlayEntry::anchorMoved, this, [this] { placeBubble(); });
    }
    placeBubble();
    m_overlay->content()->show();
    m_anim.setDirection(QAbstractAnimation::Forward);
    if (m_anim.state() != QAbstractAnimation::Running) {
        m_anim.setCurrentTime(int(m_fade * m_anim.duration()));
        m_anim.start();
    }
}

void OrderExportInfoTooltip::placeBubble()
{
    if (!m_overlay)
        return;
    const QRect a = m_overlay->anchorRect();
    QWidget* bubble = m_overlay->content();
    const QSize s = bubble->sizeHint();
    // Moves the bubble 8.52 - 7 = 1.52 units to the left, so the arrow's tip reaches over the
    // icon's edge.
    const double shift = m_scale->pxF(oed::kArrowWidth - 7);
    // QRect::right() is the last pixel inside, hence the + 1. At scale 1 an icon at 100 with a
    // width of 24 gives 123 + 1 - 1.52, cut to 122.
    m_overlay->setContentGeometry(QRect(int(a.right() + 1 - shift), a.center().y() - s.height() / 2, s.width(), s.height()));
}

OrderExportOption::OrderExportOption(OrderMenuOption option, double fontSize,
                                     std::function<void(const QVariant&)> onSelect, QWidget* parent)
    : QWidget(parent), m_option(std::move(option)), m_fontSize(fontSize), m_onSelect(std::move(onSelect)),
      m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    setAttribute(Qt::WA_Hover);
    setCursor(m_option.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(m_option.label);
    if (!m_option.enabled && !m_option.tooltip.isEmpty()) {
        setAccessibleDescription(m_option.tooltip);
        // The colour is taken once. That is enough, because the icon exists only on disabled rows
        // and their colour does not depend on hovering.
        m_info = new OrderExportInfoTooltip(m_option.tooltip, textColor(), this);
    }
}

QColor OrderExportOption::textColor() const
{
    if (!m_option.enabled)
        return QColor(255, 255, 255, 77);
    if (m_hovered)
        return QColor(0xFF191A20);
    return QColor(255, 255, 255, 179);
}

QSize OrderExportOption::sizeHint() const
{
    const QFontMetricsF fm(m_scale->font(oed::exportRowStyle(m_fontSize, false)));
    double h = fm.height();
    // An icon can make the row taller: at scale 1 a text line of 17 gives 17 + 12 = 29, with the
    // icon 24 + 12 = 36.
    if (m_info)
        h = std::max(h, m_scale->pxF(oed::kInfoSize));
    return QSize(m_scale->px(oed::kPanelWidth - 2 * oed::kPanelInset), int(std::ceil(h + 2 * m_scale->pxF(oed::kRowPadY))));
}

void OrderExportOption::resizeEvent(QResizeEvent*)
{
    if (!m_info)
        return;
    const QFontMetricsF fm(m_scale->font(oed::exportRowStyle(m_fontSize, false)));
    const int s = m_scale->px(oed::kInfoSize);
    // Puts the icon 4 units behind the label: at scale 1 a label 80 wide gives 10 + 80 + 4 = 94.
    const double x = m_scale->pxF(oed::kRowPadX) + fm.horizontalAdvance(m_option.label) + m_scale->pxF(4);
    m_info->setGeometry(int(x), (height() - s) / 2, s, s);
}

void OrderExportOption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered && m_option.enabled) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_scale->pxF(6), m_scale->pxF(6));
        p.fillPath(path, QColor(255, 255, 255, 102));
    }
    // Sizes are measured in the regular weight. The bold hover text cannot run into an icon, since
    // only enabled rows turn bold and only disabled ones have icons.
    p.setFont(m_scale->font(oed::exportRowStyle(m_fontSize, m_hovered && m_option.enabled)));
    p.setPen(textColor());
    p.drawText(QRectF(rect()).adjusted(m_scale->pxF(oed::kRowPadX), 0, -m_scale->pxF(oed::kRowPadX), 0),
               Qt::AlignLeft | Qt::AlignVCenter, m_option.label);
}

void OrderExportOption::enterEvent(QEnterEvent*)
{
    // A disabled row never counts as hovered, so it keeps its faint colour and gets no highlight.
    if (!m_option.enabled)
        return;
    m_hovered = true;
    update();
}

void OrderExportOption::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void OrderExportOption::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_option.enabled || !rect().contains(event->position().toPoint()))
        return;
    auto select = m_onSelect; // selecting closes the menu, which deletes this row
    // Copied for the same reason: select takes a reference, which must not point into a deleted
    // row.
    const QVariant value = m_option.value;
    if (select)
        select(value);
}

OrderExportDropdown::OrderExportDropdown(std::vector<OrderMenuOption> options, double fontSize,
                                         std::function<void(const QVariant&)> onSelected, QWidget* parent)
    : QWidget(parent), m_scale(new ScaleBinding(this, [this] { relayout(); }))
{
    // The options are the panel's own copy and can be moved from, but each row needs its own copy
    // of the callback.
    for (auto& o : options)
        m_rows << new OrderExportOption(std::move(o), fontSize, onSelected, this);
    // The width is not final yet; resizeEvent lays the rows out again when it is.
    relayout();
}

OrderExportOption* OrderExportDropdown::rowLabelled(const QString& label) const
{
    // With equal labels the first row wins; an unknown label gives null.
    for (OrderExportOption* r : m_rows)
        if (r->option().label == label)
            return r;
    return nullptr;
}

void OrderExportDropdown::setBackdrop(const QImage& backdrop)
{
    m_backdrop = backdrop;
    update();
}

QSize OrderExportDropdown::sizeHint() const
{
    // Must add up as relayout does. At scale 1 rows of 29 and 36 need 8 + 29 + 4 + 36 = 77, and a
    // panel without rows 8.
    double h = 2 * m_scale->pxF(oed::kPanelInset);
    for (int i = 0; i < m_rows.size(); ++i)
        h += m_rows[i]->sizeHint().height() + (i > 0 ? m_scale->pxF(oed::kRowGap) : 0);
    return QSize(m_scale->px(oed::kPanelWidth), int(std::ceil(h)));
}

void OrderExportDropdown::resizeEvent(QResizeEvent*)
{
    relayout();
}

void OrderExportDropdown::relayout()
{
    const double inset = m_scale->pxF(oed::kPanelInset);
    double y = inset;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i > 0)
            y += m_scale->pxF(oed::kRowGap);
        const int h = m_rows[i]->sizeHint().height();
        // y keeps its fraction and is rounded only for placing, so rounding errors do not add up
        // down the list. At scale 1 a first row of 29 starts at 4 and the next at 4 + 29 + 4 = 37.
        m_rows[i]->setGeometry(int(inset), int(std::round(y)), int(width() - 2 * inset), h);
        y += h;
    }
    // The row heights may have changed with the scale, so a surrounding layout has to ask for the
    // size again.
    updateGeometry();
}

void OrderExportDropdown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_scale->pxF(8), m_scale->pxF(8));
    // Keeps the backdrop image inside the rounded corners; the tint then goes over it, or stands
    // alone while there is no image.
    p.setClipPath(path);
    if (!m_backdrop.isNull())
        p.drawImage(QRectF(rect()), m_backdrop);
    p.fillPath(path, QColor::fromRgba(0xB371737F));
}

} // namespace ferrolyn
