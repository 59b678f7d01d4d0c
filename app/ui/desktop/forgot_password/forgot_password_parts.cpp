/*
 * Draws and lays out the custom widgets of the forgot-password card. Each one owns a ScaleBinding
 * whose callback reapplies its scaled fonts and sizes, and each constructor also does this once by
 * hand. The two buttons hold one action and run it when the left button is released inside them
 * while active; PrimaryButton keeps that state in the widget's enabled flag, LinkButton in
 * m_active. PrimaryButton and CardFrame paint their glows into cached images, which are dropped on
 * a scale change and redrawn when the size differs.
 */
#include "ui/desktop/forgot_password/forgot_password_parts.h"

#include "ui/desktop/common/auth_surface_card.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn::forgot_password_detail {

namespace {

// QLabel draws plain text with the WindowText role; starting from the widget's own palette keeps
// its other roles.
void setTextColor(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

} // namespace

TextStyle syncopateBold(double size, double letterSpacing)
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = size;
    s.weight = 700;
    s.letterSpacing = letterSpacing;
    return s;
}

// Leaves the family at the TextStyle default, unlike syncopateBold.
TextStyle interText(double size, int weight, double lineHeight, double letterSpacing)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.lineHeight = lineHeight;
    s.letterSpacing = letterSpacing;
    return s;
}

// ---- PrimaryButton ----

PrimaryButton::PrimaryButton(const QString& label, bool glowsWhileDisabled, QWidget* parent)
    : QWidget(parent), m_label(label), m_glows(glowsWhileDisabled)
{
    // Makes Qt send the hover events that event() turns into repaints; paintEvent reads
    // underMouse() for the lighter look.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(label);
    m_scale = new ScaleBinding(this, [this] {
        setFixedHeight(m_scale->px(50));
        // The radius and glow offsets depend on the factor, so the image is dropped even if the
        // rounded size stays the same.
        m_glowLayer = QImage();
        update();
    });
    setFixedHeight(m_scale->px(50));
    // Starts inactive; the owner has to enable it once its input is valid.
    setActive(false);
}

void PrimaryButton::setActive(bool active)
{
    setEnabled(active);
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize PrimaryButton::sizeHint() const
{
    return QSize(m_scale->px(480), m_scale->px(50));
}

bool PrimaryButton::event(QEvent* e)
{
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
        update();
    return QWidget::event(e);
}

// Checking the position on release lets the user cancel a press by dragging off the bar.
void PrimaryButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (isEnabled() && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_action)
        m_action();
}

void PrimaryButton::paintEvent(QPaintEvent*)
{
    const double f = m_scale->factor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    path.addRoundedRect(r, 12 * f, 12 * f);
    if (isEnabled()) {
        p.setOpacity(underMouse() ? 0.9 : 1.0);
        QPainterPath shadow;
        shadow.addRoundedRect(r.adjusted(0, -2 * f, 0, -2 * f), 12 * f, 12 * f);
        p.fillPath(shadow, QColor(0, 0, 0, 0x40));
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor::fromRgba(0xFF1C40E7));
        g.setColorAt(1, QColor::fromRgba(0xFF16B9FF));
        p.fillPath(path, g);
    } else {
        p.fillPath(path, QColor(255, 255, 255, 0x1A));
        if (m_glows) {
            // Redrawn only when the size differs, so ordinary repaints of the disabled bar reuse
            // the image.
            if (m_glowLayer.size() != size()) {
                m_glowLayer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
                m_glowLayer.fill(Qt::transparent);
                QPainter layer(&m_glowLayer);
                layer.setRenderHint(QPainter::Antialiasing);
                layer.setClipPath(path);
                // In a 480 by 50 bar at factor 1 this ellipse spans x -40 to 80 and y 25 to 85,
                // and the next one x 400 to 520 and y -30 to 30. The clip path keeps just the
                // parts inside the rounded bar.
                paintAuthGlowEllipse(layer, QRectF(r.left() - 40 * f, r.center().y(), 120 * f, 60 * f), 20 * f, 0.35);
                paintAuthGlowEllipse(layer, QRectF(r.right() - 80 * f, r.top() - 30 * f, 120 * f, 60 * f), 20 * f, 0.35);
            }
            p.drawImage(0, 0, m_glowLayer);
        }
    }
    // Undoes the hover opacity, so the label stays fully opaque.
    p.setOpacity(1);
    p.setFont(m_scale->font(syncopateBold(20)));
    p.setPen(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 0x33));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_label.toUpper());
}

// ---- LinkButton ----

LinkButton::LinkButton(const QString& label, bool dimWhileDisabled, QWidget* parent)
    : QLabel(parent), m_label(label), m_dim(dimWhileDisabled)
{
    setAccessibleName(label);
    m_scale = new ScaleBinding(this, [this] { refresh(); });
    refresh();
}

void LinkButton::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    refresh();
}

void LinkButton::setActive(bool active)
{
    m_active = active;
    refresh();
}

// Measures the full label, not the elided text on show; otherwise a link shortened once would
// never ask for its full width again.
QSize LinkButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(m_label) + 2, fm.height());
}

// A minimum width of zero lets a tight layout shrink the link, which then elides its text.
QSize LinkButton::minimumSizeHint() const
{
    return QSize(0, QFontMetrics(font()).height());
}

void LinkButton::refresh()
{
    setFont(m_scale->font(interText(14)));
    QColor c = QColor::fromRgba(0xFFBFF0B2);
    if (!m_active && m_dim)
        c.setAlpha(0x80);
    setTextColor(this, c);
    setCursor(m_active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Elides to the current width, which may still be provisional when the constructor calls this;
    // resizeEvent repeats it with the real one.
    setText(fontMetrics().elidedText(m_label, Qt::ElideRight, width()));
    updateGeometry();
}

void LinkButton::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    setText(fontMetrics().elidedText(m_label, Qt::ElideRight, width()));
}

void LinkButton::mouseReleaseEvent(QMouseEvent* e)
{
    // The widget itself stays enabled, so Qt keeps delivering clicks and m_active has to be tested
    // here.
    if (m_active && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_action)
        m_action();
}

// ---- HelpBlock ----

HelpBlock::HelpBlock(const QString& text, double lineHeight, double letterSpacing, QWidget* parent)
    : QWidget(parent), m_lineHeight(lineHeight), m_letterSpacing(letterSpacing)
{
    m_heading = new QLabel(QStringLiteral("LOGIN HELP"), this);
    m_heading->setObjectName(QStringLiteral("helpHeading"));
    m_heading->setAlignment(Qt::AlignHCenter);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setWordWrap(true);
    setTextColor(m_heading, Qt::white);
    setTextColor(m_text, Qt::white);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_heading);
    column->addWidget(m_text);
    m_scale = new ScaleBinding(this, [this] { apply(); });
    // Comes after the column is installed, because apply() casts layout() and uses it without a
    // null check.
    apply();
}

QString HelpBlock::text() const
{
    return m_text->text();
}

void HelpBlock::apply()
{
    m_heading->setFont(m_scale->font(syncopateBold(16)));
    m_text->setFont(m_scale->font(interText(14, 300, m_lineHeight, m_letterSpacing)));
    static_cast<QVBoxLayout*>(layout())->setSpacing(m_scale->px(18));
}

// ---- CardFrame ----

CardFrame::CardFrame(const QString& wordmark, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("forgotPasswordCard"));
    m_wordmark = new QLabel(wordmark, this);
    m_wordmark->setObjectName(QStringLiteral("brandWordmark"));
    m_wordmark->setAccessibleName(wordmark);
    m_wordmark->setAlignment(Qt::AlignCenter);
    m_wordmark->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColor(m_wordmark, Qt::white);
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    relayout();
}

QSize CardFrame::sizeHint() const
{
    return QSize(m_scale->px(560), m_scale->px(563));
}

void CardFrame::setStep(QWidget* step)
{
    // The call may come from a button inside the old step, so that step is deleted later from the
    // event loop and not under its own handler. Until then the new step, raised by relayout,
    // covers it. Passing the current step again would schedule it for deletion.
    if (m_step)
        m_step->deleteLater();
    m_step = step;
    if (step) {
        step->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        step->show();
    }
    relayout();
}

void CardFrame::relayout()
{
    // A real size change triggers resizeEvent, which calls relayout once more; that second pass
    // sets the same size, so the recursion ends.
    setFixedSize(m_scale->px(560), m_scale->px(563));
    m_surface = QImage();
    m_wordmark->setFont(m_scale->font(syncopateBold(28)));
    const int h = m_wordmark->sizeHint().height();
    m_wordmark->setGeometry(0, m_scale->px(80), width(), h);
    if (m_step) {
        m_step->setGeometry(rect());
        m_step->raise();
    }
    update();
}

void CardFrame::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void CardFrame::paintEvent(QPaintEvent*)
{
    const double f = m_scale->factor();
    if (m_surface.size() != size()) {
        m_surface = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_surface.fill(Qt::transparent);
        QPainter layer(&m_surface);
        layer.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 20 * f, 20 * f);
        // Clips the glow to the rounded card; the corners outside stay transparent and let the
        // page show through.
        layer.setClipPath(card);
        layer.fillPath(card, QColor::fromRgba(0xFF191A20));
        // Just above the top-left corner: only the glow reaches into the card.
        paintAuthGlowEllipse(layer, QRectF(-40 * f, -200 * f, 200 * f, 200 * f), 50 * f, 1.0);
    }
    QPainter(this).drawImage(0, 0, m_surface);
}

} // namespace ferrolyn::forgot_password_detail
