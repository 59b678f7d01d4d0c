/*
 * Drives the step that turns the items of a bill into purchase order lines. A table row feeds JSON
 * items through bomItemsIntoLines together with a small catalogue and remembered part numbers, and
 * the notifier's lines are then compared as compact text. Items that yield no product leave no
 * line and the rest are numbered from 1 without holes. Separate slots cover the choice of quantity
 * unit, the ids that must be looked up first, and the difference between an empty item list and a
 * list without products.
 */
#include "features/purchase_order/state/bom_item_lines.h"

#include <QTest>

using namespace ferrolyn;

namespace bom_item_lines_test {

// Catalogue rows 7 and 8; the company remembers a part number for 7 and 9.
PoProductRows catalogue()
{
    // Rows are keyed by the product id as text, so an item may name product 8 as a number or as
    // "8" and reach the same row.
    PoProductRows rows;
    rows.insert(QStringLiteral("7"), makeProductRow(Json{{"Product_ID", 7}, {"UI_Description", "W8X10 A992 20'"}}));
    rows.insert(QStringLiteral("8"), makeProductRow(Json{{"Product_ID", 8}, {"UI_Description", "C6X8.2 A36 20'"}}));
    return rows;
}

PoPartNumberTags remembered()
{
    // 9 has a tag but no catalogue row, which lets a test show that a product given whole still
    // gets its remembered number.
    return {{QStringLiteral("7"), QStringLiteral("REM-7")}, {QStringLiteral("9"), QStringLiteral("REM-9")}};
}

// One line as "number:product:qty:domestic:tag:status".
QString lineText(const CreatePoLine& l)
{
    // The product is wrapped twice, so both the outer and the inner value are checked before the
    // double dereference; a line without a product prints an empty field.
    const QString product = l.product && *l.product ? jsonToText((**l.product).value("Product_ID", Json())) : QString();
    return QStringLiteral("%1:%2:%3:%4:%5:%6")
        .arg(l.lineNumber)
        .arg(product)
        .arg(l.quantity ? QString::number(*l.quantity) : QStringLiteral("-"))
        .arg(l.domesticOnly ? 1 : 0)
        .arg(l.productTag.value_or(QStringLiteral("-")))
        .arg(l.lineStatus.value_or(QStringLiteral("-")));
}

} // namespace bom_item_lines_test

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestBomItemLines : public QObject {
    Q_OBJECT
private slots:
    void itemsBecomeGaplessLines_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("no product, A, B") << R"([{"selected_products": []}, {"selected_products": [7], "qty": 3},
                                                 {"selected_products": ["8"], "qty": 1}])"
                                          << QStringList{"1:7:3:0:REM-7:-", "2:8:1:0:-:-"};
        // 99 is not in the catalogue, the second item selects nothing and "7" is a bare text
        // instead of a list, so just the fourth item gives a line, and it is number 1.
        QTest::addRow("an id the catalogue lacks, no selection at all")
            << R"([{"selected_products": [99]}, {"qty": 2}, {"selected_products": "7"}, {"selected_products": [8]}])"
            << QStringList{"1:8:-:0:-:-"};
        QTest::addRow("a product row given whole")
            << R"([{"selected_products": [{"Product_ID": 9, "UI_Description": "PL 1/4"}], "qty": 2}])"
            << QStringList{"1:9:2:0:REM-9:-"};
        // Numbers written as text are read, with blanks around them ignored and fractions kept.
        // Empty, unreadable and missing quantities leave the quantity unset, but the line itself
        // stays.
        QTest::addRow("quantities") << R"([{"selected_products": [7], "qty": "12"}, {"selected_products": [7], "qty": "12.5"},
                                           {"selected_products": [7], "qty": " 7 "}, {"selected_products": [7], "qty": ""},
                                           {"selected_products": [7], "qty": "abc"}, {"selected_products": [7]}])"
                                    << QStringList{"1:7:12:0:REM-7:-", "2:7:12.5:0:REM-7:-", "3:7:7:0:REM-7:-",
                                                   "4:7:-:0:REM-7:-", "5:7:-:0:REM-7:-", "6:7:-:0:REM-7:-"};
        // Only the number 1 and the boolean true set the flag; the texts "1" and "true" do not.
        QTest::addRow("domestic flag") << R"([{"selected_products": [8], "domestic_material_only": 1},
                                              {"selected_products": [8], "domestic_material_only": true},
                                              {"selected_products": [8], "domestic_material_only": "1"},
                                              {"selected_products": [8], "domestic_material_only": "true"},
                                              {"selected_products": [8], "domestic_material_only": 0}])"
                                       << QStringList{"1:8:-:1:-:-", "2:8:-:1:-:-", "3:8:-:0:-:-", "4:8:-:0:-:-",
                                                      "5:8:-:0:-:-"};
        QTest::addRow("own part number over the remembered one, an empty one does not count")
            << R"([{"selected_products": [7], "product_tag": "OWN"}, {"selected_products": [7], "product_tag": ""},
                   {"selected_products": [8], "product_tag": "OWN-8"}])"
            << QStringList{"1:7:-:0:OWN:-", "2:7:-:0:REM-7:-", "3:8:-:0:OWN-8:-"};
        QTest::addRow("statuses kept") << R"([{"selected_products": [7], "status": "APPROVED"},
                                              {"selected_products": [], "status": "APPROVED"},
                                              {"selected_products": [8], "status": "SKIPPED"},
                                              {"selected_products": [7], "status": "DELETED"}])"
                                       << QStringList{"1:7:-:0:REM-7:APPROVED", "2:8:-:0:-:SKIPPED", "3:7:-:0:REM-7:DELETED"};
    }
    void itemsBecomeGaplessLines()
    {
        QFETCH(QString, items);
        QFETCH(QStringList, lines);
        using namespace bom_item_lines_test;
        std::vector<Json> list;
        for (const Json& item : Json::parse(items.toStdString()))
            list.push_back(item);
        PoLinesNotifier n;
        // Seven blank lines are loaded beforehand while no table row expects more than six, so a
        // line left over from the old list would show up as an extra entry.
        n.loadFromLines({CreatePoLine::empty(1), CreatePoLine::empty(2), CreatePoLine::empty(3), CreatePoLine::empty(4),
                         CreatePoLine::empty(5), CreatePoLine::empty(6), CreatePoLine::empty(7)});
        bomItemsIntoLines(n, list, catalogue(), remembered());
        QStringList got;
        for (const CreatePoLine& l : n.lines())
            got << lineText(l);
        QCOMPARE(got, lines);
        // Unit prices stay unset, and even the quantity "abc" does not mark its line as invalid.
        for (const CreatePoLine& l : n.lines())
            QVERIFY(!l.unitPrice && !l.qtyInvalid);
    }

    // The bill's unit where the product is sold in it, else the product's first unit.
    void quantityUnits_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("taken");
        QTest::addRow("EA is pieces") << "EA" << "PC";
        QTest::addRow("feet") << "ft" << "FT";
        QTest::addRow("a unit the product is not sold in") << "TON" << "LB";
        QTest::addRow("none") << "" << "LB";
    }
    void quantityUnits()
    {
        QFETCH(QString, unit);
        QFETCH(QString, taken);
        PoProductRows rows;
        // The order of the options matters: LB comes first and is therefore what "TON" and an
        // empty unit fall back to, while "ft" finds FT regardless of case.
        rows.insert(QStringLiteral("5"), makeProductRow(Json{{"Product_ID", 5}, {"QUM_Dropdown_Options", "LB,FT,PC"}}));
        PoLinesNotifier n;
        bomItemsIntoLines(n, {Json{{"selected_products", Json::array({5})}, {"qty", 4}, {"qty_unit", toStd(unit)}}}, rows, {});
        QCOMPARE(n.lines().at(0).quantityUnit, taken);
    }

    // The ids to look up are those named by id; rows given whole need none.
    void productIdsToLookUp()
    {
        // Only the first entry of a selection counts: [7, 8] asks for 7 and not for 8. The text
        // "12" is taken as an id, and an item without a selection adds nothing.
        const std::vector<Json> items{Json{{"selected_products", Json::array({7, 8})}},
                                      Json{{"selected_products", Json::array({Json{{"Product_ID", 9}}})}},
                                      Json{{"selected_products", Json::array({"12"})}}, Json{{"qty", 1}}};
        QCOMPARE(bomItemProductIds(items), (QStringList{"7", "12"}));
    }

    void noItemsLeaveTheLines()
    {
        PoLinesNotifier n;
        CreatePoLine kept = CreatePoLine::empty(1);
        kept.quantity = 5;
        n.loadFromLines({kept});
        // An empty item list is not a replacement by nothing: the line with quantity 5 must
        // survive the call.
        bomItemsIntoLines(n, {}, bom_item_lines_test::catalogue(), {});
        QCOMPARE(n.lines().size(), std::size_t(1));
        QCOMPARE(n.lines()[0].quantity, std::optional<double>(5));
        // Items none of which names a product leave no line.
        bomItemsIntoLines(n, {Json{{"selected_products", Json::array()}}}, bom_item_lines_test::catalogue(), {});
        QVERIFY(n.lines().empty());
    }
};

// The moc output has to be included below because the Q_OBJECT class is declared in a .cpp file;
// without it the class would have no meta-object code to link.
FERROLYN_TEST_GUILESS_MAIN(TestBomItemLines)
#include "tst_bom_item_lines.moc"
