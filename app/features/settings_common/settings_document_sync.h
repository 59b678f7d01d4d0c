#pragma once

// What the live buyer and seller settings documents share: the document's
// state, the notifier that loads it once per sign-in and follows the user's
// topic, the text of a failed request and the wait for a save's echo.
//
// A save takes its place for the next document (`expectUpdate`) before it
// sends, since the backend's echo may come before its reply, then waits for
// it (`nextUpdate`), at most `kEchoWaitMs`, then re-reads quietly.

#include "core/async/async.h"
#include "core/async/echo_waiters.h"
#include "core/providers/provider.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLoggingCategory;

namespace ferrolyn {

class ApiClient;

struct SettingsDocumentState {
    enum class Kind { loading, data, error };
    Kind kind = Kind::data;
    // The document while `kind` is data; none before the first load and after logout.
    std::optional<Json> document;
    // Why the last full load failed (kind error).
    QString error;

    bool holdsDocument() const { return kind == Kind::data && document.has_value(); }
    bool operator==(const SettingsDocumentState&) const = default;
};

class SettingsDocumentNotifier : public Notifier<SettingsDocumentState> {
public:
    static constexpr int kEchoWaitMs = 5000;
    using LogCategory = const QLoggingCategory& (*)();

    ~SettingsDocumentNotifier() override;

    // Full load for the user, then joins "user:<tenant>:<userId>" whatever the outcome. Never throws.
    QCoro::Task<void> fetch(qint64 userId);
    // Logout: no document, topic left, pending loads dropped.
    void clear();
    // A place for the next document by realtime, taken before a save sends.
    EchoWaiters::Expected expectUpdate() { return m_echoes.expect(); }
    // The document expected (at once when it came already), or after
    // `kEchoWaitMs` one quiet re-read. Never throws.
    QCoro::Task<void> nextUpdate(EchoWaiters::Expected expected);
    QCoro::Task<void> nextUpdate() { return nextUpdate(expectUpdate()); }
    // Re-reads without a loading state; only while a document is held.
    virtual QCoro::Task<void> refetchQuietly() = 0;
    virtual void onBroadcast(const QString& event, const Json& message) = 0;

    // Waiters still pending (for tests and diagnostics).
    int pendingWaiters() const { return m_echoes.pending(); }
    std::optional<QString> topic() const { return m_realtime->topic(); }
    // The topic channel's status; none when no topic is joined.
    std::optional<RealtimeConnStatus> realtimeStatus() const { return m_realtime->status(); }

protected:
    // `label` names the topic subscription and starts the log lines.
    SettingsDocumentNotifier(ProviderContainer& container, QStringList events, QString label, LogCategory log);

    // The GET of the whole document; none when the reply holds none. Failures pass through.
    virtual QCoro::Task<std::optional<Json>> load(const ApiClient& client) const = 0;
    // Every new state passes here.
    virtual void apply(SettingsDocumentState next) { setState(std::move(next)); }
    // The user of the last fetch; none after clear.
    const std::optional<qint64>& userId() const { return m_userId; }

    QPointer<ProviderContainer> m_container;
    std::unique_ptr<RealtimeChannelManager> m_realtime;
    EchoWaiters m_echoes;
    const QString m_label;
    const LogCategory m_log;
    LoadGeneration m_session;
    Lifetime m_lifetime;

private:
    std::optional<qint64> m_userId;
};

// The API's message, the transport's, or the exception's own.
QString settingsFailureText(const std::exception& error);

// Waits for the document `expected` (at once when it came already), at most
// `waitMs`; when none came and the owner still lives (`alive`), `refetch` once.
QCoro::Task<void> awaitSettingsEcho(QPointer<ProviderContainer> container, EchoWaiters& echoes,
                                    EchoWaiters::Expected expected, int waitMs, AliveGuard alive,
                                    std::function<QCoro::Task<void>()> refetch);

} // namespace ferrolyn
