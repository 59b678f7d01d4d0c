#pragma once

// Placed orders in the development backend's SQLite file: one row per order
// with the columns every access check and list needs, the order's header
// values and its order-level dispute as JSON, and one row per PO line.
// Every statement binds its values.
//
// Tables:
//   orders       (id INTEGER PRIMARY KEY, buyer_po_number TEXT UNIQUE, seller_po_number TEXT UNIQUE,
//                 tenant, buyer_id, seller_company_id, seller_user_id, status, created_at, available_at,
//                 claimed_at, cancelled_at, closed, editing, version, header TEXT, dispute TEXT)
//   order_lines  (order_id, po_line, body TEXT; PRIMARY KEY (order_id, po_line))
//   order_ratings (order_id, user_id, rating, at; PRIMARY KEY (order_id, user_id))
//   order_seller_flags (order_id, user_id, hidden, viewed; PRIMARY KEY (order_id, user_id)):
//                 each seller's own marks on an offered order

#include "core/utils/json.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ferrolyn::devbackend {

class Store;

// Order statuses: offered to sellers from `availableAt` on while PENDING or READY.
inline const QString kOrderPending = QStringLiteral("PENDING");     // placed, not yet offered
inline const QString kOrderReady = QStringLiteral("READY");         // offered, claimable
inline const QString kOrderClaimed = QStringLiteral("CLAIMED");     // a seller company holds it
inline const QString kOrderCancelled = QStringLiteral("CANCELLED");
inline const QString kOrderClosed = QStringLiteral("CLOSED");

struct OrderRow {
    qint64 id = 0;                // 0 on create: the next free id
    QString buyerPoNumber;
    QString sellerPoNumber;       // empty while unclaimed
    QString tenant;
    qint64 buyerId = 0;           // users.id of the buyer
    qint64 sellerCompanyId = 0;   // 0 while unclaimed
    qint64 sellerUserId = 0;      // the seller user who claimed; 0 while unclaimed
    QString status = kOrderPending;
    qint64 createdAt = 0;         // epoch seconds (UTC)
    qint64 availableAt = 0;       // epoch seconds: when sellers may claim it
    qint64 claimedAt = 0;         // 0 while unclaimed
    qint64 cancelledAt = 0;       // 0 unless cancelled
    bool closed = false;
    bool editing = false;         // the buyer holds an unclaimed order in edit mode
    qint64 version = 0;           // grows with every write
    // Header values as the order rows carry them: "buyer_internal_po", "delivery_date",
    // "freight_term", "shipping_details", "payment_method", "buyer_po_price", "sales_tax",
    // "deposit", "total_purchase", "total_weight", "seller_po_price", company names,
    // document object names ("buyer_checkout_pdf_object", ...), and so on.
    Json header = Json::object();
    Json dispute;                 // the order-level dispute object; null when none
    Json lines = Json::array();   // cart items, each with an integer "po_line", ascending

    // The seller's claim given up: the order is offered again.
    void releaseClaim()
    {
        sellerCompanyId = 0;
        sellerUserId = 0;
        sellerPoNumber.clear();
        claimedAt = 0;
        status = kOrderReady;
    }
};

struct OrderListFilter {
    std::optional<qint64> buyerId;
    std::optional<qint64> sellerCompanyId;
    std::optional<QString> tenant;
    std::vector<QString> statuses; // empty: any status
    bool excludeEditing = false;   // leave out orders the buyer holds in edit mode
};

// One seller's own marks on an offered order.
struct SellerOfferFlags {
    bool hidden = false;
    bool viewed = false;
};

class OrderStore {
public:
    // Creates the order tables in the store's database when they are missing.
    explicit OrderStore(Store& store);

    // Inserts the order and its lines in one transaction; gives the order with its id and version.
    // Throws std::runtime_error on a database failure (a taken PO number included).
    OrderRow create(OrderRow order);

    std::optional<OrderRow> byId(qint64 id, bool withLines = true);
    // By buyer PO number or seller PO number.
    std::optional<OrderRow> byPoNumber(const QString& poNumber, bool withLines = true);

    // Newest first (created_at, then id); with `withLines` the lines of all of them come in one more query.
    std::vector<OrderRow> list(const OrderListFilter& filter, bool withLines = false);
    std::vector<OrderRow> listForBuyer(qint64 buyerId) { return list({buyerId, {}, {}, {}}); }
    std::vector<OrderRow> listForSellerCompany(qint64 companyId) { return list({{}, companyId, {}, {}}); }

    // Writes every column, the header, the dispute and (when `withLines`) replaces the lines, in one
    // transaction; the version grows by one. False when the order is gone.
    bool save(OrderRow& order, bool withLines = true);

    // The claim: one conditional update. True only for the caller that moved the order from
    // unclaimed (READY, or PENDING when `allowPending`) to CLAIMED; everyone else gets false.
    bool claim(qint64 id, qint64 sellerCompanyId, qint64 sellerUserId, const QString& sellerPoNumber, qint64 now,
               bool allowPending = false);
    // Sets the status (and nothing else); false when the order is gone.
    bool setStatus(qint64 id, const QString& status);
    // Orders still PENDING whose `availableAt` has come become READY; gives their ids.
    std::vector<qint64> promoteReady(qint64 now);
    // Moves every order's times (placed, offered, claimed, cancelled) by `seconds`.
    void shiftTimes(qint64 seconds);

    // A seller's hidden and viewed marks, by order id; orders without marks are missing.
    std::map<qint64, SellerOfferFlags> sellerFlags(qint64 userId);
    void setSellerHidden(qint64 orderId, qint64 userId, bool hidden);
    void setSellerViewed(qint64 orderId, qint64 userId);

    // Ratings: one per order and user, the last one wins.
    void putRating(qint64 orderId, qint64 userId, const QString& rating, qint64 at);
    std::optional<QString> rating(qint64 orderId, qint64 userId);

    // The next order id and the next buyer PO sequence number.
    qint64 nextId();
    int count();

    // Runs `work` in one transaction (joining one already open); rolls back and rethrows when it throws.
    void inTransaction(const std::function<void()>& work);

private:
    Store& m_store;
    int m_depth = 0;
};

} // namespace ferrolyn::devbackend
