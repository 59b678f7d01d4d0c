#pragma once

// The order screens' scroll shell: a header area above the lines table,
// scrolled as one. The first part of a scroll slides the table up over the
// header (which stays put); only once the header is covered (within 5) may
// the table scroll its own rows. One slim virtual scrollbar shows and drives
// both motions as one combined range. The table finds its scroll controller
// and whether the user may scroll it through `PoScrollShell::enclosing`.

#include "ui/responsive/ui_scale.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <utility>

class QVariantAnimation;

namespace ferrolyn {

// One scroll position: an offset in [0, maxExtent] (pixels).
class PoScrollController : public QObject {
    Q_OBJECT
public:
    explicit PoScrollController(QObject* parent = nullptr) : QObject(parent) {}

    double offset() const { return m_offset; }
    double maxExtent() const { return m_maxExtent; }
    bool hasDimensions() const { return m_hasDimensions; }

    // The content changed size; the offset is kept inside the new range.
    void setMaxExtent(double maxExtent);
    // Clamped to [0, maxExtent]; stops a running ease.
    void jumpTo(double offset);
    // Moves by `delta`; returns the part that was taken. Stops a running ease.
    double scrollBy(double delta);
    // Eases to `offset` (clamped when it lands) over `ms`; a jump, a scroll or
    // another ease in the meantime takes over from it.
    void animateTo(double offset, int ms = 300);
    bool isAnimating() const;

signals:
    void offsetChanged(double offset);
    void metricsChanged();

private:
    void apply(double offset);

    double m_offset = 0;
    double m_maxExtent = 0;
    bool m_hasDimensions = false;
    QVariantAnimation* m_ease = nullptr;
};

// Splits a combined offset: the outer part first, then the rest to the inner one.
std::pair<double, double> poSplitCombinedOffset(double combined, double outerMax, double innerMax);

// The virtual scrollbar in a bar `height` high over a combined `extent`.
struct PoScrollbarGeometry {
    bool visible = false;
    double trackTop = 20;
    double trackLength = 0;
    double thumbLength = 0;
    double travel = 0;
    // Thumb top within the track.
    double thumbOffset = 0;
};
// Pixels; `margin` (20) and `maxThumb` (100) already scaled by the caller.
PoScrollbarGeometry poScrollbarGeometry(double height, double extent, double offset, double margin = 20,
                                        double maxThumb = 100);
// The combined offset for a thumb top `thumb` within the track.
double poScrollbarOffsetFor(const PoScrollbarGeometry& geometry, double thumb, double extent);

class PoScrollShell : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `header` and `body`.
    PoScrollShell(QWidget* header, QWidget* body, bool bodyScrollable, QWidget* parent = nullptr);

    PoScrollController* outerController() const { return m_outer; }
    PoScrollController* innerController() const { return m_inner; }
    bool innerLocked() const { return m_innerLocked; }
    void setBodyScrollable(bool scrollable);
    // Wheels and keys may move the body's rows.
    bool bodyUserScrollable() const { return !m_innerLocked && m_bodyScrollable; }
    QWidget* header() const { return m_header; }
    QWidget* body() const { return m_body; }
    QWidget* scrollbar() const;
    // The shadow the body casts upward onto the header, right above the body.
    QWidget* bodyShadow() const;
    // Where the thumb is drawn within its track (it eases to a new offset).
    double shownThumbTop() const;

    // Moves both positions to the combined offset.
    void scrollToCombined(double combined);
    // A wheel step of `delta` pixels (positive = down) that reached the body.
    void wheelFromBody(double delta);

    // The nearest shell around `widget`, or none.
    static PoScrollShell* enclosing(const QWidget* widget);

signals:
    void bodyScrollPhysicsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class VirtualScrollbar;
    class BodyShadow;
    void relayout();
    void onOuterScroll();

    QWidget* m_header;
    QWidget* m_body;
    PoScrollController* m_outer;
    PoScrollController* m_inner;
    VirtualScrollbar* m_scrollbar;
    BodyShadow* m_shadow;
    bool m_bodyScrollable;
    bool m_innerLocked = true;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
