#pragma once

// The offer to remove the older app, over the whole window, and its result.
// `LegacyAppRemovalGate` hosts it and holds it back while an update prompt shows.

#include "core/providers/provider.h"
#include "features/app_update/app_update_notifier.h"
#include "features/legacy_app_removal/legacy_app_removal.h"

#include "ui/desktop/common/update_style_popup.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferrolyn {



class LegacyAppRemovalDialog : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        LegacyAppRemovalPhase phase = LegacyAppRemovalPhase::offer;
        QString name; // the client's display name with its environment
        bool removeChecked = true;
        std::function<void(bool)> onToggle;
        std::function<void(bool remove)> onContinue;
        std::function<void()> onOk;
    };
    explicit LegacyAppRemovalDialog(Inputs inputs, QWidget* parent = nullptr);
};

class LegacyAppRemovalGate : public QWidget {
    Q_OBJECT
public:
    LegacyAppRemovalGate(QWidget* child, ProviderContainer& container, QWidget* parent = nullptr);
    ~LegacyAppRemovalGate() override;

    UpdateStylePopup* popup() const { return m_popup; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QWidget* m_child;
    ProviderContainer& m_container;
    ProviderSubscription<LegacyAppRemovalNotifier> m_removal;
    ProviderSubscription<AppUpdateNotifier> m_updates;
    ListenerHandle m_removalWatch;
    ListenerHandle m_updatesWatch;
    QPointer<UpdateStylePopup> m_popup;
    std::optional<LegacyAppRemovalPhase> m_shownPhase;
    bool m_removeChecked = true;
};

} // namespace ferrolyn
