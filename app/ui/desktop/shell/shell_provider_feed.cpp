/*
 * Bridges the app's provider holders to two Qt signals and a few read methods. The constructor
 * subscribes to each holder and ties its changes to either the client or the status signal; the
 * readers then take the current state from those subscriptions, with no cache of their own to
 * refresh.
 */
#include "ui/desktop/shell/shell_provider_feed.h"

#include "core/config/runtime_client.h"
#include "core/loading/global_loader.h"
#include "core/network/connectivity_signals.h"

namespace ferrolyn {

ShellProviderFeed::ShellProviderFeed(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container)
{
    // Builds a watch callback that forwards a holder's change to the given signal. The unique
    // connection keeps a repeated call with the same holder from emitting twice per change.
    auto follow = [this](auto signal) {
        return [this, signal](NotifierBase& holder) {
            connect(&holder, &NotifierBase::changed, this, signal, Qt::UniqueConnection);
        };
    };
    const auto status = follow(&ShellProviderFeed::statusChanged);
    const auto client = follow(&ShellProviderFeed::clientChanged);
    m_client = container.watch(clientConfigProvider, client);
    m_env = container.watch(appEnvProvider, client);
    m_runtime = container.watch(runtimeClientProvider, status);
    m_noInternet = container.watch(noInternetVisibleProvider, status);
    m_action = container.watch(noInternetActionProvider, status);
    m_boot = container.watch(bootUnreachableProvider, status);
    m_online = container.watch(onlineStatusProvider, status);
    m_loading = container.watch(isGlobalLoadingProvider, status);
}

ClientConfig ShellProviderFeed::clientConfig() const { return m_client->state(); }

AppEnv ShellProviderFeed::appEnv() const { return m_env->state(); }

// Works on a copy of the caller's status, so fields not set here, such as those for maintenance
// and impersonation, pass through unchanged.
ShellStatus ShellProviderFeed::fill(ShellStatus status) const
{
    status.noInternetVisible = m_noInternet->state();
    status.noInternetAction = m_action->state();
    status.deviceOnline = m_online->state();
    const BootUnreachable& report = m_boot->state();
    // A reported name of only spaces counts as missing and falls through to the applied
    // configuration. Trimming serves the test alone: the name is stored as reported. With neither
    // source, a name already in the incoming status is cleared.
    if (report.displayName && !report.displayName->trimmed().isEmpty())
        status.noInternetClientName = report.displayName;
    else if (m_runtime->state().applied)
        status.noInternetClientName = m_runtime->state().config.displayName(m_runtime->state().env);
    else
        status.noInternetClientName.reset();
    status.globalLoading = m_loading->state();
    return status;
}

} // namespace ferrolyn
