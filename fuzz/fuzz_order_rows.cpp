// Order rows of the order-management list, as the buyer and seller order
// replies carry them: any JSON text is read as a row for either side. A
// text member of another kind is refused with PoRowTypeError and nothing
// else; a row that is read reads the same again, its amount text matches
// its amount ("$" and "," grouped, two decimals), its weight text ends in
// " LBS", and a dispute count is never negative.

#include "features/order_management/order_management_list_mapper.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 16384)
        return -1;
    const bool seller = data[0] & 1;
    const bool duvanel = data[0] & 2;
    const Json row = Json::parse(reinterpret_cast<const char*>(data + 1), reinterpret_cast<const char*>(data) + size,
                                 nullptr, /*allow_exceptions=*/false);
    if (row.is_discarded())
        return 0;
    OrderManagementListItem item;
    try {
        item = mapOrderToListItem(row, seller, duvanel);
    } catch (const PoRowTypeError&) {
        return 0;
    }
    if (mapOrderToListItem(row, seller, duvanel) != item)
        std::abort();
    static const QRegularExpression money(QStringLiteral("^\\$-?\\d{1,3}(,\\d{3})*\\.\\d{2}$"));
    if (!money.match(item.amountText).hasMatch() || !item.weightText.endsWith(QLatin1String(" LBS")))
        std::abort();
    if (item.disputeCount && *item.disputeCount < 0)
        std::abort();
    return 0;
}
