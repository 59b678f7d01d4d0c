/*
 * Pins the pattern flavour and checks the hand-written text scans that stand in for patterns. Many
 * tests hold no expected result: they compute it at run time with QRegularExpression or a Qt
 * string function and require the scan to agree. The tables therefore choose inputs where a scan
 * could differ, such as unusual blanks, letters that fold beyond ASCII, broken UTF-16 and block
 * edges. Functions that write in place are also checked for leaving a string that shared the
 * buffer unchanged.
 */
#include "features/bom_pdf_extractor/services/steel_regex.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace ferrolyn::steel;

// The descriptions' patterns treat \s as Unicode white space, \d and \b as
// ASCII, $ as the very end and . as anything but a line terminator.
class TestSteelRegex : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Patterns are raw strings, so a backslash is written once. In the row names it is doubled, as
    // those are ordinary literals.
    void flavour_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::addRow("\\s matches a no-break space") << R"(^4\s+X$)" << QStringLiteral("4\u00A0X") << true;
        // Non-ASCII characters are written as escapes, since many of these blanks look alike in an
        // editor.
        QTest::addRow("\\s matches a narrow no-break space") << R"(^4\sX$)" << QStringLiteral("4\u202FX") << true;
        QTest::addRow("\\s inside a class matches an ideographic space") << R"(^4[-\s]X$)" << QStringLiteral("4\u3000X") << true;
        QTest::addRow("\\S excludes a no-break space") << R"(^4\SX$)" << QStringLiteral("4\u00A0X") << false;
        QTest::addRow("\\d is ASCII only") << R"(^\d+$)" << QStringLiteral("\u0664\u0665") << false;
        // The boundary before W exists here just because the accented letter counts as a non-word
        // character. With Unicode word rules both sides would be word characters and nothing would
        // match.
        QTest::addRow("\\b treats an accented letter as a non-word character") << R"(\bW\d)" << QStringLiteral("\u00C9W8") << true;
        // By default PCRE lets $ match before a final line feed too. A size followed by a line
        // break would then pass as a complete text.
        QTest::addRow("$ does not match before a final line feed") << R"(^\d+$)" << QStringLiteral("12\n") << false;
        QTest::addRow("$ still matches at the end") << R"(^\d+$)" << QStringLiteral("12") << true;
        // The first dollar stands for itself and the second is the end anchor, so both readings
        // are needed in one pattern.
        QTest::addRow("a dollar inside a class is literal") << R"(^[$]$)" << QStringLiteral("$") << true;
        QTest::addRow("dot does not cross a carriage return") << R"(^A.B$)" << QStringLiteral("A\rB") << false;
        QTest::addRow("dot does not cross a line separator") << R"(^A.B$)" << QStringLiteral("A\u2028B") << false;
        QTest::addRow("an escaped dot stays a literal point") << R"(^A\.B$)" << QStringLiteral("AxB") << false;
    }
    void flavour()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const auto re = csRe(pattern);
        // An invalid pattern matches nothing, which would satisfy every row that expects false.
        // Checking validity first keeps such a row from passing for the wrong reason.
        QVERIFY2(re.isValid(), qPrintable(re.errorString()));
        QCOMPARE(re.match(text).hasMatch(), matches);
    }

    void replaceAllUsesGroupsVerbatim()
    {
        // A group holding a backslash is not read as a reference.
        const auto re = csRe(uR"((\d)([\\]))");
        QCOMPARE(replaceAll(QStringLiteral("1\\ 2\\"), re, [](const auto& m) { return m.captured(2) + m.captured(1); }),
                 QStringLiteral("\\1 \\2"));
        // The fixed replacement is literal as well: \0 lands in the result as two characters, and
        // the second digit stays.
        QCOMPARE(replaceFirst(QStringLiteral("a1a1"), csRe(u"\\d"), QStringLiteral("\\0")), QStringLiteral("a\\0a1"));
    }

    // cat() of a match's groups writes what adding the copied groups writes:
    // no unit past a view's end, an unset group as nothing, and no room left over.
    void catOfGroupsEqualsTheirConcatenation_data()
    {
        // Each pattern needs two groups or fewer. Asking for group 2 where the pattern has one
        // must act like an unset group and add nothing.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addRow("views inside the text") << R"((\d+)\s*L\s*(\d+))" << QStringLiteral("A 12 L 34 B");
        // In 8X10 the digits after a point are missing, so group 2 is unset while the match as a
        // whole succeeds.
        QTest::addRow("a group that took no part") << R"((\d+)(?:\.(\d+))?X)" << QStringLiteral("8X10");
        QTest::addRow("characters beyond ASCII") << R"((\d+)″\s*(\S+))" << QStringLiteral("6″ ½×À");
        QTest::addRow("a group at the very end") << R"(A-?(\d+))" << QStringLiteral("A-36");
    }
    void catOfGroupsEqualsTheirConcatenation()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        const SteelRegex re(pattern, Case::Sensitive);
        const auto m = re.match(text);
        // Without a match all groups would be empty and both sides would agree without testing
        // anything.
        QVERIFY(m.hasMatch());
        // Mixes single characters, views and a literal in one call. The first row gives A12 X 34″.
        const QString built = cat(u'A', m.capturedView(1), u" X ", m.capturedView(2), u'″');
        const QString added = u'A' + m.captured(1) + QStringLiteral(" X ") + m.captured(2) + u'″';
        QCOMPARE(built, added);
        QCOMPARE(built.size(), added.size());
        QCOMPARE(cat(m.capturedView(1), u'-', QStringLiteral("GR")), m.captured(1) + u'-' + QStringLiteral("GR"));
    }

    void removeFirstLiteralTakesTheEarliestCopy()
    {
        // The blank in "W 8" makes it a different text, so the copy at the end is the earliest
        // one.
        QCOMPARE(removeFirstLiteral(QStringLiteral("W 8 W8"), QStringLiteral("W8")), QStringLiteral("W 8 "));
        // The piece is plain text without word boundaries: the W that opens WIDE goes, not the one
        // in W8.
        QCOMPARE(removeFirstLiteral(QStringLiteral("WIDE W8"), QStringLiteral("W")), QStringLiteral("IDE W8"));
        // An empty piece is found at every position, yet it must leave the text as it was.
        QCOMPARE(removeFirstLiteral(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
    }

    void caselessGateIsASupersetOfCaselessPatterns()
    {
        // A gate may let a text through that the pattern then refuses, never
        // the other way round.
        for (const QString& text : {QStringLiteral("s-beam(1)"), QStringLiteral("\u017F-BEAM (1)"),
                                    QStringLiteral("S-BEAM(1)")}) {
            // The gate is given just the fixed part of the pattern, without the blanks and the
            // bracket. It is a quick refusal, and a text it lets through still has to be matched.
            QVERIFY(ciRe(uR"(S-BEAM\s*\(1\))").match(text).hasMatch());
            QVERIFY(hasCi(text, u"S-BEAM"));
        }
        QVERIFY(!hasCi(QStringLiteral("S BEAM"), u"S-BEAM"));
        // Case folding in the gate is not limited to ASCII: the capital letter with two dots
        // matches its small form.
        QVERIFY(hasCi(QStringLiteral("\u00C4RGER"), u"\u00E4r"));
    }

    // The plain scans give what their patterns give, blanks, case and
    // neighbouring digits included.
    void plainScansAgreeWithTheirPatterns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("piece");
        // Removing 5 takes the leading "5X " and puts one blank in its place. The 5 of 5/16 is
        // followed by a slash and stays, giving " 3X 5/16".
        QTest::addRow("a fraction keeps its digits") << "5X 3X 5/16" << "5";
        QTest::addRow("a decimal keeps its digits") << "14.75 X 5" << "5";
        QTest::addRow("blanks and one x around the part go") << "a  6  x  7/16 6X6" << "6";
        QTest::addRow("a lower-case x") << "4 x4x 1/4" << "4";
        // Each 36 here touches a digit, a point or a slash, so the text must come back unchanged.
        QTest::addRow("no whole occurrence") << "361 36.5 1/36" << "36";
        // The part may contain a blank and a slash itself. The part goes together with the blanks
        // around it and the X after it, leaving "3 48".
        QTest::addRow("a mixed number as the part") << "3 1 1/2 X 48" << "1 1/2";
        QTest::addRow("unicode blanks") << QStringLiteral("8 X 8 X　") << "8";
        QTest::addRow("the part at both ends") << "20 X 4 X 20" << "20";
        QTest::addRow("a hyphenated part") << "1-1/8 X 11-1/8 1-1/8X" << "1-1/8";
        QTest::addRow("letters in either case") << "16GA 16ga 16GA4" << "16GA";
        // Caseless matching treats the long s as S and the Kelvin sign as K, so a scan that folds
        // ASCII letters alone would miss these copies.
        QTest::addRow("letters as the long s and the Kelvin sign")
            << QStringLiteral("W8 \u017FK X 4 s\u212A 2 X sk") << "SK";
        QTest::addRow("letters, one copy joined to a number") << "x 2KG 1.2KG 2kg X" << "2KG";
        QTest::addRow("non-ASCII takes the pattern") << QStringLiteral("6 \u00BD X 4 \u00BD") << QStringLiteral("\u00BD");
        QTest::addRow("broken UTF-16 takes the pattern") << QString(QChar(0xD800)) + QStringLiteral(" 5 X") << "5";
        // Aimed at the split on X further down: X with blanks on one side, on both sides, on
        // neither and at the end of the text.
        QTest::addRow("spaced X runs") << "6  X 4X  X1/4 X" << "X";
        QTest::addRow("a part starting with a point") << "1/2.5 .5 X.5 .5" << ".5";
        QTest::addRow("a part ending with a mark") << "48\"X 48\" 48\"" << "48\"";
        QTest::addRow("case kept by the word removal") << "16GA 16ga4 16ga" << "16ga";
    }
    void plainScansAgreeWithTheirPatterns()
    {
        QFETCH(QString, text);
        QFETCH(QString, piece);
        // Spells out what the scan has to do. The lookarounds refuse a part that touches a digit,
        // point or slash, and the tail swallows one X in either case with its blanks. Escaping
        // keeps marks such as the point in .5 literal.
        const QRegularExpression part = ciRe(QStringLiteral("\\s*(?<![\\d./])") + QRegularExpression::escape(piece)
                                             + QStringLiteral("(?![\\d./])\\s*[Xx]?\\s*"));
        QCOMPARE(removeWholePart(text, piece), replaceAll(text, part, QStringLiteral(" ")));
        // In place: the text shared with `text` is written, `text` is not.
        const QString before(text.constData(), text.size());
        // This copy does share its buffer with text, which is the case the in-place function has
        // to handle.
        QString inPlace = text;
        removeWholePartInPlace(inPlace, piece);
        QCOMPARE(inPlace, replaceAll(before, part, QStringLiteral(" ")));
        QCOMPARE(text, before);
        // Unlike the part removal, this one keeps case, uses word boundaries and removes one copy
        // without leaving a blank.
        const QRegularExpression word =
            csRe(QStringLiteral("\\b") + QRegularExpression::escape(piece) + QStringLiteral("\\b"));
        QCOMPARE(removeFirstWord(text, piece), replaceFirst(text, word, QString()));
        // Joining the pieces with a normal separator must equal replacing every X and its blanks
        // by that separator. The copy is needed because replace changes the string it is called
        // on.
        QCOMPARE(splitAtSpacedX(text).join(QStringLiteral(" X ")),
                 QString(text).replace(csRe(uR"(\s*X\s*)"), QStringLiteral(" X ")));
    }

    // The character facts of a text are never those of an earlier text: a
    // text changed in place, or rebuilt at the same size, is read again.
    void charFactsFollowTheText()
    {
        // One object serves all the texts below, so facts kept from an earlier text would show up
        // as a wrong answer.
        CharFacts facts;
        QString text = QStringLiteral("AB 12");
        // Asks for four characters at once: A, B, the blank and 1 are all in the text.
        QVERIFY(facts.of(text).may(u"AB 1"));
        QVERIFY(facts.of(text).digit());
        // Written without changing the size, so a memory keyed on address and length alone would
        // still report the A.
        text[0] = u'C';
        QVERIFY(!facts.of(text).may(u"A"));
        QVERIFY(facts.of(text).may(u"C"));
        text = QStringLiteral("XYZ").repeated(2);
        // The text is now xYZxYZ. The caseless question still finds an X, while the exact one must
        // not.
        text.replace(u'X', u'x');
        QVERIFY(!facts.of(text).mayCi(u"B"));
        QVERIFY(facts.of(text).mayCi(u"X"));
        QVERIFY(!facts.of(text).may(u"X"));
        QVERIFY(!facts.of(text).digit());
        // A borrowed text is read every time.
        char16_t raw[] = u"5Q";
        // The size of 2 leaves out the terminating null. The array must outlive the string, which
        // doesn't own it.
        const QString borrowed = QString::fromRawData(reinterpret_cast<const QChar*>(raw), 2);
        QVERIFY(facts.of(borrowed).may(u"5Q"));
        // The text becomes RQ: the digit is gone although address and size are the same.
        raw[0] = u'R';
        QVERIFY(!facts.of(borrowed).digit());
        QVERIFY(facts.of(borrowed).may(u"R"));
    }

    // Each ASCII character is told apart from every other (both 64-character
    // halves, their edges and the first character beyond ASCII).
    void charFactsHoldEachAsciiCharacterAlone()
    {
        // 63 and 64, the ? and the @, are the last character of the lower half and the first of
        // the upper. 0 and 0x7F are the outer edges, and 0x80 is the first character beyond ASCII.
        for (char16_t c : {u'\0', u'\x01', u'?', u'@', u'A', u'\x7F', u'\x80', u'\xFFFF'}) {
            CharFacts facts;
            // arg fills both places of %1, so the text holds the same character twice.
            const QString text = QStringLiteral("%1%1").arg(QChar(c));
            for (char16_t d = 0; d < 128; ++d) {
                // The view has an explicit length of 1, so d = 0 is asked as a real character and
                // not taken for the end of a string.
                const std::u16string_view one(&d, 1);
                // For 0x80 and 0xFFFF no d is equal to c, so every ASCII question must be answered
                // with no.
                QCOMPARE(facts.of(text).may(CharMask(one)), d == c);
            }
            QCOMPARE(facts.of(text).beyondAscii(), c >= 128);
            QCOMPARE(facts.of(text).digit(), false);
        }
    }

    // Beyond ASCII only the long s and the Kelvin sign count as letters, as
    // they do for the caseless checks; any such text may hold any character
    // beyond ASCII.
    void charFactsBeyondAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<bool>("mayCi");
        QTest::addRow("long s") << QStringLiteral("\u017F") << "S" << true;
        QTest::addRow("Kelvin sign") << QStringLiteral("\u212A") << "K" << true;
        // Both special letters are present, yet neither folds to A, so being beyond ASCII isn't
        // enough to let a letter through.
        QTest::addRow("other letters need themselves") << QStringLiteral("\u017F\u212A") << "A" << false;
        QTest::addRow("plain ASCII") << QStringLiteral("sk") << "SK" << true;
    }
    void charFactsBeyondAscii()
    {
        QFETCH(QString, text);
        QFETCH(QString, letters);
        QFETCH(bool, mayCi);
        CharFacts facts;
        // The view borrows the characters of letters, which stays alive and unchanged until the
        // slot ends.
        const std::u16string_view view(reinterpret_cast<const char16_t*>(letters.utf16()), letters.size());
        QCOMPARE(facts.of(text).mayCi(CharMask(view)), mayCi);
        const bool beyond = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; });
        QCOMPARE(facts.of(text).beyondAscii(), beyond);
        // The double prime is in none of the texts. One non-ASCII character is enough for a yes,
        // since the facts don't tell such characters apart; a yes here means the text has to be
        // searched.
        QCOMPARE(facts.of(text).may(u"\u2033"), beyond);
        // The exact question must not fold: no row contains its own capital letters, not even sk,
        // which is asked for SK.
        QVERIFY(!facts.of(text).may(CharMask(view)));
    }

    // The blank scans give what the white-space pattern gives: every blank of
    // the \s class (not U+0085), runs, blanks at both ends, and a text with a
    // lone surrogate, which the pattern refuses.
    void blankScansAgreeWithThePattern_data()
    {
        QTest::addColumn<QString>("text");
        // A character beyond U+FFFF takes two UTF-16 units. Used whole it is valid text, and the
        // rows with a single half are not.
        const QString pair = QString::fromUtf16(u"\U0001F600");
        QTest::addRow("no blank") << QStringLiteral("6X4X1/4");
        QTest::addRow("lone ASCII spaces") << QStringLiteral("6 X 4");
        QTest::addRow("ASCII blanks") << QStringLiteral("6\t\n\v\f\rX  4");
        // Covers the blanks outside ASCII, with U+2000 and U+200A as the ends of a run of space
        // characters and U+FEFF, which also counts as a blank in this flavour.
        QTest::addRow("unicode blanks") << QStringLiteral("6\u00A0X\u1680\u2000\u200A4\u2028\u2029\u202F\u205F\u3000\uFEFFX");
        QTest::addRow("next line is no blank") << QStringLiteral("6\u0085X \u00854");
        QTest::addRow("blanks at both ends") << QStringLiteral("  X 6 X  ");
        QTest::addRow("a lone space at the start") << QStringLiteral(" 6 X 4");
        QTest::addRow("a lone space at the end") << QStringLiteral("6 X 4 ");
        // A character that is no blank at either end must survive the trimming too.
        QTest::addRow("next line at both ends") << QStringLiteral("\u0085 6 X 4\u0085");
        QTest::addRow("only blanks") << QStringLiteral(" \u3000 ");
        QTest::addRow("empty") << QString();
        QTest::addRow("X at both ends and twice") << QStringLiteral("X6 XX 4X");
        QTest::addRow("lower-case x is no separator") << QStringLiteral("6 x 4");
        QTest::addRow("a surrogate pair") << pair + QStringLiteral(" X ") + pair;
        // Qt finds no match in invalid UTF-16, so its replacement leaves the text alone. The scan
        // must do the same and keep the two blanks after the 6.
        QTest::addRow("a lone high surrogate") << QStringLiteral("6  X ") + QChar(0xD83D);
        QTest::addRow("a lone low surrogate") << QChar(0xDE00) + QStringLiteral(" 6 X  4");
        QTest::addRow("a pair the wrong way round") << QStringLiteral("6 X") + QChar(0xDE00) + QChar(0xD83D);
        // The bad unit comes after several ordinary blanks. A scan that starts writing before it
        // has checked the whole text would return a half-changed result.
        QTest::addRow("a lone surrogate late in a long text") << QStringLiteral("6 X 4 X") + QChar(0xD83D) + QStringLiteral(" X 9");
        QTest::addRow("surrogate pairs in a long text") << QStringLiteral("6 X 4 X 1/4") + pair + QStringLiteral(" X 48 X") + pair;
    }
    void blankScansAgreeWithThePattern()
    {
        QFETCH(QString, text);
        // This shared pattern is the reference for the collapsing, removing and blank-splitting
        // checks in this slot.
        const QRegularExpression& blanks = whiteSpaceRun();
        QCOMPARE(collapseBlanks(text), QString(text).replace(blanks, QStringLiteral(" ")));
        // Collapsed and trimmed in place, leaving the text it shared alone.
        const QString before(text.constData(), text.size());
        QString inPlace = text;
        collapseBlanksAndTrimInPlace(inPlace);
        // Collapsing comes before trimming: blanks at the ends first become one blank and then go.
        // For "  X 6 X  " the result is "X 6 X".
        QCOMPARE(inPlace, trim(QString(before).replace(blanks, QStringLiteral(" "))));
        QString removed = text;
        removeBlanksInPlace(removed);
        QCOMPARE(removed, QString(before).remove(blanks));
        QCOMPARE(text, before);
        QCOMPARE(removeBlanks(text), QString(text).remove(blanks));
        // Empty parts are kept by default, so a text that starts with a blank yields an empty
        // first element. The next check drops them.
        QCOMPARE(splitBlanks(text), text.split(blanks));
        QCOMPARE(splitBlanks(text, Qt::SkipEmptyParts), text.split(blanks, Qt::SkipEmptyParts));
        // The separator is a capital X with its blanks. X at both ends and XX in the middle
        // produce empty pieces, which must appear in the same places.
        QCOMPARE(splitAtSpacedX(text), text.split(csRe(uR"(\s*X\s*)")));
    }

    // The ASCII caseless gate is exact: both cases of a letter, the long s
    // and the Kelvin sign, and nothing else (characters 0x20 apart that are
    // not letters stay apart).
    void caselessGateAgreesWithTheCaselessPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addRow("upper and lower") << "Hss tube" << "HSS";
        // The special letter comes first, so a scan that looks for the start of the word must
        // accept it as a start and not just inside the word.
        QTest::addRow("long s first") << QStringLiteral("\u017FS 4") << "SS";
        QTest::addRow("Kelvin first") << QStringLiteral("\u212A4 x") << "k4";
        QTest::addRow("long s is no k") << QStringLiteral("\u017F4") << "k4";
        // [ and { are 0x20 apart, as a capital and its small letter are. Folding by setting that
        // bit alone would make them equal; the next two rows do the same with @ and the backtick,
        // and with a control character and the digit 1.
        QTest::addRow("brackets are not a case pair") << "{1 ;2" << "[1";
        QTest::addRow("at and backtick") << "`X" << "@X";
        QTest::addRow("digit and control character") << QStringLiteral("\u0011/2") << "1/2";
        QTest::addRow("word at the very end") << "PLATE 1/4 ga" << "GA";
        QTest::addRow("word longer than the text") << "GA" << "GAL";
        // The first tries fail on the third letter and the match starts at index 2, so after a
        // failed try the search may advance by one character at most.
        QTest::addRow("first letter repeated") << "SSSSH" << "ssh";
        QTest::addRow("empty text") << "" << "S";
        // Long texts are read four characters at a time.
        QTest::addRow("long, word at a block end") << "ABCDEFGhssX" << "HSS";
        // The word starts at index 8, just after two full blocks, and ends with a tab, which has
        // no second case.
        QTest::addRow("long, word across blocks") << "ABCDEFGHss\t" << "SS\t";
        QTest::addRow("long, Kelvin at a block end") << QStringLiteral("ABCDEFG\u212AXYZ") << "k";
        QTest::addRow("long, long s late") << QStringLiteral("ABCDEFGHIJ x \u017Fs") << "SS";
        QTest::addRow("long, word absent") << "ABCDEFGHIJKLMNOPQ" << "QR";
        QTest::addRow("long, digits") << "PLATE 1/4 X 48 X 96" << "96";
    }
    void caselessGateAgreesWithTheCaselessPattern()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        // Escaping makes the word literal, so the bracket rows compare characters and not pattern
        // syntax.
        QCOMPARE(hasCi(text, QStringView(word)), ciRe(QRegularExpression::escape(word)).match(text).hasMatch());
    }

    // Asks for one of the given letters directly followed by a digit. A blank between the two
    // breaks the pair, and letters outside the list, as in A36 B4, don't count.
    void letterBeforeDigitFoldsAsToUpper_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addRow("upper case") << "W8X10" << true;
        QTest::addRow("lower case") << "pl3/8" << true;
        QTest::addRow("letter at the end") << "8 W" << false;
        QTest::addRow("letter then blank") << "W 8" << false;
        QTest::addRow("other letters only") << "A36 B4" << false;
        QTest::addRow("long s upper-cases to S") << QStringLiteral("\u017F4") << true;
        QTest::addRow("dotless i upper-cases to I") << QStringLiteral("\u01314") << false;
        QTest::addRow("accented letter") << QStringLiteral("\u00C94") << false;
        QTest::addRow("full-width M") << QStringLiteral("\uFF2D4") << false;
        QTest::addRow("empty") << "" << false;
    }
    void letterBeforeDigitFoldsAsToUpper()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QCOMPARE(hasLetterBeforeDigit(text, u"PWSML"), found);
        // The dotless i reads as I.
        QCOMPARE(hasLetterBeforeDigit(text, u"I"), text.startsWith(QChar(0x0131)));
    }

    void removeFirstLiteralAtTheEdges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("expected");
        const QString pair = QString::fromUtf16(u"\U0001F600");
        QTest::addRow("at the start") << "W8 X 10" << "W8" << " X 10";
        QTest::addRow("at the end") << "W8 X 10" << "10" << "W8 X ";
        QTest::addRow("repeated: only the first") << "10 X 10 X 10" << "10" << " X 10 X 10";
        // Copies that overlap count once: the first two letters go and the third stays.
        QTest::addRow("overlapping copies") << "aaa" << "aa" << "a";
        QTest::addRow("the whole text") << "W8" << "W8" << "";
        QTest::addRow("absent") << "W8" << "W9" << "W8";
        QTest::addRow("longer than the text") << "W8" << "W8X" << "W8";
        // The try at index 0 fails on its third character, and the real copy begins at index 2,
        // inside the part already looked at.
        QTest::addRow("a partial copy first") << "1/1/2" << "1/2" << "1/";
        QTest::addRow("case kept") << "w8 W8" << "W8" << "w8 ";
        QTest::addRow("a surrogate pair") << QStringLiteral("a") + pair + QStringLiteral("b") << pair << "ab";
        QTest::addRow("late in a long text") << "PLATE 1/4 X 48 X 96" << "96" << "PLATE 1/4 X 48 X ";
        // The first 9 is followed by a blank but then an X, and 96 has no blank, so two near
        // copies must be passed over.
        QTest::addRow("in a long text, a near copy first") << "PLATE 9 X 96 X 9 6" << "9 6" << "PLATE 9 X 96 X ";
    }
    void removeFirstLiteralAtTheEdges()
    {
        QFETCH(QString, text);
        QFETCH(QString, piece);
        QFETCH(QString, expected);
        QCOMPARE(ferrolyn::steel::removeFirstLiteral(text, piece), expected);
    }

    // replaceFirst builds its result in one go: the pieces before and after
    // the match stay, whatever their size.
    void directReplaceFirstAgreesWithQt_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("with");
        QTest::addRow("in the middle") << R"(\d+)" << "W 12 X 4" << "N";
        QTest::addRow("at the start") << R"(^\s*W)" << " W8" << "S";
        QTest::addRow("at the end") << R"(X\s*$)" << "6 X 4 X " << "";
        QTest::addRow("the whole text away") << R"(.+)" << "W8" << "";
        // The pattern matches without taking a character. replaceFirst puts the mark in front,
        // giving -W8, and replaceAll puts one at every position, giving -W-8-.
        QTest::addRow("an empty match") << R"(\s*)" << "W8" << "-";
        QTest::addRow("no match") << R"(Z)" << "W8" << "-";
        // Even an empty text has one empty match, so the result is 0 and not an empty string.
        QTest::addRow("empty text") << R"(\d*)" << "" << "0";
    }
    void directReplaceFirstAgreesWithQt()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QString, with);
        // The same pattern goes through both matchers, csFast and csRe, so a difference lies in
        // the matching or in how the result is put together for it.
        QCOMPARE(replaceFirst(text, csFast(pattern), with), replaceFirst(text, csRe(pattern), with));
        QCOMPARE(replaceAll(text, csFast(pattern), with), replaceAll(text, csRe(pattern), with));
    }

    void toUpperAgreesWithQt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("lower-case ASCII") << "w8x10 a36 pl 1/4";
        QTest::addRow("already upper case") << "W8X10 A36";
        QTest::addRow("first letter last") << "12 X 4 X 96 ga";
        // These four characters sit right next to the letter ranges in ASCII, where a range test
        // that is off by one would change them.
        QTest::addRow("ASCII around the letters") << "@[`{ az AZ";
        // The sharp s becomes SS, so the result is one character longer and can't be written into
        // a buffer of the old size.
        QTest::addRow("sharp s grows") << QStringLiteral("gro\u00DFe 4");
        QTest::addRow("long s and dotless i") << QStringLiteral("\u017F \u0131 4");
        // ASCII letters come first, so work begun on a short ASCII path has to give the right
        // result when the accented letter turns up later.
        QTest::addRow("non-ASCII after the letters") << QStringLiteral("pl 1/4 \u00E9");
        // The small letter here takes two units, so upper-casing must treat the pair as one
        // character.
        QTest::addRow("a surrogate pair") << QStringLiteral("a") + QString::fromUtf16(u"\U00010428");
        QTest::addRow("empty") << QString();
    }
    void toUpperAgreesWithQt()
    {
        QFETCH(QString, text);
        QCOMPARE(ferrolyn::steel::toUpper(text), text.toUpper());
    }

    // The view overloads read the view only, not the text around it.
    void numbersReadFromAViewStopAtItsEnd()
    {
        // The reads below stop right before or right after the X at index 4, so one unit too many
        // or too few changes the outcome.
        const QString text = QStringLiteral("12.5X3 -40e2");
        QCOMPARE(ferrolyn::steel::parseDouble(QStringView(text).left(4)).value_or(-1), 12.5);
        // Starts at the blank before the minus sign: the blank is skipped, and -40e2 is read as
        // -40 * 100 = -4000.
        QCOMPARE(ferrolyn::steel::parseDouble(QStringView(text).mid(6)).value_or(-1), -4000.0);
        // One unit more takes in the X. The whole view has to be a number, so a valid beginning
        // isn't enough.
        QVERIFY(!ferrolyn::steel::parseDouble(QStringView(text).left(5)));
        QCOMPARE(parseInt(QStringView(text).left(2)).value_or(-1), 12);
        // The view is "12.", and an integer with a point is refused even when no digits follow it.
        QVERIFY(!parseInt(QStringView(text).left(3)));
        QCOMPARE(parseInt(QStringView(u"\u3000 7\u00A0")).value_or(-1), 7);
        // Trimming uses the same blanks as the pattern class, so U+FEFF and the line separator go
        // and the blanks inside stay.
        QCOMPARE(trimView(QStringView(u"\uFEFF 6 X 4\u2028")), QStringView(u"6 X 4"));
        QVERIFY(trimView(QStringView(u" \u00A0 ")).isEmpty());
    }

    // The gate before the joining repairs is exactly `\d\s*MID\s*\d`.
    void digitsAroundAgreesWithItsPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mid");
        QTest::addColumn<bool>("caseless");
        QTest::addRow("a fraction") << "1/2" << "/" << false;
        QTest::addRow("blanks both sides") << "PL 1 /  2 X" << "/" << false;
        QTest::addRow("a letter on one side") << "A/2 1/B" << "/" << false;
        // The mark is the first or last character, so a scan looking to both sides must not step
        // outside the text.
        QTest::addRow("at the ends") << "/12 34/" << "/" << false;
        QTest::addRow("unicode blanks") << QStringLiteral("6\u3000R\u00A04") << "R" << false;
        QTest::addRow("next line is no blank") << QStringLiteral("6\u0085R4") << "R" << false;
        QTest::addRow("case kept") << "6r4" << "R" << false;
        QTest::addRow("caseless lower case") << "6 i 4" << "I" << true;
        QTest::addRow("dotted and dotless i") << QStringLiteral("6 \u0130 4 6\u01314") << "I" << true;
        // The blanks run to the end and there is no mark at all.
        QTest::addRow("only a blank run") << "5      " << "|" << false;
        // Long texts are read four characters at a time: the mark in each
        // place of a block and in the tail.
        QTest::addRow("long, mark late") << "PLATE 10 X 20 X 3 / 8" << "/" << false;
        QTest::addRow("long, mark at a block end") << "ABC1/2XYZW" << "/" << false;
        // The mark is at index 10, after two blocks of four. It has a digit before it and nothing
        // after it, so the answer must be no.
        QTest::addRow("long, mark in the tail") << "ABCDEFGH1 R" << "R" << false;
        QTest::addRow("long, no mark") << "ABCDEFGHIJKLMNOP" << "/" << false;
        QTest::addRow("long, caseless lower late") << "PLATE 10 X 20 X 3i8" << "I" << true;
        // The first mark has a letter in front and fails. The search must go on to the second,
        // which has 2 before it and 3 after it.
        QTest::addRow("the second of two") << "A|1 2 | 3" << "|" << false;
    }
    void digitsAroundAgreesWithItsPattern()
    {
        QFETCH(QString, text);
        QFETCH(QString, mid);
        QFETCH(bool, caseless);
        // Uses the flavour of the descriptions, so the blanks allowed between digit and mark are
        // the Unicode ones but the digits are ASCII.
        const QRegularExpression re = steelRe(QStringLiteral("\\d\\s*") + QRegularExpression::escape(mid)
                                                  + QStringLiteral("\\s*\\d"),
                                              caseless ? Case::Insensitive : Case::Sensitive);
        // mid holds one character in every row, which is what the scan takes.
        QCOMPARE(hasDigitsAround(text, mid[0], caseless), re.match(text).hasMatch());
    }

    // The direct matcher gives what QRegularExpression gives: every match of
    // a global run with all its groups, empty matches and broken text included.
    void directMatcherAgreesWithQt_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseless");
        QTest::addColumn<QString>("text");
        const QString pair = QString::fromUtf16(u"\U0001F600");
        // A high half with nothing after it, which makes the whole text invalid UTF-16.
        const QString lone = QString(QChar(0xD800));
        struct Row {
            const char* tag;
            const char16_t* pattern;
            bool caseless;
            QString text;
        };
        const Row rows[] = {
            {"groups, some unset", u"(\\d+)(?:\\s*(GA)|(/\\d+))?", false, QStringLiteral("16 GA 3/8 x 4")},
            {"empty matches step one character", u"X*", false, QStringLiteral("aXXbX")},
            {"empty matches over a surrogate pair", u"\\s*", false, pair + QStringLiteral(" a ") + pair},
            {"blank runs of the flavour", u"\\s+", false, QStringLiteral("a\u00A0\u3000b \tc")},
            {"caseless long s and Kelvin", u"S-BEAM|k\\d", true, QStringLiteral("\u017F-BEAM \u212A4 s-beam")},
            {"end of text only", u"\\d+$", false, QStringLiteral("12\n34")},
            {"lookbehind", u"(?<![\\d.])5(?![\\d/])", false, QStringLiteral("5 15 5/16 .5 5")},
            {"no match", u"Z+", false, QStringLiteral("abc")},
            {"broken UTF-16 matches nothing", u"\\d", false, lone + QStringLiteral("12")},
            {"broken UTF-16 after the matches", u"\\d", false, QStringLiteral("1 2 ") + lone},
            {"a lone low surrogate", u"\\d+", false, QStringLiteral("3 ") + QChar(0xDC00) + QStringLiteral(" 4")},
            {"a lone surrogate late in a long text", u"\\d+", false, QStringLiteral("12 X 34") + lone + QStringLiteral(" X 56")},
            {"surrogate pairs in a long text", u"\\d+", false, QStringLiteral("12 X 34 X 56") + pair + QStringLiteral("7") + pair},
            {"empty text", u"\\d*", false, QString()},
            {"more groups than kept inline", u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)?(n)", false,
             QStringLiteral("abcdefghijkln abcdefghijklmn")},
        };
        for (const auto& r : rows)
            QTest::newRow(r.tag) << QString::fromUtf16(r.pattern) << r.caseless << r.text;
    }
    void directMatcherAgreesWithQt()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, caseless);
        QFETCH(QString, text);
        const Case c = caseless ? Case::Insensitive : Case::Sensitive;
        const QRegularExpression qt = steelRe(pattern, c);
        const SteelRegex direct(pattern, c);
        // Collects where each group starts and ends. Positions tell an unset group, which has -1,
        // from one that matched an empty text; the captured strings would be empty in both cases.
        auto offsets = [&](const auto& m) {
            QList<qsizetype> out;
            // Group 0 is the whole match. The loop goes one past the last group, so a number the
            // pattern doesn't have must be answered alike by both matchers.
            for (int n = 0; n <= qt.captureCount() + 1; ++n)
                out << m.capturedStart(n) << m.capturedEnd(n);
            return out;
        };
        QCOMPARE(direct.match(text).hasMatch(), qt.match(text).hasMatch());
        QCOMPARE(offsets(direct.match(text)), offsets(qt.match(text)));
        QList<QList<qsizetype>> qtRun;
        QStringList qtTexts;
        // A global run also has to agree on where it goes on after an empty match: one character
        // further, which is two units for a surrogate pair.
        for (auto it = qt.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            qtRun << offsets(m);
            qtTexts << m.captured(1);
        }
        QList<QList<qsizetype>> directRun;
        QStringList directTexts;
        for (auto it = direct.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            directRun << offsets(m);
            directTexts << m.captured(1);
        }
        QCOMPARE(directRun, qtRun);
        QCOMPARE(directTexts, qtTexts);
        // The same function name takes either matcher, so the pieces must not depend on which one
        // is passed.
        QCOMPARE(splitRe(text, direct), splitRe(text, qt));
    }

    // The direct matcher remembers a long text it found valid: a text changed
    // in place after a match must be checked again, short or long.
    void directMatcherChecksAChangedTextAgain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("short") << QString::fromLatin1("12 X 34");
        QTest::addRow("long") << QString::fromLatin1("12 X 34 ") + QString(400, u'Y');
    }
    void directMatcherChecksAChangedTextAgain()
    {
        QFETCH(QString, text);
        const SteelRegex digits(u"\\d+", Case::Sensitive);
        // The fetched value shares its characters with the test table. Without its own buffer the
        // write below would move the text to a new address and no longer be a change in place.
        text.detach(); // on the heap: changed in place when not shared
        // This first match gives the matcher the chance to remember the text as valid.
        QVERIFY(digits.match(text).hasMatch());
        // Replaces the blank after 12 by half a pair at the same address and size. The digits are
        // still there, so a match now would mean the check was skipped.
        text[2] = QChar(0xD800);
        QVERIFY(!digits.match(text).hasMatch());
        QVERIFY(!digits.globalMatch(text).hasNext());
        // Valid again, and the match must return, so a refusal may not be remembered either.
        text[2] = u' ';
        QCOMPARE(digits.match(text).captured(0), QStringLiteral("12"));
        // A start inside a surrogate pair matches nothing.
        const QString pair = QStringLiteral("5") + QString::fromUtf16(u"\U0001F600") + QStringLiteral("6");
        // The text is 5, the two halves and 6. Offset 2 is the second half, and a match from there
        // would split a character.
        QVERIFY(!csFast(u".").match(pair, 2).hasMatch());
        // Offset 3 lies right after the pair and is a proper start. The position is counted from
        // the beginning of the text, not from the offset.
        QCOMPARE(csFast(u"\\d").match(pair, 3).capturedStart(0), 3);
    }

    // The UTF-16 check reads eight units at a time and the last eight again:
    // a lone or paired surrogate, or another unit with its top bit set, at
    // every place in texts of every length around those blocks.
    void validUtf16AgreesWithQt()
    {
        // An empty second entry marks a case with a single unit; the other rows are a pair in the
        // right and in the wrong order.
        const QChar units[][2] = {{QChar(0xD83D), QChar()},      {QChar(0xDE00), QChar()},
                                  {QChar(0xD83D), QChar(0xDE00)}, {QChar(0xDE00), QChar(0xD83D)},
                                  {QChar(0xE9), QChar()},         {QChar(0xFFFF), QChar()}};
        // Lengths 1 to 20 take in texts shorter than one block of eight, exactly one and two
        // blocks, and lengths that leave a rest.
        for (qsizetype size = 1; size <= 20; ++size)
            for (qsizetype at = 0; at < size; ++at)
                for (const auto& unit : units) {
                    QString text(size, u'7');
                    text[at] = unit[0];
                    // In the last place there is no room for the second unit, so the right pair
                    // becomes a lone high half there and the text is invalid.
                    if (!unit[1].isNull() && at + 1 < size)
                        text[at + 1] = unit[1];
                    QCOMPARE(scan_detail::isValidUtf16(reinterpret_cast<const char16_t*>(text.constData()), size),
                             QStringView(text).isValidUtf16());
                }
    }

    void parseDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::addRow("surrounding blanks are allowed") << " 6.5 " << true << 6.5;
        QTest::addRow("a leading point") << ".5" << true << 0.5;
        QTest::addRow("an exponent") << "1e3" << true << 1000.0;
        QTest::addRow("a fraction is not a decimal") << "1/2" << false << 0.0;
        QTest::addRow("a word is not a number") << "SRL" << false << 0.0;
        // Accepting this word would put a value into later arithmetic that compares unequal even
        // to itself.
        QTest::addRow("not-a-number spelled out is refused") << "NaN" << false << 0.0;
        // The value is too large for a double, and the result must be absent instead of infinite.
        QTest::addRow("an overflowing exponent is refused") << "1e999" << false << 0.0;
        QTest::addRow("two points") << "0.35.5" << false << 0.0;
        QTest::addRow("empty text") << "" << false << 0.0;
    }
    void parseDouble()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto v = ferrolyn::steel::parseDouble(text);
        QCOMPARE(v.has_value(), ok);
        // In rows that are refused the value column is just a filler and is not compared.
        if (ok)
            QCOMPARE(*v, value);
    }

    // Plain decimals take a short path: it must give the very same double as
    // the full conversion, last bit included.
    void parseDoubleIsCorrectlyRounded_data()
    {
        QTest::addColumn<QString>("text");
        // The list mixes fractions without an exact binary form, long runs of digits such as the
        // 16 of 1234567890123456, and odd spellings such as a trailing point and leading zeros.
        for (const char* t : {"0.1", "0.3", "2.675", "4.0", "12.345", "0.0625", "1.0000000000001", "999999999999999",
                              "99999999999.9999", "1234567890123456", "0.123456789012345", "5.", "007.50"})
            QTest::addRow("%s", t) << QString::fromLatin1(t);
    }
    void parseDoubleIsCorrectlyRounded()
    {
        QFETCH(QString, text);
        bool ok = false;
        // The byte array conversion always uses the C locale, so the reference value doesn't
        // depend on the machine's settings.
        const double expected = text.toLatin1().toDouble(&ok);
        QVERIFY(ok);
        const auto v = ferrolyn::steel::parseDouble(text);
        QVERIFY(v.has_value());
        // Compares the bytes because QCOMPARE treats two doubles as equal when they are merely
        // very close, which would hide a wrong last bit.
        QVERIFY2(std::memcmp(&*v, &expected, sizeof(double)) == 0,
                 qPrintable(QString::number(*v, 'g', 17) + QStringLiteral(" != ") + QString::number(expected, 'g', 17)));
    }

    void parseIntRejectsWhatDoesNotFit()
    {
        QCOMPARE(parseInt(QStringLiteral(" 42 ")).value_or(-1), 42);
        // Twenty digits don't fit even 64 bits, and the result must be absent, not cut down or
        // wrapped round.
        QVERIFY(!parseInt(QStringLiteral("99999999999999999999")));
        QVERIFY(!parseInt(QStringLiteral("4.0")));
    }
};

// As the class is defined in this source file, its moc output has to be included after it.
FERROLYN_TEST_GUILESS_MAIN(TestSteelRegex)
#include "tst_steel_regex.moc"
