/*
 * Tests the delivery part of the purchase order header: applying and seeding addresses, the state
 * and ZIP check, delivery dates, commits of single fields, and the address id put into a save
 * payload. Tests built on the rig run against a loopback server, with counting hooks in place of
 * the draft controller, and look at the header, the requests made and the hooks called. An applied
 * address flows into the header, then through the ZIP check to the date request; persisting
 * depends on the caller's flag and repricing on the lines. The last tests take the address holder
 * alone and check its cache and lifetime.
 */
#include "core/config/runtime_client.h"
#include "core/utils/clock.h"
#include "core/network/network_providers.h"
#include "core/network/network_seams.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/header/po_header_actions.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"

#include <QCoroTimer>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// The default address is the second entry, so code that just takes the first one is caught. State
// ids 14 and 22 match the IN and OH entries the rig publishes.
const Json kAddresses = Json::parse(R"([
    {"id":"a-1","line1":"1 Mill Rd","city":"Gary","state_id":14,"zip":"46402","is_default":false},
    {"id":"a-2","line1":"2 Dock St","line2":"Gate 4","city":"Toledo","state_id":22,"zip":"43604","is_default":true}])");
const Json kDates = Json::parse(R"([{"days_to_add":1,"title":"Tomorrow","value":"3/6/26","disabled":false}])");

// Answers each dialog with true straight away and keeps its message, so a test can count what the
// buyer was told without a window.
class RecordingDialogs : public AppDialogHost {
public:
    bool hasContext() const override { return true; }
    QCoro::Task<std::optional<bool>> showAppDialog(AppDialogRequest request) override
    {
        messages << request.message;
        co_return true;
    }
    void restartApp() override {}
    QStringList messages;
};

struct DeliveryRig {
    DeliveryRig()
    {
        ClientConfig client;
        client.id = QStringLiteral("ferrolyn");
        config->set(client);
        // Needed in both directions: applying a saved address turns state id 14 into the code
        // `IN`, and typed fields turn `IN` back into 14.
        states->set({StateRef{14, QStringLiteral("IN"), QString()}, StateRef{22, QStringLiteral("OH"), QString()}});
        setAppDialogHost(dialogs);
    }
    // The dialog host is global, so it is taken out again; a later test could otherwise still
    // reach this rig's recorder.
    ~DeliveryRig() { setAppDialogHost(nullptr); }

    AppNetworkState network;
    int zipStatus = 200;
    int addressStatus = 200;
    Json addresses = kAddresses;
    // Runs on the server side while the client still waits for its dates, which lets a test change
    // the selection in the middle of a request.
    std::function<void()> onDatesRequest;
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (r.path == QLatin1String("/buyer/delivery-address"))
            return TestReply::json(addressStatus == 200 ? addresses : Json{{"message", "down"}}, addressStatus);
        if (r.path == QLatin1String("/buyer/delivery-dates")) {
            if (onDatesRequest)
                onDatesRequest();
            return TestReply::json(kDates);
        }
        if (r.path.startsWith(QLatin1String("/user/zip-codes/")))
            return TestReply::json(Json::object(), zipStatus);
        return TestReply::json(Json::object(), 404);
    }};
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    std::shared_ptr<ValueNotifier<ClientConfig>> config = std::make_shared<ValueNotifier<ClientConfig>>();
    std::shared_ptr<ValueNotifier<QList<StateRef>>> states = std::make_shared<ValueNotifier<QList<StateRef>>>();
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
        clientConfigProvider.overrideWithValue(config),
        refStatesProvider.overrideWithValue(states),
    }};

    std::optional<QString> selected;
    int persists = 0;
    int logs = 0;
    int reprices = 0;
    // Declared after the selection and the counters because the hooks use them through `this`.
    // Members are initialised in order, so they are ready whatever the constructor of the actions
    // does with the hooks.
    PoHeaderActions actions{container, PoMode::Purchase, hooks()};

    PoOpenDraftHooks hooks()
    {
        PoOpenDraftHooks h;
        h.selectedDraftId = [this] { return selected; };
        h.persistLocalDraft = [this]() -> QCoro::Task<void> {
            ++persists;
            co_return;
        };
        h.logOpenClose = [this]() -> QCoro::Task<void> {
            ++logs;
            co_return;
        };
        h.repriceOpenDraft = [this]() -> QCoro::Task<void> {
            ++reprices;
            co_return;
        };
        return h;
    }

    PoHeaderFormNotifier& header() { return container.read(headerFormProviderFor(PoMode::Purchase)); }
    int requestsTo(const char* path) const { return server.count(QString::fromLatin1(path)); }
    int zipRequests() const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.path.startsWith(QLatin1String("/user/zip-codes/")) ? 1 : 0;
        return n;
    }
    void addCatalogueLine()
    {
        auto& lines = container.read(poLinesProviderFor(PoMode::Purchase));
        lines.setProduct(1, makeProductRow(Json{{"Product_ID", 7}, {"UI_Description", "Flat bar"}}), std::nullopt);
    }
};

PoDeliveryAddressModel addressA1()
{
    return PoDeliveryAddressModel::fromJson(kAddresses[0]);
}

} // namespace

class TestPoHeaderDelivery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void applyAddressFillsHeaderChecksAndRefreshes_data()
    {
        QTest::addColumn<bool>("withProduct");
        QTest::addColumn<bool>("persist");
        QTest::addRow("no product, persisted") << false << true;
        QTest::addRow("with product, persisted") << true << true;
        QTest::addRow("seeding does not persist") << true << false;
    }
    void applyAddressFillsHeaderChecksAndRefreshes()
    {
        QFETCH(bool, withProduct);
        QFETCH(bool, persist);
        DeliveryRig rig;
        if (withProduct)
            rig.addCatalogueLine();
        // Applying the address fills the header, runs one ZIP check and then loads the dates,
        // which is why the last recorded request is the date request. Repricing depends on a
        // product line, while persisting and its log entry depend on the `persist` argument.
        test::runTask(rig.actions.applyDeliveryAddress(addressA1(), persist));
        const PoShippingDetails& s = rig.header().state().shippingDetails;
        QCOMPARE(s.line1, QStringLiteral("1 Mill Rd"));
        QCOMPARE(s.stateCode, std::optional<QString>(QStringLiteral("IN")));
        QCOMPARE(s.deliveryAddressId, std::optional<QString>(QStringLiteral("a-1")));
        QCOMPARE(rig.zipRequests(), 1);
        QCOMPARE(rig.requestsTo("/buyer/delivery-dates"), 1);
        const RecordedRequest& dates = rig.server.requests().back();
        QCOMPARE(dates.query.queryItemValue(QStringLiteral("delivery-address-id")), QStringLiteral("a-1"));
        QCOMPARE(dates.query.queryItemValue(QStringLiteral("freight_term")), QStringLiteral("Delivered"));
        // The timestamp ends in `Z`, the ISO 8601 mark for UTC, so it names the same instant
        // whatever time zone the client runs in.
        QVERIFY(dates.query.queryItemValue(QStringLiteral("timestamp")).endsWith(QLatin1Char('Z')));
        QCOMPARE(rig.container.read(deliveryDatesProviderFor(PoMode::Purchase)).state().size(), std::size_t(1));
        QCOMPARE(rig.reprices, withProduct ? 1 : 0);
        QCOMPARE(rig.persists, persist ? 1 : 0);
        QCOMPARE(rig.logs, persist ? 1 : 0);

        // The address already applied: nothing at all.
        const int requests = rig.server.requests().size();
        // The second call passes true for `persist` in every row. In the seeding row the count
        // still stays 0, so the stop for an unchanged address comes before the persist step.
        test::runTask(rig.actions.applyDeliveryAddress(addressA1(), true));
        QCOMPARE(rig.server.requests().size(), requests);
        QCOMPARE(rig.persists, persist ? 1 : 0);
    }

    // A network failure of the check is not a mismatch: the buyer is told, and
    // the header is not closed by a wrong "do not match".
    void stateZipCheckOutcomes_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("withState");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("zipError");
        QTest::addColumn<QString>("stateError");
        QTest::addColumn<int>("dialogs");
        QTest::addRow("match") << "46402" << true << 200 << 1 << "" << "" << 0;
        QTest::addRow("no match (404)") << "46402" << true << 404 << 1 << kStateZipMismatch << kStateZipMismatch << 0;
        QTest::addRow("no match (422)") << "46402" << true << 422 << 1 << kStateZipMismatch << kStateZipMismatch << 0;
        QTest::addRow("server failure") << "46402" << true << 500 << 1 << "" << "" << 1;
        // Input that cannot be checked, a short ZIP or a missing state, is marked as a ZIP error
        // without a request, and the old state error is cleared. An empty ZIP is different:
        // nothing is checked and both old errors stay.
        QTest::addRow("four characters") << "4640" << true << 200 << 0 << kZipNotValid << "" << 0;
        QTest::addRow("no state") << "46402" << false << 200 << 0 << kZipNotValid << "" << 0;
        QTest::addRow("empty zip") << "" << true << 200 << 0 << "old" << "old" << 0;
    }
    void stateZipCheckOutcomes()
    {
        QFETCH(QString, zip);
        QFETCH(bool, withState);
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(QString, zipError);
        QFETCH(QString, stateError);
        QFETCH(int, dialogs);
        DeliveryRig rig;
        rig.zipStatus = status;
        auto& header = rig.header();
        // Starting both errors at `old` makes a cleared field differ from an untouched one; from
        // an empty start the two would look alike.
        header.setZipError(QStringLiteral("old"));
        header.setStateError(QStringLiteral("old"));
        auto& checker = rig.container.read(stateZipValidationControllerProvider(PoMode::Purchase));
        test::runTask(checker.validate(withState ? std::optional<qint64>(14) : std::nullopt, zip));
        QCOMPARE(rig.zipRequests(), requests);
        QCOMPARE(header.state().zipError.value_or(QString()), zipError);
        QCOMPARE(header.state().stateError.value_or(QString()), stateError);
        QVERIFY(!header.state().validatingStateZip);
        // The dialog may be shown after `validate` has finished, so the count is awaited.
        QTRY_COMPARE(rig.dialogs->messages.size(), dialogs);
    }

    // The header screen and its checker go (window closed, logout) while the
    // state/ZIP check is out: its answer only clears the header's busy mark.
    void aCheckAnsweredAfterItsControllerIsGoneTouchesOnlyTheHeader()
    {
        DeliveryRig rig;
        auto& header = rig.header();
        // A QPointer turns null when the container is destroyed, so the lookup below can say that
        // there is no header left instead of following a dead pointer.
        QPointer<ProviderContainer> container = &rig.container;
        auto controller = std::make_unique<StateZipValidationController>(
            PoMode::Purchase,
            [container]() -> PoHeaderFormNotifier* {
                return container ? &container->read(headerFormProviderFor(PoMode::Purchase)) : nullptr;
            },
            [](QString, std::optional<QString>) -> QCoro::Task<std::optional<bool>> {
                // The wait suspends the check, and as the event loop is not running yet, the
                // controller is destroyed before the answer, false for a mismatch, arrives.
                co_await Scheduler::system().sleep(20);
                co_return false;
            });
        bool ended = false;
        // Wraps the check to learn when it has ended. The task is taken by value, so it lives in
        // this coroutine's frame until it completes.
        auto run = [&ended](QCoro::Task<void> check) -> QCoro::Task<void> {
            co_await std::move(check);
            ended = true;
        };
        QCoro::Task<void> pending = run(controller->validate(14, QStringLiteral("46402")));
        QVERIFY(header.state().validatingStateZip);
        // The busy mark was still set above, so the check is in flight when its controller goes.
        // The header outlives it, and the answer still lands there: busy mark off, mismatch
        // written.
        controller.reset();
        QTRY_VERIFY(ended);
        QVERIFY(!header.state().validatingStateZip);
        QCOMPARE(header.state().zipError.value_or(QString()), kStateZipMismatch);
    }

    void serverFailureOfZipCheckKeepsGateOpen()
    {
        DeliveryRig rig;
        rig.zipStatus = 503;
        auto& header = rig.header();
        // Job/PO and delivery date are filled so that the gate depends on the address alone.
        header.commitJobPoOnBlur(QStringLiteral("Job 1"));
        header.setDeliveryDate(QDate(2026, 3, 6));
        test::runTask(rig.actions.applyDeliveryAddress(addressA1(), false));
        QVERIFY(rig.container.read(headerGateProvider(PoMode::Purchase)).state());

        // A 503 says nothing about the ZIP and leaves the gate open, while a 404 is a real
        // mismatch. The ZIP changes to 46403 below because unchanged values would not be checked
        // again.
        rig.zipStatus = 404;
        test::runTask(rig.actions.onDeliverToFieldsChanged(
            AddressInputValue{QStringLiteral("1 Mill Rd"), QString(), QStringLiteral("Gary"), QStringLiteral("IN"),
                              QStringLiteral("46403")}));
        QVERIFY(!rig.container.read(headerGateProvider(PoMode::Purchase)).state());
    }

    void typedFieldsKeepIdAndCheckOnlyOnChange()
    {
        DeliveryRig rig;
        test::runTask(rig.actions.applyDeliveryAddress(addressA1(), false));
        QCOMPARE(rig.zipRequests(), 1);
        // A new line1 only: no check; the saved address id stays in the header.
        test::runTask(rig.actions.onDeliverToFieldsChanged(AddressInputValue{
            QStringLiteral("10 Mill Rd"), QString(), QStringLiteral("Gary"), QStringLiteral("IN"), QStringLiteral("46402")}));
        QCOMPARE(rig.zipRequests(), 1);
        // A new zip: checked.
        test::runTask(rig.actions.onDeliverToFieldsChanged(AddressInputValue{
            QStringLiteral("10 Mill Rd"), QString(), QStringLiteral("Gary"), QStringLiteral("IN"), QStringLiteral("46403")}));
        QCOMPARE(rig.zipRequests(), 2);
        // Typing keeps `a-1` although line1 and ZIP no longer match it; the id is compared with
        // the fields when a payload is built. `IN` is read back as state 14, an empty line2 is
        // stored as none, and typing by itself neither persists nor reprices.
        const PoShippingDetails& s = rig.header().state().shippingDetails;
        QCOMPARE(s.deliveryAddressId, std::optional<QString>(QStringLiteral("a-1")));
        QCOMPARE(s.stateId, std::optional<qint64>(14));
        QVERIFY(!s.line2);
        QCOMPARE(rig.persists, 0);
        QCOMPARE(rig.reprices, 0);
    }

    void seedDefaultAddress_data()
    {
        QTest::addColumn<bool>("draftSelected");
        QTest::addColumn<bool>("hasAddresses");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<int>("dateRequests");
        QTest::addRow("fresh header takes the default") << false << true << "2 Dock St" << 1;
        QTest::addRow("a selected draft is left alone") << true << true << "" << 0;
        QTest::addRow("no saved addresses") << false << false << "" << 0;
    }
    void seedDefaultAddress()
    {
        QFETCH(bool, draftSelected);
        QFETCH(bool, hasAddresses);
        QFETCH(QString, line1);
        QFETCH(int, dateRequests);
        DeliveryRig rig;
        if (draftSelected)
            rig.selected = QStringLiteral("d-1");
        if (!hasAddresses)
            rig.addresses = Json::array();
        // Seeding applies the default address, `a-2`, and so also loads the dates once. It is
        // skipped for a selected draft, whose own address it would overwrite, and it does not
        // persist, so opening an empty header creates no draft.
        test::runTask(rig.actions.seedDefaultAddressIfFresh());
        QCOMPARE(rig.header().state().shippingDetails.line1, line1);
        QCOMPARE(rig.requestsTo("/buyer/delivery-dates"), dateRequests);
        QCOMPARE(rig.persists, 0);
    }

    // Without an address id in the header the dates follow the default address;
    // when the saved addresses cannot be loaded they still load, without one.
    void datesLoadForTheDefaultAddressOrWithoutOne_data()
    {
        QTest::addColumn<int>("addressStatus");
        QTest::addColumn<QString>("addressId"); // empty: no such query value
        QTest::addRow("default address") << 200 << "a-2";
        QTest::addRow("addresses failed") << 500 << "";
        QTest::addRow("addresses refused") << 404 << "";
    }
    void datesLoadForTheDefaultAddressOrWithoutOne()
    {
        QFETCH(int, addressStatus);
        QFETCH(QString, addressId);
        DeliveryRig rig;
        rig.addressStatus = addressStatus;
        test::runTask(rig.actions.refreshDeliveryDates());
        QCOMPARE(rig.requestsTo("/buyer/delivery-dates"), 1);
        QCOMPARE(rig.container.read(deliveryDatesProviderFor(PoMode::Purchase)).state().size(), std::size_t(1));
        // The log also holds the address request, hence the filter. `queryItemValue` gives an
        // empty string both for a missing item and for an empty one, so `hasQueryItem` is needed
        // to prove that no id was sent.
        for (const auto& r : rig.server.requests()) {
            if (r.path != QLatin1String("/buyer/delivery-dates"))
                continue;
            QCOMPARE(r.query.hasQueryItem(QStringLiteral("delivery-address-id")), !addressId.isEmpty());
            QCOMPARE(r.query.queryItemValue(QStringLiteral("delivery-address-id")), addressId);
        }
    }

    void datesOfADraftLeftMeanwhileAreDropped()
    {
        DeliveryRig rig;
        rig.selected = QStringLiteral("d-1");
        // The selection moves to `d-2` while the dates for `d-1` are on their way. Storing that
        // reply would show one draft's dates under another, so it is dropped, and a new refresh
        // without the hook fills the list.
        rig.onDatesRequest = [&rig] { rig.selected = QStringLiteral("d-2"); };
        test::runTask(rig.actions.refreshDeliveryDates());
        QCOMPARE(rig.requestsTo("/buyer/delivery-dates"), 1);
        QVERIFY(rig.container.read(deliveryDatesProviderFor(PoMode::Purchase)).state().empty());

        rig.onDatesRequest = {};
        test::runTask(rig.actions.refreshDeliveryDates());
        QCOMPARE(rig.container.read(deliveryDatesProviderFor(PoMode::Purchase)).state().size(), std::size_t(1));
    }

    void fieldCommits_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("persists");
        QTest::addColumn<int>("reprices");
        QTest::addColumn<int>("dateRequests");
        QTest::addRow("Job/PO focused and left unchanged") << "jobSame" << 0 << 0 << 0;
        QTest::addRow("Job/PO changed") << "jobNew" << 1 << 0 << 0;
        QTest::addRow("same freight term") << "freightSame" << 0 << 0 << 0;
        // The freight term goes along in the date request, so a new term loads the dates again. It
        // does not reprice the draft.
        QTest::addRow("new freight term") << "freightNew" << 1 << 0 << 1;
        QTest::addRow("same delivery date") << "dateSame" << 0 << 0 << 0;
        QTest::addRow("new delivery date") << "dateNew" << 1 << 0 << 0;
        // A commit is judged against a snapshot of the header. Just after a load there is none, so
        // leaving the address block counts as a change: one persist and one reprice. With a
        // snapshot taken on focus and nothing altered, the same call does nothing.
        QTest::addRow("address block left after a load") << "addressAfterLoad" << 1 << 1 << 0;
        QTest::addRow("address block left unchanged") << "addressSame" << 0 << 0 << 0;
    }
    void fieldCommits()
    {
        QFETCH(QString, action);
        QFETCH(int, persists);
        QFETCH(int, reprices);
        QFETCH(int, dateRequests);
        DeliveryRig rig;
        PoDraftModel draft;
        draft.id = QStringLiteral("d-1");
        draft.buyerInternalPo = QStringLiteral("Job 1");
        draft.freightTerm = QStringLiteral("Delivered");
        rig.header().loadFromDraft(draft, QDate(2026, 3, 6));
        if (action == QLatin1String("jobSame") || action == QLatin1String("jobNew")) {
            rig.actions.onJobPoFocusGained();
            test::runTask(rig.actions.onJobPoBlurred(action == QLatin1String("jobNew") ? QStringLiteral("Job 2")
                                                                                       : QStringLiteral("Job 1")));
        } else if (action.startsWith(QLatin1String("freight"))) {
            test::runTask(rig.actions.onFreightTermSelected(action == QLatin1String("freightNew") ? QStringLiteral("Will Call")
                                                                                                  : QStringLiteral("Delivered")));
        } else if (action.startsWith(QLatin1String("date"))) {
            rig.actions.onJobPoFocusGained(); // the snapshot holds 3/6
            test::runTask(rig.actions.onDeliveryDateSelected(action == QLatin1String("dateNew") ? QDate(2026, 3, 9)
                                                                                                : QDate(2026, 3, 6)));
        } else {
            if (action == QLatin1String("addressSame"))
                rig.actions.onJobPoFocusGained();
            test::runTask(rig.actions.onShippingDetailsBlurred());
        }
        QCOMPARE(rig.persists, persists);
        QCOMPARE(rig.logs, persists);
        QCOMPARE(rig.reprices, reprices);
        QCOMPARE(rig.requestsTo("/buyer/delivery-dates"), dateRequests);
    }

    // Ids travel as query values: text that looks like more parameters or a path stays one value.
    void addressIdIsSentAsOneQueryValue()
    {
        DeliveryRig rig;
        PoShippingDetails details;
        // Sent without escaping, `&` would start a second `freight_term`, and `#` would cut off
        // the rest as a fragment. The test then finds the id whole and one `freight_term`, the
        // header's own.
        details.deliveryAddressId = QStringLiteral("a 1&freight_term=x/../y#z");
        rig.header().setShippingDetails(details);
        test::runTask(rig.actions.refreshDeliveryDates());
        const RecordedRequest& r = rig.server.requests().back();
        QCOMPARE(r.path, QStringLiteral("/buyer/delivery-dates"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("delivery-address-id"), QUrl::FullyDecoded),
                 QStringLiteral("a 1&freight_term=x/../y#z"));
        QCOMPARE(r.query.allQueryItemValues(QStringLiteral("freight_term")), QStringList{QStringLiteral("Delivered")});
    }

    void shipmentSavedRefetchesAndApplies()
    {
        DeliveryRig rig;
        test::runTask(rig.actions.seedDefaultAddressIfFresh());
        QCOMPARE(rig.requestsTo("/buyer/delivery-address"), 1);
        // The server now calls `a-1` the default. The list held since seeding still says `a-2`, so
        // a saved shipment has to fetch again, as the second address request shows, before the
        // default is applied and persisted.
        Json fresh = kAddresses;
        fresh[0]["is_default"] = true;
        fresh[1]["is_default"] = false;
        rig.addresses = fresh;
        test::runTask(rig.actions.onDeliverToShipmentSaved());
        QCOMPARE(rig.requestsTo("/buyer/delivery-address"), 2);
        QCOMPARE(rig.header().state().shippingDetails.deliveryAddressId, std::optional<QString>(QStringLiteral("a-1")));
        QCOMPARE(rig.persists, 1);

        test::runTask(rig.actions.applyDeliveryAddressById(QStringLiteral("a-2")));
        QCOMPARE(rig.header().state().shippingDetails.deliveryAddressId, std::optional<QString>(QStringLiteral("a-2")));
        test::runTask(rig.actions.applyDeliveryAddressById(QStringLiteral("missing")));
        QCOMPARE(rig.header().state().shippingDetails.deliveryAddressId, std::optional<QString>(QStringLiteral("a-2")));
    }

    void payloadAddressId_data()
    {
        QTest::addColumn<QString>("shipping");
        QTest::addColumn<QString>("expectedId"); // "null" for a dropped id, "same" for unchanged payload
        const char* saved = R"("line1":"1 Mill Rd","line2":null,"city":"Gary","state_id":14,"zip":"46402")";
        QTest::addRow("fields match the saved address")
            << QStringLiteral(R"({"delivery_address_id":"a-1",%1})").arg(saved) << "a-1";
        // The id is kept while the fields still describe that saved address. With ZIP 46403
        // against the saved 46402 they do not, so the id becomes null and the order is not tied to
        // the wrong place.
        QTest::addRow("zip typed over")
            << R"({"delivery_address_id":"a-1","line1":"1 Mill Rd","city":"Gary","state_id":14,"zip":"46403"})" << "null";
        QTest::addRow("empty line2 counts as none")
            << R"({"delivery_address_id":"a-1","line1":"1 Mill Rd","line2":"","city":"Gary","state_id":14,"zip":"46402"})"
            << "a-1";
        QTest::addRow("state id as text with blanks")
            << R"({"delivery_address_id":"a-1","line1":"1 Mill Rd","city":"Gary","state_id":" 14 ","zip":"46402"})" << "a-1";
        // There is no saved address `zz` to compare with, so a mismatch cannot be shown and the id
        // is kept.
        QTest::addRow("id of no saved address") << R"({"delivery_address_id":"zz","line1":"x"})" << "zz";
        QTest::addRow("empty id") << R"({"delivery_address_id":"","line1":"x"})" << "same";
        QTest::addRow("not a map") << R"("text")" << "same";
    }
    void payloadAddressId()
    {
        QFETCH(QString, shipping);
        QFETCH(QString, expectedId);
        // A saved state id given as text with blanks reads as the number.
        const Json settings = Json::parse(R"({"shipments":[
            {"id":"a-1","line1":"1 Mill Rd","line2":"","city":"Gary","state_id":" 14","zip":"46402"},
            {"line1":"no id"}, 5, {"id":null}]})");
        // Of the four entries one survives: those without an id, with a null id or that are not
        // objects at all are skipped instead of failing the whole list.
        const std::vector<PoSavedAddress> saved = savedAddressesFromSettings(settings);
        QCOMPARE(saved.size(), std::size_t(1));
        const Json payload{{"buyer_internal_po", "Job"}, {"shipping_details", Json::parse(toStd(shipping))}};
        const Json out = withPayloadDeliveryAddressId(payload, saved);
        // Here the whole payload must come back unchanged. Returning early also keeps the lookup
        // below away from the text value, which cannot be indexed by a key.
        if (expectedId == QLatin1String("same")) {
            QCOMPARE(out, payload);
            return;
        }
        const Json id = out["shipping_details"]["delivery_address_id"];
        QCOMPARE(id, expectedId == QLatin1String("null") ? Json(nullptr) : Json(toStd(expectedId)));
        QCOMPARE(payload["shipping_details"], Json::parse(toStd(shipping))); // the given payload is not changed
    }

    void savedAddressListSources_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("ids");
        QTest::addRow("shipments") << R"({"shipments":[{"id":"s-1"}],"delivery_address":[{"id":"d-1"}]})" << QStringList{"s-1"};
        // The second list is used when `shipments` is not an array; the row above shows that the
        // two are not merged. The number 12 becomes text, so numeric and text ids end up alike.
        QTest::addRow("delivery_address when shipments is no list")
            << R"({"shipments":null,"delivery_address":[{"id":12}]})" << QStringList{"12"};
        QTest::addRow("neither") << R"({"user":{}})" << QStringList{};
        QTest::addRow("not a map") << R"([1])" << QStringList{};
    }
    void savedAddressListSources()
    {
        QFETCH(QString, settings);
        QFETCH(QStringList, ids);
        QStringList got;
        for (const auto& a : savedAddressesFromSettings(Json::parse(toStd(settings))))
            got << a.id;
        QCOMPARE(got, ids);
    }

    void readFailureOfSettingsGivesNoSavedAddresses()
    {
        DeliveryRig rig;
        auto& source = rig.container.read(poBuyerSettingsSourceProvider);
        source.load = []() -> QCoro::Task<std::optional<Json>> {
            throw std::runtime_error("settings offline");
            // This line is not reached, but `co_return` makes the lambda a coroutine. The
            // exception is then kept in the task and thrown where it is awaited, not at the call
            // to `load`.
            co_return std::nullopt;
        };
        const Json payload{{"shipping_details", {{"delivery_address_id", "a-1"}, {"zip", "1"}}}};
        // With no saved addresses to compare against, the payload keeps its id and the save can go
        // on.
        QCOMPARE(test::runTask(rig.actions.withPayloadDeliveryAddressId(payload)), payload);
    }

    // The held list is handed out again and again, not emptied by the first read.
    void cachedAddressesSurviveRepeatedReads()
    {
        int fetches = 0;
        PoDeliveryAddressesHolder holder([&fetches]() -> QCoro::Task<std::vector<PoDeliveryAddressModel>> {
            ++fetches;
            PoDeliveryAddressModel a;
            a.id = QStringLiteral("addr-1");
            a.line1 = QStringLiteral("1 Mill Road");
            co_return std::vector<PoDeliveryAddressModel>{a};
        });
        // Moving the cached list out on the first read would make the second one empty, which a
        // single read would not show. The fetch count of 1 proves that the later reads use the
        // cache.
        for (int read = 0; read < 3; ++read) {
            const std::vector<PoDeliveryAddressModel> got = test::runTask(holder.addresses());
            QCOMPARE(got.size(), std::size_t(1));
            QCOMPARE(got.front().line1, QStringLiteral("1 Mill Road"));
        }
        QCOMPARE(fetches, 1);
        QVERIFY(holder.loaded() && holder.loaded()->size() == 1);
    }

    // The holder's container goes while the list is being fetched: the reply is
    // still handed to the reader, and the gone holder is not written to.
    void addressesFetchedAfterTheHolderIsGoneAreOnlyHandedOut()
    {
        auto holder = std::make_unique<PoDeliveryAddressesHolder>([]() -> QCoro::Task<std::vector<PoDeliveryAddressModel>> {
            // This lambda has no captures, which matters here: the closure can go away with the
            // holder while the coroutine is suspended, and captured values would be gone when it
            // resumes.
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            PoDeliveryAddressModel a;
            a.id = QStringLiteral("addr-2");
            co_return std::vector<PoDeliveryAddressModel>{a};
        });
        auto read = test::startTask(holder->addresses());
        holder.reset();
        QTRY_VERIFY(read->done);
        QVERIFY(!read->error);
        QVERIFY(read->value && read->value->size() == 1);
        QCOMPARE(read->value->front().id, QStringLiteral("addr-2"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPoHeaderDelivery)
#include "tst_po_header_delivery.moc"
