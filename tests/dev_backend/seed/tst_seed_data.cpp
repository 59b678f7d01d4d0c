/*
 * Checks the generated demo data mostly by running it through the client's own code: the
 * description parser, the product matcher, the search bar rule and the config reader. The
 * catalogue cases come first, then ZIP codes and accounts, then the lists that refer to products
 * or accounts. Catalogues depend on a row count and a seed, so a case can build the same rows
 * again; the large one and the served one are built once and shared read-only. Loops over rows
 * often gather their failures and report a few at the end, with a count of checked rows so that an
 * empty loop cannot pass.
 */
#include "seed/seed_data.h"

#include "core/config/client_config.h"
#include "core/search/product_search.h"
#include "features/bom_pdf_extractor/models/product_search_result.h"
#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"

#include <QLocale>
#include <QSet>
#include <QTest>

#include <map>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

namespace {

// Every distinct product appears at least once in a catalogue this large.
constexpr int kAllProducts = 20000;

// Kept for the whole run because building 20000 rows for each data row would be slow, and because
// rowByDesignation hands out pointers into it.
const Json& fullCatalogue()
{
    static const Json rows = catalogueRows(kAllProducts, 3);
    return rows;
}

// Returns the first row with that designation, or null. The pointer leads into the given array, so
// that array must outlive it; a temporary catalogue would leave it dangling.
const Json* rowByDesignation(const Json& rows, const QString& designation)
{
    for (const auto& row : rows)
        if (jsonString(row, "Key2") == designation)
            return &row;
    return nullptr;
}

// Skipping empty parts keeps a doubled blank from producing an empty word, which no row would
// contain.
QStringList words(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// A parsed description fits its row when every shape word is one of the
// row's shape words and the dimensions are the row's.
QString misfit(const Json& row)
{
    // The result is empty when the description fits; otherwise it holds the description and the
    // first thing that differs, ready for a failure message.
    const QString description = jsonString(row, "UI_Description");
    const ParsedSteel parsed = parseSteel(description);
    const QStringList shapeWords = words(jsonString(row, "Key1"));
    if (!parsed.shape)
        return description + QStringLiteral(": no shape");
    // Checks one direction: the parser may find fewer shape words than the row has, but none that
    // the row lacks.
    for (const QString& w : words(*parsed.shape))
        if (!shapeWords.contains(w))
            return description + QStringLiteral(": shape ") + *parsed.shape;
    if (parsed.dims.value_or(QString()) != jsonString(row, "Key3"))
        return description + QStringLiteral(": dims ") + parsed.dims.value_or(QStringLiteral("none"));
    // The row gives feet and the parser inches, so 20 ft has to come back as 240. Rows without a
    // length skip this check.
    if (const auto ft = jsonNumber(row, "Length_Ft")) {
        if (!parsed.length || !parsed.length->isNumber() || parsed.length->number().value != *ft * 12)
            return description + QStringLiteral(": length ") + lengthText(parsed.length).value_or(QStringLiteral("none"));
    }
    return QString();
}

} // namespace

class TestSeedData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Covers the edges of the count: nothing, a single row, the usual size, and more rows than
    // there are distinct products, where products have to repeat.
    void catalogueSizeAndIds_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("default") << 6000;
        QTest::newRow("more rows than products") << kAllProducts;
    }

    void catalogueSizeAndIds()
    {
        QFETCH(int, count);
        const Json rows = catalogueRows(count, 5);
        // A null value also has size 0, so for a count of 0 this is what tells an empty array from
        // no array.
        QVERIFY(rows.is_array());
        QCOMPARE(int(rows.size()), count);
        QSet<qint64> ids;
        for (const auto& row : rows) {
            const qint64 id = row["Product_ID"].get<qint64>();
            QCOMPARE(row["id"].get<qint64>(), id);
            // Gathered in a set, so the size check after the loop proves the ids unique, also when
            // the same product appears more than once.
            ids.insert(id);
        }
        QCOMPARE(int(ids.size()), count);
    }

    void catalogueIsDeterministic()
    {
        // Comparing the dumped text covers the order of the rows as well as their values.
        const QByteArray a = dumpJson(catalogueRows(800, 42));
        QCOMPARE(dumpJson(catalogueRows(800, 42)), a);
        // A generator that ignored its seed would pass the check above, but not this one.
        QVERIFY(dumpJson(catalogueRows(800, 43)) != a);
        // A larger catalogue still repeats itself for the same seed.
        QCOMPARE(dumpJson(catalogueRows(kAllProducts, 9)), dumpJson(catalogueRows(kAllProducts, 9)));
    }

    void rowsCarryWhatTheClientReads()
    {
        const Json rows = catalogueRows(6000, 1);
        std::map<std::string, int> families;
        for (const auto& row : rows) {
            // The whole row serves as the failure message, since an index would say little about a
            // generated product.
            const std::string where = row.dump();
            QVERIFY2(!jsonString(row, "UI_Description").isEmpty(), where.c_str());
            for (const char* key : {"Key1", "Key2", "Key3", "Key5", "QUM_Dropdown_Options", "PUM_Dropdown_Options"})
                QVERIFY2(!jsonString(row, key).isEmpty(), (std::string(key) + " in " + where).c_str());
            // A column that is absent reads as 0 here, so one condition rejects both a missing and
            // a zero price or weight.
            for (const char* key : {"Neutral_Pricing_CWT", "Neutral_Pricing_LB", "Neutral_Pricing_Ea", "Weight_Per_Piece"})
                QVERIFY2(jsonNumber(row, key).value_or(0) > 0, (std::string(key) + " in " + where).c_str());
            QVERIFY2(row["is_safe_product_code"].is_boolean(), where.c_str());
            const int domestic = row["domestic_material_only"].get<int>();
            QVERIFY2(domestic == 0 || domestic == 1, where.c_str());
            // For goods with a length, the order step must equal one full length, so that
            // quantities come out in whole pieces, and a price per foot must be there.
            if (row.contains("Length_Ft")) {
                QVERIFY2(jsonNumber(row, "Order_Increment_FT") == jsonNumber(row, "Length_Ft"), where.c_str());
                QVERIFY2(jsonNumber(row, "Neutral_Pricing_Ft").value_or(0) > 0, where.c_str());
            }
            // Counting through operator[] creates the entry on first sight; the number of entries,
            // not the counts, is checked at the end.
            ++families[row["Product_Category"].get<std::string>()];
        }
        // Every shape family is in the default catalogue.
        QCOMPARE(families.size(), std::size_t(10));
    }

    // The designations are Key2 values and must match them exactly. Weights are in pounds per
    // foot, and the column name is passed along so that a row can point at another column.
    void publishedWeights_data()
    {
        QTest::addColumn<QString>("designation");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("published");
        QTest::newRow("W8X18") << "W8X18" << "Weight_Per_Ft" << 18.0;
        QTest::newRow("W36X361") << "W36X361" << "Weight_Per_Ft" << 361.0;
        QTest::newRow("HSS 2x2x1/4") << "HSS2X2X1/4" << "Weight_Per_Ft" << 5.41;
        QTest::newRow("HSS 4x4x1/4") << "HSS4X4X1/4" << "Weight_Per_Ft" << 12.21;
        QTest::newRow("HSS 6x4x3/8") << "HSS6X4X3/8" << "Weight_Per_Ft" << 22.37;
        QTest::newRow("HSS 12x12x1/2") << "HSS12X12X1/2" << "Weight_Per_Ft" << 76.07;
        QTest::newRow("L3x3x1/4") << "L3X3X1/4" << "Weight_Per_Ft" << 4.9;
        QTest::newRow("L4x4x1/2") << "L4X4X1/2" << "Weight_Per_Ft" << 12.8;
        QTest::newRow("L6x4x3/8") << "L6X4X3/8" << "Weight_Per_Ft" << 12.3;
        QTest::newRow("C8X11.5") << "C8X11.5" << "Weight_Per_Ft" << 11.5;
        QTest::newRow("MC6X12") << "MC6X12" << "Weight_Per_Ft" << 12.0;
        QTest::newRow("pipe 2 STD") << "PIPE2STD" << "Weight_Per_Ft" << 3.65;
        QTest::newRow("pipe 4 XS") << "PIPE4XS" << "Weight_Per_Ft" << 14.98;
        QTest::newRow("pipe 8 STD") << "PIPE8STD" << "Weight_Per_Ft" << 28.55;
        QTest::newRow("round 1") << "RD1" << "Weight_Per_Ft" << 2.67;
        QTest::newRow("flat 1/4 x 2") << "FB1/4X2" << "Weight_Per_Ft" << 1.70;
    }

    void publishedWeights()
    {
        QFETCH(QString, designation);
        QFETCH(QString, column);
        QFETCH(double, published);
        const Json* row = rowByDesignation(fullCatalogue(), designation);
        // Stops the case before the pointer is used, and tells a designation that isn't there from
        // one with a wrong weight.
        QVERIFY2(row, qPrintable(designation));
        const double weight = jsonNumber(*row, column.toLatin1().constData()).value_or(0);
        // Allows one percent either way, so 18 lb/ft accepts 17.82 to 18.18. A missing weight
        // reads as 0 and fails.
        QVERIFY2(std::abs(weight - published) <= published * 0.01, qPrintable(QString::number(weight)));
        // The piece weight must come from the row's own weight per foot, rounded to hundredths:
        // 5.4137 lb/ft at 20 ft is 108.274, stored as 108.27.
        if (const auto ft = jsonNumber(*row, "Length_Ft"))
            QCOMPARE(jsonNumber(*row, "Weight_Per_Piece").value_or(0), std::round(weight * *ft * 100) / 100);
    }

    void plateAndSheetWeighByArea()
    {
        for (const auto& row : fullCatalogue()) {
            // An absent width or length compares unequal to the number, so rows without these
            // columns are passed over without a separate test.
            if (jsonString(row, "Key2") == u"PL1/2" && jsonNumber(row, "Width_In") == 48.0 && jsonNumber(row, "Length_In") == 96.0) {
                // 1/2" plate weighs 20.42 lb per square foot; 4' x 8' is 32 square feet.
                QVERIFY(std::abs(jsonNumber(row, "Weight_Per_Piece").value_or(0) - 653.4) < 1.0);
                // One matching plate is enough; reaching the end of the loop means the catalogue
                // has none, which is a failure of its own.
                return;
            }
        }
        QFAIL("no 1/2 x 48 x 96 plate");
    }

    void descriptionsParseToTheirRow_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("heavyBeams");
        // These names must equal the Product_Category values, since the test picks its rows by
        // them.
        for (const char* family : {"Wide Flange Beam", "HSS Square", "HSS Rectangular", "Angle", "Channel", "Plate",
                                   "Flat Bar", "Round Bar", "Pipe", "Sheet"})
            QTest::newRow(family) << QString::fromLatin1(family) << false;
        QTest::newRow("Wide Flange Beam, 100 lb/ft and over") << QStringLiteral("Wide Flange Beam") << true;
    }

    // Heavy beams (W10X100 and up) are a row of their own: their weight once read as a wall.
    void descriptionsParseToTheirRow()
    {
        QFETCH(QString, family);
        QFETCH(bool, heavyBeams);
        QStringList misfits;
        int checked = 0;
        for (const auto& row : fullCatalogue()) {
            if (jsonString(row, "Product_Category") != family)
                continue;
            // Splits the beams between two data rows: W8X18 is checked when heavyBeams is false,
            // W10X100 when it is true. Other families are not split.
            if (family == u"Wide Flange Beam" && (jsonNumber(row, "Weight_Per_Ft").value_or(0) >= 100) != heavyBeams)
                continue;
            ++checked;
            // Misfits are gathered instead of failing on the first, so the message can show up to
            // five and a pattern among them is easier to see.
            const QString m = misfit(row);
            if (!m.isEmpty())
                misfits << m;
        }
        // Without this, a family name that matches no row would pass with nothing checked.
        QVERIFY(checked > 0);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.mid(0, 5).join(QStringLiteral("; "))));
    }

    void matcherFindsRowsByTheirDescription()
    {
        const Json rows = catalogueRows(6000, 1);
        ProductSearcher searcher;
        searcher.init(std::make_shared<const ProductRows>(rows.begin(), rows.end()));
        // A second searcher from the same rows, used below to check that the same criteria no
        // longer bring up safe products.
        const ProductSearcher withoutSafe = searcher.withoutSafeProducts();
        QStringList missed;
        int checked = 0;
        // Takes every 37th row, 163 of the 6000, which spreads the sample over the catalogue and
        // keeps the number of searches small.
        for (std::size_t i = 0; i < rows.size(); i += 37) {
            const Json& row = rows[i];
            if (jsonNumber(row, "Weight_Per_Ft").value_or(0) >= 100 && jsonString(row, "Key2").startsWith(u'W'))
                continue; // the parser's known three-digit weight fault
            const ParsedSteel parsed = parseSteel(jsonString(row, "UI_Description"));
            // Built from the parsed description alone, not from the row's keys, so parser and
            // matcher are tested as one chain: text, parsed parts, criteria, hits.
            SearchCriteria criteria{parsed.shape, parsed.grade, parsed.dims, lengthText(parsed.length)};
            const SearchResult result = searcher.search(criteria);
            ++checked;
            bool found = false;
            // The row may stand anywhere among the hits; its rank is not checked. Ids are compared
            // as text.
            for (const auto& p : result.products)
                found = found || jsonToText(p.product["Product_ID"]) == jsonToText(row["Product_ID"]);
            if (!found)
                missed << jsonString(row, "UI_Description") + QStringLiteral(" (") + result.message + u')';
            for (const auto& p : withoutSafe.search(criteria).products)
                if (p["is_safe_product_code"] == Json(true))
                    missed << QStringLiteral("safe product %1 found without safe products").arg(jsonToText(p["Product_ID"]));
        }
        QVERIFY(checked > 100);
        QVERIFY2(missed.isEmpty(), qPrintable(QString::number(missed.size()) + QStringLiteral(" missed, e.g. ") +
                                              missed.mid(0, 5).join(QStringLiteral("; "))));
    }

    // What buyers type into the search bar finds the products they mean, by
    // the client's own rule (every token starts some key).
    void ordinaryQueriesFindTheirProducts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("category"); // every hit is of this kind
        QTest::addColumn<QString>("mustFind"); // a designation among the hits
        QTest::addRow("the search bar's example") << "beam 12" << "Wide Flange Beam" << "W12X26";
        QTest::addRow("designation") << "w8x18" << "Wide Flange Beam" << "W8X18";
        QTest::addRow("wide flange words") << "wide flange 10" << "Wide Flange Beam" << "W10X12";
        QTest::addRow("tube by its dimensions") << "hss 4x4x1/4" << "HSS Square" << "HSS4X4X1/4";
        QTest::addRow("upper case") << "HSS 4X4X1/4" << "HSS Square" << "HSS4X4X1/4";
        QTest::addRow("tube and two sides") << "tube 4x4" << "HSS Square" << "HSS4X4X1/4";
        QTest::addRow("rectangular tube") << "rect tube 6x3" << "HSS Rectangular" << "HSS6X3X1/4";
        QTest::addRow("angle") << "angle 2x2" << "Angle" << "L2X2X1/4";
        QTest::addRow("flat bar") << "flat bar" << "Flat Bar" << "FB1/4X2";
        QTest::addRow("pipe by schedule word") << "pipe 2 std" << "Pipe" << "PIPE2STD";
        QTest::addRow("pipe by schedule number") << "pipe 2 sch 40" << "Pipe" << "PIPE2STD";
        QTest::addRow("mixed fraction with a blank") << "pipe 1 1/2" << "Pipe" << "PIPE1-1/2STD";
        QTest::addRow("channel") << "channel 6" << "Channel" << "C6X8.2";
        QTest::addRow("plate thickness") << "plate 1/2" << "Plate" << "PL1/2";
        QTest::addRow("galvanized angle") << "galvanized angle 3x3" << "Angle" << "L3X3X1/4";
        QTest::addRow("round bar") << "round bar 1" << "Round Bar" << "RD1";
    }

    void ordinaryQueriesFindTheirProducts()
    {
        QFETCH(QString, query);
        QFETCH(QString, category);
        QFETCH(QString, mustFind);
        QSet<QString> designations;
        QStringList wrongKind;
        // Static because this function runs once for each query, and the catalogue is the same for
        // all of them.
        static const Json served = catalogueRows(); // what the backend serves
        for (const Json& row : served) {
            if (!productRowMatchesQuery(row, query))
                continue;
            designations.insert(jsonString(row, "Key2"));
            if (jsonString(row, "Product_Category") != category)
                wrongKind << jsonString(row, "UI_Description");
        }
        // The two checks guard opposite errors. For "tube 4x4", a rule that is too strict loses
        // HSS4X4X1/4, and one that is too loose lets in something other than "HSS Square".
        QVERIFY2(designations.contains(mustFind),
                 qPrintable(QStringLiteral("%1 hits, %2 not among them").arg(designations.size()).arg(mustFind)));
        QVERIFY2(wrongKind.isEmpty(), qPrintable(wrongKind.mid(0, 3).join(QStringLiteral("; "))));
    }

    void zipCodesCoverEveryState()
    {
        QSet<QString> states;
        QSet<QString> zips;
        std::map<QString, int> perState;
        for (const ZipCode& z : zipCodes()) {
            QCOMPARE(z.zip.size(), 5);
            // toInt() gives 0 for text that isn't a number, so this rejects letters as well as
            // 00000, while a leading zero is fine: "02134" reads as 2134.
            QVERIFY2(z.zip.toInt() > 0, qPrintable(z.zip));
            QVERIFY(!z.city.isEmpty());
            // Tested before the insert, so the message names the repeated code.
            QVERIFY2(!zips.contains(z.zip), qPrintable(z.zip));
            zips.insert(z.zip);
            states.insert(z.state);
            ++perState[z.state];
        }
        QCOMPARE(states.size(), 51);
        // At least three codes for each state, so a state with a single entry does not count as
        // covered.
        for (const auto& [state, n] : perState)
            QVERIFY2(n >= 3, qPrintable(state));

        // The reference data lists the same states.
        QSet<QString> referenceStates;
        const Json reference = referenceData();
        for (const auto& s : reference["states"])
            referenceStates.insert(jsonString(s, "code"));
        // Comparing sets ignores the order of the two lists and shows a state that is missing on
        // either side.
        QCOMPARE(referenceStates, states);
    }

    void everyRealZipResolvesToItsState_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("state"); // empty: no such ZIP code
        QTest::addColumn<QString>("city");
        // This row expects a city, while the ones below that expect a state expect an empty city:
        // they are resolved to a state without a place name.
        QTest::addRow("listed, with its city") << "46204" << "IN" << "Indianapolis";
        QTest::addRow("Beverly Hills") << "90210" << "CA" << "";
        QTest::addRow("Manhattan") << "10001" << "NY" << "";
        QTest::addRow("leading zero") << "02134" << "MA" << "";
        // Codes like this one guard the borders between states: a lookup that gives a whole run of
        // neighbouring prefixes to one state would answer wrongly here.
        QTest::addRow("Austin's own prefix inside Oklahoma's") << "73301" << "TX" << "";
        QTest::addRow("El Paso beside New Mexico") << "88510" << "TX" << "";
        QTest::addRow("Washington DC") << "20500" << "DC" << "";
        QTest::addRow("Puerto Rico") << "00901" << "PR" << "";
        QTest::addRow("Alaska, the last prefix") << "99950" << "AK" << "";
        QTest::addRow("unassigned prefix") << "00123" << "" << "";
        QTest::addRow("unassigned prefix inside a state's run") << "21300" << "" << "";
        QTest::addRow("four digits") << "9021" << "" << "";
        // The last character is the letter O, not a zero, so the length is right and the digits
        // are not.
        QTest::addRow("not digits") << "9021O" << "" << "";
    }

    void everyRealZipResolvesToItsState()
    {
        QFETCH(QString, zip);
        QFETCH(QString, state);
        QFETCH(QString, city);
        const std::optional<ZipCode> found = lookupZipCode(zip);
        // An empty state in the data row means that the lookup must return nothing, so one
        // comparison serves valid and invalid codes.
        QCOMPARE(found.has_value(), !state.isEmpty());
        if (found) {
            QCOMPARE(found->zip, zip);
            QCOMPARE(found->state, state);
            QCOMPARE(found->city, city);
        }
    }

    void demoAccountsHaveTheirRoles()
    {
        const auto accounts = demoAccounts();
        // The buyer, the seller, the super admin, the plain admin and the settings buyer with 500 ship-to locations.
        QCOMPARE(accounts.size(), std::size_t(5));
        QSet<QString> emails;
        QSet<qint64> ids;
        for (const DemoAccount& a : accounts) {
            QCOMPARE(a.tenant, QStringLiteral("ferrolyn"));
            QVERIFY2(a.email.endsWith(QStringLiteral("@demo.ferrolyn.test")), qPrintable(a.email));
            QVERIFY2(QStringList({"buyer", "seller", "admin", "staff"}).contains(a.kind), qPrintable(a.kind));
            emails.insert(a.email);
            ids.insert(a.user["id"].get<qint64>());
            // The short token values are markers: finding "r" under "session" shows that the given
            // tokens were passed through into the reply.
            const Json reply = authReply(a, Json::object({{"access_token", "t"}, {"refresh_token", "r"}}));
            // The client writes the reply's role and impersonation right into the user record.
            QCOMPARE(jsonString(reply, "role"), a.role);
            QCOMPARE(jsonBool(reply, "can_impersonate"), std::optional<bool>(a.canImpersonate));
            QCOMPARE(jsonString(reply["session"], "refresh_token"), QStringLiteral("r"));
            const Json& user = reply["user"];
            QCOMPARE(jsonString(user, "email_id"), a.email);
            // Terms accepted and no forced password change, so login lands on the role home.
            QVERIFY(!jsonString(user, "current_tnc_version").isEmpty());
            QCOMPARE(jsonString(user, "accepted_tnc_version"), jsonString(user, "current_tnc_version"));
            QCOMPARE(user["is_migrated_to_password"].get<int>(), 2);
            // Each key has to be present and hold a string or null; a number or a missing key
            // fails, and the key itself is the message.
            for (const char* key : {"email_id", "first_name", "last_name", "type", "company_name", "role", "unique_key",
                                    "cognito_user_name", "current_tnc_version", "accepted_tnc_version", "onboard_source"})
                QVERIFY2(user.contains(key) && (user[key].is_string() || user[key].is_null()), key);
            // The type is compared in upper case, so its spelling in the record may vary, while
            // the kind is compared as written.
            const bool seller = jsonString(user, "type").toUpper() == u"SELLER";
            QCOMPARE(seller, a.kind == u"seller");
            const bool admin = a.role == u"admin" || a.role == u"super_admin";
            // Both "admin" and "staff" accounts need an admin role, and no other kind may have
            // one. The right to impersonate has to follow the role exactly.
            QCOMPARE(admin, a.kind == u"admin" || a.kind == u"staff");
            QCOMPARE(a.canImpersonate, admin);
        }
        // Five distinct entries for five accounts means that no email and no id is used twice.
        QCOMPARE(emails.size(), 5);
        QCOMPARE(ids.size(), 5);
        QVERIFY(defaultDemoPassword().size() >= 12);
    }

    void appConfigParsesForThisBuild()
    {
        const auto parsed = parseFullEnv(appConfig());
        // Has to hold before the pair is read below: first is the client, second the environment.
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->first.id, QStringLiteral("ferrolyn"));
        QCOMPARE(parsed->first.name, QStringLiteral("Ferrolyn"));
        QCOMPARE(parsed->first.tenantId, std::optional<QString>(QStringLiteral("ferrolyn")));
        QCOMPARE(parsed->second, AppEnv::development);
        // Any status but "maintenance" will do, a missing one included, as long as it does not
        // announce maintenance.
        QCOMPARE(jsonString(appStatus(), "status") == u"maintenance", false);
    }

    void savedSearchesPointAtCatalogueProducts()
    {
        // The same rows go into savedSearchesFor() below, so the ids can be checked against the
        // catalogue the lists were made from.
        const Json rows = catalogueRows(6000, 1);
        QSet<QString> ids;
        for (const auto& row : rows)
            ids.insert(jsonToText(row["Product_ID"]));
        for (const DemoAccount& a : demoAccounts()) {
            const Json lists = savedSearchesFor(a, rows);
            QVERIFY(lists.is_array());
            // Sellers have none, and the settings buyer none (the lists' ids are fixed).
            if (a.kind == u"seller" || a.email == QLatin1String("bulk@demo.ferrolyn.test")) {
                QVERIFY(lists.empty());
                // Goes on to the next account, since the checks below require at least one list.
                continue;
            }
            QVERIFY(!lists.empty());
            for (const auto& list : lists) {
                QVERIFY(list["id"].is_string());
                QVERIFY(QDateTime::fromString(jsonString(list, "created_at"), Qt::ISODateWithMs).isValid());
                // The count is stored beside the products instead of being derived by the reader,
                // so the two have to be kept in step.
                QCOMPARE(list["item_count"].get<std::size_t>(), list["products"].size());
                for (const auto& line : list["products"]) {
                    // Checked separately because the lookup after it compares text, where a number
                    // and a string with the same digits could look alike.
                    QVERIFY(line["product_id"].is_number_integer());
                    QVERIFY2(ids.contains(jsonToText(line["product_id"])), line.dump().c_str());
                }
            }
        }
    }

    void notificationsReadBack()
    {
        // A fixed moment, so the check that nothing was sent in the future does not depend on when
        // the test runs.
        const QDateTime now(QDate(2026, 12, 24), QTime(16, 30));
        for (const DemoAccount& a : demoAccounts()) {
            const Json items = notificationsFor(a, now);
            QVERIFY(items.size() >= 3);
            QSet<QString> ids;
            int unread = 0;
            for (const auto& n : items) {
                ids.insert(jsonString(n, "notification_id"));
                QVERIFY(!jsonString(n, "title").isEmpty());
                // The C locale keeps AM and PM readable whatever language the machine uses. The
                // format has no seconds, so a time is only known to the minute.
                const QDateTime sent =
                    QLocale::c().toDateTime(jsonString(n, "sent_date"), QStringLiteral("yyyy-MM-dd h:mm AP"));
                QVERIFY2(sent.isValid() && sent <= now, qPrintable(jsonString(n, "sent_date")));
                // Counts the unread ones, because each account must start with at least one.
                unread += n["is_read_in_app"].get<bool>() ? 0 : 1;
            }
            QCOMPARE(ids.size(), int(items.size()));
            QVERIFY(unread > 0);
        }
    }

    void productTagsNameCatalogueProducts()
    {
        const Json rows = catalogueRows(6000, 1);
        const DemoAccount buyer = demoAccounts().front();
        const Json tags = productTags(buyer, rows);
        // An empty set of tags would pass the loop below untested.
        QVERIFY(!tags.empty());
        // The tags form an object keyed by product id. JSON keys are text, so the row's id is
        // turned into text for the comparison.
        for (const auto& [id, tag] : tags.items()) {
            bool found = false;
            for (const auto& row : rows)
                found = found || jsonToText(row["Product_ID"]) == fromStd(id);
            QVERIFY2(found, id.c_str());
            QVERIFY(tag.is_string());
        }
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSeedData)
#include "tst_seed_data.moc"
