#pragma once

// The tenant key bundle: seven non-empty texts named after their JSON keys.

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace ferrolyn {

struct DecryptionEntity {
    QString decryption_algo;
    QString decryption_key;
    QString excel_decryption_key;
    QString search_decryption_algo;
    QString search_token_key;
    QString search_res_key;
    QString security_token;

    // Fails with KeyBundleFormatError "decryptionEntity missing/empty \"<key>\"" at the
    // first key (in declaration order) that is missing, not a text or empty.
    static DecryptionEntity fromJson(const Json& map);
    Json toJson() const;

    bool operator==(const DecryptionEntity&) const = default;
};

enum class DecryptionEntityLoadStatus { idle, loading, ready, unavailable };

struct DecryptionEntityState {
    DecryptionEntityLoadStatus status = DecryptionEntityLoadStatus::idle;
    std::optional<DecryptionEntity> entity;

    bool operator==(const DecryptionEntityState&) const = default;
};

} // namespace ferrolyn
