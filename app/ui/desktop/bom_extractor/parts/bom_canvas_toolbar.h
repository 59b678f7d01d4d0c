#pragma once

// The band above the page canvas: undo and redo, the page orientation
// slider, the grid opacity slider and the zoom. Values come in, changes go
// out through the actions; only the orientation slider's position while it is
// dragged is kept here.

#include <QWidget>

#include <functional>

class QSlider;

namespace ferrolyn {

class ScaleBinding;

// The orientation mark nearest to `degrees` among -180, -90, 0, 90 and 180;
// on a tie the lower mark.
int bomSnapToOrientationMark(double degrees);

// A painted icon button; inert and at half opacity without an action.
class BomToolbarIconButton : public QWidget {
    Q_OBJECT
public:
    BomToolbarIconButton(QString iconPath, double size, double disabledOpacity, QWidget* parent = nullptr);
    void setAction(std::function<void()> action);
    bool isActive() const { return bool(m_action); }
    double drawOpacity() const { return isActive() ? 1.0 : m_disabledOpacity; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_icon;
    double m_size;
    double m_disabledOpacity;
    std::function<void()> m_action;
    ScaleBinding* m_scale;
};

class BomCanvasToolbar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        bool canUndo = false;
        bool canRedo = false;
        std::function<void()> onUndo;
        std::function<void()> onRedo;
        // The canvas rotation, 270 shown as -90.
        double rotation = 0;
        std::function<void(double)> onRotate;
        double gridOpacity = 0.7;
        std::function<void(double)> onGridOpacity;
        double zoomPercentage = 150;
        std::function<void()> onZoomIn;
        std::function<void()> onZoomOut;
    };

    explicit BomCanvasToolbar(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_in; }

    BomToolbarIconButton* undoButton() const { return m_undo; }
    BomToolbarIconButton* redoButton() const { return m_redo; }
    BomToolbarIconButton* zoomInButton() const { return m_zoomIn; }
    BomToolbarIconButton* zoomOutButton() const { return m_zoomOut; }
    QSlider* orientationSlider() const { return m_orientation; }
    QSlider* gridSlider() const { return m_grid; }
    // What the three read-outs show ("-90", "70%", "150%").
    QString orientationText() const;
    QString gridText() const;
    QString zoomText() const;
    // The row's natural width in base units.
    static double naturalWidth();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void relayout();
    void onOrientationReleased();
    QRectF pillRect(int which) const;

    Inputs m_in;
    double m_shownRotation = 0;
    BomToolbarIconButton* m_undo;
    BomToolbarIconButton* m_redo;
    BomToolbarIconButton* m_zoomIn;
    BomToolbarIconButton* m_zoomOut;
    QSlider* m_orientation;
    QSlider* m_grid;
    QWidget* m_orientationMarks;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
