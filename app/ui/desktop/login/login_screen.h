#pragma once

// The "/login" screen: makes sure the client's security header is ready, runs
// the queued automatic login or the session bootstrap, and shows the reduced
// header above the login dialog. It never navigates after a login: the router
// moves a logged-in user on.

#include "core/config/client_config.h"
#include "core/providers/provider.h"
#include "features/auth_onboarding/login_auth_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class GlobalLoaderNotifier;
class Scheduler;
class AppHeader;
class LoginDialog;
class LoginAuthNotifier;

// "Dev", "Staging", "QA", "Demo"; none in production.
std::optional<QString> loginEnvironmentLabel(AppEnv env);

// The header and the dialog; no behaviour of its own.
class LoginView : public QWidget {
    Q_OBJECT
public:
    LoginView(QString clientName, std::optional<QString> environmentLabel, Scheduler* scheduler,
              QWidget* parent = nullptr);
    LoginDialog* dialog() const { return m_dialog; }
    void setEnvironmentLabel(const std::optional<QString>& label);
    // The badge's colours follow the environment.
    void setAppEnv(AppEnv env);
    AppHeader* header() const { return m_header; }
    std::optional<QString> environmentLabel() const { return m_environmentLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LoginDialog* m_dialog;
    AppHeader* m_header;
    QString m_clientName;
    AppEnv m_appEnv = AppEnv::production;
    std::optional<QString> m_environmentLabel;
};

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~LoginScreen() override;

    LoginView* view() const { return m_view; }
    LoginDialog* dialog() const;
    // True while this screen holds the global loader up.
    bool holdsLoader() const { return m_holdsLoader; }

private:
    void apply(const LoginAuthState& previous, const LoginAuthState& next, bool first);
    void runEntry();

    ProviderContainer& m_container;
    LoginView* m_view;
    QPointer<GlobalLoaderNotifier> m_loader;
    bool m_holdsLoader = false;
    ListenerHandle m_stateListener;
    ListenerHandle m_envListener;
};

} // namespace ferrolyn
