#pragma once

// The tick under a placed order's line number that marks the line for
// cancellation. Space or a click toggles it; it only reports.

#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>

namespace ferrolyn {

class LineCancelCheckbox : public QWidget {
    Q_OBJECT
public:
    explicit LineCancelCheckbox(QWidget* parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setOnToggled(std::function<void(bool)> onToggled) { m_onToggled = std::move(onToggled); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void toggle();
    bool m_checked = false;
    std::function<void(bool)> m_onToggled;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
