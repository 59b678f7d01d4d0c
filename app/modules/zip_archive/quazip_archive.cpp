// The zip module (libapp_zip.so): ZipReader and ZipWriter over QuaZip. It
// links Qt and QuaZip only, never the app library.

#include "core/files/zip_archive.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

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
        const QList<QuaZipFileInfo64> infos = m_zip.getFileInfoList64();
        if (m_zip.getZipError() != 0)
            return false;
        for (const QuaZipFileInfo64& info : infos)
            m_entries.append({info.name, static_cast<qint64>(info.uncompressedSize)});
        return true;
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

private:
    QuaZip m_zip;
    QList<Entry> m_entries;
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
