#pragma once

// Soft deletes of drafts and saved searches: a deleted row stays in its table
// marked "is_deleted" with its "deleted_at" time, out of every live list, until
// it is restored from the recycle bin. Placed orders leave the drafts for good.

#include "core/utils/json.h"

#include <QString>

namespace ferrolyn::devbackend {

class Backend;
class Router;

inline const QString kDraftsTable = QStringLiteral("drafts");
inline const QString kSavedSearchesTable = QStringLiteral("saved_searches");

// "is_deleted" true or 1.
bool isSoftDeleted(const Json& row);
// The row marked deleted now (a saved search also inactive).
Json softDeletedRow(Json row, bool savedSearch);
// The row back in the live lists.
Json restoredRow(Json row, bool savedSearch);

// GET "buyer/deleted-items", GET "buyer/deleted-items/<id>", POST "buyer/deleted-items/restore".
void addDeletedItemsRoutes(Router& router, Backend& backend);
// POST "user/search": the caller's drafts, saved searches and orders, sealed.
void addSearchRoutes(Router& router, Backend& backend);
// The demo buyer's searchable records and one deleted item of each kind.
void seedSearchAndDeletedItems(Backend& backend);

} // namespace ferrolyn::devbackend
