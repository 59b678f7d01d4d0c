/*
 * Connects a provider container to an HTTP server inside the test process and to a clock the test
 * moves by hand. The handler passed to the rig answers the requests, login() switches the user,
 * and requestsTo() counts what arrived on a path. Replies travel through the event loop in real
 * time, so a test waits for them with omWaitFor(), while work on the app's scheduler waits for the
 * fake clock to be advanced.
 */
#pragma once

// A container with a signed-in user whose backend is a loopback server.

#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/post_login_user.h"

#include "support/fake_clock.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <memory>

namespace ferrolyn::test {

class OmTestLogin : public LoginAuthNotifier {
public:
    using LoginAuthNotifier::LoginAuthNotifier;
    // Puts the success state in place directly, without a sign-in request, so nothing extra shows
    // up in the server's record.
    void logIn(qint64 id, const QString& type)
    {
        LoginAuthState s;
        s.status = LoginAuthStatus::success;
        s.user = PostLoginUser::fromJson(Json{{"id", id}, {"email_id", "ann@acme.io"}, {"type", type.toStdString()}});
        setState(s);
    }
    void logOut() { setState(LoginAuthState{}); }
};

struct OmStateRig {
    FakeClock clock;
    AppNetworkState network;
    LoopbackHttpServer server;
    std::unique_ptr<ProviderContainer> container;

    explicit OmStateRig(LoopbackHttpServer::Handler handler) : server(std::move(handler))
    {
        // The API client override captures `this`, so the rig has to stay where it was built. One
        // FakeClock serves as both scheduler and clock; it is a member, so the shared pointers get
        // deleters that do nothing.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); }),
            loginAuthProvider.overrideWith([](Ref& ref) { return std::make_shared<OmTestLogin>(ref.container()); }),
            schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&clock, [](Scheduler*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {}))});
    }
    // The container goes first because its providers refer to the server, the network state and
    // the clock.
    ~OmStateRig() { container.reset(); }

    // The cast holds because the override above creates an OmTestLogin for this provider.
    OmTestLogin& login() { return static_cast<OmTestLogin&>(container->read(loginAuthProvider.key())); }

    int requestsTo(const QString& path) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            if (r.path == path)
                ++n;
        return n;
    }
};

// Spins the event loop until `done()` holds or two seconds pass.
inline bool omWaitFor(const std::function<bool()>& done)
{
    // Measured in real time; advancing the fake clock does not shorten it.
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so a condition met during the last pass still counts.
    return done();
}

} // namespace ferrolyn::test
