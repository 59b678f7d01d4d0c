#pragma once

// A saved price list as the backend and the realtime events deliver it, and
// its record in the saved-search list.

#include "core/utils/json.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/search_pricing/models/weight_price_bracket.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace ferrolyn {

// A saved search or line that cannot be read.
class SavedSearchFormatError : public std::runtime_error {
public:
    explicit SavedSearchFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The longest name a saved search takes (the backend refuses longer ones).
inline constexpr int kSavedSearchTitleMaxLength = 100;

inline const QString kPlaceholderPriceSearchPrefix = QStringLiteral("no-id-Price-search-");

// An unsaved listing of the price search page.
bool isPlaceholderPriceSearchId(const QString& id);

struct SavedSearchProductModel {
    qint64 productId = 0;
    QString productDescription;
    QString price;
    QString priceUnit;
    bool domesticMaterialOnly = false;

    bool operator==(const SavedSearchProductModel&) const = default;
    // Throws SavedSearchFormatError.
    static SavedSearchProductModel fromJson(const Json& map);
};

struct SavedSearchModel {
    QString id;
    QString userId;
    QString title;
    QString zipcode;
    QList<SavedSearchProductModel> products;
    qint64 itemCount = 0;
    QString orderSize = QStringLiteral("0");
    QString userType;
    QString source;
    QString searchDateTime;
    QDateTime createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> superAdminUserId;
    bool pricingExpired = false;
    bool isDeleted = false;
    bool isActive = false;
    bool domesticRequired = false;

    bool operator==(const SavedSearchModel&) const = default;

    // Throws SavedSearchFormatError.
    static SavedSearchModel fromJson(const Json& map);
    SavedSearchModel withProducts(QList<SavedSearchProductModel> lines) const;
    SavedSearchModel asDeleted() const;
    SavedSearchModel withId(const QString& newId) const;
    SavedSearchModel withPricingExpired() const;
};

// The first line object's "domestic_required" (true, 1, "1" or "true").
bool domesticRequiredFromProductLines(const Json& products);

struct SavedSearchProduct {
    QString key2;
    bool operator==(const SavedSearchProduct&) const = default;
};

struct SavedSearch {
    QString id;
    QString title;
    QList<SavedSearchProduct> products;
    QString dateText;
    QDateTime createdAt;
    bool pricingExpired = false;
    QString orderSizeLabel;
    bool operator==(const SavedSearch&) const = default;
};

enum class SavedSearchSortOption { newestToOldest, oldestToNewest, aToZ, zToA, highestToLowest, lowestToHighest };
QString savedSearchSortOptionLabel(SavedSearchSortOption option);

// "Based Upon 2,000 to 4,999 LBS", "Based Upon 5,000+ LBS", or "-" without a matching bracket.
QString savedSearchOrderSizeLabel(qint64 orderSize, const QList<WeightPriceBracket>& brackets);
// The time's fields read as UTC, shown in local time as "5/1/2024 @ 2:05pm".
QString formatSavedSearchLocalTime(const QDateTime& time);
SavedSearch toUiSavedSearch(const SavedSearchModel& model, const ProductMapping& mapping,
                            const QList<WeightPriceBracket>& brackets);

// Date groups of the saved-search list, in display order.
enum class SavedSearchBucket { today, yesterday, thisWeek, lastWeek, thisMonth, lastMonth, thisYear, older };
QString savedSearchBucketLabel(SavedSearchBucket bucket);
// Calendar days in local time; the week starts on Monday.
SavedSearchBucket savedSearchBucketFor(const QDateTime& createdAt, const QDateTime& now);

struct SavedSearchGroup {
    SavedSearchBucket bucket;
    QList<SavedSearch> searches;
    bool operator==(const SavedSearchGroup&) const = default;
};

// Groups in display order (reversed for oldest first), each sorted by the option; pending ids left out.
QList<SavedSearchGroup> buildSavedSearchGroups(const QList<SavedSearch>& items, SavedSearchSortOption sort,
                                               const QSet<QString>& pendingDelete, const QDateTime& now);

} // namespace ferrolyn
