// The share message's formats: what typing, deleting and toggling do to the
// per-character formats and the pending choice, and the HTML the callers send.

#include "features/share/rich_message_controller.h"
#include "features/share/share_submission.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// An extent of -2 means "same as base", so at(t, 3) is a caret at 3 and at(t, 0, 2) selects the
// first two code units.
TextEditingValue at(const QString& text, int base, int extent = -2)
{
    return {text, base, extent == -2 ? base : extent, -1, -1};
}

// Types `text` at the caret as a field would: one value per character.
void typeText(RichMessageController& c, const QString& text)
{
    // The loop goes by QChar, so a character outside the BMP would arrive as two separate values.
    // The emoji test uses insertText instead.
    for (const QChar ch : text) {
        const TextEditingValue& v = c.value();
        // hasSelection() holds for a plain caret too: movingTheCaretDropsThePendingChoice types at
        // caret 1 and gets "axbc". A controller that has had no caret yet falls back to the end of
        // the text. min and max allow for a selection dragged backwards, where the extent lies
        // before the base.
        const int caret = v.hasSelection() ? std::min(v.selectionBase, v.selectionExtent) : int(v.text.size());
        const int end = v.hasSelection() ? std::max(v.selectionBase, v.selectionExtent) : caret;
        // Replaces the selected range and puts the caret behind the new character: X typed over
        // 1..3 of "abcd" gives "aXd" with the caret at 2.
        c.setValue(at(v.text.left(caret) + ch + v.text.mid(end), caret + 1));
    }
}

// A flag set rather than the bare enum value, so that it has the type of activeFormats() and of
// the formats in a styled piece.
const MessageFormats kBold = MessageFormat::bold;

} // namespace

// The controller keeps a text with its selection, one format set per UTF-16 code unit (runs) and
// an optional pending choice for the next typed text. The tests drive it as a text field would,
// through whole values, and read the outcome mostly from toHtml(). Every test builds its own
// controller, so their order does not matter.
class TestRichMessageController : public QObject {
    Q_OBJECT

private slots:
    void html_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("formats"); // one per code unit, bits of MessageFormat
        QTest::addColumn<QString>("html");
        QTest::addRow("empty") << "" << QList<int>{} << "";
        QTest::addRow("bold word") << "Hi" << QList<int>{1, 1} << "<b>Hi</b>";
        // 7 is 1 + 2 + 4: bold, italic and underline together. The nesting order of the tags is
        // fixed, so the expected string can be exact.
        QTest::addRow("all three, bold outermost") << "Hi" << QList<int>{7, 7} << "<b><i><u>Hi</u></i></b>";
        QTest::addRow("chunks per format") << "abc" << QList<int>{0, 2, 4} << "a<i>b</i><u>c</u>";
        // The first line stays bare and each later line gets its own div. An empty line needs a br
        // inside, hence "a", then a div with a br, then a div with "b".
        QTest::addRow("blank line") << "a\n\nb" << QList<int>{0, 0, 0, 0} << "a<div><br></div><div>b</div>";
        QTest::addRow("trailing line break") << "a\n" << QList<int>{0, 0} << "a<div><br></div>";
        QTest::addRow("leading line break") << "\nx" << QList<int>{0, 0} << "<div>x</div>";
        QTest::addRow("escaped") << "x<y & z" << QList<int>{0, 0, 0, 0, 0, 0, 0} << "x&lt;y &amp; z";
        // The line break carries bold too but yields no tag of its own. Bold closes at the end of
        // the line and opens again inside the div.
        QTest::addRow("formats stop at the line end") << "a\nb" << QList<int>{1, 1, 1} << "<b>a</b><div><b>b</b></div>";
    }
    void html()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, formats);
        QFETCH(QString, html);
        RichMessageController c(text);
        // Selects one code unit at a time and toggles its formats on. The text stays the same
        // between these values, so the formats set earlier must survive the changes of selection.
        for (qsizetype i = 0; i < formats.size(); ++i) {
            for (MessageFormat f : {MessageFormat::bold, MessageFormat::italic, MessageFormat::underline})
                if (formats[i] & int(f)) {
                    c.setValue(at(text, int(i), int(i) + 1));
                    c.toggle(f);
                }
        }
        // The empty row has no formats at all, and all_of is true for an empty list, so that row
        // also goes through the comparison with the plain conversion below.
        QCOMPARE(c.toHtml(), html);
        // Without formats the layout is the plain conversion's.
        if (std::all_of(formats.begin(), formats.end(), [](int f) { return f == 0; }))
            QCOMPARE(ShareSubmission::plainTextToHtml(text), html);
    }

    void escapeKeepsQuotesAndLineBreaks()
    {
        // Just the two angle brackets and the ampersand are replaced. The line break passes
        // through, as turning lines into divs is a separate step.
        QCOMPARE(ShareSubmission::escapeHtmlText(QStringLiteral("<a href=\"x\">'&'\n")),
                 QStringLiteral("&lt;a href=\"x\"&gt;'&amp;'\n"));
        ShareSubmission s;
        QCOMPARE(s.emailContent(), QString());
        // With no messageHtml set, emailContent() converts the plain text.
        s.messageText = QStringLiteral("a\nb");
        QCOMPARE(s.emailContent(), QStringLiteral("a<div>b</div>"));
        // Once there is HTML it wins, although messageText still holds "a\nb".
        s.messageHtml = QStringLiteral("<b>a</b>");
        QCOMPARE(s.emailContent(), QStringLiteral("<b>a</b>"));
    }

    void toggleOnAHalfBoldWordBoldsThenUnboldsIt()
    {
        RichMessageController c(QStringLiteral("word"));
        c.setValue(at(QStringLiteral("word"), 0, 2));
        c.toggle(MessageFormat::bold);
        c.setValue(at(QStringLiteral("word"), 0, 4));
        // A format is active for a selection when all of the selected characters have it. Only
        // "wo" is bold here, so bold is inactive and the next toggle sets it on the whole word
        // instead of clearing it.
        QCOMPARE(c.activeFormats(), MessageFormats());
        c.toggle(MessageFormat::bold);
        QCOMPARE(c.toHtml(), QStringLiteral("<b>word</b>"));
        QCOMPARE(c.activeFormats(), kBold);
        c.toggle(MessageFormat::bold);
        QCOMPARE(c.toHtml(), QStringLiteral("word"));
        // Toggling over selected characters changes their formats directly and leaves no pending
        // choice behind.
        QCOMPARE(c.pendingFormats(), std::nullopt);
    }

    void typingFollowsTheCharacterBeforeOrThePendingChoice()
    {
        RichMessageController c;
        typeText(c, QStringLiteral("ab"));
        c.setValue(at(QStringLiteral("ab"), 0, 2));
        c.toggle(MessageFormat::bold);
        // A collapsed caret behind "b", so the next character has a bold one before it to follow.
        c.setValue(at(QStringLiteral("ab"), 2));
        // After bold text, typing goes on bold.
        typeText(c, QStringLiteral("c"));
        QCOMPARE(c.toHtml(), QStringLiteral("<b>abc</b>"));
        // Bold pressed at the caret: the next letters are plain, and Bold shows inactive.
        c.toggle(MessageFormat::bold);
        // The character before the caret is still bold, so the inactive state can come only from
        // the pending choice, which goes before it.
        QCOMPARE(c.activeFormats(), MessageFormats());
        typeText(c, QStringLiteral("de"));
        QCOMPARE(c.toHtml(), QStringLiteral("<b>abc</b>de"));
        QCOMPARE(c.activeFormats(), MessageFormats());
    }

    void movingTheCaretDropsThePendingChoice()
    {
        RichMessageController c;
        typeText(c, QStringLiteral("abc"));
        c.toggle(MessageFormat::italic);
        QCOMPARE(c.pendingFormats(), std::optional<MessageFormats>(MessageFormat::italic));
        // The text is unchanged and only the caret moves, which is enough to drop the pending
        // italic. The "x" typed next follows the plain "a".
        c.setValue(at(QStringLiteral("abc"), 1));
        QCOMPARE(c.pendingFormats(), std::nullopt);
        typeText(c, QStringLiteral("x"));
        QCOMPARE(c.toHtml(), QStringLiteral("axbc"));
    }

    void textAtTheStartIsPlainUnlessPending()
    {
        RichMessageController c(QStringLiteral("b"));
        c.setValue(at(QStringLiteral("b"), 0, 1));
        c.toggle(MessageFormat::bold);
        // At position 0 there is no character before the caret. The bold "b" behind it must not
        // spread to the new "a".
        c.setValue(at(QStringLiteral("b"), 0));
        typeText(c, QStringLiteral("a"));
        QCOMPARE(c.toHtml(), QStringLiteral("a<b>b</b>"));
    }

    void typingOverASelectionTakesTheFormatsBeforeIt()
    {
        RichMessageController c(QStringLiteral("abcd"));
        c.setValue(at(QStringLiteral("abcd"), 0, 1));
        c.toggle(MessageFormat::underline);
        c.setValue(at(QStringLiteral("abcd"), 1, 3));
        c.toggle(MessageFormat::bold);
        // "bc" is bold; typing over it takes "a"'s underline.
        c.setValue(at(QStringLiteral("abcd"), 1, 3));
        // The edit arrives as one finished value, so the controller has to work out from the old
        // and new text that "bc" became "X". "d" keeps its plain format although its index moves
        // from 3 to 2.
        c.setValue(at(QStringLiteral("aXd"), 2));
        QCOMPARE(c.toHtml(), QStringLiteral("<u>aX</u>d"));
    }

    void emojiTakesTheFormatsOnEachCodeUnit()
    {
        RichMessageController c(QStringLiteral("hi"));
        c.setValue(at(QStringLiteral("hi"), 0, 2));
        c.toggle(MessageFormat::underline);
        c.setValue(at(QStringLiteral("hi"), 2));
        const QString smile = QStringLiteral("\U0001F600");
        c.insertText(smile);
        QCOMPARE(c.text(), QStringLiteral("hi") + smile);
        // The emoji is a surrogate pair, two UTF-16 code units, so "hi" plus the emoji needs four
        // entries. The list of formats has to stay as long as the text, or later indexes would
        // point at the wrong character.
        QCOMPARE(c.runs().size(), std::size_t(4));
        QCOMPARE(c.runs()[2], MessageFormats(MessageFormat::underline));
        QCOMPARE(c.runs()[3], MessageFormats(MessageFormat::underline));
        // The caret counts code units as well and must land behind the whole pair, not between its
        // halves.
        QCOMPARE(c.value().selectionBase, 4);
        QCOMPARE(c.toHtml(), QStringLiteral("<u>hi") + smile + QStringLiteral("</u>"));
    }

    void insertWithoutACaretAppends()
    {
        RichMessageController c(QStringLiteral("abc"));
        // A controller built from a text has no caret until a value sets one, so insertText
        // appends and then places the caret at 4.
        QVERIFY(!c.value().hasSelection());
        c.insertText(QStringLiteral("!"));
        QCOMPARE(c.text(), QStringLiteral("abc!"));
        QCOMPARE(c.value().selectionBase, 4);
    }

    void deletingEverythingLeavesNoFormatsAndNoPendingChoice()
    {
        RichMessageController c(QStringLiteral("abc"));
        c.setValue(at(QStringLiteral("abc"), 0, 3));
        c.toggle(MessageFormat::bold);
        c.setValue(at(QStringLiteral("abc"), 3));
        // At a collapsed caret the toggle becomes a pending choice, so the value below has both
        // formats and a pending choice to clear.
        c.toggle(MessageFormat::italic);
        c.setValue(at(QString(), 0));
        QVERIFY(c.runs().empty());
        QCOMPARE(c.pendingFormats(), std::nullopt);
        QCOMPARE(c.toHtml(), QString());
        QVERIFY(c.styledPieces().isEmpty());
    }

    void styledPiecesGroupEqualFormats()
    {
        RichMessageController c(QStringLiteral("aabbc"));
        c.setValue(at(QStringLiteral("aabbc"), 2, 4));
        c.toggle(MessageFormat::bold);
        const QList<StyledMessagePiece> pieces = c.styledPieces();
        // Each piece is start, length and formats, so {2, 2, kBold} covers "bb". The parentheses
        // keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(pieces, (QList<StyledMessagePiece>{{0, 2, {}}, {2, 2, kBold}, {4, 1, {}}}));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included at the
// end.
FERROLYN_TEST_GUILESS_MAIN(TestRichMessageController)
#include "tst_rich_message_controller.moc"
