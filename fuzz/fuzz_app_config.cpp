// The backend's app-config map: any JSON the server sends is read into a
// client and environment, or refused, and compared with the build, without
// a crash or an exception.

#include "core/config/client_config.h"
#include "core/utils/json.h"

#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return -1;
    const auto parsed = tryParseJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!parsed)
        return 0;
    if (const auto full = parseFullEnv(*parsed)) {
        (void)full->first.displayName(full->second);
        (void)full->first.externalApiEnabled();
        (void)full->first.adminSandboxFromEnv();
        (void)full->first.logoAsset();
    }
    (void)appConfigMismatches(*parsed);
    return 0;
}
