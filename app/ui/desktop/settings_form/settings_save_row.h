#pragma once

// The save row at the top of every settings page, buyer's and seller's:
// Save, its status ("Saving…", then "Saved" fading out) and the "SETTINGS"
// title. Save runs the handle of the page holding the row and is enabled only
// while the settings document has loaded, the tab holds edits and no save
// runs; while one runs the page's working area is dimmed and takes no input.

#include "core/providers/provider.h"
#include "features/settings_common/settings_form_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace ferrolyn {

class ScaleBinding;

// Registers a tab's save handle in `handles` after the current event (while
// `owner` lives); the withdrawal runs after the tab went. `owner` is the page
// that holds the save row.
void registerSettingsSaveHandleLater(const Provider<SettingsSaveHandleNotifier>& handles,
                                     QPointer<ProviderContainer> container, QObject* owner,
                                     std::function<bool()> isDirty, std::function<QCoro::Task<bool>()> save);
void unregisterSettingsSaveHandleLater(const Provider<SettingsSaveHandleNotifier>& handles,
                                       QPointer<ProviderContainer> container, const void* owner);

struct SettingsSaveRowInputs {
    const Provider<SettingsSaveHandleNotifier>* handles = nullptr;
    const Provider<SaveStatusNotifier>* status = nullptr;
    // Whether the settings document is held; Save stays disabled until it is.
    std::function<bool()> documentLoaded;
    // Told when a save throws instead of answering.
    QString genericError;
    // Object names: "<prefix>.save" and "<prefix>.saveStatus".
    QString objectPrefix;
    // Dimmed and closed to input while a save runs; none leaves the page as it is.
    QWidget* workingArea = nullptr;
    // False hides Save and its status (pages that save by their own buttons).
    bool saveShown = true;
};

class SettingsSaveRow : public QWidget {
    Q_OBJECT
public:
    SettingsSaveRow(ProviderContainer& container, SettingsSaveRowInputs inputs, QWidget* parent = nullptr);
    ~SettingsSaveRow() override;

    QPushButton* saveButton() const { return m_save; }
    QLabel* statusLabel() const { return m_status; }
    // The area dimmed while a save runs (set once the page has built it).
    void setWorkingArea(QWidget* area);
    // Re-reads the handle, the status and the document state.
    void refresh();
    // Runs the registered save as a tap on Save does.
    void runSave();
    // The handle of the page this row sits in, if it holds one.
    const SettingsSaveHandle* pageHandle() const;

private:
    void onStatus(SaveStatus next);
    void applyScale();

    QPointer<ProviderContainer> m_container;
    SettingsSaveRowInputs m_in;
    QPushButton* m_save = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_title = nullptr;
    QGraphicsOpacityEffect* m_statusOpacity = nullptr;
    QPropertyAnimation* m_statusFade = nullptr;
    QTimer* m_fadeTimer = nullptr;
    ScaleBinding* m_scale = nullptr;
    SaveStatusNotifier* m_statusHolder = nullptr;
    std::uint64_t m_statusTaken = 0;
    ListenerHandle m_handleWatch;
    ListenerHandle m_statusWatch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace ferrolyn
