#pragma once

// The backend side of self sign-up: company suggestions, the e-mail, ZIP and
// device checks, the terms of the chosen user type and the sealed sign-up
// call, with the holder that submits it from the terms page.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/onboarding/onboarding_form.h"
#include "features/onboarding/tnc_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class StateZipValidationService;

struct CompanySuggestion {
    qint64 id = 0;
    QString companyName;
    bool operator==(const CompanySuggestion&) const = default;
};

struct SignupResponse {
    std::optional<QString> failureMessage;
    bool approved = false;
};

struct SignupOutcome {
    bool approved = false;
    std::optional<QString> errorMessage;
    bool failed() const { return errorMessage.has_value(); }
};

inline const QString kSignupFailedMessage = QStringLiteral("Something went wrong. Please contact support.");

// The values of the sealed "auth/signup" call, already trimmed as sent.
struct SignupRequest {
    QString email;
    QString password;
    QString firstName;
    QString lastName;
    QString userType;
    QString companyName;
    QString zipCode;
    QString deviceId;
    QString sealingKey;
    QString tenant;
    int termsId = 0;
    QString termsVersion;
};

// The suggestions of a "/user/company" reply (objects only, in reply order);
// throws TncProgramError for a value of the wrong JSON type.
QList<CompanySuggestion> parseCompanySuggestions(const Json& body);
// The request built from the form: names, company and ZIP trimmed, the user
// type trimmed in upper case ("BUYER" when empty), the password as typed.
SignupRequest signupRequestFor(const TncReferenceEntry& entry, const OnboardingFormData& form);

class OnboardingService {
public:
    struct Sources {
        // The device id (empty when there is none).
        std::function<QCoro::Task<QString>()> deviceId;
        // The tenant key bundle's decryption key; throws when there is none.
        std::function<QCoro::Task<QString>()> sealingKey;
        // The sealed sign-up call; throws AuthEdgeException when refused.
        std::function<QCoro::Task<Json>(SignupRequest)> signup;
    };

    OnboardingService(ApiClient client, std::shared_ptr<StateZipValidationService> zip, Sources sources);

    QCoro::Task<QList<CompanySuggestion>> loadCompanySuggestions() const;
    QCoro::Task<bool> verifyOnBoardUserEmail(QString email) const;
    // Never fails: a failure other than 404/422 shows the generic dialog and counts as false.
    QCoro::Task<bool> verifyZipCode(QString zip) const;
    QCoro::Task<bool> checkDeviceIdApproval(QString email) const;
    QCoro::Task<QList<TncReferenceEntry>> loadTncReferenceData() const;
    QCoro::Task<QString> fetchTermsDocument(QString url) const;
    // A refused sign-up gives a response with a failure message; other failures throw.
    QCoro::Task<SignupResponse> registerWithSupabase(TncReferenceEntry entry, OnboardingFormData form,
                                                     QString tenant) const;

private:
    ApiClient m_client;
    std::shared_ptr<StateZipValidationService> m_zip;
    Sources m_sources;
};

// True while a sign-up is being submitted.
class TncSubmissionNotifier : public Notifier<bool> {
public:
    explicit TncSubmissionNotifier(ProviderContainer& container) : Notifier<bool>(false), m_container(&container) {}
    // Every failure ends as a failed outcome with kSignupFailedMessage. Once
    // sent, the password is wiped from the sign-up form holder.
    QCoro::Task<SignupOutcome> submit(TncReferenceEntry entry, OnboardingFormData form);

private:
    QPointer<ProviderContainer> m_container;
};

enum class CompanySuggestionsStatus { loading, loaded, failed };
struct CompanySuggestionsState {
    CompanySuggestionsStatus status = CompanySuggestionsStatus::loading;
    QList<CompanySuggestion> suggestions;
    bool operator==(const CompanySuggestionsState&) const = default;
};

// The suggestions, loaded once per run on first use (failed requests retried
// as the terms are); the details page reads an empty list until loaded.
class CompanySuggestionsNotifier : public Notifier<CompanySuggestionsState> {
public:
    explicit CompanySuggestionsNotifier(ProviderContainer& container);
    void ensureLoaded();

private:
    QCoro::Task<void> load();
    QPointer<ProviderContainer> m_container;
    bool m_started = false;
    Lifetime m_lifetime;
};

extern const Provider<OnboardingService> onboardingServiceProvider;
extern const Provider<TncSubmissionNotifier> tncSubmissionProvider;
extern const Provider<CompanySuggestionsNotifier> companySuggestionsProvider;

} // namespace ferrolyn
