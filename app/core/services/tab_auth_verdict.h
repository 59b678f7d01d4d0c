#pragma once

// The verdict on an authentication state change: whether this window copies
// its token.

#include "core/supabase/supabase_auth_client.h"

#include <QString>

namespace ferrolyn {

enum class TabAuthVerdict { own, sameUser, notLoggedIn, leave };

// Whether an auth state change concerns this window's user. On the desktop no
// change is relayed from another tab, so the verdict is always `own`.
TabAuthVerdict classifyAuthEventForTab(const AuthState& state, const QString& currentAuthUserId);

} // namespace ferrolyn
