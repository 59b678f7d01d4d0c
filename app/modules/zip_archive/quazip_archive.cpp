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
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <type_traits>

namespace ferrolyn {

namespace {

class QuaZipReader final : public ZipReader {
public:
    // `own`: the entries are listed, and read where plain, from the archive's
    // bytes, and an archive in memory opens the zip library only when it is
    // needed; otherwise, or when false, everything goes through the library.
    QuaZipReader(QIODevice* source, bool own) : m_source(source), m_own(own) {}

    ~QuaZipReader() override
    {
        m_entry.reset();
        // The library closes the source with itself; one it never opened is closed the same way.
        if (!m_zip)
            m_source->close();
    }

    bool open()
    {
        if (m_own && inMemory()) {
            switch (listInMemory()) {
            case Listing::Plain:
                m_plain = true;
                return true;
            case Listing::NoArchive:
                return false;
            case Listing::Other:
                m_entries.clear();
                m_positions.clear();
                break;
            }
        }
        if (!openLibrary())
            return false;
        if (m_own && listPlain()) {
            m_plain = true;
            return true;
        }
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
        if (!openLibrary())
            return nullptr;
        if (!m_zip->setCurrentFile(name, cs == Qt::CaseSensitive ? QuaZip::csSensitive : QuaZip::csInsensitive)) {
            if (missing)
                *missing = true;
            return nullptr;
        }
        m_entry = std::make_unique<QuaZipFile>(&*m_zip);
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
        if (m_plain && readPlain(index, into, limit))
            return ReadStatus::Ok;
        into.resize(0);
        unzFile unz = openLibrary() ? m_zip->getUnzFile() : nullptr;
        const unz64_file_pos position = m_positions[index];
        if (!unz || unzGoToFilePos64(unz, &position) != UNZ_OK || unzOpenCurrentFile(unz) != UNZ_OK)
            return ReadStatus::CannotOpen;
        // Room for the declared size and one byte more, which tells an entry
        // that ends at the limit from one that goes on; the declared size can
        // lie, so it only sets the first allocation.
        const qint64 declared = std::clamp<qint64>(m_entries[index].uncompressedSize, 0, std::min<qint64>(limit, kFirstRoom));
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
        // The checksum is checked when the whole entry was read. The library
        // checks it only once the declared size was read, and takes a stream
        // that ends before it: that entry lost its end.
        if (unzCloseCurrentFile(unz) != UNZ_OK && status == ReadStatus::Ok)
            status = ReadStatus::Failed;
        if (status == ReadStatus::Ok && used < m_entries[index].uncompressedSize)
            status = ReadStatus::Failed;
        into.resize(std::min<qsizetype>(used, qsizetype(limit)));
        return status;
    }

private:
    // The most a whole read sets aside before the entry shows its size.
    static constexpr qint64 kFirstRoom = 1 << 20;
    // The end record with no comment.
    static constexpr qint64 kTail = 22;

    enum class Listing { Plain, NoArchive, Other };

    // A little-endian field of two or four bytes, read whole rather than byte by byte.
    static quint32 le(const char* p, int bytes)
    {
        return bytes == 4 ? qFromLittleEndian<quint32>(p) : qFromLittleEndian<quint16>(p);
    }

    // Whether `bytes` hold a zip64 locator's signature anywhere: found from
    // each 'P' on, which leaves the search of the rest to memchr.
    static bool holdsLocator(QByteArrayView bytes)
    {
        return std::string_view(bytes.data(), size_t(bytes.size())).find(std::string_view("PK\x06\x07", 4)) != std::string_view::npos;
    }

    bool openLibrary()
    {
        if (m_zip)
            return m_zipOpen;
        m_zip.emplace(m_source);
        m_zip->setUtf8Enabled(true);
        m_zipOpen = m_zip->open(QuaZip::mdUnzip);
        return m_zipOpen;
    }

    // Whether the source is a buffer open for plain reading that holds the
    // whole archive, which is then read where it is.
    bool inMemory()
    {
        auto* buffer = qobject_cast<QBuffer*>(m_source);
        if (!buffer || !buffer->isReadable() || (buffer->openMode() & QIODevice::Text))
            return false;
        m_buffer = buffer;
        m_size = buffer->data().size();
        return true;
    }

    // The archive's bytes while they are still those it was listed from.
    bool bytes(QByteArrayView& view) const
    {
        if (!m_buffer || m_buffer->data().size() != m_size)
            return false;
        view = m_buffer->data();
        return true;
    }

    // Names and sizes only, with each entry's place for reading it again:
    // a full file info also converts dates and copies extra fields.
    bool listThroughLibrary()
    {
        unzFile unz = m_zip->getUnzFile();
        for (bool more = m_zip->goToFirstFile(); more; more = m_zip->goToNextFile()) {
            unz_file_info64 info;
            unz64_file_pos position;
            const QString name = m_zip->getCurrentFileName();
            if (m_zip->getZipError() != UNZ_OK
                || unzGetCurrentFileInfo64(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
                || unzGetFilePos64(unz, &position) != UNZ_OK)
                return false;
            m_entries.append({name, static_cast<qint64>(info.uncompressed_size)});
            m_positions.append(position);
        }
        return m_zip->getZipError() == UNZ_OK;
    }

    // An archive in memory without the library: Plain when its directory is
    // plain (listed then), NoArchive when it holds no end record the library
    // could find, Other for anything the library has to read.
    Listing listInMemory()
    {
        QByteArrayView all;
        bytes(all);
        if (all.lastIndexOf(QByteArrayView("PK\x05\x06", 4)) < 0 && !holdsLocator(all))
            return Listing::NoArchive;
        if (all.size() < kTail)
            return Listing::Other;
        // One disk, with the entry counts agreeing; listDirectory checks the rest of the end record.
        const char* record = all.constData() + all.size() - kTail;
        if (le(record + 4, 2) != 0 || le(record + 6, 2) != 0 || le(record + 8, 2) != le(record + 10, 2))
            return Listing::Other;
        return listDirectory(all, 0, le(record + 16, 4), le(record + 8, 2)) ? Listing::Plain : Listing::Other;
    }

    // The entries read from the central directory's bytes in one pass, which
    // the library walks with several small reads and a name buffer an entry.
    // Only for a plain directory where the library found it.
    bool listPlain()
    {
        QIODevice* device = m_zip->getIoDevice();
        unzFile unz = m_zip->getUnzFile();
        unz_global_info64 global;
        unz64_file_pos first;
        if (!device || !unz || unzGetGlobalInfo64(unz, &global) != UNZ_OK || unzGetFilePos64(unz, &first) != UNZ_OK
            || first.num_of_file != 0)
            return false;
        const qint64 size = device->size();
        const qint64 start = qint64(first.pos_in_zip_directory);
        if (size < kTail || start < 0 || start > size - kTail)
            return false;
        const qint64 from = std::min(start, std::max<qint64>(0, size - 0x10000 - kTail));
        QByteArray copy(qsizetype(size - from), Qt::Uninitialized);
        if (!device->seek(from) || device->read(copy.data(), copy.size()) != copy.size())
            return false;
        return listDirectory(copy, from, start, global.number_entry);
    }

    // `bytes` is the archive from `from` to its end, where the library
    // searches for an end record or a zip64 locator. Plain: one end record,
    // last in the archive, no comment, nothing before the archive, no zip64
    // locator or field, `count` entries (at least one), every record and its
    // extra fields within the directory at `start`, short ASCII names.
    bool listDirectory(QByteArrayView bytes, qint64 from, qint64 start, quint64 count)
    {
        const qint64 size = from + bytes.size();
        if (count == 0 || count >= 0xFFFF || bytes.size() < kTail || start < from || start > size - kTail)
            return false;
        const qsizetype endAt = bytes.size() - kTail;
        const char* end = bytes.constData() + endAt;
        if (le(end, 4) != 0x06054b50 || le(end + 10, 2) != count || le(end + 12, 4) != quint64(size - kTail - start)
            || le(end + 16, 4) != quint64(start) || le(end + 20, 2) != 0)
            return false;
        if (bytes.lastIndexOf(QByteArrayView("PK\x05\x06", 4)) != endAt || holdsLocator(bytes))
            return false;
        const QByteArrayView directory = bytes.sliced(start - from);
        m_entries.reserve(qsizetype(count));
        m_positions.reserve(qsizetype(count));
        qsizetype at = 0;
        const qsizetype limit = directory.size() - kTail;
        for (qsizetype i = 0; i < qsizetype(count); ++i) {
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

    // `length` bytes of the archive at `at`: a view into an archive in
    // memory, else read into `copy`.
    bool archiveBytes(qint64 at, qint64 length, QByteArray& copy, QByteArrayView& out)
    {
        QByteArrayView all;
        if (bytes(all)) {
            if (at < 0 || length < 0 || at > all.size() || length > all.size() - at)
                return false;
            out = all.sliced(qsizetype(at), qsizetype(length));
            return true;
        }
        QIODevice* device = m_zip ? m_zip->getIoDevice() : nullptr;
        if (!device || at < 0 || length < 0 || length > device->size())
            return false;
        copy.resize(qsizetype(length));
        if (!device->seek(at) || device->read(copy.data(), length) != length)
            return false;
        out = copy;
        return true;
    }

    // A plain entry of a plain archive read straight from its bytes: the zip
    // library sets up a read buffer, an inflate state and its window for
    // each entry, which cost more than a small part. False for anything but
    // a stored or deflated entry whose headers agree, within `limit`, that
    // inflates to exactly its declared size and checksum; the library then
    // reads it and tells what went wrong.
    bool readPlain(qsizetype index, QByteArray& into, qint64 limit)
    {
        QByteArray centralCopy, headerCopy, dataCopy;
        QByteArrayView central;
        if (!archiveBytes(qint64(m_positions[index].pos_in_zip_directory), 46, centralCopy, central) || le(central.data(), 4) != 0x02014b50)
            return false;
        const quint32 flags = le(central.data() + 8, 2);
        const quint32 method = le(central.data() + 10, 2);
        const quint32 crc = le(central.data() + 16, 4);
        const quint32 packed = le(central.data() + 20, 4);
        const quint32 size = le(central.data() + 24, 4);
        const quint32 nameLength = le(central.data() + 28, 2);
        const qint64 local = le(central.data() + 42, 4);
        // Not encrypted, no zip64 sizes, within the limit and the first room.
        if ((method != 0 && method != 8) || (flags & 1) || (method == 0 && packed != size) || packed == 0xFFFFFFFFu
            || size == 0xFFFFFFFFu || qint64(size) > limit || (method == 8 && size > kFirstRoom))
            return false;
        QByteArrayView header;
        if (!archiveBytes(local, 30, headerCopy, header) || le(header.data(), 4) != 0x04034b50 || le(header.data() + 8, 2) != method
            || le(header.data() + 26, 2) != nameLength)
            return false;
        // Without a data descriptor the local header repeats the checksum and sizes.
        if (!(le(header.data() + 6, 2) & 8)
            && (le(header.data() + 14, 4) != crc || le(header.data() + 18, 4) != packed || le(header.data() + 22, 4) != size))
            return false;
        QByteArrayView data;
        if (!archiveBytes(local + 30 + nameLength + le(header.data() + 28, 2), packed, dataCopy, data))
            return false;
        into.resize(qsizetype(size));
        if (method == 0)
            std::copy(data.begin(), data.end(), into.begin());
        else if (size > 0 && !inflateWhole(data, into))
            return false;
        return QuaCrc32().calculate(into) == crc;
    }

    // `data` inflated raw into `into`, filled exactly and without an error.
    bool inflateWhole(QByteArrayView data, QByteArray& into)
    {
        if (!m_inflate) {
            m_inflate = std::make_unique<Inflater>();
            if (inflateInit2(&m_inflate->stream, -MAX_WBITS) != Z_OK) {
                m_inflate.reset();
                return false;
            }
        } else if (inflateReset(&m_inflate->stream) != Z_OK) {
            return false;
        }
        z_stream& stream = m_inflate->stream;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(into.data());
        stream.avail_out = uInt(into.size());
        const int status = inflate(&stream, Z_SYNC_FLUSH);
        return (status == Z_OK || status == Z_STREAM_END) && !stream.msg && stream.avail_out == 0;
    }

    // One inflate state a reader, reset for each entry.
    struct Inflater {
        z_stream stream{};
        ~Inflater() { inflateEnd(&stream); }
    };

    QIODevice* m_source;
    const bool m_own;
    std::optional<QuaZip> m_zip;   // opened when first needed
    bool m_zipOpen = false;
    QBuffer* m_buffer = nullptr;   // the source, when it holds the archive in memory
    qsizetype m_size = 0;          // the buffer's size when listed
    bool m_plain = false;          // listed from a plain directory, nothing before the archive
    QList<Entry> m_entries;
    QList<unz64_file_pos> m_positions;
    std::unique_ptr<QuaZipFile> m_entry;
    std::unique_ptr<Inflater> m_inflate;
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
    auto reader = std::make_unique<ferrolyn::QuaZipReader>(source, true);
    return reader->open() ? reader.release() : nullptr;
}

extern "C" Q_DECL_EXPORT ferrolyn::ZipReader* ferrolyn_zip_open_reader_library_listed(QIODevice* source)
{
    if (!source)
        return nullptr;
    auto reader = std::make_unique<ferrolyn::QuaZipReader>(source, false);
    return reader->open() ? reader.release() : nullptr;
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
