#pragma once

// What the buyer's and the seller's notification preferences pages share:
// the draft of the choices, a chip per event and channel, the toggle, and
// following the notification settings (a failed load is told once).

#include "core/providers/provider.h"
#include "features/notifications/notification_settings.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace ferrolyn {

class NotificationPrefsPage : public QWidget {
    Q_OBJECT
public:
    ~NotificationPrefsPage() override;

    const std::optional<NotificationSettingsModel>& draft() const { return m_draft; }
    // The chip of an event's channel, or null.
    QPushButton* chip(const QString& column, NotificationChannelKind kind) const;
    void toggle(const QString& column, NotificationChannelKind kind);

protected:
    // Object names start with `objectPrefix`: "<prefix>.tab" for the content,
    // "<prefix>.chip.<column>.email" / ".desktop" for the chips.
    NotificationPrefsPage(ProviderContainer& container, QString objectPrefix, QWidget* parent);
    // Seeds now and at each change of the notification settings; a change into
    // the error phase shows `loadFailedMessage` once (task `loadFailedTask`).
    void follow(const QString& loadFailedTask, const QString& loadFailedMessage);
    QString chipName(const QString& column, NotificationChannelKind kind) const;

    virtual void seed(const NotificationSettingsState& state) = 0;
    // Registers the page's save handle for the current draft.
    virtual void scheduleHandle() = 0;

    QPointer<ProviderContainer> m_container;
    const QString m_prefix;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::optional<NotificationSettingsModel> m_draft;

private:
    ListenerHandle m_stateWatch;
};

} // namespace ferrolyn
