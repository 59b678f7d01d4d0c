/*
 * Lets a test drive the purchase order controller with its outside dependencies replaced: calls
 * reach a recording backend, saved drafts go to an in-memory store and the draft list comes from a
 * local HTTP server. A test sets reply fields, seeds lines and header through PoRig, runs a
 * controller task and then reads the recorded calls and provider state. Gated backend methods note
 * a call before they wait at their Gate, so a test can hold a reply, change something meanwhile
 * and release it. The rig's lambdas point back at the rig, which therefore has to outlive its
 * container.
 */
#pragma once

// A controller of one mode over a scripted backend, in-memory preferences
// and an optional draft list served by a loopback server.

#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/storage/preferences.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/controller/po_controller_seams.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/po_order_error.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/storage/local_draft_storage.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_api_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtTest>

#include <deque>
#include <memory>

namespace ferrolyn::test {

// Holds calls of one kind until released, when `hold` is set.
struct Gate {
    bool hold = false;
    std::deque<std::shared_ptr<Completer<void>>> waiting;

    // With hold unset this finishes without suspending; otherwise it queues a completer and sleeps
    // until a release method completes it. Clearing hold by hand affects later calls only and
    // leaves those already queued asleep.
    QCoro::Task<void> pass()
    {
        if (!hold)
            co_return;
        // Shared by the queue and this coroutine frame, so the completer is still alive after a
        // release has popped it.
        auto waiter = std::make_shared<Completer<void>>();
        waiting.push_back(waiter);
        co_await *waiter;
    }
    // Releases the oldest held call.
    void releaseOne()
    {
        QVERIFY(!waiting.empty());
        auto first = waiting.front();
        waiting.pop_front();
        first->complete();
    }
    // Releases the newest held call, so replies can arrive out of order: with A and B held, B is
    // answered while A still waits.
    void releaseLast()
    {
        QVERIFY(!waiting.empty());
        auto last = waiting.back();
        waiting.pop_back();
        last->complete();
    }
    void releaseAll()
    {
        // Cleared first, so calls that arrive while the queue drains pass straight through instead
        // of prolonging the loop.
        hold = false;
        while (!waiting.empty())
            releaseOne();
    }
};

struct PriceCall {
    QString key;
    QList<qint64> ids;
    QString zip;
    double weight = 0;
};

// Records calls in lists and answers from public fields that a test can change. QCoro tasks start
// at once, so a recorded call is in its list as soon as the controller has made it, even while its
// gate is held.
class FakePoBackend : public PoControllerBackend {
public:
    std::vector<WeightBracket> brackets;
    AdminCheckoutConfig config;

    QList<PriceCall> priceCalls;
    Gate priceGate;
    // The default price of a piece is 10 plus the last two digits of the id: 101 costs 11 and 102
    // costs 12. It runs after the gate opens, so the function in place at release time decides the
    // reply.
    std::function<ProductPriceMap(const PriceCall&)> prices = [](const PriceCall& call) {
        ProductPriceMap out;
        for (qint64 id : call.ids)
            out.insert(QString::number(id), UnitPriceMap{{QStringLiteral("pc"), 10.0 + id % 100}});
        return out;
    };
    // When set, calculatePrices throws it after the gate, so the call is still recorded and can be
    // held before it fails.
    std::exception_ptr priceFailure;

    QList<Json> chargeCalls;
    Gate chargeGate;
    // Copied when a charge request starts, so each held request keeps the reply that was set at
    // its own start.
    Json chargeReply = Json{{"sales_tax", 7.5}, {"processing_fees", 1.25}, {"deposit_amount", 0}};

    QList<Json> saves;
    Gate saveGate;
    // Server id for a record; may throw.
    std::function<QString(const Json&)> saveReply = [this](const Json& record) {
        // An empty or local id gets a new server id; any other is returned as it came. The number
        // is the count of saves when the reply is made: a single save gives srv-1, but two saves
        // recorded before either is released both give srv-2.
        const QString id = fromStd(record.value("id", std::string()));
        return id.isEmpty() || isLocalDraftId(id) ? QStringLiteral("srv-%1").arg(saves.size()) : id;
    };

    QStringList lineFetches;
    Gate linesGate;
    QHash<QString, std::vector<PoDraftLineModel>> lines;
    QSet<QString> failingLines;

    QList<QStringList> deletes;
    std::exception_ptr deleteFailure;
    QStringList pricingUpdates;
    Gate pricingUpdateGate;

    QCoro::Task<std::vector<WeightBracket>> weightBrackets() override
    {
        std::vector<WeightBracket> copy = brackets;
        co_return copy;
    }
    QCoro::Task<AdminCheckoutConfig> checkoutConfig() override
    {
        AdminCheckoutConfig copy = config;
        co_return copy;
    }

    // Takes its arguments by value because the coroutine can stay suspended at the gate after the
    // caller's expression has ended, when a reference could dangle.
    QCoro::Task<ProductPriceMap> calculatePrices(QString key, QList<qint64> ids, QString zip, double weight) override
    {
        PriceCall call{key, ids, zip, weight};
        priceCalls << call;
        co_await priceGate.pass();
        if (priceFailure)
            std::rethrow_exception(priceFailure);
        co_return prices(call);
    }
    QCoro::Task<Json> calculateOrderCharges(Json request) override
    {
        chargeCalls << request;
        const Json reply = chargeReply;
        co_await chargeGate.pass();
        co_return reply;
    }
    QCoro::Task<QString> saveDraft(Json record) override
    {
        saves << record;
        co_await saveGate.pass();
        co_return saveReply(record);
    }
    QCoro::Task<std::vector<PoDraftLineModel>> fetchDraftLines(QString id, PoMode) override
    {
        // A local draft id gets an empty list at once, with no entry in lineFetches and no wait at
        // the gate.
        if (isLocalDraftId(id))
            co_return std::vector<PoDraftLineModel>{};
        lineFetches << id;
        co_await linesGate.pass();
        if (failingLines.contains(id))
            throw ServerApiException(500, Json::object(), QStringLiteral("GET lines"), std::nullopt);
        co_return lines.value(id);
    }
    QCoro::Task<void> deleteDrafts(QStringList ids) override
    {
        deletes << ids;
        if (deleteFailure)
            std::rethrow_exception(deleteFailure);
        co_return;
    }
    QCoro::Task<void> updatePricing(QString id) override
    {
        pricingUpdates << id;
        co_await pricingUpdateGate.pass();
    }
};

inline Json productJson(qint64 id, bool safe = false)
{
    // The row id differs from Product_ID by 1000, so a test that expects 101 notices if 1101 is
    // used in its place.
    return Json{{"Product_ID", id},
                {"id", id + 1000},
                {"Key2", "Angle"},
                {"product_tag", nullptr},
                {"UI_Description", "Angle " + std::to_string(id)},
                {"order_increment_pc", 1},
                {"order_increment_ft", 20},
                {"order_increment_lb", 100},
                {"QUM_Dropdown_Options", "pc,ft,lb"},
                {"PUM_Dropdown_Options", "pc,ft,lb,cwt"},
                {"is_safe_product_code", safe}};
}

// A line of `quantity` pieces of product `id`: 100 lb a piece.
inline CreatePoLine productLine(int number, qint64 id, double quantity)
{
    CreatePoLine line = CreatePoLine::empty(number);
    line.product = makeProductRow(productJson(id));
    line.description = QStringLiteral("Angle %1").arg(id);
    line.quantity = quantity;
    line.quantityUnit = QStringLiteral("pc");
    line.pricingUnit = QStringLiteral("pc");
    return line;
}

// The default ZIP has the five digits that a price request needs; pass another to list a draft
// that cannot be priced.
inline Json listRow(const QString& id, const char* type, const char* zip = "10001")
{
    return Json{{"id", toStd(id)},
                {"order_type", type},
                {"buyer_internal_po", "Job " + toStd(id)},
                {"shipping_details", Json{{"line1", "1 Main St"}, {"city", "Town"}, {"zip", zip}, {"state_id", 5}}},
                {"time_stamp", "2026-03-01 10:00:00"}};
}

inline ServerApiException serverError(int status, const char* message)
{
    return ServerApiException(status, Json{{"message", message}}, QStringLiteral("PUT buyer/drafts"), std::nullopt,
                              QString::fromUtf8(message));
}

// Several lambdas capture this, so a rig must stay where it was built; the declared destructor and
// the unique_ptr member rule out moving and copying it.
class PoRig {
public:
    explicit PoRig(PoMode mode = PoMode::Quote, QString tenant = QStringLiteral("ferrolyn"),
                   std::vector<ProviderOverride> extra = {})
        : mode(mode)
    {
        client->set(ClientConfig{});
        ClientConfig config;
        config.id = tenant;
        client->set(config);
        // Without a key bundle the controller sends no price request, so the rig starts with one;
        // a test sets keys to nullopt to take it away.
        DecryptionEntity entity;
        entity.excel_decryption_key = QStringLiteral("excel-key");
        keys->set(entity);
        std::vector<ProviderOverride> overrides{
            poControllerBackendProvider.overrideWithValue(std::static_pointer_cast<PoControllerBackend>(backend)),
            preferenceStoreProvider.overrideWithValue(preferences),
            schedulerProvider.overrideWithValue(std::static_pointer_cast<Scheduler>(clock)),
            clientConfigProvider.overrideWithValue(client),
            decryptionEntityProvider.overrideWithValue(keys),
            fourDecimalUnitsProvider.overrideWithValue(fourDecimal),
            apiClientProvider.overrideWith(
                [this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); }),
            poControllerHooksProvider.overrideWith([this](Ref& ref) {
                // Starts from the default hooks and replaces the two that show something. Both
                // write to shownErrors, so errors, already turned into their user text, and plain
                // messages appear there in the order they came.
                auto hooks = std::make_shared<PoControllerHooks>(defaultPoControllerHooks(ref.container()));
                hooks->showError = [this](std::exception_ptr failure) {
                    shownErrors << purchaseOrderErrorMessage(failure);
                };
                hooks->showMessage = [this](const QString& message) { shownErrors << message; };
                return hooks;
            }),
        };
        for (ProviderOverride& o : extra)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    ~PoRig()
    {
        // Let detached work end before the container goes.
        settle();
    }

    PurchaseOrderController& controller() { return container->read(purchaseOrderControllerProvider(mode)); }
    PoLinesNotifier& lines() { return container->read(poLinesProviderFor(mode)); }
    std::optional<QString> selected() { return container->read(selectedDraftIdProviderFor(mode)).state(); }
    void select(const std::optional<QString>& id) { container->read(selectedDraftIdProviderFor(mode)).set(id); }
    PoHeaderFormModel header() { return container->read(poHeaderFallbackProviderFor(mode)).state(); }
    void setHeader(const PoHeaderFormModel& h) { container->read(poHeaderFallbackProviderFor(mode)).set(h); }
    // Changes ZIP and state and keeps the rest of the header. Passing nullopt gives a header
    // without a state, which blocks repricing in place.
    void setZip(const QString& zip, std::optional<qint64> stateId = 5)
    {
        PoHeaderFormModel h = header();
        h.shippingDetails.zip = zip;
        h.shippingDetails.stateId = stateId;
        setHeader(h);
    }
    std::optional<Json> record()
    {
        const auto text = preferences->getString(localDraftPreferenceKey(mode));
        if (!text)
            return std::nullopt;
        return Json::parse(toStd(*text));
    }
    void writeRecord(const Json& record)
    {
        preferences->setString(localDraftPreferenceKey(mode), dumpJsonString(record));
    }
    QSet<int> inFlight() { return container->read(pricingInFlightProviderFor(mode)).state(); }

    // A loaded draft list with `rows` (quotes and POs alike).
    PoDraftsNotifier& list(const Json& rows)
    {
        // Set before the notifier is read, because the server filters listRows when a request
        // arrives.
        listRows = rows;
        PoDraftsNotifier& n = container->read(poDraftsProvider);
        runTask(n.loaded());
        return n;
    }
    QStringList listIds()
    {
        QStringList out;
        if (container->exists(poDraftsProvider))
            for (const auto& d : container->read(poDraftsProvider).state().drafts)
                out << d.id;
        return out;
    }

    // Runs what is queued now, without waiting for pending edits.
    void spin()
    {
        // A delivered event can post another, so one pass may not be enough; the fixed count still
        // ends when work keeps posting more.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Runs queued work until nothing is pending for the mode.
    void settle()
    {
        // Reaching this five-second limit ends the loop without failing the test, so the
        // assertions after settle() have to show whether the work finished.
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            // Events are handled before the check, so queued work that has not yet registered a
            // pending edit gets the chance to do so.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            if (!container || container->read(openDraftGuardsProviderFor(mode)).pendingEdits.empty())
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        QCoreApplication::processEvents();
    }

    PoMode mode;
    std::shared_ptr<FakePoBackend> backend = std::make_shared<FakePoBackend>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<ValueNotifier<ClientConfig>> client = std::make_shared<ValueNotifier<ClientConfig>>(ClientConfig{});
    std::shared_ptr<ValueNotifier<std::optional<DecryptionEntity>>> keys =
        std::make_shared<ValueNotifier<std::optional<DecryptionEntity>>>(std::nullopt);
    std::shared_ptr<ValueNotifier<QSet<QString>>> fourDecimal =
        std::make_shared<ValueNotifier<QSet<QString>>>(QSet<QString>{QStringLiteral("lb")});
    QStringList shownErrors;
    Json listRows = Json::array();
    AppNetworkState network;
    // Answers a request before the draft list does, when it gives a reply.
    std::function<std::optional<TestReply>(const RecordedRequest&)> route;
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (std::optional<TestReply> reply = route ? route(r) : std::nullopt)
            return *reply;
        Json out = Json::array();
        // A path ending in /pos gets the PO rows and other paths the rest, including rows with no
        // order_type. A QUOTE row requested under /pos compares false with true and is left out.
        const bool pos = r.path.endsWith(QLatin1String("/pos"));
        for (const Json& row : listRows)
            if ((row.value("order_type", std::string()) == "PO") == pos)
                out.push_back(row);
        return TestReply::json(out);
    }};
    // Declared last and so destroyed first, while the server, network state and notifiers that its
    // providers use still exist.
    std::unique_ptr<ProviderContainer> container;
};

} // namespace ferrolyn::test
