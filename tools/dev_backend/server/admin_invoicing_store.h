#pragma once

// The invoicing console's placed orders of each tenant: one JSON list per
// tenant in the store, seeded on first use and written back after each
// change. The invoicing routes own it; the e-mail tools look its orders up,
// so the orders the console invoices are the ones it can e-mail about.

#include "core/utils/json.h"

#include <QString>

#include <map>

namespace ferrolyn::devbackend {

class Backend;

class InvoicingData {
public:
    explicit InvoicingData(Backend& backend) : m_backend(backend) {}

    // The tenant's orders, loaded (or seeded) once.
    Json& of(const QString& tenant);
    // The order with that buyer PO number; 404 when there is none.
    Json& order(const QString& tenant, const QString& poNumber);
    // Null when the tenant has no order with that buyer PO number.
    const Json* find(const QString& tenant, const QString& poNumber);
    void save(const QString& tenant);
    // The id the console knows a line of these orders by ("pol-" and its number).
    static QString lineIdOf(const Json& line);
    // Writes the document's PDF and notes it in the order's history.
    void addHistory(Json& order, const QString& kind, const QString& invoiceNumber, bool split);

private:
    static QString key(const QString& tenant) { return QStringLiteral("admin_invoicing:") + tenant; }

    Backend& m_backend;
    std::map<QString, Json> m_orders;
};

} // namespace ferrolyn::devbackend
