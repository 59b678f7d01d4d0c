#include "features/auth_onboarding/catalogue_pipeline.h"

#include "core/encryption/crypto_routines.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <functional>
#include <string_view>

namespace ferrolyn {

const CatalogueRow* ProductMapping::find(const QString& productId) const
{
    const auto it = m_index.constFind(productId);
    if (it == m_index.cend() || !m_rows)
        return nullptr;
    return &(*m_rows)[static_cast<std::size_t>(*it)];
}

std::optional<QString> productIdOf(const Json& row)
{
    if (!row.is_object())
        return std::nullopt;
    for (const char* key : {"Product_ID", "product_id", "id"}) {
        const auto it = row.find(key);
        if (it != row.end() && !it->is_null())
            return jsonToText(*it);
    }
    return std::nullopt;
}

std::optional<QString> productIdOf(const CatalogueRow& row)
{
    for (const char* key : {"Product_ID", "product_id", "id"}) {
        if (row.contains(key) && !row.isNull(key))
            return row.text(key);
    }
    return std::nullopt;
}

ProductMapping productMappingFromList(std::shared_ptr<const ProductRows> rows)
{
    QHash<QString, qsizetype> index;
    if (!rows)
        return {};
    index.reserve(static_cast<qsizetype>(rows->size()));
    for (std::size_t i = 0; i < rows->size(); ++i) {
        if (auto id = productIdOf((*rows)[i]))
            index.insert(*id, static_cast<qsizetype>(i));
    }
    return ProductMapping(std::move(rows), std::move(index));
}

Json normalizeProductRow(const Json& row)
{
    if (!row.is_object())
        return row;
    return ProductRows::fromJson({row}, true)[0].toJson();
}

ProductRows normalizeProductCatalog(const ProductRows& rows)
{
    return ProductRows::fromJson(rows.toJson(), true);
}

namespace {

// The objects of a decompressed list, in order.
std::vector<Json> rowsOfDecompressed(DecompressedData value)
{
    if (std::holds_alternative<QString>(value))
        throw CatalogueError(QStringLiteral("Product catalog decompress expected a JSON list, got string"));
    Json& json = std::get<Json>(value);
    if (!json.is_array())
        throw CatalogueError(QStringLiteral("Product catalog decompress expected a JSON list, got ")
                             + QString::fromLatin1(json.type_name()));
    std::vector<Json> rows;
    rows.reserve(json.size());
    for (Json& item : json) {
        if (item.is_object())
            rows.push_back(std::move(item));
    }
    return rows;
}

// The decrypted text's rows: read straight into the compact form, else (any
// text that reader declines) through the general decompress path, which
// decides and reports failures the same way.
ProductRows rowsOfPlain(const QString& plain, bool normalise)
{
    {
        const QByteArray bytes = crypto_detail::inflateText(plain, kMaxDecompressedBytes);
        if (auto rows = ProductRows::read(bytes.cbegin(), bytes.cend(), normalise))
            return std::move(*rows);
    }
    return ProductRows::fromJson(rowsOfDecompressed(crypto_detail::decompressData(plain, kMaxDecompressedBytes)),
                                 normalise);
}

} // namespace

ProductRows openProductCatalog(const QString& cipherHex, const QString& keyText)
{
    return rowsOfPlain(decryptData(cipherHex, keyText), false);
}

OpenedCatalogue openCatalogue(const QString& cipherHex, const QString& keyText, CatalogueForm form)
{
    OpenedCatalogue opened;
    const QString plain = decryptData(cipherHex, keyText);
    opened.decryptedChars = plain.size();
    const bool normalise = form == CatalogueForm::normalised;
    auto shared = std::make_shared<const ProductRows>(rowsOfPlain(plain, normalise));
    if (normalise)
        opened.mapping = productMappingFromList(shared);
    opened.rows = std::move(shared);
    return opened;
}

namespace {
struct WorkerResult {
    OpenedCatalogue value;
    std::exception_ptr error;
};
} // namespace

QCoro::Task<OpenedCatalogue> openCatalogueOffThread(QString cipherHex, QString keyText, CatalogueForm form)
{
    // Exceptions cross the thread as an exception_ptr and are rethrown here.
    QFuture<WorkerResult> future = QtConcurrent::run([cipherHex, keyText, form] {
        WorkerResult result;
        try {
            result.value = openCatalogue(cipherHex, keyText, form);
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    });
    WorkerResult result = co_await future;
    if (result.error)
        std::rethrow_exception(result.error);
    co_return std::move(result.value);
}

} // namespace ferrolyn
