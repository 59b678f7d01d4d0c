/*
 * Builds complete PDF 1.4 files as bytes in memory, with no PDF library. Both public functions
 * turn their input into a flat list of text lines; pdfOfLines sets these on A4-sized pages and
 * writes the objects, the cross-reference table and the trailer. It does not measure width, so
 * fitting a line to the page is left to its callers.
 */
#include "server/pdf_writer.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace ferrolyn::devbackend {

namespace {

// Baselines start at 800 and step down 14 points, so the 48th line sits at 800 - 47 * 14 = 142,
// still on the page.
constexpr int kLinesPerPage = 48;

// Text for a PDF string: Latin-1 with the delimiters escaped; other characters become '?'.
QByteArray pdfText(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Unescaped, these three could end or alter the PDF string. Only printable ASCII passes
        // unchanged: a tab or an accented letter becomes '?', and a character stored as a
        // surrogate pair becomes two.
        if (u == '(' || u == ')' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else {
            out += '?';
        }
    }
    return out;
}

QString lineOf(const Json& object)
{
    QStringList parts;
    if (object.is_object()) {
        for (auto it = object.begin(); it != object.end(); ++it)
            parts << fromStd(it.key()) + QStringLiteral(": ") + jsonToText(it.value());
    } else {
        parts << jsonToText(object);
    }
    return parts.join(QStringLiteral("   "));
}

// A PDF of text pages, one line after another, in `font` (a standard Type 1 face).
QByteArray pdfOfLines(const QStringList& lines, const QByteArray& font)
{
    std::vector<QByteArray> pages;
    // The lower bound of 1 gives an empty list one blank page; 49 lines give two pages, starting
    // at 0 and 48.
    for (int start = 0; start < std::max<int>(1, lines.size()); start += kLinesPerPage) {
        QByteArray content = "BT /F1 10 Tf 40 800 Td 14 TL\n";
        for (int i = start; i < std::min<int>(start + kLinesPerPage, lines.size()); ++i)
            content += "(" + pdfText(lines[i]) + ") Tj T*\n";
        content += "ET\n";
        pages.push_back(content);
    }

    // Objects: 1 catalog, 2 pages, 3 font, then a page and its content per page.
    std::vector<QByteArray> objects;
    QByteArray kids;
    // Page i is object 4 + 2i and its content 5 + 2i, so the second page is objects 6 and 7. An
    // object's number is its position in the vector plus one, so the pushes below must keep this
    // order.
    for (size_t i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(int(4 + 2 * i)) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(int(pages.size())) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /" + font + " >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >>"
                          " /Contents "
                          + QByteArray::number(int(5 + 2 * i)) + " 0 R >>");
        objects.push_back("<< /Length " + QByteArray::number(pages[i].size()) + " >>\nstream\n" + pages[i]
                          + "endstream");
    }

    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the table needs the byte where "N 0 obj"
        // begins.
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(int(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(int(objects.size() + 1)) + "\n0000000000 65535 f \n";
    // Each table entry must be exactly 20 bytes, hence the ten padded digits and the space before
    // the newline.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(int(objects.size() + 1)) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

QByteArray exportPdf(const Json& details, const Json& items)
{
    QStringList lines{QStringLiteral("Ferrolyn price export")};
    if (details.is_object()) {
        for (auto it = details.begin(); it != details.end(); ++it)
            lines << fromStd(it.key()) + QStringLiteral(": ") + jsonToText(it.value());
    }
    lines << QString();
    int index = 1;
    for (const Json& item : items)
        lines << QStringLiteral("%1. ").arg(index++) + lineOf(item).left(110);
    return pdfOfLines(lines, "Helvetica");
}

QByteArray documentPdf(const QStringList& lines)
{
    // Courier at 10 points: 86 characters fit between the margins.
    constexpr int kColumns = 86;
    QStringList wrapped;
    for (const QString& line : lines) {
        if (line.size() <= kColumns) {
            wrapped << line;
            continue;
        }
        // Continuations keep the line's indent so a wrapped cell stays in its column.
        const qsizetype indent = std::min<qsizetype>(line.size() - line.trimmed().size(), kColumns / 2);
        QString rest = line;
        bool first = true;
        while (!rest.isEmpty()) {
            const QString lead = first ? QString() : QString(indent, QLatin1Char(' '));
            const qsizetype room = kColumns - lead.size();
            // Searching from index `room` accepts a space just after the last column, so a piece
            // may fill the whole width.
            qsizetype cut = rest.size() <= room ? rest.size() : rest.lastIndexOf(QLatin1Char(' '), room);
            // With no usable space the text is cut hard: an unbroken word of 100 characters
            // becomes 86 and 14. The cut is then at least 1, so the loop ends.
            if (cut <= 0)
                cut = std::min(room, rest.size());
            wrapped << lead + rest.left(cut).trimmed();
            rest = rest.mid(cut).trimmed();
            first = false;
        }
    }
    return pdfOfLines(wrapped, "Courier");
}

} // namespace ferrolyn::devbackend
