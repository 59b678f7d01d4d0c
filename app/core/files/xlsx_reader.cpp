#include "core/files/xlsx_reader.h"

#include "core/files/zip_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>


#include <cmath>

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
    XlsxLimits limits;
    std::unique_ptr<QIODevice> source;
    std::unique_ptr<ZipReader> zip;
    QHash<QString, qint64> entrySizes;   // lower-case path -> declared inflated size
    // One XML reader for every part: setting one up costs more than a small part.
    QXmlStreamReader xml;
    QStringList sheetOrder;
    QHash<QString, QString> sheetPaths;  // tab name -> entry path
    QString sharedStringsPath = QStringLiteral("xl/sharedStrings.xml");
    std::vector<QString> sharedStrings;
    bool sharedStringsLoaded = false;
    qint64 unzipped = 0;

    void openArchive();
    bool hasEntry(const QString& path) const { return entrySizes.contains(path.toLower()); }

    // Streams one entry through `walk`; throws on broken XML or past the budget.
    void readPart(const QString& path, const QString& what, const std::function<void(QXmlStreamReader&)>& walk);
    void resolveSheets();
    void loadSharedStrings();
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
    for (const ZipReader::Entry& info : zip->entries()) {
        if (!info.name.endsWith(u'/'))
            entrySizes.insert(info.name.toLower(), info.uncompressedSize);
    }
    if (!hasEntry(QStringLiteral("xl/workbook.xml")))
        throw notAWorkbook();
    resolveSheets();
}

void XlsxReader::Impl::readPart(const QString& path, const QString& what,
                                const std::function<void(QXmlStreamReader&)>& walk)
{
    const auto tooLarge = [this] {
        return XlsxError(XlsxError::Kind::UnzippedTooLarge,
                         QStringLiteral("The workbook unpacks to more than %1 MB, the most that can be read.")
                             .arg(megabytes(limits.maxUnzippedBytes)));
    };
    // The declared size can lie, so it only lets a plain oversize fail early; the count decides.
    if (unzipped + entrySizes.value(path.toLower()) > limits.maxUnzippedBytes)
        throw tooLarge();
    bool missing = false;
    QIODevice* entry = zip->openEntry(path, Qt::CaseInsensitive, &missing);
    if (missing)
        throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook part %1 could not be found.").arg(what));
    if (!entry)
        throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook part %1 could not be opened.").arg(what));
    BudgetDevice device(entry, unzipped, limits.maxUnzippedBytes);
    // The reader lets go of the device however the walk ends.
    struct Release {
        QXmlStreamReader& xml;
        ~Release() { xml.setDevice(nullptr); }
    } release{xml};
    xml.setDevice(&device);
    walk(xml);
    if (device.overrun())
        throw tooLarge();
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook's %1 is damaged: %2 (line %3).")
                                                         .arg(what, xml.errorString())
                                                         .arg(xml.lineNumber()));
    if (xml.hasError() || zip->entryFailed())
        throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook's %1 ends early.").arg(what));
}

void XlsxReader::Impl::resolveSheets()
{
    QHash<QString, QString> targets;
    QString sharedTarget;
    const QString relsPath = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (hasEntry(relsPath)) {
        readPart(relsPath, QStringLiteral("relationships"), [&](QXmlStreamReader& xml) {
            while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
                if (!xml.isStartElement() || xml.name() != u"Relationship")
                    continue;
                const QXmlStreamAttributes attrs = xml.attributes();
                const QString id = attrs.value(QLatin1String("Id")).toString();
                const QString target = attrs.value(QLatin1String("Target")).toString();
                if (id.isEmpty() || target.isEmpty())
                    continue;
                targets.insert(id, target);
                if (attrs.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
                    sharedTarget = target;
            }
        });
    }
    const auto entryPath = [](const QString& target) {
        if (target.startsWith(u'/'))
            return target.mid(1);
        if (target.startsWith(QStringLiteral("xl/")))
            return target;
        return QDir::cleanPath(QStringLiteral("xl/") + target);
    };
    if (!sharedTarget.isEmpty())
        sharedStringsPath = entryPath(sharedTarget);

    readPart(QStringLiteral("xl/workbook.xml"), QStringLiteral("workbook"), [&](QXmlStreamReader& xml) {
        while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
            if (!xml.isStartElement() || xml.name() != u"sheet")
                continue;
            QString name;
            QString rid;
            for (const QXmlStreamAttribute& attr : xml.attributes()) {
                if (attr.name() == u"name" && attr.namespaceUri().isEmpty())
                    name = attr.value().toString();
                else if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                    rid = attr.value().toString();
            }
            const auto target = targets.constFind(rid);
            if (name.isEmpty() || target == targets.cend() || sheetPaths.contains(name))
                continue;
            sheetOrder.append(name);
            sheetPaths.insert(name, entryPath(*target));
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
    readPart(sharedStringsPath, QStringLiteral("shared strings"), [&](QXmlStreamReader& xml) {
        QString current;
        bool inItem = false;
        int phoneticDepth = 0; // pronunciation runs are not part of the text
        while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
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

XlsxReader::XlsxReader(QByteArray bytes, XlsxLimits limits)
{
    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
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

    m->readPart(m->sheetPaths.value(name), QStringLiteral("sheet \"%1\"").arg(name), [&](QXmlStreamReader& xml) {
        XlsxRow row;
        bool inRow = false;
        bool inCell = false;
        bool inInline = false;
        int phoneticDepth = 0;
        XlsxCell cell;
        QString type;
        QString value;
        bool hasValue = false;
        int previousColumn = -1;

        const auto finishCell = [&] {
            const QString trimmed = value.trimmed();
            cell.text.clear();
            bool keep = true;
            if (type == u"inlineStr") {
                cell.kind = XlsxCell::Kind::Text;
                cell.text = value;
                keep = !value.isEmpty();
            } else if (cell.hasFormula && !hasValue) {
                cell.kind = XlsxCell::Kind::UncachedFormula;
            } else if (!hasValue) {
                keep = false; // a styled blank
            } else if (type == u"s") {
                bool ok = false;
                const qlonglong index = trimmed.toLongLong(&ok);
                keep = ok && index >= 0 && index < static_cast<qlonglong>(shared.size());
                if (keep) {
                    cell.kind = XlsxCell::Kind::Text;
                    cell.text = shared[static_cast<size_t>(index)];
                }
            } else if (type == u"str" || type == u"d") {
                cell.kind = XlsxCell::Kind::Text;
                cell.text = value;
                keep = !value.isEmpty();
            } else if (type == u"b") {
                cell.kind = XlsxCell::Kind::Boolean;
                cell.boolean = trimmed == u"1" || trimmed.compare(u"true", Qt::CaseInsensitive) == 0;
                cell.text = cell.boolean ? QStringLiteral("1") : QStringLiteral("0");
            } else if (type == u"e") {
                cell.kind = XlsxCell::Kind::Error;
                cell.text = trimmed;
            } else if (trimmed.isEmpty()) {
                keep = false;
            } else {
                bool ok = false;
                cell.number = trimmed.toDouble(&ok);
                cell.kind = ok && std::isfinite(cell.number) ? XlsxCell::Kind::Number : XlsxCell::Kind::Text;
                cell.text = trimmed;
            }
            if (keep)
                row.cells.push_back(cell);
        };

        while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
            if (xml.isStartElement()) {
                const QStringView tag = xml.name();
                if (tag == u"row") {
                    inRow = true;
                    row.cells.clear();
                    bool ok = false;
                    const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                    row.number = ok && number > 0 ? number : row.number + 1;
                    previousColumn = -1;
                } else if (tag == u"c" && inRow) {
                    inCell = true;
                    const QXmlStreamAttributes attrs = xml.attributes();
                    const QStringView ref = attrs.value(QLatin1String("r"));
                    cell = XlsxCell();
                    cell.hasReference = !ref.isEmpty();
                    cell.column = cell.hasReference ? xlsxColumnIndex(ref) : previousColumn + 1;
                    if (cell.column < 0)
                        cell.column = previousColumn + 1;
                    previousColumn = cell.column;
                    type = attrs.value(QLatin1String("t")).toString();
                    value.clear();
                    hasValue = false;
                } else if (inCell && tag == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (inCell && tag == u"f") {
                    cell.hasFormula = true;
                    cell.formula = xml.readElementText();
                } else if (inCell && tag == u"is") {
                    inInline = true;
                } else if (inInline && tag == u"rPh") {
                    ++phoneticDepth;
                } else if (inInline && phoneticDepth == 0 && tag == u"t") {
                    value += xml.readElementText();
                    hasValue = true;
                }
            } else if (xml.isEndElement()) {
                const QStringView tag = xml.name();
                if (tag == u"c" && inCell) {
                    finishCell();
                    inCell = false;
                    inInline = false;
                    phoneticDepth = 0;
                } else if (tag == u"rPh") {
                    --phoneticDepth;
                } else if (tag == u"row" && inRow) {
                    inRow = false;
                    if (!onRow(row))
                        return;
                }
            }
        }
    });
}

} // namespace ferrolyn
