#pragma once

// The single-line text input of the desktop screens: a bare editor over a
// painted chrome (focus and error states) with a self-drawn placeholder.
// The caller owns the text controller and the focus handle.

#include "ui/responsive/ui_scale.h"
#include "ui/desktop/primitives/input_chrome.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/input_formatters.h"
#include "ui/shared/text_controller.h"

#include <QColor>
#include <QLineEdit>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

enum class KeyboardKind { Text, Number, Decimal, Email, Phone, Url };

// Style of text and placeholder: white, regular, line height 1.0, "Inter".
TextStyle formInputTextStyle(double fontSize, double letterSpacing);
// Placeholder colour: white in error, else the given colour, else 0x54FFFFFF.
QColor formInputPlaceholderColor(bool hasError, const std::optional<QColor>& hintColor);

struct FormInputOptions {
    std::optional<QString> hint;
    bool obscure = false;
    QString obscuringCharacter = QStringLiteral("\u2022");
    KeyboardKind keyboardType = KeyboardKind::Text;
    InputFormatters inputFormatters;
    bool hasError = false;
    std::function<void(const QString&)> onChanged;
    std::function<void(const QString&)> onSubmitted;
    QWidget* trailing = nullptr; // reparented into the field
    Qt::Alignment textAlign = Qt::AlignLeft;
    QString semanticsLabel;
    double height = 40;
    std::optional<double> radius;
    QMarginsF padding{16, 0, 16, 0};
    double fontSize = 14;
    double letterSpacing = 0.56;
    std::optional<QColor> hintColor;
};

class FormInputField : public QWidget {
    Q_OBJECT
public:
    using Options = FormInputOptions;

    FormInputField(TextController* controller, FocusHandle* focus, Options options = {}, QWidget* parent = nullptr);
    ~FormInputField() override;

    void setHasError(bool hasError);
    bool hasError() const { return m_options.hasError; }
    void setHint(const std::optional<QString>& hint);
    void setRadius(const std::optional<double>& radius);
    void setEnabledInput(bool enabled);

    TextController* controller() const { return m_controller; }
    FocusHandle* focusHandle() const { return m_focus; }
    const Options& options() const { return m_options; }

    // What the chrome paints now.
    InputChromeState chromeState() const;
    bool placeholderShown() const;
    QColor placeholderColor() const { return formInputPlaceholderColor(m_options.hasError, m_options.hintColor); }
    QLineEdit* editor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Editor;
    void applyScale();
    void layoutChildren();
    void onControllerChanged(const TextEditingValue& value);
    void onTextEdited(const QString& text);
    void onSelectionMoved();

    QPointer<TextController> m_controller;
    QPointer<FocusHandle> m_focus;
    Options m_options;
    Editor* m_editor = nullptr;
    ScaleBinding* m_scale = nullptr;
    bool m_syncing = false;
};

} // namespace ferrolyn
