#pragma once

// The lines of one listed draft, fetched with the lines source of its list entry.

#include "core/providers/provider.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_enums.h"

#include <QCoroTask>

#include <vector>

namespace ferrolyn {

// A local id gives no lines and no request. Otherwise the source comes from the
// list's entry of that id and mode (read once), quote when there is none.
QCoro::Task<std::vector<PoDraftLineModel>> fetchPoDraftLines(ProviderContainer& container, QString id, PoMode mode);

} // namespace ferrolyn
