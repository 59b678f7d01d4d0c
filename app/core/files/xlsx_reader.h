#pragma once

// Streaming reader of .xlsx workbooks.
//
// A sheet is read row by row through an XML event reader and no document tree
// is built. A part of up to 1 MB is inflated whole into one buffer the reader
// keeps for every part and read by a scanner of the plain XML that workbooks
// hold, or by QXmlStreamReader when it holds more; a larger one streams from
// the zip entry through QXmlStreamReader, so a sheet of hundreds of thousands
// of rows costs only the current row. The file
// size and the total inflated size of the parts read are capped, so a zip bomb
// ends with a clear error instead of exhausting memory.
//
// A reader belongs to the thread that uses it; run it in a worker for big files.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

struct XlsxLimits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;        // the .xlsx file itself
    qint64 maxUnzippedBytes = 1024LL * 1024 * 1024;  // every part read, inflated, over the reader's life
};

class XlsxError : public std::runtime_error {
public:
    enum class Kind {
        NotAWorkbook,      // not a zip archive, or no workbook part
        FileTooLarge,
        UnzippedTooLarge,
        MissingSheet,
        Malformed,         // broken XML inside a part
    };

    XlsxError(Kind kind, const QString& message);

    Kind kind() const { return m_kind; }
    // A sentence for the user.
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

struct XlsxCell {
    enum class Kind {
        Number,           // `number`; `text` holds the stored digits ("601", "1.05", "6.01E2")
        Text,             // shared, inline or formula string; `text`
        Boolean,          // `boolean`
        Error,            // an error value such as "#N/A" or "#DIV/0!" in `text`
        UncachedFormula,  // a formula whose result was never saved; `formula`
    };

    int column = -1;             // 0-based; implied by position when the cell has no reference
    bool hasReference = false;   // the cell carried an "r" attribute
    Kind kind = Kind::Text;
    QString text;
    double number = 0;
    bool boolean = false;
    QString formula;             // the formula's text when the cell has one (empty for shared formulas)
    bool hasFormula = false;

    // A Number stored without fraction or exponent ("601", "-4").
    bool isIntegerText() const;
    // What a spreadsheet would show, roughly: numbers as stored, TRUE/FALSE, errors as their code.
    QString displayText() const;
};

struct XlsxRow {
    int number = 0;                // 1-based row number ("r", else one past the previous row)
    std::vector<XlsxCell> cells;   // cells holding a value, in file order (none for a blank row)

    const XlsxCell* cell(int column) const;
};

// "A1" -> 0, "Z9" -> 25, "aa3" -> 26; -1 when the reference does not start with a letter
// or names a column past the format's last ("XFD").
int xlsxColumnIndex(QStringView reference);
// 0 -> "A", 26 -> "AA".
QString xlsxColumnName(int column);

// How whole parts are read: by the scanner where they keep to its subset, or
// all by QXmlStreamReader. The rows and errors are the same; tests compare them.
enum class XlsxXmlPath { Scanner, StreamReader };

class XlsxReader {
public:
    // Throws XlsxError (NotAWorkbook, FileTooLarge) when the bytes cannot be a workbook.
    explicit XlsxReader(QByteArray bytes, XlsxLimits limits = {}, XlsxXmlPath path = XlsxXmlPath::Scanner);
    // Reads straight from the file; throws XlsxError also when it cannot be opened.
    static XlsxReader fromFile(const QString& path, XlsxLimits limits = {});

    XlsxReader(XlsxReader&&) noexcept;
    XlsxReader& operator=(XlsxReader&&) noexcept;
    ~XlsxReader();

    // Sheet tab names in workbook order.
    QStringList sheetNames() const;
    bool hasSheet(const QString& name) const;

    // Calls `onRow` for each row element, in file order, until it returns false.
    // Rows absent from the file are not reported as blank rows.
    // Throws XlsxError (MissingSheet, Malformed, UnzippedTooLarge).
    void readSheet(const QString& name, const std::function<bool(const XlsxRow&)>& onRow);

    // Inflated bytes read so far (shared strings, workbook parts and sheets).
    qint64 unzippedBytesRead() const;

private:
    struct Impl;
    explicit XlsxReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace ferrolyn
