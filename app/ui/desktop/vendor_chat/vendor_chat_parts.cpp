/*
 * Draws and wires the small widgets around the chat's message list, from the header down to the
 * emoji grid. Those that paint themselves take their sizes from a ScaleBinding, whose callback
 * asks for a new layout and a repaint. Data comes in through setters, and user actions leave
 * through signals or through callbacks stored by the toolbar's setInputs. The input bar is the
 * most delicate part: it mirrors a ChatComposerController in both directions, and m_syncing keeps
 * the two from answering each other's changes.
 */
#include "ui/desktop/vendor_chat/vendor_chat_parts.h"

#include "ui/responsive/ui_scale.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

namespace ferrolyn {

namespace vendor_chat_parts_detail {

const QColor kText(0xF9, 0xFA, 0xFB);
const QColor kMuted(0x9C, 0xA3, 0xAF);
const QColor kAccent(0x32, 0xFF, 0x6C);
const QColor kPill(0x25, 0x63, 0xEB);
const QColor kPillHover(0x1D, 0x4E, 0xD8);

QFont font(double px, double factor, int weight = 400)
{
    QFont f(QStringLiteral("Inter"));
    // Qt does not accept pixel sizes of 0 or less, so a very small factor ends at 1.
    f.setPixelSize(std::max(1, scaledPx(px, factor)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace vendor_chat_parts_detail

namespace vcp = vendor_chat_parts_detail;

// ---- header

VendorChatHeader::VendorChatHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vendorChatHeader"));
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VendorChatHeader::setParticipant(const VendorChatParticipant& participant)
{
    m_participant = participant;
    update();
}

QString VendorChatHeader::titleText() const
{
    return m_participant.title;
}

QSize VendorChatHeader::sizeHint() const
{
    const double f = m_scale->factor();
    return {scaledPx(200, f), scaledPx(66, f)};
}

void VendorChatHeader::paintEvent(QPaintEvent*)
{
    const double f = m_scale->factor();
    QPainter p(this);
    const int pad = scaledPx(12, f);
    const int w = width() - 2 * pad;
    int y = scaledPx(8, f);
    // Draws one line and moves y down by that line's height, so the calls below must stay in
    // display order. An empty name still takes up its line.
    const auto line = [&](const QString& text, const QFont& font, const QColor& color) {
        const QFontMetrics fm(font);
        p.setFont(font);
        p.setPen(color);
        // Control characters are removed before the text is measured, so the string that is cut to
        // fit w is the one that gets drawn.
        p.drawText(QRect(pad, y, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(stripChatControlChars(text), Qt::ElideRight, w));
        y += fm.height();
    };
    line(m_participant.title, vcp::font(15, f, 700), vcp::kText);
    line(m_participant.companyName, vcp::font(12, f), vcp::kMuted);
    line(m_participant.personName, vcp::font(12, f), vcp::kMuted);
    p.setPen(QColor(255, 255, 255, 30));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

// ---- status banner

VendorChatStatusBanner::VendorChatStatusBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vendorChatStatusBanner"));
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Makes the layout ask heightForWidth, since the wrapped text grows taller as the banner gets
    // narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setVisible(false);
}

void VendorChatStatusBanner::setText(const std::optional<QString>& text)
{
    // A missing text and an empty one are treated alike: both hide the banner.
    m_text = text.value_or(QString());
    setVisible(!m_text.isEmpty());
    updateGeometry();
    update();
}

int VendorChatStatusBanner::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return 0;
    const double f = m_scale->factor();
    const QFontMetrics fm(vcp::font(12, f));
    const int pad = scaledPx(10, f);
    // Wraps at the width that paintEvent leaves for the text, and at no less than 10 px so that a
    // tiny banner still has a usable width. With a pad of 10 and a width of 300 the text wraps at
    // 270, and an 18 px high line gives a banner height of 38.
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(10, width - 3 * pad), 10000), Qt::TextWordWrap, m_text);
    return r.height() + 2 * pad;
}

QSize VendorChatStatusBanner::sizeHint() const
{
    // A width of 0 gives the text nothing to wrap in, so 200 is used until there is a real one.
    return {width() > 0 ? width() : 200, heightForWidth(width() > 0 ? width() : 200)};
}

void VendorChatStatusBanner::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    const double f = m_scale->factor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int pad = scaledPx(10, f);
    const QRectF box = QRectF(rect()).adjusted(pad / 2.0, 1, -pad / 2.0, -1);
    QLinearGradient border(box.topLeft(), box.topRight());
    border.setColorAt(0, QColor(0x32, 0xFF, 0x6C, 160));
    border.setColorAt(1, QColor(0x60, 0xA5, 0xFA, 160));
    p.setPen(QPen(QBrush(border), 1));
    p.setBrush(QColor(255, 255, 255, 14));
    p.drawRoundedRect(box, scaledPxF(8, f), scaledPxF(8, f));
    p.setFont(vcp::font(12, f));
    p.setPen(vcp::kText);
    // One pad on the left and two on the right make up the 3 * pad that heightForWidth takes off.
    // The two must change together, or the text wraps differently from what was measured and no
    // longer fits.
    const QRect textRect = rect().adjusted(pad, pad, -2 * pad, -pad);
    p.drawText(textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, m_text);
    // The bar stands in the extra pad on the right: with a pad of 10 and a width of 300 the text
    // ends at x = 279 and the bar starts at 284.
    p.fillRect(QRect(textRect.right() + pad / 2, textRect.top(), std::max(1, scaledPx(2, f)), textRect.height()), Qt::white);
}

// ---- input bar

VendorChatInputBar::VendorChatInputBar(ChatComposerController* composer, QWidget* parent)
    : QTextEdit(parent), m_composer(composer)
{
    setObjectName(QStringLiteral("vendorChatInputBar"));
    // Styles belong to the composer and are painted by pushToEditor, so the editor takes in no
    // formatting of its own.
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    setStyleSheet(QStringLiteral("QTextEdit { background: rgba(255,255,255,0.06); color: #F9FAFB; border: 1px solid "
                                 "rgba(255,255,255,0.12); border-radius: 8px; padding: 4px; }"));
    m_scale = new ScaleBinding(this, [this] {
        setFixedHeight(scaledPx(70, m_scale->factor()));
        document()->setDefaultFont(vcp::font(13, m_scale->factor()));
        pushToEditor();
    });
    setFixedHeight(scaledPx(70, m_scale->factor()));
    document()->setDefaultFont(vcp::font(13, m_scale->factor()));
    setPlaceholderText(QStringLiteral("Type your message..."));
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        // Formatting applied by pushToEditor raises contentsChange too. Without this test it would
        // be read back as typing and reported through userEdited.
        if (m_syncing)
            return;
        // The composer is brought up to date first, because the signal carries the composer's
        // text.
        pullFromEditor();
        Q_EMIT userEdited(m_composer->text());
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        // A caret move without an edit also has to reach the composer, which holds the selection
        // that styles and inserted emoji work on.
        if (!m_syncing)
            pullFromEditor();
    });
    connect(m_composer, &ChatComposerController::changed, this, [this] {
        // Brings in changes made on the composer from outside, such as an inserted emoji or a
        // draft cleared after a send.
        if (!m_syncing)
            pushToEditor();
    });
}

void VendorChatInputBar::setSending(bool sending, const QString& hint)
{
    m_sending = sending;
    // setReadOnly replaces the interaction flags, so the selection flags have to be set after it.
    // The draft can then still be selected by mouse and keyboard during a send, and
    // setReadOnly(false) brings the editing flags back.
    setReadOnly(sending);
    if (sending)
        setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setPlaceholderText(hint);
}

// Copies the editor's plain text and selection into the composer, then pushes the result back so
// that the styles worked out there become visible. The anchor is the fixed end of the selection
// and the position its moving end, so a selection made backwards keeps its direction.
void VendorChatInputBar::pullFromEditor()
{
    const QTextCursor c = textCursor();
    ChatTextValue value;
    value.text = toPlainText();
    value.selectionBase = c.anchor();
    value.selectionExtent = c.position();
    const QSignalBlocker block(m_composer);
    m_syncing = true;
    m_composer->setValue(value);
    m_syncing = false;
    pushToEditor(); // the styles of the typed characters
}

// Makes the editor show the composer's text, styles and selection, in that order, since replacing
// the text would lose both of the others. m_syncing stays set throughout, so the signals raised
// here are not taken for user input.
void VendorChatInputBar::pushToEditor()
{
    m_syncing = true;
    const ChatTextValue& value = m_composer->value();
    // Replaced only when it differs, because setPlainText also resets the caret and the undo
    // history; during normal typing the texts already match.
    if (toPlainText() != value.text)
        setPlainText(value.text);
    QTextCursor all(document());
    int at = 0;
    // The runs follow one another without positions of their own, so at adds up their lengths. A
    // run "ab" followed by "cd" formats 0 to 2 and then 2 to 4, which works because QString sizes
    // and cursor positions both count UTF-16 units.
    for (const ChatPaintRun& run : m_composer->paintRuns(false)) {
        all.setPosition(at);
        all.setPosition(at + int(run.text.size()), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        // The style is a bit set: 1 for bold, 2 for italic and 4 for underline, so 5 is bold and
        // underlined. The normal weight is written out as well, to take bold off text that has
        // lost it.
        format.setFontWeight(run.style & 1 ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.style & 2);
        format.setFontUnderline(run.style & 4);
        all.mergeCharFormat(format);
        at += int(run.text.size());
    }
    QTextCursor caret(document());
    const int length = int(value.text.size());
    if (value.selectionValid()) {
        // Clamped because a cursor cannot be placed past the end of the text. Without a valid
        // selection the caret goes to the end.
        caret.setPosition(std::clamp(value.selectionBase, 0, length));
        caret.setPosition(std::clamp(value.selectionExtent, 0, length), QTextCursor::KeepAnchor);
    } else {
        caret.setPosition(length);
    }
    // The caret takes the pending style, so the next typed character shows it.
    QTextCharFormat caretFormat;
    const bool bold = m_composer->isActive(ChatInlineStyle::bold);
    caretFormat.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    caretFormat.setFontItalic(m_composer->isActive(ChatInlineStyle::italic));
    caretFormat.setFontUnderline(m_composer->isActive(ChatInlineStyle::underline));
    setTextCursor(caret);
    // With a selection, setCurrentCharFormat would format the selected text itself and flatten a
    // mix of styles into one.
    if (!caret.hasSelection())
        setCurrentCharFormat(caretFormat);
    m_syncing = false;
}

void VendorChatInputBar::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift with Return or with the keypad's Enter sends. Without Shift the key goes on to
    // QTextEdit and starts a new line.
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        Q_EMIT sendRequested();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void VendorChatInputBar::insertFromMimeData(const QMimeData* source)
{
    if (m_sending || !source)
        return;
    // Pasted text only: never markup.
    insertPlainText(source->text());
}

// ---- toolbar buttons

ChatToolbarIconButton::ChatToolbarIconButton(QString icon, QString label, QWidget* parent)
    : QAbstractButton(parent), m_icon(std::move(icon))
{
    // Uses m_icon because the icon argument has already been moved from. The same name selects the
    // drawing in paintEvent and is what VendorChatToolbar::button searches for.
    setObjectName(QStringLiteral("chatToolbar_") + m_icon);
    setAccessibleName(label);
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    setCheckable(false);
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Runs a copy, because the action may replace m_action while it is running: the emoji
        // action refreshes the composer, which ends in setInputs and setAction on this very
        // button.
        if (auto action = m_action)
            action();
    });
}

void ChatToolbarIconButton::setActive(bool active)
{
    m_active = active;
    // The active state is otherwise only painted, so it is given to assistive tools as a
    // description.
    setAccessibleDescription(active ? QStringLiteral("selected") : QString());
    update();
}

void ChatToolbarIconButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
}

QSize ChatToolbarIconButton::sizeHint() const
{
    const int s = scaledPx(28, m_scale->factor());
    return {s, s};
}

void ChatToolbarIconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChatToolbarIconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ChatToolbarIconButton::paintEvent(QPaintEvent*)
{
    const double f = m_scale->factor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = m_hovered || m_active;
    if (m_active) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x32, 0xFF, 0x6C, 40));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), scaledPxF(6, f), scaledPxF(6, f));
    }
    const QColor color = lit ? vcp::kAccent : vcp::kText;
    const double s = scaledPxF(20, f);
    const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
    QPen pen(color, std::max(1.0, scaledPxF(1.6, f)));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (m_icon == QLatin1String("emoji")) {
        p.drawEllipse(box.adjusted(2, 2, -2, -2));
        p.setBrush(color);
        p.drawEllipse(QPointF(box.center().x() - s * 0.16, box.center().y() - s * 0.1), s * 0.04, s * 0.04);
        p.drawEllipse(QPointF(box.center().x() + s * 0.16, box.center().y() - s * 0.1), s * 0.04, s * 0.04);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // From 200 degrees over a sweep of 140 the arc passes the lowest point at 270 and forms
        // the smile.
        p.drawArc(box.adjusted(s * 0.28, s * 0.3, -s * 0.28, -s * 0.22), 200 * 16, 140 * 16);
    } else if (m_icon == QLatin1String("attachment")) {
        // One open line: down the right side, around the bottom, up the left side, over a narrower
        // top and down the inner leg. Negative sweeps turn clockwise, and arcTo bridges the small
        // gap before the top arc with a straight piece.
        QPainterPath clip;
        const double cx = box.center().x();
        clip.moveTo(cx + s * 0.18, box.top() + s * 0.3);
        clip.lineTo(cx + s * 0.18, box.bottom() - s * 0.25);
        clip.arcTo(QRectF(cx - s * 0.18, box.bottom() - s * 0.43, s * 0.36, s * 0.36), 0, -180);
        clip.lineTo(cx - s * 0.18, box.top() + s * 0.2);
        clip.arcTo(QRectF(cx - s * 0.18, box.top() + s * 0.05, s * 0.24, s * 0.24), 180, -180);
        clip.lineTo(cx + s * 0.06, box.bottom() - s * 0.3);
        p.drawPath(clip);
    } else {
        QFont glyph(QStringLiteral("Inter"));
        glyph.setPixelSize(std::max(1, int(s * 0.8)));
        glyph.setBold(m_icon == QLatin1String("bold"));
        glyph.setItalic(m_icon == QLatin1String("italic"));
        glyph.setUnderline(m_icon == QLatin1String("underline"));
        p.setFont(glyph);
        // Names other than "bold" and "italic" end at the letter U, so a new icon needs a branch
        // of its own above.
        p.drawText(box, Qt::AlignCenter, m_icon == QLatin1String("bold") ? QStringLiteral("B")
                                         : m_icon == QLatin1String("italic") ? QStringLiteral("I")
                                                                              : QStringLiteral("U"));
    }
}

// ---- send button

VendorChatSendButton::VendorChatSendButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("vendorChatSend"));
    setText(QStringLiteral("SEND"));
    setAccessibleName(QStringLiteral("SEND"));
    setCursor(Qt::PointingHandCursor);
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (auto action = m_action)
            action();
    });
}

void VendorChatSendButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    // Repaints because the drawing uses paintedOpacity(), which is read again with the new action
    // in place.
    update();
}

QSize VendorChatSendButton::sizeHint() const
{
    const double f = m_scale->factor();
    return {scaledPx(76, f), scaledPx(32, f)};
}

void VendorChatSendButton::paintEvent(QPaintEvent*)
{
    const double f = m_scale->factor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(paintedOpacity());
    p.setPen(Qt::NoPen);
    p.setBrush(vcp::kAccent);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), scaledPxF(6, f), scaledPxF(6, f));
    p.setPen(QColor(0x0B, 0x0F, 0x14));
    p.setFont(vcp::font(13, f, 700));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("SEND"));
}

// ---- toolbar

VendorChatToolbar::VendorChatToolbar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vendorChatToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_emoji = new ChatToolbarIconButton(QStringLiteral("emoji"), QStringLiteral("Emoji"), this);
    m_bold = new ChatToolbarIconButton(QStringLiteral("bold"), QStringLiteral("Bold"), this);
    m_italic = new ChatToolbarIconButton(QStringLiteral("italic"), QStringLiteral("Italic"), this);
    m_underline = new ChatToolbarIconButton(QStringLiteral("underline"), QStringLiteral("Underline"), this);
    m_attach = new ChatToolbarIconButton(QStringLiteral("attachment"), QStringLiteral("Attachment"), this);
    m_send = new VendorChatSendButton(this);
    // The casts give the list one element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(m_emoji), static_cast<QWidget*>(m_bold), static_cast<QWidget*>(m_italic),
                       static_cast<QWidget*>(m_underline), static_cast<QWidget*>(m_attach)})
        row->addWidget(w);
    row->addStretch(1);
    row->addWidget(m_send);
}

// Replaces the whole state at once: an action left empty in the inputs clears the one stored
// before. The buttons remain enabled and simply do nothing when clicked without an action.
void VendorChatToolbar::setInputs(const VendorChatToolbarInputs& in)
{
    m_emoji->setVisible(in.showEmoji);
    m_attach->setVisible(in.showAttachment);
    m_emoji->setAction(in.onEmoji);
    m_bold->setAction(in.onBold);
    m_italic->setAction(in.onItalic);
    m_underline->setAction(in.onUnderline);
    m_attach->setAction(in.onAttach);
    m_bold->setActive(in.isBold);
    m_italic->setActive(in.isItalic);
    m_underline->setActive(in.isUnderline);
    m_send->setAction(in.onSend);
}

// Finds a button by its icon name; the send button is not among them, and an unknown name gives
// null.
ChatToolbarIconButton* VendorChatToolbar::button(const QString& icon) const
{
    for (ChatToolbarIconButton* b : {m_emoji, m_bold, m_italic, m_underline, m_attach}) {
        if (b->icon() == icon)
            return b;
    }
    return nullptr;
}

// ---- pill, chip, emoji

QString newMessagePillText(int count)
{
    // Counts below 2 share the singular text, so 0 also reads "1 new message"; the panel shows the
    // pill only for counts above 0. A count of 5 gives "5 new messages".
    return count < 2 ? QStringLiteral("1 new message") : QString::number(count) + QStringLiteral(" new messages");
}

QString pendingAttachmentLabel(const QString& fileName)
{
    if (fileName.size() <= 22)
        return fileName;
    // Keeps the start and the end, so that a short extension stays readable.
    // "purchase-order-final-v12.pdf" has 28 characters and becomes "purchase-o...-v12.pdf" with
    // 21.
    return fileName.left(10) + QStringLiteral("...") + fileName.right(8);
}

QStringList chatEmojiList()
{
    static const char32_t kCodes[][2] = {
        {0x1F600, 0}, {0x1F601, 0}, {0x1F602, 0}, {0x1F923, 0}, {0x1F60A, 0}, {0x1F609, 0}, {0x1F60D, 0}, {0x1F618, 0},
        {0x1F61C, 0}, {0x1F914, 0}, {0x1F60E, 0}, {0x1F622, 0}, {0x1F62D, 0}, {0x1F621, 0}, {0x1F631, 0}, {0x1F44D, 0},
        {0x1F44E, 0}, {0x1F44F, 0}, {0x1F64F, 0}, {0x1F4AA, 0}, {0x1F525, 0}, {0x1F389, 0}, {0x2705, 0},  {0x274C, 0},
        {0x26A0, 0xFE0F}, {0x1F4E6, 0}, {0x1F69A, 0}, {0x1F4B0, 0}, {0x1F4C4, 0}, {0x2764, 0xFE0F}, {0x1F44B, 0}, {0x1F91D, 0},
    };
    QStringList out;
    // A zero in the second slot means the emoji is a single code point. The length is passed
    // because the entries have no terminator.
    for (const auto& code : kCodes)
        out << QString::fromUcs4(code, code[1] ? 2 : 1);
    return out;
}

VendorChatNewMessagePill::VendorChatNewMessagePill(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("vendorChatNewMessagePill"));
    setCursor(Qt::PointingHandCursor);
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
}

void VendorChatNewMessagePill::setCount(int count)
{
    m_count = count;
    // The text has to be set before the resize, since sizeHint measures text().
    setText(newMessagePillText(count));
    resize(sizeHint());
    update();
}

QSize VendorChatNewMessagePill::sizeHint() const
{
    const double f = m_scale->factor();
    const QFontMetrics fm(vcp::font(12, f, 600));
    // The extra 40 covers the 26 left of the text, where the triangle sits, and the 10 on the
    // right, with 4 to spare. At factor 1 a text 100 px wide gives a pill of 140 with 104 px for
    // the text.
    return {fm.horizontalAdvance(text()) + scaledPx(40, f), scaledPx(28, f)};
}

void VendorChatNewMessagePill::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void VendorChatNewMessagePill::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void VendorChatNewMessagePill::paintEvent(QPaintEvent*)
{
    const double f = m_scale->factor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_hovered ? vcp::kPillHover : vcp::kPill);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const double t = scaledPxF(8, f);
    const QPointF c(scaledPxF(16, f), height() / 2.0);
    QPainterPath tri;
    // The two upper corners and the lower tip make an arrow pointing down, towards the new
    // messages. With t = 8 and the centre at x = 16 it spans 12 to 20.
    tri.moveTo(c.x() - t / 2, c.y() - t / 3);
    tri.lineTo(c.x() + t / 2, c.y() - t / 3);
    tri.lineTo(c.x(), c.y() + t / 2);
    tri.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(tri);
    p.setPen(Qt::white);
    p.setFont(vcp::font(12, f, 600));
    p.drawText(rect().adjusted(scaledPx(26, f), 0, -scaledPx(10, f), 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

VendorChatAttachmentChip::VendorChatAttachmentChip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vendorChatAttachmentChip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    auto* icon = new QLabel(QStringLiteral("\U0001F4CE"), this);
    icon->setTextFormat(Qt::PlainText);
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setStyleSheet(QStringLiteral("color: #F9FAFB;"));
    // The label takes the room the chip gives it; the name is cut to that room.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->installEventFilter(this);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("vendorChatAttachmentRemove"));
    close->setText(QStringLiteral("\u2715"));
    close->setCursor(Qt::PointingHandCursor);
    close->setAutoRaise(true);
    m_close = close;
    row->addWidget(icon);
    row->addWidget(m_name, 1);
    row->addWidget(m_close);
    connect(m_close, &QAbstractButton::clicked, this, &VendorChatAttachmentChip::removeClicked);
}

void VendorChatAttachmentChip::setFile(const QString& fileName, bool removable)
{
    // The name is shortened twice: here to a fixed number of characters, and in elideName to the
    // pixels the label really has. label() returns this first form, shownName() the second.
    m_full = stripChatControlChars(pendingAttachmentLabel(fileName));
    m_name->setToolTip(QString());
    m_close->setVisible(removable);
    elideName();
}

void VendorChatAttachmentChip::elideName()
{
    // Before the first layout the label has no width yet: show the whole name until it does.
    const int room = m_name->width();
    const QString shown = room > 0 && m_name->isVisible() ? m_name->fontMetrics().elidedText(m_full, Qt::ElideRight, room)
                                                          : m_full;
    // Setting a text can cause a new layout and a Resize event, which leads back here through
    // eventFilter; skipping an equal text ends that circle.
    if (m_name->text() != shown)
        m_name->setText(shown);
}

bool VendorChatAttachmentChip::eventFilter(QObject* watched, QEvent* event)
{
    // Show counts as well as Resize, because a label sized while hidden still has the full name
    // and gets no further Resize when it appears.
    if (watched == m_name && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        elideName();
    return QWidget::eventFilter(watched, event);
}

QString VendorChatAttachmentChip::label() const
{
    return m_full;
}

QString VendorChatAttachmentChip::shownName() const
{
    return m_name->text();
}

bool VendorChatAttachmentChip::isRemovable() const
{
    // Asks isHidden, not isVisible: the latter is also false while the chip around the button is
    // hidden, even if the file may be removed.
    return !m_close->isHidden();
}

VendorChatEmojiGrid::VendorChatEmojiGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vendorChatEmojiGrid"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    const QStringList emoji = chatEmojiList();
    for (int i = 0; i < emoji.size(); ++i) {
        auto* b = new QToolButton(inner);
        b->setObjectName(QStringLiteral("chatEmoji_%1").arg(i));
        b->setText(emoji[i]);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        // Captured by value, because the list is a local that is gone when a button is clicked.
        const QString e = emoji[i];
        connect(b, &QToolButton::clicked, this, [this, e] { Q_EMIT picked(e); });
        // Sixteen to a row: index 17 lands in row 1, column 1, and the 32 emoji fill two rows.
        grid->addWidget(b, i / 16, i % 16);
    }
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    // The height is fixed, and rows that do not fit are reached by scrolling inside the area.
    setFixedHeight(72);
}

} // namespace ferrolyn
