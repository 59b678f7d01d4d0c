#pragma once

// Opening the product catalogue download: zero-IV hex -> AES-256-CBC ->
// base64 -> zlib (gzip when zlib fails) -> JSON list of rows, then the row
// normaliser and the product id mapping. Pure functions, safe on any thread;
// `openCatalogueOffThread` runs the whole chain on the thread pool.

#include "core/utils/json.h"
#include "features/auth_onboarding/catalogue_row.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

// A failure of the catalogue transfer that is not a crypto or request failure.
class CatalogueError : public std::runtime_error {
public:
    explicit CatalogueError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Product id (text) -> row. Shares the rows it indexes: string ids are
// views into the rows' own text, other ids are written out once, and the
// index is one open-addressing table of entry numbers.
class ProductMapping {
public:
    ProductMapping() = default;

    const CatalogueRow* find(const QString& productId) const;
    const CatalogueRow* find(std::string_view productIdUtf8) const;
    bool contains(const QString& productId) const { return find(productId) != nullptr; }
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    QList<QString> ids() const;

    // Same rows and same entries (values are immutable, so identity is
    // enough for the rows).
    bool operator==(const ProductMapping& other) const;

private:
    friend ProductMapping productMappingFromList(std::shared_ptr<const ProductRows> rows);
    struct Entry {
        std::string_view id;
        std::uint32_t row = 0;
        std::size_t hash = 0;
    };
    // The table slot holding `id`, or the empty one where it would go.
    std::size_t slotOf(std::string_view id, std::size_t hash) const;

    std::shared_ptr<const ProductRows> m_rows;
    std::shared_ptr<const std::string> m_ownText; // ids that are not strings, as text
    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_table; // entry number + 1; 0 is free
};

// "Product_ID", else "product_id", else "id", as text; none without any.
std::optional<QString> productIdOf(const Json& row);
std::optional<QString> productIdOf(const CatalogueRow& row);

// One entry per row with an id; a later row with the same id wins.
ProductMapping productMappingFromList(std::shared_ptr<const ProductRows> rows);

// A normalised copy of one row: the unit "ea" becomes "pc" in pricing,
// increment and bundle keys, and the two dropdown option texts.
Json normalizeProductRow(const Json& row); // other values as they are
ProductRows normalizeProductCatalog(const ProductRows& rows);

// Split at ",", trim and lower-case each part, join with ",", then the first
// "ea" of the whole text becomes "pc".
QString normalizeDropdownOptions(const QString& text);

// Decrypts and decompresses the catalogue body; the rows that are objects, in
// order. Crypto and decompress failures pass on (CryptoError); a value that
// is not a list fails with "Product catalog decompress expected a JSON list,
// got <kind>".
ProductRows openProductCatalog(const QString& cipherHex, const QString& keyText);

struct OpenedCatalogue {
    std::shared_ptr<const ProductRows> rows;
    ProductMapping mapping; // empty for raw rows
    qsizetype decryptedChars = 0;
};

enum class CatalogueForm { raw, normalised };

// The whole chain on one thread; `normalised` also builds the mapping.
OpenedCatalogue openCatalogue(const QString& cipherHex, const QString& keyText, CatalogueForm form);
// The same over the hex as the download's UTF-8 bytes, read without a UTF-16
// copy; the same results and failures.
OpenedCatalogue openCatalogue(QByteArrayView cipherHexUtf8, const QString& keyText, CatalogueForm form);

// `openCatalogue` on the global thread pool; the caller's thread resumes with
// the result or the failure the chain threw.
QCoro::Task<OpenedCatalogue> openCatalogueOffThread(QString cipherHex, QString keyText, CatalogueForm form);
QCoro::Task<OpenedCatalogue> openCatalogueOffThread(QByteArray cipherHexUtf8, QString keyText, CatalogueForm form);

} // namespace ferrolyn
