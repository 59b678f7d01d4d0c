#pragma once

// Changes that may be sent more than once (a retry after a lost reply, a
// second press) carry one key the client makes once; the backend answers a
// repeat of the key with the first result instead of making the change again.
// After a call whose outcome is unknown (no reply: a time-out or a cut
// connection) the same request with the same key asks the backend what
// became of it.

#include "core/async/async.h"
#include "core/network/models/http_types.h"
#include "core/utils/clock.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

inline constexpr char kIdempotencyKeyHeader[] = "Idempotency-Key";

// Said when a change was sent and no answer came, even to the asks after it.
inline const QString kChangesUnconfirmedMessage =
    QStringLiteral("Your changes were sent, but the server has not confirmed them yet. They will not be sent twice: "
                   "check the order once the connection is back before trying again.");
inline const QString kOrderUnconfirmedMessage =
    QStringLiteral("Your order was sent, but the server has not confirmed it yet. It will not be placed twice: "
                   "press PLACE ORDER again once the connection is back to see its outcome.");
inline const QString kConvertUnconfirmedMessage =
    QStringLiteral("The conversion was sent, but the server has not confirmed it yet. Try again once the connection "
                   "is back: it will not be converted twice.");

// A keyed change still unanswered after every ask: it may or may not have been made.
class UnconfirmedChangeError : public std::runtime_error {
public:
    explicit UnconfirmedChangeError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The backend's bare "Success" for a stale security header: it did nothing.
class ChangeNotTakenError : public std::runtime_error {
public:
    ChangeNotTakenError()
        : std::runtime_error("The change was not saved: the server asked for the session to be refreshed.")
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// Throws ChangeNotTakenError when `reply` is that answer: a change counts as
// made only on a reply that says its data was taken.
void requireChangeTaken(const HttpResponse& reply);

// A new random key.
QString newIdempotencyKey();

// `options` with the key's header; unchanged for an empty key.
RequestOptions withIdempotencyKey(RequestOptions options, const QString& key);

// True when the call may have been carried out although no reply said so:
// no answer came (a time-out or a dropped connection), or a gateway on the
// way answered 502, 503 or 504.
bool isUnknownOutcome(std::exception_ptr failure);

// How long an unknown outcome is asked about: the pauses before each new
// ask (the request sent again under its key).
struct OutcomeAsks {
    std::vector<std::int64_t> pausesMs{1000, 3000, 8000};
    // What `UnconfirmedChangeError` says when the asks are used up.
    QString unconfirmedMessage = kChangesUnconfirmedMessage;
};

// Runs `send` and, while its outcome is unknown, runs it again after each
// pause of `asks` (it must send the same key each time); `onAsking` is
// called before each new ask. The first definite reply or failure is the
// result; with the asks used up it fails with `UnconfirmedChangeError`.
// `scheduler` is used only while `schedulerOwner` is alive: once its owner is
// gone, the last unknown outcome is the result and nothing is sent again.
QCoro::Task<HttpResponse> sendSettled(std::function<QCoro::Task<HttpResponse>()> send, Scheduler& scheduler,
                                      AliveGuard schedulerOwner, OutcomeAsks asks, std::function<void()> onAsking);

} // namespace ferrolyn
