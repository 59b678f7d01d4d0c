#pragma once
// Value records that carry a bill of materials through the extractor: the
// loaded PDF, the text phrases of its pages, the extracted rows with their
// stored and wire forms, and the product-extract request body.
#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace ferrolyn {

// Changes for BomExtractedRow::copyWith: an unset member keeps the old value.
// `matchedProduct` set to an empty optional clears the product.
struct BomRowChanges {
    std::optional<QString> description;
    std::optional<QString> grade;
    std::optional<QString> length;
    std::optional<QString> lengthUm;
    std::optional<std::optional<QString>> matchedProduct;
    std::optional<int> matchedProductCount;
    std::optional<std::vector<Json>> matchedProducts;
    std::optional<QString> partNumber;
    std::optional<QString> quantity;
    std::optional<QString> quantityUm;
    std::optional<QString> searchString;
    std::optional<std::vector<Json>> selectedProducts;
    std::optional<QString> steelSpec;
};

// One line of the bill as the grid shows it.
struct BomExtractedRow {
    QString id;
    QString description;
    QString length;
    QString lengthUm;
    QString partNumber;
    QString quantity;
    QString quantityUm;
    QString steelSpec;
    QString grade;
    std::optional<QString> matchedProduct;
    Json confidence = 100; // integer or real, as stored
    QString status;
    QString searchString;
    QString splitString;
    int matchedProductCount = 0;
    std::vector<Json> matchedProducts;
    std::vector<Json> selectedProducts;

    struct Columns {
        QString length, lengthUm, partNumber, quantity, quantityUm, steelSpec, grade;
        QString searchString, splitString;
        std::vector<Json> matchedProducts, selectedProducts;
    };
    // A row built on the client: a fresh id, confidence 100, "APPROVED".
    static BomExtractedRow create(const QString& description, const std::optional<QString>& matchedProduct,
                                  int matchedProductCount, const Columns& columns = {});
    // The stored grid form; throws std::invalid_argument for a value of the wrong kind.
    static BomExtractedRow fromJson(const Json& map);
    Json toJson() const;
    BomExtractedRow copyWith(const BomRowChanges& changes) const;
    // One element of the product-extract request's "result".
    Json toWireResult(int productIndex, int totalPages) const;

    friend bool operator==(const BomExtractedRow&, const BomExtractedRow&) = default;
};

struct BomSubmissionPayload {
    std::optional<QString> fileName;
    std::optional<QString> actualFileName;
    std::optional<QString> status;
    std::optional<QString> s3Url;
    std::optional<QString> bomUploadId;
    int totalPages = 0;
    std::optional<QString> materialTotal;
    std::optional<QString> salesTax;
    std::optional<QString> totalWeight;
    std::optional<QString> totalPurchase;
    std::optional<QString> deposit;
    std::optional<QString> subscription;
    std::optional<QString> reviewStatus;
    std::optional<QString> line1;
    std::optional<QString> line2;
    std::optional<QString> city;
    std::optional<QString> stateId;
    std::optional<QString> zip;
    std::optional<QString> bomName;
    std::optional<QString> bomType;
    std::optional<QString> deliveryDate;
    QList<BomExtractedRow> rows;

    Json toJson() const;
    friend bool operator==(const BomSubmissionPayload&, const BomSubmissionPayload&) = default;
};

// The loaded PDF.
struct BomUploadModel {
    std::optional<QString> bomUploadId;
    QString fileName;
    QByteArray bytes;
    int pageCount = 0;
    bool isImageBased = false;
    std::optional<Json> textractResponse;
    QList<QSizeF> pageSizes;
    QList<int> pageRotations;

    // `textractResponse` is replaced only when one is given.
    BomUploadModel copyWith(const std::optional<QString>& newBomUploadId,
                            const std::optional<Json>& newTextractResponse) const;
    friend bool operator==(const BomUploadModel& a, const BomUploadModel& b)
    {
        return a.bomUploadId == b.bomUploadId && a.fileName == b.fileName && a.bytes == b.bytes
            && a.pageCount == b.pageCount && a.isImageBased == b.isImageBased && a.pageSizes == b.pageSizes
            && a.pageRotations == b.pageRotations && a.textractResponse == b.textractResponse;
    }
};

// A fragment of a phrase; PDF points, y measured up from the page bottom.
struct PdfTextItemPart {
    QString text;
    double x = 0;
    double y = 0; // bottom edge
    double width = 0;
    double height = 0;
    friend bool operator==(const PdfTextItemPart&, const PdfTextItemPart&) = default;
};

// One phrase of a page's text layer.
struct PdfTextItem {
    QString text;
    int pageNumber = 1;
    double x = 0;
    double y = 0; // bottom edge
    double width = 0;
    double height = 0;
    double pageWidth = 0;
    double pageHeight = 0;
    QList<PdfTextItemPart> parts;
    friend bool operator==(const PdfTextItem&, const PdfTextItem&) = default;
};

struct PageExtractionResult {
    QList<BomExtractedRow> rows;
    bool hasMultipleBoxes = false;
};

// Per box type with two or more boxes: the mean left edge of each box's captures.
struct BoxTypeAverageX {
    QList<double> averageXs;
};

} // namespace ferrolyn
