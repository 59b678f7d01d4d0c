/*
 * Wires an AuthService to its gateway, auth client and HTTP transport, all pointed at the loopback
 * server. The constructor builds the chain from the bottom up, and tests then work through the
 * public members.
 */
#pragma once

// The auth service with no session over a loopback project that answers
// everything with an empty object: a forced logout runs its whole teardown
// without a backend. Its credential file lives in a folder of its own.

#include "core/storage/preferences.h"
#include "core/supabase/supabase_auth_client.h"
#include "core/supabase/supabase_http.h"
#include "core/supabase/supabase_session.h"
#include "features/auth_onboarding/auth_credential_store.h"
#include "features/auth_onboarding/auth_service.h"
#include "features/auth_onboarding/credential_file_store.h"
#include "support/backend_memory_secret_store.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <QTemporaryDir>

#include <memory>

namespace ferrolyn::test {

// Declaration order matters: members are destroyed in reverse, so the service, gateway and auth
// client go before the clock, transport and session store they were built from.
struct SessionlessAuth {
    LoopbackHttpServer server{[](const RecordedRequest&) { return TestReply::json(Json::object()); }};
    FakeClock clock;
    NetworkSupabaseTransport transport;
    MemorySupabaseSessionStore sessions;
    QTemporaryDir dir;
    std::unique_ptr<SupabaseAuthClient> auth;
    std::shared_ptr<SupabaseAuthGateway> gateway;
    std::shared_ptr<AuthService> service;

    explicit SessionlessAuth(PreferenceStore* preferences = nullptr)
    {
        SupabaseAuthOptions options;
        // The server member is initialised before this body runs, so its base URL can be read
        // here.
        options.projectUrl = QUrl(server.baseUrl());
        options.apiKey = QStringLiteral("pk-test");
        options.autoRefresh = false;
        // One FakeClock fills both clock parameters.
        auth = std::make_unique<SupabaseAuthClient>(options, transport, sessions, clock, clock);
        gateway = std::make_shared<SupabaseAuthGateway>(ApiClient(ApiClientOptions{}), *auth);
        const QString path = dir.filePath(QStringLiteral("velk_auth.dat"));
        auto secrets = std::make_shared<MemorySecretStore>(QStringLiteral("memory"), 'k');
        // The path is captured by value because the lambda outlives this constructor's local
        // variable.
        auto files = std::make_shared<CredentialFileStore>([]() -> std::optional<QString> { return QStringLiteral("k"); },
                                                           [path] { return path; }, UserSecretStores{secrets});
        AuthServiceDeps deps;
        deps.credentials = std::make_shared<AuthCredentialStore>(files);
        deps.gateway = gateway;
        deps.preferences = preferences;
        // The gateway member stays a shared owner after deps is moved away, so a test reaches the
        // same gateway as the service.
        service = std::make_shared<AuthService>(std::move(deps));
    }
};

} // namespace ferrolyn::test
