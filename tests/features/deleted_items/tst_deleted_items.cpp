// The recycle bin's data: the reply rules, the service's calls, and how the
// bin follows the live saved-search and draft lists (a placed order is not a
// delete), the sign-in/sign-out life and the selection.

#include "core/network/session_recovery.h"
#include "features/deleted_items/deleted_items.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QTest>

#include <stdexcept>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

namespace {

// The id serves as the title too. The date has to be there, since a search without one is refused
// as unreadable, as unreadableReplies() shows.
SavedSearchModel search(const char* id)
{
    return SavedSearchModel::fromJson(Json{{"id", id}, {"title", id}, {"created_at", "2026-01-05T10:00:00Z"}});
}

PoDraftModel draft(const char* id, const char* type = "QUOTE")
{
    return PoDraftModel::fromJson(Json{{"id", id}, {"order_type", type}, {"created_date", "2026-01-05 10:00:00"}});
}

// The loaded flag matters to the bin: a change is compared only between two loaded lists, so the
// tests can switch it off for either side.
PoDraftListState drafts(std::vector<PoDraftModel> list, bool loaded = true)
{
    return PoDraftListState{loaded, std::move(list)};
}

// Keeps the order of the list, so comparing ids also checks the order of the rows.
QStringList idsOf(const QList<SavedSearchModel>& list)
{
    QStringList out;
    for (const auto& s : list)
        out << s.id;
    return out;
}

QStringList idsOf(const std::vector<PoDraftModel>& list)
{
    QStringList out;
    for (const auto& d : list)
        out << d.id;
    return out;
}

// The server side of the bin: each load answers what `server` holds then, or
// waits while `hold` is set until the test releases it.
struct BinRig {
    DeletedItemsResult server;
    int loads = 0;
    // Works once: the loader clears it before it throws, and the load after that succeeds again.
    bool failNext = false;
    bool hold = false;
    // One gate for each waiting load, oldest first. The test and the waiting coroutine share
    // ownership, so a gate lives as long as either needs it.
    std::vector<std::shared_ptr<Completer<DeletedItemsResult>>> held;
    // The loader holds a pointer to this rig, so a rig must stay where it was made. The notifier
    // is declared last, which means the fields it reads are built before it and destroyed after
    // it.
    DeletedItemsNotifier bin{[this]() -> QCoro::Task<DeletedItemsResult> {
        // Counted before the failure and the wait, so loads tells how many were started, not how
        // many succeeded.
        ++loads;
        if (failNext) {
            failNext = false;
            throw std::runtime_error("bin unavailable");
        }
        if (hold) {
            auto gate = std::make_shared<Completer<DeletedItemsResult>>();
            held.push_back(gate);
            co_return co_await *gate;
        }
        co_return server;
    }};

    // The first fetch is what makes the bin start to follow the live lists. It counts as one load,
    // so tests that sign in start from loads == 1.
    void signIn() { runTask(bin.fetch()); }
};

} // namespace

class TestDeletedItems : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_server.ok());
        // The server is shared by the tests of this class; its record is emptied so that
        // requests().at(0) is the first request of the current test or data row.
        m_server.clear();
        resetSessionRecoveryForTesting();
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("searches");
        QTest::addColumn<QStringList>("quotes");
        QTest::addColumn<QStringList>("pos");
        QTest::newRow("empty object") << QByteArray("{}") << QStringList{} << QStringList{} << QStringList{};
        // A list at the top level is read as an empty bin and not as an error; its row x turns up
        // nowhere.
        QTest::newRow("a list is an empty bin") << QByteArray(R"([{"id":"x"}])") << QStringList{} << QStringList{}
                                                << QStringList{};
        // A null under a key counts as an empty list, while the other keys are still read.
        QTest::newRow("null quotes, two orders")
            << QByteArray(R"({"QUOTE":null,"PO":[{"id":"p1","order_type":"PO"},{"id":"p2","order_type":"PO"}]})")
            << QStringList{} << QStringList{} << QStringList{"p1", "p2"};
        // q1 says it is a PO but stands under QUOTE, so it must come out among the quotes and
        // leave the purchase orders empty.
        QTest::newRow("the key decides the list")
            << QByteArray(R"({"QUOTE":[{"id":"q1","order_type":"PO"}],
                             "INSTANT_PRICING":[{"id":"s1","created_at":"2026-01-01T00:00:00Z"}]})")
            << QStringList{"s1"} << QStringList{"q1"} << QStringList{};
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, searches);
        QFETCH(QStringList, quotes);
        QFETCH(QStringList, pos);
        m_server.setHandler([reply](const RecordedRequest&) { return TestReply(200, reply); });
        const DeletedItemsResult bin = runTask(service().getDeletedItems());
        QCOMPARE(m_server.requests().at(0).path, QStringLiteral("/buyer/deleted-items"));
        QCOMPARE(idsOf(bin.savedSearches), searches);
        QCOMPARE(idsOf(bin.quotes), quotes);
        QCOMPARE(idsOf(bin.purchaseOrders), pos);
    }

    void unreadableReplies_data()
    {
        // These replies must fail as a whole. An object under a key is an error, unlike the null
        // that replies() accepts, and so is a single bad row: no partly read bin is returned.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("key not a list") << QByteArray(R"({"PO":{"id":"p1"}})");
        QTest::newRow("row not an object") << QByteArray(R"({"QUOTE":["q1"]})");
        QTest::newRow("search without a date") << QByteArray(R"({"INSTANT_PRICING":[{"id":"s1"}]})");
    }
    void unreadableReplies()
    {
        QFETCH(QByteArray, reply);
        // The parser is called directly, with no server in between, so the exception can only come
        // from reading the reply.
        QVERIFY_THROWS_EXCEPTION(DeletedItemsFormatError, parseDeletedItemsReply(Json::parse(reply.toStdString())));
    }

    void draftLinesAndRestoreCalls()
    {
        // One handler serves both calls, told apart by the path: restore gets a success object,
        // and other paths get the draft lines.
        m_server.setHandler([](const RecordedRequest& r) {
            if (r.path.startsWith(QLatin1String("/buyer/deleted-items/restore")))
                return TestReply::json(Json{{"success", true}});
            return TestReply::json(Json::parse(R"([{"po_line":1,"qty":"4"},{"po_line":2}])"));
        });
        // The id has a space and a slash on purpose. Sent as they are, the slash would split the
        // id into two path segments; they must arrive as %20 and %2F.
        const auto lines = runTask(service().getDraftLines(QStringLiteral("d 1/2")));
        QCOMPARE(lines.size(), std::size_t(2));
        // The second line has no qty and is still returned, so a line need not be complete.
        QCOMPARE(lines.at(1).value("po_line", 0), 2);
        // The id is one path segment.
        QCOMPARE(m_server.requests().at(0).target, QByteArray("/buyer/deleted-items/d%201%2F2"));

        runTask(service().restore(DeletedItemsCategory::purchasing, QStringLiteral("p7")));
        const RecordedRequest& restore = m_server.requests().at(1);
        QCOMPARE(restore.method, QStringLiteral("POST"));
        // The category is sent as the server's own type name: purchasing becomes PO.
        QCOMPARE(restore.body, QByteArray(R"({"id":"p7","order_type":"PO"})"));
        // Only the part before the semicolon is compared, so a charset added after it does not
        // matter.
        QCOMPARE(QString::fromUtf8(restore.header("Content-Type")).section(QLatin1Char(';'), 0, 0),
                 QStringLiteral("application/json"));

        // An error status must reach the caller as an exception, so that a failed restore is not
        // taken for a successful one.
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"error", "gone"}}, 404); });
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(service().restore(DeletedItemsCategory::quoting, "q1")));
        // The status is 200 and the JSON is valid, but the row is a string and not an object, so
        // the format check has to refuse it.
        m_server.setHandler([](const RecordedRequest&) { return TestReply(200, R"(["x"])"); });
        QVERIFY_THROWS_EXCEPTION(DeletedItemsFormatError, runTask(service().getDraftLines(QStringLiteral("d1"))));
    }

    void searchesLeavingTheListAreFiled()
    {
        BinRig rig;
        rig.signIn();
        const QList<SavedSearchModel> before{search("s1"), search("no-id-Price-search-3"), search("s2")};
        // Two ids leave the list here, s1 and the unsaved one, and only s1 is filed. No load is
        // needed, because the models come from the earlier list.
        rig.bin.savedSearchesChanged(before, {search("s2")});
        // The unsaved listing is not a deleted search.
        QCOMPARE(idsOf(rig.bin.state().savedSearches), QStringList{"s1"});
        // Back in the live list (restored, here or elsewhere): out of the bin.
        rig.bin.savedSearchesChanged({search("s2")}, {search("s1"), search("s2")});
        QVERIFY(rig.bin.state().savedSearches.isEmpty());
    }

    // An ordered draft leaves the list too; only the server's bin says which left by a delete.
    void aPlacedOrderNeverEntersTheBin()
    {
        BinRig rig;
        rig.signIn();
        QCOMPARE(rig.loads, 1);
        // p1 leaves the list, which asks the server again (loads goes from 1 to 2). The server's
        // bin is still empty, so p1 was ordered and not deleted, and nothing is filed.
        rig.bin.draftsChanged(drafts({draft("q1"), draft("p1", "PO")}), drafts({draft("q1")}));
        QCOMPARE(rig.loads, 2);
        QVERIFY(rig.bin.state().isEmpty());

        // An explicit delete: the server now holds it in its bin.
        rig.server.quotes = {draft("q1")};
        // The reload is not awaited, yet its result can be checked at once: with hold off, the
        // rig's loader answers without waiting.
        rig.bin.draftsChanged(drafts({draft("q1")}), drafts({}));
        QCOMPARE(idsOf(rig.bin.state().quotes), QStringList{"q1"});
        QVERIFY(rig.bin.state().purchaseOrders.empty());
    }

    void draftChangesThatLoadNothing_data()
    {
        // In these rows an id may be missing from the next list without a draft having left it, so
        // a reload would be wasted.
        QTest::addColumn<bool>("previousLoaded");
        QTest::addColumn<bool>("nextLoaded");
        QTest::addColumn<QStringList>("previous");
        QTest::addColumn<QStringList>("next");
        // The id local-1 is gone, but the same draft lives on under the id the server gave it.
        QTest::newRow("local id promoted") << true << true << QStringList{"local-1"} << QStringList{"srv-1"};
        // Two loaded lists are needed for a comparison; an empty list that is not loaded says
        // nothing about deletes.
        QTest::newRow("list still loading") << false << true << QStringList{"q1"} << QStringList{};
        QTest::newRow("list reloading") << true << false << QStringList{"q1"} << QStringList{};
        QTest::newRow("a draft added") << true << true << QStringList{"q1"} << QStringList{"q1", "q2"};
    }
    void draftChangesThatLoadNothing()
    {
        QFETCH(bool, previousLoaded);
        QFETCH(bool, nextLoaded);
        QFETCH(QStringList, previous);
        QFETCH(QStringList, next);
        const auto list = [](const QStringList& ids) {
            std::vector<PoDraftModel> out;
            for (const QString& id : ids)
                out.push_back(draft(id.toUtf8().constData()));
            return out;
        };
        BinRig rig;
        rig.signIn();
        rig.bin.draftsChanged(drafts(list(previous), previousLoaded), drafts(list(next), nextLoaded));
        // The one load is the sign-in's own, so the change added none.
        QCOMPARE(rig.loads, 1);
    }

    void aDraftBackInTheListLeavesTheBin()
    {
        BinRig rig;
        rig.server.quotes = {draft("q1"), draft("q2")};
        rig.server.purchaseOrders = {draft("p1", "PO")};
        rig.signIn();
        // q2 and p1 are back in the live list and leave the bin, each from its own category. Only
        // q1 stays, and this takes no new load.
        rig.bin.draftsChanged(drafts({}), drafts({draft("q2"), draft("p1", "PO")}));
        QCOMPARE(idsOf(rig.bin.state().quotes), QStringList{"q1"});
        QVERIFY(rig.bin.state().purchaseOrders.empty());
        QCOMPARE(rig.loads, 1);
    }

    void signOutEmptiesTheBinAndTheListsEmptyingIsNoDelete()
    {
        BinRig rig;
        rig.server.quotes = {draft("q9")};
        rig.signIn();
        // The bin is cleared first and the lists empty afterwards. Without the clear, s1 would be
        // filed as deleted and the missing q1 would start a second load.
        rig.bin.clear();
        rig.bin.savedSearchesChanged({search("s1")}, {});
        rig.bin.draftsChanged(drafts({draft("q1")}), drafts({}));
        QVERIFY(rig.bin.state().isEmpty());
        QCOMPARE(rig.loads, 1);
        // Before sign-in nothing is followed either.
        BinRig fresh;
        // This bin has never been fetched, so a search leaving the list is not filed.
        fresh.bin.savedSearchesChanged({search("s1")}, {});
        QVERIFY(fresh.bin.state().isEmpty());
    }

    void aLoadOvertakenBySignOutWritesNothing()
    {
        BinRig rig;
        rig.signIn();
        // Set only after the sign-in, since runTask() would otherwise wait for a gate that nobody
        // opens.
        rig.hold = true;
        rig.bin.draftsChanged(drafts({draft("q1")}), drafts({}));
        // Shows that the load is really under way before the sign-out; without it the test could
        // pass with no late reply at all.
        QCOMPARE(rig.held.size(), std::size_t(1));
        rig.bin.clear();
        DeletedItemsResult late;
        late.quotes = {draft("q1")};
        rig.held.at(0)->complete(late);
        // Lets a continuation that is still queued run first, so the bin is not found empty merely
        // because the reply has yet to land.
        QCoreApplication::processEvents();
        QVERIFY(rig.bin.state().isEmpty());
    }

    void aFailedLoadKeepsTheBin()
    {
        BinRig rig;
        rig.server.quotes = {draft("q1")};
        rig.signIn();
        rig.failNext = true;
        // A fetch the caller waits for passes the error on, but the bin keeps what the last good
        // load brought.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(rig.bin.fetch()));
        QCOMPARE(idsOf(rig.bin.state().quotes), QStringList{"q1"});
        // A quiet reload's failure is only logged.
        rig.failNext = true;
        // Nobody waits for this reload, so its error must not escape from draftsChanged(); q1
        // stays in the bin as before.
        rig.bin.draftsChanged(drafts({draft("q2")}), drafts({}));
        QCOMPARE(idsOf(rig.bin.state().quotes), QStringList{"q1"});
    }

    void removeAndSelection()
    {
        BinRig rig;
        rig.server.savedSearches = {search("s1")};
        rig.server.quotes = {draft("q1")};
        // The order has the same id as the quote, so an id alone does not name an item: removal
        // and selection both need the category as well.
        rig.server.purchaseOrders = {draft("q1", "PO")};
        rig.signIn();
        // The selection holds a category and an id, not the model. The same value can be looked up
        // again after the removal, and then finds nothing.
        const std::optional<DeletedItemSelection> quote = DeletedItemSelection{DeletedItemsCategory::quoting, "q1"};
        QVERIFY(std::holds_alternative<PoDraftModel>(selectedDeletedItemModel(rig.bin.state(), quote)));
        rig.bin.remove(QStringLiteral("q1"), DeletedItemsCategory::quoting);
        // Only the named category loses the id.
        QVERIFY(rig.bin.state().quotes.empty());
        QCOMPARE(idsOf(rig.bin.state().purchaseOrders), QStringList{"q1"});
        QVERIFY(std::holds_alternative<std::monostate>(selectedDeletedItemModel(rig.bin.state(), quote)));
        QVERIFY(std::holds_alternative<SavedSearchModel>(selectedDeletedItemModel(
            rig.bin.state(), DeletedItemSelection{DeletedItemsCategory::instantPricing, "s1"})));
        QVERIFY(std::holds_alternative<std::monostate>(selectedDeletedItemModel(rig.bin.state(), std::nullopt)));
    }

    void defaultCategoryFollowsTheTenant()
    {
        QCOMPARE(defaultDeletedItemsCategory(true), DeletedItemsCategory::quoting);
        QCOMPARE(defaultDeletedItemsCategory(false), DeletedItemsCategory::instantPricing);
    }

private:
    // Builds a new service for each call over the shared server and network state. Both are
    // members of the test class, so they outlive the calls.
    DeletedItemsService service() { return DeletedItemsService(ferrolyn::test::apiClientOn(m_server, m_state)); }

    LoopbackHttpServer m_server;
    AppNetworkState m_state;
};

FERROLYN_TEST_GUILESS_MAIN(TestDeletedItems)
#include "tst_deleted_items.moc"
