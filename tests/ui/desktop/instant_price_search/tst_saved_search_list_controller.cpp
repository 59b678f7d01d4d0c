/*
 * Runs the saved search list's controller without widgets and checks its state together with the
 * calls it makes to its host. Tests of clicks, deletion and host updates build a rig that owns a
 * fake clock and the controller, drive it, then read the state and the recorded calls. Deletion
 * tests move the clock by hand, since nothing is reported until the undo window ends. A controller
 * may be destroyed in the middle of a test, while the clock lives on to show which timers remain.
 */
#include "support/fake_clock.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_controller.h"

#include <QtTest>

#include <memory>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;

namespace {

// The default creation time is the morning of the day that the grouping check uses as now, so
// searches built without a date share one group.
SavedSearch search(const QString& id, QDateTime created = QDateTime(QDate(2024, 5, 15), QTime(9, 0)),
                   QStringList names = {})
{
    SavedSearch s;
    s.id = id;
    s.title = id;
    s.createdAt = std::move(created);
    for (const QString& n : names)
        s.products.append({n});
    return s;
}

QList<SavedSearch> searches(const QStringList& ids)
{
    QList<SavedSearch> out;
    for (const QString& id : ids)
        out << search(id);
    return out;
}

// A controller with its callbacks recorded.
struct SavedListControllerRig {
    // Declared before ctrl, so it is destroyed after the controller that was built on it.
    FakeClock clock;
    QStringList selects;
    int deselects = 0;
    QStringList deletes;
    int changes = 0;
    // Held by pointer so that a test can destroy it inside an undo window or a callback.
    std::unique_ptr<SavedSearchListController> ctrl;

    explicit SavedListControllerRig(const QStringList& ids = {"A", "B", "C", "D"}, std::optional<QString> selected = QStringLiteral("A"))
    {
        SavedSearchListController::Callbacks cb;
        cb.onSelect = [this](const QString& id) { selects << id; };
        cb.onDeselect = [this] { ++deselects; };
        cb.onDelete = [this](const QString& id) { deletes << id; };
        cb.changed = [this] { ++changes; };
        ctrl = std::make_unique<SavedSearchListController>(clock, searches(ids), std::move(selected), std::move(cb));
    }

    // "A" is a plain click on A, "+B" a shift-click on B.
    void taps(const QString& script)
    {
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool shift = step.startsWith(QLatin1Char('+'));
            ctrl->tap(shift ? step.mid(1) : step, shift);
        }
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot it is named after.
class TestSavedSearchListController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clicks_data()
    {
        QTest::addColumn<QString>("selected"); // "" = none
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("multi");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<QStringList>("selects");
        QTest::addColumn<int>("deselects");

        // The first shift-click pulls in the selected A ahead of B. The selection itself does not
        // move, so no call reaches the host.
        QTest::newRow("shift B then C from A builds A, B, C")
            << "A" << "+B +C" << QStringList{"A", "B", "C"} << "A" << QStringList{} << 0;
        // +A takes A out again. A was also the selected tile, so the selection ends with one
        // deselect while B and C stay marked.
        QTest::newRow("shift on the anchor drops it and deselects")
            << "A" << "+B +C +A" << QStringList{"B", "C"} << "" << QStringList{} << 1;
        QTest::newRow("shift on the selected tile alone deselects")
            << "A" << "+A" << QStringList{} << "" << QStringList{} << 1;
        QTest::newRow("shift off a non-anchor keeps the selection")
            << "A" << "+B +C +B" << QStringList{"A", "C"} << "A" << QStringList{} << 0;
        QTest::newRow("without a selection shift starts with the clicked id")
            << "" << "+B +C" << QStringList{"B", "C"} << "" << QStringList{} << 0;
        // A was selected all along, so the plain click only empties the list and onSelect is not
        // called.
        QTest::newRow("plain click on the selected tile clears the multi-selection")
            << "A" << "+B +C A" << QStringList{} << "A" << QStringList{} << 0;
        QTest::newRow("plain click on another tile selects it")
            << "A" << "+B D" << QStringList{} << "D" << QStringList{"D"} << 0;
        // +A leaves nothing selected, so the same id counts as a change and is reported.
        QTest::newRow("after a deselect a plain click selects again")
            << "A" << "+A A" << QStringList{} << "A" << QStringList{"A"} << 1;
    }
    void clicks()
    {
        QFETCH(QString, selected);
        QFETCH(QString, script);
        QFETCH(QStringList, multi);
        QFETCH(QString, selectedAfter);
        QFETCH(QStringList, selects);
        QFETCH(int, deselects);
        SavedListControllerRig rig({"A", "B", "C", "D"}, selected.isEmpty() ? std::nullopt : std::optional<QString>(selected));
        rig.taps(script);
        QCOMPARE(rig.ctrl->multiSelection(), multi);
        QCOMPARE(rig.ctrl->selectedId().value_or(QString()), selectedAfter);
        QCOMPARE(rig.selects, selects);
        QCOMPARE(rig.deselects, deselects);
        // Whichever click empties the list must drop the anchor with it.
        if (multi.isEmpty())
            QVERIFY(!rig.ctrl->anchor());
    }

    void bulkDeleteWaitsForTheUndoWindow()
    {
        SavedListControllerRig rig;
        // Gives A, C, B: the selected A first, then the clicks in their own order, not the list's
        // order.
        rig.taps("+C +B");
        rig.ctrl->confirmBulkDelete();
        QCOMPARE(rig.ctrl->pendingDelete(), (QStringList{"A", "C", "B"}));
        QVERIFY(rig.ctrl->multiSelection().isEmpty());
        QCOMPARE(rig.ctrl->selectedId(), std::optional<QString>(QStringLiteral("A")));
        // Pending ids are left out of the groups at once, so of four searches only D remains.
        const auto groups = rig.ctrl->groups(searches({"A", "B", "C", "D"}), QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].searches.size(), 1);
        QCOMPARE(groups[0].searches[0].id, QStringLiteral("D"));

        // One millisecond short of the window nothing may go out; the next one completes it.
        rig.clock.advance(kSavedSearchUndoWindowMs - 1);
        QVERIFY(rig.deletes.isEmpty());
        rig.clock.advance(1);
        QCOMPARE(rig.deletes, (QStringList{"A", "C", "B"}));
        QVERIFY(!rig.ctrl->undoWindowOpen());
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    void undoRestoresAndDeletesNothing()
    {
        SavedListControllerRig rig;
        rig.taps("+B");
        rig.ctrl->confirmBulkDelete();
        rig.clock.advance(5000);
        rig.ctrl->undoBulkDelete();
        QVERIFY(rig.ctrl->pendingDelete().isEmpty());
        rig.clock.advance(60'000);
        QVERIFY(rig.deletes.isEmpty());
    }

    void leavingDuringTheWindowDeletesNothing()
    {
        SavedListControllerRig rig;
        rig.taps("+B");
        rig.ctrl->confirmBulkDelete();
        // Destroying the controller has to cancel its timer, or the timer would fire into a dead
        // object.
        rig.ctrl.reset();
        rig.clock.advance(60'000);
        QVERIFY(rig.deletes.isEmpty());
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    // A is selected but not multi-selected, so there is nothing to confirm and no timer starts.
    void confirmWithoutMultiSelectionDoesNothing()
    {
        SavedListControllerRig rig;
        rig.ctrl->confirmBulkDelete();
        QVERIFY(!rig.ctrl->undoWindowOpen());
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    void hostDroppingTheListInsideADeleteIsSafe()
    {
        // The host removes the panel as soon as the first deletion is reported.
        SavedListControllerRig rig;
        int calls = 0;
        SavedSearchListController::Callbacks cb;
        cb.onDelete = [&](const QString&) {
            ++calls;
            // Runs while the controller is still reporting, so the rest of the loop cannot rely on
            // its members. On the second and third call the pointer is already empty and reset()
            // does nothing.
            rig.ctrl.reset();
        };
        rig.ctrl->setCallbacks(cb);
        rig.taps("+B +C");
        rig.ctrl->confirmBulkDelete();
        rig.clock.advance(kSavedSearchUndoWindowMs);
        QCOMPARE(calls, 3); // every pending id is still reported
        QVERIFY(!rig.ctrl);
    }

    void arrivals_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<QStringList>("arrived");
        QTest::newRow("a new search among known ones") << QStringList{"A", "B"} << QStringList{"N", "A", "B"} << QStringList{"N"};
        // Nothing was known before, so N is not marked as an arrival.
        QTest::newRow("first save into an empty list") << QStringList{} << QStringList{"N"} << QStringList{};
        // No id carries over, so this counts as a different list and not as two arrivals.
        QTest::newRow("every id replaced") << QStringList{"A", "B"} << QStringList{"X", "Y"} << QStringList{};
        QTest::newRow("a removal only") << QStringList{"A", "B"} << QStringList{"A"} << QStringList{};
    }
    void arrivals()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, next);
        QFETCH(QStringList, arrived);
        SavedListControllerRig rig(first, std::nullopt);
        rig.ctrl->hostUpdate(searches(next), std::nullopt);
        QStringList got = rig.ctrl->arrivedIds().values();
        got.sort();
        QCOMPARE(got, arrived);
        rig.ctrl->clearArrived();
        QVERIFY(rig.ctrl->arrivedIds().isEmpty());
        // The next update compares against the ids just seen.
        rig.ctrl->hostUpdate(searches(next), std::nullopt);
        QVERIFY(rig.ctrl->arrivedIds().isEmpty());
    }

    // The host's selection is compared with the value it sent last, not with the current one. It
    // sent A, so a second A leaves the clicked B alone, while C and then no selection are changes
    // and win.
    void aClickSelectionStaysUntilTheHostChangesItsValue()
    {
        SavedListControllerRig rig;
        rig.taps("B");
        rig.ctrl->hostUpdate(searches({"A", "B", "C", "D"}), QStringLiteral("A")); // host has not caught up
        QCOMPARE(rig.ctrl->selectedId(), std::optional<QString>(QStringLiteral("B")));
        rig.ctrl->hostUpdate(searches({"A", "B", "C", "D"}), QStringLiteral("C"));
        QCOMPARE(rig.ctrl->selectedId(), std::optional<QString>(QStringLiteral("C")));
        rig.ctrl->hostUpdate(searches({"A", "B", "C", "D"}), std::nullopt);
        QVERIFY(!rig.ctrl->selectedId());
    }

    void productSummaryAndCount_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("count");
        // " A36 Beam " trims to the same text as the fourth name, so two names are left, yet the
        // count still covers all five products.
        QTest::newRow("trimmed, empties and repeats dropped")
            << QStringList{" A36 Beam ", "", "Plate", "A36 Beam", "  "} << "A36 Beam, Plate" << "5 Items";
        QTest::newRow("one product") << QStringList{"Plate"} << "Plate" << "1 Item";
        QTest::newRow("no names") << QStringList{"", " "} << "-" << "2 Items";
        QTest::newRow("no products") << QStringList{} << "-" << "0 Items";
    }
    void productSummaryAndCount()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, summary);
        QFETCH(QString, count);
        const SavedSearch s = search("S", QDateTime::currentDateTime(), names);
        QCOMPARE(savedSearchProductSummary(s), summary);
        QCOMPARE(savedSearchItemCountText(s.products.size()), count);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSavedSearchListController)
#include "tst_saved_search_list_controller.moc"
