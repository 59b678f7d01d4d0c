/*
 * Turns the JSON of saved searches into typed models, then into list records grouped by age.
 * Parsing is strict where a value is needed to identify or date a search and throws
 * SavedSearchFormatError there; many other keys fall back to a default. The with-style methods
 * return changed copies, so a model held elsewhere stays as it was. For display, a model is joined
 * with the product mapping and the weight brackets, and the resulting records are put into
 * calendar buckets and sorted inside each. No state is shared between calls; the caller passes in
 * the current time.
 */
#include "features/search_pricing/models/saved_search_model.h"

#include "core/utils/number_text.h"
#include "features/search_pricing/services/price_search_mapping.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace {

// A null pointer means the key is missing, which differs from a key that holds JSON null; callers
// test for both. The pointer refers into the map, so it must not outlive it.
const Json* field(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

bool isWholeNumber(const Json& v)
{
    if (v.is_number_integer())
        return true;
    if (!v.is_number_float())
        return false;
    const double d = v.get<double>();
    // Accepts 12.0 but not 12.5. The bound lies just under 2^53 (about 9.007e15), past which
    // doubles can no longer hold every whole number; it also keeps the later cast to qint64 in
    // range.
    return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15;
}

// Call only after isWholeNumber has accepted the value: the cast would silently cut a fraction,
// and get would throw on a text.
qint64 wholeNumberOf(const Json& v)
{
    return v.is_number_integer() ? v.get<qint64>() : static_cast<qint64>(v.get<double>());
}

// A text key that may be null or missing; anything else is malformed.
QString optionalText(const Json& map, const char* key)
{
    const Json* v = field(map, key);
    if (!v || v->is_null())
        return QString();
    if (!v->is_string())
        throw SavedSearchFormatError(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return fromStd(v->get_ref<const std::string&>());
}

// Unlike optionalText, this does not reject other JSON types but turns them into text, so an id or
// a price may arrive as a number or as a string.
QString anyText(const Json& map, const char* key, const QString& missing)
{
    const Json* v = field(map, key);
    if (!v || v->is_null())
        return missing;
    return jsonToText(*v);
}

// Only a JSON number equal to 1 counts, so 1 and 1.0 pass, while true, "1" and a missing key give
// false.
bool isNumberOne(const Json* v)
{
    return v && v->is_number() && v->get<double>() == 1.0;
}

} // namespace

bool isPlaceholderPriceSearchId(const QString& id)
{
    return id.startsWith(kPlaceholderPriceSearchPrefix);
}

SavedSearchProductModel SavedSearchProductModel::fromJson(const Json& map)
{
    if (!map.is_object())
        throw SavedSearchFormatError(QStringLiteral("a product line is not an object"));
    SavedSearchProductModel line;
    const Json* id = field(map, "product_id");
    if (!id || !isWholeNumber(*id))
        throw SavedSearchFormatError(QStringLiteral("\"product_id\" is not a whole number"));
    line.productId = wholeNumberOf(*id);
    line.productDescription = optionalText(map, "product_description");
    line.price = anyText(map, "price", QString());
    line.priceUnit = optionalText(map, "price_unit");
    const Json* dom = field(map, "domestic_material_only");
    // Accepts true, the number 1 and the text "1"; any other value, including the text "true",
    // reads as false instead of throwing.
    line.domesticMaterialOnly = dom
        && ((dom->is_boolean() && dom->get<bool>()) || isNumberOne(dom)
            || (dom->is_string() && dom->get_ref<const std::string&>() == "1"));
    return line;
}

bool domesticRequiredFromProductLines(const Json& products)
{
    // Only the first line decides; later lines are not looked at. The emptiness test must come
    // before front(), which is undefined on an empty array.
    if (!products.is_array() || products.empty() || !products.front().is_object())
        return false;
    const Json* v = field(products.front(), "domestic_required");
    return v && isTruthyDomesticFlag(*v);
}

SavedSearchModel SavedSearchModel::fromJson(const Json& map)
{
    if (!map.is_object())
        throw SavedSearchFormatError(QStringLiteral("a saved search is not an object"));
    SavedSearchModel m;
    const Json* id = field(map, "id");
    if (!id || !id->is_string())
        throw SavedSearchFormatError(QStringLiteral("\"id\" is not a text"));
    m.id = fromStd(id->get_ref<const std::string&>());
    m.userId = anyText(map, "user_id", QString());
    m.title = optionalText(map, "title");
    m.zipcode = anyText(map, "zipcode", QString());
    const Json* products = field(map, "products");
    if (products && !products->is_null()) {
        if (!products->is_array())
            throw SavedSearchFormatError(QStringLiteral("\"products\" is not a list"));
        // One malformed line throws out of the loop, so the whole search fails rather than loading
        // with a line missing.
        for (const Json& line : *products)
            m.products.append(SavedSearchProductModel::fromJson(line));
    }
    // The count is taken as delivered and is not compared with the number of lines parsed above;
    // without the key it stays 0.
    const Json* count = field(map, "item_count");
    if (count && !count->is_null()) {
        if (!isWholeNumber(*count))
            throw SavedSearchFormatError(QStringLiteral("\"item_count\" is not a whole number"));
        m.itemCount = wholeNumberOf(*count);
    }
    m.orderSize = anyText(map, "order_size", QStringLiteral("0"));
    m.userType = optionalText(map, "user_type");
    m.source = optionalText(map, "source");
    m.searchDateTime = optionalText(map, "search_date_time");

    const Json* created = field(map, "created_at");
    // The second key is tried only when the first is missing or null. A "created_at" of another
    // type, such as a number, throws even if "created_date" is usable.
    if (!created || created->is_null())
        created = field(map, "created_date");
    if (!created || !created->is_string())
        throw SavedSearchFormatError(QStringLiteral("no creation time"));
    const auto createdAt = parseIsoDateTime(fromStd(created->get_ref<const std::string&>()));
    if (!createdAt)
        throw SavedSearchFormatError(QStringLiteral("the creation time is not a date-time"));
    m.createdAt = *createdAt;

    const Json* updated = field(map, "updated_at");
    if (!updated || updated->is_null())
        updated = field(map, "time_stamp");
    // The update time is optional, so text that does not parse leaves it empty instead of throwing
    // as the creation time does.
    if (updated && !updated->is_null())
        m.updatedAt = parseIsoDateTime(jsonToText(*updated));

    const Json* admin = field(map, "super_admin_user_id");
    if (admin && !admin->is_null()) {
        if (!admin->is_string())
            throw SavedSearchFormatError(QStringLiteral("\"super_admin_user_id\" is not a text"));
        m.superAdminUserId = fromStd(admin->get_ref<const std::string&>());
    }
    m.pricingExpired = isNumberOne(field(map, "pricing_expired"));
    m.isDeleted = isNumberOne(field(map, "is_deleted"));
    m.isActive = isNumberOne(field(map, "is_active"));
    // A missing list is passed as JSON null, which is not an array and so gives false.
    m.domesticRequired = domesticRequiredFromProductLines(products ? *products : Json());
    return m;
}

SavedSearchModel SavedSearchModel::withProducts(QList<SavedSearchProductModel> lines) const
{
    SavedSearchModel copy = *this;
    // Only the lines are replaced; itemCount keeps its earlier value.
    copy.products = std::move(lines);
    return copy;
}

SavedSearchModel SavedSearchModel::asDeleted() const
{
    SavedSearchModel copy = *this;
    // Both flags change together, so a deleted copy is never still marked active.
    copy.isDeleted = true;
    copy.isActive = false;
    return copy;
}

SavedSearchModel SavedSearchModel::withId(const QString& newId) const
{
    SavedSearchModel copy = *this;
    copy.id = newId;
    return copy;
}

SavedSearchModel SavedSearchModel::withPricingExpired() const
{
    SavedSearchModel copy = *this;
    copy.pricingExpired = true;
    return copy;
}

QString savedSearchSortOptionLabel(SavedSearchSortOption option)
{
    switch (option) {
    case SavedSearchSortOption::newestToOldest:
        return QStringLiteral("Newest to Oldest");
    case SavedSearchSortOption::oldestToNewest:
        return QStringLiteral("Oldest to Newest");
    case SavedSearchSortOption::aToZ:
        return QStringLiteral("A to Z");
    case SavedSearchSortOption::zToA:
        return QStringLiteral("Z to A");
    case SavedSearchSortOption::highestToLowest:
        return QStringLiteral("Highest to Lowest");
    case SavedSearchSortOption::lowestToHighest:
        return QStringLiteral("Lowest to Highest");
    }
    return QString();
}

QString savedSearchOrderSizeLabel(qint64 orderSize, const QList<WeightPriceBracket>& brackets)
{
    for (qsizetype i = 0; i < brackets.size(); ++i) {
        const WeightPriceBracket& b = brackets.at(i);
        const bool last = i + 1 == brackets.size();
        // Brackets must be sorted by rising low value. Each one reaches up to the next one's low
        // value, and the last has no upper end. With lows of 2000 and 5000, 4999 falls in the
        // first, 5000 in the second, and 1999 in none, which gives "-".
        const bool match = orderSize >= b.lowValueLbs && (last || orderSize < brackets.at(i + 1).lowValueLbs);
        if (!match)
            continue;
        const QString range = last ? formatPounds(b.lowValueLbs) + QLatin1Char('+')
                                   : formatPounds(b.lowValueLbs) + QStringLiteral(" to ") + formatPounds(b.highValueLbs);
        return QStringLiteral("Based Upon ") + range + QStringLiteral(" LBS");
    }
    return QStringLiteral("-");
}

QString formatSavedSearchLocalTime(const QDateTime& time)
{
    const QTime t = time.time();
    // Rebuilds the time from its bare fields, dropping its own time zone and the milliseconds.
    // Fields of 14:05 are thus taken as 14:05 UTC and shown as 9:05am where local time is five
    // hours behind.
    const QDateTime asUtc(time.date(), QTime(t.hour(), t.minute(), t.second()), QTimeZone::utc());
    QString text = QLocale::c().toString(asUtc.toLocalTime(), QStringLiteral("M/d/yyyy @ h:mmAP"));
    text.replace(QLatin1String("AM"), QLatin1String("am")).replace(QLatin1String("PM"), QLatin1String("pm"));
    return text;
}

SavedSearch toUiSavedSearch(const SavedSearchModel& model, const ProductMapping& mapping,
                            const QList<WeightPriceBracket>& brackets)
{
    SavedSearch out;
    out.id = model.id;
    out.title = model.title;
    out.createdAt = model.createdAt;
    out.pricingExpired = model.pricingExpired;
    for (const SavedSearchProductModel& line : model.products) {
        SavedSearchProduct p;
        if (const CatalogueRow* row = mapping.find(QString::number(line.productId))) {
            if (row->contains("Key2") && !row->isNull("Key2"))
                p.key2 = row->text("Key2");
        }
        // A product without a mapping row, or with a null "Key2", is still added with an empty
        // key, because sorting by size counts these entries.
        out.products.append(p);
    }
    bool ok = false;
    const double size = model.orderSize.trimmed().toDouble(&ok);
    // Text that is not a finite number counts as 0; "4999.6" rounds to 5000 and may so move into
    // the next bracket.
    const qint64 rounded = ok && std::isfinite(size) ? static_cast<qint64>(std::round(size)) : 0;
    out.orderSizeLabel = savedSearchOrderSizeLabel(rounded, brackets);
    out.dateText = formatSavedSearchLocalTime(model.createdAt);
    return out;
}

QString savedSearchBucketLabel(SavedSearchBucket bucket)
{
    switch (bucket) {
    case SavedSearchBucket::today:
        return QStringLiteral("Today");
    case SavedSearchBucket::yesterday:
        return QStringLiteral("Yesterday");
    case SavedSearchBucket::thisWeek:
        return QStringLiteral("This Week");
    case SavedSearchBucket::lastWeek:
        return QStringLiteral("Last Week");
    case SavedSearchBucket::thisMonth:
        return QStringLiteral("This Month");
    case SavedSearchBucket::lastMonth:
        return QStringLiteral("Last Month");
    case SavedSearchBucket::thisYear:
        return QStringLiteral("This Year");
    case SavedSearchBucket::older:
        return QStringLiteral("Older");
    }
    return QString();
}

SavedSearchBucket savedSearchBucketFor(const QDateTime& createdAt, const QDateTime& now)
{
    // Calendar days, not 24-hour spans: a day across a clock change still counts as one.
    const QDate today = now.toLocalTime().date();
    const QDate d = createdAt.toLocalTime().date();
    // Positive for past days. A creation day after today gives a negative number, passes both
    // tests below and lands in this week.
    const qint64 days = d.daysTo(today);
    if (days == 0)
        return SavedSearchBucket::today;
    if (days == 1)
        return SavedSearchBucket::yesterday;
    // dayOfWeek runs from 1 on Monday to 7 on Sunday. On Wednesday the 15th this steps back two
    // days to the 13th; last week is then the 6th to the 12th, and the 1st to the 5th fall under
    // this month.
    const QDate weekStart = today.addDays(-(today.dayOfWeek() - 1));
    if (d >= weekStart)
        return SavedSearchBucket::thisWeek;
    if (d >= weekStart.addDays(-7))
        return SavedSearchBucket::lastWeek;
    const QDate monthStart(today.year(), today.month(), 1);
    if (d >= monthStart)
        return SavedSearchBucket::thisMonth;
    // Tested before the year, so in January a search from December counts as last month and not as
    // older.
    if (d >= monthStart.addMonths(-1))
        return SavedSearchBucket::lastMonth;
    if (d < QDate(today.year(), 1, 1))
        return SavedSearchBucket::older;
    return SavedSearchBucket::thisYear;
}

QList<SavedSearchGroup> buildSavedSearchGroups(const QList<SavedSearch>& items, SavedSearchSortOption sort,
                                               const QSet<QString>& pendingDelete, const QDateTime& now)
{
    // Must equal the number of SavedSearchBucket values, since the enum value is used directly as
    // the array index.
    constexpr int kBuckets = 8;
    QList<SavedSearch> buckets[kBuckets];
    for (const SavedSearch& s : items) {
        if (pendingDelete.contains(s.id))
            continue;
        buckets[static_cast<int>(savedSearchBucketFor(s.createdAt, now))].append(s);
    }
    // Three-way comparison: negative puts a first, and 0 is a tie. The descending options negate
    // the sign, which leaves ties at 0. Titles compare without regard to case.
    auto compare = [sort](const SavedSearch& a, const SavedSearch& b) -> int {
        auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        switch (sort) {
        case SavedSearchSortOption::newestToOldest:
            return -sign(a.createdAt, b.createdAt);
        case SavedSearchSortOption::oldestToNewest:
            return sign(a.createdAt, b.createdAt);
        case SavedSearchSortOption::aToZ:
            return sign(a.title.toLower(), b.title.toLower());
        case SavedSearchSortOption::zToA:
            return -sign(a.title.toLower(), b.title.toLower());
        case SavedSearchSortOption::highestToLowest:
            return -sign(a.products.size(), b.products.size());
        case SavedSearchSortOption::lowestToHighest:
            return sign(a.products.size(), b.products.size());
        }
        return 0;
    };
    QList<SavedSearchGroup> out;
    for (int i = 0; i < kBuckets; ++i) {
        // Only oldest-to-newest reverses the groups: i = 0 then picks index 7, older. The other
        // options, title and size included, keep the newest group first and sort just within each
        // group.
        const int index = sort == SavedSearchSortOption::oldestToNewest ? kBuckets - 1 - i : i;
        QList<SavedSearch>& list = buckets[index];
        if (list.isEmpty())
            continue;
        // A stable sort keeps the input order for ties, such as equal titles or product counts, so
        // equal entries do not change places between rebuilds from the same list.
        std::stable_sort(list.begin(), list.end(),
                         [&compare](const SavedSearch& a, const SavedSearch& b) { return compare(a, b) < 0; });
        out.append({static_cast<SavedSearchBucket>(index), list});
    }
    return out;
}

} // namespace ferrolyn
