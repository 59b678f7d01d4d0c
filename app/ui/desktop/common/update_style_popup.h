#pragma once

// The framed popup in which the app talks about itself (updates, removal of
// the older app): a blurred, darkened window with a centred picture panel,
// its large action button and its two text styles.

#include "ui/responsive/ui_scale.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace ferrolyn {

TextStyle updateStylePopupTitleStyle();
TextStyle updateStylePopupSubtitleStyle();

class UpdateStylePopup : public QWidget {
    Q_OBJECT
public:
    // Covers `window` (the caller places and removes it). No close action: no close button.
    UpdateStylePopup(QWidget* window, QWidget* body, std::function<void()> onClose = {});

    QWidget* panel() const { return m_panel; }
    QWidget* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    QWidget* m_panel = nullptr;
    QWidget* m_body;
    QWidget* m_close = nullptr;
    QImage m_backdrop;
    ScaleBinding* m_scale = nullptr;
};

class UpdateStylePopupButton : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString label;
        std::function<void()> onTap; // absent: disabled
        QColor fill;
        QColor textColor;
        std::optional<QColor> hoverTextColor;
    };
    explicit UpdateStylePopupButton(Inputs inputs, QWidget* parent = nullptr);

    bool hovered() const { return m_hovered; }
    QColor labelColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Inputs m_in;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
