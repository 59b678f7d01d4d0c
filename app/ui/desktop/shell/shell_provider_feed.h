#pragma once

// The parts of the shell's state that already live in the app's holders:
// the client configuration and environment, the no-internet causes and the
// global loader. A ShellContext implementation reads them from here and
// forwards the two change signals.

#include "core/config/runtime_client.h"
#include "core/providers/provider.h"
#include "ui/desktop/shell/shell_context.h"

#include <QObject>

namespace ferrolyn {

class ShellProviderFeed : public QObject {
    Q_OBJECT
public:
    explicit ShellProviderFeed(ProviderContainer& container, QObject* parent = nullptr);

    ClientConfig clientConfig() const;
    AppEnv appEnv() const;
    // Fills noInternetVisible, noInternetAction, noInternetClientName and globalLoading.
    ShellStatus fill(ShellStatus status) const;

signals:
    void statusChanged();
    void clientChanged();

private:
    ProviderContainer& m_container;
    ProviderSubscription<ValueNotifier<ClientConfig>> m_client;
    ProviderSubscription<ValueNotifier<AppEnv>> m_env;
    ProviderSubscription<RuntimeClientNotifier> m_runtime;
    ProviderSubscription<DerivedNotifier<bool>> m_noInternet;
    ProviderSubscription<DerivedNotifier<NoInternetAction>> m_action;
    ProviderSubscription<BootUnreachableNotifier> m_boot;
    ProviderSubscription<OnlineStatusNotifier> m_online;
    ProviderSubscription<ValueNotifier<bool>> m_loading;
};

} // namespace ferrolyn
