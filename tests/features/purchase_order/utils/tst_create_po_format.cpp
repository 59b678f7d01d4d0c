/*
 * Checks the text forms of money and unit prices, which group thousands and round half up on the
 * decimal digits. A unit price gets four decimals when its unit is in the given set and two
 * otherwise.
 */
#include "features/purchase_order/utils/create_po_format.h"

#include <QTest>

#include <limits>

using namespace ferrolyn;

class TestCreatePoFormat : public QObject {
    Q_OBJECT
private slots:
    void money_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("grouped with two decimals") << 1234567.891 << "1,234,567.89";
        // As a double, 2.675 lies slightly below its decimal value, so rounding the binary number
        // would give 2.67. Working on the decimal text gives 2.68.
        QTest::addRow("half-up on the decimal text") << 2.675 << "2.68";
        QTest::addRow("carry adds a leading digit") << 999.995 << "1,000.00";
        QTest::addRow("negative keeps its sign") << -1234.5 << "-1,234.50";
        QTest::addRow("negative rounding to zero drops the sign") << -0.004 << "0.00";
        QTest::addRow("whole number") << 12.0 << "12.00";
        QTest::addRow("huge value uses the fixed conversion") << 1e21 << "1000000000000000000000.00";
    }
    void money()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatCreatePoMoney(value), text);
    }

    void unitPrice_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::addRow("unit in the set: four decimals, trimmed and lower-cased") << " LB " << "1,234.5679";
        QTest::addRow("other unit: two decimals") << "cwt" << "1,234.57";
    }
    void unitPrice()
    {
        QFETCH(QString, unit);
        QFETCH(QString, text);
        // The set holds "lb" in lower case, so " LB " matches only after it has been trimmed and
        // lower-cased.
        QCOMPARE(formatCreatePoUnitPrice(1234.56789, {"lb"}, unit), text);
    }

    void neverFailsOnNonFinite()
    {
        // Only some text is required; its wording is left open.
        QVERIFY(!formatCreatePoMoney(std::numeric_limits<double>::quiet_NaN()).isEmpty());
        QVERIFY(!formatCreatePoMoney(std::numeric_limits<double>::infinity()).isEmpty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestCreatePoFormat)
#include "tst_create_po_format.moc"
