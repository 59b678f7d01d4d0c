// The xlsx reader over any sheet and shared-string XML: the input is split at
// its first zero byte into a sheet part and a shared-strings part, packed into
// a workbook, and every row is read, without a crash, a hang or an exception
// other than XlsxError.

#include "core/files/xlsx_reader.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <cstdint>

namespace {

void addEntry(QuaZip& zip, const QString& name, const QByteArray& bytes)
{
    QuaZipFile entry(&zip);
    // Stored, not deflated: the fuzzer's bytes reach the XML reader as they are.
    if (entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, 0, 0))
        entry.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return -1;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray sheet = split < 0 ? input : input.left(split);
    const QByteArray strings = split < 0 ? QByteArray() : input.mid(split + 1);

    QByteArray packed;
    {
        QBuffer buffer(&packed);
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            return 0;
        addEntry(zip, "xl/workbook.xml",
                 "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                 "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
        addEntry(zip, "xl/_rels/workbook.xml.rels",
                 "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
        addEntry(zip, "xl/worksheets/sheet1.xml", sheet);
        if (split >= 0)
            addEntry(zip, "xl/sharedStrings.xml", strings);
        zip.close();
    }
    try {
        ferrolyn::XlsxReader reader(packed, ferrolyn::XlsxLimits{1 << 20, 1 << 20});
        reader.readSheet("S", [](const ferrolyn::XlsxRow& row) {
            for (const ferrolyn::XlsxCell& cell : row.cells)
                (void)cell.displayText().size();
            return true;
        });
    } catch (const ferrolyn::XlsxError&) {
    }
    return 0;
}
