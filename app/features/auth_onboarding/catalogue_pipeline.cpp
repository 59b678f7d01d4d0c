#include "features/auth_onboarding/catalogue_pipeline.h"

#include "core/encryption/crypto_routines.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <functional>
#include <string_view>

namespace ferrolyn {

namespace {

// Lower case of a key: ASCII by hand (every catalogue column so far), the
// full Unicode rule for anything else.
std::string lowerKey(const std::string& key)
{
    const bool ascii = std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return toStd(fromStd(key).toLower());
    std::string out = key;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

const Json* ProductMapping::find(const QString& productId) const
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

QString normalizeDropdownOptions(const QString& text)
{
    QStringList parts = text.split(QLatin1Char(','));
    for (QString& part : parts)
        part = part.trimmed().toLower();
    QString joined = parts.join(QLatin1Char(','));
    const qsizetype at = joined.indexOf(QLatin1String("ea"));
    if (at >= 0)
        joined.replace(at, 2, QStringLiteral("pc"));
    return joined;
}

namespace {

// Whether `text` contains `part` (lower-case ASCII) ignoring ASCII case.
bool containsCaseless(const std::string& text, std::string_view part)
{
    if (text.size() < part.size())
        return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        std::size_t j = 0;
        while (j < part.size()) {
            char c = text[i + j];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != part[j])
                break;
            ++j;
        }
        if (j == part.size())
            return true;
    }
    return false;
}

bool isAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Keys the normaliser may touch; the rest are left without any allocation.
bool mayNeedNormalising(const std::string& key)
{
    if (!isAscii(key))
        return true;
    return containsCaseless(key, "neutral_pricing_") || containsCaseless(key, "order_increment_")
           || containsCaseless(key, "_bdl");
}

// The row's members while the normaliser edits them: an erased member stays
// as a dead slot until the end, so no edit shifts the others, and the row is
// rebuilt once in its final order.
struct Slot {
    std::string_view key;
    std::string ownKey; // for members the normaliser adds
    Json value;
    bool live = true;
};

class RowDraft {
public:
    // `slots` is scratch space kept between rows.
    RowDraft(std::vector<Slot>& scratch, Json::object_t& members, std::size_t added) : m_slots(scratch)
    {
        m_slots.clear();
        m_slots.reserve(members.size() + added);
        for (auto& member : members)
            m_slots.push_back(Slot{member.first, {}, std::move(member.second), true});
    }

    std::size_t size() const { return m_slots.size(); }
    std::string_view keyAt(std::size_t i) const { return m_slots[i].key; }

    Json* find(std::string_view key)
    {
        for (Slot& slot : m_slots) {
            if (slot.live && slot.key == key)
                return &slot.value;
        }
        return nullptr;
    }

    Json valueOrNull(std::string_view key)
    {
        const Json* value = find(key);
        return value ? *value : Json();
    }

    void set(std::string_view key, Json value)
    {
        if (Json* existing = find(key)) {
            *existing = std::move(value);
            return;
        }
        // Room was reserved, so the views of owned keys stay valid.
        Q_ASSERT(m_slots.size() < m_slots.capacity());
        m_slots.push_back(Slot{{}, std::string(key), std::move(value), true});
        m_slots.back().key = m_slots.back().ownKey;
    }

    void erase(std::string_view key)
    {
        for (Slot& slot : m_slots) {
            if (slot.live && slot.key == key) {
                slot.live = false;
                return;
            }
        }
    }

    // The live members, in order, as the row's new member list.
    Json::object_t build()
    {
        Json::object_t out;
        out.reserve(static_cast<std::size_t>(
            std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& slot) { return slot.live; })));
        for (Slot& slot : m_slots) {
            if (slot.live)
                out.emplace_back(std::string(slot.key), std::move(slot.value));
        }
        return out;
    }

private:
    std::vector<Slot>& m_slots;
};

// ASCII white space as QString::trimmed takes it.
bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// normalizeDropdownOptions for ASCII text, without the round trip through
// QString.
std::string normalizeAsciiDropdownOptions(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::size_t stop = comma == std::string::npos ? text.size() : comma;
        std::size_t a = start;
        std::size_t b = stop;
        while (a < b && isAsciiSpace(text[a]))
            ++a;
        while (b > a && isAsciiSpace(text[b - 1]))
            --b;
        for (std::size_t i = a; i < b; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            out.push_back(c);
        }
        if (comma == std::string::npos)
            break;
        out.push_back(',');
        start = comma + 1;
    }
    const std::size_t at = out.find("ea");
    if (at != std::string::npos)
        out.replace(at, 2, "pc");
    return out;
}

void normalizeInPlace(Json& copy)
{
    auto& members = copy.get_ref<Json::object_t&>();
    // The original places of the members to look at, with their lower case;
    // scratch space kept between rows, as is the draft's.
    thread_local std::vector<std::pair<std::size_t, std::string>> keys;
    thread_local std::vector<Slot> scratchSlots;
    keys.clear();
    std::size_t added = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::string& key = (members.begin() + static_cast<std::ptrdiff_t>(i))->first;
        if (mayNeedNormalising(key)) {
            std::string lower = lowerKey(key);
            added += has(lower, "neutral_pricing_") + has(lower, "order_increment_") + has(lower, "_bdl");
            keys.emplace_back(i, std::move(lower));
        }
    }
    const bool dropdowns = copy.contains("QUM_Dropdown_Options") || copy.contains("PUM_Dropdown_Options");
    if (keys.empty() && !dropdowns)
        return;

    RowDraft draft(scratchSlots, members, added);
    for (const auto& [index, lower] : keys) {
        const std::string_view key = draft.keyAt(index);
        if (has(lower, "neutral_pricing_")) {
            const std::string_view target = has(lower, "ea") ? std::string_view("neutral_pricing_pc") : lower;
            draft.set(target, draft.valueOrNull(key));
        }
        if (has(lower, "order_increment_")) {
            const std::string_view target = has(lower, "ea") ? std::string_view("order_increment_pc") : lower;
            draft.set(target, draft.valueOrNull(key));
            if (target != key)
                draft.erase(key);
        }
        if (has(lower, "_bdl")) {
            const std::string_view target = has(lower, "ea") ? std::string_view("pc_bdl") : lower;
            draft.set(target, draft.valueOrNull(key));
            if (target != key)
                draft.erase(key);
        }
    }
    for (const char* key : {"QUM_Dropdown_Options", "PUM_Dropdown_Options"}) {
        Json* value = draft.find(key);
        if (!value || !value->is_string())
            continue;
        const std::string& text = value->get_ref<const std::string&>();
        *value = isAscii(text) ? normalizeAsciiDropdownOptions(text)
                               : toStd(normalizeDropdownOptions(fromStd(text)));
    }
    Json::object_t rebuilt = draft.build();
    members.swap(rebuilt);
    scratchSlots.clear();
}

} // namespace

Json normalizeProductRow(const Json& row)
{
    Json copy = row;
    if (copy.is_object())
        normalizeInPlace(copy);
    return copy;
}

ProductRows normalizeProductCatalog(const ProductRows& rows)
{
    ProductRows out;
    out.reserve(rows.size());
    for (const Json& row : rows)
        out.push_back(normalizeProductRow(row));
    return out;
}

namespace {

ProductRows rowsOfDecompressed(DecompressedData value)
{
    if (auto* text = std::get_if<QString>(&value)) {
        Q_UNUSED(text);
        throw CatalogueError(QStringLiteral("Product catalog decompress expected a JSON list, got string"));
    }
    Json& json = std::get<Json>(value);
    if (!json.is_array())
        throw CatalogueError(QStringLiteral("Product catalog decompress expected a JSON list, got ")
                             + QString::fromLatin1(json.type_name()));
    ProductRows rows;
    rows.reserve(json.size());
    for (Json& item : json) {
        if (item.is_object())
            rows.push_back(std::move(item));
    }
    return rows;
}

} // namespace

ProductRows openProductCatalog(const QString& cipherHex, const QString& keyText)
{
    return rowsOfDecompressed(decompressData(decryptData(cipherHex, keyText)));
}

OpenedCatalogue openCatalogue(const QString& cipherHex, const QString& keyText, CatalogueForm form)
{
    OpenedCatalogue opened;
    const QString plain = decryptData(cipherHex, keyText);
    opened.decryptedChars = plain.size();
    // Rows are normalised in place as they are read: the memory a row's
    // rebuild frees is then taken by the rows read after it.
    std::function<void(Json&)> normalise;
    if (form == CatalogueForm::normalised) {
        normalise = [](Json& row) {
            if (row.is_object())
                normalizeInPlace(row);
        };
    }
    ProductRows rows = rowsOfDecompressed(crypto_detail::decompressData(plain, kMaxDecompressedBytes, normalise));
    if (form == CatalogueForm::normalised) {
        auto shared = std::make_shared<const ProductRows>(std::move(rows));
        opened.mapping = productMappingFromList(shared);
        opened.rows = std::move(shared);
    } else {
        opened.rows = std::make_shared<const ProductRows>(std::move(rows));
    }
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
