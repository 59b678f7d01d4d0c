// Reading pre-approved addresses: the e-mail test, the CSV line rule, a whole
// file with its byte-order mark, blank lines and ragged rows, the size caps,
// the column mapping, rows built from a mapped file, and the row table's
// Save rule (a cohort the file named that does not exist blocks Save, so do
// addresses the server refused as pre-approved already, read from its reply).

#include "features/admin/users/pre_approved_import.h"

#include "support/xlsx_fixture.h"

#include <QtTest>

using namespace ferrolyn;

// Follows an import from bytes to the rows that get sent. readPreApprovedFile turns bytes into
// headers and rows, PreApprovedHeaderMapping picks the e-mail and cohort columns,
// preApprovedRowsFromFile builds rows from those two indexes, and PreApprovedRows decides whether
// they may be submitted. Each stage is tested by itself with hand-made input. The one state shared
// between tests is the workbook reader installed by setPreApprovedXlsxReader: a test that swaps it
// must put the default back with {}, because xlsxFirstSheetOnly runs later and reads real
// workbooks.
class TstPreApprovedImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emailPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("a@b.co") << true;
        QTest::newRow("one-letter tail") << QStringLiteral("a@b.c") << false;
        QTest::newRow("blank inside") << QStringLiteral("a b@c.com") << false;
        QTest::newRow("two at signs") << QStringLiteral("a@@b.com") << false;
        QTest::newRow("no dot after at") << QStringLiteral("a.b@com") << false;
        QTest::newRow("dot right after at") << QStringLiteral("a@.com") << false;
        QTest::newRow("later dot leaves a short tail") << QStringLiteral("a@b.cc.d") << true;
        // A no-break space is not an ASCII blank, so a check for the plain space character alone
        // would let this address through.
        QTest::newRow("no-break space inside") << QStringLiteral("a\u00A0b@c.com") << false;
        // Unicode does not class U+FEFF as white space, so a general white-space test would miss
        // it.
        QTest::newRow("byte-order mark inside") << QStringLiteral("a@b\uFEFF.com") << false;
    }
    void emailPattern()
    {
        QFETCH(QString, text);
        QTEST(adminEmailPatternMatches(text), "valid");
    }

    void csvLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("quoted comma") << QStringLiteral("\"Doe, Jane\",jane@x.com")
                                      << QStringList{QStringLiteral("Doe, Jane"), QStringLiteral("jane@x.com")};
        // Inside quotes a doubled quote stands for one. Of the three quotes at the end, the first
        // two give the quote after "hi" and the third closes the field.
        QTest::newRow("doubled quote inside") << QStringLiteral("\"say \"\"hi\"\"\"")
                                              << QStringList{QStringLiteral("say \"hi\"")};
        // Here the first quote opens a quoted part and the second closes it at once, so the pair
        // adds no character and the text on both sides joins up.
        QTest::newRow("empty quotes outside give nothing") << QStringLiteral("ab\"\"c") << QStringList{QStringLiteral("abc")};
        // A comma at the end of the line still starts a cell, so the result has two cells, the
        // second empty.
        QTest::newRow("trailing comma") << QStringLiteral("a,") << QStringList{QStringLiteral("a"), QString()};
        QTest::newRow("cells trimmed") << QStringLiteral("  a  , b ") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // The end of the line closes an open quote, so the comma still counts as text and the
        // result is one cell, not two.
        QTest::newRow("unclosed quote ends the field") << QStringLiteral("\"a,b") << QStringList{QStringLiteral("a,b")};
    }
    void csvLine()
    {
        QFETCH(QString, line);
        QTEST(parsePreApprovedCsvLine(line), "cells");
    }

    void csvFile()
    {
        // The literal is split after the mark because "E" is a hex digit: written together, the
        // escape \xBF would run on into "Email". The lines deliberately mix CRLF, LF and a lone
        // CR, and the last one has no line end.
        const QByteArray bytes = "\xEF\xBB\xBF" "Email , Cohort,Extra\r\n"
                                 "\r\n"
                                 "a@x.com,Houston\n"
                                 "  ,  ,  \r"
                                 "b@x.com\r\n"
                                 "c@x.com,Dallas,1,2,3";
        const PreApprovedFileRead read = readPreApprovedFile(bytes, QStringLiteral("csv"));
        QVERIFY(read.file);
        QCOMPARE(read.file->headers, (QStringList{QStringLiteral("Email"), QStringLiteral("Cohort"), QStringLiteral("Extra")}));
        // Five lines follow the header. The empty one and the one holding only blanks and commas
        // are dropped, which leaves a, b and c.
        QCOMPARE(read.file->rows.size(), std::size_t(3));
        // A short row is filled with empty cells up to the header count, so a mapped column index
        // is valid in it too.
        QCOMPARE(read.file->rows[1], (QStringList{QStringLiteral("b@x.com"), QString(), QString()}));
        // A long row is cut to the header count: of five cells the first three stay, and "2" and
        // "3" are dropped.
        QCOMPARE(read.file->rows[2], (QStringList{QStringLiteral("c@x.com"), QStringLiteral("Dallas"), QStringLiteral("1")}));
    }

    // A file can fail in two ways. Over a cap, the result carries a refusal text; with no usable
    // content, or when damaged, both the file and the refusal are empty. The refused column tells
    // them apart.
    void unusableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("refused");
        QTest::newRow("blank lines only") << QByteArray(" \r\n ,, \n") << QStringLiteral("csv") << false;
        // One byte over the cap, the smallest size that must be refused.
        QTest::newRow("too large") << QByteArray(int(kPreApprovedMaxFileBytes + 1), 'a') << QStringLiteral("csv") << true;
        QTest::newRow("damaged workbook") << QByteArray("not a zip") << QStringLiteral("xlsx") << false;
    }
    void unusableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        setPreApprovedXlsxReader([](const QByteArray&, qint64) -> std::vector<QStringList> {
            throw std::runtime_error("bad zip");
        });
        const PreApprovedFileRead read = readPreApprovedFile(bytes, extension);
        // Reset before the checks, since a failing QVERIFY returns from the function and would
        // leave the throwing reader in place for later tests.
        setPreApprovedXlsxReader({});
        QVERIFY(!read.file);
        QTEST(!read.refusal.isEmpty(), "refused");
    }

    void tooManyRowsRefused()
    {
        QByteArray bytes = "email\n";
        // The loop includes the cap itself, so it writes one data row more than
        // kPreApprovedMaxRows, not counting the header.
        for (int i = 0; i <= kPreApprovedMaxRows; ++i)
            bytes += "u" + QByteArray::number(i) + "@x.com\n";
        // Guards the test itself: if the text outgrew the byte cap, the refusal below would no
        // longer prove anything about the row cap.
        QVERIFY(bytes.size() < kPreApprovedMaxFileBytes);
        const PreApprovedFileRead read = readPreApprovedFile(bytes, QStringLiteral("csv"));
        QVERIFY(!read.file);
        QCOMPARE(read.refusal, preApprovedTooLargeText());
    }

    void xlsxCapPassedAndHonoured()
    {
        qint64 cap = 0;
        // The reader gets the unzipped limit as an argument and reports an overrun by throwing
        // PreApprovedTooLarge. Unlike the runtime_error in unusableFiles, this type must become
        // the refusal text.
        setPreApprovedXlsxReader([&cap](const QByteArray&, qint64 maxUnzipped) -> std::vector<QStringList> {
            cap = maxUnzipped;
            throw PreApprovedTooLarge("unzipped too large");
        });
        const PreApprovedFileRead read = readPreApprovedFile("PK", QStringLiteral("xlsx"));
        // The lambda holds a reference to the local cap, so it has to be removed before this
        // function returns, even when a check fails.
        setPreApprovedXlsxReader({});
        QCOMPARE(cap, kPreApprovedMaxUnzippedBytes);
        QCOMPARE(read.refusal, preApprovedTooLargeText());
    }

    void xlsxFirstSheetOnly()
    {
        using namespace ferrolyn::test;
        // The first sheet is empty and the second has data. The read must give no file rather than
        // move on to the second sheet.
        XlsxFixture emptyFirst;
        emptyFirst.sheets = {{QStringLiteral("Empty"), QString()},
                             {QStringLiteral("Data"), xlsxRowXml(1, {xlsxInline(QStringLiteral("A1"), QStringLiteral("Email"))})
                                                          + xlsxRowXml(2, {xlsxInline(QStringLiteral("A2"), QStringLiteral("a@x.com"))})}};
        QVERIFY(!readPreApprovedFile(buildXlsx(emptyFirst), QStringLiteral("xlsx")).file);

        XlsxFixture sheet;
        sheet.sheets = {{QStringLiteral("Sheet1"),
                         xlsxRowXml(1, {xlsxInline(QStringLiteral("A1"), QStringLiteral(" Email ")),
                                        xlsxInline(QStringLiteral("C1"), QStringLiteral("Cohort"))})
                             + xlsxRowXml(2, {xlsxInline(QStringLiteral("A2"), QStringLiteral("a@x.com")),
                                              xlsxInline(QStringLiteral("C2"), QStringLiteral("Houston"))})}};
        const PreApprovedFileRead read = readPreApprovedFile(buildXlsx(sheet), QStringLiteral("xlsx"));
        QVERIFY(read.file);
        // The gap at column B reads as an empty header.
        QCOMPARE(read.file->headers, (QStringList{QStringLiteral("Email"), QString(), QStringLiteral("Cohort")}));
        // Cells are placed by their reference, not by their order in the row, so C2 lands at index
        // 2 beneath its header.
        QCOMPARE(read.file->rows.at(0), (QStringList{QStringLiteral("a@x.com"), QString(), QStringLiteral("Houston")}));
    }

    void mapping()
    {
        // The constructor fills both slots itself when a header matches after trimming and without
        // regard to case; "x" is left over.
        PreApprovedHeaderMapping named({QStringLiteral(" EMAIL "), QStringLiteral("cohort"), QStringLiteral("x")});
        QVERIFY(named.complete());
        QCOMPARE(named.available(), QStringList{QStringLiteral("x")});

        // "E-mail" is not close enough to be matched, so both slots start empty and both headers
        // are on offer.
        PreApprovedHeaderMapping other({QStringLiteral("E-mail"), QStringLiteral("Group")});
        QVERIFY(!other.complete());
        QCOMPARE(other.available().size(), 2);
        other.assign(PreApprovedHeaderMapping::Slot::Email, QStringLiteral("Group"));
        // Assigning a slot again replaces its header, and the earlier one, "Group", becomes
        // available once more.
        other.assign(PreApprovedHeaderMapping::Slot::Email, QStringLiteral("E-mail"));
        QCOMPARE(other.available(), QStringList{QStringLiteral("Group")});
        other.assign(PreApprovedHeaderMapping::Slot::Cohort, QStringLiteral("Group"));
        QVERIFY(other.complete());
        QCOMPARE(other.emailColumn(), 0);
        QCOMPARE(other.cohortColumn(), 1);
        other.clear(PreApprovedHeaderMapping::Slot::Email);
        QVERIFY(!other.complete());
        QCOMPARE(other.available(), QStringList{QStringLiteral("E-mail")});

        // Two headers of the same text map to the first.
        PreApprovedHeaderMapping twins({QStringLiteral("Email"), QStringLiteral("Email")});
        twins.assign(PreApprovedHeaderMapping::Slot::Cohort, QStringLiteral("Email"));
        QCOMPARE(twins.cohortColumn(), twins.emailColumn());
    }

    void rowsFromFile()
    {
        PreApprovedParsedFile file;
        file.headers = {QStringLiteral("Email"), QStringLiteral("Cohort")};
        file.rows = {{QStringLiteral("Ann@X.com"), QStringLiteral("Houston")},
                     {QStringLiteral("ann@x.com"), QStringLiteral("Dallas")},
                     {QString(), QString()},
                     {QStringLiteral("bad"), QStringLiteral("houston")},
                     {QString(), QStringLiteral("Houston")}};
        const auto rows = preApprovedRowsFromFile(file, 0, 1, {QStringLiteral("Houston")});
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows[0].text, QStringLiteral("Ann@X.com"));
        QCOMPARE(rows[0].cohort, std::optional<QString>(QStringLiteral("Houston")));
        QVERIFY(rows[1].cohortInvalid); // the cohort's case differs
        QVERIFY(rows[1].isError());
        // isEmpty looks at the address text only: this row counts as empty although its cohort is
        // set.
        QVERIFY(rows[2].isEmpty());
        QCOMPARE(rows[2].cohort, std::optional<QString>(QStringLiteral("Houston")));
    }

    void saveRule()
    {
        PreApprovedRows rows;
        QCOMPARE(rows.size(), 1);
        QVERIFY(!rows.canSubmit()); // one empty row
        // Blanks around the address do not block Save.
        rows.setText(0, QStringLiteral("  a@x.com "));
        QVERIFY(rows.canSubmit());
        rows.append();
        QVERIFY(!rows.canSubmit());
        QVERIFY(rows.visible(true).empty()); // an empty row is not an error row
        rows.setText(1, QStringLiteral("b@x"));
        // visible(true) returns the indexes of the rows in error, not the rows themselves. "b@x"
        // fails because it has no dot after the at sign.
        QCOMPARE(rows.visible(true), std::vector<int>{1});
        rows.remove(1);
        QVERIFY(rows.canSubmit());
        rows.remove(0);
        // The list never drops to zero rows here: removing the last one leaves a fresh empty row.
        QCOMPARE(rows.size(), 1);
        QVERIFY(!rows.rowsHaveData());
    }

    void unknownCohortBlocksSaveUntilChosen()
    {
        PreApprovedRows rows;
        PreApprovedRow imported;
        imported.text = QStringLiteral("a@x.com");
        imported.cohortInvalid = true;
        rows.replace({imported});
        QCOMPARE(rows.invalidCohortCount(), 1);
        QVERIFY(!rows.canSubmit());
        QCOMPARE(rows.visible(true), std::vector<int>{0});
        // Choosing a cohort clears the invalid mark, which was the only thing blocking this row.
        rows.setCohort(0, QStringLiteral("Houston"));
        QVERIFY(rows.canSubmit());
        const auto sent = rows.submission();
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(sent[0].email, QStringLiteral("a@x.com"));
        QCOMPARE(sent[0].cohort, std::optional<QString>(QStringLiteral("Houston")));
    }

    void alreadyApprovedBlocksSaveUntilChanged()
    {
        PreApprovedRows rows;
        rows.setText(0, QStringLiteral(" A@x.com "));
        rows.append();
        rows.setText(1, QStringLiteral("b@x.com"));
        QCOMPARE(rows.markAlreadyApproved({QStringLiteral("a@X.com"), QStringLiteral("z@x.com")}), 1);
        QCOMPARE(rows.alreadyApprovedCount(), 1);
        QVERIFY(rows.row(0).hasAnyError());
        QVERIFY(!rows.canSubmit());
        QCOMPARE(rows.visible(true), std::vector<int>{0});
        // The mark belongs to the address the server refused, so new text in the row clears it.
        rows.setText(0, QStringLiteral("c@x.com"));
        QCOMPARE(rows.alreadyApprovedCount(), 0);
        QVERIFY(rows.canSubmit());
        rows.markAlreadyApproved({QStringLiteral("b@x.com")});
        rows.remove(1);
        QVERIFY(rows.canSubmit());
    }

    void addressesNamedByARefusal_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("one in a sentence") << QStringLiteral("bob@x.com is already pre-approved.") << QByteArray("{}")
                                           << QStringList{QStringLiteral("Bob@X.com")};
        QTest::newRow("a list after a colon") << QStringLiteral("Already approved: ann@x.com, an@x.com.") << QByteArray("{}")
                                              << QStringList{QStringLiteral("ann@x.com"), QStringLiteral("an@x.com")};
        // The message names nobody, so the address must come from a string nested inside the
        // reply. Once parsed, that string still has quote marks around the address, and they must
        // not hide it.
        QTest::newRow("quoted, in the reply only")
            << QStringLiteral("Conflict") << QByteArray("{\"detail\":{\"duplicates\":[\"\\\"an@x.com\\\"\"]}}")
            << QStringList{QStringLiteral("an@x.com")};
        QTest::newRow("a longer address is not a shorter one") << QStringLiteral("xann@x.com exists") << QByteArray("{}")
                                                               << QStringList{};
        QTest::newRow("none") << QStringLiteral("Conflict") << QByteArray("{\"code\":409}") << QStringList{};
    }
    void addressesNamedByARefusal()
    {
        QFETCH(QString, message);
        QFETCH(QByteArray, reply);
        const QStringList sent{QStringLiteral("ann@x.com"), QStringLiteral("Bob@X.com"), QStringLiteral("an@x.com")};
        QTEST(adminAddressesNamedIn(Json::parse(reply.toStdString()), message, sent), "named");
    }
};

FERROLYN_TEST_MAIN(TstPreApprovedImport)
#include "tst_pre_approved_import.moc"
