#pragma once

// "How did you hear about us": on the marketplace's own tenant a user without
// an onboard source is asked after five priced products or a finished order.
// The flag, the counter, the options, the answer and its realtime echo.

#include "core/network/api_client.h"
#include "core/providers/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace ferrolyn {

class RealtimeChannelManager;

struct OnboardSourceOption {
    QString source;
    QString display;
    bool isOther() const { return source.toLower() == QLatin1String("other"); }
    bool operator==(const OnboardSourceOption&) const = default;
};

// The options under "onboarding_sources" of a reference-data map (objects only).
QList<OnboardSourceOption> onboardSourceOptionsFrom(const Json* referenceData);
// The options of the loaded reference data; empty while none is loaded.
QList<OnboardSourceOption> onboardSourceOptions(ProviderContainer& container);

class HowDidYouHearSurveyVisibleNotifier : public Notifier<bool> {
public:
    HowDidYouHearSurveyVisibleNotifier() : Notifier<bool>(false) {}
    bool show()
    {
        setState(true);
        return true;
    }
    bool hide()
    {
        setState(false);
        return false;
    }
};

inline const QString kSurveyCounterKey = QStringLiteral("surveyProductsPricedCount");

// The marketplace's own tenant and a logged-in user whose source is null
// (an empty source counts as answered).
bool shouldShowSurvey(ProviderContainer& container);
// Counts one priced product; the fifth and every later one raise the flag.
void incrementSurveyProductsPriced(ProviderContainer& container);
void triggerSurveyAfterPurchase(ProviderContainer& container);
void clearSurveyProductsPricedCount(ProviderContainer& container);

// The value the dialog submits: "other - <trimmed text>" for the free-text option.
QString surveySubmissionValue(const OnboardSourceOption& option, const QString& otherText);

class OnboardSourceService {
public:
    explicit OnboardSourceService(ApiClient client) : m_client(std::move(client)) {}
    // False for a reply with a non-null "error_message" or the stale-security
    // "Success"; request failures throw.
    QCoro::Task<bool> submit(QString value) const;

private:
    ApiClient m_client;
};

// Saves the answer (on success the user's source and a cleared counter),
// swallowing failures, and always lowers the flag.
QCoro::Task<void> submitOnboardSource(ProviderContainer& container, QString value);

// Follows "onboardSourceUpdated" on the user's topic.
class OnboardSourceRealtimeNotifier : public Notifier<int> {
public:
    explicit OnboardSourceRealtimeNotifier(ProviderContainer& container);
    ~OnboardSourceRealtimeNotifier() override;

    void connect(qint64 userId);
    void clearRealtime();
    // One realtime event (public for the realtime callback and tests).
    void handleEvent(const QString& event, const Json& payload);

private:
    QPointer<ProviderContainer> m_container;
    std::unique_ptr<RealtimeChannelManager> m_channel;
};

extern const Provider<HowDidYouHearSurveyVisibleNotifier> howDidYouHearSurveyVisibleProvider;
extern const Provider<OnboardSourceService> onboardSourceServiceProvider;
extern const Provider<OnboardSourceRealtimeNotifier> onboardSourceRealtimeProvider;

} // namespace ferrolyn
