// Recorded parser results over a broad set of descriptions (table inputs,
// fuzz findings, benchmark lines and machine-made variations of them): any
// change to what the parser gives for one of them fails here.

#include "features/bom_pdf_extractor/services/parse_steel.h"

#include "core/utils/json.h"
#include "support/json_lines.h"

#include <QTest>

using namespace ferrolyn;

class TestParseSteelGolden : public QObject {
    Q_OBJECT
private slots:
    void recordedResults_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        const int read = test::forEachJsonLine(
            QStringLiteral(FERROLYN_TEST_DATA_DIR "/bom_pdf_extractor/parse_steel_golden.jsonl"),
            [](int line, const Json& row) {
                const QString description = fromStd(row.at("description").get<std::string>());
                QTest::addRow("line %d: %s", line, qPrintable(description.left(60)))
                    << description << fromStd(row.at("parsed").get<std::string>());
            });
        QVERIFY2(read > 0, "the recorded results did not open");
    }
    void recordedResults()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QCOMPARE(parseSteel(description).toString(), expected);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestParseSteelGolden)
#include "tst_parse_steel_golden.moc"
