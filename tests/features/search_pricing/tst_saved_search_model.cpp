/*
 * Follows a saved search from backend JSON through SavedSearchModel::fromJson and toUiSavedSearch
 * to the date groups of the list. Test objects start from the small valid one in base(), and
 * with() lays a patch over it so that each case shows just what differs. Date texts and buckets
 * depend on the local time zone, so initTestCase() fixes it before any date is built. Grouping and
 * bucketing take the current time as an argument, which keeps results independent of the clock.
 */
#include "features/search_pricing/models/saved_search_model.h"

#include <QTest>
#include <QTimeZone>

#include <cstdlib>

using namespace ferrolyn;

namespace {

Json base()
{
    return Json::parse(R"({"id":"s1","created_at":"2024-05-01T18:05:09Z"})");
}

Json with(const char* patch)
{
    Json j = base();
    // In a JSON merge patch null deletes the key, so {"created_at":null} tests an absent field and
    // not a null one. Arrays are replaced whole, not merged.
    j.merge_patch(Json::parse(patch));
    return j;
}

QList<WeightPriceBracket> brackets()
{
    return WeightPriceBracket::parseList(Json::parse(
        R"([{"low_value_lbs":0,"high_value_lbs":1999},{"low_value_lbs":2000,"high_value_lbs":4999},{"low_value_lbs":5000,"high_value_lbs":99999}])"));
}

// Reads the system zone on each call, so it must run after initTestCase(). Noon as the default
// hour keeps a date well away from both midnights.
QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::systemTimeZone());
}

} // namespace

class TestSavedSearchModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // New York: four hours behind UTC in May, with a spring clock change.
        qputenv("TZ", "America/New_York");
        // The C library may go on using the zone it read earlier until tzset() makes it look at TZ
        // again.
        tzset();
    }

    void readsTheBackendForm()
    {
        const Json json = Json::parse(R"({
            "id":"42","user_id":7,"title":null,"zipcode":63105,"item_count":2,"order_size":5000,
            "user_type":"BUYER","source":"search","search_date_time":"x","created_at":"2024-05-01T18:05:09Z",
            "time_stamp":"2024-05-02T10:00:00Z","super_admin_user_id":null,"pricing_expired":true,"is_deleted":1,
            "is_active":1,
            "products":[{"product_id":12,"product_description":"ANGLE","price":3.5,"price_unit":"cwt",
                         "domestic_material_only":"true","domestic_required":"true"},
                        {"product_id":13,"domestic_material_only":"1","domestic_required":false}]})");
        const SavedSearchModel m = SavedSearchModel::fromJson(json);
        QCOMPARE(m.id, QStringLiteral("42"));
        QCOMPARE(m.userId, QStringLiteral("7"));
        QCOMPARE(m.title, QString());
        // The ZIP, the user id and the order size arrive as numbers and are kept as text, while
        // the null title becomes an empty text.
        QCOMPARE(m.zipcode, QStringLiteral("63105"));
        QCOMPARE(m.orderSize, QStringLiteral("5000"));
        QCOMPARE(m.itemCount, qint64(2));
        QVERIFY(m.updatedAt.has_value());
        // There is no updated_at in the object, so the time comes from time_stamp. The check above
        // must pass before the optional is read.
        QCOMPARE(*m.updatedAt, QDateTime(QDate(2024, 5, 2), QTime(10, 0), QTimeZone::utc()));
        QVERIFY(!m.pricingExpired); // only the number 1 counts
        QVERIFY(m.isDeleted);
        QVERIFY(m.isActive);
        // The text "true" is accepted for domestic_required, although the same text does not count
        // for domestic_material_only below.
        QVERIFY(m.domesticRequired); // from the first line, even if later lines say otherwise
        QCOMPARE(m.products.size(), 2);
        QCOMPARE(m.products.at(0).price, QStringLiteral("3.5"));
        QVERIFY(!m.products.at(0).domesticMaterialOnly); // the text "true" is not a flag here
        QVERIFY(m.products.at(1).domesticMaterialOnly);
        // A line without a price keeps an empty text, which stays distinct from a price of 0.
        QCOMPARE(m.products.at(1).price, QString());
    }

    void defaultsAndFallbacks()
    {
        // The patch removes created_at, so created_date has to supply the creation time.
        const SavedSearchModel m = SavedSearchModel::fromJson(with(R"({"created_at":null,"created_date":"2024-01-02T03:04:05Z","products":[]})"));
        QCOMPARE(m.orderSize, QStringLiteral("0"));
        QCOMPARE(m.createdAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
        // The flag is taken from the first line, so with no lines it is false.
        QVERIFY(!m.domesticRequired);
        QVERIFY(!m.updatedAt);
        // An unreadable update time is dropped quietly, whereas an unreadable creation time
        // rejects the whole object.
        QCOMPARE(SavedSearchModel::fromJson(with(R"({"updated_at":"soon"})")).updatedAt, std::nullopt);
    }

    void malformedObjectsFail_data()
    {
        QTest::addColumn<QByteArray>("patch");
        // The id must be text already; it is not converted from a number as user_id is.
        QTest::newRow("numeric id") << QByteArray(R"({"id":5})");
        QTest::newRow("products not a list") << QByteArray(R"({"products":{}})");
        QTest::newRow("a line that is not an object") << QByteArray(R"({"products":[1]})");
        // Product ids follow the opposite rule: a number is required, and the text "12" is refused
        // although it could be read as one.
        QTest::newRow("a line without a whole product id") << QByteArray(R"({"products":[{"product_id":"12"}]})");
        QTest::newRow("fractional product id") << QByteArray(R"({"products":[{"product_id":1.5}]})");
        // A count given as text is refused, not converted.
        QTest::newRow("item count not whole") << QByteArray(R"({"item_count":"2"})");
        QTest::newRow("title not text") << QByteArray(R"({"title":3})");
        // Neither created_at nor created_date is left, and a search without a creation time could
        // not be placed in a date group.
        QTest::newRow("no creation time") << QByteArray(R"({"created_at":null})");
        QTest::newRow("creation time unreadable") << QByteArray(R"({"created_at":"yesterday"})");
        QTest::newRow("admin id not text") << QByteArray(R"({"super_admin_user_id":9})");
    }
    void malformedObjectsFail()
    {
        QFETCH(QByteArray, patch);
        QVERIFY_THROWS_EXCEPTION(SavedSearchFormatError, SavedSearchModel::fromJson(with(patch.constData())));
    }

    void copies()
    {
        SavedSearchModel m = SavedSearchModel::fromJson(with(R"({"is_active":1,"pricing_expired":1,"item_count":9})"));
        // Returns a changed copy in which both flags move together: deleted goes on and active
        // goes off, while the other flags are kept.
        const SavedSearchModel deleted = m.asDeleted();
        QVERIFY(deleted.isDeleted);
        QVERIFY(!deleted.isActive);
        QVERIFY(deleted.pricingExpired);
        const SavedSearchModel lines = m.withProducts({SavedSearchProductModel{1, "a", "1.00", "ft", false}});
        QCOMPARE(lines.products.size(), 1);
        // Replacing the lines does not recount them: itemCount stays at the backend's 9 although
        // one line is left.
        QCOMPARE(lines.itemCount, qint64(9));
        QVERIFY(isPlaceholderPriceSearchId(QStringLiteral("no-id-Price-search-17")));
        QVERIFY(!isPlaceholderPriceSearchId(QStringLiteral("42")));
    }

    void orderSizeLabels_data()
    {
        QTest::addColumn<QString>("orderSize");
        QTest::addColumn<QString>("label");
        QTest::newRow("middle bracket") << "3000" << "Based Upon 2,000 to 4,999 LBS";
        // The low bound belongs to its bracket, so exactly 5000 falls in the last one, which is
        // shown without its high bound.
        QTest::newRow("last bracket") << "5000" << "Based Upon 5,000+ LBS";
        QTest::newRow("just below the next bracket") << "1999" << "Based Upon 0 to 1,999 LBS";
        // The value is rounded before the bracket is looked up: 1999.5 becomes 2000 and moves up a
        // bracket. Cutting the fraction off would leave it in 0 to 1,999.
        QTest::newRow("a half rounds away from zero") << "1999.5" << "Based Upon 2,000 to 4,999 LBS";
    }
    void orderSizeLabels()
    {
        QFETCH(QString, orderSize);
        QFETCH(QString, label);
        SavedSearchModel m = SavedSearchModel::fromJson(base());
        m.orderSize = orderSize;
        QCOMPARE(toUiSavedSearch(m, ProductMapping(), brackets()).orderSizeLabel, label);
    }

    void orderSizeWithoutAMatchingBracket()
    {
        // With no brackets there is nothing to base a label on, so a dash is shown.
        QCOMPARE(savedSearchOrderSizeLabel(3000, {}), QStringLiteral("-"));
        const auto from500 = WeightPriceBracket::parseList(Json::parse(R"([{"low_value_lbs":500,"high_value_lbs":900}])"));
        // 100 lies below the lowest bound of 500, and it must not be pulled up into that bracket.
        QCOMPARE(savedSearchOrderSizeLabel(100, from500), QStringLiteral("-"));
    }

    void listRecordKeysAndTime()
    {
        auto rows = std::make_shared<ProductRows>();
        rows->push_back(Json::parse(R"({"Product_ID":12,"Key2":"L2X2"})"));
        const ProductMapping mapping = productMappingFromList(rows);
        // Product 12 is in the catalogue and 99 is not. A line that cannot be matched stays in the
        // list with an empty key instead of being dropped.
        const SavedSearchModel m = SavedSearchModel::fromJson(
            with(R"({"created_at":"2024-05-01T18:05:09","products":[{"product_id":12},{"product_id":99}]})"));
        const SavedSearch ui = toUiSavedSearch(m, mapping, brackets());
        QCOMPARE(ui.products.size(), 2);
        QCOMPARE(ui.products.at(0).key2, QStringLiteral("L2X2"));
        QCOMPARE(ui.products.at(1).key2, QString()); // not in the catalogue
        // A time without a zone is read as UTC: 18:05 UTC is 2:05pm four hours behind.
        QCOMPARE(ui.dateText, QStringLiteral("5/1/2024 @ 2:05pm"));
        // 04:30 UTC is half past midnight in New York, which the 12-hour form writes as 12. The
        // 59.999 seconds are cut off, not rounded up to 12:31.
        QCOMPARE(formatSavedSearchLocalTime(QDateTime(QDate(2024, 5, 1), QTime(4, 30, 59, 999), QTimeZone::utc())),
                 QStringLiteral("5/1/2024 @ 12:30am"));
    }

    void dateBuckets_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<int>("bucket");
        // Weeks start on Monday, so this week begins on the day itself and last week runs from 6
        // to 12 May.
        const QDateTime monday = local(2024, 5, 13, 9); // a Monday
        QTest::newRow("same day") << monday << local(2024, 5, 13, 1) << int(SavedSearchBucket::today);
        // The 12th also lies in last week, but yesterday is tested first.
        QTest::newRow("Sunday is yesterday on a Monday") << monday << local(2024, 5, 12, 23) << int(SavedSearchBucket::yesterday);
        QTest::newRow("Saturday is last week on a Monday") << monday << local(2024, 5, 11) << int(SavedSearchBucket::lastWeek);
        QTest::newRow("the Monday before is last week") << monday << local(2024, 5, 6) << int(SavedSearchBucket::lastWeek);
        // One day before last week starts, so the month decides.
        QTest::newRow("earlier this month") << monday << local(2024, 5, 5) << int(SavedSearchBucket::thisMonth);
        QTest::newRow("last month") << monday << local(2024, 4, 1) << int(SavedSearchBucket::lastMonth);
        // Last month begins on 1 April, which makes 31 March the first date that falls through to
        // the year.
        QTest::newRow("earlier this year") << monday << local(2024, 3, 31) << int(SavedSearchBucket::thisYear);
        QTest::newRow("last year") << monday << local(2023, 12, 31) << int(SavedSearchBucket::older);
        // There is no bucket for the future: a date past today counts as this week, even though 20
        // May is the following Monday.
        QTest::newRow("in the future") << monday << local(2024, 5, 20) << int(SavedSearchBucket::thisWeek);
        QTest::newRow("last day of the month before the 1st") << local(2024, 6, 1) << local(2024, 5, 31) << int(SavedSearchBucket::yesterday);
        // Last month is worked out across the turn of the year and is tested before the year, or
        // December would land in older.
        QTest::newRow("December from January is last month") << local(2024, 1, 20) << local(2023, 12, 10) << int(SavedSearchBucket::lastMonth);
        QTest::newRow("November from January is older") << local(2024, 1, 20) << local(2023, 11, 30) << int(SavedSearchBucket::older);
        // 10 March 2024 has 23 hours here; the day before is still yesterday.
        QTest::newRow("across the spring clock change") << local(2024, 3, 11, 0) << local(2024, 3, 10, 0) << int(SavedSearchBucket::yesterday);
        // 02:00 UTC on the 13th is 22:00 on the 12th in New York. Comparing the UTC date would
        // wrongly give today.
        QTest::newRow("a UTC time counts by its local date")
            << local(2024, 5, 13, 9) << QDateTime(QDate(2024, 5, 13), QTime(2, 0), QTimeZone::utc())
            << int(SavedSearchBucket::yesterday);
    }
    void dateBuckets()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, created);
        QFETCH(int, bucket);
        // Buckets pass through the table as int, which spares the enum a meta-type declaration.
        QCOMPARE(int(savedSearchBucketFor(created, now)), bucket);
    }

    void groupsSortWithinBucketsAndSkipPending()
    {
        const QDateTime now = local(2024, 5, 15);
        auto item = [](const char* id, const char* title, QDateTime created, int products) {
            SavedSearch s;
            s.id = QString::fromLatin1(id);
            s.title = QString::fromLatin1(title);
            s.createdAt = created;
            // The parentheses pick the constructor that makes a list of this many default lines;
            // just the count matters for sorting.
            s.products = QList<SavedSearchProduct>(products);
            return s;
        };
        const QList<SavedSearch> items{item("a", "beta", local(2024, 5, 15, 8), 1), item("b", "Alpha", local(2024, 5, 15, 10), 3),
                                       item("c", "gamma", local(2023, 1, 1), 2), item("d", "delta", local(2024, 5, 15, 9), 2)};
        // Flattens the groups into one text, so a single comparison covers the bucket order, the
        // order inside each bucket and the absence of empty buckets.
        auto ids = [](const QList<SavedSearchGroup>& groups) {
            QStringList out;
            for (const auto& g : groups) {
                out << savedSearchBucketLabel(g.bucket) + QLatin1Char(':');
                for (const auto& s : g.searches)
                    out << s.id;
            }
            return out.join(QLatin1Char(' '));
        };
        QCOMPARE(ids(buildSavedSearchGroups(items, SavedSearchSortOption::newestToOldest, {}, now)),
                 QStringLiteral("Today: b d a Older: c"));
        // Oldest first turns the buckets round as well as their contents, so Older comes before
        // Today.
        QCOMPARE(ids(buildSavedSearchGroups(items, SavedSearchSortOption::oldestToNewest, {}, now)),
                 QStringLiteral("Older: c Today: a d b"));
        // The id in the set is pending and is left out. Titles order the rest inside their bucket:
        // Alpha (b) comes before beta (a).
        QCOMPARE(ids(buildSavedSearchGroups(items, SavedSearchSortOption::aToZ, {QStringLiteral("d")}, now)),
                 QStringLiteral("Today: b a Older: c"));
        QCOMPARE(ids(buildSavedSearchGroups(items, SavedSearchSortOption::highestToLowest, {}, now)),
                 QStringLiteral("Today: b d a Older: c"));
        // Sorting by product count gives 1, 2, 3 within Today. The buckets keep their newest-first
        // order, so c, with 2 products, stays in Older at the end.
        QCOMPARE(ids(buildSavedSearchGroups(items, SavedSearchSortOption::lowestToHighest, {}, now)),
                 QStringLiteral("Today: a d b Older: c"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSavedSearchModel)
#include "tst_saved_search_model.moc"
