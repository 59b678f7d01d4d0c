#pragma once

// The page frame the settings shells share: the dark page with the rounded
// panel centred in it, the save row over the page's working area, and the
// one-time notice of a failed document load.

#include "core/providers/provider.h"
#include "ui/desktop/settings_form/settings_save_row.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ferrolyn {

class AppRouter;
class ScaleBinding;
class SettingsDocumentNotifier;

struct SettingsPanelLook {
    QString pageName;
    QString panelName;
    // The panel's share of the width against each side's.
    int sideStretch = 0;
    int panelStretch = 0;
    QMargins margins;
    int spacing = 0;
};

// Lays `page` out around a new panel; returns the panel's column.
QVBoxLayout* layOutSettingsPanel(QWidget* page, const SettingsPanelLook& look);

// Shows `message` after the current event, while `page` lives.
void showSettingsLoadFailedLater(QWidget* page, const QString& taskName, const QString& message);

// The frame of a settings page: the panel with the save row (Save, its status
// and the "SETTINGS" title) over a working area that the buyer's or the
// seller's shell fills (tab pills, body). Save stays disabled until
// `document` holds its document; a failed load of it is told once.
class SettingsShell : public QWidget {
    Q_OBJECT
public:
    ~SettingsShell() override;

    QPushButton* saveButton() const;
    QLabel* statusLabel() const;
    QWidget* workingArea() const { return m_working; }
    // Runs the registered save as a tap on Save does (tests drive it too).
    void runSave();

protected:
    // `loadFailedTask` names the notice's task; the notice says `saveInputs.genericError`.
    SettingsShell(ProviderContainer& container, AppRouter& router, const SettingsPanelLook& look,
                  SettingsSaveRowInputs saveInputs, SettingsDocumentNotifier& document, const QString& loadFailedTask,
                  QWidget* parent);
    // Follows the UI scale from now on; the shell's constructor calls it last.
    void followScale();
    virtual void applyScale() = 0;

    QPointer<ProviderContainer> m_container;
    AppRouter& m_router;
    SettingsSaveRow* m_saveRow = nullptr;
    QWidget* m_working = nullptr;
    QVBoxLayout* m_workingLayout = nullptr;

private:
    ScaleBinding* m_scale = nullptr;
    ListenerHandle m_dataWatch;
};

} // namespace ferrolyn
