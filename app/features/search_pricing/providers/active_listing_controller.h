#pragma once

// The price list the buyer is working on in the price search page: kept as a
// local snapshot, shown at once in the saved-search list, and saved to the
// server only at save points. Page-independent: the page binds its panels to
// this holder and calls the save points.

#include "core/async/async.h"
#include "core/network/save_retry.h"
#include "core/providers/provider.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/auth_onboarding/post_login_user.h"
#include "features/search_pricing/models/price_search_models.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/active_listing_storage.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

// One priced row of the page as the snapshot reads it.
struct ActiveListingRow {
    PriceSearchProduct product;
    double price = 0;
    bool operator==(const ActiveListingRow&) const = default;
};

// "no-id-Price-search-" + a version-4 UUID.
QString newUnsavedListingId();
// The title of the first saved search with the id; "Untitled" without one.
QString titleFor(const QString& id, const SavedSearchList& searches);
// The stored form of the listing: "id", "title", "zipcode", "order_size", "source", "products".
Json snapshotActiveListing(const PriceSearchContext& context, const QSet<QString>& fourDecimalUnits,
                           const QString& id, const ProductMapping& mapping, const QList<ActiveListingRow>& rows,
                           const QString& title);
// The list with the entry built from the snapshot put first (new) or in place (existing).
SavedSearchList upsertLeftPanelEntry(const QString& id, const Json& snapshot, const SavedSearchList& searches,
                                     const std::optional<PostLoginUser>& user, const QDateTime& nowUtc);

// The submit key of Create New while the listing it saves is on its way.
inline const QString kCreateNewSubmitKey = QStringLiteral("ips.createNew");

// Shown on a saved search whose change has not reached the server.
inline const QString kSearchNotSavedNote = kChangeNotSavedNote;
inline const QString kSearchRefusedNote = kChangeRefusedNote;

// The list with the user's stored renames applied and stored deletes left out.
SavedSearchList withPendingSearchChanges(const SavedSearchList& searches, const QList<PendingSearchChange>& changes);

struct ActiveListingState {
    std::optional<QString> activeListingId;
    std::optional<QString> selectedId;
    bool isSaving = false;
    // Saved searches renamed on the page, in rename order.
    QStringList renamedSearchIds;
    std::optional<PriceSearchContext> headerContext;
    bool pageOnScreen = false;
    // Saved searches (by id) whose change did not reach the server, with the note the list shows.
    QMap<QString, QString> unsavedNotes;
    bool operator==(const ActiveListingState&) const = default;
};

// The holder's state container went away while a step was waiting.
class ActiveListingDisposedError : public std::logic_error {
public:
    ActiveListingDisposedError() : std::logic_error("state container disposed") {}
};

class ActiveListingController : public Notifier<ActiveListingState> {
public:
    using ErrorSink = std::function<void(std::exception_ptr)>;

    explicit ActiveListingController(ProviderContainer& container);
    ~ActiveListingController() override;

    void setActiveListingId(std::optional<QString> id);
    void setSelectedId(std::optional<QString> id);
    void setHeaderContext(std::optional<PriceSearchContext> context);
    void setPageOnScreen(bool onScreen);
    void markRenamed(const QString& id);
    // A rename of the saved search: kept on disk for the signed-in user at
    // once, and sent at the page's save points.
    void recordRename(const QString& id);
    // Stores the rename of the saved search as the list shows it, for the signed-in user.
    void keepRenameOnDisk(const QString& id);
    // Deletes the saved search on the server, the delete kept on disk until
    // the server has it. True when it was taken or will be sent again later
    // (the server could not be reached); a refusal is rethrown.
    QCoro::Task<bool> deleteSearchKept(QString id);
    // Sends the signed-in user's stored changes one at a time, except the
    // renames still open on the page (they wait for its save points).
    // Never throws: a change that did not reach the server is tried again
    // with a growing pause, a refused one waits for the next sign-in.
    // `userId` names the user while a sign-in has not published it yet.
    QCoro::Task<void> sendPendingChanges(std::optional<qint64> userId = std::nullopt);
    // Works the list's notes out again (the signed-in user changed).
    void refreshUnsavedNotes();
    // The user's new listing still stored when the list is loaded (the
    // page's open one, or one left by a logout or a restart whose save did
    // not get through): put in the loaded list; a left one is sent through
    // the retry ladder.
    SavedSearchList withLeftoverListing(const SavedSearchList& loaded, qint64 userId) const;
    void resendLeftoverListing(qint64 userId);
    // Save failures go here (the page shows its error dialog); logged without a sink.
    void setErrorSink(ErrorSink sink) { m_errorSink = std::move(sink); }

    // Stores the snapshot of the listing and puts its entry into the saved-search list.
    void recordActiveListing(const QString& id, const PriceSearchContext& context,
                             const QList<ActiveListingRow>& rows);
    // A saved search deleted on the server: its stored snapshot is dropped, so no
    // later save point stores it again.
    void discardSnapshotOf(const QString& id);
    // After the rows' prices changed: rewrites the stored snapshot of the active listing.
    QCoro::Task<void> refreshPendingSnapshotPrices(QList<ActiveListingRow> rows);
    // Saves the stored snapshot; the server's id, or none when nothing was saved.
    // A save point while a save runs waits for it and then saves what is stored.
    QCoro::Task<std::optional<QString>> saveActiveListingIfPending();
    // Starts the pending save, yields one turn, then (with `resetSelection`)
    // clears the active and selected ids and runs `clearPanel`. `saveEnded`
    // completes when that save has ended (saved or not).
    QCoro::Task<void> resetToInitial(bool resetSelection, std::function<void()> clearPanel,
                                     std::shared_ptr<Completer<void>> saveEnded = nullptr);

    // Leaving the page: the pending listing, the renamed searches, then every
    // live saved search marked pricing-expired locally and on the server.
    static QCoro::Task<void> disposeFlush(ProviderContainer& container);

    // The backend answers again: a waiting retry runs now.
    void retryNowIfWaiting();
    // The pause before the next try after a failed send (0 with nothing to retry).
    qint64 retryDelayMs() const { return m_retry.delayMs(); }

private:
    enum class SendResult { sent, unreachable, refused };
    std::optional<StoredActiveListing> leftoverListingOf(qint64 userId) const;
    QCoro::Task<std::optional<QString>> saveOnce();
    QCoro::Task<SendResult> sendOne(PendingSearchChange change, std::exception_ptr* failure);
    void reportError(std::exception_ptr error);
    void scheduleRetry();
    void noteReached();
    std::optional<qint64> signedInUserId() const;

    ProviderContainer& m_container;
    ErrorSink m_errorSink;
    std::shared_ptr<Completer<std::optional<QString>>> m_queuedSave;
    // The unsaved listing whose save did not reach the server (retried with the changes).
    std::optional<QString> m_unreachedSnapshotId;
    // Per unsaved listing (placeholder id): the title its first create carried.
    QHash<QString, QString> m_firstSentTitles;
    bool m_retrying = false;
    // Asked for while a pass ran (calls answered again meanwhile): one more pass at its end.
    bool m_retryAgain = false;
    bool m_sending = false;
    // The changes on their way to the server (outcome left out): a pass does
    // not send one again while its answer is still to come.
    QList<PendingSearchChange> m_inFlight;
    SaveRetryPacer m_retry;
    Lifetime m_lifetime;
};

extern const Provider<ActiveListingController> activeListingControllerProvider;

} // namespace ferrolyn
