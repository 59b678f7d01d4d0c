#pragma once

// Opening a link text: resolve it to a location, hold it in the pending slot
// until a user is logged in and maintenance is over, then navigate (replacing
// the current location). A link only navigates; what the screen then offers
// needs the user's own click.

#include "core/navigation/app_link_gate.h"
#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ferrolyn {

// The one pending slot: the link text as received, never a location.
class PendingAppLinkNotifier : public Notifier<std::optional<QString>> {
public:
    void set(const QString& link) { setState(link); }
    void clear() { setState(std::nullopt); }
};

extern const Provider<PendingAppLinkNotifier> pendingAppLinkProvider;

// Frames a link waits for the navigator before it is dropped, and one frame.
inline constexpr int kNavigatorWaitFrames = 60;
inline constexpr int kFrameMs = 16;

// Never fails to its caller. With surfaceWindow (the default) the window is
// brought to the front before navigating.
QCoro::Task<void> openAppLink(ProviderContainer& container, QString link);
QCoro::Task<void> openAppLink(ProviderContainer& container, QString link, bool surfaceWindow);

// A location under "/mail/preview-order/" for an order the seller's loaded
// list shows only as ready to claim (none pending) becomes its claim-order location.
QString redirectStalePreviewOrder(const QString& location, const QString& link, const AppLinkGate& gate);

// Replays the held link once a user is logged in, or once maintenance is over
// while logged in. The root app keeps it alive by watching it.
class AppLinkDrain {};
extern const Provider<AppLinkDrain> appLinkDrainProvider;

} // namespace ferrolyn
