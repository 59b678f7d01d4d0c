/*
 * Checks the rules that decide what a dispute tile shows and offers, as functions of a dispute,
 * the viewer's side and a staged reply. The disputes come from disputeOf, where the last counter
 * also sets the status, author, quantity and fee the rules look at. The tests cover the counter
 * trail and its labels, the action areas, notes and border tones for both sides, and the checks on
 * a drafted counter. No widget is built, so a failure points to a rule and not to layout or
 * timing.
 */
#include "ui/desktop/line_items/dispute/dispute_line_rules.h"

#include "dispute_fixtures.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::dispute_rules;
using ferrolyn::test::disputeOf;

// Lets whole disputes be stored as a column of a data table and fetched again by value.
Q_DECLARE_METATYPE(ferrolyn::DisputeLineInfo)

namespace {

// Authors alternate and the buyer made the newest counter, number 4, since numbering starts at 0
// with the original. Without dates this is a quantity dispute. Passing only the first date gives
// all five entries the same day; passing both moves just the last one.
DisputeLineInfo fiveWithBuyerLast(const char* firstDate = nullptr, const char* lastDate = nullptr)
{
    return disputeOf({{nullptr, 100, "ORIGINAL", firstDate},
                      {"SELLER", 90, "COUNTERED", firstDate},
                      {"BUYER", 95, "COUNTERED", firstDate},
                      {"SELLER", 92, "COUNTERED", firstDate},
                      {"BUYER", 94, "PENDING", lastDate ? lastDate : firstDate}});
}

} // namespace

class TestDisputeLineRules : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data first and then calls the slot without that ending once
    // for each row added there.
    void stagedCounterBecomesTheNewestEntry_data();
    void stagedCounterBecomesTheNewestEntry();
    void trailCount_data();
    void trailCount();
    void trailNumbers_data();
    void trailNumbers();
    void disputeDates_data();
    void disputeDates();
    void whatTheTileOffers_data();
    void whatTheTileOffers();
    void sellerArea_data();
    void sellerArea();
    void counterQuantityCheck_data();
    void counterQuantityCheck();
    void submitEnabling_data();
    void submitEnabling();
    void counterDateHandOver_data();
    void counterDateHandOver();
    void labels();
};

void TestDisputeLineRules::stagedCounterBecomesTheNewestEntry_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("staged");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("lastLabel");
    QTest::addColumn<double>("lastQty");
    // The base dispute has three entries, the last one the seller's own number 2. Editing
    // overwrites that entry, so count and label stay and only the quantity becomes 77, while a new
    // counter in the next row is appended as number 3.
    QTest::newRow("edit_counter replaces the seller's own counter") << "edit_counter" << true << 3 << "Me (2)" << 77.0;
    QTest::newRow("counter appends") << "counter" << true << 4 << "Me (3)" << 77.0;
    QTest::newRow("not staged: unchanged") << "counter" << false << 3 << "Me (2)" << 120.0;
    // Accepting adds no counter, so the staged quantity of 77 must not appear in the trail.
    QTest::newRow("accept: unchanged") << "accept" << true << 3 << "Me (2)" << 120.0;
}

void TestDisputeLineRules::stagedCounterBecomesTheNewestEntry()
{
    QFETCH(QString, action);
    QFETCH(bool, staged);
    QFETCH(int, count);
    QFETCH(QString, lastLabel);
    QFETCH(double, lastQty);
    const DisputeLineInfo d = disputeOf({{nullptr, 100, "ORIGINAL"}, {"BUYER", 110, "COUNTERED"}, {"SELLER", 120, "PENDING"}});
    DisputeStagedReply r;
    r.isStaged = staged;
    r.action = action;
    r.qty = 77;
    r.sellerPricePerUnit = 9.5;
    // The dispute passed in is const, so the staged reply is merged into a returned value and the
    // stored dispute stays as it was.
    const DisputeLineInfo e = countersWithStaged(d, r);
    QCOMPARE(int(e.counters.size()), count);
    // The second argument selects the seller's view, which is why the seller's own entry reads Me.
    QCOMPARE(counterLabel(e.counters.back(), true), lastLabel);
    QCOMPARE(e.counters.back().qty, std::optional<double>(lastQty));
    if (staged && action != QLatin1String("accept")) {
        QCOMPARE(e.counterStatus, QStringLiteral("PENDING"));
        // The price comes from the staged reply and replaces the fixture's 0.052.
        QCOMPARE(e.counters.back().pricePerUnit, std::optional<double>(9.5));
        QCOMPARE(e.counters.back().lineTotal, std::optional<double>(1234.5)); // kept from the entry before
        QCOMPARE(e.latestQty, std::optional<double>(77));
    }
}

void TestDisputeLineRules::trailCount_data()
{
    QTest::addColumn<DisputeLineInfo>("dispute");
    QTest::addColumn<bool>("seller");
    QTest::addColumn<bool>("collapse");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("repeated");
    // The buyer's own newest counter is taken out of the trail and repeated on its own, so 4 of
    // the 5 entries remain. The seller's view in the next row repeats nothing and keeps all 5.
    QTest::newRow("buyer's newest counter stands below the trail") << fiveWithBuyerLast() << false << false << 4 << true;
    QTest::newRow("the seller sees all five") << fiveWithBuyerLast() << true << false << 5 << false;
    // Dates on the entries make this a delivery-date dispute. The newest counter is then repeated
    // as well as kept in the trail, so count and repetition have to be checked separately.
    QTest::newRow("a delivery-date dispute keeps all in the trail")
        << fiveWithBuyerLast("3/7/2025") << false << false << 5 << true;
    QTest::newRow("only the first entry") << disputeOf({{nullptr, 100, "ORIGINAL"}}) << false << false << 1 << false;
    // Four entries shrink to 2 when the collapse flag is set on a line-cancel dispute.
    QTest::newRow("a line-cancel request collapses to two")
        << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 2, "COUNTERED"}, {"SELLER", 3, "COUNTERED"}, {"SELLER", 4, "PENDING"}},
                     "cancel_line")
        << true << true << 2 << false;
    // The newest entry is the buyer's, as in the first row, but it carries a fee of 150. It then
    // stays in the trail, giving 3, and is not repeated.
    QTest::newRow("the buyer's fee counter stays in the trail")
        << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 1, "COUNTERED", nullptr, 200}, {"BUYER", 1, "PENDING", nullptr, 150}})
        << false << false << 3 << false;
}

void TestDisputeLineRules::trailCount()
{
    QFETCH(DisputeLineInfo, dispute);
    QFETCH(bool, seller);
    QFETCH(bool, collapse);
    QFETCH(int, count);
    QFETCH(bool, repeated);
    QCOMPARE(visibleCounterCount(dispute, seller, collapse), count);
    QCOMPARE(showRepeatedLastCounter(dispute, seller), repeated);
}

void TestDisputeLineRules::trailNumbers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    // Quantities show either no decimals or two, depending on whether the value is whole: 1200
    // gives 1,200 and 12.5 gives 12.50.
    QTest::newRow("whole quantity drops .00") << "qty" << std::optional<double>(1200) << "" << "1,200";
    QTest::newRow("fractional quantity keeps two") << "qty" << std::optional<double>(12.5) << "" << "12.50";
    QTest::newRow("no quantity") << "qty" << std::optional<double>() << "" << "0";
    // Pound prices need four decimals because they can be very small: 0.052 would round to 0.05,
    // as the foot price in the next row does. The rows below show that the unit is matched in any
    // case.
    QTest::newRow("lb price: four decimals") << "money" << std::optional<double>(0.052) << "LB" << "0.0520";
    QTest::newRow("ft price: two decimals") << "money" << std::optional<double>(0.052) << "FT" << "0.05";
    QTest::newRow("lb grouped") << "money" << std::optional<double>(1234.5) << "lb" << "1,234.5000";
    QTest::newRow("lb negative") << "money" << std::optional<double>(-3.25) << "Lb" << "-3.2500";
    // A missing price gives 0.00 even for pounds, so the four-decimal rule applies only to a value
    // that is present.
    QTest::newRow("no value") << "money" << std::optional<double>() << "LB" << "0.00";
}

void TestDisputeLineRules::trailNumbers()
{
    QFETCH(QString, kind);
    QFETCH(std::optional<double>, value);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    if (kind == QLatin1String("qty"))
        QCOMPARE(counterQty(value), text);
    else
        QCOMPARE(counterMoney(value, unit), text);
}

void TestDisputeLineRules::disputeDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("month/day/year") << "3/7/2025" << "Fri, March 7, 2025";
    // A two-digit year is read as 20xx, so this text gives the same day as the row above.
    QTest::newRow("the tile's own hand-over form") << "3/7/25" << "Fri, March 7, 2025";
    QTest::newRow("iso") << "2030-12-31" << "Tue, December 31, 2030";
    // Text that is not a date is passed through, so a free-form promise stays readable. Only an
    // empty text becomes a dash.
    QTest::newRow("no date: unchanged") << "as soon as possible" << "as soon as possible";
    QTest::newRow("empty") << "" << "-";
}

void TestDisputeLineRules::disputeDates()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(formatDisputeDate(text), shown);
}

void TestDisputeLineRules::whatTheTileOffers_data()
{
    QTest::addColumn<DisputeLineInfo>("dispute");
    QTest::addColumn<bool>("seller");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("note");
    QTest::addColumn<int>("tone");
    using A = ActionArea;
    using N = BuyerNote;
    using T = Tone;
    DisputeLineInfo rejected = disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 2, "REJECTED"}});
    // The fixture does not fill the reason, so it is set by hand; the row below expects it to
    // select the note.
    rejected.rejectReason = QStringLiteral("Out of stock");
    QTest::newRow("supplier counter, buyer acts") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 2, "PENDING"}}) << false << false
                                                  << int(A::ordinary) << int(N::none) << int(T::amber);
    QTest::newRow("resolved") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 2, "RESOLVED"}}) << false << false
                              << int(A::none) << int(N::resolved) << int(T::green);
    // The closing BUYER entry repeats the supplier's 2, which marks the supplier's counter as
    // accepted. In the next row the buyer closes with the original 1 instead, so the note is the
    // plain resolved one.
    QTest::newRow("buyer took the supplier's counter")
        << disputeOf({{nullptr, 1, "ORIGINAL"}, {"BUYER", 3, "COUNTERED"}, {"SELLER", 2, "COUNTERED"}, {"BUYER", 2, "RESOLVED"}})
        << false << false << int(A::none) << int(N::acceptedSupplierCounter) << int(T::green);
    QTest::newRow("buyer reverted over the supplier's counter")
        << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 2, "COUNTERED"}, {"BUYER", 1, "RESOLVED"}}) << false << false
        << int(A::none) << int(N::resolved) << int(T::green);
    QTest::newRow("reject reason") << rejected << false << false << int(A::none) << int(N::rejectReason) << int(T::red);
    QTest::newRow("cancelled") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"BUYER", 2, "CANCELLED"}}) << false << false
                               << int(A::none) << int(N::cancellationSent) << int(T::amber);
    // A fee above 0 from the supplier replaces the ordinary actions with a reply to the fee. Once
    // the buyer has countered it, as in the next row, nothing is left to press and only the
    // buyer's own proposal is shown.
    QTest::newRow("supplier's fee") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 1, "COUNTERED", nullptr, 150}}) << false
                                    << false << int(A::feeReply) << int(N::supplierFee) << int(T::plain);
    QTest::newRow("buyer's own fee counter") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 1, "COUNTERED", nullptr, 150}, {"BUYER", 1, "PENDING", nullptr, 100}})
                                             << false << false << int(A::none) << int(N::ownFeeLedger) << int(T::amber);
    // The buyer's own line-cancel request can still be countered or withdrawn.
    QTest::newRow("buyer's own cancel request") << disputeOf({{nullptr, 5, "ORIGINAL"}, {"BUYER", 0, "PENDING"}}, "cancel_line")
                                                << false << false << int(A::ordinary) << int(N::none) << int(T::amber);
    // Compare with the row above it: the same kind of cancel request loses its actions as soon as
    // the newest entry is the buyer's own fee counter. The fee case therefore comes before the
    // ordinary one.
    QTest::newRow("buyer's own fee on its cancel request")
        << disputeOf({{nullptr, 5, "ORIGINAL"}, {"BUYER", 0, "PENDING"}, {"SELLER", 0, "COUNTERED", nullptr, 150}, {"BUYER", 0, "PENDING", nullptr, 100}}, "cancel_line")
        << false << false << int(A::none) << int(N::ownFeeLedger) << int(T::amber);
    QTest::newRow("buyer's own quantity request keeps its actions") << disputeOf({{nullptr, 5, "ORIGINAL"}, {"BUYER", 3, "PENDING"}})
                                                                    << false << false << int(A::ordinary) << int(N::none) << int(T::amber);
    // disputeOf leaves the fee empty for 0, so the rules see an ordinary counter and offer the
    // ordinary actions.
    QTest::newRow("a fee of 0 is no proposal") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 1, "COUNTERED", nullptr, 0}})
                                               << false << false << int(A::ordinary) << int(N::none) << int(T::plain);
    // Locking takes away the actions and the note, but the border keeps the colour of the resolved
    // status.
    QTest::newRow("locked: nothing") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 2, "RESOLVED"}}) << false << true
                                     << int(A::none) << int(N::none) << int(T::green);
    // The counterpart waits for the seller here, yet the tone is plain, whereas the buyer's view
    // of a pending supplier counter is amber. Tones are thus not symmetric between the two sides.
    QTest::newRow("seller view") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"BUYER", 2, "PENDING"}}) << true << false
                                 << int(A::seller) << int(N::none) << int(T::plain);
}

void TestDisputeLineRules::whatTheTileOffers()
{
    QFETCH(DisputeLineInfo, dispute);
    QFETCH(bool, seller);
    QFETCH(bool, locked);
    // The enums travel as int columns, so they need no metatype declaration and a failure prints
    // plain numbers.
    QFETCH(int, area);
    QFETCH(int, note);
    QFETCH(int, tone);
    QCOMPARE(int(actionArea(dispute, seller, locked, false)), area);
    // The last argument says that the editor is open. It outranks the other conditions, so each
    // row, including the locked and resolved ones, must give the editor area.
    QCOMPARE(int(actionArea(dispute, seller, locked, true)), int(ActionArea::editor));
    QCOMPARE(int(buyerNote(dispute, seller, locked)), note);
    QCOMPARE(int(borderTone(dispute, seller)), tone);
}

void TestDisputeLineRules::sellerArea_data()
{
    QTest::addColumn<DisputeLineInfo>("dispute");
    QTest::addColumn<bool>("staged");
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("stagedFee");
    QTest::addColumn<int>("area");
    using S = dispute_rules::SellerArea;
    // Kept in one place because the following rows differ only in the staged reply: the same buyer
    // request gives three different routes to an area.
    const DisputeLineInfo cancelRequest = disputeOf({{nullptr, 1, "ORIGINAL"}, {"BUYER", 1, "PENDING"}}, "cancel_line");
    // The fixture turns these counters into a previous fee of 200 and a current fee of 100, with
    // the buyer as the newest author.
    QTest::newRow("buyer countered the fee") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 1, "COUNTERED", nullptr, 200}, {"BUYER", 1, "PENDING", nullptr, 100}})
                                             << false << "" << 0.0 << int(S::buyerCounteredFee);
    QTest::newRow("own fee presented") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 1, "COUNTERED", nullptr, 200}}) << false
                                       << "" << 0.0 << int(S::feePresented);
    // A staged accept settles the cancel request without any fee, and the area is still the one
    // that presents a fee. The fee itself may therefore be empty there.
    QTest::newRow("accepted cancel without fee") << cancelRequest << true << "accept" << 0.0 << int(S::feePresented);
    QTest::newRow("staged fee") << cancelRequest << true << "counter" << 50.0 << int(S::feePresented);
    QTest::newRow("cancel request") << cancelRequest << false << "" << 0.0 << int(S::cancelLineRequest);
    // The seller's own pending counter leaves nothing to do but wait. After a rejection, in the
    // next row, the seller gets the ordinary actions back.
    QTest::newRow("own counter waits") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 2, "PENDING"}}) << false << "" << 0.0
                                       << int(S::awaitingBuyer);
    QTest::newRow("buyer rejected own counter") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 2, "REJECTED"}}) << false << ""
                                                << 0.0 << int(S::ordinary);
    QTest::newRow("buyer's counter") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"BUYER", 2, "PENDING"}}) << false << "" << 0.0
                                     << int(S::ordinary);
    // The tile reads a staged counter as the newest (seller) entry; it is still queued.
    QTest::newRow("queued counter") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"BUYER", 2, "PENDING"}, {"SELLER", 3, "PENDING"}})
                                    << true << "counter" << 0.0 << int(S::ordinary);
    // Without the staged reply this dispute would read as awaiting the buyer, as in the row for
    // the own counter above. The queued edit keeps the ordinary area, so the seller can still
    // change it.
    QTest::newRow("queued edit of own counter") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 3, "PENDING"}}) << true
                                                << "edit_counter" << 0.0 << int(S::ordinary);
    // Only staged counters and edits get the exception for queued replies; a staged accept on the
    // same kind of dispute stays with awaiting the buyer.
    QTest::newRow("staged accept keeps its area") << disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 2, "PENDING"}}) << true
                                                  << "accept" << 0.0 << int(S::awaitingBuyer);
}

void TestDisputeLineRules::sellerArea()
{
    QFETCH(DisputeLineInfo, dispute);
    QFETCH(bool, staged);
    QFETCH(QString, action);
    QFETCH(double, stagedFee);
    QFETCH(int, area);
    DisputeStagedReply r;
    r.isStaged = staged;
    // An empty action or a fee of 0 leaves the field at its default, so a row without a staged
    // reply passes one that is really blank.
    if (!action.isEmpty())
        r.action = action;
    if (stagedFee > 0)
        r.restockingFee = stagedFee;
    // The namespace has to be written out: inside this class the plain name finds the test slot of
    // the same name and not the rule.
    QCOMPARE(int(dispute_rules::sellerArea(dispute, r)), area);
}

void TestDisputeLineRules::counterQuantityCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("increment");
    QTest::addColumn<bool>("valid");
    QTest::newRow("a multiple of 2.5") << "10" << std::optional<double>(2.5) << true;
    // 11 leaves a remainder of 1 when divided by 2.5, while 10 is exactly four increments.
    QTest::newRow("not a multiple") << "11" << std::optional<double>(2.5) << false;
    // In binary floating point 0.3 modulo 0.1 is about 0.09999999999999998 and not 0. A remainder
    // that close to the increment has to count as a full multiple, or valid input would be
    // refused.
    QTest::newRow("floating remainder just under the increment") << "0.3" << std::optional<double>(0.1) << true;
    // A missing or zero increment makes any quantity invalid, so a unit without a known step
    // cannot be submitted and nothing is divided by 0.
    QTest::newRow("no increment for the unit") << "10" << std::optional<double>() << false;
    QTest::newRow("zero increment") << "10" << std::optional<double>(0) << false;
    QTest::newRow("empty") << "" << std::optional<double>(1) << false;
    QTest::newRow("zero") << "0" << std::optional<double>(1) << false;
    QTest::newRow("a lone point") << "." << std::optional<double>(1) << false;
}

void TestDisputeLineRules::counterQuantityCheck()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, increment);
    QFETCH(bool, valid);
    QCOMPARE(counterQtyValid(text, increment), valid);
}

void TestDisputeLineRules::submitEnabling_data()
{
    QTest::addColumn<bool>("dateDispute");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<bool>("disabled");
    // Must match the date of the seller's counter in the dispute built below, 3/7/2025, or the
    // rows for the same and the other day lose their meaning.
    const QDate latest(2025, 3, 7);
    QTest::newRow("the latest quantity") << false << "100" << "PC" << QDate() << false << true;
    // Only the number is compared with the latest quantity. 100 FT against 100 PC still counts as
    // unchanged, so changing the unit alone does not enable the button.
    QTest::newRow("the latest quantity in another unit") << false << "100" << "FT" << QDate() << false << true;
    QTest::newRow("a new quantity") << false << "120" << "PC" << QDate() << false << false;
    QTest::newRow("invalid quantity") << false << "120" << "PC" << QDate() << true << true;
    QTest::newRow("empty") << false << "" << "PC" << QDate() << false << true;
    QTest::newRow("zero") << false << "0" << "PC" << QDate() << false << true;
    // In a date dispute a new day is enough, even with the quantity left at 100. The button stays
    // off only if both are unchanged, or if something required is missing.
    QTest::newRow("date dispute: same quantity, other day") << true << "100" << "PC" << latest.addDays(3) << false << false;
    QTest::newRow("date dispute: same quantity and day") << true << "100" << "PC" << latest << false << true;
    // The quantity of 120 is new, but a date dispute cannot be submitted without a day.
    QTest::newRow("date dispute: no date") << true << "120" << "PC" << QDate() << false << true;
}

void TestDisputeLineRules::submitEnabling()
{
    QFETCH(bool, dateDispute);
    QFETCH(QString, qty);
    QFETCH(QString, unit);
    QFETCH(QDate, date);
    QFETCH(bool, invalid);
    QFETCH(bool, disabled);
    // In both variants the latest quantity is the seller's 100 and not the original 90. The dates
    // alone decide whether the dispute counts as a date dispute.
    const DisputeLineInfo d = dateDispute ? disputeOf({{nullptr, 90, "ORIGINAL", "3/1/2025"}, {"SELLER", 100, "PENDING", "3/7/2025"}})
                                          : disputeOf({{nullptr, 90, "ORIGINAL"}, {"SELLER", 100, "PENDING"}});
    // An invalid QDate becomes an empty optional, which is how the draft says that no day was
    // chosen.
    CounterDraft draft{qty, unit, date.isValid() ? std::optional<QDate>(date) : std::nullopt, invalid};
    QCOMPARE(disableSubmitCounter(draft, d), disabled);
}

void TestDisputeLineRules::counterDateHandOver_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("no zero fill") << QDate(2025, 3, 7) << "3/7/25";
    QTest::newRow("end of year") << QDate(2030, 12, 31) << "12/31/30";
    // The year is written as its last two digits taken as a number, so 2005 becomes 5 and not 05.
    // Day and month are not padded either.
    QTest::newRow("single-digit year") << QDate(2005, 6, 1) << "6/1/5";
}

void TestDisputeLineRules::counterDateHandOver()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    const DisputeLineInfo d = disputeOf({{nullptr, 1, "ORIGINAL", "1/1/2025"}});
    QCOMPARE(counterDateText(d, date), std::optional<QString>(text));
    // A dispute without an original delivery date hands over no date, even if one was picked.
    QCOMPARE(counterDateText(disputeOf({{nullptr, 1, "ORIGINAL"}}), date), std::nullopt);
}

void TestDisputeLineRules::labels()
{
    const DisputeLineInfo d = fiveWithBuyerLast("3/1/2025", "3/9/2025");
    // The flag selects the viewer: the buyer sees the own counter as Me, the seller sees the same
    // entry as Buyer. The 4 is the counter number and not the count of 5 entries.
    QCOMPARE(repeatedLabel(d.counters.back(), false), QStringLiteral("Me (4)"));
    QCOMPARE(repeatedLabel(d.counters.back(), true), QStringLiteral("Buyer (4)"));
    QCOMPARE(newLineAuthorLabel(d, false), QStringLiteral("Me (4)"));
    QCOMPARE(newLineAuthorLabel(d, true), QStringLiteral("Buyer (4)"));
    DisputeLineCounterEntry original = d.counters.front();
    // The original entry has no author, so its label is neutral and carries no number.
    QCOMPARE(repeatedLabel(original, false), QStringLiteral("Neutral"));
    QCOMPARE(counterStatusText(CounterStatus::inSubmissionQueue), QStringLiteral("In submission queue"));
    // The icon is chosen from the raw status text, while the label in the check above comes from
    // the enum value.
    QCOMPARE(int(statusIconFor(QStringLiteral("PENDING"))), int(StatusIcon::orangeTriangle));
    QCOMPARE(int(statusIconFor(QStringLiteral("RESOLVED"))), int(StatusIcon::check));
    QCOMPARE(int(statusIconFor(QStringLiteral("REJECTED"))), int(StatusIcon::redTriangle));
}

FERROLYN_TEST_GUILESS_MAIN(TestDisputeLineRules)
#include "tst_dispute_line_rules.moc"
