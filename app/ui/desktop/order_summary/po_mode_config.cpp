/*
 * Holds one constant configuration per mode, built on the first call and returned by reference for
 * the rest of the program; callers that need changes copy it.
 */
#include "ui/desktop/order_summary/po_mode_config.h"

namespace ferrolyn {

const PoModeConfig& poModeConfigFor(PoMode mode)
{
    // The initialisers are positional and must follow the field order of PoModeConfig; the last
    // two are showsPaymentMethod and placesOrders.
    static const PoModeConfig purchase{PoMode::Purchase,
                                       QStringLiteral("PURCHASING"),
                                       QColor(0xFF, 0xE3, 0x52),
                                       QStringLiteral("PLACE ORDER"),
                                       QStringLiteral("Total Purchase"),
                                       true,
                                       true};
    static const PoModeConfig quote{PoMode::Quote,
                                    QStringLiteral("QUOTING"),
                                    QColor(0x32, 0xCC, 0xFF),
                                    QStringLiteral("CONVERT TO PO"),
                                    QStringLiteral("Total Purchase"),
                                    false,
                                    false};
    // Any mode other than Purchase gets the quote set.
    return mode == PoMode::Purchase ? purchase : quote;
}

} // namespace ferrolyn
