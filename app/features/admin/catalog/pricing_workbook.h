#pragma once

// The pricing workbook (.xlsx) read into its upload plan: the two large sheets
// cut into column-oriented chunks of at most 25,000 rows, the two small ones
// as JSON arrays. The whole workbook is checked before anything is sent.

#include "core/utils/json.h"
#include "features/admin/catalog/admin_upload.h"

#include <QByteArray>

#include <QCoroTask>

namespace ferrolyn {

inline constexpr int kPricingChunkRows = 25000;

// Reads the workbook on the calling thread. Throws PricingWorkbookParseException
// for what the admin can mend, another exception for damaged parts.
PricingUploadPlan parsePricingWorkbookSync(const QByteArray& workbook);

// The same in a worker thread; the UI thread stays free while it runs.
QCoro::Task<PricingUploadPlan> parsePricingWorkbook(QByteArray workbook);

// A ZIP code cell as text: whole numbers lose their fraction, up to 5 digits are
// zero-padded on the left ("601" -> "00601"); null stays null.
Json pricingZeroPadZip(const Json& value);
// A breaking-bundle multiplier as a non-negative whole number; empty gives 0.
// Throws PricingWorkbookParseException for anything else (1.5, -2, text).
Json pricingMultiplierCell(const Json& value);

} // namespace ferrolyn
