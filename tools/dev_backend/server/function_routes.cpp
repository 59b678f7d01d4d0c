// The REST functions under /functions/v1: reference data, the catalogue,
// product tags, notifications, ZIP codes, saved searches, pricing and the PDF export.

#include "server/auth_bodies.h"
#include "server/admin_impersonation.h"
#include "server/admin_multiplier_matrix.h"
#include "server/admin_settings_store.h"
#include "server/admin_guard.h"
#include "server/backend.h"
#include "server/deleted_items_store.h"
#include "server/pdf_writer.h"

#include "seed/seed_data.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace ferrolyn::devbackend {

namespace {

// The query's "tenant": the configuration and status are a tenant's own.
QString requiredTenantQuery(const Request& request)
{
    // An absent item reads as an empty text, so a missing tenant and a blank one end in the same
    // 400.
    const QString tenant = request.query.queryItemValue(QStringLiteral("tenant")).trimmed();
    if (tenant.isEmpty())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"tenant\" is required."));
    return tenant;
}

// Puts a reply's payload under "data". Not every route here uses it: some answer with the bare
// value, so check the handler before changing a reply's shape.
Json wrapped(const Json& data)
{
    return Json{{"data", data}};
}

// The acknowledgement of a call with nothing of its own to return: {"data": {"success": true}}.
Json ok()
{
    return wrapped(Json{{"success", true}});
}

// A JSON array of id texts (numbers are taken as their decimal text); a 400 otherwise.
QStringList idList(const Json& value, const char* what)
{
    // A missing key reaches this as null and is refused, while an empty list passes and leaves the
    // caller with nothing to do.
    if (!value.is_array())
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("%1 must be a list of ids.").arg(QString::fromUtf8(what)));
    QStringList ids;
    for (const Json& item : value) {
        // Trimming comes before the duplicate test, so [7, " 7 ", "", "a"] gives "7" and "a", in
        // the order first seen.
        const QString id = jsonToText(item).trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// Joins prefix, tenant and user id into the topic of one user. The prefix brings its own colon:
// "user:" for user 12 of tenant "acme" gives "user:acme:12".
QString personalTopic(const char* prefix, const Caller& caller)
{
    return QString::fromLatin1(prefix) + caller.tenant + QLatin1Char(':') + QString::number(caller.userId);
}

// Every id must belong to the caller: a 403 before anything changes otherwise.
void requireOwnRows(Backend& backend, const QString& table, const QStringList& ids, const Caller& caller)
{
    for (const QString& id : ids) {
        // An id with no stored row has no owner and passes. Saving a search under a new id relies
        // on this, and the update loops simply find no row to change for it.
        const auto owner = backend.store().rowOwner(table, id);
        if (owner && *owner != caller.userId)
            throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Row %1 belongs to another user.").arg(id));
    }
}

void addReferenceRoutes(Router& router, Backend& backend)
{
    // The handlers run long after this function returns, so they capture this pointer by value;
    // the backend has to outlive the router's use of them.
    Backend* b = &backend;
    // The build's client id picks the variant: the customer firms with rules of
    // their own share the demo tenant's data; the flags follow the backend's settings.
    router.add("GET", kFunctionsPath + QStringLiteral("reference-data/app-config"), [b](Request& request) {
        // This call and the status call below ask for the publishable key, not a session, so a
        // client can make them before anyone has signed in.
        b->requirePublishableKey(request);
        Json config = appConfig();
        const QString client = requiredTenantQuery(request);
        static const QStringList variants = {QStringLiteral("mardex"), QStringLiteral("zdx"), QStringLiteral("duvanel"),
                                             QStringLiteral("kestrom")};
        // The match is exact, case included. Any other tenant keeps the "clientId" that
        // appConfig() gave.
        if (variants.contains(client))
            config["clientId"] = toStd(client);
        // Both flags are read at each request, not when the route is added.
        config["external_api_enabled"] = b->settings().externalApi;
        config["admin_sandbox_from_env"] = b->settings().adminSandboxFromEnv;
        return Reply::json(config);
    });
    router.add("GET", kFunctionsPath + QStringLiteral("reference-data/app-status"), [b](Request& request) {
        b->requirePublishableKey(request);
        // Called for its check alone: the status does not depend on the tenant, but a request
        // without one is still a 400.
        requiredTenantQuery(request);
        return Reply::json(appStatus());
    });

    router.add("GET", kFunctionsPath + QStringLiteral("reference-data"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        return Reply::json(referenceDataWithMatrix(*b, caller.tenant)); // brackets follow a saved matrix
    });
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/spread"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const auto row = b->store().userById(caller.userId);
        // A valid session whose user row cannot be found gets an empty object instead of an error.
        return Reply::json(row ? buyerSpread(accountOf(*row)) : Json::object());
    });
    router.add("GET", kFunctionsPath + QStringLiteral("reference-data/imagekit-flags"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        return Reply::json(imageKitFlagRows(*b, caller.tenant)); // what the tenant's admins switched
    });

    router.add("GET", kFunctionsPath + QStringLiteral("reference-data/catalog-version"), [b](Request& request) {
        b->sessions().require(request);
        // Reads the same two keys that the publish route below writes, at request time, so a
        // publish shows in the next reply.
        auto version = [b](const char* key) { return b->store().meta(QString::fromLatin1(key)); };
        return Reply::json(Json{{"search", Json{{"version", version("catalog_search_version")}}},
                                {"pricing", Json{{"version", version("catalog_pricing_version")}}}});
    });

    // Holds the encoded catalogue between requests. It is a shared pointer because a lambda's
    // by-value captures are const and a copied handler would otherwise carry a buffer of its own.
    auto catalogue = std::make_shared<QByteArray>();
    router.add("GET", kFunctionsPath + QStringLiteral("reference-data/products"), [b, catalogue](Request& request) {
        b->sessions().require(request);
        // Empty stands for "not encoded yet": the first request pays for the encoding and later
        // ones get the same bytes.
        if (catalogue->isEmpty())
            *catalogue = encodeCatalogue(b->catalogue(), b->keys());
        return Reply::bytes(*catalogue, "text/plain; charset=utf-8");
    });

    // An admin publishes a new catalogue: versions move on and every client of the tenant hears it.
    router.add("POST", kFunctionsPath + QStringLiteral("admin/catalog/publish"), [b](Request& request) {
        const Caller caller = requireAdmin(*b, request, AdminAccess::Admin);
        // A body that does not parse counts as an empty object, so a publish with no body is a
        // products publish.
        const Json body = tryParseJson(request.body).value_or(Json::object());
        // The object test comes first because valid JSON may also be a list or a plain value. Any
        // sheet other than "prices" moves the search version.
        const bool prices = body.is_object() && jsonString(body, "sheet") == QLatin1String("prices");
        const QString key = prices ? QStringLiteral("catalog_pricing_version") : QStringLiteral("catalog_search_version");
        // UTC, fixed width and down to the millisecond: a later version sorts after an earlier one
        // even as text, and two publishes within one second still differ.
        const QString next = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
        // Stored before the broadcast, so a client that reacts by asking for the catalogue version
        // already reads the new one.
        b->store().setMeta(key, next);
        b->realtime().broadcast(QStringLiteral("catalog-update:") + caller.tenant,
                                QStringLiteral("ui/background-activity/trigger"),
                                Json{{"sheet", prices ? "prices" : "products"}, {"version", next}});
        return Reply::json(wrapped(Json{{"version", next}}));
    });

    router.add("POST", kFunctionsPath + QStringLiteral("admin/impersonate"), [b](Request& request) {
        const Caller caller = requireAdmin(*b, request, AdminAccess::Admin);
        // Admin access is not enough by itself; the account also needs this permission of its own.
        if (!caller.canImpersonate)
            throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("This account may not impersonate."));
        const Json body = openBody(request, b->keys());
        const auto target = b->store().userByEmail(requiredText(body, "email"));
        // A user of another tenant gets the same 404 as an unknown address, so the reply does not
        // reveal that the account exists elsewhere.
        if (!target || target->tenant != caller.tenant)
            throw HttpError(404, QStringLiteral("user_not_found"), QStringLiteral("No such user."));
        // A caller who is already impersonating cannot start a second impersonation from there.
        // The target must rank strictly lower: with a caller of rank 3, a target of rank 2 passes
        // and one of rank 3 is refused.
        if (caller.impersonatorId != 0 || roleRank(target->role) >= roleRank(caller.role))
            throw HttpError(403, QStringLiteral("forbidden"),
                            QStringLiteral("You cannot impersonate a user of equal or higher role."));
        // Recorded under the admin's id, with the target in the details, before the session is
        // issued.
        b->store().record(QStringLiteral("impersonation"), caller.userId, Json{{"target", target->id}});
        // User and role are the target's, while the session also carries the caller's id as the
        // impersonator; that id is what the nesting check above looks at on a later call.
        return Reply::json(Json{{"user", target->user}, {"role", target->role},
                                {"session", b->sessions().issueImpersonated(*target, caller.userId)}});
    });
}

// The stored mapping (product id -> tag) with a save laid over it. A save is a mapping of its own,
// or {"cart_items": [{"product_id", "product_tag"}]} from an order line; an empty or null tag
// removes the product's entry. Other products keep their tags.
Json mergedProductTags(Backend& backend, const Caller& caller, const Json& save)
{
    Json mapping = Json::object();
    // A stored mapping wins over the seeded tags. The result of this merge is stored whole, so the
    // first save copies the seeds into the user's own mapping and they are not consulted again
    // after that.
    if (auto stored = backend.store().productTags(caller.userId); stored && stored->is_object()) {
        mapping = *stored;
    } else if (const auto row = backend.store().userById(caller.userId)) {
        const Json seeded = productTags(accountOf(*row), backend.catalogue());
        if (seeded.is_object())
            mapping = seeded;
    }
    auto put = [&mapping](const Json& product, const Json& tag) {
        const QString id = jsonToText(product).trimmed();
        if (id.isEmpty())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("Each tag needs a product id."));
        if (tag.is_null() || jsonToText(tag).trimmed().isEmpty())
            mapping.erase(toStd(id));
        else
            mapping[toStd(id)] = toStd(jsonToText(tag).trimmed());
    };
    // Lines are read from "cart_items", and at() throws without that key, so the caller checks for
    // the list first. When a product appears twice, the later line wins.
    for (const Json& item : save.at("cart_items")) {
        if (!item.is_object())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("Each tag is an object."));
        // "line_id" must be present although the merge does not use it.
        requireKeys(item, {"line_id", "product_id", "product_tag"});
        put(item["product_id"], item["product_tag"]);
    }
    return mapping;
}

void addTagRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    const QString path = kFunctionsPath + QStringLiteral("user/company/product-tags");
    router.add("GET", path, [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        // Falls back to the seeded tags just as the merge does, so a client sees the same starting
        // mapping that its first save will build on.
        if (auto stored = b->store().productTags(caller.userId))
            return Reply::json(*stored);
        const auto row = b->store().userById(caller.userId);
        return Reply::json(row ? productTags(accountOf(*row), b->catalogue()) : Json::object());
    });
    router.add("POST", path, [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        // Called for its check: the order number is required but plays no part in the merge, since
        // tags belong to the user and the product.
        requiredText(body, "po_number");
        requireKeys(body, {"cart_items"});
        if (!body["cart_items"].is_array())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"cart_items\" is a list of lines."));
        const Json merged = mergedProductTags(*b, caller, body);
        b->store().setProductTags(caller.userId, merged);
        // Sends the full mapping and not just the changed lines, so a listener can replace its
        // copy and needs no rule for removed tags.
        b->realtime().broadcast(personalTopic("user:", caller), QStringLiteral("updateProductTag"), merged);
        return Reply::json(ok());
    });
}

void addNotificationRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    const QString table = QStringLiteral("notifications");
    router.add("GET", kFunctionsPath + QStringLiteral("notifications/in-app"), [b, table](Request& request) {
        const Caller caller = b->sessions().require(request);
        // Newest first by "created_date", as the hosted list is; rows without
        // one keep the store's order (latest stored first) after them.
        std::vector<std::pair<QDateTime, Json>> kept;
        for (Json& row : b->store().rows(table, caller.userId)) {
            // Clearing only sets a flag: the row stays in the store and is left out of this list.
            if (row.value("cleared", false))
                continue;
            const auto created = row.find("created_date");
            // Starts out invalid and stays so when the date is missing; a text that is not an ISO
            // date also parses to an invalid value. Both kinds end up at the tail of the list.
            QDateTime at;
            if (created != row.end() && created->is_string())
                at = QDateTime::fromString(fromStd(created->get<std::string>()), Qt::ISODate);
            // The row is moved from here, so the flag and the date have to be read before this
            // point.
            kept.emplace_back(at, std::move(row));
        }
        // Two undated rows compare as equal in both directions, which keeps this a valid ordering
        // and lets the stable sort preserve their store order. Rows dated none, Monday, none,
        // Tuesday come out as Tuesday, Monday, none, none.
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
            return a.first.isValid() && (!b.first.isValid() || a.first > b.first);
        });
        Json list = Json::array();
        for (auto& [at, row] : kept)
            list.push_back(std::move(row));
        return Reply::json(list);
    });
    // Shared by the three routes below, which differ in the flag they set. Ownership of the whole
    // list is checked before the first write, so one foreign id leaves all the rows unchanged.
    auto update = [b, table](const Caller& caller, const QStringList& ids, const char* flag) {
        requireOwnRows(*b, table, ids, caller);
        for (const Json& row : b->store().rows(table, caller.userId)) {
            const QString id = jsonToText(row.value("notification_id", Json()));
            if (!ids.contains(id))
                continue;
            // The whole row is written back, so the change is made on a full copy; writing the
            // flag alone would lose the other fields.
            Json changed = row;
            changed[flag] = true;
            b->store().putRow(table, id, caller.userId, changed);
        }
    };
    router.add("POST", kFunctionsPath + QStringLiteral("notifications/in-app/read"), [b, update](Request& request) {
        const Caller caller = b->sessions().require(request);
        // Here the body is itself the list of ids; the two routes below take the list from
        // "notification_id".
        update(caller, idList(parseJsonBody(request), "The body"), "is_read_in_app");
        return Reply::json(ok());
    });
    router.add("POST", kFunctionsPath + QStringLiteral("notifications/in-app/clear"), [b, update](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        update(caller, idList(body.value("notification_id", Json()), "\"notification_id\""), "cleared");
        return Reply::json(ok());
    });
    router.add("POST", kFunctionsPath + QStringLiteral("notifications/mark-as-read"), [b, update](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        // Required but not used further: the rows are marked for the user, not for one device.
        requiredText(body, "device_id");
        // "is_read" is a separate flag from the "is_read_in_app" set by the read route, so setting
        // one does not touch the other.
        update(caller, idList(body.value("notification_id", Json()), "\"notification_id\""), "is_read");
        return Reply::json(ok());
    });
}

void addUserLookupRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    router.add("GET", kFunctionsPath + QStringLiteral("user/zip-codes/([^/]+)"), [b](Request& request) {
        // A valid session is enough; without one the publishable key is demanded, which lets a
        // visitor look up a ZIP code before signing in. void() is there because both arms of the
        // conditional must have the same type.
        b->sessions().verify(request.bearer()) ? void() : b->requirePublishableKey(request);
        const QString zip = request.params.value(0).trimmed();
        QString state = request.query.queryItemValue(QStringLiteral("state_id")).trimmed();
        // The client sends the reference state's id; a two-letter code works too.
        bool numeric = false;
        // Texts such as "TX" or an empty one do not parse, so they keep their value and skip the
        // id lookup. An id without a known code also stays as typed and goes into the comparison
        // below as its digits.
        const qint64 stateId = state.toLongLong(&numeric);
        if (numeric)
            if (const std::string code = stateCodeForId(stateId); !code.empty())
                state = fromStd(code);
        if (const std::optional<ZipCode> code = lookupZipCode(zip)) {
            // With no state given there is nothing to compare and the ZIP code alone decides. "tx"
            // matches "TX".
            if (!state.isEmpty() && state.compare(code->state, Qt::CaseInsensitive) != 0)
                throw HttpError(422, QStringLiteral("zip_state_mismatch"),
                                QStringLiteral("ZIP code %1 is not in %2.").arg(zip, state));
            // An unknown city is sent as null, not as an empty text.
            return Reply::json(wrapped(Json{{"zip_code", code->zip},
                                            {"city", code->city.isEmpty() ? Json(nullptr) : Json(code->city)},
                                            {"state", code->state}}));
        }
        throw HttpError(404, QStringLiteral("zip_not_found"), QStringLiteral("Unknown ZIP code."));
    });
    router.add("POST", kFunctionsPath + QStringLiteral("user/email-availability"), [b](Request& request) {
        b->requirePublishableKey(request);
        const QString email = requiredText(parseJsonObject(request), "email_id");
        // A taken address is answered as an ordinary reply with "error_message", not as an
        // HttpError, so a client has to look at the body and not at the status.
        if (b->store().userByEmail(email))
            return Reply::json(Json{{"error_message", "This e-mail address is already registered."}});
        return Reply::json(wrapped(Json{{"available", true}}));
    });
}

void addSavedSearchRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    const QString table = QStringLiteral("saved_searches");
    const QString path = kFunctionsPath + QStringLiteral("buyer/saved-searches");
    router.add("GET", path, [b, table](Request& request) {
        const Caller caller = b->sessions().require(request);
        Json list = Json::array();
        for (const Json& row : b->store().rows(table, caller.userId)) {
            // Deleted searches share the table with the live ones, so a reader that wants live
            // rows has to filter them out as here.
            if (!isSoftDeleted(row))
                list.push_back(row);
        }
        return Reply::json(wrapped(list));
    });
    router.add("POST", path, [b, table](Request& request) {
        const Caller caller = b->sessions().require(request);
        Json search = parseJsonObject(request);
        // The app's name field holds at most this many characters.
        constexpr int kMaxTitleLength = 100;
        const Json title = search.value("title", Json());
        // The length counts UTF-16 units, so a character outside the basic plane, such as most
        // emoji, counts as two. A name of 100 units passes and one of 101 is refused; a title that
        // is not text skips this test.
        if (title.is_string() && jsonToText(title).size() > kMaxTitleLength)
            throw HttpError(422, QStringLiteral("title_too_long"),
                            QStringLiteral("A search name can be at most %1 characters.").arg(kMaxTitleLength));
        requireKeys(search, {"title", "zipcode", "order_size", "source", "products"});
        requireKeysOfEach(search, "products", {"product_id", "product_description", "price", "price_unit",
                                               "domestic_material_only", "domestic_required"});
        QString id = jsonToText(search.value("id", Json())).trimmed();
        // A blank id means a new search. An id the client supplies is kept, even when no row has
        // it yet.
        if (id.isEmpty())
            id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Has to come before putRow, which writes the row under the caller's id: another user's
        // search is refused here instead of being overwritten.
        requireOwnRows(*b, table, {id}, caller);
        // The stored row is what the client reads back: a creation time kept
        // across updates, the owner, the line count and the 0/1 flags.
        Json previous;
        // The scan includes rows in the recycle bin, so a search saved again under a deleted row's
        // id keeps its first creation time.
        for (const Json& row : b->store().rows(table, caller.userId))
            if (jsonToText(row.value("id", Json())) == id)
                previous = row;
        // Taken once, so a new search has equal creation and update times.
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        search["id"] = id;
        search["user_id"] = toStd(QString::number(caller.userId));
        // Overwrites whatever "created_at" the client sent; only the stored row's value counts.
        search["created_at"] = previous.is_object() && previous.contains("created_at") ? previous["created_at"]
                                                                                      : Json(toStd(now));
        search["updated_at"] = toStd(now);
        const Json products = search.value("products", Json::array());
        search["item_count"] = products.is_array() ? products.size() : 0;
        // Undoes the mark set by the expire-pricing route: a save counts as freshly priced.
        search["pricing_expired"] = 0;
        // Together with "is_active" this puts the row among the live searches, also when the id
        // belonged to a deleted one.
        search["is_deleted"] = 0;
        search["is_active"] = 1;
        b->store().putRow(table, id, caller.userId, search);
        // Listeners get the whole stored row with the fields filled in above, while the caller's
        // reply carries just the id.
        b->realtime().broadcast(personalTopic("saved-search:", caller), QStringLiteral("updatedSavedSearchProducts"),
                                search);
        return Reply::json(Json{{"id", toStd(id)}});
    });
    router.add("DELETE", path, [b, table](Request& request) {
        const Caller caller = b->sessions().require(request);
        const QStringList ids = idList(parseJsonBody(request), "The body");
        requireOwnRows(*b, table, ids, caller);
        // Into the recycle bin, not gone: the buyer may restore it.
        for (const Json& row : b->store().rows(table, caller.userId)) {
            const QString id = jsonToText(row.value("id", Json()));
            // A row already in the bin is skipped; marking it again would replace its deletion
            // time with the present one.
            if (ids.contains(id) && !isSoftDeleted(row))
                b->store().putRow(table, id, caller.userId, softDeletedRow(row, true));
        }
        // Carries the ids as requested, not just the rows changed by this call.
        b->realtime().broadcast(personalTopic("saved-search:", caller), QStringLiteral("removedSavedSearchProducts"),
                                Json{{"removed_ids", ids}});
        return Reply::json(wrapped(true));
    });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/expire-pricing"), [b, table](Request& request) {
        const Caller caller = b->sessions().require(request);
        const QStringList ids = idList(parseJsonBody(request), "The body");
        requireOwnRows(*b, table, ids, caller);
        for (const Json& row : b->store().rows(table, caller.userId)) {
            const QString id = jsonToText(row.value("id", Json()));
            if (!ids.contains(id))
                continue;
            Json changed = row;
            // Lasts until the search is saved again, which sets it back to 0.
            changed["pricing_expired"] = 1;
            b->store().putRow(table, id, caller.userId, changed);
        }
        b->realtime().broadcast(personalTopic("saved-search:", caller), QStringLiteral("updatedSearchList"),
                                Json{{"updated_ids", ids}});
        return Reply::json(wrapped(true));
    });
    // Calls the hosted backend only records, each with the keys it cannot go without.
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/pricing-feedback"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        requireKeys(body, {"product_id", "price_per_unit", "price_unit", "zip", "qty", "order_size",
                           "original_price_per_unit", "original_price_unit", "original_zip"});
        b->store().record(QStringLiteral("buyer/pricing-feedback"), caller.userId, body);
        return Reply::json(ok());
    });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/search-price-data"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonBody(request);
        // An empty list is refused here, unlike the id lists above, because there would be nothing
        // to record.
        if (!body.is_array() || body.empty())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("The body is a list of selections."));
        // The selections are checked before the single record is written, so one incomplete entry
        // means that nothing of the list is kept.
        for (const Json& selection : body) {
            requireKeys(selection, {"session_id", "line_session_id", "product_id", "description", "price_shared",
                                    "price_share_unit", "search_price_unit", "zip_code", "order_size"});
            requireMemberKeys(selection, "price", {"price_ft", "price_lb", "price_cwt", "price_pc"});
        }
        b->store().record(QStringLiteral("buyer/search-price-data"), caller.userId, body);
        return Reply::json(ok());
    });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/create-po-search"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        requireKeys(body, {"session_id", "keyword", "status", "source", "line_session_id"});
        b->store().record(QStringLiteral("buyer/create-po-search"), caller.userId, body);
        return Reply::json(ok());
    });
}

// Reads the order size that both pricing routes use for a whole request; it applies to each
// product or line alike.
qint64 orderSizeOf(const Json& body)
{
    const auto size = jsonNumber(body, "order_size");
    // Zero is accepted; a missing or negative size is a 400.
    if (!size || *size < 0)
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"order_size\" must be a number."));
    // The cast drops the fraction, so 999.9 is priced as 999.
    return qint64(*size);
}

void addPricingRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    router.add("POST", kFunctionsPath + QStringLiteral("pricing/calculate"), [b](Request& request) {
        b->sessions().require(request);
        const Json body = openBody(request, b->keys());
        // Required from the client, but the prices below are worked out from product, order size
        // and weights alone.
        requiredText(body, "zip_code");
        const qint64 orderSize = orderSizeOf(body);
        const Json ids = body.value("product_id", Json());
        if (!ids.is_array())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"product_id\" must be a list."));
        const ProductWeights& weights = b->productWeights();
        Json prices = Json::object();
        for (const Json& id : ids) {
            // The type test runs first, so get() is not reached for a text or a fraction: "12" and
            // 12.5 are both refused, as are 0 and -3.
            if (!id.is_number_integer() || id.get<qint64>() <= 0)
                throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("Product ids are positive numbers."));
            // JSON object keys are texts, so the ids [5, 7] give {"5": ..., "7": ...}. An id
            // listed twice ends up as one entry.
            prices[std::to_string(id.get<qint64>())] = unitPricesFor(id.get<qint64>(), orderSize, weights);
        }
        // The prices leave encrypted with the backend's keys, so a client needs the matching key
        // to read them.
        return Reply::json(encryptPricingReply(prices, b->keys()));
    });
    router.add("POST", kFunctionsPath + QStringLiteral("pricing/calculate/po"), [b](Request& request) {
        b->sessions().require(request);
        const Json body = openBody(request, b->keys());
        requiredText(body, "zip_code");
        const qint64 orderSize = orderSizeOf(body);
        const Json lines = body.value("line_items", Json());
        if (!lines.is_array())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"line_items\" must be a list."));
        const ProductWeights& weights = b->productWeights();
        Json priced = Json::array();
        for (const Json& line : lines) {
            if (!line.is_object())
                throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("Each line item is an object."));
            const auto id = jsonNumber(line, "product_id");
            if (!id || *id <= 0)
                throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("Each line needs a product id."));
            // Each line comes back with its own fields plus "prices", which replaces a value the
            // client sent under that name. The result is a list, so order and repeated products
            // survive, unlike in the reply keyed by id above.
            Json out = line;
            out["prices"] = unitPricesFor(qint64(*id), orderSize, weights);
            priced.push_back(out);
        }
        return Reply::json(encryptPricingReply(priced, b->keys()));
    });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer-pdf/export-pdf"), [b](Request& request) {
        b->sessions().require(request);
        const Json body = parseJsonObject(request);
        // Leaving "items" out gives an empty list and still exports a PDF; an explicit null is not
        // a list and is refused.
        const Json items = body.value("items", Json::array());
        if (!items.is_array())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"items\" must be a list."));
        return Reply::bytes(exportPdf(body.value("details", Json::object()), items), "application/pdf");
    });
}

} // namespace

// The helpers above are private to this unit, so a new group of routes is served only once it is
// called from here.
void addFunctionRoutes(Router& router, Backend& backend)
{
    addReferenceRoutes(router, backend);
    addTagRoutes(router, backend);
    addNotificationRoutes(router, backend);
    addUserLookupRoutes(router, backend);
    addSavedSearchRoutes(router, backend);
    addPricingRoutes(router, backend);
}

} // namespace ferrolyn::devbackend
