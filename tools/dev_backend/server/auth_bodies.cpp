#include "server/auth_bodies.h"

namespace ferrolyn::devbackend {

Json openBody(const Request& request, const TenantKeys& keys, bool sealedOnly)
{
    const Json body = parseJsonObject(request);
    if (!body.contains("enc")) {
        if (sealedOnly)
            throw HttpError(400, QStringLiteral("sealed_body_required"), QStringLiteral("This call takes a sealed body."));
        return body;
    }
    try {
        return openSealed(body, keys);
    } catch (const SealError&) {
        throw HttpError(400, QStringLiteral("invalid_envelope"), QStringLiteral("The sealed body does not open."));
    }
}

} // namespace ferrolyn::devbackend
