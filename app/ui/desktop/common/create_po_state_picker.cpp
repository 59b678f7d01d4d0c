/*
 * Implements a grid of state codes and a small two-letter entry with an arrow, both laid out in
 * unscaled units that are multiplied by the current scale factor. The grid stores no cell
 * geometry: painting, hovering and clicking all go through cellRect, which works from codes(), so
 * they agree on where a cell is. The trigger edits the host's text controller and borrows the
 * host's focus handle, which it attaches on construction and detaches on destruction. Results
 * leave both widgets through the callbacks in their inputs.
 */
#include "ui/desktop/common/create_po_state_picker.h"

#include "ui/desktop/common/state_menu_rules.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/after_frame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace ferrolyn {

namespace {

constexpr double kCellWidth = 26;
constexpr double kCellGap = 1;
constexpr double kGridPadLeft = 6, kGridPadRight = 6, kGridPadTop = 3, kGridPadBottom = 8;
// QRgb values are read as alpha, red, green, blue, so the leading FF makes these colours opaque.
const QColor kGridFill = QColor::fromRgba(0xFF3E3F47);
const QColor kHoverFill = QColor::fromRgba(0xFFFFE352);
const QColor kHoverText = QColor::fromRgba(0xFF0F0F14);
const QColor kAccent = QColor::fromRgba(0xFF459FFF);

TextStyle codeStyle(bool hovered)
{
    TextStyle s;
    s.family = QStringLiteral("SyncopateRegular");
    s.pixelSize = 10;
    s.letterSpacing = 0.4;
    s.weight = hovered ? 700 : 400;
    s.color = hovered ? kHoverText : QColor(Qt::white);
    return s;
}

TextStyle entryStyle()
{
    TextStyle s;
    s.family = QStringLiteral("SyncopateRegular");
    s.pixelSize = 14;
    s.letterSpacing = 0.56;
    s.lineHeight = 1.0;
    s.color = kAccent;
    return s;
}

} // namespace

CreatePoStatePickerGrid::CreatePoStatePickerGrid(StatePickerGridInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // highlight a cell.
    setMouseTracking(true);
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    // relayout reads m_scale, so the first layout has to come after the binding is assigned.
    relayout();
}

void CreatePoStatePickerGrid::setInputs(StatePickerGridInputs inputs)
{
    m_in = std::move(inputs);
    // A repaint is enough: the grid's size is fixed by constants, and the cells are worked out
    // from codes() each time.
    update();
}

QStringList CreatePoStatePickerGrid::codes() const
{
    return m_in.states.value_or(defaultStatePickerCodes());
}

void CreatePoStatePickerGrid::relayout()
{
    setFixedSize(m_scale->px(kStatePickerGridWidth), m_scale->px(kStatePickerGridHeight));
    update();
}

QRect CreatePoStatePickerGrid::cellRect(int index) const
{
    // Cells wrap left to right into rows; rows are spread evenly over the inner height.
    const double f = m_scale->factor();
    const double inner = kStatePickerGridWidth - kGridPadLeft - kGridPadRight;
    // The last cell of a row needs no gap after it, so one gap is added to the width before
    // dividing. An inner width of 80 gives 81 / 27 = 3 cells, which fill it exactly: 3 * 26 + 2 *
    // 1. The lower bound of 1 keeps the divisions below valid.
    const int perRow = std::max(1, int((inner + kCellGap) / (kCellWidth + kCellGap)));
    const int count = int(codes().size());
    if (index < 0 || index >= count)
        return {};
    // Rounds up so that a partly filled last row counts: 50 codes at 20 per row give 69 / 20 = 3
    // rows.
    const int rows = (count + perRow - 1) / perRow;
    const double rowHeight = (kStatePickerGridHeight - kGridPadTop - kGridPadBottom) / std::max(1, rows);
    const int row = index / perRow, col = index % perRow;
    return QRectF((kGridPadLeft + col * (kCellWidth + kCellGap)) * f, (kGridPadTop + row * rowHeight) * f, kCellWidth * f,
                  rowHeight * f)
        .toRect();
}

bool CreatePoStatePickerGrid::cellFaded(int index) const
{
    // QStringList::value returns an empty string for an index out of range, so a bad index does
    // not crash here.
    return !statePickerCodeMatches(codes().value(index), m_in.value);
}

int CreatePoStatePickerGrid::indexAt(const QPoint& pos) const
{
    for (int i = 0; i < int(codes().size()); ++i)
        if (cellRect(i).contains(pos))
            return i;
    // Reached for the padding, for the empty end of the last row and for the gap between columns.
    // At factor 1 the first cell covers x 6 to 31 and the second starts at 33, so x 32 hits
    // neither.
    return -1;
}

void CreatePoStatePickerGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    p.setPen(Qt::NoPen);
    p.setBrush(kGridFill);
    p.drawRoundedRect(QRectF(rect()), 8 * f, 8 * f);
    const QStringList list = codes();
    for (int i = 0; i < int(list.size()); ++i) {
        const QRectF cell = cellRect(i);
        const bool hovered = i == m_hovered;
        // Set for each cell, since painter opacity persists and a faded code would otherwise fade
        // those after it.
        p.setOpacity(cellFaded(i) ? 0.2 : 1.0);
        if (hovered) {
            p.setBrush(kHoverFill);
            p.drawRoundedRect(cell, 2 * f, 2 * f);
        }
        const TextStyle st = codeStyle(hovered);
        p.setFont(m_scale->font(st));
        p.setPen(st.color);
        p.setClipRect(cell);
        p.drawText(cell, Qt::AlignCenter, list[i]);
        p.setClipping(false);
        // Back to no pen, or the next hover rectangle would get an outline in the text colour.
        p.setPen(Qt::NoPen);
    }
}

void CreatePoStatePickerGrid::mouseMoveEvent(QMouseEvent* event)
{
    const int i = indexAt(event->position().toPoint());
    setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (i != m_hovered) {
        m_hovered = i;
        update();
    }
}

void CreatePoStatePickerGrid::leaveEvent(QEvent*)
{
    if (m_hovered != -1) {
        m_hovered = -1;
        update();
    }
}

void CreatePoStatePickerGrid::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const int i = indexAt(event->position().toPoint());
    if (i >= 0 && m_in.onSelected)
        m_in.onSelected(codes()[i]); // faded codes are reported too
}

CreatePoStateOpenTrigger::CreatePoStateOpenTrigger(StateOpenTriggerInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setMouseTracking(true);
    m_entry = new KitLineEdit(m_in.controller, this);
    m_entry->setTextStyle(entryStyle());
    m_entry->setPlaceholder(QStringLiteral("STATE"), entryStyle().withColor(QColor::fromRgba(0x80616575)));
    m_entry->setFormatters({std::make_shared<MaxLengthFormatter>(2),
                            std::make_shared<CharacterFilterFormatter>([](QChar c) {
                                // Both cases pass because the uppercase formatter handles lower
                                // case. Only ASCII letters are let through, so accented letters
                                // are refused.
                                return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                                    || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
                            }),
                            std::make_shared<UppercaseFormatter>()});
    m_entry->setOnEdited([this](const QString& t) {
        if (m_in.onChanged)
            m_in.onChanged(t);
    });
    m_focus = m_in.focusNode;
    if (m_focus)
        m_focus->attach(m_entry);
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    relayout();
    QPointer<KitLineEdit> entry(m_entry);
    QPointer<FocusHandle> handle(m_in.focusNode);
    // The call comes later, when the entry or the host's handle may be gone, so both are held as
    // QPointers. The handle is preferred; the entry takes focus directly if there is none.
    runAfterFrame(this, [entry, handle] {
        if (handle)
            handle->requestFocus();
        else if (entry)
            entry->setFocus(Qt::OtherFocusReason);
    });
}

CreatePoStateOpenTrigger::~CreatePoStateOpenTrigger()
{
    // The host's handle can outlive this widget and must not keep pointing at the entry, which is
    // still alive here because Qt deletes children after this body.
    if (m_focus)
        m_focus->detach(m_entry);
}

QRect CreatePoStateOpenTrigger::arrowRect() const
{
    // The arrow keeps 16 pixels on screen whatever the scale.
    const double f = m_scale->factor();
    return QRectF(width() - 2 * f - 16, 8 * f, 16, 16).toRect();
}

void CreatePoStateOpenTrigger::relayout()
{
    const double f = m_scale->factor();
    setFixedSize(m_scale->px(m_in.width), m_scale->px(34));
    const double boxW = 0.85 * m_in.width;
    // Places the entry inside the dark box that paintEvent draws at (5, 4) with height 24, so
    // change both together. With a width of 77 and factor 1 the box is 65.45 wide, and the entry
    // starts at (9.5, 9) and measures 58.55 by 14 before rounding.
    m_entry->setGeometry(QRectF((5 + 4.5) * f, (4 + 5) * f, (boxW - 4.5 - 2.4) * f, (24 - 10) * f).toRect());
    update();
}

void CreatePoStateOpenTrigger::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    p.setPen(Qt::NoPen);
    p.setBrush(kGridFill);
    p.drawRoundedRect(QRectF(rect()), 8 * f, 8 * f);
    p.setBrush(QColor::fromRgba(0xFF111217));
    p.drawRoundedRect(QRectF(5 * f, 4 * f, 0.85 * m_in.width * f, 24 * f), 6 * f, 6 * f);
    const QRectF a = arrowRect();
    p.setBrush(Qt::white);
    // The offsets are unscaled like the arrow's 16 pixels, giving a downward triangle 10 wide and
    // 5 high at each scale.
    p.drawPolygon(QPolygonF{QPointF(a.left() + 3, a.top() + 6), QPointF(a.right() - 3, a.top() + 6),
                            QPointF(a.center().x(), a.bottom() - 5)});
}

void CreatePoStateOpenTrigger::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(arrowRect().contains(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CreatePoStateOpenTrigger::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (arrowRect().contains(event->position().toPoint()) && m_in.onClose)
        m_in.onClose();
}

} // namespace ferrolyn
