// The users held by the list controller: each change patches its row from
// the reply or from what was sent, a refusal patches nothing, and patches of
// two rows in flight at once keep each other. And the join date text.

#include "features/admin/users/admin_user_list.h"

#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// None of these rows carries is_active. The checks at the end of controllerPatchesOnlyOnSuccess
// need such a row to read as active, so that an inactive row there can come only from a patch.
Json usersReply()
{
    Json items = Json::array();
    for (int i = 1; i <= 3; ++i)
        items.push_back(Json{{"id", i}, {"email_id", QStringLiteral("u%1@x.test").arg(i)}, {"type", "BUYER"}});
    return Json{{"items", items}, {"meta", Json{{"total", 3}}}};
}

} // namespace

// Two tests call the pure patch functions directly, one runs the controller against a loopback
// server, and the last checks the date text. m_state is the network state that the controller test
// hands to its service.
class TstAdminUserList : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void patchFallsBackToWhatWasSent_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("active");
        // The wanted state is false in all three rows while the row starts active, so a result of
        // false shows the fallback at work and a result of true shows the reply's value being
        // used.
        QTest::newRow("reply without is_active: the wanted state") << QByteArray(R"({"message":"ok"})") << false;
        QTest::newRow("reply's is_active wins") << QByteArray(R"({"is_active":true})") << true;
        QTest::newRow("is_active of the wrong kind: the wanted state") << QByteArray(R"({"is_active":"no"})") << false;
    }
    void patchFallsBackToWhatWasSent()
    {
        QFETCH(QByteArray, reply);
        AdminUserListItem row;
        row.isActive = true;
        // A reply that can't be parsed becomes a null Json here, not a failed test. QTEST compares
        // the result with the "active" column of the current data row.
        QTEST(adminUserAfterStatus(row, tryParseJson(reply).value_or(Json()), false).isActive, "active");
    }

    void spreadReplyWithoutPercentagesKeepsSent()
    {
        // Neither the blank row nor the reply holds a percentage, so 11.0 and 2.0 can come only
        // from the last two arguments.
        const AdminUserListItem row = adminUserAfterSpread(AdminUserListItem{}, Json{{"is_buyer_spread", true}}, false, true, 11, 2);
        QVERIFY(row.isSpreadApplied);
        QCOMPARE(row.buyerSpreadPercent, 11.0);
        QCOMPARE(row.sellerSpreadPercent, 2.0);
        QVERIFY(row.isSpreadOverridden);
    }

    void controllerPatchesOnlyOnSuccess()
    {
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.method == QLatin1String("GET"))
                return TestReply::json(usersReply());
            // The slashes on both sides tie the match to id 2 exactly. Without them an id such as
            // 20 would be refused too.
            if (r.path.contains(QLatin1String("/users/2/")))
                return TestReply::json(Json{{"error", "You cannot change an account whose role is above yours."}}, 403);
            // The success reply has a message but no is_active, so the controller has to patch
            // from the false it sent.
            return TestReply::json(Json{{"message", "User status updated"}});
        });
        AdminService service = adminServiceOn(server, m_state);
        AdminUserListController controller(service, []() -> QCoro::Task<QString> { co_return QString(); });
        // The test never asks for a load; constructing the controller is enough to start one. The
        // wait has to come before the changes, because until the list has arrived there are no
        // rows to patch.
        QVERIFY(QTest::qWaitFor([&] { return controller.state().hasData(); }));
        // Two changes in flight at once: each patches its own row only.
        auto first = controller.setActive(QStringLiteral("1"), false);
        // QCoro tasks start running when they are called, so both changes are under way before
        // either result is awaited. If a change wrote back a copy of the list taken at its start,
        // the later one would undo the earlier.
        auto second = controller.setActive(QStringLiteral("3"), false);
        QVERIFY(std::holds_alternative<AdminUserActionSuccess>(runTask(std::move(first))));
        QVERIFY(std::holds_alternative<AdminUserActionSuccess>(runTask(std::move(second))));
        const auto refused = runTask(controller.setActive(QStringLiteral("2"), false));
        QCOMPARE(std::get<AdminUserActionError>(refused).message,
                 QStringLiteral("You cannot change an account whose role is above yours."));
        const auto& rows = controller.rows();
        QCOMPARE(rows.size(), std::size_t(3));
        // Positions 0, 1 and 2 hold ids 1, 2 and 3. The refused change is the middle one, which
        // must still be active.
        QVERIFY(!rows[0].isActive);
        QVERIFY(rows[1].isActive);
        QVERIFY(!rows[2].isActive);
        // The one counted request is the initial load. A controller that reloaded the list after a
        // change would show the same rows but raise this count.
        QCOMPARE(server.count(QStringLiteral("/admin/users")), 1); // no reload
    }

    void joinDate_data()
    {
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<QString>("text");
        // Hour 0 has to appear as 12 AM, not 00. The times are built without a time zone, so they
        // are local and the expected text holds on any machine.
        QTest::newRow("just after midnight") << QDateTime(QDate(2024, 3, 7), QTime(0, 5)) << QStringLiteral("03/07/24 12:05 AM");
        QTest::newRow("half past noon") << QDateTime(QDate(2024, 3, 7), QTime(12, 30)) << QStringLiteral("03/07/24 12:30 PM");
        // Hour 21 becomes 9 PM and both the 9 and the minutes are padded to two digits. Day 17
        // can't be a month, so this row also pins the month-first order.
        QTest::newRow("evening") << QDateTime(QDate(2024, 11, 17), QTime(21, 9)) << QStringLiteral("11/17/24 09:09 PM");
    }
    void joinDate()
    {
        QFETCH(QDateTime, created);
        QTEST(adminJoinDateText(created), "text");
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
// Its name has to match this file's name.
FERROLYN_TEST_MAIN(TstAdminUserList)
#include "tst_admin_user_list.moc"
