#pragma once

// Matches one parsed bill-of-materials line against the product catalogue:
// the rows are narrowed by shape words, then by dimensions, grade and length
// (with tolerances), with a fallback over the key columns; the best tier of
// the survivors is returned with a message.

#include "features/auth_onboarding/catalogue_row.h"
#include "features/bom_pdf_extractor/models/product_search_result.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ferrolyn {

class ProductSearcher {
public:
    // Reads the shared catalogue rows as they are; what the filters need of
    // them (each distinct description parsed once, the key texts, lengths)
    // is kept on the side and shared by every copy and view of this matcher.
    // Before init the matcher is one over no rows.
    void init(std::shared_ptr<const ProductRows> rows);
    // Rows held as Json (tests, tools): read through ProductRows, so items
    // that are not objects are left out.
    void init(const std::vector<Json>& rows);

    // The same matcher starting only from the rows whose
    // "is_safe_product_code" is not true: it answers every query as a matcher
    // loaded with just those rows would, without loading anything again.
    ProductSearcher withoutSafeProducts() const;

    SearchResult search(const SearchCriteria& criteria) const;

    // The whole loaded catalogue (a view also holds the rows it leaves out).
    const ProductRows& rows() const;
    // Whether a search may start from catalogue row `row`.
    bool startsFrom(std::size_t row) const;
    // The "parsedSteel" value results carry for catalogue row `row`: null
    // without a description.
    Json parsedSteel(std::size_t row) const;
    // Catalogue row `row` as results carry it, before any match marks: its
    // members with "parsedSteel" set (in its own place when it has one).
    Json product(std::size_t row) const;
    // The key columns in the order this matcher reads them.
    const QStringList& keyFields() const;

    // --- The steps, usable on their own ------------------------------------
    static QStringList detectKeyFields(const ProductRows& rows);
    // The "parsedSteel" value of one row, from its "UI_Description".
    static Json parseDescription(const CatalogueRow& row);
    static std::optional<QString> preprocessDimensions(const std::optional<QString>& dims);
    static std::vector<double> parseDimensionsToNumbers(const QString& dims);
    static std::optional<double> fractionToDecimal(const QString& part);
    struct DimensionMatch {
        bool matches = false;
        bool subset = false;
    };
    static DimensionMatch numbersMatch(const std::vector<double>& query, const std::vector<double>& product);
    // The query side of numbersMatch, counted once: each distinct value and
    // how often it occurs.
    struct CountedQuery {
        std::vector<std::pair<double, int>> counts;
        std::size_t size = 0;
    };
    static CountedQuery countQuery(const std::vector<double>& query);
    static DimensionMatch numbersMatch(const CountedQuery& query, const std::vector<double>& product);
    static DimensionMatch dimensionsMatch(const QString& queryDims, const QString& productText);
    static bool lengthsMatchExact(const QString& query, const Json& productLength);
    static bool lengthsMatchTolerance(const QString& query, const Json& productLength);
    // Indices of the rows whose key columns contain `word`, ignoring case (a
    // plain scan).
    static std::vector<int> searchContains(const ProductRows& rows, const QString& word, const QStringList& keyFields);
    // The first non-empty tier of result rows: unmarked rows, then rows with
    // one mark, then both.
    static std::vector<Json> prioritizeResults(const std::vector<Json>& rows);
    static SearchResultProduct toResultProduct(const Json& row);

    // Indices of the catalogue rows this matcher starts from that
    // searchContains would keep, through the index of distinct key texts.
    std::vector<int> rowsContaining(const QString& word) const;

private:
    struct Loaded;
    // A row on its way through the filters: its index and the marks a copy
    // of it would carry.
    struct Candidate {
        int row = 0;
        bool dimSubset = false;
        bool lengthApprox = false;
    };
    using Candidates = std::vector<Candidate>;

    // The distinct row lists of the key texts holding `word`, ignoring case,
    // by their numbers among the loaded lists.
    std::vector<std::uint32_t> keyListsHolding(const QString& word) const;
    Candidates allRows() const;
    Candidates fromRows(std::span<const int> rows) const;
    Candidates containing(const Candidates& rows, const QString& word) const;
    // The rows this matcher starts from whose key texts hold every one of
    // `words` (not empty), in catalogue order.
    Candidates holdingEvery(const QStringList& words) const;
    std::optional<Candidates> smartSearch(const Candidates& rows, const std::optional<QString>& grade,
                                          const std::optional<QString>& dims,
                                          const std::optional<QString>& length) const;
    Candidates smartDimensionMatch(const Candidates& rows, const QString& dims) const;
    Candidates smartLengthMatch(const Candidates& rows, const QString& length) const;
    Candidates searchDimensionString(const Candidates& rows, const QString& dims) const;
    Candidates searchLength(const Candidates& rows, const QString& length) const;
    static Candidates prioritize(const Candidates& rows);
    SearchResult finish(const QString& message, const Candidates& rows) const;
    QList<SearchResultProduct> materialize(const Candidates& rows) const;
    const Loaded& loaded() const;

    std::shared_ptr<const Loaded> m_loaded;
    bool m_withoutSafe = false;
};

} // namespace ferrolyn
