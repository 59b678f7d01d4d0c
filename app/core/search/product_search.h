#pragma once

// The local catalogue text search: a product query cut into tokens, matched
// against the start of a row's "Key" column values.

#include "core/utils/json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ferrolyn {

// The texts of the row's "Key…" columns in column order; null and empty skipped.
QStringList productSearchKeys(const Json& row);

// Lower-case distinct tokens; a few two-word phrases stay together
// ("sch 40", "1 1/2") and inner tokens holding an "x" are dropped.
QStringList tokenizeProductSearchQuery(const QString& query);

// Every token starts at least one non-empty key (lower-cased); false without tokens.
bool searchKeysMatchAllTokens(const QStringList& keys, const QStringList& tokens);

// For each of the sorted, lower-cased distinct keys, one bit per token that
// starts it; a product whose keys' bits together give `all` matches every
// token. None for no tokens or more than 32 (callers test prefixes instead).
struct TokenPrefixMasks {
    std::vector<quint32> perKey;
    quint32 all = 0;
};
std::optional<TokenPrefixMasks> tokenPrefixMasks(const QStringList& tokens, const QStringList& sortedKeys);

// A safe product never matches; the tag mapping (product id -> tag) matches
// on a tag prefix before the keys are tried.
bool productRowMatchesQuery(const Json& row, const QString& query,
                            const QHash<QString, QString>& tagMapping = {});

} // namespace ferrolyn
