// Invoice arithmetic: exact decimal reading, half-up cents, unit conversion
// through order increments, dates, page schedule and line numbering.

#include "features/admin/invoicing/split_invoice_pricing.h"
#include "support/test_metatypes.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// Keys are lower-case units and values are scaled by kInvoiceDecimalOne. A quantity converts by
// the ratio of two entries, so this beam weighs 360 / 20 = 18 lb a foot. Inches have no entry,
// which the "unit without increment" row relies on. cwt has none either, yet its rows expect an
// amount, worked out from the pound entry.
InvoiceIncrements beamIncrements()
{
    // One increment: 20 ft weighing 360 lb, one piece.
    return {{QStringLiteral("lb"), 360 * kInvoiceDecimalOne},
            {QStringLiteral("ft"), 20 * kInvoiceDecimalOne},
            {QStringLiteral("pc"), 1 * kInvoiceDecimalOne}};
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row.
// Renaming one of a pair without the other cuts the test off from its rows.
class TstSplitInvoicePricing : public QObject {
    Q_OBJECT
private slots:
    void readsAmounts_data();
    void readsAmounts();
    void lineCents_data();
    void lineCents();
    void lineWeight();
    void incrementsFromWeightParameter();
    void splitQuantityProblems_data();
    void splitQuantityProblems();
    void dates_data();
    void dates();
    void dueDateIsThirtyCalendarDays();
    void pageSchedule_data();
    void pageSchedule();
    void nextLineNumberFollowsTheHighest();
    void salesTaxRoundsHalfUp();
};

// An empty optional in the cents column stands for refused text. It is kept apart from a value of
// 0, so unreadable input cannot pass as a free item.
void TstSplitInvoicePricing::readsAmounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("cents");
    // In double arithmetic 0.57 * 100 comes out just under 57, and cutting it to an integer would
    // give 56.
    QTest::newRow("binary-trap 0.57") << "0.57" << std::optional<qint64>(57);
    QTest::newRow("half rounds up") << "0.125" << std::optional<qint64>(13);
    // -12.5 cents goes to -13. Rounding halves toward plus infinity would give -12, so a credit
    // and a charge of the same size would differ by a cent.
    QTest::newRow("negative half away from zero") << "-0.125" << std::optional<qint64>(-13);
    // 234.49999 cents is below the half. Rounding twice, first to 2.345 and then to 2.35, would
    // give 235, so the cents must come from all the digits at once.
    QTest::newRow("below half") << "2.3449999" << std::optional<qint64>(234);
    QTest::newRow("currency and grouping") << "$1,200.50" << std::optional<qint64>(120050);
    QTest::newRow("spaces") << "  7 " << std::optional<qint64>(700);
    QTest::newRow("leading point") << ".5" << std::optional<qint64>(50);
    QTest::newRow("empty") << "" << std::optional<qint64>();
    QTest::newRow("letters") << "abc" << std::optional<qint64>();
    QTest::newRow("two points") << "1.2.3" << std::optional<qint64>();
    QTest::newRow("exponent refused") << "1e3" << std::optional<qint64>();
    QTest::newRow("only a sign") << "-" << std::optional<qint64>();
    // Twenty digits do not fit a qint64, whose largest value has nineteen. The answer must be
    // empty and not a wrapped number.
    QTest::newRow("too large") << "99999999999999999999" << std::optional<qint64>();
}

void TstSplitInvoicePricing::readsAmounts()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, cents);
    QCOMPARE(invoiceAmountCents(text), cents);
}

void TstSplitInvoicePricing::lineCents_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("qtyUnit");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("priceUnit");
    QTest::addColumn<std::optional<qint64>>("cents");
    // Worked by hand: 4 pc x 360 lb = 1440 lb at 0.5125 = 738.00.
    QTest::newRow("pieces priced by the pound") << "4" << "PC" << "0.5125" << "LB" << std::optional<qint64>(73800);
    // 30 ft = 1.5 increments = 540 lb at 0.5125 = 276.75.
    QTest::newRow("feet priced by the pound") << "30" << "ft" << "0.5125" << "lb" << std::optional<qint64>(27675);
    // 3 x 0.575 = 1.725 -> 1.73 (half up, where binary gives 1.72499…).
    QTest::newRow("same unit, half up") << "3" << "pc" << "0.575" << "pc" << std::optional<qint64>(173);
    // "ea" and "pc" count as the same unit and case does not matter, so this is a plain 2 x 12.25
    // with no increment involved.
    QTest::newRow("ea is pc") << "2" << "EA" << "12.25" << "pc" << std::optional<qint64>(2450);
    // 7 ft x 18 lb/ft = 126 lb at 0.4444 = 55.9944 -> 55.99.
    QTest::newRow("fractional pounds") << "7" << "ft" << "0.4444" << "lb" << std::optional<qint64>(5599);
    // Zero is a valid quantity and yields a present 0. The next row yields no value, because
    // inches cannot be turned into pounds with these increments.
    QTest::newRow("zero quantity") << "0" << "pc" << "0.5" << "lb" << std::optional<qint64>(0);
    QTest::newRow("unit without increment") << "4" << "in" << "0.5" << "lb" << std::optional<qint64>();
    // A hundredweight is 100 lb: 4 cwt at 0.50/lb = 200.00; 30 ft = 5.4 cwt at 51.25 = 276.75.
    QTest::newRow("hundredweight by the pound") << "4" << "cwt" << "0.5" << "lb" << std::optional<qint64>(20000);
    QTest::newRow("feet priced per hundredweight") << "30" << "ft" << "51.25" << "CWT" << std::optional<qint64>(27675);
}

void TstSplitInvoicePricing::lineCents()
{
    QFETCH(QString, qty);
    QFETCH(QString, qtyUnit);
    QFETCH(QString, price);
    QFETCH(QString, priceUnit);
    QFETCH(std::optional<qint64>, cents);
    // Both decimals are dereferenced without a check, so a row added above must hold a quantity
    // and a price that parse. Refused texts belong in readsAmounts_data.
    QCOMPARE(invoiceLineCents(*parseInvoiceDecimal(qty), qtyUnit, *parseInvoiceDecimal(price), priceUnit,
                              beamIncrements()),
             cents);
}

void TstSplitInvoicePricing::lineWeight()
{
    // 5 pc x 360 lb = 1800 lb. The feet below go through the increment: 7 / 20 x 360 = 126 lb.
    QCOMPARE(invoiceDecimalText(*invoiceLineWeight(5 * kInvoiceDecimalOne, QStringLiteral("pc"), beamIncrements()), 2),
             QStringLiteral("1800.00"));
    QCOMPARE(invoiceDecimalText(*invoiceLineWeight(7 * kInvoiceDecimalOne, QStringLiteral("FT"), beamIncrements()), 2),
             QStringLiteral("126.00"));
    // Without increments even one piece has no known weight, and the result is empty, not 0.
    QVERIFY(!invoiceLineWeight(kInvoiceDecimalOne, QStringLiteral("pc"), InvoiceIncrements{}).has_value());
}

void TstSplitInvoicePricing::incrementsFromWeightParameter()
{
    // Six keys give three entries. "1,000" is read with its grouping comma, "ea" is stored as
    // "pc", the unreadable "abc" is dropped and weight_per_ft is not an increment. The two
    // spellings of the feet key fall on one entry, where the capitalised 40 wins over 20.
    const Json parameter{{"order_increment_lb", "1,000"},
                         {"order_increment_ft", 20},
                         {"order_increment_ea", 1},
                         {"order_increment_in", "abc"},
                         {"Order_Increment_FT", 40},
                         {"weight_per_ft", 50}};
    const InvoiceIncrements increments = invoiceIncrementsFrom(parameter);
    QCOMPARE(increments.size(), std::size_t(3));
    QCOMPARE(increments.at(QStringLiteral("ft")), 40 * kInvoiceDecimalOne); // catalogue rows spell it in capitals
    QCOMPARE(increments.at(QStringLiteral("lb")), 1000 * kInvoiceDecimalOne);
    QCOMPARE(increments.at(QStringLiteral("pc")), kInvoiceDecimalOne);
    // A parameter that is an array and not an object gives an empty map.
    QVERIFY(invoiceIncrementsFrom(Json::array()).empty());
}

// The ordered quantity is 10 in these rows. The upper limit is inclusive, so 10 passes and 11 does
// not. Pieces must be whole, while feet may have two decimals. Empty text means that nothing moves
// and is no error.
void TstSplitInvoicePricing::splitQuantityProblems_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("nothing moved") << "" << "pc" << true;
    QTest::newRow("part") << "4" << "pc" << true;
    QTest::newRow("all") << "10" << "pc" << true;
    QTest::newRow("zero") << "0" << "pc" << true;
    QTest::newRow("more than ordered") << "11" << "pc" << false;
    QTest::newRow("negative") << "-1" << "pc" << false;
    QTest::newRow("half a piece") << "2.5" << "pc" << false;
    QTest::newRow("feet in hundredths") << "2.25" << "ft" << true;
    QTest::newRow("feet in thousandths") << "2.125" << "ft" << false;
    QTest::newRow("not a number") << "four" << "pc" << false;
}

void TstSplitInvoicePricing::splitQuantityProblems()
{
    QFETCH(QString, typed);
    QFETCH(QString, unit);
    QFETCH(bool, accepted);
    // The function returns a message, empty when the quantity is fine. Just its presence is
    // checked here; the wording is pinned in the workspace tests.
    QCOMPARE(invoiceSplitQuantityProblem(typed, 10 * kInvoiceDecimalOne, unit).isEmpty(), accepted);
}

void TstSplitInvoicePricing::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("m/d/yyyy") << "1/5/2025" << QDate(2025, 1, 5);
    QTest::newRow("two-digit year") << "01/05/25" << QDate(2025, 1, 5);
    QTest::newRow("iso") << "2025-01-05" << QDate(2025, 1, 5);
    QTest::newRow("iso with time") << "2025-01-05T10:00:00Z" << QDate(2025, 1, 5);
    // Rolling the month over would turn this into January 2026, a wrong date that looks right. 29
    // February below would likewise slide to 1 March.
    QTest::newRow("month 13 refused, not rolled") << "13/1/2025" << QDate();
    QTest::newRow("day 32 refused") << "1/32/2025" << QDate();
    QTest::newRow("february 29 of a common year") << "2/29/2025" << QDate();
    QTest::newRow("two parts") << "1/5" << QDate();
    QTest::newRow("three-digit year") << "1/5/202" << QDate();
    QTest::newRow("negative day") << "1/-5/2025" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TstSplitInvoicePricing::dates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // A refused date becomes a null QDate through value_or, and two null dates compare equal, so
    // the refusal rows can share this one comparison.
    QCOMPARE(parseInvoiceDate(text).value_or(QDate()), date);
}

void TstSplitInvoicePricing::dueDateIsThirtyCalendarDays()
{
    // Across the end of daylight saving time (2 November 2025 in the US).
    QCOMPARE(invoiceDueDate(QDate(2025, 10, 15)), QDate(2025, 11, 14));
    // Thirty days are counted, not one month: 28 days lead from 31 January to 28 February and two
    // more to 2 March.
    QCOMPARE(invoiceDueDate(QDate(2025, 1, 31)), QDate(2025, 3, 2));
    QCOMPARE(invoiceLongDate(QDate(2024, 12, 9)), QStringLiteral("December 9, 2024"));
    QCOMPARE(invoiceShortDate(QDate(2025, 1, 5)), QStringLiteral("1/5/25"));
    // The two-digit year keeps its leading zero, while month and day are written without one, as
    // the 1/5/25 above shows.
    QCOMPARE(invoiceShortDate(QDate(2005, 11, 30)), QStringLiteral("11/30/05"));
}

// The entries are line counts per page and add up to the lines, as in 4 + 8 + 1 = 13, except that
// no lines still give one page with entry 2. Twelve lines end in 7 and 1, not in 8, so one line is
// left for the last page.
void TstSplitInvoicePricing::pageSchedule_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<std::vector<int>>("pages");
    QTest::newRow("0") << 0 << std::vector<int>{2};
    QTest::newRow("3") << 3 << std::vector<int>{2, 1};
    QTest::newRow("4") << 4 << std::vector<int>{2, 2};
    QTest::newRow("5") << 5 << std::vector<int>{4, 1};
    QTest::newRow("11") << 11 << std::vector<int>{4, 7};
    QTest::newRow("12") << 12 << std::vector<int>{4, 7, 1};
    QTest::newRow("13") << 13 << std::vector<int>{4, 8, 1};
    QTest::newRow("20") << 20 << std::vector<int>{4, 8, 7, 1};
}

void TstSplitInvoicePricing::pageSchedule()
{
    QFETCH(int, lines);
    QFETCH(std::vector<int>, pages);
    QCOMPARE(invoicePageSchedule(lines), pages);
}

void TstSplitInvoicePricing::nextLineNumberFollowsTheHighest()
{
    // The gap at 3 and 4 is not filled. The next case shows that the numbers need not be sorted,
    // and the last that an empty list starts at 1.
    QCOMPARE(nextInvoiceLineNumber({1, 2, 5}), 6);
    QCOMPARE(nextInvoiceLineNumber({7, 3}), 8);
    QCOMPARE(nextInvoiceLineNumber({}), 1);
}

// The rate is in hundredths of a percent, so 700 is 7 %: 1250 x 700 / 10000 = 87.5 cents, which
// rounds to 88.
void TstSplitInvoicePricing::salesTaxRoundsHalfUp()
{
    // 7 % of 12.50 is 0.875 -> 0.88.
    QCOMPARE(invoiceSalesTaxCents(1250, 700), qint64(88));
    QCOMPARE(invoiceSalesTaxCents(0, 700), qint64(0));
    // Integer division of -5 by 100 gives 0 and loses the sign, so the minus has to be written
    // separately.
    QCOMPARE(invoiceCentsText(-5), QStringLiteral("-0.05"));
    QCOMPARE(invoiceDecimalText(*parseInvoiceDecimal(u"0.5"), 4), QStringLiteral("0.5000"));
    // Trailing zeros are dropped after the decimal point alone; the zero of 10 itself has to stay.
    QCOMPARE(invoiceQuantityText(*parseInvoiceDecimal(u"10.0")), QStringLiteral("10"));
}

// The Q_OBJECT class is defined in this .cpp, so the generated moc code must be included after it
// for the slots to be found and linked.
FERROLYN_TEST_GUILESS_MAIN(TstSplitInvoicePricing)
#include "tst_split_invoice_pricing.moc"
