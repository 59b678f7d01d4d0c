#pragma once

// Per-line bookkeeping of the product search: the search-session id, the last
// searched text, the typed flag and the 400 ms typed-search timer. Widget-free;
// the lines table feeds it the overlay's query changes.

#include "core/utils/clock.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace ferrolyn {

class LineSearchAnalytics {
public:
    struct Callbacks {
        std::function<void(int line, const QString& sessionId)> onSessionIdGenerated;
        std::function<void(int line, const QString& text, const std::optional<QString>& action)> onAnalytic;
        // True when a catalogue row's "UI_Description" equals the text exactly.
        std::function<bool(const QString& text)> isExactDescription;
        // A new random id (tests pass a fixed one).
        std::function<QString()> newSessionId;
    };

    static constexpr std::int64_t kTypedSearchDelayMs = 400;

    LineSearchAnalytics(Scheduler& scheduler, Callbacks callbacks);

    void onQueryChanged(int line, const QString& text);
    // A product was picked after a search.
    void fireAcceptIfActive(int line);
    // The line was cleared from the search.
    void clearLine(int line);
    // Cancels every timer and forgets everything (a new draft).
    void reset();

    std::optional<QString> sessionId(int line) const;
    std::optional<QString> lastSearchText(int line) const;
    bool hasPendingTimer(int line) const;

private:
    void cancelTimer(int line);

    Scheduler& m_scheduler;
    Callbacks m_callbacks;
    QHash<int, QString> m_sessionIds;
    QHash<int, QString> m_lastSearchText;
    QHash<int, bool> m_typed;
    std::map<int, TimerHandle> m_timers;
};

// The warning of a part number given to another product already: false
// without a part number or product id; otherwise true when the mapping holds
// the tag for some product and not for this line's product.
bool sameTagWarningFor(const std::optional<QString>& productTag, const std::optional<QString>& productId,
                       const QHash<QString, QString>& productTagMapping);

} // namespace ferrolyn
