/*
 * Builds fixed demo data for one buyer: the account with its user record, its ship-to locations
 * and its settings document. Nothing here is random: a location's values follow from the account's
 * email and the row index, so seeding again gives the same rows. Location ids are hashed from a
 * text key, and the ids of the opening hours extend that same key. The settings document reads the
 * tenant and user id from the account it is given, so that account must be filled in first, as
 * settingsBuyerAccount does.
 */
#include "seed/buyer_settings_seed.h"

#include <QCryptographicHash>
#include <QUuid>

#include <array>

namespace ferrolyn::devbackend {

namespace buyer_settings_seed_detail {

// SHA-1 gives 20 bytes, but fromRfc4122 accepts exactly 16 and returns a null UUID for any other
// length, hence the cut. Respelling a key changes the id derived from it.
QString stableId(const QString& key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).left(16);
    return QUuid::fromRfc4122(hash).toString(QUuid::WithoutBraces);
}

// The variant picks the pattern: odd ones open at 6 and even ones at 7, multiples of 3 close at 14
// and the rest at 16. Variant 17 therefore runs from 6 to 16.
Json hours(const QString& key, int variant)
{
    static const std::array<const char*, 5> days{{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"}};
    static const std::array<const char*, 5> shortNames{{"Mon", "Tue", "Wed", "Thu", "Fri"}};
    Json rows = Json::array();
    for (std::size_t d = 0; d < days.size(); ++d) {
        // 17 % 7 is 3, so variant 17 is also closed on Friday (d == 4). A closed day keeps its
        // row, with "closed" in place of both hours and availability 0.
        const bool closed = variant % 7 == 3 && d == 4;
        rows.push_back(Json{{"id", toStd(stableId(key + QLatin1Char(':') + QLatin1String(days[d])))},
                            {"day", days[d]},
                            {"display_name", shortNames[d]},
                            {"from", closed ? "closed" : (variant % 2 ? "6" : "7")},
                            {"to", closed ? "closed" : (variant % 3 ? "16" : "14")},
                            {"is_user_available", closed ? 0 : 1}});
    }
    return rows;
}

} // namespace buyer_settings_seed_detail

DemoAccount settingsBuyerAccount()
{
    DemoAccount a;
    a.tenant = QStringLiteral("ferrolyn");
    a.email = kSettingsBuyerEmail;
    a.kind = QStringLiteral("buyer");
    a.role = QStringLiteral("user");
    a.authId = QStringLiteral("7b0c2a4e-1f3d-4c5b-9a6e-2d8f0b1c3a04");
    Json user = Json::object();
    user["id"] = 1004;
    user["email_id"] = toStd(a.email);
    user["first_name"] = "Bea";
    user["last_name"] = "Bulk";
    user["type"] = "BUYER";
    user["company_name"] = "Bulk Steel Works";
    user["company_id"] = 504;
    user["role"] = "user";
    // The unique key and the user name below both repeat authId, so the record and the account
    // must keep naming the same identity.
    user["unique_key"] = toStd(a.authId);
    user["cognito_user_name"] = toStd(a.authId);
    user["is_email_verified"] = 1;
    user["is_active"] = 1;
    user["current_tnc_version"] = "3";
    user["accepted_tnc_version"] = "3";
    user["onboard_source"] = nullptr;
    user["is_migrated_to_password"] = 2;
    user["phone"] = "3175550199";
    user["can_impersonate"] = false;
    user["is_buyer_spread"] = false;
    user["buyer_spread_rate"] = 1.0;
    a.user = user;
    return a;
}

bool isSettingsBuyer(const DemoAccount& account)
{
    // An exact, case-sensitive comparison: the same address in other capitals does not match.
    return account.email == kSettingsBuyerEmail;
}

// Row i depends on i and the email alone, so raising the count adds rows without altering earlier
// ones. A count of zero or less gives an empty array.
Json settingsBuyerLocations(const DemoAccount& account, int count)
{
    using namespace buyer_settings_seed_detail;
    static const std::array<std::array<const char*, 3>, 8> places{{{"46204", "Indianapolis", "IN"},
                                                                    {"60601", "Chicago", "IL"},
                                                                    {"43215", "Columbus", "OH"},
                                                                    {"48226", "Detroit", "MI"},
                                                                    {"40202", "Louisville", "KY"},
                                                                    {"53202", "Milwaukee", "WI"},
                                                                    {"55401", "Minneapolis", "MN"},
                                                                    {"63101", "St. Louis", "MO"}}};
    Json out = Json::array();
    for (int i = 0; i < count; ++i) {
        const auto& place = places[std::size_t(i) % places.size()];
        // The key counts from 0 while the nickname counts from 1: i = 17 has the key ending in
        // yard-17 and the name "Yard 018".
        const QString key = account.email + QStringLiteral(":yard-") + QString::number(i);
        // Rows 1, 5, 9 and so on need an appointment; the four contact fields are filled for these
        // and null for the others.
        const bool appointment = i % 4 == 1;
        Json row{{"id", toStd(stableId(key))},
                 {"location_nickname", toStd(QStringLiteral("Yard %1").arg(i + 1, 3, 10, QLatin1Char('0')))},
                 {"line1", toStd(QStringLiteral("%1 Mill Rd").arg(100 + i * 7))},
                 {"line2", i % 5 == 0 ? Json(toStd(QStringLiteral("Dock %1").arg(i % 9 + 1))) : Json(nullptr)},
                 {"city", place[1]},
                 {"state_id", stateIdForCode(place[2])},
                 {"state_code", place[2]},
                 {"zip", place[0]},
                 {"is_default", i == 0 ? 1 : 0},
                 {"is_appt_required", appointment ? 1 : 0},
                 {"first_name", appointment ? Json("Lee") : Json(nullptr)},
                 {"last_name", appointment ? Json(toStd(QStringLiteral("Receiver%1").arg(i))) : Json(nullptr)},
                 {"phone", appointment ? Json("3175550123") : Json(nullptr)},
                 {"email_id", appointment ? Json(toStd(QStringLiteral("dock%1@bulk-steel.test").arg(i))) : Json(nullptr)},
                 {"shipping_docs_to", toStd(QStringLiteral("receiving%1@bulk-steel.test").arg(i % 3))}};
        row["user_delivery_receiving_availability_details"] = hours(key, i);
        out.push_back(std::move(row));
    }
    return out;
}

Json settingsBuyerDocument(const DemoAccount& account)
{
    // The path carries the tenant and user id, with 0 standing in when the user has no id. The
    // user must be a JSON object, because value() throws on other types.
    const QString w9 = QStringLiteral("/storage/v1/object/public/velk-uploads/%1/%2/w9/seed-w9.pdf")
                           .arg(account.tenant)
                           .arg(account.user.value("id", qint64(0)));
    Json company{{"name", "Bulk Steel Works"},
                 {"type", "Distributor"},
                 {"address", Json{{"line1", "900 Commerce Dr"},
                                  {"line2", "Suite 4"},
                                  {"city", "Indianapolis"},
                                  {"state_id", stateIdForCode("IN")},
                                  {"state_code", "IN"},
                                  {"zip", "46204"}}},
                 {"w9_pdf_name", "bulk-steel-w9.pdf"},
                 {"w9_pdf_url", toStd(w9)},
                 {"ap_contact_name", "Pat Payables"},
                 {"ap_email_id", "ap@bulk-steel.test,pat@bulk-steel.test"},
                 {"send_invoices_to", "invoices@bulk-steel.test"},
                 {"statement_email_id", "statements@bulk-steel.test"}};
    // The bank numbers are strings because both begin with zeros that a numeric field would lose.
    Json payments{{"ach_credit", Json{{"bank_name", "First Prairie Bank"},
                                      {"account_name", "Bulk Steel Works"},
                                      {"routing_number", "071000013"},
                                      {"account_number", "000123456789"}}}};
    return Json{{"company", company}, {"payments", payments}};
}

QString settingsBuyerStableId(const QString& key)
{
    return buyer_settings_seed_detail::stableId(key);
}

} // namespace ferrolyn::devbackend
