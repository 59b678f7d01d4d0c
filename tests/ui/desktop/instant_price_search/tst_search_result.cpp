/*
 * Checks that a search result row speaks its text, shows its select-all pill and routes clicks as
 * its inputs say. Each test slot runs once per row of the table in the matching "_data" slot. The
 * callbacks write to local lists, and comparing a whole list catches a missing call as well as an
 * extra one. Pointer state comes from the hover helper, which has to run before the pill can be
 * clicked.
 */
#include "ui/desktop/instant_price_search/search_result/search_result.h"

#include "support/hover_events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::hover;

namespace {

// The match on the accessible name is exact and the first hit wins. The result is null when no
// button has that name, so callers verify it before use.
QAbstractButton* buttonNamed(QWidget* row, const QString& name)
{
    for (auto* b : row->findChildren<QAbstractButton*>())
        if (b->accessibleName() == name)
            return b;
    return nullptr;
}

} // namespace

class TestSearchResult : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spokenLabel_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped, two decimals") << "Beam" << 1234.5 << 2 << "Beam, $1,234.50 per CWT";
        QTest::newRow("lines joined") << "Angle 2 x 2\nA36\n20 ft" << 3.0 << 2 << "Angle 2 x 2, A36, 20 ft, $3.00 per CWT";
        // The minus sits between the dollar sign and the digits, not in front of the dollar sign.
        QTest::newRow("minus before the grouped digits") << "Credit" << -1234.5 << 2 << "Credit, $-1,234.50 per CWT";
        // The fifth decimal is rounded, not cut: 0.12345 becomes 0.1235.
        QTest::newRow("four decimals") << "Plate" << 0.12345 << 4 << "Plate, $0.1235 per CWT";
    }
    void spokenLabel()
    {
        QFETCH(QString, description);
        QFETCH(double, price);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(searchResultSpokenLabel(description, price, decimals, "CWT"), expected);
        // The row is built from the same values, so its accessible name has to agree with the free
        // function.
        SearchResultRow row({description, price, "CWT", decimals});
        QCOMPARE(row.accessibleName(), expected);
    }

    // The pill shows only on a selected row under the pointer.
    void selectAllPill_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pill");
        QTest::newRow("selected, not hovered") << true << false << false;
        QTest::newRow("selected and hovered") << true << true << true;
        QTest::newRow("hovered, not selected") << false << true << false;
    }
    void selectAllPill()
    {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(bool, pill);
        QList<bool> hoverReports;
        // The last flag sets the pill's name: false here gives "Select all lines", while the click
        // test passes true and looks for "Unselect all lines".
        SearchResultRowInputs in{"Beam", 1, "CWT", 2, selected, false};
        in.onHoverChanged = [&](bool h) { hoverReports.append(h); };
        SearchResultRow row(in);
        row.resize(700, 80);
        row.show();
        hover(&row, hovered);
        QCOMPARE(row.selectAllPillShown(), pill);
        QAbstractButton* pillButton = buttonNamed(&row, "Select all lines");
        QVERIFY(pillButton);
        QCOMPARE(pillButton->isVisible(), row.selectAllPillShown());
        // This has to come before the leave below, which may add a report of its own. A row that
        // was not entered must have reported nothing.
        QCOMPARE(hoverReports, hovered ? QList<bool>{true} : QList<bool>{});
        hover(&row, false);
        QVERIFY(!row.selectAllPillShown());
    }

    // Clicks on the price or the pill never reach the row.
    void clicksGoToOneAction_data()
    {
        QTest::addColumn<QString>("target"); // "row", "Edit price", "Unselect all lines"
        QTest::addColumn<QString>("expected");
        QTest::newRow("row") << "row" << "tap";
        QTest::newRow("price") << "Edit price" << "edit";
        QTest::newRow("pill") << "Unselect all lines" << "all";
    }
    void clicksGoToOneAction()
    {
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QStringList calls;
        SearchResultRowInputs in{"Beam\nA36", 10, "LB", 4, true, true};
        in.onTap = [&] { calls << "tap"; };
        in.onEditPrice = [&] { calls << "edit"; };
        in.onToggleSelectAll = [&] { calls << "all"; };
        SearchResultRow row(in);
        row.resize(700, row.heightForWidth(700));
        row.show();
        // Without the pointer on the row the pill stays hidden, and the visibility check below
        // would fail for it.
        hover(&row, true);
        if (target == "row") {
            QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(30, row.height() - 5));
        } else {
            QAbstractButton* b = buttonNamed(&row, target);
            QVERIFY(b && b->isVisible());
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        }
        QCOMPARE(calls, QStringList{expected});
    }
};

FERROLYN_TEST_MAIN(TestSearchResult)
#include "tst_search_result.moc"
