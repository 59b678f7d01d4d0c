/*
 * Keeps an editable draft of the notification settings and follows the shared notifier, passing
 * its states to seed. Chips are found by object name, and a toggle changes the draft first, then
 * the chip, then schedules the save handle.
 */
#include "ui/desktop/settings_form/settings_notifications_page.h"

#include "ui/desktop/settings_form/settings_panel.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ferrolyn {

NotificationPrefsPage::NotificationPrefsPage(ProviderContainer& container, QString objectPrefix, QWidget* parent)
    : QWidget(parent), m_container(&container), m_prefix(std::move(objectPrefix))
{
    m_content = new QWidget;
    m_content->setObjectName(m_prefix + QStringLiteral(".tab"));
    m_rows = new QVBoxLayout(m_content);
}

NotificationPrefsPage::~NotificationPrefsPage() = default;

void NotificationPrefsPage::follow(const QString& loadFailedTask, const QString& loadFailedMessage)
{
    NotificationSettingsNotifier& settings = m_container->read(notificationSettingsProvider);
    m_stateWatch = settings.listen(
        [this, loadFailedTask, loadFailedMessage](const NotificationSettingsState& previous, const NotificationSettingsState& next) {
            seed(next);
            // Only the step into the error phase shows the message, so further error states in a
            // row do not repeat it.
            if (next.phase == NotificationSettingsState::Phase::error && previous.phase != NotificationSettingsState::Phase::error)
                showSettingsLoadFailedLater(this, loadFailedTask, loadFailedMessage);
        });
    // Seeds from the present state at once, without waiting for the next change.
    seed(settings.state());
}

QString NotificationPrefsPage::chipName(const QString& column, NotificationChannelKind kind) const
{
    // Chips must be created under m_content with exactly this name, or chip finds none: prefix "a"
    // and column "b" give "a.chip.b.email" or "a.chip.b.desktop".
    return m_prefix + QStringLiteral(".chip.") + column
           + (kind == NotificationChannelKind::email ? QStringLiteral(".email") : QStringLiteral(".desktop"));
}

QPushButton* NotificationPrefsPage::chip(const QString& column, NotificationChannelKind kind) const
{
    return m_content->findChild<QPushButton*>(chipName(column, kind));
}

void NotificationPrefsPage::toggle(const QString& column, NotificationChannelKind kind)
{
    // Without a draft there is nothing to change, so the click is dropped.
    if (!m_draft)
        return;
    const NotificationChannels now = m_draft->prefsFor(column);
    const bool current = kind == NotificationChannelKind::email ? now.email : now.pusher;
    m_draft = m_draft->withChannel(column, kind, !current);
    if (QPushButton* c = chip(column, kind))
        c->setChecked(!current);
    scheduleHandle();
}

} // namespace ferrolyn
