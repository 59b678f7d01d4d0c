// The payment status report: state of each row, totals of the whole range
// whatever the filter or search, money texts, local search and filter, no
// request until both dates are chosen, a failed request retried with growing
// waits, "To" kept on or after "From", and range, filter, search and rows
// kept for the next visit.

#include "ui/desktop/admin/payments/cass_payment_status_screen.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QAbstractItemModel>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Six items, five of them objects. By state the amounts add up to: success 1500 (PO-1, and PO-5
// without an amount), failed 250.25 (PO-2), pending 1500.75 - 1234.50 = 266.25 (PO-3 with a text
// flag, PO-4 with no flag). The bare 7 has to be dropped without failing the load. Changing an
// amount here changes the tile texts checked below.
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

    void rowStates_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("state");
        QTest::newRow("1 is success") << Json(1) << "Success";
        QTest::newRow("0 is failed") << Json(0) << "Failed";
        // Only a number or a boolean decides a state. The text "true" is not read as success; it
        // counts as undecided, just like a null.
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

    // A field of the wrong kind throws instead of reading as zero or empty, so a malformed amount
    // cannot slip into the totals. A reply that lacks the list altogether is milder: it yields no
    // rows and no exception.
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
        options.state = &m_state;
        AppWindowTree tree(1366, 800);
        // The fetch lambda copies this shared pointer, so the service lives at least as long as
        // the report that calls it.
        const auto service = std::make_shared<CassPaymentStatusService>(ApiClient(options));
        CassPaymentStatusReport report([service](QDate from, QDate to) { return service->getReply(from, to); });
        auto* view = new CassPaymentStatusView(&report, tree.page);
        tree.page->setLayout(new QVBoxLayout);
        tree.page->layout()->addWidget(view);
        QVERIFY(tree.show());
        // With "To" still missing the range is incomplete. The short wait runs the event loop, so
        // a request sent by mistake would have time to reach the server before the count is
        // checked.
        view->setRange(QDate(2026, 12, 1), std::nullopt);
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 0);
        view->setRange(QDate(2026, 12, 1), QDate(2026, 12, 27));
        // The first complete range starts the load; the tiles and the model are read only once the
        // grid reports data.
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QCOMPARE(server.requests().first().query.queryItemValue(QStringLiteral("from_date")), QStringLiteral("2026-12-01"));
        QCOMPARE(view->tileText(0), QStringLiteral("$1,500.00"));
        QCOMPARE(view->tileText(1), QStringLiteral("$250.25"));
        // Pending total: 1500.75 + (-1234.50) = 266.25. A negative amount lowers the sum.
        QCOMPARE(view->tileText(2), QStringLiteral("$266.25"));
        // All states together: 1500.00 + 250.25 + 266.25 = 2016.50.
        QCOMPARE(view->tileText(3), QStringLiteral("$2,016.50"));
        QCOMPARE(view->filterLabel(3), QStringLiteral("Pending (2)"));
        QAbstractItemModel* model = view->grid()->table()->model();
        // Five rows from six items: the bare number is not listed.
        QCOMPARE(model->rowCount(), 5);
        // Row 3 is PO-4. The minus sign stands after the dollar sign, and the thousands are
        // grouped.
        QCOMPARE(model->index(3, 6).data().toString(), QStringLiteral("$-1,234.50"));
        // PO-5 carries no amount and is shown as zero, not as a blank cell.
        QCOMPARE(model->index(4, 6).data().toString(), QStringLiteral("$0.00"));

        view->setFilter(CassPaymentStatusFilter::pending);
        QCOMPARE(model->rowCount(), 2);
        // The first column numbers the rows that are shown, not the rows of the reply: PO-4 is
        // fourth in the reply but second among the pending ones.
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("2"));
        QCOMPARE(view->tileText(3), QStringLiteral("$2,016.50"));
        view->setFilter(CassPaymentStatusFilter::all);
        // The search runs on the plain amount, so "1500" finds 1500 (PO-1) and 1500.75 (PO-3). The
        // grouped form "1,500", as the cell prints it, finds nothing further down.
        QTest::keyClicks(view->grid()->searchField()->editor(), QStringLiteral("1500"));
        QTRY_COMPARE(model->rowCount(), 2);
        view->grid()->searchField()->editor()->clear();
        QTest::keyClicks(view->grid()->searchField()->editor(), QStringLiteral("1,500"));
        QTRY_COMPARE(view->grid()->messageText(), QStringLiteral("No data found"));
        QCOMPARE(server.requests().size(), 1);
        // A second visit finds the range, filter, search and rows as they were, without a request.
        view->setFilter(CassPaymentStatusFilter::failed);
        // The report outlives the view, and the range, filter, search text and rows are held
        // there. A new view on the same report has to pick them all up.
        delete view;
        auto* again = new CassPaymentStatusView(&report, tree.page);
        tree.page->layout()->addWidget(again);
        // Compared without waiting: the kept rows must be there as soon as the view is built,
        // before the event loop runs again.
        QCOMPARE(again->grid()->status(), AdminDataGrid::Status::Data);
        QCOMPARE(again->fromField()->date(), QDate(2026, 12, 1));
        QCOMPARE(again->toField()->date(), QDate(2026, 12, 27));
        QCOMPARE(again->grid()->searchField()->editor()->text(), QStringLiteral("1,500"));
        QCOMPARE(again->tileText(3), QStringLiteral("$2,016.50"));
        // The text is removed by a key press, as a user would do it; QLineEdit emits textEdited
        // for that but not for clear().
        again->grid()->searchField()->editor()->selectAll();
        QTest::keyClick(again->grid()->searchField()->editor(), Qt::Key_Delete);
        // One row is left because the "failed" filter was kept as well: only PO-2 failed. With the
        // filter lost, all five rows would show.
        QTRY_COMPARE(again->grid()->table()->model()->rowCount(), 1);
        QCOMPARE(server.requests().size(), 1);
        view = again;
        // The picture is taken only when the variable names a directory; an ordinary run skips
        // this block.
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            view->grid()->searchField()->editor()->clear();
            QTest::keyClick(view->grid()->searchField()->editor(), Qt::Key_Backspace);
            QTest::qWait(100);
            tree.window.grab().save(QDir(dir).filePath(QStringLiteral("cass_status_1366.png")));
        }
    }

    void failedLoadsAreRetried_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("wrongKind");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("status");
        // Three failed tries and the one that succeeds make four requests.
        QTest::newRow("three failures, then rows") << 3 << false << 4 << int(CassPaymentStatusReport::Status::data);
        // 99 is simply more than the report will ever try: the first request and ten retries make
        // 11, and then the status is error.
        QTest::newRow("every try fails") << 99 << false << 11 << int(CassPaymentStatusReport::Status::error);
        // Here the fetch itself succeeds and reading the row throws. Asking again would bring the
        // same row, so one request is all that is made.
        QTest::newRow("a row of the wrong kind is not retried") << 0 << true << 1 << int(CassPaymentStatusReport::Status::error);
    }
    void failedLoadsAreRetried()
    {
        QFETCH(int, failures);
        QFETCH(bool, wrongKind);
        QFETCH(int, requests);
        QFETCH(int, status);
        // Both locals are captured by reference and declared before the report, so they are
        // destroyed after it.
        int calls = 0;
        QList<int> waits;
        CassPaymentStatusReport report(
            [&](QDate, QDate) -> QCoro::Task<Json> {
                // The count goes up before the comparison: with 3 failures, calls 1 to 3 throw and
                // call 4 answers.
                if (++calls <= failures)
                    throw std::runtime_error("connection refused");
                co_return wrongKind ? Json::array({Json{{"amount_paid", "12"}}}) : statusRows();
            },
            [&](int ms) -> QCoro::Task<void> {
                // The wait is recorded but not served. Real waits in the case that fails every
                // time would add up to 38.2 seconds.
                waits << ms;
                co_return;
            });
        report.setRange(QDate(2026, 12, 1), QDate(2026, 12, 2));
        QTRY_VERIFY(report.status() != CassPaymentStatusReport::Status::loading);
        QCOMPARE(report.requests(), requests);
        QCOMPARE(int(report.status()), status);
        // The wait doubles from 200 ms until it reaches 6400 ms and then stays there; ten waits
        // lie between eleven requests.
        if (failures == 99)
            QCOMPARE(waits, (QList<int>{200, 400, 800, 1600, 3200, 6400, 6400, 6400, 6400, 6400}));
    }

    void toStaysOnOrAfterFrom()
    {
        int calls = 0;
        CassPaymentStatusReport report([&](QDate, QDate) -> QCoro::Task<Json> {
            ++calls;
            co_return Json::array();
        });
        AppWindowTree tree(1366, 800);
        auto* view = new CassPaymentStatusView(&report, tree.page);
        QVERIFY(tree.show());
        // Dates are taken relative to today, so the test does not depend on the day it runs.
        // "From" alone starts no request.
        view->fromField()->setDate(QDate::currentDate().addDays(-10));
        QCOMPARE(calls, 0);
        // Twenty days back lies before "From" at ten days back, so "To" ends up on the same day as
        // "From" and the range is never reversed. That completes the range, and exactly one load
        // follows.
        view->toField()->setDate(QDate::currentDate().addDays(-20));
        QCOMPARE(report.toDate(), report.fromDate());
        QTRY_COMPARE(calls, 1);
        // Each field limits the other: "To" cannot go below "From", and "From" cannot go above
        // "To". Both limits are ten days back here, as the range is a single day.
        QCOMPARE(view->toField()->minimumDate(), QDate::currentDate().addDays(-10));
        QCOMPARE(view->fromField()->maximumDate(), QDate::currentDate().addDays(-10));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it;
// without that the class's meta-object would be undefined at link time.
FERROLYN_TEST_MAIN(TstCassPaymentStatus)
#include "tst_cass_payment_status.moc"
