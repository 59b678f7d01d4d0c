#pragma once

// Zip archives through the zip module (libapp_zip.so, QuaZip and the
// libraries it loads), which is loaded the first time an archive is opened.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

namespace ferrolyn {

// The zip module cannot be loaded; what() is a sentence for the user.
class ZipModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZipReader {
public:
    struct Entry {
        QString name;
        qint64 uncompressedSize = 0; // as the archive declares it
    };
    virtual ~ZipReader() = default;

    // Every entry, folders too, in archive order.
    virtual const QList<Entry>& entries() const = 0;
    // The entry `name` open for reading; null when there is none (`*missing`
    // set) or it cannot be opened. The device lives until the next open.
    virtual QIODevice* openEntry(const QString& name, Qt::CaseSensitivity cs, bool* missing) = 0;
    // After the last open entry was read: whether the archive reported an error.
    virtual bool entryFailed() const = 0;

    enum class ReadStatus {
        Ok,
        CannotOpen,
        TooLarge,   // more than `limit` bytes inflate; `into` holds the first `limit`
        Failed,     // the data does not inflate or fails its checksum
    };
    // Entry `index` of entries() inflated whole into `into`, whose storage is
    // reused. Closes the device of the last openEntry.
    virtual ReadStatus readEntry(qsizetype index, QByteArray& into, qint64 limit) = 0;
};

class ZipWriter {
public:
    virtual ~ZipWriter() = default;
    virtual bool addEntry(const QString& name, const QByteArray& data) = 0;
    // Writes the directory; false when anything failed.
    virtual bool finish() = 0;
};

// A reader of the archive in `source` (open or not, kept open by the caller
// for the reader's life); null when it is not a readable zip archive. Throws
// ZipModuleError when the zip module cannot be loaded.
std::unique_ptr<ZipReader> openZipReader(QIODevice* source);
// A writer into `target`; null when it cannot be written. Throws ZipModuleError.
std::unique_ptr<ZipWriter> openZipWriter(QIODevice* target);

// The C entries the module exports.
using ZipReaderOpenFunction = ZipReader* (*)(QIODevice* source);
using ZipWriterOpenFunction = ZipWriter* (*)(QIODevice* target);
inline constexpr char kZipModule[] = "app_zip"; // libapp_zip.so
inline constexpr char kZipReaderSymbol[] = "ferrolyn_zip_open_reader";
inline constexpr char kZipWriterSymbol[] = "ferrolyn_zip_open_writer";
// A reader that lists and reads the entries through the zip library only, for
// checking the module's own listing and reads against it.
inline constexpr char kZipLibraryListedReaderSymbol[] = "ferrolyn_zip_open_reader_library_listed";

// Resolves `symbol` of the zip module `module`; throws ZipModuleError.
QFunctionPointer zipModuleEntry(const char* module, const char* symbol);

} // namespace ferrolyn
