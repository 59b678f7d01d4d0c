/*
 * Ties a bare line editor to a text controller and a focus handle, and draws the input chrome and
 * placeholder. A user edit runs from the editor through the formatters into the controller and
 * then to the change callback; a controller change runs the other way, into the editor's text and
 * selection. Caret moves in the editor are copied to the controller. A shared flag marks these
 * writes, so the signals they raise do not start the opposite path.
 */
#include "ui/desktop/primitives/form_input_field.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>

namespace ferrolyn {

namespace {

constexpr double kTrailingGap = 8;
constexpr double kCursorWidth = 2;

// QLineEdit takes its caret width from the style, so this proxy answers that one metric and
// forwards the rest.
class CursorStyle : public QProxyStyle {
public:
    int width = 2;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return width;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// These hints guide an on-screen keyboard; they do not filter typed text, which is the task of the
// formatters in onTextEdited().
Qt::InputMethodHints hintsFor(KeyboardKind kind)
{
    switch (kind) {
    case KeyboardKind::Number: return Qt::ImhDigitsOnly;
    case KeyboardKind::Decimal: return Qt::ImhFormattedNumbersOnly;
    case KeyboardKind::Email: return Qt::ImhEmailCharactersOnly;
    case KeyboardKind::Phone: return Qt::ImhDialableCharactersOnly;
    case KeyboardKind::Url: return Qt::ImhUrlCharactersOnly;
    case KeyboardKind::Text: break;
    }
    return Qt::ImhNone;
}

} // namespace

TextStyle formInputTextStyle(double fontSize, double letterSpacing)
{
    TextStyle s;
    s.family = QStringLiteral("Inter");
    s.pixelSize = fontSize;
    s.weight = 400;
    s.letterSpacing = letterSpacing;
    s.lineHeight = 1.0;
    s.color = Qt::white;
    return s;
}

// An error overrides a custom hint colour. The fallback is white with alpha 0x54, 84 of 255, or
// about a third opaque.
QColor formInputPlaceholderColor(bool hasError, const std::optional<QColor>& hintColor)
{
    if (hasError)
        return Qt::white;
    return hintColor.value_or(QColor::fromRgba(0x54FFFFFF));
}

// The bare editor; paints the placeholder itself (one line, clipped, no ellipsis).
class FormInputField::Editor : public QLineEdit {
public:
    explicit Editor(FormInputField* field) : QLineEdit(field), m_field(field)
    {
        m_style = new CursorStyle;
        // setStyle() does not take ownership, so the editor is made the parent and the style is
        // destroyed with it.
        m_style->setParent(this);
        setStyle(m_style);
        setFrame(false);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }

    void setCursorWidth(int w) { m_style->width = w; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so the placeholder lands on top of the editor's background.
        QLineEdit::paintEvent(event);
        if (!text().isEmpty() || !m_field->m_options.hint || m_field->m_options.hint->isEmpty())
            return;
        QPainter p(this);
        p.setFont(font());
        p.setPen(m_field->placeholderColor());
        const QRect r = rect();
        p.setClipRect(r);
        const bool centred = m_field->m_options.textAlign & Qt::AlignHCenter;
        const QFontMetrics fm(font());
        const int textWidth = fm.horizontalAdvance(*m_field->m_options.hint);
        const int x = centred ? r.left() + (r.width() - textWidth) / 2 : r.left();
        // drawText() takes a baseline, hence the ascent: in a box 20 high with a font height of 16
        // and ascent of 12, y = 0 + 2 + 12 = 14.
        const int y = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
        p.drawText(QPoint(x, y), *m_field->m_options.hint);
    }

private:
    FormInputField* m_field;
    CursorStyle* m_style;
};

FormInputField::FormInputField(TextController* controller, FocusHandle* focus, Options options, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_focus(focus), m_options(std::move(options))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::IBeamCursor);
    m_editor = new Editor(this);
    m_editor->setText(controller ? controller->text() : QString());
    m_editor->setEchoMode(m_options.obscure ? QLineEdit::Password : QLineEdit::Normal);
    m_editor->setInputMethodHints(hintsFor(m_options.keyboardType));
    // Only the horizontal part of the option is used; the text is always centred vertically.
    m_editor->setAlignment((m_options.textAlign & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    if (!m_options.semanticsLabel.isEmpty())
        m_editor->setAccessibleName(m_options.semanticsLabel);
    // The style sheet property takes the character's code as a number, so the default bullet
    // U+2022 is written as 8226. Only the first UTF-16 unit of the option counts.
    const char16_t obscuring = m_options.obscuringCharacter.isEmpty() ? u'\u2022' : m_options.obscuringCharacter.at(0).unicode();
    m_editor->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; margin: 0;"
                                           " color: #ffffff; selection-background-color: rgba(255,255,255,51);"
                                           " selection-color: #ffffff; lineedit-password-character: %1; }")
                                .arg(int(obscuring)));

    if (m_options.trailing) {
        m_options.trailing->setParent(this);
        m_options.trailing->show();
    }

    if (m_controller)
        connect(m_controller, &TextController::valueChanged, this, &FormInputField::onControllerChanged);
    // textEdited fires for user edits but not for setText(), so text written by the controller
    // does not pass the formatters again. The caret and selection signals also fire for
    // programmatic changes, which is why their handler checks the syncing flag.
    connect(m_editor, &QLineEdit::textEdited, this, &FormInputField::onTextEdited);
    connect(m_editor, &QLineEdit::cursorPositionChanged, this, &FormInputField::onSelectionMoved);
    connect(m_editor, &QLineEdit::selectionChanged, this, &FormInputField::onSelectionMoved);
    // Repaints the whole editor, since the placeholder must appear or vanish outside the area the
    // text itself touches.
    connect(m_editor, &QLineEdit::textChanged, m_editor, qOverload<>(&QWidget::update));
    connect(m_editor, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onSubmitted)
            m_options.onSubmitted(m_editor->text());
    });
    if (m_focus) {
        // The handle is attached to the inner editor, the widget that really takes the keyboard;
        // the focus proxy below sends focus given to the field there too.
        m_focus->attach(m_editor);
        connect(m_focus, &FocusHandle::focusChanged, this, qOverload<>(&QWidget::update));
    }
    setFocusProxy(m_editor);

    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    // Needs both the editor and the scale binding, so it comes last.
    applyScale();
}

FormInputField::~FormInputField()
{
    // Runs while the editor still exists; child widgets are destroyed later, in the QWidget
    // destructor.
    if (m_focus)
        m_focus->detach(m_editor);
}

QLineEdit* FormInputField::editor() const { return m_editor; }

void FormInputField::applyScale()
{
    m_editor->setFont(m_scale->font(formInputTextStyle(m_options.fontSize, m_options.letterSpacing)));
    // Never below 1 px, so the caret stays visible at small scales.
    m_editor->setCursorWidth(std::max(1, m_scale->px(kCursorWidth)));
    setFixedHeight(m_scale->px(m_options.height));
    layoutChildren();
    updateGeometry();
    update();
}

void FormInputField::layoutChildren()
{
    const int left = m_scale->px(m_options.padding.left());
    const int right = m_scale->px(m_options.padding.right());
    const int top = m_scale->px(m_options.padding.top());
    const int bottom = m_scale->px(m_options.padding.bottom());
    const QRect inner = rect().adjusted(left, top, -right, -bottom);
    int editorRight = inner.right();
    if (m_options.trailing) {
        const QSize ts = m_options.trailing->sizeHint().expandedTo(m_options.trailing->minimumSize());
        // QRect::right() is the last column inside, hence the + 1 here and the - 1 below. With
        // inner.right() at 99 and a trailing widget 20 wide, tx is 80; a gap of 8 then ends the
        // editor at column 71 and leaves 72 to 79 free.
        const int tx = inner.right() - ts.width() + 1;
        m_options.trailing->setGeometry(tx, inner.top() + (inner.height() - ts.height()) / 2, ts.width(), ts.height());
        editorRight = tx - m_scale->px(kTrailingGap) - 1;
    }
    // The editor takes the larger of its hint and its font height, capped by the padded box, and
    // is centred in it. The width is held at 0 or more when padding and trailing widget use up all
    // the room.
    const int editorHeight = std::min(inner.height(), std::max(m_editor->sizeHint().height(), m_editor->fontMetrics().height()));
    m_editor->setGeometry(inner.left(), inner.top() + (inner.height() - editorHeight) / 2,
                          std::max(0, editorRight - inner.left() + 1), editorHeight);
}

QSize FormInputField::sizeHint() const { return {m_scale->px(240), m_scale->px(m_options.height)}; }
QSize FormInputField::minimumSizeHint() const { return {m_scale->px(40), m_scale->px(m_options.height)}; }

void FormInputField::setHasError(bool hasError)
{
    if (m_options.hasError == hasError)
        return;
    m_options.hasError = hasError;
    update();
    // The field repaints its chrome, but the placeholder, whose colour depends on the error, is
    // painted by the editor and needs its own update.
    m_editor->update();
}

void FormInputField::setHint(const std::optional<QString>& hint)
{
    if (m_options.hint == hint)
        return;
    m_options.hint = hint;
    m_editor->update();
}

void FormInputField::setRadius(const std::optional<double>& radius)
{
    if (m_options.radius == radius)
        return;
    m_options.radius = radius;
    update();
}

void FormInputField::setEnabledInput(bool enabled)
{
    m_editor->setEnabled(enabled);
}

InputChromeState FormInputField::chromeState() const
{
    return {m_focus ? m_focus->hasFocus() : m_editor->hasFocus(), m_options.hasError, m_options.radius};
}

bool FormInputField::placeholderShown() const
{
    return m_editor->text().isEmpty() && m_options.hint && !m_options.hint->isEmpty();
}

void FormInputField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintInputChrome(p, QRectF(rect()), chromeState(), m_scale->factor());
}

void FormInputField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

// Reached by presses that miss the editor, such as those on the padding, so the whole box acts as
// the input.
void FormInputField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_focus)
            m_focus->requestFocus();
        else
            m_editor->setFocus(Qt::MouseFocusReason);
    }
    event->accept();
}

void FormInputField::onControllerChanged(const TextEditingValue& value)
{
    if (m_syncing)
        return;
    m_syncing = true;
    // setText() moves the caret to the end and clears the undo history, so it is skipped when the
    // text already matches.
    if (m_editor->text() != value.text)
        m_editor->setText(value.text);
    if (value.hasSelection()) {
        // Clamping keeps a selection that reaches past the text within it. A base of 5 and an
        // extent of 2 become setSelection(5, -3), which selects backwards and leaves the caret at
        // 2.
        const int base = std::clamp(value.selectionBase, 0, int(value.text.size()));
        const int extent = std::clamp(value.selectionExtent, 0, int(value.text.size()));
        if (base == extent)
            m_editor->setCursorPosition(extent);
        else
            m_editor->setSelection(base, extent - base);
    }
    m_syncing = false;
}

// The formatters get the controller's value from before the edit and the editor's new text with
// its caret, and may change or reject the edit. Their result goes back to the editor first and
// then to the controller.
void FormInputField::onTextEdited(const QString& text)
{
    if (m_syncing)
        return;
    const TextEditingValue old = m_controller ? m_controller->value() : TextEditingValue{};
    const int caret = m_editor->cursorPosition();
    TextEditingValue next = applyFormatters(m_options.inputFormatters, old, TextEditingValue{text, caret, caret, -1, -1});
    m_syncing = true;
    if (next.text != text)
        m_editor->setText(next.text);
    // A setText() above leaves the caret at the end, so it is put back where the formatters want
    // it.
    if (next.hasSelection())
        m_editor->setCursorPosition(std::clamp(next.selectionExtent, 0, int(next.text.size())));
    if (m_controller)
        m_controller->setValue(next);
    m_syncing = false;
    // Called after the flag is cleared, so the callback may change the controller and have the
    // editor follow. An edit that the formatters turn back into the old text is not reported.
    if (next.text != old.text && m_options.onChanged)
        m_options.onChanged(next.text);
}

void FormInputField::onSelectionMoved()
{
    if (m_syncing || !m_controller)
        return;
    TextEditingValue v = m_controller->value();
    if (v.text != m_editor->text())
        return; // a text edit follows and brings the selection with it
    // Without a selection, base and extent both equal the caret. With characters 2 to 6 selected,
    // a caret at 2 gives base 6 and extent 2, and a caret at 6 gives base 2 and extent 6, so the
    // direction survives.
    int base = m_editor->cursorPosition();
    int extent = base;
    if (m_editor->hasSelectedText()) {
        const int start = m_editor->selectionStart();
        const int end = start + int(m_editor->selectedText().size());
        // The caret stands at the moving end of the selection.
        if (m_editor->cursorPosition() == start) {
            base = end;
            extent = start;
        } else {
            base = start;
            extent = end;
        }
    }
    // One move can raise both the caret and the selection signal; the second finds nothing new and
    // stops here.
    if (v.selectionBase == base && v.selectionExtent == extent)
        return;
    v.selectionBase = base;
    v.selectionExtent = extent;
    m_syncing = true;
    m_controller->setValue(v);
    m_syncing = false;
}

} // namespace ferrolyn
