/*
 * Wraps an inner transport and completes the headers of each request before passing it on. send()
 * decorates the request and awaits the inner reply, while close() drops only the adapter's own
 * reference.
 */
#include "core/network/supabase_http_adapter.h"

#include "core/network/models/http_types.h"
#include "core/network/interceptors/header_interceptors.h"
#include "core/supabase/supabase_errors.h"

namespace ferrolyn {

SupabaseHttpAdapter::SupabaseHttpAdapter(std::shared_ptr<SupabaseHttpTransport> inner, AppNetworkState& state)
    : m_inner(std::move(inner)), m_state(state)
{
}

void SupabaseHttpAdapter::decorate(SupabaseHttpRequest& request) const
{
    HttpHeaders present;
    for (const auto& [name, value] : request.headers)
        present.set(QString::fromUtf8(name), QString::fromUtf8(value));
    // The helper works on a copy, so the request gains only names it lacked and the client's own
    // headers keep their values and order.
    HttpHeaders added = present;
    applySupabaseAdapterHeaders(added, m_state);
    for (const auto& [name, value] : added.entries()) {
        if (!present.contains(name))
            request.headers.append({name.toUtf8(), value.toUtf8()});
    }
}

QCoro::Task<SupabaseHttpResponse> SupabaseHttpAdapter::send(SupabaseHttpRequest request)
{
    // This local reference keeps the transport alive if close() is called during the await.
    const std::shared_ptr<SupabaseHttpTransport> inner = m_inner;
    if (!inner)
        throw SupabaseTransportException(QStringLiteral("the HTTP client is closed"));
    decorate(request);
    co_return co_await inner->send(std::move(request));
}

void SupabaseHttpAdapter::close()
{
    m_inner.reset();
}

} // namespace ferrolyn
