#pragma once

// Process-wide recovery shared by every ApiClient: one session refresh at a
// time and one forced logout at a time.

#include "core/network/app_network_state.h"

#include <QCoroTask>

#include <functional>

namespace ferrolyn {

using ForceLogoutHandler = std::function<QCoro::Task<void>()>;

// Registers the forced-logout handler; a later registration replaces it.
void configureForceLogoutHandler(ForceLogoutHandler handler);

// Runs the forced logout, or joins the one already running. Without a
// handler it only logs. Never throws.
QCoro::Task<void> triggerForceLogout();

// How a refresh ended: a new token stored, refused by the backend (the
// session is over), or the backend not reached (the session may still hold).
enum class SessionRefreshOutcome { refreshed, refused, unreachable };

// Refreshes the session, or joins the refresh already running. A refresher
// that throws `NetworkException` did not reach the backend. Never throws.
QCoro::Task<SessionRefreshOutcome> refreshSessionOutcome(AppNetworkState& state);
// True when a new access token was stored in `state`.
QCoro::Task<bool> refreshSessionShared(AppNetworkState& state);

// Forgets handlers, seams and the pending refresh and logout (tests).
void resetSessionRecoveryForTesting();

} // namespace ferrolyn
