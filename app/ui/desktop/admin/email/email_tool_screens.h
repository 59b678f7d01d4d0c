#pragma once

// Generate Email ("/admin/generate-email") and Broadcast Notifications
// ("/admin/broadcast-notifications") with its user picker.

#include "core/providers/provider.h"
#include "features/admin/email/broadcast_notifications.h"
#include "features/admin/email/generate_email.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace ferrolyn {

class AdminDialogButton;
class ScreenRegistry;

// ";"-separated addresses; valid when each piece is an address, or when none
// is there and the field is optional.
bool generateEmailValidList(const QString& text, bool required);

// Indices of the users whose name or e-mail contains `query` (trimmed, case-insensitive).
std::vector<int> filterBroadcastUsers(const std::vector<AdminUserListItem>& users, const QString& query);

class GenerateEmailScreen : public QWidget {
    Q_OBJECT
public:
    explicit GenerateEmailScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~GenerateEmailScreen() override;

    QCoro::Task<void> send();
    QCoro::Task<void> getPoDetails();

    QLineEdit* poField() const { return m_po; }
    QLineEdit* toField() const { return m_to; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* companyBox() const { return m_company; }
    QListWidget* lineList() const { return m_lines; }
    QLabel* errorText() const { return m_error; }
    void setMode(GenerateEmailMode mode);

private:
    void rebuildLines();
    void syncFetch();
    void syncSend(bool busy);
    std::optional<QString> invalidReason() const;
    void resetForm();
    void showResult();

    ProviderContainer& m_container;
    ProviderSubscription<GenerateEmailActionController> m_action;
    ProviderSubscription<GenerateEmailPoDetailsController> m_details;
    ListenerHandle m_actionListen;
    ListenerHandle m_detailsListen;
    GenerateEmailMode m_mode = GenerateEmailMode::po;
    QPushButton* m_poMode;
    QPushButton* m_companyMode;
    QWidget* m_poSection;
    QWidget* m_companySection;
    QLineEdit* m_po;
    AdminDialogButton* m_fetch;
    QLabel* m_linesHint;
    QCheckBox* m_all;
    QListWidget* m_lines;
    QComboBox* m_company;
    QComboBox* m_type;
    QLineEdit* m_to;
    QLineEdit* m_cc;
    QLineEdit* m_bcc;
    QLabel* m_error;
    AdminDialogButton* m_send;
    std::vector<std::pair<QString, QString>> m_companies; // id, name
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class BroadcastUserPicker : public QWidget {
    Q_OBJECT
public:
    BroadcastUserPicker(const AdminService& service, QWidget* parent = nullptr);
    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    const std::vector<AdminUserListItem>& chosen() const { return m_chosen; }
    // Chooses the first user shown (after filtering); for tests.
    void toggleShownRow(int row);
    void clearChosen();
    bool loaded() const { return m_loaded; }

Q_SIGNALS:
    void chosenChanged();
    void loadedChanged();

private:
    void refilter();
    QLineEdit* m_search;
    QListView* m_list;
    QLabel* m_status;
    QLabel* m_chosenLabel;
    std::vector<AdminUserListItem> m_users;
    std::vector<int> m_shown;
    std::vector<AdminUserListItem> m_chosen;
    bool m_loaded = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class BroadcastNotificationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit BroadcastNotificationsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~BroadcastNotificationsScreen() override;

    QComboBox* eventBox() const { return m_event; }
    QLineEdit* messageField() const { return m_message; }
    AdminDialogButton* sendButton() const { return m_send; }
    QLabel* blockedReason() const { return m_blocked; }
    BroadcastUserPicker* userPicker() const { return m_users; }
    QComboBox* poBox() const { return m_po; }
    void chooseAudience(BroadcastSendTo to);
    void chooseEvent(const QString& displayName);
    QCoro::Task<void> confirmAndSend();
    bool eventsLoaded() const { return m_eventsLoaded; }
    bool posLoaded() const { return m_posLoaded; }

Q_SIGNALS:
    void loadedChanged();

private:
    const BroadcastNotificationEvent* selected() const;
    void refresh();
    void resetForm();
    void loadPoOptions();
    void showOutcome();
    QString audiencePhrase() const;

    ProviderContainer& m_container;
    ProviderSubscription<BroadcastSendNotifier> m_sender;
    ListenerHandle m_sendListen;
    std::vector<BroadcastNotificationEvent> m_events;
    std::vector<BroadcastPoOption> m_pos;
    bool m_eventsLoaded = false;
    bool m_posLoaded = false;
    std::optional<QString> m_selectedName;
    BroadcastSeverity m_severity = BroadcastSeverity::Medium;
    BroadcastAction m_action = BroadcastAction::Close;
    BroadcastSendTo m_audience = BroadcastSendTo::All;
    QLabel* m_status;
    QWidget* m_form;
    QComboBox* m_event;
    QWidget* m_poRow;
    QComboBox* m_po;
    QLabel* m_templatedNote;
    QWidget* m_composer;
    QLineEdit* m_message;
    QCheckBox* m_hasExpiry;
    QDateEdit* m_expiry;
    std::vector<QRadioButton*> m_severityButtons;
    std::vector<QRadioButton*> m_actionButtons;
    std::vector<QRadioButton*> m_audienceButtons;
    BroadcastUserPicker* m_users;
    AdminDialogButton* m_send;
    QLabel* m_blocked;
    bool m_messageTouched = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

void registerEmailToolScreens(ScreenRegistry& screens);

} // namespace ferrolyn
