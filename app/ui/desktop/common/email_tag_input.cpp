/*
 * Implements an input that turns typed addresses into pills which can be edited in place or
 * removed. m_list holds the addresses, and a pill is tied to its address only by index, so a
 * change to the list is followed by rebuild(), which updates the editors' state and calls
 * relayout() to work out the pill rectangles again. Typed text enters through commitEntry, pill
 * edits through commitEdit, and both can be triggered by a key or by losing focus. Changes made
 * here reach the host through report(), which passes the whole list.
 */
#include "ui/desktop/common/email_tag_input.h"

#include "ui/desktop/primitives/input_chrome.h"
#include "ui/desktop/primitives/inner_shadow.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/painted_accessible.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace ferrolyn {

namespace {

// Unscaled units, converted with ScaleBinding::px where used. The horizontal inset counts twice,
// which is the 18 that layoutFor takes off the width to get the widest pill.
constexpr double kInsetX = 9, kInsetY = 8, kSpacing = 5;
constexpr double kPillHeight = 22, kPillLeft = 10, kPillRight = 6, kXGap = 6, kXTarget = 22;
constexpr double kEntryMinWidth = 80, kEditorMinWidth = 40, kCaret = 2;
const QColor kPillFill = QColor::fromRgb(0x71, 0x73, 0x7F);

InputFormatters noWhitespace()
{
    return {std::make_shared<CharacterFilterFormatter>([](QChar c) { return !c.isSpace(); })};
}

} // namespace

TextStyle multiEmailPillLabelStyle()
{
    TextStyle s;
    s.family = QStringLiteral("Inter");
    s.pixelSize = 14;
    s.weight = 400;
    s.letterSpacing = 0.56;
    s.lineHeight = 1.0;
    s.color = Qt::white;
    return s;
}

// The flowing row of pills and the entry field; pills are painted, editors are children.
class EmailTagInput::Content : public QWidget {
public:
    explicit Content(EmailTagInput* owner) : QWidget(owner), m_owner(owner)
    {
        setMouseTracking(true);
        // Each pill's x is a button named after its address.
        AccessibleDescription a11y;
        a11y.items = [this] {
            QList<AccessibleItem> items;
            const QStringList& emails = m_owner->m_list.emails();
            // Bounded by both lists, because the rectangles date from the last layout while the
            // addresses are read now.
            for (int i = 0; i < int(pills.size()) && i < emails.size(); ++i) {
                if (pills[size_t(i)].remove.isEmpty())
                    continue;
                AccessibleItem x;
                x.name = QStringLiteral("Remove ") + emails[i];
                x.rect = pills[size_t(i)].remove;
                // The press can arrive after the input is gone, so the action holds a guarded
                // pointer. removeAt checks the index again.
                QPointer<EmailTagInput> owner(m_owner);
                x.press = [owner, i] {
                    if (owner)
                        owner->removeAt(i);
                };
                items << x;
            }
            return items;
        };
        describeAccessible(this, std::move(a11y));
    }

    // Rectangles in Content coordinates. Entry i belongs to address i of m_list, and paintEvent
    // relies on there being no more pills than addresses.
    struct Pill {
        QRect box;
        QRect label;
        QRect remove; // empty when removal is off
    };
    std::vector<Pill> pills;
    QRect entryBox;

    // Works in three passes: measure each item, wrap the items into rows, then split each pill
    // into label and remove areas. Returns the height used, and rebuilds pills and entryBox from
    // nothing, so offsets that relayout adds later do not pile up.
    int layoutFor(int innerWidth)
    {
        const ScaleBinding* s = m_owner->m_scale;
        const QFontMetrics fm(s->font(multiEmailPillLabelStyle()));
        const QFontMetricsF fmF(s->font(multiEmailPillLabelStyle()));
        const bool editable = !m_owner->m_in.disabled;
        const int maxPill = s->px(m_owner->m_in.width - 18);
        const int h = s->px(kPillHeight), gap = s->px(kSpacing);
        std::vector<QSize> sizes;
        const QStringList& emails = m_owner->m_list.emails();
        for (int i = 0; i < emails.size(); ++i) {
            // Rounded up: a width rounded down would elide the address it measured.
            int textW = int(std::ceil(fmF.horizontalAdvance(emails[i])));
            // An empty optional never equals an index, so this is false for each pill when nothing
            // is being edited. The pill under edit is measured by its live text, so it grows while
            // typing.
            if (m_owner->m_editingIndex == i)
                textW = std::max(s->px(kEditorMinWidth), fm.horizontalAdvance(m_owner->m_editCtrl->text()) + s->px(kCaret));
            int w = s->px(kPillLeft) + textW + s->px(kPillRight);
            if (editable)
                w += s->px(kXGap) + s->px(kXTarget);
            // At factor 1 a text 100 wide gives 10 + 100 + 6 + 6 + 22 = 144, or 116 without the
            // remove button. Longer pills are capped here and their text is elided when painted.
            sizes.push_back({std::min(w, maxPill), h});
        }
        const bool showEntry = editable;
        if (showEntry) {
            int entryW = std::max(s->px(kEntryMinWidth), fm.horizontalAdvance(m_owner->m_entryCtrl->text()) + s->px(kCaret));
            if (emails.isEmpty()) // the hint shows in full
                entryW = std::max(entryW, fm.horizontalAdvance(m_owner->m_in.hintText) + s->px(kCaret));
            sizes.push_back({std::min(entryW, std::max(innerWidth, s->px(kEntryMinWidth))), h});
        }
        // Rows: wrap when the next item does not fit.
        pills.clear();
        int x = 0, y = 0;
        std::vector<QRect> rects;
        for (const QSize& sz : sizes) {
            // The x > 0 test keeps an item wider than the row at the start of its row instead of
            // leaving a blank row above it. With an inner width of 300, two pills of 144 share a
            // row (149 + 144 = 293), and an entry of 80 at x 298 moves down to y 27.
            if (x > 0 && x + sz.width() > innerWidth) {
                x = 0;
                y += h + gap;
            }
            rects.push_back(QRect(QPoint(x, y), sz));
            x += sz.width() + gap;
        }
        for (int i = 0; i < emails.size(); ++i) {
            Pill p;
            p.box = rects[size_t(i)];
            // QRect::right() is the last pixel inside the box, not the edge after it. For a box
            // 144 wide at x 0 it is 143, so the label covers 10 to 109, the full 100 of the text,
            // and the remove area below covers 116 to 137.
            const int right = editable ? p.box.right() - s->px(kPillRight) - s->px(kXTarget) - s->px(kXGap)
                                       : p.box.right() - s->px(kPillRight);
            p.label = QRect(QPoint(p.box.left() + s->px(kPillLeft), p.box.top()), QPoint(right, p.box.bottom()));
            if (editable)
                p.remove = QRect(p.box.right() - s->px(kPillRight) - s->px(kXTarget) + 1, p.box.top(), s->px(kXTarget),
                                 h);
            pills.push_back(p);
        }
        // The entry was pushed last, so it is the last rectangle. In read-only mode without
        // addresses rects is empty, and the height falls back to one row.
        entryBox = showEntry ? rects.back() : QRect();
        return rects.empty() ? h : rects.back().bottom() + 1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ScaleBinding* s = m_owner->m_scale;
        const double r = 12 * s->factor();
        p.setFont(s->font(multiEmailPillLabelStyle()));
        const QStringList& emails = m_owner->m_list.emails();
        for (int i = 0; i < int(pills.size()); ++i) {
            const Pill& pill = pills[size_t(i)];
            p.setPen(Qt::NoPen);
            p.setBrush(kPillFill);
            p.drawRoundedRect(QRectF(pill.box), r, r);
            // The pill being edited gets no painted text, since the line edit lies over its label.
            if (m_owner->m_editingIndex != i) {
                p.setPen(Qt::white);
                p.drawText(pill.label, Qt::AlignVCenter | Qt::AlignLeft,
                           p.fontMetrics().elidedText(emails[i], Qt::ElideRight, pill.label.width()));
            }
            if (!pill.remove.isEmpty()) {
                // The x glyph: 9 x 10, two rounded strokes, white at 60 %.
                const QPointF c = QRectF(pill.remove).center();
                const double gw = 9 * s->factor(), gh = 10 * s->factor();
                QPen pen(QColor::fromRgba(0x99FFFFFF), 1.4 * s->factor(), Qt::SolidLine, Qt::RoundCap);
                p.setPen(pen);
                p.drawLine(QPointF(c.x() - gw / 2, c.y() - gh / 2), QPointF(c.x() + gw / 2, c.y() + gh / 2));
                p.drawLine(QPointF(c.x() + gw / 2, c.y() - gh / 2), QPointF(c.x() - gw / 2, c.y() + gh / 2));
            }
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_owner->m_in.disabled)
            return;
        const QPoint pos = e->position().toPoint();
        Qt::CursorShape shape = Qt::IBeamCursor;
        for (const Pill& p : pills)
            if (p.label.contains(pos) || p.remove.contains(pos))
                shape = Qt::PointingHandCursor;
        setCursor(shape);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (m_owner->m_in.disabled)
            return;
        const QPoint pos = e->position().toPoint();
        for (int i = 0; i < int(pills.size()); ++i) {
            if (pills[size_t(i)].remove.contains(pos)) {
                // Return at once: removeAt rebuilds pills, the vector this loop is walking.
                m_owner->removeAt(i);
                return;
            }
            if (pills[size_t(i)].label.contains(pos) && m_owner->m_editingIndex != i) {
                m_owner->editAt(i);
                return;
            }
        }
        // A press beside the pills goes to the entry, matching the I-beam cursor shown there.
        if (m_owner->m_focus)
            m_owner->m_focus->requestFocus();
    }

private:
    EmailTagInput* m_owner;
};

EmailTagInput::EmailTagInput(EmailTagInputInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_list(m_in.initialEmails, m_in.maxEmails)
{
    m_entryCtrl = new TextController(this);
    m_editCtrl = new TextController(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_content = new Content(this);
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false); // setWidget turns it on
    // relayout sets the content's size itself, so the scroll area must not resize it.
    m_scroll->setWidgetResizable(false);

    m_entry = new KitLineEdit(m_entryCtrl, m_content);
    m_entry->setObjectName(QStringLiteral("EmailTagInput.entry"));
    m_entry->setTextStyle(multiEmailPillLabelStyle());
    m_entry->setFormatters(noWhitespace());
    m_entry->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_entry->setOnEdited([this](const QString& t) { onEntryEdited(t); });
    m_editor = new KitLineEdit(m_editCtrl, m_content);
    m_editor->setObjectName(QStringLiteral("EmailTagInput.pillEdit"));
    m_editor->setTextStyle(multiEmailPillLabelStyle());
    m_editor->setFormatters(noWhitespace());
    m_editor->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Each keystroke lays out again, because the pill's width follows the edited text.
    m_editor->setOnEdited([this](const QString&) { relayout(); });
    m_editor->setKeyHook([this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        commitEdit();
        return true;
    });
    m_editor->hide();
    // Both are placed by geometry: a form's line-edit rules (a minimum height)
    // would make them taller than their row and push the text below it.
    for (KitLineEdit* edit : {m_entry, m_editor})
        edit->setStyleSheet(edit->styleSheet() + QStringLiteral(" QLineEdit { min-height: 0px; }"));

    // The host may supply the focus handle; otherwise the widget makes its own. m_ownsFocus also
    // decides whether Backspace in an empty entry pulls back the last address.
    if (m_in.focus) {
        m_focus = m_in.focus;
    } else {
        m_focus = new FocusHandle(this);
        m_focus->setObjectName(QStringLiteral("EmailTagInput.entry"));
        m_ownsFocus = true;
    }
    m_focus->attach(m_entry);
    m_entry->setKeyHook([this](QKeyEvent* e) { return onEntryKey(e); }, true);
    connect(m_focus, &FocusHandle::focusChanged, this, [this](bool has) {
        // Leaving the field commits what was typed, as Enter does. The rebuild follows for gain
        // and loss alike, because the frame is painted differently with focus.
        if (!has && !m_entryCtrl->text().trimmed().isEmpty())
            commitEntry();
        rebuild();
    });
    m_editFocus = new FocusHandle(this);
    m_editFocus->setObjectName(QStringLiteral("EmailTagInput.pillEdit"));
    m_editFocus->attach(m_editor);
    connect(m_editFocus, &FocusHandle::focusChanged, this, [this](bool has) {
        // commitEdit ends with a rebuild of its own, so only the other cases need one here.
        if (!has && m_editingIndex)
            commitEdit();
        else
            rebuild();
    });
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    // Must come after m_scale is set, since relayout reads it.
    rebuild();
}

EmailTagInput::~EmailTagInput()
{
    // An uncommitted entry or edit is not reported.
    if (m_focus) {
        // The connections are cut before anything is torn down. A focus loss during destruction
        // would otherwise run the handlers above, which commit text and call the host's onChanged.
        m_focus->disconnect(this);
        m_focus->detach(m_entry);
    }
    m_editFocus->disconnect(this);
}

void EmailTagInput::setInputs(EmailTagInputInputs inputs)
{
    // Saved before the move overwrites them. The handle was attached in the constructor, so a
    // different one in the new inputs is ignored, and the current addresses stay as they are; only
    // the limit is passed on to the list.
    QStringList initial = m_in.initialEmails;
    FocusHandle* focus = m_in.focus;
    m_in = std::move(inputs);
    m_in.initialEmails = initial; // copied once
    m_in.focus = focus;
    m_list.setMaxEmails(m_in.maxEmails);
    rebuild();
}

static TextStyle pillStyleForHint()
{
    TextStyle s = multiEmailPillLabelStyle();
    s.color = QColor(255, 255, 255, 128);
    return s;
}

bool EmailTagInput::chromeFocused() const
{
    // The frame counts as focused for the entry and for the pill editor, so it stays lit when
    // focus moves into a pill.
    return (m_focus && m_focus->hasFocus()) || m_editFocus->hasFocus();
}

void EmailTagInput::rebuild()
{
    const bool disabled = m_in.disabled;
    m_entry->setVisible(!disabled);
    m_entry->setEnabled(m_list.canAddMore());
    m_entry->setPlaceholder(m_list.emails().isEmpty() ? m_in.hintText : QString(), pillStyleForHint());
    setAccessibleName(QStringLiteral("%1, %2 entered").arg(m_in.semanticLabel).arg(m_list.emails().size()));
    if (disabled) {
        // rebuild runs often, so the effect is created only once. The widget owns it, and
        // setGraphicsEffect(nullptr) below deletes it.
        if (!m_content->graphicsEffect()) {
            auto* effect = new QGraphicsOpacityEffect(m_content);
            effect->setOpacity(0.5);
            m_content->setGraphicsEffect(effect);
        }
        setCursor(Qt::ForbiddenCursor);
    } else {
        m_content->setGraphicsEffect(nullptr);
        unsetCursor();
    }
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents, disabled);
    relayout();
}

void EmailTagInput::relayout()
{
    const int w = m_scale->px(m_in.width);
    const int innerW = w - 2 * m_scale->px(kInsetX);
    const int contentH = m_content->layoutFor(innerW);
    // std::clamp is undefined when the lower bound exceeds the upper, hence the std::max for a
    // maxHeight below minHeight. At factor 1, content 49 high asks for 65; with a maxHeight of 60
    // the frame stops at 60, the viewport is 44 high and the content scrolls.
    const int framed = std::clamp(contentH + 2 * m_scale->px(kInsetY), m_scale->px(m_in.minHeight),
                                  m_scale->px(std::max(m_in.minHeight, m_in.maxHeight)));
    setFixedSize(w, framed);
    m_scroll->setGeometry(m_scale->px(kInsetX), m_scale->px(kInsetY), innerW, framed - 2 * m_scale->px(kInsetY));
    // Short content sits centred in the framed area.
    const int viewH = m_scroll->height();
    m_content->setFixedSize(innerW, std::max(contentH, viewH));
    // With content 22 high in a viewport of 28, the pills and the entry all move down by 3.
    // Painting and hit tests read the same rectangles, so they stay in step. An empty remove area
    // stays empty when moved.
    const int offset = contentH < viewH ? (viewH - contentH) / 2 : 0;
    if (offset) {
        for (auto& p : m_content->pills) {
            p.box.translate(0, offset);
            p.label.translate(0, offset);
            p.remove.translate(0, offset);
        }
        m_content->entryBox.translate(0, offset);
    }
    if (!m_content->entryBox.isEmpty())
        m_entry->setGeometry(m_content->entryBox);
    if (m_editingIndex && *m_editingIndex < int(m_content->pills.size())) {
        m_editor->setGeometry(m_content->pills[size_t(*m_editingIndex)].label);
        m_editor->show();
        m_editor->raise();
    } else {
        m_editor->hide();
    }
    m_content->update();
    update();
}

QSize EmailTagInput::sizeHint() const
{
    // relayout fixes the size, so the current size is the one to ask for.
    return size();
}

QRect EmailTagInput::pillLabelRect(int index) const
{
    if (index < 0 || index >= int(m_content->pills.size()))
        return {};
    // Mapped from the content to this widget, so the result follows the scroll position.
    return QRect(m_content->mapTo(this, m_content->pills[size_t(index)].label.topLeft()),
                 m_content->pills[size_t(index)].label.size());
}

QRect EmailTagInput::pillRemoveRect(int index) const
{
    if (index < 0 || index >= int(m_content->pills.size()) || m_content->pills[size_t(index)].remove.isEmpty())
        return {};
    return QRect(m_content->mapTo(this, m_content->pills[size_t(index)].remove.topLeft()),
                 m_content->pills[size_t(index)].remove.size());
}

void EmailTagInput::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF box = rect();
    // Read-only: the addresses alone, like the form's other read-only values,
    // without the box that asks for typing.
    if (m_in.disabled)
        return;
    // Error chrome comes before the focus test, so a field with an error looks the same with or
    // without focus.
    if (m_in.hasError) {
        paintErrorChrome(p, box, 12, f);
        return;
    }
    if (!chromeFocused()) {
        QPainterPath path;
        path.addRoundedRect(box, 13 * f, 13 * f);
        p.fillPath(path, QColor(255, 255, 255, 15));
        return;
    }
    const double r = 10 * f;
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    p.fillPath(path, QColor(255, 255, 255, 10));
    paintInnerShadow(p, box, InnerShadowSpec{QPointF(4, 5), 1.1, 0, Qt::black, 10}.scaled(f));
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, 128));
    g.setColorAt(1, QColor(255, 255, 255, 38));
    p.setPen(QPen(QBrush(g), 1.5 * f));
    p.setBrush(Qt::NoBrush);
    // Half of the 1.5 pen width, so the stroke lies fully inside the widget instead of being cut
    // at its edge.
    const double inset = 0.75 * f;
    p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), r, r);
}

void EmailTagInput::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_in.disabled && m_focus)
        m_focus->requestFocus();
}

void EmailTagInput::commitEntry(std::optional<QString> text)
{
    // The comma handler passes its own text; the other callers leave it out and the entry's
    // current text is used.
    const QString typed = text.value_or(m_entryCtrl->text());
    switch (m_list.commitEntry(typed)) {
    case EmailTagList::Commit::Empty:
        return;
    case EmailTagList::Commit::OverLimit:
    // The list did not change, so the text is dropped without a report. The layout still runs,
    // because the entry shrinks with its text.
    case EmailTagList::Commit::Duplicate:
        m_entryCtrl->clear();
        relayout();
        return;
    case EmailTagList::Commit::Added:
        // Clear before the rebuild: reaching the limit disables the entry, which takes its focus
        // away, and the focus handler would commit text still standing there.
        m_entryCtrl->clear();
        rebuild();
        report();
        return;
    }
}

void EmailTagInput::onEntryEdited(const QString& text)
{
    if (text.endsWith(QLatin1Char(',')))
        commitEntry(text.chopped(1));
    relayout();
}

bool EmailTagInput::onEntryKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A held Enter commits once; the repeats are still reported as handled.
        if (!event->isAutoRepeat())
            commitEntry();
        return true;
    }
    // Backspace in an empty entry takes the last address off the list and puts it back as editable
    // text. The host is told of the shorter list at once, before the text is committed again.
    if (m_ownsFocus && event->key() == Qt::Key_Backspace && m_entryCtrl->text().isEmpty()) {
        auto last = m_list.takeLast();
        if (!last)
            return false;
        m_entryCtrl->setText(*last);
        rebuild();
        report();
        return true;
    }
    return false;
}

void EmailTagInput::editAt(int index)
{
    if (!m_entryCtrl->text().trimmed().isEmpty())
        commitEntry();
    if (index < 0 || index >= m_list.emails().size())
        return;
    // Set before the rebuild, because relayout uses the index to size the pill and to place and
    // show the editor. Focus is requested last, when the editor is visible.
    m_editingIndex = index;
    m_editCtrl->setText(m_list.emails()[index]);
    rebuild();
    m_editFocus->requestFocus();
}

void EmailTagInput::commitEdit()
{
    if (!m_editingIndex)
        return;
    const int index = *m_editingIndex;
    // Reset before the rebuild hides the editor. If hiding it takes the focus away, the focus
    // handler then finds no open edit and does not commit a second time.
    m_editingIndex.reset();
    m_list.commitEdit(index, m_editCtrl->text());
    m_editCtrl->clear();
    rebuild();
    report();
}

void EmailTagInput::removeAt(int index)
{
    if (index < 0 || index >= m_list.emails().size())
        return;
    if (m_editingIndex) {
        const int edited = *m_editingIndex;
        m_editingIndex.reset();
        if (edited == index) {
            // The edited pill itself goes: its edit goes with it.
            m_editCtrl->clear();
        } else {
            // Another pill is edited: the edit ends first, and one report
            // below covers both changes.
            const auto before = m_list.emails().size();
            m_list.commitEdit(edited, m_editCtrl->text());
            m_editCtrl->clear();
            // Committing the edit can drop the edited address, which moves later ones down by one.
            // With three addresses, editing 0 and removing 2: if address 0 disappears, the one to
            // remove is now at 1. An edited pill after the removed one does not shift it.
            if (m_list.emails().size() < before && edited < index)
                --index;
        }
    }
    m_list.removeAt(index);
    rebuild();
    report();
}

void EmailTagInput::report()
{
    if (m_in.onChanged)
        m_in.onChanged(m_list.emails());
}

} // namespace ferrolyn
