#pragma once

// The page frame the settings shells share: the dark page with the rounded
// panel centred in it, and the one-time notice of a failed document load.

#include <QMargins>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace ferrolyn {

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

} // namespace ferrolyn
