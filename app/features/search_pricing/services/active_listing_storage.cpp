/*
 * Keeps two separate records in the preference store: one listing snapshot with its owner, and one
 * JSON array of pending changes. Both are held as text and parsed again on each read. A caller
 * takes a snapshot and its version from readVersioned and later hands that version to
 * clearIfUnchanged, which refuses once a write or clear came between. Pending changes go through
 * load, edit and rewrite of the whole array; a caller passes its own copy of a change to be
 * matched against the stored entry, so a later edit survives the answer to an earlier send.
 */
#include "features/search_pricing/services/active_listing_storage.h"

#include "core/providers/core_providers.h"

namespace ferrolyn {

std::optional<Json> ActiveListingStorage::read() const
{
    try {
        const std::optional<QString> text = m_store.getString(kActiveListingPreferenceKey);
        if (!text || text->trimmed().isEmpty())
            return std::nullopt;
        // With exceptions turned off, malformed text yields a discarded value instead of throwing;
        // valid JSON of another type, such as an array, is turned away as well.
        Json value = Json::parse(toStd(*text), nullptr, false);
        if (value.is_discarded() || !value.is_object())
            return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<StoredActiveListing> ActiveListingStorage::readVersioned() const
{
    std::optional<Json> value = read();
    if (!value)
        return std::nullopt;
    return StoredActiveListing{std::move(*value), m_version};
}

// The owner key is left as it was, so a snapshot for another user needs setOwner too. The version
// rises only after the store call returns.
void ActiveListingStorage::write(const Json& snapshot)
{
    m_store.setString(kActiveListingPreferenceKey, dumpJsonString(snapshot));
    ++m_version;
}

void ActiveListingStorage::clear()
{
    m_store.remove(kActiveListingPreferenceKey);
    m_store.remove(kActiveListingOwnerPreferenceKey);
    // Counts even when nothing was stored, so a version read before the clear no longer matches.
    ++m_version;
}

void ActiveListingStorage::setOwner(qint64 userId)
{
    m_store.setString(kActiveListingOwnerPreferenceKey, QString::number(userId));
}

std::optional<qint64> ActiveListingStorage::owner() const
{
    // Missing, non-numeric or out-of-range text leaves ok false and gives none, while a stored 0
    // is returned as 0.
    const std::optional<QString> text = m_store.getString(kActiveListingOwnerPreferenceKey);
    bool ok = false;
    const qint64 id = text ? text->trimmed().toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool ActiveListingStorage::clearIfUnchanged(const std::optional<QString>& id, quint64 version)
{
    // Catches a rewrite even under the same id: read at version 3, a write makes it 4, and a call
    // with 3 returns false.
    if (version != m_version)
        return false;
    const std::optional<Json> current = read();
    // Without a readable snapshot there is no id to compare, and the clear goes ahead, taking the
    // owner key too.
    if (current) {
        const auto it = current->find("id");
        // A missing or non-string id counts as none and matches only a caller that passes none.
        const std::optional<QString> storedId =
            it != current->end() && it->is_string() ? std::optional<QString>(fromStd(it->get<std::string>())) : std::nullopt;
        if (storedId != id)
            return false;
    }
    clear();
    return true;
}

namespace active_listing_storage_detail {

// These words are the stored form and must stay in step with changeFromJson, which drops an entry
// of any other kind.
const char* kindName(PendingSearchChange::Kind kind)
{
    return kind == PendingSearchChange::Kind::remove ? "delete" : "rename";
}

const char* outcomeName(PendingSearchChange::Outcome outcome)
{
    switch (outcome) {
    case PendingSearchChange::Outcome::unreachable:
        return "unreachable";
    case PendingSearchChange::Outcome::refused:
        return "refused";
    case PendingSearchChange::Outcome::notSent:
        break;
    }
    return "not_sent";
}

std::optional<PendingSearchChange> changeFromJson(const Json& entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto kind = entry.find("kind");
    const auto id = entry.find("id");
    const auto user = entry.find("user_id");
    // The user must be a JSON integer: 5 passes, 5.0 and a quoted 5 do not.
    if (kind == entry.end() || !kind->is_string() || id == entry.end() || !id->is_string() || user == entry.end()
        || !user->is_number_integer())
        return std::nullopt;
    PendingSearchChange change;
    const std::string k = kind->get<std::string>();
    if (k == "delete")
        change.kind = PendingSearchChange::Kind::remove;
    else if (k == "rename")
        change.kind = PendingSearchChange::Kind::rename;
    else
        return std::nullopt;
    change.searchId = fromStd(id->get<std::string>());
    if (change.searchId.isEmpty())
        return std::nullopt;
    change.userId = user->get<qint64>();
    // A rename is useless without its body and is dropped; a delete without one keeps the default
    // empty object.
    if (const auto request = entry.find("request"); request != entry.end() && request->is_object())
        change.request = *request;
    else if (change.kind == PendingSearchChange::Kind::rename)
        return std::nullopt;
    const std::string outcome = entry.value("outcome", std::string());
    // Unknown text reads as not sent.
    change.outcome = outcome == "refused"       ? PendingSearchChange::Outcome::refused
                     : outcome == "unreachable" ? PendingSearchChange::Outcome::unreachable
                                                : PendingSearchChange::Outcome::notSent;
    return change;
}

Json changeToJson(const PendingSearchChange& change)
{
    Json entry = Json::object();
    entry["kind"] = kindName(change.kind);
    entry["id"] = toStd(change.searchId);
    entry["user_id"] = change.userId;
    // A delete's request is not stored, so it reads back as an empty object.
    if (change.kind == PendingSearchChange::Kind::rename)
        entry["request"] = change.request;
    entry["outcome"] = outcomeName(change.outcome);
    return entry;
}

bool sameTarget(const PendingSearchChange& a, const PendingSearchChange& b)
{
    // Kind, request and outcome are ignored, so putPendingChange leaves one entry per user and
    // search.
    return a.userId == b.userId && a.searchId == b.searchId;
}

} // namespace active_listing_storage_detail

QList<PendingSearchChange> ActiveListingStorage::pendingChanges() const
{
    QList<PendingSearchChange> out;
    const std::optional<QString> text = m_store.getString(kPendingSearchChangesPreferenceKey);
    if (!text || text->trimmed().isEmpty())
        return out;
    const Json value = Json::parse(toStd(*text), nullptr, false);
    if (value.is_discarded() || !value.is_array())
        return out;
    for (const Json& entry : value)
        if (std::optional<PendingSearchChange> change = active_listing_storage_detail::changeFromJson(entry))
            out.append(std::move(*change));
    return out;
}

QList<PendingSearchChange> ActiveListingStorage::pendingChangesOf(qint64 userId) const
{
    QList<PendingSearchChange> out;
    for (const PendingSearchChange& change : pendingChanges())
        if (change.userId == userId)
            out.append(change);
    return out;
}

void ActiveListingStorage::writePendingChanges(const QList<PendingSearchChange>& changes)
{
    // An empty list removes the key, which pendingChanges reads back as an empty list.
    if (changes.isEmpty()) {
        m_store.remove(kPendingSearchChangesPreferenceKey);
        return;
    }
    Json list = Json::array();
    for (const PendingSearchChange& change : changes)
        list.push_back(active_listing_storage_detail::changeToJson(change));
    m_store.setString(kPendingSearchChangesPreferenceKey, dumpJsonString(list));
}

void ActiveListingStorage::putPendingChange(const PendingSearchChange& change)
{
    QList<PendingSearchChange> changes = pendingChanges();
    // The replaced entry moves to the end: putting a new A into A, B leaves B, A.
    changes.removeIf([&change](const PendingSearchChange& c) { return active_listing_storage_detail::sameTarget(c, change); });
    changes.append(change);
    writePendingChanges(changes);
}

bool ActiveListingStorage::dropPendingChange(const PendingSearchChange& sent)
{
    QList<PendingSearchChange> changes = pendingChanges();
    const qsizetype removed = changes.removeIf([&sent](const PendingSearchChange& c) {
        PendingSearchChange asSent = c;
        // The outcome is levelled before comparing, so an entry marked unreachable since `sent`
        // was copied still matches, while a changed kind or request does not.
        asSent.outcome = sent.outcome;
        return asSent == sent;
    });
    if (removed > 0)
        writePendingChanges(changes);
    return removed > 0;
}

void ActiveListingStorage::setPendingOutcome(const PendingSearchChange& sent, PendingSearchChange::Outcome outcome)
{
    QList<PendingSearchChange> changes = pendingChanges();
    bool changed = false;
    for (PendingSearchChange& c : changes) {
        PendingSearchChange asSent = c;
        asSent.outcome = sent.outcome;
        // The store is rewritten only if some outcome really differs.
        if (asSent == sent && c.outcome != outcome) {
            c.outcome = outcome;
            changed = true;
        }
    }
    if (changed)
        writePendingChanges(changes);
}

const Provider<ActiveListingStorage> activeListingStorageProvider("activeListingStorageProvider", [](Ref& ref) {
    // The storage keeps a reference to the store, which must outlive it. The version counter
    // starts at 0 in each instance, so versions compare only within one instance.
    return std::make_shared<ActiveListingStorage>(ref.read(preferenceStoreProvider));
});

} // namespace ferrolyn
