#pragma once

// The window-wide layer a settings dialog sits on: it darkens (and may blur)
// what lies behind, keeps the dialog centred as the window resizes, and
// reports a press outside the dialog.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

struct SettingsDialogLayerOptions {
    // Black at this alpha over what lies behind.
    int dimAlpha = 150;
    // Blur of the window behind, in pixels; 0 draws it unblurred.
    double blurSigma = 0;
    // Base units; the dialog is never wider.
    std::optional<double> maxWidth;
    // A press outside the dialog; none: such presses do nothing.
    std::function<void()> onOutside;
};

class SettingsDialogLayer : public QWidget {
    Q_OBJECT
public:
    SettingsDialogLayer(QWidget* window, SettingsDialogLayerOptions options);

    // Puts `dialog` (a child of this layer) in the middle and shows both.
    void present(QWidget* dialog);
    void place();
    // Hidden at once, deleted later (it may be closed from its own handler).
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsDialogLayerOptions m_options;
    QPointer<QWidget> m_dialog;
    QImage m_backdrop;
};

} // namespace ferrolyn
