#include "core/files/xlsx_reader.h"

#include "core/files/xlsx_reader_scanner.h"
#include "core/files/zip_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ferrolyn {

namespace xlsx_reader_detail {

constexpr int kLastColumn = 16383; // "XFD"

QString megabytes(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 0);
}

// Passes an entry's inflated bytes through while counting them against the
// reader's budget; past the budget it fails the read and sets `overrun`.
class BudgetDevice final : public QIODevice {
public:
    BudgetDevice(QIODevice* inner, qint64& used, qint64 limit)
        : m_inner(inner)
        , m_used(used)
        , m_limit(limit)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool overrun() const { return m_overrun; }
    bool atEnd() const override { return m_inner->atEnd() && QIODevice::atEnd(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 room = m_limit - m_used;
        if (room <= 0) {
            // One byte more tells a part that ends exactly at the cap from one that goes on.
            char probe = 0;
            if (m_inner->read(&probe, 1) > 0)
                m_overrun = true;
            return m_overrun ? -1 : 0;
        }
        const qint64 got = m_inner->read(data, std::min(maxSize, room));
        if (got > 0)
            m_used += got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* m_inner;
    qint64& m_used;
    qint64 m_limit;
    bool m_overrun = false;
};

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The elements a sheet's walk tells apart, by local name.
enum class SheetTag { Row, Cell, Value, Formula, Inline, Phonetic, Text, Other };

// One look at the name instead of a comparison with each element name in turn.
SheetTag sheetTag(QStringView name)
{
    // Read through the pointer: the view's operator[] was not inlined here.
    const char16_t* c = name.utf16();
    switch (name.size()) {
    case 1:
        switch (c[0]) {
        case u'c':
            return SheetTag::Cell;
        case u'v':
            return SheetTag::Value;
        case u'f':
            return SheetTag::Formula;
        case u't':
            return SheetTag::Text;
        default:
            return SheetTag::Other;
        }
    case 2:
        return c[0] == u'i' && c[1] == u's' ? SheetTag::Inline : SheetTag::Other;
    case 3:
        if (c[0] == u'r' && c[1] == u'o' && c[2] == u'w')
            return SheetTag::Row;
        if (c[0] == u'r' && c[1] == u'P' && c[2] == u'h')
            return SheetTag::Phonetic;
        return SheetTag::Other;
    default:
        return SheetTag::Other;
    }
}

// QXmlStreamReader's text and attribute iteration over the same calls as the
// scanner's. It notes in `keeps` a part after which clearing the reader may
// not be enough: one with a document type, or one in an encoding named other
// than UTF-8, whose bytes the reader's release cannot look through.
class StreamXml {
public:
    StreamXml(QXmlStreamReader& xml, bool& keeps) : m_xml(xml), m_keeps(keeps) {}

    bool next()
    {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::DTD
            || (token == QXmlStreamReader::StartDocument && !m_xml.documentEncoding().isEmpty()
                && m_xml.documentEncoding().compare(u"UTF-8", Qt::CaseInsensitive) != 0))
            m_keeps = true;
        return token != QXmlStreamReader::Invalid && !m_xml.atEnd();
    }
    bool isStartElement() const { return m_xml.isStartElement(); }
    bool isEndElement() const { return m_xml.isEndElement(); }
    QStringView name() const { return m_xml.name(); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }
    QString readElementText() { return m_xml.readElementText(); }
    void readElementText(QString& out) { out = m_xml.readElementText(); }
    void appendElementText(QString& out) { out += m_xml.readElementText(); }

private:
    QXmlStreamReader& m_xml;
    bool& m_keeps;
};

} // namespace xlsx_reader_detail

using namespace xlsx_reader_detail;

XlsxError::XlsxError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
{
}

bool XlsxCell::isIntegerText() const
{
    if (kind != Kind::Number || text.isEmpty())
        return false;
    qsizetype i = (text.front() == u'-' || text.front() == u'+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!text.at(i).isDigit())
            return false;
    }
    return true;
}

QString XlsxCell::displayText() const
{
    switch (kind) {
    case Kind::Boolean:
        return boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::UncachedFormula:
        return QString();
    case Kind::Number:
    case Kind::Text:
    case Kind::Error:
        break;
    }
    return text;
}

const XlsxCell* XlsxRow::cell(int column) const
{
    for (const XlsxCell& c : cells) {
        if (c.column == column)
            return &c;
    }
    return nullptr;
}

int xlsxColumnIndex(QStringView reference)
{
    int value = 0;
    qsizetype i = 0;
    for (; i < reference.size() && isLetter(reference.at(i)); ++i) {
        value = value * 26 + (reference.at(i).toUpper().unicode() - u'A' + 1);
        if (value > kLastColumn + 1)
            return -1;
    }
    return i == 0 ? -1 : value - 1;
}

QString xlsxColumnName(int column)
{
    // Letters from the last; a column index past "XFD" still fits an int's seven.
    char16_t letters[8];
    int at = 8;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters[--at] = char16_t(u'A' + (n - 1) % 26);
    return QString(reinterpret_cast<const QChar*>(letters + at), 8 - at);
}

struct XlsxReader::Impl {
    struct EntryRef {
        qsizetype index = -1;  // in the zip's entry list
        qint64 size = 0;       // declared inflated size
    };

    XlsxLimits limits;
    std::unique_ptr<QIODevice> source;
    std::unique_ptr<ZipReader> zip;
    QHash<QString, EntryRef> entries;    // lower-case path -> the first entry of that name
    // One XML reader and one buffer for every part: setting them up costs more than a small part.
    // The XML reader is made when a part first needs it: most parts are read by the scanner.
    std::unique_ptr<QXmlStreamReader> xml;
    bool xmlHoldsPart = false;
    bool xmlPartInMemory = false; // the part it reads is `part`, not a streamed entry
    bool xmlMayKeepDeclarations = false;
    QByteArray part;
    // Reads a whole part's text when it keeps to the scanner's subset; `xml`
    // reads the rest. Made when a part first needs it, and like the XML
    // reader kept for the next reader on its thread, with the room of its
    // lists unless a large part grew them.
    std::unique_ptr<XmlScanner> xmlScanner;
    bool scannerEnabled = true;
    QStringList sheetOrder;
    QHash<QString, QString> sheetPaths;  // tab name -> entry path
    QString sharedStringsPath = QStringLiteral("xl/sharedStrings.xml");
    std::vector<QString> sharedStrings;
    bool sharedStringsLoaded = false;
    // The texts of the cells of the rows read before: the next cells' texts
    // are written in their room instead of in a string of their own each.
    std::vector<QString> spareTexts;
    // A cell's value as its elements hold it, in the room of the cell before.
    QString cellValue;
    std::vector<XlsxCell> rowCells;
    qint64 unzipped = 0;

    void openArchive();
    bool hasEntry(const QString& path) const { return entries.contains(path.toLower()); }
    XlsxError tooLarge() const
    {
        return XlsxError(XlsxError::Kind::UnzippedTooLarge,
                         QStringLiteral("The workbook unpacks to more than %1 MB, the most that can be read.")
                             .arg(megabytes(limits.maxUnzippedBytes)));
    }

    // A reader's XML reader, cleared, is kept for the next reader on its
    // thread: setting one up costs more than a small workbook.
    static std::unique_ptr<QXmlStreamReader>& spareStreamReader()
    {
        thread_local std::unique_ptr<QXmlStreamReader> spare;
        return spare;
    }
    static std::unique_ptr<XmlScanner>& spareScanner()
    {
        thread_local std::unique_ptr<XmlScanner> spare;
        return spare;
    }
    static constexpr std::size_t kSpareScannerBytes = 256 * 1024;
    // The room of the row's cells, of the cell texts let go and of the part
    // buffer, kept for the next reader on the thread as the scanner is,
    // unless a large workbook grew it: a small workbook's reader set each up
    // anew.
    struct SpareRoom {
        std::vector<XlsxCell> rowCells;
        std::vector<QString> texts;
        QByteArray part;
    };
    static SpareRoom& spareRoom()
    {
        thread_local SpareRoom spare;
        return spare;
    }
    static constexpr std::size_t kSpareCells = 256;
    static constexpr qsizetype kSpareTextChars = 256;

    Impl()
    {
        SpareRoom& spare = spareRoom();
        rowCells.swap(spare.rowCells);
        spareTexts.swap(spare.texts);
        part.swap(spare.part);
    }
    ~Impl()
    {
        if (xmlScanner && xmlScanner->capacityBytes() <= kSpareScannerBytes) {
            std::unique_ptr<XmlScanner>& spare = spareScanner();
            if (!spare)
                spare = std::move(xmlScanner);
        }
        releaseStreamReader();
        keepSpareRoom();
        if (!xml)
            return;
        std::unique_ptr<QXmlStreamReader>& spare = spareStreamReader();
        if (!spare)
            spare = std::move(xml);
    }
    // After the XML reader let go of the part buffer.
    void keepSpareRoom()
    {
        SpareRoom& spare = spareRoom();
        if (spare.rowCells.capacity() == 0 && rowCells.capacity() <= kSpareCells) {
            rowCells.clear();
            spare.rowCells.swap(rowCells);
        }
        if (spare.texts.capacity() == 0 && spareTexts.capacity() <= kSpareCells) {
            spareTexts.erase(std::remove_if(spareTexts.begin(), spareTexts.end(),
                                            [](const QString& text) { return text.capacity() > kSpareTextChars; }),
                             spareTexts.end());
            spare.texts.swap(spareTexts);
        }
        if (spare.part.capacity() == 0 && part.capacity() <= qsizetype(kSpareScannerBytes)) {
            part.resize(0);
            spare.part.swap(part);
        }
    }

    XmlScanner& scanner()
    {
        if (!xmlScanner)
            xmlScanner = std::move(spareScanner());
        if (!xmlScanner)
            xmlScanner = std::make_unique<XmlScanner>();
        return *xmlScanner;
    }

    QXmlStreamReader& streamReader()
    {
        if (!xml)
            xml = std::move(spareStreamReader());
        if (!xml)
            xml = std::make_unique<QXmlStreamReader>();
        xmlHoldsPart = true;
        return *xml;
    }
    // Clearing keeps the entities a document type declared and the
    // namespaces of elements left open: a reader that saw a document type,
    // or stopped before the end of a part that may have declared either, is
    // let go rather than used for another part. A part in memory that is read
    // as UTF-8 spells any declaration out in its bytes; setting up a new
    // reader costs more than a look for one.
    void releaseStreamReader()
    {
        if (xmlHoldsPart) {
            const bool ended = xml->tokenType() == QXmlStreamReader::EndDocument && !xml->hasError();
            if (!xmlMayKeepDeclarations && (ended || (xmlPartInMemory && declaresNothing(part))))
                xml->clear();
            else
                xml.reset();
        }
        xmlHoldsPart = false;
        xmlPartInMemory = false;
        xmlMayKeepDeclarations = false;
    }
    static bool declaresNothing(QByteArrayView bytes)
    {
        // QXmlStreamReader takes UTF-16 or UTF-32 from a byte order mark or
        // from a first '<' in either, and UTF-8 unless the declaration names
        // another encoding, which the walk notes.
        static constexpr QByteArrayView kWideStarts[] = {{"\xFE\xFF", 2}, {"\xFF\xFE", 2}, {"<\0", 2}, {"\0<", 2},
                                                          {"\0\0\xFE\xFF", 4}, {"\0\0\0<", 4}};
        for (const QByteArrayView start : kWideStarts) {
            if (bytes.startsWith(start))
                return false;
        }
        return !bytes.contains("xmlns") && !bytes.contains("<!");
    }

    class PartRead;
    void resolveSheets();
    void loadSharedStrings();
};

// One part open in the reader's XML reader for as long as it lives. A part
// of up to kWholePartBytes is inflated whole into the reader's buffer and
// parsed from memory; a larger one streams through the budget device, so a
// sheet of hundreds of thousands of rows never sits in memory whole.
class XlsxReader::Impl::PartRead {
public:
    static constexpr qint64 kWholePartBytes = 1024 * 1024;

    // Throws on a missing part, one that cannot be opened or one past the budget.
    // A sheet's part is named by its sheet, in messages only.
    PartRead(Impl& impl, const QString& path, QString what, QString sheet = QString())
        : m(impl)
        , m_what(std::move(what))
        , m_sheet(std::move(sheet))
    {
        m.releaseStreamReader();
        const auto found = m.entries.constFind(path.toLower());
        if (found == m.entries.cend())
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook part %1 could not be found.").arg(label()));
        // The declared size can lie, so it only lets a plain oversize fail early; the count decides.
        if (m.unzipped + found->size > m.limits.maxUnzippedBytes)
            throw m.tooLarge();
        const qint64 room = std::max<qint64>(0, m.limits.maxUnzippedBytes - m.unzipped);
        if (found->size <= kWholePartBytes && readWhole(found->index, room))
            return;
        bool missing = false;
        QIODevice* entry = m.zip->openEntry(path, Qt::CaseInsensitive, &missing);
        if (missing)
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook part %1 could not be found.").arg(label()));
        if (!entry)
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook part %1 could not be opened.").arg(label()));
        m_entry = entry;
        m_device.emplace(entry, m.unzipped, m.limits.maxUnzippedBytes);
        m.streamReader().setDevice(&*m_device);
    }

    PartRead(const PartRead&) = delete;
    PartRead& operator=(const PartRead&) = delete;

    // The reader lets go of the part however the walk ends.
    ~PartRead()
    {
        m.releaseStreamReader();
        m.part.resize(0);
    }

    // Walks the part with `walk(xml)`, where `xml` is the scanner or
    // QXmlStreamReader behind the same calls, then throws for broken XML, a
    // part cut short or one past the budget.
    template <class Walk>
    void walk(Walk&& walk)
    {
        if (m_scanned) {
            walk(*m.xmlScanner);
            return;
        }
        StreamXml xml(*m.xml, m.xmlMayKeepDeclarations);
        walk(xml);
        finish();
    }

private:
    void finish()
    {
        QXmlStreamReader& xml = *m.xml;
        // A streamed entry's checksum is checked once it is read to its end
        // and closed: after a walk to the end of the XML, the rest (trailing
        // blanks, or what a short declared size left unread) is read through
        // the budget first. A walk stopped early leaves the rest unread.
        if (m_device && xml.tokenType() == QXmlStreamReader::EndDocument) {
            char rest[4096];
            while (m_device->read(rest, sizeof rest) > 0) {
            }
            m_entry->close();
        }
        if (m_device && m_device->overrun())
            throw m.tooLarge();
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook's %1 is damaged: %2 (line %3).")
                                                             .arg(label(), xml.errorString())
                                                             .arg(xml.lineNumber()));
        if (xml.hasError() || (m_device && m.zip->entryFailed()))
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook's %1 ends early.").arg(label()));
    }

    // False when the part turns out larger than a whole read takes.
    bool readWhole(qsizetype index, qint64 room)
    {
        const qint64 limit = std::min(room, kWholePartBytes);
        switch (m.zip->readEntry(index, m.part, limit)) {
        case ZipReader::ReadStatus::Ok:
            break;
        case ZipReader::ReadStatus::TooLarge:
            if (limit == room)
                throw m.tooLarge();
            return false;
        case ZipReader::ReadStatus::CannotOpen:
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook part %1 could not be opened.").arg(label()));
        case ZipReader::ReadStatus::Failed:
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook's %1 ends early.").arg(label()));
        }
        m.unzipped += m.part.size();
        if (m.scannerEnabled && m.scanner().scan(m.part)) {
            m_scanned = true;
            return true;
        }
        // The reader sees the buffer without owning it; it is cleared before the buffer changes.
        m.streamReader().addData(QByteArray::fromRawData(m.part.constData(), m.part.size()));
        m.xmlPartInMemory = true;
        return true;
    }

    // What the messages call the part; a sheet's label is only written for one.
    QString label() const { return m_sheet.isNull() ? m_what : QStringLiteral("sheet \"%1\"").arg(m_sheet); }

    Impl& m;
    const QString m_what;
    const QString m_sheet;
    QIODevice* m_entry = nullptr; // the streamed entry, which m_device reads
    std::optional<BudgetDevice> m_device;
    bool m_scanned = false;
};

void XlsxReader::Impl::openArchive()
{
    const auto notAWorkbook = [] {
        return XlsxError(XlsxError::Kind::NotAWorkbook, QStringLiteral("This file is not a readable .xlsx workbook."));
    };
    try {
        zip = openZipReader(source.get());
    } catch (const ZipModuleError& e) {
        throw XlsxError(XlsxError::Kind::NotAWorkbook, QString::fromStdString(e.what()));
    }
    if (!zip)
        throw notAWorkbook();
    const QList<ZipReader::Entry>& list = zip->entries();
    entries.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].name.endsWith(u'/'))
            continue;
        const QString key = list[i].name.toLower();
        if (!entries.contains(key))
            entries.insert(key, EntryRef{i, list[i].uncompressedSize});
    }
    if (!hasEntry(QStringLiteral("xl/workbook.xml")))
        throw notAWorkbook();
    resolveSheets();
}

void XlsxReader::Impl::resolveSheets()
{
    // Relationship id -> target, sorted by id once read; of two with one id
    // the later counts. The ids and targets are kept in one text: a few
    // places in it cost less than a string of each, or a hash of them.
    struct Target {
        qsizetype idAt = 0;
        qsizetype idLength = 0;
        qsizetype pathAt = 0;
        qsizetype pathLength = 0;
        qsizetype order = 0;
    };
    std::vector<Target> targets;
    QString texts;
    QString sharedTarget;
    const auto idOf = [&](const Target& t) { return QStringView(texts).sliced(t.idAt, t.idLength); };
    const QString relsPath = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (hasEntry(relsPath)) {
        PartRead part(*this, relsPath, QStringLiteral("relationships"));
        part.walk([&](auto& xml) {
            while (xml.next()) {
                if (!xml.isStartElement() || xml.name() != u"Relationship")
                    continue;
                const auto attrs = xml.attributes();
                const QStringView id = attrs.value(QLatin1String("Id"));
                const QStringView target = attrs.value(QLatin1String("Target"));
                if (id.isEmpty() || target.isEmpty())
                    continue;
                if (targets.empty()) {
                    targets.reserve(8);
                    texts.reserve(256);
                }
                targets.push_back({texts.size(), id.size(), texts.size() + id.size(), target.size(), qsizetype(targets.size())});
                texts.append(id);
                texts.append(target);
                if (attrs.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
                    sharedTarget = target.toString();
            }
        });
    }
    std::sort(targets.begin(), targets.end(), [&](const Target& a, const Target& b) {
        const int order = idOf(a).compare(idOf(b));
        return order != 0 ? order < 0 : a.order < b.order;
    });
    // The target of the id, or a null view.
    const auto targetOf = [&](QStringView rid) -> QStringView {
        const auto after = std::upper_bound(targets.cbegin(), targets.cend(), rid,
                                            [&](QStringView id, const Target& t) { return id.compare(idOf(t)) < 0; });
        if (after == targets.cbegin() || idOf(*std::prev(after)) != rid)
            return QStringView();
        return QStringView(texts).sliced(std::prev(after)->pathAt, std::prev(after)->pathLength);
    };
    const auto entryPath = [](QStringView target) {
        if (target.startsWith(u'/'))
            return target.mid(1).toString();
        if (target.startsWith(QStringLiteral("xl/")))
            return target.toString();
        QString path;
        path.reserve(3 + target.size());
        path += QLatin1String("xl/");
        path += target;
        return QDir::cleanPath(path);
    };
    if (!sharedTarget.isEmpty())
        sharedStringsPath = entryPath(sharedTarget);

    PartRead part(*this, QStringLiteral("xl/workbook.xml"), QStringLiteral("workbook"));
    part.walk([&](auto& xml) {
        while (xml.next()) {
            if (!xml.isStartElement() || xml.name() != u"sheet")
                continue;
            // Views into the tag's attributes.
            QStringView name;
            QStringView rid;
            const auto attrs = xml.attributes();
            for (const auto& attr : attrs) {
                if (attr.name() == u"name" && attr.namespaceUri().isEmpty())
                    name = attr.value();
                else if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                    rid = attr.value();
            }
            const QStringView target = targetOf(rid);
            if (name.isEmpty() || target.isNull())
                continue;
            QString sheet = name.toString();
            if (sheetPaths.contains(sheet))
                continue;
            sheetPaths.insert(sheet, entryPath(target));
            sheetOrder.append(std::move(sheet));
        }
    });
}

void XlsxReader::Impl::loadSharedStrings()
{
    if (sharedStringsLoaded)
        return;
    sharedStringsLoaded = true;
    if (!hasEntry(sharedStringsPath))
        return;
    PartRead part(*this, sharedStringsPath, QStringLiteral("shared strings"));
    part.walk([&](auto& xml) {
        QString current;
        bool inItem = false;
        int phoneticDepth = 0; // pronunciation runs are not part of the text
        while (xml.next()) {
            if (xml.isStartElement()) {
                if (xml.name() == u"si") {
                    inItem = true;
                    current.clear();
                } else if (xml.name() == u"rPh") {
                    ++phoneticDepth;
                } else if (inItem && phoneticDepth == 0 && xml.name() == u"t") {
                    current += xml.readElementText();
                }
            } else if (xml.isEndElement()) {
                if (xml.name() == u"si") {
                    sharedStrings.push_back(current);
                    inItem = false;
                } else if (xml.name() == u"rPh") {
                    --phoneticDepth;
                }
            }
        }
    });
}

XlsxReader::XlsxReader(std::unique_ptr<Impl> impl)
    : m(std::move(impl))
{
    m->openArchive();
}

XlsxReader::XlsxReader(QByteArray bytes, XlsxLimits limits, XlsxXmlPath path)
{
    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    impl->scannerEnabled = path == XlsxXmlPath::Scanner;
    if (bytes.size() > limits.maxFileBytes)
        throw XlsxError(XlsxError::Kind::FileTooLarge, QStringLiteral("The workbook is larger than %1 MB, the most that can be read.")
                                                            .arg(megabytes(limits.maxFileBytes)));
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(std::move(bytes));
    // The bytes are in memory already: a read buffer would only copy them again.
    buffer->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    impl->source = std::move(buffer);
    m = std::move(impl);
    m->openArchive();
}

XlsxReader XlsxReader::fromFile(const QString& path, XlsxLimits limits)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw XlsxError(XlsxError::Kind::NotAWorkbook, QStringLiteral("The file %1 could not be opened.").arg(info.fileName()));
    if (info.size() > limits.maxFileBytes)
        throw XlsxError(XlsxError::Kind::FileTooLarge, QStringLiteral("The workbook is larger than %1 MB, the most that can be read.")
                                                            .arg(megabytes(limits.maxFileBytes)));
    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    impl->source = std::make_unique<QFile>(path);
    return XlsxReader(std::move(impl));
}

XlsxReader::XlsxReader(XlsxReader&&) noexcept = default;
XlsxReader& XlsxReader::operator=(XlsxReader&&) noexcept = default;
XlsxReader::~XlsxReader() = default;

QStringList XlsxReader::sheetNames() const
{
    return m->sheetOrder;
}

bool XlsxReader::hasSheet(const QString& name) const
{
    return m->sheetPaths.contains(name) && m->hasEntry(m->sheetPaths.value(name));
}

qint64 XlsxReader::unzippedBytesRead() const
{
    return m->unzipped;
}

void XlsxReader::readSheet(const QString& name, const std::function<bool(const XlsxRow&)>& onRow)
{
    if (!hasSheet(name))
        throw XlsxError(XlsxError::Kind::MissingSheet, QStringLiteral("The workbook has no sheet \"%1\".").arg(name));
    m->loadSharedStrings();
    const std::vector<QString>& shared = m->sharedStrings;

    Impl::PartRead part(*m, m->sheetPaths.value(name), QString(), name);
    XlsxRow row;
    // The cells are kept from row to row, and from sheet to sheet; room for a usual row's from the start.
    row.cells.swap(m->rowCells);
    if (row.cells.capacity() < 16)
        row.cells.reserve(16);
    bool inRow = false;
    bool inCell = false;
    bool inInline = false;
    int phoneticDepth = 0;
    XlsxCell cell;
    std::vector<QString>& spareTexts = m->spareTexts;
    if (spareTexts.capacity() < 16)
        spareTexts.reserve(16);
    // The row's cells let go, their texts' room kept where no one else holds it.
    const auto clearCells = [&] {
        for (XlsxCell& kept : row.cells) {
            if (kept.text.isDetached())
                spareTexts.push_back(std::move(kept.text));
        }
        row.cells.clear();
    };
    // The cell's "t" attribute.
    enum class Type { Number, Shared, Inline, String, Boolean, Error, Other } type = Type::Number;
    QString& value = m->cellValue;
    bool hasValue = false;
    int previousColumn = -1;

    const auto finishCell = [&] {
        const QStringView trimmed = QStringView(value).trimmed();
        bool keep = true;
        if (type == Type::Inline) {
            cell.kind = XlsxCell::Kind::Text;
            assignText(cell.text, value);
            keep = !value.isEmpty();
        } else if (cell.hasFormula && !hasValue) {
            cell.kind = XlsxCell::Kind::UncachedFormula;
            cell.text.clear();
        } else if (!hasValue) {
            keep = false; // a styled blank
        } else if (type == Type::Shared) {
            bool ok = false;
            const qlonglong index = trimmed.toLongLong(&ok);
            keep = ok && index >= 0 && index < static_cast<qlonglong>(shared.size());
            if (keep) {
                cell.kind = XlsxCell::Kind::Text;
                cell.text = shared[static_cast<size_t>(index)];
            }
        } else if (type == Type::String) {
            cell.kind = XlsxCell::Kind::Text;
            assignText(cell.text, value);
            keep = !value.isEmpty();
        } else if (type == Type::Boolean) {
            cell.kind = XlsxCell::Kind::Boolean;
            cell.boolean = trimmed == u"1" || trimmed.compare(u"true", Qt::CaseInsensitive) == 0;
            cell.text = cell.boolean ? QStringLiteral("1") : QStringLiteral("0");
        } else if (type == Type::Error) {
            cell.kind = XlsxCell::Kind::Error;
            assignText(cell.text, trimmed);
        } else if (trimmed.isEmpty()) {
            keep = false;
        } else {
            bool ok = false;
            cell.number = trimmed.toDouble(&ok);
            cell.kind = ok && std::isfinite(cell.number) ? XlsxCell::Kind::Number : XlsxCell::Kind::Text;
            assignText(cell.text, trimmed);
        }
        if (keep)
            row.cells.push_back(std::move(cell));
        else if (cell.text.isDetached())
            spareTexts.push_back(std::move(cell.text));
    };

    part.walk([&](auto& xml) {
        while (xml.next()) {
            if (xml.isStartElement()) {
                switch (sheetTag(xml.name())) {
                case SheetTag::Row: {
                    inRow = true;
                    clearCells();
                    bool ok = false;
                    const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                    row.number = ok && number > 0 ? number : row.number + 1;
                    previousColumn = -1;
                    break;
                }
                case SheetTag::Cell: {
                    if (!inRow)
                        break;
                    inCell = true;
                    // "r" and "t" in one pass over the attributes, the first of each name counting.
                    QStringView ref;
                    QStringView t;
                    bool refSeen = false;
                    bool typeSeen = false;
                    for (const auto& attr : xml.attributes()) {
                        const QStringView qualified = attr.qualifiedName();
                        if (qualified.size() != 1)
                            continue;
                        if (qualified[0] == u'r' && !refSeen) {
                            ref = attr.value();
                            refSeen = true;
                        } else if (qualified[0] == u't' && !typeSeen) {
                            t = attr.value();
                            typeSeen = true;
                        }
                    }
                    // The cell before was moved out or let go: its fields are set again in place.
                    cell.kind = XlsxCell::Kind::Text;
                    cell.number = 0;
                    cell.boolean = false;
                    cell.hasFormula = false;
                    if (!cell.formula.isNull())
                        cell.formula = QString();
                    if (!spareTexts.empty()) {
                        cell.text = std::move(spareTexts.back());
                        spareTexts.pop_back();
                    } else if (!cell.text.isNull()) {
                        cell.text = QString();
                    }
                    cell.hasReference = !ref.isEmpty();
                    cell.column = cell.hasReference ? xlsxColumnIndex(ref) : previousColumn + 1;
                    if (cell.column < 0)
                        cell.column = previousColumn + 1;
                    previousColumn = cell.column;
                    type = t.isEmpty() || t == u"n" ? Type::Number
                         : t == u"s"                ? Type::Shared
                         : t == u"inlineStr"        ? Type::Inline
                         : t == u"str" || t == u"d" ? Type::String
                         : t == u"b"                ? Type::Boolean
                         : t == u"e"                ? Type::Error
                                                    : Type::Other;
                    value.resize(0);
                    hasValue = false;
                    break;
                }
                case SheetTag::Value:
                    if (inCell) {
                        xml.readElementText(value);
                        hasValue = true;
                    }
                    break;
                case SheetTag::Formula:
                    if (inCell) {
                        cell.hasFormula = true;
                        cell.formula = xml.readElementText();
                    }
                    break;
                case SheetTag::Inline:
                    if (inCell)
                        inInline = true;
                    break;
                case SheetTag::Phonetic:
                    if (inInline)
                        ++phoneticDepth;
                    break;
                case SheetTag::Text:
                    if (inInline && phoneticDepth == 0) {
                        xml.appendElementText(value);
                        hasValue = true;
                    }
                    break;
                case SheetTag::Other:
                    break;
                }
            } else if (xml.isEndElement()) {
                const SheetTag tag = sheetTag(xml.name());
                if (tag == SheetTag::Cell && inCell) {
                    finishCell();
                    inCell = false;
                    inInline = false;
                    phoneticDepth = 0;
                } else if (tag == SheetTag::Phonetic) {
                    --phoneticDepth;
                } else if (tag == SheetTag::Row && inRow) {
                    inRow = false;
                    if (!onRow(row))
                        break;
                }
            }
        }
    });
    clearCells();
    m->rowCells.swap(row.cells);
}

} // namespace ferrolyn
