// The admin service against a loopback server: paging of long lists (also
// when the server caps its page size), row readers, the outcome pattern, and
// the action runner that ends every busy state.

#include "features/admin/frame/admin_service.h"

#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Ids run without a gap from `first`, so a test can tell from a row's id alone whether a page was
// lost, repeated or put in the wrong place.
Json itemsOf(int first, int count)
{
    // Starting from an explicit array makes a count of 0 give `[]`; a default-built Json would be
    // sent as null.
    Json items = Json::array();
    for (int i = 0; i < count; ++i)
        items.push_back(Json{{"id", first + i}});
    return items;
}

// A paged list of `total` rows that gives at most `cap` rows a page; with
// `sendTotal` false the reply has no "meta".
LoopbackHttpServer::Handler pagedList(int total, int cap, bool sendTotal)
{
    // Captures by value, because the handler is called long after pagedList has returned.
    return [=](const RecordedRequest& r) {
        const int page = r.query.queryItemValue(QStringLiteral("page")).toInt();
        // The smaller of what the client asks for and what the server grants: a limit of 1000
        // against a cap of 500 gives pages of 500.
        const int limit = std::min(cap, r.query.queryItemValue(QStringLiteral("limit")).toInt());
        const int first = (page - 1) * limit;
        // With 2300 rows and pages of 500, page 5 starts at 2000 and holds 300. A page past the
        // end gives a negative difference (1200 rows, page 4: 1200 - 1500 = -300), which the clamp
        // turns into an empty page.
        const int count = std::clamp(total - first, 0, limit);
        Json reply{{"items", itemsOf(first + 1, count)}};
        if (sendTotal)
            reply["meta"] = Json{{"total", total}};
        return TestReply::json(reply);
    };
}

} // namespace

// QTest can carry the handler in a data column, and QFETCH can read it back, only if the type is a
// known metatype. The macro specialises a Qt template, so it has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(LoopbackHttpServer::Handler)

class TstAdminService : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Each test builds its service here on the fixture's one m_state, so a value set there stays
    // for the slots that run later. A test that waits for a time-out should pass a short one
    // rather than take the 30 seconds.
    AdminService serviceOn(const LoopbackHttpServer& server, int idleTimeoutMs = 30000)
    {
        return adminServiceOn(server, m_state, idleTimeoutMs);
    }

private Q_SLOTS:
    // `rows` is what the caller gets in the end and `requests` is what it cost. The second number
    // shows which rule ended the paging: a reached total, an empty page or a repeated page.
    void paging_data()
    {
        QTest::addColumn<LoopbackHttpServer::Handler>("handler");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("requests");
        QTest::newRow("empty first page: one request") << pagedList(0, 1000, true) << 0 << 1;
        QTest::newRow("1000 rows and no total: a second, empty page ends it") << pagedList(1000, 1000, false) << 1000 << 2;
        QTest::newRow("1000 rows with total 1000: one request") << pagedList(1000, 1000, true) << 1000 << 1;
        QTest::newRow("1000, 1000, 300 with the total") << pagedList(2300, 1000, true) << 2300 << 3;
        // Four full pages of 500 and one of 300. The client must go on after page 1 although 500
        // is less than the 1000 it asked for.
        QTest::newRow("server caps pages at 500, total sent") << pagedList(2300, 500, true) << 2300 << 5;
        // The pages hold 500, 500, 200 and 0 rows. Without a total a short page may just be the
        // server's cap, so the 200 does not end the list and a fourth request is needed.
        QTest::newRow("server caps pages at 500, no total") << pagedList(1200, 500, false) << 1200 << 4;
        // This handler gives ids 1 to 3 whatever page is asked for. The second reply equals the
        // first, so it is dropped and the paging stops; without that rule the loop would have no
        // end.
        QTest::newRow("server ignores the page: the repeat ends it")
            << LoopbackHttpServer::Handler([](const RecordedRequest&) { return TestReply::json(Json{{"items", itemsOf(1, 3)}}); })
            << 3 << 2;
    }
    void paging()
    {
        QFETCH(LoopbackHttpServer::Handler, handler);
        LoopbackHttpServer server(handler);
        QVERIFY(server.ok());
        const AdminService service = serviceOn(server);
        const std::vector<Json> rows = runTask(service.getAllPages(QStringLiteral("/admin/users")));
        QTEST(int(rows.size()), "rows");
        QTEST(int(server.requests().size()), "requests");
        // Ids must be 1, 2, 3 and so on across the page borders, which catches a lost, doubled or
        // swapped page that the row count alone might miss.
        for (int i = 0; i < int(rows.size()); ++i)
            QCOMPARE(rows[std::size_t(i)].value("id", 0), i + 1);
        // Pages are asked for one after another from 1, and the limit stays 1000 even when the
        // server hands out 500. Changing the limit on the way would move the row at which each
        // later page starts.
        for (int i = 0; i < int(server.requests().size()); ++i) {
            const RecordedRequest& r = server.requests()[i];
            QCOMPARE(r.method, QStringLiteral("GET"));
            QCOMPARE(r.query.queryItemValue(QStringLiteral("page")), QString::number(i + 1));
            QCOMPARE(r.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("1000"));
        }
    }

    // Page 1 is full and has no total, so the client has to ask for page 2, which fails with a
    // 500. The caller then gets the exception and not the 1000 rows already read, so a cut-off
    // list can't pass for a whole one.
    void pagingFailureDropsEverything()
    {
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.query.queryItemValue(QStringLiteral("page")) == QLatin1String("2"))
                return TestReply::json(Json{{"error", "boom"}}, 500);
            return TestReply::json(Json{{"items", itemsOf(1, 1000)}});
        });
        const AdminService service = serviceOn(server);
        QVERIFY_THROWS_EXCEPTION(HttpFailure, runTask(service.getUserList()));
    }

    // Three entries come in and two users come out, because the bare 42 is not an object and is
    // skipped. The two real rows differ in which members they lack, to show the defaults.
    void userRowsAreReadLeniently()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            Json items = Json::array({
                Json{{"id", 7}, {"type", "seller"}, {"buyer_spread_rate", 0.75}, {"seller_spread_rate", 1.25},
                     {"created_at", "not a date"}, {"onboard_source", "fair"}},
                42,
                Json{{"id", "u-8"}, {"is_buyer_spread", true}, {"buyer_spread_rate", 0.75}, {"is_active", false},
                     {"onboard_source", "fair"}, {"onboarded_app", "app"}, {"created_at", "2025-07-09T10:00:00Z"}},
            });
            return TestReply::json(Json{{"items", items}, {"meta", Json{{"total", 2}}}});
        });
        const AdminService service = serviceOn(server);
        const auto users = runTask(service.getUserList());
        QCOMPARE(users.size(), std::size_t(2));
        QCOMPARE(users[0].id, QStringLiteral("7"));
        QCOMPARE(users[0].type, AdminUserType::Seller);
        // The row has no is_active, and a missing flag counts as active.
        QVERIFY(users[0].isActive);
        // The rate of 0.75 is ignored here because the row doesn't set is_buyer_spread. The
        // seller's 1.25 needs no flag and reads as 25 percent above 1.
        QCOMPARE(users[0].buyerSpreadPercent, 0.0);
        QCOMPARE(users[0].sellerSpreadPercent, 25.0);
        // An unreadable date falls back to the start of 2000 in local time instead of failing the
        // row.
        QCOMPARE(users[0].created, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        QCOMPARE(users[0].onboardSource, QStringLiteral("fair"));
        QCOMPARE(users[1].type, AdminUserType::Buyer);
        // On the buyer side the percentage is the distance below 1: 0.75 gives 25.
        QCOMPARE(users[1].buyerSpreadPercent, 25.0);
        QVERIFY(!users[1].isActive);
        // onboarded_app wins over onboard_source when the row has both; the first user has only
        // the latter and keeps "fair".
        QCOMPARE(users[1].onboardSource, QStringLiteral("app"));
        // Compared in UTC, so the result doesn't depend on the time zone of the machine.
        QCOMPARE(users[1].created.toUTC(), QDateTime(QDate(2025, 7, 9), QTime(10, 0), Qt::UTC));
    }

    // The limit of the lenient reading: an entry that is no object is skipped, but an object whose
    // name is a number fails the whole list.
    void aMemberOfTheWrongKindFailsTheRead()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json{{"items", Json::array({Json{{"id", 1}, {"first_name", 12}}})}, {"meta", Json{{"total", 1}}}});
        });
        const AdminService service = serviceOn(server);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(service.getUserList()));
    }

    void pendingAndSpreadUsers()
    {
        // The two lists come in different wrappings, one under "data" and one as a bare array.
        // Other paths get an empty object, which is what the two reject calls below receive.
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.path == QLatin1String("/admin/onboard/pending"))
                return TestReply::json(Json{{"data", Json::array({Json{{"id", "s1"}, {"user_type", "Seller"}, {"email_id", "a@x.test"}},
                                                                  "not a row"})}});
            if (r.path == QLatin1String("/admin/users/spread"))
                return TestReply::json(Json::array({Json{{"id", 3}, {"buyer_spread_rate", 0.97}}}));
            return TestReply::json(Json::object());
        });
        const AdminService service = serviceOn(server);
        const auto pending = runTask(service.getPendingUsers());
        QCOMPARE(pending.size(), std::size_t(1));
        QCOMPARE(pending[0].type, AdminUserType::Seller);
        // The row names no source, so this is the default; the missing zip code stays without a
        // value instead of becoming an empty text.
        QCOMPARE(pending[0].source, QStringLiteral("cognito"));
        QVERIFY(!pending[0].zipCode);
        const auto spread = runTask(service.getSpreadUsers());
        QCOMPARE(spread[0].id, QStringLiteral("3"));
        // Here the rate is kept as sent, not turned into a percentage as in the user list, and a
        // missing seller rate counts as 1.
        QCOMPARE(spread[0].buyerSpreadRate, 0.97);
        QCOMPARE(spread[0].sellerSpreadRate, 1.0);

        // An empty reason sends only the id; an empty reply is a success without message.
        const auto rejected = runTask(service.rejectPendingUser(QStringLiteral("s1"), QString()));
        QCOMPARE(server.requests().last().body, QByteArray(R"({"id":"s1"})"));
        // std::get throws if the outcome holds another alternative, so this line also checks that
        // the call succeeded.
        QVERIFY(!std::get<PendingUserActionSuccess>(rejected).message);
        runTask(service.rejectPendingUser(QStringLiteral("s1"), QStringLiteral("Duplicate")));
        QCOMPARE(server.requests().last().body, QByteArray(R"({"id":"s1","hide_reason":"Duplicate"})"));
    }

    // The reply holds A, an empty name, B and A again. The empty name and the repeat are dropped,
    // and the rest keeps the order of first appearance.
    void onboardSourcesAreListedOnce()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json{{"onboard_source", Json::array({Json{{"onboarded_app", "A"}}, Json{{"onboarded_app", ""}},
                                                                        Json{{"onboarded_app", "B"}}, Json{{"onboarded_app", "A"}}})}});
        });
        const AdminService service = serviceOn(server);
        QCOMPARE(runTask(service.getOnboardSources()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }

    void mutationOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("reply message") << 200 << QByteArray(R"({"message":"Done","is_active":false})") << true
                                       << QStringLiteral("Done");
        QTest::newRow("default text") << 200 << QByteArray("{}") << true << QStringLiteral("Successfully updated");
        QTest::newRow("refusal carries the server's text") << 403 << QByteArray(R"({"error":"Only an admin may do this."})")
                                                           << false << QStringLiteral("Only an admin may do this.");
        QTest::newRow("503 passes the server's text") << 503 << QByteArray(R"({"error":"Down for upkeep"})") << false
                                                      << QStringLiteral("Down for upkeep");
        QTest::newRow("no error text") << 500 << QByteArray("{}") << false << QStringLiteral("Server error");
    }
    void mutationOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoopbackHttpServer server([=](const RecordedRequest&) { return TestReply(status, body); });
        const AdminService service = serviceOn(server);
        // Refusals and server errors come back as a value of the outcome, so runTask must not
        // throw for the 403, 500 and 503 rows.
        const AdminUserActionOutcome outcome = runTask(service.updateUserStatus(QStringLiteral("17"), false));
        // Exactly one request, also for the 500 and 503 rows: a change is not sent again after a
        // failure.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests()[0].method, QStringLiteral("PUT"));
        QCOMPARE(server.requests()[0].path, QStringLiteral("/admin/users/17/status"));
        QCOMPARE(*server.requests()[0].json(), (Json{{"is_active", false}}));
        QFETCH(bool, success);
        QFETCH(QString, message);
        if (success) {
            QVERIFY(std::holds_alternative<AdminUserActionSuccess>(outcome));
            QCOMPARE(std::get<AdminUserActionSuccess>(outcome).message, message);
        } else {
            QVERIFY(std::holds_alternative<AdminUserActionError>(outcome));
            QCOMPARE(std::get<AdminUserActionError>(outcome).message, message);
        }
    }

    // A 429 is thrown and not returned as an error outcome, so a caller that looks only at the
    // outcome would miss it. The action runner test below covers how it reaches the user.
    void aRateLimitIsNotAnOutcome()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"error", "slow"}}, 429); });
        const AdminService service = serviceOn(server);
        QVERIFY_THROWS_EXCEPTION(HttpFailure, runTask(service.addCohort(QStringLiteral("x"))));
    }

    void preApprovedBodyKeepsOrderAndNull()
    {
        LoopbackHttpServer server;
        const AdminService service = serviceOn(server);
        const auto outcome = runTask(service.addPreApprovedEmails(
            {{QStringLiteral("a@x.test"), QStringLiteral("fair")}, {QStringLiteral("b@x.test"), std::nullopt}}));
        QVERIFY(std::holds_alternative<AdminPreApprovedAddSuccess>(outcome));
        QCOMPARE(std::get<AdminPreApprovedAddSuccess>(outcome).message, QStringLiteral("Emails inserted successfully"));
        // Compares the raw text because the order of the keys is part of the check. The entry
        // without a cohort must send an explicit null, not leave the key out.
        QCOMPARE(QString::fromUtf8(server.requests()[0].body),
                 QStringLiteral(R"({"emails":[{"email_id":"a@x.test","cohort":"fair"},{"email_id":"b@x.test","cohort":null}]})"));
    }

    // A dialog's busy state ends and a "Could Not …" message shows for every
    // failure, not only for a refusal.
    void actionRunnerEndsEveryBusyState_data()
    {
        QTest::addColumn<int>("kind"); // 0 refusal, 1 time-out, 2 dropped connection, 3 rate limit, 4 bad reply
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << -1 << true << QStringLiteral("Updated") << QStringLiteral("Successfully updated");
        QTest::newRow("refusal") << 0 << false << QStringLiteral("Could Not Update User") << QStringLiteral("No such user.");
        QTest::newRow("time-out") << 1 << false << QStringLiteral("Could Not Update User") << QStringLiteral("Request timed out");
        QTest::newRow("dropped") << 2 << false << QStringLiteral("Could Not Update User") << QStringLiteral("Connection closed");
        QTest::newRow("rate limit") << 3 << false << QStringLiteral("Could Not Update User")
                                    << QStringLiteral("Too many attempts. Please try again later.");
    }
    void actionRunnerEndsEveryBusyState()
    {
        QFETCH(int, kind);
        // The success row has kind -1 and reaches the default branch, whose empty object is enough
        // for a success with the default text.
        LoopbackHttpServer server([kind](const RecordedRequest&) {
            switch (kind) {
            case 0:
                return TestReply::json(Json{{"error", "No such user."}}, 404);
            case 1:
                return TestReply::silent();
            case 2:
                return TestReply::dropped();
            case 3:
                return TestReply::json(Json{{"error", "slow"}}, 429);
            default:
                return TestReply::json(Json::object());
            }
        });
        // The silent server never answers, so the time-out row ends only through this idle limit
        // of 300 ms.
        const AdminService service = serviceOn(server, 300);
        QList<bool> busy;
        const std::function<QCoro::Task<AdminUserActionOutcome>()> action = [&service] {
            return service.updateUserStatus(QStringLiteral("1"), true);
        };
        // Turns an outcome into the dialog's text. When the task throws there is no outcome to
        // read, so the runner has to build the same title itself from the "Update User" passed
        // below.
        const std::function<AdminActionResult(const AdminUserActionOutcome&)> read = [](const AdminUserActionOutcome& o) {
            if (const auto* ok = std::get_if<AdminUserActionSuccess>(&o))
                return AdminActionResult{true, QStringLiteral("Updated"), ok->message};
            return AdminActionResult{false, QStringLiteral("Could Not Update User"), std::get<AdminUserActionError>(o).message};
        };
        const AdminActionResult result = runTask(runAdminAction<AdminUserActionOutcome>(
            action, read, [&busy](bool on) { busy << on; }, QStringLiteral("Update User")));
        // One true and then one false, on each path: a missing false would leave the dialog
        // locked, and a second one could end the busy state of a later action.
        QCOMPARE(busy, (QList<bool>{true, false}));
        QTEST(result.ok, "ok");
        QTEST(result.title, "title");
        QTEST(result.message, "message");
    }

    void dateOnly_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded month and day") << QDate(2024, 3, 5) << QStringLiteral("2024-03-05");
        QTest::newRow("year below 1000") << QDate(987, 12, 31) << QStringLiteral("0987-12-31");
    }
    void dateOnly()
    {
        QFETCH(QDate, date);
        QTEST(AdminService::dateOnly(date), "text");
    }

    void signedDownloadSendsNoBackendHeaders()
    {
        // The length is given so that the body is taken as bytes and not measured as text.
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply(200, QByteArray("PK\x03\x04", 4), "application/octet-stream"); });
        // A tenant is set so that there is something that could leak. The download is static and
        // gets only the address, so neither this value nor a login may show up in its request
        // headers.
        m_state.tenantId = QStringLiteral("ferrolyn");
        const QByteArray bytes = runTask(AdminService::downloadSignedFile(server.baseUrl(QStringLiteral("/signed/file.xlsx?token=abc"))));
        QCOMPARE(bytes, QByteArray("PK\x03\x04", 4));
        QVERIFY(!server.requests()[0].hasHeader("x-tenant-id"));
        QVERIFY(!server.requests()[0].hasHeader("authorization"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated moc code must be included after it.
FERROLYN_TEST_GUILESS_MAIN(TstAdminService)
#include "tst_admin_service.moc"
