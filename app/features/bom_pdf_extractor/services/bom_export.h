#pragma once

// The extracted-rows grid as an xlsx workbook: a name and time header, one
// bold heading per shown column, the rows with every other one shaded.

#include "features/bom_pdf_extractor/models/bom_box.h"
#include "features/bom_pdf_extractor/models/bom_models.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ferrolyn {

inline constexpr quint32 kBomExportBandFill = 0xF2F2F2;

// Throws PoExportError when the workbook cannot be built.
QByteArray buildBomExportBytes(const std::optional<QString>& bomName, const QList<BomBoxType>& columns,
                               const QList<BomExtractedRow>& rows, const QDateTime& exportedAt);
QByteArray buildBomExportBytes(const std::optional<QString>& bomName, const QList<BomBoxType>& columns,
                               const QList<BomExtractedRow>& rows);

QString buildBomExportFileName(const std::optional<QString>& bomName, const QDateTime& at);
QString buildBomExportFileName(const std::optional<QString>& bomName);

// The loaded file's name without a trailing ".pdf" (any case).
std::optional<QString> bomExportNameOf(const std::optional<QString>& fileName);

} // namespace ferrolyn
