/*
 * Turns a list of addresses into painted pills followed by a typing field, inside a box of fixed
 * height that scrolls. The flow widget and the entry hold a reference to the box and send clicks
 * and keys back to it; the box changes the list, lays out again and emits `changed`. After a
 * change to the list `relayout` must run, because painting, hit tests and accessibility all read
 * the rectangles stored by the last layout. `m_focusedTag` is shared between box and flow: the
 * flow widget takes keyboard focus on behalf of whichever pill that index names.
 */
#include "ui/desktop/share/share_recipients_input.h"

#include "ui/desktop/share/share_style.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/painted_accessible.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace ferrolyn {

namespace share_recipients_input_detail {

// Base units.
constexpr double kBoxHeight = 64;
// Full inset on the left, top and bottom; `relayout` uses half of it on the right, beside the
// scroll bar.
constexpr double kInset = 10;
constexpr double kSpacing = 4;
constexpr double kPillHeight = 18;
constexpr double kPillPad = 8;
constexpr double kPillGap = 6;
constexpr double kPillMaxWidth = 264;
constexpr double kPillX = 7;
// Added to the last pill's size for the layout and taken off again afterwards, so the entry starts
// 4 + 4 = 8 units after that pill when both share a line.
constexpr double kLastPillExtra = 4;
constexpr double kEntryHeight = 32;
constexpr double kMinEntryWidth = 100;
constexpr double kCorner = 12;

TextStyle pillTextStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.color = Qt::white;
    return s;
}

} // namespace share_recipients_input_detail

namespace rid = share_recipients_input_detail;

// Works in two passes: the first places children from left to right and finds each line's height,
// the second sets the tops once those heights are final. With width 300, spacing 4, minimum entry
// 100, an entry 32 high and three pills of 120 x 18, the pills get x = 0, 124 and, on a second
// line, 0. The entry takes x = 124 with width 176. The lines start at 0 and 22, the third pill
// sits at 22 + (32 - 18) / 2 = 29, and the height is 54.
RecipientsFlowLayout layoutRecipientsFlow(const QList<QSize>& pillSizes, int entryHeight, int width, int spacing,
                                          int minEntryWidth)
{
    RecipientsFlowLayout out;
    out.pills.reserve(pillSizes.size());
    // Lines as [first child, end) with their heights; the entry is the last child.
    struct Line {
        int first;
        int height;
    };
    // Starts with one empty line, so `lines.last()` is valid even without pills.
    QList<Line> lines{{0, 0}};
    // Line index of each child in order: the pills first, then the entry as the last element.
    QList<int> lineOf;
    lineOf.reserve(pillSizes.size() + 1);
    int x = 0;
    for (const QSize& size : pillSizes) {
        // Cutting a pill to the full width means it fits on an empty line, so wrapping once is
        // enough.
        const int w = std::min(size.width(), width);
        // The `x > 0` test keeps an empty line from being followed by another for the same pill.
        if (x > 0 && x + w > width) {
            lines.append({int(out.pills.size()), 0});
            x = 0;
        }
        out.pills.append(QRect(x, 0, w, size.height()));
        lineOf.append(int(lines.size()) - 1);
        lines.last().height = std::max(lines.last().height, size.height());
        x += w + spacing;
    }
    // `x` already includes the gap after the last pill, so this can be negative: a pill filling a
    // width of 300 leaves 300 - 304 = -4, which sends the entry to its own line.
    int rest = width - x;
    // At `x == 0` the entry already has the whole line, so it stays there even when the width is
    // below the minimum.
    if (x > 0 && rest < minEntryWidth) {
        lines.append({int(out.pills.size()), 0});
        x = 0;
        rest = width;
    }
    out.entry = QRect(x, 0, std::max(rest, 0), entryHeight);
    lineOf.append(int(lines.size()) - 1);
    lines.last().height = std::max(lines.last().height, entryHeight);

    QList<int> tops;
    tops.reserve(lines.size());
    int y = 0;
    for (const Line& line : lines) {
        tops.append(y);
        y += line.height + spacing;
    }
    // The loop adds a gap after the last line too; it is taken off here.
    out.height = y - spacing;
    for (qsizetype i = 0; i < out.pills.size(); ++i) {
        const Line& line = lines[lineOf[i]];
        out.pills[i].moveTop(tops[lineOf[i]] + (line.height - out.pills[i].height()) / 2);
    }
    const Line& entryLine = lines[lineOf.last()];
    out.entry.moveTop(tops[lineOf.last()] + (entryLine.height - entryHeight) / 2);
    return out;
}

// The painted pills and the entry field, laid out by `layoutRecipientsFlow`.
class ShareRecipientsFlow : public QWidget {
public:
    ShareRecipientsFlow(ShareRecipientsInput& box, QWidget* parent) : QWidget(parent), m_box(box)
    {
        setObjectName(QStringLiteral("shareRecipientsFlow"));
        // Neither Tab nor a click gives this widget focus; only `focusTag` does, through
        // `setFocus`.
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        describeAccessible(this, {std::nullopt, {}, {}, [this] { return accessibleItems(); }});
    }

    // Measures the pills, runs the flow and moves the entry and hint to match. It also fixes this
    // widget's own size, because the scroll area does not resize it. `minHeight` is the visible
    // height: less content is centred in it, more makes the widget taller and scrollable.
    void layoutFor(int width, int minHeight)
    {
        const ScaleBinding& s = *m_box.m_scale;
        const QFont font = s.font(rid::pillTextStyle());
        const QFontMetrics fm(font);
        const int pad = s.px(rid::kPillPad);
        const int gap = s.px(rid::kPillGap);
        const int xw = s.px(rid::kPillX);
        const int maxW = std::min(s.px(rid::kPillMaxWidth), width);
        const QStringList& recipients = m_box.recipients();
        QList<QSize> sizes;
        sizes.reserve(recipients.size());
        m_texts.clear();
        // The part of a pill that is not text. In base units 2 * 8 + 6 + 7 = 29, so an address
        // gets at most 264 - 29 = 235 before it is elided.
        const int chrome = 2 * pad + gap + xw;
        const int textRoom = std::max(0, maxW - chrome);
        // Measuring is most of a layout: keep each address's cut text while the font and room stay.
        if (m_measuredFont != font || m_measuredRoom != textRoom) {
            m_measured.clear();
            m_measuredFont = font;
            m_measuredRoom = textRoom;
        }
        for (qsizetype i = 0; i < recipients.size(); ++i) {
            const int extra = i + 1 == recipients.size() ? s.px(rid::kLastPillExtra) : 0;
            // Keyed by the full address, so laying out again after one pill is added measures only
            // the new one.
            auto it = m_measured.constFind(recipients[i]);
            if (it == m_measured.constEnd()) {
                const QString shown = fm.elidedText(recipients[i], Qt::ElideRight, textRoom);
                it = m_measured.insert(recipients[i], {shown, fm.horizontalAdvance(shown)});
            }
            m_texts.append(it->first);
            const int w = std::min(maxW, chrome + it->second);
            sizes.append(QSize(w + extra, s.px(rid::kPillHeight)));
        }
        m_layout = layoutRecipientsFlow(sizes, s.px(rid::kEntryHeight), width, s.px(rid::kSpacing),
                                        s.px(rid::kMinEntryWidth));
        // The last pill's extra room is space, not pill.
        if (!m_layout.pills.isEmpty())
            m_layout.pills.last().setWidth(m_layout.pills.last().width() - s.px(rid::kLastPillExtra));
        // With no pills the content is the entry alone: in base units 32 high in a visible height
        // of 64 - 2 * 10 = 44, so it moves down by 6.
        const int offset = m_layout.height < minHeight ? (minHeight - m_layout.height) / 2 : 0;
        for (QRect& r : m_layout.pills)
            r.translate(0, offset);
        m_layout.entry.translate(0, offset);
        setFixedSize(width, std::max(minHeight, m_layout.height));
        m_box.m_entry->setGeometry(m_layout.entry);
        QLabel* hint = m_box.m_hint;
        // The hint has two lines and may be taller than the entry, so it takes its own height and
        // is centred on the entry instead of being cut to it.
        const int hintHeight = std::max(m_layout.entry.height(), hint->sizeHint().height());
        hint->setGeometry(m_layout.entry.x() + s.px(4), m_layout.entry.center().y() - hintHeight / 2,
                          std::max(0, m_layout.entry.width() - s.px(4)), hintHeight);
        update();
    }

    const RecipientsFlowLayout& flowLayout() const { return m_layout; }

    // In this widget's coordinates; a null rectangle when the index is out of range. The area
    // reaches the pill's right edge, so in base units it is 7 + 8 + 3 + 1 = 19 wide around a 7
    // wide X.
    QRect removeRect(int index) const
    {
        if (index < 0 || index >= m_layout.pills.size())
            return {};
        const ScaleBinding& s = *m_box.m_scale;
        const QRect pill = m_layout.pills[index];
        const int pad = s.px(rid::kPillPad);
        const int xw = s.px(rid::kPillX);
        // The hit area is the X with the pill's own height and a little room around it.
        return QRect(pill.right() - pad - xw - s.px(3), pill.top(), xw + pad + s.px(3) + 1, pill.height());
    }

    // Index of the pill under `pos`, or -1 over the entry, a gap or the empty space.
    int pillAt(const QPoint& pos) const
    {
        for (qsizetype i = 0; i < m_layout.pills.size(); ++i)
            if (m_layout.pills[i].contains(pos))
                return int(i);
        return -1;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ScaleBinding& s = *m_box.m_scale;
        const QFont font = s.font(rid::pillTextStyle());
        p.setFont(font);
        const int pad = s.px(rid::kPillPad);
        const int xw = s.px(rid::kPillX);
        const QRect dirty = event->rect();
        for (qsizetype i = 0; i < m_layout.pills.size(); ++i) {
            // As a `QRectF` its right edge is left + width, not one less as with `QRect`.
            const QRectF pill = m_layout.pills[i];
            if (!dirty.intersects(pill.toAlignedRect()))
                continue;
            // An empty optional compares unequal to every index, so no pill is highlighted without
            // a focused tag.
            const bool focused = m_box.m_focusedTag == int(i);
            const bool hovered = m_hovered == int(i);
            QPainterPath path;
            path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            p.fillPath(path, focused ? QColor(255, 255, 255, 90) : hovered ? QColor(255, 255, 255, 56) : QColor(255, 255, 255, 36));
            // Subtracts the same parts as `chrome` in `layoutFor`; a change to one must be made in
            // the other, or the elided text no longer fits its space.
            const QRectF textRect(pill.left() + pad, pill.top(), pill.width() - 2 * pad - xw - s.px(rid::kPillGap),
                                  pill.height());
            p.setPen(Qt::white);
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_texts.value(i));
            const double cx = pill.right() - pad - xw / 2.0;
            const double cy = pill.center().y();
            const double r = xw / 2.0 - 0.5;
            QPen pen(QColor(255, 255, 255, m_hoveredX == int(i) ? 255 : 190), std::max(1.0, s.pxF(1.2)));
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.drawLine(QPointF(cx - r, cy - r), QPointF(cx + r, cy + r));
            p.drawLine(QPointF(cx - r, cy + r), QPointF(cx + r, cy - r));
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int at = pillAt(event->position().toPoint());
        // The X counts as hovered only together with its pill, so `m_hoveredX` is either -1 or
        // equal to `m_hovered`.
        const int x = at >= 0 && removeRect(at).contains(event->position().toPoint()) ? at : -1;
        // Mouse tracking delivers every move; repainting is limited to moves that change what is
        // hovered.
        if (at != m_hovered || x != m_hoveredX) {
            m_hovered = at;
            m_hoveredX = x;
            setCursor(at >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
            update();
        }
    }

    void leaveEvent(QEvent*) override
    {
        m_hovered = m_hoveredX = -1;
        update();
    }

    // The X lies inside its pill, so it is tested first; otherwise a click on it would edit the
    // address instead of removing it. Accepting the press keeps it from travelling on to the
    // parents.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        const QPoint pos = event->position().toPoint();
        const int at = pillAt(pos);
        if (at < 0) {
            m_box.m_entry->setFocus(Qt::MouseFocusReason);
        } else if (removeRect(at).contains(pos)) {
            m_box.removeAt(at);
        } else {
            m_box.editAt(at);
        }
        event->accept();
    }

    // The index is passed by value, so `handleTagKey` can reset or move `m_focusedTag` while it
    // works. Keys it does not handle are ignored and go on to the parent.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_box.m_focusedTag && m_box.handleTagKey(*m_box.m_focusedTag, event))
            event->accept();
        else
            event->ignore();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        // The highlight follows keyboard focus; moving to the entry clears it there.
        if (m_box.m_alive && m_box.m_focusedTag && !m_box.m_entry->hasFocus()) {
            m_box.m_focusedTag.reset();
            update();
            emit m_box.changed();
        }
    }

private:
    // Two buttons for each recipient, the pill and its X, with the same actions as a click on
    // them.
    QList<AccessibleItem> accessibleItems() const
    {
        QList<AccessibleItem> items;
        const QStringList& recipients = m_box.recipients();
        // Bounded by both lists, because the recipients change before `relayout` brings the
        // rectangles up to date.
        for (qsizetype i = 0; i < m_layout.pills.size() && i < recipients.size(); ++i) {
            const int index = int(i);
            items.append({recipients[i], QAccessible::Button, m_layout.pills[i], false, m_box.m_focusedTag == index,
                          [this, index] { m_box.editAt(index); }});
            items.append({QStringLiteral("Remove ") + recipients[i], QAccessible::Button, removeRect(index), false,
                          false, [this, index] { m_box.removeAt(index); }});
        }
        return items;
    }

    ShareRecipientsInput& m_box;
    // Rectangles in this widget's coordinates, with the vertical centring already applied.
    RecipientsFlowLayout m_layout;
    // Elided text by pill index, refilled on each layout.
    QStringList m_texts;
    // Full address to its elided text and the width of that text; valid only for `m_measuredFont`
    // and `m_measuredRoom`.
    QHash<QString, std::pair<QString, int>> m_measured;
    QFont m_measuredFont;
    // The room for text is never negative, so -1 makes the first layout differ and set the
    // measuring state.
    int m_measuredRoom = -1;
    int m_hovered = -1;
    int m_hoveredX = -1;
};

ShareRecipientEntry::ShareRecipientEntry(ShareRecipientsInput& box, QWidget* parent) : QLineEdit(parent), m_box(box)
{
    setObjectName(QStringLiteral("shareRecipientEntry"));
    setAccessibleName(QStringLiteral("Recipient"));
    setFrame(false);
    setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // The box paints its own focus ring, so the native one is turned off.
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

// Enter is accepted here and goes no further, so it cannot also trigger something in a parent. The
// box then sees the key before `QLineEdit`, since Backspace and Left have their own meaning in an
// empty field.
void ShareRecipientEntry::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_box.commitEntry();
        event->accept();
        return;
    }
    if (m_box.handleEntryKey(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ShareRecipientEntry::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_box.onEntryFocusChange(true);
}

void ShareRecipientEntry::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_box.onEntryFocusChange(false);
}

ShareRecipientsInput::ShareRecipientsInput(QStringList initial, std::optional<QString> senderEmail, QWidget* parent)
    : QWidget(parent), m_list(std::move(initial), std::move(senderEmail))
{
    setObjectName(QStringLiteral("shareRecipients"));
    setAccessibleName(QStringLiteral("Recipients"));
    describeAccessible(this, {QAccessible::EditableText, [this] { return recipients().join(QStringLiteral(", ")); }, {}, {}});
    setFocusPolicy(Qt::NoFocus);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("shareRecipientsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The flow fixes its own size in `layoutFor`.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is present at all times keeps the wrapping width independent of how many lines
    // there are.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(shareThinScrollStyle(40));
    // Created without a parent; `setWidget` below hands it to the scroll area, and the entry and
    // hint belong to it.
    m_flow = new ShareRecipientsFlow(*this, nullptr);
    m_flow->setAutoFillBackground(false);
    m_entry = new ShareRecipientEntry(*this, m_flow);
    m_entry->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; border: none; }"));
    m_hint = new QLabel(QStringLiteral("Enter send-to email address.\nYou can enter multiple email addresses."), m_flow);
    m_hint->setObjectName(QStringLiteral("shareRecipientsHint"));
    m_hint->setTextFormat(Qt::PlainText);
    // The hint lies over the entry, so presses must pass through it.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hint->setStyleSheet(QStringLiteral("color: rgba(255,255,255,110); background: transparent;"));
    m_scroll->setWidget(m_flow);
    // `textEdited` comes only from user edits, so the `setText` calls in this class do not run the
    // edit rules. It is emitted before `textChanged`, so `onEntryEdited` still finds the text from
    // before the edit in `m_lastEntryText`.
    connect(m_entry, &QLineEdit::textEdited, this, &ShareRecipientsInput::onEntryEdited);
    connect(m_entry, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_lastEntryText = text;
        m_hint->setVisible(recipients().isEmpty() && text.isEmpty());
        emit changed();
    });
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    // Must come after `m_scale` is assigned and the child widgets exist, since `applyScale` and
    // `relayout` use them all.
    applyScale();
}

ShareRecipientsInput::~ShareRecipientsInput()
{
    // Cleared before the child widgets go, so a focus-out that reaches the handlers during
    // teardown neither commits nor emits.
    m_alive = false;
    if (m_watchingPresses)
        qApp->removeEventFilter(this);
}

QWidget* ShareRecipientsInput::flow() const
{
    return m_flow;
}

bool ShareRecipientsInput::focusInside() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == m_entry || focus == m_flow);
}

// Mapped through the scrolled flow, so a pill that is scrolled out of view gives a rectangle
// outside the visible area.
QRect ShareRecipientsInput::pillRect(int index) const
{
    const auto& pills = m_flow->flowLayout().pills;
    if (index < 0 || index >= pills.size())
        return {};
    return QRect(m_flow->mapTo(this, pills[index].topLeft()), pills[index].size());
}

QRect ShareRecipientsInput::pillRemoveRect(int index) const
{
    const QRect r = m_flow->removeRect(index);
    // A null rectangle is returned unmapped, so callers can still recognise an index out of range.
    return r.isNull() ? r : QRect(m_flow->mapTo(this, r.topLeft()), r.size());
}

void ShareRecipientsInput::applyScale()
{
    const int h = m_scale->px(rid::kBoxHeight);
    setFixedHeight(h);
    m_entry->setFont(m_scale->font(rid::pillTextStyle()));
    m_hint->setFont(m_scale->font(rid::pillTextStyle()));
    m_entry->setTextMargins(m_scale->px(4), 0, m_scale->px(4), 0);
    // Last, because the layout reads the new height and the hint's size in its new font.
    relayout();
}

// Run after a change of size, scale or recipients. A box 400 wide at inset 10 gives a scroll area
// of 400 - 10 - 5 = 385 and a flow of 385 - 5 = 380 less the scroll bar.
void ShareRecipientsInput::relayout()
{
    const int inset = m_scale->px(rid::kInset);
    m_scroll->setGeometry(rect().adjusted(inset, inset, -inset / 2, -inset));
    const int width = std::max(0, m_scroll->width() - inset / 2 - m_scroll->verticalScrollBar()->sizeHint().width());
    m_flow->layoutFor(std::max(width, 1), std::max(0, height() - 2 * inset));
    m_hint->setVisible(recipients().isEmpty() && m_entry->text().isEmpty());
    update();
}

void ShareRecipientsInput::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double corner = m_scale->pxF(rid::kCorner);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    if (focusInside()) {
        p.fillPath(path, AppTokens::dark().accentGradient.toLinearGradient(QRectF(rect())));
        QPainterPath inner;
        const double w = m_scale->pxF(1.5);
        // Covers all but a rim of the gradient, which leaves a ring. The radius shrinks by the
        // same `w`, so the ring keeps an even thickness around the corners.
        inner.addRoundedRect(QRectF(rect()).adjusted(w, w, -w, -w), corner - w, corner - w);
        p.fillPath(inner, QColor(0x1A, 0x1B, 0x20));
    } else {
        p.fillPath(path, QColor(0x15, 0x16, 0x1A));
        p.setPen(QPen(QColor(255, 255, 255, 28), 1));
        p.drawPath(path);
    }
}

void ShareRecipientsInput::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Presses on the box's own margin go to the entry, so the whole box acts as one field.
void ShareRecipientsInput::mousePressEvent(QMouseEvent* event)
{
    m_entry->setFocus(Qt::MouseFocusReason);
    event->accept();
}

// Sees the application's events while focus is inside the box. A press outside clears the focus,
// and for the entry that commits its text through `onEntryFocusChange`. The event is passed on, so
// the press still reaches its target.
bool ShareRecipientsInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // `watched` can be a widget anywhere, so the position is taken from global coordinates.
        const QPoint local = mapFromGlobal(mouse->globalPosition().toPoint());
        if (!rect().contains(local)) {
            if (m_entry->hasFocus())
                m_entry->clearFocus();
            if (m_flow->hasFocus())
                m_flow->clearFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Keeps the application-wide filter installed only while focus is inside; `m_watchingPresses`
// makes installing and removing happen once per change.
void ShareRecipientsInput::watchOutsidePresses()
{
    const bool inside = focusInside();
    if (inside && !m_watchingPresses)
        qApp->installEventFilter(this);
    else if (!inside && m_watchingPresses)
        qApp->removeEventFilter(this);
    m_watchingPresses = inside;
}

void ShareRecipientsInput::onEntryEdited(const QString& text)
{
    const ShareEntryEdit edit = applyShareEntryInput(m_lastEntryText, text);
    if (edit.text != text) {
        // Emits `textChanged` but not `textEdited`, so this method is not entered again.
        m_entry->setText(edit.text);
        m_entry->setCursorPosition(int(edit.text.size()));
    }
    m_lastEntryText = edit.text;
    // At once, so that keys typed before the next frame start a new address.
    if (edit.commit)
        commitEntry();
}

// Gaining focus drops the pill highlight; losing it for any reason, a move to a pill included,
// commits the typed text.
void ShareRecipientsInput::onEntryFocusChange(bool focused)
{
    if (!m_alive)
        return;
    if (focused && m_focusedTag) {
        m_focusedTag.reset();
        m_flow->update();
    }
    // Focus moves synchronously between the entry and a pill: look once it has settled.
    runAfterFrame(this, [this] {
        watchOutsidePresses();
        update();
    });
    if (!focused)
        commitEntry();
    update();
    emit changed();
}

// Hands the text to the list and shows what the list gives back. The list is updated before the
// text changes, so the `textChanged` handler already sees the new recipient and keeps the hint
// hidden.
void ShareRecipientsInput::commitEntry()
{
    const QString before = m_entry->text();
    const std::optional<ShareRecipientError> errorBefore = m_list.error();
    const int countBefore = m_list.size();
    const QString after = m_list.commit(before);
    if (after != before)
        m_entry->setText(after);
    if (m_list.size() != countBefore)
        relayout();
    // A refusal can change the error while the count stays the same, and listeners must hear of
    // that too.
    if (m_list.size() != countBefore || m_list.error() != errorBefore) {
        // Needs the layout above: the entry may have moved to a line below the visible part.
        if (m_list.size() != countBefore)
            m_scroll->ensureWidgetVisible(m_entry, 0, 0);
        emit changed();
    }
}

void ShareRecipientsInput::removeAt(int index)
{
    if (!m_list.removeAt(index))
        return;
    m_focusedTag.reset();
    relayout();
    emit changed();
}

// Expects the address to be out of the list already; the layout then closes the gap it left. The
// text is selected whole, so typing replaces it.
void ShareRecipientsInput::putIntoEntry(const QString& address)
{
    relayout();
    m_entry->setText(address);
    m_lastEntryText = address;
    m_entry->selectAll();
    m_entry->setFocus(Qt::OtherFocusReason);
    // Selects again after the frame, so that the selection also holds once focus has settled.
    runAfterFrame(m_entry, [entry = m_entry] { entry->selectAll(); });
    emit changed();
}

void ShareRecipientsInput::editAt(int index)
{
    // A typed address becomes a pill before the entry takes this one's text.
    if (index >= 0 && index < m_list.size())
        commitEntry();
    const std::optional<int> focused = m_focusedTag;
    const std::optional<QString> address = m_list.takeAt(index, false);
    if (!address)
        return;
    // The highlight is not dropped here; it goes when the entry takes focus, in
    // `onEntryFocusChange`.
    m_focusedTag = focused;
    putIntoEntry(*address);
}

// Reached by Backspace or Delete on a focused pill and by Backspace in an empty entry. Unlike
// `editAt` it does not commit the entry's text first.
void ShareRecipientsInput::popTagIntoEntry(int index)
{
    const std::optional<QString> address = m_list.takeAt(index, true);
    if (!address)
        return;
    m_focusedTag.reset();
    putIntoEntry(*address);
}

void ShareRecipientsInput::focusTag(int index)
{
    if (index < 0 || index >= m_list.size())
        return;
    // Set before the focus moves: the entry's focus-out runs inside `setFocus` and emits
    // `changed`, and listeners must already see the new index.
    m_focusedTag = index;
    m_flow->setFocus(Qt::OtherFocusReason);
    // setFocus does not move focus off an entry outside a shown window; the index still counts.
    m_flow->update();
    const QRect pill = m_flow->flowLayout().pills.value(index);
    // The vertical margin of one pill height around the centre brings the whole pill into view,
    // not just its middle.
    m_scroll->ensureVisible(pill.center().x(), pill.center().y(), 0, pill.height());
    emit changed();
}

bool ShareRecipientsInput::handleTagKey(int index, QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        popTagIntoEntry(index);
        return true;
    case Qt::Key_Right:
        // With three pills, Right on index 1 moves to 2; on index 2 the test 3 < 3 fails and focus
        // returns to the entry.
        if (index + 1 < m_list.size()) {
            focusTag(index + 1);
        } else {
            // Reset by hand, since `setFocus` may not deliver the focus event that would otherwise
            // clear it.
            m_focusedTag.reset();
            m_entry->setFocus(Qt::OtherFocusReason);
            m_flow->update();
            emit changed();
        }
        return true;
    // On the first pill the key is still consumed, so the focus stays where it is.
    case Qt::Key_Left:
        if (index > 0)
            focusTag(index - 1);
        return true;
    case Qt::Key_Escape:
        m_focusedTag.reset();
        m_entry->setFocus(Qt::OtherFocusReason);
        m_flow->update();
        emit changed();
        return true;
    default:
        return false;
    }
}

bool ShareRecipientsInput::handleEntryKey(QKeyEvent* event)
{
    // With text in the entry both keys keep their usual editing meaning. The size test also keeps
    // `size() - 1` below from becoming -1.
    if (event->type() != QEvent::KeyPress || !m_entry->text().isEmpty() || m_list.size() == 0)
        return false;
    if (event->key() == Qt::Key_Backspace) {
        popTagIntoEntry(m_list.size() - 1);
        return true;
    }
    if (event->key() == Qt::Key_Left) {
        focusTag(m_list.size() - 1);
        return true;
    }
    return false;
}

} // namespace ferrolyn
