#pragma once

// The loaded product catalogue in compact form. All rows of one catalogue
// share a key table (in the order keys first appear), one text arena and one
// array of (key, value) cells; a row is a run of cells in its own member
// order. Numbers stay numbers of nlohmann's three kinds, so `toJson` rebuilds
// each row exactly (same keys, same order, same values) for payloads.

#include "core/utils/json.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrolyn {

namespace catalogue_detail {
struct Storage;

enum class Kind : std::uint8_t { null, boolean, integer, unsignedInteger, real, string, nested };

// One member: its key, its kind and its value (the number itself, or the
// arena offset and length of a text, or the place of a nested value).
struct Cell {
    std::uint32_t key = 0;
    Kind kind = Kind::null;
    std::uint64_t payload = 0;
};
} // namespace catalogue_detail

// A row's members in its own order, read in one walk without a call per
// member: each member's key as its id in the catalogue's key table
// (ProductRows::keyName) and its value. Valid while the catalogue lives and
// no row is appended to it.
class CatalogueCells {
public:
    using Kind = catalogue_detail::Kind;

    std::size_t size() const { return m_count; }
    std::uint32_t keyId(std::size_t i) const { return m_cells[i].key; }
    Kind kind(std::size_t i) const { return m_cells[i].kind; }
    bool isNull(std::size_t i) const { return m_cells[i].kind == Kind::null; }
    // A string value as stored; none for other kinds.
    std::optional<std::string_view> string(std::size_t i) const
    {
        const catalogue_detail::Cell& cell = m_cells[i];
        if (cell.kind != Kind::string)
            return std::nullopt;
        return std::string_view(m_arena + (cell.payload >> 32), static_cast<std::size_t>(cell.payload & 0xffffffffu));
    }
    std::optional<bool> boolean(std::size_t i) const
    {
        if (m_cells[i].kind != Kind::boolean)
            return std::nullopt;
        return m_cells[i].payload != 0;
    }
    // Any of the three number kinds; none for other kinds.
    std::optional<double> number(std::size_t i) const;

private:
    friend class CatalogueRow;
    CatalogueCells(const catalogue_detail::Cell* cells, const char* arena, std::size_t count)
        : m_cells(cells), m_arena(arena), m_count(count)
    {
    }

    const catalogue_detail::Cell* m_cells = nullptr;
    const char* m_arena = nullptr;
    std::size_t m_count = 0;
};

// One catalogue row. A view into its catalogue: valid while that catalogue
// (any copy of it) lives.
class CatalogueRow {
public:
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::string_view keyAt(std::size_t i) const;
    Json valueAt(std::size_t i) const;
    bool isNullAt(std::size_t i) const;
    // The value as jsonToText gives it.
    QString textAt(std::size_t i) const;
    // The same text appended as UTF-8, without a QString for strings and
    // whole numbers.
    void appendTextAt(std::size_t i, std::string& out) const;
    // A string value as stored; none for other kinds.
    std::optional<std::string_view> stringAt(std::size_t i) const;
    // Every member at once, for a walk over the whole row.
    CatalogueCells cells() const;

    bool contains(std::string_view key) const { return indexOf(key) >= 0; }
    // Where the column stands in this row, for the *At reads.
    std::optional<std::size_t> position(std::string_view key) const;
    // The column's value; null when the row has no such key.
    Json value(std::string_view key) const;
    // The column's value, none without the key.
    std::optional<Json> find(std::string_view key) const;

    // Typed reads of one column: none when absent or of another kind.
    std::optional<std::string_view> string(std::string_view key) const;
    std::optional<double> number(std::string_view key) const; // any of the three number kinds
    std::optional<bool> boolean(std::string_view key) const;
    bool isNull(std::string_view key) const; // present and null
    // The column as jsonToText gives it ("" when absent).
    QString text(std::string_view key) const;

    // The whole row as the server sent it (after the normaliser), with room
    // for `room` more members to be added without moving the others.
    Json toJson(std::size_t room = 0) const;

private:
    friend class ProductRows;
    friend struct catalogue_detail::Storage;
    CatalogueRow(const catalogue_detail::Storage* storage, std::uint32_t first, std::uint32_t count)
        : m_storage(storage), m_first(first), m_count(count)
    {
    }
    long indexOf(std::string_view key) const;

    const catalogue_detail::Storage* m_storage = nullptr;
    std::uint32_t m_first = 0;
    std::uint32_t m_count = 0;
};

// The catalogue: its rows in order. Copies share the stored rows.
class ProductRows {
public:
    using value_type = CatalogueRow;
    using const_iterator = std::vector<CatalogueRow>::const_iterator;
    using iterator = const_iterator;

    ProductRows();
    // Rows from JSON objects (tests and code that holds rows as Json); items
    // that are not objects are left out.
    ProductRows(std::initializer_list<Json> rows);
    explicit ProductRows(const std::vector<Json>& rows);
    template <typename It>
    ProductRows(It begin, It end) : ProductRows()
    {
        for (; begin != end; ++begin)
            push_back(toRowJson(*begin));
    }

    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const CatalogueRow& operator[](std::size_t i) const { return m_rows[i]; }
    const CatalogueRow& front() const { return m_rows.front(); }
    const CatalogueRow& back() const { return m_rows.back(); }
    const_iterator begin() const { return m_rows.begin(); }
    const_iterator end() const { return m_rows.end(); }

    // Appends a JSON object as it is (no normaliser); ignores other values.
    void push_back(const Json& row);

    // Every row as Json, in order.
    std::vector<Json> toJson() const;

    // The key table the rows' cells name their keys by (CatalogueCells::keyId).
    std::size_t keyCount() const;
    std::string_view keyName(std::uint32_t id) const;

    // Reads a JSON list of rows straight into this form, normalising each
    // row when asked (as normalizeProductRow). Items that are not objects are
    // left out. None when the text is not a list of that kind or holds
    // anything nlohmann's parser would read differently; the caller then
    // takes the general path.
    static std::optional<ProductRows> read(const char* begin, const char* end, bool normalise);
    // The rows of parsed JSON values, normalised when asked.
    static ProductRows fromJson(const std::vector<Json>& rows, bool normalise);

private:
    static const Json& toRowJson(const Json& row) { return row; }
    template <typename T>
    static const Json& toRowJson(const std::shared_ptr<T>& row)
    {
        return *row;
    }
    static Json toRowJson(const CatalogueRow& row) { return row.toJson(); }
    void detach();
    // Adds the objects among [first, last), normalised when asked.
    void append(const Json* first, const Json* last, bool normalise);

    std::shared_ptr<catalogue_detail::Storage> m_storage;
    std::vector<CatalogueRow> m_rows;
};

} // namespace ferrolyn
