// Seller claiming: the tenant's offered orders, the claim (first wins, in one
// transaction with a conditional update), each seller's own hidden and viewed
// flags, the viewed-orders badge value, the seller settings the claim gate
// saves, and the claim topic's events (a timer turns pending offers
// claimable).

#include "server/backend.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

Q_LOGGING_CATEGORY(lcDevSellerOrders, "ferrolyn.devbackend.seller_orders")

namespace ferrolyn::devbackend {

struct SeededSellerOffer {
    Json order;
    QString claimedBy;
    qint64 readyAtMs = 0;
    bool hiddenForFirstSeller = false;
};
std::vector<SeededSellerOffer> sellerOfferSeed(const QDateTime& now, int availMinutes, int stressCount);
Json sellerProfileSeed(bool complete);

namespace seller_routes_detail {

const QString kSellerFn = QStringLiteral("/functions/v1/");
const QString kSecondSellerEmail = QStringLiteral("seller2@demo.ferrolyn.test");

// The offers live in their own database file beside the main store.
class OfferStore {
public:
    explicit OfferStore(const QString& path)
    {
        m_connection = QStringLiteral("seller-offers-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_db.setDatabaseName(path);
        if (!m_db.open())
            throw std::runtime_error("cannot open the seller offers database");
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS offers (id TEXT PRIMARY KEY, tenant TEXT NOT NULL, "
                            "po TEXT NOT NULL UNIQUE, claimed_by TEXT NOT NULL, ready_at INTEGER NOT NULL DEFAULT 0, "
                            "winner INTEGER, seller_po TEXT, buyer_id INTEGER, data TEXT NOT NULL)"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS flags (user_id INTEGER NOT NULL, offer_id TEXT NOT NULL, "
                            "hidden INTEGER NOT NULL DEFAULT 0, viewed INTEGER NOT NULL DEFAULT 0, "
                            "PRIMARY KEY (user_id, offer_id))"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS profiles (user_id INTEGER PRIMARY KEY, data TEXT NOT NULL)"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ui_events (user_id INTEGER PRIMARY KEY, data TEXT NOT NULL)"));
    }
    ~OfferStore()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }

    QSqlQuery query(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            throw std::runtime_error(("seller offers: " + q.lastError().text()).toStdString());
        return q;
    }
    void run(QSqlQuery& q)
    {
        if (!q.exec())
            throw std::runtime_error(("seller offers: " + q.lastError().text()).toStdString());
    }
    void exec(const QString& sql)
    {
        QSqlQuery q = query(sql);
        run(q);
    }
    QSqlDatabase& db() { return m_db; }

    bool empty()
    {
        QSqlQuery q = query(QStringLiteral("SELECT COUNT(*) FROM offers"));
        run(q);
        return !q.next() || q.value(0).toLongLong() == 0;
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
    std::unique_ptr<OfferStore> offers;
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

Json offerRow(QSqlQuery& q, qint64 hidden, qint64 viewed)
{
    Json order = tryParseJson(q.value(QStringLiteral("data")).toByteArray()).value_or(Json::object());
    order["claimed_by"] = toStd(q.value(QStringLiteral("claimed_by")).toString());
    order["is_order_hidden"] = hidden != 0;
    order["is_order_view"] = viewed != 0;
    return order;
}

Reply available(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    QSqlQuery q = ctx.offers->query(QStringLiteral(
        "SELECT o.data, o.claimed_by, COALESCE(f.hidden, 0) AS hidden, COALESCE(f.viewed, 0) AS viewed FROM offers o "
        "LEFT JOIN flags f ON f.offer_id = o.id AND f.user_id = ? "
        "WHERE o.tenant = ? AND o.claimed_by IN ('PENDING', 'READY_TO_CLAIM') ORDER BY o.rowid"));
    q.addBindValue(caller.userId);
    q.addBindValue(caller.tenant);
    ctx.offers->run(q);
    Json list = Json::array();
    while (q.next())
        list.push_back(offerRow(q, q.value(QStringLiteral("hidden")).toLongLong(), q.value(QStringLiteral("viewed")).toLongLong()));
    return Reply::json(list);
}

// The seller's own PO number: the buyer's with its first "S" turned into "P".
QString sellerPoOf(const QString& buyerPo)
{
    QString po = buyerPo;
    const qsizetype s = po.indexOf(QLatin1Char('S'));
    if (s >= 0)
        po[s] = QLatin1Char('P');
    else
        po = QStringLiteral("P-") + po;
    return po;
}

Reply claim(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    const Json body = parseJsonObject(request);
    const QString po = requiredText(body, "buyer_po_number");
    OfferStore& store = *ctx.offers;
    const QString sellerPo = sellerPoOf(po);

    if (!store.db().transaction())
        throw std::runtime_error("seller offers: cannot start a transaction");
    int changed = 0;
    try {
        QSqlQuery update = store.query(QStringLiteral(
            "UPDATE offers SET claimed_by = 'CLAIMED', winner = ?, seller_po = ? "
            "WHERE po = ? AND tenant = ? AND claimed_by = 'READY_TO_CLAIM'"));
        update.addBindValue(caller.userId);
        update.addBindValue(sellerPo);
        update.addBindValue(po);
        update.addBindValue(caller.tenant);
        store.run(update);
        changed = update.numRowsAffected();
        if (!store.db().commit())
            throw std::runtime_error("seller offers: commit failed");
    } catch (...) {
        store.db().rollback();
        throw;
    }

    QSqlQuery read = store.query(QStringLiteral("SELECT claimed_by, winner, data, buyer_id FROM offers WHERE po = ? AND tenant = ?"));
    read.addBindValue(po);
    read.addBindValue(caller.tenant);
    store.run(read);
    if (!read.next())
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("This order is no longer available."));
    if (changed != 1) {
        if (read.value(0).toString() == QLatin1String("PENDING"))
            throw HttpError(422, QStringLiteral("not_ready"), QStringLiteral("This order cannot be claimed yet."));
        throw HttpError(409, QStringLiteral("already_claimed"), QStringLiteral("This order was just claimed by another supplier."));
    }
    const Json order = tryParseJson(read.value(2).toByteArray()).value_or(Json::object());
    const qint64 buyerId = read.value(3).toLongLong();

    const Json accepted{{"buyer_po_number", toStd(po)}};
    ctx.backend->realtime().broadcast(claimTopicOf(caller.tenant), QStringLiteral("poAccepted"), accepted);
    Json info = Json::object();
    info["buyer_po_number"] = toStd(po);
    info["seller_po_number"] = toStd(sellerPo);
    info["claimed_by"] = "CLAIMED";
    if (const auto seller = ctx.backend->store().userById(caller.userId); seller && seller->user.is_object())
        info["seller_company_name"] = seller->user.value("company_name", Json());
    ctx.backend->realtime().broadcast(userTopicOf(caller), QStringLiteral("updatePurchaseOrderInfo"), info);
    if (buyerId > 0) {
        Caller buyer;
        buyer.userId = buyerId;
        buyer.tenant = caller.tenant;
        ctx.backend->realtime().broadcast(userTopicOf(buyer), QStringLiteral("updatePurchaseOrderInfo"), info);
    }
    qCInfo(lcDevSellerOrders).noquote() << "claimed" << po << "by user" << caller.userId;
    return Reply::json(Json{{"buyer_po_number", toStd(po)},
                            {"buyer_internal_po", order.value("buyer_internal_po", Json())},
                            {"seller_po_number", toStd(sellerPo)}});
}

std::optional<QString> offerIdOf(OfferStore& store, const QString& id, const QString& tenant)
{
    QSqlQuery q = store.query(QStringLiteral("SELECT id FROM offers WHERE id = ? AND tenant = ?"));
    q.addBindValue(id);
    q.addBindValue(tenant);
    store.run(q);
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

void setFlag(OfferStore& store, qint64 userId, const QString& offerId, const char* column, bool value)
{
    // `column` is one of two fixed names, never outside input.
    QSqlQuery q = store.query(QStringLiteral("INSERT INTO flags (user_id, offer_id, %1) VALUES (?, ?, ?) "
                                             "ON CONFLICT (user_id, offer_id) DO UPDATE SET %1 = excluded.%1")
                                  .arg(QLatin1String(column)));
    q.addBindValue(userId);
    q.addBindValue(offerId);
    q.addBindValue(value ? 1 : 0);
    store.run(q);
}

Reply visibility(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    const Json body = parseJsonObject(request);
    const QString id = requiredText(body, "id");
    const auto hide = body.find("hide");
    if (hide == body.end() || !hide->is_boolean())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("hide must be true or false."));
    if (!offerIdOf(*ctx.offers, id, caller.tenant))
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such order."));
    setFlag(*ctx.offers, caller.userId, id, "hidden", hide->get<bool>());
    ctx.backend->realtime().broadcast(userTopicOf(caller), QStringLiteral("poPreviewListRefresh"),
                                      Json{{"id", toStd(id)}, {"hide", hide->get<bool>()}});
    return Reply::json(Json{{"success", true}});
}

Reply views(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    const QString id = requiredText(parseJsonObject(request), "id");
    if (!offerIdOf(*ctx.offers, id, caller.tenant))
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such order."));
    setFlag(*ctx.offers, caller.userId, id, "viewed", true);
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
    QSqlQuery q = ctx.offers->query(QStringLiteral("INSERT OR REPLACE INTO ui_events (user_id, data) VALUES (?, ?)"));
    q.addBindValue(caller.userId);
    q.addBindValue(QString::fromUtf8(dumpJson(*list)));
    ctx.offers->run(q);
    return Reply::json(Json{{"success", true}});
}

Reply readUiEvent(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = ctx.backend->sessions().require(request);
    QSqlQuery q = ctx.offers->query(QStringLiteral("SELECT data FROM ui_events WHERE user_id = ?"));
    q.addBindValue(caller.userId);
    ctx.offers->run(q);
    // The saved list travels as JSON text, as the hosted backend keeps it.
    const QString text = q.next() ? q.value(0).toString() : QStringLiteral("[]");
    return Reply::json(Json{{"viewedOrdersListForBadgeCount", toStd(text)}});
}

Json profileOf(SellerOrdersContext& ctx, const Caller& caller)
{
    return ctx.offers->profile(caller.userId).value_or(sellerProfileSeed(false));
}

Reply sellerSettings(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    const Json profile = profileOf(ctx, caller);
    const std::optional<UserRow> row = ctx.backend->store().userById(caller.userId);
    const Json user = row && row->user.is_object() ? row->user : Json::object();
    Json settingsUser = Json::object();
    for (const char* key : {"first_name", "last_name", "email_id"})
        settingsUser[key] = user.contains(key) && user[key].is_string() ? user[key] : Json(nullptr);
    settingsUser["phone"] = profile.value("phone", Json(""));
    return Reply::json(Json{{"user", settingsUser},
                            {"company", profile.value("company", Json::object())},
                            {"shipments", profile.value("shipments", Json::object())},
                            {"payments", Json::object()}});
}

void broadcastSettings(SellerOrdersContext& ctx, const Caller& caller, Request& request)
{
    const Reply settings = sellerSettings(ctx, request);
    ctx.backend->realtime().broadcast(userTopicOf(caller), QStringLiteral("updateSellerSettings"),
                                      Json{{"data", tryParseJson(settings.body).value_or(Json::object())}});
}

Reply saveCompany(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    const Json body = parseJsonObject(request);
    const auto address = body.find("company_address");
    if (address == body.end() || !address->is_object())
        throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("company_address is required."));
    Json stored = Json::object();
    for (const char* key : {"line1", "city", "zip"})
        stored[key] = toStd(requiredText(*address, key));
    stored["line2"] = address->value("line2", Json());
    const Json stateId = address->value("state_id", Json());
    if (!stateId.is_number_integer())
        throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("Please choose a state."));
    stored["state_id"] = stateId;
    for (const Json& state : referenceData().value("states", Json::array())) {
        if (state.value("id", Json()) == stateId)
            stored["state_code"] = state.value("code", Json(""));
    }
    Json profile = profileOf(ctx, caller);
    Json company = profile.value("company", Json::object());
    company["address"] = stored;
    if (body.contains("company_name") && body["company_name"].is_string())
        company["name"] = body["company_name"];
    for (const char* key : {"send_invoices_to", "shipping_docs_to"}) {
        if (body.contains(key))
            company[key] = body[key];
    }
    profile["company"] = company;
    ctx.offers->setProfile(caller.userId, profile);
    broadcastSettings(ctx, caller, request);
    return Reply::json(Json{{"success", true}});
}

Reply saveProfile(SellerOrdersContext& ctx, Request& request)
{
    const Caller caller = requireSeller(*ctx.backend, request);
    const Json body = parseJsonObject(request);
    const QString phone = requiredText(body, "phone");
    QString digits;
    for (QChar c : phone) {
        if (c.isDigit())
            digits += c;
    }
    if (digits.size() < 10)
        throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("A phone number needs 10 digits."));
    Json profile = profileOf(ctx, caller);
    profile["phone"] = toStd(digits);
    ctx.offers->setProfile(caller.userId, profile);
    broadcastSettings(ctx, caller, request);
    return Reply::json(Json{{"success", true}});
}

// Pending offers whose time has come turn claimable, announced on their tenant's topic.
void promoteReadyOffers(SellerOrdersContext& ctx)
{
    OfferStore& store = *ctx.offers;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QSqlQuery due = store.query(QStringLiteral("SELECT po, tenant FROM offers WHERE claimed_by = 'PENDING' AND ready_at <= ?"));
    due.addBindValue(now);
    store.run(due);
    std::vector<std::pair<QString, QString>> ready;
    while (due.next())
        ready.emplace_back(due.value(0).toString(), due.value(1).toString());
    for (const auto& [po, tenant] : ready) {
        QSqlQuery update = store.query(QStringLiteral("UPDATE offers SET claimed_by = 'READY_TO_CLAIM' WHERE po = ? AND claimed_by = 'PENDING'"));
        update.addBindValue(po);
        store.run(update);
        if (update.numRowsAffected() == 1)
            ctx.backend->realtime().broadcast(claimTopicOf(tenant), QStringLiteral("newPoToClaim"), Json{{"buyer_po_number", toStd(po)}});
    }
}

int availMinutesOfSeed()
{
    const Json settings = referenceData().value("general_settings", Json::object());
    const Json minutes = settings.value("seller_avail_in_minutes", Json(3));
    return minutes.is_number_integer() ? minutes.get<int>() : 3;
}

void seedOffers(SellerOrdersContext& ctx)
{
    Store& main = ctx.backend->store();
    const std::optional<UserRow> seller = main.userByEmail(QStringLiteral("seller@demo.ferrolyn.test"));
    const std::optional<UserRow> buyer = main.userByEmail(QStringLiteral("buyer@demo.ferrolyn.test"));
    if (!seller)
        return;
    // The second seller company of the tenant, complete for claiming.
    std::optional<UserRow> second = main.userByEmail(kSecondSellerEmail);
    if (!second) {
        UserRow row = *seller;
        row.id = 0;
        row.authId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        row.email = kSecondSellerEmail;
        Json user = row.user;
        user["email_id"] = toStd(kSecondSellerEmail);
        user["first_name"] = "Gail";
        user["last_name"] = "Coast";
        user["company_name"] = "Gulf Coast Metals";
        user["company_id"] = 503;
        user["auth_id"] = toStd(row.authId);
        row.user = user;
        row.id = main.insertUser(row);
        row.user["id"] = row.id;
        second = row;
    }
    ctx.offers->setProfile(second->id, sellerProfileSeed(true));
    bool okStress = false;
    const int stress = qEnvironmentVariableIntValue("FERROLYN_DEV_SELLER_OFFERS", &okStress);
    const auto offers = sellerOfferSeed(QDateTime::currentDateTimeUtc(), availMinutesOfSeed(), okStress ? stress : 0);
    OfferStore& store = *ctx.offers;
    store.db().transaction();
    for (const SeededSellerOffer& offer : offers) {
        QSqlQuery q = store.query(QStringLiteral(
            "INSERT OR IGNORE INTO offers (id, tenant, po, claimed_by, ready_at, buyer_id, data) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(jsonToText(offer.order["id"]));
        q.addBindValue(seller->tenant);
        q.addBindValue(jsonToText(offer.order["buyer_po_number"]));
        q.addBindValue(offer.claimedBy);
        q.addBindValue(offer.readyAtMs);
        q.addBindValue(buyer ? buyer->id : 0);
        q.addBindValue(QString::fromUtf8(dumpJson(offer.order)));
        store.run(q);
        if (offer.hiddenForFirstSeller)
            setFlag(store, seller->id, jsonToText(offer.order["id"]), "hidden", true);
    }
    store.db().commit();
}

} // namespace seller_routes_detail

// Announces a new offer to the sellers of the tenant (checkout calls this).
void announceSellerOffer(Backend& backend, const QString& tenant, const Json& order)
{
    backend.realtime().broadcast(seller_routes_detail::claimTopicOf(tenant), QStringLiteral("newPoAdded"),
                                 Json{{"po_data", order}});
}

// Tells the sellers of the tenant that a buyer cancelled an offer.
void announceSellerOfferCancelled(Backend& backend, const QString& tenant, const QString& buyerPo)
{
    backend.realtime().broadcast(seller_routes_detail::claimTopicOf(tenant), QStringLiteral("poCancel"),
                                 Json{{"buyer_po_number", toStd(buyerPo)}});
}

void addSellerOrderRoutes(Router& router, Backend& backend)
{
    namespace d = seller_routes_detail;
    auto ctx = std::make_shared<d::SellerOrdersContext>();
    ctx->backend = &backend;
    ctx->offers = std::make_unique<d::OfferStore>(backend.dataDir().filePath(QStringLiteral("seller-offers.sqlite3")));
    if (ctx->offers->empty())
        d::seedOffers(*ctx);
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
    router.add("POST", d::kSellerFn + QStringLiteral("orders/seller/visibility"), route(d::visibility));
    router.add("POST", d::kSellerFn + QStringLiteral("orders/seller/views"), route(d::views));
    router.add("POST", d::kSellerFn + QStringLiteral("notifications/ui-event-data"), route(d::saveUiEvent));
    router.add("GET", d::kSellerFn + QStringLiteral("notifications/ui-event-data"), route(d::readUiEvent));
    router.add("GET", d::kSellerFn + QStringLiteral("seller/settings"), route(d::sellerSettings));
    router.add("POST", d::kSellerFn + QStringLiteral("seller/settings/company"), route(d::saveCompany));
    router.add("POST", d::kSellerFn + QStringLiteral("seller/settings/profile"), route(d::saveProfile));
}

} // namespace ferrolyn::devbackend
