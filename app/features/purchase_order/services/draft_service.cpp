/*
 * Sends the buyer's draft requests and turns the replies into models. Request bodies are rebuilt
 * key by key from loose JSON, so only named keys leave the application, and a key missing from the
 * input goes out as null. Request coroutines mostly copy the client before they first suspend,
 * because the service can be destroyed while a request is under way. A successful save triggers
 * the part-number refresh through a hook; PartNumberRefresh records that detached work so that
 * others can wait for it for a limited time. The provider at the end wires the hooks to the
 * container.
 */
#include "features/purchase_order/services/draft_service.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/network/idempotent_send.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/router/app_routes.h"
#include "core/services/backend_crash_reports.h"
#include "core/services/buyer_pdf_export_service.h"
#include "core/services/file_storage_download.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QLoggingCategory>
#include <QSet>

#include <utility>

Q_LOGGING_CATEGORY(lcDraftService, "ferrolyn.purchase_order.drafts")

namespace ferrolyn {

namespace {

const QString kDrafts = QStringLiteral("buyer/drafts");

// Reads a key without ever throwing for a missing one: a non-object or an absent key gives null.
// Calls can therefore be nested, and the payload builders need no presence checks.
Json draftMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

Json shippingPayload(const Json& details)
{
    Json out = Json::object();
    for (const char* key : {"line1", "line2", "city", "state_id", "zip", "delivery_address_id"})
        out[key] = draftMember(details, key);
    // An empty second address line is sent as null, the same as a missing one. The other address
    // fields go out unchanged, empty texts included.
    const Json& line2 = out["line2"];
    if (line2.is_null() || (line2.is_string() && line2.get_ref<const std::string&>().empty()))
        out["line2"] = nullptr;
    return out;
}

// Separates "no value" from "wrong type": null gives none, while a number or an object throws. An
// empty text is returned as it is, so callers check for that themselves.
std::optional<QString> textOrNone(const Json& value, const char* what)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw DraftSaveError(std::string(what) + " is not a text");
    return fromStd(value.get_ref<const std::string&>());
}

} // namespace

bool isLocalDraftId(const QString& id)
{
    // The prefix is what marks a draft as not yet saved: saveDraft creates such a draft instead of
    // updating it, and fetchPoDraftLines makes no request for it.
    return id.startsWith(QLatin1String("local-"));
}

PoMode draftModeOf(const PoDraftModel& draft)
{
    return draft.orderType == PoDraftOrderType::Po ? PoMode::Purchase : PoMode::Quote;
}

Json draftSavePayload(const Json& document, bool includeId)
{
    Json out = Json::object();
    // Without includeId the key is left out altogether, not sent as null.
    if (includeId)
        out["id"] = draftMember(document, "id");
    out["buyer_internal_po"] = draftMember(document, "buyer_internal_po");
    out["shipping_details"] = shippingPayload(draftMember(document, "shipping_details"));
    for (const char* key : {"freight_term", "delivery_date", "payment_method", "deposit_amount", "source", "bom_id",
                            "user_resale_cert_uuid"})
        out[key] = draftMember(document, key);
    const Json items = draftMember(document, "cart_items");
    // Missing or null items become an empty array. orderChargesBody makes no such change and
    // passes null on.
    out["cart_items"] = items.is_null() ? Json::array() : items;
    for (const char* key : {"order_type", "is_converting_po", "buyer_po_price", "sales_tax", "total_weight"})
        out[key] = draftMember(document, key);
    return out;
}

Json orderChargesBody(const Json& request)
{
    Json out = Json::object();
    for (const char* key : {"id", "is_order_management", "cart_items", "shipping_details", "freight_term",
                            "payment_method", "user_resale_cert_uuid", "deposit_amount", "counter"})
        out[key] = draftMember(request, key);
    return out;
}

std::vector<PoDraftModel> draftRowsFromReply(const Json& reply, const char* what)
{
    std::vector<PoDraftModel> rows;
    if (!reply.is_array())
        return rows;
    rows.reserve(reply.size());
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const Json& row = reply[i];
        try {
            // Thrown inside the try on purpose, so that a row of the wrong kind is logged with its
            // index like a row that fails to read.
            if (!row.is_object())
                throw PoRowTypeError("row", "an object");
            rows.push_back(PoDraftModel::fromJson(row));
        } catch (const std::exception& error) {
            // The reason names the key only, never a value of the row.
            qCWarning(lcDraftService).noquote() << QStringLiteral("[PO_DRAFTS] %1 row %2 cannot be read, the list fails: %3")
                                                       .arg(QLatin1String(what))
                                                       .arg(i)
                                                       .arg(QString::fromUtf8(error.what()));
            // Rethrowing drops the rows read so far; a caller gets the full list or an error, not
            // a shortened list.
            throw;
        }
    }
    return rows;
}

// fetchAdminCheckoutConfig answers with these values, without a request, when the tenant hook is
// missing or returns false.
AdminCheckoutConfig builtInCheckoutConfig()
{
    AdminCheckoutConfig config;
    config.brokenBundleFee = 0;
    config.maxOrderValueToRemoveBbFee = 10000;
    config.minimumOrderValueCheckout = 1000;
    config.pricingBracketOrderUnit = QString();
    return config;
}

// The scheduler is kept as a bare pointer and is not owned, so it has to outlive the service.
PurchaseOrderService::PurchaseOrderService(ApiClient client, Hooks hooks, Scheduler& scheduler)
    : m_client(std::move(client)), m_hooks(std::move(hooks)), m_scheduler(&scheduler)
{
}

// The path is taken by value because the coroutine still reads it after the request, when a
// caller's temporary would be gone.
QCoro::Task<std::vector<PoDraftModel>> PurchaseOrderService::fetchList(QString path)
{
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(path);
    co_return draftRowsFromReply(reply.data, path.endsWith(QLatin1String("pos")) ? "pos" : "quotes");
}

QCoro::Task<std::vector<PoDraftModel>> PurchaseOrderService::fetchQuotes()
{
    return fetchList(kDrafts + QStringLiteral("/quotes"));
}

QCoro::Task<std::vector<PoDraftModel>> PurchaseOrderService::fetchDraftPos()
{
    return fetchList(kDrafts + QStringLiteral("/pos"));
}

QCoro::Task<std::vector<PoDraftModel>> PurchaseOrderService::fetchAllDrafts()
{
    // Both requests start before either is awaited, so they overlap. If one fails, the whole call
    // fails and no partial list is returned.
    auto quotesTask = fetchQuotes();
    auto posTask = fetchDraftPos();
    std::vector<PoDraftModel> quotes = co_await std::move(quotesTask);
    std::vector<PoDraftModel> pos = co_await std::move(posTask);
    std::vector<PoDraftModel> merged;
    merged.reserve(quotes.size() + pos.size());
    QSet<QString> seen;
    auto keep = [&](std::vector<PoDraftModel>& rows) {
        for (auto& row : rows) {
            // The separator keeps id and mode apart within the key. A quote and a PO with the same
            // id give different keys and both stay; a second row with the same id and mode is
            // dropped.
            const QString key = row.id + (draftModeOf(row) == PoMode::Purchase ? QStringLiteral("\x1fpo")
                                                                               : QStringLiteral("\x1fquote"));
            if (seen.contains(key))
                continue;
            seen.insert(key);
            merged.push_back(std::move(row));
        }
    };
    // Quotes go first, which fixes the order of the merged list.
    keep(quotes);
    keep(pos);
    co_return merged;
}

QCoro::Task<std::vector<PoDraftLineModel>> PurchaseOrderService::fetchDraftLines(QString id,
                                                                                 BuyerDraftLinesSource source)
{
    RequestOptions options;
    options.query.append({QStringLiteral("source"), buyerDraftLinesSourceValue(source)});
    const ApiClient client = m_client;
    // The id is encoded as one path segment, so a slash inside it cannot change which address is
    // requested.
    const HttpResponse reply =
        co_await client.transport.get(kDrafts + QLatin1Char('/') + encodePathSegment(id) + QStringLiteral("/lines"),
                                      options);
    std::vector<PoDraftLineModel> lines;
    // A reply that is not an array counts as no lines, whereas one unreadable row inside an array
    // fails the whole call.
    if (reply.data.is_array()) {
        for (const Json& row : reply.data) {
            if (!row.is_object())
                throw PoRowTypeError("lines", "object");
            lines.push_back(PoDraftLineModel::fromJson(row));
        }
    }
    qCInfo(lcDraftService).noquote() << QStringLiteral("[PO_DRAFT_LINES] status=%1 rows=%2")
                                            .arg(reply.statusCode)
                                            .arg(lines.size());
    co_return lines;
}

QCoro::Task<QString> PurchaseOrderService::saveDraft(Json document)
{
    const std::optional<QString> id = textOrNone(draftMember(document, "id"), "draft id");
    // Missing, empty and local ids all mean a create: the body then carries no id and the request
    // is a POST. Any other id is sent along in a PUT.
    const bool isNew = !id || id->isEmpty() || isLocalDraftId(*id);
    const Json body = draftSavePayload(document, !isNew);
    // What is needed after the request is taken from the service here, before the first
    // suspension. Past that point members may be read only while the guard still reports the
    // service as alive.
    const ApiClient client = m_client;
    Scheduler& scheduler = *m_scheduler;
    const AliveGuard schedulerOwner = m_lifetime.guard();
    const AliveGuard alive = m_lifetime.guard();
    // Only a JSON true counts; a text "true" or the number 1 does not make the save a conversion.
    const bool converting = draftMember(document, "is_converting_po") == Json(true);
    // A new draft's local id is made once on this machine: its create, however
    // often sent, makes one draft. A conversion is a change of its own.
    RequestOptions options;
    // A draft "local-7" is created under the key "local-7" and converted under "local-7:convert",
    // so the two are not taken for repeats of each other. A new draft without an id gets no key,
    // and its conversion is then sent only once.
    if (isNew && id && !id->isEmpty())
        options = withIdempotencyKey(options, *id + (converting ? QStringLiteral(":convert") : QString()));
    // The lambda is a coroutine that reads its captures from the closure, so `send` has to stay
    // alive until the awaited request is over. Capturing by value keeps the body and options the
    // same for each sending.
    auto send = [client, isNew, body = HttpBody(body), options]() -> QCoro::Task<HttpResponse> {
        if (isNew)
            co_return co_await client.transport.post(kDrafts, body, options);
        co_return co_await client.transport.put(kDrafts, body, options);
    };
    // An update is the same however often it lands, so a conversion whose
    // reply was lost is asked about again before it is called failed; a
    // plain save is retried at the draft's next save point instead.
    const bool askAgain = converting && (!isNew || !options.headers.isEmpty());
    const OutcomeAsks asks{{1000, 3000, 8000}, kConvertUnconfirmedMessage};
    const HttpResponse reply = askAgain ? co_await sendSettled(send, scheduler, schedulerOwner, asks, {}) : co_await send();
    requireChangeTaken(reply);
    // A reply id that is present but not a text throws here; a missing or empty one is handled by
    // the checks below.
    const std::optional<QString> serverId = textOrNone(draftMember(reply.data, "id"), "saved draft id");
    const bool named = serverId && !serverId->isEmpty();
    // A new draft's id can only come from the server: without one the draft stays unsaved.
    if (isNew && !named)
        throw DraftSaveError("The draft was not saved: the server answered without a draft id");
    // Reached only once the save has an id to return, so a failed save starts no refresh. If the
    // service is gone, the refresh is skipped and the id is still returned.
    if (alive && m_hooks.refreshProductTags)
        m_hooks.refreshProductTags();
    // An update without an id in its reply saved the draft under the id it sent.
    co_return named ? *serverId : *id;
}

QCoro::Task<bool> PurchaseOrderService::cancelDraftPo(QString id)
{
    // A single cancel is a list of one, so both forms send the same kind of body.
    return cancelDraftPos(QStringList{id});
}

QCoro::Task<bool> PurchaseOrderService::cancelDraftPos(QStringList ids)
{
    const Json body{{"ids", ids}};
    const ApiClient client = m_client;
    requireChangeTaken(co_await client.transport.del(kDrafts, HttpBody(body)));
    co_return true;
}

QCoro::Task<AdminCheckoutConfig> PurchaseOrderService::fetchAdminCheckoutConfig()
{
    if (!m_hooks.isDuvanelTenant || !m_hooks.isDuvanelTenant())
        co_return builtInCheckoutConfig();
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("buyer/checkout-config"));
    // A reply that is not an object is read as an empty one, leaving the missing keys to
    // AdminCheckoutConfig::fromJson.
    co_return AdminCheckoutConfig::fromJson(reply.data.is_object() ? reply.data : Json::object());
}

QCoro::Task<bool> PurchaseOrderService::updatePricing(QString id)
{
    const HttpBody body(Json{{"id", toStd(id)}});
    const ApiClient client = m_client;
    co_await client.transport.post(kDrafts + QStringLiteral("/pricing"), body);
    co_return true;
}

QCoro::Task<Json> PurchaseOrderService::calculateOrderCharges(Json request)
{
    const HttpBody body(orderChargesBody(request));
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.post(QStringLiteral("buyer/charges"), body);
    Json charges = Json::object();
    // A charge that arrives as text, such as "12.5", is not converted; like a missing one it
    // becomes 0.
    for (const char* key : {"sales_tax", "processing_fees", "deposit"}) {
        const Json value = draftMember(reply.data, key);
        charges[key] = value.is_number() ? value : Json(0);
    }
    // The counter is taken from the request, not from the reply, and the key is left out when it
    // is not a number.
    if (const Json counter = draftMember(request, "counter"); counter.is_number())
        charges["counter"] = counter;
    co_return charges;
}

QCoro::Task<void> PurchaseOrderService::logCreatePoOpenClose(Json wrapped)
{
    // Without an object under "data" the argument itself is sent, so an already flat body works
    // too.
    const Json data = draftMember(wrapped, "data");
    const HttpBody body(data.is_object() ? data : wrapped);
    const QString path = QStringLiteral("buyer/po-sessions");
    const ApiClient client = m_client;
    co_await client.transport.post(path, body);
}

QCoro::Task<bool> PurchaseOrderService::shareDraftOrder(QString id, std::optional<QString> emailContent,
                                                        QStringList recipients)
{
    Json payload = Json::object();
    payload["id"] = toStd(id);
    payload["to_email"] = toStd(recipients.join(QLatin1Char(';')));
    // A missing message and an empty one are both sent as null.
    payload["email_content"] =
        emailContent && !emailContent->isEmpty() ? Json(toStd(*emailContent)) : Json(nullptr);
    const HttpBody body(payload);
    const QString path = kDrafts + QStringLiteral("/share");
    const ApiClient client = m_client;
    co_await client.transport.post(path, body);
    co_return true;
}

QCoro::Task<bool> PurchaseOrderService::exportPdf(PoPdfExportRequest request)
{
    BuyerPdfExportOptions options;
    options.fileType = request.fileType;
    options.receivingHours = request.receivingHours;
    options.deliveryApptData = request.deliveryApptData;
    const bool saved = co_await BuyerPdfExportService::exportPdf(m_client, request.details, request.fileName,
                                                                 request.items, options);
    co_return saved;
}

namespace draft_service_detail {

// Runs detached, so nobody is there to receive an exception: it is caught and logged here. The
// completer is completed after success and failure alike, otherwise waiters would stay until their
// time limit.
QCoro::Task<void> runPartNumberRefresh(std::function<QCoro::Task<void>()> refresh,
                                       std::shared_ptr<Completer<void>> done)
{
    try {
        co_await refresh();
    } catch (...) {
        qCInfo(lcDraftService).noquote() << "[PO_DRAFTS] part-number refresh failed (non-fatal): " +
                                                describeFailure(std::current_exception());
    }
    done->complete();
}

// Links the refresh's completer to one wait's own completer, so that the wait can also be ended by
// its timer.
QCoro::Task<void> forwardEnd(std::shared_ptr<Completer<void>> running, std::shared_ptr<Completer<void>> first)
{
    co_await *running;
    first->complete();
}

// An empty loader is allowed and makes the refresh end at once.
QCoro::Task<void> fetchPartNumbers()
{
    if (const auto& fetch = bootstrapDataLoaders().fetchProductTagMapping)
        co_await fetch();
}

} // namespace draft_service_detail

// A second start replaces the recorded completer, so isRunning and wait then follow the newer
// refresh.
void PartNumberRefresh::start(std::function<QCoro::Task<void>()> refresh)
{
    // The completer is shared with the detached task, which may still be running when this object
    // is destroyed.
    auto done = std::make_shared<Completer<void>>();
    m_running = done;
    launchDetached(QStringLiteral("refreshProductTags"),
                   draft_service_detail::runPartNumberRefresh(std::move(refresh), done));
}

bool PartNumberRefresh::isRunning() const
{
    return m_running && !m_running->isCompleted();
}

QCoro::Task<void> PartNumberRefresh::wait(Scheduler& scheduler, std::int64_t limitMs) const
{
    // Keeps hold of the refresh that was running at the call; a start during the wait swaps
    // m_running but does not change what this call waits for.
    const std::shared_ptr<Completer<void>> running = m_running;
    if (!running || running->isCompleted())
        co_return;
    // Either the timer or the end of the refresh completes `first`. It is shared because after a
    // timeout forwardEnd still holds it while the refresh goes on; the wait ends but does not stop
    // the refresh.
    auto first = std::make_shared<Completer<void>>();
    TimerHandle timer = scheduler.callLater(limitMs, [first] { first->complete(); });
    launchDetached(QStringLiteral("partNumberRefresh.wait"), draft_service_detail::forwardEnd(running, first));
    co_await *first;
    timer.cancel();
}

// The refresh state lives in the container and not in the service, so it can be asked for without
// going through PurchaseOrderService.
const Provider<PartNumberRefresh> partNumberRefreshProvider(
    "partNumberRefresh", [](Ref&) { return std::make_shared<PartNumberRefresh>(); });

void startPartNumberRefresh(ProviderContainer& container)
{
    container.read(partNumberRefreshProvider).start(draft_service_detail::fetchPartNumbers);
}

const Provider<PurchaseOrderService> purchaseOrderServiceProvider(
    "purchaseOrderService", [](Ref& ref) {
        // The hooks keep a bare pointer to the container, so they must not be called after it is
        // gone.
        ProviderContainer* container = &ref.container();
        PurchaseOrderService::Hooks hooks;
        hooks.refreshProductTags = [container] { startPartNumberRefresh(*container); };
        // The tenant is looked up at each call, so a configuration that changes after the service
        // was built is still taken into account.
        hooks.isDuvanelTenant = [container] { return container->read(clientConfigProvider).state().isDuvanel(); };
        return std::make_shared<PurchaseOrderService>(ref.watch(apiClientProvider), std::move(hooks),
                                                      ref.watch(schedulerProvider));
    });

} // namespace ferrolyn
