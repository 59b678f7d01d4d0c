#include "ui/desktop/settings_form/settings_panel.h"

#include "core/async/async.h"
#include "ui/desktop/settings_form/settings_dialogs.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace ferrolyn {

QVBoxLayout* layOutSettingsPanel(QWidget* page, const SettingsPanelLook& look)
{
    page->setObjectName(look.pageName);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#%1{background:#0D0F13;} #%2{background:#171A20;border-radius:16px;}")
                            .arg(look.pageName, look.panelName));
    auto* outer = new QHBoxLayout(page);
    auto* panel = new QWidget(page);
    panel->setObjectName(look.panelName);
    panel->setAttribute(Qt::WA_StyledBackground);
    outer->addStretch(look.sideStretch);
    outer->addWidget(panel, look.panelStretch);
    outer->addStretch(look.sideStretch);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(look.margins);
    column->setSpacing(look.spacing);
    return column;
}

void showSettingsLoadFailedLater(QWidget* page, const QString& taskName, const QString& message)
{
    QPointer<QWidget> self(page);
    QTimer::singleShot(0, page, [self, taskName, message] {
        if (self)
            launchDetached(taskName, showSettingsError(self.data(), message));
    });
}

} // namespace ferrolyn
