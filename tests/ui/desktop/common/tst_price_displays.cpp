/*
 * Checks the text rules behind price displays: money and unit price formats, the fee note, the
 * filter that strips symbols from part numbers, and the digit pairs an odometer rolls between.
 * These are plain functions and a formatter, called directly with no widget. The odometer cases
 * matter most for changes, because places are matched by character index and not by decimal value.
 */
#include "ui/desktop/common/price_displays.h"

#include <QTest>

using namespace ferrolyn;

class TestPriceDisplays : public QObject {
    Q_OBJECT
private slots:
    void compareFormats()
    {
        QCOMPARE(formatCompareMoney(1234.5), QString("$ 1,234.50"));
        // Units in this set get four decimals and others two. The lookup ignores case, since "Lb"
        // further down still finds "lb", and a missing price is written as zero.
        const QSet<QString> four{"lb"};
        QCOMPARE(formatCompareUnitPrice(std::nullopt, "lb", four), QString("$ 0.0000 LB"));
        QCOMPARE(formatCompareUnitPrice(std::nullopt, "cwt", four), QString("$ 0.00 CWT"));
        QCOMPARE(formatCompareUnitPrice(1.23456, "Lb", four), QString("$ 1.2346 LB"));
    }

    void restockingNote_data()
    {
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("text");
        QTest::addRow("two decimals") << 12.5 << "This line was canceled with a\n$12.50 restocking fee on Mar 3.";
        // Unlike formatCompareMoney, which gives "$ 1,234.50", the note has neither a blank after
        // the dollar sign nor a thousands comma.
        QTest::addRow("no thousands separator") << 1250.0
                                                << "This line was canceled with a\n$1250.00 restocking fee on Mar 3.";
    }
    void restockingNote()
    {
        QFETCH(double, fee);
        QFETCH(QString, text);
        QCOMPARE(restockingFeeNoteText(fee, "Mar 3"), text);
    }

    void emojiFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addRow("trademark, dashes, curly quotes, ellipsis, arrow")
            << QStringLiteral("A\u2122B\u2013C\u2014D\u201CE\u201DF\u2026G\u2192H") << "ABCDEFGH";
        // In UTF-16 this emoji is two code units. Both must go, or half a surrogate pair would
        // stay in the part number.
        QTest::addRow("an emoji outside the basic plane goes whole")
            << QStringLiteral("P-1\U0001F600/2") << "P-1/2";
        QTest::addRow("copyright and registered signs") << QStringLiteral("\u00A9X\u00AE") << "X";
        QTest::addRow("letters, digits, hyphen, slash, point, degree and straight quotes stay")
            << QStringLiteral("Ab-9/.\u00B0'\"") << QStringLiteral("Ab-9/.\u00B0'\"");
        // U+2000 and U+3300 are dropped while their outer neighbours U+1FFF and U+3301 stay, which
        // pins both ends of the range.
        QTest::addRow("the range ends at U+3300 inclusive") << QStringLiteral("\u1FFF\u2000\u3300\u3301")
                                                            << QStringLiteral("\u1FFF\u3301");
    }
    void emojiFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(PartNumberEmojiFilter::strip(typed), kept);
    }

    void emojiFilterKeepsTheCaret()
    {
        // The offset counts UTF-16 units: A, B and two for the emoji make 4. With the emoji gone
        // the caret must drop to 2, just before the bar, which is ordinary text here.
        const TextEditingValue v{QStringLiteral("AB\U0001F600|CD"), 4, 4, -1, -1}; // caret after the emoji
        const auto out = partNumberEmojiFilter()->formatEditUpdate({}, v);
        QCOMPARE(out.text, QString("AB|CD"));
        QCOMPARE(out.selectionExtent, 2);
    }

    void odometer()
    {
        // 1,234.56 -> 1,240.00: the 3 rolls up to 4, the 4 down to 0, the decimals down to 0.
        const auto places = odometerPlaces("1,234.56", "1,240.00");
        // This must pass before the loop, which uses the same index for the eight expected pairs.
        QCOMPARE(places.size(), size_t(8));
        // The pairs at index 1 and 5 are fillers for the comma and the point; the loop skips them.
        const std::vector<std::pair<int, int>> rolls{{1, 1}, {0, 0}, {2, 2}, {3, 4}, {4, 0}, {0, 0}, {5, 0}, {6, 0}};
        for (size_t i = 0; i < places.size(); ++i) {
            if (!places[i].digit)
                continue;
            QCOMPARE(std::pair(places[i].from, places[i].to), rolls[i]);
        }
        QVERIFY(!places[1].digit && !places[5].digit);
        // One more digit shifts the places: places that newly hold a digit roll from 0.
        const auto longer = odometerPlaces("9.99", "10.99");
        // Places line up from the left, so the old 9 faces the new 1 and the old point faces the
        // new 0. Index 4 lies past the end of "9.99" and therefore starts from 0.
        QCOMPARE(std::pair(longer[0].from, longer[0].to), std::pair(9, 1));
        QCOMPARE(std::pair(longer[1].from, longer[1].to), std::pair(0, 0)); // "." before: rolls from 0
        QCOMPARE(std::pair(longer[4].from, longer[4].to), std::pair(0, 9)); // new place
        const auto fresh = odometerPlaces("", "305");
        QCOMPARE(std::pair(fresh[0].from, fresh[0].to), std::pair(0, 3));
        QCOMPARE(std::pair(fresh[1].from, fresh[1].to), std::pair(0, 0));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPriceDisplays)
#include "tst_price_displays.moc"
