#pragma once

// The sign-up form's values, its per-field errors and the holder that
// validates them and checks the e-mail address and ZIP code with the backend.

#include "core/providers/provider.h"
#include "core/router/route_extra.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ferrolyn {

struct OnboardingFormData {
    QString userType;
    QString companyName;
    QString firstName;
    QString lastName;
    QString emailAddress;
    QString reEnterEmailAddress;
    QString password;
    QString confirmPassword;
    QString zipCode;

    // The value of the field of that name ("companyName", ...); empty for another name.
    QString value(const QString& field) const;
    // A copy with the named field replaced; unchanged for another name.
    OnboardingFormData with(const QString& field, const QString& text) const;
    bool operator==(const OnboardingFormData&) const = default;
};

// The nine field names, in the form's order.
const QStringList& onboardingFieldNames();

struct OnboardingFieldErrors {
    std::optional<QString> userType;
    std::optional<QString> companyName;
    std::optional<QString> zipCode;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> emailAddress;
    std::optional<QString> reEnterEmailAddress;
    std::optional<QString> password;
    std::optional<QString> confirmPassword;

    // The error of the named field; none for another name.
    std::optional<QString> of(const QString& field) const;
    OnboardingFieldErrors with(const QString& field, std::optional<QString> error) const;
    int count() const;
    bool operator==(const OnboardingFieldErrors&) const = default;
};

struct OnboardingFormState {
    OnboardingFormData data;
    OnboardingFieldErrors errors;
    bool isDirty = false;
    bool isSubmitting = false;
    bool operator==(const OnboardingFormState&) const = default;
};

// The sign-up's rules for an e-mail address (applied to the trimmed text).
bool isOnboardingEmail(const QString& email);
// Every local rule over `data`: the nine results.
OnboardingFieldErrors validateOnboardingForm(const OnboardingFormData& data);

class OnboardingFormNotifier : public Notifier<OnboardingFormState> {
public:
    explicit OnboardingFormNotifier(ProviderContainer& container) : m_container(&container) {}

    void reset();
    void updateField(const std::function<OnboardingFormData(const OnboardingFormData&)>& change);
    void clearFieldError(const QString& field);
    bool validate();
    // True when the user may go on to the terms page.
    QCoro::Task<bool> submit();
    // True when the address is already approved on this device.
    QCoro::Task<bool> checkEmailExists(QString email);
    // Wipes both password texts once the sign-up has been sent; nothing else changes.
    void forgetPasswords();

private:
    QPointer<ProviderContainer> m_container;
};

// Lives as long as the app.
extern const Provider<OnboardingFormNotifier> onboardingFormProvider;

// What the terms page hands back to the details page.
struct OnboardingBackNavigation {
    OnboardingFormData data;
    bool operator==(const OnboardingBackNavigation&) const = default;
};

template <>
struct RouteExtraKindOf<OnboardingFormData> {
    static constexpr RouteExtraKind value = RouteExtraKind::onboardingFormData;
};
template <>
struct RouteExtraKindOf<OnboardingBackNavigation> {
    static constexpr RouteExtraKind value = RouteExtraKind::onboardingBackNavigation;
};

} // namespace ferrolyn
