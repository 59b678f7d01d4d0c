/*
 * Sorts failed saves into those worth sending again and final ones, and spaces out the repeats.
 * Both classifiers take a typed ApiException as it is and otherwise ask a raw HttpFailure for the
 * one that belongs to it. The pacer keeps a single delay, which schedule() lengthens and reached()
 * clears.
 */
#include "core/network/save_retry.h"

#include "core/network/http_client.h"
#include "core/network/models/api_exception.h"

#include <algorithm>

namespace ferrolyn {

int statusOfSaveFailure(const std::exception& error)
{
    const ApiException* api = dynamic_cast<const ApiException*>(&error);
    const auto* transport = dynamic_cast<const HttpFailure*>(&error);
    if (!api && transport)
        api = apiExceptionOf(*transport);
    if (const auto* server = dynamic_cast<const ServerApiException*>(api))
        return server->statusCode();
    if (transport && transport->response)
        return transport->response->statusCode;
    return 0;
}

bool isRetryableSaveFailure(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        const ApiException* api = dynamic_cast<const ApiException*>(&error);
        const auto* transport = dynamic_cast<const HttpFailure*>(&error);
        if (!api && transport)
            api = apiExceptionOf(*transport);
        if (dynamic_cast<const NetworkException*>(api) || dynamic_cast<const TimeoutApiException*>(api)
            || dynamic_cast<const RateLimitException*>(api) || dynamic_cast<const UnknownApiException*>(api))
            return true;
        // Failures of no type listed above are judged by status: 503 is retried, 404 is not.
        const int status = statusOfSaveFailure(error);
        if (status >= 500 || status == 408 || status == 429)
            return true;
        // Any other status, and any other typed exception, counts as a final answer.
        if (status != 0 || api)
            return false;
        // A transport failure that got no reply at all.
        return transport && transport->kind != HttpFailureKind::BadResponse && transport->kind != HttpFailureKind::BadCertificate;
    } catch (...) {
        return false;
    }
}

void SaveRetryPacer::schedule(Scheduler& scheduler, std::function<void()> retry)
{
    // Failures in a row wait 2, 4, 8, 16, 32 and then 60 s, since 64 is cut to the limit.
    m_delayMs = m_delayMs == 0 ? kFirstDelayMs : std::min(kLongestDelayMs, m_delayMs * 2);
    m_timer = scheduler.callLater(m_delayMs, std::move(retry));
}

void SaveRetryPacer::reached()
{
    m_delayMs = 0;
    m_timer.cancel();
}

} // namespace ferrolyn
