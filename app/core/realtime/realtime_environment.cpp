/*
 * Keeps the one environment that realtime channels read, and adapts the authentication client to
 * the RealtimeAuth interface. Both setters pass a whole environment through fillDefaults() before
 * storing it, and the getter does the same on first use when nothing was installed. The client and
 * auth pointers get no default, so they stay null until an installed environment supplies them.
 */
#include "core/realtime/realtime_environment.h"

#include "core/realtime/realtime_log.h"

namespace ferrolyn {

QCoro::Task<void> SupabaseRealtimeAuth::refreshSession()
{
    co_await m_auth.refreshSession();
}

ListenerHandle SupabaseRealtimeAuth::watch(std::function<void(AuthChangeEvent)> onChange,
                                           std::function<void(const QString&)> onError)
{
    // The returned handle's closure shares ownership of both subscriptions, so they live as long
    // as it does and end together.
    auto states = std::make_shared<ListenerHandle>(
        m_auth.onAuthStateChange([onChange](const AuthState& state) { onChange(state.event); }));
    auto errors = std::make_shared<ListenerHandle>(m_auth.onAuthError([onError](std::exception_ptr error) {
        // Rethrowing is how the text of an exception_ptr is read; a thrown value not derived from
        // std::exception has none.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            onError(QString::fromUtf8(e.what()));
        } catch (...) {
            onError(QStringLiteral("unknown error"));
        }
    }));
    return ListenerHandle([states, errors] {
        states->reset();
        errors->reset();
    });
}

namespace {
RealtimeEnvironment& current()
{
    static RealtimeEnvironment environment;
    return environment;
}

void fillDefaults(RealtimeEnvironment& env)
{
    if (!env.scheduler)
        env.scheduler = &Scheduler::system();
    if (!env.lifecycle)
        env.lifecycle = &AppLifecycle::instance();
    if (!env.reportError) {
        env.reportError = [](const QString& error, const QStringList& tags, const Json& customData) {
            qCWarning(lcRealtime).noquote() << "[Realtime] unreported channel error" << tags.join(',') << error
                                            << dumpJsonString(customData);
        };
    }
    if (!env.notifyResync)
        env.notifyResync = [](ResyncReason reason) { ResyncHub::instance().notify(reason); };
}
} // namespace

void setRealtimeEnvironment(RealtimeEnvironment environment)
{
    fillDefaults(environment);
    current() = std::move(environment);
}

const RealtimeEnvironment& realtimeEnvironment()
{
    auto& env = current();
    // A null scheduler marks an environment that was never filled, as fillDefaults() leaves it
    // set.
    if (!env.scheduler)
        fillDefaults(env);
    return env;
}

void setRealtimeErrorReporter(std::function<void(const QString&, const QStringList&, const Json&)> reporter)
{
    // Edits a copy, so the other members carry over. An empty reporter ends up as the logging
    // default.
    RealtimeEnvironment env = realtimeEnvironment();
    env.reportError = std::move(reporter);
    setRealtimeEnvironment(std::move(env));
}

} // namespace ferrolyn
