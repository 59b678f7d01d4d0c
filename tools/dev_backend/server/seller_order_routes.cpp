// Seller claiming over the placed orders. The tenant's offered orders are its
// unclaimed placed orders: pending until their time, then claimable. A claim
// is one conditional update of the order, and the winner's company holds the
// order from then on. Each seller keeps their own hidden and viewed flags.
// The claim topic follows the orders: checkout offers a new one, a timer
// turns pending ones claimable, a claim takes one, a buyer's cancel or edit
// withdraws one and a seller's release offers it again. Also the viewed-orders
// badge value and the seller settings the claim gate saves.

#include "server/backend.h"
#include "server/user_notifications.h"
#include "server/order_rows.h"

#include "seed/order_seed.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <map>

Q_LOGGING_CATEGORY(lcDevSellerOrders, "ferrolyn.devbackend.seller_orders")

namespace ferrolyn::devbackend {

Json sellerProfileSeed(bool complete);

namespace seller_routes_detail {

const QString kSellerFn = QStringLiteral("/functions/v1/");
const QString kSecondSellerEmail = QStringLiteral("seller2@demo.ferrolyn.test");

// Seller profiles and badge values, in their own database file beside the main store.
class SellerSettingsStore {
public:
    explicit SellerSettingsStore(const QString& path)
    {
        m_connection = QStringLiteral("seller-settings-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_db.setDatabaseName(path);
        if (!m_db.open())
            throw std::runtime_error("cannot open the seller settings database");
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS profiles (user_id INTEGER PRIMARY KEY, data TEXT NOT NULL)"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ui_events (user_id INTEGER PRIMARY KEY, data TEXT NOT NULL)"));
    }
    ~SellerSettingsStore()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
    SellerSettingsStore(const SellerSettingsStore&) = delete;
    SellerSettingsStore& operator=(const SellerSettingsStore&) = delete;

    QSqlQuery query(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            throw std::runtime_error(("seller settings: " + q.lastError().text()).toStdString());
        return q;
    }
    void run(QSqlQuery& q)
    {
        if (!q.exec())
            throw std::runtime_error(("seller settings: " + q.lastError().text()).toStdString());
    }
    void exec(const QString& sql)
    {
        QSqlQuery q = query(sql);
        run(q);
    }

    std::optional<Json> profile(qint64 userId)
    {
        QSqlQuery q = query(QStringLiteral("SELECT data FROM profiles WHERE user_id = ?"));
        q.addBindValue(userId);
        run(q);
        if (!q.next())
            return std::nullopt;
        return tryParseJson(q.value(0).toByteArray());
    }
    void setProfile(qint64 userId, const Json& data)
    {
        QSqlQuery q = query(QStringLiteral("INSERT OR REPLACE INTO profiles (user_id, data) VALUES (?, ?)"));
        q.addBindValue(userId);
        q.addBindValue(QString::fromUtf8(dumpJson(data)));
        run(q);
    }

private:
    QString m_connection;
    QSqlDatabase m_db;
};

struct SellerOrdersContext {
    Backend* backend = nullptr;
    std::unique_ptr<SellerSettingsStore> settings;
    QTimer* readyTimer = nullptr;
};

Caller requireSeller(Backend& backend, const Request& request)
{
    const Caller caller = backend.sessions().require(request);
    if (caller.kind != QLatin1String("seller"))
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only sellers can see offered orders."));
    return caller;
}

QString claimTopicOf(const QString& tenant)
{
    return QStringLiteral("po-claims:") + tenant;
}

// Offered to the tenant's sellers: unclaimed, not cancelled or closed, not held in the buyer's edit mode.
bool isOffered(const OrderRow& order)
{
    return order.sellerCompanyId == 0 && !order.editing && !order.closed &&
           (order.status == kOrderPending || order.status == kOrderReady);
}

Json memberOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return Json();
    const auto it = object.find(key);
    return it == object.end() ? Json() : *it;
}

Json textOrNull(const Json& value)
{
    return value.is_string() ? value : Json();
}

Json textOrEmpty(const Json& value)
{
    return value.is_string() ? value : Json("");
}

Json numberOrZero(const Json& value)
{
    return value.is_number() ? value : Json(0);
}

// A calendar day ("2026-03-10") as noon UTC, the same day in every US zone; times as stored.
Json offerTime(const Json& value)
{
    const QString text = jsonToText(value);
    if (text.isEmpty())
        return Json();
    if (text.size() == 10)
        return toStd(text + QStringLiteral("T12:00:00Z"));
    return toStd(text);
}

// The order as the seller order lists read it: seller prices only, the destination, the lines.
Json offerJson(const OrderRow& order, const Json& buyerCompany, SellerOfferFlags flags)
{
    const Json& h = order.header;
    const Json shipping = memberOf(h, "shipping_details");
    const std::string po = toStd(order.buyerPoNumber);
    const std::string created = toStd(orderTimeText(order.createdAt));
    const QString payment = jsonToText(memberOf(h, "payment_method"));
    Json o = Json::object();
    o["id"] = toStd(QString::number(order.id));
    o["buyer_po_number"] = po;
    o["claimed_by"] = order.status == kOrderPending ? "PENDING" : "READY_TO_CLAIM";
    o["is_order_hidden"] = flags.hidden;
    o["is_order_view"] = flags.viewed;
    o["payment_method"] = toStd(payment);
    o["seller_po_price"] = numberOrZero(memberOf(h, "seller_po_price"));
    o["seller_sales_tax"] = numberOrZero(memberOf(h, "seller_sales_tax"));
    o["state_id"] = numberOrZero(memberOf(shipping, "state_id"));
    o["total_weight"] = numberOrZero(memberOf(h, "total_weight"));
    o["zip"] = textOrEmpty(memberOf(shipping, "zip"));
    o["city"] = textOrEmpty(memberOf(shipping, "city"));
    o["line1"] = textOrNull(memberOf(shipping, "line1"));
    o["line2"] = textOrNull(memberOf(shipping, "line2"));
    o["created_date"] = created;
    // An ACH purchase order is approved as it is placed; the marketplace's own payment has no approval.
    o["ach_po_approved_date"] = payment == QLatin1String("mardex_pay") ? Json() : Json(created);
    o["delivery_date"] = offerTime(memberOf(h, "delivery_date"));
    o["freight_term"] = textOrEmpty(memberOf(h, "freight_term"));
    o["buyer_internal_po"] = textOrNull(memberOf(h, "buyer_internal_po"));
    o["buyer_company_name"] = textOrNull(buyerCompany);
    Json items = Json::array();
    for (const Json& line : order.lines) {
        if (!line.is_object() || !jsonToText(memberOf(line, "line_cancel_date")).isEmpty())
            continue;
        Json item = Json::object();
        item["id"] = toStd(jsonToText(memberOf(line, "id")));
        item["po_line"] = numberOrZero(memberOf(line, "po_line"));
        item["description"] = textOrEmpty(memberOf(line, "description"));
        item["domestic_material_only"] = memberOf(line, "domestic_material_only").is_boolean()
                                             ? memberOf(line, "domestic_material_only")
                                             : Json(numberOrZero(memberOf(line, "domestic_material_only")) != Json(0));
        item["qty"] = numberOrZero(memberOf(line, "qty"));
        item["qty_unit"] = textOrEmpty(memberOf(line, "qty_unit"));
        item["price_unit"] = textOrEmpty(memberOf(line, "price_unit"));
        item["seller_price_per_unit"] = numberOrZero(memberOf(line, "seller_price_per_unit"));
        item["seller_line_total"] = numberOrZero(memberOf(line, "seller_line_total"));
        item["seller_sales_tax"] = 0;
        item["total_weight"] = numberOrZero(memberOf(line, "total_weight"));
        item["shape"] = textOrNull(memberOf(line, "shape"));
        const Json product = memberOf(line, "product_id");
        item["product_id"] = product.is_number_integer() ? product : Json();
        item["product_tag"] = textOrNull(memberOf(line, "product_tag"));
        item["buyer_po_number"] = po;
        item["created_date"] = created;
        items.push_back(std::move(item));
    }
    o["items"] = std::move(items);
    return o;
}

// The buyer company names of one answer, each user read once.
class BuyerCompanies {
public:
    explicit BuyerCompanies(Backend& backend) : m_backend(backend) {}
    const Json& of(qint64 buyerId)
    {
        auto it = m_names.find(buyerId);
        if (it == m_names.end()) {
            const std::optional<UserRow> row = m_backend.store().userById(buyerId);
            it = m_names.emplace(buyerId, row ? memberOf(row->user, "company_name") : Json()).first;
        }
        return it->second;
    }

private:
    Backend& m_backend;
    std::map<qint64, Json> m_names;
};

Reply available(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    OrderListFilter offered;
    offered.tenant = caller.tenant;
    offered.statuses = {kOrderPending, kOrderReady};
    offered.excludeEditing = true;
    OrderStore& orders = ctx.backend->orders();
    const std::map<qint64, SellerOfferFlags> flags = orders.sellerFlags(caller.userId);
    BuyerCompanies companies(*ctx.backend);
    Json list = Json::array();
    for (const OrderRow& order : orders.list(offered, true)) {
        if (!isOffered(order))
            continue;
        const auto mine = flags.find(order.id);
        list.push_back(offerJson(order, companies.of(order.buyerId), mine == flags.end() ? SellerOfferFlags{} : mine->second));
    }
    return Reply::json(list);
}

// The seller's PO number: "SO-" in place of the buyer's leading "PO-", else the buyer's with its
// first "S" turned into "P".
QString sellerPoOf(const QString& buyerPo)
{
    if (buyerPo.startsWith(QLatin1String("PO-")))
        return QStringLiteral("SO-") + buyerPo.mid(3);
    QString po = buyerPo;
    const qsizetype s = po.indexOf(QLatin1Char('S'));
    if (s >= 0)
        po[s] = QLatin1Char('P');
    else
        po = QStringLiteral("SO-") + po;
    return po;
}

HttpError noLongerAvailable()
{
    return HttpError(404, QStringLiteral("not_found"), QStringLiteral("This order is no longer available."));
}

Reply claim(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    const QString po = requiredText(parseJsonObject(request), "buyer_po_number");
    Backend& backend = *ctx.backend;
    OrderStore& orders = backend.orders();
    const std::optional<OrderRow> found = orders.byPoNumber(po, false);
    if (!found || found->buyerPoNumber != po || found->tenant != caller.tenant || found->status == kOrderCancelled ||
        found->closed)
        throw noLongerAvailable();
    const qint64 company = companyIdOf(backend, caller.userId);
    if (company == 0)
        throw HttpError(403, QStringLiteral("no_seller_company"),
                        QStringLiteral("Your account belongs to no seller company. Ask your administrator to add "
                                       "it to your company, then claim again."));
    const auto claimedReply = [&po](const OrderRow& order) {
        return Reply::json(Json{{"buyer_po_number", toStd(po)},
                                {"buyer_internal_po", textOrNull(memberOf(order.header, "buyer_internal_po"))},
                                {"seller_po_number", toStd(order.sellerPoNumber)}});
    };

    // The one conditional update: only the first claim of a claimable order changes it.
    const QString sellerPo = sellerPoOf(po);
    if (!orders.claim(found->id, company, caller.userId, sellerPo, QDateTime::currentSecsSinceEpoch())) {
        const std::optional<OrderRow> now = orders.byId(found->id, false);
        // The same company asking again (its reply was lost) won it already.
        if (now && now->sellerCompanyId == company)
            return claimedReply(*now);
        if (now && now->status == kOrderPending && now->sellerCompanyId == 0 && !now->editing)
            throw HttpError(422, QStringLiteral("not_ready"), QStringLiteral("This order cannot be claimed yet."));
        throw HttpError(409, QStringLiteral("already_claimed"), QStringLiteral("This order was just claimed by another supplier."));
    }

    OrderRow order = *orders.byId(found->id);
    writeOrderDocument(backend, order, OrderDocument::SellerConfirmation);
    orders.save(order, false);
    backend.realtime().broadcast(claimTopicOf(order.tenant), QStringLiteral("poAccepted"),
                                 Json{{"buyer_po_number", toStd(po)}});
    // The buyer's list and the winning company's lists get the claimed order live.
    broadcastOrderUpsert(backend, order);
    backend.notifyOrderChanged(order, QStringLiteral("claimed"));
    noticeOrderClaimed(backend, order);
    qCInfo(lcDevSellerOrders).noquote() << "claimed" << po << "as" << sellerPo << "by user" << caller.userId;
    return claimedReply(order);
}

// An offered order of the caller's tenant named by its id text; 404 otherwise.
OrderRow requireOffer(Backend& backend, const Caller& caller, const QString& id)
{
    bool ok = false;
    const qint64 orderId = id.toLongLong(&ok);
    const std::optional<OrderRow> order = ok ? backend.orders().byId(orderId, false) : std::nullopt;
    if (!order || order->tenant != caller.tenant || !isOffered(*order))
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such order."));
    return *order;
}

Reply visibility(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    const Json body = parseJsonObject(request);
    const QString id = requiredText(body, "id");
    const auto hide = body.find("hide");
    if (hide == body.end() || !hide->is_boolean())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("hide must be true or false."));
    const OrderRow order = requireOffer(*ctx.backend, caller, id);
    ctx.backend->orders().setSellerHidden(order.id, caller.userId, hide->get<bool>());
    ctx.backend->realtime().broadcast(userTopicOf(caller), QStringLiteral("poPreviewListRefresh"),
                                      Json{{"id", toStd(id)}, {"hide", hide->get<bool>()}});
    return Reply::json(Json{{"success", true}});
}

Reply views(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    const OrderRow order = requireOffer(*ctx.backend, caller, requiredText(parseJsonObject(request), "id"));
    ctx.backend->orders().setSellerViewed(order.id, caller.userId);
    return Reply::json(Json{{"success", true}});
}

Reply saveUiEvent(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = ctx.backend->sessions().require(request);
    const Json body = parseJsonObject(request);
    const auto list = body.find("viewedOrdersListForBadgeCount");
    if (list == body.end() || !list->is_array())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("viewedOrdersListForBadgeCount must be a list."));
    for (const Json& po : *list) {
        if (!po.is_string())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("viewedOrdersListForBadgeCount holds PO numbers."));
    }
    QSqlQuery q = ctx.settings->query(QStringLiteral("INSERT OR REPLACE INTO ui_events (user_id, data) VALUES (?, ?)"));
    q.addBindValue(caller.userId);
    q.addBindValue(QString::fromUtf8(dumpJson(*list)));
    ctx.settings->run(q);
    return Reply::json(Json{{"success", true}});
}

Reply readUiEvent(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = ctx.backend->sessions().require(request);
    QSqlQuery q = ctx.settings->query(QStringLiteral("SELECT data FROM ui_events WHERE user_id = ?"));
    q.addBindValue(caller.userId);
    ctx.settings->run(q);
    // The saved list travels as JSON text, as the hosted backend keeps it.
    const QString text = q.next() ? q.value(0).toString() : QStringLiteral("[]");
    return Reply::json(Json{{"viewedOrdersListForBadgeCount", toStd(text)}});
}

// Pending orders whose time has come turn claimable, announced on their tenant's topic.
void promoteReadyOffers(SellerOrdersContext& ctx)
{
    Backend& backend = *ctx.backend;
    for (qint64 id : backend.orders().promoteReady(QDateTime::currentSecsSinceEpoch())) {
        const std::optional<OrderRow> order = backend.orders().byId(id, false);
        // An order held in edit mode is offered again, claimable, when the buyer saves it.
        if (!order || !isOffered(*order))
            continue;
        backend.realtime().broadcast(claimTopicOf(order->tenant), QStringLiteral("newPoToClaim"),
                                     Json{{"buyer_po_number", toStd(order->buyerPoNumber)}});
    }
}

// Test aid (as the net-terms approval): a pending order of the caller's tenant is
// offered for claiming now instead of after the preview minutes.
Reply offerNow(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = ctx.backend->sessions().require(request);
    const QString po = requiredText(parseJsonObject(request), "buyer_po_number");
    std::optional<OrderRow> order = ctx.backend->orders().byPoNumber(po, false);
    if (!order || order->tenant != caller.tenant || order->status != kOrderPending)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such pending order."));
    order->availableAt = QDateTime::currentSecsSinceEpoch();
    ctx.backend->orders().save(*order, false);
    promoteReadyOffers(ctx);
    return Reply::json(Json{{"success", true}});
}

// What the tenant's sellers hear of a change to a placed order (the claim announces itself).
void announceOfferChange(SellerOrdersContext& ctx, const OrderRow& order, const QString& change)
{
    if (change == QLatin1String("claimed"))
        return;
    RealtimeHub& hub = ctx.backend->realtime();
    const QString topic = claimTopicOf(order.tenant);
    if (!isOffered(order)) {
        // A cancel, a console close or edit mode withdraws an unclaimed order from the sellers' lists.
        if (order.sellerCompanyId == 0 &&
            (change == QLatin1String("cancelled") || change == QLatin1String("closed") ||
             change == QLatin1String("editing")))
            hub.broadcast(topic, QStringLiteral("poCancel"), Json{{"buyer_po_number", toStd(order.buyerPoNumber)}});
        return;
    }
    BuyerCompanies companies(*ctx.backend);
    const Json offer = offerJson(order, companies.of(order.buyerId), SellerOfferFlags{});
    // New, released by its seller, or saved after edit mode: offered (again).
    if (change == QLatin1String("created") || change == QLatin1String("released") || change == QLatin1String("edited"))
        hub.broadcast(topic, QStringLiteral("newPoAdded"), Json{{"po_data", offer}});
    // Lists that still hold it take the new values.
    if (change != QLatin1String("created") && change != QLatin1String("released"))
        hub.broadcast(topic, QStringLiteral("updatePurchaseOrderInfo"), offer);
}

// The second seller company of the tenant (complete for claiming), and the seeded offers the demo
// seller has removed.
void settleSeed(SellerOrdersContext& ctx)
{
    Store& main = ctx.backend->store();
    const std::optional<UserRow> seller = main.userByEmail(demoAccountOfKind(QStringLiteral("seller")).email);
    if (!seller)
        return;
    std::optional<UserRow> second = main.userByEmail(kSecondSellerEmail);
    if (!second) {
        UserRow row = *seller;
        // The id is chosen here so that the stored record carries it as well.
        row.id = 0;
        for (const UserRow& existing : main.users())
            row.id = std::max(row.id, existing.id);
        ++row.id;
        row.authId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        row.email = kSecondSellerEmail;
        Json user = row.user;
        user["email_id"] = toStd(kSecondSellerEmail);
        user["first_name"] = "Gail";
        user["last_name"] = "Coast";
        user["company_name"] = "Gulf Coast Metals";
        user["company_id"] = 503;
        user["auth_id"] = toStd(row.authId);
        user["id"] = row.id;
        row.user = user;
        main.insertUser(row);
        second = row;
    }
    if (!ctx.settings->profile(second->id))
        ctx.settings->setProfile(second->id, sellerProfileSeed(true));

    OrderListFilter offered;
    offered.tenant = seller->tenant;
    offered.statuses = {kOrderPending, kOrderReady};
    OrderStore& orders = ctx.backend->orders();
    orders.inTransaction([&] {
        for (OrderRow order : orders.list(offered)) {
            if (!order.header.contains(kSeedHiddenForFirstSeller))
                continue;
            order.header.erase(kSeedHiddenForFirstSeller);
            orders.setSellerHidden(order.id, seller->id, true);
            orders.save(order, false);
        }
    });
}

} // namespace seller_routes_detail

void addSellerOrderRoutes(Router& router, Backend& backend)
{
    namespace d = seller_routes_detail;
    auto ctx = std::make_shared<d::SellerOrdersContext>();
    ctx->backend = &backend;
    ctx->settings = std::make_unique<d::SellerSettingsStore>(backend.dataDir().filePath(QStringLiteral("seller-settings.sqlite3")));
    d::settleSeed(*ctx);
    backend.addOrderListener([ctx](const OrderRow& order, const QString& change) {
        try {
            d::announceOfferChange(*ctx, order, change);
        } catch (const std::exception& e) {
            qCWarning(lcDevSellerOrders).noquote() << "announcing" << order.buyerPoNumber << change << "failed:" << e.what();
        }
    });
    ctx->readyTimer = new QTimer(&backend);
    ctx->readyTimer->setInterval(1000);
    std::weak_ptr<d::SellerOrdersContext> weak = ctx;
    QObject::connect(ctx->readyTimer, &QTimer::timeout, &backend, [weak] {
        if (auto c = weak.lock()) {
            try {
                d::promoteReadyOffers(*c);
            } catch (const std::exception& e) {
                qCWarning(lcDevSellerOrders).noquote() << "promoting ready offers failed:" << e.what();
            }
        }
    });
    ctx->readyTimer->start();

    auto route = [ctx](Reply (*handler)(d::SellerOrdersContext&, Request&)) {
        return [ctx, handler](Request& request) { return handler(*ctx, request); };
    };
    router.add("GET", d::kSellerFn + QStringLiteral("orders/seller/available"), route(d::available));
    router.add("POST", d::kSellerFn + QStringLiteral("orders/seller/claim"), route(d::claim));
    router.add("POST", d::kSellerFn + QStringLiteral("test/orders/offer-now"), route(d::offerNow));
    router.add("POST", d::kSellerFn + QStringLiteral("orders/seller/visibility"), route(d::visibility));
    router.add("POST", d::kSellerFn + QStringLiteral("orders/seller/views"), route(d::views));
    router.add("POST", d::kSellerFn + QStringLiteral("notifications/ui-event-data"), route(d::saveUiEvent));
    router.add("GET", d::kSellerFn + QStringLiteral("notifications/ui-event-data"), route(d::readUiEvent));
}

} // namespace ferrolyn::devbackend
