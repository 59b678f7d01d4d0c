/*
 * Pins down the geometry that turns positioned PDF text into table rows: joining text runs into
 * phrases, turning and overlapping rectangles, querying a spatial index, and grouping results into
 * rows. Most tests are tables whose rows sit on both sides of a threshold, so a change from "at
 * most" to "less than" shows up. Raw text runs measure y upwards from the page bottom, while index
 * items and query results measure it downwards from the top. Index items are fractions of the
 * page, and a query scales them to the page size in pixels that it is given.
 */
#include "features/bom_pdf_extractor/services/bom_row_grouping.h"
#include "features/bom_pdf_extractor/services/bom_spatial_index.h"
#include "features/bom_pdf_extractor/services/pdf_text_coalescing.h"

#include <QTest>

using namespace ferrolyn;

// QTest columns need a registered meta type, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<RawTextFragment>)
Q_DECLARE_METATYPE(NormalizedRect)

namespace {

// A run of height 10 on the baseline `bottom`.
RawTextFragment textRun(const QString& text, double left, double right, double bottom = 100, double height = 10)
{
    // The fields are edges in the order left, bottom, right, top, with top above bottom because y
    // grows upwards here.
    return {text, left, bottom, right, bottom + height};
}

// Keeps the order in which the phrases are returned, so the tests check line order and reading
// order as well as the joins.
QStringList phraseTexts(const QList<RawTextFragment>& fragments)
{
    QStringList out;
    for (const CoalescedFragment& c : coalesceFragmentsIntoPhrases(fragments))
        out << c.text;
    return out;
}

// A result on page 1 with full overlap; the row grouping tests vary only its position.
SpatialQueryResult at(double x, double y, const QString& text = QString())
{
    return {text, 1, {x, y, 10, 8}, 1.0};
}

// An index whose items are given in its own normalised frame.
class ItemListIndex : public SpatialIndex {
public:
    // Fills the base class's list directly, which skips the bottom-up to top-down flip that
    // fromPdfText applies.
    explicit ItemListIndex(QList<Item> items) { m_items = std::move(items); }
};

} // namespace

class TestBomGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two neighbours on a line join while their gap is at most the larger of 0.75 x height and 2.5
    // x the line's median gap. Each case is built so that one of the two parts decides.
    void coalescing_data()
    {
        QTest::addColumn<QList<RawTextFragment>>("fragments");
        QTest::addColumn<QStringList>("phrases");

        QTest::addRow("one run") << QList<RawTextFragment>{textRun(u"W8"_qs, 0, 10)} << QStringList{u"W8"_qs};
        // height part 7.5 beats 2.5 x median gap 0.5
        QTest::addRow("small gap joins without a separator")
            << QList<RawTextFragment>{textRun(u"W8"_qs, 10, 16), textRun(u"X10"_qs, 16.5, 22)} << QStringList{u"W8X10"_qs};
        // The gaps are 7.5, 0 and 0. C and D hold the median at 0, so the height part 7.5 is the
        // limit; with A and B alone the median would be 7.5 and the limit 18.75.
        QTest::addRow("gap equal to 0.75 x height joins")
            << QList<RawTextFragment>{textRun(u"A"_qs, 0, 10), textRun(u"B"_qs, 17.5, 20), textRun(u"C"_qs, 20, 30),
                                      textRun(u"D"_qs, 30, 40)}
            << QStringList{u"ABCD"_qs};
        QTest::addRow("gap just over 0.75 x height splits")
            << QList<RawTextFragment>{textRun(u"A"_qs, 0, 10), textRun(u"B"_qs, 17.51, 20), textRun(u"C"_qs, 20, 30),
                                      textRun(u"D"_qs, 30, 40)}
            << QStringList{u"A"_qs, u"BCD"_qs};
        // gaps 4, 4, 50: median 4, threshold 10 = 2.5 x median (height part 7.5)
        QTest::addRow("gap equal to 2.5 x median gap joins")
            << QList<RawTextFragment>{textRun(u"A"_qs, 0, 1), textRun(u"B"_qs, 5, 6), textRun(u"C"_qs, 10, 11),
                                      textRun(u"D"_qs, 21, 22)}
            << QStringList{u"ABCD"_qs};
        // The last gap is 21.1 - 11 = 10.1, just over the limit of 10.
        QTest::addRow("gap over 2.5 x median gap splits")
            << QList<RawTextFragment>{textRun(u"A"_qs, 0, 1), textRun(u"B"_qs, 5, 6), textRun(u"C"_qs, 10, 11),
                                      textRun(u"D"_qs, 21.1, 22)}
            << QStringList{u"ABC"_qs, u"D"_qs};
        // The gaps are 1, 1, 40 and 1, so the median stays 1 in spite of the wide one and the
        // height part 7.5 is the limit.
        QTest::addRow("evenly spaced glyphs split only at the column gap")
            << QList<RawTextFragment>{textRun(u"H"_qs, 0, 5), textRun(u"S"_qs, 6, 11), textRun(u"S"_qs, 12, 17),
                                      textRun(u"1"_qs, 57, 62), textRun(u"2"_qs, 63, 68)}
            << QStringList{u"HSS"_qs, u"12"_qs};
        // The gap is 8 - 10 = -2; a negative gap counts as a small one.
        QTest::addRow("overlapping runs merge")
            << QList<RawTextFragment>{textRun(u"A"_qs, 0, 10), textRun(u"B"_qs, 8, 18)} << QStringList{u"AB"_qs};
        QTest::addRow("runs given out of order read left to right")
            << QList<RawTextFragment>{textRun(u"C"_qs, 12, 15), textRun(u"A"_qs, 4, 7), textRun(u"B"_qs, 8, 11)}
            << QStringList{u"ABC"_qs};
        // second run's centre 105 + 5 = 110 vs mean 105: exactly half its height
        QTest::addRow("centre offset of half the height shares the line")
            << QList<RawTextFragment>{textRun(u"A"_qs, 0, 5, 100), textRun(u"B"_qs, 6, 11, 105)} << QStringList{u"AB"_qs};
        // The centre lies 5.01 from the line's mean, just beyond half the height of 10.
        QTest::addRow("centre offset over half the height starts a line")
            << QList<RawTextFragment>{textRun(u"A"_qs, 0, 5, 100), textRun(u"B"_qs, 6, 11, 105.01)}
            << QStringList{u"A"_qs, u"B"_qs};
        // The small run's centre is 108 + 2 = 110, 5 away from 105. Half of its own height is only
        // 2, so it does not share the line although the two runs overlap vertically.
        QTest::addRow("superscript forms its own line")
            << QList<RawTextFragment>{textRun(u"X"_qs, 0, 5, 100), textRun(u"2"_qs, 5.5, 8, 108, 4)}
            << QStringList{u"X"_qs, u"2"_qs};
        // Lines are ordered by rising PDF y, so the one at 100 precedes the one at 700, the
        // reverse of reading order.
        QTest::addRow("lines come bottom up")
            << QList<RawTextFragment>{textRun(u"TOP"_qs, 0, 9, 700), textRun(u"LOW"_qs, 0, 9, 100)}
            << QStringList{u"LOW"_qs, u"TOP"_qs};
    }
    void coalescing()
    {
        QFETCH(QList<RawTextFragment>, fragments);
        QFETCH(QStringList, phrases);
        QCOMPARE(phraseTexts(fragments), phrases);
    }

    // Calls the line step directly, because a list of phrases cannot tell a line break from a wide
    // gap within one line.
    void lineJoinsAgainstRunningMeanOfLastLineOnly()
    {
        // Centres 105, 109 and 112: the third is 5 from the mean 107, so the
        // chain stays one line although it lies 7 above the first.
        const QList<RawTextFragment> f{textRun(u"a"_qs, 0, 1, 100), textRun(u"b"_qs, 2, 3, 104), textRun(u"c"_qs, 4, 5, 107)};
        QCOMPARE(bom_detail::groupIntoLines(f).size(), 1);
        // 112.5 is 5.5 from the mean.
        const QList<RawTextFragment> g{textRun(u"a"_qs, 0, 1, 100), textRun(u"b"_qs, 2, 3, 104), textRun(u"c"_qs, 4, 5, 107.5)};
        // The limit is half the run's height, 5, measured from the mean (105 + 109) / 2 = 107.
        QCOMPARE(bom_detail::groupIntoLines(g).size(), 2);
    }

    // The phrase's box is the union of its runs: A spans 100 to 110 and B spans 99 to 111, so the
    // phrase takes both edges from B. The runs are passed right to left to show that the parts are
    // sorted too.
    void phraseBoundsAndParts()
    {
        const auto phrases = coalesceFragmentsIntoPhrases({textRun(u"B"_qs, 16.5, 22, 99, 12), textRun(u"A"_qs, 10, 16)});
        QCOMPARE(phrases.size(), 1);
        QCOMPARE(phrases[0].text, u"AB"_qs);
        QCOMPARE(phrases[0].left, 10.0);
        QCOMPARE(phrases[0].right, 22.0);
        QCOMPARE(phrases[0].bottom, 99.0);
        QCOMPARE(phrases[0].top, 111.0);
        QCOMPARE(phrases[0].fragments.first().text, u"A"_qs);
        // No input gives no phrases, not a phrase without text.
        QVERIFY(coalesceFragmentsIntoPhrases({}).isEmpty());
    }

    // The ratio is the shared area divided by the area of the second rectangle, so swapping the
    // arguments changes the result. For the first case that is 5 x 10 / 100 = 0.5. The four
    // numbers are edges, not an origin and a size.
    void overlapRatio_data()
    {
        QTest::addColumn<QList<double>>("a");
        QTest::addColumn<QList<double>>("b");
        QTest::addColumn<double>("ratio");
        QTest::addRow("half of b") << QList<double>{0, 0, 10, 10} << QList<double>{5, 0, 15, 10} << 0.5;
        QTest::addRow("small word inside a large box") << QList<double>{0, 0, 100, 100}
                                                       << QList<double>{5, 0, 15, 10} << 1.0;
        // The shared area is 100 and the second rectangle covers 10000, which gives 0.01.
        QTest::addRow("large box against small word") << QList<double>{5, 0, 15, 10}
                                                      << QList<double>{0, 0, 100, 100} << 0.01;
        // A second rectangle of zero width must give 0 instead of a division by zero.
        QTest::addRow("b without area") << QList<double>{0, 0, 10, 10} << QList<double>{5, 5, 5, 8} << 0.0;
        QTest::addRow("touching edges") << QList<double>{0, 0, 10, 10} << QList<double>{10, 0, 20, 10} << 0.0;
    }
    void overlapRatio()
    {
        QFETCH(QList<double>, a);
        QFETCH(QList<double>, b);
        QFETCH(double, ratio);
        QCOMPARE(calculateOverlapRatio({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}), ratio);
    }

    // A turn by 90 maps x, y, width, height to 1 - y - height, x, height, width. For 0.1, 0.2,
    // 0.3, 0.4 that gives 1 - 0.2 - 0.4 = 0.4, then 0.1, 0.4 and 0.3. Angles outside 0 to 270 are
    // first reduced to one full circle.
    void rotation_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<NormalizedRect>("expected");
        QTest::addRow("0") << 0 << NormalizedRect{0.1, 0.2, 0.3, 0.4};
        QTest::addRow("90") << 90 << NormalizedRect{0.4, 0.1, 0.4, 0.3};
        QTest::addRow("180") << 180 << NormalizedRect{0.6, 0.4, 0.3, 0.4};
        QTest::addRow("270") << 270 << NormalizedRect{0.2, 0.6, 0.4, 0.3};
        QTest::addRow("-90 is 270") << -90 << NormalizedRect{0.2, 0.6, 0.4, 0.3};
        QTest::addRow("450 is 90") << 450 << NormalizedRect{0.4, 0.1, 0.4, 0.3};
    }
    void rotation()
    {
        QFETCH(int, rotation);
        QFETCH(NormalizedRect, expected);
        const NormalizedRect r = transformForRotation({0.1, 0.2, 0.3, 0.4}, rotation);
        QVERIFY(qFuzzyCompare(r.x, expected.x) && qFuzzyCompare(r.y, expected.y));
        QVERIFY(qFuzzyCompare(r.width, expected.width) && qFuzzyCompare(r.height, expected.height));
        // Turning on by the rest of the circle gives the rectangle back.
        const NormalizedRect back = transformForRotation(r, 360 - rotation);
        // qFuzzyCompare is relative to the size of its values; adding 1 to both sides makes it
        // almost absolute, so rounding left over from two turns does not fail the test.
        QVERIFY(qFuzzyCompare(back.x + 1, 1.1) && qFuzzyCompare(back.y + 1, 1.2));
    }
    // Only quarter turns map an upright rectangle to an upright one without growing it, so other
    // angles are refused.
    void rotationOffQuarterTurnFails()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, transformForRotation({0, 0, 1, 1}, 45));
    }

    void pdfItemsFlipToTopDown()
    {
        // A 100 x 20 phrase whose bottom is 700 above the bottom of a 612 x 792 page.
        const auto index = PdfSpatialIndex::fromPdfText({{u"W8X10"_qs, 1, 72, 700, 100, 20, 612, 792, {}}});
        const NormalizedRect r = index.items().first().rect;
        // The phrase's top edge is at 700 + 20 = 720 from the page bottom, and its distance from
        // the page top becomes y. Using the bottom edge would place the item one text height too
        // low.
        QCOMPARE(r.y, 1 - 720.0 / 792);
        QCOMPARE(r.x, 72.0 / 612);
        QCOMPARE(r.height, 20.0 / 792);
    }

    // A box that cuts through an item with several parts returns only the parts it covers. An item
    // with no parts or a single one is taken whole or not at all, depending on whether its overlap
    // reaches the 0.2 passed to the query.
    void queryMatchesWholeItemsAndParts_data()
    {
        QTest::addColumn<double>("boxRight"); // box from x 0 to boxRight (fractions), full height
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("text");
        // item from x 0.7 to 1.0, parts of 0.1 each
        QTest::newRow("wholly inside matches whole") << 1.0 << 3 << u"ABC"_qs;
        // The box's edge splits the phrase: the parts beyond it are the next column's.
        QTest::newRow("30 % inside: the box edge splits it") << 0.79 << 3 << u"A"_qs;
        // A and B lie fully inside while C starts at the box's edge, so C is left out although two
        // thirds of the item are covered.
        QTest::newRow("two thirds inside: the covered parts") << 0.9 << 3 << u"AB"_qs;
        QTest::newRow("exactly 20 % inside: the box edge splits it") << 0.76 << 3 << u"A"_qs;
        QTest::newRow("30 % inside, no parts: whole") << 0.79 << 0 << u"ABC"_qs;
        // The box covers 0.045 of the item's 0.3, which is 15 %, but the same 0.045 is 45 % of
        // part A.
        QTest::newRow("15 % inside: only the covered part") << 0.745 << 3 << u"A"_qs;
        QTest::newRow("15 % inside, no parts: nothing") << 0.745 << 0 << QString();
        // A single part gives no finer split than the item itself, so the item's own 15 % decides
        // and falls short of 0.2.
        QTest::newRow("15 % inside, one part: not split") << 0.745 << 1 << QString();
    }
    void queryMatchesWholeItemsAndParts()
    {
        QFETCH(double, boxRight);
        QFETCH(int, parts);
        QFETCH(QString, text);
        SpatialIndex::Item item{u"ABC"_qs, 1, {0.7, 0.5, 0.3, 0.1}, {}};
        const QStringList letters{u"A"_qs, u"B"_qs, u"C"_qs};
        for (int i = 0; i < parts; ++i)
            item.parts.append({letters[i], 1, {0.7 + 0.1 * i, 0.5, 0.1, 0.1}, {}});
        const ItemListIndex index({item});
        const auto results = index.query({0, 0, boxRight, 1}, QSizeF(100, 100), 1, 0, 0.2);
        QCOMPARE(results.isEmpty() ? QString() : results.first().text, text);
        if (parts == 3 && boxRight == 0.745) {
            // The ratio belongs to the part, not to the whole item, and the bounding box is the
            // part's full box in pixels, not clipped to the query box.
            QCOMPARE(results.first().overlapRatio, 0.45 / 1.0);
            QCOMPARE(results.first().boundingBox, (PixelBoundingBox{70, 50, 10, 10}));
        }
        // The item is on page 1, so a query for page 2 finds nothing whatever the box covers.
        QVERIFY(index.query({0, 0, boxRight, 1}, QSizeF(100, 100), 2, 0, 0.2).isEmpty());
    }

    // Within a query each row keeps the top of its first item as its anchor. In the last case 108
    // is only 4 below 104 but 8 below the anchor 100, so it starts a new row. mergeIntoRows chains
    // instead and would keep such tops together.
    void queryRowsAnchorAtFirstTop_data()
    {
        QTest::addColumn<QList<double>>("tops");
        QTest::addColumn<QStringList>("rows");
        QTest::addRow("4.5 apart joins") << QList<double>{100, 104.5} << QStringList{u"a b"_qs};
        QTest::addRow("4.6 apart splits") << QList<double>{100, 104.6} << QStringList{u"a"_qs, u"b"_qs};
        QTest::addRow("anchor stays at the first top")
            << QList<double>{100, 104, 108} << QStringList{u"a b"_qs, u"c"_qs};
    }
    void queryRowsAnchorAtFirstTop()
    {
        QFETCH(QList<double>, tops);
        QFETCH(QStringList, rows);
        QList<SpatialIndex::Item> items;
        const QStringList names{u"a"_qs, u"b"_qs, u"c"_qs};
        // Tops are divided by 1000 and queried on a page 1000 pixels high, so the tolerance of 4.5
        // pixels applies to the numbers in the table.
        for (int i = 0; i < tops.size(); ++i) // left to right in the same order
            items.append({names[i], 1, {0.1 * (i + 1), tops[i] / 1000, 0.05, 0.004}, {}});
        const ItemListIndex index(items);
        QStringList got;
        for (const auto& r : index.query({0, 0, 1, 1}, QSizeF(1000, 1000), 1, 0, 0.2))
            got << r.text;
        QCOMPARE(got, rows);
    }
    // A is higher by one pixel, yet B comes first because a row is joined by x, not by top. The
    // joined box runs from 10 to 60 and from 100 to 101 + 10 = 111, hence 50 x 11.
    void queryJoinsRowLeftToRight()
    {
        const ItemListIndex index({{u"A"_qs, 1, {0.5, 0.1, 0.1, 0.01}, {}}, {u"B"_qs, 1, {0.1, 0.101, 0.1, 0.01}, {}}});
        const auto r = index.query({0, 0, 1, 1}, QSizeF(100, 1000), 1, 0, 0.2);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().text, u"B A"_qs);
        QCOMPARE(r.first().boundingBox, (PixelBoundingBox{10, 100, 50, 11}));
    }
    void queryInRotatedView()
    {
        // Top-left item of the page; the view turned by 90 shows it top right.
        const ItemListIndex index({{u"W8"_qs, 1, {0.0, 0.0, 0.2, 0.1}, {}}});
        // Turned by 90 the item sits at x = 1 - 0 - 0.1 = 0.9 and y = 0, so the left half of the
        // view misses it and the right half finds it.
        QVERIFY(index.query({0, 0, 0.5, 0.5}, QSizeF(100, 100), 1, 90, 0.2).isEmpty());
        QCOMPARE(index.query({0.5, 0, 0.5, 0.5}, QSizeF(100, 100), 1, 90, 0.2).size(), 1);
    }

    // Each top is compared with the previous one in sorted order, so 100, 104 and 108 form one row
    // although their ends are 8 apart. 120 is 12 below 108 and starts the next row. The first case
    // is unsorted on purpose.
    void mergeIntoRows_data()
    {
        QTest::addColumn<QList<double>>("tops");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QList<int>>("rowSizes");
        QTest::addRow("chained tops form one row") << QList<double>{108, 100, 120, 104} << 4.5 << QList<int>{3, 1};
        QTest::addRow("tolerance 3 splits all") << QList<double>{100, 104, 108, 120} << 3.0 << QList<int>{1, 1, 1, 1};
        QTest::addRow("equal to the tolerance joins") << QList<double>{100, 104.5} << 4.5 << QList<int>{2};
        QTest::addRow("over the tolerance splits") << QList<double>{100, 104.51} << 4.5 << QList<int>{1, 1};
        QTest::addRow("empty") << QList<double>{} << 4.5 << QList<int>{};
    }
    void mergeIntoRows()
    {
        QFETCH(QList<double>, tops);
        QFETCH(double, tolerance);
        QFETCH(QList<int>, rowSizes);
        QList<SpatialQueryResult> results;
        for (double t : tops)
            results.append(at(0, t));
        QList<int> sizes;
        double last = -1;
        // The qualification is needed because this slot has the same name and would hide the free
        // function.
        for (const auto& row : ferrolyn::mergeIntoRows(results, tolerance)) {
            sizes.append(static_cast<int>(row.size()));
            // Each row must start below the end of the row before it, which proves that the rows
            // come out sorted and do not interleave.
            QVERIFY(row.first().boundingBox.y > last);
            last = row.last().boundingBox.y;
        }
        QCOMPARE(sizes, rowSizes);
    }

    // A tie goes to the upper row: 20 is 10 away from both 10 and 30 and yields index 0, while 21
    // is 9 away from 30 and yields index 1. Positions beyond the ends take the outermost row,
    // however far away it is.
    void closestRow_data()
    {
        QTest::addColumn<QList<double>>("rows");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("index");
        const QList<double> three{10, 30, 50};
        QTest::addRow("halfway goes up") << three << 20.0 << 0;
        QTest::addRow("nearer the lower row") << three << 21.0 << 1;
        QTest::addRow("above all") << three << 0.0 << 0;
        QTest::addRow("below all") << three << 70.0 << 2;
        QTest::addRow("halfway lower pair") << three << 40.0 << 1;
        QTest::addRow("on a row") << three << 50.0 << 2;
        QTest::addRow("single row") << QList<double>{10} << 500.0 << 0;
    }
    void closestRow()
    {
        QFETCH(QList<double>, rows);
        QFETCH(double, y);
        QFETCH(int, index);
        QCOMPARE(getClosestRowIndex(rows, y), index);
    }
    // Without rows there is no valid index to return, so callers must check for an empty list
    // first.
    void closestRowOfNoRowsFails()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, getClosestRowIndex({}, 1));
    }

    // A list with a single position says nothing about a second column, so 40 and 300 in separate
    // lists give no delimiter. In the last case only the second list has two positions, and its
    // second one, 280, is the result.
    void delimiter()
    {
        QCOMPARE(computeDelimiterX({{{40, 300}}, {{60, 280, 310}}}), std::optional<double>(300));
        QCOMPARE(computeDelimiterX({{{40}}, {{300}}}), std::nullopt);
        QCOMPARE(computeDelimiterX({{{40}}, {{50, 280}}}), std::optional<double>(280));
    }

    // Boxes count as parallel when a later box's top falls within an earlier box's vertical span
    // moved up by 4.5. A box from 100 to 500 gives the band 95.5 to 495.5, and both ends belong to
    // it.
    void parallelBoxes_data()
    {
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<QList<double>>("tops");
        QTest::addColumn<bool>("parallel");
        QTest::addRow("side by side") << QList<double>{400, 400} << QList<double>{100, 102} << true;
        QTest::addRow("stacked, past the shifted band")
            << QList<double>{400, 400} << QList<double>{100, 500} << false;
        QTest::addRow("at the band's lower end") << QList<double>{400, 400} << QList<double>{100, 495.5} << true;
        QTest::addRow("at the band's upper end") << QList<double>{400, 400} << QList<double>{100, 95.5} << true;
        QTest::addRow("above the band") << QList<double>{400, 400} << QList<double>{100, 95.4} << false;
        // The first box's band is 495.5 to 595.5, which misses the second top at 100. The second
        // band would contain 500, but earlier boxes are not tested against later ones, so the
        // order of the input matters.
        QTest::addRow("only later boxes are tested")
            << QList<double>{100, 500} << QList<double>{500, 100} << false;
        QTest::addRow("one box") << QList<double>{400} << QList<double>{100} << false;
    }
    void parallelBoxes()
    {
        QFETCH(QList<double>, heights);
        QFETCH(QList<double>, tops);
        QFETCH(bool, parallel);
        QCOMPARE(detectParallelBoxes(heights, tops), parallel);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestBomGeometry)
#include "tst_bom_geometry.moc"
