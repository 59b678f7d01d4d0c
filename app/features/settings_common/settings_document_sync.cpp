/*
 * Drives one settings document from sign-in to logout: a fetch publishes a loading state, awaits
 * the GET, publishes data or an error, then joins the user's topic. A new fetch or a clear moves
 * the session on, so an older load that ends late finds itself stale and leaves the state alone.
 * Savers share the echo waiters, and their wait falls back to a quiet re-read.
 */
#include "features/settings_common/settings_document_sync.h"

#include "core/config/runtime_client.h"
#include "core/network/api_client.h"
#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/catalogue_holders.h"

#include <QLoggingCategory>

namespace ferrolyn {

QString settingsFailureText(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const HttpFailure*>(&error)) {
        if (const ApiException* api = apiExceptionOf(*failure))
            return api->toString();
        return failure->message;
    }
    return QString::fromUtf8(error.what());
}

QCoro::Task<void> awaitSettingsEcho(QPointer<ProviderContainer> container, EchoWaiters& echoes,
                                    EchoWaiters::Expected expected, int waitMs, AliveGuard alive,
                                    std::function<QCoro::Task<void>()> refetch)
{
    if (!container)
        co_return;
    const bool echoed = co_await echoes.wait(std::move(expected), container->read(schedulerProvider), waitMs);
    // `refetch` may reach into the owner, as the lambda from `nextUpdate` does through `this`, so
    // it runs only while the guard holds.
    if (alive && !echoed)
        co_await refetch();
}

// `m_realtime` is declared before `m_label`, so it is built from `label` before that string is
// moved away. Swapping the two declarations would hand it a moved-from label.
SettingsDocumentNotifier::SettingsDocumentNotifier(ProviderContainer& container, QStringList events, QString label,
                                                   LogCategory log)
    : m_container(&container),
      m_realtime(std::make_unique<RealtimeChannelManager>(
          std::move(events), [this](const QString& event, const Json& message) { onBroadcast(event, message); }, label)),
      m_label(std::move(label)),
      m_log(log)
{
}

SettingsDocumentNotifier::~SettingsDocumentNotifier()
{
    m_realtime->dispose();
    // Savers still waiting go on (their wait ends as an echo would).
    m_echoes.releaseAll();
}

QCoro::Task<void> SettingsDocumentNotifier::fetch(qint64 userId)
{
    if (!m_container)
        co_return;
    QPointer<ProviderContainer> container = m_container;
    const AliveGuard alive = m_lifetime.guard();
    m_userId = userId;
    const std::uint64_t session = m_session.next();
    apply(SettingsDocumentState{SettingsDocumentState::Kind::loading, std::nullopt, {}});
    const ApiClient client = container->read(apiClientProvider);
    SettingsDocumentState outcome;
    try {
        outcome.document = co_await load(client);
    } catch (const std::exception& error) {
        outcome.kind = SettingsDocumentState::Kind::error;
        outcome.error = settingsFailureText(error);
        qCWarning(m_log).noquote() << "[" + m_label + "] load failed: " + outcome.error;
    }
    // The guard comes first because `m_session` is a member and may be read only while the
    // notifier lives.
    if (!alive || !container || !m_session.isCurrent(session))
        co_return;
    apply(std::move(outcome));
    m_realtime->connect(userTopicFor(container->read(clientConfigProvider).state(), QString::number(userId)));
}

void SettingsDocumentNotifier::clear()
{
    // Invalidated before the state is emptied, so a load still in flight cannot put the old user's
    // document back. The realtime manager object stays, and the next fetch connects it again.
    m_session.invalidate();
    m_userId.reset();
    apply(SettingsDocumentState{});
    m_realtime->dispose();
}

QCoro::Task<void> SettingsDocumentNotifier::nextUpdate(EchoWaiters::Expected expected)
{
    return awaitSettingsEcho(m_container, m_echoes, std::move(expected), kEchoWaitMs, m_lifetime.guard(),
                             [this] { return refetchQuietly(); });
}

} // namespace ferrolyn
