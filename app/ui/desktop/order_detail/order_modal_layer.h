#pragma once

// The modal layer of the order detail's dialogs: a frameless window over the
// opener's window that leaves the app header band uncovered (drawn as the
// window shows it: the layer is a window of its own, with nothing under it
// without a compositor), draws a blurred, darkened copy of what lies under
// the rest and centres its content (scrolling when the window is too low). It takes the scale of the opener's view.

#include "ui/responsive/ui_scale.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>

class QScrollArea;

namespace ferrolyn {

struct OrderModalLayerOptions {
    // A click on the tinted area outside the content closes the layer.
    bool barrierDismisses = false;
    // Called once when the layer closes by a barrier click or Escape.
    std::function<void()> onDismissed;
};

class OrderModalLayer : public QDialog {
    Q_OBJECT
public:
    // Takes ownership of `content`; deletes itself once closed.
    OrderModalLayer(QWidget* opener, QWidget* content, OrderModalLayerOptions options = {});

    QWidget* content() const { return m_content; }
    // The area the layer covers, in its own coordinates.
    QRect coveredRect() const;
    // Opens the layer window-modally; returns at once.
    void present();
    // Closes the layer (the content's callbacks do; a barrier click or Escape
    // only when the options allow it). It deletes itself afterwards.
    void closeLayer();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void place();

    QPointer<QWidget> m_window;
    QWidget* m_content;
    QScrollArea* m_scroll;
    OrderModalLayerOptions m_options;
    QImage m_backdrop;
    QImage m_header;
    double m_headerBand = 0;
    bool m_closing = false;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
