/*
 * Turns the sign-up form into backend calls and publishes the results as notifier state.
 * OnboardingService works with an ApiClient, a ZIP checker and three injected callbacks, which its
 * provider binds to the container. A sign-up runs from TncSubmissionNotifier::submit through
 * registerWithSupabase and signupRequestFor to the signup callback, then returns as a
 * SignupOutcome. Company suggestions take their own path, where CompanySuggestionsNotifier::load
 * repeats failed requests and stores the parsed list. Both notifiers take a lifetime guard before
 * their first await and test it before they set their state afterwards.
 */
#include "features/onboarding/onboarding_service.h"

#include "core/config/runtime_client.h"
#include "core/loading/global_loader.h"
#include "core/logging/logging.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/services/device_info.h"
#include "core/services/state_zip_validation_service.h"
#include "core/services/supabase_auth_gateway.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/auth_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include <cmath>

namespace ferrolyn {

QList<CompanySuggestion> parseCompanySuggestions(const Json& body)
{
    QList<CompanySuggestion> list;
    // A null body means no suggestions. Any other body that is not an array throws
    // TncProgramError, which load() treats as final instead of retrying.
    if (body.is_null())
        return list;
    if (!body.is_array())
        throw TncProgramError(QStringLiteral("the company list is not a list"));
    list.reserve(qsizetype(body.size()));
    for (const Json& item : body) {
        // Entries that are not objects are skipped, but an object with missing or null members is
        // kept with its defaults: a list holding 5 and an object with only id 7 gives one
        // suggestion, id 7 with an empty name.
        if (!item.is_object())
            continue;
        CompanySuggestion s;
        if (const auto id = item.find("id"); id != item.end() && !id->is_null()) {
            if (!id->is_number())
                throw TncProgramError(QStringLiteral("\"id\" is not a number"));
            // The number is read as a double and cut toward zero, so 7.9 becomes 7.
            s.id = qint64(std::trunc(id->get<double>()));
        }
        if (const auto name = item.find("company_name"); name != item.end() && !name->is_null()) {
            if (!name->is_string())
                throw TncProgramError(QStringLiteral("\"company_name\" is not a text"));
            s.companyName = fromStd(name->get<std::string>());
        }
        list.push_back(std::move(s));
    }
    return list;
}

SignupRequest signupRequestFor(const TncReferenceEntry& entry, const OnboardingFormData& form)
{
    SignupRequest r;
    r.email = form.emailAddress.trimmed();
    r.password = form.password;
    r.firstName = form.firstName.trimmed();
    r.lastName = form.lastName.trimmed();
    const QString type = form.userType.trimmed().toUpper();
    r.userType = type.isEmpty() ? QStringLiteral("BUYER") : type;
    r.companyName = form.companyName.trimmed();
    r.zipCode = form.zipCode.trimmed();
    r.termsId = entry.id;
    r.termsVersion = entry.version;
    return r;
}

OnboardingService::OnboardingService(ApiClient client, std::shared_ptr<StateZipValidationService> zip, Sources sources)
    : m_client(std::move(client)), m_zip(std::move(zip)), m_sources(std::move(sources))
{
    // A null checker is replaced by one over the same client, so verifyZipCode() can use m_zip
    // without testing it.
    if (!m_zip)
        m_zip = std::make_shared<StateZipValidationService>(m_client);
}

QCoro::Task<QList<CompanySuggestion>> OnboardingService::loadCompanySuggestions() const
{
    // The client is copied into the coroutine frame, so the suspended request does not reach back
    // into this service's members.
    const ApiClient client = m_client;
    const QString path = QStringLiteral("/user/company");
    const HttpResponse reply = co_await client.transport.get(path);
    co_return parseCompanySuggestions(reply.data);
}

QCoro::Task<bool> OnboardingService::verifyOnBoardUserEmail(QString email) const
{
    const ApiClient client = m_client;
    Json map = Json::object();
    map["email_id"] = toStd(email.trimmed());
    const QString path = QStringLiteral("/user/email-availability");
    const HttpBody body = std::move(map);
    const HttpResponse reply = co_await client.transport.post(path, body);
    // Only a non-null "error_message" in an object makes the address unavailable, and even an
    // empty text there counts. Any other reply gives true, while a transport exception passes on
    // to the caller.
    if (reply.data.is_object()) {
        const auto it = reply.data.find("error_message");
        if (it != reply.data.end() && !it->is_null())
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> OnboardingService::verifyZipCode(QString zip) const
{
    const std::shared_ptr<StateZipValidationService> service = m_zip;
    co_return co_await service->checkZipCode(zip.trimmed());
}

QCoro::Task<bool> OnboardingService::checkDeviceIdApproval(QString email) const
{
    const ApiClient client = m_client;
    QString deviceId;
    // Without a device id source the query is still sent, with an empty "device-id".
    if (m_sources.deviceId)
        deviceId = co_await m_sources.deviceId();
    RequestOptions options;
    options.query.append({QStringLiteral("email"), email.trimmed()});
    options.query.append({QStringLiteral("device-id"), deviceId});
    const QString path = QStringLiteral("/user/device-id-approval");
    const HttpResponse reply = co_await client.transport.get(path, options);
    if (!reply.data.is_object())
        co_return false;
    const auto it = reply.data.find("status");
    // Only the JSON boolean true approves the device; the text "true" or the number 1 gives false.
    // The type test must come before get<bool>(), which throws for another type.
    co_return it != reply.data.end() && it->is_boolean() && it->get<bool>();
}

QCoro::Task<QList<TncReferenceEntry>> OnboardingService::loadTncReferenceData() const
{
    const TncService terms(m_client);
    co_return co_await terms.loadTncReferenceData();
}

QCoro::Task<QString> OnboardingService::fetchTermsDocument(QString url) const
{
    co_return co_await fetchTncDocument(tncDocumentTransport(), Clock::system(), url);
}

QCoro::Task<SignupResponse> OnboardingService::registerWithSupabase(TncReferenceEntry entry, OnboardingFormData form,
                                                                    QString tenant) const
{
    // The callbacks are coroutine lambdas that read their captures from the closure object. This
    // copy keeps those closures alive in the frame until the last await is done.
    const Sources sources = m_sources;
    SignupRequest request = signupRequestFor(entry, form);
    if (sources.deviceId)
        request.deviceId = co_await sources.deviceId();
    // The device id is optional, but the key and the sign-up call are not. The exception ends up
    // in submit(), which turns it into a failed outcome.
    if (!sources.sealingKey || !sources.signup)
        throw std::runtime_error("sign-up is not wired");
    request.sealingKey = co_await sources.sealingKey();
    request.tenant = tenant;
    SignupResponse response;
    // Only the sign-up call stands inside the try block, so a failed key lookup leaves as an
    // exception and does not look like a refusal by the backend.
    try {
        const Json reply = co_await sources.signup(std::move(request));
        const auto approved = reply.find("approved");
        response.approved = approved != reply.end() && approved->is_boolean() && approved->get<bool>();
    } catch (const AuthEdgeException& refused) {
        response.failureMessage = refused.message().value_or(refused.authCode());
    }
    co_return response;
}

QCoro::Task<SignupOutcome> TncSubmissionNotifier::submit(TncReferenceEntry entry, OnboardingFormData form)
{
    // The outcome starts out as a failure, so each path that does not reach a successful reply
    // returns the generic message.
    SignupOutcome outcome{false, kSignupFailedMessage};
    if (!m_container)
        co_return outcome;
    const AliveGuard alive(this);
    setState(true);
    m_container->read(globalLoaderProvider).show();
    try {
        const ClientConfig client = m_container->read(clientConfigProvider).state();
        const QString tenant = client.tenantId.value_or(client.id);
        // The service is held by value, so it stays alive in this frame while
        // registerWithSupabase() is suspended.
        const OnboardingService service = m_container->read(onboardingServiceProvider);
        const SignupResponse response = co_await service.registerWithSupabase(entry, form, tenant);
        if (response.failureMessage) {
            qCWarning(lcApp) << "[OnboardingForm] sign-up refused";
        } else {
            // A reply without approval is still a success: approved is false and failed() is false
            // as well. Only a refusal or an exception keeps the error message.
            outcome = SignupOutcome{response.approved, std::nullopt};
        }
    } catch (...) {
        // The exception stops here, so the password, loader and state steps below also run after a
        // failure.
        qCWarning(lcApp).noquote() << "[OnboardingForm] sign-up failed: " + describeException(std::current_exception());
    }
    // These are this coroutine's own copies of the passwords. They are handled before the lifetime
    // test, which may return early.
    wipeText(form.password);
    wipeText(form.confirmPassword);
    if (!alive || !m_container)
        co_return outcome;
    // The typed password has gone out; the holder keeps it no longer.
    m_container->read(onboardingFormProvider).forgetPasswords();
    m_container->read(globalLoaderProvider).hide();
    setState(false);
    co_return outcome;
}

CompanySuggestionsNotifier::CompanySuggestionsNotifier(ProviderContainer& container) : m_container(&container) {}

void CompanySuggestionsNotifier::ensureLoaded()
{
    if (m_started)
        return;
    // The flag is set before the launch and is not reset, so calls during loading, after success
    // or after the final failure start nothing new.
    m_started = true;
    launchDetached(QStringLiteral("company suggestions"), load());
}

QCoro::Task<void> CompanySuggestionsNotifier::load()
{
    const AliveGuard alive = m_lifetime.guard();
    qint64 wait = TncContentLoader::kFirstRetryMs;
    // Attempt 0 is the first request, so a kMaxRetries of 3 would allow four requests. The pause
    // starts at kFirstRetryMs and doubles up to kMaxRetryMs.
    for (int attempt = 0;; ++attempt) {
        if (!m_container)
            co_return;
        const OnboardingService service = m_container->read(onboardingServiceProvider);
        bool programError = false;
        try {
            QList<CompanySuggestion> list = co_await service.loadCompanySuggestions();
            if (alive)
                setState(CompanySuggestionsState{CompanySuggestionsStatus::loaded, std::move(list)});
            co_return;
        } catch (const TncProgramError&) {
            // C++ does not allow co_await inside a catch handler, so the handlers only note the
            // kind of failure and the pause follows after them.
            programError = true;
        } catch (...) {
        }
        if (!alive)
            co_return;
        // A reply of the wrong shape ends the loading at once; other exceptions use up the retries
        // first.
        if (programError || attempt >= TncContentLoader::kMaxRetries) {
            qCWarning(lcApp) << "[OnboardingDetailsView] company suggestions unavailable";
            setState(CompanySuggestionsState{CompanySuggestionsStatus::failed, {}});
            co_return;
        }
        if (!m_container)
            co_return;
        co_await m_container->read(schedulerProvider).sleep(wait);
        wait = std::min(wait * 2, TncContentLoader::kMaxRetryMs);
        if (!alive)
            co_return;
    }
}

const Provider<OnboardingService> onboardingServiceProvider("onboardingService", [](Ref& ref) {
    ApiClient& api = ref.watch(apiClientProvider);
    // The callbacks capture this raw pointer, so they may only run while the container exists.
    ProviderContainer* c = &ref.container();
    OnboardingService::Sources sources;
    sources.deviceId = [c]() -> QCoro::Task<QString> {
        const DeviceInfo info = co_await c->read(deviceInfoProvider).get();
        co_return info.deviceId;
    };
    sources.sealingKey = [c]() -> QCoro::Task<QString> {
        const std::optional<DecryptionEntity> bundle = co_await c->read(decryptionEntityStateProvider).awaitLoaded();
        if (!bundle)
            throw std::runtime_error("decryptionEntity unavailable (space_5)");
        co_return bundle->decryption_key;
    };
    sources.signup = [c](SignupRequest r) -> QCoro::Task<Json> {
        SupabaseAuthGateway& gateway = c->read(supabaseAuthGatewayProvider);
        // Nearly all of these arguments are QString, so a swapped pair would still compile. The
        // order has to follow the gateway's parameter list.
        co_return co_await gateway.signup(r.companyName, r.deviceId, r.email, r.sealingKey, r.firstName, r.lastName,
                                          r.password, r.tenant, r.termsId, r.termsVersion, r.userType, r.zipCode);
    };
    // The provider owns the checker. The empty deleter lends it out as a shared_ptr without
    // deleting it, so this pointer does not prolong the checker's life.
    auto zip = std::shared_ptr<StateZipValidationService>(&ref.watch(stateZipValidationServiceProvider),
                                                          [](StateZipValidationService*) {});
    return std::make_shared<OnboardingService>(api, zip, std::move(sources));
});

const Provider<TncSubmissionNotifier> tncSubmissionProvider("tncSubmission", [](Ref& ref) {
    return std::make_shared<TncSubmissionNotifier>(ref.container());
});

const Provider<CompanySuggestionsNotifier> companySuggestionsProvider("companySuggestions", [](Ref& ref) {
    return std::make_shared<CompanySuggestionsNotifier>(ref.container());
});

} // namespace ferrolyn
