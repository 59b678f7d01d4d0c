/*
 * Runs the purchase order controller with the hooks of installPoControllerHooks in place, so that
 * the header form, delivery address, no-match state, survey counter and checkout take part in its
 * draft operations. A test builds a WiredRig, fills the draft list and the replies, drives the
 * controller or one of the attached action objects, and then compares holder state, the local
 * draft record and the requests sent. runTask carries a call to its end, and settle() gives
 * follow-up work time to finish before the checks. Addresses and checkout replies must be set
 * before the call that fetches them, because the route reads them at request time.
 */
#include "po_controller_rig.h"
#include "tst_po_controller_app_hooks_parts/catalogue_fixture.h"

#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/onboarding/onboard_source_survey.h"
#include "features/purchase_order/checkout/place_order.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/header/po_header_actions.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/header/zdx_no_match_state.h"

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The state id is fixed at 5, which WiredRig's reference states list as NY. The row itself carries
// no state code, so a test that expects NY also proves the lookup.
Json addressRow(const char* id, const char* line1, const char* zip, bool isDefault)
{
    return Json{{"id", id}, {"line1", line1}, {"city", "Town"}, {"state_id", 5}, {"zip", zip}, {"is_default", isDefault}};
}

// Line 1 of a saved draft: 3 pc of product 101, at `price` when given.
PoDraftLineModel storedLine(std::optional<double> price)
{
    PoDraftLineModel stored;
    stored.lineNumber = 1;
    stored.productId = 101;
    stored.qty = 3;
    // Without a value the line has no stored price. With 10.0 it holds the price that opening the
    // draft compares with the server's.
    stored.buyerPricePerUnit = price;
    stored.priceUnit = QStringLiteral("pc");
    stored.id = QStringLiteral("c1");
    return stored;
}

// A rig whose controller runs on the real header, delivery and no-match holders.
struct WiredRig : PoRig {
    // The default tenant is one on which the survey counts nothing; a test of the counter has to
    // pass "mardex".
    explicit WiredRig(PoMode mode = PoMode::Quote, QString tenant = QStringLiteral("ferrolyn"))
        : PoRig(mode, std::move(tenant))
    {
        // These two rows serve lookups in both directions: id 5 of a saved address gives NY, and
        // code IL of a duplicated order gives 7. A code outside them, such as ZZ, finds no id.
        container->read(refStatesProvider)
            .set({StateRef{5, QStringLiteral("NY"), QStringLiteral("New York")},
                  StateRef{7, QStringLiteral("IL"), QStringLiteral("Illinois")}});
        // The lambda holds this and reads addresses and checkoutReply when a request arrives, so a
        // test may change them after construction. For the same reason the rig must not be moved
        // and must outlive its requests. Any other path gets std::nullopt, which means no reply
        // from this route.
        route = [this](const RecordedRequest& r) -> std::optional<TestReply> {
            if (r.path == QLatin1String("/buyer/delivery-address"))
                return TestReply::json(addresses);
            if (r.path == QLatin1String("/buyer/delivery-dates"))
                return TestReply::json(Json::array());
            if (r.path == QLatin1String("/orders/buyer/checkout")) {
                // The body is kept before the reply is given, so a refused checkout is recorded as
                // well as a placed one.
                checkoutBodies << Json::parse(r.body.toStdString());
                return checkoutReply;
            }
            return std::nullopt;
        };
        // Installed after the reference states and the route, so that whatever the hooks look up
        // or request finds both in place.
        installPoControllerHooks(*container);
    }

    // Looks the form up by the rig's mode on each call, because quotes and purchase orders have
    // separate providers.
    PoHeaderFormNotifier& form() { return container->read(headerFormProviderFor(mode)); }
    PoHeaderActions& headerActions() { return container->read(poHeaderActionsProviderFor(mode)); }

    Json addresses = Json::array();
    // The plain text of this reply is what a successful checkout hands back as its value, so the
    // placed row expects PO-77.
    TestReply checkoutReply = TestReply::text("PO-77");
    QList<Json> checkoutBodies;
};

} // namespace

// Every test function builds its own WiredRig, and Qt Test runs the function once per data row, so
// counters, lists and recorded requests start afresh for each row.
class TestPoControllerAppHooks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A line priced on its own counts toward the how-did-you-hear survey on the
    // marketplace's own tenant: the fifth such pricing raises it; a run over the
    // whole draft does not count; another tenant counts nothing.
    void singleLinePricingCountsTowardTheSurvey_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("counted");
        QTest::addColumn<bool>("shown");
        QTest::newRow("four runs") << "mardex" << 4 << 4 << false;
        QTest::newRow("the fifth raises it") << "mardex" << 5 << 5 << true;
        QTest::newRow("another tenant") << "ferrolyn" << 5 << 0 << false;
    }
    void singleLinePricingCountsTowardTheSurvey()
    {
        QFETCH(QString, tenant);
        QFETCH(int, runs);
        QFETCH(int, counted);
        QFETCH(bool, shown);
        WiredRig rig(PoMode::Quote, tenant);
        rig.container->read(currentUserProvider)
            .set(PostLoginUser::fromJson(Json{{"id", 5}, {"email_id", "ann@acme.io"}, {"type", "BUYER"}}));
        setCatalogue(*rig.container, {productJson(101)});
        rig.list(Json::array({listRow(QStringLiteral("q1"), "QUOTE", "60601")}));
        rig.backend->lines.insert(QStringLiteral("q1"), {storedLine(std::nullopt)});
        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        rig.settle();
        // Opening the draft may already have asked for prices. Taking that number as the base
        // makes the later check count the loop alone: with five runs it expects before + 5.
        const int before = int(rig.backend->priceCalls.size());
        // Whatever pricing the opening ran covered the whole draft: nothing counted.
        QCOMPARE(rig.preferences->getInt(kSurveyCounterKey).value_or(0), 0);
        // Setting lineNumber is what turns the run into a single-line one. Each run ends before
        // the next begins, so five passes must give five price calls and a counter of 5.
        for (int i = 0; i < runs; ++i) {
            PriceRunOptions one;
            one.lineNumber = 1;
            runTask(rig.controller().onPriceIntegrationTriggered(one));
        }
        rig.settle();
        QCOMPARE(int(rig.backend->priceCalls.size()), before + runs);
        QCOMPARE(int(rig.preferences->getInt(kSurveyCounterKey).value_or(0)), counted);
        // The survey becomes visible at 5 and not at 4. For the other tenant the same five price
        // calls go out, yet the counter stays at 0 and the survey stays hidden.
        QCOMPARE(rig.container->read(howDidYouHearSurveyVisibleProvider).state(), shown);
    }

    // The form takes its id, job name and zip from the list row of the selected draft. The backend
    // has no lines for q1, so the header is filled even for a draft without lines.
    void openingADraftFillsTheHeaderForm()
    {
        WiredRig rig;
        rig.list(Json::array({listRow(QStringLiteral("q1"), "QUOTE", "60601")}));
        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        rig.settle();

        const PoHeaderFormModel form = rig.form().state();
        QCOMPARE(form.id, std::optional<QString>(QStringLiteral("q1")));
        QCOMPARE(form.buyerInternalPo, QStringLiteral("Job q1"));
        QCOMPARE(form.shippingDetails.zip, QStringLiteral("60601"));
        // The stand-in header is no longer read or written.
        QCOMPARE(rig.header().buyerInternalPo, QString());
        // The draft built for a save must read the form too. If it still read the rig's own
        // header, the save would carry the empty name checked just above.
        QCOMPARE(rig.controller().buildDraftAndCartItems(QStringLiteral("q1"), {}).draft.buyerInternalPo,
                 QStringLiteral("Job q1"));
    }

    void anOpenedDraftWithChangedPricesIsReadOnly_data()
    {
        QTest::addColumn<double>("serverPrice");
        QTest::addColumn<bool>("expired");
        QTest::newRow("same price") << 10.0 << false;
        QTest::newRow("price changed") << 12.0 << true;
    }

    // The stored line holds 10.0 per pc and opening asks the server once. A reply of 10.0 leaves
    // the form editable; a reply of 12.0 sets pricingExpired and turns isEdit off.
    void anOpenedDraftWithChangedPricesIsReadOnly()
    {
        QFETCH(double, serverPrice);
        QFETCH(bool, expired);
        WiredRig rig;
        setCatalogue(*rig.container, {productJson(101)});
        rig.list(Json::array({listRow(QStringLiteral("q1"), "QUOTE")}));
        rig.backend->lines.insert(QStringLiteral("q1"), {storedLine(10.0)});
        // The reply is keyed by product id as text and then by unit. Both keys match the stored
        // line, 101 and pc, so the returned price applies to it.
        rig.backend->prices = [serverPrice](const PriceCall&) {
            ProductPriceMap out;
            out.insert(QStringLiteral("101"), UnitPriceMap{{QStringLiteral("pc"), serverPrice}});
            return out;
        };

        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        rig.settle();

        // One call is enough for opening a draft; a second would mean that filling the header had
        // set off another pricing run.
        QCOMPARE(rig.backend->priceCalls.size(), 1);
        QCOMPARE(rig.form().state().pricingExpired, expired);
        // Expiring locks the header.
        QCOMPARE(rig.form().state().isEdit, !expired);
    }

    // An edit takes two steps: leaving the field writes the new name to the local record, and the
    // flush sends that record and removes it.
    void aHeaderEditIsWhatTheNextSaveSends()
    {
        WiredRig rig;
        rig.list(Json::array({listRow(QStringLiteral("q1"), "QUOTE")}));
        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        rig.settle();

        rig.headerActions().onJobPoFocusGained();
        runTask(rig.headerActions().onJobPoBlurred(QStringLiteral("Job renamed")));
        // Read without settle() in between, so the record has to be written by the time the blur
        // task ends.
        QCOMPARE((*rig.record())["buyer_internal_po"], Json("Job renamed"));

        QVERIFY(runTask(rig.controller().flushPendingDraft(false)));
        QCOMPARE(rig.backend->saves.size(), 1);
        QCOMPARE(rig.backend->saves.last()["id"], Json("q1"));
        QCOMPARE(rig.backend->saves.last()["buyer_internal_po"], Json("Job renamed"));
        QVERIFY(!rig.record());
    }

    // Picking a product with no draft open creates one under a local id, shared by form and
    // selection. After the save both must move to srv-9; a form left on the local id would name a
    // different draft than the selection.
    void theServerIdReplacesTheLocalIdInTheForm()
    {
        WiredRig rig;
        rig.list(Json::array());
        rig.backend->saveReply = [](const Json&) { return QStringLiteral("srv-9"); };
        rig.controller().onLineProductSelected(1, makeProductRow(productJson(101)));
        rig.settle();
        // Copied before the flush, because the form's state no longer holds the local id
        // afterwards.
        const std::optional<QString> local = rig.form().state().id;
        QVERIFY(local && isLocalDraftId(*local));
        QCOMPARE(rig.selected(), local);

        QVERIFY(runTask(rig.controller().flushPendingDraft(false)));
        // The request still names the local id; the server's id is known only from the reply.
        QCOMPARE(rig.backend->saves.last()["id"], Json(toStd(*local)));
        QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("srv-9")));
        QCOMPARE(rig.form().state().id, std::optional<QString>(QStringLiteral("srv-9")));
    }

    void aNoMatchStateIsResetWhenADraftIsSelected()
    {
        WiredRig rig;
        rig.list(Json::array({listRow(QStringLiteral("q1"), "QUOTE"), listRow(QStringLiteral("q2"), "QUOTE")}));
        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        rig.settle();
        // The reference is kept across the second select, so the checks below read the same
        // notifier, which has to be reset in place.
        ZdxNoMatchNotifier& noMatch = rig.container->read(zdxNoMatchProviderFor(rig.mode));
        // The line is reported first, and autoTrigger then opens the popup for it, returning true
        // when it did.
        noMatch.lineDetected(2);
        QVERIFY(noMatch.autoTrigger(2, QStringLiteral("q1")));
        QVERIFY(noMatch.state().popupOpen);

        runTask(rig.controller().selectDraft(QStringLiteral("q2")));
        rig.settle();
        QCOMPARE(noMatch.state(), ZdxNoMatchState{});
        // The once-per-draft opening is allowed again.
        QVERIFY(noMatch.autoTrigger(2, QStringLiteral("q1")));
    }

    void resetFillsTheDefaultDeliveryAddress_data()
    {
        QTest::addColumn<Json>("addresses");
        QTest::addColumn<std::optional<QString>>("addressId");

        QTest::newRow("default among several")
            << Json::array({addressRow("a1", "1 First St", "10001", false), addressRow("a2", "2 Second St", "10002", true)})
            << std::optional<QString>(QStringLiteral("a2"));
        QTest::newRow("none flagged: the first") << Json::array({addressRow("a1", "1 First St", "10001", false)})
                                                 << std::optional<QString>(QStringLiteral("a1"));
        QTest::newRow("no saved address") << Json::array() << std::optional<QString>();
    }

    // Reset leaves no draft selected but still fills the form: with the flagged address (a2 in the
    // first row), else with the first one (a1), else with empty details.
    void resetFillsTheDefaultDeliveryAddress()
    {
        QFETCH(Json, addresses);
        QFETCH(std::optional<QString>, addressId);
        WiredRig rig;
        rig.list(Json::array());
        rig.addresses = addresses;
        // The old street makes clearing visible. In the row without addresses line1 must end up
        // empty, which it would not if reset merely skipped the address step.
        rig.form().setShippingDetails(PoShippingDetails{.line1 = QStringLiteral("old street")});

        runTask(rig.controller().flushAndReset());
        rig.settle();

        const PoShippingDetails shipping = rig.form().state().shippingDetails;
        QCOMPARE(shipping.deliveryAddressId, addressId);
        if (addressId) {
            // The iterator is dereferenced without a test for end(), so an addressId in the data
            // table must name an address of its own row.
            const Json& chosen = *std::find_if(addresses.begin(), addresses.end(),
                                               [&](const Json& a) { return a["id"] == toStd(*addressId); });
            QCOMPARE(shipping.line1, fromStd(chosen["line1"].get<std::string>()));
            QCOMPARE(shipping.stateId, std::optional<qint64>(5));
            // The code comes from the reference states, where id 5 is NY.
            QCOMPARE(shipping.stateCode, std::optional<QString>(QStringLiteral("NY")));
        } else {
            QCOMPARE(shipping.line1, QString());
        }
        // Delivery dates are asked for once in each row, including the one with no saved address.
        QCOMPARE(rig.server.count(QStringLiteral("/buyer/delivery-dates")), 1);
        // The fresh draft is not written until the buyer edits it.
        QVERIFY(!rig.record());
        QVERIFY(!rig.selected());
    }

    void aNewAddressRepricesTheOpenDraftAtItsZip()
    {
        WiredRig rig;
        rig.list(Json::array({listRow(QStringLiteral("q1"), "QUOTE")}));
        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        rig.settle();
        // The backend holds no lines for q1, so one is loaded straight into the lines state to
        // give the reprice something to price.
        rig.lines().loadFromLines({productLine(1, 101, 4)});
        // Drops the calls made while opening, so that the count below covers the address change
        // alone.
        rig.backend->priceCalls.clear();

        PoDeliveryAddressModel address;
        address.id = QStringLiteral("a9");
        address.line1 = QStringLiteral("9 Lake St");
        address.city = QStringLiteral("Chicago");
        address.stateId = 7;
        address.zip = QStringLiteral("60601");
        // Only stateId 7 is set on the address. The state_code IL expected in the record must
        // therefore come from the reference states.
        runTask(rig.headerActions().applyDeliveryAddress(address));
        rig.settle();

        QCOMPARE(rig.backend->priceCalls.size(), 1);
        QCOMPARE(rig.backend->priceCalls.last().zip, QStringLiteral("60601"));
        const Json shipping = (*rig.record())["shipping_details"];
        QCOMPARE(shipping["zip"], Json("60601"));
        QCOMPARE(shipping["state_code"], Json("IL"));
        QCOMPARE(shipping["delivery_address_id"], Json("a9"));
    }

    void duplicatingAnOrderLooksUpItsState_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<qint64>>("stateId");
        QTest::newRow("known code") << QStringLiteral("IL") << std::optional<qint64>(7);
        QTest::newRow("unknown code keeps the code only") << QStringLiteral("ZZ") << std::optional<qint64>();
    }

    // A duplicated order brings a state code but no id, and the id is looked up from the code: IL
    // gives 7, while ZZ leaves the id empty and keeps ZZ as entered.
    void duplicatingAnOrderLooksUpItsState()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<qint64>, stateId);
        WiredRig rig;
        rig.list(Json::array());
        DuplicatedOrderSeed seed;
        seed.line1 = QStringLiteral("9 Lake St");
        seed.city = QStringLiteral("Chicago");
        seed.stateCode = code;
        seed.zip = QStringLiteral("60601");
        // The blanks at both ends have to be trimmed, as the form is expected to hold "Job again".
        seed.jobPo = QStringLiteral(" Job again ");
        seed.lines = {productLine(1, 101, 2)};

        const QString id = runTask(rig.controller().seedFromDuplicatedOrder(seed));
        rig.settle();

        const PoHeaderFormModel form = rig.form().state();
        QCOMPARE(form.id, std::optional<QString>(id));
        QCOMPARE(form.buyerInternalPo, QStringLiteral("Job again"));
        QCOMPARE(form.shippingDetails.stateId, stateId);
        QCOMPARE(form.shippingDetails.stateCode, std::optional<QString>(code));
        const Json shipping = (*rig.record())["shipping_details"];
        // An unknown state is written as an explicit null; the key itself stays in the record.
        QCOMPARE(shipping["state_id"], stateId ? Json(*stateId) : Json(nullptr));
    }

    // Seeding from search names the draft Beams and fills the default address a1 without the buyer
    // having entered a header. It therefore leaves a pending confirmation with the reason
    // instantPricing.
    void seedingFromSearchAsksForAHeaderConfirmation()
    {
        WiredRig rig;
        rig.list(Json::array());
        rig.addresses = Json::array({addressRow("a1", "1 First St", "10001", true)});

        QVERIFY(runTask(rig.controller().seedFromSearchSelection({productLine(1, 101, 3)}, QStringLiteral("Beams"))));
        rig.settle();

        QCOMPARE(rig.container->read(headerConfirmPendingProviderFor(rig.mode)).state(),
                 std::optional<HeaderConfirmReason>(HeaderConfirmReason::instantPricing));
        const PoHeaderFormModel form = rig.form().state();
        QCOMPARE(form.buyerInternalPo, QStringLiteral("Beams"));
        QCOMPARE(form.shippingDetails.deliveryAddressId, std::optional<QString>(QStringLiteral("a1")));
        // The form and the selection must name the same new draft, or header edits and line edits
        // would go to different ones.
        QCOMPARE(form.id, rig.selected());
    }

    void placeOrderUsesTheSelectedDraft_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("placed") << 200;
        QTest::newRow("refused") << 422;
    }

    void placeOrderUsesTheSelectedDraft()
    {
        QFETCH(int, status);
        WiredRig rig(PoMode::Purchase);
        rig.list(Json::array({listRow(QStringLiteral("p1"), "PO")}));
        runTask(rig.controller().selectDraft(QStringLiteral("p1")));
        rig.settle();
        rig.lines().loadFromLines({productLine(1, 101, 2)});
        if (status != 200)
            rig.checkoutReply = TestReply::json(Json{{"message", "Credit limit exceeded"}}, status);
        // Errors shown while opening the draft must not count towards the single dialog expected
        // below.
        rig.shownErrors.clear();

        PoCheckoutActions& checkout = rig.container->read(poCheckoutActionsProviderFor(rig.mode));
        // Started and not run to its end with runTask, because the refused row finishes with an
        // error that the test reads from run->error.
        auto run = startTask(checkout.onPlaceOrderPressed());
        QTRY_VERIFY(run->done);

        // One press sends one checkout, and it names the draft selected in the controller.
        QCOMPARE(rig.checkoutBodies.size(), 1);
        QCOMPARE(rig.checkoutBodies.last()["draft_id"], Json("p1"));
        if (status == 200) {
            QVERIFY(!run->error);
            QCOMPARE(run->value, std::optional<QString>(QStringLiteral("PO-77")));
            // A placed order closes its draft completely: selection, form id, lines and list entry
            // all go, so later edits cannot reach p1.
            QVERIFY(!rig.selected());
            QCOMPARE(rig.form().state().id, std::optional<QString>());
            QVERIFY(rig.lines().lines().empty());
            QVERIFY(!rig.listIds().contains(QStringLiteral("p1")));
            QVERIFY(rig.shownErrors.isEmpty());
        } else {
            // After a refusal the draft stays open with its line, so the buyer can correct the
            // order and press again.
            QVERIFY(run->error);
            // The dialog the controller shows is the one the checkout shows.
            QCOMPARE(rig.shownErrors.size(), 1);
            QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("p1")));
            QCOMPARE(rig.lines().lines().size(), std::size_t(1));
        }
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
FERROLYN_TEST_MAIN(TestPoControllerAppHooks)
#include "tst_po_controller_app_hooks.moc"
