// The xlsx reader over any sheet, shared-string and workbook XML: the input is
// split at its zero bytes into a sheet part, a shared-strings part and a
// workbook part (a fixed one naming the sheet "S" when there is no third
// piece), packed into a workbook, and every row is read, without a crash, a
// hang or an exception other than XlsxError.
//
// Differential: each piece the scanner accepts reads under QXmlStreamReader
// without an error and as the same elements, attributes and texts; and the
// reader gives the same sheets, rows and error with the scanner as with
// QXmlStreamReader alone. The zip module's own listing of the entries gives
// the same entries as the zip library's, for the packed workbook, the input
// itself and the workbook with the sheet piece written over its directory;
// its reads give the bytes packed, and for the other two the library's bytes
// and statuses.

#include "core/files/xlsx_reader.h"
#include "core/files/xlsx_reader_scanner.h"
#include "core/files/zip_archive.h"
#include "support/xlsx_fixture.h"

#include <QBuffer>
#include <QtEndian>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

using ferrolyn::xlsx_reader_detail::XmlScanner;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// An accepted piece walks as QXmlStreamReader walks it, to its end without an error.
void compareWithStreamReader(XmlScanner& scanner, const QByteArray& bytes)
{
    if (!scanner.scan(bytes))
        return;
    // One reader for every piece, cleared: setting one up cost about a fiftieth of an input.
    static QXmlStreamReader xml;
    xml.clear();
    xml.addData(bytes);
    while (scanner.next()) {
        QXmlStreamReader::TokenType token;
        do
            token = xml.readNext();
        while (token != QXmlStreamReader::StartElement && token != QXmlStreamReader::EndElement
               && token != QXmlStreamReader::Invalid && token != QXmlStreamReader::EndDocument);
        check(scanner.isStartElement() == xml.isStartElement() && scanner.isEndElement() == xml.isEndElement());
        check(scanner.name() == xml.name());
        if (!scanner.isStartElement())
            continue;
        const QXmlStreamAttributes expected = xml.attributes();
        qsizetype i = 0;
        for (const XmlScanner::Attribute attribute : scanner.attributes()) {
            check(i < expected.size());
            const QXmlStreamAttribute& other = expected[i++];
            check(attribute.qualifiedName() == other.qualifiedName() && attribute.name() == other.name()
                  && attribute.namespaceUri() == other.namespaceUri() && attribute.value() == other.value());
            check(scanner.attributes().value(QLatin1String(attribute.qualifiedName().toLatin1())) == attribute.value());
        }
        check(i == expected.size());
        if (scanner.name() == u"v" || scanner.name() == u"f" || scanner.name() == u"t")
            check(scanner.readElementText() == xml.readElementText() && !xml.hasError());
    }
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
        check(xml.tokenType() != QXmlStreamReader::StartElement && xml.tokenType() != QXmlStreamReader::EndElement);
    }
    check(!xml.hasError());
}

// The entries of `bytes` as the module lists and reads them and as the zip
// library does. For an archive the target wrote, `written`, the module's
// reads are held to the bytes written instead of to the library's reads.
void compareListings(const QByteArray& bytes, std::span<const std::pair<QString, QByteArray>> written = {})
{
    using namespace ferrolyn;
    // Two devices for every call, let go of the bytes once the readers are
    // done: a QBuffer made for each listing cost about a hundredth of an input.
    static QBuffer ownBuffer, libraryBuffer;
    const auto open = [&](const char* symbol, QBuffer& buffer) {
        buffer.setData(bytes);
        // Unbuffered, as the app opens its archive: the library seeks before
        // each small read, which a buffered device answers by filling its buffer.
        buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return std::unique_ptr<ZipReader>(reinterpret_cast<ZipReaderOpenFunction>(zipModuleEntry(kZipModule, symbol))(&buffer));
    };
    struct Release {
        ~Release()
        {
            for (QBuffer* buffer : {&ownBuffer, &libraryBuffer}) {
                buffer->close();
                buffer->setData(QByteArray());
            }
        }
    } release; // made before the readers, so it runs after they are gone
    const std::unique_ptr<ZipReader> own = open(kZipReaderSymbol, ownBuffer);
    const std::unique_ptr<ZipReader> library = open(kZipLibraryListedReaderSymbol, libraryBuffer);
    check(!own == !library);
    check(written.empty() || own);
    if (!own)
        return;
    check(own->entries().size() == library->entries().size());
    check(written.empty() || own->entries().size() == qsizetype(written.size()));
    for (qsizetype i = 0; i < own->entries().size(); ++i) {
        check(own->entries()[i].name == library->entries()[i].name
              && own->entries()[i].uncompressedSize == library->entries()[i].uncompressedSize);
        QByteArray a, b;
        if (!written.empty()) {
            check(own->entries()[i].name == written[size_t(i)].first);
            check(own->readEntry(i, a, 1 << 16) == ZipReader::ReadStatus::Ok && a == written[size_t(i)].second);
            continue;
        }
        check(own->readEntry(i, a, 1 << 16) == library->readEntry(i, b, 1 << 16) && a == b);
    }
}

// Everything a read gives, in one comparable text.
QString readAll(const QByteArray& packed, ferrolyn::XlsxXmlPath path)
{
    QString out;
    try {
        ferrolyn::XlsxReader reader(packed, ferrolyn::XlsxLimits{1 << 20, 1 << 20}, path);
        out += reader.sheetNames().join(u'\x1f') + u'\n';
        for (const QString& name : reader.sheetNames()) {
            if (!reader.hasSheet(name))
                continue;
            reader.readSheet(name, [&](const ferrolyn::XlsxRow& row) {
                out += QString::number(row.number) + u':';
                for (const ferrolyn::XlsxCell& cell : row.cells) {
                    std::uint64_t bits = 0;
                    std::memcpy(&bits, &cell.number, sizeof bits);
                    // Appended piece by piece: a chain of arg() made a string
                    // for each field, and read placeholders in the texts.
                    out += u'[';
                    out += QString::number(cell.column);
                    out += cell.hasReference ? u" 1 " : u" 0 ";
                    out += QString::number(int(cell.kind));
                    out += u' ';
                    out += QString::number(cell.text.size());
                    out += u':';
                    out += cell.text;
                    out += u' ';
                    out += QString::number(bits);
                    out += cell.boolean ? u" 1" : u" 0";
                    out += cell.hasFormula ? u" 1 " : u" 0 ";
                    out += QString::number(cell.formula.size());
                    out += u':';
                    out += cell.formula;
                    out += u']';
                    (void)cell.displayText().size();
                }
                out += u'\n';
                return true;
            });
        }
        out += QString::number(reader.unzippedBytesRead());
    } catch (const ferrolyn::XlsxError& e) {
        // Appended: two arg() calls each made and scanned a string.
        out += u"error ";
        out += QString::number(int(e.kind()));
        out += u": ";
        out += e.message();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return -1;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const qsizetype second = split < 0 ? -1 : input.indexOf('\0', split + 1);
    const QByteArray sheet = split < 0 ? input : input.left(split);
    const QByteArray strings = split < 0 ? QByteArray() : input.mid(split + 1, second < 0 ? -1 : second - split - 1);
    static const QByteArray fixedWorkbook("<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                          "relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                                          "</sheets></workbook>");
    const QByteArray workbook = second < 0 ? fixedWorkbook : input.mid(second + 1);

    static XmlScanner scanner;
    compareWithStreamReader(scanner, sheet);
    compareWithStreamReader(scanner, strings);
    compareWithStreamReader(scanner, workbook);

    // Stored, not deflated: the fuzzer's bytes reach the XML reader as they
    // are. Written directly: a zip writer set up for each input, its entries
    // and its directory took a tenth of an input.
    static std::vector<std::pair<QString, QByteArray>> entries{
        {QStringLiteral("xl/workbook.xml"), {}},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), {}},
        {QStringLiteral("xl/sharedStrings.xml"), {}}};
    entries[0].second = workbook;
    entries[2].second = sheet;
    entries[3].second = strings;
    // Its buffer is kept too: the readers below share it only while they read.
    static QByteArray packed;
    const auto written = std::span<const std::pair<QString, QByteArray>>(entries).first(split >= 0 ? 4 : 3);
    ferrolyn::test::writeXlsxStoredZip(packed, written);
    compareListings(packed, written);
    compareListings(input);
    // The sheet piece over the directory, which the end record places.
    if (packed.size() >= 22) {
        QByteArray broken = packed;
        const qsizetype directory = qsizetype(qFromLittleEndian<quint32>(packed.constData() + packed.size() - 6));
        if (directory < broken.size())
            broken.replace(directory, std::min(sheet.size(), broken.size() - directory), sheet.first(std::min(sheet.size(), broken.size() - directory)));
        compareListings(broken);
    }
    check(readAll(packed, ferrolyn::XlsxXmlPath::Scanner) == readAll(packed, ferrolyn::XlsxXmlPath::StreamReader));
    // The pieces are let go with the input: kept to the next one, they made
    // its allocations and frees differ in number, for which libFuzzer runs
    // an input again to look for a leak.
    for (auto& entry : entries) {
        if (entry.first != QLatin1String("xl/_rels/workbook.xml.rels"))
            entry.second = QByteArray();
    }
    return 0;
}
