#pragma once

// The breaking-bundle multiplier matrix of a tenant: what the console reads
// (the saved matrix, else the one the reference data's volume brackets
// carry), the checks a save must pass, and the reference data the buyers
// read, whose volume brackets follow a saved matrix.

#include "core/utils/json.h"

#include <QString>

namespace ferrolyn::devbackend {

class Backend;

// The matrix of the seeded reference data's volume brackets.
Json referenceMultiplierMatrix();
// Throws a 422 HttpError naming the first bracket that breaks the rules:
// whole weights of 0 or more, contiguous (each minimum one above the previous
// maximum), minimum below maximum, a multiplier of 0 or more, unique bracket
// numbers, and only the last bracket without a maximum.
void checkMultiplierMatrix(const Json& rows);
// The seeded reference data with "volume_pricing_brackets" rebuilt from the
// tenant's saved matrix (other columns of a bracket kept by bracket number).
Json referenceDataWithMatrix(Backend& backend, const QString& tenant);

} // namespace ferrolyn::devbackend
