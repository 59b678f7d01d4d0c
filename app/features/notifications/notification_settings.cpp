/*
 * Reads notification preferences from the server, holds them as an editable model and writes them
 * back. A load joins two replies, the catalogue of events and the user's own choices, into one
 * model. The notifier publishes that model as state and keeps a second copy as the baseline that
 * edits are compared with; loads, saves and live updates all move that baseline. A generation
 * counter and an alive guard drop replies that come back after a newer load, a clear or the
 * notifier's end. The live topic is joined only once a current load has finished.
 */
#include "features/notifications/notification_settings.h"

#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/network/network_providers.h"
#include "features/notifications/in_app_notification_service.h"

namespace ferrolyn {

namespace notification_settings_detail {

// Never returns, which is why the readers below can use the value straight after their type check.
[[noreturn]] void badValue(const char* key)
{
    throw NotificationSettingsFormatError(std::string("notification settings: unexpected type for \"") + key + "\"");
}

// Absent means false, but a present value of another type, null included, throws. The readers
// below follow the same rule, so a changed format shows up as an error and not as a switched-off
// setting.
bool boolField(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    if (!it->is_boolean())
        badValue(key);
    return it->get<bool>();
}

// For flags sent as numbers: 1 is true, and 0 or 2 is false. A JSON true is not a number and
// throws.
bool numberFlag(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    if (!it->is_number())
        badValue(key);
    return it->get<double>() == 1.0;
}

QString textField(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    if (!it->is_string())
        badValue(key);
    return fromStd(it->get<std::string>());
}

// Never null: the pointer leads either to the inner "payload" object or to `raw` itself, and is
// valid only while `raw` lives.
const Json* payloadOf(const Json& raw)
{
    if (raw.is_object()) {
        if (const auto it = raw.find("payload"); it != raw.end() && it->is_object())
            return &*it;
    }
    return &raw;
}

} // namespace notification_settings_detail

namespace notif_settings_nsd = notification_settings_detail;

NotificationChannels NotificationChannels::fromJson(const Json& object)
{
    NotificationChannels c;
    c.email = notif_settings_nsd::boolField(object, "email");
    c.text = notif_settings_nsd::boolField(object, "text");
    c.pusher = notif_settings_nsd::boolField(object, "pusher");
    return c;
}

// Writes all three channels, including `text`, which `copyWith` cannot change, so the value that
// was read goes back as it was.
Json NotificationChannels::toJson() const
{
    return Json{{"email", email}, {"text", text}, {"pusher", pusher}};
}

NotificationChannels NotificationChannels::copyWith(std::optional<bool> newEmail, std::optional<bool> newPusher) const
{
    NotificationChannels c = *this;
    if (newEmail)
        c.email = *newEmail;
    if (newPusher)
        c.pusher = *newPusher;
    return c;
}

NotificationEventDef NotificationEventDef::fromJson(const Json& object)
{
    if (!object.is_object())
        notif_settings_nsd::badValue("event");
    NotificationEventDef d;
    d.referenceColumn = notif_settings_nsd::textField(object, "reference_column");
    d.displayTitle = notif_settings_nsd::textField(object, "display_title");
    d.tooltip = notif_settings_nsd::textField(object, "tooltip");
    // Unlike the text fields above, this one may be null, which leaves the user type at its
    // default just as a missing key does.
    if (const auto it = object.find("to_user_type"); it != object.end() && !it->is_null()) {
        if (!it->is_string())
            notif_settings_nsd::badValue("to_user_type");
        d.toUserType = fromStd(it->get<std::string>());
    }
    d.isEmailEnabled = notif_settings_nsd::numberFlag(object, "is_email_enabled");
    d.isTextEnabled = notif_settings_nsd::numberFlag(object, "is_text_enabled");
    d.isPusherEnabled = notif_settings_nsd::numberFlag(object, "is_pusher_enabled");
    d.isEmailRequired = notif_settings_nsd::numberFlag(object, "is_email_required");
    d.isTextRequired = notif_settings_nsd::numberFlag(object, "is_text_required");
    d.isPusherRequired = notif_settings_nsd::numberFlag(object, "is_pusher_required");
    return d;
}

// Any kind other than email is answered with the pusher flags, here and in `requires_` and
// `withChannel`. A further kind would need its own case in all three.
bool NotificationEventDef::offers(NotificationChannelKind kind) const
{
    return kind == NotificationChannelKind::email ? isEmailEnabled : isPusherEnabled;
}

bool NotificationEventDef::requires_(NotificationChannelKind kind) const
{
    return kind == NotificationChannelKind::email ? isEmailRequired : isPusherRequired;
}

// Tolerant at the top level and strict below it: a category that is not an array or a setting that
// is not an object is skipped, but a wrong type inside an event or a channel set throws and no
// model results. Without reference data the model has no categories, which `handleRealtime` relies
// on and fills in itself.
NotificationSettingsModel NotificationSettingsModel::fromApi(const Json& userSettings,
                                                             const std::optional<Json>& referenceData)
{
    NotificationSettingsModel m;
    if (referenceData && referenceData->is_object()) {
        for (auto it = referenceData->begin(); it != referenceData->end(); ++it) {
            if (!it.value().is_array())
                continue;
            NotificationCategory category;
            category.name = fromStd(it.key());
            for (const auto& item : it.value())
                category.events.push_back(NotificationEventDef::fromJson(item));
            m.categories.push_back(std::move(category));
        }
    }
    if (userSettings.is_object()) {
        for (auto it = userSettings.begin(); it != userSettings.end(); ++it) {
            if (it.value().is_object())
                m.data.emplace_back(fromStd(it.key()), NotificationChannels::fromJson(it.value()));
        }
    }
    return m;
}

// A column without a stored entry gives default channels, so a caller cannot tell it from one
// stored with those same values.
NotificationChannels NotificationSettingsModel::prefsFor(const QString& column) const
{
    for (const auto& [key, channels] : data) {
        if (key == column)
            return channels;
    }
    return {};
}

// Returns a changed copy and leaves this model alone, so the saved baseline cannot shift under an
// edit. Turning email on for a column holding email false, text true, pusher false gives true,
// true, false. A column not yet stored is appended with default values for its other channels.
NotificationSettingsModel NotificationSettingsModel::withChannel(const QString& column, NotificationChannelKind kind,
                                                                 bool value) const
{
    NotificationSettingsModel copy = *this;
    const NotificationChannels next = kind == NotificationChannelKind::email
                                          ? prefsFor(column).copyWith(value, std::nullopt)
                                          : prefsFor(column).copyWith(std::nullopt, value);
    for (auto& [key, channels] : copy.data) {
        if (key == column) {
            channels = next;
            return copy;
        }
    }
    copy.data.emplace_back(column, next);
    return copy;
}

Json NotificationSettingsModel::toSavePayload() const
{
    Json body = Json::object();
    for (const auto& [key, channels] : data) {
        // An event without a "reference_column" has an empty column name, and a choice stored
        // under it belongs to no column, so it is not sent. The text "null" is left out in the
        // same way.
        if (key.isEmpty() || key == QLatin1String("null"))
            continue;
        body[toStd(key)] = channels.toJson();
    }
    return body;
}

namespace notification_settings_detail {

// An empty reply body arrives as null and becomes an empty object, which `fromApi` reads as no
// entries.
Json objectOrEmpty(const HttpResponse& reply)
{
    return reply.data.is_null() ? Json::object() : reply.data;
}

} // namespace notification_settings_detail

QCoro::Task<Json> NotificationSettingsService::fetchReferenceData() const
{
    // The copy lives in the coroutine, so the request does not depend on this service object while
    // it waits. The other two calls do the same.
    ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("/reference-data/notifications/settings"));
    co_return notif_settings_nsd::objectOrEmpty(reply);
}

QCoro::Task<Json> NotificationSettingsService::fetchUserSettings() const
{
    ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("/notifications/settings"));
    co_return notif_settings_nsd::objectOrEmpty(reply);
}

// The result is never false: a failed request leaves as an exception from the post.
QCoro::Task<bool> NotificationSettingsService::saveUserSettings(NotificationSettingsModel model) const
{
    ApiClient client = m_client;
    co_await client.transport.post(QStringLiteral("/notifications/settings"), HttpBody(model.toSavePayload()));
    co_return true;
}

NotificationSettingsNotifier::NotificationSettingsNotifier(NotificationSettingsService service,
                                                           std::function<QString()> tenant)
    : m_service(std::move(service)), m_tenant(std::move(tenant)),
      m_realtime(QStringList{QStringLiteral("updateBuyerNotification"), QStringLiteral("updateSellerNotification")},
                 [this](const QString& event, const Json& raw) { handleRealtime(event, raw); },
                 QStringLiteral("NotificationSettingsRealtime"))
{
}

// Taking a new generation makes every earlier load stale. The previous model stays in the loading
// state, so it remains available until the reply comes.
QCoro::Task<void> NotificationSettingsNotifier::fetch(std::int64_t userId)
{
    const auto generation = m_loads.next();
    const AliveGuard alive(this);
    setState({NotificationSettingsState::Phase::loading, QString(), state().model});
    const NotificationSettingsService service = m_service;
    // Built before the first wait, so the topic matches the tenant at the time of the call.
    const QString topic = QStringLiteral("user:") + (m_tenant ? m_tenant() : QString()) + QLatin1Char(':')
                          + QString::number(userId);
    try {
        // QCoro tasks start when they are called, so both requests are under way before the first
        // is awaited.
        auto referenceTask = service.fetchReferenceData();
        auto userTask = service.fetchUserSettings();
        const Json reference = co_await std::move(referenceTask);
        const Json user = co_await std::move(userTask);
        // The guard is tested first because `m_loads` is a member and must not be read once the
        // notifier is gone.
        if (!alive || !m_loads.isCurrent(generation))
            co_return;
        NotificationSettingsModel model = NotificationSettingsModel::fromApi(user, reference);
        m_saved = model;
        setState({NotificationSettingsState::Phase::data, QString(), std::move(model)});
    } catch (...) {
        if (!alive || !m_loads.isCurrent(generation))
            co_return;
        const QString error = describeException(std::current_exception());
        qCWarning(lcInAppNotifications).noquote() << "[NotificationSettings] load failed: " + error;
        // An error publishes an empty model but leaves `m_saved` as it was, so the baseline of an
        // earlier load survives.
        setState({NotificationSettingsState::Phase::error, error, NotificationSettingsModel{}});
    }
    // Reached after success and after failure, so live updates can still fill the state when the
    // load failed. A stale load has returned before this point and cannot rejoin a topic that
    // `clear` has left.
    m_realtime.connect(topic);
}

// Moves the baseline only after the server has accepted the model. If the post throws, the
// exception reaches the caller and the edits still count as dirty. The published state is not
// changed here.
QCoro::Task<bool> NotificationSettingsNotifier::save(NotificationSettingsModel model)
{
    const AliveGuard alive(this);
    const NotificationSettingsService service = m_service;
    co_await service.saveUserSettings(model);
    if (alive)
        m_saved = std::move(model);
    co_return true;
}

bool NotificationSettingsNotifier::isDirty(const NotificationSettingsModel& model) const
{
    // With no baseline yet, every model counts as dirty.
    return !m_saved || !(model == *m_saved);
}

void NotificationSettingsNotifier::clear()
{
    // Makes loads in flight stale; otherwise a late reply would bring the previous user's settings
    // back into the emptied state.
    m_loads.next();
    m_saved.reset();
    setState({NotificationSettingsState::Phase::data, QString(), NotificationSettingsModel{}});
    m_realtime.dispose();
}

void NotificationSettingsNotifier::handleRealtime(const QString& event, const Json& raw)
{
    NotificationSettingsModel next;
    try {
        next = NotificationSettingsModel::fromApi(*notif_settings_nsd::payloadOf(raw), std::nullopt);
    } catch (const std::exception& e) {
        qCWarning(lcInAppNotifications).noquote()
            << "[NotificationSettings] dropped an unreadable " + event + ": " + QString::fromUtf8(e.what());
        return;
    }
    // The event carries the user's choices but no catalogue, so the known categories are carried
    // over; without this the update would empty them. The baseline's are preferred, and the
    // state's are used when nothing has been loaded or saved.
    if (m_saved)
        next.categories = m_saved->categories;
    else
        next.categories = state().model.categories;
    // The pushed model becomes the baseline as well, so it does not count as an unsaved edit. The
    // copy must be taken before `next` is moved into the state.
    m_saved = next;
    setState({NotificationSettingsState::Phase::data, QString(), std::move(next)});
}

const Provider<NotificationSettingsService> notificationSettingsServiceProvider(
    "notificationSettingsService",
    [](Ref& ref) { return std::make_shared<NotificationSettingsService>(ref.read(apiClientProvider)); });

// The callback reads the configuration each time it is called, so the next `fetch` uses the tenant
// in force then and not the one at creation.
const Provider<NotificationSettingsNotifier> notificationSettingsProvider("notificationSettings", [](Ref& ref) {
    auto* config = &ref.read(clientConfigProvider);
    return std::make_shared<NotificationSettingsNotifier>(ref.read(notificationSettingsServiceProvider), [config] {
        const ClientConfig& c = config->state();
        return c.tenantId ? *c.tenantId : c.id;
    });
});

} // namespace ferrolyn
