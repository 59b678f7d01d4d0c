#pragma once

// The transport handed to the hosted backend's client at start-up: every
// request the client sends itself (auth, token refresh, storage) gets the
// security, origin/referer and region headers before it reaches the inner
// transport. It adds no key, tenant, bearer or impersonator header.

#include "core/network/app_network_state.h"
#include "core/supabase/supabase_http.h"

#include <memory>

namespace ferrolyn {

class SupabaseHttpAdapter final : public SupabaseHttpTransport {
public:
    SupabaseHttpAdapter(std::shared_ptr<SupabaseHttpTransport> inner, AppNetworkState& state);

    QCoro::Task<SupabaseHttpResponse> send(SupabaseHttpRequest request) override;

    // Adds the headers to a request as `send` does (exposed for tests).
    void decorate(SupabaseHttpRequest& request) const;
    // Releases the inner transport (requests under way finish); later sends
    // fail as if nothing answered.
    void close();
    bool isClosed() const { return !m_inner; }

private:
    std::shared_ptr<SupabaseHttpTransport> m_inner;
    AppNetworkState& m_state;
};

} // namespace ferrolyn
