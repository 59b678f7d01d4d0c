/*
 * Sends a change again until its outcome is known. `sendSettled` catches what a send throws and
 * lets `isUnknownOutcome` sort it: only an unknown outcome leads to another pause and ask. The
 * loop never sees the key, so `send` must already carry it. Nor does it call `requireChangeTaken`:
 * a 200 that took nothing comes back as an ordinary reply.
 */
#include "core/network/idempotent_send.h"

#include "core/network/interceptors/error_mapping_interceptor.h"
#include "core/network/models/api_exception.h"
#include "core/network/save_retry.h"

#include <QUuid>

namespace ferrolyn {

void requireChangeTaken(const HttpResponse& reply)
{
    // Matches a 200 whose body, or its `data` field, is just the string "Success"; an object in
    // `data` passes.
    if (isAttestationSwallow(reply.data, reply.statusCode))
        throw ChangeNotTakenError();
}

QString newIdempotencyKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

RequestOptions withIdempotencyKey(RequestOptions options, const QString& key)
{
    if (!key.isEmpty())
        options.headers.set(QString::fromLatin1(kIdempotencyKeyHeader), key);
    return options;
}

bool isUnknownOutcome(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const UnconfirmedChangeError&) {
        return true;
    } catch (const std::exception& error) {
        const auto* transport = dynamic_cast<const HttpFailure*>(&error);
        const ApiException* api = dynamic_cast<const ApiException*>(&error);
        if (!api && transport)
            api = apiExceptionOf(*transport);
        if (dynamic_cast<const NetworkException*>(api) || dynamic_cast<const TimeoutApiException*>(api))
            return true;
        const int status = statusOfSaveFailure(error);
        if (status == 502 || status == 503 || status == 504)
            return true;
        // Any other status, such as 409 or 500, is a definite answer; only a bare transport
        // failure goes on to its kind.
        if (status != 0 || api)
            return false;
        if (!transport)
            return false;
        switch (transport->kind) {
        case HttpFailureKind::ConnectionTimeout:
        case HttpFailureKind::SendTimeout:
        case HttpFailureKind::ReceiveTimeout:
        case HttpFailureKind::ConnectionError:
        case HttpFailureKind::Unknown:
            return true;
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

QCoro::Task<HttpResponse> sendSettled(std::function<QCoro::Task<HttpResponse>()> send, Scheduler& scheduler,
                                      AliveGuard schedulerOwner, OutcomeAsks asks, std::function<void()> onAsking)
{
    std::exception_ptr last;
    // One send more than there are pauses: the default three allow four sends.
    for (std::size_t attempt = 0; attempt <= asks.pausesMs.size(); ++attempt) {
        if (attempt > 0) {
            if (!schedulerOwner)
                std::rethrow_exception(last);
            co_await scheduler.sleep(asks.pausesMs[attempt - 1]);
            // The owner may have gone during the sleep, so it is checked again before `onAsking`
            // and the next send.
            if (!schedulerOwner)
                std::rethrow_exception(last);
            if (onAsking)
                onAsking();
        }
        try {
            co_return co_await send();
        } catch (...) {
            // Kept for the next round, as co_await cannot stand inside a catch block.
            last = std::current_exception();
        }
        if (!isUnknownOutcome(last))
            std::rethrow_exception(last);
    }
    throw UnconfirmedChangeError(asks.unconfirmedMessage);
}

} // namespace ferrolyn
