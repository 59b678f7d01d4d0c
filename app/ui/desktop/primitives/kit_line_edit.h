#pragma once

// A bare one-line editor bound to a caller's TextController: every user edit
// runs the formatters, lands in the controller and is reported; controller
// changes flow back into the editor. Keys can be intercepted before the
// editor sees them (key-down events only reach the hook).

#include "ui/responsive/ui_scale.h"
#include "ui/shared/input_formatters.h"
#include "ui/shared/text_controller.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace ferrolyn {

class KitLineEdit : public QLineEdit {
    Q_OBJECT
public:
    KitLineEdit(TextController* controller, QWidget* parent = nullptr);

    void setFormatters(InputFormatters formatters) { m_formatters = std::move(formatters); }
    // Called after each user edit with the formatted text.
    void setOnEdited(std::function<void(const QString&)> fn) { m_onEdited = std::move(fn); }
    // Return true to swallow a key press. Auto-repeats reach the hook only when `withRepeats`.
    void setKeyHook(std::function<bool(QKeyEvent*)> fn, bool withRepeats = false)
    {
        m_keyHook = std::move(fn);
        m_hookRepeats = withRepeats;
    }
    // Text style in base units; the font follows the UI scale.
    void setTextStyle(const TextStyle& style);
    // Self-drawn placeholder (the caller's colour and style).
    void setPlaceholder(const QString& text, const TextStyle& style);
    TextController* controller() const { return m_controller; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onTextEdited(const QString& text);
    void onControllerChanged(const TextEditingValue& value);
    void applyScale();

    QPointer<TextController> m_controller;
    InputFormatters m_formatters;
    std::function<void(const QString&)> m_onEdited;
    std::function<bool(QKeyEvent*)> m_keyHook;
    bool m_hookRepeats = false;
    bool m_syncing = false;
    TextStyle m_style;
    QString m_placeholder;
    TextStyle m_placeholderStyle;
    ScaleBinding* m_scale;
};

// Formatters shared by the kit's inputs.
class UppercaseFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& newValue) const override
    {
        TextEditingValue v = newValue;
        v.text = v.text.toUpper();
        return v;
    }
};

// Keeps the characters `keep` accepts; the caret moves left by the characters dropped before it.
class CharacterFilterFormatter final : public TextInputFormatter {
public:
    explicit CharacterFilterFormatter(std::function<bool(QChar)> keep) : m_keep(std::move(keep)) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override;

private:
    std::function<bool(QChar)> m_keep;
};

// Refuses an edit that makes the text longer than `max` characters (the old value stays).
class MaxLengthFormatter final : public TextInputFormatter {
public:
    explicit MaxLengthFormatter(int max) : m_max(max) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override
    {
        if (newValue.text.size() <= m_max)
            return newValue;
        if (oldValue.text.size() <= m_max)
            return oldValue;
        return TextEditingValue::caretAtEnd(newValue.text.left(m_max));
    }

private:
    int m_max;
};

} // namespace ferrolyn
