#pragma once

// The version label of the running app (text from `appVersionLabel` of
// core/config). Pending (none) until the app lifecycle has computed it.

#include "core/providers/provider.h"

#include <QString>

#include <optional>

namespace ferrolyn {

// Holds the label once the app lifecycle has computed it.
class AppVersionLabelNotifier : public Notifier<std::optional<QString>> {
public:
    void setLabel(const QString& label) { setState(label); }
};

inline const Provider<AppVersionLabelNotifier> appVersionLabelProvider{
    "appVersionLabelProvider", [](Ref&) { return std::make_shared<AppVersionLabelNotifier>(); }};

} // namespace ferrolyn
