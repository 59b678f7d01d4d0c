// The buyer's quote and purchase-order drafts: lists, save, lines, delete and
// the checkout configuration. Each change is announced on the owner's topic.
// Repricing and order charges live with the checkout calls.

#include "server/admin_catalog_store.h"
#include "server/backend.h"
#include "server/deleted_items_store.h"
#include "seed/seed_data.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>

namespace ferrolyn::devbackend {

namespace {

const QString kTable = QStringLiteral("drafts");

bool isPo(const Json& row)
{
    return row.value("order_type", Json()) == Json("PO");
}

// The caller's own draft; another user's draft, or one in the recycle bin, is as missing as no draft.
Json ownDraft(Backend& backend, const QString& id, const Caller& caller)
{
    const auto owner = backend.store().rowOwner(kTable, id);
    if (!owner || *owner != caller.userId)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Draft not found."));
    for (const Json& row : backend.store().rows(kTable, caller.userId)) {
        if (jsonToText(row.value("id", Json())) == id && !isSoftDeleted(row))
            return row;
    }
    throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Draft not found."));
}

// A quote converted into a purchase order stays listed among the quotes, flagged converted.
Json listOf(Backend& backend, const Caller& caller, bool pos)
{
    Json list = Json::array();
    for (Json& row : backend.store().rows(kTable, caller.userId)) {
        if (isSoftDeleted(row))
            continue;
        const bool convertedQuote = !pos && isPo(row) && row.value("is_converted_draft_po", Json()) == Json(true);
        if (isPo(row) != pos && !convertedQuote)
            continue;
        Json listed = std::move(row);
        listed.erase("cart_items");
        if (convertedQuote) {
            listed["order_type"] = "QUOTE";
            listed["is_converted"] = true;
            listed["is_converted_draft_po"] = false;
        }
        list.push_back(std::move(listed));
    }
    return list;
}

// The keys of a line in every form but a removal.
constexpr std::initializer_list<const char*> kLineKeys{"line_id", "description", "qty", "qty_unit", "product_tag",
                                                       "product_id", "shape", "domestic_material_only"};
// The keys only the whole form of a line carries.
constexpr std::initializer_list<const char*> kWholeLineKeys{"product_tag_mapping_id", "buyer_price_per_unit", "price_unit",
                                                            "buyer_line_total", "reference_product_id",
                                                            "buyer_calculation_price", "line_status", "prices_list",
                                                            "line_weight"};

// A line comes whole ("id" once saved); or short, as a draft seeded from a
// price search is first saved, with none of the whole form's own keys; or,
// for a saved line being removed, as its id alone (a whole line may be
// marked removed too).
void requireCartItemKeys(const Json& body)
{
    requireKeys(body, {"cart_items"});
    const Json& items = body["cart_items"];
    if (!items.is_array())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"cart_items\" must be a list."));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Json& item = items[i];
        const QString place = QStringLiteral("cart_items[%1]").arg(i);
        if (item.is_object() && item.value("is_removed", Json()) == Json(true) && !item.contains("line_id")) {
            requireKeysAt(item, place, {"id"});
            continue;
        }
        requireKeysAt(item, place, kLineKeys);
        if (std::any_of(kWholeLineKeys.begin(), kWholeLineKeys.end(), [&](const char* key) { return item.contains(key); }))
            requireKeysAt(item, place, kWholeLineKeys);
    }
}

Reply saveDraft(Backend& backend, Request& request, bool isNew)
{
    const Caller caller = backend.sessions().require(request);
    Json body = parseJsonObject(request);
    // The save body carries every key, null where the draft has no value.
    requireKeys(body, {"buyer_internal_po", "shipping_details", "freight_term", "delivery_date", "payment_method",
                       "deposit_amount", "source", "bom_id", "user_resale_cert_uuid", "cart_items", "order_type",
                       "is_converting_po", "buyer_po_price", "sales_tax", "total_weight"});
    requireMemberKeys(body, "shipping_details", {"line1", "line2", "city", "state_id", "zip", "delivery_address_id"});
    requireCartItemKeys(body);
    // The draft keeps the lines not marked removed; a line the server has not
    // seen before gets its id here, so a later save can name it.
    Json items = Json::array();
    for (const Json& item : body["cart_items"]) {
        if (item.value("is_removed", Json()) == Json(true))
            continue;
        Json line = item;
        if (!line.value("id", Json()).is_string() || jsonToText(line["id"]).isEmpty())
            line["id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
        items.push_back(std::move(line));
    }
    if (body["order_type"] != Json("PO") && body["order_type"] != Json("QUOTE"))
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("order_type must be PO or QUOTE."));
    QString id;
    Json row = body;
    // A request flag, not a column: a quote saved as a PO with it becomes a converted draft PO.
    const bool converting = body.value("is_converting_po", Json()) == Json(true);
    row.erase("is_converting_po");
    bool convertedDraftPo = false;
    if (isNew) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        row["created_date"] = nowStoredText();
    } else {
        const Json idValue = body.value("id", Json());
        if (!idValue.is_string() || jsonToText(idValue).trimmed().isEmpty())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("id is required."));
        id = jsonToText(idValue);
        const Json existing = ownDraft(backend, id, caller);
        row["created_date"] = existing.value("created_date", Json(nowStoredText()));
        convertedDraftPo = existing.value("is_converted_draft_po", Json()) == Json(true);
    }
    row["id"] = id;
    row["cart_items"] = items;
    // The client sends the state's id only; rows carry its code as well.
    if (auto shipping = row.find("shipping_details"); shipping != row.end() && shipping->is_object()) {
        const Json stateId = shipping->value("state_id", Json());
        const std::string code = stateId.is_number_integer() ? stateCodeForId(stateId.get<qint64>()) : std::string();
        (*shipping)["state_code"] = code.empty() ? Json(nullptr) : Json(code);
    }
    row["time_stamp"] = nowStoredText();
    // Later saves of the converted PO keep the mark; saving it back as a quote drops it.
    row["is_converted_draft_po"] = isPo(row) && (converting || convertedDraftPo);
    backend.store().putRow(kTable, id, caller.userId, row);
    Json listed = row;
    listed.erase("cart_items");
    backend.realtime().broadcast(userTopicOf(caller), QStringLiteral("updatedDraftOrderList"),
                                 Json{{"_json", Json::array({listed})}});
    return Reply::json(Json{{"id", id}});
}

Json lineOf(const Json& item, int number)
{
    Json line = item.is_object() ? item : Json::object();
    if (!line.contains("line_number"))
        line["line_number"] = number;
    return line;
}

} // namespace

void addDraftRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/drafts/quotes"), [b](Request& request) {
        return Reply::json(listOf(*b, b->sessions().require(request), false));
    });
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/drafts/pos"), [b](Request& request) {
        return Reply::json(listOf(*b, b->sessions().require(request), true));
    });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/drafts"), [b](Request& request) { return saveDraft(*b, request, true); });
    router.add("PUT", kFunctionsPath + QStringLiteral("buyer/drafts"), [b](Request& request) { return saveDraft(*b, request, false); });
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/drafts/(.+)/lines"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        static const QStringList kSources{QStringLiteral("QUOTE"), QStringLiteral("PO"), QStringLiteral("QUOTE-ARCHIVED"),
                                          QStringLiteral("PO-ARCHIVED")};
        if (!kSources.contains(request.query.queryItemValue(QStringLiteral("source"))))
            throw HttpError(400, QStringLiteral("validation_failed"),
                            QStringLiteral("source must be QUOTE, PO, QUOTE-ARCHIVED or PO-ARCHIVED."));
        const Json draft = ownDraft(*b, request.params.value(0), caller);
        Json lines = Json::array();
        int number = 0;
        for (const Json& item : draft.value("cart_items", Json::array()))
            lines.push_back(lineOf(item, ++number));
        return Reply::json(lines);
    });
    router.add("DELETE", kFunctionsPath + QStringLiteral("buyer/drafts"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        const Json ids = body.value("ids", Json());
        if (!ids.is_array())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("ids must be a list."));
        QStringList own;
        for (const Json& value : ids) {
            const QString id = jsonToText(value);
            const auto owner = b->store().rowOwner(kTable, id);
            if (owner && *owner != caller.userId)
                throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Draft %1 belongs to another user.").arg(id));
            if (owner)
                own << id;
        }
        // Into the recycle bin, not gone: the buyer may restore it.
        for (const Json& row : b->store().rows(kTable, caller.userId)) {
            const QString id = jsonToText(row.value("id", Json()));
            if (own.contains(id) && !isSoftDeleted(row))
                b->store().putRow(kTable, id, caller.userId, softDeletedRow(row, false));
        }
        b->realtime().broadcast(userTopicOf(caller), QStringLiteral("draft-deleted"), Json{{"id", own}});
        return Reply::json(Json{{"success", true}});
    });
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/checkout-config"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        return Reply::json(buyerCheckoutConfigReply(*b, caller.tenant));
    });
}

Json buyerCheckoutConfigReply(Backend& backend, const QString& tenant)
{
    // What the tenant's admins saved, else the defaults.
    if (std::optional<Json> saved = savedCheckoutConfig(backend, tenant)) {
        saved->erase("version");
        return *saved;
    }
    return Json{{"broken_bundle_fee", 35},
                {"max_order_value_to_remove_bb_fee", 10000},
                {"minimum_order_value_checkout", 1000},
                {"pricing_bracket_order_unit", "dollar"},
                {"bundle_breaking_tolerance", Json::array()}};
}

} // namespace ferrolyn::devbackend
