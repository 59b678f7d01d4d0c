/*
 * Opens zip readers and writers by looking up a C entry by name and casting it back to its real
 * function type. With FERROLYN_ZIP_LINKED the entries are linked in and matched by symbol;
 * otherwise resolveAppModuleEntry finds them at run time. Both lookups throw instead of returning
 * null, so the open functions call the result unchecked.
 */
#include "core/files/zip_archive.h"

#ifdef FERROLYN_ZIP_LINKED
extern "C" ferrolyn::ZipReader* ferrolyn_zip_open_reader(QIODevice* source);
extern "C" ferrolyn::ZipReader* ferrolyn_zip_open_reader_library_listed(QIODevice* source);
extern "C" ferrolyn::ZipWriter* ferrolyn_zip_open_writer(QIODevice* target);
#else
#include "core/platform/app_module.h"
#endif

namespace ferrolyn {

#ifdef FERROLYN_ZIP_LINKED
// The module name is ignored, as the entries belong to this same link.
QFunctionPointer zipModuleEntry(const char*, const char* symbol)
{
    if (qstrcmp(symbol, kZipReaderSymbol) == 0)
        return reinterpret_cast<QFunctionPointer>(&ferrolyn_zip_open_reader);
    if (qstrcmp(symbol, kZipLibraryListedReaderSymbol) == 0)
        return reinterpret_cast<QFunctionPointer>(&ferrolyn_zip_open_reader_library_listed);
    if (qstrcmp(symbol, kZipWriterSymbol) == 0)
        return reinterpret_cast<QFunctionPointer>(&ferrolyn_zip_open_writer);
    throw ZipModuleError("The zip reader could not be loaded: no such entry");
}
#else

QFunctionPointer zipModuleEntry(const char* module, const char* symbol)
{
    QString error;
    const QFunctionPointer entry = resolveAppModuleEntry(module, symbol, &error);
    if (!entry)
        throw ZipModuleError(("The zip reader could not be loaded: " + error).toStdString());
    return entry;
}
#endif

std::unique_ptr<ZipReader> openZipReader(QIODevice* source)
{
    const auto open = reinterpret_cast<ZipReaderOpenFunction>(zipModuleEntry(kZipModule, kZipReaderSymbol));
    // The raw pointer is owned from here on; a null one becomes an empty unique_ptr.
    return std::unique_ptr<ZipReader>(open(source));
}

std::unique_ptr<ZipWriter> openZipWriter(QIODevice* target)
{
    const auto open = reinterpret_cast<ZipWriterOpenFunction>(zipModuleEntry(kZipModule, kZipWriterSymbol));
    return std::unique_ptr<ZipWriter>(open(target));
}

} // namespace ferrolyn
