#pragma once

// How a stored order is shown to its buyer and to the seller company holding
// it (list rows, detail rows, realtime events), its server-side pricing, its
// documents and their signed links.

#include "server/order_store.h"

#include "core/utils/json.h"

#include <QString>

#include <vector>

namespace ferrolyn::devbackend {

class Backend;
class ProductWeights;
struct Caller;

enum class OrderSide { Buyer, Seller };

inline const QString kOrderDocumentsBucket = QStringLiteral("order-documents");

// The user's seller company ("company_id" of the user record); 0 when none.
qint64 companyIdOf(Backend& backend, qint64 userId);
// The seller company a new seller user of `tenant` joins: the company of the
// tenant's sellers of that name (trimmed, any case), else a new company. A 422
// without a name.
qint64 sellerCompanyFor(Backend& backend, const QString& tenant, const QString& companyName);
// The users of a company.
std::vector<qint64> companyUserIds(Backend& backend, qint64 companyId);

// Epoch seconds as ISO 8601 UTC text ("2026-03-05T14:30:00Z").
QString orderTimeText(qint64 epochSeconds);

// The row of the order lists and of "updateOrderManagementList": keys as the client reads them, each
// side's own prices only, document links signed anew.
Json orderListRow(Backend& backend, const OrderRow& order, OrderSide side);
// The detail row: the list row with "cart_items" and "order_level_dispute".
Json orderDetailRow(Backend& backend, const OrderRow& order, OrderSide side);

// Sends the order's row to the buyer and to every user of the holding seller company.
void broadcastOrderUpsert(Backend& backend, const OrderRow& order);
// Tells the users of a seller company that the order left their list.
void broadcastOrderGone(Backend& backend, const OrderRow& order, qint64 sellerCompanyId, const QString& sellerPoNumber);

// Line pricing: fills each line's buyer and seller unit prices and totals from the catalogue
// prices at the order's weight (a buyer line's total is its quantity times the price of its
// quantity unit, as the client extends it), and the header's totals, weight and volume bracket. Lines with a
// "line_cancel_date" count for nothing but keep their restocking fee. `weights` are the catalogue's.
void priceOrder(OrderRow& order, const ProductWeights& weights);
// `value` rounded to whole cents, half up (away from zero) on its shortest decimal text.
double roundedToCents(double value);
// The volume bracket (1 up) of a total weight in pounds.
int volumeBracketOf(double totalWeightLb);

// Writes the order's confirmation PDF for one side ("buyer_checkout_pdf_*" or
// "seller_claimed_pdf_*") or the buyer's invoice ("buyer_invoice_*") and records it in the
// header; gives the stored object name.
enum class OrderDocument { BuyerConfirmation, SellerConfirmation, BuyerInvoice };
QString writeOrderDocument(Backend& backend, OrderRow& order, OrderDocument document);
// Renders a stored order document ("orders/<id>/...") again from the order as it is now, so a
// link fetched after a change serves the changed order; other objects are left alone.
void refreshOrderDocument(Backend& backend, const QString& objectName);

// A link to a stored order document that works without a session until it expires.
QString signedDocumentUrl(Backend& backend, const QString& objectName);
// True when `token` signs the object and has not expired at `now` (epoch seconds).
bool documentTokenValid(Backend& backend, const QString& objectName, const QString& token, qint64 now);

// Whether the order has an open dispute, and how many trails and lines are open.
int openDisputeCount(const OrderRow& order);

} // namespace ferrolyn::devbackend
