/*
 * Runs the purchase checkout from the pure mapping functions up to a pressed button, against a
 * loopback HTTP server. The first tests call checkoutOrderMap and checkoutBody directly; the map
 * keeps the order under "data", and the body is what gets posted. The others build a Rig, whose
 * container, server, recorded hooks and PoCheckoutActions share one state, and most call openDraft
 * before they press. A successful press clears that state in a set order, while a failed one has
 * to leave it untouched. The last tests cover the idempotency key, the submit guard, the enabled
 * flags and the way back to review.
 */
#include "core/network/idempotent_send.h"
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/loading/submit_guard.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/checkout/checkout_service.h"
#include "features/purchase_order/checkout/place_order.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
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

// Keys in iteration order. The expected lists are not alphabetical, so comparing with them fixes
// the order in which the body's keys are written as well as their names.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

CreatePoLine line(int number, const char* status = nullptr)
{
    CreatePoLine l = CreatePoLine::empty(number);
    l.product = makeProductRow(Json{{"Product_ID", 500 + number}, {"Key2", "FLAT"}, {"product_tag", "tag-9"}});
    l.description = QStringLiteral("Flat bar %1").arg(number);
    l.quantity = 4;
    // Units are lower case here on purpose: the body has to send them as "PC" and "LB".
    l.quantityUnit = QStringLiteral("pc");
    l.pricingUnit = QStringLiteral("lb");
    // This amount is what the credit check in the flags test adds up.
    l.extendedPrice = 100;
    if (status)
        l.lineStatus = QString::fromLatin1(status);
    return l;
}

// A header whose address matches the saved shipment "a-1" in the Rig, which is what allows the
// address id to be sent. The second address line is blanks only, to show that it becomes null.
PoHeaderFormModel header()
{
    PoHeaderFormModel h;
    h.buyerInternalPo = QStringLiteral("Job 4");
    h.deliveryDate = QDate(2026, 3, 5);
    h.paymentMethod = QStringLiteral("ach_credit");
    h.freightTerm = QStringLiteral("Delivered");
    h.shippingDetails.line1 = QStringLiteral("1 Mill Rd");
    h.shippingDetails.line2 = QStringLiteral("  ");
    h.shippingDetails.city = QStringLiteral("Gary");
    h.shippingDetails.zip = QStringLiteral("46402");
    h.shippingDetails.stateId = 14;
    h.shippingDetails.stateCode = QStringLiteral("IN");
    h.shippingDetails.deliveryAddressId = QStringLiteral("a-1");
    return h;
}

// "d-1" occurs twice, as a purchase order and as a quote, so removing a draft by id alone would
// take one too many. The first entry also holds a certificate id that the header lacks, and
// "local-7" has an id that must not be sent.
const Json kDrafts = Json::parse(R"([
    {"id":"d-1","order_type":"PO","buyer_internal_po":"Job 4","user_resale_cert_uuid":"cert-from-list"},
    {"id":"local-7","order_type":"PO","buyer_internal_po":"Local"},
    {"id":"d-1","order_type":"QUOTE","buyer_internal_po":"Same id, quote"}])");

// Members are initialised in declaration order, and that order matters: the container's factories
// use the network state and the server, and the actions take the container. Destruction runs the
// other way, so the server outlives everything that talks to it.
struct Rig {
    Rig()
    {
        ClientConfig client;
        client.id = QStringLiteral("ferrolyn");
        // Runs after the container has been built. That works because the container was given the
        // same shared notifier, not a copy of its value.
        config->set(client);
        // The one saved address. A checkout may send "a-1" as long as the header still agrees with
        // it.
        settings->load = []() -> QCoro::Task<std::optional<Json>> {
            co_return Json::parse(R"({"shipments":[{"id":"a-1","line1":"1 Mill Rd","city":"Gary","state_id":14,"zip":"46402"}]})");
        };
    }
    AppNetworkState network;
    // Called through the member at request time, so a test can assign another reply after the Rig
    // is built.
    std::function<TestReply(const RecordedRequest&)> checkoutReply = [](const RecordedRequest&) {
        return TestReply::text("PO-1001");
    };
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (r.path == QLatin1String("/orders/buyer/checkout"))
            return checkoutReply(r);
        // The two purchase drafts are served here and the quote from its own path, so the shared
        // "d-1" arrives through two requests.
        if (r.path == QLatin1String("/buyer/drafts/pos"))
            return TestReply::json(Json::array({kDrafts[0], kDrafts[1]}));
        // The lowest bracket starts at 2000 lbs, which is the smallest weight the flags test
        // accepts.
        if (r.path == QLatin1String("/reference-data"))
            return TestReply::json(Json::parse(R"({"volume_pricing_brackets":[
                {"bracket":1,"low_value_lbs":2000,"high_value_lbs":5000},{"bracket":2,"low_value_lbs":5000}]})"));
        if (r.path == QLatin1String("/buyer/drafts/quotes"))
            return TestReply::json(Json::array({kDrafts[2]}));
        // Any other path gets an empty list, so a side request does not fail a test.
        return TestReply::json(Json::array());
    }};
    std::shared_ptr<ValueNotifier<ClientConfig>> config = std::make_shared<ValueNotifier<ClientConfig>>();
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<PoBuyerSettingsSource> settings = std::make_shared<PoBuyerSettingsSource>();
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
        clientConfigProvider.overrideWithValue(config),
        preferenceStoreProvider.overrideWithValue(prefs),
        poBuyerSettingsSourceProvider.overrideWithValue(settings),
        purchaseOrderServiceProvider.overrideWith([this](Ref&) {
            return std::make_shared<PurchaseOrderService>(ferrolyn::test::apiClientOn(server, network),
                                                          PurchaseOrderService::Hooks{});
        }),
        poCheckoutServiceProvider.overrideWith([this](Ref&) {
            // The first callback counts how often the service reports a finished checkout. The
            // second fixes the time, so the timestamp does not depend on when the test runs.
            return std::make_shared<PoCheckoutService>(ferrolyn::test::apiClientOn(server, network),
                                                       [this] { ++afterSaves; },
                                                       [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 42)); });
        }),
    }};

    // Read by the hook at the moment of the press, so a test can change it after openDraft.
    std::optional<QString> selected = QStringLiteral("d-1");
    QStringList calls;
    int errorsShown = 0;
    int afterSaves = 0;
    PoCheckoutActions actions{container, PoMode::Purchase, hooks()};

    // The hooks write to one list, so a test can check their order as well as whether they ran.
    // clearSelectedDraft also empties the selection, so a later read in the same press would find
    // none.
    PoCheckoutHooks hooks()
    {
        PoCheckoutHooks h;
        h.selectedDraftId = [this] { return selected; };
        h.clearSelectedDraft = [this] {
            calls << QStringLiteral("unselect");
            selected.reset();
        };
        h.clearSession = [this] { calls << QStringLiteral("session"); };
        h.closeShareComposer = [this] { calls << QStringLiteral("share"); };
        h.showOrderError = [this](std::exception_ptr) { ++errorsShown; };
        return h;
    }

    PoHeaderFormNotifier& headerHolder() { return container.read(headerFormProviderFor(PoMode::Purchase)); }
    PoLinesNotifier& lines() { return container.read(poLinesProviderFor(PoMode::Purchase)); }
    PoDraftsNotifier& drafts() { return container.read(poDraftsProvider); }

    // An open purchase draft: header, two priced lines, a stored local record, charges.
    void openDraft()
    {
        // The list must be loaded first: the press takes the certificate id from it and removes
        // the ordered draft from it.
        test::runTask(drafts().loaded());
        PoDraftModel draft;
        draft.id = QStringLiteral("d-1");
        draft.orderType = PoDraftOrderType::Po;
        draft.buyerInternalPo = QStringLiteral("Job 4");
        draft.shippingDetails = header().shippingDetails;
        draft.shippingDetails.line2.reset();
        headerHolder().loadFromDraft(draft, QDate(2026, 3, 5));
        // Set after loadFromDraft because the draft built above carries no payment method.
        headerHolder().setPaymentMethod(QStringLiteral("ach_credit"));
        // Both lines stay in the holder, but the skipped one is not ordered: the holder has two
        // while the body has one.
        lines().loadFromLines({line(1), line(2, "SKIPPED")});
        // Inside the first bracket, 2000 to 5000, so the weight does not block the order.
        container.read(committedWeightProviderFor(PoMode::Purchase)).set(3000);
        // Moves the counter off zero, so that a later zero proves a reset.
        container.read(chargesCounterProviderFor(PoMode::Purchase)).bump();
        // Stored so that success can be seen to delete the record and failure to keep it.
        test::runTask(container.read(draftStorageProvider(PoMode::Purchase)).write(Json{{"id", "d-1"}}));
    }
    int checkouts() const { return server.count(QStringLiteral("/orders/buyer/checkout")); }
};

} // namespace

class TestPoCheckoutPlaceOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bodyKeysAndValues()
    {
        // Five lines go in and two come out: the skipped, the deleted and the empty one are
        // dropped, leaving 1 and 5.
        const std::vector<CreatePoLine> lines{line(1), line(2, "SKIPPED"), line(3, "DELETED"), CreatePoLine::empty(4),
                                              line(5, "active")};
        const Json order = checkoutOrderMap(header(), lines, QStringLiteral("d-1"), QStringLiteral("cert-1"), {});
        const Json body = checkoutBody(order, QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 42)));
        QCOMPARE(keysOf(body), (QStringList{"internal_po_number", "delivery_date", "payment_method", "freight_term",
                                            "checkout_local_timestamp", "shipping_details", "cart_items", "draft_id",
                                            "user_resale_cert_uuid", "delivery_date_offset", "order_type"}));
        // March 5, 2026 is written with no leading zeros and a two-digit year.
        QCOMPARE(body["delivery_date"], Json("3/5/26"));
        // The milliseconds are padded to three digits, so 42 becomes 042. No zone is added, as
        // this is the buyer's local time.
        QCOMPARE(body["checkout_local_timestamp"], Json("2026-03-01T09:05:07.042"));
        QCOMPARE(body["draft_id"], Json("d-1"));
        QCOMPARE(body["user_resale_cert_uuid"], Json("cert-1"));
        // The key is still sent when the header has no offset, with null as its value.
        QVERIFY(body["delivery_date_offset"].is_null());
        QCOMPARE(body["order_type"], Json("PO"));
        // The state code from the header is not among these keys; the body carries the numeric
        // state id.
        QCOMPARE(keysOf(body["shipping_details"]),
                 (QStringList{"line1", "line2", "city", "state_id", "zip", "address_nickname", "delivery_address_id"}));
        QVERIFY(body["shipping_details"]["line2"].is_null()); // blanks only
        // No saved addresses could be read: the header's id is kept.
        QCOMPARE(body["shipping_details"]["delivery_address_id"], Json("a-1"));

        QCOMPARE(body["cart_items"].size(), std::size_t(2));
        const Json& item = body["cart_items"][0];
        QCOMPARE(keysOf(item), (QStringList{"line_id", "product_id", "qty", "qty_unit", "price_unit", "shape",
                                            "description", "domestic_material_only", "product_tag",
                                            "product_tag_mapping_id", "reference_product_id", "line_status",
                                            "total_weight", "actual_total_weight"}));
        QCOMPARE(item["line_id"], Json(1));
        QCOMPARE(item["product_id"], Json(501));
        QCOMPARE(item["qty_unit"], Json("PC"));
        QCOMPARE(item["price_unit"], Json("LB"));
        QCOMPARE(item["shape"], Json("FLAT"));
        // The product's tag travels as product_tag_mapping_id, while product_tag is sent empty.
        QCOMPARE(item["product_tag"], Json(""));
        QCOMPARE(item["product_tag_mapping_id"], Json("tag-9"));
        QCOMPARE(item["line_status"], Json(""));
        // The dropped lines leave a gap: the second item keeps its own number 5 and is not
        // renumbered to 2.
        QCOMPARE(body["cart_items"][1]["line_id"], Json(5));
    }

    void bodyDefaults_data()
    {
        QTest::addColumn<QString>("po");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<bool>("withFreight");
        QTest::addColumn<QString>("draftId");
        QTest::addColumn<QString>("sentPo");
        QTest::addColumn<QString>("sentDate"); // "" for null
        QTest::addColumn<QString>("sentFreight");
        QTest::addColumn<bool>("sendsDraftId");
        QTest::addRow("empty Job/PO") << "" << true << true << "d-1" << "Untitled" << "3/5/26" << "Delivered" << true;
        // The default applies to an empty text only. Two blanks count as a value and are sent
        // unchanged.
        QTest::addRow("blank Job/PO sent as it is") << "  " << true << true << "d-1" << "  " << "3/5/26" << "Delivered" << true;
        // The two missing values differ: freight falls back to "Delivered", the date is sent as
        // null.
        QTest::addRow("no date, no freight") << "J" << false << false << "d-1" << "J" << "" << "Delivered" << true;
        // An id starting with "local-" is left out, as is a missing one.
        QTest::addRow("local draft id") << "J" << true << true << "local-3" << "J" << "3/5/26" << "Delivered" << false;
        QTest::addRow("no draft id") << "J" << true << true << "" << "J" << "3/5/26" << "Delivered" << false;
    }
    void bodyDefaults()
    {
        QFETCH(QString, po);
        QFETCH(bool, withDate);
        QFETCH(bool, withFreight);
        QFETCH(QString, draftId);
        QFETCH(QString, sentPo);
        QFETCH(QString, sentDate);
        QFETCH(QString, sentFreight);
        QFETCH(bool, sendsDraftId);
        PoHeaderFormModel h = header();
        h.buyerInternalPo = po;
        if (!withDate)
            h.deliveryDate.reset();
        if (!withFreight)
            h.freightTerm.reset();
        // An empty column means no draft at all, which is passed as nullopt rather than as an
        // empty id.
        const Json order = checkoutOrderMap(h, {}, draftId.isEmpty() ? std::nullopt : std::optional<QString>(draftId),
                                            std::nullopt, {});
        // An unsent draft id is absent from the order map, but the body built from it has the key
        // with null. The check on the body below covers that second half.
        QCOMPARE(order["data"].contains("draft_id"), sendsDraftId);
        QVERIFY(!order["data"].contains("user_resale_cert_uuid"));
        const Json body = checkoutBody(order, QDateTime::currentDateTime());
        QCOMPARE(body["internal_po_number"], Json(toStd(sentPo)));
        QCOMPARE(body["delivery_date"], sentDate.isEmpty() ? Json(nullptr) : Json(toStd(sentDate)));
        QCOMPARE(body["freight_term"], Json(toStd(sentFreight)));
        QCOMPARE(body["draft_id"].is_null(), !sendsDraftId);
        QCOMPARE(body["cart_items"], Json::array());
    }

    void bodyFromBareOrWrappedMap()
    {
        const Json inner{{"internal_po_number", "J"}, {"cart_items", Json::array({1, Json{{"line_id", 2}, {"qty_unit", ""}}})}};
        // One instant for both calls; two readings of the clock could differ by a millisecond and
        // make equal bodies compare unequal.
        const QDateTime at = QDateTime::currentDateTime();
        QCOMPARE(checkoutBody(inner, at), checkoutBody(Json{{"data", inner}}, at));
        const Json body = checkoutBody(inner, at);
        QCOMPARE(body["cart_items"].size(), std::size_t(1)); // not a map: skipped
        QCOMPARE(body["cart_items"][0]["qty_unit"], Json(""));
        // The input has no shipping details, yet the body still holds the object with its seven
        // keys, all null.
        for (const char* key : {"line1", "line2", "city", "state_id", "zip", "address_nickname", "delivery_address_id"})
            QVERIFY(body["shipping_details"][key].is_null());
    }

    void changedSavedAddressDropsItsId()
    {
        PoHeaderFormModel h = header();
        // One digit away from the saved 46402. The id would name an address other than the one
        // typed, so it has to go.
        h.shippingDetails.zip = QStringLiteral("46403");
        const PoSavedAddress saved{QStringLiteral("a-1"), QStringLiteral("1 Mill Rd"), std::nullopt,
                                   QStringLiteral("Gary"), 14, QStringLiteral("46402")};
        const Json order = checkoutOrderMap(h, {}, std::nullopt, std::nullopt, {saved});
        QVERIFY(order["data"]["shipping_details"]["delivery_address_id"].is_null());
        // The order map does keep the state code, which the posted body leaves out.
        QCOMPARE(order["data"]["shipping_details"]["state_code"], Json("IN"));
    }

    void replyMustBeAPoNumber_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("poNumber"); // "" for a failure
        QTest::addRow("plain text") << QByteArray("text/plain") << QByteArray("PO-1001") << "PO-1001";
        // The number is passed on as received, blanks included, although a reply of nothing but
        // blanks is refused.
        QTest::addRow("blanks kept") << QByteArray("text/plain") << QByteArray(" PO-1002 ") << " PO-1002 ";
        // The quotes belong to the JSON and are removed from the result.
        QTest::addRow("JSON string") << QByteArray("application/json") << QByteArray(R"("PO-1003")") << "PO-1003";
        QTest::addRow("empty") << QByteArray("text/plain") << QByteArray("") << "";
        QTest::addRow("blanks only") << QByteArray("text/plain") << QByteArray("   ") << "";
        QTest::addRow("JSON object") << QByteArray("application/json") << QByteArray(R"({"po":"PO-1"})") << "";
    }
    void replyMustBeAPoNumber()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, reply);
        QFETCH(QString, poNumber);
        Rig rig;
        rig.checkoutReply = [contentType, reply](const RecordedRequest&) {
            return TestReply(200, reply, contentType);
        };
        auto& service = rig.container.read(poCheckoutServiceProvider);
        // Started rather than run to its value, because half of the rows end in an exception that
        // is examined afterwards.
        auto state = test::startTask(service.checkout(Json{{"data", Json::object()}}));
        QTRY_VERIFY(state->done);
        if (poNumber.isEmpty()) {
            const auto failure = test::thrownAs<CheckoutReplyError>(state->error);
            QCOMPARE(QString::fromUtf8(failure.what()),
                     QStringLiteral("POST orders/buyer/checkout: expected a plain PO number string response"));
            // Each of these replies has status 200. An unusable one must still not count as a
            // finished checkout, so the callback is not run.
            QCOMPARE(rig.afterSaves, 0);
        } else {
            QVERIFY(!state->error);
            QCOMPARE(*state->value, poNumber);
            QCOMPARE(rig.afterSaves, 1);
        }
    }

    // Follows one press from the request to the cleanup. openDraft has put a value other than the
    // default in each place checked below, so an untouched one would show.
    void successEmptiesTheMode()
    {
        Rig rig;
        rig.openDraft();
        const QString po = test::runTask(rig.actions.onPlaceOrderPressed());
        QCOMPARE(po, QStringLiteral("PO-1001"));
        // The last request recorded, which means the cleanup after the checkout sends nothing to
        // the server.
        const Json body = rig.server.requests().back().json().value();
        QCOMPARE(body["draft_id"], Json("d-1"));
        QCOMPARE(body["user_resale_cert_uuid"], Json("cert-from-list")); // the header had none
        QCOMPARE(body["cart_items"].size(), std::size_t(1));
        // The address read from the settings source matches the header, so its id is kept.
        QCOMPARE(body["shipping_details"]["delivery_address_id"], Json("a-1"));

        // The selection is dropped first, then the session, then the share composer.
        QCOMPARE(rig.calls, (QStringList{"unselect", "session", "share"}));
        QCOMPARE(rig.headerHolder().state(), rig.headerHolder().tenantDefaults());
        // Either result counts as emptied: no lines at all, or blank ones ready for input.
        QVERIFY(rig.lines().lines().empty() || std::all_of(rig.lines().lines().begin(), rig.lines().lines().end(),
                                                           [](const CreatePoLine& l) { return l.isEmpty(); }));
        QCOMPARE(rig.container.read(committedWeightProviderFor(PoMode::Purchase)).state(), 0.0);
        QCOMPARE(rig.container.read(chargesCounterProviderFor(PoMode::Purchase)).state(), 0);
        QVERIFY(!test::runTask(rig.container.read(draftStorageProvider(PoMode::Purchase)).read()));
        // Only the purchase entry of "d-1" left the list.
        QStringList left;
        // The id alone would not show which "d-1" is left, so the mode is added to it.
        for (const auto& d : rig.drafts().state().drafts)
            left << d.id + QLatin1Char('/') + (draftModeOf(d) == PoMode::Purchase ? "po" : "quote");
        QCOMPARE(left, (QStringList{"d-1/quote", "local-7/po"}));
    }

    void localDraftIsNotSentButLeavesTheList()
    {
        Rig rig;
        rig.openDraft();
        // Set after openDraft, so the header and lines are those of "d-1" while the order is
        // placed for the local draft.
        rig.selected = QStringLiteral("local-7");
        test::runTask(rig.actions.onPlaceOrderPressed());
        const Json body = rig.server.requests().back().json().value();
        // The server gets null instead of the local id, but the same id is still used to take the
        // draft off the list.
        QVERIFY(body["draft_id"].is_null());
        for (const auto& d : rig.drafts().state().drafts)
            QVERIFY(d.id != QLatin1String("local-7"));
    }

    void failureKeepsEverything()
    {
        Rig rig;
        rig.openDraft();
        rig.checkoutReply = [](const RecordedRequest&) {
            return TestReply::json(Json{{"message", "Credit limit exceeded"}}, 422);
        };
        // A copy taken before the press, as the comparison below is on the whole header.
        const PoHeaderFormModel before = rig.headerHolder().state();
        auto state = test::startTask(rig.actions.onPlaceOrderPressed());
        QTRY_VERIFY(state->done);
        QVERIFY(state->error);
        QCOMPARE(rig.errorsShown, 1);
        // None of the three cleanup hooks may run when the order was refused.
        QVERIFY(rig.calls.isEmpty());
        QCOMPARE(rig.headerHolder().state(), before);
        QCOMPARE(rig.lines().lines().size(), std::size_t(2));
        QVERIFY(test::runTask(rig.container.read(draftStorageProvider(PoMode::Purchase)).read()));
        // The guard has to be released on failure too, or the buyer could not press again.
        QVERIFY(!rig.container.read(submitGuardProvider).isSubmitting(kPlaceOrderSubmitKey));
    }

    // A checkout whose reply was lost is asked about again under its key before
    // anything is said; a later press keeps the key until an answer came.
    // Each row: what the first press meets (its first send dropped, a gateway
    // hop, every send dropped, a refusal; later sends are answered), the
    // presses, the checkouts sent at least, whether all carried one key, the
    // last press's PO number (empty: it failed) and the errors shown.
    void aCheckoutIsSentUnderOneKeyUntilAnswered_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("oneKey");
        QTest::addColumn<int>("errors");
        QTest::newRow("a lost reply, then the first result") << "drop once" << 1 << 2 << true << 0;
        // A 503 does not settle whether the order was placed, so it is handled like a lost reply:
        // same key, and no error shown if the next send succeeds.
        QTest::newRow("a gateway hop, then the first result") << "503 once" << 1 << 2 << true << 0;
        QTest::newRow("unanswered, pressed again") << "drop all" << 2 << 5 << true << 1;
        // A 422 is a real answer, so the first attempt is over: one error is shown and the second
        // press uses a new key.
        QTest::newRow("refused, pressed again") << "422 once" << 2 << 2 << false << 1;
    }
    void aCheckoutIsSentUnderOneKeyUntilAnswered()
    {
        QFETCH(QString, first);
        QFETCH(int, presses);
        QFETCH(int, sent);
        QFETCH(bool, oneKey);
        QFETCH(int, errors);
        Rig rig;
        rig.openDraft();
        QStringList keys;
        // Also the loop variable below. The handler captures it by reference and so knows which
        // press a request belongs to.
        int press = 0;
        rig.checkoutReply = [&](const RecordedRequest& r) {
            keys << QString::fromUtf8(r.header(kIdempotencyKeyHeader));
            // The keys are not cleared between presses, so this is true for the very first request
            // of the test and for no later one.
            const bool firstOfPress = keys.size() == 1;
            // "drop all" loses all sends of the first press, however many there are; "drop once"
            // loses the first send alone.
            if (press == 0 && (first == QLatin1String("drop all") || (first == QLatin1String("drop once") && firstOfPress)))
                return TestReply::dropped();
            if (press == 0 && first == QLatin1String("503 once") && firstOfPress)
                return TestReply::json(Json{{"message", "Bad gateway"}}, 503);
            if (press == 0 && first == QLatin1String("422 once") && firstOfPress)
                return TestReply::json(Json{{"message", "No"}}, 422);
            return TestReply::text("PO-1001");
        };
        QString last;
        for (press = 0; press < presses; ++press) {
            auto state = test::startTask(rig.actions.onPlaceOrderPressed());
            // The repeated sends take real time, so the usual wait of five seconds is raised to
            // thirty.
            QTRY_VERIFY_WITH_TIMEOUT(state->done, 30000);
            last = state->error ? QString() : *state->value;
        }
        QCOMPARE(last, QStringLiteral("PO-1001"));
        // A dropped connection may also be sent again by the network layer itself: at least these, all keyed.
        QVERIFY2(rig.checkouts() >= sent, qPrintable(QString::number(rig.checkouts())));
        QCOMPARE(keys.size(), rig.checkouts());
        QVERIFY(!keys.first().isEmpty());
        // With two presses after a refusal the keys must differ, so the left side is false there
        // and equals oneKey.
        QCOMPARE(keys.count(keys.first()) == keys.size(), oneKey);
        QCOMPARE(rig.errorsShown, errors);
    }

    void secondPressWhileRunningDoesNothing()
    {
        Rig rig;
        rig.openDraft();
        auto first = test::startTask(rig.actions.onPlaceOrderPressed());
        // The first press has not been answered yet, but the guard must already be held when
        // startTask returns.
        QVERIFY(rig.container.read(submitGuardProvider).isSubmitting(kPlaceOrderSubmitKey));
        auto second = test::startTask(rig.actions.onPlaceOrderPressed());
        // Finished without running the event loop: the second press ends at once, with an empty
        // text and no error.
        QVERIFY(second->done);
        QCOMPARE(*second->value, QString());
        QTRY_VERIFY(first->done);
        QCOMPARE(*first->value, QStringLiteral("PO-1001"));
        QCOMPARE(rig.checkouts(), 1);
        QCOMPARE(rig.errorsShown, 0);
    }

    // The derived flags follow every holder they read.
    void enabledFlagsFollowTheirHolders()
    {
        Rig rig;
        rig.openDraft();
        // The minimum weight comes from the reference data, so the brackets must be there before
        // the flags are read.
        test::runTask(rig.container.read(referenceDataProvider).fetch());
        auto& actions = rig.container.read(poActionEnabledProvider(PoMode::Purchase));
        auto& place = rig.container.read(placeOrderEnabledProviderFor(PoMode::Purchase));
        auto& weight = rig.container.read(committedWeightProviderFor(PoMode::Purchase));
        auto& standing = rig.container.read(netTermsStandingProvider);
        QVERIFY(actions.state());
        QVERIFY(place.state());

        weight.set(1999);
        // One below the first bracket's lower bound of 2000. The bound itself is enough, as the
        // next step shows.
        QVERIFY(!actions.state());
        QVERIFY(!place.state());
        weight.set(2000);
        QVERIFY(place.state());

        // From here each condition is broken alone and then put right again, so a false flag can
        // have one cause only.
        rig.headerHolder().setValidatingStateZip(true);
        QVERIFY(!actions.state());
        rig.headerHolder().setValidatingStateZip(false);
        rig.headerHolder().setZipError(QStringLiteral("Zip Code is not valid"));
        QVERIFY(!actions.state());
        rig.headerHolder().clearStateZipErrors();
        QVERIFY(actions.state());

        rig.container.read(pricingInFlightProviderFor(PoMode::Purchase)).markInFlight({1});
        QVERIFY(!actions.state());
        rig.container.read(pricingInFlightProviderFor(PoMode::Purchase)).clearInFlight({1});
        QVERIFY(actions.state());

        rig.headerHolder().setPaymentMethod(QStringLiteral("mardex_pay"));
        // The general flag does not look at credit; the place-order flag does, and so the two part
        // here.
        QVERIFY(actions.state());
        QVERIFY(!place.state()); // net terms not applied for
        NetTermsStanding approved;
        approved.status = BnplStatus::approved;
        approved.accountStatus = BnplAccountStatus::approved;
        approved.availableCredit = 150;
        standing.set(approved);
        QVERIFY(place.state()); // total 100
        // The charge is applied to its own holder while lines and standing stay as they are, so
        // the flag must follow the charges too: 100 + 60 = 160.
        rig.container.read(orderChargesProviderFor(PoMode::Purchase)).apply(Json{{"sales_tax", 60}}, std::nullopt);
        QVERIFY(!place.state()); // 160 above the credit

        rig.headerHolder().setDeliveryDate(std::nullopt);
        QVERIFY(!actions.state()); // the purchase gate needs a date
    }

    void paymentTermsAndBackToReview()
    {
        Rig rig;
        rig.openDraft();
        // A copy of the Rig's hooks with two more filled in; the actions use them once setHooks
        // has been called.
        auto h = rig.hooks();
        QStringList order;
        h.refreshOrderCharges = [&order]() -> QCoro::Task<void> {
            order << QStringLiteral("charges");
            co_return;
        };
        h.persistLocalDraft = [&order]() -> QCoro::Task<void> {
            order << QStringLiteral("persist");
            co_return;
        };
        rig.actions.setHooks(h);
        test::runTask(rig.actions.onPaymentMethodSelected(QStringLiteral("mardex_pay")));
        QCOMPARE(rig.headerHolder().state().paymentMethod, std::optional<QString>(QStringLiteral("mardex_pay")));
        // The charges are refreshed before the draft is stored.
        QCOMPARE(order, (QStringList{"charges", "persist"}));
        rig.actions.onTermsCheckedChanged(true);
        QVERIFY(rig.headerHolder().state().isCheckedTnC);
        // The size is still the 2 from the payment method, so neither hook ran again.
        QCOMPARE(order.size(), 2); // nothing saved for the checkbox

        QVERIFY(!rig.actions.backToReviewDraft()); // no bill of materials
        PoDraftModel fromBom = *std::find_if(rig.drafts().state().drafts.begin(), rig.drafts().state().drafts.end(),
                                             [](const PoDraftModel& d) { return draftModeOf(d) == PoMode::Purchase; });
        // The id of a bill of materials is what makes the way back available; the same draft
        // without it gave nothing above.
        fromBom.bomId = QStringLiteral("bom-1");
        rig.drafts().upsertLocal(fromBom);
        QVERIFY(rig.actions.backToReviewEnabled());
        fromBom.isConverted = true;
        rig.drafts().upsertLocal(fromBom);
        // A converted draft can still be looked up, but the action is disabled: the lookup depends
        // on the id, the flag also on the conversion.
        QVERIFY(rig.actions.backToReviewDraft());
        QVERIFY(!rig.actions.backToReviewEnabled());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPoCheckoutPlaceOrder)
#include "tst_po_checkout_place_order.moc"
