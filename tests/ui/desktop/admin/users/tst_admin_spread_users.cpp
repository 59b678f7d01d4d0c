// The spread users grid: a buyer rate under 1 shows a red mark-down, a
// rate above 1 a green mark-up, 1 a muted 0.00, and the search matches the
// percentages written with two decimals.

#include "ui/desktop/admin/users/admin_signups_screen.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"

#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// One test checks how a single percentage is turned into a cell, the other loads two users from a
// loopback server and reads the grid's model. The server delivers rates, and the grid shows the
// distance from 1 in percent: 0.98 becomes 2.00. The text carries no sign, so the direction of a
// spread is told by the pill's colour alone.
class TstAdminSpreadUsers : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    // The dark theme is installed because the colours are compared with the dark tokens.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void cells_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("colour"); // 0 none, 1 success, -1 danger
        // The value is negative, about -5, but the text drops the minus and the danger colour
        // stands for it.
        QTest::newRow("buyer rate 0.95: red 5.00") << (0.95 - 1.0) * 100 << QStringLiteral("5.00") << -1;
        QTest::newRow("seller rate 1.03: green 3.00") << (1.03 - 1.0) * 100 << QStringLiteral("3.00") << 1;
        QTest::newRow("buyer mark-up 1.1: green 10.00") << (1.1 - 1.0) * 100 << QStringLiteral("10.00") << 1;
        QTest::newRow("neutral: muted 0.00") << 0.0 << QStringLiteral("0.00") << 0;
    }
    void cells()
    {
        QFETCH(double, value);
        QFETCH(int, colour);
        const AdminGridCell cell = adminSpreadCell(value);
        QTEST(cell.text, "text");
        const AppTokens& t = AppTokens::dark();
        // A neutral value has no pill at all, so the colour may be read just when one is expected.
        QCOMPARE(cell.pill.has_value(), colour != 0);
        if (colour)
            QCOMPARE(*cell.pill, colour > 0 ? t.success : t.danger);
    }

    void gridShowsAndSearches()
    {
        // Each user has one rate and lacks the other: the first has a buyer rate, the second a
        // seller rate.
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json::array({Json{{"id", 1}, {"first_name", "Ann"}, {"email_id", "ann@x.test"}, {"buyer_spread_rate", 0.98}},
                                                Json{{"id", 2}, {"first_name", "Bo"}, {"email_id", "bo@x.test"}, {"seller_spread_rate", 1.05}}}));
        });
        auto service = std::make_shared<AdminService>(adminServiceOn(server, m_state));
        ProviderContainer container({adminServiceProvider.overrideWithValue(service)});
        AppWindowTree tree(1366, 768);
        auto* view = new AdminSpreadUsersView(container);
        (new QVBoxLayout(tree.page))->addWidget(view);
        QVERIFY(tree.show());
        // The model is read by fixed row and column below, so the data must have arrived first.
        QVERIFY(QTest::qWaitFor([view] { return view->grid()->status() == AdminDataGrid::Status::Data; }));
        QAbstractItemModel* model = view->grid()->table()->model();
        // Column 3 holds the buyer percentage and column 5 the seller's, so 1.05 for the second
        // user reads 5.00.
        QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("2.00"));
        QCOMPARE(model->index(1, 5).data().toString(), QStringLiteral("5.00"));
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("Neutral_Pricing"));
        // Emitting the signal stands in for typing into the search. The result is checked without
        // waiting, so the filter has to be applied before `emit` returns.
        emit view->grid()->queryChanged(AdminGridQuery{1, 10, QStringLiteral("5.00")});
        // Just the second user has a 5.00; the first one's 2.00 doesn't match.
        QCOMPARE(view->rows().page().total, 1);
        QCOMPARE(view->rows().page().items.at(0).firstName, QStringLiteral("Bo"));
    }
};

FERROLYN_TEST_MAIN(TstAdminSpreadUsers)
#include "tst_admin_spread_users.moc"
