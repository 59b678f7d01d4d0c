#pragma once

#include "server/http_core.h"

#include "seed/server_crypto.h"

namespace ferrolyn::devbackend {

// The request's JSON object, opened first when it is a sealed {"enc"} envelope;
// a 400 when it is not JSON, the envelope does not open, or `sealedOnly` and
// the body is plain.
Json openBody(const Request& request, const TenantKeys& keys, bool sealedOnly = false);

// A sealed body's payload with its "nonce" (text) and "ts" (milliseconds) and
// each of `keys`; a 400 naming the first one it lacks.
Json openSealedPayload(const Request& request, const TenantKeys& keys, std::initializer_list<const char*> required);

// The opened payload of the envelope `envelope` (a member of a plain body),
// with its "nonce", "ts" and each of `keys`; a 400 as openSealedPayload's.
Json openSealedMember(const Json& envelope, const TenantKeys& keys, std::initializer_list<const char*> required);

} // namespace ferrolyn::devbackend
