#pragma once

// libxlsxwriter, loaded into a link namespace of its own.
//
// libxlsxwriter packs through the system minizip, and QuaZip exports its own
// functions under the same minizip names. In one namespace QuaZip's copies win
// and the writer's packager calls them with the wrong arguments, so the writer
// gets a private copy of itself and its dependencies instead.

#include <QByteArray>

#include <xlsxwriter.h>

#include <functional>

namespace ferrolyn {

struct XlsxWriterLibrary {
    decltype(&::workbook_new) workbookNew = nullptr;
    decltype(&::workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&::workbook_add_format) addFormat = nullptr;
    decltype(&::workbook_close) close = nullptr;
    decltype(&::worksheet_write_string) writeString = nullptr;
    decltype(&::worksheet_write_number) writeNumber = nullptr;
    decltype(&::worksheet_set_default_row) setDefaultRow = nullptr;
    decltype(&::format_set_font_name) setFontName = nullptr;
    decltype(&::format_set_font_size) setFontSize = nullptr;
    decltype(&::format_set_font_color) setFontColor = nullptr;
    decltype(&::format_set_bold) setBold = nullptr;
    decltype(&::format_set_border) setBorder = nullptr;
    decltype(&::format_set_pattern) setPattern = nullptr;
    decltype(&::format_set_bg_color) setBgColor = nullptr;
    decltype(&::lxw_strerror) strerror = nullptr;

    // Loaded once; throws PoExportError when the library cannot be loaded.
    static const XlsxWriterLibrary& get();
};

// Creates a workbook in a temporary file, lets `write` fill it, closes it (also
// when `write` throws) and returns the file's bytes. Throws PoExportError.
QByteArray buildXlsxWorkbook(const std::function<void(const XlsxWriterLibrary&, lxw_workbook*)>& write);

} // namespace ferrolyn
