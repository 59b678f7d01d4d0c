#pragma once

// Wraps a screen that needs a logged-in user of a certain kind: builds it only
// for such a user, otherwise shows a spinner and leaves for "/login".

#include "core/config/client_config.h"
#include "core/providers/provider.h"
#include "features/auth_onboarding/post_login_user.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

// "Dev", "Staging", "QA", "Demo"; empty in production.
QString environmentLabel(AppEnv env);

class AuthGate : public QWidget {
    Q_OBJECT
public:
    using CanEnter = std::function<bool(const PostLoginUser&)>;
    using Builder = std::function<QWidget*(const PostLoginUser&, const QString& environmentLabel)>;

    AuthGate(ProviderContainer& container, CanEnter canEnter, Builder builder, QWidget* parent = nullptr);

    // The built screen, or null while the spinner shows.
    QWidget* screen() const { return m_screen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    // Shown once and hidden since (with its page, by the navigator that removed
    // or covered it); a gate not shown yet still leads to the login screen.
    bool letGo() const;

    ProviderContainer& m_container;
    CanEnter m_canEnter;
    Builder m_builder;
    QWidget* m_screen = nullptr;
    QWidget* m_spinner = nullptr;
    std::optional<PostLoginUser> m_builtFor;
    QString m_builtLabel;
    bool m_leavePending = false;
    bool m_wasShown = false;
    ListenerHandle m_stateListener;
    ListenerHandle m_envListener;
};

} // namespace ferrolyn
