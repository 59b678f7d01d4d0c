#pragma once

// Small parts shared by the order detail's cards, menus and dialogs: a pill
// button that can send through the action gate (and shows it is busy while
// its action is in flight), a painted glyph, and the panel surface.

#include "ui/desktop/order_detail/order_action_gate.h"
#include "ui/responsive/ui_scale.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class CircularSpinner;

struct OrderPillLook {
    QColor fill = QColor(255, 255, 255, 10);
    std::optional<QColor> hoverFill;
    QColor text = QColor(0xFF9B9EAC);
    std::optional<QColor> hoverText = QColor(Qt::white);
    QColor disabledFill = QColor(0xFF222329);
    QColor disabledText = QColor(255, 255, 255, 77);
    // Disabled: the whole pill at this opacity (1 = drawn with the disabled colours only).
    double disabledOpacity = 1;
    std::optional<QColor> gradientTop; // vertical gradient instead of `fill`
    std::optional<QColor> gradientBottom;
    double height = 36;
    double padding = 12;
    double minWidth = 0;
    double radius = 500;
    TextStyle font;
    // The second word of a two-word label, on its own line (dialog buttons).
    std::optional<TextStyle> secondLineFont;
    Qt::CursorShape disabledCursor = Qt::ArrowCursor;
};

// A pill with a centred label. It runs a plain action, or a guarded one
// through the gate (disabled and showing a spinner while that key is busy).
// Without an action it is disabled.
class OrderPillButton : public QWidget {
    Q_OBJECT
public:
    OrderPillButton(const QString& label, OrderPillLook look, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setSecondLine(const QString& text);
    void setLook(const OrderPillLook& look);
    void setAction(std::function<void()> action);
    void setGuardedAction(OrderActionGate* gate, GuardedAction action);
    // A glyph drawn after (or before) the label in the label colour.
    void setGlyph(const QString& asset, double size, bool before = false);

    QString label() const { return m_label; }
    bool isActive() const;
    bool isBusy() const;
    bool hovered() const { return m_hovered; }
    QColor labelColor() const;
    QColor fillColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void trigger();
    void applyState();
    void applyScale();

    QString m_label;
    QString m_second;
    OrderPillLook m_look;
    std::function<void()> m_action;
    QPointer<OrderActionGate> m_gate;
    GuardedAction m_guarded;
    QMetaObject::Connection m_gateConnection;
    QString m_glyph;
    double m_glyphSize = 0;
    bool m_glyphBefore = false;
    bool m_hovered = false;
    CircularSpinner* m_spinner;
    ScaleBinding* m_scale;
};

// A fixed-size painted SVG asset, tinted when a colour is given.
class OrderGlyph : public QWidget {
    Q_OBJECT
public:
    OrderGlyph(const QString& asset, double size, std::optional<QColor> tint, QWidget* parent = nullptr);
    void setTint(std::optional<QColor> tint);
    void setMirrored(bool mirrored);
    // Keep the size on screen whatever the UI scale (size / factor in base units).
    void setScaleInvariant(bool invariant);
    QString asset() const { return m_asset; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_asset;
    double m_size;
    std::optional<QColor> m_tint;
    bool m_mirrored = false;
    bool m_invariant = false;
    ScaleBinding* m_scale;
};

// A rectangle with rounded corners filled with white at 4 % (the header panels).
class OrderPanelSurface : public QWidget {
    Q_OBJECT
public:
    explicit OrderPanelSurface(double radius = 12, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    ScaleBinding* m_scale;
};

class OverlayEntry;
// Hides an overlay entry at once and deletes it after the current event, so a
// layer may be closed from an event handler of its own content or barrier.
void discardOverlayEntry(std::unique_ptr<OverlayEntry>& entry);
void discardOverlayEntry(QPointer<OverlayEntry>& entry);

// Draws `text` in `style` into `rect` (one line, elided at the end).
void paintOrderText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace ferrolyn
