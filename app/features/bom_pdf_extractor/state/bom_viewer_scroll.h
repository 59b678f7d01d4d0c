#pragma once

// The canvas's shared scroll positions: one vertical and one horizontal
// controller, the viewport's key and the PDF page view's controller, each
// living in the container until the module reset discards it.

#include "core/providers/provider.h"

#include <QObject>
#include <QPointer>
#include <QScrollBar>

namespace ferrolyn {

// Drives one scroll bar; attached to at most one at a time.
class BomScrollController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void attach(QScrollBar* bar);
    void detach();
    bool isAttached() const { return !m_bar.isNull(); }
    double offset() const;
    double maxScrollExtent() const;
    // The visible length along the bar (its page step).
    double viewportExtent() const;
    void jumpTo(double offset);
    // Tells listeners that the content or viewport size changed.
    void notifyMetricsChanged() { Q_EMIT changed(); }
    // Jumps made since creation (for callers that need to tell a no-op apart).
    int jumpCount() const { return m_jumps; }

Q_SIGNALS:
    // The offset, the extent or the viewport changed.
    void changed();

private:
    QPointer<QScrollBar> m_bar;
    QMetaObject::Connection m_valueConnection;
    QMetaObject::Connection m_rangeConnection;
    int m_jumps = 0;
};

// Which page the PDF page view shows.
class BomPdfViewerController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int page() const { return m_page; }
    void jumpToPage(int page);
Q_SIGNALS:
    void pageRequested(int page);

private:
    int m_page = 0;
};

struct BomViewportKey {
    QString id;
};

// A pan that follows the pointer: a positive delta moves the view up or left.
void panCanvasScrollBy(BomScrollController& controller, double delta);
void panCanvasScrollByX(BomScrollController& controller, double delta);

extern const Provider<BomScrollController> bomCanvasScrollControllerProvider;
extern const Provider<BomScrollController> bomCanvasHorizontalScrollControllerProvider;
extern const Provider<BomViewportKey> bomCanvasViewportKeyProvider;
extern const Provider<BomPdfViewerController> bomPdfViewerControllerProvider;

} // namespace ferrolyn
