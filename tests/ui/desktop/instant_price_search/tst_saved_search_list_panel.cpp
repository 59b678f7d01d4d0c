/*
 * Drives the saved search panel as a user would, with mouse and key events in a shown window, and
 * checks both what is drawn and what the host is told. The rig feeds a fake clock through the
 * provider container, so day groups and undo windows follow the test and not the machine. A test
 * prepares an inputs struct, calls build, acts on tiles and buttons, and compares the recorded
 * callbacks. The rig only records those calls and does not change the inputs in answer, so a test
 * that needs a changed list sends it with setInputs.
 */
#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "features/search_pricing/providers/active_listing_controller.h"
#include "support/fake_clock.h"
#include "support/unowned_shared.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_item_tile.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_parts.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::unowned;

namespace {

// Wednesday 15 May 2024, noon local time.
const QDateTime kNow(QDate(2024, 5, 15), QTime(12, 0));

SavedSearch search(const QString& id, const QString& title, const QDateTime& created, QStringList names = {},
                   bool expired = false)
{
    SavedSearch s;
    s.id = id;
    s.title = title;
    s.createdAt = created;
    // Fixed text that does not follow created: today-1 is created at 11:00 and still shows 9:00am.
    s.dateText = QStringLiteral("5/15/2024 @ 9:00am");
    s.orderSizeLabel = QStringLiteral("Based Upon 2,000 to 4,999 LBS");
    s.pricingExpired = expired;
    for (const QString& n : names)
        s.products.append({n});
    return s;
}

// Two searches from today at 11:00 and 10:00, one from the day before and one from 2023, so the
// three day groups are all filled. today-1 repeats a product, and yesterday has no products and
// expired pricing, which the count, summary and share checks rely on.
QList<SavedSearch> fixture()
{
    return {search("today-1", "Beams for Dock 4", kNow.addSecs(-3600), {"W8X10 Beam", "W8X10 Beam", "Plate 1/4"}),
            search("today-2", "Angles", kNow.addSecs(-7200), {"Angle 2X2"}),
            search("yesterday", "Old quote", kNow.addDays(-1), {}, true),
            search("older", "Last year", QDateTime(QDate(2023, 6, 1), QTime(8, 0)), {"Tube"})};
}

// The page's left panel in a scaled window, with the host's record of callbacks.
struct SavedListPanelRig {
    // Declared first and so destroyed last, because the container holds it without owning it. kNow
    // is local noon and is handed over as UTC.
    FakeClock clock{kNow.toUTC()};
    // One object serves as clock and scheduler, so advancing it moves the time and fires the due
    // timers together.
    ProviderContainer container{{clockProvider.overrideWithValue(unowned<Clock>(clock)),
                                 schedulerProvider.overrideWithValue(unowned<Scheduler>(clock))}};
    // Owns the panel through its child widgets and is destroyed before the container and clock
    // that the panel uses.
    QWidget window;
    QWidget* root = nullptr;
    SavedSearchListPanel* panel = nullptr;
    QStringList selects, shares, deletes, restores;
    QList<QPair<QString, QString>> renames;
    int deselects = 0;
    int creates = 0;

    // The page's variant: header row, create button and the callbacks for rename, share and
    // delete. The width of 320 is what the sort test measures against.
    SavedSearchListInputs pageInputs(QList<SavedSearch> items, std::optional<QString> selected = std::nullopt)
    {
        SavedSearchListInputs in;
        in.items = std::move(items);
        in.selectedId = std::move(selected);
        in.createNewEnabled = true;
        in.width = 320;
        in.onCreateNew = [this] { ++creates; };
        in.onSelect = [this](const QString& id) { selects << id; };
        in.onDeselect = [this] { ++deselects; };
        in.onTitleEdited = [this](const QString& id, const QString& t) { renames.append({id, t}); };
        in.onShare = [this](const QString& id) { shares << id; };
        in.onDelete = [this](const QString& id) { deletes << id; };
        in.title = QStringLiteral("Instant Price Search");
        in.titleColor = QColor(0xFF32FF6C);
        in.hoverVideoId = QStringLiteral("search-left-panel");
        in.createNewHoverVideoId = QStringLiteral("price-search-create-new");
        return in;
    }

    // The recycle bin's variant. It sets only onSelect and onRestore, so the other callbacks stay
    // empty.
    SavedSearchListInputs binInputs(QList<SavedSearch> items, std::optional<QString> selected = std::nullopt)
    {
        SavedSearchListInputs in;
        in.items = std::move(items);
        in.selectedId = std::move(selected);
        in.width = 281;
        in.onSelect = [this](const QString& id) { selects << id; };
        in.title = QStringLiteral("DELETED ITEMS");
        in.titleColor = Qt::white;
        in.showHeaderRow = false;
        in.restoreMode = true;
        in.dimWhenSelected = true;
        in.onRestore = [this](const QString& id) { restores << id; };
        return in;
    }

    // Call once for each rig, before tile() or the clicks; later changes go through
    // panel->setInputs(). The QVERIFY at the end returns from this helper only, so after a failure
    // the calling test still runs on.
    void build(SavedSearchListInputs in)
    {
        window.resize(1366, 768);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        root = new QWidget(&window);
        root->setObjectName(QStringLiteral("appRoot"));
        new UiScale(root);
        outer->addWidget(root);
        auto* rootLayout = new QHBoxLayout(root);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        panel = new SavedSearchListPanel(container, std::move(in));
        rootLayout->addWidget(panel);
        rootLayout->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Returns null for an id without a tile, which tests use to see that a pending search is
    // hidden.
    SavedSearchItemTile* tile(const QString& id) const { return panel->tileFor(id); }
    void click(QWidget* w, Qt::KeyboardModifiers mods = {}) { QTest::mouseClick(w, Qt::LeftButton, mods, w->rect().center()); }
    void clickTile(const QString& id, Qt::KeyboardModifiers mods = {})
    {
        // A point on the card away from its icons.
        SavedSearchItemTile* t = tile(id);
        // A missing tile fails the test here and returns before t is used.
        QVERIFY(t);
        QTest::mouseClick(t, Qt::LeftButton, mods, QPoint(30, t->height() - 10));
    }
    // Finds the first shown child whose accessible name matches exactly, or null. Delete buttons
    // carry the count in their name, so looking one up also checks how many searches are marked.
    template <typename W>
    W* byName(const QString& accessibleName) const
    {
        for (W* w : panel->findChildren<W*>())
            if (w->accessibleName() == accessibleName && w->isVisibleTo(panel))
                return w;
        return nullptr;
    }
};

} // namespace

// Each test and each data row builds its own rig, so callbacks and timers do not carry over.
class TestSavedSearchListPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, because the colours compared below belong to the dark theme.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void showsTheSearchesAsThePageHostsThem()
    {
        SavedListPanelRig rig;
        rig.build(rig.pageInputs(fixture(), QStringLiteral("today-2")));
        QCOMPARE(rig.panel->findChild<QLabel*>(QStringLiteral("savedSearchListHeading"))->text(),
                 QStringLiteral("INSTANT PRICE SEARCH"));
        QCOMPARE(rig.panel->groupLabels(), (QStringList{"Today", "Yesterday", "Older"}));
        // The header labels are capitals while groupLabels() keeps the plain words. Hidden headers
        // are skipped, so only the drawn ones count.
        QStringList headers;
        for (QLabel* l : rig.panel->findChildren<QLabel*>(QStringLiteral("savedSearchGroupHeader")))
            if (l->isVisibleTo(rig.panel))
                headers << l->text();
        QCOMPARE(headers, (QStringList{"TODAY", "YESTERDAY", "OLDER"}));

        SavedSearchItemTile* beams = rig.tile("today-1");
        QVERIFY(beams);
        QCOMPARE(beams->titleText(), QStringLiteral("Beams for Dock 4"));
        // All three products count, while the detail line names the repeated W8X10 Beam once.
        QCOMPARE(beams->countText(), QStringLiteral("3 Items"));
        QCOMPARE(beams->detailLines(), (QStringList{"W8X10 Beam, Plate 1/4", "Based Upon 2,000 to 4,999 LBS",
                                                    "5/15/2024 @ 9:00am"}));
        QCOMPARE(rig.tile("today-2")->countText(), QStringLiteral("1 Item"));
        QCOMPARE(rig.tile("yesterday")->countText(), QStringLiteral("0 Items"));
        QCOMPARE(rig.tile("yesterday")->detailLines().first(), QStringLiteral("-"));

        // Selected tile drawn light-on-dark, others in the resting colour.
        QCOMPARE(rig.tile("today-2")->backgroundColor(), QColor(0xFF434449));
        QCOMPARE(rig.tile("today-1")->backgroundColor(), QColor(0xFF222329));
        // Newest first inside a group; the last tile of each group is flagged.
        QVERIFY(rig.tile("today-1")->y() < rig.tile("today-2")->y());
        QVERIFY(!rig.tile("today-1")->inputs().lastInGroup);
        QVERIFY(rig.tile("today-2")->inputs().lastInGroup);

        auto* create = rig.panel->findChild<CreateNewButton*>();
        QVERIFY(create && create->isVisibleTo(rig.panel));
        QVERIFY(create->isButtonEnabled());
        QCOMPARE(create->accessibleName(), QStringLiteral("Create new search"));
        rig.click(create);
        QCOMPARE(rig.creates, 1);
        auto* sort = rig.panel->findChild<SortPillDropdown*>();
        QVERIFY(sort && sort->isVisibleTo(rig.panel));
    }

    void emptyState_data()
    {
        QTest::addColumn<bool>("recycleBin");
        QTest::addColumn<bool>("allPending");
        QTest::newRow("no searches on the page") << false << false;
        QTest::newRow("no searches in the recycle bin") << true << false;
        QTest::newRow("every search waiting for deletion") << false << true;
    }
    // With its only search pending, the page has to look the same as one that has no searches.
    void emptyState()
    {
        QFETCH(bool, recycleBin);
        QFETCH(bool, allPending);
        SavedListPanelRig rig;
        const QList<SavedSearch> items = allPending ? QList<SavedSearch>{fixture()[0]} : QList<SavedSearch>{};
        rig.build(recycleBin ? rig.binInputs(items) : rig.pageInputs(items));
        if (allPending) {
            // Nothing is selected, so the shift-click starts the list with today-1 alone.
            rig.clickTile("today-1", Qt::ShiftModifier);
            QCOMPARE(rig.panel->controller().multiSelection().size(), 1);
            rig.click(rig.byName<QWidget>(QStringLiteral("Delete 1 selected searches")));
        }
        // A Today header stays above the message though no search is shown under it.
        QCOMPARE(rig.panel->groupLabels(), QStringList{"Today"});
        auto* message = rig.panel->findChild<QLabel*>(QStringLiteral("savedSearchEmptyMessage"));
        QVERIFY(message && message->isVisibleTo(rig.panel));
        QCOMPARE(message->text(), QStringLiteral("Your Instant Pricing activity will be saved here"));
    }

    // A list that could not be loaded never reads as "nothing saved yet": an
    // empty list says the load failed and offers Retry; a shown list stays.
    void aFailedLoadSaysSoWithRetry_data()
    {
        QTest::addColumn<bool>("withItems");
        QTest::newRow("nothing loaded yet") << false;
        QTest::newRow("a list already shown") << true;
    }
    void aFailedLoadSaysSoWithRetry()
    {
        QFETCH(bool, withItems);
        SavedListPanelRig rig;
        int retries = 0;
        SavedSearchListInputs in = rig.pageInputs(withItems ? fixture() : QList<SavedSearch>{});
        in.loadError = QStringLiteral("Your saved searches could not be loaded.");
        in.onRetryLoad = [&retries] { ++retries; };
        rig.build(std::move(in));
        auto* empty = rig.panel->findChild<QLabel*>(QStringLiteral("savedSearchEmptyMessage"));
        QVERIFY(!empty || !empty->isVisibleTo(rig.panel));
        if (withItems) {
            QVERIFY(rig.tile("today-1") && rig.tile("today-1")->isVisibleTo(rig.panel));
            return;
        }
        auto* error = rig.panel->findChild<QLabel*>(QStringLiteral("savedSearchLoadError"));
        QVERIFY(error && error->isVisibleTo(rig.panel));
        QCOMPARE(error->text(), QStringLiteral("Your saved searches could not be loaded."));
        auto* retry = rig.panel->findChild<QPushButton*>(QStringLiteral("savedSearchLoadRetry"));
        QVERIFY(retry && retry->isVisibleTo(rig.panel));
        rig.click(retry);
        // Waits, so the callback may come from the event loop after the click returns.
        QTRY_COMPARE(retries, 1);
        // Saves a picture only when the variable names a folder; the result of the test does not
        // depend on it.
        if (!qEnvironmentVariableIsEmpty("FERROLYN_SHOT_DIR"))
            rig.panel->grab().save(qEnvironmentVariable("FERROLYN_SHOT_DIR") + QStringLiteral("/saved_search_load_failed.png"));
    }

    // A search whose change has not reached the server carries its note, drawn
    // on the card in the note's own colour, and loses it once it is saved.
    void unsavedSearchesAreMarked()
    {
        SavedListPanelRig rig;
        SavedSearchListInputs in = rig.pageInputs(fixture());
        in.unsavedNotes.insert(QStringLiteral("today-1"), kSearchNotSavedNote);
        in.unsavedNotes.insert(QStringLiteral("today-2"), kSearchRefusedNote);
        rig.build(std::move(in));
        // The same note serves the card and the accessible description; the tooltip is matched on
        // a phrase only.
        QCOMPARE(rig.tile("today-1")->unsavedNoteText(), kSearchNotSavedNote);
        QCOMPARE(rig.tile("today-1")->accessibleDescription(), kSearchNotSavedNote);
        QVERIFY(rig.tile("today-1")->toolTip().contains(QStringLiteral("kept on this computer")));
        QCOMPARE(rig.tile("today-2")->unsavedNoteText(), kSearchRefusedNote);
        QVERIFY(rig.tile("older")->unsavedNoteText().isEmpty());
        // Amber for "not saved yet", red for a refusal, none on the others.
        auto tinted = [&rig](const QString& id, auto isTone) {
            const QImage image = rig.tile(id)->grab().toImage();
            for (int y = image.height() / 2; y < image.height(); ++y)
                for (int x = image.width() / 2; x < image.width(); ++x)
                    if (isTone(image.pixelColor(x, y)))
                        return true;
            return false;
        };
        // Amber needs green from 141 to 199 and red needs it below 130, so no pixel can pass both
        // tests.
        const auto amber = [](const QColor& c) { return c.red() > 200 && c.green() > 140 && c.green() < 200 && c.blue() < 110; };
        const auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 130 && c.blue() < 130; };
        QVERIFY(tinted("today-1", amber));
        QVERIFY(tinted("today-2", red));
        QVERIFY(!tinted("older", amber));
        if (!qEnvironmentVariableIsEmpty("FERROLYN_SHOT_DIR"))
            rig.panel->grab().save(qEnvironmentVariable("FERROLYN_SHOT_DIR") + QStringLiteral("/saved_search_unsaved_marks.png"));

        // The same searches without notes: the marks must go, and not stay from the earlier
        // inputs.
        rig.panel->setInputs(rig.pageInputs(fixture()));
        QVERIFY(rig.tile("today-1")->unsavedNoteText().isEmpty());
        QVERIFY(rig.tile("today-1")->toolTip().isEmpty());
        QVERIFY(!tinted("today-1", amber));
    }

    void shiftClicksBuildABulkDeleteWithUndo()
    {
        SavedListPanelRig rig;
        rig.build(rig.pageInputs(fixture(), QStringLiteral("today-1")));
        // today-1 is already selected and joins on the first shift-click, so two clicks mark three
        // searches.
        rig.clickTile("today-2", Qt::ShiftModifier);
        rig.clickTile("older", Qt::ShiftModifier);
        QVERIFY(rig.selects.isEmpty());
        QCOMPARE(rig.tile("older")->backgroundColor(), QColor(0xFF434449));
        auto* trigger = rig.byName<QWidget>(QStringLiteral("Delete 3 selected searches"));
        QVERIFY(trigger);
        QCOMPARE(static_cast<SavedSearchPillButton*>(trigger)->text(), QStringLiteral("x 3"));

        rig.click(trigger);
        QApplication::processEvents();
        QVERIFY(!rig.tile("today-1") && !rig.tile("today-2") && !rig.tile("older"));
        QVERIFY(rig.tile("yesterday"));
        // A new search cannot be started while the undo window is open.
        QVERIFY(!rig.panel->findChild<CreateNewButton*>()->isButtonEnabled());
        auto* undo = rig.byName<QWidget>(QStringLiteral("Undo delete"));
        QVERIFY(undo);
        // Nine seconds in, the window is still open; the second round below lets ten pass and it
        // has ended.
        rig.clock.advance(9000);
        QVERIFY(rig.deletes.isEmpty());
        rig.click(undo);
        QApplication::processEvents();
        QVERIFY(rig.tile("today-1") && rig.tile("today-2") && rig.tile("older"));
        QVERIFY(rig.panel->findChild<CreateNewButton*>()->isButtonEnabled());
        rig.clock.advance(60'000);
        QVERIFY(rig.deletes.isEmpty());

        // Again, and let the window run out: each one goes to the host in turn.
        rig.clickTile("today-2", Qt::ShiftModifier);
        // today-1 is still selected after the undo, so one shift-click is enough to mark two.
        rig.click(rig.byName<QWidget>(QStringLiteral("Delete 2 selected searches")));
        rig.clock.advance(10'000);
        QCOMPARE(rig.deletes, (QStringList{"today-1", "today-2"}));
        // Until the host drops them they show again.
        QVERIFY(rig.tile("today-1"));
    }

    // An icon click selects its tile as well as running its action, so the first click records
    // today-2 under both selects and shares.
    void iconsRunTheSelectionStepFirst()
    {
        SavedListPanelRig rig;
        rig.build(rig.pageInputs(fixture(), QStringLiteral("today-1")));
        rig.click(rig.tile("today-2")->iconArea(QStringLiteral("Share search")));
        QCOMPARE(rig.selects, QStringList{"today-2"});
        QCOMPARE(rig.shares, QStringList{"today-2"});
        rig.click(rig.tile("older")->iconArea(QStringLiteral("Delete search")));
        QCOMPARE(rig.selects, (QStringList{"today-2", "older"}));
        QCOMPARE(rig.deletes, QStringList{"older"}); // at once, no undo window

        // An expired search cannot be shared, and the click does not select it either.
        auto* share = static_cast<SavedSearchIconHitArea*>(rig.tile("yesterday")->iconArea(QStringLiteral("Share search")));
        QVERIFY(!share->isActionEnabled());
        // Both lists stay as they were, which shows that the disabled icon swallows the click.
        rig.click(share);
        QCOMPARE(rig.shares, QStringList{"today-2"});
        QCOMPARE(rig.selects, (QStringList{"today-2", "older"}));
    }

    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("finish"); // 0 Enter, 1 Escape, 2 click elsewhere, 3 shift-click on its own card
        QTest::addColumn<QString>("reported"); // "" = nothing
        QTest::newRow("new title with Enter") << "  Dock 5 beams " << 0 << "Dock 5 beams";
        QTest::newRow("click elsewhere commits") << "Dock 5" << 2 << "Dock 5";
        // Angles is the present title of today-2, so there is no change to report.
        QTest::newRow("same title") << "Angles" << 0 << "";
        QTest::newRow("empty text") << "" << 0 << "";
        QTest::newRow("only spaces") << "   " << 2 << "";
        QTest::newRow("Escape") << "Dock 5" << 1 << "";
        QTest::newRow("a click on the card commits and is no tile click") << "Dock 6" << 3 << "Dock 6";
        // 130 letters go in and the first 100 come out.
        QTest::newRow("a name past the limit is cut") << QString(130, QLatin1Char('w')) << 0 << QString(100, QLatin1Char('w'));
    }
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(int, finish);
        QFETCH(QString, reported);
        SavedListPanelRig rig;
        rig.build(rig.pageInputs(fixture(), QStringLiteral("today-1")));
        SavedSearchItemTile* tile = rig.tile("today-2");
        rig.click(tile->iconArea(QStringLiteral("Rename search")));
        QCOMPARE(rig.selects, QStringList{"today-2"}); // the tile is selected first
        QVERIFY(tile->isEditing());
        // Focus may arrive only once the event loop has run, so this waits before typing.
        QTRY_VERIFY(tile->titleEditor()->hasFocus());
        // The editor opens empty, so what is typed is the whole new title and typing nothing means
        // no change.
        QCOMPARE(tile->titleEditor()->text(), QString());
        QTest::keyClicks(tile->titleEditor(), typed);
        if (finish == 0)
            QTest::keyClick(tile->titleEditor(), Qt::Key_Return);
        else if (finish == 1)
            QTest::keyClick(tile->titleEditor(), Qt::Key_Escape);
        else if (finish == 2)
            QTest::mouseClick(rig.panel->findChild<QLabel*>(QStringLiteral("savedSearchListHeading")), Qt::LeftButton);
        else
            rig.clickTile("today-2", Qt::ShiftModifier);
        QVERIFY(!tile->isEditing());
        // Matters for the shift-click ending: that click closes the editor and must not also mark
        // the tile.
        QVERIFY(rig.panel->controller().multiSelection().isEmpty());
        QCOMPARE(rig.selects, QStringList{"today-2"});
        if (reported.isEmpty()) {
            QVERIFY(rig.renames.isEmpty());
        } else {
            QCOMPARE(rig.renames.size(), 1);
            QCOMPARE(rig.renames[0].first, QStringLiteral("today-2"));
            QCOMPARE(rig.renames[0].second, reported);
        }
    }

    void sortOptionsRegroup_data()
    {
        // Both the row in the menu and the value of SavedSearchSortOption.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("today");
        // today-2 was created at 10:00 and today-1 at 11:00, so ascending order puts today-2
        // first; the groups turn round as well.
        QTest::newRow("Oldest to Newest puts Older first, ascending")
            << 1 << QStringList{"Older", "Yesterday", "Today"} << QStringList{"today-2", "today-1"};
        // Angles comes before Beams for Dock 4; the day groups keep their order.
        QTest::newRow("A to Z") << 2 << QStringList{"Today", "Yesterday", "Older"} << QStringList{"today-2", "today-1"};
        QTest::newRow("Highest to Lowest counts products")
            << 4 << QStringList{"Today", "Yesterday", "Older"} << QStringList{"today-1", "today-2"};
    }
    void sortOptionsRegroup()
    {
        QFETCH(int, row);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, today);
        SavedListPanelRig rig;
        rig.build(rig.pageInputs(fixture()));
        auto* sort = rig.panel->findChild<SortPillDropdown*>();
        // The pill is 32 narrower than the 320 in the inputs, and the scale is applied after the
        // subtraction: 288 is scaled, not the two parts.
        QCOMPARE(sort->width(), scaledPx(320 - 32, UiScale::of(rig.panel)));
        QTest::mouseClick(sort, Qt::LeftButton);
        QTRY_VERIFY(sort->isOpen() && sort->menu());
        OptionsMenuStandard* menu = sort->menu();
        QCOMPARE(int(menu->inputs().options.size()), 6);
        QCOMPARE(menu->inputs().options[row].label,
                 savedSearchSortOptionLabel(static_cast<SavedSearchSortOption>(row)));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(row).center());
        // The choice may take effect after the click returns, so the group order is waited for;
        // the tiles are then read from the regrouped list.
        QTRY_COMPARE(rig.panel->groupLabels(), groups);
        QVERIFY(rig.tile(today[0])->y() < rig.tile(today[1])->y());
    }

    void newlySavedSearchSlidesIn()
    {
        SavedListPanelRig rig;
        rig.build(rig.pageInputs(fixture()));
        // The first list is not an arrival, so no tile slides when the panel opens.
        QVERIFY(!rig.tile("today-1")->slideHasRun());
        QList<SavedSearch> items = fixture();
        items.prepend(search("fresh", "Just saved", kNow));
        rig.panel->setInputs(rig.pageInputs(items));
        QVERIFY(rig.tile("fresh")->slideHasRun());
        QVERIFY(!rig.tile("today-1")->slideHasRun());
        // The arrived ids are cleared some time later, and the tile's slideIn flag has to go with
        // them.
        QTRY_VERIFY(rig.panel->controller().arrivedIds().isEmpty());
        QVERIFY(!rig.tile("fresh")->inputs().slideIn);
    }

    void recycleBinRestoresAndDims()
    {
        SavedListPanelRig rig;
        QList<SavedSearch> items = fixture();
        SavedSearchListInputs in = rig.binInputs(items, QStringLiteral("today-1"));
        auto* filter = new QLabel(QStringLiteral("All deleted items"));
        in.sortControl = filter;
        // Passed as a copy, because in is changed and sent again further down.
        rig.build(in);
        QVERIFY(filter->isVisibleTo(rig.panel)); // the host's filter instead of the sort pill
        QVERIFY(!rig.panel->findChild<SortPillDropdown*>());
        // The button still exists in the bin and is only hidden, unlike the sort pill, which is
        // not there at all.
        QVERIFY(!rig.panel->findChild<CreateNewButton*>()->isVisibleTo(rig.panel));
        QCOMPARE(rig.panel->findChild<QLabel*>(QStringLiteral("savedSearchListHeading"))->text(), QStringLiteral("DELETED ITEMS"));
        SavedSearchItemTile* tile = rig.tile("today-2");
        QVERIFY(!tile->iconArea(QStringLiteral("Rename search"))->isVisibleTo(tile));
        QVERIFY(!tile->iconArea(QStringLiteral("Share search"))->isVisibleTo(tile));
        QVERIFY(!tile->iconArea(QStringLiteral("Delete search"))->isVisibleTo(tile));
        rig.click(tile->iconArea(QStringLiteral("Restore")));
        QCOMPARE(rig.restores, QStringList{"today-2"});
        // Restore does not select its tile first, unlike the page's icons.
        QVERIFY(rig.selects.isEmpty());

        // While a restore runs the icon spins, and a click on it selects the tile instead.
        in.restoringId = QStringLiteral("today-2");
        rig.panel->setInputs(in);
        auto* restore = static_cast<SavedSearchRestoreHitArea*>(rig.tile("today-2")->iconArea(QStringLiteral("Restore")));
        QVERIFY(restore->isRestoring());
        rig.click(restore);
        QCOMPARE(rig.restores, QStringList{"today-2"});
        QCOMPARE(rig.selects, QStringList{"today-2"});

        // A selection with the pointer outside dims the panel; the pointer inside undims it.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(rig.panel, &leave);
        QVERIFY(rig.panel->isDimmed());
        auto opacity = [&](const char* id) { return rig.tile(QString::fromLatin1(id))->dimOpacity(); };
        // The dimmed value of 0.3 may be reached over several frames, so it is waited for and
        // compared with a small tolerance.
        QTRY_VERIFY(qAbs(opacity("older") - 0.3) < 1e-6);
        // The click on the spinning icon moved the selection to today-2. The inputs still name
        // today-1, but that value has not changed, so the click stands.
        QCOMPARE(opacity("today-2"), 1.0); // the selected tile stays bright
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(rig.panel, &enter);
        QVERIFY(!rig.panel->isDimmed());
        QApplication::sendEvent(rig.panel, &leave);
        QVERIFY(rig.panel->isDimmed());
        // Without a selection nothing dims.
        in.selectedId = std::nullopt;
        // The pointer is still outside, so only the missing selection can lift the dimming. Going
        // from today-1 to no selection is a change by the host, and it overrides the clicked
        // today-2.
        rig.panel->setInputs(in);
        QVERIFY(!rig.panel->isDimmed());
    }

    // Destroying the panel destroys its controller and the pending ids with it, so the searches
    // stay with the host undeleted.
    void custodyOfThePendingSearchesEndsWithThePanel()
    {
        SavedListPanelRig rig;
        rig.build(rig.pageInputs(fixture(), QStringLiteral("today-1")));
        rig.clickTile("today-2", Qt::ShiftModifier);
        rig.click(rig.byName<QWidget>(QStringLiteral("Delete 2 selected searches")));
        delete rig.panel;
        // The widget tree has dropped the panel; the pointer is cleared because it would otherwise
        // dangle.
        rig.panel = nullptr;
        rig.clock.advance(60'000);
        QVERIFY(rig.deletes.isEmpty());
    }
};

// The .moc include must follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled here.
FERROLYN_TEST_MAIN(TestSavedSearchListPanel)
#include "tst_saved_search_list_panel.moc"
