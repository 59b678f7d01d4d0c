#pragma once

#include "server/http_core.h"

#include "seed/server_crypto.h"

namespace ferrolyn::devbackend {

// The request's JSON object, opened first when it is a sealed {"enc"} envelope;
// a 400 when it is not JSON, the envelope does not open, or `sealedOnly` and
// the body is plain.
Json openBody(const Request& request, const TenantKeys& keys, bool sealedOnly = false);

} // namespace ferrolyn::devbackend
