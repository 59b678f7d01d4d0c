/*
 * Turns the changes of a line's search text into analytic events kept by line number: one without
 * an action after a pause in typing, "Reject" when the text is emptied and "Accept" when a product
 * is picked. onQueryChanged() stores the session id and last text that fireAcceptIfActive()
 * requires. Emptying and accepting both drop the pending timer, so no delayed event follows them.
 */
#include "ui/desktop/line_items/line_search_analytics.h"

#include <QUuid>

namespace ferrolyn {

LineSearchAnalytics::LineSearchAnalytics(Scheduler& scheduler, Callbacks callbacks)
    : m_scheduler(scheduler), m_callbacks(std::move(callbacks))
{
    // Filled in here because onQueryChanged() calls it without a check.
    if (!m_callbacks.newSessionId)
        m_callbacks.newSessionId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

bool LineSearchAnalytics::hasPendingTimer(int line) const
{
    const auto it = m_timers.find(line);
    return it != m_timers.end() && it->second.isActive();
}

void LineSearchAnalytics::cancelTimer(int line)
{
    if (auto it = m_timers.find(line); it != m_timers.end()) {
        it->second.cancel();
        m_timers.erase(it);
    }
}

void LineSearchAnalytics::onQueryChanged(int line, const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() >= 2) {
        // An exact catalogue text returns before anything is stored, so it starts neither a
        // session nor a timer.
        if (m_callbacks.isExactDescription && m_callbacks.isExactDescription(t))
            return;
        m_lastSearchText.insert(line, t);
        // The id outlives Accept and Reject; clearLine() and reset() drop it.
        if (!m_sessionIds.contains(line)) {
            const QString id = m_callbacks.newSessionId();
            m_sessionIds.insert(line, id);
            if (m_callbacks.onSessionIdGenerated)
                m_callbacks.onSessionIdGenerated(line, id);
        }
        // Restarts the wait: "bo" at 0 ms and "bol" at 300 ms give one event, for "bol" at 700 ms.
        cancelTimer(line);
        m_timers[line] = m_scheduler.callLater(kTypedSearchDelayMs, [this, line, t] {
            if (m_callbacks.onAnalytic)
                m_callbacks.onAnalytic(line, t, std::nullopt);
        });
        return;
    }
    // Sets the flag the Reject branch asks for: "bol", "b", "" reports Reject with "bol".
    if (t.size() == 1) {
        m_typed.insert(line, true);
        return;
    }
    cancelTimer(line);
    const QString last = m_lastSearchText.value(line);
    if (last.size() >= 2 && m_typed.value(line)) {
        if (m_callbacks.onAnalytic)
            m_callbacks.onAnalytic(line, last, QStringLiteral("Reject"));
        // The last text stays stored, so without this a second empty text would report Reject
        // again.
        m_typed.remove(line);
    }
}

void LineSearchAnalytics::fireAcceptIfActive(int line)
{
    if (!m_lastSearchText.contains(line) || !m_sessionIds.contains(line))
        return;
    cancelTimer(line);
    if (m_callbacks.onAnalytic)
        m_callbacks.onAnalytic(line, m_lastSearchText.value(line), QStringLiteral("Accept"));
    m_typed.remove(line);
}

void LineSearchAnalytics::clearLine(int line)
{
    m_sessionIds.remove(line);
    m_lastSearchText.remove(line);
    m_typed.remove(line);
    cancelTimer(line);
}

void LineSearchAnalytics::reset()
{
    m_timers.clear();
    m_sessionIds.clear();
    m_lastSearchText.clear();
    m_typed.clear();
}

std::optional<QString> LineSearchAnalytics::sessionId(int line) const
{
    if (!m_sessionIds.contains(line))
        return std::nullopt;
    return m_sessionIds.value(line);
}

std::optional<QString> LineSearchAnalytics::lastSearchText(int line) const
{
    if (!m_lastSearchText.contains(line))
        return std::nullopt;
    return m_lastSearchText.value(line);
}

bool sameTagWarningFor(const std::optional<QString>& productTag, const std::optional<QString>& productId,
                       const QHash<QString, QString>& productTagMapping)
{
    if (!productTag || productTag->isEmpty() || !productId || productId->isEmpty())
        return false;
    bool any = false;
    // The line's own product wins wherever the hash yields it: with A and B both mapped to T1,
    // product B gives false and product C true.
    for (auto it = productTagMapping.cbegin(); it != productTagMapping.cend(); ++it) {
        if (it.value() == *productTag) {
            if (it.key() == *productId)
                return false;
            any = true;
        }
    }
    return any;
}

} // namespace ferrolyn
