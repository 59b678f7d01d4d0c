#pragma once

// The process-wide client of the hosted backend: authentication, realtime and
// storage over one HTTP transport. Initialised once at start-up; it survives
// restarts of the app's state container.

#include "core/supabase/supabase_auth_client.h"
#include "core/supabase/supabase_http.h"
#include "core/supabase/supabase_realtime.h"
#include "core/supabase/supabase_session.h"
#include "core/supabase/supabase_storage.h"

#include <memory>

namespace ferrolyn {

class SupabaseRealtimeAuth;

struct SupabaseClientOptions {
    QUrl projectUrl;
    QString apiKey;
    // Borrowed; without them the client uses a plain transport and an in-memory store.
    SupabaseHttpTransport* transport = nullptr;
    SupabaseSessionStore* sessionStore = nullptr;
    Clock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    bool autoRefresh = true;
    // The realtime websocket endpoint; derived from the project URL when empty.
    QUrl realtimeEndpoint;
    std::int64_t realtimeHeartbeatMs = 25'000;
};

class SupabaseClient {
public:
    static bool isInitialized();
    // Throws std::logic_error before `initialize`.
    static SupabaseClient& instance();
    // Creates the process-wide client (a second call returns the first one) and
    // points the shared realtime channels at it.
    static SupabaseClient& initialize(SupabaseClientOptions options);

    explicit SupabaseClient(SupabaseClientOptions options);
    ~SupabaseClient();

    SupabaseAuthClient& auth() { return *m_auth; }
    RealtimeClient& realtime() { return *m_realtime; }
    SupabaseStorageClient& storage() { return *m_storage; }
    SupabaseHttpTransport& transport() { return *m_transport; }
    const SupabaseClientOptions& options() const { return m_options; }

    // Makes the shared realtime channels use this client.
    void installRealtimeEnvironment();

private:
    SupabaseClientOptions m_options;
    std::unique_ptr<SupabaseHttpTransport> m_ownTransport;
    std::unique_ptr<SupabaseSessionStore> m_ownStore;
    SupabaseHttpTransport* m_transport = nullptr;
    std::unique_ptr<SupabaseAuthClient> m_auth;
    std::unique_ptr<RealtimeClient> m_realtime;
    std::unique_ptr<SupabaseStorageClient> m_storage;
    std::unique_ptr<SupabaseRealtimeAuth> m_realtimeAuth;
    ListenerHandle m_tokenWatch;
};

} // namespace ferrolyn
