/*
 * Keeps the price search's open listing, and renames and deletes of saved searches, in local
 * storage until the server has answered for them. recordActiveListing writes a snapshot and
 * mirrors it in the saved-search list; saveActiveListingIfPending sends it and swaps a placeholder
 * id for the server's id. Renames and deletes are stored as pending changes and sent one at a time
 * by sendPendingChanges. Both paths share one retry ladder, with m_unreachedSnapshotId marking a
 * snapshot that still waits. The controller can go away during a network call, so its coroutines
 * check an AliveGuard before touching members again.
 */
#include "features/search_pricing/providers/active_listing_controller.h"

#include "core/network/connectivity_signals.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/models/create_po_line.h"
#include "features/search_pricing/services/active_listing_storage.h"
#include "features/search_pricing/services/search_pricing_service.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QUuid>

#include <utility>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcIpsListing, "ferrolyn.ips.listing")

namespace {

const QString kSave = QStringLiteral("[IPS-SAVE] _saveActiveListingIfPending: ");

// Gives nothing for a missing key, a null value or a map that is not an object, so each caller
// picks its own default. Other values go through jsonToText and need not be strings.
std::optional<QString> textAt(const Json& map, const char* key)
{
    const auto it = map.is_object() ? map.find(key) : map.end();
    if (!map.is_object() || it == map.end() || it->is_null())
        return std::nullopt;
    return jsonToText(*it);
}

// The whole text has to be a number in range: "12a", an empty text or a value too large for qint64
// gives 0.
qint64 wholeNumberOr0(const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}

// Returns a fresh array and leaves out elements that are not objects, so callers can look up keys
// in each element without checking its type. A missing or malformed list gives an empty array.
Json productObjectsOf(const Json& snapshot)
{
    Json out = Json::array();
    const auto it = snapshot.find("products");
    if (it == snapshot.end() || !it->is_array())
        return out;
    for (const Json& p : *it)
        if (p.is_object())
            out.push_back(p);
    return out;
}

// A rename travels as a complete save rather than a title-only call, so the ZIP, the order size
// and all product lines go along. The search's one domestic flag is applied to every line.
SaveSearchRequest renamedSaveRequest(const SavedSearchModel& search)
{
    SaveSearchRequest request;
    request.id = search.id;
    request.title = search.title;
    request.zipcode = search.zipcode;
    request.orderSize = search.orderSize;
    request.source = search.source;
    Json products = Json::array();
    for (const SavedSearchProductModel& line : search.products)
        products.push_back(SaveSearchRequest::productLine(line, search.domesticRequired));
    request.products = products;
    return request;
}

// Rebuilds a request from the body keepRenameOnDisk stored, for a rename whose search is no longer
// in the list. Absent texts get defaults, and products that are not an array become an empty one.
SaveSearchRequest saveRequestFromBody(const Json& body)
{
    SaveSearchRequest request;
    if (const std::optional<QString> id = textAt(body, "id"))
        request.id = *id;
    request.title = textAt(body, "title").value_or(QStringLiteral("Untitled"));
    request.zipcode = textAt(body, "zipcode").value_or(QString());
    request.orderSize = textAt(body, "order_size").value_or(QString());
    request.source = textAt(body, "source").value_or(QStringLiteral("search"));
    const auto products = body.find("products");
    request.products = products != body.end() && products->is_array() ? *products : Json::array();
    return request;
}

// The pointer refers into the list passed in, so it must not be used once that list is changed or
// destroyed, nor kept across an await.
const SavedSearchModel* findById(const SavedSearchList& searches, const QString& id)
{
    for (const SavedSearchModel& s : searches)
        if (s.id == id)
            return &s;
    return nullptr;
}

} // namespace

// Lays the unsent changes over a list, so it shows the user's edits before the server has them: a
// removed search is left out and a renamed one gets its new title. Searches without a change pass
// through as they are, in the same order.
SavedSearchList withPendingSearchChanges(const SavedSearchList& searches, const QList<PendingSearchChange>& changes)
{
    if (changes.isEmpty())
        return searches;
    // Holds pointers into the changes argument, valid for this call only. Inserting an id again
    // replaces the earlier entry, so the last change for a search wins.
    QHash<QString, const PendingSearchChange*> byId;
    for (const PendingSearchChange& change : changes)
        byId.insert(change.searchId, &change);
    SavedSearchList out;
    out.reserve(searches.size());
    for (const SavedSearchModel& s : searches) {
        const PendingSearchChange* change = byId.value(s.id);
        if (!change) {
            out.append(s);
            continue;
        }
        if (change->kind == PendingSearchChange::Kind::remove)
            continue;
        SavedSearchModel renamed = s;
        if (const std::optional<QString> title = textAt(change->request, "title"))
            renamed.title = *title;
        out.append(renamed);
    }
    return out;
}

// The id has to be unique as well as recognisable as a placeholder, because saveOnce sends it as
// the idempotency key of the create.
QString newUnsavedListingId()
{
    return kPlaceholderPriceSearchPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString titleFor(const QString& id, const SavedSearchList& searches)
{
    for (const SavedSearchModel& s : searches)
        if (s.id == id)
            return s.title;
    return QStringLiteral("Untitled");
}

// Freezes the rows as the JSON that is stored and later sent. Prices become text here, rounded to
// the precision of the unit, so a later change of the header or the mapping does not alter a
// snapshot already taken.
Json snapshotActiveListing(const PriceSearchContext& context, const QSet<QString>& fourDecimalUnits,
                           const QString& id, const ProductMapping& mapping, const QList<ActiveListingRow>& rows,
                           const QString& title)
{
    const QString unit = pricingUnitName(context.unit);
    Json products = Json::array();
    for (const ActiveListingRow& row : rows) {
        const CatalogueRow* catalogueRow = mapping.find(row.product.productId);
        // A product missing from the mapping counts as not safe for the precision choice, but its
        // line is still written.
        const bool safe = catalogueRow && isSafeProductRow(*catalogueRow);
        const SavedSearchProductModel line{wholeNumberOr0(row.product.productId), row.product.description,
                                           toFixedLikeIntl(row.price, pricePrecisionForUnit(unit, fourDecimalUnits, safe)),
                                           unit, row.product.domestic};
        products.push_back(SaveSearchRequest::productLine(line, context.domesticRequired));
    }
    Json snapshot = Json::object();
    snapshot["id"] = toStd(id);
    snapshot["title"] = toStd(title);
    snapshot["zipcode"] = toStd(context.zip);
    snapshot["order_size"] = toStd(QString::number(context.orderSize));
    snapshot["source"] = "search";
    snapshot["products"] = std::move(products);
    return snapshot;
}

// Builds the list entry from the snapshot, so the panel can show a listing the server has not
// answered for yet. An entry already in the list keeps its user, user type and dates; title, ZIP,
// order size and lines come from the snapshot. The entry also comes out active and with its
// pricing not expired, so callers must not run an expired search through here unless it has new
// prices.
SavedSearchList upsertLeftPanelEntry(const QString& id, const Json& snapshot, const SavedSearchList& searches,
                                     const std::optional<PostLoginUser>& user, const QDateTime& nowUtc)
{
    const Json products = productObjectsOf(snapshot);
    QList<SavedSearchProductModel> lines;
    for (const Json& p : products) {
        SavedSearchProductModel line;
        const auto pid = p.find("product_id");
        // An id that is not a JSON number, for example one stored as text, becomes 0.
        line.productId = pid != p.end() && pid->is_number() ? static_cast<qint64>(pid->get<double>()) : 0;
        line.productDescription = textAt(p, "product_description").value_or(QString());
        line.price = textAt(p, "price").value_or(QString());
        line.priceUnit = textAt(p, "price_unit").value_or(QString());
        const auto dom = p.find("domestic_material_only");
        // Only the number 1 counts; a JSON boolean is not a number to this library, so true would
        // read as false.
        line.domesticMaterialOnly = dom != p.end() && dom->is_number() && dom->get<double>() == 1.0;
        lines.append(line);
    }
    const SavedSearchModel* existing = nullptr;
    for (const SavedSearchModel& s : searches)
        if (s.id == id) {
            existing = &s;
            break;
        }
    SavedSearchModel entry;
    entry.id = id;
    entry.userId = existing ? existing->userId : (user ? QString::number(user->userId) : QString());
    entry.title = textAt(snapshot, "title").value_or(QString());
    entry.zipcode = textAt(snapshot, "zipcode").value_or(QString());
    entry.orderSize = textAt(snapshot, "order_size").value_or(QStringLiteral("0"));
    entry.products = lines;
    entry.itemCount = lines.size();
    entry.userType = existing ? existing->userType : (user ? user->type : QString());
    entry.source = QStringLiteral("search");
    entry.searchDateTime = existing ? existing->searchDateTime : QString();
    entry.createdAt = existing ? existing->createdAt : nowUtc;
    entry.updatedAt = std::nullopt;
    entry.superAdminUserId = std::nullopt;
    entry.pricingExpired = false;
    entry.isDeleted = false;
    entry.isActive = true;
    // Without lines there is nothing to derive the flag from, so an emptied listing keeps the one
    // it had, and a new empty listing starts with false.
    entry.domesticRequired = products.empty() ? (existing && existing->domesticRequired)
                                              : domesticRequiredFromProductLines(products);
    SavedSearchList out;
    // A new entry goes to the top, while an existing one is replaced in place below, so editing a
    // listing does not move it in the panel.
    if (!existing) {
        out.append(entry);
        out.append(searches);
        return out;
    }
    for (const SavedSearchModel& s : searches)
        out.append(s.id == id ? entry : s);
    return out;
}

ActiveListingController::ActiveListingController(ProviderContainer& container)
    : Notifier(ActiveListingState()), m_container(container)
{
}

ActiveListingController::~ActiveListingController() = default;

std::optional<qint64> ActiveListingController::signedInUserId() const
{
    const std::optional<PostLoginUser>& user = m_container.read(currentUserProvider.key()).state();
    return user ? std::optional<qint64>(user->userId) : std::nullopt;
}

// Rebuilds the notes from scratch out of the stored renames and the waiting snapshot, so a note
// vanishes once its cause is gone. It has to be called after each change to either source. Equal
// notes return early, without a state change that has nothing new in it.
void ActiveListingController::refreshUnsavedNotes()
{
    QMap<QString, QString> notes;
    if (const std::optional<qint64> user = signedInUserId()) {
        for (const PendingSearchChange& change : m_container.read(activeListingStorageProvider.key()).pendingChangesOf(*user)) {
            if (change.kind != PendingSearchChange::Kind::rename)
                continue;
            if (change.outcome == PendingSearchChange::Outcome::refused)
                notes.insert(change.searchId, kSearchRefusedNote);
            else if (change.outcome == PendingSearchChange::Outcome::unreachable)
                notes.insert(change.searchId, kSearchNotSavedNote);
        }
    }
    // Comes after the loop so that the waiting snapshot's note replaces one from a rename of the
    // same search. It does not depend on a signed-in user.
    if (m_unreachedSnapshotId)
        notes.insert(*m_unreachedSnapshotId, kSearchNotSavedNote);
    if (notes == state().unsavedNotes)
        return;
    ActiveListingState next = state();
    next.unsavedNotes = notes;
    setState(next);
}

// Finds a listing that never got a server id and belongs to this user. A listing without a
// recorded owner does not match here, although saveOnce would accept it, and one that already has
// a server id is no leftover.
std::optional<StoredActiveListing> ActiveListingController::leftoverListingOf(qint64 userId) const
{
    auto& storage = m_container.read(activeListingStorageProvider.key());
    std::optional<StoredActiveListing> stored = storage.readVersioned();
    if (!stored || storage.owner() != userId)
        return std::nullopt;
    const std::optional<QString> id = textAt(stored->snapshot, "id");
    if (!id || !isPlaceholderPriceSearchId(*id))
        return std::nullopt;
    return stored;
}

// Adds the leftover to a freshly loaded list, which cannot know it because the server has no such
// id. If the list already holds the id it is returned unchanged, so calling this twice adds no
// second entry.
SavedSearchList ActiveListingController::withLeftoverListing(const SavedSearchList& loaded, qint64 userId) const
{
    const std::optional<StoredActiveListing> leftover = leftoverListingOf(userId);
    if (!leftover)
        return loaded;
    const QString id = textAt(leftover->snapshot, "id").value_or(QString());
    if (findById(loaded, id))
        return loaded;
    return upsertLeftPanelEntry(id, leftover->snapshot, loaded, m_container.read(currentUserProvider.key()).state(),
                                m_container.read(clockProvider.key()).now().toUTC());
}

// Marks the leftover as waiting and starts the ladder instead of sending at once. The marker has
// to be set first, because the retry pass saves the snapshot only when m_unreachedSnapshotId is
// set.
void ActiveListingController::resendLeftoverListing(qint64 userId)
{
    const std::optional<StoredActiveListing> leftover = leftoverListingOf(userId);
    const std::optional<QString> id = leftover ? textAt(leftover->snapshot, "id") : std::nullopt;
    // The listing open on the page goes at the page's save points.
    if (!id || (state().pageOnScreen && state().activeListingId == id))
        return;
    // Sent by the retry ladder from its first pause on, once the sign-in has published the user.
    m_unreachedSnapshotId = id;
    refreshUnsavedNotes();
    m_retry.reached();
    scheduleRetry();
}

// The timer enters through retryNowIfWaiting, as the return of the connection does, so both
// triggers pass the same checks and cannot start two passes side by side.
void ActiveListingController::scheduleRetry()
{
    m_retry.schedule(m_container.read(schedulerProvider.key()), [this] { retryNowIfWaiting(); });
    qCDebug(lcIpsListing).noquote() << QStringLiteral("[IPS-SAVE] the server could not be reached; next try in %1 ms").arg(m_retry.delayMs());
}

void ActiveListingController::noteReached()
{
    m_retry.reached();
}

// Runs one retry pass: the waiting snapshot first, then the stored renames and deletes. It does
// nothing unless the ladder is waiting. A call during a running pass only leaves a flag, which
// that pass reads at its end.
void ActiveListingController::retryNowIfWaiting()
{
    if (!m_retry.waiting())
        return;
    if (m_retrying) {
        // The running pass may be stuck on a call sent before the connection came back.
        m_retryAgain = true;
        return;
    }
    // Cancelled because this call may come from the connection signal while the timer is still
    // due; otherwise the timer would ask for a second pass.
    m_retry.cancelTimer();
    m_retrying = true;
    m_retryAgain = false;
    // The controller is passed as a parameter, not captured: the lambda object is gone after this
    // statement while the coroutine may still be suspended, and only parameters are copied into
    // the coroutine's frame.
    launchDetached(QStringLiteral("ips.retryPendingChanges"), [](ActiveListingController* self) -> QCoro::Task<void> {
        const AliveGuard alive = self->m_lifetime.guard();
        if (self->m_unreachedSnapshotId)
            co_await self->saveActiveListingIfPending();
        if (alive)
            co_await self->sendPendingChanges();
        if (!alive)
            co_return;
        // Has to be reset before the call below, which would otherwise see a running pass and
        // merely set the flag again.
        self->m_retrying = false;
        if (std::exchange(self->m_retryAgain, false))
            self->retryNowIfWaiting();
    }(this));
}

// Sends one change and records the outcome in storage. On success the change leaves the store;
// otherwise it stays with its outcome, except after a 404. If the controller goes away meanwhile,
// it answers unreachable and touches nothing, so the change remains on disk. A given failure
// pointer receives the error and must stay valid until the task ends.
QCoro::Task<ActiveListingController::SendResult> ActiveListingController::sendOne(PendingSearchChange change,
                                                                                   std::exception_ptr* failure)
{
    const AliveGuard alive = m_lifetime.guard();
    const SearchPricingService service = m_container.read(searchPricingServiceProvider.key());
    PendingSearchChange sending = change;
    // The outcome takes part in the comparison of changes, so it is set to a fixed value here, and
    // likewise in sendPendingChanges. Otherwise a change stored as unreachable would not be
    // recognised as the one already on its way.
    sending.outcome = PendingSearchChange::Outcome::notSent;
    m_inFlight.append(sending);
    std::exception_ptr error;
    try {
        if (change.kind == PendingSearchChange::Kind::rename) {
            // The list's own copy is the freshest (prices refreshed since); the stored body otherwise.
            const SavedSearchModel* search = findById(m_container.read(savedSearchesProvider.key()).state(), change.searchId);
            SaveSearchRequest request = search ? renamedSaveRequest(*search) : saveRequestFromBody(change.request);
            if (const std::optional<QString> title = textAt(change.request, "title"))
                request.title = *title;
            request.id = change.searchId;
            co_await service.saveSearch(request);
        } else {
            const QStringList ids(change.searchId);
            co_await service.deleteSearch(ids);
        }
    } catch (...) {
        // Kept instead of handled here, so that the in-flight entry is removed below on success
        // and failure alike.
        error = std::current_exception();
    }
    if (!alive)
        co_return SendResult::unreachable;
    m_inFlight.removeOne(sending);
    auto& storage = m_container.read(activeListingStorageProvider.key());
    if (!error) {
        storage.dropPendingChange(change);
        co_return SendResult::sent;
    }
    // Set before the 404 case, so a delete can return sent and still leave an error here; callers
    // have to go by the result.
    if (failure)
        *failure = error;
    const bool retry = isRetryableSaveFailure(error);
    int status = 0;
    // The error is thrown again only to read its status; one that is not a std::exception leaves
    // the status at 0.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        status = statusOfSaveFailure(e);
    } catch (...) {
    }
    qCWarning(lcIpsListing).noquote() << QStringLiteral("[IPS-SAVE] %1 of saved search %2 %3 (status %4)")
                                             .arg(change.kind == PendingSearchChange::Kind::rename ? QStringLiteral("rename")
                                                                                                   : QStringLiteral("delete"),
                                                  change.searchId,
                                                  retry ? QStringLiteral("did not reach the server; kept")
                                                        : QStringLiteral("was refused"))
                                             .arg(status);
    if (status == 404) {
        // Gone already: what a delete asked for, and nothing left to rename.
        storage.dropPendingChange(change);
        co_return change.kind == PendingSearchChange::Kind::remove ? SendResult::sent : SendResult::refused;
    }
    storage.setPendingOutcome(change, retry ? PendingSearchChange::Outcome::unreachable : PendingSearchChange::Outcome::refused);
    co_return retry ? SendResult::unreachable : SendResult::refused;
}

// Sends the stored changes of one user one after another and reads the store again before each, so
// edits made during a call are picked up. The pass stops at the first unreachable answer and
// leaves the rest to the retry. With a userId given it also runs when nobody is signed in, but it
// ends as soon as a different user is.
QCoro::Task<void> ActiveListingController::sendPendingChanges(std::optional<qint64> userId)
{
    if (m_sending)
        co_return; // the running pass reads the store again before each change
    const AliveGuard alive = m_lifetime.guard();
    m_sending = true;
    // A refused rename stays in the store, so without this memory the loop would find the same
    // change again and never end.
    QList<PendingSearchChange> tried;
    bool unreachable = false;
    while (alive) {
        const std::optional<qint64> signedIn = signedInUserId();
        const std::optional<qint64> user = userId ? userId : signedIn;
        if (!user || (signedIn && signedIn != user))
            break; // nobody, or another user signed in meanwhile
        std::optional<PendingSearchChange> next;
        for (const PendingSearchChange& change : m_container.read(activeListingStorageProvider.key()).pendingChangesOf(*user)) {
            // Renames in renamedSearchIds are held back for now; disposeFlush empties that list
            // before it calls this method, which releases them.
            if (change.kind == PendingSearchChange::Kind::rename && state().renamedSearchIds.contains(change.searchId))
                continue;
            PendingSearchChange asTried = change;
            asTried.outcome = PendingSearchChange::Outcome::notSent;
            if (tried.contains(asTried) || m_inFlight.contains(asTried))
                continue; // once a pass (a later edit of it is a new change), and not while on its way
            next = change;
            break;
        }
        if (!next)
            break;
        PendingSearchChange asTried = *next;
        asTried.outcome = PendingSearchChange::Outcome::notSent;
        tried.append(asTried);
        const SendResult result = co_await sendOne(*next, nullptr);
        if (!alive)
            co_return;
        if (result == SendResult::unreachable) {
            unreachable = true;
            break;
        }
    }
    m_sending = false;
    refreshUnsavedNotes();
    if (unreachable)
        scheduleRetry();
    else if (!m_unreachedSnapshotId)
        noteReached();
}

// Expects the list to show the new title already, since both branches read it from there. A saved
// search is marked and written to disk but not sent here.
void ActiveListingController::recordRename(const QString& id)
{
    if (isPlaceholderPriceSearchId(id)) {
        // The unsaved listing carries its title in its snapshot.
        auto& storage = m_container.read(activeListingStorageProvider.key());
        std::optional<Json> stored = storage.read();
        const SavedSearchModel* entry = findById(m_container.read(savedSearchesProvider.key()).state(), id);
        // The store holds a single snapshot, which may belong to another listing; its title is
        // changed only when the ids match.
        if (stored && entry && textAt(*stored, "id") == id) {
            (*stored)["title"] = toStd(entry->title);
            storage.write(*stored);
        }
        return;
    }
    markRenamed(id);
    keepRenameOnDisk(id);
}

// Stores the complete save request and not just the title, so the rename can still be sent when
// the search has left the list. Does nothing without a signed-in user, for a search not in the
// list or for a placeholder id, which the server does not know.
void ActiveListingController::keepRenameOnDisk(const QString& id)
{
    const std::optional<qint64> user = signedInUserId();
    const SavedSearchModel* search = findById(m_container.read(savedSearchesProvider.key()).state(), id);
    if (!user || !search || isPlaceholderPriceSearchId(id))
        return;
    PendingSearchChange change;
    change.kind = PendingSearchChange::Kind::rename;
    change.searchId = id;
    change.userId = *user;
    change.request = renamedSaveRequest(*search).body();
    m_container.read(activeListingStorageProvider.key()).putPendingChange(change);
    refreshUnsavedNotes();
}

// Writes the delete to storage before sending it, so it survives a lost connection or a closed
// app. True therefore means deleted or queued for a retry, and the caller may remove the search
// from view in both cases. A refusal is thrown. Without a signed-in user nothing is stored, and
// any error goes straight to the caller.
QCoro::Task<bool> ActiveListingController::deleteSearchKept(QString id)
{
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<qint64> user = signedInUserId();
    if (!user) {
        const SearchPricingService service = m_container.read(searchPricingServiceProvider.key());
        const QStringList ids(id);
        co_await service.deleteSearch(ids);
        co_return true;
    }
    PendingSearchChange change;
    change.kind = PendingSearchChange::Kind::remove;
    change.searchId = id;
    change.userId = *user;
    m_container.read(activeListingStorageProvider.key()).putPendingChange(change);
    std::exception_ptr failure;
    const SendResult result = co_await sendOne(change, &failure);
    if (!alive)
        throw ActiveListingDisposedError();
    if (result == SendResult::refused) {
        // The search stays in the list, so the delete leaves the store with the refusal.
        m_container.read(activeListingStorageProvider.key()).dropPendingChange(change);
        // The error is present here, because sendOne fills it before it can return refused.
        std::rethrow_exception(failure);
    }
    if (result == SendResult::unreachable)
        scheduleRetry();
    co_return true;
}

void ActiveListingController::setActiveListingId(std::optional<QString> id)
{
    ActiveListingState next = state();
    next.activeListingId = std::move(id);
    setState(next);
}

void ActiveListingController::setSelectedId(std::optional<QString> id)
{
    ActiveListingState next = state();
    next.selectedId = std::move(id);
    setState(next);
}

// refreshPendingSnapshotPrices needs this context to rebuild a snapshot and does nothing while it
// is unset.
void ActiveListingController::setHeaderContext(std::optional<PriceSearchContext> context)
{
    ActiveListingState next = state();
    next.headerContext = std::move(context);
    setState(next);
}

// While this is true, price refreshes may rewrite the stored snapshot, and resendLeftoverListing
// leaves the open listing to the page's own save points.
void ActiveListingController::setPageOnScreen(bool onScreen)
{
    ActiveListingState next = state();
    next.pageOnScreen = onScreen;
    setState(next);
}

void ActiveListingController::markRenamed(const QString& id)
{
    if (state().renamedSearchIds.contains(id))
        return;
    ActiveListingState next = state();
    next.renamedSearchIds.append(id);
    setState(next);
}

// A sink that is set takes over the error completely; the log is only the fallback when there is
// none.
void ActiveListingController::reportError(std::exception_ptr error)
{
    if (m_errorSink) {
        m_errorSink(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qCWarning(lcIpsListing).noquote() << "[IPS-SAVE] save failed: " + QString::fromUtf8(e.what());
    } catch (...) {
        qCWarning(lcIpsListing) << "[IPS-SAVE] save failed";
    }
}

// Records an edit locally and sends nothing. The title comes from the list, so a rename made there
// is carried into the new snapshot. The snapshot is stored before the list changes, and the owner
// is noted with it so that saveOnce can refuse to send it under another account.
void ActiveListingController::recordActiveListing(const QString& id, const PriceSearchContext& context,
                                                  const QList<ActiveListingRow>& rows)
{
    auto& saved = m_container.read(savedSearchesProvider.key());
    const QString title = titleFor(id, saved.state());
    const Json snapshot = snapshotActiveListing(context, m_container.read(fourDecimalUnitsProvider.key()).state(), id,
                                                m_container.read(productMappingProvider.key()).state(), rows, title);
    auto& storage = m_container.read(activeListingStorageProvider.key());
    storage.write(snapshot);
    const std::optional<PostLoginUser>& user = m_container.read(currentUserProvider.key()).state();
    if (user)
        storage.setOwner(user->userId);
    saved.setAll(upsertLeftPanelEntry(id, snapshot, saved.state(), m_container.read(currentUserProvider.key()).state(),
                                      m_container.read(clockProvider.key()).now().toUTC()));
}

// Keeps a deleted search from being saved again: its snapshot is cleared, and the retry marker is
// dropped if it names this search. The snapshot of another listing is left alone.
void ActiveListingController::discardSnapshotOf(const QString& id)
{
    auto& storage = m_container.read(activeListingStorageProvider.key());
    const std::optional<StoredActiveListing> stored = storage.readVersioned();
    if (stored && textAt(stored->snapshot, "id") == id) {
        qCDebug(lcIpsListing).noquote() << "[IPS-SAVE] snapshot of deleted search dropped: id=" + id;
        storage.clearIfUnchanged(id, stored->version);
    }
    if (m_unreachedSnapshotId == id) {
        m_unreachedSnapshotId.reset();
        refreshUnsavedNotes();
    }
}

// Rewrites the prices of a snapshot that is already stored and never creates one, so a mere price
// update does not make an unedited listing pending.
QCoro::Task<void> ActiveListingController::refreshPendingSnapshotPrices(QList<ActiveListingRow> rows)
{
    const std::optional<QString> active = state().activeListingId;
    if (!active)
        co_return;
    auto& storage = m_container.read(activeListingStorageProvider.key());
    const std::optional<Json> stored = storage.read();
    if (!stored)
        co_return;
    // During a save the snapshot must stay as it was sent; a rewrite would make saveOnce find a
    // newer version afterwards and keep it as still to be saved.
    if (textAt(*stored, "id") != active || !state().pageOnScreen || state().isSaving)
        co_return;
    if (state().activeListingId != active || !state().headerContext)
        co_return;
    auto& saved = m_container.read(savedSearchesProvider.key());
    const SavedSearchModel* entry = nullptr;
    for (const SavedSearchModel& s : saved.state())
        if (s.id == *active) {
            entry = &s;
            break;
        }
    // upsertLeftPanelEntry clears the expired flag, so going on would make an expired search look
    // current.
    if (entry && entry->pricingExpired)
        co_return;
    const QString title = entry ? entry->title : textAt(*stored, "title").value_or(QStringLiteral("Untitled"));
    const Json snapshot =
        snapshotActiveListing(*state().headerContext, m_container.read(fourDecimalUnitsProvider.key()).state(), *active,
                              m_container.read(productMappingProvider.key()).state(), rows, title);
    storage.write(snapshot);
    if (!state().pageOnScreen)
        co_return;
    saved.setAll(upsertLeftPanelEntry(*active, snapshot, saved.state(),
                                      m_container.read(currentUserProvider.key()).state(),
                                      m_container.read(clockProvider.key()).now().toUTC()));
}

// Lets one save run at a time. Calls that come in meanwhile share one completer and are answered
// by a single further save, which reads the store anew. QCoro tasks start running at once, so
// isSaving is set before the first call suspends and a second one cannot slip past the check.
QCoro::Task<std::optional<QString>> ActiveListingController::saveActiveListingIfPending()
{
    if (state().isSaving) {
        // Queued, not dropped: the caller gets the save of what is stored once the running one ends.
        qCDebug(lcIpsListing).noquote() << kSave + "QUEUED behind the running save";
        if (!m_queuedSave)
            m_queuedSave = std::make_shared<Completer<std::optional<QString>>>();
        const std::shared_ptr<Completer<std::optional<QString>>> queued = m_queuedSave;
        co_return co_await *queued;
    }
    const AliveGuard alive = m_lifetime.guard();
    std::optional<QString> result;
    try {
        result = co_await saveOnce();
    } catch (...) {
        // Callers waiting in the queue get the same error; otherwise they would stay suspended for
        // good. The queue is a member and may be touched only while the controller lives.
        if (alive && m_queuedSave)
            std::exchange(m_queuedSave, nullptr)->completeError(std::current_exception());
        throw;
    }
    while (alive && m_queuedSave) {
        // Taken out before the save starts, so a caller arriving during it gets a new completer
        // and another round of the loop instead of the result of a save that began before its
        // edit.
        const std::shared_ptr<Completer<std::optional<QString>>> queued = std::exchange(m_queuedSave, nullptr);
        try {
            queued->complete(co_await saveOnce());
        } catch (...) {
            queued->completeError(std::current_exception());
            throw;
        }
    }
    co_return result;
}

// Sends the stored snapshot once and returns the server's id. Nothing is returned when the store
// is empty, the listing belongs to somebody else or the save failed; a failed send is reported
// here and not thrown. ActiveListingDisposedError is thrown when the controller went away during
// the call.
QCoro::Task<std::optional<QString>> ActiveListingController::saveOnce()
{
    const AliveGuard alive = m_lifetime.guard();
    auto& storage = m_container.read(activeListingStorageProvider.key());
    const std::optional<StoredActiveListing> stored = storage.readVersioned();
    if (m_unreachedSnapshotId && (!stored || textAt(stored->snapshot, "id") != m_unreachedSnapshotId)) {
        m_unreachedSnapshotId.reset(); // saved or dropped meanwhile
        refreshUnsavedNotes();
    }
    if (!stored) {
        qCDebug(lcIpsListing).noquote() << kSave + "ABORT nothing in storage";
        co_return std::nullopt;
    }
    // A listing left behind by another user (a logout whose save failed)
    // is never stored under this one's account.
    const std::optional<qint64> owner = storage.owner();
    const std::optional<PostLoginUser>& user = m_container.read(currentUserProvider.key()).state();
    // With an owner recorded, the save also stops when nobody is signed in; a listing without an
    // owner is let through.
    if (owner && (!user || user->userId != *owner)) {
        qCDebug(lcIpsListing).noquote() << kSave + QStringLiteral("ABORT the stored listing belongs to user %1").arg(*owner);
        co_return std::nullopt;
    }
    const Json& snapshot = stored->snapshot;
    const std::optional<QString> storedId = textAt(snapshot, "id");
    const bool unsaved = storedId && isPlaceholderPriceSearchId(*storedId);
    const Json products = productObjectsOf(snapshot);
    qCDebug(lcIpsListing).noquote() << kSave + QStringLiteral("STORED id=%1 isPlaceholder=%2 productCount=%3 title=%4")
                                                   .arg(storedId.value_or(QStringLiteral("null")),
                                                        unsaved ? QStringLiteral("true") : QStringLiteral("false"))
                                                   .arg(products.size())
                                                   .arg(textAt(snapshot, "title").value_or(QStringLiteral("null")));
    {
        // Set only after the early returns above, which therefore need no reset. From here on,
        // each way out that leaves the controller alive calls finish().
        ActiveListingState next = state();
        next.isSaving = true;
        setState(next);
    }
    auto finish = [this]() {
        ActiveListingState next = state();
        next.isSaving = false;
        setState(next);
    };
    try {
        auto& saved = m_container.read(savedSearchesProvider.key());
        std::optional<QString> listTitle;
        if (storedId)
            for (const SavedSearchModel& s : saved.state())
                if (s.id == *storedId) {
                    listTitle = s.title;
                    break;
                }
        SaveSearchRequest request;
        // A listing with a server id is an update and carries that id; one with a placeholder id
        // is a create and carries the placeholder only as its key. A snapshot without any id sends
        // neither and is created as well.
        if (!unsaved)
            request.id = storedId;
        else
            request.idempotencyKey = *storedId; // the placeholder id, made once for this listing
        // The title in the list wins over the one in the snapshot, since the user may have renamed
        // the search after the snapshot was taken.
        request.title = listTitle ? *listTitle : textAt(snapshot, "title").value_or(QStringLiteral("Untitled"));
        // A send again under the same key gets the first one's reply: the server keeps the first title.
        if (unsaved && !m_firstSentTitles.contains(*storedId))
            m_firstSentTitles.insert(*storedId, request.title);
        request.zipcode = textAt(snapshot, "zipcode").value_or(QString());
        request.orderSize = textAt(snapshot, "order_size").value_or(QString());
        request.source = textAt(snapshot, "source").value_or(QStringLiteral("search"));
        request.products = products;
        qCDebug(lcIpsListing).noquote()
            << kSave + QStringLiteral("calling saveSearch ")
                   + (unsaved || !storedId ? QStringLiteral("WITHOUT id (create)")
                                           : QStringLiteral("WITH id=") + *storedId + QStringLiteral(" (update)"))
                   + QStringLiteral(" — productCount=%1").arg(products.size());
        const SearchPricingService service = m_container.read(searchPricingServiceProvider.key());
        const QString realId = co_await service.saveSearch(request);
        if (!alive)
            throw ActiveListingDisposedError();
        qCDebug(lcIpsListing).noquote() << kSave + QStringLiteral("saveSearch RETURNED realId=%1 (storedId was %2, isPlaceholder=%3)")
                                                       .arg(realId, storedId.value_or(QStringLiteral("null")),
                                                            unsaved ? QStringLiteral("true") : QStringLiteral("false"));

        auto& liveStorage = m_container.read(activeListingStorageProvider.key());
        // Clear only what was sent: a snapshot recorded while the save ran stays for the next save point.
        const bool unchanged = liveStorage.clearIfUnchanged(storedId, stored->version);
        // Tells whether the listing just saved is still the one to show: true when the store held
        // exactly what was sent, or when the newer snapshot is an edit of the same listing.
        bool stillThisListing = unchanged;
        if (!unchanged) {
            qCDebug(lcIpsListing).noquote() << kSave + "a newer snapshot was recorded meanwhile; kept";
            if (unsaved) {
                std::optional<Json> newer = liveStorage.read();
                if (newer && textAt(*newer, "id") == storedId) {
                    // The same listing edited during its first save: later saves update it.
                    (*newer)["id"] = toStd(realId);
                    liveStorage.write(*newer);
                    stillThisListing = true;
                }
            }
        }
        if (unsaved) {
            auto& saved = m_container.read(savedSearchesProvider.key());
            const SavedSearchList before = saved.state();
            // The realtime copy of this save may have come in before the reply: one entry stays.
            SavedSearchList list;
            bool listed = false;
            // Replaces the placeholder P by the server id R and avoids a double entry: [P, R, X]
            // becomes [R, X], with R built from P's entry. When P is not in the list, an R that is
            // already there is kept.
            for (const SavedSearchModel& s : before)
                if (s.id == *storedId) {
                    list.append(s.withId(realId));
                    listed = true;
                } else if (s.id != realId) {
                    list.append(s);
                } else if (!findById(before, *storedId)) {
                    list.append(s);
                    listed = true;
                }
            if (!listed && stillThisListing) {
                // Sent again after a reload of the list (a sign-in, a restart): the list shows it under its server id.
                Json entry = snapshot;
                entry["title"] = toStd(request.title);
                list = upsertLeftPanelEntry(realId, entry, list, m_container.read(currentUserProvider.key()).state(),
                                            m_container.read(clockProvider.key()).now().toUTC());
            }
            saved.setAll(list);
            // Moves the open listing to its server id, so that the next snapshot is recorded under
            // that id and saved as an update. If the user has opened another listing meanwhile,
            // that choice stays.
            if (state().activeListingId == storedId) {
                ActiveListingState next = state();
                next.activeListingId = realId;
                setState(next);
            }
            // A rename typed while the create was on its way reaches the server after it.
            const QString firstTitle = m_firstSentTitles.take(*storedId);
            const SavedSearchModel* shown = findById(saved.state(), realId);
            // Compares with both titles. If a create sent as A got no reply, the search was
            // renamed to B and sent again, the server still holds A: B equals the request's title
            // but not the first one. The second comparison covers a title changed while this very
            // call was running.
            if (shown && (shown->title != firstTitle || shown->title != request.title)) {
                keepRenameOnDisk(realId);
                // Detached, so the caller gets the id of the saved listing without waiting for the
                // rename.
                launchDetached(QStringLiteral("ips.sendRenameAfterCreate"), sendPendingChanges());
            }
        }
        finish();
        if (m_unreachedSnapshotId && m_unreachedSnapshotId == storedId) {
            m_unreachedSnapshotId.reset();
            refreshUnsavedNotes();
            if (m_retrying)
                noteReached();
        }
        co_return realId;
    } catch (const ActiveListingDisposedError&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The send failed after the controller had gone, so isSaving cannot be reset and no retry
        // can be set up; callers learn of it through the exception.
        if (!alive)
            throw ActiveListingDisposedError();
        finish();
        // The snapshot stays stored; one the server could not take in is tried again.
        const bool retry = isRetryableSaveFailure(error);
        // Read before the marker is set below; afterwards a first failure could not be told from a
        // repeated one.
        const bool firstFailure = !m_unreachedSnapshotId;
        if (retry && storedId) {
            m_unreachedSnapshotId = storedId;
            refreshUnsavedNotes();
            if (!m_retrying)
                scheduleRetry();
        }
        // Tries after the first say nothing more: the list marks the search.
        if (!m_retrying || firstFailure)
            reportError(error);
        co_return std::nullopt;
    }
}

// Starts the save and does not wait for it, so a slow server does not hold up a new listing. The
// save has read its snapshot before the selection is reset, because the task runs at once up to
// its first await. Callers who need the end of the save pass saveEnded.
QCoro::Task<void> ActiveListingController::resetToInitial(bool resetSelection, std::function<void()> clearPanel,
                                                         std::shared_ptr<Completer<void>> saveEnded)
{
    qCDebug(lcIpsListing).noquote() << QStringLiteral("[IPS-SAVE] resetToInitial (Create New): activeId=")
                                           + state().activeListingId.value_or(QStringLiteral("null"))
                                           + QStringLiteral(" -> firing save-if-pending, then resetting");
    const AliveGuard alive = m_lifetime.guard();
    launchDetached(QStringLiteral("ips.resetToInitial.save"),
                   [](ActiveListingController* self, std::shared_ptr<Completer<void>> ended) -> QCoro::Task<void> {
                       // The guard completes saveEnded however the coroutine ends, so a save that
                       // throws does not leave its waiter hanging.
                       const auto done = qScopeGuard([ended] {
                           if (ended)
                               ended->complete();
                       });
                       co_await self->saveActiveListingIfPending();
                   }(this, std::move(saveEnded)));
    Scheduler& scheduler = m_container.read(schedulerProvider.key());
    // Gives control back to the event loop once before the state is reset; the controller may be
    // destroyed in that gap, hence the check that follows.
    co_await scheduler.sleep(0);
    // Without resetSelection only the save is started, and the open listing and the panel stay as
    // they are.
    if (!alive || !resetSelection)
        co_return;
    ActiveListingState next = state();
    next.activeListingId.reset();
    next.selectedId.reset();
    setState(next);
    if (clearPanel)
        clearPanel();
}

// Finishes the work of a page being closed, in a fixed order: the open listing, then the renames,
// then the expiry of the prices. The container can be destroyed during any await, so it is checked
// through a QPointer after the save and after the renames. A lost container is only logged; other
// errors, such as a failed expireSearch, reach the awaiting caller.
QCoro::Task<void> ActiveListingController::disposeFlush(ProviderContainer& container)
{
    QPointer<ProviderContainer> live(&container);
    try {
        auto& controller = container.read(activeListingControllerProvider.key());
        qCDebug(lcIpsListing).noquote() << QStringLiteral("[IPS-SAVE] dispose(): activeId=")
                                               + controller.state().activeListingId.value_or(QStringLiteral("null"))
                                               + QStringLiteral(" -> firing save-if-pending");
        co_await controller.saveActiveListingIfPending();
        if (!live)
            throw ActiveListingDisposedError();

        // The renamed searches: each is on disk since it was made and leaves it
        // once the server has it; one that did not get there is tried again.
        {
            auto& c = container.read(activeListingControllerProvider.key());
            const QStringList renamed = c.state().renamedSearchIds;
            ActiveListingState next = c.state();
            // Cleared before sending, because sendPendingChanges passes over every rename still
            // listed here. The ids are copied first for the loop below.
            next.renamedSearchIds.clear();
            c.setState(next);
            for (const QString& id : renamed)
                c.keepRenameOnDisk(id); // with the title the list shows now
            co_await c.sendPendingChanges();
            if (!live)
                throw ActiveListingDisposedError();
        }

        // Staff impersonating the buyer leave the buyer's prices as they were.
        if (container.read(appNetworkStateProvider).isImpersonating())
            co_return;
        auto& saved = container.read(savedSearchesProvider.key());
        QStringList live_ids;
        SavedSearchList list = saved.state();
        for (SavedSearchModel& s : list)
            if (!s.pricingExpired && !isPlaceholderPriceSearchId(s.id)) {
                live_ids.append(s.id);
                s = s.withPricingExpired();
            }
        if (live_ids.isEmpty())
            co_return;
        // The list shows the expired prices before the server is told, whether or not that call
        // succeeds afterwards.
        saved.setAll(list);
        const SearchPricingService service = container.read(searchPricingServiceProvider.key());
        co_await service.expireSearch(live_ids);
    } catch (const ActiveListingDisposedError& e) {
        qCWarning(lcIpsListing).noquote() << QStringLiteral("[IPS-SAVE] dispose(): container disposed mid-flight (non-fatal): ")
                                                 + QString::fromUtf8(e.what());
    }
}

const Provider<ActiveListingController> activeListingControllerProvider(
    "activeListingControllerProvider", [](Ref& ref) {
        auto controller = std::make_shared<ActiveListingController>(ref.container());
        // The listeners capture the plain pointer, so they do not keep the controller alive by
        // themselves; they must not outlive it.
        ActiveListingController* raw = controller.get();
        // A call answered again after the connection was lost: what waits for a retry goes now.
        ref.listen(apiFailureDueToNoInternetProvider, [raw](bool before, bool after) {
            // Reacts only to the change from no connection to a working one, not to the loss
            // itself.
            if (before && !after)
                raw->retryNowIfWaiting();
        });
        // The notes are read per user, so they have to be rebuilt on each sign-in and sign-out;
        // otherwise one user's notes would stay for the next.
        ref.listen(currentUserProvider, [raw](const std::optional<PostLoginUser>&, const std::optional<PostLoginUser>&) {
            raw->refreshUnsavedNotes();
        });
        return controller;
    });

} // namespace ferrolyn
