// The terms-credit data layer against a loopback server: how rows, pages and
// snapshots are read, what each action sends, and that every failure of an
// action comes back as a result to show rather than an exception.

#include "features/admin/payments/bnpl_credit.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"
#include "support/test_metatypes.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Feeds literal Json to the terms-credit row and page readers, and runs the approval,
// limit-increase and snapshot services against an HTTP server on the loopback interface. A slot
// with a _data twin runs once for every row of that table, and QFETCH takes the columns by name
// and type. std::optional<int> is declared as a metatype here so that a decision can travel as a
// column. Servers are local to their slot, while the API clients share m_state. runTask drives a
// service call to its end, and only then is the server's record of requests read.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Builds a full reply row in which the members of extra win over the defaults:
// row(Json{{"user_id", "4x"}}) keeps the names and the limit but swaps 7 for "4x". A test so names
// just the member it is about. A null in extra is stored as null; it does not remove the member.
Json row(Json extra = Json::object())
{
    Json r{{"user_id", 7}, {"first_name", "Rosa"}, {"last_name", "Delgado"}, {"company_name", "Delgado Ironworks"},
           {"requested_credit_limit", 40000}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

// Searches from the newest request backwards, so a request of another method recorded after the
// POST does not hide it. The index is signed: an empty record starts at -1 and the loop ends at
// once. The callers dereference the result without a check, so a POST must have gone out before.
// The pointer leads into the server's own record, so ask again after every call.
const RecordedRequest* lastPost(const LoopbackHttpServer& server)
{
    for (qsizetype i = server.requests().size() - 1; i >= 0; --i)
        if (server.requests()[i].method == QLatin1String("POST"))
            return &server.requests()[i];
    return nullptr;
}

} // namespace

class TstBnplCredit : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void titleCase_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("two words") << "ON HOLD" << "On Hold";
        QTest::newRow("one") << "restricted" << "Restricted";
        QTest::newRow("empty") << "" << "";
        // Both the double blank and the trailing one must survive. Splitting into words and
        // joining them with one blank would give "On Hold" and fail here.
        QTest::newRow("runs of blanks kept") << "ON  HOLD " << "On  Hold ";
    }
    void titleCase()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(titleCaseWords(in), out);
    }

    // A user id that does not read as a whole number gives no id, so the row gets no actions.
    void userIdReading_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("integer") << Json(42) << std::optional<qint64>(42);
        QTest::newRow("text of a whole number") << Json("42") << std::optional<qint64>(42);
        QTest::newRow("text not a number") << Json("4x") << std::optional<qint64>();
        // The kind of the Json number decides, not its value: 42.0 is whole, yet it is stored as a
        // floating-point number and gives no id.
        QTest::newRow("decimal point") << Json(42.0) << std::optional<qint64>();
        // Parsed from text because the exponent form has to come from the Json reader, which
        // stores 4e1 as the floating-point number 40.
        QTest::newRow("exponent") << Json::parse("4e1") << std::optional<qint64>();
        QTest::newRow("null") << Json(nullptr) << std::optional<qint64>();
        // Zero and negative numbers do read as whole numbers, so these two rows check the range:
        // an id starts at 1. The negative one is a text, which takes the range check through the
        // text reading as well.
        QTest::newRow("zero is nobody") << Json(0) << std::optional<qint64>();
        QTest::newRow("negative") << Json("-3") << std::optional<qint64>();
    }
    void userIdReading()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<qint64>, expected);
        // The same value goes through both row types, so a change to the id reading of one that
        // leaves out the other shows up here.
        QCOMPARE(BnplApproveRow::fromJson(row(Json{{"user_id", value}})).userId, expected);
        QCOMPARE(BnplLimitIncreaseRow::fromJson(row(Json{{"user_id", value}})).userId, expected);
    }

    void decisionReading_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<int>>("expected");
        // row() stores the null as a member, so what is tested is an is_approved that is present
        // but null.
        QTest::newRow("missing") << Json(nullptr) << std::optional<int>();
        QTest::newRow("approved") << Json(1) << std::optional<int>(1);
        QTest::newRow("rejected") << Json(0) << std::optional<int>(0);
        // The fraction is cut off, not rounded: 1.7 gives 1, where rounding would give 2.
        QTest::newRow("truncated") << Json(1.7) << std::optional<int>(1);
    }
    void decisionReading()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<int>, expected);
        const BnplApproveRow r = BnplApproveRow::fromJson(row(Json{{"is_approved", value}}));
        QCOMPARE(r.isApproved, expected);
        // Undecided means that there is no value at all. A stored 0 is a rejection and so a
        // decision; a check for "not 1" or "falsy" would fail on the rejected row.
        QCOMPARE(r.isUndecided(), !expected.has_value());
    }

    void statusDisplay()
    {
        const BnplApproveRow restricted =
            BnplApproveRow::fromJson(row(Json{{"bnpl_status", "RESTRICTED"}, {"max_restricted_amount", 2500}}));
        QVERIFY(restricted.isRestricted());
        QCOMPARE(restricted.displayStatus(), QStringLiteral("Restricted"));
        // The reply holds the integer 2500 while the field is a double, so the amount has to
        // accept whole numbers too.
        QCOMPARE(restricted.maxRestrictedAmount, std::optional<double>(2500));
        const BnplApproveRow onHold = BnplApproveRow::fromJson(row(Json{{"bnpl_status", "ON HOLD"}}));
        QVERIFY(!onHold.isRestricted());
        QCOMPARE(onHold.displayStatus(), QStringLiteral("On Hold"));
    }

    void pageReading_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<int>("page");
        // The third entry is a text and is passed over, which is why the tables below expect 2
        // rows from 3 entries.
        const Json two = Json::array({row(), row(), "not a row"});
        // Without pagination the total is the number of rows kept (2, not 3), they make up 1 page,
        // and the page number is the 3 of the query.
        QTest::newRow("no pagination: the rows and the query") << Json{{"items", two}} << 2 << 2 << 1 << 3;
        // A started page counts as a page: 25 rows by 10 make 2 full pages and one of 5, so 3. The
        // page 2 of the reply wins over the 3 that was asked for.
        QTest::newRow("25 by 10 is 3 pages")
            << Json{{"items", two}, {"pagination", {{"total", 25}, {"limit", 10}, {"page", 2}}}} << 2 << 25 << 3 << 2;
        // With a limit of 0 there is nothing to divide by, so the page count is 0 while the total
        // of 25 stays. This pagination has no page member, so the number comes from the query
        // again.
        QTest::newRow("limit 0 gives no pages")
            << Json{{"items", two}, {"pagination", {{"total", 25}, {"limit", 0}}}} << 2 << 25 << 0 << 3;
        // A null reply reads as an empty page and not as an error. It has 0 pages, whereas rows
        // without pagination make 1.
        QTest::newRow("empty body") << Json(nullptr) << 0 << 0 << 0 << 3;
    }
    void pageReading()
    {
        QFETCH(Json, reply);
        QFETCH(int, rows);
        QFETCH(int, total);
        QFETCH(int, totalPages);
        QFETCH(int, page);
        const auto p = bnplPageOf<BnplApproveRow>(reply, AdminGridQuery{3, 10, QString()});
        QCOMPARE(int(p.items.size()), rows);
        QCOMPARE(p.total, total);
        QCOMPARE(p.totalPages, totalPages);
        QCOMPARE(p.page, page);
    }

    // A member of the wrong kind fails the whole page (the grid shows its error).
    void wrongKindFailsThePage_data()
    {
        QTest::addColumn<Json>("reply");
        // There is no such column for the limit requests because they must fail on every row of
        // this table.
        QTest::addColumn<bool>("approveFails");
        QTest::newRow("text member holds a number") << Json{{"items", Json::array({row(Json{{"first_name", 5}})})}} << true;
        // An amount given as text is refused, unlike a user id, where the text "42" reads as 42.
        QTest::newRow("amount holds a text") << Json{{"items", Json::array({row(Json{{"mardex_credit_limit", "5"}})})}} << true;
        // The item list is empty, so the failure can come from the paging block alone.
        QTest::newRow("paging total is a text") << Json{{"items", Json::array()}, {"pagination", {{"total", "3"}}}} << true;
        // The approval row does not trip over this member, so its page still loads; the limit
        // request needs a text there and fails.
        QTest::newRow("request id is a number (limit requests only)")
            << Json{{"items", Json::array({row(Json{{"user_request_increase_credit_id", 9}})})}} << false;
    }
    void wrongKindFailsThePage()
    {
        QFETCH(Json, reply);
        QFETCH(bool, approveFails);
        LoopbackHttpServer server([reply](const RecordedRequest&) { return TestReply::json(reply); });
        bool approveFailed = false;
        bool increaseFailed = false;
        // The two lists have a try block each, so that an exception from the first does not keep
        // the second from being run.
        try {
            runTask(BnplApproveService(apiClientOn(server, m_state)).listBnpl(AdminGridQuery{}));
        } catch (const std::exception&) {
            approveFailed = true;
        }
        try {
            runTask(BnplLimitIncreaseService(apiClientOn(server, m_state)).listRequests(AdminGridQuery{}));
        } catch (const std::exception&) {
            increaseFailed = true;
        }
        QCOMPARE(approveFailed, approveFails);
        QVERIFY(increaseFailed);
    }

    void listQuery_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("sent");
        QTest::newRow("empty is left out") << "" << false;
        // Only an empty search is left out. Nothing is trimmed, so two blanks count as a search.
        QTest::newRow("blanks are sent as typed") << "  " << true;
        QTest::newRow("text") << "Rosa " << true;
    }
    void listQuery()
    {
        QFETCH(QString, search);
        QFETCH(bool, sent);
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"items", Json::array()}}); });
        runTask(BnplApproveService(apiClientOn(server, m_state)).listBnpl(AdminGridQuery{2, 25, search}));
        const RecordedRequest& r = server.requests().last();
        QCOMPARE(r.path, QStringLiteral("/admin/bnpl"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("25"));
        // Presence is asked for separately because queryItemValue returns an empty string both for
        // a missing item and for an empty one.
        QCOMPARE(r.query.hasQueryItem(QStringLiteral("search")), sent);
        // The blanks travel encoded in the URL, so the value is decoded in full before it is
        // compared with the typed text, the trailing blank of "Rosa " included.
        if (sent)
            QCOMPARE(r.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded), search);
    }

    void actionBodies()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        // The bodies are read back through json() below, so keeping them is switched on before the
        // first request.
        server.setKeepBodies(true);
        const BnplApproveService service(apiClientOn(server, m_state));

        // An amount is passed along with the rejection on purpose: the body must leave it out.
        runTask(service.decide(false, 7, 40000));
        Json body = *lastPost(server)->json();
        QCOMPARE(lastPost(server)->path, QStringLiteral("/admin/bnpl/action"));
        // Json(0) does not equal Json(false), so this also pins the decision to a number.
        QCOMPARE(body.value("is_approved", Json()), Json(0));
        QVERIFY(!body.contains("requested_credit_limit"));

        runTask(service.decide(true, 7, 40000));
        body = *lastPost(server)->json();
        QCOMPARE(body.value("is_approved", Json()), Json(1));
        QCOMPARE(body.value("requested_credit_limit", Json()), Json(40000));
        // Json numbers compare by value, so 40000.0 would pass the line above; the integer kind
        // needs its own check.
        QVERIFY(body["requested_credit_limit"].is_number_integer());

        // The amount goes out with RESTRICTED only. Here 2500.0 is passed with another status and
        // must not reach the body, while the next call sends its 2500.5.
        runTask(service.updateBnplStatus(2500.0, QStringLiteral("ON HOLD"), 7));
        body = *lastPost(server)->json();
        QCOMPARE(body.value("status", Json()), Json("ON HOLD"));
        QVERIFY(!body.contains("restricted_amount"));

        runTask(service.updateBnplStatus(2500.5, QStringLiteral("RESTRICTED"), 7));
        body = *lastPost(server)->json();
        QCOMPARE(body.value("restricted_amount", Json()), Json(2500.5));

        runTask(service.editCreditLimit(30000, QStringLiteral("annual review"), 7));
        body = *lastPost(server)->json();
        QCOMPARE(lastPost(server)->path, QStringLiteral("/admin/bnpl/credit-limit"));
        // The whole object is compared, so an extra key fails the test as surely as a missing one.
        QCOMPARE(body, (Json{{"user_id", 7}, {"mardex_credit_amount", 30000}, {"reason", "annual review"}}));

        runTask(BnplLimitIncreaseService(apiClientOn(server, m_state)).decide(true, 7, QStringLiteral("lir-7-1")));
        body = *lastPost(server)->json();
        // This service sends the decision as a boolean, where the approval service sends 1 or 0.
        // The two must not be merged without keeping that difference.
        QCOMPARE(body.value("is_approved", Json()), Json(true));
        QCOMPARE(body.value("user_request_increase_credit_id", Json()), Json("lir-7-1"));
    }

    // Every failure is a result with something to say: nothing is thrown, so no busy mark stays.
    void actionResults_data()
    {
        QTest::addColumn<int>("kind"); // 0 approve service, 1 credit change, 2 limit increase
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("text reply") << 0 << 200 << QByteArray("\"All set\"") << false << true << "All set";
        // An object is no text to show, so the default message takes its place.
        QTest::newRow("object reply") << 0 << 200 << QByteArray("{}") << false << true << "Successfully updated";
        // The default of the credit change is spelled with a capital U, unlike the other two, and
        // an empty body still counts as success.
        QTest::newRow("credit default") << 1 << 200 << QByteArray("") << false << true << "Successfully Updated";
        QTest::newRow("refusal") << 0 << 409 << QByteArray("{\"error\":\"Already decided\"}") << false << false
                                 << "Already decided";
        // With drop set, the status and the body are not used, and the empty message stands for
        // "any text" in the check below.
        QTest::newRow("connection dropped") << 0 << 200 << QByteArray() << true << false << "";
        // The limit service also looks into a reply with status 200: a text in error_message turns
        // it into a refusal. The next row shows that a null there means success.
        QTest::newRow("limit refusal with success status")
            << 2 << 200 << QByteArray("{\"error_message\":\"Over the cap\"}") << false << false << "Over the cap";
        QTest::newRow("limit default") << 2 << 200 << QByteArray("{\"error_message\":null}") << false << true
                                       << "Successfully updated";
        QTest::newRow("limit connection dropped") << 2 << 200 << QByteArray() << true << false << "";
    }
    void actionResults()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        LoopbackHttpServer server([=](const RecordedRequest&) {
            return drop ? TestReply::dropped() : TestReply(status, body);
        });
        BnplActionResult result;
        if (kind == 0)
            result = runTask(BnplApproveService(apiClientOn(server, m_state)).decide(false, 7, 0), 30000);
        else if (kind == 1)
            result = runTask(BnplApproveService(apiClientOn(server, m_state)).editCreditLimit(10, QStringLiteral("r"), 7), 30000);
        else
            result = runTask(BnplLimitIncreaseService(apiClientOn(server, m_state)).decide(false, 7, QStringLiteral("x")), 30000);
        QCOMPARE(result.ok, ok);
        // The wording for a lost connection comes from the network layer, so the test asks only
        // that there is some.
        if (drop)
            QVERIFY2(!result.message.isEmpty(), "a lost connection still says why");
        else
            QCOMPARE(result.message, message);
    }

    void defaultRestrictedAmount_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<double>("expected");
        // The amount may come as text or as a number. Missing or unreadable, it becomes 0 and the
        // call does not throw.
        QTest::newRow("text") << Json{{"bnpl_default_restricted_amount", "2500"}} << 2500.0;
        QTest::newRow("number") << Json{{"bnpl_default_restricted_amount", 1750.5}} << 1750.5;
        QTest::newRow("missing") << Json{{"onboard_source", Json::array()}} << 0.0;
        QTest::newRow("unreadable") << Json{{"bnpl_default_restricted_amount", "lots"}} << 0.0;
    }
    void defaultRestrictedAmount()
    {
        QFETCH(Json, reply);
        QFETCH(double, expected);
        LoopbackHttpServer server([reply](const RecordedRequest&) { return TestReply::json(reply); });
        QCOMPARE(runTask(BnplApproveService(apiClientOn(server, m_state)).getDefaultRestrictedAmount()), expected);
        QCOMPARE(server.requests().last().path, QStringLiteral("/admin/reference-data"));
    }

    void snapshotReading()
    {
        Json reply{{"balance_credit_limit", 50000}, {"outstanding_amount", 12500.25}};
        // The reply is captured by reference, so the assignment further down changes what the
        // server answers to the second call.
        LoopbackHttpServer server([&reply](const RecordedRequest&) { return TestReply::json(reply); });
        const BnplCreditSnapshotService service(apiClientOn(server, m_state));
        const auto snapshot = runTask(service.getSnapshot(2104));
        QVERIFY(snapshot);
        QCOMPARE(server.requests().last().path, QStringLiteral("/admin/bnpl/2104"));
        QCOMPARE(snapshot->balanceCreditLimit, 50000.0);
        // This member is not in the reply and reads as 0. The status is missing as well and
        // becomes PENDING.
        QCOMPARE(snapshot->balanceAvailableCreditLimit, 0.0);
        QCOMPARE(snapshot->outstandingAmount, 12500.25);
        QCOMPARE(snapshot->status, QStringLiteral("PENDING"));
        // An array instead of an object gives an empty result, not an exception.
        reply = Json::array();
        QVERIFY(!runTask(service.getSnapshot(2104)));
    }

    void pendingInAnyCase_data()
    {
        QTest::addColumn<Json>("status");
        QTest::addColumn<bool>("pending");
        QTest::newRow("lower") << Json("pending") << true;
        QTest::newRow("mixed") << Json("PenDing") << true;
        QTest::newRow("approved") << Json("approved") << false;
        // A null status is not pending here, whereas the snapshot takes a reply without a status
        // as PENDING.
        QTest::newRow("none") << Json(nullptr) << false;
    }
    void pendingInAnyCase()
    {
        QFETCH(Json, status);
        QFETCH(bool, pending);
        QCOMPARE(BnplLimitIncreaseRow::fromJson(row(Json{{"status", status}})).isPending(), pending);
    }
};

FERROLYN_TEST_MAIN(TstBnplCredit)
#include "tst_bnpl_credit.moc"
