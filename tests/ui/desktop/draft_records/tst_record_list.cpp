/*
 * Drives the complete draft list in a window by clicking its cards, pills and popover rows, and
 * checks what it shows and what it reports to its host. RecordListRig supplies a fake clock that
 * is also the scheduler, a provider container built on it, and callbacks that append to lists. A
 * test takes inputs(), adjusts them, calls build() once, then clicks and reads the lists. Timed
 * deletion moves only when the test advances the clock, while popovers need the real event loop
 * and are polled for.
 */
#include "core/async/async.h"
#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "features/purchase_order/controller/po_share_compose.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "support/fake_clock.h"
#include "support/unowned_shared.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/draft_records/record_card.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_parts.h"

#include <QApplication>
#include <QListView>
#include <QVBoxLayout>
#include <QtTest>

#include <ctime>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;
using ferrolyn::test::FakeClock;
using ferrolyn::test::unowned;

namespace {

const QDateTime kShownAt(QDate(2024, 5, 15), QTime(12, 0));

RecordItem draft(const QString& id, const QString& title, const QDateTime& date, bool converted = false)
{
    RecordItem r;
    r.id = id;
    r.title = title;
    r.amount = QStringLiteral("$12,480.00");
    r.location = QStringLiteral("Tulsa, OK");
    r.weight = QStringLiteral("6,240 LBS");
    r.dateLabel = formatCardDate(date);
    r.date = date;
    r.isConverted = converted;
    return r;
}

// Nine drafts for eight groups, with two in Today. Seen from Wednesday 15 May at noon, 11:00 and
// 10:00 are today, the 14th is yesterday, Monday the 13th is this week and the 7th is last week.
// The 2nd lies before last week but still in this month.
std::vector<RecordItem> drafts()
{
    return {draft("d-today", "Dock 4 beams", kShownAt.addSecs(-3600)),
            draft("d-today-2", "Angles for the mezzanine", kShownAt.addSecs(-7200)),
            draft("d-yesterday", "Yard fence", kShownAt.addDays(-1)),
            draft("d-week", "Plate run", kShownAt.addDays(-2)),
            draft("d-lastweek", "Tube order", kShownAt.addDays(-8)),
            draft("d-month", "Stair stringers", QDateTime(QDate(2024, 5, 2), QTime(9, 0))),
            draft("d-lastmonth", "Shop stock", QDateTime(QDate(2024, 4, 10), QTime(9, 0))),
            draft("d-year", "Winter job", QDateTime(QDate(2024, 2, 10), QTime(9, 0))),
            draft("d-older", "Last year's canopy", QDateTime(QDate(2023, 7, 1), QTime(9, 0)))};
}

// Member order matters: the container is built from the clock, and the list from the container.
// Destruction runs in reverse, so the window tree goes before the container and the clock goes
// last.
struct RecordListRig {
    FakeClock clock{kShownAt.toUTC()};
    ProviderContainer container{{clockProvider.overrideWithValue(unowned<Clock>(clock)),
                                 schedulerProvider.overrideWithValue(unowned<Scheduler>(clock))}};
    AppWindowTree tree;
    RecordList* list = nullptr;
    QStringList selects, exportsPdf, exportsExcel, beforeShare;
    QList<QStringList> deleteMany;
    QList<RecordSortOption> sorts;
    int creates = 0;

    explicit RecordListRig(int width = 1366) : tree(width, 900) {}

    RecordListInputs inputs(std::vector<RecordItem> items, std::optional<QString> selected)
    {
        PurchaseOrderController* controller = &container.read(purchaseOrderControllerProvider(PoMode::Purchase));
        RecordListInputs in;
        in.title = QStringLiteral("PURCHASING");
        in.accentColor = QColor(0xFF, 0xE3, 0x52);
        in.items = std::move(items);
        in.selectedId = std::move(selected);
        // Reads in.selectedId because `selected` has already been moved from.
        in.canCreateNew = in.selectedId.has_value();
        in.onCreateNew = [this] { ++creates; };
        in.onSelect = [this](const QString& id) { selects << id; };
        in.shareEnabledFor = [](const QString&) { return true; };
        // Goes to the purchase controller instead of a recording list, so that a test can read the
        // compose state it leaves in the container.
        in.onShare = [controller](const QString& id) { controller->onSharePressed(id); };
        in.onExportPdf = [this](const QString& id) { exportsPdf << id; };
        in.onExportExcel = [this](const QString& id) { exportsExcel << id; };
        in.onDeleteMany = [this](const QStringList& ids) { deleteMany << ids; };
        in.onSortChanged = [this](RecordSortOption o) { sorts << o; };
        return in;
    }

    void build(RecordListInputs in)
    {
        auto* layout = new QVBoxLayout(tree.page);
        list = new RecordList(container, std::move(in), tree.page);
        list->setFixedWidth(tree.scale->px(320));
        layout->addWidget(list, 0, Qt::AlignLeft);
        QVERIFY(tree.show());
    }

    QWidget* viewport() const { return list->listView()->viewport(); }

    // Cards are found by their rectangle in the viewport. Scrolling can move a card, so the
    // rectangle is read again before the click; the first one may be stale by then. The click
    // lands 24 px from the left edge at mid-height and counts as a press on the card itself.
    void clickCard(const QString& id, Qt::KeyboardModifiers mods = {})
    {
        const QRect r = list->cardRect(id);
        QVERIFY2(r.isValid(), qPrintable(id));
        list->listView()->scrollTo(list->listView()->indexAt(r.center()));
        const QRect shown = list->cardRect(id);
        QTest::mouseClick(viewport(), Qt::LeftButton, mods, QPoint(shown.left() + 24, shown.center().y()));
    }

    // The card's rectangle is in viewport coordinates, so the share area worked out from it is
    // too. Unlike clickCard(), this does not scroll and takes the card where it stands.
    void clickShare(const QString& id)
    {
        const QRect r = list->cardRect(id);
        const QRect share = recordCardHitAreas(QRectF(r), tree.scale->factor()).share.toAlignedRect();
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, share.center());
    }

    // Gives null when there is no menu or no row with that label. Callers pass the result straight
    // to mouseClick(), so they wait for the popover to open first.
    QWidget* popoverRow(const QString& label)
    {
        QWidget* menu = list->sharePopover()->menu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>())
            if (w->accessibleName() == label)
                return w;
        return nullptr;
    }
};

} // namespace

class TestRecordList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void showsDateGroupsAndSortsFromThePill_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366 wide") << 1366;
        QTest::addRow("1920 wide") << 1920;
    }
    void showsDateGroupsAndSortsFromThePill()
    {
        QFETCH(int, width);
        RecordListRig rig(width);
        rig.build(rig.inputs(drafts(), QStringLiteral("d-today")));
        const QStringList newest{"Today", "Yesterday", "This Week", "Last Week", "This Month", "Last Month",
                                 "This Year", "Older"};
        QCOMPARE(rig.list->groupLabels(), newest);
        QCOMPARE(rig.list->shownIds().first(), QStringLiteral("d-today"));
        QCOMPARE(rig.list->cardRect(QStringLiteral("d-today")).height(), rig.tree.scale->px(kRecordCardHeight));
        QCOMPARE(rig.list->cardRect(QStringLiteral("d-today")).width(), rig.list->listView()->viewport()->width());

        // Adds a second card to the selection, so a saved picture shows a multi-selection; the
        // grouping stays as it was.
        rig.clickCard(QStringLiteral("d-week"), Qt::ShiftModifier);
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            rig.tree.window.grab().save(QString::fromUtf8(dir) + QStringLiteral("/draft_list_%1.png").arg(width));

        auto* pill = rig.list->findChild<SortPillDropdown*>(QStringLiteral("draftSortPill"));
        QVERIFY(pill);
        QTest::mouseClick(pill, Qt::LeftButton);
        QTRY_VERIFY(pill->menu());
        // Row 1 of the menu is the oldest-first option, as the recorded sort confirms.
        QTest::mouseClick(pill->menu(), Qt::LeftButton, {}, pill->menu()->rowRect(1).center());
        QCOMPARE(rig.sorts, QList<RecordSortOption>{RecordSortOption::oldestToNewest});
        QStringList oldest = newest;
        std::reverse(oldest.begin(), oldest.end());
        QCOMPARE(rig.list->groupLabels(), oldest);
        QCOMPARE(rig.list->shownIds().first(), QStringLiteral("d-older"));
    }

    void shiftSelectTwoDeleteAndUndo()
    {
        RecordListRig rig;
        rig.build(rig.inputs(drafts(), QStringLiteral("d-yesterday")));
        // The plain click replaces d-yesterday, then the shift click adds d-month. A pill that
        // counted 3 would mean the old selection had survived.
        rig.clickCard(QStringLiteral("d-today"));
        QCOMPARE(rig.selects, QStringList{"d-today"});
        rig.clickCard(QStringLiteral("d-month"), Qt::ShiftModifier);
        QWidget* bulk = rig.list->bulkDeletePill();
        QVERIFY(bulk);
        QCOMPARE(bulk->accessibleName(), QStringLiteral("Delete 2 selected"));

        QTest::mouseClick(bulk, Qt::LeftButton);
        // The rows disappear at once, while the host hears of the deletion only after the undo
        // window has run out.
        QVERIFY(!rig.list->shownIds().contains(QStringLiteral("d-today")));
        QVERIFY(!rig.list->shownIds().contains(QStringLiteral("d-month")));
        QTRY_VERIFY(rig.list->undoPill());
        QVERIFY(!rig.list->bulkDeletePill());
        QVERIFY(!static_cast<CreateNewButton*>(rig.list->createNewPill())->isButtonEnabled());

        // 9,000 ms is still inside the ten-second window. After the undo, 5,000 more make 14,000,
        // past the old deadline, so an empty deleteMany shows that the undo called off the
        // deletion and did not merely bring the rows back.
        rig.clock.advance(9'000);
        QTest::mouseClick(rig.list->undoPill(), Qt::LeftButton);
        QVERIFY(rig.list->shownIds().contains(QStringLiteral("d-today")));
        rig.clock.advance(5'000);
        QVERIFY(rig.deleteMany.isEmpty());

        rig.clickCard(QStringLiteral("d-today"));
        rig.clickCard(QStringLiteral("d-month"), Qt::ShiftModifier);
        QTRY_VERIFY(rig.list->bulkDeletePill());
        QTest::mouseClick(rig.list->bulkDeletePill(), Qt::LeftButton);
        // Exactly 10,000 ms is enough. One entry with both ids means a single call for the whole
        // batch.
        rig.clock.advance(10'000);
        QCOMPARE(rig.deleteMany, QList<QStringList>{(QStringList{"d-today", "d-month"})});
    }

    void shareRowsReachTheController()
    {
        RecordListRig rig;
        auto in = rig.inputs(drafts(), QStringLiteral("d-today"));
        in.onBeforeShare = [&rig](QString id) -> QCoro::Task<void> {
            rig.beforeShare << id;
            co_return;
        };
        rig.build(std::move(in));
        rig.clickShare(QStringLiteral("d-week"));
        QTRY_VERIFY(rig.list->sharePopover()->isOpen());
        QCOMPARE(rig.beforeShare, QStringList{"d-week"});
        QTest::mouseClick(rig.popoverRow(QStringLiteral("Share")), Qt::LeftButton);
        QVERIFY(!rig.list->sharePopover()->isOpen());
        const ShareComposeState share = rig.container.read(poShareComposeProvider).state();
        QCOMPARE(share.view, ShareQuoteView::compose);
        QCOMPARE(share.draftId, std::optional<QString>("d-week"));

        // Uses another draft than the share above, so an id left over from it would show up. Each
        // label has its own sink, which must hold exactly one id afterwards.
        for (const auto& [label, sink] : {std::pair{QStringLiteral("Export to PDF"), &rig.exportsPdf},
                                          std::pair{QStringLiteral("Export to Excel"), &rig.exportsExcel}}) {
            rig.clickShare(QStringLiteral("d-month"));
            QTRY_VERIFY(rig.list->sharePopover()->isOpen());
            QTest::mouseClick(rig.popoverRow(label), Qt::LeftButton);
            QCOMPARE(*sink, QStringList{"d-month"});
        }
        // A converted draft's card offers no share.
        auto converted = rig.inputs({draft("c-1", "Converted", kShownAt, true)}, std::nullopt);
        // Nothing is selected, so the converted section stays collapsed and its one draft is
        // absent from shownIds().
        rig.list->setInputs(std::move(converted));
        QVERIFY(rig.list->shownIds().isEmpty());
    }

    void aSecondSharePressWhileSwitchingWins()
    {
        RecordListRig rig;
        QHash<QString, std::shared_ptr<Completer<void>>> switching;
        auto in = rig.inputs(drafts(), QStringLiteral("d-today"));
        // Each press parks its coroutine on a completer that the test finishes by hand, which
        // fixes the order in which the switches end. The frame holds its own shared_ptr, so the
        // completer lives through the wait.
        in.onBeforeShare = [&switching](QString id) -> QCoro::Task<void> {
            auto done = std::make_shared<Completer<void>>();
            switching.insert(id, done);
            co_await done->wait();
        };
        rig.build(std::move(in));
        rig.clickShare(QStringLiteral("d-week"));
        rig.clickShare(QStringLiteral("d-month"));
        // Both presses have to be waiting before either is completed, or there would be no overlap
        // to test.
        QTRY_COMPARE(switching.size(), 2);
        // The first switch ends: its popover no longer opens.
        switching.value(QStringLiteral("d-week"))->complete();
        QTest::qWait(20);
        QVERIFY(!rig.list->sharePopover()->isOpen());
        switching.value(QStringLiteral("d-month"))->complete();
        QTRY_VERIFY(rig.list->sharePopover()->isOpen());
        QCOMPARE(rig.list->sharePopover()->openId(), QStringLiteral("d-month"));
        QCOMPARE(rig.list->window()->findChildren<QWidget*>(QStringLiteral("recordSharePopover")).size(), 1);
    }

    void emptyAndConvertedStates()
    {
        RecordListRig rig;
        auto in = rig.inputs({}, std::nullopt);
        in.title = QStringLiteral("QUOTING");
        rig.build(in);
        // An empty list keeps its Today heading, and no converted toggle exists until there is a
        // converted draft.
        QCOMPARE(rig.list->groupLabels(), QStringList{"Today"});
        QCOMPARE(rig.list->emptyText(), QStringLiteral("Your quoting activity will be saved here"));
        QVERIFY(!rig.list->convertedToggle());

        std::vector<RecordItem> items = drafts();
        items.push_back(draft("c-1", "Converted quote", kShownAt, true));
        auto withConverted = rig.inputs(items, std::nullopt);
        rig.list->setInputs(withConverted);
        QVERIFY(rig.list->convertedToggle());
        QTest::mouseClick(rig.list->convertedToggle(), Qt::LeftButton);
        QCOMPARE(rig.list->shownIds(), QStringList{"c-1"});
        // The open converted section takes the place of the date groups, so the nine live drafts
        // leave shownIds(). isVisibleTo() tells whether the view is hidden within the list itself,
        // whatever the window's state.
        QVERIFY(!rig.list->listView()->isVisibleTo(rig.list));
        QVERIFY(rig.list->emptyText().isEmpty());
    }
};

FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    // tzset() makes the C library read the new TZ value. Both calls come ahead of the application
    // object and the tests, which is why a hand-written main body is needed.
    qputenv("TZ", "America/Chicago");
    tzset();
    QApplication app(argc, argv);
    TestRecordList test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_record_list.moc"
