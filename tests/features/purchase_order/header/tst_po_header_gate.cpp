/*
 * Checks when a purchase order header counts as complete, and what confirming, dismissing or
 * attaching a certificate does to the draft around it. The table-driven gate test calls the
 * predicate directly on a form model, while the others build a GateRig whose provider container
 * points at a loopback HTTP server. The hooks handed to PoHeaderActions append one word per call
 * to a shared list, so the order of side effects is compared as a plain string list. Network
 * effects are checked separately, through the requests the server has recorded. Every test builds
 * its own rig, so no calls, stored drafts or header state carry over between rows.
 */
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/header/po_header_actions.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/storage/local_draft_storage.h"
#include "support/async_test.h"
#include "support/expect_thrown.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

PoShippingDetails fullAddress()
{
    PoShippingDetails d;
    d.line1 = QStringLiteral("1 Mill Rd");
    d.city = QStringLiteral("Gary");
    d.zip = QStringLiteral("46402");
    d.stateId = 14;
    return d;
}

// The order of the members matters, because C++ initialises them as declared and destroys them in
// reverse. The server needs network and saveStatus, the container needs config and prefs, and
// actions needs the container. Many lambdas capture this, so a rig must stay where it was built.
struct GateRig {
    // Runs after the container already holds the config notifier. The value still arrives, because
    // both sides share the same notifier through the shared pointer.
    GateRig()
    {
        ClientConfig client;
        client.id = QStringLiteral("ferrolyn");
        config->set(client);
    }
    AppNetworkState network;
    // The handler reads this on each request, so a test may change it after the rig is built but
    // before the action runs.
    int saveStatus = 200;
    // Only the draft path uses saveStatus. Other paths answer with an empty list, so a failing
    // save can be staged without disturbing the date lookup.
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (r.path == QLatin1String("/buyer/drafts"))
            return TestReply::json(Json{{"id", "d-1"}}, saveStatus);
        if (r.path == QLatin1String("/buyer/delivery-dates"))
            return TestReply::json(Json::array());
        return TestReply::json(Json::array());
    }};
    std::shared_ptr<ValueNotifier<ClientConfig>> config = std::make_shared<ValueNotifier<ClientConfig>>();
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    // The overrides replace the providers that would otherwise need a real backend, configuration
    // or preference store. The lambdas capture the rig, whose server and network are declared
    // earlier and so outlive the container.
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
        clientConfigProvider.overrideWithValue(config),
        refStatesProvider.overrideWithValue(std::make_shared<ValueNotifier<QList<StateRef>>>()),
        preferenceStoreProvider.overrideWithValue(prefs),
        purchaseOrderServiceProvider.overrideWith([this](Ref&) {
            // The service gets a client of its own on the same server, so its requests land in the
            // same record that the tests count.
            return std::make_shared<PurchaseOrderService>(ferrolyn::test::apiClientOn(server, network),
                                                          PurchaseOrderService::Hooks{});
        }),
    }};

    QStringList calls;
    bool flushRunning = false;
    bool chargesFail = false;
    int errorsShown = 0;
    // Comes last because it takes the container and the hooks. Calling hooks() during construction
    // is fine, since it only captures this and reads no member yet.
    PoHeaderActions actions{container, PoMode::Purchase, hooks()};

    // Builds hooks that record their name and finish without awaiting anything. A QCoro task
    // starts running when it is called, so the word is in the list before the caller awaits the
    // result, and the list shows the true call order.
    PoOpenDraftHooks hooks()
    {
        PoOpenDraftHooks h;
        h.persistLocalDraft = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("persist");
            co_return;
        };
        h.logOpenClose = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("log");
            co_return;
        };
        h.repriceOpenDraft = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("reprice");
            co_return;
        };
        // The word is recorded before the throw, so a failed refresh still shows up in calls. The
        // exception is kept in the task and rethrown where the caller awaits it.
        h.refreshOrderCharges = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("charges");
            if (chargesFail)
                throw std::runtime_error("charges failed");
            co_return;
        };
        h.flushPendingDraft = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("flush");
            co_return;
        };
        // Reads the flag at call time rather than copying it, so a test can set flushRunning after
        // construction.
        h.isFlushRunning = [this] { return flushRunning; };
        h.showOrderError = [this](std::exception_ptr) { ++errorsShown; };
        return h;
    }
    PoHeaderFormNotifier& header() { return container.read(headerFormProviderFor(PoMode::Purchase)); }
    HeaderConfirmPendingNotifier& pending()
    {
        return container.read(headerConfirmPendingProviderFor(PoMode::Purchase));
    }
    // Counts requests at the server, which shows whether the dates were really fetched and not
    // just whether some hook ran.
    int dateRequests() const { return server.count(QStringLiteral("/buyer/delivery-dates")); }
};

} // namespace

class TestPoHeaderGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row after the first spoils one part of a complete header, so a wrong answer points at
    // that part alone.
    void gate_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("open");
        QTest::addRow("purchase, complete") << int(PoMode::Purchase) << "" << true;
        QTest::addRow("purchase without date") << int(PoMode::Purchase) << "date" << false;
        // The delivery date is required in purchase mode only. The same gap that closes the gate
        // one row above leaves a quote open.
        QTest::addRow("quote without date") << int(PoMode::Quote) << "date" << true;
        QTest::addRow("no Job/PO") << int(PoMode::Quote) << "po" << false;
        QTest::addRow("no line1") << int(PoMode::Quote) << "line1" << false;
        QTest::addRow("no city") << int(PoMode::Quote) << "city" << false;
        QTest::addRow("no zip") << int(PoMode::Quote) << "zip" << false;
        QTest::addRow("no state") << int(PoMode::Quote) << "state" << false;
        // In the two error rows every field is filled in, so the recorded error alone must close
        // the gate.
        QTest::addRow("zip error") << int(PoMode::Quote) << "zipError" << false;
        QTest::addRow("state error") << int(PoMode::Purchase) << "stateError" << false;
    }
    // Starts from a complete header and removes the part named by the row. The empty name matches
    // no branch and leaves the header whole.
    void gate()
    {
        QFETCH(int, mode);
        QFETCH(QString, missing);
        QFETCH(bool, open);
        PoHeaderFormModel h;
        h.buyerInternalPo = QStringLiteral("Job 1");
        h.shippingDetails = fullAddress();
        h.deliveryDate = QDate(2026, 3, 6);
        if (missing == QLatin1String("date"))
            h.deliveryDate.reset();
        if (missing == QLatin1String("po"))
            h.buyerInternalPo.clear();
        if (missing == QLatin1String("line1"))
            h.shippingDetails.line1.clear();
        if (missing == QLatin1String("city"))
            h.shippingDetails.city.clear();
        if (missing == QLatin1String("zip"))
            h.shippingDetails.zip.clear();
        if (missing == QLatin1String("state"))
            h.shippingDetails.stateId.reset();
        if (missing == QLatin1String("zipError"))
            h.zipError = kStateZipMismatch;
        if (missing == QLatin1String("stateError"))
            h.stateError = kStateZipMismatch;
        // The mode travels through the table as an int, which needs no metatype registration for
        // the enum, and is cast back here.
        QCOMPARE(isHeaderGateOpen(h, PoMode(mode)), open);
    }

    void gateProviderFollowsHeader()
    {
        GateRig rig;
        // The gate is read once and the reference kept, so the later checks show that it
        // recomputes when the header changes, without another read.
        auto& gate = rig.container.read(headerGateProvider(PoMode::Purchase));
        QVERIFY(!gate.state());
        rig.header().commitJobPoOnBlur(QStringLiteral("Job 1"));
        rig.header().setShippingDetails(fullAddress());
        // The Job/PO and the address are not enough in purchase mode; the date set next is what
        // opens the gate.
        QVERIFY(!gate.state());
        rig.header().setDeliveryDate(QDate(2026, 3, 6));
        QVERIFY(gate.state());
        rig.header().setZipError(kStateZipMismatch);
        QVERIFY(!gate.state());
    }

    // A reprice is expected when the address changed or a confirmation was pending. The date
    // lookup depends on the address alone, which is why the first row reprices with 0 date
    // requests. Persist and log follow in every row, after any reprice.
    void confirmHeader_data()
    {
        QTest::addColumn<bool>("addressChanged");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<int>("dateRequests");
        QTest::addColumn<QStringList>("calls");
        QTest::addRow("conversion, same address") << false << true << 0 << QStringList{"reprice", "persist", "log"};
        QTest::addRow("nothing pending, same address") << false << false << 0 << QStringList{"persist", "log"};
        QTest::addRow("new address") << true << false << 1 << QStringList{"reprice", "persist", "log"};
        QTest::addRow("new address after conversion") << true << true << 1 << QStringList{"reprice", "persist", "log"};
    }
    void confirmHeader()
    {
        QFETCH(bool, addressChanged);
        QFETCH(bool, pending);
        QFETCH(int, dateRequests);
        QFETCH(QStringList, calls);
        GateRig rig;
        // Gives the live header the same address that is staged below, so the rows differ in
        // address only when the zip is edited.
        rig.header().setShippingDetails(fullAddress());
        rig.header().setFreightTerm(QStringLiteral("Will Call"));
        if (pending)
            rig.pending().set(HeaderConfirmReason::quoteConversion);
        // This is a copy, so the edits below stay out of the live header until the confirm action
        // applies them.
        PoHeaderFormModel staged = rig.header().state();
        staged.buyerInternalPo = QStringLiteral("Job 9");
        staged.deliveryDate = QDate(2026, 3, 6);
        staged.freightTerm.reset(); // keeps the current term
        staged.paymentMethod = QStringLiteral("ach_credit"); // not applied
        // Changing the zip from 46402 to 46403 is enough to count as a new address, even though
        // the other parts stay the same.
        if (addressChanged)
            staged.shippingDetails.zip = QStringLiteral("46403");
        test::runTask(rig.actions.confirmHeaderDetails(staged));
        QCOMPARE(rig.calls, calls);
        QCOMPARE(rig.dateRequests(), dateRequests);
        // The pending reason must be gone in every row, including those where none was set.
        QVERIFY(!rig.pending().state());
        const PoHeaderFormModel& h = rig.header().state();
        QCOMPARE(h.buyerInternalPo, QStringLiteral("Job 9"));
        QCOMPARE(h.deliveryDate, std::optional<QDate>(QDate(2026, 3, 6)));
        QCOMPARE(h.freightTerm, std::optional<QString>(QStringLiteral("Will Call")));
        QVERIFY(!h.paymentMethod);
        QCOMPARE(h.shippingDetails, staged.shippingDetails);
        // The Job/PO commit refreshed the focus snapshot.
        QVERIFY(!rig.header().commitJobPoOnBlur(QStringLiteral("Job 9")));
    }

    // Dismissing clears the pending reason but must not touch the header or call a hook. It is a
    // plain call, with no task to wait for.
    void dismissLeavesHeader()
    {
        GateRig rig;
        rig.pending().set(HeaderConfirmReason::instantPricing);
        // Must be a copy: a reference to the live state would make the comparison below compare
        // the state with itself.
        const PoHeaderFormModel before = rig.header().state();
        rig.actions.dismissHeaderConfirm();
        QVERIFY(!rig.pending().state());
        QCOMPARE(rig.header().state(), before);
        QVERIFY(rig.calls.isEmpty());
    }

    // The saving variant refreshes the charges first, then persists locally, then flushes. The
    // order matters, since a failed refresh has to stop the later steps.
    void resaleCertificate()
    {
        GateRig rig;
        test::runTask(rig.actions.attachResaleCertAndSaveDraft(QStringLiteral("cert-1")));
        QCOMPARE(rig.header().state().userResaleCertUuid, std::optional<QString>(QStringLiteral("cert-1")));
        QCOMPARE(rig.calls, (QStringList{"charges", "persist", "flush"}));

        // A failing charges refresh propagates before anything is persisted.
        GateRig failing;
        failing.chargesFail = true;
        // Started rather than run to the end, so the exception can be inspected in the returned
        // state. The next line keeps the event loop turning until the task is done.
        auto state = test::startTask(failing.actions.attachResaleCert(QStringLiteral("cert-2")));
        QTRY_VERIFY(state->done);
        QVERIFY(state->error);
        QCOMPARE(failing.calls, (QStringList{"charges"}));
    }

    // The answer column says whether a server reprice may go ahead. It may when nothing is waiting
    // or the waiting header was saved, and it may not while a flush is running or after a failed
    // save.
    void saveHeaderBeforeServerReprice_data()
    {
        QTest::addColumn<bool>("flushRunning");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("storedAfter");
        QTest::addColumn<int>("errors");
        // With a flush running, no request is sent and the stored draft stays in place.
        QTest::addRow("flush running") << true << true << 200 << false << 0 << true << 0;
        QTest::addRow("nothing stored") << false << false << 200 << true << 0 << false << 0;
        QTest::addRow("stored header saved") << false << true << 200 << true << 1 << false << 0;
        // A 500 keeps the stored draft, so the edit is not lost, and shows exactly one error.
        QTest::addRow("save fails") << false << true << 500 << false << 1 << true << 1;
    }
    void saveHeaderBeforeServerReprice()
    {
        QFETCH(bool, flushRunning);
        QFETCH(bool, stored);
        QFETCH(int, status);
        QFETCH(bool, answer);
        QFETCH(int, saves);
        QFETCH(bool, storedAfter);
        QFETCH(int, errors);
        GateRig rig;
        rig.flushRunning = flushRunning;
        rig.saveStatus = status;
        auto& storage = rig.container.read(draftStorageProvider(PoMode::Purchase));
        if (stored) {
            // The stored draft has a cart line on purpose, so the check on the request body below
            // can tell a header-only save from a full one.
            test::runTask(storage.write(Json::parse(R"({"id":"d-1","buyer_internal_po":"Job",
                "cart_items":[{"line_id":1}],"shipping_details":{"delivery_address_id":"a-1","line1":"1 Mill Rd"}})")));
        }
        QCOMPARE(test::runTask(rig.actions.saveWaitingHeaderBeforeReprice()), answer);
        QCOMPARE(rig.server.count(QStringLiteral("/buyer/drafts")), saves);
        // Guards back(), which needs at least one recorded request. The body must carry the stored
        // Job/PO but an empty cart, although one line was stored.
        if (saves) {
            const Json body = rig.server.requests().back().json().value();
            QCOMPARE(rig.server.requests().back().method, QStringLiteral("PUT"));
            QCOMPARE(body["cart_items"], Json::array());
            QCOMPARE(body["buyer_internal_po"], Json("Job"));
        }
        // Storage is read again after the action: a successful save removes the entry, while a
        // refused or failed one leaves it.
        QCOMPARE(test::runTask(storage.read()).has_value(), storedAfter);
        QCOMPARE(rig.errorsShown, errors);
    }
};

// The test class is declared in a .cpp file, so the generated moc code has to be included after
// it, as on the next line.
FERROLYN_TEST_GUILESS_MAIN(TestPoHeaderGate)
#include "tst_po_header_gate.moc"
