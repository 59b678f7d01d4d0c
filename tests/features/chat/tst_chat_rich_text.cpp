// The chat's rich-text forms: reading and writing the HTML subset, the
// whole-message markers, the runs a bubble paints, and a reader that stays
// linear on hostile input.

#include "features/chat/chat_models.h"
#include "features/chat/chat_rich_text.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace ferrolyn;

using Runs = std::vector<ChatTextRun>;
// Makes the vector known to Qt's meta-type system, which addColumn and QFETCH need in order to
// store it in a test row.
Q_DECLARE_METATYPE(Runs)

namespace {

// Builds an expected run from style letters: "bi" means bold and italic. The letters may stand in
// any order, and no letters means plain.
ChatTextRun run(const QString& text, const char* flags = "")
{
    const QByteArray f(flags);
    return {text, f.contains('b'), f.contains('i'), f.contains('u')};
}

// Serves the failure messages only, since a vector of runs has no readable form of its own there.
QString describe(const Runs& runs)
{
    QStringList parts;
    for (const ChatTextRun& r : runs)
        parts << r.toString();
    return parts.join(QStringLiteral(", "));
}

// The control character that, followed by a style letter, stands at both ends of a message marked
// as a whole.
const QChar kM(0x0001);

} // namespace

// Reading and writing are tested from both sides: parseChatHtml against expected runs,
// chatRunsToHtml against expected text, and then the written text read again.
class TstChatRichText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<Runs>("expected");
        QTest::addRow("bold, blank, italic") << "<b>One</b> <i>two</i>"
                                             << Runs{run("One", "b"), run(" "), run("two", "i")};
        // Styles are counted one by one and not kept as a stack, so closing b leaves the still
        // open i in force for "c".
        QTest::addRow("crossed tags") << "<b>a<i>b</b>c</i>" << Runs{run("a", "b"), run("b", "bi"), run("c", "i")};
        // If the stray close took the count to -1, the later open would only bring it back to 0
        // and "y" would be plain.
        QTest::addRow("unmatched close keeps depth at 0") << "</b>x<b>y" << Runs{run("x"), run("y", "b")};
        // The count goes 1, 2, then 1 after the close, so "y" is still bold and joins "x" in one
        // run.
        QTest::addRow("two opens, one close: rest stays bold") << "<b><b>x</b>y" << Runs{run("xy", "b")};
        // The break stands between paragraphs only; none is added after the last.
        QTest::addRow("paragraphs join with one LF") << "<p>one</p><p>two</p>" << Runs{run("one\ntwo")};
        // Even the closing form counts as a break.
        QTest::addRow("br forms") << "a<br>b<br/>c</br>d" << Runs{run("a\nb\nc\nd")};
        QTest::addRow("other tag with attributes is dropped") << "<span class=\"x\">word</span>" << Runs{run("word")};
        QTest::addRow("strong em u") << "<strong>s</strong><em>e</em><u>u</u>"
                                     << Runs{run("s", "b"), run("e", "i"), run("u", "u")};
        QTest::addRow("lone < stays text") << "a < b" << Runs{run("a < b")};
        QTest::addRow("escaped tag is text") << "&lt;b&gt;" << Runs{run("<b>")};
        // Decoding makes a single pass: the text produced by the first entity is not looked at
        // again, or it would become a plain "<".
        QTest::addRow("escaped entity decodes once") << "&amp;lt;" << Runs{run("&lt;")};
        QTest::addRow("numeric references") << "&#65;&#x42;&#X43;&nbsp;&quot;&#39;&apos;"
                                            << Runs{run("ABC \"''")};
        // 0x110000 is one past the last Unicode code point, 0x10FFFF. A reference that names no
        // character keeps its source text instead of vanishing.
        QTest::addRow("out of range reference stays") << "&#x110000;&#99999999999999;"
                                                      << Runs{run("&#x110000;&#99999999999999;")};
        // The name must end where the tag name ends, so "b_x" is neither bold nor an unknown tag
        // to drop.
        QTest::addRow("tag name followed by underscore is text") << "<b_x>y" << Runs{run("<b_x>y")};
        QTest::addRow("unclosed tag is text") << "<b class" << Runs{run("<b class")};
        // The filter has to look at decoded characters, as references would otherwise carry them
        // past it. 0x202E and 8238 are the same bidi override, 7 is a bell, and 10, the line feed,
        // is kept.
        QTest::addRow("decoded control and bidi characters are dropped")
            << "a&#x202E;b&#8238;c&#x7;d&#10;e" << Runs{run("abcd\ne")};
        QTest::addRow("empty") << "" << Runs{};
        // Styles without text give no run at all, so callers never get an empty one here.
        QTest::addRow("tags only") << "<b></b><i></i>" << Runs{};
    }
    void readsHtml()
    {
        QFETCH(QString, html);
        QFETCH(Runs, expected);
        const Runs got = parseChatHtml(html);
        QVERIFY2(got == expected, qPrintable(describe(got) + QStringLiteral(" != ") + describe(expected)));
        // Neighbours must differ in at least one style, otherwise they should have been merged.
        // Starting at 1 leaves nothing to compare for zero or one run.
        for (size_t i = 1; i < got.size(); ++i) {
            QVERIFY(!(got[i].bold == got[i - 1].bold && got[i].italic == got[i - 1].italic
                      && got[i].underline == got[i - 1].underline));
        }
    }

    void writesAndReadsBack_data()
    {
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<QString>("html");
        QTest::addRow("three runs") << Runs{run("One", "b"), run(" "), run("two", "i")} << "<b>One</b> <i>two</i>";
        QTest::addRow("escapes") << Runs{run("a<b & c>d")} << "a&lt;b &amp; c&gt;d";
        // The nesting is fixed and does not follow the order of the flags, so equal runs give
        // equal HTML.
        QTest::addRow("nesting is u, i, b") << Runs{run("x", "biu")} << "<u><i><b>x</b></i></u>";
        QTest::addRow("quotes stay") << Runs{run("\"it's\"")} << "\"it's\"";
    }
    void writesAndReadsBack()
    {
        QFETCH(Runs, runs);
        QFETCH(QString, html);
        QCOMPARE(chatRunsToHtml(runs), html);
        // Reading the written text must give back the same runs, which fails if an escape or a
        // merge works in one direction only.
        QVERIFY(parseChatHtml(html) == runs);
    }

    void wholeMessageMarkers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("flags");
        // The three booleans are bold, italic and underline, in that order.
        QTest::addRow("bold and underline") << applyChatFormatting("Hi", true, false, true) << "Hi" << "bu";
        QTest::addRow("all three") << applyChatFormatting("Hi", true, true, true) << "Hi" << "biu";
        // The two characters are an opening and a closing marker at once. The same marker must not
        // serve as both, or the body would be cut past its end.
        QTest::addRow("one marker alone is not marked") << QString(kM) + 'b' << QString(QString(kM) + 'b') << "";
        // Only the outer pair is taken off. The inner italic pair stays in the body as raw
        // characters, because markers are read in one fixed nesting.
        QTest::addRow("bold outside italic is not read as both")
            << QString(kM) + 'b' + kM + 'i' + "x" + kM + 'i' + kM + 'b'
            << QString(QString(kM) + 'i' + "x" + kM + 'i') << "b";
    }
    void wholeMessageMarkers()
    {
        QFETCH(QString, text);
        QFETCH(QString, body);
        QFETCH(QString, flags);
        const ChatFormattedText f = parseChatFormatting(text);
        QCOMPARE(f.text, body);
        QCOMPARE(f.bold, flags.contains('b'));
        QCOMPARE(f.italic, flags.contains('i'));
        QCOMPARE(f.underline, flags.contains('u'));
    }

    void spanMergesWholeStyleAndStripsControls()
    {
        // The bold marker covers the message and the italic tag only a part, so the two add up:
        // "a" is bold, "b" bold and italic.
        const Runs runs = chatMessageSpan(applyChatFormatting("a<i>b</i>", true, false, false));
        QVERIFY2(runs == (Runs{run("a", "b"), run("b", "bi")}), qPrintable(describe(runs)));
        // A raw bidi override and a bell in the stored text never reach the bubble.
        const Runs raw = chatMessageSpan(QStringLiteral("x\u202Ey\u0007z"));
        QVERIFY2(raw == (Runs{run("xyz")}), qPrintable(describe(raw)));
    }

    void outgoingTextIsCleaned_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("CR LF pairs and zero-width spaces") << QStringLiteral("a\u200B\r\n\r\n\r\n\r\n\u200Bb") << "a\n\nb";
        // Blanks, a zero-width space, a soft hyphen and a byte-order mark together leave an empty
        // text, so a message that shows nothing counts as empty.
        QTest::addRow("only invisible and blanks") << QStringLiteral(" \u200B\u00AD\uFEFF \n") << "";
        QTest::addRow("lone CR") << "a\rb" << "a\nb";
        // The invisible character has to go before CR LF pairs are joined; in the other order CR
        // and LF would count separately and give two breaks.
        QTest::addRow("CR, invisible, LF is one break") << QStringLiteral("a\r\u200D\nb") << "a\nb";
        QTest::addRow("three LF become two") << "a\n\n\nb" << "a\n\nb";
    }
    void outgoingTextIsCleaned()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(cleanOutgoingChatText(in), out);
    }

    // A quadratic reader takes minutes here; a linear one a few milliseconds.
    void hostileInputStaysLinear_data()
    {
        QTest::addColumn<QString>("html");
        // No ">" ever follows, so a reader that searched to the end of the text from each "<"
        // would scan it 100000 times.
        QTest::addRow("unclosed opens") << QString("<a").repeated(100000);
        QTest::addRow("bare <") << QString("<").repeated(200000);
        QTest::addRow("closing slashes") << QString("</").repeated(100000);
        QTest::addRow("ampersands") << QString("&#").repeated(100000);
    }
    void hostileInputStaysLinear()
    {
        QFETCH(QString, html);
        QElapsedTimer timer;
        timer.start();
        const Runs runs = parseChatHtml(html);
        // The bound is wall-clock time, set far above what a linear pass needs so that a slow
        // machine does not fail it.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed()) + " ms"));
        QCOMPARE(runs.size(), size_t(1));
        // The input must also come back whole as one plain run, which rules out a reader that is
        // fast because it gives up early and loses text.
        QCOMPARE(runs.front().text, html);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstChatRichText)
#include "tst_chat_rich_text.moc"
