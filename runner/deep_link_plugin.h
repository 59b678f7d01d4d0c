#pragma once

// The runner's deep-link plug-in: links forwarded by a second start are
// delivered to the app's listeners, and so is the link this process was
// started with, once the app has subscribed.

#include "core/platform/deep_link_stream.h"

#include <QObject>

#include <vector>

namespace ferrolyn::runner {

class DeepLinkPlugin final : public platform::DeepLinkStream {
public:
    Token subscribe(Listener listener) override;
    void unsubscribe(Token token) override;

    // Hands a link to every listener; empty text is not a link and is dropped.
    void deliver(const QString& link);

    // The start-up link: kept until the first subscription, then delivered at
    // the next turn of the event loop (not inside subscribe). Empty: none.
    void holdStartupLink(const QString& link) { m_startupLink = link; }

private:
    struct Entry {
        Token token;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    Token m_nextToken = 1;
    QString m_startupLink;
    QObject m_timerContext;
};

} // namespace ferrolyn::runner
