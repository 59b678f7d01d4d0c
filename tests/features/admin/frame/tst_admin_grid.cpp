// Local paging of admin lists: the page window, the search, the sort of the
// whole list before the page is cut, the page buttons and the sort cycle.

#include "features/admin/frame/admin_grid.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// The defaulted comparison covers id and name together, but the tests compare id lists, so a
// failure prints just the rows that are out of place.
struct Row {
    int id = 0;
    QString name;
    bool operator==(const Row&) const = default;
};

// Ids run from 1 to n in list order, so expected pages can be worked out by hand: page 3 at 10 a
// page starts at id 21. An n of 0 gives an empty list.
std::vector<Row> rows(int n)
{
    std::vector<Row> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(Row{i, QStringLiteral("Row %1").arg(i)});
    return out;
}

// The name is the single search text here, so a search such as "row 1" is matched against "Row 1",
// "Row 10" and so on, not against the id.
QStringList textsOf(const Row& r)
{
    return {r.name};
}

QList<int> idsOf(const std::vector<Row>& list)
{
    QList<int> out;
    for (const Row& r : list)
        out << r.id;
    return out;
}

// A 0 in the button list marks a gap between page numbers and is printed as an ellipsis. Real
// pages start at 1, so the marker cannot clash with one. An empty list joins to an empty string,
// which equals the QString() expected for no pages.
QString buttonsText(const std::vector<int>& buttons)
{
    QStringList parts;
    for (int b : buttons)
        parts << (b == 0 ? QStringLiteral("…") : QString::number(b));
    return parts.join(QStringLiteral(", "));
}

} // namespace

class TstAdminGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void localPageWindow_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<int>("shownPage");
        QTest::newRow("last page holds the remainder") << 23 << 3 << 10 << QList<int>{21, 22, 23} << 23 << 3 << 3;
        // 23 rows at 10 a page make 3 pages, so a request for page 5 is pulled back to 3 and the
        // result reports page 3, not the number asked for.
        QTest::newRow("a page past the end shows the last") << 23 << 5 << 10 << QList<int>{21, 22, 23} << 23 << 3 << 3;
        QTest::newRow("page 0 shows the first") << 23 << 0 << 10 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 23 << 3 << 1;
        // With no rows the reported page is 1 while totalPages is 0, so code using the result must
        // not assume page <= totalPages.
        QTest::newRow("no rows: page 1 of 0") << 0 << 4 << 10 << QList<int>{} << 0 << 0 << 1;
        // 20 rows at 10 a page must give 2 pages; a count that rounds up carelessly would add an
        // empty third one.
        QTest::newRow("exact multiple") << 20 << 2 << 10 << QList<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20} << 20 << 2 << 2;
    }
    void localPageWindow()
    {
        QFETCH(int, rowCount);
        QFETCH(int, page);
        QFETCH(int, limit);
        QFETCH(QList<int>, ids);
        const auto result = AdminGridPage<Row>::fromLocal(rows(rowCount), AdminGridQuery{page, limit, QString()}, textsOf);
        QCOMPARE(idsOf(result.items), ids);
        QTEST(result.total, "total");
        QTEST(result.totalPages, "totalPages");
        QTEST(result.page, "shownPage");
    }

    void localSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("surrounding blanks are trimmed") << QStringLiteral("  steel ") << QList<int>{1, 3};
        QTest::newRow("case does not matter") << QStringLiteral("STEEL") << QList<int>{1, 3};
        // Row 2 is stored as "  Harbor Plate  ", so the blanks in the stored text must not get in
        // the way of the match.
        QTest::newRow("a row text with extra blanks still matches") << QStringLiteral("plate") << QList<int>{2};
        QTest::newRow("any of the texts") << QStringLiteral("ohio") << QList<int>{3};
        QTest::newRow("nothing kept") << QStringLiteral("copper") << QList<int>{};
        // Blanks alone trim down to an empty search, which means no filter rather than a filter
        // that matches nothing.
        QTest::newRow("blank search keeps all") << QStringLiteral("   ") << QList<int>{1, 2, 3};
    }
    void localSearch()
    {
        QFETCH(QString, search);
        const std::vector<Row> list{{1, QStringLiteral("Blue Steel")}, {2, QStringLiteral("  Harbor Plate  ")},
                                    {3, QStringLiteral("Steel Works")}};
        // "Ohio" appears just in the second text of row 3, so the "ohio" case passes only if the
        // search looks beyond the first text.
        const auto texts = [](const Row& r) { return QStringList{r.name, r.id == 3 ? QStringLiteral("Ohio") : QString()}; };
        const auto result = AdminGridPage<Row>::fromLocal(list, AdminGridQuery{1, 10, search}, texts);
        QTEST(idsOf(result.items), "ids");
        // At most 3 rows are kept and the page holds 10, so the page shows all matches and total
        // must equal its size. The cast gives QCOMPARE the same type on both sides.
        QCOMPARE(result.total, int(result.items.size()));
        // A search that keeps nothing must look the same as an empty list: page 1 of 0.
        if (result.items.empty()) {
            QCOMPARE(result.totalPages, 0);
            QCOMPARE(result.page, 1);
        }
    }

    // A sorted grid shows the first rows of the whole sorted list, not the
    // rows of the current page reordered.
    void sortRunsOverTheWholeList()
    {
        const auto byIdDesc = [](const Row& a, const Row& b) { return a.id > b.id; };
        // Cutting before sorting would give 10 down to 1 on this page; sorting first gives 23 down
        // to 14.
        const auto first = AdminGridPage<Row>::fromLocal(rows(23), AdminGridQuery{1, 10, QString()}, textsOf, byIdDesc);
        QCOMPARE(idsOf(first.items), (QList<int>{23, 22, 21, 20, 19, 18, 17, 16, 15, 14}));
        const auto last = AdminGridPage<Row>::fromLocal(rows(23), AdminGridQuery{3, 10, QString()}, textsOf, byIdDesc);
        QCOMPARE(idsOf(last.items), (QList<int>{3, 2, 1}));
        // Equal keys keep the list's order.
        std::vector<Row> ties{{1, QStringLiteral("b")}, {2, QStringLiteral("a")}, {3, QStringLiteral("b")},
                              {4, QStringLiteral("a")}};
        const auto byName = [](const Row& a, const Row& b) { return a.name < b.name; };
        // Both "a" rows come first as 2, 4 and both "b" rows follow as 1, 3. This holds only with
        // a stable sort, since the comparator says nothing about rows of equal name.
        const auto sorted = AdminGridPage<Row>::fromLocal(ties, AdminGridQuery{1, 10, QString()}, textsOf, byName);
        QCOMPARE(idsOf(sorted.items), (QList<int>{2, 4, 1, 3}));
        // The search applies before the sort.
        const auto searched =
            AdminGridPage<Row>::fromLocal(rows(23), AdminGridQuery{1, 2, QStringLiteral("row 1")}, textsOf, byIdDesc);
        // "row 1" keeps Row 1 and Row 10 to Row 19, which is 11 rows. Sorted by falling id they
        // start 19, 18, and the limit of 2 cuts there, while total still counts all 11.
        QCOMPARE(idsOf(searched.items), (QList<int>{19, 18}));
        QCOMPARE(searched.total, 11);
    }

    // Many rows share each key: walking the pages shows every row once, ties
    // in the list's order, whatever the page size.
    void tiesAcrossPagesShowEachRowOnce_data()
    {
        // 200 rows divide evenly into 20 pages of 10 and 8 pages of 25, while 7 a page gives 29
        // pages with 4 rows on the last.
        QTest::addColumn<int>("limit");
        QTest::addRow("10 a page") << 10;
        QTest::addRow("7 a page") << 7;
        QTest::addRow("25 a page") << 25;
    }
    void tiesAcrossPagesShowEachRowOnce()
    {
        QFETCH(int, limit);
        std::vector<Row> list;
        // The remainder cycles 1, 2, 0 as i grows, so neighbouring rows have different keys and
        // each key is shared by 66 or 67 rows, far more than one page holds.
        for (int i = 1; i <= 200; ++i)
            list.push_back(Row{i, QStringLiteral("k%1").arg((i * 7) % 3)});
        const auto byName = [](const Row& a, const Row& b) { return a.name < b.name; };
        QList<int> walked;
        // Integer division rounded up: for 200 rows and a limit of 7, (200 + 6) / 7 is 29, so the
        // short last page is walked too.
        const int pages = (int(list.size()) + limit - 1) / limit;
        // Each turn hands over the unsorted list again and sorts it afresh. If ties could fall
        // differently from one call to the next, a row might show on two pages and another on
        // none.
        for (int page = 1; page <= pages; ++page)
            walked += idsOf(AdminGridPage<Row>::fromLocal(list, AdminGridQuery{page, limit, QString()}, textsOf, byName).items);
        QList<int> expected;
        // The expected order is built without any sort: one pass over the list per key, in key
        // order, which leaves ties in list order.
        for (const char* key : {"k0", "k1", "k2"})
            for (const Row& r : list)
                if (r.name == QLatin1String(key))
                    expected << r.id;
        QCOMPARE(walked, expected);
    }

    void pageButtons_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<QString>("buttons");
        // The page comes with two neighbours on either side, plus the first page and the last
        // three. Here that is 1, then 8 to 12, then 18 to 20, with a gap marker on both sides.
        QTest::newRow("20 pages, middle") << 10 << 20 << QStringLiteral("1, …, 8, 9, 10, 11, 12, …, 18, 19, 20");
        QTest::newRow("20 pages, first") << 1 << 20 << QStringLiteral("1, 2, 3, …, 18, 19, 20");
        QTest::newRow("20 pages, last") << 20 << 20 << QStringLiteral("1, …, 18, 19, 20");
        QTest::newRow("9 pages, no ellipsis") << 5 << 9 << QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9");
        // The window 3 to 7 meets the last three pages, 8 to 10, so no marker stands between them.
        // On the left page 2 alone is hidden and still gets a marker, whereas with 9 pages in the
        // row above page 2 is shown.
        QTest::newRow("10 pages, page 5") << 5 << 10 << QStringLiteral("1, …, 3, 4, 5, 6, 7, 8, 9, 10");
        QTest::newRow("12 pages, page 3") << 3 << 12 << QStringLiteral("1, 2, 3, 4, 5, …, 10, 11, 12");
        QTest::newRow("no pages") << 1 << 0 << QString();
    }
    void pageButtons()
    {
        QFETCH(int, page);
        QFETCH(int, totalPages);
        QTEST(buttonsText(adminGridPageButtons(page, totalPages)), "buttons");
    }

    void totalLabel()
    {
        // No rows means no label at all, not "0 total".
        QCOMPARE(adminGridTotalLabel(0), QString());
        QCOMPARE(adminGridTotalLabel(23), QStringLiteral("23 total"));
        // Large counts are written without a thousands separator.
        QCOMPARE(adminGridTotalLabel(20000), QStringLiteral("20000 total"));
    }

    void sortCycle()
    {
        std::optional<AdminGridSort> sort;
        // Repeated calls on the same column go from no sort to ascending, then descending, then
        // back to no sort. Each result is fed into the next call, so the order of these steps
        // matters.
        sort = nextAdminGridSort(sort, 2);
        QCOMPARE(sort, (std::optional<AdminGridSort>{AdminGridSort{2, AdminSortDirection::Ascending}}));
        sort = nextAdminGridSort(sort, 2);
        QCOMPARE(sort, (std::optional<AdminGridSort>{AdminGridSort{2, AdminSortDirection::Descending}}));
        sort = nextAdminGridSort(sort, 2);
        QVERIFY(!sort);
        // The inner call starts column 2 ascending again; the outer one moves to column 0, which
        // begins at ascending instead of carrying on to descending.
        sort = nextAdminGridSort(nextAdminGridSort(sort, 2), 0);
        QCOMPARE(sort, (std::optional<AdminGridSort>{AdminGridSort{0, AdminSortDirection::Ascending}}));
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const AdminGridQuery q{4, 25, QStringLiteral("abc")};
        QCOMPARE(q.copyWith(1, 50), (AdminGridQuery{1, 50, QStringLiteral("abc")}));
        // std::nullopt in the limit's place keeps the 25 while still allowing a new search to be
        // given after it.
        QCOMPARE(q.copyWith(1, std::nullopt, QStringLiteral("x")), (AdminGridQuery{1, 25, QStringLiteral("x")}));
        QCOMPARE(q.copyWith(7), (AdminGridQuery{7, 25, QStringLiteral("abc")}));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminGrid)
#include "tst_admin_grid.moc"
