/*
 * Covers the length value of a parsed steel description and the record that holds it. A length is
 * either a number, which remembers whether it was an integer or a real, or a sentinel text such as
 * SRL. That memory shows in the printed text but not in equality or hashing.
 */
#include "features/bom_pdf_extractor/models/parsed_steel.h"

#include <QTest>

using namespace ferrolyn;

class TestParsedSteel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lengthTextKeepsIntegerOrReal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("text");
        QTest::addRow("an integer length prints its digits") << 240.0 << true << "240";
        QTest::addRow("a real length of the same value keeps a fraction") << 240.0 << false << "240.0";
        QTest::addRow("a real length prints its shortest decimal") << 246.5 << false << "246.5";
        // 2880.5 / 12 has no short decimal form, so the text needs 17 significant digits to read
        // back as the same double.
        QTest::addRow("a corrected length keeps all its digits") << 2880.5 / 12 << false << "240.04166666666666";
    }
    void lengthTextKeepsIntegerOrReal()
    {
        QFETCH(double, value);
        QFETCH(bool, integer);
        QFETCH(QString, text);
        const SteelLengthNumber n{value, integer};
        QCOMPARE(n.text(), text);
        QCOMPARE(SteelLength(n).text(), text);
    }

    // Equal values must hash alike, or a hash lookup would miss them. 240 and 240.0 are equal, so
    // the integer flag must stay out of the hash; 0.0 and -0.0 are equal too, although their bits
    // differ.
    void numberEqualityIgnoresIntegerOrReal()
    {
        const SteelLength integer(SteelLengthNumber::integer(240));
        const SteelLength real(SteelLengthNumber::real(240.0));
        QVERIFY(integer == real);
        QCOMPARE(qHash(integer), qHash(real));
        QVERIFY(!(integer == SteelLength(SteelLengthNumber::real(240.5))));
        QCOMPARE(qHash(SteelLength(SteelLengthNumber::real(0.0))), qHash(SteelLength(SteelLengthNumber::real(-0.0))));
    }

    void sentinelEqualityIsByText()
    {
        const SteelLength srl(SteelLengthSentinel{QStringLiteral("SRL")});
        QVERIFY(srl == SteelLength(SteelLengthSentinel{QStringLiteral("SRL")}));
        QVERIFY(!(srl == SteelLength(SteelLengthSentinel{QStringLiteral("DRL")})));
        QVERIFY(!(srl == SteelLength(SteelLengthNumber::integer(240))));
        QCOMPARE(srl.text(), QStringLiteral("SRL"));
    }

    void textFormPrintsAbsentFieldsAsNull()
    {
        QCOMPARE(ParsedSteel{}.toString(), QStringLiteral("ParsedSteel(shape: null, dims: null, length: null, grade: null)"));
        ParsedSteel p;
        p.shape = QStringLiteral("HSS SQ");
        p.dims = QStringLiteral("4 X 4 X 1/4");
        p.length = SteelLength(SteelLengthNumber::integer(240));
        QCOMPARE(p.toString(), QStringLiteral("ParsedSteel(shape: HSS SQ, dims: 4 X 4 X 1/4, length: 240, grade: null)"));
    }

    void copyWithReplacesOnlyTheLength()
    {
        ParsedSteel p;
        p.shape = QStringLiteral("W");
        p.dims = QStringLiteral("8 X 10");
        p.grade = QStringLiteral("A36");
        p.length = SteelLength(SteelLengthNumber::integer(2880));
        const ParsedSteel q = p.copyWith(SteelLength(SteelLengthNumber::real(240)));
        QCOMPARE(q.shape, p.shape);
        QCOMPARE(q.dims, p.dims);
        QCOMPARE(q.grade, p.grade);
        // The flag comes from the factory, not from the argument: real(240) prints 240.0, while
        // the untouched original still prints 2880.
        QCOMPARE(q.length->text(), QStringLiteral("240.0"));
        QCOMPARE(p.length->text(), QStringLiteral("2880"));
        // An empty argument removes the length; it does not mean keep, as it does for the reply in
        // BomUploadModel::copyWith.
        QVERIFY(!p.copyWith(std::nullopt).length);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestParsedSteel)
#include "tst_parsed_steel.moc"
