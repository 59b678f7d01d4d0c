#pragma once

// Seals a JSON map for the backend: the caller sends the result as
// {"enc": <sealed text>}. The sealed text is the prefixed-IV hex of the map's
// compact JSON text (see crypto_routines.h).

#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QString>

namespace ferrolyn {

class CredentialCipher {
public:
    // encryptData of the payload's JSON text.
    static QString seal(const Json& payload, const QString& keyText);

    // A copy of the payload (order kept) with "nonce" (16 random bytes,
    // URL-safe base64 with padding) and "ts" (milliseconds since the epoch)
    // set; keys already present keep their place, new ones come last.
    static QString sealWithNonce(const Json& payload, const QString& keyText, const Clock& clock = Clock::system());

    // The {"enc": sealed} request body.
    static Json envelope(const QString& sealed);
};

} // namespace ferrolyn
