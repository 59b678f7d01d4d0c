/*
 * Loads libxlsxwriter at run time and uses it to build a workbook in a temporary file.
 * XlsxWriterLibrary::get fills a process-wide table of function pointers once, and
 * buildXlsxWorkbook calls through that table: it creates the book, hands it to the callback,
 * closes it and reads the file back.
 */
#include "features/purchase_order/services/xlsx_writer_library.h"

#include "features/purchase_order/services/po_excel_export.h"

#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace ferrolyn {

namespace {

// A missing symbol is added to the list and does not stop the loading, so the error message can
// name all of them together.
template <typename F>
void resolve(void* handle, const char* name, F& target, std::string& missing)
{
    target = reinterpret_cast<F>(dlsym(handle, name));
    if (!target)
        missing += std::string(missing.empty() ? "" : ", ") + name;
}

} // namespace

const XlsxWriterLibrary& XlsxWriterLibrary::get()
{
    // The outcome is kept for the life of the process. The lambda returns normally even on
    // failure, so call_once does not run it again, and later calls throw the same stored message.
    static XlsxWriterLibrary lib;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        // RTLD_NOW makes an unresolved dependency fail here and not in the middle of an export.
        // The handle is not closed on success, because the function pointers are valid only while
        // the library stays loaded.
        void* handle = dlmopen(LM_ID_NEWLM, "libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            failure = std::string("The spreadsheet writer could not be loaded: ") + (why ? why : "unknown reason");
            return;
        }
        std::string missing;
        resolve(handle, "workbook_new", lib.workbookNew, missing);
        resolve(handle, "workbook_add_worksheet", lib.addWorksheet, missing);
        resolve(handle, "workbook_add_format", lib.addFormat, missing);
        resolve(handle, "workbook_close", lib.close, missing);
        resolve(handle, "worksheet_write_string", lib.writeString, missing);
        resolve(handle, "worksheet_write_number", lib.writeNumber, missing);
        resolve(handle, "worksheet_set_default_row", lib.setDefaultRow, missing);
        resolve(handle, "format_set_font_name", lib.setFontName, missing);
        resolve(handle, "format_set_font_size", lib.setFontSize, missing);
        resolve(handle, "format_set_font_color", lib.setFontColor, missing);
        resolve(handle, "format_set_bold", lib.setBold, missing);
        resolve(handle, "format_set_border", lib.setBorder, missing);
        resolve(handle, "format_set_pattern", lib.setPattern, missing);
        resolve(handle, "format_set_bg_color", lib.setBgColor, missing);
        resolve(handle, "lxw_strerror", lib.strerror, missing);
        if (!missing.empty())
            failure = "The spreadsheet writer lacks " + missing + ".";
    });
    if (!failure.empty())
        throw PoExportError(failure);
    return lib;
}

QByteArray buildXlsxWorkbook(const std::function<void(const XlsxWriterLibrary&, lxw_workbook*)>& write)
{
    // Removes the folder and the file in it when the function ends, by return or by exception.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw PoExportError("Could not create a temporary folder for the spreadsheet.");
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("export.xlsx")));
    const XlsxWriterLibrary& lib = XlsxWriterLibrary::get();
    lxw_workbook* book = lib.workbookNew(path.constData());
    if (!book)
        throw PoExportError("Could not create the spreadsheet.");
    try {
        write(lib, book);
    } catch (...) {
        // Closing also frees the workbook. Its result is ignored so that the callback's own
        // exception reaches the caller.
        lib.close(book);
        throw;
    }
    // The file is written by this call, so it must come before the reading. The book, its sheets
    // and formats are gone afterwards, even when an error is returned.
    const lxw_error err = lib.close(book);
    if (err != LXW_NO_ERROR)
        throw PoExportError(std::string("Could not write the spreadsheet: ") + lib.strerror(err));
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        throw PoExportError("Could not read the spreadsheet back.");
    return file.readAll();
}

} // namespace ferrolyn
