#pragma once

// The edited value of a text field, held outside the field so that its owner
// (and helpers such as autocompletes) can read, write and listen to it.

#include <QObject>
#include <QString>

namespace ferrolyn {

struct TextEditingValue {
    QString text;
    // Selection as base/extent offsets; -1/-1 = no selection.
    int selectionBase = -1;
    int selectionExtent = -1;
    // Range of text still being composed by an input method; -1/-1 = none.
    int composingStart = -1;
    int composingEnd = -1;

    // `text` with a collapsed selection at its end and no composing range.
    static TextEditingValue caretAtEnd(const QString& text)
    {
        return {text, static_cast<int>(text.size()), static_cast<int>(text.size()), -1, -1};
    }
    bool hasSelection() const { return selectionBase >= 0 && selectionExtent >= 0; }
    bool operator==(const TextEditingValue&) const = default;
};

class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QObject* parent = nullptr) : QObject(parent) {}
    explicit TextController(const QString& text, QObject* parent = nullptr)
        : QObject(parent), m_value(TextEditingValue::caretAtEnd(text))
    {
    }

    const TextEditingValue& value() const { return m_value; }
    QString text() const { return m_value.text; }

    // Every assignment is announced, also one equal to the current value.
    void setValue(const TextEditingValue& value)
    {
        m_value = value;
        emit valueChanged(m_value);
    }
    // Replaces the text, caret at the end.
    void setText(const QString& text) { setValue(TextEditingValue::caretAtEnd(text)); }
    void clear() { setText(QString()); }

signals:
    void valueChanged(const ferrolyn::TextEditingValue& value);

private:
    TextEditingValue m_value;
};

} // namespace ferrolyn
