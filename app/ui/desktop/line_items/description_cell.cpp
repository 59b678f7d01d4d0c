#include "ui/desktop/line_items/description_cell.h"

#include "ui/desktop/line_items/po_recessed_surface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace ferrolyn {

namespace description_cell_detail {

TextStyle descriptionStyle(int weight)
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = weight;
    s.color = Qt::white;
    return s;
}

} // namespace description_cell_detail

bool hasLargeProductName(const QString& description)
{
    if (description.isEmpty())
        return false;
    const QString first = description.section(QLatin1Char('\n'), 0, 0).toLower();
    return first.contains(QLatin1String("miscellaneous")) || first.contains(QLatin1String("unequal"));
}

DescriptionCell::DescriptionCell(QWidget* parent) : QWidget(parent)
{
    m_scale = new ScaleBinding(this, [this] { update(); });
    applyCursorAndFocus();
}

void DescriptionCell::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    applyCursorAndFocus();
    switch (look()) {
    case Look::HeaderGate: setAccessibleName(QString::fromLatin1(kHeaderGateAccessibleText)); break;
    case Look::Empty: setAccessibleName(QStringLiteral("Add product description")); break;
    default: setAccessibleName(m_inputs.description.value_or(QString()).toUpper().replace(QLatin1Char('\n'), QStringLiteral(", ")));
    }
    update();
}

DescriptionCell::Look DescriptionCell::look() const
{
    if (m_inputs.searchOpen)
        return Look::Covered;
    if (m_inputs.description && !m_inputs.description->isEmpty())
        return Look::Filled;
    return m_inputs.showsHeaderGateCard ? Look::HeaderGate : Look::Empty;
}

void DescriptionCell::applyCursorAndFocus()
{
    const bool opens = bool(m_inputs.onOpenSearch) && look() != Look::HeaderGate;
    setCursor(opens ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    setFocusPolicy(m_inputs.interactive && opens ? Qt::StrongFocus : Qt::NoFocus);
}

void DescriptionCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_inputs.onOpenSearch && look() != Look::HeaderGate &&
        look() != Look::Covered) {
        m_inputs.onOpenSearch();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DescriptionCell::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
    if (m_inputs.onOpenSearch && look() != Look::HeaderGate && look() != Look::Covered) {
        const auto open = m_inputs.onOpenSearch;
        open();
    }
}

void DescriptionCell::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void DescriptionCell::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        m_inputs.onOpenSearch && look() != Look::HeaderGate) {
        m_inputs.onOpenSearch();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DescriptionCell::paintEvent(QPaintEvent*)
{
    using namespace description_cell_detail;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF box = QRectF(rect()).adjusted(0, 0, -m_scale->pxF(8), 0);
    const Look l = look();
    if (l == Look::Covered && !(m_inputs.description && !m_inputs.description->isEmpty()))
        return;
    paintPoRecessedSurface(p, box, PoCornerRadii::all(10), f);
    if (hasFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), m_scale->pxF(10), m_scale->pxF(10));
        p.setPen(QPen(QColor(0x4D, 0x9B, 0xFF), 1));
        p.drawPath(ring);
    }
    const QRectF inner = box.adjusted(m_scale->pxF(16), m_scale->pxF(16), -m_scale->pxF(16), -m_scale->pxF(16));
    if (l == Look::HeaderGate) {
        p.setFont(m_scale->font(descriptionStyle(600).withSize(12)));
        p.setPen(QColor(0xA0, 0xA3, 0xAD));
        p.drawText(inner, Qt::TextWordWrap | Qt::AlignCenter, QString::fromLatin1(kHeaderGateCardText));
        return;
    }
    if (l == Look::Empty)
        return;
    // Filled (or covered with a description): text and part number.
    const QString text = m_inputs.description->toUpper();
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QFont bold = m_scale->font(descriptionStyle(700));
    const QFont normal = m_scale->font(descriptionStyle(400));
    const double textBottom = box.top() + m_scale->pxF(118);
    p.save();
    p.setClipRect(QRectF(inner.left(), inner.top(), inner.width(), textBottom - inner.top()));
    double y = inner.top();
    int shown = 0;
    const int maxLines = 6;
    for (int i = 0; i < lines.size() && shown < maxLines; ++i) {
        const QFont& font = i == 0 ? bold : normal;
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(Qt::white);
        QString line = lines[i];
        if (i == 0 && hasLargeProductName(*m_inputs.description))
            line = fm.elidedText(line, Qt::ElideRight, inner.width());
        QTextLayout layout(line, font);
        layout.beginLayout();
        while (shown < maxLines) {
            QTextLine tl = layout.createLine();
            if (!tl.isValid())
                break;
            tl.setLineWidth(inner.width());
            tl.setPosition(QPointF(0, 0));
            tl.draw(&p, QPointF(inner.left(), y));
            y += fm.height();
            ++shown;
        }
        layout.endLayout();
    }
    p.restore();
    if (l == Look::Covered)
        return;
    const QRectF band(box.left(), box.top() + m_scale->pxF(122), box.width(), m_scale->pxF(40));
    p.setFont(m_scale->font(descriptionStyle(500).withSize(12)));
    const QString tag = m_inputs.productTag.value_or(QString()).trimmed();
    p.setPen(tag.isEmpty() ? QColor(0x80, 0x83, 0x8D) : (m_inputs.sameTagWarning ? QColor(0xF5, 0xA6, 0x23) : Qt::white));
    p.drawText(band.adjusted(m_scale->pxF(16), 0, -m_scale->pxF(16), 0), Qt::AlignVCenter | Qt::AlignLeft,
               tag.isEmpty() ? QStringLiteral("ADD YOUR PART #") : tag.toUpper());
}

} // namespace ferrolyn
