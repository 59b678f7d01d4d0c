#pragma once

// The update prompts over the whole window: the installer prompt when a
// verified installer is held, else the patch prompt when a staged patch may
// be offered. `AppUpdateGate` wraps the chrome below it and starts the cycle
// after its first frame.

#include "core/providers/provider.h"
#include "features/app_update/app_update_notifier.h"

#include "ui/desktop/common/update_style_popup.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferrolyn {



enum class AppUpdateDialogMode { installer, patch };

// The prompt's body. `onKeep` and `onConfirm` are the two buttons.
class AppUpdateDialog : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        AppUpdateDialogMode mode = AppUpdateDialogMode::patch;
        AppUpdateState state;
        QString wordmark;
        bool canSelfRestart = true;
        std::function<void()> onKeep;
        std::function<void()> onConfirm;
    };
    explicit AppUpdateDialog(Inputs inputs, QWidget* parent = nullptr);

    static QString defaultNotes();
};

class AppUpdateGate : public QWidget {
    Q_OBJECT
public:
    // `quit` ends the app (the tray's quit when empty).
    AppUpdateGate(QWidget* child, ProviderContainer& container, std::function<void()> quit = {}, QWidget* parent = nullptr);
    ~AppUpdateGate() override;

    // The prompt shown now, if any.
    UpdateStylePopup* popup() const { return m_popup; }
    std::optional<AppUpdateDialogMode> shownMode() const { return m_mode; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QWidget* m_child;
    ProviderContainer& m_container;
    std::function<void()> m_quit;
    ProviderSubscription<AppUpdateNotifier> m_updates;
    ListenerHandle m_watch;
    ListenerHandle m_lifecycleWatch;
    QPointer<UpdateStylePopup> m_popup;
    std::optional<AppUpdateDialogMode> m_mode;
    std::optional<AppUpdateState> m_shownState;
};

} // namespace ferrolyn
