/*
 * Builds or discards the catcher and panel pair so that it matches the followed open state.
 */
#include "ui/desktop/common/overlay_panel_toggle.h"

#include "ui/desktop/notifications/notification_widgets_common.h"

namespace ferrolyn {

QWidget* OverlayPanelToggle::catcher() const { return m_catcher; }

void OverlayPanelToggle::sync()
{
    // `m_isOpen` is empty until `follow()` has run, which counts as closed.
    const bool open = m_isOpen && m_isOpen();
    if (open && !m_panel && m_host) {
        m_catcher = new CoveringClickLayer(m_host, Qt::transparent, m_close);
        m_catcher->setObjectName(m_parts.catcherName);
        m_catcher->show();
        m_catcher->raise();
        // Made and raised after the catcher, so the panel lies above it and receives its own
        // clicks.
        m_panel = m_parts.makePanel();
        m_panel->show();
        m_panel->raise();
        if (m_parts.place)
            m_parts.place();
    } else if (!open && m_panel) {
        // A task still running in the panel finds it gone.
        for (QWidget* w : {static_cast<QWidget*>(m_catcher.data()), m_panel.data()}) {
            if (w) {
                // Hidden at once but deleted later, since a click on the catcher can lead here
                // while its handler is still running.
                w->hide();
                w->deleteLater();
            }
        }
        m_catcher = nullptr;
        m_panel = nullptr;
    }
}

} // namespace ferrolyn
