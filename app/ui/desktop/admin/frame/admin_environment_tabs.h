#pragma once

// The "SANDBOX" / "PROD" strip of the admin screens that work on either
// backend, and its binding to one screen's choice.

#include "core/providers/provider.h"
#include "features/admin/frame/admin_environment.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;

namespace ferrolyn {

class AdminEnvironmentTabs : public QWidget {
    Q_OBJECT
public:
    AdminEnvironmentTabs(ExternalApiKeyEnvironment selected, std::function<void(ExternalApiKeyEnvironment)> onChanged,
                         QWidget* parent = nullptr);
    void setSelected(ExternalApiKeyEnvironment selected);
    ExternalApiKeyEnvironment selected() const { return m_selected; }
    QPushButton* tab(ExternalApiKeyEnvironment env) const;

private:
    void restyle();

    ExternalApiKeyEnvironment m_selected;
    std::function<void(ExternalApiKeyEnvironment)> m_onChanged;
    QPushButton* m_sandbox = nullptr;
    QPushButton* m_prod = nullptr;
};

// Hidden (and taking no space) unless the user may switch; a chosen tab
// selects it for `screen`, then `onChanged` runs (the screens go back to page 1).
class AdminScreenEnvironmentTabs : public QWidget {
    Q_OBJECT
public:
    AdminScreenEnvironmentTabs(ProviderContainer& container, AdminEnvironmentScreen screen,
                               std::function<void()> onChanged, QWidget* parent = nullptr);
    AdminEnvironmentTabs* tabs() const { return m_tabs; }

private:
    void refresh();

    ProviderContainer& m_container;
    AdminEnvironmentScreen m_screen;
    std::function<void()> m_onChanged;
    AdminEnvironmentTabs* m_tabs = nullptr;
    std::vector<std::shared_ptr<void>> m_watches;
};

class AdminService;

// A screen's body over the service of its chosen environment: the tabs (when
// offered) above a body built by `makeBody`, built again on every change of
// the choice, so the list reloads from page 1 on the other backend.
class AdminEnvironmentBody : public QWidget {
    Q_OBJECT
public:
    using BodyFactory = std::function<QWidget*(AdminService& service)>;
    AdminEnvironmentBody(ProviderContainer& container, AdminEnvironmentScreen screen, BodyFactory makeBody,
                         QWidget* parent = nullptr);

    AdminScreenEnvironmentTabs* tabs() const { return m_tabs; }
    QWidget* body() const { return m_body; }
    ExternalApiKeyEnvironment environment() const { return m_environment; }

private:
    void rebuild();

    ProviderContainer& m_container;
    AdminEnvironmentScreen m_screen;
    BodyFactory m_makeBody;
    AdminScreenEnvironmentTabs* m_tabs = nullptr;
    QWidget* m_body = nullptr;
    ExternalApiKeyEnvironment m_environment = ExternalApiKeyEnvironment::prod;
    std::shared_ptr<void> m_watch;
};

} // namespace ferrolyn
