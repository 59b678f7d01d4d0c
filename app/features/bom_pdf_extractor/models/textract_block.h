#pragma once
// Typed reading of the "Blocks" of an OCR reply (the AWS Textract shape).
// Coordinates are fractions of the page, origin top-left.
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ferrolyn {

enum class TextractBlockTypeId {
    word, line, page, table, cell, mergedCell, tableTitle, layoutHeader, layoutFooter, layoutTitle,
    layoutText, layoutTable, layoutPageNumber, layoutSectionHeader, unknown
};
TextractBlockTypeId textractBlockTypeFromRaw(const QString& raw);

struct TextractBoundingBox {
    double height = 0;
    double left = 0;
    double top = 0;
    double width = 0;
    static TextractBoundingBox fromJson(const Json& map);
    Json toJson() const;
    friend bool operator==(const TextractBoundingBox&, const TextractBoundingBox&) = default;
};

struct TextractPoint {
    double x = 0;
    double y = 0;
    static TextractPoint fromJson(const Json& map);
    Json toJson() const;
    friend bool operator==(const TextractPoint&, const TextractPoint&) = default;
};

struct TextractGeometry {
    TextractBoundingBox boundingBox;
    QList<TextractPoint> polygon;
    static TextractGeometry fromJson(const Json& map);
    Json toJson() const;
    friend bool operator==(const TextractGeometry&, const TextractGeometry&) = default;
};

// The block class that a block type selects.
enum class TextractBlockClass { word, line, page, table, cell, layout };

// One block; the fields after `confidence` belong to the classes noted.
struct TextractBlock {
    TextractBlockClass blockClass = TextractBlockClass::layout;
    QString blockType;
    QString id;
    int page = 1;
    TextractGeometry geometry;
    std::optional<double> confidence;
    QString text;                        // word, line
    std::optional<QString> textType;     // word
    int rowIndex = 0;                    // cell
    int columnIndex = 0;                 // cell
    int rowSpan = 1;                     // cell
    int columnSpan = 1;                  // cell
    std::optional<QStringList> entityTypes; // table, cell
    std::optional<QStringList> childIds; // all but word

    // Throws std::invalid_argument for a missing or mistyped required value.
    static TextractBlock fromJson(const Json& map);
    friend bool operator==(const TextractBlock&, const TextractBlock&) = default;
};

} // namespace ferrolyn
