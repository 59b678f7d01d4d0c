#pragma once

// "Export to Excel" of a draft: header rows, a table of the lines and totals,
// every cell a text cell, saved where the buyer chooses.

#include "features/purchase_order/models/po_draft_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <stdexcept>
#include <vector>

namespace ferrolyn {

class PoExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The xlsx bytes of the draft. Throws PoExportError when the workbook cannot be built.
QByteArray buildPoDraftWorkbook(const PoDraftModel& draft, bool isZdx, const std::vector<PoDraftLineModel>& lines);

// Offers the workbook to the save dialog as the sanitised Job/PO + ".xlsx".
// False when the buyer cancels; failures propagate.
QCoro::Task<bool> exportPoDraftToExcel(PoDraftModel draft, bool isZdx, std::vector<PoDraftLineModel> lines);

// The workbook with the default column width of 14.43 and the Arial 10 black
// default font, which the writer has no setting for.
QByteArray applyXlsxTemplateDefaults(const QByteArray& xlsx);

// Whole numbers without decimals, others in their shortest form ("1e-7" below 0.000001).
QString poExcelNumber(double value);
// ISO date or date-time as "June 01, 2026, 12:00 AM"; any other text unchanged.
QString poExcelLongDate(const QString& text);
// Forbidden file-name characters removed, white-space runs as "_", at most 255 characters.
QString sanitizePoFileName(const QString& name);

} // namespace ferrolyn
