/*
 * Paints the small admin parts and sizes them from their text. The pill and the row button measure
 * with the same TextStyle they paint with, and their ScaleBinding callback asks for a new layout
 * and a repaint when the scale changes. The dashed frame uses fixed sizes instead:
 * adminDashSegments divides the outline's length, and paintEvent draws the pieces.
 */
#include "ui/desktop/admin/frame/admin_display.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/responsive/ui_scale.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_display_detail {

TextStyle pillStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = 600;
    return s;
}

TextStyle rowButtonStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    return s;
}

} // namespace admin_display_detail

using namespace admin_display_detail;

AdminStatusPill::AdminStatusPill(QString label, QColor color, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_color(std::move(color))
{
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The 22 added here against the 20 that shownText takes off leaves 2 px spare, so the label isn't
// cut at its natural width. At scale 1 a 60 px label asks for 82 and has 62 to use; squeezed to 50
// it has 30 and gets an ellipsis.
QSize AdminStatusPill::sizeHint() const
{
    const QFontMetrics fm(m_scale->font(pillStyle()));
    return {fm.horizontalAdvance(m_label) + m_scale->px(22), m_scale->px(24)};
}

QString AdminStatusPill::shownText() const
{
    const QFontMetrics fm(m_scale->font(pillStyle()));
    return fm.elidedText(m_label, Qt::ElideRight, width() - m_scale->px(20));
}

void AdminStatusPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlpha(36);
    p.setBrush(fill);
    p.setPen(QPen(m_color, 1));
    // The half-pixel inset puts the 1 px outline on pixel centres; on the edge itself,
    // antialiasing would blur it and the widget would clip half of it.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(m_scale->font(pillStyle()));
    p.setPen(m_color);
    p.drawText(rect().adjusted(m_scale->px(10), 0, -m_scale->px(10), 0), Qt::AlignCenter, shownText());
}

AdminPageTitle::AdminPageTitle(const QString& title, QWidget* parent) : QLabel(title.toUpper(), parent)
{
    setObjectName(QStringLiteral("adminPageTitle"));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Serves later scale changes. The lines after it apply the same settings for the first
    // display, so the two copies have to change together.
    m_scale = new ScaleBinding(this, [this] {
        TextStyle s;
        s.family = QStringLiteral("Syncopate");
        s.pixelSize = 22;
        s.weight = 700;
        setFont(m_scale->font(s));
        setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textPrimary.name()));
    });
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = 22;
    s.weight = 700;
    setFont(m_scale->font(s));
    setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textPrimary.name()));
}

AdminRowActionButton::AdminRowActionButton(QString label, std::function<void()> onTap, QString tooltip, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("adminRowAction"));
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!tooltip.isEmpty())
        setToolTip(tooltip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
}

QSize AdminRowActionButton::sizeHint() const
{
    const QFontMetrics fm(m_scale->font(rowButtonStyle()));
    return {fm.horizontalAdvance(m_label) + m_scale->px(20), m_scale->px(28)};
}

void AdminRowActionButton::paintEvent(QPaintEvent*)
{
    const AppTokens& t = AppTokens::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 1));
    p.setBrush(t.inputFill);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, m_scale->pxF(6), m_scale->pxF(6));
    p.setFont(m_scale->font(rowButtonStyle()));
    p.setPen(m_onTap ? t.textPrimary : t.textMuted);
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

// Acts on release, and only inside the button. Qt keeps sending the mouse to the widget where the
// press began, so dragging off before letting go cancels the tap.
void AdminRowActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

// A null button still leaves a slot of full width, which keeps rows with and without an action
// aligned.
AdminRowActionSlot::AdminRowActionSlot(double width, AdminRowActionButton* button, QWidget* parent)
    : QWidget(parent), m_width(width)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (button)
        layout->addWidget(button, 0, Qt::AlignCenter);
    m_scale = new ScaleBinding(this, [this] { setFixedWidth(m_scale->px(m_width)); });
    setFixedWidth(m_scale->px(m_width));
}

// The saving flag is read once and picks only the label. Save is enabled whenever onSave holds a
// function, so a caller that wants it blocked during a save passes an empty one.
ConfigTableActions::ConfigTableActions(std::function<void()> onAddRow, std::function<void()> onSave, bool saving,
                                       QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_add = new AdminRowActionButton(QStringLiteral("+ Add row"), std::move(onAddRow), QString(), this);
    m_save = new AdminDialogButton(saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"), true,
                                   std::move(onSave), this);
    row->addWidget(m_add);
    row->addWidget(m_save);
    row->addStretch(1);
}

// Dashes of 5 with gaps of 4. A length of 20 gives [0, 5], [9, 14] and [18, 20], the last one cut
// short; 18 gives just the first two, and zero gives none.
std::vector<std::pair<double, double>> adminDashSegments(double length)
{
    std::vector<std::pair<double, double>> out;
    for (double d = 0; d < length; d += 9)
        out.emplace_back(d, std::min(d + 5, length));
    return out;
}

DottedBorderBox::DottedBorderBox(QColor color, QWidget* child, QWidget* parent) : QWidget(parent), m_color(std::move(color))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void DottedBorderBox::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void DottedBorderBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const double length = outline.length();
    p.setPen(QPen(m_color, 1));
    for (const auto& [from, to] : adminDashSegments(length)) {
        QPainterPath dash;
        // Four chords per dash, 1.25 px each for a full one, follow the rounded corners where a
        // single line would cut across. The cap at 1.0 absorbs rounding, as pointAtPercent accepts
        // only 0 to 1. An outline of zero length yields no dashes, so the divisions by length
        // aren't reached.
        const int steps = 4;
        dash.moveTo(outline.pointAtPercent(from / length));
        for (int s = 1; s <= steps; ++s)
            dash.lineTo(outline.pointAtPercent(std::min(1.0, (from + (to - from) * s / steps) / length)));
        p.drawPath(dash);
    }
}

} // namespace ferrolyn
