#pragma once

// Seed data for the local development backend: the product catalogue, ZIP
// codes, demo accounts and the small reference tables, all in the shapes the
// client reads. Everything is deterministic.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ferrolyn::devbackend {

// Catalogue rows as "reference-data/products" returns them, generated from
// the standard shape tables; the same seed gives the same rows in the same order.
Json catalogueRows(int count = 6000, quint32 seed = 1);

struct ZipCode {
    QString zip;
    QString city;
    QString state; // two-letter code
};

// A few real ZIP codes for each of the 50 states and DC.
std::vector<ZipCode> zipCodes();
// A five-digit ZIP code's state (and city when it is one of zipCodes()): any
// real ZIP code of a state or territory resolves, by its three-digit prefix.
std::optional<ZipCode> lookupZipCode(const QString& zip);

struct DemoAccount {
    QString tenant;   // "ferrolyn"
    QString email;
    QString kind;     // "buyer", "seller" or "admin"
    QString role;     // the user's role: "user" or "super_admin"
    QString authId;   // the auth user id (UUID text)
    bool canImpersonate = false;
    Json user;        // the user record of the login reply
};

// The demo buyer, seller and admin.
std::vector<DemoAccount> demoAccounts();
// The demo account of that kind ("buyer", "seller", "admin"); throws std::runtime_error when none is.
DemoAccount demoAccountOfKind(const QString& kind);

// The password every demo account starts with; the server reads its own setting
// and falls back to this.
QString defaultDemoPassword();

// The reply of "auth/login" and "auth/session": {"user", "role",
// "can_impersonate", "session"} with the session the server made.
Json authReply(const DemoAccount& account, const Json& session);

// "notifications/in-app": a few notifications sent in the days before `now`.
Json notificationsFor(const DemoAccount& account, const QDateTime& now = QDateTime::currentDateTime());
// "buyer/saved-searches": a few price lists of products from `catalogue`
// (empty for a seller).
Json savedSearchesFor(const DemoAccount& account, const Json& catalogue = catalogueRows());

// "reference-data" tables.
Json referenceData();
// The id that the reference data gives a state code ("IN"); 0 for an unknown code.
int stateIdForCode(const std::string& code);
// The code of a state id of the reference data ("IN"); empty for an unknown id.
std::string stateCodeForId(qint64 id);
// The flat app-config map for client "ferrolyn", environment "development".
Json appConfig();
// The app status: not in maintenance.
Json appStatus();
// "buyer/spread" of an account.
Json buyerSpread(const DemoAccount& account);
// "user/company/product-tags": product id -> part number, for a few catalogue products.
Json productTags(const DemoAccount& account, const Json& catalogue = catalogueRows());
// "reference-data/catalog-version".
Json catalogVersions();
// The stored versions of the search sheet, newest first: the live one and one
// to revert to, each with the catalogue version it made live ("catalog_version").
Json searchSheetVersions();

// The weights of each catalogue product, by product id, built once from the
// catalogue rows ("Weight_Per_Ft", "Weight_Per_Piece").
class ProductWeights {
public:
    struct Weights {
        double perFoot = 0;  // 0: the product has no weight per foot
        double perPiece = 0; // 0: the product has no weight per piece
    };

    ProductWeights() = default;
    explicit ProductWeights(const Json& catalogue);

    // The product's weights; a product the catalogue does not hold gets a made-up
    // weight from its id, so old orders and hand-made ids still price.
    Weights of(qint64 productId) const;
    // The weight of one unit ("lb", "ft", "pc" or "ea", "cwt", "nton"; any other is
    // a pound) of a product in pounds; 0 when the product has no weight in that unit.
    double poundsPerUnit(qint64 productId, const QString& unit) const;

    // The row's "is_safe_product_code" is true or 1: its price is the same for every
    // buyer, no buyer spread applies.
    bool isSafeProduct(qint64 productId) const { return m_safe.count(productId) != 0; }

private:
    std::unordered_map<qint64, Weights> m_byId;
    std::unordered_set<qint64> m_safe;
};

// The unit prices ("lb", "cwt", "nton", and "ft" and "pc" where the product has
// those weights) of the pricing calls for a product at an order size in pounds,
// before any buyer spread.
Json unitPricesFor(qint64 productId, qint64 orderSize, const ProductWeights& weights);

// The buyer's saved ship-to locations, as "buyer/delivery-address" lists them;
// fixed ids, the first is the default. Empty for a seller or an admin.
Json deliveryAddressesFor(const DemoAccount& account);

// The company and payments parts of the buyer settings: a company address (no
// accounts-payable contact yet) and approved net terms. Empty objects for a
// seller or an admin.
Json buyerSettingsSeed(const DemoAccount& account);

// The available credit of the seeded net terms, in dollars.
inline constexpr int kSeedAvailableCredit = 15000;

// The buyer's quote and purchase-order drafts with their "cart_items", oldest
// first, dated relative to `now` (local time): both kinds in every date group
// that exists on that day, a converted quote, one with expired pricing, one from
// a bill of materials, one whose delivery date is past, and one of 500 lines.
// The same `now` gives the same rows. Empty for a seller or an admin.
Json draftsFor(const DemoAccount& account, const QDateTime& now, const Json& catalogue = catalogueRows());
// The same with the catalogue's weights already built (`weights` of `catalogue`).
Json draftsFor(const DemoAccount& account, const QDateTime& now, const Json& catalogue, const ProductWeights& weights);

// The tenant of every demo account.
QString demoTenant();

// The seller pickup address of a tenant whose buyers pick up ("duvanel"); null for every other tenant.
Json pickupAddressFor(const QString& tenant);

} // namespace ferrolyn::devbackend
