/*
 * Opens the product search overlay over a line row in a real window and checks what it shows and
 * what it reports while the user types, points, tabs away or dismisses it. OverlayRig wires every
 * callback into string lists: the log keeps plain events in order, while picks, tags and queries
 * have lists of their own. Tests fill in the inputs first, then call open(), then drive the query
 * field. The wait before an automatic no-match report runs on a fake clock, so time passes only
 * when a test advances it.
 */
#include "ui/desktop/line_items/product_search/product_search_overlay.h"

#include "catalogue_rows.h"
#include "shots.h"
#include "support/fake_clock.h"
#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_edit.h"
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_filled.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QLabel>
#include <QScrollBar>
#include <QtTest>

using namespace ferrolyn;

namespace {

// Reads the id as a string, so it suits rows whose Product_ID is stored as text.
QString idOf(const ProductRow& row) { return QString::fromStdString((*row)["Product_ID"].get<std::string>()); }

// The overlay opened over a line row inside the app's window, recording what it reports.
struct OverlayRig {
    test::AppWindowTree tree;
    QWidget* row;
    // Declared before the overlay and so destroyed after it, because the overlay is given a plain
    // pointer to this clock.
    test::FakeClock clock;
    std::unique_ptr<ProductSearchOverlay> overlay;
    QStringList log;
    QStringList selected;
    QStringList tagChanges;
    QStringList tagCommits;
    QStringList queries;

    // As in the comma expression's order, the theme is installed before the window tree is built;
    // the width is what the expression yields.
    explicit OverlayRig(int width = 1366) : tree((test::themeForShots(), width), 800)
    {
        row = new QWidget(tree.page);
        row->setGeometry(0, 120, width, 162);
        if (!tree.show())
            qFatal("window not shown");
        tree.window.activateWindow();
        if (!QTest::qWaitForWindowActive(&tree.window))
            qFatal("window not active");
    }

    // The callbacks capture this rig, so the inputs must not outlive it. What is not set here
    // keeps its default, and a test changes such fields, for example description or
    // noMatchEnabled, before open().
    ProductSearchOverlayInputs inputs(std::shared_ptr<const LineProductIndex> catalog = test::smallCatalogue())
    {
        ProductSearchOverlayInputs in;
        in.catalog = std::move(catalog);
        in.onTagChanged = [this](const QString& t) { tagChanges << t; };
        in.onTagCommitted = [this](const QString& t) { tagCommits << t; };
        in.onProductSelected = [this](const ProductRow& r) { selected << idOf(r); };
        in.onClose = [this] { log << QStringLiteral("close"); };
        in.onTabOut = [this](bool forward) { log << (forward ? QStringLiteral("tab") : QStringLiteral("backtab")); };
        in.onQueryChanged = [this](const QString& q) { queries << q; };
        in.onClearLine = [this] { log << QStringLiteral("clear"); };
        in.onNoMatchDetected = [this] { log << QStringLiteral("detected"); };
        in.onNoMatchCleared = [this] { log << QStringLiteral("cleared"); };
        in.onNoMatchAutoTrigger = [this] { log << QStringLiteral("auto"); };
        in.onShowSearchGuidance = [this] { log << QStringLiteral("guidance"); };
        in.scheduler = &clock;
        // Unscaled sizes: the overlay multiplies them by the window's scale factor, and the
        // geometry checks do the same.
        in.descriptionLeft = 83.2;
        in.descriptionWidth = 292;
        return in;
    }

    void open(ProductSearchOverlayInputs in)
    {
        overlay = std::make_unique<ProductSearchOverlay>(row, std::move(in));
        QCoreApplication::processEvents(); // the first frame: focus and selection
    }

    // These helpers go through the overlay on every call, so they may be used only after open()
    // has created it.
    AutoCompleteInputRegion* field() const { return overlay->editor()->inputRegion(); }
    AutoCompleteDropdownBody* list() const { return overlay->editor()->dropdown(); }
    void type(const QString& text) { QTest::keyClicks(field(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(field(), k, m); }
    // Both conditions count: the editor must want the list, and the list widget must really be
    // visible.
    bool listShown() const { return overlay->editor()->showsDropdown() && list()->isVisible(); }
};

} // namespace

// Each test builds its own OverlayRig, so no query, highlight or timer carries over from one test
// to the next.
class TestProductSearchOverlay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingOnAnEmptyLineOpensTheList_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void typingOnAnEmptyLineOpensTheList()
    {
        QFETCH(int, width);
        OverlayRig rig(width);
        rig.open(rig.inputs());
        QVERIFY(rig.field()->hasFocus());
        QVERIFY(!rig.overlay->tagField());
        QVERIFY(!rig.overlay->pristine());
        // With no description the field shows this two-line hint.
        QCOMPARE(rig.field()->displayedLines(),
                 (QStringList{QStringLiteral("EX:  BEAM 4\u201D x 13 . . . "), QStringLiteral("OR ENTER A TAGGED PART #")}));
        rig.type(QStringLiteral("b "));
        QVERIFY(!rig.listShown()); // one non-blank character
        // Removes the blank, so the letters typed next make beam and not "b eam".
        rig.key(Qt::Key_Backspace);
        rig.type(QStringLiteral("eam"));
        QVERIFY(rig.listShown());
        QCOMPARE(rig.list()->itemCount(), 2);
        // Suggestions are shown in capitals, whatever the case of the catalogue text.
        QCOMPARE(rig.list()->rowAt(0)->label(), QStringLiteral("BEAM W8 X 10"));
        QCOMPARE(rig.queries.constLast(), QStringLiteral("beam"));
        // The panel sits over the description column of the row, as wide as it.
        const double f = rig.tree.scale->factor();
        const QRect panel = rig.overlay->panel()->geometry();
        const QPoint rowTopLeft = rig.row->mapTo(&rig.tree.window, QPoint(0, 0));
        // At a scale factor of 1 the panel starts 83 pixels from the row's left edge and is 292
        // wide.
        QCOMPARE(panel.left(), rowTopLeft.x() + qRound(83.2 * f));
        QCOMPARE(panel.top(), rowTopLeft.y());
        QCOMPARE(panel.width(), qRound(292 * f));
        // The height comes from the editor's own wish for this width, but never falls below the
        // row's 162 scaled units.
        QCOMPARE(panel.height(), rig.overlay->editor()->preferredSize(panel.width()).height());
        QVERIFY(panel.height() >= qRound(162 * f));
        // Highlights the first row so that the saved picture shows it.
        rig.key(Qt::Key_Down);
        test::saveShot(&rig.tree.window, QStringLiteral("search_open_%1").arg(width));
    }

    // Arrow keys never wrap; Enter commits the highlighted row.
    void arrowsAndEnterPick_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("keys"); // d = Down, u = Up, e = Enter
        QTest::addColumn<QString>("picked"); // "" = nothing picked
        QTest::addColumn<QString>("submitted"); // the exact lookup's pick, if any
        QTest::addRow("down picks the first") << "beam" << "de" << "101" << "";
        QTest::addRow("down twice the second") << "beam" << "dde" << "102" << "";
        // The first Down highlights row 0, the second row 1, and the other two stay there, so
        // Enter picks 102.
        QTest::addRow("down stops at the last") << "beam" << "dddde" << "102" << "";
        // Up with nothing highlighted goes to the first row instead of jumping to the last.
        QTest::addRow("up from none is the first") << "beam" << "ue" << "101" << "";
        QTest::addRow("up stops at the first") << "beam" << "duuue" << "101" << "";
        // With a single suggestion Enter takes it without any arrow key.
        QTest::addRow("one suggestion without highlight") << "sheet" << "e" << "103" << "";
        QTest::addRow("several without highlight: the exact description") << "beam w8 x 13" << "e" << "102" << "";
        // Both rows fit the text equally well, so Enter picks neither of them.
        QTest::addRow("two rows with the same description: nothing") << "plate 1/4" << "e" << "" << "";
        QTest::addRow("no match: nothing") << "zzzz" << "de" << "" << "";
    }
    void arrowsAndEnterPick()
    {
        QFETCH(QString, query);
        QFETCH(QString, keys);
        QFETCH(QString, picked);
        OverlayRig rig;
        rig.open(rig.inputs());
        rig.type(query);
        for (QChar c : keys)
            rig.key(c == u'd' ? Qt::Key_Down : c == u'u' ? Qt::Key_Up : Qt::Key_Return);
        // The whole list is compared, so a second report of the same pick would fail too.
        QCOMPARE(rig.selected, picked.isEmpty() ? QStringList{} : QStringList{picked});
        if (!picked.isEmpty() && query != QStringLiteral("beam w8 x 13")) {
            // The field takes the row's description with the caret at its end.
            const auto& v = rig.overlay->queryController()->value();
            QVERIFY(v.text.startsWith(picked == QStringLiteral("103") ? QStringLiteral("SHEET") : QStringLiteral("BEAM")));
            // For a caret at the end the selection base equals the text length.
            QCOMPARE(v.selectionBase, int(v.text.size()));
            QVERIFY(!rig.overlay->editor()->highlightIndex());
        }
        // A pick is reported only as a selection; the overlay does not report a close along with
        // it.
        QVERIFY(!rig.log.contains(QStringLiteral("close")));
    }

    void typingClearsTheHighlight()
    {
        OverlayRig rig;
        rig.open(rig.inputs());
        rig.type(QStringLiteral("bea"));
        rig.key(Qt::Key_Down);
        QCOMPARE(rig.overlay->editor()->highlightIndex(), std::optional<int>(0));
        QVERIFY(rig.list()->rowAt(0)->highlighted());
        // The first suggestion is still a beam after this letter, yet the highlight must go,
        // because it belonged to the earlier query.
        rig.type(QStringLiteral("m"));
        QVERIFY(!rig.overlay->editor()->highlightIndex());
        // The index in the editor and the look of the row are separate state, so both are checked.
        QVERIFY(!rig.list()->rowAt(0)->highlighted());
    }

    void mouseHoverAndClick()
    {
        OverlayRig rig;
        rig.open(rig.inputs());
        rig.type(QStringLiteral("beam"));
        auto* first = rig.list()->rowAt(0);
        auto* second = rig.list()->rowAt(1);
        QEvent leave(QEvent::Leave);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        // Events are sent by hand to fix their order: the new row is entered before the old one is
        // left. A late Leave from row 0 must not wipe the highlight of row 1.
        QCoreApplication::sendEvent(second, &enter);
        QCoreApplication::sendEvent(first, &leave); // leaving another row keeps the highlight
        QCOMPARE(rig.overlay->editor()->highlightIndex(), std::optional<int>(1));
        // Leaving the row that owns the highlight does clear it.
        QCoreApplication::sendEvent(second, &leave);
        QVERIFY(!rig.overlay->editor()->highlightIndex());
        // A click needs no highlight beforehand; the row itself decides what is picked.
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(rig.selected, QStringList{QStringLiteral("101")});
    }

    // The pointer reaches the rows where the user sees them: the topmost widget
    // under a row's middle is that row, moving there highlights it and a click
    // there picks it (the query field above the list must not cover it).
    void pointerHoversAndPicksTheShownRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("picked");
        QTest::addRow("1366, first of two") << 1366 << "beam" << 0 << "101";
        QTest::addRow("1366, the only one") << 1366 << "angle" << 0 << "104";
        QTest::addRow("1920, first of two") << 1920 << "w8" << 0 << "101";
        QTest::addRow("1920, second of two") << 1920 << "w8" << 1 << "102";
    }
    void pointerHoversAndPicksTheShownRows()
    {
        QFETCH(int, width);
        QFETCH(QString, query);
        QFETCH(int, row);
        QFETCH(QString, picked);
        OverlayRig rig(width);
        rig.open(rig.inputs());
        rig.type(query);
        QVERIFY(rig.listShown());
        AutoCompleteSuggestionRow* target = rig.list()->rowAt(row);
        QVERIFY(target && target->isVisible());
        // The row's middle in window coordinates, so that the pointer is aimed at the window and
        // not handed to the row directly.
        const QPoint at = target->mapTo(&rig.tree.window, target->rect().center());
        // QCOMPARE needs the same type on both sides, hence the cast.
        QCOMPARE(test::widgetAt(&rig.tree.window, at), static_cast<QWidget*>(target));
        QTest::mouseMove(&rig.tree.window, at);
        // The hover may arrive only once events are handled, so this check retries.
        QTRY_VERIFY(target->highlighted());
        QCOMPARE(rig.overlay->editor()->highlightIndex(), std::optional<int>(row));
        test::saveShot(&rig.tree.window, QStringLiteral("search_hover_%1_%2").arg(width).arg(row));
        test::clickAt(&rig.tree.window, at);
        QCOMPARE(rig.selected, QStringList{picked});
    }

    void escapeAndOutsideClickDismiss_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("emptyQuery");
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<QStringList>("expected");
        // The test types the exact description of product 101 first, so the case also shows that
        // Escape does not pick a full match.
        QTest::addRow("escape on an empty line") << "" << false << false << QStringList{"close"};
        // Emptying a line that had a product reports clear first and close second; the order is
        // part of the check.
        QTest::addRow("escape after clearing a product") << "BEAM W8 X 10" << true << false << QStringList{"clear", "close"};
        QTest::addRow("click outside after clearing a product") << "BEAM W8 X 10" << true << true << QStringList{"clear", "close"};
        // Here the product's text is left as it was, so the line is closed without being cleared.
        QTest::addRow("click outside with text left") << "BEAM W8 X 10" << false << true << QStringList{"close"};
    }
    void escapeAndOutsideClickDismiss()
    {
        QFETCH(QString, description);
        QFETCH(bool, emptyQuery);
        QFETCH(bool, byClick);
        QFETCH(QStringList, expected);
        OverlayRig rig;
        auto in = rig.inputs();
        if (!description.isEmpty())
            in.description = description;
        rig.open(std::move(in));
        if (emptyQuery)
            rig.key(Qt::Key_Backspace); // the whole text is selected
        else if (description.isEmpty())
            rig.type(QStringLiteral("beam w8 x 10"));
        if (byClick)
            test::clickAt(&rig.tree.window, QPoint(5, 5));
        else
            rig.key(Qt::Key_Escape);
        // Typing and deleting can also report cleared, which belongs to the no-match flow, so it
        // is removed before comparing.
        QStringList got = rig.log;
        got.removeAll(QStringLiteral("cleared"));
        QCOMPARE(got, expected);
        QVERIFY(rig.selected.isEmpty()); // a dismissal never picks
    }

    void pristineLineKeepsItsLookUntilAnEdit()
    {
        OverlayRig rig;
        auto in = rig.inputs();
        in.description = QStringLiteral("BEAM W8 X 10");
        in.productTag = QStringLiteral("tag-7");
        rig.open(std::move(in));
        QVERIFY(rig.overlay->pristine());
        const auto& v = rig.overlay->queryController()->value();
        // Opening selects the whole text: BEAM W8 X 10 has 12 characters, so the selection runs
        // from 0 to 12 and the first key typed replaces it.
        QCOMPARE(v.selectionBase, 0);
        QCOMPARE(v.selectionExtent, 12);
        QVERIFY(rig.overlay->tagField());
        // The capitals come from the font alone, so the stored tag keeps the case it was given.
        QCOMPARE(rig.overlay->tagField()->editor()->font().capitalization(), QFont::AllUppercase);
        QVERIFY(!rig.listShown());
        test::saveShot(&rig.tree.window, QStringLiteral("search_pristine_with_tag"));
        // Arrows and Enter reach the field itself (Enter adds a line); nothing is picked.
        rig.key(Qt::Key_End);
        rig.key(Qt::Key_Down);
        // The End key has dropped the selection, so this Enter adds a line at the end instead of
        // replacing the whole text.
        rig.key(Qt::Key_Return);
        QVERIFY(rig.selected.isEmpty());
        QCOMPARE(rig.overlay->queryController()->text(), QStringLiteral("BEAM W8 X 10\n"));
        // An edit that leaves the same text up to case and blanks stays pristine.
        QTest::keyClicks(rig.field(), QStringLiteral("  "));
        // The text now ends in a line break and two blanks, and all of these are ignored when it
        // is compared with the original.
        QVERIFY(rig.overlay->pristine());
        QVERIFY(rig.overlay->tagField());
        // The added 0 is a real change, so the line stops being pristine and turns into a search.
        QTest::keyClicks(rig.field(), QStringLiteral("0"));
        QVERIFY(!rig.overlay->pristine());
        // The part number field is checked only after pending events have run, since its removal
        // may wait for them.
        QCoreApplication::processEvents();
        QVERIFY(!rig.overlay->tagField());
        QVERIFY(rig.overlay->editor()->showsDropdown());
    }

    void placeCursorAtEnd()
    {
        OverlayRig rig;
        auto in = rig.inputs();
        in.description = QStringLiteral("BEAM W8 X 10");
        in.placeCursorAtEnd = true;
        rig.open(std::move(in));
        const auto& v = rig.overlay->queryController()->value();
        // Base and extent are both 12: a bare caret after the last character, where the default
        // would select 0 to 12.
        QCOMPARE(v.selectionBase, 12);
        QCOMPARE(v.selectionExtent, 12);
    }

    void tabLeavesTheOverlay_data()
    {
        QTest::addColumn<bool>("fromTag");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("expected");
        QTest::addRow("query, forward") << false << false << "tab";
        QTest::addRow("query, backward") << false << true << "backtab";
        QTest::addRow("part number, forward") << true << false << "tab";
    }
    void tabLeavesTheOverlay()
    {
        QFETCH(bool, fromTag);
        QFETCH(bool, shift);
        QFETCH(QString, expected);
        OverlayRig rig;
        auto in = rig.inputs();
        // A line with a description opens pristine, and only then is there a part number field to
        // start from.
        in.description = QStringLiteral("BEAM W8 X 10");
        rig.open(std::move(in));
        QWidget* target = fromTag ? static_cast<QWidget*>(rig.overlay->tagField()->editor()) : rig.field();
        target->setFocus();
        // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set.
        QTest::keyClick(target, shift ? Qt::Key_Backtab : Qt::Key_Tab, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(rig.log, QStringList{expected});
        QVERIFY(target->hasFocus()); // the table moves the focus, not the field's own chain
    }

    void partNumberIsTrimmedAndCommittedOnBlur()
    {
        OverlayRig rig;
        auto in = rig.inputs();
        in.description = QStringLiteral("BEAM W8 X 10");
        rig.open(std::move(in));
        auto* tag = rig.overlay->tagField()->editor();
        tag->setFocus();
        QTest::keyClicks(tag, QStringLiteral("ab "));
        // While typing, each change is reported as it stands, including the trailing blank.
        QCOMPARE(rig.tagChanges, (QStringList{"a", "ab", "ab "}));
        // Moving the focus away is what triggers trimming: "ab " becomes ab, which is reported
        // once more as a change and then committed once.
        rig.field()->setFocus();
        QCOMPARE(rig.tagChanges.constLast(), QStringLiteral("ab"));
        QCOMPARE(rig.tagCommits, QStringList{QStringLiteral("ab")});
        QCOMPARE(rig.overlay->tagController()->text(), QStringLiteral("ab"));
    }

    void closingWithTheTagFocusedCommitsIt()
    {
        OverlayRig rig;
        auto in = rig.inputs();
        in.description = QStringLiteral("BEAM W8 X 10");
        rig.open(std::move(in));
        auto* tag = rig.overlay->tagField()->editor();
        tag->setFocus();
        QTest::keyClicks(tag, QStringLiteral("x1"));
        // Typing alone commits nothing, so the commit checked below can come only from closing.
        QVERIFY(rig.tagCommits.isEmpty());
        // Destroys the overlay while the tag still has the focus, so no ordinary blur has happened
        // before.
        rig.overlay.reset();
        QCOMPARE(rig.tagCommits, QStringList{QStringLiteral("x1")});
    }

    void noMatchFlow_data()
    {
        QTest::addColumn<bool>("hadProduct");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("timer");
        QTest::addRow("empty line, nothing matches") << false << "zzzz" << "detected" << true;
        // A line that already has a product never reports detected, but the wait for the automatic
        // report still runs.
        QTest::addRow("line with a product, nothing matches") << true << "zzzz" << "cleared" << true;
        // One character is too short to search, so finding nothing does not count as a missing
        // match and no wait starts.
        QTest::addRow("one character") << false << "z" << "cleared" << false;
        QTest::addRow("something matches") << false << "beam" << "cleared" << false;
    }
    void noMatchFlow()
    {
        QFETCH(bool, hadProduct);
        QFETCH(QString, query);
        QFETCH(QString, reported);
        QFETCH(bool, timer);
        OverlayRig rig;
        auto in = rig.inputs();
        in.noMatchEnabled = true;
        if (hadProduct)
            in.description = QStringLiteral("BEAM W8 X 10");
        rig.open(std::move(in));
        // Empties the query by code, so the letters typed next stand alone even on a line that had
        // a product.
        rig.overlay->queryController()->setText(QString());
        // Drops whatever opening and emptying reported, leaving only the reports caused by typing.
        rig.log.clear();
        QTest::keyClicks(rig.field(), query);
        // Each typed letter can report again, and only the last report reflects the full query.
        QCOMPARE(rig.log.constLast(), reported);
        QCOMPARE(rig.overlay->noMatchTimerPending(), timer);
        // The clock stands still during typing, so the wait counts from the last key: nothing may
        // fire at 799 and the report is due at exactly 800.
        rig.clock.advance(799);
        QVERIFY(!rig.log.contains(QStringLiteral("auto")));
        rig.clock.advance(1);
        QCOMPARE(rig.log.contains(QStringLiteral("auto")), timer);
        if (timer) {
            auto* row = rig.list()->findChild<ZdxNoMatchRow*>();
            QVERIFY(row && row->isVisible());
            // The guidance button only for a line without a product.
            QCOMPARE(row->hasInfoButton(), !hadProduct);
            if (!hadProduct)
                test::saveShot(&rig.tree.window, QStringLiteral("search_no_match"));
        }
    }

    void typingAgainRestartsTheNoMatchWait()
    {
        OverlayRig rig;
        auto in = rig.inputs();
        in.noMatchEnabled = true;
        rig.open(std::move(in));
        rig.type(QStringLiteral("zz"));
        // The first wait has 200 left here; the next letter has to start it over.
        rig.clock.advance(600);
        rig.type(QStringLiteral("z"));
        rig.clock.advance(600);
        // 1200 have passed since the first wait began but only 600 since the last letter, so
        // nothing is due. Another 200 completes the 800.
        QVERIFY(!rig.log.contains(QStringLiteral("auto")));
        rig.clock.advance(200);
        QCOMPARE(rig.log.count(QStringLiteral("auto")), 1);
        // A match cancels the wait.
        rig.overlay->queryController()->setText(QStringLiteral("zzzzz"));
        // The query set just before started a new wait, which this match must cancel. Advancing by
        // 1000 would otherwise have raised the count to 2.
        rig.overlay->queryController()->setText(QStringLiteral("beam"));
        rig.clock.advance(1000);
        QCOMPARE(rig.log.count(QStringLiteral("auto")), 1);
    }

    void guidanceButtonOpensTheGuidance()
    {
        OverlayRig rig;
        auto in = rig.inputs();
        in.noMatchEnabled = true;
        rig.open(std::move(in));
        rig.type(QStringLiteral("zzzz"));
        auto* row = rig.list()->findChild<ZdxNoMatchRow*>();
        QVERIFY(row);
        // The button is an area inside the row and not a widget of its own, so the click goes to
        // the row at that area's middle.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->infoButtonRect().center());
        QVERIFY(rig.log.contains(QStringLiteral("guidance")));
    }

    void withoutTheFlowAnEmptyListSaysNoOptions()
    {
        OverlayRig rig;
        rig.open(rig.inputs());
        // noMatchEnabled was left at its default here, so an empty result shows only a plain
        // label.
        rig.type(QStringLiteral("zzzz"));
        QVERIFY(rig.listShown());
        QCOMPARE(rig.list()->itemCount(), 0);
        QVERIFY(!rig.list()->findChild<ZdxNoMatchRow*>());
        auto* label = rig.list()->findChild<QLabel*>();
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("No options"));
        // None of the no-match callbacks may run while the flow is off.
        QVERIFY(rig.log.isEmpty());
    }

    // Many matches: rows are built as they scroll into view, and each query is searched once.
    void longListsAreBuiltLazilyAndQueriesCached()
    {
        OverlayRig rig;
        rig.open(rig.inputs(test::roundBars(500)));
        rig.type(QStringLiteral("round"));
        QCOMPARE(rig.list()->itemCount(), 500);
        const int firstBuilt = rig.list()->builtRowCount();
        // At least the six visible rows must exist, and far fewer than 500; the upper bound is
        // loose so that it does not depend on exact row heights.
        QVERIFY2(firstBuilt >= 6 && firstBuilt <= 40, qPrintable(QString::number(firstBuilt)));
        QVERIFY(rig.list()->scrolls());
        QVERIFY(rig.list()->scrollBar()->isVisible());
        test::saveShot(&rig.tree.window, QStringLiteral("search_long_list"));
        // Typing letter by letter has already searched roun and round, so deleting and retyping
        // the d must leave this count unchanged.
        const int searches = rig.overlay->matches().searchesRun();
        rig.key(Qt::Key_Backspace);
        rig.type(QStringLiteral("d"));
        QCOMPARE(rig.overlay->matches().searchesRun(), searches); // "roun" and "round" were searched already
        // Showing the list again builds no more rows than the first time.
        QCOMPARE(rig.list()->builtRowCount(), firstBuilt);
        // Six rows show; the panel stops at its cap.
        const double f = rig.tree.scale->factor();
        // The extra pixel allows for rounding of the scaled parts.
        QVERIFY(rig.overlay->panel()->height() <= qRound((47 + 672) * f) + 1);
        QScrollBar* bar = rig.list()->scrollBar();
        // Each jump to the end can build more rows and move the maximum, so it is read anew on
        // every pass. The limit of 200 passes keeps a list that stops growing from hanging the
        // test.
        for (int i = 0; i < 200 && rig.list()->builtRowCount() < 500; ++i) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(rig.list()->builtRowCount(), 500);
        // The last row can be picked by the mouse once it is built.
        QTest::mouseClick(rig.list()->rowAt(499), Qt::LeftButton);
        // Ids count from one, so the row at index 499 is R500.
        QCOMPARE(rig.selected, QStringList{QStringLiteral("R500")});
    }

    void scrollsOnlyPastSixRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("scrolls");
        // Six and seven rows are the two sides of the limit, so a limit off by one fails one of
        // them.
        QTest::addRow("six") << 6 << false;
        QTest::addRow("seven") << 7 << true;
    }
    void scrollsOnlyPastSixRows()
    {
        QFETCH(int, rows);
        QFETCH(bool, scrolls);
        OverlayRig rig;
        rig.open(rig.inputs(test::roundBars(rows)));
        // Every generated row matches this word, so the list length equals the catalogue size.
        rig.type(QStringLiteral("round"));
        QCOMPARE(rig.list()->itemCount(), rows);
        QCOMPARE(rig.list()->scrolls(), scrolls);
        QCOMPARE(rig.list()->scrollBar()->isVisible(), scrolls);
    }

    void multiLineLabelsKeepTheirLines()
    {
        OverlayRig rig;
        rig.open(rig.inputs());
        rig.type(QStringLiteral("channel"));
        auto* row = rig.list()->rowAt(0);
        // Capitals are applied to the label, but the line break from the description stays.
        QCOMPARE(row->label(), QStringLiteral("CHANNEL C3\nPRIMED"));
        // Never shown, only measured; its parent page deletes it.
        auto* single = new AutoCompleteSuggestionRow(QStringLiteral("ONE LINE"), false, {}, {}, {}, rig.tree.page);
        // Measured at the same width, the two rows differ in height because of the second line.
        QVERIFY(row->heightForWidth(300) > single->heightForWidth(300));
    }
};

FERROLYN_TEST_MAIN(TestProductSearchOverlay)
#include "tst_product_search_overlay.moc"
