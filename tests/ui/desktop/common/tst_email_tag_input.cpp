/*
 * Feeds EmailTagInput with keys, pasted text, clicks, focus changes and accessible presses, and
 * compares the pills, the text left in the entry and the lists reported through onChanged. Typed
 * text becomes a pill on Enter, on a trailing comma or when the entry loses the focus. A pill
 * becomes text again when its label is clicked, or when Backspace is pressed in an empty entry.
 * Most tests start from a TagInputFixture, which leaves the focus in the entry and records the
 * reports in order. Click positions are asked from the input at the moment of use, since pills
 * move as the list changes.
 */
#include "ui/desktop/common/email_tag_input.h"

#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"
#include <QScrollArea>
#include "ui/accessible_search.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/focus_handle.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

using namespace ferrolyn;

namespace {

struct TagInputFixture {
    // Declared before the window: closing the window takes the focus away, which commits.
    QList<QStringList> reports;
    // Handed to the input by address when callerHandle is set, so it too must outlive the window.
    FocusHandle callerFocus;
    QWidget window;
    EmailTagInput* input;
    QLineEdit* other;

    // A maxEmails of -1 lifts the limit. The pills given as initial are the start state and cause
    // no report, which the tests that compare the whole report list rely on.
    explicit TagInputFixture(QStringList initial = {}, int maxEmails = 5, bool callerHandle = false, bool disabled = false)
    {
        window.resize(600, 300);
        EmailTagInputInputs in;
        in.width = 400;
        in.minHeight = 40;
        in.maxHeight = 80;
        in.maxEmails = maxEmails;
        in.initialEmails = initial;
        in.onChanged = [this](const QStringList& l) { reports << l; };
        in.semanticLabel = "Send invoices to";
        // With null the input uses a focus handle of its own, and that changes what Backspace does
        // in an empty entry.
        in.focus = callerHandle ? &callerFocus : nullptr;
        in.disabled = disabled;
        input = new EmailTagInput(in, &window);
        input->move(10, 10);
        other = new QLineEdit(&window);
        other->setGeometry(10, 200, 200, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A disabled input hides its entry, so waiting for the focus there would run into the
        // timeout.
        if (!disabled) {
            input->entry()->setFocus();
            QTRY_VERIFY(input->entry()->hasFocus());
        }
    }
};

} // namespace

class TestEmailTagInput : public QObject {
    Q_OBJECT
private slots:
    // A typed value that begins with "paste:" goes through the clipboard without that prefix;
    // other values are typed key by key. The last two columns are the state after the optional
    // Enter.
    void typing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pressEnter");
        QTest::addColumn<QStringList>("pills");
        QTest::addColumn<QString>("entry");
        QTest::addRow("a trailing comma commits") << "a@x.com," << false << QStringList{"a@x.com"} << "";
        // Only a comma at the end of the text commits. Here it stands in the middle, so nothing
        // happens until Enter, which takes the whole text as one pill.
        QTest::addRow("two pasted addresses joined by a comma stay one pill")
            << "paste:a@x.com,b@x.com" << true << QStringList{"a@x.com,b@x.com"} << "";
        // The pasted line break does not act as Enter: it is stripped with the blank, and the
        // address waits in the entry.
        QTest::addRow("pasted blanks and line breaks are dropped")
            << "paste:a @x.com\n" << false << QStringList{} << "a@x.com";
        QTest::addRow("blanks never reach the entry") << "a @x .com" << false << QStringList{} << "a@x.com";
        QTest::addRow("Enter on nothing adds nothing") << "" << true << QStringList{} << "";
        QTest::addRow("a duplicate is dropped and the entry cleared")
            << "old@x.com" << true << QStringList{"old@x.com"} << "";
        QTest::addRow("other letter case is a new pill") << "OLD@x.com" << true << QStringList{"old@x.com", "OLD@x.com"}
                                                         << "";
    }
    void typing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pressEnter);
        QFETCH(QStringList, pills);
        QFETCH(QString, entry);
        const bool seeded = QString(QTest::currentDataTag()).contains("duplicate")
            || QString(QTest::currentDataTag()).contains("letter case");
        TagInputFixture f(seeded ? QStringList{"old@x.com"} : QStringList{});
        if (typed.startsWith("paste:")) {
            QApplication::clipboard()->setText(typed.mid(6));
            QTest::keyClick(f.input->entry(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(f.input->entry(), typed);
        }
        if (pressEnter)
            QTest::keyClick(f.input->entry(), Qt::Key_Return);
        QCOMPARE(f.input->emails(), pills);
        QCOMPARE(f.input->entry()->text(), entry);
        // Looks at the reports only if the list grew beyond its seed. A dropped duplicate or an
        // empty Enter may leave no report, and last() needs a list that is not empty.
        if (f.input->emails().size() > (seeded ? 1 : 0))
            QCOMPARE(f.reports.last(), pills);
    }

    void limitDisablesTheEntry()
    {
        // Four pills under a limit of five leave the entry usable; the fifth reaches the limit and
        // disables it.
        TagInputFixture f({"1@x", "2@x", "3@x", "4@x"}, 5);
        QVERIFY(f.input->entry()->isEnabled());
        QTest::keyClicks(f.input->entry(), "5@x");
        QTest::keyClick(f.input->entry(), Qt::Key_Return);
        QCOMPARE(f.input->emails().size(), 5);
        QVERIFY(!f.input->entry()->isEnabled());
    }

    void leavingCommitsTheTypedText()
    {
        TagInputFixture f;
        QTest::keyClicks(f.input->entry(), "a@x.com");
        f.other->setFocus();
        QTRY_COMPARE(f.input->emails(), QStringList{"a@x.com"});
        // Exactly one report: typing the seven characters produces none, only the commit does.
        QCOMPARE(f.reports, (QList<QStringList>{{"a@x.com"}}));
        QVERIFY(!f.input->chromeFocused());
    }

    void backspacePullsTheLastPill_data()
    {
        QTest::addColumn<bool>("callerHandle");
        QTest::addRow("own focus handle") << false;
        QTest::addRow("caller's focus handle: Backspace only edits the entry") << true;
    }
    void backspacePullsTheLastPill()
    {
        QFETCH(bool, callerHandle);
        TagInputFixture f({"a@x", "b@x", "c@x"}, 5, callerHandle);
        QTest::keyClick(f.input->entry(), Qt::Key_Backspace);
        // With the caller's handle, Backspace in the empty entry leaves the three pills alone and
        // reports nothing.
        if (callerHandle) {
            QCOMPARE(f.input->emails().size(), 3);
            QVERIFY(f.reports.isEmpty());
            QCOMPARE(f.input->entryFocus(), &f.callerFocus);
        } else {
            QCOMPARE(f.input->emails(), (QStringList{"a@x", "b@x"}));
            QCOMPARE(f.input->entry()->text(), QString("c@x"));
            // The cursor stands behind the last of the three characters, so the next Backspace
            // shortens the text to "c@" and does not pull another pill.
            QCOMPARE(f.input->entry()->cursorPosition(), 3);
            QCOMPARE(f.reports, (QList<QStringList>{{"a@x", "b@x"}}));
            QTest::keyClick(f.input->entry(), Qt::Key_Backspace); // now it edits the text
            QCOMPARE(f.input->entry()->text(), QString("c@"));
            QCOMPARE(f.input->emails().size(), 2);
        }
    }

    void editingAndRemoving()
    {
        TagInputFixture f({"a@x", "b@x", "c@x"});
        // Left uncommitted on purpose, so that the click on a pill has to deal with pending text.
        // That text is appended at the end, which keeps index 1 pointing at b@x.
        QTest::keyClicks(f.input->entry(), "typed@x");
        test::clickAt(&f.window, f.input->mapTo(&f.window, f.input->pillLabelRect(1).center()));
        // The typed entry is committed first, then pill 1 is edited.
        QCOMPARE(f.input->emails(), (QStringList{"a@x", "b@x", "c@x", "typed@x"}));
        QCOMPARE(f.input->editingIndex(), std::optional<int>(1));
        QTRY_VERIFY(f.input->pillEditor()->hasFocus());
        QCOMPARE(f.input->pillEditor()->text(), QString("b@x"));
        f.input->pillEditor()->selectAll();
        // The blank is stripped in the pill editor too, so the result is a@x and equals pill 0.
        QTest::keyClicks(f.input->pillEditor(), "a @x");
        QTest::keyClick(f.input->pillEditor(), Qt::Key_Return);
        QCOMPARE(f.input->emails(), (QStringList{"a@x", "a@x", "c@x", "typed@x"})); // equal pills are allowed by edits
        QCOMPARE(f.input->editingIndex(), std::nullopt);

        // Index 2 is c@x. After it is emptied and removed, typed@x moves from index 3 to 2.
        test::clickAt(&f.window, f.input->mapTo(&f.window, f.input->pillLabelRect(2).center()));
        QTRY_VERIFY(f.input->pillEditor()->hasFocus());
        f.input->pillEditor()->selectAll();
        QTest::keyClick(f.input->pillEditor(), Qt::Key_Delete);
        // The keypad's Enter is a key code of its own and ends the edit just like Return.
        QTest::keyClick(f.input->pillEditor(), Qt::Key_Enter);
        QCOMPARE(f.input->emails(), (QStringList{"a@x", "a@x", "typed@x"})); // an emptied edit removes the pill

        // Two equal pills exist here and only one goes, so removal works by position and not by
        // value.
        test::clickAt(&f.window, f.input->mapTo(&f.window, f.input->pillRemoveRect(0).center()));
        QCOMPARE(f.input->emails(), (QStringList{"a@x", "typed@x"}));
        QCOMPARE(f.reports.last(), (QStringList{"a@x", "typed@x"}));
    }

    // Clicking an x during an edit involves two changes: the open edit ends and the clicked pill
    // goes. The rows cover the edited pill lying before, at and after the removed one, starting
    // from a@x, b@x, c@x.
    void removingWhileAPillIsEdited_data()
    {
        QTest::addColumn<int>("edited");
        QTest::addColumn<QString>("editText"); // what the editor holds when the x is clicked
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("the emptied pill's own x removes only that pill")
            << 1 << "" << 1 << QStringList{"a@x", "c@x"};
        QTest::addRow("the edited pill's own x drops the edit with the pill")
            << 1 << "new@x" << 1 << QStringList{"a@x", "c@x"};
        // Ending the edit removes a@x first, which moves c@x from index 2 to 1. The removal must
        // follow that shift: the old index 2 would then be past the end of the two remaining
        // pills.
        QTest::addRow("an emptied earlier pill goes, then the clicked one")
            << 0 << "" << 2 << QStringList{"b@x"};
        QTest::addRow("an edit of an earlier pill is kept, then the clicked one goes")
            << 0 << "z@x" << 2 << QStringList{"z@x", "b@x"};
        // The edit turns c@x into z@x before a@x is removed, so the new text survives and ends up
        // at index 1.
        QTest::addRow("an edit of a later pill is kept")
            << 2 << "z@x" << 0 << QStringList{"b@x", "z@x"};
    }
    void removingWhileAPillIsEdited()
    {
        QFETCH(int, edited);
        QFETCH(QString, editText);
        QFETCH(int, removed);
        QFETCH(QStringList, expected);
        TagInputFixture f({"a@x", "b@x", "c@x"});
        test::clickAt(&f.window, f.input->mapTo(&f.window, f.input->pillLabelRect(edited).center()));
        QTRY_VERIFY(f.input->pillEditor()->hasFocus());
        f.input->pillEditor()->selectAll();
        QTest::keyClick(f.input->pillEditor(), Qt::Key_Delete);
        QTest::keyClicks(f.input->pillEditor(), editText);
        // Taken while the editor is open, because the click has to hit the layout of that moment.
        const QRect x = f.input->pillRemoveRect(removed);
        QVERIFY(!x.isEmpty());
        // Drops whatever was reported before, so the final comparison counts only what the click
        // causes.
        f.reports.clear();
        test::clickAt(&f.window, f.input->mapTo(&f.window, x.center()));
        QCOMPARE(f.input->emails(), expected);
        QCOMPARE(f.input->editingIndex(), std::nullopt);
        // One change, one report.
        QCOMPARE(f.reports, QList<QStringList>{expected});
    }

    void eachPillHasANamedRemoveButton()
    {
        TagInputFixture f({"a@x", "b@x"});
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(f.input);
        QCOMPARE(test::accessibleNames(root, QAccessible::Button), (QStringList{"Remove a@x", "Remove b@x"}));
        QAccessibleInterface* removeA = test::findAccessible(root, "Remove a@x", QAccessible::Button);
        const QRect x = f.input->pillRemoveRect(0);
        // Accessible rectangles are in screen coordinates, while pillRemoveRect() is relative to
        // the input; hence the mapping.
        QCOMPARE(removeA->rect(), QRect(f.input->mapToGlobal(x.topLeft()), x.size()));
        QVERIFY(test::pressAccessible(removeA));
        QCOMPARE(f.input->emails(), QStringList{"b@x"});
        QCOMPARE(f.reports.last(), QStringList{"b@x"});
        // The same root is asked again: its button names follow the list after a removal.
        QCOMPARE(test::accessibleNames(root, QAccessible::Button), QStringList{"Remove b@x"});

        TagInputFixture disabled({"a@x"}, 5, false, true);
        QVERIFY(test::accessibleNames(QAccessible::queryAccessibleInterface(disabled.input), QAccessible::Button).isEmpty());
    }

    void editEndsWhenTheEditorLosesFocus()
    {
        TagInputFixture f({"a@x"});
        test::clickAt(&f.window, f.input->mapTo(&f.window, f.input->pillLabelRect(0).center()));
        QTRY_VERIFY(f.input->pillEditor()->hasFocus());
        // Typed without moving the cursor, so the expected a@xy also shows that the editor opens
        // with the cursor at the end of the text.
        QTest::keyClicks(f.input->pillEditor(), "y");
        f.other->setFocus();
        QTRY_COMPARE(f.input->emails(), QStringList{"a@xy"});
        QCOMPARE(f.input->editingIndex(), std::nullopt);
    }

    void disabledShowsPlainPills()
    {
        // Disabled pills have an empty remove rectangle, and a click on a label starts no edit.
        TagInputFixture f({"a@x", "b@x"}, -1, false, true);
        QVERIFY(!f.input->entry()->isVisible());
        QVERIFY(f.input->pillRemoveRect(0).isEmpty());
        test::clickAt(&f.window, f.input->mapTo(&f.window, f.input->pillLabelRect(0).center()));
        QCOMPARE(f.input->editingIndex(), std::nullopt);
        QCOMPARE(f.input->cursor().shape(), Qt::ForbiddenCursor);
        // The accessible name is the semantic label followed by the number of pills.
        QCOMPARE(f.input->accessibleName(), QString("Send invoices to, 2 entered"));
    }

    void newInitialEmailsAreIgnored()
    {
        TagInputFixture f({"a@x"});
        EmailTagInputInputs in;
        in.initialEmails = {"z@x", "y@x"};
        in.maxEmails = 5;
        // The initial list counts only when the input is built. Later inputs leave the pills
        // alone, so a rebuild by the caller cannot overwrite what the user has entered.
        f.input->setInputs(in);
        QCOMPARE(f.input->emails(), QStringList{"a@x"});
    }

    // The settings forms style every line edit inside them (a 40 px minimum
    // height among others); the entry keeps the box it is laid out in, or its
    // text is centred below the visible row.
    void anAncestorsLineEditRulesLeaveTheEntryItsRow()
    {
        ferrolyn::test::AppWindowTree tree(1280, 720);
        // A style sheet on an ancestor applies to every QLineEdit below it, the entry included.
        // Its min-height of 40 px is what would push the entry out of its row.
        tree.page->setStyleSheet(QStringLiteral("QLineEdit{background:rgba(255,255,255,18);border:none;"
                                                "border-radius:12px;min-height:40px;padding-left:16px;}"));
        EmailTagInputInputs in;
        in.maxEmails = 5;
        in.initialEmails = {QStringLiteral("ap@example.com")};
        auto* input = new EmailTagInput(in, tree.page);
        input->move(100, 100);
        QVERIFY(tree.show());
        input->show();
        input->entry()->setFocus();
        QTRY_VERIFY(input->entry()->hasFocus());
        QTest::keyClicks(input->entry(), "not-an-email");
        QApplication::processEvents();
        const auto* scroll = input->findChild<QScrollArea*>();
        QVERIFY(scroll);
        const QRect shown = scroll->viewport()->rect();
        // Both rectangles are in viewport coordinates, so contains() tells whether the entry is
        // entirely visible without scrolling.
        const QRect box(input->entry()->mapTo(scroll->viewport(), QPoint(0, 0)), input->entry()->size());
        QVERIFY2(shown.contains(box), qPrintable(QStringLiteral("entry %1,%2 %3x%4 outside the row %5x%6")
                                                     .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                                                     .arg(shown.width()).arg(shown.height())));
        // The expected height goes through the tree's scale, unlike the fixture tests, which
        // compare plain pixels.
        QCOMPARE(input->height(), tree.scale->px(40));
    }

    void manyPillsScrollWithinMaxHeight()
    {
        QStringList many;
        for (int i = 0; i < 12; ++i)
            many << QString("person%1@example.com").arg(i);
        // Twelve pills need the limit lifted, since the fixture's default is five. Their rows
        // would take more than the 80 px of maxHeight, so the height stops there, while the empty
        // input below stays at minHeight.
        TagInputFixture f(many, -1);
        QCOMPARE(f.input->height(), 80);
        TagInputFixture g;
        QCOMPARE(g.input->height(), 40);
    }
};

FERROLYN_TEST_MAIN(TestEmailTagInput)
#include "tst_email_tag_input.moc"
