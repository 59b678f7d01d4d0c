/*
 * Converts the key bundle to and from JSON through one table that pairs each key with a pointer to
 * its member. Both directions loop over that table, so they use the same keys.
 */
#include "features/app_bootup/decryption_entity.h"

#include "features/app_bootup/key_bundle_errors.h"

#include <array>
#include <utility>

namespace ferrolyn {

namespace {

using Field = QString DecryptionEntity::*;

// The order decides which key fromJson names when several are bad. A field without an entry here
// would be neither read nor written.
constexpr std::array<std::pair<const char*, Field>, 7> kFields{{
    {"decryption_algo", &DecryptionEntity::decryption_algo},
    {"decryption_key", &DecryptionEntity::decryption_key},
    {"excel_decryption_key", &DecryptionEntity::excel_decryption_key},
    {"search_decryption_algo", &DecryptionEntity::search_decryption_algo},
    {"search_token_key", &DecryptionEntity::search_token_key},
    {"search_res_key", &DecryptionEntity::search_res_key},
    {"security_token", &DecryptionEntity::security_token},
}};

} // namespace

DecryptionEntity DecryptionEntity::fromJson(const Json& map)
{
    DecryptionEntity entity;
    for (const auto& [key, field] : kFields) {
        // Input that is not an object yields the end iterator, so it fails at the first key,
        // "decryption_algo".
        const auto it = map.is_object() ? map.find(key) : map.end();
        if (it == map.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
            throw KeyBundleFormatError(QStringLiteral("decryptionEntity missing/empty \"%1\"").arg(QLatin1String(key)));
        }
        entity.*field = fromStd(it->get_ref<const std::string&>());
    }
    return entity;
}

Json DecryptionEntity::toJson() const
{
    Json out = Json::object();
    // Nothing is checked here: a default-constructed entity is written with empty texts, which
    // fromJson would refuse.
    for (const auto& [key, field] : kFields)
        out[key] = this->*field;
    return out;
}

} // namespace ferrolyn
