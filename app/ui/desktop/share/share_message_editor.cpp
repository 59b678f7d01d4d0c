/*
 * Edits a share message and drives its toolbar and emoji grid. The controller holds the text,
 * selection and per-character formats; the text field mirrors it, and a highlighter paints the
 * formats over a plain document. Edits in the field go out through `pushToController`, changes
 * made elsewhere come in through `pullFromController`, and the shared `m_syncing` flag stops one
 * from setting off the other. The toolbar and the picker keep no message state: they report clicks
 * through callbacks, and the toolbar's lights are set from outside with `sync`. Sizes are design
 * values that a `ScaleBinding` turns into pixels, so each widget lays itself out again when the
 * scale changes.
 */
#include "ui/desktop/share/share_message_editor.h"

#include "ui/desktop/share/share_style.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ferrolyn {

namespace share_message_editor_detail {

constexpr double kMinBodyHeight = 90;
constexpr double kButton = 27.7;
constexpr double kButtonGap = 2;
constexpr double kEmojiCell = 30;
constexpr double kEmojiGap = 5;
constexpr double kEmojiMaxHeight = 70;

TextStyle bodyStyle()
{
    // The line height of 1.5 has to agree with the 150 percent block format set in
    // `ShareMessageBody::applyScale`, which is what spaces the lines in the document.
    TextStyle s;
    s.pixelSize = 12;
    s.lineHeight = 1.5;
    s.color = Qt::white;
    return s;
}

// Shows the controller's formats; the document itself stays plain text.
class MessageFormatHighlighter : public QSyntaxHighlighter {
public:
    // The base constructor attaches the highlighter to the document and makes the document its
    // parent, so nobody deletes it by hand.
    MessageFormatHighlighter(RichMessageController& ctrl, QTextDocument* doc) : QSyntaxHighlighter(doc), m_ctrl(ctrl) {}

protected:
    void highlightBlock(const QString& text) override
    {
        // There is one entry per UTF-16 unit of the text, line breaks included, so document
        // positions index it directly. `characterCount()` also counts the document's closing
        // paragraph mark, hence the minus one in the check below.
        const auto& runs = m_ctrl.runs();
        // While the field and the controller are out of step the base style stands.
        if (qsizetype(runs.size()) != m_ctrl.text().size() || m_ctrl.text().size() != document()->characterCount() - 1)
            return;
        // Runs are indexed over the whole document but `setFormat` wants offsets within the block,
        // so `base` is added only for the lookup.
        const int base = currentBlock().position();
        int from = 0;
        // Merges equal neighbours into one span. The loop goes one past the end so that the last
        // span is closed too: for "abcd" with "ab" bold, k = 2 formats (0, 2), and k = 4 closes
        // the plain rest without a format. An empty block never enters the loop.
        for (int k = 1; k <= text.size(); ++k) {
            if (k < text.size() && runs[std::size_t(base + k)] == runs[std::size_t(base + from)])
                continue;
            const MessageFormats f = runs[std::size_t(base + from)];
            if (f) {
                QTextCharFormat format;
                if (f.testFlag(MessageFormat::bold))
                    format.setFontWeight(QFont::Bold);
                if (f.testFlag(MessageFormat::italic))
                    format.setFontItalic(true);
                if (f.testFlag(MessageFormat::underline))
                    format.setFontUnderline(true);
                setFormat(from, k - from, format);
            }
            from = k;
        }
    }

private:
    // Held by reference and not owned: the controller has to outlive the document, because any
    // rehighlight reads it.
    RichMessageController& m_ctrl;
};

// One renderer per image, owned by the application.
QSvgRenderer* shareIconRenderer(const QString& path)
{
    // The `QPointer` turns null when the application deletes its renderers, so a later call makes
    // a new one and doesn't return a dangling pointer.
    static QHash<QString, QPointer<QSvgRenderer>> cache;
    QPointer<QSvgRenderer>& renderer = cache[path];
    if (!renderer)
        renderer = new QSvgRenderer(path, QCoreApplication::instance());
    return renderer;
}

// One clickable cell of the picker, drawn by hand. Its text is both the glyph shown and the
// accessible name.
class EmojiOption : public QAbstractButton {
public:
    EmojiOption(const QString& emoji, ScaleBinding& scale, QWidget* parent) : QAbstractButton(parent), m_scale(scale)
    {
        setText(emoji);
        setAccessibleName(emoji);
        // Without focus of its own, a click leaves the keyboard focus, and with it the caret, in
        // the message field.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setBrush(QColor(255, 255, 255, 40));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(rect()), m_scale.pxF(6), m_scale.pxF(6));
        }
        QFont font;
        // One colour emoji family each for macOS, Windows and Linux; Qt takes the first that is
        // installed.
        font.setFamilies({QStringLiteral("Apple Color Emoji"), QStringLiteral("Segoe UI Emoji"),
                          QStringLiteral("Noto Color Emoji")});
        font.setPixelSize(m_scale.px(18));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    // Borrowed from the picker, which therefore creates its binding before the first option.
    ScaleBinding& m_scale;
};

} // namespace share_message_editor_detail

namespace smd = share_message_editor_detail;

// The order matters: the text is set before the signals are connected, so filling the field is not
// reported back as an edit, and the binding comes last because `applyScale` uses the placeholder
// and the document.
ShareMessageBody::ShareMessageBody(RichMessageController& controller, QString placeholder, QWidget* parent)
    : QTextEdit(parent), m_ctrl(controller)
{
    setObjectName(QStringLiteral("shareMessageBody"));
    setAccessibleName(QStringLiteral("Message"));
    // Pasted text arrives without its styling, since formats live in the controller and not in the
    // document.
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: white; border: none; }"));
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setPlainText(m_ctrl.text());
    m_placeholder = new QLabel(std::move(placeholder), this);
    m_placeholder->setObjectName(QStringLiteral("shareMessagePlaceholder"));
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setWordWrap(true);
    m_placeholder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setStyleSheet(QStringLiteral("color: rgba(255,255,255,120); background: transparent;"));
    // Puts the label beneath the viewport, which shows it through its transparent background and
    // draws text and caret on top.
    m_placeholder->lower();
    m_highlighter = new smd::MessageFormatHighlighter(m_ctrl, document());
    // One keystroke can raise several of these signals. They share a slot that reads the complete
    // state, and the repeats end at its equality check.
    connect(this, &QTextEdit::textChanged, this, &ShareMessageBody::pushToController);
    connect(this, &QTextEdit::cursorPositionChanged, this, &ShareMessageBody::pushToController);
    connect(this, &QTextEdit::selectionChanged, this, &ShareMessageBody::pushToController);
    connect(&m_ctrl, &RichMessageController::changed, this, &ShareMessageBody::pullFromController);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ShareMessageBody::fitHeight);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    syncPlaceholder();
}

void ShareMessageBody::applyScale()
{
    const TextStyle style = smd::bodyStyle();
    setFont(m_scale->font(style));
    m_placeholder->setFont(m_scale->font(style));
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    // Merging the block format counts as a document change and would start a push. The old flag
    // value is put back, not plain false, so a call made during a sync doesn't end that sync
    // early.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    all.mergeBlockFormat(block);
    m_syncing = wasSyncing;
    fitHeight();
}

void ShareMessageBody::pushToController()
{
    if (m_syncing)
        return;
    const QTextCursor cursor = textCursor();
    // Anchor and position are passed in that order, so a selection dragged backwards keeps its
    // direction.
    TextEditingValue value{toPlainText(), cursor.anchor(), cursor.position(), -1, -1};
    // Before the field was ever focused the controller keeps "no selection".
    if (!m_ctrl.value().hasSelection() && value.text == m_ctrl.text() && !hasFocus())
        return;
    if (value == m_ctrl.value())
        return;
    // The controller's `changed` signal comes back while `setValue` runs; the flag makes
    // `pullFromController` ignore it, so the caret isn't reset during typing.
    m_syncing = true;
    m_ctrl.setValue(value);
    m_syncing = false;
    // The highlighting done at the edit itself still saw the old runs and may have skipped the
    // block because the lengths differed. Only now do the runs match the text.
    m_highlighter->rehighlight();
    syncPlaceholder();
}

// Brings the field in line with the controller. A change that leaves the text alone, such as a new
// format, skips the edit but still reaches the rehighlight at the end.
void ShareMessageBody::pullFromController()
{
    if (m_syncing)
        return;
    m_syncing = true;
    const QString now = toPlainText();
    const QString& wanted = m_ctrl.text();
    if (now != wanted) {
        // Replace only what differs so the untouched text keeps its blocks.
        qsizetype i = 0;
        const qsizetype limit = std::min(now.size(), wanted.size());
        while (i < limit && now.at(i) == wanted.at(i))
            ++i;
        // Counts the common tail, limited to `limit - i` so it can't overlap the common head. From
        // "abcd" to "abXd", i = 2 and j = 1, so only "c" is replaced by "X". From "aa" to "aaa", i
        // = 2 and j = 0, and one "a" is inserted at the end.
        qsizetype j = 0;
        while (j < limit - i && now.at(now.size() - 1 - j) == wanted.at(wanted.size() - 1 - j))
            ++j;
        QTextCursor edit(document());
        edit.setPosition(int(i));
        edit.setPosition(int(now.size() - j), QTextCursor::KeepAnchor);
        edit.insertText(wanted.mid(i, wanted.size() - i - j));
    }
    const TextEditingValue& v = m_ctrl.value();
    // Without a selection in the controller the caret stays where the edit left it. Otherwise both
    // ends are clamped to the text, because `setPosition` refuses positions outside the document.
    if (v.hasSelection()) {
        const int n = int(wanted.size());
        QTextCursor cursor = textCursor();
        cursor.setPosition(std::clamp(v.selectionBase, 0, n));
        cursor.setPosition(std::clamp(v.selectionExtent, 0, n), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    m_syncing = false;
    m_highlighter->rehighlight();
    syncPlaceholder();
}

void ShareMessageBody::syncPlaceholder()
{
    // Reads the controller's text and not the field's, so it must run after the two have been
    // synced.
    m_placeholder->setVisible(m_ctrl.text().isEmpty() && !hasFocus() && !m_placeholder->text().isEmpty());
}

void ShareMessageBody::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    syncPlaceholder();
    // With the focus held, the push no longer stops at "no selection", so the controller learns
    // the caret position even before anything is typed.
    pushToController();
}

void ShareMessageBody::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    syncPlaceholder();
}

void ShareMessageBody::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // The wrapped label's height depends on the width, so it is measured again before `fitHeight`
    // takes it into account.
    m_placeholder->setGeometry(0, 0, viewport()->width(), m_placeholder->heightForWidth(viewport()->width()));
    fitHeight();
}

QSize ShareMessageBody::sizeHint() const
{
    // Reports the height `fitHeight` last set, so a layout doesn't fall back to the default hint
    // of `QTextEdit`.
    return {QTextEdit::sizeHint().width(), height()};
}

QSize ShareMessageBody::minimumSizeHint() const
{
    return {0, m_scale ? m_scale->px(smd::kMinBodyHeight) : 90};
}

void ShareMessageBody::fitHeight()
{
    // The document's size signal is connected before the binding exists, so an early call has no
    // scale to work with.
    if (!m_scale)
        return;
    const int content = int(std::ceil(document()->size().height()));
    const int placeholder = m_placeholder->isVisible() ? m_placeholder->heightForWidth(viewport()->width()) : 0;
    // The field has no scroll bars, so it grows to the tallest of the three. With a minimum of 90,
    // content of 112.4 is rounded up to 113 and the field becomes 113 high, which keeps the last
    // line whole.
    const int h = std::max({m_scale->px(smd::kMinBodyHeight), content, placeholder});
    // Setting the height causes a resize, which calls this method again; the comparison ends that
    // loop.
    if (h != height())
        setFixedHeight(h);
}

ShareToolbarButton::ShareToolbarButton(QString icon, QString label, QWidget* parent)
    : QAbstractButton(parent), m_icon(std::move(icon))
{
    // Built from `m_icon` because `icon` was moved from in the initializer list. The same name
    // selects the image files in `paintEvent`.
    setObjectName(QStringLiteral("shareToolbar_") + m_icon);
    setAccessibleName(label);
    setToolTip(label);
    // Clicking a format button must not take the focus from the message, or the user would have to
    // click back before typing on.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    m_scale = new ScaleBinding(this, [this] {
        setFixedSize(sizeHint());
        update();
    });
    setFixedSize(sizeHint());
}

QSize ShareToolbarButton::sizeHint() const
{
    const int side = m_scale ? m_scale->px(smd::kButton) : 28;
    return {side, side};
}

void ShareToolbarButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void ShareToolbarButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void ShareToolbarButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void ShareToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover and active share one image, so an active button looks the same with or without the
    // pointer on it.
    const QString base = QStringLiteral(":/assets/share_pricing/") + m_icon;
    const QString path = base + (m_hovered || m_active ? QStringLiteral("_hover.svg") : QStringLiteral(".svg"));
    smd::shareIconRenderer(path)->render(&p, QRectF(rect()));
    if (m_icon == QLatin1String("emoji")) {
        if (m_overlay.isNull())
            m_overlay.load(QStringLiteral(":/assets/share_pricing/emoji.png"));
        // Leaves a sixth free on each side: in a 28 pixel button the picture is inset by about 4.7
        // and is about 18.7 wide. The opacity is set after the background is drawn and so affects
        // the picture alone.
        const double inset = width() / 6.0;
        p.setOpacity(0.86);
        p.drawPixmap(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_overlay, QRectF(m_overlay.rect()));
    }
}

ShareFormattingToolbar::ShareFormattingToolbar(std::function<void()> onEmoji,
                                               std::function<void(MessageFormat)> onFormat, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shareFormattingToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_emoji = new ShareToolbarButton(QStringLiteral("emoji"), QStringLiteral("Insert emoji"), this);
    m_bold = new ShareToolbarButton(QStringLiteral("bold"), QStringLiteral("Bold"), this);
    m_italic = new ShareToolbarButton(QStringLiteral("italic"), QStringLiteral("Italic"), this);
    m_underline = new ShareToolbarButton(QStringLiteral("underline"), QStringLiteral("Underline"), this);
    for (QWidget* b : {static_cast<QWidget*>(m_emoji), static_cast<QWidget*>(m_bold),
                       static_cast<QWidget*>(m_italic), static_cast<QWidget*>(m_underline)})
        row->addWidget(b);
    // The callback needs the pointer to the binding that is being constructed with it. The shared
    // slot is null until the constructor returns, so a call before then does nothing, and the
    // spacing is applied once explicitly afterwards.
    auto binding = std::make_shared<ScaleBinding*>(nullptr);
    *binding = new ScaleBinding(this, [row, binding] {
        if (*binding)
            row->setSpacing((*binding)->px(smd::kButtonGap));
    });
    row->setSpacing((*binding)->px(smd::kButtonGap));
    connect(m_emoji, &QAbstractButton::clicked, this, [onEmoji] {
        if (onEmoji)
            onEmoji();
    });
    const std::pair<ShareToolbarButton*, MessageFormat> formats[] = {
        {m_bold, MessageFormat::bold}, {m_italic, MessageFormat::italic}, {m_underline, MessageFormat::underline}};
    // Each lambda keeps its own copies of the callback and the format, as the local array is gone
    // once the constructor ends.
    for (const auto& [button, format] : formats)
        connect(button, &QAbstractButton::clicked, this, [onFormat, f = format] {
            if (onFormat)
                onFormat(f);
        });
}

// Sets all four lights from the caller's state. The click handlers leave them alone, so a button
// lights up only after the caller has accepted the change and calls this.
void ShareFormattingToolbar::sync(bool emojiOpen, MessageFormats active)
{
    m_emoji->setActive(emojiOpen);
    m_bold->setActive(active.testFlag(MessageFormat::bold));
    m_italic->setActive(active.testFlag(MessageFormat::italic));
    m_underline->setActive(active.testFlag(MessageFormat::underline));
}

ShareToolbarButton* ShareFormattingToolbar::formatButton(MessageFormat format) const
{
    switch (format) {
    case MessageFormat::bold:
        return m_bold;
    case MessageFormat::italic:
        return m_italic;
    case MessageFormat::underline:
        return m_underline;
    }
    // Reached for a value that is not exactly one of the three formats, so callers have to allow
    // for null.
    return nullptr;
}

const QStringList& ShareEmojiPicker::options()
{
    // Built once, on the first call, in the order shown. These code points lie above U+FFFF and
    // take two UTF-16 units each, so one emoji moves positions in the message by two.
    static const QStringList list = [] {
        const char32_t single[] = {0x1F600, 0x1F603, 0x1F604, 0x1F601, 0x1F606, 0x1F605, 0x1F602, 0x1F923,
                                   0x1F60A, 0x1F607, 0x1F642, 0x1F643, 0x1F609, 0x1F60C, 0x1F60D, 0x1F970,
                                   0x1F618, 0x1F617, 0x1F619, 0x1F61A, 0x1F60B, 0x1F61B, 0x1F61D, 0x1F61C,
                                   0x1F92A, 0x1F928, 0x1F9D0, 0x1F913, 0x1F60E, 0x1F929, 0x1F44D, 0x1F44E,
                                   0x1F44C};
        QStringList out;
        for (char32_t c : single)
            out << QString::fromUcs4(&c, 1);
        // The variation selector U+FE0F asks for the coloured form of a character that may
        // otherwise be drawn as plain text; the heart below needs it too.
        out << QStringLiteral("\u270C\uFE0F");
        for (char32_t c : {char32_t(0x1F91E), char32_t(0x1F91D), char32_t(0x1F64F), char32_t(0x1F44F), char32_t(0x1F389)})
            out << QString::fromUcs4(&c, 1);
        out << QStringLiteral("\u2764\uFE0F");
        return out;
    }();
    return list;
}

ShareEmojiPicker::ShareEmojiPicker(std::function<void(const QString&)> onPick, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shareEmojiPicker"));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always visible bar takes the same width whatever the content, so the column count doesn't
    // depend on how many rows there are.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(shareThinScrollStyle(20));
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    // Comes after the scroll area and the content widget, which `relayout` uses, and before the
    // options, which keep a reference to it.
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    for (const QString& emoji : options()) {
        auto* option = new smd::EmojiOption(emoji, *m_scale, m_content);
        connect(option, &QAbstractButton::clicked, this, [onPick, emoji] {
            if (onPick)
                onPick(emoji);
        });
        m_buttons.append(option);
    }
    m_scroll->setWidget(m_content);
    relayout();
}

int ShareEmojiPicker::heightForWidth(int) const
{
    // The height is the same for any width; rows that don't fit are scrolled.
    return m_scale->px(smd::kEmojiMaxHeight);
}

void ShareEmojiPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Places the cells from left to right and wraps them. With cells of 30, gaps of 5 and a width of
// 200, five fit, at x = 0 to 140, as a sixth would end at 205. The 40 emojis then fill eight rows,
// and the content is 7 * 35 + 30 = 275 high.
void ShareEmojiPicker::relayout()
{
    const int pad = m_scale->px(6);
    m_scroll->setGeometry(rect().adjusted(pad, pad, -pad / 2, -pad));
    const int cell = m_scale->px(smd::kEmojiCell);
    const int gap = m_scale->px(smd::kEmojiGap);
    // The scroll area's own width: its viewport follows only once the picker is shown.
    const int width = std::max(cell, m_scroll->width() - m_scroll->verticalScrollBar()->sizeHint().width() - m_scale->px(6));
    int x = 0;
    int y = 0;
    for (QAbstractButton* b : m_buttons) {
        // A cell at x = 0 is never wrapped, so no row stays empty, and the lower bound on `width`
        // leaves room for at least one column.
        if (x > 0 && x + cell > width) {
            x = 0;
            y += cell + gap;
        }
        b->setGeometry(x, y, cell, cell);
        x += cell + gap;
    }
    // The scroll area doesn't resize its content, so the size is fixed here; without it the scroll
    // range would be wrong.
    m_content->setFixedSize(width, y + cell);
}

void ShareEmojiPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.setBrush(QColor(0x26, 0x28, 0x30));
    // The half pixel inset centres the one pixel outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_scale->pxF(10), m_scale->pxF(10));
}

} // namespace ferrolyn
