#pragma once

// Busy flags around the account calls of the settings screens, and the flag
// that tells the security-event handling that this device started the change.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/account/account_results.h"

#include <QCoroTask>
#include <QString>

namespace ferrolyn {

class AccountService;

// True while an e-mail change call runs.
class EmailChangeNotifier : public Notifier<bool> {
public:
    explicit EmailChangeNotifier(ProviderContainer& container);

    QCoro::Task<EmailChangeResult> request(QString newEmail);
    QCoro::Task<EmailChangeResult> resend(QString newEmail);
    // Needs the tenant key bundle; without it nothing is sent.
    QCoro::Task<EmailChangeResult> verify(QString newEmail, QString otp);

private:
    ProviderContainer& m_container;
    Lifetime m_lifetime;
};

// True while a password change call runs.
class ChangePasswordNotifier : public Notifier<bool> {
public:
    explicit ChangePasswordNotifier(ProviderContainer& container);

    // Needs the tenant key bundle; without it nothing is sent.
    QCoro::Task<ChangePasswordResult> changePassword(QString confirmPassword, QString currentPassword,
                                                     QString newPassword);

private:
    ProviderContainer& m_container;
    Lifetime m_lifetime;
};

// Set by the flow that changes the user's own credentials on this device, so
// that the backend's security event about it does not force a logout here.
class SelfInitiatedSecurityChangeNotifier : public Notifier<bool> {
public:
    SelfInitiatedSecurityChangeNotifier() : Notifier<bool>(false) {}
    void set(bool value) { setState(value); }
};

extern const Provider<EmailChangeNotifier> emailChangeProvider;
extern const Provider<ChangePasswordNotifier> changePasswordProvider;
extern const Provider<SelfInitiatedSecurityChangeNotifier> selfInitiatedSecurityChangeProvider;

} // namespace ferrolyn
