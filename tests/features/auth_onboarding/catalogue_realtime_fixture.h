/*
 * Runs a loopback Phoenix server and makes it the target of the shared realtime environment while
 * a fixture object lives. The constructor builds a client on the server's endpoint and publishes
 * pointers to the fixture's own members, and the destructor swaps in an empty environment. Since
 * that environment is shared, two live fixtures would overwrite each other's setup.
 */
#pragma once

// A loopback Phoenix server installed behind the shared realtime channels,
// for the catalogue and product-tag realtime tests.

#include "core/realtime/realtime_environment.h"
#include "core/supabase/supabase_realtime.h"

#include "support/fake_clock.h"
#include "support/ws_phoenix_server.h"

#include <memory>

namespace ferrolyn::test {

class SignedInAuth final : public RealtimeAuth {
public:
    bool hasSession() const override { return true; }
    bool isSessionExpired() const override { return false; }
    QCoro::Task<void> refreshSession() override { co_return; }
    ListenerHandle watch(std::function<void(AuthChangeEvent)>, std::function<void(const QString&)>) override
    {
        return {};
    }
};

// A loopback Phoenix server behind the shared realtime channels.
struct RealtimeFixture {
    FakeClock clock;
    WsPhoenixServer server;
    std::unique_ptr<RealtimeClient> client;
    SignedInAuth auth;
    AppLifecycle lifecycle;

    RealtimeFixture()
    {
        // Must come before server.endpoint() is read below, so the options describe a server that
        // is already started.
        server.start();
        RealtimeClientOptions options;
        options.endpoint = server.endpoint();
        options.apiKey = QStringLiteral("anon-key");
        // One hour in milliseconds, so heartbeats stay out of a test's traffic unless it moves the
        // fake clock that far.
        options.heartbeatIntervalMs = 3'600'000;
        client = std::make_unique<RealtimeClient>(options, clock, [] { return QStringLiteral("user-token"); });
        RealtimeEnvironment env;
        env.client = client.get();
        env.auth = &auth;
        env.scheduler = &clock;
        env.lifecycle = &lifecycle;
        env.reportError = [](const QString&, const QStringList&, const Json&) {};
        env.notifyResync = [](ResyncReason) {};
        setRealtimeEnvironment(env);
    }
    // The destructor body runs before the members are destroyed, so the environment drops its raw
    // pointers while their targets still exist.
    ~RealtimeFixture() { setRealtimeEnvironment({}); }
};

} // namespace ferrolyn::test
