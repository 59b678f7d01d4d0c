// The demo buyer's records for the header search ("W8x" finds a quote, a
// purchase order and a saved search) and one deleted item of each kind for
// the recycle bin, made from the seeded drafts and searches so that their
// lines and prices are the seed's own.

#include "server/backend.h"
#include "server/deleted_items_store.h"

#include <QDateTime>
#include <QUuid>

namespace ferrolyn::devbackend {

namespace search_deleted_seed_detail {

QString seedId(const QString& name)
{
    // A version 5 UUID is a hash of the namespace and the name, so a key such as "search:quote"
    // gives the same id in each run. Changing the namespace or a key gives the record a new id.
    static const QUuid kSpace = QUuid::fromString(QStringLiteral("{6c1b8f52-3a0e-4d55-9a61-5e3c1d2b7f40}"));
    return QUuid::createUuidV5(kSpace, name).toString(QUuid::WithoutBraces);
}

QString draftTime(const QDateTime& t)
{
    // The text carries no zone mark, so the conversion to UTC must come first.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<Json> firstRow(const std::vector<Json>& rows, const std::function<bool(const Json&)>& test)
{
    // Returns a copy of the first match in the given order, or nothing when no row passes or the
    // list is empty.
    for (const Json& row : rows) {
        if (test(row))
            return row;
    }
    return std::nullopt;
}

} // namespace search_deleted_seed_detail

void seedSearchAndDeletedItems(Backend& backend)
{
    namespace d = search_deleted_seed_detail;
    // Without a stored buyer there is nobody to own the records, and nothing is written.
    const auto buyer = backend.store().userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email);
    if (!buyer)
        return;
    Store& store = backend.store();
    // Both lists are read before the first write, so the rows added below are not picked as
    // templates in this run.
    const std::vector<Json> drafts = store.rows(kDraftsTable, buyer->id);
    const std::vector<Json> searches = store.rows(kSavedSearchesTable, buyer->id);
    const auto isType = [](const char* type) {
        return [type](const Json& row) {
            // Comparing whole JSON values lets a missing or null field count as no match instead
            // of throwing. Converted drafts and carts of 20 or more items are passed over.
            return row.value("order_type", Json()) == Json(type) && row.value("is_converted_draft_po", Json()) != Json(true) &&
                   row.value("cart_items", Json::array()).size() < 20;
        };
    };
    const std::optional<Json> quote = d::firstRow(drafts, isType("QUOTE"));
    const std::optional<Json> po = d::firstRow(drafts, isType("PO"));
    const std::optional<Json> search = d::firstRow(searches, [](const Json&) { return true; });
    const QDateTime now = QDateTime::currentDateTimeUtc();

    const auto putDraft = [&](const Json& from, const QString& key, const char* title, int hoursAgo, bool deleted) {
        // Works on a copy, so the template row stays as it is. The id inside the row and the key
        // given to `putRow` must agree, and the dates are set before the row is marked as deleted.
        Json row = from;
        const QString id = d::seedId(key);
        row["id"] = toStd(id);
        row["buyer_internal_po"] = title;
        row["created_date"] = toStd(d::draftTime(now.addSecs(-3600 * hoursAgo)));
        row["time_stamp"] = row["created_date"];
        row["last_price_update_date"] = row["created_date"];
        store.putRow(kDraftsTable, id, buyer->id, deleted ? softDeletedRow(row, false) : row);
    };
    // Each kind gives a live and a deleted copy of one template; a kind without a template is
    // skipped and the others are still written.
    if (quote) {
        putDraft(*quote, QStringLiteral("search:quote"), "W8x31 dock beams", 2, false);
        putDraft(*quote, QStringLiteral("deleted:quote"), "W8x10 yard fence", 30, true);
    }
    if (po) {
        putDraft(*po, QStringLiteral("search:po"), "W8x24 mezzanine order", 5, false);
        putDraft(*po, QStringLiteral("deleted:po"), "Canopy posts 1188", 75, true);
    }
    if (search) {
        const auto putSearch = [&](const QString& key, const char* title, int daysAgo, bool deleted) {
            Json row = *search;
            const QString id = d::seedId(key);
            const QString created = now.addDays(-daysAgo).toString(Qt::ISODate);
            row["id"] = toStd(id);
            row["title"] = title;
            row["user_id"] = toStd(QString::number(buyer->id));
            row["created_at"] = toStd(created);
            row["search_date_time"] = toStd(created);
            row["updated_at"] = toStd(created);
            // Resets the mark that may come with the template, so that both copies count as having
            // current prices.
            row["pricing_expired"] = 0;
            store.putRow(kSavedSearchesTable, id, buyer->id, deleted ? softDeletedRow(row, true) : row);
        };
        putSearch(QStringLiteral("search:pricing"), "W8x18 canopy framing", 0, false);
        putSearch(QStringLiteral("deleted:pricing"), "Roof W8x repairs (deleted)", 3, true);
    }
}

} // namespace ferrolyn::devbackend
