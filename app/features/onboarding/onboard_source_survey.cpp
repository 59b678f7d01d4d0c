/*
 * Runs the survey that asks users how they found the service, from trigger to stored answer.
 * Priced products and purchases raise a visibility flag while the user still qualifies; submitting
 * posts the answer, records it on the login state and clears the counter. A realtime event
 * carrying the same field also updates the login state and lowers the flag. These steps meet only
 * in the container's providers and the stored counter.
 */
#include "features/onboarding/onboard_source_survey.h"

#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/network/interceptors/error_mapping_interceptor.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/storage/preferences.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"

namespace ferrolyn {

QList<OnboardSourceOption> onboardSourceOptionsFrom(const Json* referenceData)
{
    QList<OnboardSourceOption> options;
    if (!referenceData || !referenceData->is_object())
        return options;
    const auto it = referenceData->find("onboarding_sources");
    if (it == referenceData->end() || !it->is_array())
        return options;
    for (const Json& item : *it) {
        if (!item.is_object())
            continue;
        options.push_back({jsonString(item, "onboard_source"), jsonString(item, "display_onboard_source")});
    }
    return options;
}

QList<OnboardSourceOption> onboardSourceOptions(ProviderContainer& container)
{
    return onboardSourceOptionsFrom(container.read(referenceDataProvider).state().currentMap());
}

bool shouldShowSurvey(ProviderContainer& container)
{
    if (!container.read(clientConfigProvider).state().isMardex())
        return false;
    const auto& user = container.read(currentUserProvider).state();
    return user && !user->onboardSource.has_value();
}

void incrementSurveyProductsPriced(ProviderContainer& container)
{
    // Products priced while the survey doesn't apply are not counted at all.
    if (!shouldShowSurvey(container))
        return;
    PreferenceStore& prefs = container.read(preferenceStoreProvider);
    // A missing counter starts at 0, so the first call stores 1; a stored 4 becomes 5 and passes
    // the test below.
    const qint64 count = prefs.getInt(kSurveyCounterKey).value_or(0) + 1;
    prefs.setInt(kSurveyCounterKey, count);
    if (count > 4)
        container.read(howDidYouHearSurveyVisibleProvider).show();
}

void triggerSurveyAfterPurchase(ProviderContainer& container)
{
    if (shouldShowSurvey(container))
        container.read(howDidYouHearSurveyVisibleProvider).show();
}

void clearSurveyProductsPricedCount(ProviderContainer& container)
{
    // A failed reset is only logged: submitOnboardSource gets here after the answer has been
    // saved, and a leftover counter must not turn that into a failure.
    try {
        container.read(preferenceStoreProvider).remove(kSurveyCounterKey);
    } catch (...) {
        qCWarning(lcApp).noquote() << "[HowDidYouHearSurvey] counter reset skipped: "
                                          + describeException(std::current_exception());
    }
}

QString surveySubmissionValue(const OnboardSourceOption& option, const QString& otherText)
{
    // isOther() ignores case, so "Other" with the text " radio " gives "other - radio". The
    // remaining options submit their source, not the display text.
    if (option.isOther())
        return QStringLiteral("other - ") + otherText.trimmed();
    return option.source;
}

QCoro::Task<bool> OnboardSourceService::submit(QString value) const
{
    // The copy lives in the coroutine frame, so the request doesn't depend on this service object
    // surviving the wait.
    const ApiClient client = m_client;
    Json map = Json::object();
    map["onboard_source"] = toStd(value);
    const QString url = QStringLiteral("user/save/onboard-source");
    const HttpBody body = std::move(map);
    const HttpResponse reply = co_await client.transport.post(url, body);
    if (reply.data.is_object()) {
        // A reply can carry a refusal in its body, so a completed request isn't yet a success; a
        // null error_message counts as none.
        const auto it = reply.data.find("error_message");
        if (it != reply.data.end() && !it->is_null())
            co_return false;
    }
    if (isAttestationSwallow(reply.data, reply.statusCode == 0 ? std::optional<int>() : reply.statusCode))
        co_return false;
    co_return true;
}

QCoro::Task<void> submitOnboardSource(ProviderContainer& container, QString value)
{
    // The container may be destroyed while the request is pending, so after the await it is
    // reached only through this pointer.
    QPointer<ProviderContainer> guarded(&container);
    try {
        const OnboardSourceService service = container.read(onboardSourceServiceProvider);
        const bool saved = co_await service.submit(value);
        // A refused or failed answer leaves the user's source and the counter as they were, so a
        // later trigger can ask again.
        if (saved && guarded) {
            guarded->read(loginAuthProvider).setOnboardSource(value);
            clearSurveyProductsPricedCount(*guarded);
        }
    } catch (...) {
        qCWarning(lcApp).noquote() << "[HowDidYouHearSurvey] submit failed: "
                                          + describeException(std::current_exception());
    }
    // Placed after the catch so that the flag drops on success, refusal and exception alike.
    if (guarded)
        guarded->read(howDidYouHearSurveyVisibleProvider).hide();
}

OnboardSourceRealtimeNotifier::OnboardSourceRealtimeNotifier(ProviderContainer& container)
    : Notifier<int>(0), m_container(&container)
{
    // An event delivered after this notifier is gone finds a null pointer and is dropped.
    QPointer<OnboardSourceRealtimeNotifier> self(this);
    m_channel = std::make_unique<RealtimeChannelManager>(
        QStringList{QStringLiteral("onboardSourceUpdated")},
        [self](const QString& event, const Json& payload) {
            if (self)
                self->handleEvent(event, payload);
        },
        QStringLiteral("OnboardSourceRealtime"));
}

// Defined here because the header only forward-declares RealtimeChannelManager, and unique_ptr
// needs the complete type to delete it.
OnboardSourceRealtimeNotifier::~OnboardSourceRealtimeNotifier() = default;

void OnboardSourceRealtimeNotifier::connect(qint64 userId)
{
    if (!m_container)
        return;
    const QString topic = userTopicFor(m_container->read(clientConfigProvider).state(), QString::number(userId));
    qCInfo(lcApp).noquote() << "[OnboardSourceRealtime] connecting to topic=" + topic
                                   + " for events=[onboardSourceUpdated]";
    m_channel->connect(topic);
}

void OnboardSourceRealtimeNotifier::clearRealtime()
{
    m_channel->dispose();
}

void OnboardSourceRealtimeNotifier::handleEvent(const QString& event, const Json& payload)
{
    qCInfo(lcApp).noquote() << "[OnboardSourceRealtime] event=" + event + " payload=" + fromStd(payload.dump());
    if (event != QLatin1String("onboardSourceUpdated") || !m_container)
        return;
    // The field may sit at the top level or one level down: {"onboard_source": "x"} and
    // {"payload": {"onboard_source": "x"}} both give x.
    const Json* body = &payload;
    if (payload.is_object()) {
        const auto inner = payload.find("payload");
        if (inner != payload.end() && inner->is_object())
            body = &*inner;
    }
    if (!body->is_object())
        return;
    // A missing, null or non-string source is ignored, and the flag stays as it is.
    const auto source = body->find("onboard_source");
    if (source == body->end() || !source->is_string())
        return;
    m_container->read(loginAuthProvider).setOnboardSource(fromStd(source->get<std::string>()));
    m_container->read(howDidYouHearSurveyVisibleProvider).hide();
}

const Provider<HowDidYouHearSurveyVisibleNotifier> howDidYouHearSurveyVisibleProvider(
    "howDidYouHearSurveyVisible", [](Ref&) { return std::make_shared<HowDidYouHearSurveyVisibleNotifier>(); });

const Provider<OnboardSourceService> onboardSourceServiceProvider("onboardSourceService", [](Ref& ref) {
    return std::make_shared<OnboardSourceService>(ref.read(apiClientProvider));
});

const Provider<OnboardSourceRealtimeNotifier> onboardSourceRealtimeProvider("onboardSourceRealtime", [](Ref& ref) {
    return std::make_shared<OnboardSourceRealtimeNotifier>(ref.container());
});

} // namespace ferrolyn
