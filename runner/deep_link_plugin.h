#pragma once

// The runner's deep-link plug-in: links forwarded by a second start are
// delivered to the app's listeners.

#include "core/platform/deep_link_stream.h"

#include <vector>

namespace ferrolyn::runner {

class DeepLinkPlugin final : public platform::DeepLinkStream {
public:
    Token subscribe(Listener listener) override;
    void unsubscribe(Token token) override;

    // Hands a link to every listener; empty text is not a link and is dropped.
    void deliver(const QString& link);

private:
    struct Entry {
        Token token;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    Token m_nextToken = 1;
};

} // namespace ferrolyn::runner
