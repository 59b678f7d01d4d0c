// The checkout configuration editors' rules: cells hold what was typed or say
// why not (never a rewritten number), row validation with its messages, the
// reference data's volume brackets and the cutoff time in two parts.

#include "features/admin/catalog/checkout_config_rules.h"

#include <QTest>

using namespace ferrolyn;
using namespace ferrolyn::admin_checkout;

// The rows tables store whole vectors of drafts as column values, which QtTest carries by
// meta-type. The macro specializes a Qt template, so it has to stay at global scope, outside any
// namespace.
Q_DECLARE_METATYPE(std::vector<ferrolyn::admin_checkout::ToleranceDraft>)
Q_DECLARE_METATYPE(std::vector<ferrolyn::admin_checkout::MultiplierDraft>)

namespace {

// Goes through the real parser, so a bad text gives a cell that carries an error instead of
// stopping the test. The row tables rely on this to check that a cell's own message reaches the
// row.
IntCell cell(const char* text)
{
    return parseIntCell(QString::fromUtf8(text));
}

// The draft is filled by position: min, max, tolerance. All three are integer cells, so swapping
// two of them would still compile and only change the results.
ToleranceDraft tol(const char* min, const char* max, const char* tolerance)
{
    return {cell(min), cell(max), cell(tolerance)};
}

// The bracket is passed as a plain number, while the other three are typed texts. An empty max
// stands for an open bracket; the multiplier goes through the decimal parser, not the integer one.
MultiplierDraft mul(qint64 bracket, const char* min, const char* max, const char* multiplier)
{
    return {bracket, cell(min), cell(max), parseDecimalCell(QString::fromUtf8(multiplier))};
}

// Flattens the errors to "row.key=message" parts with rows counted from 0, so one string column
// can state the whole outcome. No errors give an empty string.
QString describe(const std::vector<RowErrors>& rows)
{
    QStringList out;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Messages within a row come in the iteration order of RowErrors, and the expected text
        // with two errors (0.max before 0.min) depends on it. Key and message are filled in by one
        // arg call, so a percent sign in a key is not taken for a placeholder.
        for (const auto& [key, message] : rows[i])
            out << QStringLiteral("%1.%2=%3").arg(i).arg(key, message);
    }
    return out.join(QLatin1String("; "));
}

} // namespace

// QtTest runs each slot once per row of the table built by the slot of the same name ending in
// _data; volumeBrackets has no table and runs once. The row tests go from typed text to cells, to
// drafts, to the validator, and compare its result through describe(). No slot keeps state for
// another.
class TestCheckoutConfigRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void intCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value"); // -1: no value
        QTest::addColumn<bool>("refused");
        QTest::newRow("digits") << "1250" << qint64(1250) << false;
        QTest::newRow("grouped thousands") << "1,250" << qint64(1250) << false;
        QTest::newRow("blanks around") << " 35 " << qint64(35) << false;
        QTest::newRow("zero") << "0" << qint64(0) << false;
        // Empty and refused cells both have no value, so the refused column alone tells them
        // apart.
        QTest::newRow("empty is no value, no error") << "" << qint64(-1) << false;
        QTest::newRow("a decimal is refused, not read as 125") << "12.5" << qint64(-1) << true;
        QTest::newRow("a minus is refused, not dropped") << "-4" << qint64(-1) << true;
        QTest::newRow("letters") << "4x" << qint64(-1) << true;
        // A comma is accepted only where it groups thousands: "1,250" gives 1250, but two digits
        // after the comma are an error.
        QTest::newRow("misplaced comma") << "12,50" << qint64(-1) << true;
        // Twenty nines exceed the qint64 maximum of about 9.2e18, so the cell must report an error
        // and not hold a wrapped or clipped number.
        QTest::newRow("too large for 64 bits") << "99999999999999999999" << qint64(-1) << true;
    }

    void intCell()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QFETCH(bool, refused);
        const IntCell c = parseIntCell(text);
        // -1 can stand for "no value" because no row expects a negative number. If "-4" were
        // accepted, -4 would be compared with -1 and fail.
        QCOMPARE(c.value.value_or(-1), value);
        QCOMPARE(!c.error.isEmpty(), refused);
    }

    void decimalCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value"); // -1: no value
        QTest::newRow("1.25 stays 1.25") << "1.25" << 1.25;
        QTest::newRow("1.08 stays 1.08") << "1.08" << 1.08;
        QTest::newRow("whole") << "2" << 2.0;
        QTest::newRow("negative refused") << "-1.5" << -1.0;
        QTest::newRow("text refused") << "abc" << -1.0;
    }

    void decimalCell()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const DecimalCell c = parseDecimalCell(text);
        // QCOMPARE compares doubles with a small relative tolerance, which absorbs representation
        // noise but still catches 1.25 turned into 1.3 or 1.
        QCOMPARE(c.value.value_or(-1), value);
        // The one column decides both checks: 0 or more must come without an error, -1 with one. A
        // cell with neither value nor error does not fit this table.
        QCOMPARE(c.error.isEmpty(), value >= 0);
    }

    void toleranceRows_data()
    {
        QTest::addColumn<std::vector<ToleranceDraft>>("drafts");
        QTest::addColumn<QString>("errors");
        using V = std::vector<ToleranceDraft>;
        QTest::newRow("continuous rows") << V{tol("1", "10", "0"), tol("11", "20", "2")} << "";
        // Each min must be the previous max plus 1, here 10 + 1 = 11. The gap (12) and the overlap
        // (10) get the same message, since it names the expected value.
        QTest::newRow("a gap") << V{tol("1", "10", "0"), tol("12", "20", "2")} << "1.min=Value should be 11";
        QTest::newRow("an overlap") << V{tol("1", "10", "0"), tol("10", "20", "2")} << "1.min=Value should be 11";
        // Max must be strictly greater than min, so 5 and 5 fail, and both ends are marked.
        QTest::newRow("equal ends: range messages only")
            << V{tol("5", "5", "1")} << "0.max=Max must be greater than Min; 0.min=Min must be less than Max";
        QTest::newRow("first row's tolerance may be empty, not the second's")
            << V{tol("1", "10", ""), tol("11", "20", "")} << "1.tolerance=This field is required";
        // The refused cell has no value, yet its own message is shown instead of the one for a
        // required field.
        QTest::newRow("a typed decimal shows the cell's error")
            << V{tol("1", "12.5", "0")} << "0.max=Enter a whole number (digits only)";
        QTest::newRow("a minus shows the cell's error, not a range error")
            << V{tol("-4", "10", "0")} << "0.min=Enter a whole number (digits only)";
    }

    void toleranceRows()
    {
        QFETCH(std::vector<ToleranceDraft>, drafts);
        QFETCH(QString, errors);
        const auto result = validateToleranceRows(drafts);
        QCOMPARE(describe(result), errors);
        // The flag must agree with the described text: true exactly when some row has a message.
        QCOMPARE(hasAnyRowError(result), !errors.isEmpty());
    }

    void multiplierRows_data()
    {
        QTest::addColumn<std::vector<MultiplierDraft>>("drafts");
        QTest::addColumn<QString>("errors");
        using V = std::vector<MultiplierDraft>;
        QTest::newRow("open last bracket with decimal multipliers")
            << V{mul(1, "0", "1999", "1.25"), mul(2, "2000", "", "1.08")} << "";
        // Only row 0 is blamed. Its missing max leaves no number to continue from, so the 2000 in
        // row 1 gets no continuity message.
        QTest::newRow("only the last bracket may be open")
            << V{mul(1, "0", "", "1.5"), mul(2, "2000", "", "1")} << "0.max_weight=This field is required";
        // Unlike the tolerance, the multiplier is required on the first row too.
        QTest::newRow("first row needs its multiplier") << V{mul(1, "0", "1999", "")} << "0.multiplier=This field is required";
        QTest::newRow("a bad multiplier is refused")
            << V{mul(1, "0", "1999", "x")} << "0.multiplier=Enter a number of 0 or more, such as 1.25";
        QTest::newRow("continuity on the weights")
            << V{mul(1, "0", "1999", "1"), mul(2, "2001", "", "1")} << "1.min_weight=Value should be 2000";
    }

    void multiplierRows()
    {
        QFETCH(std::vector<MultiplierDraft>, drafts);
        QFETCH(QString, errors);
        QCOMPARE(describe(validateMultiplierRows(drafts)), errors);
    }

    void volumeBrackets()
    {
        // The brackets come as 3, 1, 2 with a bare number between them. The number is skipped, and
        // the low value sent as text does not cost bracket 1 its row, so three rows remain, in
        // bracket order.
        const Json list = Json::parse(R"([{"bracket":3,"low_value_lbs":4000,"high_value_lbs":5999,"breaking_bundle_multiplier":1.08},
            5, {"bracket":1,"low_value_lbs":"0","high_value_lbs":1999,"breaking_bundle_multiplier":null},
            {"bracket":2,"low_value_lbs":2000,"high_value_lbs":3999,"breaking_bundle_multiplier":"abc"}])");
        const auto rows = VolumeBracketMultiplier::parseList(list);
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0].bracket, 1);
        QCOMPARE(rows[1].bracket, 2);
        // A null multiplier stays absent, while an unreadable text becomes 0. The two must not be
        // merged.
        QVERIFY(!rows[0].breakingBundleMultiplier);
        QCOMPARE(rows[1].breakingBundleMultiplier, std::optional<double>(0));
        const auto matrix = toMultiplierMatrix(rows);
        // Only two of the three rows reach the matrix, and bracket 3 with its 1.08 is the second.
        QCOMPARE(matrix.size(), size_t(2));
        QCOMPARE(matrix[1].multiplier, 1.08); // not rounded
        // An object or a null in place of the list gives no rows and does not throw.
        QVERIFY(VolumeBracketMultiplier::parseList(Json::object()).empty());
        QVERIFY(VolumeBracketMultiplier::parseList(Json()).empty());
    }

    void cutoffTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("joined"); // empty: no split
        QTest::newRow("padded with blanks") << " 7:30 " << "07:30";
        QTest::newRow("9:05") << "9:05" << "09:05";
        QTest::newRow("15:30") << "15:30" << "15:30";
        // Hours end at 23 and minutes at 59, and a third part for seconds is refused as well.
        QTest::newRow("24:00") << "24:00" << "";
        QTest::newRow("14:60") << "14:60" << "";
        QTest::newRow("seconds") << "14:00:00" << "";
        QTest::newRow("empty") << "" << "";
    }

    void cutoffTime()
    {
        QFETCH(QString, text);
        QFETCH(QString, joined);
        const auto split = splitCutoffTime(text);
        QCOMPARE(split.has_value(), !joined.isEmpty());
        // Only a successful split may be dereferenced. Joining pads the hour, so " 7:30 " comes
        // back as "07:30".
        if (split)
            QCOMPARE(joinCutoffTime(split->first, split->second), joined);
        QCOMPARE(cutoffMinutes().size(), 60);
        QCOMPARE(cutoffMinutes().last(), QString("59"));
    }
};

// The class is declared in a source file, so its moc output has to be included after it, in this
// same file.
FERROLYN_TEST_GUILESS_MAIN(TestCheckoutConfigRules)
#include "tst_checkout_config_rules.moc"
