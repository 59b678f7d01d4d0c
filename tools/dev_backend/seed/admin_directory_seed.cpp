/*
 * Builds the rows a new admin directory is filled with: users, cohorts, spread defaults, invited
 * addresses, sign-ups and tenants. The name, company and cohort tables are shared, and a row picks
 * from them by taking its index modulo the table size, so there is no random source and nothing is
 * stored between calls. Flags and rates come from the same index through small divisors, which
 * spreads the special cases thinly over the list. Dates are counted back from the `now` the caller
 * passes in.
 */
#include "seed/admin_directory_seed.h"

#include <QStringList>

namespace ferrolyn::devbackend {

namespace admin_directory_seed_detail {

// The 18 first names and 16 last names give 288 different pairs before generated names repeat.
// seededPendingSignUps reads both lists too, so a change of length or order alters its people as
// well.
const QStringList kFirstNames{
    QStringLiteral("Avery"),  QStringLiteral("Blake"),  QStringLiteral("Casey"),   QStringLiteral("Devon"),
    QStringLiteral("Emerson"), QStringLiteral("Finley"), QStringLiteral("Harper"), QStringLiteral("Jordan"),
    QStringLiteral("Kendall"), QStringLiteral("Logan"), QStringLiteral("Morgan"),  QStringLiteral("Parker"),
    QStringLiteral("Quinn"),  QStringLiteral("Reese"),  QStringLiteral("Rowan"),   QStringLiteral("Sawyer"),
    QStringLiteral("Taylor"), QStringLiteral("Wren")};
const QStringList kLastNames{
    QStringLiteral("Abbott"), QStringLiteral("Barrett"), QStringLiteral("Calloway"), QStringLiteral("Dunmore"),
    QStringLiteral("Ellison"), QStringLiteral("Fairbanks"), QStringLiteral("Garrity"), QStringLiteral("Holloway"),
    QStringLiteral("Iverson"), QStringLiteral("Jansen"), QStringLiteral("Kowalski"), QStringLiteral("Lindqvist"),
    QStringLiteral("Marlowe"), QStringLiteral("Novak"), QStringLiteral("Okafor"), QStringLiteral("Pruitt")};
const QStringList kCompanies{
    QStringLiteral("Ridgeline Fabrication"), QStringLiteral("Blue River Steel"), QStringLiteral("Anvil & Arc Works"),
    QStringLiteral("Summit Structural"),     QStringLiteral("Ironclad Supply"),  QStringLiteral("Keystone Beams"),
    QStringLiteral("Prairie Metalworks"),    QStringLiteral("Harbor Plate Co."), QStringLiteral("Northgate Rebar"),
    QStringLiteral("Copperfield Tube")};
// Order matters here: seededCohorts gives ids and rates by position, and users and invited
// addresses take their cohort by index.
const QStringList kCohorts{QStringLiteral("ferrolyn"), QStringLiteral("trade-show-2026"),
                           QStringLiteral("partner-referral"), QStringLiteral("direct-sales")};

} // namespace admin_directory_seed_detail

using namespace admin_directory_seed_detail;

int bulkAdminUsersRequested()
{
    // An unset variable or text that is not a number leaves `ok` false and gives 0. A number
    // outside the range is dropped, not clamped: 100001 asks for no extra users.
    bool ok = false;
    const int n = qEnvironmentVariable("FERROLYN_DEV_ADMIN_USERS").toInt(&ok);
    return ok && n > 0 && n <= 100000 ? n : 0;
}

// The flags follow the row index and not the id, so a second batch with another `firstId` repeats
// the same pattern of people and flags under new ids.
Json generatedAdminUsers(int count, qint64 firstId, const QDateTime& now)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        const qint64 id = firstId + i;
        const QString first = kFirstNames[i % kFirstNames.size()];
        // The last name moves on after a full round of first names: row 0 is Avery Abbott, row 17
        // Wren Abbott, row 18 Avery Barrett. Row 288 is Avery Abbott again.
        const QString last = kLastNames[(i / kFirstNames.size()) % kLastNames.size()];
        // 7 shares no factor with the 10 companies, so ten rows in a row reach all of them, in the
        // order 0, 7, 4, 1 and so on. A table whose length is a multiple of 7 would always give
        // the first company.
        const QString company = kCompanies[(i * 7) % kCompanies.size()];
        const bool seller = i % 3 == 0;
        Json row = Json::object();
        row["id"] = id;
        row["first_name"] = first;
        row["last_name"] = last;
        // The id keeps addresses unique once names repeat after 288 rows.
        row["email_id"] = QStringLiteral("%1.%2.%3@example.test").arg(first.toLower(), last.toLower()).arg(id);
        row["company_name"] = company;
        row["client_company"] = QString();
        // Row 0 is one day old and each later row 3571 seconds older, so the rows run from newest
        // to oldest. The cast comes before the product because an int would overflow at roughly
        // 601,000 rows.
        row["created_at"] = now.addSecs(-qint64(i) * 3571 - 86400).toUTC().toString(Qt::ISODate);
        row["type"] = seller ? "SELLER" : "BUYER";
        row["onboarded_app"] = kCohorts[i % kCohorts.size()];
        row["is_external_api_company_admin"] = false;
        row["is_sales_tax_exempt"] = i % 11 == 0;
        row["is_active"] = i % 17 != 5;
        // Buyer spreads go to buyers with an index divisible by 5, such as 5, 10 and 20; row 15 is
        // a seller and gets none. The override flag below needs a spread and an index divisible by
        // 10, so row 10 has it and row 5 does not.
        const bool spread = !seller && i % 5 == 0;
        row["is_buyer_spread"] = spread;
        row["buyer_spread_rate"] = spread ? 0.97 : 1.0;
        // Both conditions together mean an index divisible by 12: rows 0, 12 and 24 get 1.02.
        row["seller_spread_rate"] = seller && i % 4 == 0 ? 1.02 : 1.0;
        row["is_buyer_spread_overriden"] = spread && i % 10 == 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

Json seededCohorts()
{
    Json rows = Json::array();
    int id = 1;
    for (const QString& name : kCohorts) {
        // The special rates hang on the position: id 2 (trade-show-2026) buys at 0.98 and id 3
        // (partner-referral) sells at 1.01.
        rows.push_back(Json{{"id", id}, {"onboarded_app", name},
                            {"buyer_spread_rate", id == 2 ? 0.98 : 1.0}, {"seller_spread_rate", id == 3 ? 1.01 : 1.0}});
        ++id;
    }
    return rows;
}

Json seededSpreadDefaults()
{
    // These values are strings, while the cohort rates above are numbers.
    return Json::array({Json{{"key", "DEFAULT_DISCOUNT_PERCENTAGE"}, {"value", "2"}},
                        Json{{"key", "DEFAULT_SELLER_SPREAD_RATE"}, {"value", "1.01"}}});
}

Json seededPreApprovedEmails(const QDateTime& now)
{
    Json rows = Json::array();
    for (int i = 0; i < 14; ++i) {
        // Ids run from 100 to 113. Rows 0, 4, 8 and 12 count as signed up, so both states appear
        // in each cohort's neighbourhood of the list.
        rows.push_back(Json{{"id", 100 + i},
                            {"email_id", QStringLiteral("invitee%1@%2.example.test").arg(i + 1).arg(i % 2 ? "ridgeline" : "summit")},
                            {"cohort", kCohorts[i % kCohorts.size()]},
                            {"is_signed_up", i % 4 == 0},
                            {"added_by", "admin@demo.ferrolyn.test"},
                            {"created_at", now.addDays(-i).toUTC().toString(Qt::ISODate)}});
    }
    return rows;
}

Json seededPendingSignUps(const QDateTime& now)
{
    Json rows = Json::array();
    for (int i = 0; i < 6; ++i) {
        // Steps of 5 and 3 give six different pairs, from Avery Abbott to Jordan Pruitt. The
        // addresses below carry no number, so they stay unique only while these pairs do.
        const QString first = kFirstNames[(i * 5) % kFirstNames.size()];
        const QString last = kLastNames[(i * 3) % kLastNames.size()];
        // The id is text here, unlike the numeric user ids. Rows 0 and 3 have a null zip code.
        rows.push_back(Json{{"id", QStringLiteral("signup-%1").arg(i + 1)},
                            {"user_type", i % 2 ? "SELLER" : "BUYER"},
                            {"first_name", first},
                            {"last_name", last},
                            {"company_name", kCompanies[i % kCompanies.size()]},
                            {"email_id", QStringLiteral("%1.%2@signup.example.test").arg(first.toLower(), last.toLower())},
                            {"zip_code", i % 3 ? Json("77002") : Json()},
                            {"created_at", now.addSecs(-3600 * (i + 1)).toUTC().toString(Qt::ISODate)},
                            {"source", i % 2 ? "cognito" : "app"},
                            {"show_password", false}});
    }
    return rows;
}

Json seededTenants(const QDateTime& now)
{
    Json rows = Json::array();
    const QList<QPair<QString, QString>> tenants{{QStringLiteral("ferrolyn"), QStringLiteral("Ferrolyn")},
                                                 {QStringLiteral("mardex"), QStringLiteral("Mardex")},
                                                 {QStringLiteral("duvanel"), QStringLiteral("Duvanel Metals")},
                                                 {QStringLiteral("zdx"), QStringLiteral("ZDX Supply")},
                                                 {QStringLiteral("kestrom"), QStringLiteral("Kestrom Steel")}};
    int i = 0;
    for (const auto& [slug, name] : tenants) {
        // The setup gets less complete down the list: the fourth tenant has products but no
        // default seller, and the fifth has neither, nor a security key. Product counts fall from
        // 6000 to 4500, then 0.
        rows.push_back(Json{{"id", QStringLiteral("t-%1").arg(i + 1)},
                            {"slug", slug},
                            {"name", name},
                            {"tenant_ref", QStringLiteral("TR-%1").arg(1000 + i)},
                            {"created_at", now.addDays(-30 * (i + 1)).toUTC().toString(Qt::ISODate)},
                            {"has_catalog_schema", true},
                            {"has_security_key", i != 4},
                            {"default_seller_id_set", i < 3},
                            {"products_loaded", i < 4},
                            {"product_count", i < 4 ? 6000 - 500 * i : 0}});
        ++i;
    }
    return rows;
}

} // namespace ferrolyn::devbackend
