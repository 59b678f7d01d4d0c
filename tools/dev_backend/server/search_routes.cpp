// The header search: the caller's drafts, saved searches and placed orders
// whose texts hold the term (case ignored), answered sealed: the hex of the
// zero-IV encryption of {"results": {bucket: rows}} under the tenant's search
// reply key.

#include "server/backend.h"
#include "server/deleted_items_store.h"
#include "server/order_rows.h"

#include "core/encryption/crypto_routines.h"

#include <QDateTime>
#include <QTimeZone>

namespace ferrolyn::devbackend {

namespace search_routes_detail {

// Compared with QString::size() after trimming, so it counts UTF-16 units: a character outside the
// basic plane, such as an emoji, uses two of the 100.
constexpr int kMaxTermLength = 100;
// Applies to each bucket by itself, so an "all" search by a buyer can return up to 200 rows in
// each of its four buckets.
constexpr std::size_t kMaxRowsPerBucket = 200;

// Callers read fields with a null default, so an absent field arrives here as null and never
// matches. An empty term would match every other value, which is why the route rejects one before
// searching.
bool holds(const Json& value, const QString& term)
{
    return !value.is_null() && jsonToText(value).contains(term, Qt::CaseInsensitive);
}

// The first of the texts that holds the term.
std::optional<QString> firstHolding(const std::vector<Json>& values, const QString& term)
{
    // The order of the values decides what the caller sees as found_text, so each hit builder
    // lists its most telling fields first.
    for (const Json& value : values) {
        if (holds(value, term))
            return jsonToText(value);
    }
    return std::nullopt;
}

// Items that are not objects and empty texts are left out, so no separator stands beside a gap:
// descriptions "Plate", "" and "Bar" with label "Item" and separator " || " give "Item: Plate ||
// Item: Bar". A null label joins the bare texts.
QString joined(const Json& items, const char* key, const char* separator, const char* label)
{
    QStringList parts;
    for (const Json& item : items) {
        if (!item.is_object())
            continue;
        const QString text = jsonToText(item.value(key, Json()));
        if (!text.isEmpty())
            parts << (label ? QLatin1String(label) + QStringLiteral(": ") + text : text);
    }
    return parts.join(QLatin1String(separator));
}

// Puts each line's description before its shape, line by line. A missing one goes in as null,
// which holds() passes over.
std::vector<Json> lineTexts(const Json& items)
{
    std::vector<Json> out;
    for (const Json& item : items) {
        if (!item.is_object())
            continue;
        out.push_back(item.value("description", Json()));
        out.push_back(item.value("shape", Json()));
    }
    return out;
}

// Returns null when nothing matches, and pushHit() drops it, so callers need no check of their
// own.
Json draftHit(const Json& row, const QString& term)
{
    const Json ship = row.value("shipping_details", Json::object());
    const Json items = row.value("cart_items", Json::array());
    // The buyer's own PO number and the address come before the line texts: for the term "tx", a
    // draft with state code "TX" and a line "TX plate" answers found_text "TX".
    std::vector<Json> texts{row.value("buyer_internal_po", Json()), ship.value("line1", Json()), ship.value("city", Json()),
                            ship.value("state_code", Json()), ship.value("zip", Json())};
    const std::vector<Json> lines = lineTexts(items);
    texts.insert(texts.end(), lines.begin(), lines.end());
    const std::optional<QString> found = firstHolding(texts, term);
    if (!found)
        return nullptr;
    // The stored key buyer_internal_po goes out as buyer_internal_PO. The street line and the
    // shapes are searched but have no field here, so they show only when they are the found_text.
    return Json{{"id", row.value("id", Json())},
                {"found_text", toStd(*found)},
                {"buyer_internal_PO", row.value("buyer_internal_po", Json())},
                {"city", ship.value("city", Json())},
                {"state_code", ship.value("state_code", Json())},
                {"zip", ship.value("zip", Json())},
                {"delivery_date", row.value("delivery_date", Json())},
                {"created_date", row.value("created_date", Json())},
                {"lines_text", toStd(joined(items, "description", " || ", "Item"))}};
}

Json searchHit(const Json& row, const QString& term)
{
    const Json products = row.value("products", Json::array());
    std::vector<Json> texts{row.value("title", Json()), row.value("zipcode", Json())};
    for (const Json& p : products) {
        if (p.is_object())
            texts.push_back(p.value("product_description", Json()));
    }
    const std::optional<QString> found = firstHolding(texts, term);
    if (!found)
        return nullptr;
    // The creation time is stored as created_at in a saved search but leaves as created_date, the
    // name the other buckets use.
    return Json{{"id", row.value("id", Json())},
                {"found_text", toStd(*found)},
                {"title", row.value("title", Json())},
                {"zipcode", row.value("zipcode", Json())},
                {"product_text", toStd(joined(products, "product_description", " | ", nullptr))},
                {"created_date", row.value("created_at", Json())}};
}

Json orderHit(const OrderRow& order, const QString& term, bool seller)
{
    const Json& h = order.header;
    const Json ship = h.value("shipping_details", Json::object());
    // A seller searches by their own PO number once the order has one, and the buyer's number is
    // then not among the texts: with "SO-17" and "PO-17", a seller's "po-17" does not match on the
    // number, while a buyer's does.
    std::vector<Json> texts{Json(toStd(seller && !order.sellerPoNumber.isEmpty() ? order.sellerPoNumber : order.buyerPoNumber)),
                            h.value("buyer_internal_po", Json()), ship.value("city", Json()), ship.value("zip", Json())};
    const std::vector<Json> lines = lineTexts(order.lines);
    texts.insert(texts.end(), lines.begin(), lines.end());
    const std::optional<QString> found = firstHolding(texts, term);
    if (!found)
        return nullptr;
    // The numeric id is sent as text, and the creation time is formatted in UTC, so the server's
    // time zone does not change it: 0 seconds gives "1970-01-01 00:00:00".
    return Json{{"id", toStd(QString::number(order.id))},
                {"found_text", toStd(*found)},
                {"buyer_internal_PO", h.value("buyer_internal_po", Json())},
                {"city", ship.value("city", Json())},
                {"zip", ship.value("zip", Json())},
                {"delivery_date", h.value("delivery_date", Json())},
                {"created_date", toStd(QDateTime::fromSecsSinceEpoch(order.createdAt, QTimeZone::utc())
                                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))},
                {"lines_text", toStd(joined(order.lines, "description", " || ", "Item"))}};
}

// Takes the builders' null results as they come. Once the bucket is full, later hits are dropped
// silently, so the order in which the store lists rows decides which ones stay.
void pushHit(Json& bucket, Json hit)
{
    if (!hit.is_null() && bucket.size() < kMaxRowsPerBucket)
        bucket.push_back(std::move(hit));
}

bool wants(const QString& criterion, const char* bucket)
{
    return criterion == QLatin1String("all") || criterion == QLatin1String(bucket);
}

} // namespace search_routes_detail

void addSearchRoutes(Router& router, Backend& backend)
{
    namespace d = search_routes_detail;
    // The handler keeps this pointer after the function returns, so the backend must outlive the
    // router's use of it.
    Backend* b = &backend;
    router.add("POST", kFunctionsPath + QStringLiteral("user/search"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        requireKeys(body, {"search_term", "search_criteria"});
        const Json termValue = body.value("search_term", Json());
        // A term that is not a string becomes empty and gets the same 422 as a blank one. Trimming
        // comes before the length check, so surrounding spaces do not count.
        const QString term = termValue.is_string() ? jsonToText(termValue).trimmed() : QString();
        if (term.isEmpty() || term.size() > d::kMaxTermLength)
            return Reply::json(Json{{"error_message", "search_term must be 1 to 100 characters."}}, 422);
        const QString criterion = jsonToText(body["search_criteria"]);
        // preview_orders and claim_orders are accepted, but no bucket below answers to them, so
        // they give an empty results object instead of a 422.
        static const QStringList kCriteria{"all", "instant_pricing", "quote", "purchasing", "order_management",
                                           "preview_orders", "claim_orders"};
        if (!kCriteria.contains(criterion))
            return Reply::json(Json{{"error_message", "Unknown search_criteria."}}, 422);

        const bool seller = caller.kind == QLatin1String("seller");
        Json results = Json::object();
        // Saved searches and drafts are read for callers other than sellers. A seller asking for
        // "quote" gets empty results, not an error.
        if (!seller) {
            Json pricing = Json::array();
            Json quotes = Json::array();
            Json pos = Json::array();
            if (d::wants(criterion, "instant_pricing")) {
                for (const Json& row : b->store().rows(kSavedSearchesTable, caller.userId)) {
                    if (!isSoftDeleted(row))
                        d::pushHit(pricing, d::searchHit(row, term));
                }
                // A bucket that was asked for is present even without hits, as an empty array; one
                // that was not asked for is absent.
                results["instant_pricing"] = pricing;
            }
            // Quotes and purchase orders share the drafts table, so one pass fills both buckets.
            if (d::wants(criterion, "quote") || d::wants(criterion, "purchasing")) {
                for (const Json& row : b->store().rows(kDraftsTable, caller.userId)) {
                    if (isSoftDeleted(row))
                        continue;
                    // Only the exact text "PO" makes a draft a purchase order; a missing or
                    // different order_type counts as a quote.
                    const bool po = row.value("order_type", Json()) == Json("PO");
                    if (po && d::wants(criterion, "purchasing"))
                        d::pushHit(pos, d::draftHit(row, term));
                    if (!po && d::wants(criterion, "quote"))
                        d::pushHit(quotes, d::draftHit(row, term));
                }
                if (d::wants(criterion, "quote"))
                    results["quote"] = quotes;
                if (d::wants(criterion, "purchasing"))
                    results["purchasing"] = pos;
            }
        }
        if (d::wants(criterion, "order_management")) {
            Json orders = Json::array();
            // A seller searches the orders of their whole company, a buyer the orders listed under
            // their own user id.
            const std::vector<OrderRow> list = seller ? b->orders().listForSellerCompany(companyIdOf(*b, caller.userId))
                                                      : b->orders().listForBuyer(caller.userId);
            for (const OrderRow& order : list)
                d::pushHit(orders, d::orderHit(order, term, seller));
            results["order_management"] = orders;
        }
        // Only this successful answer is sealed. The 422 replies above are plain JSON, so a client
        // must look at the status before decrypting.
        const QString sealed = encryptDataZeroIv(dumpJsonString(Json{{"results", results}}),
                                                 b->keys().entity.search_res_key);
        return Reply::bytes(sealed.toUtf8(), "text/plain; charset=utf-8");
    });
}

} // namespace ferrolyn::devbackend
