#pragma once

// Fixed drawings and tiny controls that other screens place unchanged.

#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QImage;
class QPainterPath;

namespace ferrolyn {

// The 16 x 16 trash icon of the bulk-delete chips (strokes in #71737F, width 1.4).
void paintTrashIcon(QPainter& painter, const QSizeF& size);
// The light rim inside the split handle's circle (diameter 50 at (29, 25)).
void paintSplitHandleRim(QPainter& painter);
// The glow of the mobile header's upper right corner, blurred with sigma 48, into a 190 x 38 box at `topLeft`.
void paintHeaderTopLight(QPainter& painter, const QPointF& topLeft);
// The mobile "Back" chevron fitted into a 24 x 40 box, in #C3C4CA.
void paintMobileBackIcon(QPainter& painter, const QRectF& box);

// A menu panel's fill: over the blurred `backdrop` when there is one; without
// it the translucent `fill` is laid over the app's page colour first, so the
// text behind the menu never shows through. The backdrop covers
// `backdropRect` (default: the panel's bounds).
void paintMenuPanelFill(QPainter& painter, const QPainterPath& panel, const QImage& backdrop, const QColor& fill,
                        const std::optional<QRectF>& backdropRect = std::nullopt);

// Label colour of the dispute line's pill buttons: the owner's colour, else white hovered and half white otherwise.
QColor actionButtonLabelColor(bool hovered, const std::optional<QColor>& ownerColor);

// The black bottom band of the totals cards: square top, rounded bottom corners.
class FooterBand : public QWidget {
public:
    explicit FooterBand(double bottomRadius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
};

// "SKIP" and "SUBMIT" of the restocking-fee dialog.
class RestockingDialogButton : public QWidget {
    Q_OBJECT
public:
    static RestockingDialogButton* submit(std::function<void()> onPressed, QWidget* parent = nullptr);
    static RestockingDialogButton* skip(std::function<void()> onPressed, QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    bool isActive() const { return bool(m_onPressed); }
    QString label() const { return m_label; }
    QColor labelColor() const;
    QColor disabledFill() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    RestockingDialogButton(QString label, double width, bool gradient, std::optional<QColor> disabledFill,
                           std::function<void()> onPressed, QWidget* parent);
    QString m_label;
    double m_width;
    bool m_gradient;
    std::optional<QColor> m_disabledFill;
    std::function<void()> m_onPressed;
    ScaleBinding* m_scale;
};

// Scrolls without ever showing a scrollbar.
void hideScrollbars(QAbstractScrollArea* area);

} // namespace ferrolyn
