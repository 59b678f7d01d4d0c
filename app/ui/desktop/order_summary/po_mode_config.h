#pragma once

// The per-mode constants shared by the draft list and the order summary.

#include "features/purchase_order/models/po_enums.h"

#include <QColor>
#include <QString>

namespace ferrolyn {

struct PoModeConfig {
    PoMode mode = PoMode::Purchase;
    QString title;
    QColor accentColor;
    QString primaryActionLabel;
    QString totalLabel;
    bool showsPaymentMethod = false;
    bool placesOrders = false;
};

// Purchase: "PURCHASING", #FFE352, "PLACE ORDER"; quote: "QUOTING", #32CCFF, "CONVERT TO PO".
const PoModeConfig& poModeConfigFor(PoMode mode);

} // namespace ferrolyn
