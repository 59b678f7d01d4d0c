#pragma once

// Brakes on guessing at the auth routes: failed sign-ins per address and per
// source, wrong one-time codes per purpose and address, and the rate of code
// checks and code requests. Counts live in memory; a restart starts afresh.

#include "server/http_core.h"

#include <QHash>
#include <QString>

#include <deque>

namespace ferrolyn::devbackend {

// Events per key inside a sliding window.
class AttemptWindow {
public:
    AttemptWindow(int limit, qint64 windowMs) : m_limit(limit), m_windowMs(windowMs) {}

    // True when `key` already has `limit` events in the window (counting `extra` more).
    bool full(const QString& key, qint64 nowMs, int extra = 0);
    void add(const QString& key, qint64 nowMs);
    void clear(const QString& key) { m_events.remove(key); }
    // Whole seconds until `key` has room again (at least 1).
    qint64 retryAfterSeconds(const QString& key, qint64 nowMs);

private:
    std::deque<qint64>& prune(const QString& key, qint64 nowMs);
    void sweep(qint64 nowMs);

    int m_limit;
    qint64 m_windowMs;
    QHash<QString, std::deque<qint64>> m_events;
};

class AuthThrottle {
public:
    // Wrong codes that void a one-time code.
    static constexpr int kCodeGuesses = 5;

    // A sign-in starts: a 429 when the address or the source has had too many
    // failed (or still unchecked) sign-ins lately. Each start has one end.
    void beginSignIn(const QString& email, const QString& source);
    // A right password clears the address's failures; a wrong one counts.
    void endSignIn(const QString& email, const QString& source, bool succeeded);

    // A 429 when the source checks codes too often; counts this check.
    void checkCodeAttempt(const QString& source);
    // Counts a wrong code; true when it was the last one allowed (the caller voids the code).
    bool wrongCode(const QString& purpose, const QString& address);
    // A fresh or used code starts with no wrong guesses.
    void codeReplaced(const QString& purpose, const QString& address);

    // A 429 when codes are requested for the address too often; counts this request.
    void checkCodeRequest(const QString& address);

private:
    AttemptWindow m_failuresByAddress{5, 5 * 60 * 1000};
    AttemptWindow m_failuresBySource{30, 5 * 60 * 1000};
    AttemptWindow m_codeChecksBySource{30, 5 * 60 * 1000};
    AttemptWindow m_codeRequestsByAddress{10, 15 * 60 * 1000};
    QHash<QString, int> m_wrongCodes;
    // Sign-ins whose password is still being checked, per address and per source.
    QHash<QString, int> m_unchecked;
};

// The hosted auth service's refusal of a request over its rate limit.
HttpError tooManyRequests(const QString& code, const QString& message, qint64 retryAfterSeconds);

} // namespace ferrolyn::devbackend
