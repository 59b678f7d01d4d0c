#pragma once

// Under an invalid quantity: "We can offer … Should we update to that amount?"
// with a "YES" button, and the increment note below the box.

#include "ui/desktop/line_items/cells/line_cell_rules.h"
#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>

namespace ferrolyn {

struct QtySuggestionInputs {
    double suggestedQty = 0;
    double increment = 0; // 0 when the product has none
    int decimals = 0;
    QString quantityUnit = QStringLiteral("PC");
    std::function<void()> onAccept; // none: the button does nothing

    // The line's suggestion, increment, decimals and unit.
    static QtySuggestionInputs forLine(const CreatePoLine& line, std::function<void()> onAccept);
};

class QtySuggestionPopover : public QWidget {
    Q_OBJECT
public:
    explicit QtySuggestionPopover(QtySuggestionInputs inputs, QWidget* parent = nullptr);

    void setInputs(QtySuggestionInputs inputs);
    const QtySuggestionTexts& texts() const { return m_texts; }
    QWidget* yesButton() const { return m_yes; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    QRectF boxRect() const;

    QtySuggestionInputs m_in;
    QtySuggestionTexts m_texts;
    QWidget* m_yes;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
