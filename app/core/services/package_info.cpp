/*
 * Reads the version and build number from the build settings and holds one process-wide query for
 * the code-push patch.
 */
#include "core/services/package_info.h"

#include "core/config/build_settings.h"

namespace ferrolyn {

namespace {

PatchNumberQuery& patchQuery()
{
    // Created on first use, so a query can be registered even during static initialisation.
    static PatchNumberQuery query;
    return query;
}

QCoro::Task<std::optional<int>> noPatch()
{
    co_return std::nullopt;
}

} // namespace

std::optional<PackageInfo> installedPackageInfo()
{
    const BuildSettings& s = BuildSettings::current();
    if (s.version.isEmpty())
        return std::nullopt;
    return PackageInfo{s.version, s.buildNumber};
}

void setCodePushPatchQuery(PatchNumberQuery query)
{
    patchQuery() = std::move(query);
}

PatchNumberQuery codePushPatchQuery()
{
    if (patchQuery())
        return patchQuery();
    // Gives callers something they can call and await when nothing is registered.
    return [] { return noPatch(); };
}

QCoro::Task<std::optional<int>> askCodePushPatch()
{
    const PatchNumberQuery query = codePushPatchQuery(); // kept in this frame while it runs
    co_return co_await query();
}

} // namespace ferrolyn
