/*
 * Shows a suggested order quantity as a message box with a YES pill, and a note below the box.
 * setInputs() turns the inputs into texts, hands the accept callback to the pill and lays the
 * parts out again. The box height follows the wrapped message, so sizing, pill placement and
 * painting all start from boxRect().
 */
#include "ui/desktop/line_items/cells/qty_suggestion_popover.h"

#include "ui/shared/painted_accessible.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ferrolyn {

namespace qty_suggestion_detail {

constexpr double kWidth = 300;
constexpr double kPad = 12;
constexpr double kRadius = 10;
constexpr double kNoteGap = 6;
constexpr double kYesWidth = 52;
constexpr double kYesHeight = 26;

TextStyle messageStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.lineHeight = 1.3;
    s.color = Qt::white;
    return s;
}

TextStyle noteStyle()
{
    TextStyle s;
    s.pixelSize = 11;
    s.lineHeight = 1.3;
    s.color = QColor::fromRgb(0x9B9EAC);
    return s;
}

TextStyle yesStyle(const QColor& color)
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = 700;
    s.letterSpacing = 0.6;
    s.color = color;
    return s;
}

// A pill that runs its callback when the left button is released inside it. With an empty callback
// it stays drawn but has no highlight or hand cursor, and a click does nothing.
class YesButton : public QWidget {
public:
    explicit YesButton(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("qtySuggestionYes"));
        // Makes Qt repaint the pill when the pointer enters or leaves, which paintEvent() needs to
        // update the highlight.
        setAttribute(Qt::WA_Hover);
        AccessibleDescription d;
        d.role = QAccessible::Button;
        describeAccessible(this, std::move(d));
        m_scale = new ScaleBinding(this, [this] { update(); });
    }
    void setAction(std::function<void()> onTap, const QString& label)
    {
        m_onTap = std::move(onTap);
        setAccessibleName(label);
        setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hot = m_onTap && underMouse();
        p.setPen(Qt::NoPen);
        p.setBrush(hot ? QColor::fromRgb(0xFFC83D) : QColor(255, 255, 255, 36));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const QColor text = hot ? QColor(Qt::black) : QColor(Qt::white);
        p.setFont(m_scale->font(yesStyle(text)));
        p.setPen(text);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("YES"));
    }
    // The press must be accepted here, or it would pass to the parent and the release would not
    // reach the pill.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        e->accept();
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) {
            // Runs a local copy, because the callback may lead to setAction() replacing m_onTap or
            // to the pill being deleted. Nothing after the call touches this object.
            const auto tap = m_onTap;
            tap();
        }
    }

private:
    std::function<void()> m_onTap;
    ScaleBinding* m_scale;
};

} // namespace qty_suggestion_detail

QtySuggestionInputs QtySuggestionInputs::forLine(const CreatePoLine& line, std::function<void()> onAccept)
{
    QtySuggestionInputs in;
    // A missing quantity or increment becomes 0, after which it cannot be told apart from a real
    // 0.
    in.suggestedQty = line.suggestedQty.value_or(0);
    in.increment = line.orderIncrement().value_or(0);
    in.decimals = qtySuggestionDecimals(line);
    in.quantityUnit = line.quantityUnit;
    in.onAccept = std::move(onAccept);
    return in;
}

QtySuggestionPopover::QtySuggestionPopover(QtySuggestionInputs inputs, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qtySuggestionPopover"));
    m_yes = new qty_suggestion_detail::YesButton(this);
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        layoutParts();
        update();
    });
    // Comes last because setInputs() uses both the pill and the scale binding.
    setInputs(std::move(inputs));
}

void QtySuggestionPopover::setInputs(QtySuggestionInputs inputs)
{
    m_in = std::move(inputs);
    // The texts must be ready before layoutParts(), as the box is measured from the message.
    m_texts = qtySuggestionTexts(m_in.suggestedQty, m_in.increment, m_in.decimals, m_in.quantityUnit);
    static_cast<qty_suggestion_detail::YesButton*>(m_yes)->setAction(m_in.onAccept, m_texts.buttonLabel);
    setAccessibleName(m_texts.message);
    setAccessibleDescription(m_texts.note);
    updateGeometry();
    layoutParts();
    update();
}

QRectF QtySuggestionPopover::boxRect() const
{
    using namespace qty_suggestion_detail;
    const double pad = m_scale->pxF(kPad);
    const QFontMetricsF fm(m_scale->font(messageStyle()));
    // Three pads are taken off: left edge, between text and pill, and right edge. At scale 1 that
    // leaves 300 - 36 - 52 = 212 px.
    const double textW = m_scale->pxF(kWidth) - 3 * pad - m_scale->pxF(kYesWidth);
    // The height of 1000 is just ample room for wrapping; the measured height is what counts.
    const QRectF text = fm.boundingRect(QRectF(0, 0, textW, 1000), Qt::TextWordWrap, m_texts.message);
    // The pill sets the minimum: a 15 px message gives 26 + 24 = 50, a 32 px one gives 32 + 24 =
    // 56.
    const double h = std::max(text.height(), m_scale->pxF(kYesHeight)) + 2 * pad;
    return {0, 0, m_scale->pxF(kWidth), h};
}

QSize QtySuggestionPopover::sizeHint() const
{
    using namespace qty_suggestion_detail;
    const QRectF box = boxRect();
    const QFontMetricsF fm(m_scale->font(noteStyle()));
    // The note wraps at the full box width, since no pill sits beside it.
    const QRectF note = fm.boundingRect(QRectF(0, 0, box.width(), 1000), Qt::TextWordWrap, m_texts.note);
    return {int(std::ceil(box.width())), int(std::ceil(box.height() + m_scale->pxF(kNoteGap) + note.height()))};
}

void QtySuggestionPopover::resizeEvent(QResizeEvent*)
{
    layoutParts();
}

void QtySuggestionPopover::layoutParts()
{
    using namespace qty_suggestion_detail;
    const QRectF box = boxRect();
    const int w = m_scale->px(kYesWidth);
    const int h = m_scale->px(kYesHeight);
    // At scale 1 with a 50 px box, the pill's left edge is at 300 - 12 - 52 = 236 and its top at
    // 25 - 13 = 12.
    m_yes->setGeometry(int(box.right() - m_scale->pxF(kPad)) - w, int(box.center().y() - h / 2.0), w, h);
}

void QtySuggestionPopover::paintEvent(QPaintEvent*)
{
    using namespace qty_suggestion_detail;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const double r = m_scale->pxF(kRadius);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(QColor::fromRgb(0x24252D));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    const double pad = m_scale->pxF(kPad);
    p.setFont(m_scale->font(messageStyle()));
    p.setPen(Qt::white);
    // The text width derives from the pill's position, 236 - 24 = 212 at scale 1. It must match
    // the width measured in boxRect(), or the message could wrap into more lines than the box has
    // room for.
    p.drawText(QRectF(pad, pad, m_yes->x() - 2 * pad, box.height() - 2 * pad),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_texts.message);
    p.setFont(m_scale->font(noteStyle()));
    p.setPen(noteStyle().color);
    // The note is drawn below the box's outline, straight on the widget's background.
    p.drawText(QRectF(0, box.bottom() + m_scale->pxF(kNoteGap), box.width(), height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_texts.note);
}

} // namespace ferrolyn
