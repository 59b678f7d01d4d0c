/*
 * Reads single members of a reply row, treating missing and null alike; the text readers throw on
 * a wrong kind, the flag reader answers false.
 */
#include "features/admin/payments/admin_reply_fields.h"

#include <stdexcept>

namespace ferrolyn {

std::optional<QString> adminOptionalText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(std::string("not a text: ") + key);
    return fromStd(it->get<std::string>());
}

QString adminStrictText(const Json& row, const char* key)
{
    return adminOptionalText(row, key).value_or(QString());
}

bool adminFlag(const Json& row, const char* key)
{
    // JSON true and the number 1 do not compare equal, so both are tested; 1.0 passes, the text
    // "1" does not.
    const auto it = row.find(key);
    return it != row.end() && (*it == Json(true) || (it->is_number() && it->get<double>() == 1));
}

} // namespace ferrolyn
