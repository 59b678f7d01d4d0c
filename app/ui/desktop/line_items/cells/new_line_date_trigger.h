#pragma once

// The face of a new line's delivery-date picker in an order edit: a 207 x 36
// pill with the label ("Deliver New Line by:") and the drop-down arrow. The
// date picker that owns it opens its calendar on a click or the keyboard.

#include "ui/responsive/ui_scale.h"

#include <QWidget>

namespace ferrolyn {

class NewLineDateTrigger : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 207;
    static constexpr double kHeight = 36;

    explicit NewLineDateTrigger(const QString& label, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
