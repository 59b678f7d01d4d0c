/*
 * Lays a settings page out as a panel between two side stretches, with the save row on top and a
 * working area taking the remaining height. SettingsShell feeds the document's state to the row in
 * two ways: a callback the row asks whether the document is held, and a listener that makes the
 * row ask again at every change. The same listener schedules the load failure notice. A derived
 * shell fills the working area and then calls followScale(), which runs its own applyScale().
 */
#include "ui/desktop/settings_form/settings_panel.h"

#include "core/async/async.h"
#include "features/settings_common/settings_document_sync.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/responsive/ui_scale.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace ferrolyn {

QVBoxLayout* layOutSettingsPanel(QWidget* page, const SettingsPanelLook& look)
{
    page->setObjectName(look.pageName);
    // A QWidget subclass paints a style sheet background only with this attribute set.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#%1{background:#0D0F13;} #%2{background:#171A20;border-radius:16px;}")
                            .arg(look.pageName, look.panelName));
    auto* outer = new QHBoxLayout(page);
    auto* panel = new QWidget(page);
    panel->setObjectName(look.panelName);
    panel->setAttribute(Qt::WA_StyledBackground);
    // The stretches are ratios: with sideStretch 1 and panelStretch 4 the panel gets 4 of 6 parts
    // of the width.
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
    // With `page` as the timer's context the call is dropped if the page dies first.
    QTimer::singleShot(0, page, [self, taskName, message] {
        if (self)
            launchDetached(taskName, showSettingsError(self.data(), message));
    });
}

SettingsShell::SettingsShell(ProviderContainer& container, AppRouter& router, const SettingsPanelLook& look,
                             SettingsSaveRowInputs saveInputs, SettingsDocumentNotifier& document,
                             const QString& loadFailedTask, QWidget* parent)
    : QWidget(parent), m_container(&container), m_router(router)
{
    QVBoxLayout* column = layOutSettingsPanel(this, look);
    QWidget* panel = column->parentWidget();

    // The row may ask after the notifier has gone; the QPointer then turns the answer into "not
    // loaded".
    QPointer<SettingsDocumentNotifier> held(&document);
    saveInputs.documentLoaded = [held] { return held && held->state().holdsDocument(); };
    // Copied before saveInputs is moved into the row, since the listener below still needs the
    // text.
    const QString failed = saveInputs.genericError;
    m_saveRow = new SettingsSaveRow(container, std::move(saveInputs), panel);
    column->addWidget(m_saveRow);

    m_working = new QWidget(panel);
    m_workingLayout = new QVBoxLayout(m_working);
    m_workingLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_working, 1);
    // The working area is built after the row took its inputs, so it is handed over separately.
    m_saveRow->setWorkingArea(m_working);

    m_dataWatch = document.listen([this, loadFailedTask, failed](const SettingsDocumentState& previous,
                                                                 const SettingsDocumentState& next) {
        m_saveRow->refresh();
        // Only the step into the error phase counts: loading to error shows the notice, error to
        // error stays silent.
        if (next.kind != SettingsDocumentState::Kind::error || previous.kind == SettingsDocumentState::Kind::error)
            return;
        showSettingsLoadFailedLater(this, loadFailedTask, failed);
    });
}

SettingsShell::~SettingsShell() = default;

QPushButton* SettingsShell::saveButton() const
{
    return m_saveRow->saveButton();
}

QLabel* SettingsShell::statusLabel() const
{
    return m_saveRow->statusLabel();
}

void SettingsShell::runSave()
{
    m_saveRow->runSave();
}

void SettingsShell::followScale()
{
    // applyScale() is pure virtual here, so this must not run from the base constructor; the
    // direct call below does the first sizing.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

} // namespace ferrolyn
