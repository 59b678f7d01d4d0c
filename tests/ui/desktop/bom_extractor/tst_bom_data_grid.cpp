// The extracted-rows pane in the app's window tree: what the cells show, the
// columns a column-type list gives, edits and deletions forwarded by row id,
// the placeholder, the two buttons' rules, and the grid held read-only while
// Get Pricing runs.

#include "ui/desktop/bom_extractor/parts/bom_data_grid.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The default of one match is the count for which the Matched Product cell shows the name.
// Quantity is "4" in each row built here, so a test that types another number can tell typed text
// from stored text.
BomExtractedRow gridRow(const QString& id, const QString& description, int matches = 1,
                        const QString& product = QStringLiteral("W8X10 A992 40'"))
{
    BomExtractedRow row;
    row.id = id;
    row.description = description;
    row.quantity = QStringLiteral("4");
    row.matchedProduct = product;
    row.matchedProductCount = matches;
    return row;
}

// One call of the pane's edit callback, in its argument order: field, row id, value. The defaulted
// == lets QCOMPARE check a whole list at once, so a missing, doubled or reordered edit fails as
// well as a wrong value.
struct Edit {
    QString field, rowId, value;
    bool operator==(const Edit&) const = default;
};

} // namespace

// QtTest runs all the tests on one object of this class, so the two lists below outlive a single
// test and have to be emptied in init().
class TstBomDataGrid : public QObject {
    Q_OBJECT

    QList<Edit> m_edits;
    // Both lists merely record what the pane reports. Nothing is fed back into its rows, so after
    // an edit or a deletion the model still holds the old data until a test calls setInputs()
    // itself.
    QStringList m_deleted;

    // `in` is taken by value, so a test can keep its own Inputs, change a flag or the rows, and
    // pass them again to setInputs(). Call this once per tree, since a QWidget that has a layout
    // does not accept a second one, and before tree.show().
    BomDataGridShell* shell(AppWindowTree& tree, BomDataGridShell::Inputs in)
    {
        auto* s = new BomDataGridShell(
            std::move(in), [this](const QString& f, const QString& id, const QString& v) { m_edits.append({f, id, v}); },
            [this](const QString& id) { m_deleted << id; }, tree.page);
        tree.page->setLayout(new QVBoxLayout);
        // Without margins the pane gets the full width of the page, which the column width test
        // relies on.
        tree.page->layout()->setContentsMargins(0, 0, 0, 0);
        // Adding the pane to the layout makes the page its parent, so the returned pointer is
        // owned by the tree and must not be deleted or used after it.
        tree.page->layout()->addWidget(s);
        return s;
    }

private Q_SLOTS:
    // The app's palette (light text, translucent selection) is what the cell editor opens under.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // Runs before each test and each data row. Without it the exact list comparisons and the
    // isEmpty() checks would also see edits and deletions of earlier tests.
    void init()
    {
        m_edits.clear();
        m_deleted.clear();
    }

    // A run of whitespace becomes one space and whitespace at the edges goes: the line break and
    // three spaces in "W8X10\n   BEAM" are shown as a single space.
    void cellsShowOneCleanLine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addRow("line break and spaces") << u"W8X10\n   BEAM"_qs << u"W8X10 BEAM"_qs;
        QTest::addRow("tabs and edges") << u"\t A992 \t"_qs << u"A992"_qs;
        QTest::addRow("empty") << QString() << QString();
    }
    // The cleaning is checked twice, in the free function and through the model's display role, so
    // a model that stopped using the function would fail here.
    void cellsShowOneCleanLine()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(bomSingleLineCellText(value), shown);
        BomGridModel model;
        // One column type gives the description column index 0, which is where gridRow() puts the
        // value under test.
        model.setData({BomBoxType::description}, {gridRow(u"r1"_qs, value)});
        QCOMPARE(model.index(0, 0).data(Qt::DisplayRole).toString(), shown);
        QCOMPARE(model.index(0, 0).data(Qt::EditRole).toString(), value); // the editor starts from the real text
    }

    // The count decides, not the name: gridRow() fills in the same product name for all three
    // rows, yet with 0 or 2 matches the cell has to stay empty.
    void matchedProductOnlyForExactlyOne_data()
    {
        QTest::addColumn<int>("matches");
        QTest::addColumn<QString>("shown");
        QTest::addRow("one") << 1 << u"W8X10 A992 40'"_qs;
        QTest::addRow("none") << 0 << QString();
        QTest::addRow("two") << 2 << QString();
    }
    void matchedProductOnlyForExactlyOne()
    {
        QFETCH(int, matches);
        QFETCH(QString, shown);
        BomGridModel model;
        model.setData({BomBoxType::description}, {gridRow(u"r1"_qs, u"W8X10"_qs, matches)});
        // The column is asked for because its position depends on the types before it: with three
        // types, as in columnsFollowTheTypes(), it is column 3.
        QCOMPARE(model.index(0, model.matchedColumn()).data().toString(), shown);
    }

    void columnsFollowTheTypes()
    {
        BomGridModel model;
        // An empty type list wins over the rows: there is a row to show and still no column.
        model.setData({}, {gridRow(u"r1"_qs, u"x"_qs)});
        QCOMPARE(model.columnCount(), 0); // not even Matched Product, Delete or the filler
        model.setData({BomBoxType::description, BomBoxType::quantity, BomBoxType::steelSpec}, model.rows());
        // Three types give 3 + 3 = 6 columns: one for each type in the order given, then Matched
        // Product, Delete and the filler, whose title is empty.
        QCOMPARE(model.columnCount(), 6);
        QStringList titles;
        for (int c = 0; c < model.columnCount(); ++c)
            titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(titles, (QStringList{u"Description"_qs, u"Qty"_qs, u"Specification"_qs, u"Matched Product"_qs,
                                      u"Delete"_qs, QString()}));
        // The field name is a spelling of its own. Here the type is steelSpec, the header says
        // "Specification" and the cell answers "specification", so none of the three can stand in
        // for another.
        QCOMPARE(model.index(0, 2).data(BomGridModel::FieldRole).toString(), u"specification"_qs);
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
        // Matched Product refuses editing even while the grid as a whole is editable, so a
        // read-only check must look at the column as well as at the grid's state.
        QVERIFY(!(model.flags(model.index(0, model.matchedColumn())) & Qt::ItemIsEditable));
    }

    // The count follows the height between two limits: 600 gives 12, while the low and the high
    // value pin the ends at 8 and 20.
    void placeholderRowsFitTheHeight_data()
    {
        // QTest compares each value's type with its column, so the heights are written 600.0; a
        // plain 600 is an int and does not match a double column.
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("rows");
        QTest::addRow("600") << 600.0 << 12;
        QTest::addRow("300 gives the minimum") << 300.0 << 8;
        QTest::addRow("1200 gives the maximum") << 1200.0 << 20;
    }
    void placeholderRowsFitTheHeight()
    {
        QFETCH(double, height);
        QFETCH(int, rows);
        QCOMPARE(bomPlaceholderRowCount(height), rows);
    }

    // A model reset makes a view drop its current cell and an open editor. setData() therefore has
    // to report one changed row as dataChanged and one missing row as rowsRemoved, with no reset
    // in either case.
    void newRowsAreTheSmallestModelChange()
    {
        BomGridModel model;
        const QList<BomExtractedRow> rows{gridRow(u"a"_qs, u"A"_qs), gridRow(u"b"_qs, u"B"_qs), gridRow(u"c"_qs, u"C"_qs)};
        model.setData({BomBoxType::description}, rows);
        // The spies are attached after the first setData(), so its signals are not counted. They
        // then watch both later calls together.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // A copy: writing to edited[1] detaches it, so `rows` and the model keep "B" and the next
        // setData() has exactly one difference to find.
        QList<BomExtractedRow> edited = rows;
        edited[1].description = u"B2"_qs;
        model.setData({BomBoxType::description}, edited);
        QCOMPARE(changed.size(), 1);
        // The first argument of dataChanged is the top left index. Row 1 is "b", the one row whose
        // description changed.
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 1);
        // Dropping "b" moves "c" from row 2 to row 1. This must come out as one removal, not as
        // "b" changed into "c" followed by the loss of the last row.
        model.setData({BomBoxType::description}, {edited[0], edited[2]});
        QCOMPARE(removed.size(), 1);
        // Argument 0 of rowsRemoved is the parent and argument 1 the first removed row, so the 1
        // here is the old position of "b".
        QCOMPARE(removed[0][1].toInt(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model.rows().size(), 2);
    }

    // A double click on a cell edits it, as Enter does.
    void aDoubleClickOpensTheCellEditor()
    {
        AppWindowTree tree(1366);
        BomDataGridShell::Inputs in;
        in.boxTypes = {BomBoxType::description, BomBoxType::quantity};
        // The test works on the second row, so an edit sent with the first row's id would show up
        // as "r1" in the comparison at the end.
        in.rows = {gridRow(u"r1"_qs, u"W8X10"_qs), gridRow(u"r2"_qs, u"C6X8.2"_qs)};
        BomDataGridShell* s = shell(tree, in);
        QVERIFY(tree.show());
        BomGridView* grid = s->grid();
        // What the platform sends for a double click: a click, then the second press as a double click.
        const QPoint cell = grid->visualRect(s->model()->index(1, 0)).center();
        // visualRect() gives viewport coordinates, so the events go to the viewport and not to the
        // grid, whose own origin also takes in the header.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(grid->isEditing());
        // findChild() searches all descendants by object name, so the test does not depend on
        // which widget inside the grid holds the editor.
        auto* editor = grid->findChild<QLineEdit*>(u"bomGridEditor"_qs);
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->text(), u"C6X8.2"_qs);
        // Selecting everything first makes the typed text replace the old value; otherwise the
        // result could be a mix of "C6X8.2" and "W10X12".
        editor->selectAll();
        QTest::keyClicks(editor, u"W10X12"_qs);
        QTest::keyClick(editor, Qt::Key_Return);
        // Exactly one entry is expected: Return commits the text and closes the editor, and the
        // closing must not send the same edit again.
        QCOMPARE(m_edits, (QList<Edit>{{u"description"_qs, u"r2"_qs, u"W10X12"_qs}}));
    }

    void typingInACellForwardsTheEditByRowId()
    {
        AppWindowTree tree(1366);
        BomDataGridShell::Inputs in;
        in.boxTypes = {BomBoxType::description, BomBoxType::quantity};
        in.rows = {gridRow(u"r1"_qs, u"W8X10"_qs), gridRow(u"r2"_qs, u"C6X8.2"_qs)};
        BomDataGridShell* s = shell(tree, in);
        QVERIFY(tree.show());
        BomGridView* grid = s->grid();
        // The first cell is current without any click or key, so a user can start with the
        // keyboard at once.
        QCOMPARE(grid->currentIndex(), s->model()->index(0, 0));
        grid->setFocus();
        // Row 1, column 1 is the quantity of "r2". It differs from the starting cell in both
        // directions, so a wrong row or a wrong field is noticed.
        grid->setCurrentIndex(s->model()->index(1, 1));
        QTest::keyClick(grid, Qt::Key_Return); // Enter starts editing
        auto* editor = grid->findChild<QLineEdit*>(u"bomGridEditor"_qs);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, u"12"_qs);
        QTest::keyClick(editor, Qt::Key_Return); // commits and moves down (none below: stays)
        QCOMPARE(m_edits, (QList<Edit>{{u"quantity"_qs, u"r2"_qs, u"12"_qs}}));
        QVERIFY(!grid->isEditing());
        // The grid shows what the state sends back, not what was typed.
        QCOMPARE(s->model()->index(1, 1).data().toString(), u"4"_qs);
    }

    // However the editor opens, it shows the cell's text in a dark colour on
    // its white field, also while that text is selected.
    void theEditorShowsTheCellTextReadably_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::addRow("Enter") << true;
        QTest::addRow("double click") << false;
    }
    // Both ways of opening lead to the same checks: first the editor's text as a string, then the
    // pixels it paints, since a correct string can still be drawn in a colour nobody can read.
    void theEditorShowsTheCellTextReadably()
    {
        QFETCH(bool, byEnter);
        AppWindowTree tree(1366);
        BomDataGridShell::Inputs in;
        in.boxTypes = {BomBoxType::description, BomBoxType::quantity};
        in.rows = {gridRow(u"r1"_qs, u"W8X10 A992 40'"_qs)};
        BomDataGridShell* s = shell(tree, in);
        QVERIFY(tree.show());
        BomGridView* grid = s->grid();
        // The Enter case needs the grid focused with its first cell current; the double click
        // picks its cell by position instead.
        grid->setFocus();
        if (byEnter) {
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            const QPoint cell = grid->visualRect(s->model()->index(0, 0)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        }
        auto* editor = grid->findChild<QLineEdit*>(u"bomGridEditor"_qs);
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->text(), u"W8X10 A992 40'"_qs);
        const QImage image = editor->grab().toImage();
        // Inside the green frame only the glyphs and the text cursor are dark.
        int darkPixels = 0;
        // Four pixels are left out on each side to skip the frame. qGray() runs from 0 for black
        // to 255 for white, and each comparison below 100 adds one to the count.
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x)
                darkPixels += qGray(image.pixel(x, y)) < 100;
        // Light text on the white field would leave the count near zero, so this fails when the
        // palette's text colour reaches the editor. The message prints the count that was found.
        QVERIFY2(darkPixels > 60, qPrintable(QString::number(darkPixels)));
    }

    // A key typed on the current cell opens its editor with that key's text in
    // place of the old value; Enter then commits what was typed. Keys without
    // text and a read-only grid start nothing.
    void typingOnTheCurrentCellStartsEditingWithTheKey()
    {
        AppWindowTree tree(1366);
        BomDataGridShell::Inputs in;
        in.boxTypes = {BomBoxType::description, BomBoxType::quantity};
        in.rows = {gridRow(u"r1"_qs, u"W8X10"_qs), gridRow(u"r2"_qs, u"C6X8.2"_qs)};
        BomDataGridShell* s = shell(tree, in);
        QVERIFY(tree.show());
        BomGridView* grid = s->grid();
        grid->setFocus();
        grid->setCurrentIndex(s->model()->index(1, 0));
        // Shift alone is a key press without text, so there is nothing to put in an editor and
        // none may open.
        QTest::keyClick(grid, Qt::Key_Shift);
        QVERIFY(!grid->isEditing());
        QTest::keyClicks(grid, u"W"_qs);
        QVERIFY(grid->isEditing());
        auto* editor = grid->findChild<QLineEdit*>(u"bomGridEditor"_qs);
        QVERIFY(editor && editor->hasFocus());
        QCOMPARE(editor->text(), u"W"_qs);
        // These keys must append. If the editor had opened with its "W" selected, the "1" would
        // replace it and the commit would read "10X12".
        QTest::keyClicks(editor, u"10X12"_qs);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(m_edits, (QList<Edit>{{u"description"_qs, u"r2"_qs, u"W10X12"_qs}}));

        // The rows in `in` are still the original ones, so the only change this hands over is the
        // read-only state.
        in.isSubmitting = true;
        s->setInputs(in);
        grid->setFocus();
        QTest::keyClicks(grid, u"7"_qs);
        QVERIFY(!grid->isEditing());
        // The one edit is the earlier "W10X12"; the "7" typed into the read-only grid added none.
        QCOMPARE(m_edits.size(), 1);
    }

    void deleteRemovesByRowIdAndTheLastRowGivesThePlaceholder()
    {
        AppWindowTree tree(1366);
        BomDataGridShell::Inputs in;
        in.boxTypes = {BomBoxType::description};
        in.rows = {gridRow(u"r1"_qs, u"W8X10"_qs)};
        bool exported = false;
        in.onExport = [&] { exported = true; };
        BomDataGridShell* s = shell(tree, in);
        QVERIFY(tree.show());
        QVERIFY(s->grid()->isVisible());
        const QRect button = s->grid()->deleteButtonRect(0);
        // The click reports the id and leaves the row in place, so Export still has a row to work
        // on in the next step.
        QTest::mouseClick(s->grid()->viewport(), Qt::LeftButton, {}, button.center());
        QCOMPARE(m_deleted, QStringList{u"r1"_qs});
        QTest::mouseClick(s->exportButton(), Qt::LeftButton, {}, s->exportButton()->rect().center());
        QVERIFY(exported);

        // This plays the part of the state answering the deletion: the row goes because new Inputs
        // arrive without it.
        in.rows = {};
        exported = false;
        s->setInputs(in);
        QVERIFY(!s->grid()->isVisible());
        QVERIFY(s->placeholder()->isVisible());
        // The two buttons fade to different values when they are off, 0.4 for Export and 0.27 for
        // Get Pricing, so they can't share one constant.
        QCOMPARE(s->exportButton()->drawOpacity(), 0.4);
        QCOMPARE(s->getPricingButton()->drawOpacity(), 0.27);
        QTest::mouseClick(s->exportButton(), Qt::LeftButton, {}, s->exportButton()->rect().center());
        QVERIFY(!exported);
    }

    // Get Pricing needs rows and neither call running. The two flags differ in what is shown: both
    // block the button, but only the submitting one brings the spinner.
    void getPricingRules_data()
    {
        QTest::addColumn<bool>("hasRows");
        QTest::addColumn<bool>("submitting");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("spinner");
        QTest::addRow("rows, idle") << true << false << false << true << false;
        QTest::addRow("extract-text call still running") << true << false << true << false << false;
        QTest::addRow("while Get Pricing runs") << true << true << false << false << true;
        QTest::addRow("no rows") << false << false << false << false << false;
    }
    void getPricingRules()
    {
        QFETCH(bool, hasRows);
        QFETCH(bool, submitting);
        QFETCH(bool, pending);
        QFETCH(bool, enabled);
        QFETCH(bool, spinner);
        AppWindowTree tree(1366);
        int pressed = 0;
        BomDataGridShell::Inputs in;
        in.boxTypes = {BomBoxType::description};
        if (hasRows)
            in.rows = {gridRow(u"r1"_qs, u"W8X10"_qs)};
        in.isSubmitting = submitting;
        in.isExtractPending = pending;
        in.onGetPricing = [&] { ++pressed; };
        BomDataGridShell* s = shell(tree, in);
        QVERIFY(tree.show());
        BomGridButton* b = s->getPricingButton();
        // The click is sent in the disabled cases too, so the count proves that the callback stays
        // silent and not just that the button looks off.
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QCOMPARE(pressed, enabled ? 1 : 0);
        QCOMPARE(b->isBusy(), spinner);
    }

    // Get Pricing sends the rows as they were when it started: while it runs
    // the grid takes no edit and no deletion.
    void gridIsReadOnlyWhileGetPricingRuns()
    {
        AppWindowTree tree(1366);
        BomDataGridShell::Inputs in;
        in.boxTypes = {BomBoxType::description};
        in.rows = {gridRow(u"r1"_qs, u"W8X10"_qs), gridRow(u"r2"_qs, u"C6X8.2"_qs)};
        BomDataGridShell* s = shell(tree, in);
        QVERIFY(tree.show());
        BomGridView* grid = s->grid();
        grid->setFocus();
        // An editor open when the run starts is closed without a change.
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(grid->isEditing());
        in.isSubmitting = true;
        // The open editor has to go here without a commit. The isEmpty() check on m_edits further
        // down is what shows that it sent nothing.
        s->setInputs(in);
        QVERIFY(!grid->isEditing());
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!grid->isEditing());
        const QPoint second = grid->visualRect(s->model()->index(1, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second);
        QVERIFY(!grid->isEditing());
        // Goes past the view and straight to the model: setData() must refuse by itself, not rely
        // on the view to keep editors shut.
        QVERIFY(!s->model()->setData(s->model()->index(0, 0), u"typed"_qs, Qt::EditRole));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->deleteButtonRect(0).center());
        QVERIFY(m_edits.isEmpty());
        QVERIFY(m_deleted.isEmpty());

        // Read-only ends with the run: the same Inputs with the flag cleared make the cells
        // editable again.
        in.isSubmitting = false;
        s->setInputs(in);
        grid->setCurrentIndex(s->model()->index(0, 0)); // the click on Delete moved the current cell
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(grid->isEditing());
    }

    void anOpenEditIsSentWithGetPricing()
    {
        AppWindowTree tree(1366);
        BomDataGridShell::Inputs in;
        in.boxTypes = {BomBoxType::description};
        in.rows = {gridRow(u"r1"_qs, u"W8X10"_qs)};
        QList<Edit>* edits = &m_edits;
        // The start value separates three outcomes: -1 means Get Pricing was never called, 0 that
        // it ran before the edit arrived, and 1 that the edit came first, as it must.
        int editsAtPress = -1;
        in.onGetPricing = [&] { editsAtPress = int(edits->size()); };
        BomDataGridShell* s = shell(tree, in);
        QVERIFY(tree.show());
        s->grid()->setFocus();
        QTest::keyClick(s->grid(), Qt::Key_Return);
        auto* editor = s->grid()->findChild<QLineEdit*>(u"bomGridEditor"_qs);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, u"W10X12"_qs);
        // No Return is sent to the editor. The click alone has to commit the open text before
        // onGetPricing runs, or pricing would work with the old row.
        QTest::mouseClick(s->getPricingButton(), Qt::LeftButton, {}, s->getPricingButton()->rect().center());
        QCOMPARE(editsAtPress, 1);
        QCOMPARE(m_edits, (QList<Edit>{{u"description"_qs, u"r1"_qs, u"W10X12"_qs}}));
    }

    void fillerTakesTheRestOfTheWidth()
    {
        AppWindowTree tree(1920);
        BomDataGridShell::Inputs in;
        in.boxTypes = {BomBoxType::description, BomBoxType::quantity, BomBoxType::grade};
        in.rows = {gridRow(u"r1"_qs, u"W8X10"_qs)};
        BomDataGridShell* s = shell(tree, in);
        QVERIFY(tree.show());
        QHeaderView* header = s->grid()->horizontalHeader();
        const double f = tree.scale->factor();
        QCOMPARE(header->sectionSize(0), scaledPx(200, f));
        // Section 3 is Matched Product, after the three typed columns. Widths are given unscaled
        // and turned into whole pixels by the tree's scale factor.
        QCOMPARE(header->sectionSize(3), scaledPx(300, f));
        int sum = 0;
        for (int c = 0; c < header->count(); ++c)
            sum += header->sectionSize(c);
        // Equality is exact: the filler also takes up what rounding the other sections leaves
        // over, so the row has neither a gap nor a horizontal overflow.
        QCOMPARE(sum, s->grid()->viewport()->width());
    }
};

// The class with Q_OBJECT is declared in a .cpp, so moc's output has to be included below; without
// it the meta object is undefined at link time.
FERROLYN_TEST_MAIN(TstBomDataGrid)
#include "tst_bom_data_grid.moc"
