/*
 * Holds the sign-up form's data, errors and progress, and decides whether the form may proceed.
 * Edits and resets replace the whole state through the notifier. Validation is a pure pass over
 * the data that fills one error slot per field; submission runs it first, then asks the service
 * about the email and the zip code and writes refusals into the same slots. Data and errors are
 * addressed by field name, with one shared list of names tying them together.
 */
#include "features/onboarding/onboarding_form.h"

#include "core/logging/logging.h"
#include "features/onboarding/onboarding_service.h"

#include <QRegularExpression>

namespace ferrolyn {

namespace onboarding_form_detail {

bool hasNumberOrSymbol(const QString& text)
{
    // Symbols outside this list don't count: Abcdefg- has neither a digit nor a listed symbol and
    // fails.
    static const QString symbols = QStringLiteral("!@#$%^&*(),.?\":{}|<>");
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || symbols.contains(c))
            return true;
    return false;
}

// Only A to Z counts, so an accented capital alone doesn't satisfy the rule.
bool hasCapital(const QString& text)
{
    for (const QChar c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return true;
    return false;
}

std::optional<QString> required(const QString& value, const char* message)
{
    if (value.trimmed().isEmpty())
        return QString::fromLatin1(message);
    return std::nullopt;
}

} // namespace onboarding_form_detail

// count() and clearFieldError() rely on this list. A new field must be added here as well as to
// the four name lookups below; an error missing from it would not stop validate() from returning
// true.
const QStringList& onboardingFieldNames()
{
    static const QStringList names{"userType", "companyName",         "firstName", "lastName",       "emailAddress",
                                   "reEnterEmailAddress", "password", "confirmPassword", "zipCode"};
    return names;
}

QString OnboardingFormData::value(const QString& field) const
{
    if (field == QLatin1String("userType")) return userType;
    if (field == QLatin1String("companyName")) return companyName;
    if (field == QLatin1String("firstName")) return firstName;
    if (field == QLatin1String("lastName")) return lastName;
    if (field == QLatin1String("emailAddress")) return emailAddress;
    if (field == QLatin1String("reEnterEmailAddress")) return reEnterEmailAddress;
    if (field == QLatin1String("password")) return password;
    if (field == QLatin1String("confirmPassword")) return confirmPassword;
    if (field == QLatin1String("zipCode")) return zipCode;
    return {};
}

// Returns a changed copy; an unknown field name gives an unchanged one.
OnboardingFormData OnboardingFormData::with(const QString& field, const QString& text) const
{
    OnboardingFormData next = *this;
    if (field == QLatin1String("userType")) next.userType = text;
    else if (field == QLatin1String("companyName")) next.companyName = text;
    else if (field == QLatin1String("firstName")) next.firstName = text;
    else if (field == QLatin1String("lastName")) next.lastName = text;
    else if (field == QLatin1String("emailAddress")) next.emailAddress = text;
    else if (field == QLatin1String("reEnterEmailAddress")) next.reEnterEmailAddress = text;
    else if (field == QLatin1String("password")) next.password = text;
    else if (field == QLatin1String("confirmPassword")) next.confirmPassword = text;
    else if (field == QLatin1String("zipCode")) next.zipCode = text;
    return next;
}

std::optional<QString> OnboardingFieldErrors::of(const QString& field) const
{
    if (field == QLatin1String("userType")) return userType;
    if (field == QLatin1String("companyName")) return companyName;
    if (field == QLatin1String("zipCode")) return zipCode;
    if (field == QLatin1String("firstName")) return firstName;
    if (field == QLatin1String("lastName")) return lastName;
    if (field == QLatin1String("emailAddress")) return emailAddress;
    if (field == QLatin1String("reEnterEmailAddress")) return reEnterEmailAddress;
    if (field == QLatin1String("password")) return password;
    if (field == QLatin1String("confirmPassword")) return confirmPassword;
    return std::nullopt;
}

OnboardingFieldErrors OnboardingFieldErrors::with(const QString& field, std::optional<QString> error) const
{
    OnboardingFieldErrors next = *this;
    if (field == QLatin1String("userType")) next.userType = error;
    else if (field == QLatin1String("companyName")) next.companyName = error;
    else if (field == QLatin1String("zipCode")) next.zipCode = error;
    else if (field == QLatin1String("firstName")) next.firstName = error;
    else if (field == QLatin1String("lastName")) next.lastName = error;
    else if (field == QLatin1String("emailAddress")) next.emailAddress = error;
    else if (field == QLatin1String("reEnterEmailAddress")) next.reEnterEmailAddress = error;
    else if (field == QLatin1String("password")) next.password = error;
    else if (field == QLatin1String("confirmPassword")) next.confirmPassword = error;
    return next;
}

int OnboardingFieldErrors::count() const
{
    int n = 0;
    for (const QString& field : onboardingFieldNames())
        n += of(field) ? 1 : 0;
    return n;
}

bool isOnboardingEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"re(\A(?:(([^<>()\[\]\\.,;:\s@"]+(\.[^<>()\[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,})))\z)re"));
    return pattern.match(email.trimmed()).hasMatch();
}

OnboardingFieldErrors validateOnboardingForm(const OnboardingFormData& d)
{
    using namespace onboarding_form_detail;
    OnboardingFieldErrors e;
    e.userType = required(d.userType, "User Type is not valid");
    e.companyName = required(d.companyName, "Company Name is not valid");
    // Only the length is tested here, so 1234 fails and 12345 passes; submit() has the service
    // check the code itself.
    if (d.zipCode.trimmed().size() < 5)
        e.zipCode = QStringLiteral("Zip is not valid");
    e.firstName = required(d.firstName, "First Name is not valid");
    e.lastName = required(d.lastName, "Last Name is not valid");
    const QString email = d.emailAddress.trimmed();
    if (email.isEmpty())
        e.emailAddress = QStringLiteral("Email is required");
    else if (!isOnboardingEmail(email))
        e.emailAddress = QStringLiteral("Please enter a valid email address");
    const QString again = d.reEnterEmailAddress.trimmed();
    if (again.isEmpty() || !isOnboardingEmail(again) || again != email)
        e.reEnterEmailAddress = QStringLiteral("Email does not match!");
    // The chain reports the first broken rule only: abc gets the length message, abcdefgh the
    // capital one, Abcdefgh the number one, and Abcdefg1 none.
    const QString password = d.password.trimmed();
    if (password.isEmpty())
        e.password = QStringLiteral("Password is required");
    else if (password.size() < 8)
        e.password = QStringLiteral("Password must be at least 8 characters");
    else if (!hasCapital(password))
        e.password = QStringLiteral("Password must contain at least 1 capital letter");
    else if (!hasNumberOrSymbol(password))
        e.password = QStringLiteral("Password must contain at least 1 number or symbol");
    // Two blank passwords are equal here, so just the password field gets an error.
    if (d.confirmPassword.trimmed() != password)
        e.confirmPassword = QStringLiteral("Password does not match!");
    return e;
}

void OnboardingFormNotifier::reset()
{
    setState(OnboardingFormState{});
}

void OnboardingFormNotifier::updateField(const std::function<OnboardingFormData(const OnboardingFormData&)>& change)
{
    // Errors are left alone here: an edited field keeps its message until clearFieldError(), a
    // validation or a reset.
    OnboardingFormState next = state();
    next.data = change(next.data);
    next.isDirty = true;
    setState(std::move(next));
}

void OnboardingFormNotifier::clearFieldError(const QString& field)
{
    if (!onboardingFieldNames().contains(field))
        return;
    OnboardingFormState next = state();
    next.errors = next.errors.with(field, std::nullopt);
    setState(std::move(next));
}

bool OnboardingFormNotifier::validate()
{
    OnboardingFormState next = state();
    // Replaces every error, including those a previous submit() set from the service's answers.
    next.errors = validateOnboardingForm(next.data);
    const bool ok = next.errors.count() == 0;
    setState(std::move(next));
    return ok;
}

QCoro::Task<bool> OnboardingFormNotifier::submit()
{
    if (!validate() || !m_container)
        co_return false;
    // The notifier may be destroyed while the checks are pending; the guard is tested before
    // state() is touched again.
    const AliveGuard alive(this);
    OnboardingFormState busy = state();
    busy.isSubmitting = true;
    setState(busy);
    const OnboardingService service = m_container->read(onboardingServiceProvider);
    // Both texts are copied before the wait, so edits made meanwhile don't change what is checked.
    const QString email = state().data.emailAddress;
    const QString zip = state().data.zipCode;
    // Both checks run at once.
    QCoro::Task<bool> emailCheck = service.verifyOnBoardUserEmail(email);
    QCoro::Task<bool> zipCheck = service.verifyZipCode(zip);
    std::exception_ptr failure;
    bool emailFree = false;
    bool zipKnown = false;
    try {
        emailFree = co_await std::move(emailCheck);
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited even when the email check threw, so that both tasks have finished before the state
    // is updated; the first exception is the one kept.
    try {
        zipKnown = co_await std::move(zipCheck);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    // Reads the state afresh: writing busy back would undo edits made during the wait.
    OnboardingFormState next = state();
    next.isSubmitting = false;
    // A failed check says nothing about the fields, so no error is set; the form just stops being
    // busy.
    if (failure) {
        qCWarning(lcApp).noquote() << "[OnboardingForm] submit checks failed: " + describeException(failure);
        setState(std::move(next));
        co_return false;
    }
    // The checks are independent, so one submission can flag both fields.
    if (!emailFree)
        next.errors.emailAddress = QStringLiteral("Email does exist. You can not proceed.");
    if (!zipKnown)
        next.errors.zipCode = QStringLiteral("Zip is not valid");
    setState(std::move(next));
    co_return emailFree && zipKnown;
}

QCoro::Task<bool> OnboardingFormNotifier::checkEmailExists(QString email)
{
    // An invalid address or a missing container gives false without a request. Unlike submit(),
    // this doesn't catch exceptions, so the awaiting caller has to handle them.
    if (!isOnboardingEmail(email) || !m_container)
        co_return false;
    const OnboardingService service = m_container->read(onboardingServiceProvider);
    co_return co_await service.checkDeviceIdApproval(email);
}

void OnboardingFormNotifier::forgetPasswords()
{
    OnboardingFormState next = state();
    // With both already empty nothing is published. Otherwise the other fields, the errors and
    // isDirty keep their values.
    if (next.data.password.isEmpty() && next.data.confirmPassword.isEmpty())
        return;
    next.data.password = QString();
    next.data.confirmPassword = QString();
    setState(std::move(next));
}

const Provider<OnboardingFormNotifier> onboardingFormProvider("onboardingForm", [](Ref& ref) {
    return std::make_shared<OnboardingFormNotifier>(ref.container());
});

} // namespace ferrolyn
