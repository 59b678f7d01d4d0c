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

Json openSealedPayload(const Request& request, const TenantKeys& keys, std::initializer_list<const char*> required)
{
    const Json payload = openBody(request, keys, true);
    requireKeys(payload, required);
    requireKeys(payload, {"nonce", "ts"});
    if (!payload["nonce"].is_string() || !payload["ts"].is_number_integer())
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("\"nonce\" is a text and \"ts\" a number of milliseconds."));
    return payload;
}

} // namespace ferrolyn::devbackend
