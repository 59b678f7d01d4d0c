#include "features/auth_onboarding/catalogue_pipeline.h"

#include "core/encryption/crypto_routines.h"
#include "core/utils/page_buffer.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <string_view>

namespace ferrolyn {

std::size_t ProductMapping::slotOf(std::string_view id, std::size_t hash) const
{
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t at = m_table[slot];
        if (at == 0)
            return slot;
        const Entry& entry = m_entries[at - 1];
        if (entry.hash == hash && entry.id == id)
            return slot;
    }
}

const CatalogueRow* ProductMapping::find(std::string_view productIdUtf8) const
{
    if (m_table.empty() || !m_rows)
        return nullptr;
    const std::size_t hash = std::hash<std::string_view>{}(productIdUtf8);
    const std::uint32_t at = m_table[slotOf(productIdUtf8, hash)];
    return at == 0 ? nullptr : &(*m_rows)[m_entries[at - 1].row];
}

const CatalogueRow* ProductMapping::find(const QString& productId) const
{
    const QByteArray utf8 = productId.toUtf8();
    return find(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QList<QString> ProductMapping::ids() const
{
    QList<QString> out;
    out.reserve(size());
    for (const Entry& entry : m_entries)
        out.append(QString::fromUtf8(entry.id.data(), static_cast<qsizetype>(entry.id.size())));
    return out;
}

bool ProductMapping::operator==(const ProductMapping& other) const
{
    if (m_rows != other.m_rows || m_entries.size() != other.m_entries.size())
        return false;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id != other.m_entries[i].id || m_entries[i].row != other.m_entries[i].row)
            return false;
    }
    return true;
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
        if (const auto at = row.position(key); at && !row.isNullAt(*at))
            return row.textAt(*at);
    }
    return std::nullopt;
}

namespace {

constexpr std::string_view kFirstIdKey = "Product_ID";

// Where a row's id stands, by the order productIdOf tries the columns.
// Rows share one shape, so `hint` (where the first of them stood in the
// last row that had it) is tried before the key is looked up.
std::optional<std::size_t> idPosition(const CatalogueRow& row, std::size_t& hint)
{
    if (hint < row.size() && row.keyAt(hint) == kFirstIdKey && !row.isNullAt(hint))
        return hint;
    for (const std::string_view key : {kFirstIdKey, std::string_view("product_id"), std::string_view("id")}) {
        if (const auto at = row.position(key); at && !row.isNullAt(*at)) {
            if (key == kFirstIdKey)
                hint = *at;
            return at;
        }
    }
    return std::nullopt;
}

} // namespace

ProductMapping productMappingFromList(std::shared_ptr<const ProductRows> rows)
{
    ProductMapping mapping;
    if (!rows)
        return mapping;
    // Each row's id: a view of a string value, or a span of the ids written
    // out as text, made first so the views into that text stay put.
    struct Id {
        const char* text = nullptr; // a string value's text
        std::size_t offset = 0;     // where a written-out id starts in ownText
        std::uint32_t size = 0;
        bool present = false;
        bool own = false;
    };
    auto ownText = std::make_shared<std::string>();
    // Whole numbers, the usual ids that are not strings, take a few digits.
    ownText->reserve(rows->size() * 8);
    std::vector<Id> ids(rows->size());
    std::size_t hint = 0;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const CatalogueRow& row = (*rows)[i];
        const auto at = idPosition(row, hint);
        if (!at)
            continue;
        Id& id = ids[i];
        id.present = true;
        if (const auto text = row.stringAt(*at)) {
            id.text = text->data();
            id.size = static_cast<std::uint32_t>(text->size());
            continue;
        }
        id.own = true;
        id.offset = ownText->size();
        row.appendTextAt(*at, *ownText);
        id.size = static_cast<std::uint32_t>(ownText->size() - id.offset);
    }
    std::size_t tableSize = 16;
    while (tableSize < rows->size() * 2)
        tableSize *= 2;
    mapping.m_table.assign(tableSize, 0);
    mapping.m_entries.reserve(rows->size());
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const Id& id = ids[i];
        if (!id.present)
            continue;
        const std::string_view text =
            id.own ? std::string_view(*ownText).substr(id.offset, id.size) : std::string_view(id.text, id.size);
        const std::size_t hash = std::hash<std::string_view>{}(text);
        const std::size_t slot = mapping.slotOf(text, hash);
        if (mapping.m_table[slot] != 0) {
            // A later row with the same id wins.
            mapping.m_entries[mapping.m_table[slot] - 1].row = static_cast<std::uint32_t>(i);
            continue;
        }
        mapping.m_entries.push_back({text, static_cast<std::uint32_t>(i), hash});
        mapping.m_table[slot] = static_cast<std::uint32_t>(mapping.m_entries.size());
    }
    mapping.m_rows = std::move(rows);
    mapping.m_ownText = std::move(ownText);
    return mapping;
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
ProductRows rowsOfGeneralPath(QStringView plain, bool normalise)
{
    return ProductRows::fromJson(rowsOfDecompressed(crypto_detail::decompressData(plain, kMaxDecompressedBytes)),
                                 normalise);
}

ProductRows rowsOfPlain(const QString& plain, bool normalise)
{
    {
        const QByteArray bytes = crypto_detail::inflateText(plain, kMaxDecompressedBytes);
        if (auto rows = ProductRows::read(bytes.cbegin(), bytes.cend(), normalise))
            return std::move(*rows);
    }
    return rowsOfGeneralPath(plain, normalise);
}

bool isAscii(const QByteArray& bytes)
{
    // Eight bytes at a time; the top bit of any of them shows in the OR.
    const char* p = bytes.constData();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        high |= word;
    }
    for (; i < size; ++i)
        high |= static_cast<unsigned char>(p[i]);
    return (high & 0x8080808080808080ull) == 0;
}

// The catalogue body's hex, as UTF-16 text or as the download's UTF-8 bytes.
class CipherHex {
public:
    explicit CipherHex(QStringView text) : m_text(text) {}
    explicit CipherHex(QByteArrayView utf8) : m_utf8(utf8), m_isUtf8(true) {}

    QByteArray plainBytes(const QString& keyText) const
    {
        return m_isUtf8 ? crypto_detail::decryptZeroIvBytes(m_utf8, keyText)
                        : crypto_detail::decryptZeroIvBytes(m_text, keyText);
    }
    QString decryptedText(const QString& keyText) const
    {
        return m_isUtf8 ? decryptData(QString::fromUtf8(m_utf8), keyText) : decryptData(m_text, keyText);
    }

private:
    QStringView m_text;
    QByteArrayView m_utf8;
    bool m_isUtf8 = false;
};

// The rows of the catalogue body. The decrypted text is base64, so it is
// read as bytes; text with anything beyond ASCII goes the general way,
// which reports it as decryptData does.
ProductRows rowsOfCipher(const CipherHex& cipherHex, const QString& keyText, bool normalise, qsizetype& plainChars)
{
    {
        // Each buffer goes as soon as the next step has read it.
        PageBuffer text;
        {
            const QByteArray plain = cipherHex.plainBytes(keyText);
            if (!isAscii(plain)) {
                const QString decrypted = cipherHex.decryptedText(keyText);
                plainChars = decrypted.size();
                return rowsOfPlain(decrypted, normalise);
            }
            plainChars = plain.size();
            text = crypto_detail::inflateTextToPages(QByteArrayView(plain), kMaxDecompressedBytes);
        }
        if (auto rows = ProductRows::read(text.begin(), text.end(), normalise))
            return std::move(*rows);
    }
    // Rare: the reader declined the text, so it is decrypted again for the
    // general path.
    return rowsOfGeneralPath(QString::fromLatin1(cipherHex.plainBytes(keyText)), normalise);
}

OpenedCatalogue openCipher(const CipherHex& cipherHex, const QString& keyText, CatalogueForm form)
{
    OpenedCatalogue opened;
    const bool normalise = form == CatalogueForm::normalised;
    auto shared = std::make_shared<const ProductRows>(rowsOfCipher(cipherHex, keyText, normalise, opened.decryptedChars));
    if (normalise)
        opened.mapping = productMappingFromList(shared);
    opened.rows = std::move(shared);
    return opened;
}

} // namespace

ProductRows openProductCatalog(const QString& cipherHex, const QString& keyText)
{
    qsizetype plainChars = 0;
    return rowsOfCipher(CipherHex(QStringView(cipherHex)), keyText, false, plainChars);
}

OpenedCatalogue openCatalogue(const QString& cipherHex, const QString& keyText, CatalogueForm form)
{
    return openCipher(CipherHex(QStringView(cipherHex)), keyText, form);
}

OpenedCatalogue openCatalogue(QByteArrayView cipherHexUtf8, const QString& keyText, CatalogueForm form)
{
    return openCipher(CipherHex(cipherHexUtf8), keyText, form);
}

namespace {
struct WorkerResult {
    OpenedCatalogue value;
    std::exception_ptr error;
};

// `open` on the global thread pool; exceptions cross the thread as an
// exception_ptr and are rethrown on the caller's.
template <typename Open>
QCoro::Task<OpenedCatalogue> openOnThreadPool(Open open)
{
    QFuture<WorkerResult> future = QtConcurrent::run([open = std::move(open)] {
        WorkerResult result;
        try {
            result.value = open();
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
} // namespace

QCoro::Task<OpenedCatalogue> openCatalogueOffThread(QString cipherHex, QString keyText, CatalogueForm form)
{
    return openOnThreadPool([cipherHex = std::move(cipherHex), keyText = std::move(keyText), form] {
        return openCatalogue(cipherHex, keyText, form);
    });
}

QCoro::Task<OpenedCatalogue> openCatalogueOffThread(QByteArray cipherHexUtf8, QString keyText, CatalogueForm form)
{
    return openOnThreadPool([cipherHexUtf8 = std::move(cipherHexUtf8), keyText = std::move(keyText), form] {
        return openCatalogue(QByteArrayView(cipherHexUtf8), keyText, form);
    });
}

} // namespace ferrolyn
