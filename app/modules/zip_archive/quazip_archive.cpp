// The zip module (libapp_zip.so): ZipReader and ZipWriter over QuaZip. It
// links Qt and QuaZip only, never the app library.

#include "core/files/zip_archive.h"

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

    bool open()
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            return false;
        // Names and sizes only, with each entry's place for reading it again:
        // a full file info also converts dates and copies extra fields.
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
    static quint32 le(const char* p, int bytes)
    {
        quint32 value = 0;
        for (int i = bytes; i-- > 0;)
            value = (value << 8) | uchar(p[i]);
        return value;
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
static_assert(std::is_same_v<decltype(&ferrolyn_zip_open_writer), ferrolyn::ZipWriterOpenFunction>,
              "the exported entry must match the app's declaration");
