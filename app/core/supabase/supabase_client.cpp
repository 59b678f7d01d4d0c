/*
 * Builds the backend client once per process and wires its parts together. The auth client gets
 * the chosen transport and session store, and realtime and storage read their access token from it
 * through one shared lambda. Parts passed in the options are borrowed, while a missing transport
 * or store is created and owned here. A listener on the auth state carries later tokens to
 * channels that are already joined.
 */
#include "core/supabase/supabase_client.h"

#include "core/realtime/realtime_environment.h"

#include <stdexcept>

namespace ferrolyn {

namespace {
std::unique_ptr<SupabaseClient>& slot()
{
    static std::unique_ptr<SupabaseClient> client;
    return client;
}
} // namespace

bool SupabaseClient::isInitialized()
{
    return slot() != nullptr;
}

SupabaseClient& SupabaseClient::instance()
{
    if (!slot())
        throw std::logic_error("the backend client is not initialised");
    return *slot();
}

SupabaseClient& SupabaseClient::initialize(SupabaseClientOptions options)
{
    // Options of a later call are dropped; the first client keeps its own.
    if (!slot()) {
        slot() = std::make_unique<SupabaseClient>(std::move(options));
        slot()->installRealtimeEnvironment();
    }
    return *slot();
}

SupabaseClient::SupabaseClient(SupabaseClientOptions options) : m_options(std::move(options))
{
    // The defaults are written back into m_options, so options() and installRealtimeEnvironment
    // see the objects in use, not null.
    if (!m_options.clock)
        m_options.clock = &Clock::system();
    if (!m_options.scheduler)
        m_options.scheduler = &Scheduler::system();
    m_transport = m_options.transport;
    if (!m_transport) {
        m_ownTransport = std::make_unique<NetworkSupabaseTransport>();
        m_transport = m_ownTransport.get();
    }
    SupabaseSessionStore* store = m_options.sessionStore;
    if (!store) {
        m_ownStore = std::make_unique<MemorySupabaseSessionStore>();
        store = m_ownStore.get();
    }
    SupabaseAuthOptions authOptions;
    authOptions.projectUrl = m_options.projectUrl;
    authOptions.apiKey = m_options.apiKey;
    authOptions.autoRefresh = m_options.autoRefresh;
    m_auth = std::make_unique<SupabaseAuthClient>(authOptions, *m_transport, *store, *m_options.clock,
                                                  *m_options.scheduler);

    // The raw pointer holds because m_auth is declared before m_realtime and m_storage and is
    // therefore destroyed after them.
    auto token = [auth = m_auth.get()] { return auth->accessToken().value_or(QString()); };
    RealtimeClientOptions realtimeOptions;
    realtimeOptions.endpoint =
        m_options.realtimeEndpoint.isEmpty() ? realtimeEndpointFor(m_options.projectUrl) : m_options.realtimeEndpoint;
    realtimeOptions.heartbeatIntervalMs = m_options.realtimeHeartbeatMs;
    realtimeOptions.apiKey = m_options.apiKey;
    m_realtime = std::make_unique<RealtimeClient>(realtimeOptions, *m_options.scheduler, token);
    m_storage = std::make_unique<SupabaseStorageClient>(m_options.projectUrl, m_options.apiKey, *m_transport, token);

    // Joined channels take every new token of the session.
    m_tokenWatch = m_auth->onAuthStateChange([realtime = m_realtime.get()](const AuthState& state) {
        // The empty token on sign-out clears the override, so currentToken asks the token source
        // again and then falls back to the API key.
        if (state.session && (state.event == AuthChangeEvent::tokenRefreshed || state.event == AuthChangeEvent::signedIn))
            realtime->setAuth(state.session->accessToken);
        else if (state.event == AuthChangeEvent::signedOut)
            realtime->setAuth(QString());
    });
    m_realtimeAuth = std::make_unique<SupabaseRealtimeAuth>(*m_auth);
}

// Defined here because unique_ptr needs the complete SupabaseRealtimeAuth, which the header only
// forward-declares.
SupabaseClient::~SupabaseClient() = default;

void SupabaseClient::installRealtimeEnvironment()
{
    RealtimeEnvironment env;
    env.client = m_realtime.get();
    env.auth = m_realtimeAuth.get();
    env.scheduler = m_options.scheduler;
    // The new environment starts blank, so the installed error reporter is carried over.
    env.reportError = realtimeEnvironment().reportError;
    setRealtimeEnvironment(std::move(env));
}

} // namespace ferrolyn
