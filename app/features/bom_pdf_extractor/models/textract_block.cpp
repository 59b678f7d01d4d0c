/*
 * Reads one OCR block from JSON into a typed record, and writes its geometry back out. Small
 * readers fetch one key each and settle whether an absent value is an error, a default or an empty
 * optional. TextractBlock::fromJson first reads what it needs from every block, then lets the
 * block type choose the class and the extra fields to read. A wrong kind of value usually throws
 * std::invalid_argument naming the key.
 */
#include "features/bom_pdf_extractor/models/textract_block.h"

#include <array>
#include <stdexcept>

namespace ferrolyn {

namespace {

[[noreturn]] void typeError(const char* key)
{
    throw std::invalid_argument(std::string("OCR block: \"") + key + "\" is missing or of the wrong type");
}

// Folds a missing key and an explicit null into one null pointer, so the readers below treat both
// alike. The result points into `map` and is valid only as long as that value is.
const Json* present(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

double number(const Json& map, const char* key)
{
    // A value that is not an object counts as lacking the key, so a polygon entry such as 5 fails
    // with the error for "X".
    const Json* v = map.is_object() ? present(map, key) : nullptr;
    if (!v || !v->is_number())
        typeError(key);
    return v->get<double>();
}

QString requiredText(const Json& map, const char* key)
{
    const Json* v = present(map, key);
    if (!v || !v->is_string())
        typeError(key);
    return fromStd(v->get<std::string>());
}

std::optional<QString> optionalText(const Json& map, const char* key)
{
    const Json* v = present(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        typeError(key);
    return fromStd(v->get<std::string>());
}

// The fallback covers only a missing or null value; a string still throws. A real number is cut
// toward zero, so 2.9 reads as 2.
int integer(const Json& map, const char* key, int fallback)
{
    const Json* v = present(map, key);
    if (!v)
        return fallback;
    if (!v->is_number())
        typeError(key);
    return v->is_number_integer() ? v->get<int>() : static_cast<int>(v->get<double>());
}

QStringList textList(const Json& list, const char* key)
{
    QStringList out;
    for (const Json& e : list) {
        if (!e.is_string())
            typeError(key);
        out << fromStd(e.get<std::string>());
    }
    return out;
}

// Joins the "Ids" of all relationship entries in their order, whatever else an entry says:
// ["a","b"] and ["c"] give a, b, c. Entries without "Ids" are passed over, and an empty total
// becomes no value, so "no children" has a single form.
std::optional<QStringList> readChildIds(const Json& map)
{
    const Json* rel = present(map, "Relationships");
    if (!rel)
        return std::nullopt;
    if (!rel->is_array())
        typeError("Relationships");
    QStringList ids;
    for (const Json& entry : *rel) {
        if (!entry.is_object())
            typeError("Relationships");
        if (const Json* list = present(entry, "Ids")) {
            if (!list->is_array())
                typeError("Ids");
            ids << textList(*list, "Ids");
        }
    }
    return ids.isEmpty() ? std::nullopt : std::optional<QStringList>(ids);
}

std::optional<QStringList> readEntityTypes(const Json& map)
{
    const Json* v = present(map, "EntityTypes");
    // Looser than the relationships: a value that is not an array reads as absent. Inside an
    // array, though, an element that is not a string throws.
    if (!v || !v->is_array() || v->empty())
        return std::nullopt;
    return textList(*v, "EntityTypes");
}

} // namespace

TextractBlockTypeId textractBlockTypeFromRaw(const QString& raw)
{
    // The position in this list is cast straight to the enum, so both must keep the same order:
    // "TABLE" at index 3 becomes `table`. A name added to one must go at the same place in the
    // other, before `unknown`.
    static const std::array<const char*, 14> names{
        "WORD", "LINE", "PAGE", "TABLE", "CELL", "MERGED_CELL", "TABLE_TITLE", "LAYOUT_HEADER", "LAYOUT_FOOTER",
        "LAYOUT_TITLE", "LAYOUT_TEXT", "LAYOUT_TABLE", "LAYOUT_PAGE_NUMBER", "LAYOUT_SECTION_HEADER"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (raw == QLatin1String(names[i]))
            return static_cast<TextractBlockTypeId>(i);
    }
    return TextractBlockTypeId::unknown;
}

TextractBoundingBox TextractBoundingBox::fromJson(const Json& map)
{
    // The values fill the members by position (height, left, top, width). All four are doubles, so
    // a swapped pair would still compile.
    return {number(map, "Height"), number(map, "Left"), number(map, "Top"), number(map, "Width")};
}

Json TextractBoundingBox::toJson() const
{
    Json j = Json::object();
    j["Height"] = height;
    j["Left"] = left;
    j["Top"] = top;
    j["Width"] = width;
    return j;
}

TextractPoint TextractPoint::fromJson(const Json& map)
{
    return {number(map, "X"), number(map, "Y")};
}

Json TextractPoint::toJson() const
{
    return Json::object({{"X", x}, {"Y", y}});
}

TextractGeometry TextractGeometry::fromJson(const Json& map)
{
    const Json* box = map.is_object() ? present(map, "BoundingBox") : nullptr;
    if (!box || !box->is_object())
        typeError("BoundingBox");
    TextractGeometry g{TextractBoundingBox::fromJson(*box), {}};
    // The polygon is optional, unlike the bounding box; without it the list stays empty.
    if (const Json* poly = present(map, "Polygon")) {
        if (!poly->is_array())
            typeError("Polygon");
        for (const Json& p : *poly)
            g.polygon.append(TextractPoint::fromJson(p));
    }
    return g;
}

Json TextractGeometry::toJson() const
{
    Json points = Json::array();
    for (const TextractPoint& p : polygon)
        points.push_back(p.toJson());
    Json j = Json::object();
    j["BoundingBox"] = boundingBox.toJson();
    j["Polygon"] = std::move(points);
    return j;
}

TextractBlock TextractBlock::fromJson(const Json& map)
{
    if (!map.is_object())
        typeError("Block");
    TextractBlock b;
    b.blockType = requiredText(map, "BlockType");
    b.id = requiredText(map, "Id");
    b.page = integer(map, "Page", 1);
    const Json* geometry = present(map, "Geometry");
    if (!geometry || !geometry->is_object())
        typeError("Geometry");
    b.geometry = TextractGeometry::fromJson(*geometry);
    // Confidence stays unset when absent, which keeps "not reported" apart from a reported 0.
    if (const Json* c = present(map, "Confidence")) {
        if (!c->is_number())
            typeError("Confidence");
        b.confidence = c->get<double>();
    }
    switch (textractBlockTypeFromRaw(b.blockType)) {
    case TextractBlockTypeId::word:
        b.blockClass = TextractBlockClass::word;
        b.text = optionalText(map, "Text").value_or(QString());
        b.textType = optionalText(map, "TextType");
        // Words leave before the child ids are read, so a word's "Relationships" are neither
        // stored nor checked.
        return b;
    case TextractBlockTypeId::line:
        b.blockClass = TextractBlockClass::line;
        b.text = optionalText(map, "Text").value_or(QString());
        break;
    case TextractBlockTypeId::page:
        b.blockClass = TextractBlockClass::page;
        break;
    case TextractBlockTypeId::table:
        b.blockClass = TextractBlockClass::table;
        b.entityTypes = readEntityTypes(map);
        break;
    case TextractBlockTypeId::cell:
    case TextractBlockTypeId::mergedCell:
        b.blockClass = TextractBlockClass::cell;
        b.rowIndex = integer(map, "RowIndex", 0);
        b.columnIndex = integer(map, "ColumnIndex", 0);
        b.rowSpan = integer(map, "RowSpan", 1);
        b.columnSpan = integer(map, "ColumnSpan", 1);
        b.entityTypes = readEntityTypes(map);
        break;
    default:
        // Table titles, layout types and unrecognised names all end here instead of failing;
        // `blockType` still holds the raw name to tell them apart.
        b.blockClass = TextractBlockClass::layout;
        break;
    }
    b.childIds = readChildIds(map);
    return b;
}

} // namespace ferrolyn
