#pragma once

// The REST client of the buyer's drafts: lists, lines, saves, deletes and the
// checkout configuration. It keeps no state; holders read it from
// `purchaseOrderServiceProvider`.

#include "core/network/api_client.h"
#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_enums.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

// A save the server did not confirm with an id, or a document that cannot be sent.
class DraftSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool isLocalDraftId(const QString& id);
// Purchase for an order type of PO, quote otherwise.
PoMode draftModeOf(const PoDraftModel& draft);

// The save body built from a draft document; "id" only when `includeId`.
Json draftSavePayload(const Json& document, bool includeId);
// The body of the charges call: "id", "is_order_management", "cart_items",
// "shipping_details", "freight_term", "payment_method", "user_resale_cert_uuid",
// "deposit_amount" and "counter" of `request` (null when absent), nothing else.
Json orderChargesBody(const Json& request);

// Reads a list reply: anything but an array is empty; a row that is not an
// object or does not read fails the whole reply (logged with its index and reason only).
std::vector<PoDraftModel> draftRowsFromReply(const Json& reply, const char* what);

// The parts of the order-review PDF request.
struct PoPdfExportRequest {
    Json details;
    Json items;
    QString fileName;
    std::optional<QString> fileType;
    std::optional<Json> receivingHours;
    std::optional<Json> deliveryApptData;
};

class PurchaseOrderService {
public:
    struct Hooks {
        // Started after a successful save; never waited for, failures dropped.
        std::function<void()> refreshProductTags;
        std::function<bool()> isDuvanelTenant;
    };

    // `scheduler` paces the asks after a conversion's reply lost on the way.
    PurchaseOrderService(ApiClient client, Hooks hooks, Scheduler& scheduler = Scheduler::system());

    QCoro::Task<std::vector<PoDraftModel>> fetchQuotes();
    QCoro::Task<std::vector<PoDraftModel>> fetchDraftPos();
    // Quotes then POs, one entry per (id, mode).
    QCoro::Task<std::vector<PoDraftModel>> fetchAllDrafts();
    QCoro::Task<std::vector<PoDraftLineModel>> fetchDraftLines(QString id, BuyerDraftLinesSource source);
    // The server id of the saved draft; throws DraftSaveError when the reply names none.
    QCoro::Task<QString> saveDraft(Json document);
    QCoro::Task<bool> cancelDraftPo(QString id);
    QCoro::Task<bool> cancelDraftPos(QStringList ids);
    QCoro::Task<AdminCheckoutConfig> fetchAdminCheckoutConfig();
    // POST "buyer/drafts/pricing" {"id": id}: the server reprices the saved draft.
    QCoro::Task<bool> updatePricing(QString id);
    // POST "buyer/charges" with the nine keys of `request` it takes (`orderChargesBody`);
    // {"sales_tax", "processing_fees", "deposit"} of the reply (0 when missing), and
    // "counter" when the request's is a number.
    QCoro::Task<Json> calculateOrderCharges(Json request);
    // POST "buyer/po-sessions" with the object under "data" as the flat body; the reply is not read.
    QCoro::Task<void> logCreatePoOpenClose(Json wrapped);
    // POST "buyer/drafts/share" with the recipients joined by ";"; an empty message
    // is sent as null. True once the server took it.
    QCoro::Task<bool> shareDraftOrder(QString id, std::optional<QString> emailContent, QStringList recipients);
    // POST "/buyer-pdf/export-pdf" and the save dialog for "<fileName>.pdf"; false for an
    // empty reply or a cancelled dialog.
    QCoro::Task<bool> exportPdf(PoPdfExportRequest request);

private:
    QCoro::Task<std::vector<PoDraftModel>> fetchList(QString path);

    ApiClient m_client;
    Hooks m_hooks;
    Scheduler* m_scheduler;
    // A save may outlive the service (a restart disposes it mid-request).
    Lifetime m_lifetime;
};

// The company part-number refresh that a save or a checkout started, kept until it ends.
class PartNumberRefresh {
public:
    // Starts `refresh` without waiting; its failure is logged and dropped.
    void start(std::function<QCoro::Task<void>()> refresh);
    bool isRunning() const;
    // Returns once the running refresh has ended, or after `limitMs`, whichever comes first.
    QCoro::Task<void> wait(Scheduler& scheduler, std::int64_t limitMs) const;

private:
    std::shared_ptr<Completer<void>> m_running;
};

// How long opening a draft waits for a running part-number refresh.
inline constexpr std::int64_t kPartNumberRefreshWaitMs = 5000;

extern const Provider<PartNumberRefresh> partNumberRefreshProvider;

// Starts the session's part-number refresh and records it in `container`.
void startPartNumberRefresh(ProviderContainer& container);

// The built-in configuration of every tenant but Duvanel.
AdminCheckoutConfig builtInCheckoutConfig();

extern const Provider<PurchaseOrderService> purchaseOrderServiceProvider;

} // namespace ferrolyn
