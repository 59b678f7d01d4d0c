/*
 * Pins down the rules of the state pickers as plain functions: how far a menu shifts to stay in
 * its window, how a pick rewrites a typed filter, which codes match or are dimmed, and how codes
 * are split into rows. Much of it turns on the filter text: in single mode the whole text is one
 * token, in multi mode the part after the last comma is the active one. The case tables trace the
 * order in which rules apply, and that order decides the result where two rules meet.
 */
#include "ui/desktop/common/state_menu_rules.h"
#include "ui/desktop/common/us_states.h"

#include <QTest>

using namespace ferrolyn;


class TestStateMenuRules : public QObject {
    Q_OBJECT
private slots:
    void listMenuShift_data()
    {
        QTest::addColumn<double>("fieldLeft");
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<std::optional<double>>("cardRight");
        QTest::addColumn<double>("shift");
        // The numbers imply a menu 604.4 wide. Ending it at the card's 1390 puts its left at
        // 785.6, a shift of -514.4; the window then allows no more than 1400 - 12 = 1388, which
        // gives -516.4.
        QTest::addRow("card rule moves the menu left, then the right window margin lowers it by 2")
            << 1300.0 << 1400.0 << std::optional<double>(1390.0) << -516.4;
        QTest::addRow("menu fits inside the card and window: no shift")
            << 100.0 << 1400.0 << std::optional<double>(800.0) << 0.0;
        // Ending at 560 would put the left edge at -44.4. It is raised to 12, and 12 - 200 = -188.
        QTest::addRow("card rule would push the menu past the left margin: raised back to 12")
            << 200.0 << 1400.0 << std::optional<double>(560.0) << -188.0;
        QTest::addRow("no laid-out card: only the window margins count")
            << 1000.0 << 1400.0 << std::optional<double>() << -216.4;
        // The left margin first moves the menu from 5 to 12, then the right margin pulls it to 588
        // - 604.4 = -16.4. Applied last, it wins: -16.4 - 5 = -21.4.
        QTest::addRow("field left of the margin in a narrow window: right margin wins last")
            << 5.0 << 600.0 << std::optional<double>() << -21.4;
    }
    void listMenuShift()
    {
        QFETCH(double, fieldLeft);
        QFETCH(double, windowWidth);
        QFETCH(std::optional<double>, cardRight);
        QFETCH(double, shift);
        const double got = stateListMenuShift(fieldLeft, windowWidth, cardRight);
        // A fixed tolerance also works for the row that expects 0, where a relative comparison
        // would leave no room for rounding.
        QVERIFY2(qAbs(got - shift) < 1e-9, qPrintable(QString::number(got)));
    }

    void gridMenuShift_data()
    {
        QTest::addColumn<double>("fieldLeft");
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("shift");
        // The unshifted grid starts 327 left of the field, here at -127, so reaching 12 takes
        // +139.
        QTest::addRow("field near the left edge: grid pushed right to 12") << 200.0 << 1400.0 << 139.0;
        QTest::addRow("field in the middle: no shift") << 700.0 << 1400.0 << 0.0;
        // The grid is 500 wide: it starts at 973 and may end at 1388, so its left must be 888, a
        // shift of -85.
        QTest::addRow("field near the right edge: grid pulled left to end 12 short") << 1300.0 << 1400.0 << -85.0;
        // Here the left margin is applied last, the opposite of the list menu. The right margin
        // asks for 438 - 500 = -62, then the left edge is put back to 12, and 12 - 73 = -61.
        QTest::addRow("window narrower than the grid: the left edge wins") << 400.0 << 450.0 << -61.0;
    }
    void gridMenuShift()
    {
        QFETCH(double, fieldLeft);
        QFETCH(double, windowWidth);
        QFETCH(double, shift);
        QCOMPARE(stateGridMenuShift(fieldLeft, windowWidth), shift);
    }

    void multiCommit_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("result");
        // The last part "C" starts the picked code, so it is replaced and not kept beside it.
        QTest::addRow("a typed prefix is completed") << "TX, C" << "CA" << "TX, CA";
        QTest::addRow("a second pick of a listed code takes it out") << "TX, CA" << "TX" << "CA";
        QTest::addRow("after a trailing comma the code is appended, not completed") << "TX," << "CA" << "TX, CA";
        QTest::addRow("trailing blanks after the comma still count as a comma end") << "TX,  " << "CO" << "TX, CO";
        QTest::addRow("empty filter becomes the code") << "" << "ny" << "NY";
        QTest::addRow("only commas and blanks: the code alone") << " , ," << "WA" << "WA";
        // Parts are trimmed and joined again with a comma and a blank. The remaining ones keep
        // their typed case, so "tx" and "ny" stay lower case.
        QTest::addRow("removal compares upper-cased and keeps the other parts") << "tx,ca ,ny" << "CA" << "tx, ny";
        // CO does not start with the last part "CA", so nothing is replaced and the code goes to
        // the end.
        QTest::addRow("a prefix equal to the code is no completion: append") << "TX, CA" << "CO" << "TX, CA, CO";
        QTest::addRow("only the first of duplicated parts is taken out") << "TX, TX" << "TX" << "TX";
        // AL also starts with itself, so completion would leave it in place; the removal rule has
        // to be tried first.
        QTest::addRow("removing the only code empties the text") << "AL" << "AL" << "";
    }
    void multiCommit()
    {
        QFETCH(QString, filter);
        QFETCH(QString, code);
        QFETCH(QString, result);
        QCOMPARE(commitMultiStatePick(filter, code), result);
    }

    void tokensAndMatches_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("activeToken");
        QTest::addColumn<QStringList>("matches");
        QTest::addRow("single: whole text, upper-cased") << " n " << false << "N" << QStringList{"NC", "ND", "NY"};
        QTest::addRow("single: one match for U") << "u" << false << "U" << QStringList{"UT"};
        QTest::addRow("multi: only the part after the last comma") << "TX, c" << true << "C" << QStringList{"CA"};
        // Each code starts with an empty string, so an empty token needs its own case or the whole
        // list would match.
        QTest::addRow("multi: nothing after the comma matches nothing") << "TX," << true << "" << QStringList{};
        QTest::addRow("single: empty filter matches nothing") << "" << false << "" << QStringList{};
    }
    void tokensAndMatches()
    {
        QFETCH(QString, filter);
        QFETCH(bool, multi);
        QFETCH(QString, activeToken);
        QFETCH(QStringList, matches);
        const auto mode = multi ? StateSelectionMode::Multi : StateSelectionMode::Single;
        QCOMPARE(activeFilterToken(filter, mode), activeToken);
        // Matches keep the order of the list passed in; they are not sorted.
        QCOMPARE(stateMatches({"NC", "ND", "NY", "TX", "UT", "CA"}, filter, mode), matches);
    }

    void cellLook_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("dimmed");
        QTest::addRow("single: exact code is drawn selected") << "TX" << "tx" << false << true << false;
        QTest::addRow("single: code not starting with the token is dimmed") << "CA" << "N" << false << false << true;
        QTest::addRow("single: empty filter dims nothing") << "CA" << "" << false << false << false;
        QTest::addRow("multi: an earlier listed code stays exact and bright") << "TX" << "TX, C" << true << true << false;
        // C is the active token, but TN starts with the earlier T and so stays bright. It is not
        // exact, because T is not the full code.
        QTest::addRow("multi: a code matching an earlier token is not dimmed") << "TN" << "T, C" << true << false << false;
        QTest::addRow("multi: unrelated code dims while typing") << "NY" << "TX, C" << true << false << true;
        // NY matches neither part, yet it stays bright: with an empty active token there is no
        // dimming.
        QTest::addRow("multi: nothing typed after the comma dims nothing") << "NY" << "TX," << true << false << false;
    }
    void cellLook()
    {
        QFETCH(QString, code);
        QFETCH(QString, filter);
        QFETCH(bool, multi);
        QFETCH(bool, exact);
        QFETCH(bool, dimmed);
        const auto mode = multi ? StateSelectionMode::Multi : StateSelectionMode::Single;
        QCOMPARE(stateCodeIsExact(code, filter, mode), exact);
        QCOMPARE(stateCodeDimmed(code, filter, mode), dimmed);
    }

    void gridRowsCutAfter51()
    {
        QStringList states = usStateCodes();
        // The two extra codes push the list beyond the 3 x 17 = 51 places. WY takes the last
        // place, so PR and GU fall off the end.
        states << "PR" << "GU";
        const auto rows = stateGridRows(states);
        QCOMPARE(rows.size(), 3);
        for (const auto& row : rows)
            QCOMPARE(row.size(), 17);
        QCOMPARE(rows.last().last(), QString("WY"));
        // A short list gives one short row, with no padding up to 17.
        QCOMPARE(stateGridRows({"TX", "CA"}), (QList<QStringList>{{"TX", "CA"}}));
    }

    void filterSanitizing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addRow("lower case becomes capitals") << "tx, ca" << "TX, CA";
        QTest::addRow("digits and signs are dropped") << "t1x;-c" << "TXC";
        // Upper-casing turns the letter into another accented one, which is still outside A to Z
        // and is dropped. Commas and blanks are kept, as the first row shows.
        QTest::addRow("accented letters are not A to Z") << QStringLiteral("\u00e9tx") << "TX";
    }
    void filterSanitizing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(sanitizeStateFilter(typed), kept);
    }

    void defaultPickerListIncludesHawaii()
    {
        const auto& codes = defaultStatePickerCodes();
        QCOMPARE(codes.size(), 51);
        QVERIFY(codes.contains("HI"));
        QVERIFY(std::is_sorted(codes.begin(), codes.end()));
        QCOMPARE(usStateName("hi"), QString("Hawaii"));
        // A code without a known name is returned as it is, so callers get a text to show either
        // way.
        QCOMPARE(usStateName("PR"), QString("PR"));
    }

    void pickerPrefix_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("bright");
        QTest::addRow("blanks around the prefix are ignored") << " tx " << QStringList{"TX"};
        // An empty prefix matches each code here, whereas stateMatches returns nothing for an
        // empty token.
        QTest::addRow("empty value leaves every code bright") << "" << defaultStatePickerCodes();
        QTest::addRow("N leaves the eight N states")
            << "N" << QStringList{"NC", "ND", "NE", "NH", "NJ", "NM", "NV", "NY"};
    }
    void pickerPrefix()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, bright);
        QStringList got;
        for (const QString& code : defaultStatePickerCodes())
            if (statePickerCodeMatches(code, value))
                got << code;
        QCOMPARE(got, bright);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestStateMenuRules)
#include "tst_state_menu_rules.moc"
