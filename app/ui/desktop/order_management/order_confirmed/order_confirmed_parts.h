#pragma once

// The pieces both order-confirmed cards are made of: the title, the envelope,
// the ghost links, the thumbs row, the main button and the close button.
// Picture sizes are divided by the UI scale, so they keep their size on screen.

#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QWidget>

#include <functional>

namespace ferrolyn {

enum class OrderConfirmedFeedback { none, thumbsUp, thumbsDown };

class OrderConfirmedTitle : public QLabel {
    Q_OBJECT
public:
    explicit OrderConfirmedTitle(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaleBinding* m_scale;
};

class OrderConfirmedEnvelopeIcon : public QWidget {
    Q_OBJECT
public:
    explicit OrderConfirmedEnvelopeIcon(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Hover and press tracking, click cursor, accessible as a button named `label`.
class OrderConfirmedPressable : public QWidget {
    Q_OBJECT
public:
    OrderConfirmedPressable(const QString& label, std::function<void()> onTap, QWidget* parent);
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    const QString& label() const { return m_label; }
    // The opacity the current hover and press state draws with.
    virtual double currentOpacity() const = 0;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QString m_label;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
    ScaleBinding* m_scale;
};

// An arrow and a label; a click only changes how it looks while pressed.
class OrderConfirmedGhostLink : public OrderConfirmedPressable {
    Q_OBJECT
public:
    explicit OrderConfirmedGhostLink(const QString& label, QWidget* parent = nullptr);
    double currentOpacity() const override { return m_pressed ? 0.7 : 1.0; }
    double arrowOpacity() const { return m_hovered ? 1.0 : 0.7; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class OrderConfirmedPrimaryCta : public OrderConfirmedPressable {
    Q_OBJECT
public:
    OrderConfirmedPrimaryCta(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    double currentOpacity() const override { return m_pressed ? 0.85 : (m_hovered ? 0.95 : 1.0); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class OrderConfirmedCloseButton : public OrderConfirmedPressable {
    Q_OBJECT
public:
    explicit OrderConfirmedCloseButton(std::function<void()> onTap, QWidget* parent = nullptr);
    double currentOpacity() const override { return m_pressed ? 0.6 : (m_hovered ? 1.0 : 0.85); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class OrderConfirmedThumbButton : public QWidget {
    Q_OBJECT
public:
    OrderConfirmedThumbButton(bool isDown, const QString& semanticLabel, std::function<void()> onTap,
                              QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isDown() const { return m_isDown; }
    // The picture drawn for the current state.
    QString picturePath() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_isDown;
    bool m_selected = false;
    std::function<void()> m_onTap;
};

class OrderConfirmedFeedbackRow : public QWidget {
    Q_OBJECT
public:
    OrderConfirmedFeedbackRow(const QString& question, const QString& prompt, OrderConfirmedFeedback selected,
                              std::function<void(OrderConfirmedFeedback)> onSelect, QWidget* parent = nullptr);
    void setSelected(OrderConfirmedFeedback selected);
    OrderConfirmedThumbButton* thumbsUp() const { return m_up; }
    OrderConfirmedThumbButton* thumbsDown() const { return m_down; }
    QLabel* questionLabel() const { return m_text; }

private:
    void applyScale();

    QLabel* m_text;
    OrderConfirmedThumbButton* m_up;
    OrderConfirmedThumbButton* m_down;
    std::function<void(OrderConfirmedFeedback)> m_onSelect;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
