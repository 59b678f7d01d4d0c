/*
 * Sorts an auth change by origin first, then by user: with someone logged in here, a relayed
 * sign-out or a change without a session gives `leave`.
 */
#include "core/services/tab_auth_verdict.h"

namespace ferrolyn {

TabAuthVerdict classifyAuthEventForTab(const AuthState& state, const QString& currentAuthUserId)
{
    if (!state.fromOtherTab)
        return TabAuthVerdict::own;
    if (currentAuthUserId.isEmpty())
        return TabAuthVerdict::notLoggedIn;
    if (state.event != AuthChangeEvent::signedOut && state.session && state.session->userId == currentAuthUserId)
        return TabAuthVerdict::sameUser;
    return TabAuthVerdict::leave;
}

} // namespace ferrolyn
