#pragma once

// Matches one parsed bill-of-materials line against the product catalogue:
// the rows are narrowed by shape words, then by dimensions, grade and length
// (with tolerances), with a fallback over the key columns; the best tier of
// the survivors is returned with a message.

#include "features/bom_pdf_extractor/models/product_search_result.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace ferrolyn {

class ProductSearcher {
public:
    // Takes the matcher's own copies of the catalogue rows; writes "parsedSteel"
    // into each.
    void init(std::vector<Json> rows);
    SearchResult search(const SearchCriteria& criteria) const;

    // Only after init.
    const std::vector<Json>& products() const;
    const QStringList& keyFields() const;

    // --- The steps, usable on their own ------------------------------------
    static QStringList detectKeyFields(const std::vector<Json>& rows);
    static void preprocessProducts(std::vector<Json>& rows);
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
    // Rows whose key columns contain `word`, ignoring case (a plain scan).
    static std::vector<Json> searchContains(const std::vector<Json>& rows, const QString& word,
                                            const QStringList& keyFields);
    // The first non-empty tier: unmarked rows, then rows with one mark, then both.
    static std::vector<Json> prioritizeResults(const std::vector<Json>& rows);
    static SearchResultProduct toResultProduct(const Json& row);

    // Indices of the catalogue rows that searchContains would keep, through
    // the index of distinct key texts built at init.
    std::vector<int> rowsContaining(const QString& word) const;

private:
    // A row on its way through the filters: its index and the marks a copy
    // of it would carry.
    struct Candidate {
        int row = 0;
        bool dimSubset = false;
        bool lengthApprox = false;
    };
    using Candidates = std::vector<Candidate>;

    // A key text as the dimension-string fallback reads it.
    struct KeyDims {
        std::vector<double> numbers;
        QStringList lowerParts;
    };
    // What the filters read of a row, computed once at init.
    struct RowCache {
        std::vector<std::optional<QString>> keyTexts; // keyFields order; none when absent
        std::vector<int> keyDims;                     // index into m_keyDims per key text, -1 when absent
        bool hasParsed = false;
        bool hasParsedDims = false;
        int parsedDims = -1; // index into m_parsedDims
        std::optional<QString> gradeLower;
        Json length; // null when absent
        bool hasIncrement = false;
        double incrementInches = 0;
        bool ownDimSubset = false;
        bool ownLengthApprox = false;
    };

    Candidates allRows() const;
    Candidates fromRows(const std::vector<int>& rows) const;
    Candidates containing(const Candidates& rows, const QString& word) const;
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

    bool m_ready = false;
    std::vector<Json> m_products;
    QStringList m_keyFields;
    std::vector<RowCache> m_cache;
    // Distinct lower-cased key texts and the rows holding each.
    std::vector<std::pair<QString, std::vector<int>>> m_keyIndex;
    std::vector<KeyDims> m_keyDims;
    std::vector<std::vector<double>> m_parsedDims;
    // Compact copies of what the hot filters read per row.
    std::vector<unsigned char> m_ownMarks;  // 1: own dim_subset, 2: own length_match_approx
    std::vector<int> m_parsedDimsOfRow;     // index into m_parsedDims, -1 without parsed dims
};

} // namespace ferrolyn
