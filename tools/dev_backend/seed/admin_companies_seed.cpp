/*
 * Builds fixed JSON rows for companies, resale certificates, tenant setup counts and external API
 * keys. Most fields are derived from the row index with a remainder, so that present, missing and
 * varying values mix in a repeatable way. Dates are counted from the day or time the caller passes
 * in, never from the clock, so equal arguments give equal rows. Certificates point to companies by
 * id and keys by name, which ties them to the approved list.
 */
#include "seed/admin_companies_seed.h"

#include "seed/seed_data.h"

namespace ferrolyn::devbackend {

Json seededApprovedCompanies()
{
    const char* names[] = {"Acme Steel Buyers", "Brightline Fabrication", "Cobalt Structures", "Delta Beam Works",
                           "Eastgate Metals",  "Foundry Row Supply",     "Granite Frame Co", "Harbor Weld Shop",
                           "Ironclad Builders", "Juniper Tube & Pipe",   "Keystone Rebar",   "Lakeside Plate"};
    Json rows = Json::array();
    int i = 0;
    for (const char* name : names) {
        // i counts from 0 and the id from 1. Ids 1, 4, 7 and 10 get a statement address and the
        // others null. Allowed keys cycle through 0 to 3, and the sandbox count is one higher.
        Json row{{"id", i + 1},
                 {"company_name", name},
                 {"statement_email_id", i % 3 == 0 ? Json(QStringLiteral("ap%1@example.test").arg(i + 1)) : Json(nullptr)},
                 {"allowed_api_keys_count", i % 4},
                 {"sandbox_allowed_api_keys_count", (i % 4) + 1},
                 {"client_company", Json::array()}};
        // True for i 1, 6 and 11, so ids 2, 7 and 12 carry their own rates. In the other rows both
        // keys are absent, not null.
        if (i % 5 == 1) {
            row["buyer_spread_rate"] = 0.95;
            row["seller_spread_rate"] = 1.03;
        }
        rows.push_back(row);
        ++i;
    }
    return rows;
}

Json seededPendingCompanies()
{
    Json rows = Json::array();
    // Ids 101 to 114 stay clear of the approved companies. Numbers are padded to two digits, so
    // "02" sorts before "10" as text.
    for (int i = 0; i < 14; ++i)
        rows.push_back(Json{{"id", 101 + i}, {"company_name", QStringLiteral("Waiting Company %1").arg(i + 1, 2, 10, QLatin1Char('0'))}});
    return rows;
}

Json seededResaleCertificates(const QDate& today)
{
    struct Cert {
        int company;
        const char* state;
        int daysFromToday; // expiry; 0 = never expires
    };
    // Company 1 has one of each kind: valid, expired and without an expiry. Changing the order
    // changes the certificate ids, which are counted from 1 along this list.
    const Cert certs[] = {{1, "IL", 200}, {1, "TX", -30}, {1, "OH", 0}, {2, "CA", 90}, {2, "NY", -5}, {3, "FL", 400}};
    Json rows = Json::array();
    int id = 1;
    for (const Cert& c : certs) {
        const QString name = QStringLiteral("cert-%1-%2.pdf").arg(c.company).arg(QString::fromLatin1(c.state).toLower());
        // Only a negative offset is expired. An offset of 0 means no expiry, so it counts as
        // approved and its date below is null; an expiry on the day itself can't be expressed.
        const bool expired = c.daysFromToday < 0;
        // The second entry, for example, gets id 2, the name "cert-1-tx.pdf", the path
        // "resale-certs/1/2-cert-1-tx.pdf", a date 30 days back and the status "Expired".
        rows.push_back(Json{{"id", id},
                            {"company_id", c.company},
                            {"state_id", stateIdForCode(c.state)},
                            {"expiration_date", c.daysFromToday == 0 ? Json(nullptr) : Json(today.addDays(c.daysFromToday).toString(Qt::ISODate))},
                            {"cerificate_url_s3", QStringLiteral("resale-certs/%1/%2-%3").arg(c.company).arg(id).arg(name)},
                            {"status", expired ? "Expired" : "Approved"},
                            {"file_name", name},
                            {"added_by", "staff@demo.ferrolyn.test"},
                            {"created_at", today.addDays(-60).toString(Qt::ISODate)}});
        ++id;
    }
    return rows;
}

Json seededTenantSetup()
{
    Json out = Json::object();
    // Tenants "t-1" to "t-5" cover stages of setup: the first three have all counts filled, "t-4"
    // lacks only email templates, and "t-5" has zero everywhere. The external API is on for the
    // first, third and fifth.
    for (int i = 0; i < 5; ++i) {
        out[QStringLiteral("t-%1").arg(i + 1).toStdString()] =
            Json{{"notification_settings_count", i == 4 ? 0 : 12 + i},
                 {"email_settings_count", i == 4 ? 0 : 7},
                 {"email_templates_count", i >= 3 ? 0 : 31},
                 {"admin_recipients_count", i == 4 ? 0 : 2},
                 {"external_api_enabled", i % 2 == 0}};
    }
    return out;
}

Json seededExternalApiEndpointGroups()
{
    const auto endpoint = [](const char* text, const char* value) { return Json{{"endpoint", text}, {"value", value}}; };
    Json groups = Json::object();
    groups["Catalog"] = Json::array({endpoint("GET /products", "products.read"), endpoint("GET /products/{id}", "product.read"),
                                     endpoint("GET /prices", "prices.read")});
    groups["Orders"] = Json::array({endpoint("GET /orders", "orders.read"), endpoint("POST /orders", "orders.create"),
                                    endpoint("POST /orders/{id}/cancel", "orders.cancel")});
    // "prices.read" is offered here and under "Catalog", so an endpoint value is not unique across
    // groups.
    groups["Account"] = Json::array({endpoint("GET /me", "account.read"), endpoint("GET /prices", "prices.read")});
    return groups;
}

Json seededExternalApiKeys(const QDateTime& now)
{
    Json rows = Json::array();
    const char* companies[] = {"Acme Steel Buyers", "Brightline Fabrication", "Cobalt Structures"};
    // Counts on across both environments: sandbox keys get 1 to 12 and prod keys 13 to 24, while i
    // starts again at 0 for each.
    int id = 1;
    for (const char* env : {"sandbox", "prod"}) {
        for (int i = 0; i < 12; ++i) {
            QStringList grants{QStringLiteral("products.read")};
            if (i % 2 == 0)
                grants << QStringLiteral("orders.read");
            // Holds for i 0, 5 and 10. With the even test above, i 0 and 10 have three grants and
            // i 5 has the product and legacy ones only.
            if (i % 5 == 0)
                grants << QStringLiteral("legacy.invoices"); // no group offers it any more
            Json endpoints = Json::array();
            for (const QString& g : grants)
                endpoints.push_back(g);
            // The key text is made from the environment and a multiple of the id, padded to eight
            // digits, so no two rows share one. The creation date lies id days back, which makes
            // key-1 the newest and key-24 the oldest.
            rows.push_back(Json{{"api_key_id", QStringLiteral("key-%1").arg(id)},
                                {"api_key_name", QStringLiteral("%1 key %2").arg(QLatin1String(env)).arg(i + 1)},
                                {"company_name", companies[i % 3]},
                                {"api_key", QStringLiteral("fk_%1_%2").arg(QLatin1String(env)).arg(id * 7919, 8, 10, QLatin1Char('0'))},
                                {"api_key_purpose", i % 3 == 0 ? "ERP order sync" : "Price feed"},
                                {"created_date", now.addDays(-id).date().toString(Qt::ISODate)},
                                {"endpoint", endpoints},
                                {"user_slots", 1 + i % 4},
                                {"env", env},
                                {"version", 1}});
            ++id;
        }
    }
    return rows;
}

} // namespace ferrolyn::devbackend
