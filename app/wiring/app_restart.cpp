/*
 * Saves what open editors hold before the live app is restarted or quits. Both functions find the
 * app through RestartWidget::live() and use the flush registry and scheduler of its container.
 */
#include "wiring/app_restart.h"

#include "wiring/app.h"
#include "core/providers/core_providers.h"
#include "ui/desktop/shell/restart_flush.h"

#include <QPointer>

namespace ferrolyn {

QCoro::Task<void> restartLiveAppAfterFlush()
{
    RestartWidget* root = RestartWidget::live();
    // With a rebuild already pending there is no flush; restartApp() then only lowers the fatal
    // flag, as the second request joins the first.
    if (!root || root->rebuildPending()) {
        RestartWidget::restartApp();
        co_return;
    }
    ProviderContainer& container = root->container();
    std::function<void()> restart = [] { RestartWidget::restartApp(); };
    co_await restartAfterFlush(container.read(restartFlushRegistryProvider), container.read(schedulerProvider),
                               std::move(restart), RestartFlushRegistry::kDefaultTimeoutMs);
}

QCoro::Task<void> flushLiveAppBeforeQuit()
{
    RestartWidget* root = RestartWidget::live();
    if (!root || root->rebuildPending())
        co_return;
    ProviderContainer& container = root->container();
    co_await container.read(restartFlushRegistryProvider)
        .flushAll(container.read(schedulerProvider), RestartFlushRegistry::kDefaultTimeoutMs);
}

} // namespace ferrolyn
