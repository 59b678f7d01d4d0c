#pragma once

// What the installed package says about itself, and the code-push patch in use.

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

struct PackageInfo {
    QString version;
    QString buildNumber;
    bool operator==(const PackageInfo&) const = default;
};

// The installed app's version and build number (from the build settings);
// none when the build carries no version.
std::optional<PackageInfo> installedPackageInfo();

// Asks the code-push updater for the patch number in use (none: no patch).
using PatchNumberQuery = std::function<QCoro::Task<std::optional<int>>()>;

// The updater registers its query at start; until then the answer is none.
void setCodePushPatchQuery(PatchNumberQuery query);
PatchNumberQuery codePushPatchQuery();
// Asks whatever query is registered at the time of the call.
QCoro::Task<std::optional<int>> askCodePushPatch();

} // namespace ferrolyn
