/*
 * Turns volume brackets into multiplier rows, checks rows before they are saved, and puts saved
 * rows back into the brackets. The two shapes name the same weights differently: low_value_lbs and
 * high_value_lbs in the reference data, min_weight and max_weight in the matrix.
 * checkMultiplierMatrix stops at the first bad row by throwing. referenceDataWithMatrix does not
 * check again, so it expects saved rows that have passed that check.
 */
#include "server/admin_multiplier_matrix.h"

#include "seed/seed_data.h"
#include "server/admin_catalog_store.h"
#include "server/http_core.h"

#include <cmath>
#include <set>

namespace ferrolyn::devbackend {

namespace admin_multiplier_matrix_detail {

HttpError matrixInvalid(const QString& message)
{
    return HttpError(422, QStringLiteral("validation_failed"), message);
}

// A float without a fraction counts as whole, so 500.0 passes and 500.5 does not. isfinite is
// asked first because infinity equals its own floor.
bool isWhole(const Json& value)
{
    return value.is_number_integer() || value.is_number_unsigned() ||
           (value.is_number_float() && std::isfinite(value.get<double>()) && value.get<double>() == std::floor(value.get<double>()));
}

} // namespace admin_multiplier_matrix_detail

using namespace admin_multiplier_matrix_detail;

Json referenceMultiplierMatrix()
{
    Json matrix = Json::array();
    const Json data = referenceData();
    for (const Json& row : data.value("volume_pricing_brackets", Json::array())) {
        // Brackets without a multiplier are left out, not given a default. A bracket without
        // high_value_lbs gets a null max_weight, the sign of an open end.
        if (!row.is_object() || !row.contains("breaking_bundle_multiplier") || row["breaking_bundle_multiplier"].is_null())
            continue;
        matrix.push_back(Json{{"bracket", row.value("bracket", 0)},
                              {"min_weight", row.value("low_value_lbs", Json(0))},
                              {"max_weight", row.value("high_value_lbs", Json())},
                              {"breaking_bundle_multiplier", row["breaking_bundle_multiplier"]}});
    }
    return matrix;
}

void checkMultiplierMatrix(const Json& rows)
{
    if (!rows.is_array() || rows.empty())
        throw matrixInvalid(QStringLiteral("breaking_bundle_multiplier_matrix must be a list of at least one bracket."));
    std::set<qint64> brackets;
    std::optional<qint64> previousMax;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Json& row = rows[i];
        const QString where = QStringLiteral("Bracket row %1").arg(i + 1);
        if (!row.is_object())
            throw matrixInvalid(where + QStringLiteral(" is not an object."));
        const Json bracket = row.value("bracket", Json());
        // A bracket number of 1.0 is refused, where a weight of 1.0 would pass. insert() reports
        // false for a number an earlier row has used, so it is the duplicate check too.
        if (!bracket.is_number_integer() || bracket.get<qint64>() < 1 || !brackets.insert(bracket.get<qint64>()).second)
            throw matrixInvalid(where + QStringLiteral(": the bracket number must be a whole number of 1 or more, used once."));
        const Json min = row.value("min_weight", Json());
        const Json max = row.value("max_weight", Json());
        const Json multiplier = row.value("breaking_bundle_multiplier", Json());
        if (!isWhole(min) || min.get<double>() < 0)
            throw matrixInvalid(where + QStringLiteral(": min_weight must be a whole number of 0 or more."));
        const bool last = i + 1 == rows.size();
        if (max.is_null() && !last)
            throw matrixInvalid(where + QStringLiteral(": only the last bracket may leave max_weight open."));
        if (!max.is_null() && (!isWhole(max) || max.get<double>() <= min.get<double>()))
            throw matrixInvalid(where + QStringLiteral(": max_weight must be a whole number above min_weight."));
        if (!multiplier.is_number() || !std::isfinite(multiplier.get<double>()) || multiplier.get<double>() < 0)
            throw matrixInvalid(where + QStringLiteral(": breaking_bundle_multiplier must be a number of 0 or more."));
        const qint64 low = qint64(min.get<double>());
        // A maximum of 500 asks for 501 here, which leaves no gap and no overlap. The first row
        // has no previousMax and may start at any whole minimum from 0.
        if (previousMax && low != *previousMax + 1)
            throw matrixInvalid(where + QStringLiteral(": min_weight must be %1.").arg(*previousMax + 1));
        previousMax = max.is_null() ? std::optional<qint64>() : std::optional<qint64>(qint64(max.get<double>()));
    }
}

Json referenceDataWithMatrix(Backend& backend, const QString& tenant)
{
    Json data = referenceData();
    const std::optional<Json> saved = savedCheckoutConfig(backend, tenant);
    if (!saved || !saved->contains("breaking_bundle_multiplier_matrix"))
        return data;
    const Json seeded = data.value("volume_pricing_brackets", Json::array());
    Json brackets = Json::array();
    for (const Json& row : (*saved)["breaking_bundle_multiplier_matrix"]) {
        if (!row.is_object())
            continue;
        // Starts empty and takes over the seeded bracket of the same number, if there is one, to
        // keep its other columns.
        Json bracket = Json::object();
        for (const Json& old : seeded) {
            if (old.is_object() && old.value("bracket", Json()) == row.value("bracket", Json()))
                bracket = old;
        }
        bracket["bracket"] = row.value("bracket", Json());
        bracket["low_value_lbs"] = row.value("min_weight", Json());
        // The copied bracket may still hold a seeded maximum, so an open end has to remove the
        // key.
        if (row.value("max_weight", Json()).is_null())
            bracket.erase("high_value_lbs");
        else
            bracket["high_value_lbs"] = row["max_weight"];
        bracket["breaking_bundle_multiplier"] = row.value("breaking_bundle_multiplier", Json());
        brackets.push_back(std::move(bracket));
    }
    // Replaces the list whole, so a seeded bracket the matrix does not name is gone from the
    // result.
    data["volume_pricing_brackets"] = std::move(brackets);
    return data;
}

} // namespace ferrolyn::devbackend
