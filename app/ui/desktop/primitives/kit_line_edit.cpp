#include "ui/desktop/primitives/kit_line_edit.h"

#include <QKeyEvent>
#include <QPainter>

namespace ferrolyn {

KitLineEdit::KitLineEdit(TextController* controller, QWidget* parent) : QLineEdit(parent), m_controller(controller)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; margin: 0;"
                                 " color: #ffffff; selection-background-color: rgba(255,255,255,51); }"));
    if (m_controller) {
        setText(m_controller->text());
        connect(m_controller, &TextController::valueChanged, this, &KitLineEdit::onControllerChanged);
    }
    connect(this, &QLineEdit::textEdited, this, &KitLineEdit::onTextEdited);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void KitLineEdit::setTextStyle(const TextStyle& style)
{
    m_style = style;
    applyScale();
}

void KitLineEdit::setPlaceholder(const QString& text, const TextStyle& style)
{
    m_placeholder = text;
    m_placeholderStyle = style;
    update();
}

void KitLineEdit::applyScale()
{
    QFont font = m_scale->font(m_style);
    // A controller that asks for capitals gets them drawn; its value stays as typed.
    if (m_controller && m_controller->property("displayUppercase").toBool())
        font.setCapitalization(QFont::AllUppercase);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, m_style.color);
    setPalette(pal);
    update();
}

void KitLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_keyHook && (!event->isAutoRepeat() || m_hookRepeats) && m_keyHook(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool KitLineEdit::event(QEvent* event)
{
    // Tab and Backtab would move the focus before keyPressEvent sees them.
    if (event->type() == QEvent::KeyPress && m_keyHook) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !key->isAutoRepeat() && m_keyHook(key)) {
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void KitLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!text().isEmpty() || m_placeholder.isEmpty())
        return;
    QPainter p(this);
    const QFont f = m_scale->font(m_placeholderStyle);
    p.setFont(f);
    p.setPen(m_placeholderStyle.color);
    p.setClipRect(rect());
    const QFontMetrics fm(f);
    const int y = (height() - fm.height()) / 2 + fm.ascent();
    int x = 0;
    if (alignment() & Qt::AlignHCenter)
        x = (width() - fm.horizontalAdvance(m_placeholder)) / 2;
    p.drawText(QPoint(x, y), m_placeholder);
}

void KitLineEdit::onTextEdited(const QString& text)
{
    if (m_syncing)
        return;
    const TextEditingValue old = m_controller ? m_controller->value() : TextEditingValue::caretAtEnd(QString());
    const int caret = cursorPosition();
    const TextEditingValue next = applyFormatters(m_formatters, old, TextEditingValue{text, caret, caret, -1, -1});
    m_syncing = true;
    if (next.text != text)
        setText(next.text);
    if (next.hasSelection())
        setCursorPosition(std::clamp(next.selectionExtent, 0, int(next.text.size())));
    if (m_controller)
        m_controller->setValue(next);
    m_syncing = false;
    update();
    if (m_onEdited)
        m_onEdited(next.text);
}

void KitLineEdit::onControllerChanged(const TextEditingValue& value)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (text() != value.text)
        setText(value.text);
    if (value.hasSelection()) {
        const int extent = std::clamp(value.selectionExtent, 0, int(value.text.size()));
        setCursorPosition(extent);
    }
    m_syncing = false;
    update();
}

TextEditingValue CharacterFilterFormatter::formatEditUpdate(const TextEditingValue&,
                                                            const TextEditingValue& newValue) const
{
    TextEditingValue v;
    int caret = newValue.selectionExtent < 0 ? int(newValue.text.size()) : newValue.selectionExtent;
    int newCaret = 0;
    for (qsizetype i = 0; i < newValue.text.size(); ++i) {
        const QChar c = newValue.text[i];
        if (m_keep(c)) {
            v.text += c;
            if (i < caret)
                ++newCaret;
        }
    }
    v.selectionBase = v.selectionExtent = newCaret;
    return v;
}

} // namespace ferrolyn
