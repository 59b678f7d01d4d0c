#pragma once

// Shows a floating panel over a host widget while an open/close holder says
// open. A transparent click catcher under the panel closes the holder; closing
// discards the catcher and the panel (and so the panel's own state).

#include "core/providers/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace ferrolyn {

class CoveringClickLayer;

class OverlayPanelToggle : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QString catcherName;
        // Builds the panel as a child of the host (and connects what it needs).
        std::function<QWidget*()> makePanel;
        // Lays the open panel out; called once it is shown.
        std::function<void()> place;
    };

    OverlayPanelToggle(QWidget* host, Parts parts) : m_host(host), m_parts(std::move(parts)) {}

    // Follows `openProvider` (a Notifier<bool> with `close()`), keeping it
    // alive, and syncs to its state now.
    template <typename N>
    void follow(ProviderContainer& container, const Provider<N>& openProvider)
    {
        auto open = std::make_shared<ProviderSubscription<N>>();
        QPointer<ProviderContainer> guard = &container;
        const ProviderKey<N> key = openProvider.key();
        m_isOpen = [open] { return *open && (*open)->state(); };
        m_close = [guard, key] {
            if (guard)
                guard->read(key).close();
        };
        *open = container.watch(key, [this](N& n) {
            connect(&n, &NotifierBase::changed, this, &OverlayPanelToggle::sync, Qt::UniqueConnection);
        });
        m_open = open;
        sync();
    }

    QWidget* catcher() const;
    QWidget* panel() const { return m_panel; }

private:
    void sync();

    QPointer<QWidget> m_host;
    Parts m_parts;
    std::shared_ptr<void> m_open;
    std::function<bool()> m_isOpen;
    std::function<void()> m_close;
    QPointer<CoveringClickLayer> m_catcher;
    QPointer<QWidget> m_panel;
};

} // namespace ferrolyn
