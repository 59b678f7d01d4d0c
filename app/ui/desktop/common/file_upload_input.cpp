/*
 * Two clickable widgets and some small painters, all drawn by hand. Both widgets keep their inputs
 * in m_in and a ScaleBinding whose callback is relayout, which refreshes size and accessible texts
 * and asks for a repaint. Painting and hit testing in the upload field share isFilled and
 * replaceButtonRect, so what is drawn and what reacts stay in step. The copy button adds a timed
 * state: a successful copy shows a check mark until a scheduled reset.
 */
#include "ui/desktop/common/file_upload_input.h"

#include "core/logging/logging.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

TextStyle fileUploadInputEmptyLabelStyle()
{
    TextStyle s;
    s.family = QStringLiteral("SyncopateRegular");
    s.pixelSize = 14;
    s.weight = 400;
    s.lineHeight = 1.0;
    s.color = QColor::fromRgba(0xFF9B9EAC);
    return s;
}

TextStyle fileUploadInputFilledLabelStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = 400;
    s.letterSpacing = 0.56;
    s.lineHeight = 1.0;
    return s;
}

namespace {
// The upload glyph: an arrow up out of a tray.
void paintUploadIcon(QPainter& p, const QRectF& box, const QColor& color)
{
    // The glyph is laid out on a 24-unit grid, with u as one unit. In a box 48 wide u is 2, so the
    // arrow's shaft runs from y 30 up to y 10.
    const double u = box.width() / 24;
    QPen pen(color, 1.6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF o = box.topLeft();
    p.drawLine(o + QPointF(12 * u, 15 * u), o + QPointF(12 * u, 5 * u));
    p.drawPolyline(QPolygonF{o + QPointF(8 * u, 9 * u), o + QPointF(12 * u, 5 * u), o + QPointF(16 * u, 9 * u)});
    p.drawPolyline(QPolygonF{o + QPointF(5 * u, 15 * u), o + QPointF(5 * u, 19 * u), o + QPointF(19 * u, 19 * u),
                             o + QPointF(19 * u, 15 * u)});
}
} // namespace

FileUploadInput::FileUploadInput(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setMouseTracking(true);
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    // relayout reads m_scale, so this call has to come after the binding is created.
    relayout();
}

void FileUploadInput::setInputs(Inputs inputs)
{
    m_in = std::move(inputs);
    relayout();
}

bool FileUploadInput::isFilled() const
{
    // A name of blanks alone counts as empty. relayout and paintEvent dereference fileName only
    // after this test has passed.
    return m_in.fileName && !m_in.fileName->trimmed().isEmpty();
}

void FileUploadInput::relayout()
{
    setFixedSize(m_scale->px(m_in.width), m_scale->px(40));
    setCursor(m_in.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (isFilled())
        setAccessibleName(m_in.semanticLabel + QStringLiteral(", ") + *m_in.fileName + QStringLiteral(" selected"));
    else
        setAccessibleName(m_in.semanticLabel);
    setAccessibleDescription(isFilled() ? QString() : QStringLiteral("Opens a file picker"));
    // A disabled widget gets no mouse presses, so onReplace has no effect unless onTap is set too.
    setEnabled(bool(m_in.onTap));
    update();
}

QRect FileUploadInput::replaceButtonRect() const
{
    // The empty rectangle contains no point, so an unfilled field has no replace area. When
    // filled, it is the right-hand 44 units: x from 256 for a width of 300 at scale 1.
    if (!isFilled())
        return {};
    return {width() - m_scale->px(44), 0, m_scale->px(44), m_scale->px(40)};
}

void FileUploadInput::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    if (!isFilled()) {
        const TextStyle st = fileUploadInputEmptyLabelStyle();
        p.setFont(m_scale->font(st));
        const QFontMetrics fm = p.fontMetrics();
        const double x = 8 * f;
        // The limit leaves 8 on each side plus 28 for the icon and its gap of 4. At width 300 the
        // text gets at most 256; a text 60 wide puts the icon at x = 72, right behind it.
        const int textW = std::min(fm.horizontalAdvance(m_in.placeholder), int(width() - 16 * f - 28 * f));
        p.setPen(st.color);
        p.drawText(QRectF(x, 0, textW, height()), Qt::AlignVCenter | Qt::AlignLeft, m_in.placeholder);
        paintUploadIcon(p, QRectF(x + textW + 4 * f, (height() - 24 * f) / 2, 24 * f, 24 * f), st.color);
        return;
    }
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 12 * f, 12 * f);
    p.fillPath(box, QColor::fromRgba(0x0AFFFFFF));
    const TextStyle st = fileUploadInputFilledLabelStyle();
    p.setFont(m_scale->font(st));
    p.setPen(Qt::white);
    // At width 300 and scale 1 the name runs from x 16 to 236 and is elided there, which leaves 20
    // before the replace area at 256.
    const QRectF text(16 * f, 13 * f, width() - 16 * f - 64 * f, height() - 13 * f);
    p.drawText(text, Qt::AlignTop | Qt::AlignLeft,
               p.fontMetrics().elidedText(*m_in.fileName, Qt::ElideRight, int(text.width())));
    const QRectF button = replaceButtonRect();
    // Centred in the replace area: at width 300 and scale 1 the centre is (278, 20), which puts
    // the 24-wide icon at x 266 to 290.
    const QRectF inner(button.center().x() - 19 * f, button.center().y() - 14 * f, 38 * f, 28 * f);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner, 5 * f, 5 * f);
    paintUploadIcon(p, QRectF(inner.center().x() - 12 * f, inner.center().y() - 12 * f, 24 * f, 24 * f), Qt::white);
}

void FileUploadInput::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

void FileUploadInput::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_in.onTap)
        return;
    if (isFilled() && replaceButtonRect().contains(event->position().toPoint())) {
        (m_in.onReplace ? m_in.onReplace : m_in.onTap)();
        return;
    }
    m_in.onTap();
}

CopyTextButton::CopyTextButton(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setCursor(Qt::PointingHandCursor);
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    relayout();
}

void CopyTextButton::relayout()
{
    // The extra 12 is a margin of 6 on each side, matching the offset of the icon in paintEvent. A
    // size of 20 gives a widget of 32 at scale 1.
    setFixedSize(m_scale->px(m_in.size + 12), m_scale->px(m_in.size + 12));
    const QString label = m_copied ? QStringLiteral("Copied") : m_in.tooltip;
    setToolTip(label);
    setAccessibleName(label);
    update();
}

// The copied state is set only after the write has returned, so a ClipboardError is logged and the
// button never claims a copy that failed. Other exceptions pass through to the caller. Without
// getText, an empty string is written.
void CopyTextButton::copy()
{
    const QString text = m_in.getText ? m_in.getText() : QString();
    try {
        if (m_in.writeClipboard)
            m_in.writeClipboard(text);
        else
            QGuiApplication::clipboard()->setText(text);
    } catch (const ClipboardError& e) {
        qCWarning(lcApp).noquote() << "[CopyTextButton] copy failed:" << e.what();
        return;
    }
    m_copied = true;
    relayout();
    Scheduler& scheduler = m_in.scheduler ? *m_in.scheduler : Scheduler::system();
    // Each copy restarts the two seconds. Without the cancel, a second copy at 1.5 s would lose
    // its check mark at 2 s instead of 3.5 s.
    m_reset.cancel();
    QPointer<CopyTextButton> self(this);
    m_reset = scheduler.callLater(2000, [self] {
        if (!self)
            return;
        self->m_copied = false;
        self->relayout();
    });
}

void CopyTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF icon(6 * f, 6 * f, m_in.size * f, m_in.size * f);
    if (m_copied) {
        p.setPen(QPen(m_in.copiedColor, 2 * f, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The points are fractions of the icon's width: for a size of 20 at scale 1 they lie at
        // (4, 11), (8.4, 15) and (16.4, 5.6) from its corner.
        p.drawPolyline(QPolygonF{icon.topLeft() + QPointF(0.2, 0.55) * icon.width(),
                                 icon.topLeft() + QPointF(0.42, 0.75) * icon.width(),
                                 icon.topLeft() + QPointF(0.82, 0.28) * icon.width()});
        return;
    }
    // The icon is a mask: its own colours are replaced by `color`.
    QPixmap pm = m_in.icon.pixmap(icon.size().toSize(), devicePixelRatioF());
    if (!pm.isNull()) {
        QPainter tint(&pm);
        // SourceIn takes the colour from the fill and keeps the pixmap's alpha, so transparent
        // parts stay transparent.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pm.rect(), m_in.color);
        tint.end();
        p.drawPixmap(icon.topLeft(), pm);
    }
}

void CopyTextButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    copy();
}

void paintSearchCategoryChevron(QPainter& painter, const QRectF& box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFF9B9EAC));
    painter.drawPolygon(QPolygonF{box.topLeft(), box.topRight(), QPointF(box.center().x(), box.bottom())});
    painter.restore();
}

void paintUnitDropdownChevron(QPainter& painter, const QRectF& box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0x99FFFFFF));
    // The triangle keeps its 11 x 6 size whatever the box: in a 20 x 20 box it starts at (4.5, 7).
    const QPointF start(box.left() + (box.width() - 11) / 2, box.top() + (box.height() - 6) / 2);
    painter.drawPolygon(QPolygonF{start, start + QPointF(11, 0), start + QPointF(5.5, 6)});
    painter.restore();
}

BlankFieldRow::BlankFieldRow(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(48);
}

} // namespace ferrolyn
