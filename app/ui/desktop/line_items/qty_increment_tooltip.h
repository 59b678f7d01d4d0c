#pragma once

// The hover tooltip of the quantity field: why a quantity is refused ("Quantity
// can only be multiples of 10"). Shown 100 ms after the pointer enters the
// field, in the window's overlay, 6 below the field's left edge and kept
// inside the window. It can also flash a short message of the field's own.

#include "ui/responsive/ui_scale.h"
#include "ui/shared/overlay_entry.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace ferrolyn {

inline constexpr int kQtyTooltipMaxWidth = 194;

// Top-left of the tooltip in window coordinates: the field's left edge,
// moved only as far as needed to stay within [0, windowWidth - tooltip width].
QPoint qtyIncrementTooltipTopLeft(const QRect& fieldInWindow, const QSize& tooltip, int windowWidth, int gap);

class QtyIncrementTooltip : public QObject {
    Q_OBJECT
public:
    explicit QtyIncrementTooltip(QWidget* target);
    ~QtyIncrementTooltip() override;

    // Empty or none: nothing is shown on hover.
    void setMessage(const std::optional<QString>& message);
    const std::optional<QString>& message() const { return m_message; }
    // Shows `text` now for `ms`, whatever the hover message.
    void flash(const QString& text, int ms = 2500);

    bool isShown() const { return !m_entry.isNull(); }
    QString shownText() const { return m_shownText; }
    QWidget* content() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const QString& text);
    void hide();
    void place();

    QPointer<QWidget> m_target;
    std::optional<QString> m_message;
    QPointer<OverlayEntry> m_entry;
    QString m_shownText;
    QTimer m_hoverDelay;
    QTimer m_flashTimer;
    bool m_hovered = false;
};

} // namespace ferrolyn
