/*
 * Turns typed arguments into JSON bodies, awaits one request per call and reads the reply only
 * where its content matters. Listing and saving inspect the reply in detail, deleting passes it
 * through a check, and the other posts made here ignore it, so their result is true and failure
 * shows only as an exception. Keyword analytics and the PDF export build their input here and hand
 * it to other services, whose result they pass on. Helpers for the bodies hold no state, and the
 * service itself holds just its client.
 */
#include "features/search_pricing/services/search_pricing_service.h"

#include "core/network/idempotent_send.h"
#include "core/network/network_providers.h"
#include "core/network/supabase_pricing_gateway.h"
#include "core/services/buyer_pdf_export_service.h"
#include "core/services/create_po_search_analytics_service.h"

namespace ferrolyn {

namespace {

// The bare id array is the whole request body of both the delete and the expire call. An empty
// list gives [], not null.
Json idArray(const QStringList& ids)
{
    Json out = Json::array();
    for (const QString& id : ids)
        out.push_back(toStd(id));
    return out;
}

// A unit that is absent from the map becomes JSON null, so its key still appears in the body built
// by selectionPrices.
Json priceOrNull(const UnitPrices& prices, const char* unit)
{
    const auto it = prices.constFind(QLatin1String(unit));
    return it == prices.cend() ? Json() : Json(*it);
}

// Writes the same four keys whatever the map holds: with a price for "ft" alone, the other three
// are null. A unit outside these four is not sent.
Json selectionPrices(const UnitPrices& prices)
{
    Json out = Json::object();
    out["price_ft"] = priceOrNull(prices, "ft");
    out["price_lb"] = priceOrNull(prices, "lb");
    out["price_cwt"] = priceOrNull(prices, "cwt");
    out["price_pc"] = priceOrNull(prices, "pc");
    return out;
}

// Builds a list with a single element, because the body posted by submitSelectionAnalytics is an
// array. Several neighbouring parameters are QString, so a swapped pair still compiles; match the
// order at the call with care.
Json selectionBody(const QString& description, const QString& lineSessionId, qint64 orderSize,
                   const UnitPrices& prices, const QString& unit, qint64 productId, const QString& searchUnit,
                   const QString& sessionId, const QString& zipCode)
{
    Json item = Json::object();
    item["session_id"] = toStd(sessionId);
    item["line_session_id"] = toStd(lineSessionId);
    item["product_id"] = productId;
    item["description"] = toStd(description);
    item["price_shared"] = false;
    item["price_share_unit"] = toStd(unit);
    item["search_price_unit"] = toStd(searchUnit);
    item["zip_code"] = toStd(zipCode);
    item["order_size"] = orderSize;
    item["price"] = selectionPrices(prices);
    Json list = Json::array();
    // The item is moved into the list and must not be read after this.
    list.push_back(std::move(item));
    return list;
}

} // namespace

// Leaves the request unchanged, since saveSearch still needs its idempotency key for the header
// and its id for judging the reply. For a create the "id" key is left out, not sent as null.
Json SaveSearchRequest::body() const
{
    Json out = Json::object();
    if (id)
        out["id"] = toStd(*id);
    out["title"] = toStd(title);
    out["zipcode"] = toStd(zipcode);
    out["order_size"] = toStd(orderSize);
    out["source"] = toStd(source);
    out["products"] = products;
    return out;
}

// The two domestic flags differ in form: the line's own goes out as 1 or 0, the list's as a JSON
// boolean. Keep them so when editing, as a reader may be strict about the kind.
Json SaveSearchRequest::productLine(const SavedSearchProductModel& line, bool domesticRequired)
{
    Json p = Json::object();
    p["product_id"] = line.productId;
    p["product_description"] = toStd(line.productDescription);
    p["price"] = toStd(line.price);
    p["price_unit"] = toStd(line.priceUnit);
    p["domestic_material_only"] = line.domesticMaterialOnly ? 1 : 0;
    p["domestic_required"] = domesticRequired;
    return p;
}

// One shared sentence for both throws in saveSearch, so callers see the same text whichever check
// failed.
QString SearchPricingService::saveFailedMessage()
{
    return SupabasePricingGateway::genericMessage;
}

// Settles the reply into one list before any element is read. {} and {"data": null} count as no
// saved searches, while an empty (null) reply or {"data": 5} throws, so a malformed answer isn't
// shown as an empty list.
QCoro::Task<QList<SavedSearchModel>> SearchPricingService::getSavedSearches() const
{
    // The copy lives in the coroutine frame, so the request works through a local client and
    // nothing after the await reads m_api. The other methods that send requests themselves do
    // likewise.
    const ApiClient api = m_api;
    const HttpResponse reply = co_await api.transport.get(QStringLiteral("/buyer/saved-searches"));
    Json list;
    if (reply.data.is_array()) {
        list = reply.data;
    } else if (reply.data.is_object()) {
        const auto data = reply.data.find("data");
        list = data == reply.data.end() || data->is_null() ? Json::array() : *data;
    } else {
        throw SavedSearchFormatError(QStringLiteral("saved searches: the reply is neither a list nor an object"));
    }
    if (!list.is_array())
        throw SavedSearchFormatError(QStringLiteral("saved searches: \"data\" is not a list"));
    QList<SavedSearchModel> out;
    // An exception from fromJson leaves the loop and discards the elements already read; no
    // partial list is returned.
    for (const Json& item : list)
        out.append(SavedSearchModel::fromJson(item));
    co_return out;
}

// The request is taken by value, so it stays in the coroutine frame and its id can be read after
// the await. With request id "a": a null reply or {} gives "a", and {"id": "b"} gives "b". Without
// a request id, the first two throw.
QCoro::Task<QString> SearchPricingService::saveSearch(SaveSearchRequest request) const
{
    const ApiClient api = m_api;
    const HttpResponse reply = co_await api.transport.post(QStringLiteral("/buyer/saved-searches"), request.body(),
                                                           withIdempotencyKey(RequestOptions{}, request.idempotencyKey));
    // A create is proved only by the server's id (a made-up one would hide a
    // failed save); an update names its search already.
    if (reply.data.is_null() && request.id)
        co_return *request.id;
    // A null reply to a create ends here as well, since the check above lets only updates through.
    if (!reply.data.is_object())
        throw SavedSearchSaveError(saveFailedMessage());
    const auto id = reply.data.find("id");
    if (id == reply.data.end() && request.id)
        co_return *request.id;
    // An id that is present but null, a number or "" throws even for an update; the fallback to
    // the request's own id covers only a missing key.
    if (id == reply.data.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
        throw SavedSearchSaveError(saveFailedMessage());
    co_return fromStd(id->get_ref<const std::string&>());
}

// Unlike the expire call below, this one examines the reply before reporting success.
QCoro::Task<bool> SearchPricingService::deleteSearch(QStringList ids) const
{
    const ApiClient api = m_api;
    const HttpResponse reply = co_await api.transport.del(QStringLiteral("/buyer/saved-searches"), idArray(ids));
    requireChangeTaken(reply); // a delete the server swallowed stays pending
    co_return true;
}

QCoro::Task<bool> SearchPricingService::expireSearch(QStringList ids) const
{
    const ApiClient api = m_api;
    co_await api.transport.post(QStringLiteral("/buyer/expire-pricing"), idArray(ids));
    co_return true;
}

// An empty message is sent as null, not as "". The products are moved into the body, which is
// possible because the parameter is the coroutine's own copy.
QCoro::Task<bool> SearchPricingService::shareProductPrice(QString toEmail, QString message, Json products,
                                                          QString orderSize, QString zipcode) const
{
    Json body = Json::object();
    body["to_email"] = toStd(toEmail);
    body["email_content"] = message.isEmpty() ? Json() : Json(toStd(message));
    body["products"] = std::move(products);
    body["zipcode"] = toStd(zipcode);
    body["order_size"] = toStd(orderSize);
    const ApiClient api = m_api;
    co_await api.transport.post(QStringLiteral("/buyer/share-product-price"), body);
    co_return true;
}

// Both unit names are lower-cased, so "CWT" and "cwt" are sent alike. A missing quantity becomes
// null, which keeps it apart from a real quantity of 0.
QCoro::Task<bool> SearchPricingService::submitPriceFeedback(qint64 productId, QString pricePerUnit, QString priceUnit,
                                                            QString zip, std::optional<double> qty, qint64 orderSize,
                                                            QString originalPricePerUnit, QString originalPriceUnit,
                                                            QString originalZip) const
{
    Json body = Json::object();
    body["product_id"] = productId;
    body["price_per_unit"] = toStd(pricePerUnit);
    body["price_unit"] = toStd(priceUnit.toLower());
    body["zip"] = toStd(zip);
    body["qty"] = qty ? Json(*qty) : Json();
    body["order_size"] = orderSize;
    body["original_price_per_unit"] = toStd(originalPricePerUnit);
    body["original_price_unit"] = toStd(originalPriceUnit.toLower());
    body["original_zip"] = toStd(originalZip);
    const ApiClient api = m_api;
    co_await api.transport.post(QStringLiteral("/buyer/pricing-feedback"), body);
    co_return true;
}

QCoro::Task<bool> SearchPricingService::submitSelectionAnalytics(QString description, QString lineSessionId,
                                                                 qint64 orderSize, UnitPrices prices, QString unit,
                                                                 qint64 productId, QString searchUnit,
                                                                 QString sessionId, QString zipCode) const
{
    // The argument order here follows selectionBody, where the unit comes before the product id
    // and the search unit after it.
    const Json body = selectionBody(description, lineSessionId, orderSize, prices, unit, productId, searchUnit,
                                    sessionId, zipCode);
    const ApiClient api = m_api;
    co_await api.transport.post(QStringLiteral("/buyer/search-price-data"), body);
    co_return true;
}

QCoro::Task<bool> SearchPricingService::submitKeywordAnalytics(QString keyword, QString lineSessionId,
                                                               QString sessionId, std::optional<QString> status) const
{
    CreatePoSearchRecord record;
    record.keyword = keyword;
    record.lineSessionId = lineSessionId;
    record.sessionId = sessionId;
    record.source = QStringLiteral("search");
    // A missing status is turned into a null QString, so the record doesn't tell it apart from a
    // null one given by the caller.
    record.status = status.value_or(QString());
    co_return co_await CreatePoSearchAnalyticsService::submit(m_api, record);
}

// The file name and options are locals of this coroutine, so they last until the awaited export
// has finished.
QCoro::Task<bool> SearchPricingService::exportPdf(Json details, Json items) const
{
    const QString fileName = QStringLiteral("instant_pricing");
    const BuyerPdfExportOptions options;
    co_return co_await BuyerPdfExportService::exportPdf(m_api, details, fileName, items, options);
}

const Provider<SearchPricingService> searchPricingServiceProvider("searchPricingServiceProvider", [](Ref& ref) {
    return std::make_shared<SearchPricingService>(ref.watch(apiClientProvider));
});

} // namespace ferrolyn
