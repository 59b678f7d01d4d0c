/*
 * Converts grid rows and uploads between their in-memory form and JSON. A row has two JSON shapes:
 * the stored one, which toJson writes and fromJson reads back, and the wire one, which
 * BomSubmissionPayload::toJson assembles from toWireResult for each row. Reading is lenient about
 * absent fields, which take defaults, but strict about types, where a wrong kind throws
 * std::invalid_argument naming the field. The copyWith methods return changed copies and leave the
 * original untouched.
 */
#include "features/bom_pdf_extractor/models/bom_models.h"

#include <QUuid>
#include <stdexcept>

namespace ferrolyn {

namespace {

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

[[noreturn]] void wrongKind(const char* key)
{
    throw std::invalid_argument(std::string("BOM row field \"") + key + "\" has the wrong type");
}

// Absent and null are treated alike. The pointer leads into `map`, so it is valid only while that
// object lives unchanged.
const Json* presentMember(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString textField(const Json& map, const char* key, const QString& fallback = QStringLiteral(""))
{
    const Json* v = presentMember(map, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        wrongKind(key);
    return fromStd(v->get<std::string>());
}

// One element that is not an object rejects the whole list; nothing is dropped silently.
std::vector<Json> rowsField(const Json& map, const char* key)
{
    const Json* v = presentMember(map, key);
    if (!v)
        return {};
    if (!v->is_array())
        wrongKind(key);
    std::vector<Json> out;
    for (const Json& e : *v) {
        if (!e.is_object())
            wrongKind(key);
        out.push_back(e);
    }
    return out;
}

// Empty text becomes null here, whereas optionalTextJson keeps an empty string and gives null only
// for an unset value.
Json textOrNull(const QString& s)
{
    return s.isEmpty() ? Json(nullptr) : Json(toStd(s));
}

Json optionalTextJson(const std::optional<QString>& s)
{
    return s ? Json(toStd(*s)) : Json(nullptr);
}

// Rows without a usable "Product_ID" are skipped, so the result can be shorter than the input:
// [{"Product_ID": 7}, {"Product_ID": null}, {}] gives [7].
Json productIds(const std::vector<Json>& rows)
{
    Json ids = Json::array();
    for (const Json& r : rows) {
        if (!r.is_object())
            continue;
        const auto it = r.find("Product_ID");
        if (it != r.end() && !it->is_null())
            ids.push_back(*it);
    }
    return ids;
}

} // namespace

// A newly extracted row starts with confidence 100 and status APPROVED, unlike a stored row
// lacking those fields, which fromJson reads as 0 and PENDING.
BomExtractedRow BomExtractedRow::create(const QString& description, const std::optional<QString>& matchedProduct,
                                        int matchedProductCount, const Columns& c)
{
    BomExtractedRow r;
    r.id = freshId();
    r.description = description;
    r.length = c.length;
    r.lengthUm = c.lengthUm;
    r.partNumber = c.partNumber;
    r.quantity = c.quantity;
    r.quantityUm = c.quantityUm;
    r.steelSpec = c.steelSpec;
    r.grade = c.grade;
    r.matchedProduct = matchedProduct;
    r.confidence = 100;
    r.status = QStringLiteral("APPROVED");
    r.searchString = c.searchString;
    r.splitString = c.splitString;
    r.matchedProductCount = matchedProductCount;
    r.matchedProducts = c.matchedProducts;
    r.selectedProducts = c.selectedProducts;
    return r;
}

BomExtractedRow BomExtractedRow::fromJson(const Json& map)
{
    if (!map.is_object())
        throw std::invalid_argument("BOM row is not an object");
    BomExtractedRow r;
    // A stored row without an id gets a new one, so reading the same JSON twice gives two
    // different ids. An id that is present is kept, even an empty one.
    r.id = textField(map, "id", freshId());
    r.description = textField(map, "description");
    r.length = textField(map, "length");
    r.lengthUm = textField(map, "lengthUm");
    r.partNumber = textField(map, "partNumber");
    r.quantity = textField(map, "quantity");
    r.quantityUm = textField(map, "quantityUm");
    r.steelSpec = textField(map, "specification");
    r.grade = textField(map, "grade");
    if (const Json* v = presentMember(map, "matchedProduct")) {
        if (!v->is_string())
            wrongKind("matchedProduct");
        r.matchedProduct = fromStd(v->get<std::string>());
    }
    if (const Json* v = presentMember(map, "confidence")) {
        if (!v->is_number())
            wrongKind("confidence");
        // The JSON number is kept as it is, so an integer or a fraction is written back in the
        // same form.
        r.confidence = *v;
    } else {
        r.confidence = 0;
    }
    r.status = textField(map, "status", QStringLiteral("PENDING"));
    r.searchString = textField(map, "searchString");
    r.splitString = textField(map, "splitString");
    if (const Json* v = presentMember(map, "matchedProductCount")) {
        // Only integers pass: 3 is accepted, 3.0 throws. When the field is absent the member keeps
        // its initial value.
        if (!v->is_number_integer())
            wrongKind("matchedProductCount");
        r.matchedProductCount = v->get<int>();
    }
    r.matchedProducts = rowsField(map, "matchedProducts");
    r.selectedProducts = rowsField(map, "selectedProducts");
    return r;
}

// Writes every field under the key fromJson reads, so a row survives the round trip with its id.
// Only matchedProduct can be null; other empty texts are written as "".
Json BomExtractedRow::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["description"] = toStd(description);
    j["length"] = toStd(length);
    j["lengthUm"] = toStd(lengthUm);
    j["partNumber"] = toStd(partNumber);
    j["quantity"] = toStd(quantity);
    j["quantityUm"] = toStd(quantityUm);
    j["specification"] = toStd(steelSpec);
    j["grade"] = toStd(grade);
    j["matchedProduct"] = optionalTextJson(matchedProduct);
    j["confidence"] = confidence;
    j["status"] = toStd(status);
    j["searchString"] = toStd(searchString);
    j["splitString"] = toStd(splitString);
    j["matchedProductCount"] = matchedProductCount;
    j["matchedProducts"] = Json(matchedProducts);
    j["selectedProducts"] = Json(selectedProducts);
    return j;
}

// An unset change keeps the current value, while a set but empty text replaces it, which is how a
// cell is blanked. The id, status, confidence and splitString are carried over unchanged.
BomExtractedRow BomExtractedRow::copyWith(const BomRowChanges& c) const
{
    BomExtractedRow r = *this;
    r.description = c.description.value_or(description);
    r.grade = c.grade.value_or(grade);
    r.length = c.length.value_or(length);
    r.lengthUm = c.lengthUm.value_or(lengthUm);
    if (c.matchedProduct)
        r.matchedProduct = *c.matchedProduct;
    r.matchedProductCount = c.matchedProductCount.value_or(matchedProductCount);
    if (c.matchedProducts)
        r.matchedProducts = *c.matchedProducts;
    r.partNumber = c.partNumber.value_or(partNumber);
    r.quantity = c.quantity.value_or(quantity);
    r.quantityUm = c.quantityUm.value_or(quantityUm);
    r.searchString = c.searchString.value_or(searchString);
    if (c.selectedProducts)
        r.selectedProducts = *c.selectedProducts;
    r.steelSpec = c.steelSpec.value_or(steelSpec);
    return r;
}

// Part number, quantity and quantity unit are sent as null when empty; description, specification,
// grade and length are sent as "". The product lists are reduced to their ids.
Json BomExtractedRow::toWireResult(int productIndex, int totalPages) const
{
    Json j = Json::object();
    j["original_line_status"] = toStd(status);
    j["status"] = toStd(status);
    j["confidence"] = confidence;
    j["product_tag"] = textOrNull(partNumber);
    j["description"] = toStd(description);
    j["specification"] = toStd(steelSpec);
    j["grade"] = toStd(grade);
    j["length"] = toStd(length);
    j["search_string"] = toStd(searchString);
    // Both string fields carry the same searchString.
    j["pdf_string"] = toStd(searchString);
    j["split_string"] = toStd(splitString);
    j["shape"] = nullptr;
    j["qty"] = textOrNull(quantity);
    j["qty_unit"] = textOrNull(quantityUm);
    j["price_per_unit"] = "0.0000";
    j["price_unit"] = nullptr;
    j["weight_per_quantity"] = nullptr;
    // This is the row's stored count, not the length of the id list below, so the two can differ
    // when a matched row has no id.
    j["matched_product_count"] = matchedProductCount;
    j["matched_products"] = productIds(matchedProducts);
    j["selected_products"] = productIds(selectedProducts);
    j["current_page"] = 1;
    j["total_pages"] = totalPages;
    j["product_index"] = productIndex;
    j["domestic_material_only"] = nullptr;
    j["buyer_line_total"] = "0.0000";
    j["last_updated_product"] = 0;
    j["line_weight"] = "0.00";
    return j;
}

// Unset texts are sent as null, so the keys are present in every payload.
Json BomSubmissionPayload::toJson() const
{
    Json j = Json::object();
    j["file_name"] = optionalTextJson(fileName);
    j["actual_file_name"] = optionalTextJson(actualFileName);
    j["status"] = optionalTextJson(status);
    j["s3_url"] = optionalTextJson(s3Url);
    j["bom_upload_id"] = optionalTextJson(bomUploadId);
    j["total_pages"] = totalPages;
    j["material_total"] = optionalTextJson(materialTotal);
    j["sales_tax"] = optionalTextJson(salesTax);
    j["total_weight"] = optionalTextJson(totalWeight);
    j["total_purchase"] = optionalTextJson(totalPurchase);
    j["deposit"] = optionalTextJson(deposit);
    j["subscription"] = optionalTextJson(subscription);
    j["review_status"] = optionalTextJson(reviewStatus);
    j["line1"] = nullptr;
    j["line2"] = nullptr;
    j["city"] = optionalTextJson(city);
    j["state_id"] = optionalTextJson(stateId);
    j["zip"] = optionalTextJson(zip);
    j["bom_name"] = optionalTextJson(bomName);
    j["bom_type"] = optionalTextJson(bomType);
    j["delivery_date"] = optionalTextJson(deliveryDate);
    Json result = Json::array();
    for (int i = 0; i < rows.size(); ++i)
        result.push_back(rows[i].toWireResult(i + 1, totalPages));
    j["result"] = std::move(result);
    return j;
}

// The two arguments behave differently. The upload id is replaced every time, so passing none
// erases it, and a caller changing only the response must pass the current id again. The response
// is replaced only when one is given and cannot be cleared this way.
BomUploadModel BomUploadModel::copyWith(const std::optional<QString>& newBomUploadId,
                                        const std::optional<Json>& newTextractResponse) const
{
    BomUploadModel m = *this;
    m.bomUploadId = newBomUploadId;
    if (newTextractResponse)
        m.textractResponse = newTextractResponse;
    return m;
}

} // namespace ferrolyn
