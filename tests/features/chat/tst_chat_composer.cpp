// The composer's text model: styles follow edits, the pending caret style,
// toggling on a selection, the active marks and the HTML it sends.

#include "features/chat/chat_composer.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// Types `text` at the caret, one character at a time, as a text field would.
void type(ChatComposerController& c, const QString& text)
{
    // Going through setValue once per character makes the controller see a series of one-character
    // insertions, so a pending style has to survive from one keystroke to the next.
    for (const QChar ch : text)
        c.setValue(insertAtCaret(c.value(), QString(ch)));
}

// Passes the ends on as given, so `from` may be greater than `to`, which makes a backwards
// selection. The text is unchanged, so setValue sees only a selection change.
void select(ChatComposerController& c, int from, int to)
{
    ChatTextValue v = c.value();
    v.selectionBase = from;
    v.selectionExtent = to;
    c.setValue(v);
}

// A caret is a selection whose two ends are equal.
void caretAt(ChatComposerController& c, int at)
{
    select(c, at, at);
}

} // namespace

// The tests drive a controller through setValue and toggle, then read the result mostly as HTML,
// which shows text and styles together.
class TstChatComposer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pendingStyleAppliesToTypedText()
    {
        ChatComposerController c;
        type(c, "Hi ");
        c.toggle(ChatInlineStyle::bold);
        // With nothing selected, isActive has to report the pending style, as no typed character
        // is bold yet.
        QVERIFY(c.isActive(ChatInlineStyle::bold));
        type(c, "there");
        // The second toggle must override the style of the bold "e" before the caret, otherwise
        // "!" would inherit it.
        c.toggle(ChatInlineStyle::bold);
        type(c, "!");
        QCOMPARE(c.toHtml(), QStringLiteral("Hi <b>there</b>!"));
        // The style list runs parallel to the text with one entry per QChar; text and styles would
        // drift apart if an edit changed only one of them.
        QCOMPARE(c.styles().size(), size_t(c.text().size()));
    }

    void movingTheCaretDropsThePendingStyle()
    {
        ChatComposerController c;
        type(c, "abc");
        c.toggle(ChatInlineStyle::italic);
        QVERIFY(c.pendingStyle().has_value());
        caretAt(c, 1);
        QVERIFY(!c.pendingStyle().has_value());
        // Returning to the old position does not bring the pending style back, so "d" takes the
        // plain style of "c".
        caretAt(c, 3);
        type(c, "d");
        QCOMPARE(c.toHtml(), QStringLiteral("abcd"));
    }

    void toggleOnSelection_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("afterFirst");
        QTest::addColumn<QString>("afterSecond");
        // The end is exclusive: in "one two six" positions 4 to 7 cover the letters 4, 5 and 6,
        // which is "two".
        QTest::addRow("middle word") << 4 << 7 << "one <u>two</u> six" << "one two six";
        QTest::addRow("backwards selection") << 7 << 4 << "one <u>two</u> six" << "one two six";
        // Positions 2 to 9 run from the "e" of "one" to the "s" of "six", blanks included, so the
        // underline forms a single unbroken run.
        QTest::addRow("across a styled part sets it on all first") << 2 << 9 << "on<u>e two s</u>ix" << "one two six";
    }
    void toggleOnSelection()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, afterFirst);
        QFETCH(QString, afterSecond);
        ChatComposerController c;
        type(c, "one two six");
        select(c, from, to);
        QVERIFY(!c.isActive(ChatInlineStyle::underline));
        c.toggle(ChatInlineStyle::underline);
        QVERIFY(c.isActive(ChatInlineStyle::underline));
        QCOMPARE(c.toHtml(), afterFirst);
        // The whole selection is underlined now, so the same call removes the style instead of
        // setting it. The selection itself must have survived the first toggle.
        c.toggle(ChatInlineStyle::underline);
        QCOMPARE(c.toHtml(), afterSecond);
    }

    void replacingASelectionTakesTheStyleBefore()
    {
        ChatComposerController c;
        // Toggling on an empty text is allowed and leaves a pending style for the first character.
        c.toggle(ChatInlineStyle::bold);
        type(c, "ab");
        c.toggle(ChatInlineStyle::bold);
        type(c, "cd");
        select(c, 2, 4);
        // Replaces "cd", positions 2 to 4. The style comes from the bold "b" before the selection,
        // not from the plain characters removed, and the caret lands after the "X" at 3.
        c.setValue(insertAtCaret(c.value(), QStringLiteral("X")));
        QCOMPARE(c.toHtml(), QStringLiteral("<b>abX</b>"));
        QCOMPARE(c.value().selectionBase, 3);
    }

    void htmlIsCleanedForSending_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("html");
        QTest::addRow("blank") << "   \n " << "";
        // Four line breaks shrink to two and the outer blanks go.
        QTest::addRow("trimmed, at most two breaks") << "  a\n\n\n\nb  " << "a\n\nb";
        // CR LF counts as one break and a lone CR as another, while the zero-width space vanishes.
        QTest::addRow("CR LF and invisible characters") << QStringLiteral("a\r\n\u200Bb\rc") << "a\nb\nc";
        // Typed markup must arrive as text, so that bold can come only from the style list and not
        // from the characters typed.
        QTest::addRow("markup typed is escaped") << "<b>&" << "&lt;b&gt;&amp;";
    }
    void htmlIsCleanedForSending()
    {
        QFETCH(QString, typed);
        QFETCH(QString, html);
        ChatComposerController c;
        // Sets the whole text in one step with the caret at its end, as a paste would, so the
        // cleaning is checked on raw input.
        c.setValue(ChatTextValue::collapsed(typed, int(typed.size())));
        QCOMPARE(c.toHtml(), html);
    }

    void clearEmptiesTextStylesAndPendingStyle()
    {
        ChatComposerController c;
        type(c, "x");
        // Leaves a bold style pending after "x", so clear() has something to drop besides the
        // text. If it stayed, the "y" typed later would come out bold.
        c.toggle(ChatInlineStyle::bold);
        c.clear();
        QVERIFY(c.text().isEmpty());
        QVERIFY(c.styles().empty());
        QVERIFY(!c.pendingStyle());
        type(c, "y");
        QCOMPARE(c.toHtml(), QStringLiteral("y"));
    }

    void insertAtCaretClampsAndFallsBackToTheEnd()
    {
        // A selection of -1 means there is no caret, and the insertion goes to the end.
        QCOMPARE(insertAtCaret(ChatTextValue{"abc", -1, -1, -1, -1}, "!"), ChatTextValue::collapsed("abc!", 4));
        // The extent 99 is cut to the text length 3, so "bc" is replaced and the caret ends at 2.
        QCOMPARE(insertAtCaret(ChatTextValue{"abc", 1, 99, -1, -1}, "!"), ChatTextValue::collapsed("a!", 2));
    }

    void paintRunsCutAtStylesAndComposing()
    {
        ChatComposerController c;
        type(c, "ab");
        c.toggle(ChatInlineStyle::bold);
        type(c, "cd");
        ChatTextValue v = c.value();
        // The composing range 3 to 4 covers just "d". Since "c" and "d" are both bold, the cut
        // between them comes from composing alone, giving three runs where the styles would give
        // two.
        v.composingStart = 3;
        v.composingEnd = 4;
        c.setValue(v);
        const std::vector<ChatPaintRun> runs = c.paintRuns();
        QCOMPARE(runs.size(), size_t(3));
        QCOMPARE(runs[0], (ChatPaintRun{"ab", 0, false}));
        QCOMPARE(runs[1], (ChatPaintRun{"c", 1, false}));
        QCOMPARE(runs[2], (ChatPaintRun{"d", 1, true}));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstChatComposer)
#include "tst_chat_composer.moc"
