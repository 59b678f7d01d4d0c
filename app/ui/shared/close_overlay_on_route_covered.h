#pragma once

// Closes a component's floating layer after the frame in which a route is
// pushed or replaced, or when the component's page stops being shown.
//
// A host keeps one as a member (parented to the host widget) and passes its
// two hooks: whether it has a layer open, and how to close every layer it has.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class CloseOverlayOnRouteCovered : public QObject {
    Q_OBJECT
public:
    CloseOverlayOnRouteCovered(QWidget* host, std::function<bool()> hasOpenOverlay, std::function<void()> closeOverlay);

    // The host's page is no longer the topmost page (called by navigators that
    // cover a page without hiding it; a hidden host is handled on its own).
    void pageCovered() { scheduleClose(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleClose();

    QPointer<QWidget> m_host;
    std::function<bool()> m_hasOpenOverlay;
    std::function<void()> m_closeOverlay;
};

} // namespace ferrolyn
