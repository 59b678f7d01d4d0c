// The admin grid on screen, in the app's window tree: page size, search with
// its debounce, the sort cycle over the whole list, the pagination bar, the
// empty and failed states and sideways scrolling; screenshots on request
// (FERROLYN_SHOT_DIR).

#include "ui/desktop/admin/frame/admin_grid.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_tokens.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/primitives/form_input_field.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// One made-up row for the grid. The grid itself never sees this type: the column functions in
// personColumns() turn it into cells.
struct Person {
    int id = 0;
    QString name;
    QString email;
    QString company;
    bool active = true;
};

// Builds n rows with ids 1 to n in rising order, so a test can tell from an id alone which page a
// row belongs to.
std::vector<Person> people(int n)
{
    const QStringList names{QStringLiteral("Avery Abbott"), QStringLiteral("Blake Barrett"), QStringLiteral("Casey Calloway"),
                            QStringLiteral("Devon Dunmore"), QStringLiteral("Emerson Ellison")};
    std::vector<Person> out;
    // The name is picked by i % 5 and ends in the id: row 1 is "Blake Barrett 1", row 5 wraps
    // round to "Avery Abbott 5". Every seventh row is inactive.
    for (int i = 1; i <= n; ++i)
        out.push_back(Person{i, names[i % names.size()] + QLatin1Char(' ') + QString::number(i),
                             QStringLiteral("user%1@example.test").arg(i), QStringLiteral("Ridgeline Fabrication"),
                             i % 7 != 0});
    return out;
}

// Only ID and Name carry a comparison; the empty function in the other three is what makes their
// headers refuse to sort. ID and Status have set widths of 70 and 120, while the three between
// them share the rest and go no narrower than minWidth.
std::vector<AdminGridColumn<Person>> personColumns(double minWidth = 80)
{
    // The Status lambda captures t by value, which copies the tokens the reference points to, so
    // the cells do not depend on this local name after the return.
    const AppTokens& t = AppTokens::dark();
    return {
        {{QStringLiteral("ID"), 1, 70.0, 70, Qt::AlignLeft}, [](const Person& p) { return AdminGridCell{QString::number(p.id)}; },
         [](const Person& a, const Person& b) { return a.id < b.id; }},
        {{QStringLiteral("Name"), 2, std::nullopt, minWidth, Qt::AlignLeft}, [](const Person& p) { return AdminGridCell{p.name}; },
         [](const Person& a, const Person& b) { return a.name < b.name; }},
        {{QStringLiteral("E-mail"), 3, std::nullopt, minWidth, Qt::AlignLeft}, [](const Person& p) { return AdminGridCell{p.email}; }, {}},
        {{QStringLiteral("Company"), 2, std::nullopt, minWidth, Qt::AlignLeft}, [](const Person& p) { return AdminGridCell{p.company}; }, {}},
        {{QStringLiteral("Status"), 1, 120.0, 120, Qt::AlignLeft},
         [t](const Person& p) {
             return AdminGridCell{p.active ? QStringLiteral("Active") : QStringLiteral("Inactive"), p.active ? t.success : t.danger};
         },
         {}},
    };
}

// The page's layout holds the grid, while the rig owns the rows through `local`. Members are
// destroyed in reverse order, so the rows go first and the grid must cope without them, as
// theGridOutlivesItsRows() checks.
struct GridRig {
    AppWindowTree tree;
    AdminDataGrid* grid;
    std::unique_ptr<AdminLocalGrid<Person>> local;

    explicit GridRig(int width, AdminGridOptions options = {}, double minWidth = 80) : tree(width, 800)
    {
        // The definitions are taken from the columns before these are moved into the local grid
        // further down; the other way round the grid would get an empty list.
        auto columns = personColumns(minWidth);
        grid = new AdminDataGrid(AdminLocalGrid<Person>::definitionsOf(columns), options);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(grid);
        // The last argument gives the texts a search looks through: name and e-mail. A company
        // name is therefore not found by searching.
        local = std::make_unique<AdminLocalGrid<Person>>(
            grid, std::move(columns), [](const Person& p) { return QStringList{p.name, p.email}; });
    }

    // Reads column 0 of the model from top to bottom, so the result shows the current page in its
    // current order, not the whole list.
    QList<int> shownIds() const
    {
        QList<int> out;
        auto* model = grid->table()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data().toInt();
        return out;
    }

    // Finds a button by its exact text and gives null when the bar has none, for instance for a
    // page number the bar leaves out.
    QPushButton* pageButton(const QString& text) const
    {
        for (auto* b : grid->paginationBar()->findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // Clicks the middle of a section, away from the edges where a header starts a resize. The
    // position is relative to the header's viewport, which is also the widget that takes the mouse
    // events.
    void clickHeader(int section) const
    {
        QHeaderView* header = grid->table()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};

// Does nothing unless the variable names a folder. Pending events are handled before the grab so
// that layout changes still in the queue are in the picture.
void saveShot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    widget->grab().save(dir + QLatin1Char('/') + name);
}

} // namespace

class TstAdminGridWidget : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so every widget below is built with the theme
    // in place.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void pagesAndPageSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    // With 45 rows at 10 a page there are 5 pages: page 4 starts at id 31 and page 5 holds the
    // last five rows.
    void pagesAndPageSize()
    {
        QFETCH(int, width);
        GridRig rig(width);
        QVERIFY(rig.tree.show());
        // Until the first setRows() the grid counts as loading, and the pagination bar stays
        // hidden.
        QCOMPARE(rig.grid->status(), AdminDataGrid::Status::Loading);
        QVERIFY(!rig.grid->paginationBar()->isVisible());
        rig.local->setRows(people(45));
        QCOMPARE(rig.shownIds(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(rig.grid->totalText(), QStringLiteral("45 total"));
        // The button of the current page is disabled, as is "<" on the first page, so neither can
        // ask for a page that is already shown.
        QPushButton* current = rig.pageButton(QStringLiteral("1"));
        QVERIFY(current && !current->isEnabled());
        QVERIFY(!rig.pageButton(QStringLiteral("<"))->isEnabled());
        saveShot(&rig.tree.window, QStringLiteral("admin-grid-%1.png").arg(width));

        QTest::mouseClick(rig.pageButton(QStringLiteral("4")), Qt::LeftButton);
        QCOMPARE(rig.local->query().page, 4);
        QCOMPARE(rig.shownIds().first(), 31);
        QTest::mouseClick(rig.pageButton(QStringLiteral(">")), Qt::LeftButton);
        QCOMPARE(rig.shownIds(), (QList<int>{41, 42, 43, 44, 45}));
        QVERIFY(!rig.pageButton(QStringLiteral(">"))->isEnabled());

        // A new page size starts again at page 1.
        QSignalSpy queries(rig.grid, &AdminDataGrid::queryChanged);
        QComboBox* sizes = rig.grid->pageSizeBox();
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it by hand.
        sizes->setCurrentIndex(1);
        emit sizes->activated(1);
        QCOMPARE(queries.size(), 1);
        // The grid was on page 5, but 45 rows at 25 a page fill only two pages. Keeping the old
        // page number would point past the end.
        QCOMPARE(queries.at(0).at(0).value<AdminGridQuery>(), (AdminGridQuery{1, 25, QString()}));
        QCOMPARE(rig.shownIds().size(), 25);
        // Only the page's rows are in the model: the view paints what is in sight.
        QCOMPARE(rig.grid->table()->model()->rowCount(), 25);
    }

    // Three-digit page numbers fit their buttons beside the padding.
    void pageNumbersFitTheirButtons()
    {
        GridRig rig(1366);
        QVERIFY(rig.tree.show());
        // 2508 rows at 10 a page make 251 pages, the last with 8 rows, which brings three-digit
        // numbers into the bar.
        rig.local->setRows(people(2508));
        QCOMPARE(rig.grid->totalText(), QStringLiteral("2508 total"));
        QStringList shown;
        for (auto* b : rig.grid->paginationBar()->findChildren<QPushButton*>()) {
            shown << b->text();
            // The text must have 9 px free on each side, 18 in all.
            const int needed = b->fontMetrics().horizontalAdvance(b->text()) + 2 * (8 + 1);
            QVERIFY2(b->width() >= needed, qPrintable(QStringLiteral("%1: %2 px for %3").arg(b->text()).arg(b->width()).arg(needed)));
        }
        // From page 1 the bar offers the first three and the last three pages. Whatever marks the
        // gap between 3 and 249 is not a push button, or it would be in this list.
        QCOMPARE(shown, (QStringList{"<", "1", "2", "3", "249", "250", "251", ">"}));
    }

    void searchWaitsForTheDebounce()
    {
        AdminGridOptions options;
        options.searchDebounceMs = 300;
        GridRig rig(1366, options);
        QVERIFY(rig.tree.show());
        rig.local->setRows(people(45));
        // Starting from page 3 makes the page 1 in the later query prove that a search goes back
        // to the start.
        QTest::mouseClick(rig.pageButton(QStringLiteral("3")), Qt::LeftButton);
        QSignalSpy queries(rig.grid, &AdminDataGrid::queryChanged);
        QLineEdit* editor = rig.grid->searchField()->editor();
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("r12"));
        // Three keystrokes have been sent and none has caused a query yet.
        QCOMPARE(queries.size(), 0);
        QTRY_COMPARE(queries.size(), 1);
        // 350 ms is longer than the 300 ms debounce, so a second query from an earlier keystroke
        // would have arrived by now.
        QTest::qWait(350);
        QCOMPARE(queries.size(), 1);
        QCOMPARE(queries.at(0).at(0).value<AdminGridQuery>(), (AdminGridQuery{1, 10, QStringLiteral("r12")}));
        // Matches "user12@..." only.
        QCOMPARE(rig.shownIds(), (QList<int>{12}));

        // A search that keeps nothing: the empty text and no totals.
        QTest::keyClicks(editor, QStringLiteral("zz"));
        QTRY_COMPARE(rig.grid->messageText(), QStringLiteral("No data found"));
        QCOMPARE(rig.grid->totalText(), QString());
        QVERIFY(rig.grid->paginationBar()->findChildren<QPushButton*>().isEmpty());

        // The clear button empties the box and, after the debounce, shows all rows again.
        auto* clear = rig.grid->searchField()->findChild<QWidget*>(QStringLiteral("adminGridSearchClear"));
        QVERIFY(clear && clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        // The box is empty at once, while the rows come back only with the delayed query, hence
        // the polling check on the next line.
        QCOMPARE(editor->text(), QString());
        QTRY_COMPARE(rig.grid->totalText(), QStringLiteral("45 total"));
    }

    // Clicks on one header go from ascending to descending to no sort at all.
    void sortCycleSortsTheWholeList()
    {
        GridRig rig(1366);
        QVERIFY(rig.tree.show());
        rig.local->setRows(people(45));
        rig.clickHeader(0);
        QCOMPARE(rig.grid->sort(), (std::optional<AdminGridSort>{AdminGridSort{0, AdminSortDirection::Ascending}}));
        // Ascending by id looks the same as unsorted, so only sort() can show that the first click
        // worked.
        QCOMPARE(rig.shownIds().first(), 1);
        rig.clickHeader(0);
        // Descending: the first page holds the highest ids of all 45 rows.
        QCOMPARE(rig.shownIds(), (QList<int>{45, 44, 43, 42, 41, 40, 39, 38, 37, 36}));
        saveShot(&rig.tree.window, QStringLiteral("admin-grid-sorted-1366.png"));
        rig.clickHeader(0);
        QVERIFY(!rig.grid->sort());
        QCOMPARE(rig.shownIds().first(), 1);
        // A column without an order does not sort.
        rig.clickHeader(2);
        QVERIFY(!rig.grid->sort());
        // One click leaves column 0 ascending; the click on column 1 then replaces that sort and
        // starts its own cycle at ascending, rather than carrying on to descending.
        rig.clickHeader(0);
        rig.clickHeader(1);
        QCOMPARE(rig.grid->sort(), (std::optional<AdminGridSort>{AdminGridSort{1, AdminSortDirection::Ascending}}));
    }

    // The grid outlives the holder of its rows: it reads nothing of it afterwards.
    void theGridOutlivesItsRows()
    {
        GridRig rig(1366);
        QVERIFY(rig.tree.show());
        rig.local->setRows(people(45));
        // Destroying the holder must also empty the model, since the rows it showed are gone.
        rig.local.reset();
        QCOMPARE(rig.grid->table()->model()->rowCount(), 0);
        // repaint() paints before it returns, so a read of the destroyed rows would happen inside
        // this test.
        rig.grid->table()->viewport()->repaint();
    }

    // Fails straight from the loading state, without any rows before it. The message is the text
    // given in the options.
    void failureAndLoading()
    {
        AdminGridOptions options;
        options.errorText = QStringLiteral("Could not load users.");
        GridRig rig(1366, options);
        QVERIFY(rig.tree.show());
        rig.local->setFailed();
        QCOMPARE(rig.grid->messageText(), QStringLiteral("Could not load users."));
        QVERIFY(!rig.grid->paginationBar()->isVisible());
    }

    void wideTablesScrollSideways()
    {
        // Three columns of at least 420 plus 70 and 120 need 1450, more than the 1366 wide window
        // has.
        GridRig rig(1366, {}, 420);
        QVERIFY(rig.tree.show());
        rig.local->setRows(people(12));
        QTableView* table = rig.grid->table();
        QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // A maximum above zero also gives the offset check below its meaning: otherwise both sides
        // could simply be 0.
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        // The header moves with the body.
        QCOMPARE(table->horizontalHeader()->offset(), table->horizontalScrollBar()->value());

        // With the default minimum of 80 the columns need only 430, so they fit and the bar is
        // switched off.
        GridRig fits(1920);
        QVERIFY(fits.tree.show());
        fits.local->setRows(people(12));
        QCOMPARE(fits.grid->table()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The widths must add up to the viewport exactly: a pixel short leaves a gap, a pixel over
        // would need scrolling. The loop bound of 5 has to match personColumns().
        int sum = 0;
        for (int c = 0; c < 5; ++c)
            sum += fits.grid->table()->columnWidth(c);
        QCOMPARE(sum, fits.grid->table()->viewport()->width());
    }
};

FERROLYN_TEST_MAIN(TstAdminGridWidget)
#include "tst_admin_grid_widget.moc"
