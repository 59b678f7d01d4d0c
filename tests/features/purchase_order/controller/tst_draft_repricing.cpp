/*
 * Checks how an open draft gets its prices and charges: which lines a run asks for, what a reply
 * changes, and what is left after a failure, a draft switch or a logout. A typical test seeds
 * lines and a ZIP, calls onPriceIntegrationTriggered and compares the recorded calls with provider
 * state. A full run marks its lines in flight, requests prices, applies them, requests charges and
 * then clears the marks. To act in the middle of a run, tests hold a backend gate and keep the
 * unfinished task, whereas runTask waits for the end. A five-digit ZIP and a key bundle must be
 * present before prices are requested.
 */
#include "po_controller_rig.h"
#include "tst_draft_repricing_parts/catalogue_fixture.h"
#include "support/sessionless_auth.h"
#include "support/wait_until.h"

#include "core/network/supabase_pricing_gateway.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/utils/pricing_engine.h"

#include <limits>

// Lets errorMessages keep std::exception_ptr values in a test data column, which stores its values
// through Qt's meta-type system.
Q_DECLARE_METATYPE(std::exception_ptr)

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Gear 0 covers 500 to 2000 lb; gear 1 starts at 2000 lb and has no upper limit. At 100 lb a
// piece, 8 pieces fall in gear 0 and 21 pieces, 2100 lb, in gear 1.
std::vector<WeightBracket> twoGears()
{
    return {{500, 2000}, {2000, std::nullopt}};
}

// Options for a run caused by one committed line; nullopt asks for the whole draft.
PriceRunOptions onLine(std::optional<int> lineNumber)
{
    PriceRunOptions options;
    options.lineNumber = lineNumber;
    return options;
}

// Lines 1 and 2 of products 101 and 102, the draft open as "d1" with a priceable ZIP.
void openTwoLines(PoRig& rig, double firstQty, double secondQty)
{
    rig.backend->brackets = twoGears();
    rig.select(QStringLiteral("d1"));
    rig.setZip(QStringLiteral("10001"));
    rig.lines().loadFromLines({productLine(1, 101, firstQty), productLine(2, 102, secondQty)});
    // The gear in force before the run, against which a run for one line finds out whether the new
    // total has left it. Pieces of 4 and 5 make 900 lb and stay in gear 0; 16 and 5 make 2100 lb
    // and move to gear 1.
    rig.container->read(weightGearProviderFor(rig.mode)).set(0);
}

} // namespace

// Qt Test calls each slot once per row of the matching _data slot, or once if there is none. The
// tests that need a controller build their own PoRig, so no calls, prices or marks carry over from
// one row to the next.
class TestDraftRepricing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pricesOnlyTheTargets_data()
    {
        QTest::addColumn<double>("firstQty");
        QTest::addColumn<int>("lineNumber"); // 0: all lines
        QTest::addColumn<bool>("skipInvalid");
        QTest::addColumn<bool>("secondIdIsText");
        QTest::addColumn<QList<qint64>>("requested");

        QTest::newRow("committed line stays in its gear") << 4.0 << 1 << false << false << QList<qint64>{101};
        // A gear change widens the run from the committed line to the whole draft, since a line
        // left out would keep a price from the old gear.
        QTest::newRow("committed line moves the gear: all lines") << 16.0 << 1 << false << false
                                                                  << QList<qint64>{101, 102};
        QTest::newRow("no line given: all lines") << 4.0 << 0 << false << false << QList<qint64>{101, 102};
        QTest::newRow("invalid quantities skipped") << 4.0 << 0 << true << false << QList<qint64>{101};
        QTest::newRow("text product id left out") << 4.0 << 0 << false << true << QList<qint64>{101};
    }
    void pricesOnlyTheTargets()
    {
        QFETCH(double, firstQty);
        QFETCH(int, lineNumber);
        QFETCH(bool, skipInvalid);
        QFETCH(bool, secondIdIsText);
        QFETCH(QList<qint64>, requested);

        PoRig rig;
        openTwoLines(rig, firstQty, 5);
        CreatePoLine second = productLine(2, 102, 5);
        if (skipInvalid)
            second.qtyInvalid = true;
        // The id spells 102 but is JSON text, not a number, and such a product is not sent for
        // pricing.
        if (secondIdIsText) {
            Json row = productJson(102);
            row["Product_ID"] = "102";
            second.product = makeProductRow(row);
        }
        // Replaces the lines from openTwoLines, whose ZIP, brackets and gear 0 stay in place.
        rig.lines().loadFromLines({productLine(1, 101, firstQty), second});

        PriceRunOptions options = onLine(lineNumber ? std::optional<int>(lineNumber) : std::nullopt);
        options.skipInvalidQuantities = skipInvalid;
        const auto result = runTask(rig.controller().onPriceIntegrationTriggered(options));

        // Also guards the index below: a failed QCOMPARE leaves the test before priceCalls[0] is
        // read.
        QCOMPARE(rig.backend->priceCalls.size(), 1);
        QCOMPARE(rig.backend->priceCalls[0].ids, requested);
        QCOMPARE(rig.backend->priceCalls[0].key, QStringLiteral("excel-key"));
        QVERIFY(result.has_value());
        // Only the requested lines got a price.
        for (const CreatePoLine& line : rig.lines().lines()) {
            const bool wasTarget = requested.contains(line.lineNumber == 1 ? 101 : 102);
            QCOMPARE(line.unitPrice.has_value(), wasTarget);
        }
        // A mark left behind would keep order placement waiting, so the set has to be empty once a
        // run has ended.
        QVERIFY(rig.inFlight().isEmpty());
    }

    // Only a ZIP of exactly five digits passes. The longer form 10001-2345 is not cut down to its
    // first five digits, so no request goes out for it.
    void gatesTheRequest_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("keysLoaded");
        QTest::addColumn<int>("priceCalls");

        QTest::newRow("five digits") << QStringLiteral("10001") << true << 1;
        QTest::newRow("four digits") << QStringLiteral("1000") << true << 0;
        QTest::newRow("ZIP+4") << QStringLiteral("10001-2345") << true << 0;
        QTest::newRow("four digits and a letter") << QStringLiteral("1000a") << true << 0;
        QTest::newRow("no key bundle") << QStringLiteral("10001") << false << 0;
    }
    void gatesTheRequest()
    {
        QFETCH(QString, zip);
        QFETCH(bool, keysLoaded);
        QFETCH(int, priceCalls);

        PoRig rig;
        openTwoLines(rig, 3, 5);
        rig.setZip(zip);
        if (!keysLoaded)
            rig.keys->set(std::nullopt);
        const auto result = runTask(rig.controller().onPriceIntegrationTriggered());

        QCOMPARE(rig.backend->priceCalls.size(), priceCalls);
        // A run that stops at one of these checks returns nullopt rather than an empty price map,
        // so a caller can tell it from a reply.
        QCOMPARE(result.has_value(), priceCalls == 1);
        // The charges are refreshed either way, and no dialog is shown.
        QCOMPARE(rig.backend->chargeCalls.size(), 1);
        QVERIFY(rig.shownErrors.isEmpty());
        QVERIFY(rig.inFlight().isEmpty());
    }

    // The weight sent and the weight kept differ below the first bracket: 3 pieces weigh 300 lb,
    // the request says 500, which is where the first bracket begins, and the committed weight
    // stays 300. The gear is 0 there as well.
    void orderSizeAndGear_data()
    {
        QTest::addColumn<double>("pieces");
        QTest::addColumn<double>("requestWeight");
        QTest::addColumn<double>("committed");
        QTest::addColumn<int>("gear");

        QTest::newRow("below the first bracket") << 3.0 << 500.0 << 300.0 << 0;
        QTest::newRow("inside the first") << 8.0 << 800.0 << 800.0 << 0;
        QTest::newRow("second bracket") << 21.0 << 2100.0 << 2100.0 << 1;
    }
    void orderSizeAndGear()
    {
        QFETCH(double, pieces);
        QFETCH(double, requestWeight);
        QFETCH(double, committed);
        QFETCH(int, gear);

        PoRig rig;
        // Set up without openTwoLines, so the test presets no gear and the value checked at the
        // end comes from this run.
        rig.backend->brackets = twoGears();
        rig.select(QStringLiteral("d1"));
        rig.setZip(QStringLiteral("10001"));
        rig.lines().loadFromLines({productLine(1, 101, pieces)});
        runTask(rig.controller().onPriceIntegrationTriggered());

        QCOMPARE(rig.backend->priceCalls.size(), 1);
        QCOMPARE(rig.backend->priceCalls[0].weight, requestWeight);
        QCOMPARE(rig.container->read(committedWeightProviderFor(rig.mode)).state(), committed);
        QCOMPARE(rig.container->read(weightGearProviderFor(rig.mode)).state(), std::optional<int>(gear));
    }

    void appliesSpreadExceptToSafeProducts()
    {
        PoRig rig;
        openTwoLines(rig, 3, 5);
        PostLoginUser user;
        // The user's rate multiplies the base price of a product whose safe flag is false, the
        // productJson default: 11 times 1.5 gives 16.5. The returned map and the line both carry
        // the price after the spread.
        user.discIsDiscounted = true;
        user.discDiscountRate = 1.5;
        rig.container->read(currentUserProvider).set(user);
        const auto result = runTask(rig.controller().onPriceIntegrationTriggered());
        QVERIFY(result);
        // 101 -> 11, 102 -> 12 before the spread.
        QCOMPARE(result->value(QStringLiteral("101")).value(QStringLiteral("pc")), 16.5);
        QCOMPARE(rig.lines().lines()[0].unitPrice, std::optional<double>(16.5));
    }

    void staleReplyIsDropped()
    {
        PoRig rig;
        openTwoLines(rig, 3, 5);
        // Holds the reply so that the draft can be switched between the request and its answer.
        rig.backend->priceGate.hold = true;
        auto run = startTask(rig.controller().onPriceIntegrationTriggered());
        QVERIFY(waitUntil([&] { return rig.backend->priceCalls.size() == 1; }));
        QCOMPARE(rig.inFlight(), (QSet<int>{1, 2}));

        // Only the selected id is set, with no selectDraft call to load other lines, so the checks
        // below show that the late reply did not write to the lines it was requested for.
        rig.select(QStringLiteral("d2"));
        rig.backend->priceGate.releaseAll();
        QVERIFY(waitUntil([&] { return run->done; }));

        QVERIFY(!run->error);
        // A dropped reply ends the run normally with nullopt instead of an error, and as nothing
        // was applied no charges are requested.
        QVERIFY(!run->value->has_value());
        QVERIFY(rig.inFlight().isEmpty());
        for (const CreatePoLine& line : rig.lines().lines())
            QVERIFY(!line.unitPrice);
        QCOMPARE(rig.backend->chargeCalls.size(), 0);
    }

    void compareOnlyKeepsShownPrices()
    {
        PoRig rig;
        rig.backend->brackets = twoGears();
        rig.select(QStringLiteral("d1"));
        rig.setZip(QStringLiteral("10001"));
        // 30 pieces at 4.0 make the stored 120.0. A compare-only run puts the fresh price, 11, in
        // originalPrices and leaves both stored amounts as they are.
        CreatePoLine line = productLine(1, 101, 30);
        line.unitPrice = 4.0;
        line.extendedPrice = 120.0;
        rig.lines().loadFromLines({line});

        PriceRunOptions options;
        options.compareOnly = true;
        runTask(rig.controller().onPriceIntegrationTriggered(options));

        const CreatePoLine& after = rig.lines().lines()[0];
        QCOMPARE(after.unitPrice, std::optional<double>(4.0));
        QCOMPARE(after.extendedPrice, std::optional<double>(120.0));
        QVERIFY(after.originalPrices);
        QCOMPARE(after.originalPrices->value(QStringLiteral("pc")), 11.0);
        // 3000 lb: the gear is set in a compare-only run too.
        QCOMPARE(rig.container->read(weightGearProviderFor(rig.mode)).state(), std::optional<int>(1));
    }

    void pricingFailureShowsDialogAndRefreshesCharges_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("422 shows the server's message") << 422 << QStringLiteral("ZIP not served");
        QTest::newRow("500 shows the generic text") << 500 << kPurchaseOrderGenericError;
    }
    void pricingFailureShowsDialogAndRefreshesCharges()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        PoRig rig;
        openTwoLines(rig, 3, 5);
        rig.lines().applyPrice(1, 0, false, {}, UnitPriceMap{{QStringLiteral("pc"), 3.0}}, 300);
        rig.backend->priceFailure = std::make_exception_ptr(serverError(status, "ZIP not served"));

        const auto result = runTask(rig.controller().onPriceIntegrationTriggered());
        QVERIFY(!result);
        QCOMPARE(rig.shownErrors, QStringList{shown});
        QCOMPARE(rig.lines().lines()[0].unitPrice, std::optional<double>(3.0));
        QCOMPARE(rig.backend->chargeCalls.size(), 1);
        QVERIFY(rig.inFlight().isEmpty());
    }

    // A line whose quantity changed and could not be priced again keeps no
    // amount (it is saved and shown as not priced); a run that was not for a
    // changed line leaves the prices it had.
    void aChangedLineThatCannotBeRepricedKeepsNoAmount_data()
    {
        QTest::addColumn<int>("lineNumber"); // 0: a run for the whole draft
        QTest::addColumn<bool>("firstPriced");
        QTest::addColumn<bool>("secondPriced");
        QTest::newRow("the changed line") << 1 << false << true;
        QTest::newRow("a whole-draft run") << 0 << true << true;
    }
    void aChangedLineThatCannotBeRepricedKeepsNoAmount()
    {
        QFETCH(int, lineNumber);
        QFETCH(bool, firstPriced);
        QFETCH(bool, secondPriced);
        PoRig rig;
        openTwoLines(rig, 3, 5);
        rig.lines().applyPrice(1, 0, false, {}, UnitPriceMap{{QStringLiteral("pc"), 3.0}}, 300);
        rig.lines().applyPrice(2, 0, false, {}, UnitPriceMap{{QStringLiteral("pc"), 4.0}}, 300);
        // Both lines need an amount to begin with, or a missing one at the end would prove
        // nothing.
        QVERIFY(rig.lines().lines()[0].extendedPrice && rig.lines().lines()[1].extendedPrice);
        rig.lines().setQuantity(1, 9);
        rig.backend->priceFailure = std::make_exception_ptr(serverError(503, "down"));

        runTask(rig.controller().onPriceIntegrationTriggered(onLine(lineNumber ? std::optional<int>(lineNumber) : std::nullopt)));
        const CreatePoLine& first = rig.lines().lines()[0];
        QCOMPARE(first.quantity, std::optional<double>(9));
        QCOMPARE(first.extendedPrice.has_value(), firstPriced);
        QCOMPARE(first.unitPrice.has_value(), firstPriced);
        QCOMPARE(rig.lines().lines()[1].extendedPrice.has_value(), secondPriced);
        QVERIFY(rig.inFlight().isEmpty());
    }

    // A logout while the prices were on the way: the ended session's refusal
    // (or its late reply) is dropped, not shown over the login screen.
    void pricingOfAnEndedSessionIsDropped_data()
    {
        QTest::addColumn<bool>("logOut");
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused after the logout") << true << true;
        QTest::newRow("answered after the logout") << true << false;
        QTest::newRow("refused, still signed in") << false << true;
    }
    void pricingOfAnEndedSessionIsDropped()
    {
        QFETCH(bool, logOut);
        QFETCH(bool, refused);
        // Declared before the rig and so destroyed after it, because the rig's container is given
        // its service.
        SessionlessAuth session;
        PoRig rig(PoMode::Quote, QStringLiteral("ferrolyn"), {authServiceProvider.overrideWithValue(session.service)});
        openTwoLines(rig, 3, 5);
        rig.lines().applyPrice(1, 0, false, {}, UnitPriceMap{{QStringLiteral("pc"), 3.0}}, 300);
        // A failure set below is thrown only once this gate opens, which leaves room for the
        // logout between the request and the refusal.
        rig.backend->priceGate.hold = true;
        if (refused)
            rig.backend->priceFailure = std::make_exception_ptr(UnauthorizedException());

        // QCoro tasks start when called, so the request goes out while the test still holds the
        // unfinished task.
        auto run = rig.controller().onPriceIntegrationTriggered();
        QTRY_COMPARE(rig.backend->priceCalls.size(), 1);
        LoginAuthNotifier& login = rig.container->read(loginAuthProvider);
        if (logOut) {
            runTask(login.forceLogout());
            // Shows that the logout is complete before the reply is released, so the reply really
            // does arrive late.
            QCOMPARE(login.completedLogouts(), std::uint64_t(1));
        }
        rig.backend->priceGate.releaseAll();
        const auto result = runTask(std::move(run));
        // Lets detached work finish first, since a dialog text added later would escape the check
        // on shownErrors.
        rig.settle();

        QVERIFY(!result);
        QCOMPARE(rig.shownErrors, logOut ? QStringList{} : QStringList{QStringLiteral("Unauthorized")});
        // The ended session's lines keep their prices and nothing else is asked for them.
        if (logOut) {
            QCOMPARE(rig.lines().lines()[0].unitPrice, std::optional<double>(3.0));
            QCOMPARE(rig.backend->chargeCalls.size(), 0);
        }
        QVERIFY(rig.inFlight().isEmpty());
    }

    // The marks stay until the charges reply is in, so nothing that waits for
    // pricing (placing the order) can go ahead with the old charges.
    void marksStayUntilChargesApplied_data()
    {
        QTest::addColumn<bool>("awaitCharges");
        QTest::newRow("charges awaited") << true;
        QTest::newRow("charges not awaited") << false;
    }
    void marksStayUntilChargesApplied()
    {
        QFETCH(bool, awaitCharges);
        PoRig rig;
        openTwoLines(rig, 3, 5);
        // With the charge reply held, the run can be observed between applying prices and applying
        // charges, which is when the marks matter.
        rig.backend->chargeGate.hold = true;
        PriceRunOptions options;
        options.awaitCharges = awaitCharges;
        auto run = startTask(rig.controller().onPriceIntegrationTriggered(options));
        QVERIFY(waitUntil([&] { return rig.backend->chargeCalls.size() == 1; }));

        QVERIFY(rig.lines().lines()[0].unitPrice.has_value());
        QCOMPARE(rig.inFlight(), (QSet<int>{1, 2}));
        QCOMPARE(rig.container->read(orderChargesProviderFor(rig.mode)).state().salesTax, 0.0);
        // The option decides only when the caller's task ends: false lets it finish while the
        // charge request is still out. The marks stay in both cases.
        QCOMPARE(run->done, !awaitCharges);

        rig.backend->chargeGate.releaseAll();
        // Waiting for run->done alone would not be enough when charges are not awaited, as that
        // task ended before the reply; the empty mark set shows that the reply has been handled.
        QVERIFY(waitUntil([&] { return run->done && rig.inFlight().isEmpty(); }));
        QCOMPARE(rig.container->read(orderChargesProviderFor(rig.mode)).state().salesTax, 7.5);
    }

    void onlyNewestChargesReplyApplies()
    {
        PoRig rig;
        openTwoLines(rig, 3, 5);
        rig.backend->chargeGate.hold = true;
        // The fake copies chargeReply when a request starts, so the first request will answer 1.0
        // and the second 2.0 in whatever order they are released.
        rig.backend->chargeReply = Json{{"sales_tax", 1.0}};
        auto first = startTask(rig.controller().refreshOrderCharges());
        rig.backend->chargeReply = Json{{"sales_tax", 2.0}};
        auto second = startTask(rig.controller().refreshOrderCharges());
        QCOMPARE(rig.backend->chargeCalls.size(), 2);
        QCOMPARE(rig.backend->chargeCalls[0]["counter"], Json(1));
        QCOMPARE(rig.backend->chargeCalls[1]["counter"], Json(2));

        // Answers the second request first. The first reply then arrives late, and applying it
        // would put the tax back to 1.0, so the final 2.0 shows that it was ignored.
        rig.backend->chargeGate.releaseLast();
        QVERIFY(waitUntil([&] { return second->done; }));
        rig.backend->chargeGate.releaseOne();
        QVERIFY(waitUntil([&] { return first->done; }));
        QCOMPARE(rig.container->read(orderChargesProviderFor(rig.mode)).state().salesTax, 2.0);
    }

    void chargesRequestCarriesChargeableLinesOnly()
    {
        PoRig rig;
        openTwoLines(rig, 3, 5);
        rig.lines().setLineStatus(2, QStringLiteral("SKIPPED"));
        runTask(rig.controller().refreshOrderCharges());
        QCOMPARE(rig.backend->chargeCalls.size(), 1);
        const Json& items = rig.backend->chargeCalls[0]["cart_items"];
        QCOMPARE(items.size(), std::size_t(1));
        QCOMPARE(items[0]["product_id"], Json(101));
        QCOMPARE(items[0]["qty_um"], Json::array({"pc", "ft", "lb"}));
        QCOMPARE(items[0]["line_weight"], Json(300.0));

        // Nothing chargeable: zero charges and no request.
        rig.container->read(orderChargesProviderFor(rig.mode)).apply(Json{{"sales_tax", 3}}, std::nullopt);
        // The charges were given a tax of 3 just above, so the comparison with empty charges
        // proves a reset and not merely an untouched start. The call count of 1 below is still
        // that of the first refresh.
        rig.lines().setLineStatus(1, QStringLiteral("DELETED"));
        runTask(rig.controller().refreshOrderCharges());
        QCOMPARE(rig.backend->chargeCalls.size(), 1);
        QCOMPARE(rig.container->read(orderChargesProviderFor(rig.mode)).state(), PoOrderCharges{});
    }

    void bundleOffersOnlyForDuvanel_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<int>("priceCalls");
        QTest::newRow("duvanel: one offer request") << QStringLiteral("duvanel") << 2;
        QTest::newRow("other tenant: none") << QStringLiteral("ferrolyn") << 1;
    }
    // The line has 9 pieces and pc_bdl is 10, so it is one piece short of a full bundle. For the
    // tenant with offers, a second price request for the 10 offered pieces follows the normal one;
    // the other tenant gets the normal request alone.
    void bundleOffersOnlyForDuvanel()
    {
        QFETCH(QString, tenant);
        QFETCH(int, priceCalls);
        PoRig rig(PoMode::Quote, tenant);
        rig.backend->config.bundleBreakingTolerance = {BundleToleranceRange{1, 100, 2}};
        rig.select(QStringLiteral("d1"));
        rig.setZip(QStringLiteral("10001"));
        Json row = productJson(101);
        row["pc_bdl"] = 10;
        CreatePoLine line = productLine(1, 101, 3);
        line.product = makeProductRow(row);
        line.quantity = 9;
        rig.lines().loadFromLines({line});
        runTask(rig.controller().onPriceIntegrationTriggered());
        QCOMPARE(rig.backend->priceCalls.size(), priceCalls);
        if (priceCalls == 2) {
            // 10 pieces = 1000 lb, over the 500 lb floor.
            QCOMPARE(rig.backend->priceCalls[1].weight, 1000.0);
            QVERIFY(rig.lines().lines()[0].bundleQtyOffer);
            QCOMPARE(rig.lines().lines()[0].bundleQtyOffer->offeredQty, 10.0);
        }
    }

    void repriceInPlaceGates_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("hasState");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<int>("priceCalls");
        QTest::addColumn<bool>("ran");
        QTest::newRow("priceable") << QStringLiteral("10001") << true << false << 1 << true;
        QTest::newRow("ZIP+4") << QStringLiteral("10001-2345") << true << false << 0 << false;
        // Five characters pass the first test; the run itself then stops at the digits.
        QTest::newRow("five characters, not digits") << QStringLiteral("1000a") << true << false << 0 << true;
        QTest::newRow("no state") << QStringLiteral("10001") << false << false << 0 << false;
        QTest::newRow("pricing expired") << QStringLiteral("10001") << true << true << 0 << false;
    }
    // There are two checks in sequence. Repricing in place first wants a ZIP of five characters, a
    // state and pricing that has not expired; the run then wants digits. 1000a passes the first
    // and stops at the second, so it makes no price call but still refreshes charges and saves the
    // draft locally. 10001-2345 stops at the first and does neither.
    void repriceInPlaceGates()
    {
        QFETCH(QString, zip);
        QFETCH(bool, hasState);
        QFETCH(bool, expired);
        QFETCH(int, priceCalls);
        QFETCH(bool, ran);
        PoRig rig;
        openTwoLines(rig, 3, 5);
        rig.setZip(zip, hasState ? std::optional<qint64>(5) : std::nullopt);
        // Read back after setZip, so the ZIP and state survive when the header is written again
        // with the expired flag.
        PoHeaderFormModel h = rig.header();
        h.pricingExpired = expired;
        rig.setHeader(h);

        // Not awaited here; settle() runs events until the mode has no pending edits left.
        rig.controller().repriceOpenDraftInPlace();
        rig.settle();
        QCOMPARE(rig.backend->priceCalls.size(), priceCalls);
        // A run that ended is persisted locally.
        QCOMPARE(rig.record().has_value(), ran);
        QCOMPARE(rig.backend->chargeCalls.size(), ran ? 1 : 0);
        QVERIFY(!rig.container->read(editSavingProviderFor(rig.mode)).state());
    }

    // Opening a draft compares its stored prices with fresh ones at the
    // unit's precision: 10.004 and 10.001 differ only at four decimals.
    void openingComparesStoredPrices_data()
    {
        QTest::addColumn<bool>("fourDecimalUnit");
        QTest::addColumn<bool>("expired");
        QTest::newRow("two decimals: same price") << false << false;
        QTest::newRow("four decimals: changed") << true << true;
    }
    // At two decimals both prices read 10.00, so the draft opens as current. At four they are
    // 10.0040 and 10.0010, and the header is marked as expired.
    void openingComparesStoredPrices()
    {
        QFETCH(bool, fourDecimalUnit);
        QFETCH(bool, expired);
        PoRig rig;
        // The stored line names its product only by id, so the catalogue has to hold product 101
        // before the draft is opened.
        setCatalogue(*rig.container, {productJson(101)});
        // Replaces the rig's default set as a whole, so lb is no longer in it either.
        rig.fourDecimal->set(fourDecimalUnit ? QSet<QString>{QStringLiteral("pc")} : QSet<QString>{});
        // Loaded first, so that q1 is in the list, with a ZIP that can be priced, when selectDraft
        // opens it.
        rig.list(Json::array({listRow(QStringLiteral("q1"), "QUOTE")}));
        PoDraftLineModel stored;
        stored.lineNumber = 1;
        stored.productId = 101;
        stored.qty = 3;
        stored.buyerPricePerUnit = 10.004;
        stored.priceUnit = QStringLiteral("pc");
        stored.id = QStringLiteral("c1");
        rig.backend->lines.insert(QStringLiteral("q1"), {stored});
        rig.backend->prices = [](const PriceCall&) {
            ProductPriceMap out;
            out.insert(QStringLiteral("101"), UnitPriceMap{{QStringLiteral("pc"), 10.001}});
            return out;
        };

        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        QCOMPARE(rig.backend->priceCalls.size(), 1);
        QCOMPARE(rig.header().pricingExpired, expired);
    }

    // Listeners (the totals, the table) see one lines change per reply, and none
    // when the reply changes nothing.
    void aReplyIsOneLinesChange_data()
    {
        QTest::addColumn<bool>("compareOnly");
        QTest::addColumn<bool>("runTwice");
        QTest::addColumn<int>("changes");

        QTest::newRow("prices applied") << false << false << 1;
        QTest::newRow("prices kept for comparison") << true << false << 1;
        QTest::newRow("same comparison prices again") << true << true << 0;
    }
    // Writing forty lines one at a time would notify listeners forty times, so a count of 1 shows
    // that the reply is applied as a batch.
    void aReplyIsOneLinesChange()
    {
        QFETCH(bool, compareOnly);
        QFETCH(bool, runTwice);
        QFETCH(int, changes);
        PoRig rig;
        rig.select(QStringLiteral("d1"));
        rig.setZip(QStringLiteral("10001"));
        std::vector<CreatePoLine> lines;
        for (int n = 1; n <= 40; ++n)
            lines.push_back(productLine(n, 100 + n, n));
        rig.lines().loadFromLines(lines);
        PriceRunOptions options;
        options.compareOnly = compareOnly;
        // This run stores the comparison prices before the listener exists, so the count covers
        // just the second run, which brings equal values.
        if (runTwice)
            runTask(rig.controller().onPriceIntegrationTriggered(options));

        int seen = 0;
        const ListenerHandle counting = rig.lines().listen([&seen](const PoLines&, const PoLines&) { ++seen; });
        runTask(rig.controller().onPriceIntegrationTriggered(options));

        QCOMPARE(seen, changes);
        for (const CreatePoLine& line : rig.lines().lines()) {
            const double price = 10.0 + (100 + line.lineNumber) % 100;
            if (compareOnly) {
                QCOMPARE(line.originalPrices->value(QStringLiteral("pc")), price);
                QVERIFY(!line.unitPrice);
            } else {
                QCOMPARE(line.unitPrice, std::optional<double>(price));
                QCOMPARE(line.extendedPrice, std::optional<double>(price * line.lineNumber));
            }
        }
    }

    void aLineThatCannotBePricedStopsTheRunAfterTheLinesBeforeIt()
    {
        PoRig rig;
        rig.select(QStringLiteral("d1"));
        rig.setZip(QStringLiteral("10001"));
        rig.lines().loadFromLines({productLine(1, 101, 2), productLine(2, 102, 2), productLine(3, 103, 2)});
        rig.backend->prices = [](const PriceCall& call) {
            ProductPriceMap out;
            for (qint64 id : call.ids)
                out.insert(QString::number(id),
                           UnitPriceMap{{QStringLiteral("pc"), id == 102 ? std::numeric_limits<double>::infinity() : 5.0}});
            return out;
        };
        int seen = 0;
        const ListenerHandle counting = rig.lines().listen([&seen](const PoLines&, const PoLines&) { ++seen; });

        // This failure leaves the run as an exception, unlike a failed price request, which is
        // shown to the user and ends as nullopt.
        QVERIFY_THROWS_EXCEPTION(PoPricingError, runTask(rig.controller().onPriceIntegrationTriggered()));

        const auto& after = rig.lines().lines();
        QCOMPARE(after[0].unitPrice, std::optional<double>(5.0));
        QCOMPARE(after[1].unitPrice, std::optional<double>());
        QCOMPARE(after[2].unitPrice, std::optional<double>());
        // The part applied before the error still reaches listeners, as a single change, and the
        // marks are cleared in spite of the exception.
        QCOMPARE(seen, 1);
        QVERIFY(rig.inFlight().isEmpty());
    }

    // The texts of a 422 and of the pricing service reach the user as they are. A 500, a network
    // failure, a time-out and an unknown exception are replaced by fixed texts, so details such as
    // "stack trace" or "boom" are not shown.
    void errorMessages_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("message");

        QTest::newRow("422") << std::make_exception_ptr(serverError(422, "Quantity too large"))
                             << QStringLiteral("Quantity too large");
        QTest::newRow("500") << std::make_exception_ptr(serverError(500, "stack trace")) << kPurchaseOrderGenericError;
        QTest::newRow("network") << std::make_exception_ptr(NetworkException(QStringLiteral("Connection refused")))
                                 << kServerUnreachableMessage;
        QTest::newRow("time-out") << std::make_exception_ptr(TimeoutApiException(QStringLiteral("Request timed out")))
                                  << kServerNoAnswerMessage;
        QTest::newRow("pricing") << std::make_exception_ptr(PricingEdgeException(QStringLiteral("Pricing is down"),
                                                                                 QStringLiteral("detail")))
                                 << QStringLiteral("Pricing is down");
        // A transport failure can carry the API error inside it. The message is then taken from
        // that inner 422 and not from the outer text, "bad".
        HttpFailure wrapped(HttpRequest{}, HttpFailureKind::BadResponse, QStringLiteral("bad"));
        wrapped.error = std::make_shared<ServerApiException>(serverError(422, "Wrapped reason"));
        QTest::newRow("transport failure carrying a 422") << std::make_exception_ptr(wrapped)
                                                          << QStringLiteral("Wrapped reason");
        QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("boom"))
                                       << kPurchaseOrderGenericError;
    }
    // Calls the mapping directly and needs no rig, since the text depends on the exception alone.
    void errorMessages()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, message);
        QCOMPARE(purchaseOrderErrorMessage(failure), message);
    }
};


// The moc include that follows is needed because the class with Q_OBJECT is defined in this .cpp,
// so its generated meta-object code has to be compiled here too.
FERROLYN_TEST_GUILESS_MAIN(TestDraftRepricing)
#include "tst_draft_repricing.moc"
