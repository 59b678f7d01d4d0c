// The admin list providers: a data provider loads once and reports failure,
// a page provider recomputes from the loaded rows on a new query without a
// request, a reload drops a superseded result, leaving the screen starts the
// next visit at page 1 with fresh data, and the search texts of the lists.

#include "features/admin/frame/admin_providers.h"

#include "features/admin/frame/admin_service_test_rig.h"
#include "core/network/app_network_state.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Ids start at 1 but names count from 0, so the row with id 1 is First0 Last0. Tests that search
// by name must count from 0: 23 rows end at Last22.
Json spreadRows(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Json{{"id", i + 1},
                            {"first_name", QStringLiteral("First%1").arg(i)},
                            {"last_name", QStringLiteral("Last%1").arg(i)},
                            {"email_id", QStringLiteral("user%1@demo.test").arg(i)},
                            {"buyer_spread_rate", 1.0},
                            {"seller_spread_rate", 1.0}});
    return rows;
}

// The name and address are the same for each case, so in spreadSearch only the two rates can
// change the result.
AdminSpreadUser spreadUser(double buyerRate, double sellerRate)
{
    AdminSpreadUser u;
    u.firstName = QStringLiteral("Ann");
    u.lastName = QStringLiteral("Lee");
    u.email = QStringLiteral("ann@demo.test");
    u.buyerSpreadRate = buyerRate;
    u.sellerSpreadRate = sellerRate;
    return u;
}

} // namespace

class TstAdminProviders : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Replaces the admin service with one that talks to the local test server. The tests create
    // the server before the container, so the container and its providers are destroyed first,
    // while the server still exists.
    std::vector<ProviderOverride> overridesFor(const LoopbackHttpServer& server)
    {
        auto service = std::make_shared<AdminService>(adminServiceOn(server, m_state));
        return {adminServiceProvider.overrideWithValue(service)};
    }

private Q_SLOTS:
    void pageFollowsQueryWithoutRequest()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(spreadRows(23)); });
        ProviderContainer container(overridesFor(server));
        auto page = container.watch(adminSpreadUsersPageProvider.key());
        QVERIFY(page->state().isLoading());
        // Runs the event loop until the reply has come in; without it the request could not finish
        // and the page would stay in loading.
        QVERIFY(QTest::qWaitFor([&] { return page->state().hasData(); }));
        QCOMPARE(page->state().value->total, 23);
        QCOMPARE(page->state().value->items.size(), std::size_t(10));

        // The new query takes effect at once: the next lines read the page without running the
        // event loop, so no request can have been answered in between. Page 3 of 23 rows holds the
        // last 3.
        container.read(adminSpreadUsersQueryProvider.key()).set(AdminGridQuery{3, 10, QString()});
        QCOMPARE(page->state().value->page, 3);
        QCOMPARE(page->state().value->items.size(), std::size_t(3));
        container.read(adminSpreadUsersQueryProvider.key()).set(AdminGridQuery{1, 10, QStringLiteral("  last2 ")});
        // Last2 and Last20..Last22.
        QCOMPARE(page->state().value->total, 4);
        QCOMPARE(server.count(QStringLiteral("/admin/users/spread")), 1);
    }

    void failureReachesPage()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"message", "down"}}, 500); });
        ProviderContainer container(overridesFor(server));
        auto page = container.watch(adminCohortsPageProvider.key());
        // Waits for the end of loading instead of for data, since a failed load would never
        // produce any and the wait would run out.
        QVERIFY(QTest::qWaitFor([&] { return !page->state().isLoading(); }));
        QVERIFY(page->state().failed());
        QVERIFY(page->state().failure);
        QVERIFY(!page->state().error.isEmpty());
    }

    void invalidateLoadsAgain()
    {
        int served = 0;
        // The first reply has one row and the second has two, so the total tells which load the
        // page is showing.
        LoopbackHttpServer server([&served](const RecordedRequest&) { return TestReply::json(spreadRows(++served)); });
        ProviderContainer container(overridesFor(server));
        auto page = container.watch(adminSpreadUsersPageProvider.key());
        QVERIFY(QTest::qWaitFor([&] { return page->state().hasData(); }));
        QCOMPARE(page->state().value->total, 1);
        // The provider that loads the rows is invalidated, not the page that is being watched; the
        // page has to follow it by itself.
        container.invalidate(adminSpreadUsersProvider.key());
        // The condition names the new total because data from the first load may still be showing,
        // and hasData() alone could then be true too early.
        QVERIFY(QTest::qWaitFor([&] { return page->state().hasData() && page->state().value->total == 2; }));
    }

    void supersededLoadIsDropped()
    {
        int calls = 0;
        // Holds one open completer per load, so the test can finish the loads in an order of its
        // choosing.
        std::vector<std::shared_ptr<Completer<std::vector<int>>>> pending;
        // Each load waits on its completer and then adds its own call number to the rows, so the
        // result shows which load it came from.
        AdminListData<int> data([&]() -> QCoro::Task<std::vector<int>> {
            auto c = std::make_shared<Completer<std::vector<int>>>();
            pending.push_back(c);
            // The number is taken before the wait. After it, calls may already have been raised by
            // a later load, and both results would carry the same number.
            const int call = ++calls;
            std::vector<int> rows = co_await c->wait();
            rows.push_back(call);
            co_return rows;
        });
        data.reload();
        // One reload() makes two loads, so constructing the object starts the first one by itself.
        QCOMPARE(pending.size(), std::size_t(2));
        // The newer load finishes first and gives {7, 2}. The older one finishes afterwards and
        // would give {1, 1} if its result were accepted.
        pending[1]->complete({7});
        QVERIFY(QTest::qWaitFor([&] { return data.state().hasData(); }));
        pending[0]->complete({1});
        // Gives the older load time to resume and deliver. Without the pause the comparison could
        // run before a late overwrite had any chance to happen.
        QTest::qWait(20);
        QCOMPARE(data.rows(), (std::vector<int>{7, 2}));
    }

    void leavingStartsOver()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(spreadRows(40)); });
        ProviderContainer container(overridesFor(server));
        {
            // The inner block exists to end this watch: when the handle goes out of scope nobody
            // is watching the page any more, and its providers can be disposed.
            auto page = container.watch(adminSpreadUsersPageProvider.key());
            QVERIFY(QTest::qWaitFor([&] { return page->state().hasData(); }));
            // Leaves a page and a search that differ from the start query, so a query that
            // survived the visit would be noticed below.
            container.read(adminSpreadUsersQueryProvider.key()).set(AdminGridQuery{3, 10, QStringLiteral("first")});
        }
        QTest::qWait(10); // auto-disposed on the next turn
        auto again = container.watch(adminSpreadUsersPageProvider.key());
        QVERIFY(QTest::qWaitFor([&] { return again->state().hasData(); }));
        QCOMPARE(container.read(adminSpreadUsersQueryProvider.key()).state(), kAdminGridStartQuery);
        QCOMPARE(again->state().value->page, 1);
        // One request per visit: the second one loads anew and does not reuse the rows of the
        // first.
        QCOMPARE(server.count(QStringLiteral("/admin/users/spread")), 2);
    }

    void spreadSearch_data()
    {
        QTest::addColumn<double>("buyerRate");
        QTest::addColumn<double>("sellerRate");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("matches");
        QTest::newRow("neutral matches every row") << 1.0 << 1.0 << QStringLiteral("neutral") << true;
        // A rate is searchable by its distance from 1, times a hundred and with two decimals: 0.98
        // gives 2.00. The next row gets the same text from 1.02, so the distance counts in both
        // directions.
        QTest::newRow("2.00 matches buyer rate 0.98") << 0.98 << 1.0 << QStringLiteral("2.00") << true;
        QTest::newRow("2.00 matches seller rate 1.02") << 1.0 << 1.02 << QStringLiteral("2.00") << true;
        // Both rates are 2.00 away from 1, and the two distances are not added or mixed into
        // another number.
        QTest::newRow("3.00 matches neither") << 0.98 << 1.02 << QStringLiteral("3.00") << false;
        QTest::newRow("blanks match all") << 0.98 << 1.02 << QStringLiteral("   ") << true;
        // Neither the names nor the address contain "no", so the match has to come from the text
        // for the override flag.
        QTest::newRow("override flag No") << 1.0 << 1.0 << QStringLiteral("no") << true;
    }
    void spreadSearch()
    {
        QFETCH(double, buyerRate);
        QFETCH(double, sellerRate);
        QFETCH(QString, search);
        const std::vector<AdminSpreadUser> rows{spreadUser(buyerRate, sellerRate)};
        const auto page =
            AdminGridPage<AdminSpreadUser>::fromLocal(rows, AdminGridQuery{1, 10, search}, adminSpreadUserSearchTexts);
        // There is a single row, so total is 1 or 0 and can be read as whether the search matched.
        QTEST(page.total == 1, "matches");
    }

    void searchFieldsPerList()
    {
        AdminPreApprovedEmail pre;
        pre.email = QStringLiteral("a@x.test");
        pre.cohort = QStringLiteral("Houston");
        // The cohort is filled in on purpose and must not appear: the list is searched by email
        // alone, so typing "Houston" would not find this row.
        QCOMPARE(adminPreApprovedSearchTexts(pre), QStringList{QStringLiteral("a@x.test")});
        TenantListRow tenant;
        tenant.slug = QStringLiteral("acme");
        tenant.name = QStringLiteral("Acme");
        // A tenant gives three texts in a fixed order, and a field that was not set stays in the
        // list as an empty text instead of being left out.
        QCOMPARE(adminTenantSearchTexts(tenant), (QStringList{QStringLiteral("acme"), QStringLiteral("Acme"), QString()}));
    }
};

FERROLYN_TEST_MAIN(TstAdminProviders)
#include "tst_admin_providers.moc"
