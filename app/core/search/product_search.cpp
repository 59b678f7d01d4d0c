/*
 * Matches catalogue rows against a typed query by prefix. The query is cut into lower-case tokens,
 * the row gives the texts of its key columns, and the row matches when each token starts some key.
 * The prefix masks answer the same question for a whole sorted key list at once, with one bit per
 * token.
 */
#include "core/search/product_search.h"

#include <algorithm>

#include <array>

namespace ferrolyn {

namespace {

constexpr std::array<const char16_t*, 15> kJoinedPairs{
    u"type b", u"sch 40", u"sch 80", u"1 1/4", u"1 1/2", u"1 1/8", u"1 3/8", u"1 5/8",
    u"1 7/8", u"1 3/4", u"2 1/2", u"2 1/4", u"2 1/8", u"2 3/4", u"2 7/8",
};

// ASCII only: any other character separates tokens. Quotes, dots, slashes and hyphens belong to a
// token, so 3/4" stays one piece.
bool isTokenChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
        || u == u'\'' || u == u'.' || u == u'/' || u == u'"' || u == u'-';
}

// Whether `first`, a blank and `second` spell one of the joined pairs.
bool isJoinedPair(QStringView first, QStringView second)
{
    // The length test comes first and keeps p[first.size()] in range: "sch" and "40" need 3 + 1 +
    // 2 = 6 characters, with the blank at index 3.
    for (const auto* pair : kJoinedPairs) {
        const QStringView p(pair);
        if (p.size() == first.size() + 1 + second.size() && p.startsWith(first) && p[first.size()] == u' '
            && p.endsWith(second))
            return true;
    }
    return false;
}

} // namespace

QStringList productSearchKeys(const Json& row)
{
    QStringList keys;
    if (!row.is_object())
        return keys;
    for (auto it = row.begin(); it != row.end(); ++it) {
        // rfind with position 0 can only match at the start, so this is a prefix test that does
        // not scan the whole column name.
        if (it.key().rfind("Key", 0) != 0 || it->is_null())
            continue;
        const QString text = jsonToText(*it);
        if (!text.isEmpty())
            keys << text;
    }
    return keys;
}

QStringList tokenizeProductSearchQuery(const QString& query)
{
    const QString lower = query.toLower();
    QStringList pieces;
    const qsizetype n = lower.size();
    for (qsizetype i = 0; i < n;) {
        if (!isTokenChar(lower[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && isTokenChar(lower[i]))
            ++i;
        pieces << lower.mid(start, i - start);
    }

    // The size is signed and read again on each pass, so an empty list skips the loop and removals
    // shorten it. "1 1/2 sch 40" gives four pieces, then "1 1/2" and "sch 40". The first and last
    // pieces are never dropped for an "x": "2 x 4" becomes "2", "4", while "elbow 3/4x2" keeps
    // both.
    for (qsizetype i = 0; i < pieces.size() - 1; ++i) {
        if (isJoinedPair(pieces.at(i), pieces.at(i + 1))) {
            pieces[i] = pieces.at(i) + u' ' + pieces.at(i + 1);
            pieces.removeAt(i + 1);
        } else if (pieces.at(i).contains(u'x') && i >= 1) {
            pieces.removeAt(i);
        }
    }
    pieces.removeDuplicates();
    return pieces;
}

// Tokens must already be lower-case, as only the keys are lowered here. Different tokens may match
// different keys.
bool searchKeysMatchAllTokens(const QStringList& keys, const QStringList& tokens)
{
    if (tokens.isEmpty())
        return false;
    QStringList lowered;
    for (const auto& k : keys)
        if (!k.isEmpty())
            lowered << k.toLower();
    for (const auto& token : tokens) {
        bool found = false;
        for (const auto& k : lowered)
            if (k.startsWith(token)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

bool productRowMatchesQuery(const Json& row, const QString& query, const QHash<QString, QString>& tagMapping)
{
    if (row.is_object())
        if (const auto it = row.find("is_safe_product_code"); it != row.end() && it->is_boolean() && it->get<bool>())
            return false;
    // Trimming serves the length test and the tag comparison; the tokenizer gets the raw query,
    // where blanks merely separate.
    const QString q = query.trimmed();
    if (q.size() < 2)
        return false;
    if (row.is_object() && !tagMapping.isEmpty())
        if (const auto id = row.find("Product_ID"); id != row.end()) {
            const auto tag = tagMapping.constFind(jsonToText(*id));
            if (tag != tagMapping.constEnd() && tag->toLower().startsWith(q.toLower()))
                return true;
        }
    return searchKeysMatchAllTokens(productSearchKeys(row), tokenizeProductSearchQuery(query));
}

std::optional<TokenPrefixMasks> tokenPrefixMasks(const QStringList& tokens, const QStringList& sortedKeys)
{
    // The masks have 32 bits, and shifting by 32 or more would be undefined.
    if (tokens.isEmpty() || tokens.size() > 32)
        return std::nullopt;
    TokenPrefixMasks masks;
    masks.perKey.assign(static_cast<std::size_t>(sortedKeys.size()), 0);
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        const QString& token = tokens.at(t);
        const quint32 bit = quint32(1) << t;
        masks.all |= bit;
        // Keys sharing a prefix are adjacent in sorted order, starting at the lower bound, so the
        // scan stops at the first mismatch. For tokens "1", "1/2" and keys "1 1/2", "1/2", "elbow"
        // the masks are 1, 3, 0 and all is 3.
        auto it = std::lower_bound(sortedKeys.cbegin(), sortedKeys.cend(), token);
        for (; it != sortedKeys.cend() && it->startsWith(token); ++it)
            masks.perKey[static_cast<std::size_t>(it - sortedKeys.cbegin())] |= bit;
    }
    return masks;
}

} // namespace ferrolyn
