// The product listing screen in the app's window tree over a small catalogue:
// the columns the catalogue's first row names, the bundle toggles narrowing
// the rows at once, a header sorting the whole list, the copy button putting
// the search text on the clipboard with one bubble, and a failed load.

#include "ui/desktop/admin/catalog/product_listing_screen.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/primitives/form_input_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace tst_product_listing_screen_detail {

// Four products that differ in the ways the tests need. The ids are a text, two numbers and one
// missing; Ft_Bdl is 400, 0, the text "0" and false; the third row has a key that the first lacks.
// Changing a value or the order here changes the expected lists in nearly all the tests below.
std::shared_ptr<const ProductRows> smallCatalogue()
{
    // Inside a raw string the \n stays two characters, which the JSON parser turns into a real
    // line break in the first description.
    return std::make_shared<const ProductRows>(ProductRows{
        Json::parse(R"({"Product_ID":"W-10","UI_Description":"Wide flange\nA992","Key1":"W8x10","Key2":"","Key10":"20ft",
                       "Ft_Bdl":400,"Pc_Bdl":null,"Zero_Bdl":null,"PUM_Dropdown_Options":"CWT, LB, FT, EA",
                       "Order_Increment_FT":20,"Order_Increment_EA":1})"),
        Json::parse(R"({"Product_ID":7,"UI_Description":"Plate","Key1":"PL","Key10":"1/2","Ft_Bdl":0,"Pc_Bdl":12,
                       "PUM_Dropdown_Options":"CWT, LB, EA","Order_Increment_EA":1})"),
        Json::parse(R"({"UI_Description":"No id","Key1":"HSS","Ft_Bdl":"0","Pc_Bdl":3,"Later_Only":"x"})"),
        Json::parse(R"({"Product_ID":12,"UI_Description":"Angle","Key1":"L2x2","Ft_Bdl":false})")});
}

// One screen in its own window, plus a count of its loads. The loader lambda keeps a pointer to
// this object, so a Rig must stay where it was built. The screen is a child of the tree's page and
// is destroyed with it unless a test deletes it sooner.
struct Rig {
    AppWindowTree tree;
    ProductListingScreen* screen;
    int fetches = 0;

    explicit Rig(std::function<std::shared_ptr<const ProductRows>()> make, int width = 1366) : tree(width, 768)
    {
        screen = new ProductListingScreen(
            [this, make]() -> QCoro::Task<std::shared_ptr<const ProductRows>> {
                ++fetches;
                // If make() throws, the task keeps the exception and rethrows it where it is
                // awaited. That is how a test stages a failed load.
                co_return make();
            },
            tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
    }

    // Read from the model the table shows, in model column order, so the position of a title is
    // also the index to pass to column() and clickHeader().
    QStringList headers() const
    {
        QStringList out;
        QAbstractItemModel* model = screen->grid()->table()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            out << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
    // Lists the rows as the table's model presents them, after filtering and sorting, so the
    // length is also the number of rows left.
    QStringList column(int c) const
    {
        QStringList out;
        QAbstractItemModel* model = screen->grid()->table()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, c).data(Qt::DisplayRole).toString();
        return out;
    }
    void clickHeader(int section) const
    {
        QHeaderView* header = screen->grid()->table()->horizontalHeader();
        // A click outside the visible part of the header would miss the section, so it is scrolled
        // into view first. This uses the cell in row 0, so the list must not be empty.
        screen->grid()->table()->scrollTo(screen->grid()->table()->model()->index(0, section));
        // The section position is already relative to the viewport and allows for scrolling.
        // Aiming at the middle keeps clear of the edges, where a press would start a resize.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // The centre of row `row`'s copy button, in viewport coordinates.
    QPoint copyButtonOf(int row) const
    {
        QTableView* table = screen->grid()->table();
        const QRect cell = table->visualRect(table->model()->index(row, ProductListingScreen::kCopyColumn));
        // The button is taken to fill a slot 28 units wide at the right end of the cell. At a
        // scale of 1 the point is 14 pixels in from the right edge.
        const int slot = scaledPx(28, UiScale::of(table));
        return QPoint(cell.right() - slot / 2, cell.center().y());
    }
};

// Does nothing unless the environment variable names a folder, so an ordinary run writes no files.
void saveShot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // Lets pending layout and paint events run, so that the picture shows the settled window.
    QApplication::processEvents();
    widget->grab().save(dir + QLatin1Char('/') + name);
}

} // namespace tst_product_listing_screen_detail

namespace listing_rig = tst_product_listing_screen_detail;

// Each test builds its own Rig and waits for the grid's status before it reads or clicks anything,
// because the rows arrive through an asynchronous load. Results are then read back from the
// table's model, the clipboard or the widgets.
class TestProductListingScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void theFirstRowNamesTheColumns()
    {
        listing_rig::Rig rig(listing_rig::smallCatalogue);
        QVERIFY(rig.tree.show());
        QTRY_COMPARE(rig.screen->grid()->status(), AdminDataGrid::Status::Data);
        // "Zero_Bdl" is empty everywhere and "Later_Only" is not in the first row.
        QCOMPARE(rig.headers(), QStringList({"Product ID", "UI Description", "What to Search", "Ft_Bdl", "Pc_Bdl",
                                             "PUM Dropdown Options", "Order_Increment_EA", "Order_Increment_FT"}));
        // The product without an id keeps its row and shows an empty cell; numeric ids read as
        // plain text.
        QCOMPARE(rig.column(0), QStringList({"W-10", "7", "", "12"}));
        QCOMPARE(rig.column(1).first(), QString("Wide flange A992")); // one line
        // The search text joins the filled key fields with one blank. In the first row Key2 is
        // empty and is skipped, so "W8x10" and "20ft" give "W8x10 20ft" without a double blank.
        QCOMPARE(rig.column(2), QStringList({"W8x10 20ft", "PL 1/2", "HSS", "L2x2"}));
        QCOMPARE(rig.screen->grid()->totalText(), adminGridTotalLabel(4));
        QVERIFY(rig.screen->ftToggle()->isVisible());
        QVERIFY(rig.screen->pcToggle()->isVisible());
        QVERIFY(!rig.screen->grid()->searchField()->isVisible());
    }

    void theTogglesNarrowTheRowsWithoutLoadingAgain()
    {
        listing_rig::Rig rig(listing_rig::smallCatalogue);
        QVERIFY(rig.tree.show());
        QTRY_COMPARE(rig.screen->grid()->status(), AdminDataGrid::Status::Data);
        // Clicks near the left edge, where the box itself is drawn, since the middle of a wide
        // check box can lie outside its clickable area.
        QTest::mouseClick(rig.screen->ftToggle(), Qt::LeftButton, {}, QPoint(8, rig.screen->ftToggle()->height() / 2));
        // 400 and the text "0" count; 0 and false do not.
        QCOMPARE(rig.column(0), QStringList({"W-10", ""}));
        QTest::mouseClick(rig.screen->pcToggle(), Qt::LeftButton, {}, QPoint(8, rig.screen->pcToggle()->height() / 2));
        // With both toggles on a row must pass both. "W-10" has no Pc_Bdl and 7 has an Ft_Bdl of
        // 0, which leaves the row without an id, with "0" and 3.
        QCOMPARE(rig.column(0), QStringList({""}));
        rig.screen->ftToggle()->click();
        QCOMPARE(rig.column(0), QStringList({"7", ""}));
        rig.screen->pcToggle()->click();
        QCOMPARE(rig.column(0).size(), 4);
        // Still one load after four toggle changes: the filter works on the rows already held.
        QCOMPARE(rig.fetches, 1);
    }

    void aHeaderSortsTheWholeListThenRestoresIt()
    {
        listing_rig::Rig rig(listing_rig::smallCatalogue);
        QVERIFY(rig.tree.show());
        QTRY_COMPARE(rig.screen->grid()->status(), AdminDataGrid::Status::Data);
        rig.clickHeader(0);
        // Ascending order puts the empty id first, then numbers by value, then text. Compared as
        // text, "12" would come before "7".
        QCOMPARE(rig.column(0), QStringList({"", "7", "12", "W-10"}));
        rig.clickHeader(0);
        QCOMPARE(rig.column(0), QStringList({"W-10", "12", "7", ""}));
        // The third click on the same header drops the sorting and brings back the catalogue's own
        // order.
        rig.clickHeader(0);
        QCOMPARE(rig.column(0), QStringList({"W-10", "7", "", "12"}));
        rig.clickHeader(2); // by the search text
        QCOMPARE(rig.column(2), QStringList({"HSS", "L2x2", "PL 1/2", "W8x10 20ft"}));
    }

    void theCopyButtonCopiesTheSearchTextWithOneBubble()
    {
        listing_rig::Rig rig(listing_rig::smallCatalogue);
        QVERIFY(rig.tree.show());
        QTRY_COMPARE(rig.screen->grid()->status(), AdminDataGrid::Status::Data);
        // The clipboard is shared and may hold text from elsewhere, so it is emptied before the
        // copies are checked.
        QApplication::clipboard()->clear();
        QWidget* viewport = rig.screen->grid()->table()->viewport();
        // A press on the text itself copies nothing.
        const QRect cell = rig.screen->grid()->table()->visualRect(rig.screen->grid()->table()->model()->index(1, 2));
        // Ten pixels in from the left is inside the same cell but away from the button at its
        // right end.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
        QVERIFY(!rig.screen->copiedBubble());

        QTest::mousePress(viewport, Qt::LeftButton, {}, rig.copyButtonOf(1));
        // Checked before the mouse is released: the copy happens on the press.
        QCOMPARE(QApplication::clipboard()->text(), QString("PL 1/2"));
        // A QPointer turns null when its widget is destroyed, so the test can watch the bubble go
        // without touching freed memory.
        QPointer<QWidget> first = rig.screen->copiedBubble();
        QVERIFY(first);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rig.copyButtonOf(1));
        QTest::mousePress(viewport, Qt::LeftButton, {}, rig.copyButtonOf(0));
        QCOMPARE(QApplication::clipboard()->text(), QString("W8x10 20ft"));
        QVERIFY(!first); // the earlier bubble went at once
        QPointer<QWidget> second = rig.screen->copiedBubble();
        QVERIFY(second);
        // Searched from the window down, so a leftover bubble would be counted wherever it hangs
        // in the tree.
        QCOMPARE(rig.tree.window.findChildren<QLabel*>("productListingCopiedBubble").size(), 1);
        // Above the press point, and gone after its two seconds.
        const QPoint press = viewport->mapTo(&rig.tree.window, rig.copyButtonOf(0));
        // Both sides are in window coordinates, the press point having been mapped there from the
        // table's viewport.
        QTRY_VERIFY(second->geometry().bottom() < press.y());
        // Two pixels of slack absorb the rounding of the centre.
        QVERIFY(std::abs(second->geometry().center().x() - press.x()) <= 2);
        QTRY_VERIFY_WITH_TIMEOUT(!second, 4000);

        // A bubble still showing goes with the screen.
        QTest::mousePress(viewport, Qt::LeftButton, {}, rig.copyButtonOf(2));
        QPointer<QWidget> third = rig.screen->copiedBubble();
        QVERIFY(third);
        // Deleting a child widget also removes it from its parent, so the window does not delete
        // it again when the Rig goes. Nothing may use rig.screen after this.
        delete rig.screen;
        QVERIFY(!third);
    }

    void aFailedLoadSaysSoAndShowsNoToggles()
    {
        // The return type has to be spelled out: a lambda that only throws is deduced as void and
        // would not fit the Rig's parameter.
        listing_rig::Rig rig([]() -> std::shared_ptr<const ProductRows> { throw std::runtime_error("decryption failed"); });
        QVERIFY(rig.tree.show());
        QTRY_COMPARE(rig.screen->grid()->status(), AdminDataGrid::Status::Failed);
        // The admin sees a fixed sentence, not the text of the exception.
        QCOMPARE(rig.screen->grid()->messageText(), QString("Could not load the product catalog."));
        QVERIFY(!rig.screen->ftToggle()->isVisible());
    }

    void anEmptyCatalogueShowsNoRows()
    {
        // The list is empty but the pointer is not null. An empty catalogue counts as a successful
        // load, so the status is Data and only the message differs.
        listing_rig::Rig rig([] { return std::make_shared<const ProductRows>(); });
        QVERIFY(rig.tree.show());
        QTRY_COMPARE(rig.screen->grid()->status(), AdminDataGrid::Status::Data);
        QCOMPARE(rig.screen->grid()->messageText(), QString("No Rows To Show"));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void screenshots()
    {
        QFETCH(int, width);
        listing_rig::Rig rig(listing_rig::smallCatalogue, width);
        QVERIFY(rig.tree.show());
        QTRY_COMPARE(rig.screen->grid()->status(), AdminDataGrid::Status::Data);
        // Every column fits or the table scrolls: no column is squeezed under its width.
        QHeaderView* header = rig.screen->grid()->table()->horizontalHeader();
        // At a scale of 1 the first column must be at least 199 pixels wide; the one pixel allows
        // for rounding. This check runs even when no pictures are saved.
        QVERIFY(header->sectionSize(0) >= scaledPx(200, UiScale::of(rig.screen)) - 1);
        listing_rig::saveShot(&rig.tree.window, QStringLiteral("product_listing_%1.png").arg(width));
    }
};

FERROLYN_TEST_MAIN(TestProductListingScreen)
#include "tst_product_listing_screen.moc"
