// Orders offered to sellers, as the available-orders reply and the claim
// topic's events carry them: any JSON text is read as an order. A member of
// the wrong kind is refused with SellerOrderFormatError and nothing else;
// an order that is read gives the same order back from its own JSON, and
// its line count is the reply's item count (no line dropped).

#include "features/seller_orders/seller_order.h"

#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return -1;
    const Json reply = Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                   nullptr, /*allow_exceptions=*/false);
    if (reply.is_discarded())
        return 0;
    SellerOrder order;
    try {
        order = SellerOrder::fromJson(reply);
    } catch (const SellerOrderFormatError&) {
        return 0;
    }
    const auto items = reply.find("items");
    const std::size_t expected = items == reply.end() || items->is_null() ? 0 : items->size();
    if (order.items.size() != expected)
        std::abort();
    if (SellerOrder::fromJson(order.toJson()) != order)
        std::abort();
    (void)sellerOrderShapeSummary(order);
    (void)order.availabilityBasisDate();
    return 0;
}
