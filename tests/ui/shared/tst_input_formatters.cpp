/*
 * Feeds edited field values through the zip and the numeric formatter, alone and chained, and
 * compares the results. The table tests compare the whole TextEditingValue with caretAtEnd(), so
 * besides the text they check that the caret moves to the end and no composing range survives.
 */
#include "ui/shared/input_formatters.h"

#include <QTest>

using namespace ferrolyn;

// Needed to carry the value through QTest data columns; it stands at global scope, so the type is
// fully qualified.
Q_DECLARE_METATYPE(ferrolyn::TextEditingValue)

namespace {

// The value a field holds after typing so that the caret stands at `caret`.
TextEditingValue typed(const QString& text, int caret) { return {text, caret, caret, -1, -1}; }

} // namespace

class TestInputFormatters : public QObject {
    Q_OBJECT
private slots:
    void zip_data()
    {
        QTest::addColumn<TextEditingValue>("edit");
        QTest::addColumn<QString>("expected");
        QTest::addRow("a letter typed among digits is dropped") << typed("7501a3", 6) << "75013";
        QTest::addRow("a pasted ZIP+4 keeps the first five digits") << typed("75013-4455", 10) << "75013";
        QTest::addRow("pasted letters only give an empty text") << typed("abc", 3) << "";
        // The limit applies after the insertion: "750913" is cut to "75091", so the last old digit
        // falls off and the new one stays.
        QTest::addRow("a digit inserted in the middle of a full zip keeps the first five") << typed("750913", 4) << "75091";
        // U+0663 is a digit for QChar::isDigit(), so this row fails if the formatter tests digits
        // that way instead of by the range 0 to 9.
        QTest::addRow("non-ASCII digits are not decimal digits here") << typed(QStringLiteral("12\u0663"), 3) << "12";
        QTest::addRow("a short zip stays as typed") << typed("750", 3) << "750";
        QTest::addRow("a composing range is dropped")
            << TextEditingValue{"7501", 4, 4, 2, 4} << "7501";
    }
    void zip()
    {
        QFETCH(TextEditingValue, edit);
        QFETCH(QString, expected);
        const UsaZipFormatter f;
        // The old value is the same "7501" in each row; what varies is the edit.
        const TextEditingValue out = f.formatEditUpdate(TextEditingValue::caretAtEnd("7501"), edit);
        QCOMPARE(out, TextEditingValue::caretAtEnd(expected));
    }

    void numeric_data()
    {
        QTest::addColumn<TextEditingValue>("edit");
        QTest::addColumn<QString>("expected");
        // Only the extra point goes, not what follows it: "1.2.3" becomes "1.23".
        QTest::addRow("points after the first are removed, digits between stay") << typed("1.2.3", 5) << "1.23";
        QTest::addRow("money punctuation is stripped") << typed("$1,234.50", 9) << "1234.50";
        QTest::addRow("a minus sign is not kept") << typed("-5", 2) << "5";
        QTest::addRow("a lone point stays") << typed(".", 1) << ".";
        QTest::addRow("typing in the middle still puts the caret at the end") << typed("12.34", 1) << "12.34";
        QTest::addRow("no limit on decimals and no leading zero added") << typed(".123456", 7) << ".123456";
        QTest::addRow("letters only give an empty text") << typed("abc", 3) << "";
    }
    void numeric()
    {
        QFETCH(TextEditingValue, edit);
        QFETCH(QString, expected);
        const NumericTextFormatter f;
        // The old value is empty here, so the expected text has to come from the edit alone.
        QCOMPARE(f.formatEditUpdate(TextEditingValue{}, edit), TextEditingValue::caretAtEnd(expected));
    }

    void formattersRunInOrder()
    {
        // Numeric first keeps "12.5", the zip rule then drops the point.
        const InputFormatters chain{std::make_shared<NumericTextFormatter>(), std::make_shared<UsaZipFormatter>()};
        QCOMPARE(applyFormatters(chain, {}, typed("a12.5", 5)).text, QStringLiteral("125"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestInputFormatters)
#include "tst_input_formatters.moc"
