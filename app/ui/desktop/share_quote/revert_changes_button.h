#pragma once

// The small undo icon with the tooltip "Revert Changes": 28 px on screen at
// every window width.

#include <QByteArray>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class ScaleBinding;

// The reset icon's SVG recoloured for dark surfaces: light grey fills removed,
// dark grey fills white. Loaded once per run; empty when it cannot be read.
const QByteArray& revertChangesIconSvg();
// The recolouring itself.
QByteArray recolourRevertIcon(const QByteArray& svg);

class RevertChangesButton : public QWidget {
    Q_OBJECT
public:
    explicit RevertChangesButton(std::function<void()> onPressed, QWidget* parent = nullptr);
    void setOnPressed(std::function<void()> onPressed) { m_onPressed = std::move(onPressed); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onPressed;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
