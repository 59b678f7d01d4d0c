#pragma once

// The order controller of one mode: opens, edits, reprices, seeds, flushes and
// deletes the mode's open draft. It keeps no state of its own; every value
// lives in the per-mode holders, so the controller can be rebuilt at any time.

#include "core/async/async.h"
#include "core/network/save_retry.h"
#include "core/utils/clock.h"
#include "core/pricing/pricing_rules.h"
#include "core/providers/provider.h"
#include "features/purchase_order/controller/po_controller_seams.h"
#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/state/draft_list_sort.h"
#include "features/purchase_order/utils/create_po_format.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ferrolyn {

class PoDraftsNotifier;

// The container behind the controller went away while an operation ran.
class PoContainerGoneError : public std::runtime_error {
public:
    PoContainerGoneError() : std::runtime_error("the order state container was disposed") {}
};

struct PriceRunOptions {
    // Only this line, as long as the order stays in its weight gear.
    std::optional<int> lineNumber;
    bool awaitCharges = true;
    // Store the fresh prices as the lines' original prices only.
    bool compareOnly = false;
    bool skipInvalidQuantities = false;
};

struct DraftBuildOptions {
    std::optional<QString> bomIdOverride;
    bool clearPaymentMethod = false;
    std::optional<bool> isConvertedDraftPoOverride;
    std::optional<PoDraftOrderType> orderTypeOverride;
};

// One object of the local draft record's "cart_items"; "is_removed" only for
// a saved draft (one the server knows and the draft list holds).
Json draftCartItem(const CreatePoLine& line, bool savedDraft);
// One object of the charges request's "cart_items": a chargeable line, with the
// order's committed weight as its "total_weight".
Json orderChargesCartItem(const CreatePoLine& line, double committedWeight);

// The local draft record: the draft and its "cart_items" objects.
struct DraftRecord {
    PoDraftModel draft;
    std::vector<Json> cartItems;
    // The draft's JSON followed by "cart_items" when there are any.
    Json toJson() const;
};

// A placed order handed over for duplication.
struct DuplicatedOrderSeed {
    QString line1;
    std::optional<QString> line2;
    QString city;
    QString stateCode;
    QString zip;
    std::optional<QDate> deliveryDate;
    std::optional<QString> freightTerm;
    QString jobPo;
    std::vector<CreatePoLine> lines;
    std::optional<QString> paymentMethod;
};

// The draft source rule for a record.
QString computeDraftSource(PoMode mode, const std::optional<QString>& effectiveBomId,
                           const std::optional<QString>& listedSource, const std::optional<QString>& listedBomId);

class PurchaseOrderController {
public:
    PurchaseOrderController(ProviderContainer& container, PoMode mode);
    ~PurchaseOrderController();

    PoMode mode() const { return m_mode; }

    // Repricing.
    QCoro::Task<std::optional<ProductPriceMap>> onPriceIntegrationTriggered(PriceRunOptions options);
    QCoro::Task<std::optional<ProductPriceMap>> onPriceIntegrationTriggered();
    QCoro::Task<void> refreshBundleQtyOffers(std::function<bool()> stillCurrent, std::vector<int> lineNumbers);
    QCoro::Task<void> refreshOrderCharges();
    // Reprices the open draft after a catalogue or spread change when it can be priced.
    void repriceOpenDraftInPlace();
    // Runs `operation` as a tracked pending edit of the mode.
    void unawaitedTracked(const QString& label, std::function<QCoro::Task<void>()> operation);

    // The open draft.
    QCoro::Task<void> selectDraft(QString id);
    QCoro::Task<void> ensureSelected(QString id);
    QCoro::Task<void> reloadOpenDraft(QString id);
    QCoro::Task<void> flushAndReset();
    // Logging out: what is being typed is committed into the local copy first. With
    // `toServer` the open draft is saved, then the mode is left on a fresh draft so the
    // next sign-in opens none; an unsaved draft stays open for its retry. With
    // `localOnly` nothing is sent (the session is ending) and the draft is closed at
    // once, its local copy kept for its writer's next sign-in. True when nothing is
    // left unsaved.
    enum class LogoutSave { toServer, localOnly };
    QCoro::Task<bool> flushAndCloseForLogout(LogoutSave save = LogoutSave::toServer);
    QCoro::Task<void> onLineItemsChanged();
    QCoro::Task<void> onLineItemsChanged(std::optional<QString> bomId);
    QCoro::Task<void> persistLocalDraft();
    QCoro::Task<void> persistLocalDraft(std::optional<QString> bomId);
    DraftRecord buildDraftAndCartItems(const QString& id, const DraftBuildOptions& options) const;
    std::optional<PoDraftModel> findDraft(const QString& id) const;
    QCoro::Task<void> waitForDraftLoad();
    // True when there was nothing to flush or the save went through.
    QCoro::Task<bool> flushPendingDraft(bool skipBackfill);
    QCoro::Task<void> awaitPendingEdits();
    // A draft save that did not reach the server waits for its retry: it runs now.
    void retryUnsavedDraftNow();
    // Signed in: a record kept over a logout, or over a closed window, goes now.
    void sendKeptDraftAtSignIn();

    // Line edits, by 1-based line number; none is awaited by the caller.
    void onLineProductSelected(int lineNumber, const ProductRow& product);
    void onLineDescriptionCleared(int lineNumber);
    void onLineQuantityChanged(int lineNumber, std::optional<double> quantity);
    void onLineQuantityCommitted(int lineNumber);
    void onLineQuantityUnitChanged(int lineNumber, const QString& unit);
    void onLinePricingUnitChanged(int lineNumber, const QString& unit);
    void onLineProductTagChanged(int lineNumber, const QString& tag);
    void onLineDomesticToggled(int lineNumber, bool domesticOnly);
    void onLineStatusChanged(int lineNumber, const QString& status);
    void onBundleQtyOfferAccepted(int lineNumber);
    void onBundleQtyOfferUndo(int lineNumber);
    void onQtySuggestionAccepted(int lineNumber);
    void onLineSessionIdGenerated(int lineNumber, const QString& searchSessionId);
    QCoro::Task<void> onProductSearchAnalytic(int lineNumber, QString keyword, std::optional<QString> status);

    // Seeding from other features.
    // False when the open draft could not be saved first (the error was shown).
    QCoro::Task<bool> seedFromSearchSelection(std::vector<CreatePoLine> lines, QString title);
    // Validates and prices lines the bill of materials screen put into the draft.
    void onBomLinesHydrated();
    QCoro::Task<QString> seedFromDuplicatedOrder(DuplicatedOrderSeed seed);

    // Deletion, UPDATE PRICING, sort.
    QCoro::Task<void> deleteDraft(QString id);
    QCoro::Task<void> deleteDrafts(QStringList ids);
    QCoro::Task<void> onUpdatePricingPressed(QString id);
    void setSort(RecordSortOption option);

    // Create-PO session log, share and export.
    // Sends the open/close record of the header when the mode has a session; never fails.
    QCoro::Task<void> logOpenClose();
    void onSharePressed(const QString& draftId);
    void shareAgain();
    void closeShareCompose();
    // Whether the card's share, PDF and Excel options of the draft are enabled.
    bool shareOptionsEnabledFor(const QString& draftId) const;
    // Saves the open draft, then mails it; false (panel left in compose) when anything failed.
    QCoro::Task<bool> sendShare(QString draftId, QString emailContent, QStringList recipients);
    QCoro::Task<void> onExportExcelPressed(QString draftId);
    // False when there is no such draft or the save dialog was cancelled.
    QCoro::Task<bool> exportExcel(QString draftId);
    QCoro::Task<void> onExportPdfPressed(QString draftId);
    // True for ZDX and Duvanel, else when the buyer settings hold a phone; otherwise shows the settings dialog.
    bool canExportPdf() const;
    QCoro::Task<bool> exportPdf(QString draftId);

private:
    ProviderContainer& container() const;
    void ensureAlive() const;
    PoControllerBackend& backend() const;
    const PoControllerHooks& hooks() const;
    PoDraftsNotifier* drafts() const;
    std::optional<QString> selectedId() const;
    void setSelected(std::optional<QString> id);
    bool isDuvanel() const;
    bool selectOfAnotherDraftRunning(const std::optional<QString>& previous,
                                     const std::optional<QString>& promoted) const;

    QCoro::Task<bool> flushBody(bool skipBackfill);
    // Returns once no flush of the mode runs.
    QCoro::Task<void> awaitRunningFlush();
    // True while the mode's local record holds edits no flush has saved.
    QCoro::Task<bool> unsavedRecordRemains();
    // Drops a draft the server no longer has from the list, the selection and the header.
    void forgetOpenDraft(const QString& id);
    // Lists the mode's kept record under `id` (the list was loaded without it).
    void listKeptRecord(const Json& record, const QString& id);
    QCoro::Task<void> backfillCartItemIds(QString id);
    QCoro::Task<void> selectBody(QString id);
    QCoro::Task<void> priceThenPersist(PriceRunOptions options);
    QCoro::Task<void> persistThenReprice(std::optional<int> lineNumber);
    void persistTracked();
    void repriceTracked(std::optional<int> lineNumber);
    QCoro::Task<void> refreshDisplayPriceThenPersist(int lineNumber);
    QCoro::Task<void> flushProductTagPersist();
    QCoro::Task<void> bundleOfferForLine(std::function<bool()> stillCurrent, int lineNumber, QString key, QString zip,
                                         AdminCheckoutConfig config);
    void trackPendingEdit(std::shared_ptr<Completer<void>> done);

    QPointer<ProviderContainer> m_container;
    PoMode m_mode;
    TimerHandle m_tagTimer;
    std::shared_ptr<Completer<void>> m_tagPending;
    Lifetime m_lifetime;

    // Conversion between quote and purchase order (purchase_order_controller_convert.cpp).
public:
    // On the quote controller: saves the open quote as a purchase order and opens it in the
    // purchase mode. The saved id, or an empty text while a conversion already runs.
    QCoro::Task<QString> convertToPo();
    // On the purchase controller: saves the open purchase order as a quote and opens it in the
    // quote mode. Fails (after a dialog) when the open draft was never saved.
    QCoro::Task<QString> unconvertToQuote();
    // Open a draft saved by the other mode's move in this mode.
    QCoro::Task<void> seedFromConvertedDraft(std::optional<QDate> deliveryDate, PoDraftModel draft,
                                             std::vector<CreatePoLine> lines);
    QCoro::Task<void> seedFromUnconvertedDraft(std::optional<QDate> deliveryDate, PoDraftModel draft,
                                               std::vector<CreatePoLine> lines);

private:
    QCoro::Task<QString> convertBody();
    QCoro::Task<QString> moveOpenDraft(QString draftId, DraftBuildOptions options, bool converting,
                                       std::shared_ptr<QStringList> suppressed);
    void loadMovedDraft(std::optional<QDate> deliveryDate, const PoDraftModel& draft,
                        const std::vector<CreatePoLine>& lines);
    QCoro::Task<void> saveOpenDraftBeforeMove(std::shared_ptr<QStringList> suppressed);
    void suppressDuringMove(const QString& id, QStringList& suppressed);
    QCoro::Task<void> clearAfterMove();
    // Empties the header, lines, weights, charges, session and share panel of the mode.
    void resetOpenDraftState();
};

// The open draft's save state as the order screen shows it: the draft and
// its note (`kChangeNotSavedNote`, `kChangeRefusedNote`); no note once saved.
struct DraftSaveNote {
    QString draftId;
    QString note;
    bool operator==(const DraftSaveNote&) const = default;
};
using DraftSaveNoteNotifier = ValueNotifier<DraftSaveNote>;
extern const ProviderFamily<DraftSaveNoteNotifier, PoMode> draftSaveNoteProviderFor;

// The retries of one mode's draft saves that did not reach the server: with a
// growing pause, and at once when calls are answered again.
class DraftSaveRetry {
public:
    SaveRetryPacer pacer;
    bool retrying = false;
    // Asked to go now while a retry ran: once more as soon as it ends, if it missed.
    bool againWhenDone = false;
};
extern const ProviderFamily<DraftSaveRetry, PoMode> draftSaveRetryProviderFor;

// One controller per mode, kept for the life of the container.
extern const ProviderFamily<PurchaseOrderController, PoMode> purchaseOrderControllerProvider;

// Reprices the open drafts of both modes (quote first) after the buyer's spread changed.
void repriceOpenDraftsForSpreadChange(ProviderContainer& container);

// Flushes the open draft of `mode` and clears its selection while a view is disposed.
QCoro::Task<void> flushAndResetViaContainer(QPointer<ProviderContainer> container, PoMode mode);

// The logout teardown: flushes the quote mode, then the purchase mode; each failure is logged.
QCoro::Task<void> flushOpenDraftsForLogout(QPointer<ProviderContainer> container);

// What the draft list needs of the controllers.
void connectDraftListToControllers(ProviderContainer& container);

} // namespace ferrolyn
