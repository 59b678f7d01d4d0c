#pragma once

// Turns drawn content into a control that can be clicked, focused with the
// keyboard and activated with a set of keys; tells its content whether it
// has the focus. The focus handle belongs to the caller.

#include "ui/shared/focus_handle.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

namespace ferrolyn {

// Enter, keypad Enter, Space, Arrow Down and Arrow Up.
const QSet<int>& selectOpenKeys();

class FocusableTapTarget : public QWidget {
    Q_OBJECT
public:
    // Draws the content; `focused` is true while the target is enabled and has the focus.
    using Painter = std::function<void(QPainter& painter, const QRect& rect, bool focused)>;

    explicit FocusableTapTarget(FocusHandle* focus, QWidget* parent = nullptr);
    ~FocusableTapTarget() override;

    void setOnActivate(std::function<void()> onActivate) { m_onActivate = std::move(onActivate); }
    void setTargetEnabled(bool enabled);
    bool targetEnabled() const { return m_enabled; }
    void setKeys(QSet<int> keys) { m_keys = std::move(keys); }
    void setCursors(const QCursor& enabled, const QCursor& disabled);
    void setPainter(Painter painter);
    // A child laid over the whole box (transparent for the mouse); it learns
    // the focus through `focusedChanged`.
    void setContent(QWidget* content);
    // A widget outside the target whose presses keep the focus (a menu the target opened).
    void addTapRegion(QWidget* widget);

    bool isFocused() const { return m_focused; }
    FocusHandle* focusHandle() const { return m_focus; }

signals:
    void focusedChanged(bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshFocused();
    bool insideTapRegions(QWidget* widget) const;

    QPointer<FocusHandle> m_focus;
    std::function<void()> m_onActivate;
    QSet<int> m_keys;
    QCursor m_enabledCursor{Qt::PointingHandCursor};
    QCursor m_disabledCursor{Qt::ArrowCursor};
    Painter m_painter;
    QPointer<QWidget> m_content;
    QList<QPointer<QWidget>> m_tapRegions;
    bool m_enabled = true;
    bool m_focused = false;
    bool m_pressed = false;
    bool m_watchingPresses = false;
};

} // namespace ferrolyn
