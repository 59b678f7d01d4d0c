#pragma once

// The version label of the running app: "<version> (<build>)" and, with an
// installed code-push patch, " | <patch>". Pending (none) until it is known.

#include "core/providers/provider.h"

#include <QString>

#include <optional>

namespace ferrolyn {

QString composeAppVersionLabel(const QString& version, const QString& build, std::optional<int> patch);

// Holds the label once the app lifecycle has computed it.
class AppVersionLabelNotifier : public Notifier<std::optional<QString>> {
public:
    void setLabel(const QString& label) { setState(label); }
};

inline const Provider<AppVersionLabelNotifier> appVersionLabelProvider{
    "appVersionLabelProvider", [](Ref&) { return std::make_shared<AppVersionLabelNotifier>(); }};

} // namespace ferrolyn
