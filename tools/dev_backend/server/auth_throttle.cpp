/*
 * Counts attempts per key and turns a count that has reached its limit into a 429 saying how long
 * to wait. AttemptWindow keeps a queue of event times for each key and drops the old ones as it is
 * used. AuthThrottle puts such windows in front of sign-ins and one-time codes: beginSignIn
 * reserves a place before the password is checked, and endSignIn gives it back and records a
 * failure. The two must be called in pairs with the same email and source.
 */
#include "server/auth_throttle.h"

#include <QDateTime>

#include <algorithm>

namespace ferrolyn::devbackend {

namespace auth_throttle_detail {

QString addressKey(const QString& email)
{
    return email.trimmed().toLower();
}

QString codeKey(const QString& purpose, const QString& address)
{
    // The line break keeps purpose and address apart, so two different pairs do not run together
    // into one key.
    return purpose + QLatin1Char('\n') + addressKey(address);
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace auth_throttle_detail

using auth_throttle_detail::addressKey;
using auth_throttle_detail::codeKey;

std::deque<qint64>& AttemptWindow::prune(const QString& key, qint64 nowMs)
{
    // Indexing creates an empty queue for an unknown key. The reference points into the hash and
    // is good only until the hash next changes.
    std::deque<qint64>& events = m_events[key];
    while (!events.empty() && events.front() <= nowMs - m_windowMs)
        events.pop_front();
    return events;
}

void AttemptWindow::sweep(qint64 nowMs)
{
    for (auto it = m_events.begin(); it != m_events.end();) {
        if (it->empty() || it->back() <= nowMs - m_windowMs)
            it = m_events.erase(it);
        else
            ++it;
    }
}

bool AttemptWindow::full(const QString& key, qint64 nowMs, int extra)
{
    // Asking about an unknown key leaves no empty queue behind.
    if (!m_events.contains(key))
        return extra >= m_limit;
    return int(prune(key, nowMs).size()) + extra >= m_limit;
}

void AttemptWindow::add(const QString& key, qint64 nowMs)
{
    // Many sources or addresses: forget the quiet ones now and then.
    if (m_events.size() > 10000)
        sweep(nowMs);
    prune(key, nowMs).push_back(nowMs);
}

qint64 AttemptWindow::retryAfterSeconds(const QString& key, qint64 nowMs)
{
    const std::deque<qint64>& events = prune(key, nowMs);
    // beginSignIn can refuse because of unchecked sign-ins while the window itself still has room;
    // no event time tells when those end, so the answer is one second.
    if (int(events.size()) < m_limit)
        return 1;
    // Room comes back when the oldest event that keeps the window full leaves it.
    const qint64 freeAt = events[events.size() - std::size_t(m_limit)] + m_windowMs;
    // Rounds up: with limit 5 and a 300000 ms window, an oldest event at 1000 frees its place at
    // 301000, so at 61500 the wait is 239.5 s and 240 is returned.
    return std::max<qint64>(1, (freeAt - nowMs + 999) / 1000);
}

HttpError tooManyRequests(const QString& code, const QString& message, qint64 retryAfterSeconds)
{
    HttpError error(429, code, message);
    error.withHeader("Retry-After", QByteArray::number(retryAfterSeconds));
    return error;
}

void AuthThrottle::beginSignIn(const QString& email, const QString& source)
{
    const qint64 now = auth_throttle_detail::nowMs();
    const QString address = addressKey(email);
    const QString sourceKey = QStringLiteral("source:") + source;
    // Unchecked sign-ins count like failures: 3 failures and 2 still being checked reach the
    // address limit of 5, so parallel tries cannot slip past it together. The address is asked
    // first and sets the wait when both are full.
    AttemptWindow* full = m_failuresByAddress.full(address, now, m_unchecked.value(address)) ? &m_failuresByAddress
                          : m_failuresBySource.full(source, now, m_unchecked.value(sourceKey)) ? &m_failuresBySource
                                                                                                : nullptr;
    if (full) {
        const qint64 wait = full->retryAfterSeconds(full == &m_failuresByAddress ? address : source, now);
        throw tooManyRequests(QStringLiteral("over_request_rate_limit"),
                              QStringLiteral("Too many failed sign-ins. Try again in %1 seconds.").arg(wait), wait);
    }
    ++m_unchecked[address];
    ++m_unchecked[sourceKey];
}

void AuthThrottle::endSignIn(const QString& email, const QString& source, bool succeeded)
{
    const QString address = addressKey(email);
    const QString sourceKey = QStringLiteral("source:") + source;
    for (const QString& key : {address, sourceKey}) {
        if (--m_unchecked[key] <= 0)
            m_unchecked.remove(key);
    }
    if (succeeded) {
        // Only the address is forgiven; the source keeps its failures from other addresses.
        m_failuresByAddress.clear(address);
        return;
    }
    const qint64 now = auth_throttle_detail::nowMs();
    m_failuresByAddress.add(address, now);
    m_failuresBySource.add(source, now);
}

void AuthThrottle::checkCodeAttempt(const QString& source)
{
    const qint64 now = auth_throttle_detail::nowMs();
    if (m_codeChecksBySource.full(source, now)) {
        const qint64 wait = m_codeChecksBySource.retryAfterSeconds(source, now);
        throw tooManyRequests(QStringLiteral("over_request_rate_limit"),
                              QStringLiteral("Too many code checks. Try again in %1 seconds.").arg(wait), wait);
    }
    // Reached only when there was room, so refused checks do not lengthen the wait.
    m_codeChecksBySource.add(source, now);
}

bool AuthThrottle::wrongCode(const QString& purpose, const QString& address)
{
    int& wrong = m_wrongCodes[codeKey(purpose, address)];
    if (++wrong < kCodeGuesses)
        return false;
    m_wrongCodes.remove(codeKey(purpose, address));
    return true;
}

void AuthThrottle::codeReplaced(const QString& purpose, const QString& address)
{
    m_wrongCodes.remove(codeKey(purpose, address));
}

void AuthThrottle::checkCodeRequest(const QString& address)
{
    const qint64 now = auth_throttle_detail::nowMs();
    const QString key = addressKey(address);
    if (m_codeRequestsByAddress.full(key, now)) {
        const qint64 wait = m_codeRequestsByAddress.retryAfterSeconds(key, now);
        throw tooManyRequests(QStringLiteral("over_email_send_rate_limit"),
                              QStringLiteral("For security purposes, you can only request a new code after %1 seconds.")
                                  .arg(wait),
                              wait);
    }
    m_codeRequestsByAddress.add(key, now);
}

} // namespace ferrolyn::devbackend
