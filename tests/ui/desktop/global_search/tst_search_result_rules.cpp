// The search-results panel's rules: date buckets, which hits become cards and
// which plain rows, the order of groups and cards under each sort.

#include "ui/desktop/global_search/search_result_rules.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

using C = GlobalSearchCategory;

// The label is made from the id and differs from the titles the records get, so a test can tell
// which of the two a card shows. The date text is the same for each hit; the groups come from the
// dates of the records.
GlobalSearchResultItem hit(const char* id, C category)
{
    return GlobalSearchResultItem{id, category, QStringLiteral("label ") + id, QStringLiteral("01-02-2026")};
}

// The creation date is set after parsing, so callers pass a QDateTime instead of text. No amount
// is given, which makes these the cards without a number. Purchase orders pass "PO" as the type.
PoDraftModel draft(const char* id, const char* title, const QDateTime& created, const char* type = "QUOTE")
{
    PoDraftModel d = PoDraftModel::fromJson(Json{{"id", id}, {"order_type", type}, {"buyer_internal_po", title}});
    d.createdDate = created;
    return d;
}

// Sets the fields the sorts work on: title, amount and date.
OrderManagementListItem order(const char* id, const char* title, double amount, const QDateTime& date)
{
    OrderManagementListItem o;
    o.id = id;
    o.buyerInternalPo = title;
    o.amount = amount;
    o.listDate = date;
    return o;
}

// Turns the entries into short strings to compare: a header gives its text, a card its id, a plain
// row its id after "~". For example a header, a card and a plain row give "TODAY", "o1",
// "~s-gone". An entry's index points into rows.cards or rows.others depending on its kind, so
// `rows` must be the object the entries were built from.
QStringList shape(const std::vector<SearchResultEntry>& entries, const SearchResultRows& rows)
{
    QStringList out;
    for (const SearchResultEntry& e : entries) {
        if (e.kind == SearchResultEntry::Kind::header)
            out << e.text;
        else if (e.kind == SearchResultEntry::Kind::card)
            out << rows.cards[std::size_t(e.index)].hit.id;
        else
            out << QStringLiteral("~") + rows.others[std::size_t(e.index)].id;
    }
    return out;
}

// Wednesday 14 January 2026, noon local time.
const QDate kToday(2026, 1, 14);
QDateTime at(const QDate& d) { return QDateTime(d, QTime(12, 0)); }

} // namespace

class TestSearchResultRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buckets_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("bucket");
        // The enum values travel as int, a type the data table handles without registration. Where
        // several buckets fit, the nearest wins: 13 January is also in this week but counts as
        // yesterday.
        QTest::newRow("today") << kToday << int(SearchResultBucket::today);
        QTest::newRow("yesterday") << kToday.addDays(-1) << int(SearchResultBucket::yesterday);
        // Weeks run from Monday: the 12th belongs to the week of Wednesday the 14th, while Sunday
        // the 11th already falls in the week before, which reaches back to the 5th.
        QTest::newRow("monday of this week") << QDate(2026, 1, 12) << int(SearchResultBucket::thisWeek);
        QTest::newRow("tomorrow is this week") << kToday.addDays(1) << int(SearchResultBucket::thisWeek);
        QTest::newRow("sunday before") << QDate(2026, 1, 11) << int(SearchResultBucket::lastWeek);
        QTest::newRow("monday a week earlier") << QDate(2026, 1, 5) << int(SearchResultBucket::lastWeek);
        // The 1st lies before last week's Monday, the 5th, so it falls through to the month.
        QTest::newRow("first of the month") << QDate(2026, 1, 1) << int(SearchResultBucket::thisMonth);
        // Last month is found across the turn of the year. 30 November is one month further back
        // and in another year, so it is older.
        QTest::newRow("december in january") << QDate(2025, 12, 1) << int(SearchResultBucket::lastMonth);
        QTest::newRow("november") << QDate(2025, 11, 30) << int(SearchResultBucket::older);
    }
    void buckets()
    {
        QFETCH(QDate, date);
        QFETCH(int, bucket);
        QCOMPARE(int(searchResultBucketFor(date, kToday)), bucket);
        // "This Year" exists once the year has months behind it.
        QCOMPARE(searchResultBucketFor(QDate(2026, 3, 2), QDate(2026, 6, 20)), SearchResultBucket::thisYear);
    }

    void hitsWithoutARecordAreOtherMatches()
    {
        GlobalSearchResults results;
        // "q1" has a quote record and "q-gone" has none; a purchase order with that same id is
        // loaded below and must not be taken for it.
        results.categories[C::quote] = {hit("q1", C::quote), hit("q-gone", C::quote)};
        results.categories[C::purchase] = {hit("p1", C::purchase)};
        results.categories[C::order] = {hit("o1", C::order)};
        results.categories[C::pricing] = {hit("s-gone", C::pricing)};
        // "v2" is the second hit but will be the first record, and "v1" has no record. The same id
        // "v1" comes back as a claim hit, so the two must stay apart by category.
        results.categories[C::previewOrder] = {hit("v1", C::previewOrder), hit("v2", C::previewOrder)};
        // A claim hit is looked up among the claim rows only.
        results.categories[C::claimOrder] = {hit("v1", C::claimOrder)};
        SearchResultRecords records;
        PreviewOrder offered;
        offered.id = QStringLiteral("v2");
        offered.title = QStringLiteral("Plate");
        offered.totalValue = 1200;
        offered.availabilityBasisDate = at(kToday);
        records.previewOrders = {offered};
        records.quotes = {draft("q1", "Dock", at(kToday))};
        // A purchase-order hit is looked up among the purchase orders only.
        records.purchaseOrders = {draft("q-gone", "Elsewhere", at(kToday), "PO"), draft("p1", "Fence", at(kToday), "PO")};
        records.orders = {order("o1", "Yard", 900, at(kToday))};
        const SearchResultRows rows = mergeSearchResultRows(results, records);
        QStringList cards;
        for (const auto& c : rows.cards)
            cards << c.hit.id;
        // Cards come by kind: order, quote, purchase order, then preview order, whatever order the
        // categories were filled in.
        QCOMPARE(cards, (QStringList{"o1", "q1", "p1", "v2"}));
        QCOMPARE(rows.cards.back().title, QStringLiteral("Plate"));
        QCOMPARE(rows.cards.back().number, std::optional<double>(1200));
        // The index counts records, not hits: "v2" is second among the hits but sits at 0 in
        // records.previewOrders.
        QCOMPARE(rows.cards.back().recordIndex, 0);
        QStringList others;
        for (const auto& o : rows.others)
            others << o.id + QLatin1Char('/') + QString::number(int(o.category));
        // The number after the slash is the category, which tells the two "v1" rows apart.
        QCOMPARE(others, (QStringList{"s-gone/2", "q-gone/3", "v1/0", "v1/1"}));
        // The records all carry the same time, so the sort has nothing to choose by and the cards
        // keep their merged order. The plain rows follow under a header of their own.
        QCOMPARE(shape(searchResultEntries(rows, SavedSearchSortOption::newestToOldest, kToday), rows),
                 (QStringList{"TODAY", "o1", "q1", "p1", "v2", "OTHER MATCHES", "~s-gone", "~q-gone", "~v1", "~v1"}));
    }

    void sorts_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");
        // Both are from today, "b" at 11:00 and "a" at 9:00, so "b" leads.
        QTest::newRow("newest") << int(SavedSearchSortOption::newestToOldest)
                                << QStringList{"TODAY", "b", "a", "OLDER", "old"};
        QTest::newRow("oldest: groups reversed") << int(SavedSearchSortOption::oldestToNewest)
                                                 << QStringList{"OLDER", "old", "TODAY", "a", "b"};
        // A comparison that minds case would put "Bravo" before "alpha", since capitals come
        // first.
        QTest::newRow("a to z ignores case") << int(SavedSearchSortOption::aToZ)
                                             << QStringList{"TODAY", "a", "b", "OLDER", "old"};
        // The sort works inside each group: "zulu" would lead a plain Z to A list, yet its card
        // stays under OLDER.
        QTest::newRow("z to a") << int(SavedSearchSortOption::zToA) << QStringList{"TODAY", "b", "a", "OLDER", "old"};
        QTest::newRow("highest") << int(SavedSearchSortOption::highestToLowest)
                                 << QStringList{"TODAY", "a", "b", "OLDER", "old"};
        // The same goes for amounts: 5 is the lowest of all, but "old" still comes after today's
        // 100 and 900.
        QTest::newRow("lowest") << int(SavedSearchSortOption::lowestToHighest)
                                << QStringList{"TODAY", "b", "a", "OLDER", "old"};
    }
    void sorts()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, expected);
        GlobalSearchResults results;
        results.categories[C::order] = {hit("a", C::order), hit("b", C::order), hit("old", C::order)};
        SearchResultRecords records;
        records.orders = {order("a", "alpha", 900, QDateTime(kToday, QTime(9, 0))),
                          order("b", "Bravo", 100, QDateTime(kToday, QTime(11, 0))),
                          order("old", "zulu", 5, at(QDate(2024, 3, 1)))};
        const SearchResultRows rows = mergeSearchResultRows(results, records);
        QCOMPARE(shape(searchResultEntries(rows, SavedSearchSortOption(sort), kToday), rows), expected);
    }

    void draftsWithoutANumberKeepTheirOrderUnderNumberSorts()
    {
        GlobalSearchResults results;
        // The hits come as q2, q1 and the records as q1, q2. The expected result follows the hits,
        // so without numbers neither the records' order nor the titles count.
        results.categories[C::quote] = {hit("q2", C::quote), hit("q1", C::quote)};
        SearchResultRecords records;
        records.quotes = {draft("q1", "A", at(kToday)), draft("q2", "B", at(kToday))};
        const SearchResultRows rows = mergeSearchResultRows(results, records);
        QCOMPARE(shape(searchResultEntries(rows, SavedSearchSortOption::highestToLowest, kToday), rows),
                 (QStringList{"TODAY", "q2", "q1"}));
    }

    void theLastCardOfAGroupIsMarkedAndEntriesAreFound()
    {
        GlobalSearchResults results;
        results.categories[C::order] = {hit("a", C::order), hit("old", C::order), hit("x", C::order)};
        SearchResultRecords records;
        records.orders = {order("a", "a", 1, at(kToday)), order("old", "o", 1, at(QDate(2020, 1, 1)))};
        const SearchResultRows rows = mergeSearchResultRows(results, records);
        // The entries are 0 TODAY, 1 "a", 2 OLDER, 3 "old", 4 OTHER MATCHES, 5 "x". Each dated
        // group holds one card, which is therefore also its last.
        const auto entries = searchResultEntries(rows, SavedSearchSortOption::newestToOldest, kToday);
        QVERIFY(entries.at(1).lastOfGroup);
        QVERIFY(entries.at(3).lastOfGroup);
        // The position counts headers as well, and it is found for cards and plain rows alike; an
        // unknown id gives -1.
        QCOMPARE(searchResultEntryOf(entries, rows, QStringLiteral("old")), 3);
        QCOMPARE(searchResultEntryOf(entries, rows, QStringLiteral("x")), 5);
        QCOMPARE(searchResultEntryOf(entries, rows, QStringLiteral("none")), -1);
        // Without rows there are no entries at all, not even a header.
        QVERIFY(searchResultEntries(SearchResultRows{}, SavedSearchSortOption::aToZ, kToday).empty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSearchResultRules)
#include "tst_search_result_rules.moc"
