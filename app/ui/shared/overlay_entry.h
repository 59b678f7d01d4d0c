#pragma once

// A floating layer in the window's root overlay: the content widget becomes
// a child of the anchor's top-level window, above everything else in it, and
// optionally sits over a window-wide transparent barrier whose click closes
// it. The content takes the scale of the anchor's view, not of the window.
// The entry owns its content and barrier; destroying it removes both.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferrolyn {

struct OverlayEntryOptions {
    // A window-wide catcher under the layer; a press on it runs `onBarrierTap`.
    bool barrier = false;
    std::function<void()> onBarrierTap;
    // The layer lets the pointer through (bubbles, tooltips).
    bool ignoresPointer = false;
};

class OverlayEntry : public QObject {
    Q_OBJECT
public:
    OverlayEntry(QWidget* anchor, QWidget* content, OverlayEntryOptions options = {});
    ~OverlayEntry() override;

    QWidget* content() const { return m_content; }
    QWidget* window() const { return m_window; }
    QWidget* barrier() const { return m_barrier; }

    // The anchor's rectangle in window coordinates.
    QRect anchorRect() const;
    // Places the content (window coordinates) and keeps it on top.
    void setContentGeometry(const QRect& rect);

signals:
    // The anchor moved or changed size in the window (it or one of its
    // ancestors was moved, resized, shown or hidden); the owner places the
    // content again.
    void anchorMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAnchorChain();

    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_barrier;
    QRect m_lastAnchorRect;
};

} // namespace ferrolyn
