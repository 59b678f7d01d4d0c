/*
 * Reads JSON request bodies, opening sealed ones with the tenant's keys and answering 400 when
 * that fails. The two functions for sealed input also require the caller's named members, a
 * "nonce" and a "ts" before they return the payload.
 */
#include "server/auth_bodies.h"

namespace ferrolyn::devbackend {

Json openBody(const Request& request, const TenantKeys& keys, bool sealedOnly)
{
    const Json body = parseJsonObject(request);
    // The "enc" member alone marks a body as sealed; without it the body is returned as sent,
    // unless the caller insists on a seal.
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

namespace auth_bodies_detail {

// `payload` once it carries each of `required` and its "nonce" and "ts".
Json stamped(const Json& payload, std::initializer_list<const char*> required)
{
    requireKeys(payload, required);
    requireKeys(payload, {"nonce", "ts"});
    if (!payload["nonce"].is_string() || !payload["ts"].is_number_integer())
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("\"nonce\" is a text and \"ts\" a number of milliseconds."));
    return payload;
}

} // namespace auth_bodies_detail

Json openSealedPayload(const Request& request, const TenantKeys& keys, std::initializer_list<const char*> required)
{
    // Passing true means a plain body is refused before its members are looked at.
    return auth_bodies_detail::stamped(openBody(request, keys, true), required);
}

Json openSealedMember(const Json& envelope, const TenantKeys& keys, std::initializer_list<const char*> required)
{
    try {
        // Only SealError is translated below; an HttpError from the member checks keeps its own
        // message.
        return auth_bodies_detail::stamped(openSealed(envelope, keys), required);
    } catch (const SealError&) {
        throw HttpError(400, QStringLiteral("invalid_envelope"), QStringLiteral("The sealed secrets do not open."));
    }
}

} // namespace ferrolyn::devbackend
