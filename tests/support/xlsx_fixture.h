#pragma once

// Small hand-written .xlsx workbooks for reader tests: each sheet is given as
// the XML inside its <sheetData>, so a test can show exactly the cells it needs
// (error values, formulas without results, inline strings, missing references).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <span>
#include <utility>

namespace ferrolyn::test {

struct XlsxFixtureSheet {
    QString name;
    QString sheetData; // the rows, e.g. "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
};

struct XlsxFixture {
    QList<XlsxFixtureSheet> sheets;
    QStringList sharedStrings;          // written as xl/sharedStrings.xml when not empty
    QMap<QString, QByteArray> extraParts;  // further entries, or replacements, by path
    QStringList omitParts;              // standard entries to leave out
    bool stored = false;                // entries written without compression
    QStringList storedParts;            // entries stored when the rest are deflated
};

QByteArray buildXlsx(const XlsxFixture& fixture);
// The workbook's entries by path, as buildXlsx writes them.
QMap<QString, QByteArray> xlsxParts(const XlsxFixture& fixture);
// The worksheet entry around `sheetData`.
QByteArray xlsxSheetPart(const QString& sheetData);
// The same entry written over `part`, which keeps its room from call to call
// where many are built. `sheetData` is whole UTF-16: a lone surrogate is
// written as U+FFFD here, as '?' above.
void writeXlsxSheetPart(QByteArray& part, QStringView sheetData);
// The entries without compression, written directly: a local header and the
// bytes for each, then the central directory. A zip writer set up for each
// workbook cost more than the workbook itself where many are built.
QByteArray xlsxStoredZip(const QMap<QString, QByteArray>& parts);
// The same archive written over `out`, which keeps its room from call to call.
void writeXlsxStoredZip(QByteArray& out, const QMap<QString, QByteArray>& parts);
// The same with the entries in the order given.
void writeXlsxStoredZip(QByteArray& out, std::span<const std::pair<QString, QByteArray>> entries);

// Cell XML: a number, an inline string, a shared-string index, a boolean, an error,
// a formula with or without its cached result.
QString xlsxNum(const QString& ref, const QString& value);
QString xlsxInline(const QString& ref, const QString& text);
QString xlsxShared(const QString& ref, int index);
QString xlsxBool(const QString& ref, bool value);
QString xlsxErrorCell(const QString& ref, const QString& code);
QString xlsxFormula(const QString& ref, const QString& formula, const QString& cached = QString());
// A row of cells; the row number is taken from the first cell when not given.
QString xlsxRowXml(int number, const QStringList& cells);

// A row of inline strings or numbers from plain values: numbers where the text reads as one.
QString xlsxPlainRow(int number, const QStringList& values);
// The same row appended to `xml`; the values may also be views into texts the caller keeps.
void appendXlsxPlainRow(QString& xml, int number, const QStringList& values);
void appendXlsxPlainRow(QString& xml, int number, std::span<const QStringView> values);
// A row of inline strings only, numbers too (as xlsxRowXml of xlsxInline cells), appended to `xml`.
void appendXlsxInlineRow(QString& xml, int number, const QStringList& values);

} // namespace ferrolyn::test
