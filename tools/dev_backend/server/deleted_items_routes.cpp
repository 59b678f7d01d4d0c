// The buyer's recycle bin: the soft-deleted saved searches and drafts, a
// deleted draft's lines, and the restore, which puts the row back and
// announces it on its live topic as a save would.

#include "server/backend.h"
#include "server/deleted_items_store.h"

#include <QDateTime>

namespace ferrolyn::devbackend {

namespace deleted_items_routes_detail {

// Lists, shows and restores what a buyer has soft-deleted, and holds the row changes that mark a
// row deleted or bring it back. softDeletedRow and restoredRow are a pair, and isSoftDeleted reads
// the flag both of them write. Deleted rows stay in their own table, so the routes filter the
// caller's rows by that flag. A restore finds the deleted row, clears its marks, stores it and
// only then broadcasts it.
bool isPoRow(const Json& row)
{
    return row.value("order_type", Json()) == Json("PO");
}

void requireBuyer(const Caller& caller)
{
    if (caller.kind != QLatin1String("buyer"))
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only buyers have deleted items."));
}

// The caller's own deleted row of `table`; 404 for anything else.
Json ownDeletedRow(Backend& backend, const QString& table, const QString& id, const Caller& caller)
{
    // Only the caller's rows are searched and the flag must be set, so a live row cannot be opened
    // or restored through the bin. Repeating a restore gives 404, as the first one cleared the
    // flag.
    for (const Json& row : backend.store().rows(table, caller.userId)) {
        if (jsonToText(row.value("id", Json())) == id && isSoftDeleted(row))
            return row;
    }
    throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No deleted item with this id."));
}

// The line keys the bin reads.
Json binLine(const Json& item, int number)
{
    Json line = Json::object();
    // Keeps the line's own number when it has one, otherwise takes its position in the draft.
    line["po_line"] = item.contains("po_line") ? item["po_line"] : Json(number);
    // Absent keys are sent as null, so each line has the same set of keys.
    for (const char* key : {"description", "qty", "qty_unit", "buyer_price_per_unit", "price_unit", "product_tag",
                            "buyer_line_total"})
        line[key] = item.value(key, Json());
    return line;
}

// Works on its own copy, so the lines go missing from the answer or broadcast but not from the row
// the caller holds.
Json listedDraft(Json row)
{
    row.erase("cart_items");
    return row;
}

} // namespace deleted_items_routes_detail

// Both forms are needed: saved searches carry 1 and drafts carry true, and the two are not equal
// as JSON. A row without the flag counts as live.
bool isSoftDeleted(const Json& row)
{
    const Json flag = row.value("is_deleted", Json());
    return flag == Json(true) || flag == Json(1);
}

// Returns a changed copy; storing it is up to the caller. A saved search is also switched off
// through is_active, which restoredRow must switch back on.
Json softDeletedRow(Json row, bool savedSearch)
{
    row["deleted_at"] = toStd(nowStoredText());
    if (savedSearch) {
        row["is_deleted"] = 1;
        row["is_active"] = 0;
    } else {
        row["is_deleted"] = true;
    }
    return row;
}

// Undoes softDeletedRow. A draft also gets a new time stamp, so it counts as changed at the moment
// of the restore.
Json restoredRow(Json row, bool savedSearch)
{
    row.erase("deleted_at");
    if (savedSearch) {
        row["is_deleted"] = 0;
        row["is_active"] = 1;
    } else {
        row["is_deleted"] = false;
        row["time_stamp"] = toStd(nowStoredText());
    }
    return row;
}

void addDeletedItemsRoutes(Router& router, Backend& backend)
{
    namespace d = deleted_items_routes_detail;
    Backend* b = &backend;
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/deleted-items"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        d::requireBuyer(caller);
        Json searches = Json::array();
        for (const Json& row : b->store().rows(kSavedSearchesTable, caller.userId)) {
            if (isSoftDeleted(row))
                searches.push_back(row);
        }
        Json quotes = Json::array();
        Json pos = Json::array();
        for (const Json& row : b->store().rows(kDraftsTable, caller.userId)) {
            // Drafts whose order_type is not exactly "PO", including those without one, are listed
            // as quotes.
            if (isSoftDeleted(row))
                (d::isPoRow(row) ? pos : quotes).push_back(d::listedDraft(row));
        }
        return Reply::json(Json{{"INSTANT_PRICING", searches}, {"QUOTE", quotes}, {"PO", pos}});
    });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/deleted-items/restore"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        d::requireBuyer(caller);
        const Json body = parseJsonObject(request);
        const Json idValue = body.value("id", Json());
        // Only a text id is accepted; a number becomes empty here and is refused with 422.
        const QString id = idValue.is_string() ? jsonToText(idValue).trimmed() : QString();
        const QString type = jsonToText(body.value("order_type", Json()));
        if (id.isEmpty())
            throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("id is required."));
        if (type == QLatin1String("INSTANT_PRICING")) {
            Json row = restoredRow(d::ownDeletedRow(*b, kSavedSearchesTable, id, caller), true);
            // The owner as the live list checks it.
            row["user_id"] = toStd(QString::number(caller.userId));
            // Stored before the broadcast, so a client that reloads on the event finds the
            // restored row.
            b->store().putRow(kSavedSearchesTable, id, caller.userId, row);
            b->realtime().broadcast(QStringLiteral("saved-search:") + caller.tenant + QLatin1Char(':') +
                                        QString::number(caller.userId),
                                    QStringLiteral("updatedSavedSearchProducts"), row);
        } else if (type == QLatin1String("QUOTE") || type == QLatin1String("PO")) {
            const Json deleted = d::ownDeletedRow(*b, kDraftsTable, id, caller);
            // The type must agree with the row: asking for a purchase order as "QUOTE" gives the
            // same 404 as an unknown id, and nothing is changed.
            if (d::isPoRow(deleted) != (type == QLatin1String("PO")))
                throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No deleted item with this id."));
            const Json row = restoredRow(deleted, false);
            b->store().putRow(kDraftsTable, id, caller.userId, row);
            b->realtime().broadcast(userTopicOf(caller), QStringLiteral("updatedDraftOrderList"),
                                    Json{{"_json", Json::array({d::listedDraft(row)})}});
        } else {
            throw HttpError(422, QStringLiteral("validation_failed"),
                            QStringLiteral("order_type must be INSTANT_PRICING, QUOTE or PO."));
        }
        return Reply::json(Json{{"success", true}});
    });
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/deleted-items/(.+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        d::requireBuyer(caller);
        const Json draft = d::ownDeletedRow(*b, kDraftsTable, request.params.value(0), caller);
        Json lines = Json::array();
        int number = 0;
        // The count rises for each item, even one that is not an object, which becomes a line of
        // nulls. A third item without po_line is numbered 3.
        for (const Json& item : draft.value("cart_items", Json::array()))
            lines.push_back(d::binLine(item.is_object() ? item : Json::object(), ++number));
        return Reply::json(lines);
    });
}

} // namespace ferrolyn::devbackend
