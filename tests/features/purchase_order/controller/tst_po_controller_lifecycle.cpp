/*
 * Follows a draft through the controller: created under a local id, kept in a local record, saved
 * by a flush, opened, reset, seeded, deleted and closed at logout. Two rules run through the
 * tests: the selected id and the header id name the same draft, and the local record keeps edits
 * until a save has taken them. The rig's backend records requests, and its gates hold one
 * unanswered so that another operation can overlap it. Pauses and wait limits are tested by
 * advancing rig.clock, to the millisecond.
 */
#include "po_controller_rig.h"
#include "core/network/connectivity_signals.h"
#include "features/purchase_order/controller/po_field_edit_commit.h"
#include "tst_po_controller_lifecycle_parts/catalogue_fixture.h"
#include "support/wait_until.h"

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The id is the server's cart item id, or std::nullopt for a line without one. The fixed quantity
// of 2 is what the forced logout test expects when nothing was typed.
PoDraftLineModel draftLine(int number, qint64 productId, std::optional<QString> id)
{
    PoDraftLineModel line;
    line.lineNumber = number;
    line.productId = productId;
    line.description = QStringLiteral("line %1").arg(number);
    line.qty = 2;
    line.id = std::move(id);
    return line;
}

// A line without a description gives an empty string, so the list has one entry per line and a
// missing line still shows in a comparison.
QStringList descriptions(PoRig& rig)
{
    QStringList out;
    for (const CreatePoLine& line : rig.lines().lines())
        out << line.description.value_or(QString());
    return out;
}

// Two listed quotes with one line each and the catalogue rows they name.
void twoSavedQuotes(PoRig& rig)
{
    setCatalogue(*rig.container, {productJson(101), productJson(102)});
    rig.list(Json::array({listRow(QStringLiteral("q1"), "QUOTE"), listRow(QStringLiteral("q2"), "QUOTE")}));
    rig.backend->lines.insert(QStringLiteral("q1"), {draftLine(1, 101, QStringLiteral("c1"))});
    rig.backend->lines.insert(QStringLiteral("q2"), {draftLine(1, 102, QStringLiteral("c2"))});
}

// q1 of the two quotes opened, with one edit in its local record.
void openQ1WithAnEdit(PoRig& rig)
{
    twoSavedQuotes(rig);
    runTask(rig.controller().selectDraft(QStringLiteral("q1")));
    // The edit sets the flag to true; tests that need a second, distinguishable edit set it back
    // to false. settle() then lets the record be written before the caller reads it.
    rig.controller().onLineDomesticToggled(1, true);
    rig.settle();
}

// A small record written directly to the local store, for tests of the flush alone. They compare
// it as a whole, so any change the flush made to it would show.
Json savedRecord(const QString& id, const QString& description)
{
    return Json{{"id", toStd(id)},
                {"buyer_internal_po", "Job"},
                {"cart_items", Json::array({Json{{"line_id", 1}, {"description", toStd(description)}}})}};
}

} // namespace

// The tests that drive the controller each build their own PoRig, so request counts start at zero.
// Several rely on the rig's default reply, which names the first local draft saved srv-1.
class TestPoControllerLifecycle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first edit creates the local draft and the second must reuse its id. That one id has to
    // appear in the selection, the header, the list ahead of q1 and the record.
    void freshDraftGetsExactlyOneLocalId()
    {
        PoRig rig;
        rig.list(Json::array({listRow(QStringLiteral("q1"), "QUOTE")}));
        rig.controller().onLineProductSelected(1, makeProductRow(productJson(101)));
        rig.controller().onLineDomesticToggled(1, true);
        rig.settle();

        const std::optional<QString> id = rig.selected();
        QVERIFY(id && isLocalDraftId(*id));
        QCOMPARE(rig.header().id, id);
        QCOMPARE(rig.listIds(), (QStringList{*id, QStringLiteral("q1")}));
        const Json record = *rig.record();
        QCOMPARE(record["id"], Json(toStd(*id)));
        // No job name was entered, so the record carries the placeholder name.
        QCOMPARE(record["buyer_internal_po"], Json("Untitled"));
        QCOMPARE(record["source"], Json("QUOTE"));
        QCOMPARE(record["cart_items"].size(), std::size_t(1));
        QCOMPARE(record["cart_items"][0]["domestic_material_only"], Json(true));
        // A local draft's lines carry no removal flag.
        QVERIFY(!record["cart_items"][0].contains("is_removed"));
    }

    // Selecting q2 first saves the open local draft, which swaps its local id for srv-1 in the
    // list, and only then loads q2.
    void selectingAnotherDraftPromotesTheLocalOne()
    {
        PoRig rig;
        twoSavedQuotes(rig);
        rig.controller().onLineProductSelected(1, makeProductRow(productJson(101)));
        rig.settle();
        // Taken as a copy, since the selection moves on to q2 and the local id is needed for the
        // checks afterwards.
        const QString local = *rig.selected();

        runTask(rig.controller().selectDraft(QStringLiteral("q2")));

        QCOMPARE(rig.backend->saves.size(), 1);
        QCOMPARE(rig.backend->saves[0]["id"], Json(toStd(local)));
        const QString server = QStringLiteral("srv-1");
        // The old id can still be resolved after the save, so code that kept it finds the draft
        // under its server id.
        QCOMPARE(resolvePromotedDraftId(local), std::optional<QString>(server));
        QVERIFY(!rig.listIds().contains(local));
        QVERIFY(rig.listIds().contains(server));
        QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q2")));
        QCOMPARE(rig.header().id, std::optional<QString>(QStringLiteral("q2")));
        QCOMPARE(descriptions(rig), QStringList{QStringLiteral("line 1")});
        QCOMPARE(rig.lines().lines()[0].cartItemId, std::optional<QString>(QStringLiteral("c2")));
        // The saved draft's record is gone, and merely opening q2 writes no new one.
        QVERIFY(!rig.record());
        QVERIFY(!rig.container->read(draftSelectingProviderFor(rig.mode)).state());
    }

    // Clearing the description does not drop the line from the record. It stays with is_removed
    // set and its cart id c1, which tells which stored item is meant.
    void savedDraftLinesCarryRemovalFlag()
    {
        PoRig rig;
        twoSavedQuotes(rig);
        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        rig.controller().onLineDescriptionCleared(1);
        rig.settle();
        const Json record = *rig.record();
        QCOMPARE(record["id"], Json("q1"));
        QCOMPARE(record["cart_items"][0]["is_removed"], Json(true));
        QCOMPARE(record["cart_items"][0]["id"], Json("c1"));
    }

    // A saved draft whose copy the server refuses as invalid keeps the buyer's
    // edits and shows why; a server error says the changes are kept and sent again.
    void refusedSaveKeepsTheEdits_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("400") << 400 << QStringLiteral("Draft is locked");
        QTest::newRow("422") << 422 << QStringLiteral("Draft is locked");
        QTest::newRow("500") << 500 << kDraftNotSavedYetMessage;
    }
    void refusedSaveKeepsTheEdits()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        PoRig rig;
        // Selection and record are set by hand, without opening the draft, because the flush works
        // from the record.
        rig.select(QStringLiteral("q1"));
        const Json edits = savedRecord(QStringLiteral("q1"), QStringLiteral("edited"));
        rig.writeRecord(edits);
        rig.backend->saveReply = [status](const Json&) -> QString { throw serverError(status, "Draft is locked"); };

        // A refused save comes back as false and not as an exception. For 400 and 422 the dialog
        // shows the server's own text; for 500 the fixed message replaces it.
        QVERIFY(!runTask(rig.controller().flushPendingDraft(false)));
        QCOMPARE(rig.record(), std::optional<Json>(edits));
        QCOMPARE(rig.shownErrors, QStringList{shown});

        // The next flush sends the same record again.
        rig.backend->saveReply = [](const Json&) { return QStringLiteral("q1"); };
        QVERIFY(runTask(rig.controller().flushPendingDraft(false)));
        QCOMPARE(rig.backend->saves.size(), 2);
        QCOMPARE(rig.backend->saves[1], edits);
        QVERIFY(!rig.record());
    }

    // A save that never got a final answer stays on disk, is marked "Not saved
    // yet" and is sent again by itself after 2 s, then 4 s, with one dialog
    // for the first miss only; once it goes through the mark goes.
    void anUnreachedSaveIsSentAgainByItself_data()
    {
        QTest::addColumn<int>("kind"); // 0: no connection, 1: time-out, else the status
        QTest::newRow("no connection") << 0;
        QTest::newRow("time-out") << 1;
        QTest::newRow("503") << 503;
        QTest::newRow("429") << 429;
        QTest::newRow("408") << 408;
    }
    void anUnreachedSaveIsSentAgainByItself()
    {
        QFETCH(int, kind);
        PoRig rig;
        rig.select(QStringLiteral("q1"));
        const Json edits = savedRecord(QStringLiteral("q1"), QStringLiteral("edited"));
        rig.writeRecord(edits);
        // Counts the replies that still fail. The test compares the value before the decrement, so
        // 2 and 1 fail and 0 succeeds: the third request goes through, and so would later ones.
        int misses = 2;
        rig.backend->saveReply = [kind, &misses](const Json&) -> QString {
            if (misses-- <= 0)
                return QStringLiteral("q1");
            // Each kind raises its own exception type, yet all five rows must lead to the same
            // mark, dialog and retry times.
            if (kind == 0)
                throw NetworkException();
            if (kind == 1)
                throw TimeoutApiException(QStringLiteral("Request timed out"));
            throw serverError(kind, "busy");
        };
        // Reads the provider on each call, so every check sees the current mark.
        auto note = [&rig] { return rig.container->read(draftSaveNoteProviderFor(rig.mode)).state(); };

        QVERIFY(!runTask(rig.controller().flushPendingDraft(false)));
        QCOMPARE(note(), (DraftSaveNote{QStringLiteral("q1"), kChangeNotSavedNote}));
        QCOMPARE(rig.record(), std::optional<Json>(edits));
        QCOMPARE(rig.shownErrors, QStringList{kDraftNotSavedYetMessage});

        // At 1999 ms nothing may be sent. settle() gives a retry that came too early the chance to
        // show up before the count; one more millisecond reaches the 2 s pause.
        rig.clock->advance(1999);
        rig.settle();
        QCOMPARE(rig.backend->saves.size(), 1);
        rig.clock->advance(1);
        // The retry runs as a task of its own that the test has no handle on, so the count is
        // polled.
        QTRY_COMPARE(rig.backend->saves.size(), 2);
        // The second miss has to be dealt with before the clock moves again, or the 4 s pause
        // might not have begun when time advances.
        rig.settle();
        QCOMPARE(note().note, kChangeNotSavedNote);
        QCOMPARE(rig.shownErrors.size(), 1); // the retry's miss shows no second dialog

        // The longer pause counts from the second miss: 3999 ms sends nothing and the next
        // millisecond sends the third request.
        rig.clock->advance(3999);
        rig.settle();
        QCOMPARE(rig.backend->saves.size(), 2);
        rig.clock->advance(1);
        QTRY_COMPARE(rig.backend->saves.size(), 3);
        QTRY_VERIFY(!rig.record());
        // The last attempt sends the record unchanged, although two attempts failed before it.
        QCOMPARE(rig.backend->saves[2], edits);
        QCOMPARE(note(), DraftSaveNote{});
        // Nothing waits any more.
        rig.clock->advance(120000);
        rig.settle();
        QCOMPARE(rig.backend->saves.size(), 3);
    }

    // Calls answered again after the connection was lost: the waiting save goes
    // at once, without waiting out its pause.
    void anUnreachedSaveGoesAtOnceWhenCallsAreAnsweredAgain()
    {
        PoRig rig;
        rig.select(QStringLiteral("q1"));
        rig.writeRecord(savedRecord(QStringLiteral("q1"), QStringLiteral("edited")));
        bool down = true;
        // Captures the flag by reference, so setting it to false below changes the reply of later
        // saves without replacing the function.
        rig.backend->saveReply = [&down](const Json&) -> QString {
            if (down)
                throw NetworkException();
            return QStringLiteral("q1");
        };
        QVERIFY(!runTask(rig.controller().flushPendingDraft(false)));
        ApiFailureNotifier& failure = rig.container->read(apiFailureDueToNoInternetProvider);
        failure.reportConnectionError();
        // Must change before clear(), as clearing the failure can start the waiting save at once
        // and that save would otherwise fail again. The clock is never advanced here, so the
        // second request cannot come from the 2 s pause.
        down = false;
        failure.clear();
        QTRY_COMPARE(rig.backend->saves.size(), 2);
        QTRY_VERIFY(!rig.record());
        QCOMPARE(rig.container->read(draftSaveNoteProviderFor(rig.mode)).state(), DraftSaveNote{});
    }

    // A refusal is not retried: the edits stay, marked "Save refused", until
    // the next save point; a save that goes through lifts the mark.
    void aRefusedSaveIsMarkedAndNotRetried()
    {
        PoRig rig;
        rig.select(QStringLiteral("q1"));
        rig.writeRecord(savedRecord(QStringLiteral("q1"), QStringLiteral("edited")));
        rig.backend->saveReply = [](const Json&) -> QString { throw serverError(422, "Draft is locked"); };
        QVERIFY(!runTask(rig.controller().flushPendingDraft(false)));
        auto note = [&rig] { return rig.container->read(draftSaveNoteProviderFor(rig.mode)).state(); };
        QCOMPARE(note(), (DraftSaveNote{QStringLiteral("q1"), kChangeRefusedNote}));
        // Two minutes lie far beyond the 2 s and 4 s pauses of an unreached save, so a retry
        // scheduled by mistake would show in the count.
        rig.clock->advance(120000);
        rig.settle();
        QCOMPARE(rig.backend->saves.size(), 1);

        rig.backend->saveReply = [](const Json&) { return QStringLiteral("q1"); };
        // The edits were kept, so an ordinary flush sends them and lifts the mark.
        QVERIFY(runTask(rig.controller().flushPendingDraft(false)));
        QCOMPARE(note(), DraftSaveNote{});
    }

    // A save refused with 404 means the draft was deleted elsewhere: the buyer is
    // told, its copy goes, and the mode can switch, reset and save again.
    void draftDeletedElsewhereFreesTheMode_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("select another") << "select";
        QTest::newRow("reset") << "reset";
        QTest::newRow("edit and save") << "save";
    }
    void draftDeletedElsewhereFreesTheMode()
    {
        QFETCH(QString, next);
        PoRig rig;
        openQ1WithAnEdit(rig);
        // Answers by id: q1 gets the 404, a local id gets a new server id, and any other id is
        // returned as it came. A second save under q1 would thus fail again.
        rig.backend->saveReply = [&rig](const Json& record) -> QString {
            const QString id = fromStd(record.value("id", std::string()));
            if (id == QLatin1String("q1"))
                throw serverError(404, "Draft not found.");
            return isLocalDraftId(id) ? QStringLiteral("srv-%1").arg(rig.backend->saves.size()) : id;
        };

        if (next == QLatin1String("select")) {
            // The select goes through although the save failed, unlike with a lost connection,
            // where the draft stays open. The deleted draft has nothing left to save to.
            runTask(rig.controller().selectDraft(QStringLiteral("q2")));
            QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q2")));
            QCOMPARE(rig.lines().lines()[0].cartItemId, std::optional<QString>(QStringLiteral("c2")));
        } else if (next == QLatin1String("reset")) {
            runTask(rig.controller().flushAndReset());
            QVERIFY(!rig.selected());
            QVERIFY(rig.lines().lines().empty());
        } else {
            // The flush still reports false because nothing was saved, yet it clears the selection
            // and the header id so that q1 is not addressed again.
            QVERIFY(!runTask(rig.controller().flushPendingDraft(false)));
            QVERIFY(!rig.selected());
            QCOMPARE(rig.header().id, std::nullopt);
            // The lines on screen are saved as a new draft by the next edit and flush.
            rig.controller().onLineDomesticToggled(1, false);
            rig.settle();
            // The record gets a fresh local id. Keeping q1 would send the lines to the deleted
            // draft and meet the same 404.
            QVERIFY(isLocalDraftId(fromStd((*rig.record())["id"].get<std::string>())));
            QVERIFY(runTask(rig.controller().flushPendingDraft(false)));
            QCOMPARE(rig.backend->saves.size(), 2);
            QVERIFY(rig.selected() && rig.selected()->startsWith(QLatin1String("srv-")));
        }
        // Each row shows the message once and sends q1 once; the later steps must not repeat
        // either.
        QCOMPARE(rig.shownErrors, QStringList{kDraftDeletedElsewhereMessage});
        QCOMPARE(rig.backend->saves[0]["id"], Json("q1"));
        QVERIFY(!rig.listIds().contains(QStringLiteral("q1")));
        if (next != QLatin1String("save"))
            QVERIFY(!rig.record());
    }

    // Leaving the open draft while a flush of the mode runs waits for that flush,
    // then saves what is left and goes on; it never gives up without a word.
    void leavingWaitsForARunningFlush_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("select") << "select";
        QTest::newRow("reset") << "reset";
        QTest::newRow("seed") << "seed";
    }
    void leavingWaitsForARunningFlush()
    {
        QFETCH(QString, operation);
        PoRig rig;
        openQ1WithAnEdit(rig);
        // With the gate held, a save is recorded but not answered. Seeing one entry in saves
        // therefore means that the flush is under way and waiting for its reply.
        rig.backend->saveGate.hold = true;
        auto running = startTask(rig.controller().flushPendingDraft(true));
        QVERIFY(waitUntil([&] { return rig.backend->saves.size() == 1; }));
        // An edit lands while that flush runs: the operation must save it too.
        rig.controller().onLineDomesticToggled(1, false);
        rig.settle();

        // Seeding returns a bool and the other two operations return nothing, so two state types
        // are needed. Just one pointer is set, and a non-null seeded tells which.
        std::shared_ptr<ferrolyn::test::detail::RunState<bool>> seeded;
        std::shared_ptr<ferrolyn::test::detail::RunState<void>> left;
        if (operation == QLatin1String("seed"))
            seeded = startTask(rig.controller().seedFromSearchSelection({productLine(1, 102, 4)}, QStringLiteral("Beams")));
        else if (operation == QLatin1String("select"))
            left = startTask(rig.controller().selectDraft(QStringLiteral("q2")));
        else
            left = startTask(rig.controller().flushAndReset());
        // Gives the new operation time to run as far as it can. The count must stay at 1, because
        // a second save may not start while the first is unanswered.
        rig.spin();
        QCOMPARE(rig.backend->saves.size(), 1);
        rig.backend->saveGate.releaseAll();
        QVERIFY(waitUntil([&] { return running->done && (seeded ? seeded->done : left->done); }));
        rig.settle();

        QVERIFY(!(seeded ? seeded->error : left->error));
        QCOMPARE(rig.backend->saves.size(), 2);
        // The first request held the flag as true and the second holds false, which shows that the
        // edit made during the flush was sent before the draft was left.
        QCOMPARE(rig.backend->saves[1]["cart_items"][0]["domestic_material_only"], Json(false));
        QVERIFY(rig.shownErrors.isEmpty());
        if (operation == QLatin1String("select")) {
            QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q2")));
        } else if (operation == QLatin1String("reset")) {
            QVERIFY(!rig.selected());
            QVERIFY(rig.lines().lines().empty());
        } else {
            // The seeded draft starts only after the old one is saved, and its record replaces the
            // old draft's record for this mode.
            QVERIFY(*seeded->value);
            QVERIFY(rig.selected() && isLocalDraftId(*rig.selected()));
            QCOMPARE((*rig.record())["buyer_internal_po"], Json("Beams"));
        }
    }

    // Opening a draft waits for the part-number refresh a save started, at most 5 s.
    void openingWaitsForThePartNumberRefresh_data()
    {
        QTest::addColumn<bool>("refreshEnds");
        QTest::newRow("refresh ends") << true;
        QTest::newRow("refresh hangs") << false;
    }
    void openingWaitsForThePartNumberRefresh()
    {
        QFETCH(bool, refreshEnds);
        PoRig rig;
        twoSavedQuotes(rig);
        // Stands in for a refresh whose end the test decides: it stays pending until complete() is
        // called.
        Completer<void> refresh;
        rig.container->read(partNumberRefreshProvider).start([&refresh]() { return refresh.wait(); });
        QVERIFY(rig.container->read(partNumberRefreshProvider).isRunning());

        auto select = startTask(rig.controller().selectDraft(QStringLiteral("q1")));
        // The lines are fetched while the refresh is still running; only putting them into the
        // lines state waits for it.
        QVERIFY(waitUntil([&] { return rig.backend->lineFetches.size() == 1; }));
        rig.spin();
        // One millisecond before the limit the select must still be waiting, with no lines loaded.
        // Then either the refresh ends or the last millisecond passes, and both must let the
        // select finish without an error.
        rig.clock->advance(kPartNumberRefreshWaitMs - 1);
        rig.spin();
        QVERIFY(!select->done);
        QVERIFY(rig.lines().lines().empty());
        if (refreshEnds)
            refresh.complete();
        else
            rig.clock->advance(1);
        QVERIFY(waitUntil([&] { return select->done; }));
        QVERIFY(!select->error);
        QCOMPARE(rig.lines().lines()[0].cartItemId, std::optional<QString>(QStringLiteral("c1")));
        // Reaching the limit ends the wait and not the refresh, which is still running in the
        // second row.
        QCOMPARE(rig.container->read(partNumberRefreshProvider).isRunning(), !refreshEnds);
        // Ends the refresh in the hanging row before its Completer goes out of scope.
        refresh.complete();
    }

    void failedFlushKeepsTheDraftOpen()
    {
        PoRig rig;
        openQ1WithAnEdit(rig);
        const Json edits = *rig.record();
        rig.backend->saveReply = [](const Json&) -> QString { throw NetworkException(); };

        // The select returns without an exception although it did not switch; the kept selection
        // and the dialog are the signs that the save failed.
        runTask(rig.controller().selectDraft(QStringLiteral("q2")));

        QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q1")));
        QCOMPARE(rig.record(), std::optional<Json>(edits));
        QCOMPARE(rig.shownErrors, QStringList{kDraftNotSavedYetMessage});
        // Only q1 was ever fetched, so the flush comes before the request for the new draft's
        // lines.
        QCOMPARE(rig.backend->lineFetches, QStringList{QStringLiteral("q1")});
        // The next edit still belongs to q1.
        rig.controller().onLineDomesticToggled(1, false);
        rig.settle();
        QCOMPARE((*rig.record())["id"], Json("q1"));
    }

    // The id and the lines of a draft must change together. If q2 were selected while q1's lines
    // stayed, the next edit would write item c1 into q2's record.
    void failedLinesLoadNeverPairsIdsAndLines()
    {
        PoRig rig;
        twoSavedQuotes(rig);
        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        rig.backend->failingLines.insert(QStringLiteral("q2"));

        bool threw = false;
        // A failed load reaches the caller as an exception, whereas a failed save before the load
        // only ends the select.
        try {
            runTask(rig.controller().selectDraft(QStringLiteral("q2")));
        } catch (const ServerApiException&) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q1")));
        QCOMPARE(rig.header().id, std::optional<QString>(QStringLiteral("q1")));
        QCOMPARE(rig.lines().lines()[0].cartItemId, std::optional<QString>(QStringLiteral("c1")));
        // The selecting flag has to drop on the failing path too, or the mode would look busy for
        // good.
        QVERIFY(!rig.container->read(draftSelectingProviderFor(rig.mode)).state());

        // An edit after the failure shows the pairing in what is written: id q1 together with item
        // c1.
        rig.controller().onLineDomesticToggled(1, true);
        rig.settle();
        QCOMPARE((*rig.record())["id"], Json("q1"));
        QCOMPARE((*rig.record())["cart_items"][0]["id"], Json("c1"));
    }

    void secondFlushReturnsAtOnce()
    {
        PoRig rig;
        rig.select(QStringLiteral("q1"));
        rig.writeRecord(savedRecord(QStringLiteral("q1"), QStringLiteral("a")));
        rig.backend->saveGate.hold = true;
        auto first = startTask(rig.controller().flushPendingDraft(true));
        QVERIFY(waitUntil([&] { return rig.backend->saves.size() == 1; }));

        // runTask would not return here if the second flush waited for the first, because the gate
        // is still held. It gives false at once and sends nothing.
        QVERIFY(!runTask(rig.controller().flushPendingDraft(true)));
        QCOMPARE(rig.backend->saves.size(), 1);

        rig.backend->saveGate.releaseAll();
        QVERIFY(waitUntil([&] { return first->done; }));
        // The rejected second call must not spoil the first, which still reports success.
        QVERIFY(*first->value);
    }

    void editDuringSaveIsKeptForTheNextFlush()
    {
        PoRig rig;
        openQ1WithAnEdit(rig);
        rig.backend->saveGate.hold = true;
        auto flush = startTask(rig.controller().flushPendingDraft(true));
        QVERIFY(waitUntil([&] { return rig.backend->saves.size() == 1; }));
        // The request already sent carries true; this edit puts false into the record while the
        // reply is outstanding.
        rig.controller().onLineDomesticToggled(1, false);
        rig.settle();
        rig.backend->saveGate.releaseAll();
        QVERIFY(waitUntil([&] { return flush->done; }));

        // The save succeeded, but the record now differs from what was sent. Deleting it, as after
        // an undisturbed save, would lose the later edit.
        QVERIFY(rig.record());
        QCOMPARE((*rig.record())["cart_items"][0]["domestic_material_only"], Json(false));
    }

    void selectIsSingleFlightWithOneQueuedReload()
    {
        PoRig rig;
        twoSavedQuotes(rig);
        rig.container->read(poDraftsProvider).setOpenDraftAccess({});
        rig.backend->linesGate.hold = true;
        auto first = startTask(rig.controller().selectDraft(QStringLiteral("q2")));
        QVERIFY(waitUntil([&] { return rig.backend->lineFetches.size() == 1; }));

        auto again = startTask(rig.controller().selectDraft(QStringLiteral("q2")));
        // A repeated select of the draft being loaded finishes right in startTask, without a fetch
        // of its own.
        QVERIFY(again->done);
        // Both reloads return while the load is still held, and together they queue a single
        // reload: one fetch is running and one follows, so the total is 2 and not 3.
        runTask(rig.controller().reloadOpenDraft(QStringLiteral("q2")));
        runTask(rig.controller().reloadOpenDraft(QStringLiteral("q2")));
        auto waiting = startTask(rig.controller().waitForDraftLoad());

        // Releases the first fetch only. The reload's fetch stays held, which lets the test see
        // that waitForDraftLoad has not finished yet.
        rig.backend->linesGate.releaseOne();
        QVERIFY(waitUntil([&] { return first->done; }));
        QVERIFY(!first->error);
        // Exactly one more select runs, and the load wait covers it.
        QVERIFY(waitUntil([&] { return rig.backend->lineFetches.size() == 2; }));
        QVERIFY(!waiting->done);
        rig.backend->linesGate.releaseAll();
        QVERIFY(waitUntil([&] { return waiting->done; }));
        // Gives a surplus reload the chance to start before the final count.
        rig.settle();
        QCOMPARE(rig.backend->lineFetches.size(), 2);
    }

    // Reset saves the local draft first and then empties selection, header, lines and record. The
    // draft stays in the list under its server id.
    void resetPromotesAndClears()
    {
        PoRig rig;
        rig.list(Json::array());
        rig.controller().onLineProductSelected(1, makeProductRow(productJson(101)));
        rig.settle();
        const QString local = *rig.selected();

        runTask(rig.controller().flushAndReset());
        QCOMPARE(rig.backend->saves.size(), 1);
        QVERIFY(!rig.selected());
        QVERIFY(rig.lines().lines().empty());
        QCOMPARE(rig.header().id, std::nullopt);
        // The optional is dereferenced directly, so the save must have recorded which server id
        // took over from the local one.
        QCOMPARE(rig.listIds(), QStringList{*resolvePromotedDraftId(local)});
        QVERIFY(!rig.record());
    }

    // The reset is stopped in its save when a select begins. Once the save is answered, the reset
    // must notice the newer operation and not clear the lines that the select loads.
    void resetStopsWhenASelectTakesOver()
    {
        PoRig rig;
        twoSavedQuotes(rig);
        rig.controller().onLineProductSelected(1, makeProductRow(productJson(101)));
        rig.settle();
        rig.backend->saveGate.hold = true;
        auto reset = startTask(rig.controller().flushAndReset());
        QVERIFY(waitUntil([&] { return rig.backend->saves.size() == 1; }));
        auto select = startTask(rig.controller().selectDraft(QStringLiteral("q2")));
        rig.backend->saveGate.releaseAll();
        // Both tasks have to be finished before the checks; a reset still running could clear the
        // state after it was compared.
        QVERIFY(waitUntil([&] { return reset->done && select->done; }));

        QVERIFY(!reset->error);
        QVERIFY(!select->error);
        QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q2")));
        QCOMPARE(rig.lines().lines().size(), std::size_t(1));
        QCOMPARE(rig.lines().lines()[0].cartItemId, std::optional<QString>(QStringLiteral("c2")));
        QCOMPARE(rig.header().buyerInternalPo, QStringLiteral("Job q2"));
    }

    // After a save the server's cart ids are merged into the lines on screen. A line keeps an id
    // the server knows, loses one it does not know, and a line without an id takes the next unused
    // one.
    void backfillMergesServerLineIds()
    {
        PoRig rig;
        rig.select(QStringLiteral("q1"));
        std::vector<CreatePoLine> lines;
        for (const auto& id : {std::optional<QString>(QStringLiteral("b")), std::optional<QString>(),
                               std::optional<QString>(QStringLiteral("x")), std::optional<QString>()}) {
            CreatePoLine line = productLine(static_cast<int>(lines.size()) + 1, 101, 1);
            line.cartItemId = id;
            lines.push_back(line);
        }
        rig.lines().loadFromLines(lines);
        rig.writeRecord(savedRecord(QStringLiteral("q1"), QStringLiteral("a")));
        rig.backend->lines.insert(QStringLiteral("q1"), {draftLine(1, 101, QStringLiteral("a")),
                                                         draftLine(2, 101, QStringLiteral("b")),
                                                         draftLine(3, 101, QStringLiteral("c"))});

        QVERIFY(runTask(rig.controller().flushPendingDraft(false)));
        QStringList ids;
        // A missing id is written as "none", so that an empty place shows up in the comparison.
        for (const CreatePoLine& line : rig.lines().lines())
            ids << line.cartItemId.value_or(QStringLiteral("none"));
        QCOMPARE(ids, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("none"), QStringLiteral("c")}));
    }

    void searchSeedingFlushesTheOpenDraftFirst()
    {
        PoRig rig;
        rig.list(Json::array());
        rig.controller().onLineProductSelected(1, makeProductRow(productJson(101)));
        rig.settle();
        const QString old = *rig.selected();

        // Passes no name for the new draft, so the record must fall back to "Untitled".
        QVERIFY(runTask(rig.controller().seedFromSearchSelection({productLine(1, 102, 4)}, QString())));

        QCOMPARE(rig.backend->saves.size(), 1);
        // The save names the old draft, so its edits went out before the seeded draft took over
        // the record.
        QCOMPARE(rig.backend->saves[0]["id"], Json(toStd(old)));
        const QString seeded = *rig.selected();
        QVERIFY(isLocalDraftId(seeded) && seeded != old);
        const Json record = *rig.record();
        QCOMPARE(record["id"], Json(toStd(seeded)));
        // The source marks where the draft came from; an ordinary new quote has "QUOTE" in this
        // place.
        QCOMPARE(record["source"], Json("SEARCH"));
        QCOMPARE(record["buyer_internal_po"], Json("Untitled"));
        QCOMPARE(record["freight_term"], Json("Delivered"));
        QCOMPARE(record["cart_items"][0]["product_id"], Json(102));
        QCOMPARE(record["cart_items"][0]["qty_unit"], Json("pc"));
        QCOMPARE(rig.listIds().first(), seeded);
        // Seeding on its own asks for no prices in this rig, which is built without the app hooks.
        QVERIFY(rig.backend->priceCalls.isEmpty());
    }

    void searchSeedingStopsWhenTheOpenDraftCannotBeSaved()
    {
        PoRig rig;
        rig.controller().onLineProductSelected(1, makeProductRow(productJson(101)));
        rig.settle();
        const QString old = *rig.selected();
        const Json edits = *rig.record();
        rig.backend->saveReply = [](const Json&) -> QString { throw NetworkException(); };

        // If the open draft cannot be saved, seeding gives false and changes nothing. There is one
        // record per mode, so going on would overwrite the unsaved edits.
        QVERIFY(!runTask(rig.controller().seedFromSearchSelection({productLine(1, 102, 4)}, QStringLiteral("Beams"))));
        QCOMPARE(rig.selected(), std::optional<QString>(old));
        QCOMPARE(rig.record(), std::optional<Json>(edits));
    }

    void deletingTheOpenDraftForgetsIt_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("saved draft") << false;
        QTest::newRow("local draft: saved first, then deleted") << true;
    }
    // A local draft is unknown to the server, so it is saved first and then deleted under the id
    // it received, srv-1. A saved draft is deleted directly, and its pending edit is not sent.
    void deletingTheOpenDraftForgetsIt()
    {
        QFETCH(bool, local);
        PoRig rig;
        twoSavedQuotes(rig);
        if (local) {
            rig.controller().onLineProductSelected(1, makeProductRow(productJson(101)));
        } else {
            runTask(rig.controller().selectDraft(QStringLiteral("q1")));
            rig.controller().onLineDomesticToggled(1, true);
        }
        rig.settle();
        const QString id = *rig.selected();

        runTask(rig.controller().deleteDraft(id));

        const QString deleted = local ? QStringLiteral("srv-1") : id;
        QCOMPARE(rig.backend->saves.size(), local ? 1 : 0);
        // One delete request with one id is expected in both rows; for the local draft it must not
        // carry the local id.
        QCOMPARE(rig.backend->deletes, QList<QStringList>{QStringList{deleted}});
        QVERIFY(!rig.listIds().contains(deleted));
        QVERIFY(!rig.listIds().contains(id));
        QVERIFY(!rig.selected());
        QCOMPARE(rig.header().id, std::nullopt);
        QVERIFY(!rig.record());

        // The next edit starts a new draft instead of bringing the deleted one back.
        rig.controller().onLineDomesticToggled(1, !rig.lines().lines()[0].domesticOnly);
        rig.settle();
        QVERIFY(rig.record());
        const QString next = fromStd((*rig.record())["id"].get<std::string>());
        QVERIFY(isLocalDraftId(next));
        // A different local id proves a new draft; reusing the old one would bring the deleted
        // draft back at the next save.
        QVERIFY(next != id);
    }

    // The id is local but belongs to no listed draft and no record. There is nothing to save and
    // hence no server id to delete, so the list keeps both quotes.
    void deletingUnknownLocalDraftSendsNothing()
    {
        PoRig rig;
        twoSavedQuotes(rig);
        runTask(rig.controller().deleteDraft(QStringLiteral("local-unknown")));
        QVERIFY(rig.backend->saves.isEmpty());
        QVERIFY(rig.backend->deletes.isEmpty());
        QCOMPARE(rig.listIds().size(), 2);
    }

    void deleteFailureKeepsEverything()
    {
        PoRig rig;
        twoSavedQuotes(rig);
        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        rig.backend->deleteFailure = std::make_exception_ptr(serverError(500, "down"));
        // The failure does not reach the caller as an exception. The dialog shows the generic
        // message and not the server's "down", and the draft stays selected and listed.
        runTask(rig.controller().deleteDraft(QStringLiteral("q1")));
        QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q1")));
        QCOMPARE(rig.listIds().size(), 2);
        QCOMPARE(rig.shownErrors, QStringList{kPurchaseOrderGenericError});
    }

    void bulkDeleteSendsOneRequestInOrder()
    {
        PoRig rig;
        twoSavedQuotes(rig);
        runTask(rig.controller().selectDraft(QStringLiteral("q2")));
        // A local id sits between two saved ones. The bulk delete passes all three on in the given
        // order and saves nothing first, unlike the delete of a single local draft.
        const QStringList ids{QStringLiteral("q2"), QStringLiteral("local-x"), QStringLiteral("q1")};
        runTask(rig.controller().deleteDrafts(ids));
        QCOMPARE(rig.backend->deletes, QList<QStringList>{ids});
        QVERIFY(rig.backend->saves.isEmpty());
        QVERIFY(rig.listIds().isEmpty());
        // The open draft q2 was among the deleted ones, so the selection and the header id have to
        // go with it.
        QVERIFY(!rig.selected());
        QCOMPARE(rig.header().id, std::nullopt);
    }

    void disposingTheViewFlushesAndKeepsTheLines()
    {
        PoRig rig;
        openQ1WithAnEdit(rig);
        // Works from the container and the mode, without the controller. It saves and deselects
        // like a reset, but the lines stay loaded.
        runTask(flushAndResetViaContainer(rig.container.get(), rig.mode));
        QCOMPARE(rig.backend->saves.size(), 1);
        QVERIFY(!rig.selected());
        QVERIFY(!rig.record());
        QCOMPARE(rig.lines().lines().size(), std::size_t(1));
        // The block on reselecting q1 must not outlast the call, or the draft could stay blocked
        // afterwards.
        QVERIFY(!rig.container->read(poDraftsProvider).isReselectSuppressed(QStringLiteral("q1")));
    }

    void loggingOutSavesThenLeavesAFreshDraft_data()
    {
        QTest::addColumn<bool>("saveGoes");
        QTest::newRow("saved: a fresh draft") << true;
        QTest::newRow("not saved: the draft stays open") << false;
    }

    // When the save goes through, logging out leaves an empty mode. When it does not, selection,
    // lines and record stay as they were, so no edit is lost.
    void loggingOutSavesThenLeavesAFreshDraft()
    {
        QFETCH(bool, saveGoes);
        PoRig rig;
        openQ1WithAnEdit(rig);
        const Json edits = *rig.record();
        if (!saveGoes)
            rig.backend->saveReply = [](const Json&) -> QString { throw NetworkException(); };
        // Holds the save open so that the state during the logout can be checked, not only the
        // result.
        rig.backend->saveGate.hold = true;
        auto logout = startTask(rig.controller().flushAndCloseForLogout());
        QVERIFY(waitUntil([&] { return rig.backend->saves.size() == 1; }));
        // The save's own change event must not reopen the draft meanwhile.
        QVERIFY(rig.container->read(poDraftsProvider).isReselectSuppressed(QStringLiteral("q1")));
        rig.backend->saveGate.releaseAll();
        QVERIFY(waitUntil([&] { return logout->done; }));

        QVERIFY(!logout->error);
        // The block is lifted in both rows, including the one where the save failed and q1 is
        // still open.
        QVERIFY(!rig.container->read(poDraftsProvider).isReselectSuppressed(QStringLiteral("q1")));
        if (saveGoes) {
            QVERIFY(!rig.selected());
            QVERIFY(rig.lines().lines().empty());
            QCOMPARE(rig.header().id, std::nullopt);
            QVERIFY(!rig.record());
        } else {
            QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("q1")));
            QCOMPARE(rig.lines().lines().size(), std::size_t(1));
            QCOMPARE(rig.record(), std::optional<Json>(edits));
        }
    }

    void aForcedLogoutClosesTheDraftAndSendsNothing_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::newRow("an edit already kept") << false;
        QTest::newRow("a quantity still being typed") << true;
    }

    // With localOnly the draft closes without any request, and its edits stay in the local record,
    // including a value that a field has not handed over yet.
    void aForcedLogoutClosesTheDraftAndSendsNothing()
    {
        QFETCH(bool, typing);
        PoRig rig;
        openQ1WithAnEdit(rig);
        // Declared outside the branch so that the handle lives until the end of the test, past the
        // logout that asks the fields to commit.
        ListenerHandle field;
        if (typing) {
            // The field hands its text over only when asked to commit.
            field = rig.container->read(poFieldEditCommittersProviderFor(rig.mode)).add([&rig] {
                rig.controller().onLineQuantityChanged(1, 7);
                rig.controller().onLineQuantityCommitted(1);
                return true;
            });
        }
        // The result is false because edits remain in the local record; true would mean that
        // nothing was left unsaved.
        const bool nothingLeft =
            runTask(rig.controller().flushAndCloseForLogout(PurchaseOrderController::LogoutSave::localOnly));
        rig.settle();

        QVERIFY(!nothingLeft);
        QVERIFY(rig.backend->saves.isEmpty());
        QVERIFY(!rig.selected());
        // Accepts two forms of a cleared draft: no lines at all, or a first line without a
        // product.
        QVERIFY(rig.lines().lines().empty() || !rig.lines().lines().front().product);
        QCOMPARE(rig.header().id, std::nullopt);
        // The edits wait in the local copy for the writer's next sign-in.
        const std::optional<Json> kept = rig.record();
        QVERIFY(kept);
        QCOMPARE(kept->value("id", Json()), Json("q1"));
        const Json& items = kept->at("cart_items");
        // The typed 7 must have reached the record before the draft closed; without typing, the
        // stored quantity of 2 remains. The domestic flag is true in both rows from the earlier
        // edit.
        QCOMPARE(items.at(0).value("qty", Json()), typing ? Json(7) : Json(2));
        QCOMPARE(items.at(0).value("domestic_material_only", Json()), Json(true));
    }

    // A second press while the first update is unanswered sends nothing. The in-flight flag is up
    // during the request and down again after it.
    void updatePricingRunsOnce()
    {
        PoRig rig;
        twoSavedQuotes(rig);
        runTask(rig.controller().selectDraft(QStringLiteral("q1")));
        rig.backend->pricingUpdateGate.hold = true;
        auto first = startTask(rig.controller().onUpdatePricingPressed(QStringLiteral("q1")));
        QVERIFY(waitUntil([&] { return rig.backend->pricingUpdates.size() == 1; }));
        QVERIFY(rig.container->read(updatePricingInFlightProviderFor(rig.mode)).state());
        // This returns although the gate is still held, so the second press does not wait for the
        // first one either.
        runTask(rig.controller().onUpdatePricingPressed(QStringLiteral("q1")));
        rig.backend->pricingUpdateGate.releaseAll();
        QVERIFY(waitUntil([&] { return first->done; }));
        QCOMPARE(rig.backend->pricingUpdates.size(), 1);
        QVERIFY(!rig.container->read(updatePricingInFlightProviderFor(rig.mode)).state());
    }

    void draftSource_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<QString>("bomId");
        QTest::addColumn<QString>("listedSource");
        QTest::addColumn<QString>("listedBomId");
        QTest::addColumn<QString>("source");
        QTest::newRow("quote without bill") << false << "" << "" << "" << "QUOTE";
        // A bill turns a listed plain QUOTE into BOM-QUOTE, while in the next row SEARCH outranks
        // the bill.
        QTest::newRow("quote with bill") << false << "b1" << "QUOTE" << "" << "BOM-QUOTE";
        QTest::newRow("search quote keeps its source") << false << "b1" << "SEARCH" << "" << "SEARCH";
        QTest::newRow("po with bill") << true << "b1" << "" << "" << "BOM-PO";
        // For a purchase order made from a quote the bill ids decide: b1 against a listed b1 keeps
        // QUOTE, while b2 against b1 gives BOM-PO.
        QTest::newRow("converted quote, same bill") << true << "b1" << "QUOTE" << "b1" << "QUOTE";
        QTest::newRow("converted quote, new bill") << true << "b2" << "QUOTE" << "b1" << "BOM-PO";
    }
    void draftSource()
    {
        QFETCH(bool, purchase);
        QFETCH(QString, bomId);
        QFETCH(QString, listedSource);
        QFETCH(QString, listedBomId);
        QFETCH(QString, source);
        // The table uses empty text for "not given", and computeDraftSource takes optionals, so
        // empty text is turned into std::nullopt.
        auto opt = [](const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(computeDraftSource(purchase ? PoMode::Purchase : PoMode::Quote, opt(bomId), opt(listedSource),
                                    opt(listedBomId)),
                 source);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPoControllerLifecycle)
#include "tst_po_controller_lifecycle.moc"
