#pragma once

// What the live buyer and seller settings documents share: the text of a
// failed request and the wait for a save's echo.

#include "core/async/async.h"
#include "core/async/echo_waiters.h"
#include "core/providers/provider.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

namespace ferrolyn {

// The API's message, the transport's, or the exception's own.
QString settingsFailureText(const std::exception& error);

// Waits for the document `expected` (at once when it came already), at most
// `waitMs`; when none came and the owner still lives (`alive`), `refetch` once.
QCoro::Task<void> awaitSettingsEcho(QPointer<ProviderContainer> container, EchoWaiters& echoes,
                                    EchoWaiters::Expected expected, int waitMs, AliveGuard alive,
                                    std::function<QCoro::Task<void>()> refetch);

} // namespace ferrolyn
