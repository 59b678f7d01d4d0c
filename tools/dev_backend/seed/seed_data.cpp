/*
 * Supplies the fixed demo data: accounts, ZIP codes, notifications, saved searches, reference
 * lists and configuration. The functions return copies made from tables in the code, so a caller
 * may change a result without affecting the next call. Notifications, saved searches and product
 * tags depend on the account's kind, and the last two also look rows up in the catalogue by
 * designation and leave out what it lacks. The two state lookups keep their own list, taken once
 * from `referenceData`, which numbers the states by their place in its table.
 */
#include "seed/seed_data.h"
#include "seed/onboarding_seed.h"

#include <algorithm>

#include "seed/buyer_settings_seed.h"

#include <stdexcept>

#include <QLocale>
#include <QTimeZone>

#include <array>

namespace ferrolyn::devbackend {

namespace {

// Shared by the accounts made with `account`, by `demoTenant` and by two keys of `appConfig`,
// which therefore name the same tenant.
const QString kTenant = QStringLiteral("ferrolyn");
// Written both as the current and as the accepted version, so the two match for the accounts made
// here.
const QString kTermsVersion = QStringLiteral("3");

Json userRecord(qint64 id, const QString& email, const QString& first, const QString& last, const QString& type,
                const QString& company, qint64 companyId, const QString& role, const QString& authId,
                bool canImpersonate, bool buyerSpread, double spreadRate)
{
    // Builds the JSON form of a user. It has no phone number; `demoAccounts` adds one for the
    // buyer.
    Json user = Json::object();
    user["id"] = id;
    user["email_id"] = email;
    user["first_name"] = first;
    user["last_name"] = last;
    user["type"] = type;
    user["company_name"] = company;
    user["company_id"] = companyId;
    user["role"] = role;
    // The same id goes into both fields, and `account` also keeps it outside the record as
    // `authId`.
    user["unique_key"] = authId;
    user["cognito_user_name"] = authId;
    user["is_email_verified"] = 1;
    user["is_active"] = 1;
    user["current_tnc_version"] = kTermsVersion;
    user["accepted_tnc_version"] = kTermsVersion;
    user["is_migrated_to_password"] = 2;
    user["is_buyer_spread"] = buyerSpread;
    user["buyer_spread_rate"] = spreadRate;
    user["onboard_source"] = nullptr;
    user["can_impersonate"] = canImpersonate;
    return user;
}

DemoAccount account(const QString& kind, qint64 id, const QString& first, const QString& last, const QString& type,
                    const QString& company, qint64 companyId, const QString& role, const QString& authId,
                    bool canImpersonate, bool buyerSpread, double spreadRate)
{
    // The kind is also the local part of the e-mail address, so two accounts of one kind would
    // share an address. Role and impersonation right are stored twice, on the account and in its
    // user record, from the same arguments.
    DemoAccount a;
    a.tenant = kTenant;
    a.email = kind + QStringLiteral("@demo.ferrolyn.test");
    a.kind = kind;
    a.role = role;
    a.authId = authId;
    a.canImpersonate = canImpersonate;
    a.user = userRecord(id, a.email, first, last, type, company, companyId, role, authId, canImpersonate, buyerSpread,
                        spreadRate);
    return a;
}

qint64 userId(const DemoAccount& account)
{
    // An account without an id in its record gives 0.
    return account.user.value("id", qint64(0));
}

// "2026-12-24 9:05 AM", the sent-date form of in-app notifications.
QString sentDate(const QDateTime& at)
{
    // The C locale keeps "AM" and "PM" in English whatever the system's language. The time is
    // written in the zone that `at` already has; it is not converted.
    return QLocale::c().toString(at, QStringLiteral("yyyy-MM-dd h:mm AP"));
}

QString isoUtc(const QDateTime& at)
{
    // Converts first and then writes milliseconds and the UTC mark.
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// The first catalogue row whose designation (Key2) is `designation`.
const Json* findByDesignation(const Json& catalogue, const char* designation)
{
    // The result points into `catalogue`, so it is good only while that value lives unchanged; do
    // not pass a temporary. The search goes row by row and stops at the first exact,
    // case-sensitive match.
    if (!catalogue.is_array())
        return nullptr;
    for (const auto& row : catalogue) {
        if (!row.is_object())
            continue;
        // A row without "Key2", or with one that is not a string, is skipped. The type test must
        // come before `get_ref`, which throws on another type.
        const auto key = row.find("Key2");
        if (key != row.end() && key->is_string() && key->get_ref<const std::string&>() == designation)
            return &row;
    }
    return nullptr;
}

} // namespace

std::vector<ZipCode> zipCodes()
{
    struct Entry {
        const char* zip;
        const char* city;
        const char* state;
    };
    // Well-known places with their city names. `lookupZipCode` searches this table first and uses
    // its prefix ranges for other codes.
    static const Entry table[] = {
        {"35203", "Birmingham", "AL"},     {"36104", "Montgomery", "AL"},     {"36602", "Mobile", "AL"},
        {"99501", "Anchorage", "AK"},      {"99701", "Fairbanks", "AK"},      {"99801", "Juneau", "AK"},
        {"85004", "Phoenix", "AZ"},        {"85701", "Tucson", "AZ"},         {"86001", "Flagstaff", "AZ"},
        {"72201", "Little Rock", "AR"},    {"72701", "Fayetteville", "AR"},   {"72901", "Fort Smith", "AR"},
        {"90012", "Los Angeles", "CA"},    {"94103", "San Francisco", "CA"},  {"92101", "San Diego", "CA"},
        {"95814", "Sacramento", "CA"},     {"80202", "Denver", "CO"},         {"80903", "Colorado Springs", "CO"},
        {"80521", "Fort Collins", "CO"},   {"06103", "Hartford", "CT"},       {"06510", "New Haven", "CT"},
        {"06604", "Bridgeport", "CT"},     {"19801", "Wilmington", "DE"},     {"19901", "Dover", "DE"},
        {"19711", "Newark", "DE"},         {"20001", "Washington", "DC"},     {"20002", "Washington", "DC"},
        {"20005", "Washington", "DC"},     {"33130", "Miami", "FL"},          {"32202", "Jacksonville", "FL"},
        {"33602", "Tampa", "FL"},          {"32801", "Orlando", "FL"},        {"30303", "Atlanta", "GA"},
        {"31401", "Savannah", "GA"},       {"31901", "Columbus", "GA"},       {"96813", "Honolulu", "HI"},
        {"96720", "Hilo", "HI"},           {"96732", "Kahului", "HI"},        {"83702", "Boise", "ID"},
        {"83201", "Pocatello", "ID"},      {"83402", "Idaho Falls", "ID"},    {"60601", "Chicago", "IL"},
        {"62701", "Springfield", "IL"},    {"61602", "Peoria", "IL"},         {"46204", "Indianapolis", "IN"},
        {"46802", "Fort Wayne", "IN"},     {"46601", "South Bend", "IN"},     {"50309", "Des Moines", "IA"},
        {"52401", "Cedar Rapids", "IA"},   {"52801", "Davenport", "IA"},      {"67202", "Wichita", "KS"},
        {"66603", "Topeka", "KS"},         {"66101", "Kansas City", "KS"},    {"40202", "Louisville", "KY"},
        {"40507", "Lexington", "KY"},      {"42101", "Bowling Green", "KY"},  {"70112", "New Orleans", "LA"},
        {"70801", "Baton Rouge", "LA"},    {"71101", "Shreveport", "LA"},     {"04101", "Portland", "ME"},
        {"04401", "Bangor", "ME"},         {"04330", "Augusta", "ME"},        {"21202", "Baltimore", "MD"},
        {"21401", "Annapolis", "MD"},      {"21701", "Frederick", "MD"},      {"02108", "Boston", "MA"},
        {"01103", "Springfield", "MA"},    {"01608", "Worcester", "MA"},      {"48226", "Detroit", "MI"},
        {"49503", "Grand Rapids", "MI"},   {"48933", "Lansing", "MI"},        {"55401", "Minneapolis", "MN"},
        {"55101", "Saint Paul", "MN"},     {"55802", "Duluth", "MN"},         {"39201", "Jackson", "MS"},
        {"39530", "Biloxi", "MS"},         {"38801", "Tupelo", "MS"},         {"63101", "Saint Louis", "MO"},
        {"64106", "Kansas City", "MO"},    {"65806", "Springfield", "MO"},    {"59101", "Billings", "MT"},
        {"59601", "Helena", "MT"},         {"59802", "Missoula", "MT"},       {"68102", "Omaha", "NE"},
        {"68508", "Lincoln", "NE"},        {"68801", "Grand Island", "NE"},   {"89101", "Las Vegas", "NV"},
        {"89501", "Reno", "NV"},           {"89701", "Carson City", "NV"},    {"03101", "Manchester", "NH"},
        {"03301", "Concord", "NH"},        {"03060", "Nashua", "NH"},         {"07102", "Newark", "NJ"},
        {"08608", "Trenton", "NJ"},        {"07302", "Jersey City", "NJ"},    {"87102", "Albuquerque", "NM"},
        {"87501", "Santa Fe", "NM"},       {"88001", "Las Cruces", "NM"},     {"10007", "New York", "NY"},
        {"14202", "Buffalo", "NY"},        {"12207", "Albany", "NY"},         {"14604", "Rochester", "NY"},
        {"28202", "Charlotte", "NC"},      {"27601", "Raleigh", "NC"},        {"27401", "Greensboro", "NC"},
        {"58102", "Fargo", "ND"},          {"58501", "Bismarck", "ND"},       {"58201", "Grand Forks", "ND"},
        {"44113", "Cleveland", "OH"},      {"43215", "Columbus", "OH"},       {"45202", "Cincinnati", "OH"},
        {"73102", "Oklahoma City", "OK"},  {"74103", "Tulsa", "OK"},          {"73069", "Norman", "OK"},
        {"97204", "Portland", "OR"},       {"97301", "Salem", "OR"},          {"97401", "Eugene", "OR"},
        {"19107", "Philadelphia", "PA"},   {"15222", "Pittsburgh", "PA"},     {"17101", "Harrisburg", "PA"},
        {"02903", "Providence", "RI"},     {"02860", "Pawtucket", "RI"},      {"02840", "Newport", "RI"},
        {"29201", "Columbia", "SC"},       {"29401", "Charleston", "SC"},     {"29601", "Greenville", "SC"},
        {"57104", "Sioux Falls", "SD"},    {"57701", "Rapid City", "SD"},     {"57501", "Pierre", "SD"},
        {"37203", "Nashville", "TN"},      {"38103", "Memphis", "TN"},        {"37902", "Knoxville", "TN"},
        {"77002", "Houston", "TX"},        {"75201", "Dallas", "TX"},         {"78701", "Austin", "TX"},
        {"78205", "San Antonio", "TX"},    {"79901", "El Paso", "TX"},        {"84101", "Salt Lake City", "UT"},
        {"84601", "Provo", "UT"},          {"84401", "Ogden", "UT"},          {"05401", "Burlington", "VT"},
        {"05602", "Montpelier", "VT"},     {"05701", "Rutland", "VT"},        {"23219", "Richmond", "VA"},
        {"23510", "Norfolk", "VA"},        {"22314", "Alexandria", "VA"},     {"98101", "Seattle", "WA"},
        {"99201", "Spokane", "WA"},        {"98402", "Tacoma", "WA"},         {"25301", "Charleston", "WV"},
        {"26501", "Morgantown", "WV"},     {"25701", "Huntington", "WV"},     {"53202", "Milwaukee", "WI"},
        {"53703", "Madison", "WI"},        {"54301", "Green Bay", "WI"},      {"82001", "Cheyenne", "WY"},
        {"82601", "Casper", "WY"},         {"82070", "Laramie", "WY"},
    };
    // The list is built again on each call; a caller that needs it often should keep the result.
    std::vector<ZipCode> out;
    out.reserve(std::size(table));
    for (const auto& e : table)
        out.push_back({QLatin1String(e.zip), QLatin1String(e.city), QLatin1String(e.state)});
    return out;
}

std::optional<ZipCode> lookupZipCode(const QString& zip)
{
    // Exactly five digits are accepted, so an empty text, "7700" or a nine-digit form with a dash
    // gives nothing.
    if (zip.size() != 5 || !std::all_of(zip.cbegin(), zip.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    // The exact table comes first because only it knows the city: "77002" gives Houston, TX,
    // whereas "77005" falls through to the ranges and gives TX with an empty city.
    for (const ZipCode& known : zipCodes())
        if (known.zip == zip)
            return known;
    // The three-digit prefixes of every state and territory, as the postal
    // service assigns them; unassigned prefixes resolve to nothing.
    struct Range {
        // Both ends belong to the range; a single prefix has the same number twice.
        int first;
        int last;
        const char* state;
    };
    // The ranges do not overlap, so their order does not affect the result. Exceptions split their
    // neighbours: 55 is MA between two VT ranges, and 201 is VA between two DC ones. When changing
    // a range, keep it clear of the next.
    static constexpr Range ranges[] = {
        {5, 5, "NY"},       {6, 7, "PR"},       {8, 8, "VI"},       {9, 9, "PR"},       {10, 27, "MA"},
        {28, 29, "RI"},     {30, 38, "NH"},     {39, 49, "ME"},     {50, 54, "VT"},     {55, 55, "MA"},
        {56, 59, "VT"},     {60, 69, "CT"},     {70, 89, "NJ"},     {100, 149, "NY"},   {150, 196, "PA"},
        {197, 199, "DE"},   {200, 200, "DC"},   {201, 201, "VA"},   {202, 205, "DC"},   {206, 212, "MD"},
        {214, 219, "MD"},   {220, 246, "VA"},   {247, 268, "WV"},   {270, 289, "NC"},   {290, 299, "SC"},
        {300, 319, "GA"},   {320, 339, "FL"},   {341, 349, "FL"},   {350, 369, "AL"},   {370, 385, "TN"},
        {386, 397, "MS"},   {398, 399, "GA"},   {400, 427, "KY"},   {430, 459, "OH"},   {460, 479, "IN"},
        {480, 499, "MI"},   {500, 528, "IA"},   {530, 549, "WI"},   {550, 567, "MN"},   {569, 569, "DC"},
        {570, 577, "SD"},   {580, 588, "ND"},   {590, 599, "MT"},   {600, 629, "IL"},   {630, 658, "MO"},
        {660, 679, "KS"},   {680, 693, "NE"},   {700, 714, "LA"},   {716, 729, "AR"},   {730, 732, "OK"},
        {733, 733, "TX"},   {734, 749, "OK"},   {750, 799, "TX"},   {800, 816, "CO"},   {820, 831, "WY"},
        {832, 838, "ID"},   {840, 847, "UT"},   {850, 865, "AZ"},   {870, 884, "NM"},   {885, 885, "TX"},
        {889, 898, "NV"},   {900, 961, "CA"},   {967, 968, "HI"},   {969, 969, "GU"},   {970, 979, "OR"},
        {980, 994, "WA"},   {995, 999, "AK"},
    };
    // Leading zeros vanish in the number: "02108" gives 21, inside 10 to 27. A code such as
    // "21300" gives 213, which lies in a gap, and ends with no result.
    const int prefix = zip.left(3).toInt();
    for (const Range& r : ranges)
        if (prefix >= r.first && prefix <= r.last)
            return ZipCode{zip, QString(), QLatin1String(r.state)};
    return std::nullopt;
}

std::vector<DemoAccount> demoAccounts()
{
    // The buyer is made apart from the list so that the phone number can be added before it is
    // copied in. It is also the only account made here with a spread: its rate is 0.97, the others
    // have 1.0.
    DemoAccount buyer =
        account(QStringLiteral("buyer"), 1001, QStringLiteral("Dana"), QStringLiteral("Buyer"), QStringLiteral("BUYER"),
                QStringLiteral("Demo Fabrication Co."), 501, QStringLiteral("user"),
                QStringLiteral("7b0c2a4e-1f3d-4c5b-9a6e-2d8f0b1c3a01"), false, true, 0.97);
    buyer.user["phone"] = "3175550142";
    return {
        buyer,
        account(QStringLiteral("seller"), 1002, QStringLiteral("Sam"), QStringLiteral("Seller"),
                QStringLiteral("SELLER"), QStringLiteral("Demo Steel Supply"), 502, QStringLiteral("user"),
                QStringLiteral("7b0c2a4e-1f3d-4c5b-9a6e-2d8f0b1c3a02"), false, false, 1.0),
        account(QStringLiteral("admin"), 1003, QStringLiteral("Alex"), QStringLiteral("Admin"), QStringLiteral("BUYER"),
                QStringLiteral("Ferrolyn"), 500, QStringLiteral("super_admin"),
                QStringLiteral("7b0c2a4e-1f3d-4c5b-9a6e-2d8f0b1c3a03"), true, false, 1.0),
        // A plain admin beside the super admin: the reduced navigation, and impersonation of buyers and sellers.
        account(QStringLiteral("staff"), 1005, QStringLiteral("Pat"), QStringLiteral("Staff"), QStringLiteral("BUYER"),
                QStringLiteral("Ferrolyn"), 500, QStringLiteral("admin"),
                QStringLiteral("7b0c2a4e-1f3d-4c5b-9a6e-2d8f0b1c3a05"), true, false, 1.0),
        settingsBuyerAccount(),
    };
}

DemoAccount demoAccountOfKind(const QString& kind)
{
    // The list is a temporary that ends with the loop, so the match is returned as a copy. An
    // unknown kind throws instead of giving an empty account, and callers need no check for one.
    for (const DemoAccount& account : demoAccounts()) {
        if (account.kind == kind)
            return account;
    }
    throw std::runtime_error("no demo account of that kind");
}

QString defaultDemoPassword()
{
    return QStringLiteral("FerrolynDemo!2026");
}

Json authReply(const DemoAccount& account, const Json& session)
{
    // Role and impersonation right are repeated beside the user record, so a reader of the reply
    // need not open "user" for them. The session is passed on unchanged.
    Json reply = Json::object();
    reply["user"] = account.user;
    reply["role"] = account.role;
    reply["can_impersonate"] = account.canImpersonate;
    reply["session"] = session;
    return reply;
}

Json notificationsFor(const DemoAccount& account, const QDateTime& now)
{
    struct Entry {
        const char* event;
        const char* title;
        const char* body;
        const char* route;
        const char* reference;
        int minutesAgo;
        bool read;
    };
    // Entries run from newest to oldest, and the reply keeps that order. Ages are in minutes, so
    // 60 * 26 is a day and two hours.
    static const std::array<Entry, 4> buyer{{
        {"BUYER_ORDER_CLAIMED", "Order claimed", "Your purchase order PO-10023 was claimed by a seller.", "/order-management",
         "PO-10023", 35, false},
        {"NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED", "New message", "Demo Steel Supply replied about PO-10023.",
         "/order-management", "PO-10023", 60 * 26, false},
        {"notificationProductChanges", "Catalog updated", "New HSS and plate sizes are available.", "/instant-price-search",
         "", 60 * 24 * 3, true},
        {"CUSTOM_NOTIFICATION", "Welcome to Ferrolyn", "Search prices, build purchase orders and track deliveries.", "", "",
         60 * 24 * 12, true},
    }};
    static const std::array<Entry, 4> seller{{
        {"READY_TO_CLAIM", "New order ready to claim", "PO-10024 in Houston, TX is ready to claim.", "/seller-orders",
         "PO-10024", 20, false},
        {"BUYER_ORDER_CANCEL", "Order cancelled", "The buyer cancelled PO-10019.", "/seller-orders", "PO-10019", 60 * 5,
         false},
        {"NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED", "New message", "Demo Fabrication Co. asked about delivery dates.",
         "/seller-orders", "PO-10023", 60 * 30, true},
        {"CUSTOM_NOTIFICATION", "Welcome to Ferrolyn", "Claim orders and manage your deliveries here.", "", "",
         60 * 24 * 9, true},
    }};
    static const std::array<Entry, 4> admin{{
        {"ADMIN_SPLIT_INVOICE", "Invoice split requested", "PO-10021 needs an invoice split.", "/admin/invoices",
         "PO-10021", 50, false},
        {"COMPANY_NOT_APPROVED", "Company waiting for approval", "Demo Fabrication Co. added a new user.", "/admin/users",
         "", 60 * 8, false},
        {"ADMIN_SPLIT_INVOICE_COMPLETE", "Invoice split complete", "PO-10018 was split into two invoices.",
         "/admin/invoices", "PO-10018", 60 * 24 * 2, true},
        {"CUSTOM_NOTIFICATION", "Welcome to Ferrolyn", "The admin console is under Admin in the menu.", "", "",
         60 * 24 * 20, true},
    }};
    // Only "seller" and "admin" have lists of their own; another kind, such as "staff", gets the
    // buyer's.
    const auto& entries = account.kind == u"seller" ? seller : account.kind == u"admin" ? admin : buyer;
    Json out = Json::array();
    int n = 0;
    for (const auto& e : entries) {
        Json item = Json::object();
        // The id joins the user id and the place in the list: the first entry of user 1001 is
        // "1001-1". Inserting an entry therefore changes the ids of those below it.
        item["notification_id"] = QStringLiteral("%1-%2").arg(userId(account)).arg(++n);
        item["event"] = e.event;
        item["title"] = e.title;
        item["body"] = e.body;
        // An empty route or reference is sent as null rather than as an empty string. The test
        // reads the first character, so the table must hold "" and not a null pointer.
        item["route"] = *e.route ? Json(e.route) : Json(nullptr);
        item["reference_id"] = *e.reference ? Json(e.reference) : Json(nullptr);
        item["is_read_in_app"] = e.read;
        // Ages count back from `now`, so the list looks equally fresh whenever it is made: 35
        // minutes become 2100 seconds.
        const QDateTime at = now.addSecs(-60LL * e.minutesAgo);
        // The two texts give the same moment in different forms: "sent_date" in the zone of `now`,
        // "created_date" in UTC.
        item["sent_date"] = sentDate(at);
        item["created_date"] = at.toUTC().toString(Qt::ISODate);
        out.push_back(std::move(item));
    }
    return out;
}

Json savedSearchesFor(const DemoAccount& account, const Json& catalogue)
{
    Json out = Json::array();
    // Saved searches have fixed ids: only one buyer owns them.
    if (account.kind == u"seller" || isSettingsBuyer(account))
        return out;
    struct List {
        const char* id;
        const char* title;
        const char* zip;
        const char* orderSize;
        // Designations to look up in the catalogue; the order here is the order of the products in
        // the search.
        std::array<const char*, 4> designations;
        int daysAgo;
    };
    static const std::array<List, 3> lists{{
        {"5f1d7c2e-8a41-4b7e-9c2d-000000000001", "Mezzanine framing", "77002", "5000",
         {"W8X18", "W10X22", "HSS4X4X1/4", "L3X3X1/4"}, 1},
        {"5f1d7c2e-8a41-4b7e-9c2d-000000000002", "Handrail and stairs", "60601", "2000",
         {"HSS1-1/2X1-1/2X1/8", "FB1/4X2", "C8X11.5", "PL1/2"}, 4},
        {"5f1d7c2e-8a41-4b7e-9c2d-000000000003", "Shop stock", "30303", "20000",
         {"PIPE2STD", "RD1", "14GA", "MC6X12"}, 15},
    }};
    // A fixed day, not the current one: the dates of saved searches stay the same in each run,
    // unlike those of the notifications.
    const QDateTime base(QDate(2026, 12, 1), QTime(15, 0), QTimeZone::utc());
    for (const auto& list : lists) {
        Json products = Json::array();
        for (const char* designation : list.designations) {
            // A designation that the catalogue lacks is left out, so a search may have fewer than
            // four products.
            const Json* row = findByDesignation(catalogue, designation);
            if (!row)
                continue;
            // A row without a price counts as 0. The price is sent as text with two decimals, so
            // 54.5 becomes "54.50".
            const double price = row->value("Neutral_Pricing_CWT", 0.0);
            Json line = Json::object();
            line["product_id"] = row->value("Product_ID", qint64(0));
            line["product_description"] = row->value("UI_Description", std::string());
            line["price"] = QString::number(price, 'f', 2);
            line["price_unit"] = "cwt";
            line["domestic_material_only"] = row->value("domestic_material_only", 0);
            line["domestic_required"] = false;
            products.push_back(std::move(line));
        }
        // With no product found, the whole search is dropped; an empty catalogue thus gives an
        // empty list.
        if (products.empty())
            continue;
        const QDateTime created = base.addDays(-list.daysAgo);
        Json search = Json::object();
        search["id"] = list.id;
        search["user_id"] = userId(account);
        search["title"] = list.title;
        search["zipcode"] = list.zip;
        // The count must be taken before the next statement moves `products` away; afterwards the
        // list would be empty and the count 0.
        search["item_count"] = products.size();
        search["products"] = std::move(products);
        search["order_size"] = list.orderSize;
        search["user_type"] = "BUYER";
        search["source"] = "search";
        search["search_date_time"] = isoUtc(created);
        search["created_at"] = isoUtc(created);
        search["updated_at"] = isoUtc(created.addSecs(3600));
        search["super_admin_user_id"] = nullptr;
        // Searches older than 7 days before the base day are marked as expired: of the ages 1, 4
        // and 15, only the last.
        search["pricing_expired"] = list.daysAgo > 7 ? 1 : 0;
        search["is_deleted"] = 0;
        search["is_active"] = 1;
        out.push_back(std::move(search));
    }
    return out;
}

int stateIdForCode(const std::string& code)
{
    // The list is copied out of the reference data on the first call and then kept, which spares
    // later calls from building all of it again.
    static const Json states = referenceData()["states"];
    for (const Json& state : states) {
        if (state.value("code", std::string()) == code)
            return state.value("id", 0);
    }
    // Real ids start at 1, so 0 can stand for an unknown code. The comparison is case-sensitive:
    // "TX" gives 44, "tx" gives 0.
    return 0;
}

std::string stateCodeForId(qint64 id)
{
    // The reverse of `stateIdForCode`, from the same source, so the two agree: 44 gives "TX". An
    // unknown id gives an empty text.
    static const Json states = referenceData()["states"];
    for (const Json& state : states) {
        if (state.value("id", qint64(0)) == id)
            return state.value("code", std::string());
    }
    return {};
}

Json referenceData()
{
    // The order here sets the ids, counted from 1. A state added in the middle renumbers those
    // after it, and ids already stored in addresses would then mean another state; add new ones at
    // the end.
    static const std::array<std::pair<const char*, const char*>, 51> states{{
        {"AL", "Alabama"},        {"AK", "Alaska"},       {"AZ", "Arizona"},        {"AR", "Arkansas"},
        {"CA", "California"},     {"CO", "Colorado"},     {"CT", "Connecticut"},    {"DE", "Delaware"},
        {"DC", "District of Columbia"}, {"FL", "Florida"}, {"GA", "Georgia"},       {"HI", "Hawaii"},
        {"ID", "Idaho"},          {"IL", "Illinois"},     {"IN", "Indiana"},        {"IA", "Iowa"},
        {"KS", "Kansas"},         {"KY", "Kentucky"},     {"LA", "Louisiana"},      {"ME", "Maine"},
        {"MD", "Maryland"},       {"MA", "Massachusetts"}, {"MI", "Michigan"},      {"MN", "Minnesota"},
        {"MS", "Mississippi"},    {"MO", "Missouri"},     {"MT", "Montana"},        {"NE", "Nebraska"},
        {"NV", "Nevada"},         {"NH", "New Hampshire"}, {"NJ", "New Jersey"},    {"NM", "New Mexico"},
        {"NY", "New York"},       {"NC", "North Carolina"}, {"ND", "North Dakota"}, {"OH", "Ohio"},
        {"OK", "Oklahoma"},       {"OR", "Oregon"},       {"PA", "Pennsylvania"},   {"RI", "Rhode Island"},
        {"SC", "South Carolina"}, {"SD", "South Dakota"}, {"TN", "Tennessee"},      {"TX", "Texas"},
        {"UT", "Utah"},           {"VT", "Vermont"},      {"VA", "Virginia"},       {"WA", "Washington"},
        {"WV", "West Virginia"},  {"WI", "Wisconsin"},    {"WY", "Wyoming"},
    }};
    Json data = Json::object();
    Json list = Json::array();
    int id = 0;
    for (const auto& [code, name] : states) {
        Json state = Json::object();
        state["id"] = ++id;
        state["code"] = code;
        state["value"] = name;
        // Alaska and Hawaii are priced but not delivered to.
        state["is_checkout_available"] = !(QLatin1String(code) == QLatin1String("AK") || QLatin1String(code) == QLatin1String("HI"));
        list.push_back(std::move(state));
    }
    data["states"] = std::move(list);

    Json general = Json::object();
    general["four_decimal_units"] = Json::array({"lb"});
    // Also used by `seededOrders` for the wait before an offer can be claimed.
    general["seller_avail_in_minutes"] = 3;
    general["cass_master_data_create"] = true;
    general["cass_disbursement_transaction_code"] = 210;
    general["cass_refund_transaction_code"] = "REF";
    general["cass_seller_unique_identifier_prefix"] = "FER-S-";
    general["cass_adhoc_seller_unique_identifier_prefix"] = "FER-A-";
    general["cass_adhoc_seller_unique_identifier_length"] = 12;
    general["cass_unique_identifier_tag"] = "user_id";
    data["general_settings"] = std::move(general);

    struct Bracket {
        int low;
        int high; // 0: open
        double multiplier;
        bool isDefault;
    };
    // Each range starts one pound after the previous one ends, so a whole weight falls in exactly
    // one: 1500 lb gets 1.15 and 10000 lb gets 1.0. One bracket is the default, and only the last
    // is open.
    static const std::array<Bracket, 6> brackets{{
        {0, 999, 1.25, false},
        {1000, 1999, 1.15, false},
        {2000, 4999, 1.08, true},
        {5000, 9999, 1.04, false},
        {10000, 39999, 1.0, false},
        {40000, 0, 1.0, false},
    }};
    Json bracketList = Json::array();
    int n = 0;
    for (const auto& b : brackets) {
        Json row = Json::object();
        // The id and the bracket number are the same value, counted from 1; the first line raises
        // it and the second reuses it.
        row["id"] = ++n;
        row["bracket"] = n;
        row["default_bracket"] = b.isDefault;
        row["low_value_lbs"] = b.low;
        // The open bracket leaves out its upper limit; a 0 there would read as a real limit below
        // its lower one.
        if (b.high > 0)
            row["high_value_lbs"] = b.high;
        row["breaking_bundle_multiplier"] = b.multiplier;
        bracketList.push_back(std::move(row));
    }
    data["volume_pricing_brackets"] = std::move(bracketList);
    data["sales_tax_exempt_all_users"] = false;
    data["onboarding_sources"] = onboardingSources();
    // The seller's row has the id 7 because the disbursement method below refers to it by that
    // number; change both together.
    data["pgpm_mapping"] = Json::array({Json{{"user_type", "buyer"}, {"payment_gateway", "BALANCE"}, {"payment_method", "mardex_pay"}},
                                        Json{{"id", 7}, {"user_type", "seller"}, {"payment_gateway", "CASS"}, {"payment_method", "ACH"}}});
    // `Json::array` keeps a list of one row a list.
    data["cass_disbursement_method"] = Json::array({Json{{"pgpm_mapping_id", 7}, {"cass_code", "ACH"}}});
    data["account_routing_number"] =
        Json{{"account_name", "Ferrolyn Marketplace"}, {"routing_number", "021000021"}, {"account_number", "9876543210"}};
    return data;
}

QString demoTenant()
{
    return kTenant;
}

Json appConfig()
{
    Json config = Json::object();
    // The tenant is given under two keys, both from the same constant, so they cannot drift apart.
    config["clientId"] = kTenant;
    config["tenant_ref"] = kTenant;
    config["appName"] = "Ferrolyn";
    config["appEnv"] = "development";
    config["quoteMode"] = false;
    config["external_api_enabled"] = false;
    config["admin_sandbox_from_env"] = false;
    config["truevault"] = Json{{"buyer_vault_id", "buyer-vault"}, {"seller_vault_id", "seller-vault"}};
    // The payment service's master-data stand-in beside the functions (resolved against the backend).
    config["cass"] = Json{{"client_key", "ferrolyn-dev"}, {"cass_save_master_service", "/cass/v1/master-data"}};
    // The download page's request-log stand-in, beside the functions too.
    config["DOWNLOADS_PAGE_URL"] = "/downloads";
    return config;
}

Json appStatus()
{
    Json status = Json::object();
    status["status"] = "ok";
    return status;
}

Json buyerSpread(const DemoAccount& account)
{
    Json spread = Json::object();
    // An account without these fields counts as having no spread, with a rate of 1.0. The demo
    // buyer gives true and 0.97.
    spread["is_buyer_spread"] = account.user.value("is_buyer_spread", false);
    spread["buyer_spread_rate"] = account.user.value("buyer_spread_rate", 1.0);
    return spread;
}

Json productTags(const DemoAccount& account, const Json& catalogue)
{
    Json tags = Json::object();
    // Sellers get an empty object, as does a catalogue that is not a list, so the caller receives
    // an object in either case.
    if (account.kind == u"seller" || !catalogue.is_array())
        return tags;
    static const std::array<std::pair<const char*, const char*>, 4> parts{{
        {"W8X18", "DF-BM-0818"},
        {"HSS4X4X1/4", "DF-TS-0404"},
        {"L3X3X1/4", "DF-AN-0303"},
        {"PL1/2", "DF-PL-0500"},
    }};
    // Tags are keyed by product id, turned into text because JSON object keys are strings. A found
    // row must have "Product_ID": reading a missing key of a constant object is undefined.
    // Designations not in the catalogue give no tag.
    for (const auto& [designation, part] : parts) {
        if (const Json* row = findByDesignation(catalogue, designation))
            tags[toStd(jsonToText((*row)["Product_ID"]))] = part;
    }
    return tags;
}

Json catalogVersions()
{
    // Both versions read "seed-1", the same text as "catalog_version" of the active entry in
    // `searchSheetVersions`; keep them in step.
    Json versions = Json::object();
    versions["search"] = Json::object({{"version", "seed-1"}});
    versions["pricing"] = Json::object({{"version", "seed-1"}});
    return versions;
}

Json searchSheetVersions()
{
    // The live one made the seed's catalogue live; the one before it an earlier catalogue.
    const auto version = [](const char* name, bool active, const char* createdAt, const char* published) {
        // Fills one history row; the performing account is the same for both versions.
        return Json{{"version", name},
                    {"is_active", active},
                    {"action_performed_by", "admin@demo.ferrolyn.test"},
                    {"created_at", createdAt},
                    {"catalog_version", published}};
    };
    // The newest version comes first, and exactly one is active.
    return Json::array({version("v2", true, "2026-02-02T09:00:00Z", "seed-1"),
                        version("v1", false, "2026-01-05T09:00:00Z", "seed-0")});
}

} // namespace ferrolyn::devbackend
