#pragma once

// The deep-link plug-in's stream of links that reach the app while it runs
// (a second start of the same executable hands its link over this way).
// Implemented by the runner; the app only subscribes. Header-only on purpose:
// the runner includes it without linking the app.

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

namespace ferrolyn::platform {

class DeepLinkStream {
public:
    using Listener = std::function<void(const QString& link)>;
    using Token = std::uint64_t;

    virtual ~DeepLinkStream() = default;

    // Calls the listener with every link received from now on, on the UI thread.
    virtual Token subscribe(Listener listener) = 0;
    // Stops the listener; an unknown token is ignored.
    virtual void unsubscribe(Token token) = 0;
};

// Ends its subscription when it goes. The stream must outlive it (the runner
// stops the app before it drops its plug-ins).
class DeepLinkSubscription {
public:
    DeepLinkSubscription() = default;
    DeepLinkSubscription(DeepLinkStream& stream, DeepLinkStream::Listener listener)
        : m_stream(&stream), m_token(stream.subscribe(std::move(listener)))
    {
    }
    ~DeepLinkSubscription() { reset(); }
    DeepLinkSubscription(const DeepLinkSubscription&) = delete;
    DeepLinkSubscription& operator=(const DeepLinkSubscription&) = delete;
    DeepLinkSubscription(DeepLinkSubscription&& other) noexcept
        : m_stream(std::exchange(other.m_stream, nullptr)), m_token(other.m_token)
    {
    }
    DeepLinkSubscription& operator=(DeepLinkSubscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_stream = std::exchange(other.m_stream, nullptr);
            m_token = other.m_token;
        }
        return *this;
    }

    void reset()
    {
        if (m_stream)
            std::exchange(m_stream, nullptr)->unsubscribe(m_token);
    }
    bool active() const { return m_stream != nullptr; }

private:
    DeepLinkStream* m_stream = nullptr;
    DeepLinkStream::Token m_token = 0;
};

} // namespace ferrolyn::platform
