// Cell placement of a priced line inside the order screens, at the window
// widths the app runs at: the quantity unit, the unit price, the pricing unit
// and the extended price never overlap.

#include "features/purchase_order/controller/po_controller_rig.h"

#include "core/router/app_router.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/line_items/cells/price_cell.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/product_search/create_po_unit_dropdown.h"
#include "ui/desktop/purchasing/order_screen.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Stands for a signed-in buyer with the admin role, which the router asks for through its lambda.
// The user is assigned before its fields are written, since the arrow needs a value to point at.
RedirectInput rowLayoutBuyerInput()
{
    RedirectInput in;
    in.environmentApplied = true;
    in.clientId = QStringLiteral("ferrolyn");
    in.user = RedirectUser{};
    in.user->type = QStringLiteral("BUYER");
    in.user->role = QStringLiteral("admin");
    return in;
}

// One order screen in the app's tree, as the screens' own tests build it.
struct RowLayoutScreen : PoRig {
    // Pairs each window width with a height: 1366 gets 768 and 1920 gets 1080.
    RowLayoutScreen(PoMode mode, int width) : PoRig(mode), tree(width, width > 1500 ? 1080 : 768)
    {
        // The two delivery paths are answered with empty arrays; for other paths the lambda offers
        // no reply of its own.
        route = [](const RecordedRequest& r) -> std::optional<TestReply> {
            if (r.path == QLatin1String("/buyer/delivery-address") || r.path == QLatin1String("/buyer/delivery-dates"))
                return TestReply::json(Json::array());
            return std::nullopt;
        };
        installPoControllerHooks(*container);
    }
    // The widgets go first, while the tree, router and container they were built on still exist,
    // because members and the base are destroyed after this body. settle() then lets work left
    // over from the deletion run. If show() was never called, layout is null and the delete does
    // nothing.
    ~RowLayoutScreen()
    {
        delete layout;
        settle();
    }
    // The empty draft list is supplied before the view is built. The caller must check the result,
    // as the events have not been spun when the window fails to show.
    bool show()
    {
        list(Json::array());
        auto* pageLayout = new QVBoxLayout(tree.page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        layout = new LockedDesktopLayout(tree.page);
        pageLayout->addWidget(layout);
        view = new OrderScreenView(*container, router, mode, nullptr);
        layout->setContent(view);
        if (!tree.show())
            return false;
        spin();
        return true;
    }

    AppWindowTree tree;
    AppRouter router{[] { return rowLayoutBuyerInput(); }};
    LockedDesktopLayout* layout = nullptr;
    OrderScreenView* view = nullptr;
};

// Both amounts are handed in and not worked out from the quantity of 25. They need not agree with
// it: the tests are after how much room their digits take.
CreatePoLine pricedLine(const QString& qtyUnit, const QString& priceUnit, double unitPrice, double extended)
{
    CreatePoLine line = CreatePoLine::empty(1);
    line.product = makeProductRow(productJson(101));
    line.description = QStringLiteral("W 8 X 18 X 25' A992/A572-50");
    line.quantity = 25;
    line.quantityUnit = qtyUnit;
    line.pricingUnit = priceUnit;
    line.unitPrice = unitPrice;
    line.extendedPrice = extended;
    return line;
}

// QRect::right() is the last pixel inside, so a box 10 wide at 10 reads 10..19.
QString rectText(const QRect& r)
{
    return QStringLiteral("%1..%2").arg(r.left()).arg(r.right());
}

} // namespace

class TestLineRowLayout : public QObject {
    Q_OBJECT
private slots:
    void pricedCellsDoNotOverlap_data()
    {
        QTest::addColumn<int>("width");
        // The mode travels as an int and is cast back to PoMode in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("qtyUnit");
        QTest::addColumn<QString>("priceUnit");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("extended");
        // Two widths, two modes and two unit pairs make eight rows. The second pair puts a
        // four-decimal price beside a five-figure total, which strains the price and extended
        // columns.
        for (int width : {1366, 1920}) {
            for (PoMode mode : {PoMode::Quote, PoMode::Purchase}) {
                const char* name = mode == PoMode::Quote ? "quote" : "purchase";
                QTest::addRow("%s %d FT/CWT", name, width)
                    << width << int(mode) << QStringLiteral("FT") << QStringLiteral("CWT") << 119.49 << 171.69;
                QTest::addRow("%s %d PC/LB, five-figure total", name, width)
                    << width << int(mode) << QStringLiteral("PC") << QStringLiteral("LB") << 0.5512 << 12345.67;
            }
        }
    }

    void pricedCellsDoNotOverlap()
    {
        QFETCH(int, width);
        QFETCH(int, mode);
        QFETCH(QString, qtyUnit);
        QFETCH(QString, priceUnit);
        QFETCH(double, unitPrice);
        QFETCH(double, extended);
        RowLayoutScreen screen(PoMode(mode), width);
        QVERIFY(screen.show());
        LineItemsTable* table = screen.view->linesTable();
        // The line reaches the table through the mode's lines, as a priced draft's do.
        screen.select(QStringLiteral("d1"));
        screen.lines().loadFromLines({pricedLine(qtyUnit, priceUnit, unitPrice, extended)});
        // The line reaches the table through the event loop, so the row is polled for. A row may
        // exist before its line does, and having a unit price is the sign that the line arrived.
        QTRY_VERIFY(table->builtRow(0) && table->builtRow(0)->inputs().line.unitPrice);
        screen.settle();
        // Fetched again after settling, because the pointer seen while polling may no longer be
        // the row in use.
        CreatePoLineRow* row = table->builtRow(0);
        QVERIFY(row);
        QCOMPARE(row->lineNumber(), 1);

        const QRect qtyUnitBox = row->quantityUnitDropdown()->geometry();
        const QRect priceBox = row->priceCell()->geometry();
        const QRect priceUnitBox = row->pricingUnitDropdown()->geometry();
        const QRect extBox = row->extendedPriceTextRect();
        QVERIFY(row->quantityUnitDropdown()->isVisible());
        QVERIFY(row->priceCell()->isVisible());
        QVERIFY(!extBox.isEmpty());
        const QString all = QStringLiteral("unit %1, price %2, price unit %3, ext %4")
                                .arg(rectText(qtyUnitBox), rectText(priceBox), rectText(priceUnitBox), rectText(extBox));
        // With inclusive right edges a strict comparison is exact: a box ending at 99 may be
        // followed by one starting at 100. On failure the message gives all four spans, not only
        // the pair that collided.
        QVERIFY2(qtyUnitBox.right() < priceBox.left(), qPrintable(all));
        QVERIFY2(priceBox.right() < priceUnitBox.left(), qPrintable(all));
        QVERIFY2(priceUnitBox.right() < extBox.left(), qPrintable(all));
        QVERIFY2(extBox.right() <= row->width(), qPrintable(all));
        QCOMPARE(int(table->inputs().lines.size()), 1);

        // Runs after the checks, so a row that fails leaves no picture. Mode, width and quantity
        // unit keep the eight file names apart, as in line_row_quote_1366_FT.png.
        if (qEnvironmentVariableIsSet("FERROLYN_SHOT_DIR"))
            screen.tree.window.grab().save(QStringLiteral("%1/line_row_%2_%3_%4.png")
                                               .arg(qEnvironmentVariable("FERROLYN_SHOT_DIR"))
                                               .arg(mode == int(PoMode::Quote) ? "quote" : "purchase")
                                               .arg(width)
                                               .arg(qtyUnit));
    }
};

FERROLYN_TEST_MAIN(TestLineRowLayout)
#include "tst_line_row_layout.moc"
