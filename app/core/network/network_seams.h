#pragma once

// What the failure mapping needs from other parts of the app, behind small
// interfaces that those parts install at start-up: the hosted backend's
// session refresh, the crash reporter, and the app dialog with the restart.

#include "core/network/models/http_types.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

// Refreshes the backend session; yields the new access token (empty when the
// new session has none). May throw.
using SessionRefresher = std::function<QCoro::Task<QString>()>;
void configureSessionRefresher(SessionRefresher refresher);

// Receives the failures the mapping reports ("has-response", "no-request/response").
class NetworkCrashReporter {
public:
    virtual ~NetworkCrashReporter() = default;
    virtual void report(const HttpFailure& failure, const QString& tag, const Json& customData) = 0;
};
void setNetworkCrashReporter(std::shared_ptr<NetworkCrashReporter> reporter);
std::shared_ptr<NetworkCrashReporter> networkCrashReporter();

enum class HostDialogStatus { Info, Error };

struct HostDialogAction {
    QString label;
    bool value = true;
};

struct AppDialogRequest {
    QString message;
    std::optional<QString> title;
    HostDialogStatus status = HostDialogStatus::Info;
    std::vector<HostDialogAction> actions;
};

// The app dialog and the in-process restart, as the refresh prompt uses them.
class AppDialogHost {
public:
    virtual ~AppDialogHost() = default;
    // True when the app navigator has a current context to show a dialog in.
    virtual bool hasContext() const = 0;
    // Shows a modal dialog that a click beside it does not close; yields the
    // pressed action's value, or nothing when it closed otherwise.
    virtual QCoro::Task<std::optional<bool>> showAppDialog(AppDialogRequest request) = 0;
    virtual void restartApp() = 0;
};
void setAppDialogHost(std::shared_ptr<AppDialogHost> host);
std::shared_ptr<AppDialogHost> appDialogHost();

} // namespace ferrolyn
