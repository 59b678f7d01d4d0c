/*
 * Drives the price search controller without a view: a rig supplies a small catalogue, a fake
 * clock and price fetches that wait until the test answers them, and records what the controller
 * reports through its callbacks. A test adjusts the rig's inputs, starts the panel, acts on it,
 * and then compares rows, fetch calls and reports. Inputs must be set before the start; later
 * changes go through updateInputs with a modified copy. Because replies are released by hand, a
 * test can change the ZIP, order size or unit while a fetch is still open and check what becomes
 * of the late answer.
 */
#include "features/search_pricing/services/price_search_suggestions.h"
#include "ui/desktop/instant_price_search/price_search/price_search_controller.h"

#include "support/fake_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace ferrolyn;

namespace {

// A catalogue of a few steel products (ids 100..105); 100, 103 and 105 are domestic.
std::shared_ptr<const PriceSearchSuggestionIndex> catalogue()
{
    auto rows = std::make_shared<ProductRows>();
    // Columns are the description, the two search keys and the domestic flag. Ids follow the
    // position in this list, so inserting a row anywhere but at the end shifts the ids that the
    // suggestion tests expect.
    const char* items[][4] = {
        {"ANGLE 2 X 2 X 1/4 A36 20'", "Angle", "2 X 2 X 1/4", "1"},
        {"ANGLE 2 X 3 X 1/4 A36 20'", "Angle", "2 X 3 X 1/4", "0"},
        {"ANGLE 3 X 3 X 3/8 A36 40'", "Angle", "3 X 3 X 3/8", "0"},
        {"HSS 4 X 4 X 1/4 A500 20'", "HSS", "4 X 4 X 1/4", "1"},
        {"PIPE 2 SCH 40 A53 21'", "Pipe", "2 SCH 40", "0"},
        {"FLAT BAR 1/4 X 2 A36 20'", "Flat Bar", "1/4 X 2", "1"},
    };
    int id = 100;
    for (const auto& item : items) {
        Json row = Json::object();
        // The first entry gets 100 and the sixth 105.
        row["Product_ID"] = id++;
        row["UI_Description"] = item[0];
        row["Key1"] = item[1];
        row["Key2"] = item[2];
        // The table holds strings only, so the flag is turned into the number 0 or 1 here.
        row["domestic_material_only"] = std::atoi(item[3]);
        rows->push_back(std::move(row));
    }
    return std::make_shared<const PriceSearchSuggestionIndex>(rows);
}

PriceSearchProduct product(const QString& id, bool domestic = false)
{
    // The description is derived from the id, which lets a test work out the text expected in the
    // list of picks being priced.
    return {id, QStringLiteral("ITEM ") + id, domestic, {}};
}

UnitPrices units(double cwt, double lb)
{
    // Keys are lower-case unit names. A map built without one of them stands for a product that
    // has no price in that unit.
    return {{QStringLiteral("cwt"), cwt}, {QStringLiteral("lb"), lb}};
}

// Real-price fetches that the test answers by hand, in any order.
struct FakeFetches {
    // One recorded request with its open reply. The completer is shared between this record and
    // the waiting coroutine, so either may go first without leaving the other with a dead object.
    struct Call {
        QStringList ids;
        PriceSearchContext context;
        std::shared_ptr<Completer<ProductPriceMap>> reply;
    };
    QList<Call> calls;

    // The reply is a by-value parameter, so the coroutine frame keeps its own reference while
    // suspended. Doing the wait in a capturing lambda would tie it to the lifetime of that
    // lambda's captures.
    static QCoro::Task<ProductPriceMap> waitFor(std::shared_ptr<Completer<ProductPriceMap>> reply)
    {
        co_return co_await reply->wait();
    }
    auto fn()
    {
        // The callback holds a pointer to this object, so the fetches must stay in place for as
        // long as a controller can call it.
        return [this](const QStringList& ids, const PriceSearchContext& ctx) {
            auto reply = std::make_shared<Completer<ProductPriceMap>>();
            calls.append({ids, ctx, reply});
            return waitFor(reply);
        };
    }
    // The index is the order in which requests were made, starting at 0. The tests look at the
    // rows directly after this call, so they rely on the reply landing before it returns.
    void answer(int call, const ProductPriceMap& prices) { calls.at(call).reply->complete(prices); }
    void fail(int call) { calls.at(call).reply->completeError(std::make_exception_ptr(std::runtime_error("down"))); }
};

// What the panel reported.
struct Reports {
    QList<PriceSearchResults> results;
    QList<PriceSearchResults> visible;
    QList<QStringList> selections;
    QList<PriceSearchContext> headerContexts;
    QList<PriceSearchContext> contexts;
    // Product id, the context handed over with the pick, and whether the row was new.
    QList<std::tuple<QString, PriceSearchContext, bool>> picks;
    QList<QPair<QString, std::optional<QString>>> keywords;
    int rowsRemoved = 0;

    void wire(PriceSearchInputs& in)
    {
        // The callbacks append to this object's lists by pointer, so it must outlive any
        // controller that was given these inputs.
        in.onResultsChanged = [this](const PriceSearchResults& r) { results.append(r); };
        in.onVisibleResultsChanged = [this](const PriceSearchResults& r) { visible.append(r); };
        in.onSelectionChanged = [this](const QStringList& ids) { selections.append(ids); };
        in.onHeaderContextChanged = [this](const PriceSearchContext& c) { headerContexts.append(c); };
        in.onContextChanged = [this](const PriceSearchContext& c) { contexts.append(c); };
        in.onProductSelected = [this](const PriceSearchResult& r, const PriceSearchContext& c, bool isNew) {
            picks.append({r.product.productId, c, isNew});
        };
        in.onKeywordAnalytics = [this](const QString& q, const std::optional<QString>& outcome) {
            keywords.append({q, outcome});
        };
        in.onRowsRemoved = [this] { ++rowsRemoved; };
    }
};

// Members are destroyed in reverse order, so the panel must stay last: it goes before the clock,
// fetches and reports that its inputs point to.
struct ControllerRig {
    test::FakeClock clock;
    FakeFetches fetches;
    Reports reports;
    PriceSearchInputs in;
    std::unique_ptr<PriceSearchController> panel;

    ControllerRig()
    {
        in.catalogue = catalogue();
        // The constant 1.0 marks a placeholder price; tests give real and stored prices other
        // values to tell the sources apart.
        in.priceFor = [](const PriceSearchProduct&, const PriceSearchContext&) { return 1.0; };
        in.onFetchRealPrices = fetches.fn();
        // Baseline context for the tests: ZIP 63105, order size 5000, priced per cwt, domestic
        // filter off.
        in.initial = {QStringLiteral("63105"), 5000, PricingUnit::cwt, false, {}};
        in.scheduler = &clock;
        reports.wire(in);
    }
    PriceSearchController& start()
    {
        // The controller is built only now, so a test can still edit the inputs after creating the
        // rig. The returned reference is valid until the panel is reset or the rig ends.
        panel = std::make_unique<PriceSearchController>(in);
        panel->start();
        return *panel;
    }
    double priceOf(const QString& id) const
    {
        for (const auto& r : panel->results())
            if (r.product.productId == id)
                return r.price;
        // No test uses a negative price, so -1 clearly means that the row is absent.
        return -1;
    }
    QStringList rowIds() const
    {
        QStringList ids;
        for (const auto& r : panel->results())
            ids << r.product.productId;
        return ids;
    }
};

QStringList idsOf(const QList<PriceSearchProduct>& list)
{
    QStringList ids;
    for (const auto& p : list)
        ids << p.productId;
    return ids;
}

// Distinct submission handles; their contents belong to the price editor.
SharedPriceSearchSubmission handle() { return SharedPriceSearchSubmission(std::make_shared<int>(0), nullptr); }
bool sameHandle(const SharedPriceSearchSubmission& a, const SharedPriceSearchSubmission& b)
{
    return a && b ? (!a.owner_before(b) && !b.owner_before(a)) : (!a && !b);
}

// What happens between sending a request and answering it; None is the control case.
enum class Change { None, Zip, OrderSize, Unit, Domestic };

// Each new value differs from the rig's baseline and from the 60601 used by the refetch test, so
// each case is a real change.
void apply(PriceSearchController& panel, Change change)
{
    switch (change) {
    case Change::None:
        break;
    case Change::Zip:
        panel.setZipText(QStringLiteral("10001"));
        break;
    case Change::OrderSize:
        panel.setOrderSize(10000);
        break;
    case Change::Unit:
        panel.setPricingUnit(PricingUnit::lb);
        break;
    case Change::Domestic:
        panel.setDomesticRequired(true);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestPriceSearchController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The initial rows take the real price of the unit, else the stored one, else the placeholder.
    void initialRowsPricePrecedence_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("fetchFails");
        QTest::addColumn<double>("priceA"); // real cwt 12, stored 7
        QTest::addColumn<double>("priceB"); // real without cwt, stored 8
        QTest::addColumn<double>("priceC"); // nothing real, nothing stored
        QTest::addColumn<int>("fetchCalls");
        // A takes its real cwt price of 12. B's reply has only lb, so its stored 8 is used, and C
        // has neither and gets the placeholder 1.
        QTest::newRow("live search, fetch answers") << false << false << 12.0 << 8.0 << 1.0 << 1;
        QTest::newRow("live search, fetch fails: stored, then placeholder") << false << true << 7.0 << 8.0 << 1.0 << 1;
        QTest::newRow("expired search never fetches") << true << false << 7.0 << 8.0 << 1.0 << 0;
    }
    void initialRowsPricePrecedence()
    {
        QFETCH(int, fetchCalls);
        QFETCH(double, priceA);
        QFETCH(double, priceB);
        QFETCH(double, priceC);
        QFETCH(bool, expired);
        QFETCH(bool, fetchFails);
        ControllerRig rig;
        rig.in.expired = expired;
        rig.in.initialResults = {product("A"), product("B"), product("C")};
        rig.in.initialPrices = {{"A", 7.0}, {"B", 8.0}};
        auto& panel = rig.start();
        // The three products go out in one request, and it is already recorded when start returns.
        QCOMPARE(rig.fetches.calls.size(), fetchCalls);
        if (!expired) {
            // Showing stored prices first and replacing them later would make the rows jump, so a
            // live panel stays empty until the reply is in.
            QVERIFY2(panel.results().isEmpty(), "rows wait for the fetch");
            QCOMPARE(rig.fetches.calls[0].ids, (QStringList{"A", "B", "C"}));
            if (fetchFails)
                rig.fetches.fail(0);
            else
                rig.fetches.answer(0, {{"A", units(12, 0.12)}, {"B", {{"lb", 0.5}}}});
        }
        // Rows keep the order of the initial list, whichever price source each one used.
        QCOMPARE(rig.rowIds(), (QStringList{"A", "B", "C"}));
        QCOMPARE(rig.priceOf("A"), priceA);
        QCOMPARE(rig.priceOf("B"), priceB);
        QCOMPARE(rig.priceOf("C"), priceC);
        // Three rows arrive as a single report, not one per product.
        QCOMPARE(rig.reports.results.size(), 1);
        // After the first frame: the context once, the rows again.
        QTRY_COMPARE(rig.reports.contexts.size(), 1);
        QCOMPARE(rig.reports.results.size(), 2);
        QCOMPARE(rig.reports.contexts[0], (PriceSearchContext{"63105", 5000, PricingUnit::cwt, false}));
    }

    // A refetch reply counts only while the ZIP and order size it was asked for are still live.
    void staleRefetchReplyIsDiscarded_data()
    {
        QTest::addColumn<Change>("meanwhile");
        QTest::addColumn<double>("priceAfterReply");
        QTest::newRow("nothing changed: applied") << Change::None << 20.0;
        QTest::newRow("ZIP changed: discarded") << Change::Zip << 10.0;
        QTest::newRow("order size changed: discarded") << Change::OrderSize << 10.0;
        // The ZIP and order size still match, so the reply is used, but the price is read from its
        // lb entry: 0.2, not 20.
        QTest::newRow("unit changed: applied in the unit at landing") << Change::Unit << 0.2;
        QTest::newRow("domestic filter changed: applied") << Change::Domestic << 20.0;
    }
    void staleRefetchReplyIsDiscarded()
    {
        QFETCH(double, priceAfterReply);
        QFETCH(Change, meanwhile);
        ControllerRig rig;
        rig.in.initialResults = {product("A", true)};
        auto& panel = rig.start();
        // Settles the first fetch at 10, the price that a discarded second reply must leave in
        // place.
        rig.fetches.answer(0, {{"A", units(10, 0.1)}});
        panel.setZipText(QStringLiteral("60601")); // refetch for 60601
        QCOMPARE(rig.fetches.calls.size(), 2);
        QCOMPARE(rig.fetches.calls[1].context.zip, QStringLiteral("60601"));
        apply(panel, meanwhile);
        // Counted after the change, because the change may report rows itself; only reports caused
        // by the reply should remain in the difference.
        const int reportsBefore = rig.reports.results.size();
        // Answers the request for 60601 by its index, even when the change has sent a newer
        // request after it.
        rig.fetches.answer(1, {{"A", units(20, 0.2)}});
        QCOMPARE(rig.priceOf("A"), priceAfterReply);
        // Both applied outcomes, 20 and 0.2, differ from 10, so the price alone shows whether the
        // reply was used.
        const bool applied = rig.priceOf("A") != 10.0;
        QCOMPARE(rig.reports.results.size(), reportsBefore + (applied ? 1 : 0));
        // The row is marked with the ZIP its price was asked for.
        if (applied)
            QCOMPARE(panel.results()[0].pricedZip, std::optional<QString>(QStringLiteral("60601")));
    }

    // A pick whose fetch lands after the ZIP or order size moved gives no row and no report.
    void stalePickIsDropped_data()
    {
        QTest::addColumn<Change>("meanwhile");
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing changed") << Change::None << true;
        QTest::newRow("ZIP changed") << Change::Zip << false;
        QTest::newRow("order size changed") << Change::OrderSize << false;
        // A reply carries prices for several units, so a change of unit does not make it stale.
        QTest::newRow("unit changed") << Change::Unit << true;
    }
    void stalePickIsDropped()
    {
        QFETCH(Change, meanwhile);
        QFETCH(bool, kept);
        ControllerRig rig;
        auto& panel = rig.start();
        panel.addProductToResults(product("A"));
        // There are no initial rows and hence no initial fetch, which makes the pick's request
        // call 0.
        QCOMPARE(rig.fetches.calls.size(), 1);
        QVERIFY2(panel.results().isEmpty(), "nothing shows while the pick is priced");
        QCOMPARE(panel.picksBeingPriced(), QStringList{product("A").description}); // the progress the view shows
        apply(panel, meanwhile);
        rig.fetches.answer(0, {{"A", units(10, 0.1)}});
        // The progress entry must go in the dropped cases too, or the view would show a pick being
        // priced with no reply left to end it.
        QVERIFY(panel.picksBeingPriced().isEmpty());
        QCOMPARE(panel.results().size(), kept ? 1 : 0);
        QCOMPARE(rig.reports.picks.size(), kept ? 1 : 0);
        if (kept) {
            // The row follows the unit in force when the reply lands, 0.1 for lb, while the report
            // keeps the cwt context of the moment of the pick.
            QCOMPARE(rig.priceOf("A"), meanwhile == Change::Unit ? 0.1 : 10.0);
            // The pick reports the context it was priced for.
            QCOMPARE(std::get<1>(rig.reports.picks[0]).unit, PricingUnit::cwt);
        }
    }

    // A pick whose price does not come back adds no row (it would show and be
    // saved at $0.00): the failure is reported and the typed text comes back.
    void pickWithoutItsPriceAddsNothing_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("the fetch fails") << true;
        QTest::newRow("the reply lacks the product") << false;
    }
    void pickWithoutItsPriceAddsNothing()
    {
        QFETCH(bool, throws);
        ControllerRig rig;
        QList<QString> failed;
        rig.in.onPickPriceFailed = [&failed](const PriceSearchProduct& p, std::exception_ptr error) {
            // A reply without the product throws nothing by itself, so the controller has to
            // supply an error of its own. If this check fails it leaves only the lambda, and the
            // comparison of failed ids below then fails as well.
            QVERIFY(error);
            failed << p.productId;
        };
        auto& panel = rig.start();
        panel.setQuery(QStringLiteral("w8x"));
        panel.addProductToResults(product("A"));
        // The field empties as soon as the pick is made, before the price is known; the last check
        // shows that the text returns after the failure.
        QCOMPARE(panel.query(), QString());
        if (throws)
            rig.fetches.fail(0);
        else
            rig.fetches.answer(0, {{"B", units(10, 0.1)}});
        QVERIFY(panel.results().isEmpty());
        QVERIFY(panel.picksBeingPriced().isEmpty()); // the progress ends with the failure
        QVERIFY(rig.reports.picks.isEmpty());
        QCOMPARE(failed, QList<QString>{QStringLiteral("A")});
        QCOMPARE(panel.query(), QStringLiteral("w8x"));
    }

    void pickReplacesTheRowOfTheSameProduct()
    {
        ControllerRig rig;
        // Without a fetcher, picks are priced through priceFor at once, so rows appear without any
        // reply.
        rig.in.onFetchRealPrices = nullptr;
        rig.in.priceFor = [](const PriceSearchProduct& p, const PriceSearchContext&) { return p.productId.toDouble(); };
        auto& panel = rig.start();
        panel.addProductToResults(product("1"));
        panel.addProductToResults(product("2"));
        panel.addProductToResults(product("1"));
        // The third pick replaces row 1 where it stands: no duplicate appears and the row does not
        // move to the end.
        QCOMPARE(rig.rowIds(), (QStringList{"1", "2"}));
        QCOMPARE(rig.reports.picks.size(), 3);
        QCOMPARE(std::get<2>(rig.reports.picks[0]), true);
        // All three picks are reported, and the flag tells the host that the last one only
        // replaced an existing row.
        QCOMPARE(std::get<2>(rig.reports.picks[2]), false);
        QCOMPARE(rig.priceOf("1"), 1.0);
    }

    // A unit change reprices a row from its cache only when the cache is for the live ZIP and order size.
    void unitChangeRepricesFromCache_data()
    {
        QTest::addColumn<bool>("zipMovedFirst");
        QTest::addColumn<double>("priceA"); // cached cwt 10, lb 0.1
        QTest::addColumn<double>("priceB"); // cached cwt only
        QTest::addColumn<double>("priceC"); // no cache, stored 5
        // A moves to its cached lb price. B has no lb entry and keeps 11, and C has no cache at
        // all and keeps its stored 5.
        QTest::newRow("cache for the live context") << false << 0.1 << 11.0 << 5.0;
        // A's cache belongs to 63105 while the live ZIP is 60601, so its lb entry is not used and
        // the row stays at 10.
        QTest::newRow("cache for an older ZIP") << true << 10.0 << 11.0 << 5.0;
    }
    void unitChangeRepricesFromCache()
    {
        QFETCH(double, priceA);
        QFETCH(double, priceB);
        QFETCH(double, priceC);
        QFETCH(bool, zipMovedFirst);
        ControllerRig rig;
        rig.in.initialResults = {product("A"), product("B"), product("C")};
        rig.in.initialPrices = {{"C", 5.0}};
        auto& panel = rig.start();
        rig.fetches.answer(0, {{"A", units(10, 0.1)}, {"B", {{"cwt", 11.0}}}});
        if (zipMovedFirst)
            panel.setZipText(QStringLiteral("60601")); // its refetch never lands
        // Counted after the ZIP step, whose own refetch must not be blamed on the unit change.
        const int fetchesBefore = rig.fetches.calls.size();
        panel.setPricingUnit(PricingUnit::lb);
        QCOMPARE(rig.fetches.calls.size(), fetchesBefore);
        QCOMPARE(rig.priceOf("A"), priceA);
        QCOMPARE(rig.priceOf("B"), priceB);
        QCOMPARE(rig.priceOf("C"), priceC);
        // The header follows the new unit even when a row could not be repriced.
        QCOMPARE(rig.reports.headerContexts.last().unit, PricingUnit::lb);
    }

    void rechoosingTheOrderSizeRefetches()
    {
        ControllerRig rig;
        rig.in.initialResults = {product("A"), product("B")};
        auto& panel = rig.start();
        rig.fetches.answer(0, {{"A", units(10, 0.1)}});
        // 5000 is already the order size. Choosing it again still refetches, and for all rows,
        // including B, which the first reply lacked.
        panel.setOrderSize(5000);
        QCOMPARE(rig.fetches.calls.size(), 2);
        QCOMPARE(rig.fetches.calls[1].ids, (QStringList{"A", "B"}));
        rig.fetches.answer(1, {}); // empty reply: nothing changes
        QCOMPARE(rig.priceOf("A"), 10.0);
    }

    // What the ZIP field accepts and when a new ZIP reprices.
    void zipTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<QString>("validZip");
        QTest::addColumn<bool>("refetched");
        // The field keeps the partial text while pricing stays on the last valid ZIP.
        QTest::newRow("incomplete ZIP") << "6010" << "6010" << "63105" << false;
        QTest::newRow("letters are dropped") << "abcde" << "" << "63105" << false;
        QTest::newRow("six pasted digits keep five") << "606011" << "60601" << "60601" << true;
        // Unlike the order size, entering the current ZIP again sends no request.
        QTest::newRow("the same ZIP again") << "63105" << "63105" << "63105" << false;
        QTest::newRow("ZIP+4 keeps the first five digits") << "60601-1234" << "60601" << "60601" << true;
    }
    void zipTyping()
    {
        QFETCH(QString, fieldText);
        QFETCH(QString, validZip);
        QFETCH(QString, typed);
        QFETCH(bool, refetched);
        ControllerRig rig;
        rig.in.initialResults = {product("A")};
        auto& panel = rig.start();
        rig.fetches.answer(0, {{"A", units(10, 0.1)}});
        panel.setZipText(typed);
        QCOMPARE(panel.zipText(), fieldText);
        QCOMPARE(panel.validZip(), validZip);
        // The first call is the initial fetch; only a complete ZIP that differs from the live one
        // adds a second.
        QCOMPARE(rig.fetches.calls.size(), refetched ? 2 : 1);
        QCOMPARE(rig.reports.headerContexts.size(), refetched ? 1 : 0);
    }

    // An invalid seed ZIP is shown with the field's error and priced for no
    // other ZIP: saved rows keep their prices unfetched, a pick waits for a
    // ZIP, and the first valid ZIP prices everything.
    void invalidSeedZipIsShownButNotPriced()
    {
        ControllerRig rig;
        // Four digits, so it fails the five-digit rule.
        rig.in.initial.zip = QStringLiteral("6310");
        rig.in.initialResults = {product("A")};
        rig.in.initialPrices = {{"A", 7.0}};
        auto& panel = rig.start();
        QCOMPARE(panel.zipText(), QStringLiteral("6310"));
        // The context carries an empty ZIP, not the bad text and not a fallback, so nothing can be
        // priced for a place the user did not enter.
        QVERIFY(panel.context().zip.isEmpty());
        QCOMPARE(panel.zipError(), kInvalidZipFieldError);
        QTRY_COMPARE(panel.results().size(), qsizetype(1));
        QVERIFY(rig.fetches.calls.isEmpty());
        QCOMPARE(rig.priceOf("A"), 7.0);

        panel.addProductToResults(product("B"));
        // With an editable field the pick adds no row and sends no request until the ZIP is valid.
        QCOMPARE(rig.rowIds(), QStringList{"A"});
        QVERIFY(rig.fetches.calls.isEmpty());

        panel.setZipText(QStringLiteral("60601"));
        QVERIFY(panel.zipError().isEmpty());
        QCOMPARE(rig.fetches.calls.size(), 1);
        QCOMPARE(rig.fetches.calls[0].context.zip, QStringLiteral("60601"));
    }

    // The pickup tenant's ZIP field cannot be edited: a pickup ZIP that is not
    // five digits prices for the fallback ZIP instead of nothing, also when
    // the pickup address arrives later.
    void readOnlyZipFieldFallsBackInsteadOfRefusing_data()
    {
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<QString>("later"); // empty: no later seed
        QTest::newRow("bad pickup ZIP") << "6310" << "";
        QTest::newRow("no pickup address yet, then a bad one") << "" << "ABCDE";
    }
    void readOnlyZipFieldFallsBackInsteadOfRefusing()
    {
        QFETCH(QString, atStart);
        QFETCH(QString, later);
        ControllerRig rig;
        rig.in.zipEditable = false;
        rig.in.initial.zip = atStart;
        auto& panel = rig.start();
        if (!later.isEmpty()) {
            // A copy is changed and handed over, as a host would do with new inputs.
            PriceSearchInputs next = rig.in;
            next.initial.zip = later;
            panel.updateInputs(next);
        }
        // The rig's own 63105 was overwritten by the seed above, so this value can only come from
        // the controller's fallback.
        QCOMPARE(panel.zipText(), QStringLiteral("63105"));
        QCOMPARE(panel.context().zip, QStringLiteral("63105"));
        QVERIFY(panel.zipError().isEmpty());
        panel.addProductToResults(product("B"));
        // The same pick that is held back when the field is editable is priced here, because the
        // user has no way to correct the ZIP.
        QCOMPARE(rig.fetches.calls.size(), 1);
        QCOMPARE(rig.fetches.calls[0].context.zip, QStringLiteral("63105"));
        rig.fetches.answer(0, {{"B", units(10, 0.1)}});
        QCOMPARE(rig.rowIds(), QStringList{"B"});
    }

    // Select-all on load selects hidden rows too, and deleting the selection removes them.
    void selectAllOnLoadIncludesHiddenRows()
    {
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        rig.in.selectAllOnLoad = true;
        rig.in.initial.domesticRequired = true;
        rig.in.initialResults = {product("A", true), product("B", false), product("C", true)};
        auto& panel = rig.start();
        // The selection itself holds the hidden B, but the reported one lists only the visible
        // rows. Code that needs the full selection must not rely on the report.
        QCOMPARE(panel.selectedIds(), (QStringList{"A", "B", "C"}));
        QCOMPARE(rig.reports.selections.last(), (QStringList{"A", "C"}));
        QCOMPARE(rig.reports.visible.last().size(), 2);
        QVERIFY(panel.allRowsSelected());
        panel.deleteSelected();
        QVERIFY2(panel.results().isEmpty(), "the hidden selected row goes too");
        QCOMPARE(rig.reports.rowsRemoved, 1);
        QCOMPARE(rig.reports.selections.last(), QStringList{});
    }

    void selectAllTogglesOverVisibleRowsOnly()
    {
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        rig.in.initialResults = {product("A", true), product("B", false)};
        auto& panel = rig.start();
        panel.setDomesticRequired(true);
        QVERIFY(!panel.allRowsSelected());
        panel.toggleSelectAll();
        // B is hidden by the filter, so select-all leaves it out.
        QCOMPARE(panel.selectedIds(), QStringList{"A"});
        // "All" is judged over the visible rows, so this is true although B is not selected. The
        // next toggle therefore clears the selection.
        QVERIFY(panel.allRowsSelected());
        panel.toggleSelectAll();
        QVERIFY(panel.selectedIds().isEmpty());
    }

    void domesticFilterDropsHiddenSelectionAndEditor()
    {
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        rig.in.initialResults = {product("A", true), product("B", false)};
        auto& panel = rig.start();
        panel.toggleRowSelected("A");
        panel.toggleRowSelected("B");
        panel.toggleRowSelected("gone"); // no row: stays
        panel.openPriceEditor("B");
        panel.setDomesticRequired(true);
        // Only ids whose rows the filter hides are dropped; "gone" has no row to hide and is left
        // alone.
        QCOMPARE(panel.selectedIds(), (QStringList{"A", "gone"}));
        // The editor was open on B, and closes when that row disappears.
        QCOMPARE(panel.editingId(), std::nullopt);
        // Reports go by visible rows, so "gone" stays in the selection but is not reported.
        QCOMPARE(rig.reports.selections.last(), QStringList{"A"});
        panel.setDomesticRequired(false);
        // Switching the filter off brings row B back, but not its place in the selection.
        QCOMPARE(panel.selectedIds(), (QStringList{"A", "gone"}));
    }

    void deleteAndClear_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("clearAll");
        QTest::addColumn<QStringList>("rowsLeft");
        QTest::addColumn<int>("rowsRemovedCalls");
        QTest::addColumn<int>("selectionReports");
        QTest::newRow("delete with nothing selected does nothing") << QStringList{} << false << QStringList{"A", "B"} << 0 << 0;
        QTest::newRow("delete the selection") << QStringList{"B"} << false << QStringList{"A"} << 1 << 1;
        // Rows go, but the selection was already empty, so no selection report is sent.
        QTest::newRow("clear all without a selection") << QStringList{} << true << QStringList{} << 1 << 0;
        QTest::newRow("clear all with a selection") << QStringList{"A"} << true << QStringList{} << 1 << 1;
    }
    void deleteAndClear()
    {
        QFETCH(QStringList, rowsLeft);
        QFETCH(int, rowsRemovedCalls);
        QFETCH(int, selectionReports);
        QFETCH(QStringList, selected);
        QFETCH(bool, clearAll);
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        rig.in.initialResults = {product("A"), product("B")};
        auto& panel = rig.start();
        for (const QString& id : selected)
            panel.toggleRowSelected(id);
        // Baselines are taken after the rows are toggled, so that the toggles' own reports are not
        // counted.
        const int selectionsBefore = rig.reports.selections.size();
        const int resultReports = rig.reports.results.size();
        clearAll ? panel.clearAll() : panel.deleteSelected();
        QCOMPARE(rig.rowIds(), rowsLeft);
        QCOMPARE(rig.reports.rowsRemoved, rowsRemovedCalls);
        QCOMPARE(rig.reports.selections.size() - selectionsBefore, selectionReports);
        // Each removal comes with exactly one report of the rows; a delete with nothing selected
        // sends neither.
        QCOMPARE(rig.reports.results.size() - resultReports, rig.reports.rowsRemoved);
    }

    void clearingAnEmptyPanelStillReports()
    {
        ControllerRig rig;
        auto& panel = rig.start();
        // Unlike deleting with an empty selection, clear-all reports even when there is nothing to
        // remove.
        panel.clearAll();
        QCOMPARE(rig.reports.rowsRemoved, 1);
        QCOMPARE(rig.reports.results.size(), 1);
        QVERIFY(rig.reports.results[0].isEmpty());
    }

    // Suggestions come from the catalogue, in catalogue order, never repeating a row.
    void suggestionsFromCatalogue_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("domestic");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one character asks for nothing") << "a" << false << QStringList{} << QStringList{};
        // The length is measured after trimming, so padding does not turn one letter into a query.
        QTest::newRow("one character inside blanks") << "  a  " << false << QStringList{} << QStringList{};
        QTest::newRow("two characters") << "an" << false << QStringList{} << QStringList{"100", "101", "102"};
        // Product 101 has a 3 later in "2 X 3 X 1/4" but is not offered; 102, whose key starts
        // with 3, is.
        QTest::newRow("every word must match a key") << "angle 3" << false << QStringList{} << QStringList{"102"};
        QTest::newRow("rows are never suggested") << "an" << false << QStringList{"100"} << QStringList{"101", "102"};
        // Product 100 is already a row, and 101 and 102 are not domestic, so nothing is left to
        // offer.
        QTest::newRow("hidden rows are never suggested either") << "an" << true << QStringList{"100"} << QStringList{};
        QTest::newRow("domestic filter") << "an" << true << QStringList{} << QStringList{"100"};
        QTest::newRow("no match") << "zz" << false << QStringList{} << QStringList{};
    }
    void suggestionsFromCatalogue()
    {
        QFETCH(QStringList, expected);
        QFETCH(QString, query);
        QFETCH(bool, domestic);
        QFETCH(QStringList, rows);
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        // Rows are made domestic so that the domestic filter alone would not hide them.
        for (const QString& id : rows)
            rig.in.initialResults.append(product(id, true));
        rig.in.initial.domesticRequired = domestic;
        auto& panel = rig.start();
        panel.setQuery(query);
        QCOMPARE(idsOf(panel.suggestions()), expected);
        // The view asks this to tell "no matches" from "too little typed": "zz" is a query without
        // suggestions, while "a" is no query.
        QCOMPARE(panel.hasSuggestionQuery(), query.trimmed().size() > 1);
    }

    // Arrow keys move the highlight without wrapping; Enter picks the highlighted suggestion.
    void highlightAndKeyboardPick_data()
    {
        // Each entry is one key press, 1 for down and -1 for up.
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<QString>("picked");
        QTest::newRow("no move picks the first") << QList<int>{} << "100";
        QTest::newRow("down twice") << QList<int>{1, 1} << "102";
        // "angle" offers 100, 101 and 102, so the index stops at 2 even after four presses.
        QTest::newRow("down past the end stays on the last") << QList<int>{1, 1, 1, 1} << "102";
        QTest::newRow("up from the first stays") << QList<int>{-1} << "100";
    }
    void highlightAndKeyboardPick()
    {
        QFETCH(QList<int>, moves);
        QFETCH(QString, picked);
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        auto& panel = rig.start();
        panel.setQuery(QStringLiteral("angle"));
        for (int d : moves)
            panel.moveSuggestionHighlight(d);
        panel.selectHighlightedSuggestion();
        QCOMPARE(rig.rowIds(), QStringList{picked});
        QVERIFY(panel.query().isEmpty());
        // The highlight returns to the start, so an old index cannot point into the next list.
        QCOMPARE(panel.highlightIndex(), 0);
    }

    void pickWithoutSuggestionsDoesNothing()
    {
        ControllerRig rig;
        auto& panel = rig.start();
        panel.setQuery(QStringLiteral("zz"));
        panel.moveSuggestionHighlight(1);
        QCOMPARE(panel.highlightIndex(), 0);
        panel.selectHighlightedSuggestion();
        // The rig's fetcher is still in place here, so an unwanted pick would show up as a
        // recorded call.
        QVERIFY(rig.fetches.calls.isEmpty());
        QCOMPARE(panel.query(), QStringLiteral("zz"));
    }

    // Keyword analytics: 400 ms after the last edit, "Reject" on a hand-cleared query, "Accept" on a pick.
    void keywordAnalytics_data()
    {
        QTest::addColumn<QStringList>("steps"); // "type:<text>", "wait:<ms>", "pick"
        QTest::addColumn<QStringList>("expected"); // "<query>|<outcome or ->"
        // The first edit alone would be due 100 ms into the second wait. The second edit restarts
        // the 400 ms, so at 399 ms nothing has been sent.
        QTest::newRow("debounced to the last edit")
            << QStringList{"type:an", "wait:300", "type:ang", "wait:399"} << QStringList{};
        QTest::newRow("fires 400 ms after the last edit")
            << QStringList{"type:an", "wait:300", "type:ang", "wait:400"} << QStringList{"ang|-"};
        // There is no wait step, so the rejection is sent at once and not through the timer. It
        // carries the now empty query.
        QTest::newRow("cleared by hand") << QStringList{"type:an", "type:"} << QStringList{"|Reject"};
        // The second clearing changes nothing and so reports nothing.
        QTest::newRow("cleared twice rejects once") << QStringList{"type:an", "type:", "type:"} << QStringList{"|Reject"};
        // The accepted text is the one typed before the pick emptied the field. Waiting past 400
        // ms shows that no plain "angle" report follows.
        QTest::newRow("a pick accepts and cancels the timer")
            << QStringList{"type:angle", "pick", "wait:1000"} << QStringList{"angle|Accept"};
        // The blank is reported untrimmed, whereas the suggestion query trims it away.
        QTest::newRow("blank text counts as typing") << QStringList{"type: ", "wait:400"} << QStringList{" |-"};
    }
    void keywordAnalytics()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        auto& panel = rig.start();
        for (const QString& step : steps) {
            // Both prefixes are five characters long, hence mid(5). "type:" with nothing after it
            // sets an empty query, which is how a step clears the field.
            if (step.startsWith("type:"))
                panel.setQuery(step.mid(5));
            else if (step.startsWith("wait:"))
                rig.clock.advance(step.mid(5).toInt());
            else
                panel.selectHighlightedSuggestion();
        }
        QStringList got;
        for (const auto& [q, outcome] : rig.reports.keywords)
            got << q + '|' + outcome.value_or("-");
        QCOMPARE(got, expected);
    }

    // Feedback is kept only when the host answers true; the confirmation lasts 1400 ms.
    void priceFeedback_data()
    {
        QTest::addColumn<int>("reply"); // 1 true, 0 false, -1 none, -2 throws, -3 no callback
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << 1 << true;
        QTest::newRow("refused") << 0 << false;
        QTest::newRow("no answer") << -1 << false;
        QTest::newRow("sending fails") << -2 << false;
        QTest::newRow("no feedback action") << -3 << false;
    }
    void priceFeedback()
    {
        QFETCH(int, reply);
        QFETCH(bool, saved);
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        rig.in.initialResults = {product("A")};
        if (reply != -3)
            rig.in.onPriceFeedback = [reply](const PriceSearchResult&,
                                             SharedPriceSearchSubmission) -> QCoro::Task<std::optional<bool>> {
                // Thrown inside the coroutine, so the error reaches the controller when it awaits
                // the task and not from the call itself.
                if (reply == -2)
                    throw std::runtime_error("offline");
                co_return reply == -1 ? std::nullopt : std::optional<bool>(reply == 1);
            };
        auto& panel = rig.start();
        panel.openPriceEditor("A");
        const auto submission = handle();
        // The callback does not suspend, so the outcome is already in place when launch returns
        // and can be checked on the next line.
        launch("feedback", [&] { return panel.submitPriceFeedback(panel.results()[0], submission); });
        // Any outcome but a true answer leaves the editor open, so the entry can be sent again.
        QCOMPARE(panel.editingId().has_value(), !saved);
        QCOMPARE(sameHandle(panel.feedbackFor("A"), saved ? submission : nullptr), true);
        QCOMPARE(panel.savedConfirmationId().has_value(), saved);
        // Stops one millisecond short of the 1400 ms; the single millisecond after it must then
        // clear the confirmation.
        rig.clock.advance(1399);
        QCOMPARE(panel.savedConfirmationId().has_value(), saved);
        rig.clock.advance(1);
        QVERIFY(!panel.savedConfirmationId());
    }

    void secondFeedbackMovesTheConfirmationAndRestartsItsTime()
    {
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        rig.in.initialResults = {product("A"), product("B")};
        rig.in.onPriceFeedback = [](const PriceSearchResult&, SharedPriceSearchSubmission) -> QCoro::Task<std::optional<bool>> {
            co_return true;
        };
        auto& panel = rig.start();
        launch("a", [&] { return panel.submitPriceFeedback(panel.results()[0], handle()); });
        rig.clock.advance(1000);
        launch("b", [&] { return panel.submitPriceFeedback(panel.results()[1], handle()); });
        QCOMPARE(panel.savedConfirmationId(), std::optional<QString>("B"));
        // At 2000 ms in total, A's time would have run out at 1400. B was confirmed at 1000 and
        // lasts until 2400, so it must still show.
        rig.clock.advance(1000);
        QCOMPARE(panel.savedConfirmationId(), std::optional<QString>("B"));
        panel.dismissSavedConfirmation();
        QVERIFY(!panel.savedConfirmationId());
        // Dismissing also cancels the timer; one left running could clear a later confirmation too
        // early.
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    // Reloaded reference data refetches a live panel's rows, never an expired one's.
    void countersRefetchLiveRowsOnly_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::addColumn<int>("fetches");
        // One initial fetch and one caused by the new generation number.
        QTest::newRow("live") << false << 2;
        QTest::newRow("expired") << true << 0;
    }
    void countersRefetchLiveRowsOnly()
    {
        QFETCH(int, fetches);
        QFETCH(bool, expired);
        ControllerRig rig;
        rig.in.expired = expired;
        rig.in.initialResults = {product("A")};
        auto& panel = rig.start();
        if (!expired)
            rig.fetches.answer(0, {{"A", units(10, 0.1)}});
        PriceSearchInputs next = rig.in;
        // Nothing but the generation differs from the inputs in use, so a new fetch can only come
        // from it.
        next.referenceDataGeneration = 1;
        panel.updateInputs(next);
        QCOMPARE(rig.fetches.calls.size(), fetches);
    }

    // A changed seed is followed only while there are no rows and the field still shows the old seed.
    void seedFollow_data()
    {
        QTest::addColumn<bool>("hasRows");
        QTest::addColumn<bool>("zipEdited");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<int>("orderSize");
        QTest::addColumn<int>("contextReports");
        QTest::newRow("followed") << false << false << "60601" << 2000 << 2;
        // ZIP and order size are followed separately: the typed "6" no longer matches the old seed
        // and stays, while the untouched order size moves to 2000.
        QTest::newRow("an edited ZIP is kept, the order size follows") << false << true << "6" << 2000 << 2;
        // The existing rows were priced for the old context, so only the first context report is
        // sent.
        QTest::newRow("rows keep the context") << true << false << "63105" << 5000 << 1;
    }
    void seedFollow()
    {
        QFETCH(bool, zipEdited);
        QFETCH(QString, zip);
        QFETCH(int, orderSize);
        QFETCH(int, contextReports);
        QFETCH(bool, hasRows);
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        if (hasRows)
            rig.in.initialResults = {product("A")};
        auto& panel = rig.start();
        if (zipEdited)
            panel.setZipText(QStringLiteral("6"));
        // The first context report must be out before the inputs change, or it could not be told
        // apart from the one caused by following the seed.
        QTRY_COMPARE(rig.reports.contexts.size(), 1);
        PriceSearchInputs next = rig.in;
        next.initial.zip = QStringLiteral("60601");
        next.initial.orderSize = 2000;
        next.initial.unit = PricingUnit::lb; // never followed
        panel.updateInputs(next);
        QCOMPARE(panel.zipText(), zip);
        QCOMPARE(panel.orderSize(), orderSize);
        QCOMPARE(panel.pricingUnit(), PricingUnit::cwt);
        // Gives queued reports a turn before counting. QTRY_COMPARE would not do for the row
        // expecting 1, since it passes at once and would miss a wrong second report.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(rig.reports.contexts.size(), contextReports);
    }

    void repliesAfterTheControllerIsGoneChangeNothing()
    {
        ControllerRig rig;
        rig.in.initialResults = {product("A")};
        rig.start();
        // Leaves two requests open: call 0 for the initial row and call 1 for this pick.
        rig.panel->addProductToResults(product("B"));
        rig.panel.reset();
        // The recorded calls still own their completers, so answering is valid after the panel is
        // destroyed. The resumed code must notice that its controller is gone and touch neither it
        // nor the callbacks.
        rig.fetches.answer(0, {{"A", units(1, 1)}});
        rig.fetches.answer(1, {{"B", units(1, 1)}});
        QVERIFY(rig.reports.results.isEmpty());
        QVERIFY(rig.reports.picks.isEmpty());
    }

    void focusIsAskedForWhenEmpty()
    {
        ControllerRig rig;
        rig.in.onFetchRealPrices = nullptr;
        rig.in.initialResults = {product("A")};
        auto& panel = rig.start();
        QSignalSpy focus(&panel, &PriceSearchController::focusSearchRequested);
        // Lets the work queued for the first frame run, so a focus request made there would be
        // caught.
        QCoreApplication::processEvents();
        QCOMPARE(focus.size(), 0);
        panel.toggleRowSelected("A");
        panel.deleteSelected();
        // Removing the last row empties the panel. The request may arrive through the event loop,
        // hence the waiting comparison.
        QTRY_COMPARE(focus.size(), 1);
    }
};

// The waiting comparisons and processEvents calls need an application object, which the generated
// main has to create before the tests run.
FERROLYN_TEST_GUILESS_MAIN(TestPriceSearchController)
#include "tst_price_search_controller.moc"
