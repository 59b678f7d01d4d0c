#include "ui/shared/close_overlay_on_route_covered.h"

#include "core/router/popup_route_observer.h"
#include "ui/shared/after_frame.h"

#include <QEvent>

namespace ferrolyn {

CloseOverlayOnRouteCovered::CloseOverlayOnRouteCovered(QWidget* host, std::function<bool()> hasOpenOverlay,
                                                       std::function<void()> closeOverlay)
    : QObject(host), m_host(host), m_hasOpenOverlay(std::move(hasOpenOverlay)), m_closeOverlay(std::move(closeOverlay))
{
    // The connection ends with this object, that is with the host.
    connect(&RoutePushTick::instance(), &RoutePushTick::changed, this, [this] { scheduleClose(); });
    host->installEventFilter(this);
}

void CloseOverlayOnRouteCovered::scheduleClose()
{
    if (!m_hasOpenOverlay || !m_hasOpenOverlay())
        return;
    // Skipped when the host (and with it this object) is gone by then.
    runAfterFrame(this, [this] {
        if (m_host && m_hasOpenOverlay() && m_closeOverlay)
            m_closeOverlay();
    });
}

bool CloseOverlayOnRouteCovered::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Hide)
        scheduleClose();
    return QObject::eventFilter(watched, event);
}

} // namespace ferrolyn
