#pragma once

// The boot state machine: applies the build's tenant environment (key bundle,
// security header, maintenance check, app-config) once at a time and
// publishes a BootState for the router and the boot screen.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "features/app_bootup/boot_state.h"
#include "features/app_bootup/boot_client_env.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

class AppStatusNotifier;
class ApiFailureNotifier;
class BootUnreachableNotifier;
class RuntimeClientNotifier;
class SecurityHeaderInitializer;

// What boot talks to; the provider fills it from the container.
struct BootSeams {
    RuntimeClientNotifier* runtimeClient = nullptr;
    AppBootupService* bootup = nullptr;
    SecurityHeaderInitializer* securityHeader = nullptr;
    AppStatusNotifier* appStatus = nullptr;
    BootUnreachableNotifier* unreachable = nullptr;
    ApiFailureNotifier* apiFailure = nullptr;
    // Settles when the device information is known; its failures are ignored.
    std::function<QCoro::Task<void>()> awaitDeviceInfo;
    // Starts the client logo download without waiting (may be empty).
    std::function<void()> prefetchLogo;
    // Runs the retries while the backend cannot be reached (none when null).
    Scheduler* scheduler = nullptr;
};

class BootNotifier : public Notifier<BootState> {
public:
    explicit BootNotifier(BootSeams seams);
    ~BootNotifier() override;

    // Starts boot unless it is running, held or done; always remembers a
    // resumable location.
    QCoro::Task<void> ensureStarted();
    QCoro::Task<void> ensureStarted(std::optional<QString> resumeLocation);
    // Clears the unreachable report and the API failure flag, resets the phase
    // and starts again with the key bundle fetched anew (the one held may be
    // what the server stopped taking).
    QCoro::Task<void> retryBoot();
    void rememberResume(const std::optional<QString>& location);
    // Where the router goes once the environment is applied.
    QString resolvePostApplyTarget() const;

    bool running() const { return m_running; }

private:
    QCoro::Task<void> run();
    QCoro::Task<void> resolveClientEnv(bool fresh, std::optional<QString> appName);
    void rejectClient(const QString& reason);
    void update(const BootState::Change& change) { setState(state().copyWith(change)); }

    BootSeams m_seams;
    bool m_running = false;
    bool m_reloadKeys = false;
    ListenerHandle m_holdWatch;
    // While unreachable, boot is tried again every probe interval, so the
    // overlay closes by itself once the backend answers.
    TimerHandle m_unreachableRetry;
    Lifetime m_lifetime;
};

// One per container; never auto-disposed.
extern const Provider<BootNotifier> bootProvider;

} // namespace ferrolyn
