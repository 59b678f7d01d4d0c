/*
 * Checks the search box's state holder, the grouping of its hits, the search over seller orders on
 * the device and the labels on offer. Text goes through a debounce into a search function, whose
 * reply lands in the state if no newer search or clear has overtaken it. Most notifier tests run
 * on a Fixture, where a fake clock moves the timers and a fake search holds each reply until the
 * test opens it. Time therefore passes only when a test advances the clock, and a reply can be
 * placed exactly before or after another event.
 */
#include "features/global_search/global_search.h"
#include "features/seller_orders/seller_order.h"

#include "core/config/runtime_client.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "support/fake_clock.h"

#include <QtTest>

#include <stdexcept>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;

// Lets the moveSelection rows carry their steps as a test data column.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

using Cat = GlobalSearchCategory;

GlobalSearchResultItem hit(const QString& id, Cat category)
{
    return GlobalSearchResultItem{id, category, QStringLiteral("PO ") + id, std::nullopt};
}

// Three hits over two categories, with an empty list in between.
GlobalSearchResults threeHits()
{
    // Orders are put in before preview orders, though the display shows them the other way round.
    // The empty quote list stands for a category that was searched without hits, unlike claim
    // orders, which are missing altogether.
    GlobalSearchResults r;
    r.categories[Cat::order] = {hit("o1", Cat::order), hit("o2", Cat::order)};
    r.categories[Cat::quote] = {};
    r.categories[Cat::previewOrder] = {hit("p1", Cat::previewOrder)};
    return r;
}

// The search seam: records each call; each reply waits on its own gate until the test opens it.
struct FakeSearch {
    struct Call {
        QString text;
        QString label;
        // Each recorded call makes its own gate, so replies can be opened in a different order
        // from the calls.
        std::shared_ptr<Completer<GlobalSearchResults>> reply = std::make_shared<Completer<GlobalSearchResults>>();
    };
    std::vector<Call> calls;

    GlobalSearchFunction function()
    {
        // The text and the label are taken by value, because the coroutine waits and the caller's
        // strings may be gone by the time it goes on.
        return [this](QString text, QString label) -> QCoro::Task<GlobalSearchResults> {
            calls.push_back(Call{text, label});
            // The gate is copied out of the vector before the wait. A later call may make the
            // vector grow and move its elements, and a reference into it would then dangle.
            auto reply = calls.back().reply;
            co_return co_await *reply;
        };
    }
    // Calls are numbered from 0 in the order they were made; at() throws for a search that never
    // started.
    void answer(std::size_t call, GlobalSearchResults results) { calls.at(call).reply->complete(std::move(results)); }
    void fail(std::size_t call)
    {
        // The error comes through the same gate as a reply, so the notifier meets it where it
        // waits for the results.
        calls.at(call).reply->completeError(std::make_exception_ptr(std::runtime_error("search down")));
    }
};

// A login holder a test can put a user into.
class TestLogin : public LoginAuthNotifier {
public:
    using LoginAuthNotifier::LoginAuthNotifier;
    void logIn(const QString& type)
    {
        // Sets a finished login directly, with no request. The type of the user is what the
        // category labels depend on.
        LoginAuthState s;
        s.status = LoginAuthStatus::success;
        s.user = PostLoginUser::fromJson(Json{{"id", 7}, {"email_id", "ann@acme.io"}, {"type", type.toStdString()}});
        setState(s);
    }
};

// The order of the members matters: the notifier uses the clock, the search and the seller flag,
// so it is declared last, built after them and destroyed before them.
struct Fixture {
    FakeClock clock;
    FakeSearch search;
    bool seller = false;
    // The fake clock is passed twice, to tell the time and to run the timers, so both move
    // together. The labels are asked for through a function, so a test can still change seller
    // after the notifier is built.
    GlobalSearchNotifier notifier{search.function(), clock, clock,
                                  [this] { return globalSearchCategoryLabels(seller, false); }};

    const GlobalSearchState& s() const { return notifier.state(); }

    // Types "abc", waits out the debounce and lands `results`.
    void searchWith(GlobalSearchResults results)
    {
        notifier.onTextChanged(QStringLiteral("abc"));
        // Moves exactly to the end of the debounce, which starts the search; the newest call is
        // then the one to answer. The loading look stays on afterwards until the clock runs what
        // is due.
        clock.advance(GlobalSearchNotifier::kDebounceMs);
        search.answer(search.calls.size() - 1, std::move(results));
    }
};

SellerOrder offered(const char* id, const char* claim, const char* po, bool hidden = false)
{
    // The claim status decides the kind: in the rows below PENDING counts as a preview order and
    // READY_TO_CLAIM as a claim order. City, company and line are the same for each order, so a
    // term found in one of them matches both kinds.
    SellerOrder o;
    o.id = id;
    o.claimedBy = claim;
    o.buyerPoNumber = po;
    o.isOrderHidden = hidden;
    o.city = QStringLiteral("Tulsa");
    o.buyerCompanyName = QStringLiteral("Acme Steel");
    // The two dates differ so that a test can tell which one a hit shows.
    o.deliveryDate = QDateTime(QDate(2025, 7, 4), QTime(10, 0));
    o.createdDate = QDateTime(QDate(2025, 6, 1), QTime(8, 0));
    SellerOrderLine line;
    line.description = QStringLiteral("W8X31 A992 40'");
    o.items.push_back(line);
    return o;
}

} // namespace

class TestGlobalSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultsGroupAndFilterInCategoryOrder()
    {
        GlobalSearchState s;
        s.results = threeHits();
        // The quote list is there but empty, so it makes no group: two groups come from three
        // categories, in display order.
        const GlobalSearchGroups groups = s.results.groupsForDisplay();
        QCOMPARE(groups.size(), std::size_t(2));
        QCOMPARE(groups[0].first, QStringLiteral("Preview Orders"));
        QCOMPARE(groups[1].first, QStringLiteral("Order Management"));
        QCOMPARE(groups[1].second.size(), std::size_t(2));

        // Reads s by reference, so each call sees the label chosen just before it.
        const auto ids = [&s] {
            QStringList out;
            for (const auto& item : s.visibleItems())
                out << item.id;
            return out;
        };
        QCOMPARE(ids(), (QStringList{"p1", "o1", "o2"}));
        s.selectedCategoryLabel = QStringLiteral("Order Management");
        QCOMPARE(ids(), (QStringList{"o1", "o2"}));
        // Quoting was searched and found nothing, so its view is empty.
        s.selectedCategoryLabel = QStringLiteral("Quoting");
        QVERIFY(ids().isEmpty());
        s.selectedCategoryLabel = QStringLiteral("Claim Orders");
        QVERIFY2(ids().isEmpty(), "a category missing from the results has no hits");
        // A label that belongs to no category does not filter, and the three hits show as they do
        // under All.
        s.selectedCategoryLabel = QStringLiteral("Something else");
        QCOMPARE(ids(), (QStringList{"p1", "o1", "o2"}));

        s.selectedCategoryLabel = QStringLiteral("All");
        // The index counts through the visible hits across the groups: p1 is 0, o1 is 1 and o2 is
        // 2. So 3 is past the end, and like -1 it gives no item instead of reading outside the
        // list.
        s.selectedIndex = 2;
        QCOMPARE(s.selectedItem()->id, QStringLiteral("o2"));
        s.selectedIndex = 3;
        QVERIFY(!s.selectedItem());
        s.selectedIndex = -1;
        QVERIFY(!s.selectedItem());
    }

    void typing_data()
    {
        // The box opens as soon as there is more than blanks, but a search needs three characters
        // after trimming. In the padded row the text is six characters long and still counts as
        // two.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("warmup");
        QTest::addColumn<QString>("searched"); // empty: no search at all
        QTest::addRow("blank closes, no warm-up") << "   " << false << false << "";
        QTest::addRow("one character warms up only") << "a" << true << true << "";
        QTest::addRow("two characters warm up only") << "ab" << true << true << "";
        QTest::addRow("two characters padded") << "  ab  " << true << true << "";
        QTest::addRow("three characters search") << "abc" << true << true << "abc";
        QTest::addRow("searched trimmed") << "  i beam " << true << true << "i beam";
    }
    void typing()
    {
        QFETCH(QString, text);
        QFETCH(bool, open);
        QFETCH(bool, warmup);
        QFETCH(QString, searched);
        Fixture f;
        f.notifier.onTextChanged(text);
        // The state keeps the text just as typed, blanks included, since the box shows it; only
        // the text handed to the search is trimmed.
        QCOMPARE(f.s().searchText, text);
        QCOMPARE(f.s().isDropdownOpen(), open);
        QCOMPARE(f.s().showWarmupLoading, warmup);
        // Stops one millisecond before the debounce ends, so the next step pins the exact moment
        // of the search.
        f.clock.advance(GlobalSearchNotifier::kDebounceMs - 1);
        QVERIFY(f.search.calls.empty());
        f.clock.advance(1);
        if (searched.isEmpty()) {
            // Ten more seconds change nothing: no search starts late, and the loading look for a
            // short text does not end by itself.
            f.clock.advance(10000);
            QVERIFY(f.search.calls.empty());
            QCOMPARE(f.s().showWarmupLoading, warmup);
            return;
        }
        QCOMPARE(f.search.calls.size(), std::size_t(1));
        QCOMPARE(f.search.calls[0].text, searched);
        QCOMPARE(f.search.calls[0].label, QStringLiteral("All"));
        QVERIFY(f.s().isPending);
        QCOMPARE(f.s().searchText, text);
    }

    void newTextCancelsThePendingSearch()
    {
        Fixture f;
        f.notifier.onTextChanged(QStringLiteral("abc"));
        f.clock.advance(200);
        f.notifier.onTextChanged(QStringLiteral("abcd"));
        // This is 499 ms after the first text but only 299 after the second. Had the wait not
        // started again, the search for abc would have run at 300.
        f.clock.advance(299);
        QVERIFY2(f.search.calls.empty(), "the wait starts again with each keystroke");
        f.clock.advance(1);
        QCOMPARE(f.search.calls.size(), std::size_t(1));
        QCOMPARE(f.search.calls[0].text, QStringLiteral("abcd"));

        // Shortening below three characters, emptying, or closing drops the wait.
        for (const auto& last : {QStringLiteral("ab"), QString(), QStringLiteral("close")}) {
            f.notifier.onTextChanged(QStringLiteral("wxyz"));
            // Here close is a mark for the third case and not a text to type. In each round the
            // wait for wxyz is dropped, so the count stays at the one search made before.
            if (last == QLatin1String("close"))
                f.notifier.closeDropdown();
            else
                f.notifier.onTextChanged(last);
            f.clock.advance(1000);
            QCOMPARE(f.search.calls.size(), std::size_t(1));
        }
    }

    void emptyTextClearsResultsAtOnce()
    {
        Fixture f;
        f.searchWith(threeHits());
        // Puts a highlight in place first, so that the check below has something to see cleared.
        f.notifier.moveSelection(1);
        f.notifier.onTextChanged(QStringLiteral(" "));
        // The clock has not moved since the blank text, so the clearing does not wait for the
        // debounce.
        QCOMPARE(f.s().results, GlobalSearchResults{});
        QVERIFY(!f.s().selectedIndex);
        QVERIFY(!f.s().showWarmupLoading);
        QVERIFY(!f.s().isDropdownOpen());
    }

    // The loading look stays at least 200 ms after the first keystroke of a burst.
    void warmupEndsNoEarlierThan200msAfterTheFirstKeystroke()
    {
        Fixture f;
        f.notifier.onTextChanged(QStringLiteral("abc"));
        f.clock.advance(50);
        f.notifier.onTextChanged(QStringLiteral("abcd")); // same burst: the first keystroke stays
        // The first keystroke is at 0 ms, and the reply comes at 50 ms because choosing a category
        // skips the debounce. The loading look has to last until 200, which is 50 + 149 + 1.
        // Counted from the second keystroke, it would last until 250.
        f.notifier.selectCategory(QStringLiteral("Quoting")); // searches at once
        QCOMPARE(f.search.calls.size(), std::size_t(1));
        QCOMPARE(f.search.calls[0].label, QStringLiteral("Quoting"));
        f.search.answer(0, threeHits());
        QVERIFY(!f.s().isPending);
        QVERIFY(f.s().showWarmupLoading);
        f.clock.advance(149);
        QVERIFY(f.s().showWarmupLoading);
        f.clock.advance(1);
        QVERIFY(!f.s().showWarmupLoading);

        // A late burst: the indicator goes off on the next tick after the reply.
        f.searchWith(threeHits());
        // The reply came 300 ms after the keystroke, so the 200 ms are over. Even so, the end goes
        // through the scheduler and needs the clock to run once.
        QVERIFY(f.s().showWarmupLoading);
        f.clock.runDue();
        QVERIFY(!f.s().showWarmupLoading);
    }

    // The hits of "abc" must not stand under "abcd" when the search for "abcd" fails.
    void sellerOrdersAreSearchedOnTheDevice_data()
    {
        // The criterion picks the kinds to search, and a hit's label is the text that matched, as
        // it is stored: w8x31 finds the line in capitals. The company name counts only when the
        // flag is set.
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<bool>("zdx");
        QTest::addColumn<QStringList>("preview");
        QTest::addColumn<QStringList>("claim");
        QTest::newRow("po number, both kinds") << "po-1" << "order_management" << false << QStringList{"PO-10"}
                                               << QStringList{"PO-11"};
        QTest::newRow("preview only") << "po-1" << "preview_orders" << false << QStringList{"PO-10"} << QStringList{};
        QTest::newRow("claim only") << "po-1" << "claim_orders" << false << QStringList{} << QStringList{"PO-11"};
        QTest::newRow("a line's description as stored") << "w8x31" << "order_management" << false
                                                        << QStringList{"W8X31 A992 40'"} << QStringList{"W8X31 A992 40'"};
        QTest::newRow("company name only for zdx") << "acme" << "order_management" << false << QStringList{}
                                                   << QStringList{};
        QTest::newRow("company name for zdx") << "acme" << "order_management" << true << QStringList{"Acme Steel"}
                                              << QStringList{"Acme Steel"};
        QTest::newRow("city before the lines") << "uls" << "order_management" << false << QStringList{"Tulsa"}
                                               << QStringList{"Tulsa"};
    }
    void sellerOrdersAreSearchedOnTheDevice()
    {
        QFETCH(QString, term);
        QFETCH(QString, criterion);
        QFETCH(bool, zdx);
        QFETCH(QStringList, preview);
        QFETCH(QStringList, claim);
        // The hidden order matches every term and is never a hit.
        const std::vector<SellerOrder> orders{offered("1", "PENDING", "PO-10"), offered("2", "READY_TO_CLAIM", "PO-11"),
                                              offered("3", "PENDING", "PO-12", true)};
        // A plain function over a list of orders: neither the notifier nor the clock takes part.
        const GlobalSearchResults r = searchSellerOrdersLocally(orders, term, criterion, zdx);
        // Gives an empty list both for a missing category and for one without hits, so the count
        // check below has to tell the two apart.
        const auto labels = [&r](Cat c) {
            QStringList out;
            const auto it = r.categories.find(c);
            if (it != r.categories.end())
                for (const auto& i : it->second)
                    out << i.label;
            return out;
        };
        QCOMPARE(labels(Cat::previewOrder), preview);
        QCOMPARE(labels(Cat::claimOrder), claim);
        // A kind left out by the criterion is missing from the results, while one searched in vain
        // is there with an empty list. The term acme without the flag thus still has a claim
        // category.
        QCOMPARE(r.categories.count(Cat::claimOrder), criterion == QLatin1String("preview_orders") ? 0u : 1u);
        for (const auto& item : r.allItems())
            QCOMPARE(item.dateText, std::optional<QString>("07-04-2025"));
    }

    void failedSearchClearsThePreviousTermsHits()
    {
        Fixture f;
        f.searchWith(threeHits());
        // Ends the first loading look, so the next text starts a new burst with its own.
        f.clock.runDue();
        QVERIFY(!f.s().searchFailed);
        f.notifier.onTextChanged(QStringLiteral("abcd"));
        f.clock.advance(GlobalSearchNotifier::kDebounceMs);
        // Highlights one of the old hits while the new search runs. The failure has to drop that
        // highlight along with the hits, or it would point into an empty list.
        f.notifier.moveSelection(1);
        QVERIFY(f.s().isPending);
        f.search.fail(1);
        QVERIFY(!f.s().isPending);
        QVERIFY(f.s().results.allItems().empty());
        QVERIFY(f.s().visibleItems().empty());
        QVERIFY(!f.s().selectedItem());
        QVERIFY(f.s().searchFailed);
        // The loading look ends after a failure just as it does after a reply, so the box does not
        // stay busy.
        f.clock.runDue();
        QVERIFY(!f.s().showWarmupLoading);
        // The next good run clears the mark.
        f.notifier.onTextChanged(QStringLiteral("abcde"));
        f.clock.advance(GlobalSearchNotifier::kDebounceMs);
        // The third search is call 2, as the numbering goes on through the failed one.
        f.search.answer(2, threeHits());
        QVERIFY(!f.s().searchFailed);
        QCOMPARE(f.s().results, threeHits());
    }

    void overtakenReplyIsDropped()
    {
        Fixture f;
        f.notifier.onTextChanged(QStringLiteral("abc"));
        f.clock.advance(GlobalSearchNotifier::kDebounceMs);
        f.notifier.onTextChanged(QStringLiteral("abcd"));
        f.clock.advance(GlobalSearchNotifier::kDebounceMs);
        // Both searches are under way: new text cancels a search that is still waiting for the
        // debounce, but not one that has started, so the late reply has to be sorted out on
        // arrival.
        QCOMPARE(f.search.calls.size(), std::size_t(2));

        GlobalSearchResults stale;
        stale.categories[Cat::order] = {hit("old", Cat::order)};
        f.search.answer(0, stale);
        // The old reply must neither show its hits nor end the pending mark, which belongs to the
        // newer search.
        QCOMPARE(f.s().results, GlobalSearchResults{});
        QVERIFY2(f.s().isPending, "the newer search is still running");
        f.search.answer(1, threeHits());
        QCOMPARE(f.s().results, threeHits());
        QVERIFY(!f.s().isPending);

        // After clear (logout) even the newest run in flight is ignored.
        f.notifier.onTextChanged(QStringLiteral("xyz"));
        f.clock.advance(GlobalSearchNotifier::kDebounceMs);
        f.notifier.clear();
        f.search.answer(2, stale);
        // The whole state is compared with a new one, so the late reply may not leave a trace in
        // any field.
        QCOMPARE(f.s(), GlobalSearchState{});
    }

    void closeKeepsResultsAndARunningSearchLands()
    {
        Fixture f;
        f.searchWith(threeHits());
        f.notifier.moveSelection(1);
        f.notifier.onTextChanged(QStringLiteral("abcd"));
        f.clock.advance(GlobalSearchNotifier::kDebounceMs);
        // Closing empties the text and the highlight but leaves the hits and the running search
        // alone.
        f.notifier.closeDropdown();
        QVERIFY(f.s().searchText.isEmpty());
        QVERIFY(!f.s().isDropdownOpen());
        QVERIFY(!f.s().showWarmupLoading);
        QVERIFY(!f.s().selectedIndex);
        QCOMPARE(f.s().results, threeHits());
        QVERIFY(f.s().isPending);

        GlobalSearchResults later;
        later.categories[Cat::purchase] = {hit("d1", Cat::purchase)};
        // Unlike clear(), closing does not make a running search stale, so its reply replaces the
        // kept hits.
        f.search.answer(1, later);
        QCOMPARE(f.s().results, later);
        QVERIFY(!f.s().isPending);
    }

    void selectCategoryResetsTheHighlight()
    {
        Fixture f;
        f.notifier.selectCategory(QStringLiteral("Order Management"));
        QVERIFY2(f.search.calls.empty(), "no text, no search");
        f.searchWith(threeHits());
        // Not blank, so the hits of the last search stay and can still be highlighted, but after
        // trimming it is too short for a new search.
        f.notifier.onTextChanged(QStringLiteral(" ab "));
        f.notifier.moveSelection(1);
        // The category chosen at the start is still in force, so the first visible hit is o1 and
        // not p1.
        QCOMPARE(f.s().selectedItem()->id, QStringLiteral("o1"));
        f.notifier.selectCategory(QStringLiteral("Preview Orders"));
        // The new category shows a different list, in which the old index would point at another
        // hit, so the highlight is dropped.
        QCOMPARE(f.s().selectedCategoryLabel, QStringLiteral("Preview Orders"));
        QVERIFY(!f.s().selectedIndex);
        QVERIFY2(f.search.calls.size() == 1, "two characters after trimming: no new search");
    }

    void moveSelection_data()
    {
        QTest::addColumn<QString>("label");
        // With three hits the index wraps at both ends: four steps down give 0, 1, 2, 0. Under one
        // category only its own hits count, so with two orders three steps give 0, 1, 0.
        QTest::addColumn<std::vector<int>>("steps");
        QTest::addColumn<int>("expected"); // -1: none
        QTest::addRow("down from none selects the first") << "All" << std::vector<int>{1} << 0;
        QTest::addRow("up from none selects the last") << "All" << std::vector<int>{-1} << 2;
        QTest::addRow("down wraps from the last") << "All" << std::vector<int>{1, 1, 1, 1} << 0;
        QTest::addRow("up wraps from the first") << "All" << std::vector<int>{1, -1} << 2;
        QTest::addRow("within one category") << "Order Management" << std::vector<int>{1, 1, 1} << 0;
        QTest::addRow("no visible hits") << "Quoting" << std::vector<int>{1, -1} << -1;
    }
    void moveSelection()
    {
        QFETCH(QString, label);
        QFETCH(std::vector<int>, steps);
        QFETCH(int, expected);
        Fixture f;
        // Nothing has been found yet, so a step has nothing to select and must leave the highlight
        // unset.
        f.notifier.moveSelection(1);
        QVERIFY(!f.s().selectedIndex);
        // Chosen while the text is empty, so it starts no search of its own and searchWith() makes
        // the only call.
        f.notifier.selectCategory(label);
        f.searchWith(threeHits());
        for (int step : steps)
            f.notifier.moveSelection(step);
        QCOMPARE(f.s().selectedIndex, expected < 0 ? std::nullopt : std::optional<int>(expected));
    }

    void syncCategoryToRoute_data()
    {
        QTest::addColumn<bool>("seller");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("expected");
        // The first path is only remembered as the starting point; a label changes when the path
        // does.
        QTest::addRow("the first path never changes it") << false << QStringList{"/quote"} << "All";
        QTest::addRow("buyer to quoting") << false << QStringList{"/home", "/quote"} << "Quoting";
        QTest::addRow("buyer back to the price search") << false << QStringList{"/quote", "/home"}
                                                        << "Instant Price Search";
        // The results page has no label of its own but must not fall back to All, or it would lose
        // the category that was searched.
        QTest::addRow("the results page keeps it") << false << QStringList{"/home", "/quote", "/search-result"}
                                                   << "Quoting";
        QTest::addRow("a page without label gives All") << false << QStringList{"/home", "/quote", "/settings"}
                                                        << "All";
        // The path leads to Quoting, which is not among the seller's labels, so the choice falls
        // back to All.
        QTest::addRow("seller is not offered quoting") << true << QStringList{"/claim-order", "/quote"} << "All";
        QTest::addRow("seller to claim orders") << true << QStringList{"/home", "/claim-order"} << "Claim Orders";
        // A detail page below /quote does not count as the quoting page, so it gives All like a
        // page without a label.
        QTest::addRow("exact path only") << false << QStringList{"/home", "/quote/12"} << "All";
    }
    void syncCategoryToRoute()
    {
        QFETCH(bool, seller);
        QFETCH(QStringList, paths);
        QFETCH(QString, expected);
        Fixture f;
        // Set after the notifier was built, which works because the labels are asked for anew when
        // needed.
        f.seller = seller;
        for (const QString& path : paths)
            f.notifier.syncCategoryToRoute(path);
        QCOMPARE(f.s().selectedCategoryLabel, expected);
        QVERIFY2(f.search.calls.empty(), "following the page never searches");
    }

    void syncKeepsTheHighlightWhenTheLabelStays()
    {
        Fixture f;
        // Uses up the first path, which never changes the label, so that the two paths below count
        // as real moves.
        f.notifier.syncCategoryToRoute(QStringLiteral("/home"));
        f.searchWith(threeHits());
        f.notifier.moveSelection(1);
        f.notifier.syncCategoryToRoute(QStringLiteral("/settings")); // "All" again
        // The path changed but the label did not, so the visible hits are the same and index 0
        // still names the same one.
        QCOMPARE(f.s().selectedIndex, std::optional<int>(0));
        f.notifier.syncCategoryToRoute(QStringLiteral("/order-management"));
        QCOMPARE(f.s().selectedCategoryLabel, QStringLiteral("Order Management"));
        QVERIFY(!f.s().selectedIndex);
    }

    // The app's holder: labels follow the login and the client; the default
    // source finds nothing and the search ends cleanly.
    void providerFollowsLoginAndClient()
    {
        FakeClock clock;
        // The fake clock lives on the stack, so the shared pointers get a deleter that does
        // nothing. It is declared before the container and so outlives the notifier that uses it.
        // One object stands behind both providers, which keeps the time and the timers in step.
        ProviderContainer c({clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
                             schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&clock, [](Scheduler*) {})),
                             loginAuthProvider.overrideWith(
                                 [](Ref& ref) { return std::make_shared<TestLogin>(ref.container()); })});
        GlobalSearchNotifier& search = c.read(globalSearchProvider);
        QCOMPARE(search.categoryLabels(), globalSearchCategoryLabels(false, false));
        ClientConfig zdx = c.read(clientConfigProvider).state();
        // Only the id is changed, so the shorter buyer list below follows from the id alone.
        zdx.id = QStringLiteral("zdx");
        c.read(clientConfigProvider).set(zdx);
        // The same holder, read before the change, gives the new labels: it does not keep a copy
        // from when it was made.
        QCOMPARE(search.categoryLabels(), globalSearchCategoryLabels(false, true));
        // The cast holds because the login provider is overridden above to build a TestLogin.
        static_cast<TestLogin&>(c.read(loginAuthProvider)).logIn(QStringLiteral("SELLER"));
        QCOMPARE(search.categoryLabels(), globalSearchCategoryLabels(true, true));

        search.onTextChanged(QStringLiteral("beam"));
        clock.advance(GlobalSearchNotifier::kDebounceMs);
        // The empty reply has ended the search, but the loading look is switched off by a timer
        // that is now due.
        clock.runDue();
        QVERIFY(!search.state().isPending);
        QVERIFY(!search.state().showWarmupLoading);
        QCOMPARE(search.state().results, GlobalSearchResults{});
        QVERIFY(!c.read(globalSearchSelectionProvider).state());

        // Logout's reset empties both holders.
        search.selectCategory(QStringLiteral("Claim Orders"));
        // Both holders are given something other than their first values, so the reset has
        // something to undo.
        c.read(globalSearchSelectionProvider).set(hit("o1", Cat::order));
        // Goes through the registry's hook and not straight to clearGlobalSearch(), so the test
        // also shows that the hook is connected.
        AuthFeatureRegistry::forApp(c).onGlobalSearchClear();
        QCOMPARE(search.state(), GlobalSearchState{});
        QVERIFY(!c.read(globalSearchSelectionProvider).state());
    }

    void logoutResetCreatesNoHolder()
    {
        ProviderContainer c;
        // Reading a provider would build its holder, so the reset has to ask first whether there
        // is one. A logout before the search was ever used must not create it.
        clearGlobalSearch(c);
        QVERIFY(!c.exists(globalSearchProvider));
        QVERIFY(!c.exists(globalSearchSelectionProvider));
    }

    void categoryLabels_data()
    {
        QTest::addColumn<bool>("seller");
        QTest::addColumn<bool>("zdx");
        QTest::addColumn<QStringList>("labels");
        const QStringList sellerLabels{"All", "Preview Orders", "Claim Orders", "Order Management"};
        QTest::addRow("buyer") << false << false
                               << QStringList{"All", "Instant Price Search", "Quoting", "Purchasing", "Order Management"};
        // Compared with the plain buyer only Instant Price Search is gone; for sellers the flag
        // makes no difference, so both seller rows share one list.
        QTest::addRow("ZDX buyer") << false << true << QStringList{"All", "Quoting", "Purchasing", "Order Management"};
        QTest::addRow("seller") << true << false << sellerLabels;
        QTest::addRow("ZDX seller") << true << true << sellerLabels;
    }
    void categoryLabels()
    {
        QFETCH(bool, seller);
        QFETCH(bool, zdx);
        QFETCH(QStringList, labels);
        QCOMPARE(globalSearchCategoryLabels(seller, zdx), labels);
        // Leaves out All, which stands for no single category. The other labels each need a
        // category and a route; one added to the list without either would fail here.
        for (const QString& label : labels.mid(1)) {
            QVERIFY2(globalSearchCategoryForLabel(label), qPrintable(label));
            QVERIFY2(routeForCategoryLabel(label), qPrintable(label));
        }
        QVERIFY(!globalSearchCategoryForLabel(QStringLiteral("All")));
    }
};

FERROLYN_TEST_MAIN(TestGlobalSearch)
#include "tst_global_search.moc"
