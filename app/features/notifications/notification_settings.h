#pragma once

// The user's notification preferences: the events the backend offers
// (reference data grouped by category, with the channels each event offers and
// requires) and the user's choices per event (e-mail, text, desktop = "pusher").
// `NotificationSettingsNotifier` loads both after login, keeps the saved copy
// the settings screens compare their edits with, saves, and follows the user's
// realtime topic so a change announced by the backend replaces the choices.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/utils/json.h"
#include "features/notifications/notification_models.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

// A value of the outside JSON had a type the settings cannot be read from.
class NotificationSettingsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NotificationChannels {
    bool email = false;
    bool text = false;
    bool pusher = false;

    bool operator==(const NotificationChannels&) const = default;
    // Absent keys are false; a value that is not a JSON boolean throws
    // NotificationSettingsFormatError.
    static NotificationChannels fromJson(const Json& object);
    Json toJson() const;
    // `text` is always carried over.
    NotificationChannels copyWith(std::optional<bool> email, std::optional<bool> pusher) const;
};

struct NotificationEventDef {
    QString referenceColumn;
    QString displayTitle;
    QString tooltip;
    std::optional<QString> toUserType;
    bool isEmailEnabled = false;
    bool isTextEnabled = false;
    bool isPusherEnabled = false;
    bool isEmailRequired = false;
    bool isTextRequired = false;
    bool isPusherRequired = false;

    bool operator==(const NotificationEventDef&) const = default;
    // A flag is true only for the number 1; a flag that is not a number or a
    // text field that is not a text throws NotificationSettingsFormatError.
    static NotificationEventDef fromJson(const Json& object);
    bool offers(NotificationChannelKind kind) const;
    bool requires_(NotificationChannelKind kind) const;
};

struct NotificationCategory {
    QString name;
    std::vector<NotificationEventDef> events;
    bool operator==(const NotificationCategory&) const = default;
};

struct NotificationSettingsModel {
    std::vector<NotificationCategory> categories;
    // Reference column -> channels, in the order the backend sent them.
    std::vector<std::pair<QString, NotificationChannels>> data;

    bool operator==(const NotificationSettingsModel&) const = default;

    // Categories from the members of `referenceData` that are arrays, choices
    // from the members of `userSettings` that are objects; other members are
    // skipped. Throws NotificationSettingsFormatError on a wrongly typed value.
    static NotificationSettingsModel fromApi(const Json& userSettings, const std::optional<Json>& referenceData);

    // All channels off for a column never set.
    NotificationChannels prefsFor(const QString& column) const;
    // A copy with one channel of one column changed; this model stays as is.
    NotificationSettingsModel withChannel(const QString& column, NotificationChannelKind kind, bool value) const;
    // The save body: one member per choice, without empty or "null" keys.
    Json toSavePayload() const;
};

class NotificationSettingsService {
public:
    explicit NotificationSettingsService(ApiClient client) : m_client(std::move(client)) {}

    // GET "/reference-data/notifications/settings"; an empty object when the reply has no body.
    QCoro::Task<Json> fetchReferenceData() const;
    // GET "/notifications/settings"; an empty object when the reply has no body.
    QCoro::Task<Json> fetchUserSettings() const;
    // POST "/notifications/settings"; throws the request's ApiException on failure.
    QCoro::Task<bool> saveUserSettings(NotificationSettingsModel model) const;

private:
    ApiClient m_client;
};

struct NotificationSettingsState {
    enum class Phase { loading, error, data };
    Phase phase = Phase::data;
    QString error;
    NotificationSettingsModel model;
    bool operator==(const NotificationSettingsState&) const = default;
};

class NotificationSettingsNotifier : public Notifier<NotificationSettingsState> {
public:
    // `tenant` gives the tenant of the user topic at fetch time.
    NotificationSettingsNotifier(NotificationSettingsService service, std::function<QString()> tenant);

    // Loads reference data and choices in parallel, then joins "user:" +
    // tenant + ":" + userId (also after a failed load).
    QCoro::Task<void> fetch(std::int64_t userId);
    // On success the given model becomes the saved copy; a failure throws
    // (the caller reports it) and keeps the saved copy.
    QCoro::Task<bool> save(NotificationSettingsModel model);
    // True when `model` differs from the saved copy.
    bool isDirty(const NotificationSettingsModel& model) const;
    const std::optional<NotificationSettingsModel>& saved() const { return m_saved; }
    // Logout: empty model, no saved copy, the topic left.
    void clear();

    // "updateBuyerNotification" / "updateSellerNotification" (payload under
    // "payload" or flat). A payload that cannot be read is dropped and logged;
    // the state stays.
    void handleRealtime(const QString& event, const Json& raw);
    std::optional<QString> topic() const { return m_realtime.topic(); }

private:
    NotificationSettingsService m_service;
    std::function<QString()> m_tenant;
    std::optional<NotificationSettingsModel> m_saved;
    RealtimeChannelManager m_realtime;
    LoadGeneration m_loads;
};

extern const Provider<NotificationSettingsService> notificationSettingsServiceProvider;
extern const Provider<NotificationSettingsNotifier> notificationSettingsProvider;

} // namespace ferrolyn
