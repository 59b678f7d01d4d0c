// The payment status report: state of each row, totals of the whole range
// whatever the filter or search, money texts, local search and filter, and
// no request until both dates are chosen.

#include "ui/desktop/admin/cass_payment_status_screen.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/admin_grid.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/loopback_http_server.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Six items for one report: PO-1 succeeded, PO-2 failed, and PO-3 and PO-4 are pending, the one
// because its flag is the text "true", the other because it has no flag. PO-5 succeeded but
// carries no amount. The bare number 7 is no object and must be skipped without failing the load,
// so five rows remain.
Json statusRows()
{
    return Json{{"items", Json::array({
                              Json{{"is_transaction_success", 1}, {"po_number", "PO-1"}, {"seller_company_name", "ACME Steel"},
                                   {"amount_paid", 1500}, {"unique_identifier", "SELLER-7"}},
                              Json{{"is_transaction_success", 0}, {"po_number", "PO-2"}, {"amount_paid", 250.25}},
                              Json{{"is_transaction_success", "true"}, {"po_number", "PO-3"}, {"amount_paid", 1500.75}},
                              Json{{"po_number", "PO-4"}, {"amount_paid", -1234.5}},
                              Json{{"is_transaction_success", true}, {"po_number", "PO-5"}},
                              7,
                          })}};
}

} // namespace

class TstCassPaymentStatus : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // Numbers and booleans are read alike as a flag, while text and null decide nothing and fall
    // to Pending. The text "true" must not count as a success.
    void rowStates_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("state");
        QTest::newRow("1 is success") << Json(1) << "Success";
        QTest::newRow("0 is failed") << Json(0) << "Failed";
        QTest::newRow("the text true is pending") << Json("true") << "Pending";
        QTest::newRow("null is pending") << Json(nullptr) << "Pending";
        QTest::newRow("false is failed") << Json(false) << "Failed";
    }
    void rowStates()
    {
        QFETCH(Json, value);
        QFETCH(QString, state);
        QCOMPARE(cassPaymentStateText(CassPaymentStatusRow::fromJson(Json{{"is_transaction_success", value}})), state);
    }

    // An amount sent as text or a PO number sent as a number throws instead of being converted. A
    // reply without "items" is different: it gives an empty list and no exception.
    void wrongKindsFailTheLoad()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CassPaymentStatusRow::fromJson(Json{{"amount_paid", "12"}}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, CassPaymentStatusRow::fromJson(Json{{"po_number", 12}}));
        QVERIFY(cassPaymentStatusRowsOf(Json{{"rows", Json::array()}}).empty());
    }

    void reportTotalsFiltersAndSearches()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(statusRows()); });
        QVERIFY(server.ok());
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        // The client gets a pointer to the state, which is why the state is a member of the test
        // class and outlives the client made here.
        options.state = &m_state;
        AppWindowTree tree(1366, 800);
        auto* view = new CassPaymentStatusView(std::make_shared<CassPaymentStatusService>(ApiClient(options)), tree.page);
        tree.page->setLayout(new QVBoxLayout);
        tree.page->layout()->addWidget(view);
        QVERIFY(tree.show());
        // With the end date still open no request may go out. The short wait lets the event loop
        // run, so a request that was merely queued would be counted.
        view->setRange(QDate(2026, 12, 1), std::nullopt);
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 0);
        view->setRange(QDate(2026, 12, 1), QDate(2026, 12, 27));
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QCOMPARE(server.requests().first().query.queryItemValue(QStringLiteral("from_date")), QStringLiteral("2026-12-01"));
        QCOMPARE(view->tileText(0), QStringLiteral("$1,500.00"));
        QCOMPARE(view->tileText(1), QStringLiteral("$250.25"));
        // Pending adds PO-3 and PO-4: 1500.75 - 1234.50 = 266.25. The last tile adds every row:
        // 1500 + 250.25 + 266.25 = 2016.50, with PO-5 counting as zero.
        QCOMPARE(view->tileText(2), QStringLiteral("$266.25"));
        QCOMPARE(view->tileText(3), QStringLiteral("$2,016.50"));
        QCOMPARE(view->filterLabel(3), QStringLiteral("Pending (2)"));
        QAbstractItemModel* model = view->grid()->table()->model();
        QCOMPARE(model->rowCount(), 5);
        // The minus sign stands after the dollar sign, and the missing amount of PO-5 in the next
        // row reads as zero, not as an empty cell.
        QCOMPARE(model->index(3, 6).data().toString(), QStringLiteral("$-1,234.50"));
        QCOMPARE(model->index(4, 6).data().toString(), QStringLiteral("$0.00"));

        view->setFilter(CassPaymentStatusFilter::pending);
        QCOMPARE(model->rowCount(), 2);
        // The first column numbers the rows in view: PO-4 is fourth in the report but second among
        // the pending ones. The total tile below stays at the sum of the whole range.
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("2"));
        QCOMPARE(view->tileText(3), QStringLiteral("$2,016.50"));
        view->setFilter(CassPaymentStatusFilter::all);
        QTest::keyClicks(view->grid()->searchField()->editor(), QStringLiteral("1500"));
        // The search looks at the plain amount, so "1500" finds 1500 and 1500.75. The formatted
        // "1,500" typed next finds nothing, although the first tile reads that way.
        QTRY_COMPARE(model->rowCount(), 2);
        view->grid()->searchField()->editor()->clear();
        QTest::keyClicks(view->grid()->searchField()->editor(), QStringLiteral("1,500"));
        QTRY_COMPARE(view->grid()->messageText(), QStringLiteral("No data found"));
        // Still the single request of the complete range: the filter and both searches worked on
        // the rows already loaded.
        QCOMPARE(server.requests().size(), 1);
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            view->grid()->searchField()->editor()->clear();
            QTest::keyClick(view->grid()->searchField()->editor(), Qt::Key_Backspace);
            QTest::qWait(100);
            tree.window.grab().save(QDir(dir).filePath(QStringLiteral("cass_status_1366.png")));
        }
    }
};

FERROLYN_TEST_MAIN(TstCassPaymentStatus)
#include "tst_cass_payment_status.moc"
