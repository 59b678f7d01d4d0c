#include "deep_link_plugin.h"

#include <QTimer>

#include <algorithm>

namespace ferrolyn::runner {

DeepLinkPlugin::Token DeepLinkPlugin::subscribe(Listener listener)
{
    const Token token = m_nextToken++;
    m_listeners.push_back({token, std::move(listener)});
    if (!m_startupLink.isEmpty()) {
        QTimer::singleShot(0, &m_timerContext, [this, link = std::exchange(m_startupLink, QString())] { deliver(link); });
    }
    return token;
}

void DeepLinkPlugin::unsubscribe(Token token)
{
    std::erase_if(m_listeners, [token](const Entry& e) { return e.token == token; });
}

void DeepLinkPlugin::deliver(const QString& link)
{
    if (link.isEmpty())
        return;
    // A listener may unsubscribe (itself or others) while we call out.
    std::vector<Token> tokens;
    tokens.reserve(m_listeners.size());
    for (const Entry& e : m_listeners)
        tokens.push_back(e.token);
    for (const Token token : tokens) {
        const auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                                     [token](const Entry& e) { return e.token == token; });
        if (it == m_listeners.end())
            continue;
        const Listener listener = it->listener;
        listener(link);
    }
}

} // namespace ferrolyn::runner
