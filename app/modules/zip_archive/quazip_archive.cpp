// The zip module (libapp_zip.so): ZipReader and ZipWriter over QuaZip. It
// links Qt and QuaZip only, never the app library.

#include "core/files/zip_archive.h"

#include <QBuffer>
#include <QtEndian>

#include <quacrc32.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <unzip.h>

#include <algorithm>
#include <type_traits>

namespace ferrolyn {

namespace {

class QuaZipReader final : public ZipReader {
public:
    explicit QuaZipReader(QIODevice* source) : m_zip(source) { m_zip.setUtf8Enabled(true); }

    // `ownListing`: the entries are read from the central directory's bytes
    // when it is plain; otherwise, or when false, through the zip library.
    bool open(bool ownListing)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            return false;
        if (ownListing && listPlain())
            return true;
        m_entries.clear();
        m_positions.clear();
        return listThroughLibrary();
    }

    const QList<Entry>& entries() const override { return m_entries; }

    QIODevice* openEntry(const QString& name, Qt::CaseSensitivity cs, bool* missing) override
    {
        m_entry.reset();
        if (missing)
            *missing = false;
        if (!m_zip.setCurrentFile(name, cs == Qt::CaseSensitive ? QuaZip::csSensitive : QuaZip::csInsensitive)) {
            if (missing)
                *missing = true;
            return nullptr;
        }
        m_entry = std::make_unique<QuaZipFile>(&m_zip);
        if (!m_entry->open(QIODevice::ReadOnly)) {
            m_entry.reset();
            return nullptr;
        }
        return m_entry.get();
    }

    bool entryFailed() const override { return !m_entry || m_entry->getZipError() != 0; }

    ReadStatus readEntry(qsizetype index, QByteArray& into, qint64 limit) override
    {
        m_entry.reset();
        into.resize(0);
        if (index < 0 || index >= m_positions.size())
            return ReadStatus::CannotOpen;
        if (readStored(index, into, limit))
            return ReadStatus::Ok;
        into.resize(0);
        unzFile unz = m_zip.getUnzFile();
        const unz64_file_pos position = m_positions[index];
        if (!unz || unzGoToFilePos64(unz, &position) != UNZ_OK || unzOpenCurrentFile(unz) != UNZ_OK)
            return ReadStatus::CannotOpen;
        // Room for the declared size and one byte more, which tells an entry
        // that ends at the limit from one that goes on; the declared size can
        // lie, so it only sets the first allocation.
        const qint64 declared = std::clamp<qint64>(m_entries[index].uncompressedSize, 0, std::min<qint64>(limit, 1 << 20));
        qsizetype used = 0;
        into.resize(qsizetype(declared + 1));
        ReadStatus status = ReadStatus::Ok;
        for (;;) {
            if (used == into.size()) {
                if (used > limit) {
                    status = ReadStatus::TooLarge;
                    break;
                }
                into.resize(qsizetype(std::min<qint64>(limit + 1, qint64(used) * 2)));
            }
            const qsizetype room = std::min<qsizetype>(into.size() - used, 1 << 30);
            const int got = unzReadCurrentFile(unz, into.data() + used, unsigned(room));
            if (got < 0) {
                status = ReadStatus::Failed;
                break;
            }
            if (got == 0)
                break;
            used += got;
        }
        // The checksum is checked when the whole entry was read.
        if (unzCloseCurrentFile(unz) != UNZ_OK && status == ReadStatus::Ok)
            status = ReadStatus::Failed;
        into.resize(std::min<qsizetype>(used, qsizetype(limit)));
        return status;
    }

private:
    // A little-endian field of two or four bytes, read whole rather than byte by byte.
    static quint32 le(const char* p, int bytes)
    {
        return bytes == 4 ? qFromLittleEndian<quint32>(p) : qFromLittleEndian<quint16>(p);
    }

    // Names and sizes only, with each entry's place for reading it again:
    // a full file info also converts dates and copies extra fields.
    bool listThroughLibrary()
    {
        unzFile unz = m_zip.getUnzFile();
        for (bool more = m_zip.goToFirstFile(); more; more = m_zip.goToNextFile()) {
            unz_file_info64 info;
            unz64_file_pos position;
            const QString name = m_zip.getCurrentFileName();
            if (m_zip.getZipError() != UNZ_OK
                || unzGetCurrentFileInfo64(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
                || unzGetFilePos64(unz, &position) != UNZ_OK)
                return false;
            m_entries.append({name, static_cast<qint64>(info.uncompressed_size)});
            m_positions.append(position);
        }
        return m_zip.getZipError() == UNZ_OK;
    }

    // The entries read from the central directory's bytes in one pass, which
    // the library walks with several small reads and a name buffer an entry.
    // Only for a plain directory where the library found it: one end record,
    // last in the archive, no comment, nothing before the archive, no zip64
    // locator or field, every record and its extra fields within the
    // directory, short ASCII names. False for anything else.
    bool listPlain()
    {
        QIODevice* device = m_zip.getIoDevice();
        unzFile unz = m_zip.getUnzFile();
        unz_global_info64 global;
        unz64_file_pos first;
        if (!device || !unz || unzGetGlobalInfo64(unz, &global) != UNZ_OK || unzGetFilePos64(unz, &first) != UNZ_OK
            || first.num_of_file != 0 || global.number_entry == 0 || global.number_entry >= 0xFFFF)
            return false;
        const qint64 size = device->size();
        const qint64 start = qint64(first.pos_in_zip_directory);
        constexpr qint64 kTail = 22; // the end record
        if (size < kTail || start < 0 || start > size - kTail)
            return false;
        // The directory and the part of the archive the library searches for
        // an end record or a zip64 locator.
        const qint64 from = std::min(start, std::max<qint64>(0, size - 0x10000 - kTail));
        // An archive in memory is read where it is; another is copied in.
        QByteArray copy;
        QByteArrayView bytes;
        if (const auto* buffer = qobject_cast<const QBuffer*>(device); buffer && buffer->data().size() == size) {
            bytes = QByteArrayView(buffer->data()).sliced(qsizetype(from));
        } else {
            copy.resize(qsizetype(size - from));
            if (!device->seek(from) || device->read(copy.data(), copy.size()) != copy.size())
                return false;
            bytes = copy;
        }
        const qsizetype endAt = bytes.size() - kTail;
        const char* end = bytes.constData() + endAt;
        if (le(end, 4) != 0x06054b50 || le(end + 10, 2) != global.number_entry || le(end + 12, 4) != quint64(size - kTail - start)
            || le(end + 16, 4) != quint64(start) || le(end + 20, 2) != 0)
            return false;
        if (bytes.lastIndexOf(QByteArrayView("PK\x05\x06", 4)) != endAt || bytes.contains(QByteArrayView("PK\x06\x07", 4)))
            return false;
        const QByteArrayView directory = bytes.sliced(start - from);
        const qsizetype count = qsizetype(global.number_entry);
        m_entries.reserve(count);
        m_positions.reserve(count);
        qsizetype at = 0;
        const qsizetype limit = directory.size() - kTail;
        for (qsizetype i = 0; i < count; ++i) {
            const char* record = directory.data() + at;
            if (limit - at < 46 || le(record, 4) != 0x02014b50)
                return false;
            const qsizetype nameLength = le(record + 28, 2);
            const qsizetype extraLength = le(record + 30, 2);
            const qsizetype recordLength = 46 + nameLength + extraLength + le(record + 32, 2);
            if (recordLength > limit - at || nameLength == 0 || nameLength > 255 || le(record + 20, 4) == 0xFFFFFFFFu
                || le(record + 24, 4) == 0xFFFFFFFFu || le(record + 42, 4) == 0xFFFFFFFFu || le(record + 34, 2) == 0xFFFF)
                return false;
            const char* name = record + 46;
            if (!std::all_of(name, name + nameLength, [](char c) { return c > 0 && c < 0x7F; }))
                return false;
            // Extra fields tile their area exactly; none is a zip64 field.
            for (qsizetype e = 0; e < extraLength;) {
                const char* field = name + nameLength + e;
                if (extraLength - e < 4 || le(field, 2) == 0x0001 || le(field + 2, 2) > quint32(extraLength - e - 4))
                    return false;
                e += 4 + qsizetype(le(field + 2, 2));
            }
            m_entries.append({QString::fromLatin1(name, nameLength), qint64(le(record + 24, 4))});
            m_positions.append({quint64(start + at), quint64(i)});
            at += recordLength;
        }
        return true;
    }

    // A stored entry read straight from the archive's bytes: the zip library
    // sets up a read buffer and a stream for each entry, which cost more than
    // a small part. False for anything but a plain stored entry whose headers
    // agree and whose checksum holds; the library then reads it as before.
    bool readStored(qsizetype index, QByteArray& into, qint64 limit)
    {
        QIODevice* device = m_zip.getIoDevice();
        const qint64 record = qint64(m_positions[index].pos_in_zip_directory);
        char central[46];
        if (!device || !device->seek(record) || device->read(central, 46) != 46 || le(central, 4) != 0x02014b50)
            return false;
        const quint32 flags = le(central + 8, 2);
        const quint32 crc = le(central + 16, 4);
        const quint32 size = le(central + 20, 4);
        // Stored, not encrypted, no zip64 sizes, within the limit.
        if (le(central + 10, 2) != 0 || (flags & 1) || size != le(central + 24, 4) || size == 0xFFFFFFFFu || qint64(size) > limit)
            return false;
        const qint64 local = le(central + 42, 4);
        char header[30];
        if (!device->seek(local) || device->read(header, 30) != 30 || le(header, 4) != 0x04034b50 || le(header + 8, 2) != 0
            || le(header + 26, 2) != le(central + 28, 2))
            return false;
        // Without a data descriptor the local header repeats the checksum and sizes.
        if (!(le(header + 6, 2) & 8) && (le(header + 14, 4) != crc || le(header + 18, 4) != size || le(header + 22, 4) != size))
            return false;
        into.resize(qsizetype(size));
        if (!device->seek(local + 30 + le(header + 26, 2) + le(header + 28, 2)) || device->read(into.data(), size) != qint64(size))
            return false;
        return QuaCrc32().calculate(into) == crc;
    }

    QuaZip m_zip;
    QList<Entry> m_entries;
    QList<unz64_file_pos> m_positions;
    std::unique_ptr<QuaZipFile> m_entry;
};

class QuaZipWriter final : public ZipWriter {
public:
    explicit QuaZipWriter(QIODevice* target) : m_zip(target) {}

    bool open() { return m_zip.open(QuaZip::mdCreate); }

    bool addEntry(const QString& name, const QByteArray& data) override
    {
        QuaZipFile entry(&m_zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || entry.write(data) != data.size()) {
            m_failed = true;
            return false;
        }
        entry.close();
        if (entry.getZipError() != 0)
            m_failed = true;
        return !m_failed;
    }

    bool finish() override
    {
        m_zip.close();
        return !m_failed && m_zip.getZipError() == 0;
    }

private:
    QuaZip m_zip;
    bool m_failed = false;
};

} // namespace

} // namespace ferrolyn

extern "C" Q_DECL_EXPORT ferrolyn::ZipReader* ferrolyn_zip_open_reader(QIODevice* source)
{
    if (!source)
        return nullptr;
    auto reader = std::make_unique<ferrolyn::QuaZipReader>(source);
    return reader->open(true) ? reader.release() : nullptr;
}

extern "C" Q_DECL_EXPORT ferrolyn::ZipReader* ferrolyn_zip_open_reader_library_listed(QIODevice* source)
{
    if (!source)
        return nullptr;
    auto reader = std::make_unique<ferrolyn::QuaZipReader>(source);
    return reader->open(false) ? reader.release() : nullptr;
}

extern "C" Q_DECL_EXPORT ferrolyn::ZipWriter* ferrolyn_zip_open_writer(QIODevice* target)
{
    if (!target)
        return nullptr;
    auto writer = std::make_unique<ferrolyn::QuaZipWriter>(target);
    return writer->open() ? writer.release() : nullptr;
}

static_assert(std::is_same_v<decltype(&ferrolyn_zip_open_reader), ferrolyn::ZipReaderOpenFunction>,
              "the exported entry must match the app's declaration");
static_assert(std::is_same_v<decltype(&ferrolyn_zip_open_reader_library_listed), ferrolyn::ZipReaderOpenFunction>,
              "the exported entry must match the app's declaration");
static_assert(std::is_same_v<decltype(&ferrolyn_zip_open_writer), ferrolyn::ZipWriterOpenFunction>,
              "the exported entry must match the app's declaration");
