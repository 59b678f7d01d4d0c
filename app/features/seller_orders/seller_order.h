#pragma once

// An order the marketplace offers to the sellers of a tenant, read from the
// available-orders reply and the claim topic's events, with the values every
// seller screen derives from it, the list sorts and the small text formats.
// Pure values: no state, no I/O.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

// A member of the wrong kind in an order or line object.
class SellerOrderFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SellerOrderLine {
    QString id;
    int poLine = 0;
    QString description;
    bool domesticMaterialOnly = false;
    double qty = 0;
    QString qtyUnit;
    QString priceUnit;
    double sellerPricePerUnit = 0;
    double sellerLineTotal = 0;
    double sellerSalesTax = 0;
    double totalWeight = 0;
    std::optional<QString> shape;
    std::optional<qint64> productId;
    std::optional<QString> productTag;
    QString buyerPoNumber;
    std::optional<QDateTime> createdDate;

    static SellerOrderLine fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const SellerOrderLine&) const = default;
};

inline const QString kSellerPending = QStringLiteral("PENDING");
inline const QString kSellerReadyToClaim = QStringLiteral("READY_TO_CLAIM");
inline const QString kWillCall = QStringLiteral("Will Call");

struct SellerOrder {
    QString id;
    QString buyerPoNumber;
    QString claimedBy;
    bool isOrderHidden = false;
    bool isOrderView = false;
    QString paymentMethod;
    double sellerPoPrice = 0;
    double sellerSalesTax = 0;
    int stateId = 0;
    double totalWeight = 0;
    QString zip;
    QString city;
    std::optional<QString> line1;
    std::optional<QString> line2;
    QDateTime createdDate;
    std::optional<QDateTime> achPoApprovedDate;
    QDateTime deliveryDate;
    QString freightTerm;
    std::optional<QString> buyerInternalPo;
    std::optional<QString> buyerCompanyName;
    std::vector<SellerOrderLine> items;

    // Raises SellerOrderFormatError for a member of the wrong kind.
    static SellerOrder fromJson(const Json& map);
    // The same keys back; `fromJson(toJson())` gives an equal order.
    Json toJson() const;

    bool isPending() const { return claimedBy == kSellerPending; }
    bool isReadyToClaim() const { return claimedBy == kSellerReadyToClaim; }
    QDateTime availabilityBasisDate() const;
    double totalOrderValue() const { return sellerPoPrice + sellerSalesTax; }
    bool operator==(const SellerOrder&) const = default;
};

enum class SellerOrderMode { preview, claim, delete_ };

enum class SellerOrderSort { newestFirst, oldestFirst, aToZ, zToA, highestFirst, lowestFirst };

const std::vector<SellerOrderSort>& allSellerOrderSorts();
QString sellerOrderSortLabel(SellerOrderSort sort);

// A backend time: with a zone as given, without one as UTC; none when unreadable,
// and none when its UTC form falls outside the years 1 to 9999, which the
// order's JSON could not carry back.
std::optional<QDateTime> sellerOrderTimeFrom(const QString& text);

QDateTime sellerOrderAvailableAt(const SellerOrder& order, int minutes);
QString sellerOrderShapeSummary(const SellerOrder& order);

template <typename T>
struct SellerSortReaders {
    std::function<QDateTime(const T&)> date;
    std::function<QString(const T&)> title;
    std::function<double(const T&)> value;
    // Breaks ties last, so equal keys keep one order from one build to the next.
    std::function<QString(const T&)> id;
};

namespace seller_order_detail {
// The one key a sort compares: a date (epoch milliseconds), a lower-cased title or a value.
enum class SellerSortBasis { date, title, value };
SellerSortBasis sellerSortBasis(SellerOrderSort sort);
struct SellerSortKey {
    qint64 date = 0;
    QString title;
    double value = 0;
};
int compareSellerKeys(const SellerSortKey& a, const SellerSortKey& b, SellerOrderSort sort);
} // namespace seller_order_detail

// Reads only the key the sort compares, once per item, and moves the items into their places.
template <typename T>
std::vector<T> sortSellerOrderItems(std::vector<T> items, SellerOrderSort sort, const SellerSortReaders<T>& read)
{
    struct Keyed {
        seller_order_detail::SellerSortKey key;
        QString id;
        std::size_t index;
    };
    const seller_order_detail::SellerSortBasis basis = seller_order_detail::sellerSortBasis(sort);
    std::vector<Keyed> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        Keyed k{{}, read.id(items[i]), i};
        switch (basis) {
        case seller_order_detail::SellerSortBasis::date:
            k.key.date = read.date(items[i]).toMSecsSinceEpoch();
            break;
        case seller_order_detail::SellerSortBasis::title:
            k.key.title = read.title(items[i]).toLower();
            break;
        case seller_order_detail::SellerSortBasis::value:
            k.key.value = read.value(items[i]);
            break;
        }
        keys.push_back(std::move(k));
    }
    std::stable_sort(keys.begin(), keys.end(), [sort](const Keyed& a, const Keyed& b) {
        const int c = seller_order_detail::compareSellerKeys(a.key, b.key, sort);
        if (c != 0)
            return c < 0;
        return a.id < b.id;
    });
    std::vector<T> out;
    out.reserve(items.size());
    for (const Keyed& k : keys)
        out.push_back(std::move(items[k.index]));
    return out;
}

std::vector<SellerOrder> sortSellerOrders(std::vector<SellerOrder> orders, SellerOrderSort sort);

QString formatPreviewDeliveryDate(const QDateTime& date, bool pickup);
QString formatPreviewActiveIn(std::chrono::milliseconds remaining);
QDateTime sellerPreviewLeaveAt(const QDateTime& time);
QString formatSellerClaimTime(const QDateTime& time);
QString formatSummaryDestination(const QString& city, const QString& stateCode, const QString& zip,
                                 const std::optional<QString>& line1, const std::optional<QString>& line2);

// "$1,234.50", "-$0.05" (row value).
QString formatPreviewMoney(double value);
// "12,346 LBS".
QString formatPreviewWeight(double weight);
// "$ 1,234.50" (details panel and summary).
QString formatOrderDetailsMoney(double value);
QString formatOrderDetailsSalesTax(std::optional<double> tax, bool pending);
// "Mar 05, 2025" in Central time.
QString formatSummaryDate(const QDateTime& date);

} // namespace ferrolyn
