#pragma once

// Parts of the price feedback panel: the light input plate with the price,
// ZIP and quantity fields and the unit menu, and the submit and cancel
// buttons. They hold no data; the panel owns texts, focus and the unit.

#include "core/theme/app_theme.h"
#include "ui/shared/input_formatters.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class TextController;
class FocusHandle;
class KitLineEdit;
class OverlayEntry;
class CloseOverlayOnRouteCovered;
class ScaleBinding;

// A borderless one-line input over its hint; the hint shows whenever the text is empty.
class PriceEditFlatTextField : public QWidget {
    Q_OBJECT
public:
    PriceEditFlatTextField(TextController* controller, FocusHandle* focus, QString hint, TextStyle style,
                           TextStyle hintStyle, InputFormatters rules, Qt::Alignment alignment, QWidget* parent = nullptr);

    void setHint(const QString& hint);
    const QString& hint() const { return m_hint; }
    bool hintShown() const;
    KitLineEdit* editor() const { return m_edit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<TextController> m_controller;
    KitLineEdit* m_edit;
    QString m_hint;
    TextStyle m_hintStyle;
    Qt::Alignment m_alignment;
    ScaleBinding* m_scale;
};

// Input rules of the three fields.
InputFormatters priceFieldRules();
InputFormatters zipFieldRules();
InputFormatters quantityFieldRules();

// The unit label with a chevron pair; a click opens the unit menu under it.
class PriceEditUnitDropdown : public QWidget {
    Q_OBJECT
public:
    PriceEditUnitDropdown(QString current, QStringList choices, std::function<void(const QString&)> onChanged,
                          QWidget* parent = nullptr);
    ~PriceEditUnitDropdown() override;

    void setCurrent(const QString& current);
    const QString& current() const { return m_current; }
    bool isOpen() const { return !m_entry.isNull(); }
    // The open menu, or null.
    QWidget* menu() const;
    void toggle();
    void close();
    // Menu rows, for the menu itself.
    const QStringList& choices() const { return m_choices; }
    void choose(const QString& label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void open();
    void placeMenu();

    QString m_current;
    QStringList m_choices;
    std::function<void(const QString&)> m_onChanged;
    QPointer<OverlayEntry> m_entry;
    CloseOverlayOnRouteCovered* m_routeClose;
    ScaleBinding* m_scale;
};

// The plate: "$" and the big price field, the ZIP chip with the ZIP field and
// the unit menu, and the quantity field with its fixed "PC".
class PriceEditInputCluster : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        TextController* price = nullptr;
        TextController* zip = nullptr;
        TextController* quantity = nullptr;
        FocusHandle* priceFocus = nullptr;
        FocusHandle* zipFocus = nullptr;
        FocusHandle* quantityFocus = nullptr;
        QString priceHint;
        QString zipHint;
        QString unit;
        QStringList unitChoices;
        std::function<void(const QString&)> onUnitChanged;
    };
    explicit PriceEditInputCluster(Inputs inputs, QWidget* parent = nullptr);

    void setHints(const QString& priceHint, const QString& zipHint);
    void setUnit(const QString& unit);

    PriceEditFlatTextField* priceField() const { return m_price; }
    PriceEditFlatTextField* zipField() const { return m_zip; }
    PriceEditFlatTextField* quantityField() const { return m_quantity; }
    PriceEditUnitDropdown* unitDropdown() const { return m_unit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    PriceEditFlatTextField* m_price;
    PriceEditFlatTextField* m_zip;
    PriceEditFlatTextField* m_quantity;
    PriceEditUnitDropdown* m_unit;
    ScaleBinding* m_scale;
};

// A panel button: a click or Space (while focused) runs the action; Enter is left to the panel.
class PriceEditButtonBase : public QWidget {
    Q_OBJECT
public:
    PriceEditButtonBase(std::function<void()> action, FocusHandle* focus, QString label, QWidget* parent);
    ~PriceEditButtonBase() override;

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool isFocused() const { return m_focused; }
    bool isHovered() const { return m_hovered; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void run();

    std::function<void()> m_action;
    QPointer<FocusHandle> m_focus;
    bool m_focused = false;
    bool m_hovered = false;
    bool m_pressed = false;
    ScaleBinding* m_scale;
};

// "SUBMIT\nFEEDBACK" on a glass plate; a white border while focused.
class PriceEditSubmitButton : public PriceEditButtonBase {
    Q_OBJECT
public:
    PriceEditSubmitButton(std::function<void()> action, FocusHandle* focus, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "CANCEL": blue while hovered, light grey while focused, else darker grey.
class PriceEditCancelButton : public PriceEditButtonBase {
    Q_OBJECT
public:
    PriceEditCancelButton(std::function<void()> action, FocusHandle* focus, QWidget* parent = nullptr);
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ferrolyn
