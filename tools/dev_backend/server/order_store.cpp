/*
 * Keeps orders as SQL rows whose header, dispute and lines are JSON text. SQL statements go
 * through Statement, which turns a database failure into std::runtime_error, so false or an empty
 * result means that no row matched. Whole orders are read by readOrders and orderFrom; create and
 * save write them back, while claim, setStatus, promoteReady and shiftTimes change a few columns
 * in place. Steps that must succeed or fail together run inside inTransaction. The in-place
 * changes do not touch OrderRow objects already in memory, so those must be read again.
 */
#include "server/order_store.h"

#include "server/store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>
#include <unordered_map>

namespace ferrolyn::devbackend {

namespace order_store_detail {

// The constructor runs these each time. IF NOT EXISTS leaves a present table as it is, so a column
// added here does not reach a database file that already has the table.
const char* const kOrderSchema[] = {
    "CREATE TABLE IF NOT EXISTS orders (id INTEGER PRIMARY KEY, buyer_po_number TEXT NOT NULL UNIQUE,"
    " seller_po_number TEXT UNIQUE, tenant TEXT NOT NULL, buyer_id INTEGER NOT NULL, seller_company_id INTEGER,"
    " seller_user_id INTEGER, status TEXT NOT NULL, created_at INTEGER NOT NULL, available_at INTEGER NOT NULL,"
    " claimed_at INTEGER, cancelled_at INTEGER, closed INTEGER NOT NULL DEFAULT 0,"
    " editing INTEGER NOT NULL DEFAULT 0, version INTEGER NOT NULL DEFAULT 1, header TEXT NOT NULL,"
    " dispute TEXT)",
    "CREATE INDEX IF NOT EXISTS orders_buyer ON orders (buyer_id, created_at)",
    "CREATE INDEX IF NOT EXISTS orders_seller ON orders (seller_company_id, created_at)",
    "CREATE INDEX IF NOT EXISTS orders_status ON orders (tenant, status)",
    "CREATE TABLE IF NOT EXISTS order_lines (order_id INTEGER NOT NULL, po_line INTEGER NOT NULL,"
    " body TEXT NOT NULL, PRIMARY KEY (order_id, po_line))",
    "CREATE TABLE IF NOT EXISTS order_ratings (order_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
    " rating TEXT NOT NULL, at INTEGER NOT NULL, PRIMARY KEY (order_id, user_id))",
    "CREATE TABLE IF NOT EXISTS order_seller_flags (order_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
    " hidden INTEGER NOT NULL DEFAULT 0, viewed INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (order_id, user_id))",
};

// orderFrom reads these columns by position, so a change in their order or number must be made
// there too. The text ends in a space because the WHERE clause is appended directly.
const QString kOrderColumns = QStringLiteral(
    "SELECT id, buyer_po_number, seller_po_number, tenant, buyer_id, seller_company_id, seller_user_id, status,"
    " created_at, available_at, claimed_at, cancelled_at, closed, editing, version, header, dispute FROM orders ");
// The join lets a WHERE clause written for the orders table select the matching lines as well. Its
// bare column names stay unambiguous only while the two tables share no column name.
const QString kLinesOfOrders = QStringLiteral(
    "SELECT order_lines.order_id, order_lines.body FROM order_lines JOIN orders ON orders.id = order_lines.order_id ");

// A statement for one use: values are bound in the order of the question marks, then run()
// executes it and gives the query away, so the object cannot be run a second time.
class Statement {
public:
    Statement(const QSqlDatabase& db, const QString& sql) : m_query(db)
    {
        if (!m_query.prepare(sql))
            throw std::runtime_error(("database: " + m_query.lastError().text()).toStdString());
    }
    Statement& bind(const QVariant& value)
    {
        m_query.addBindValue(value);
        return *this;
    }
    QSqlQuery run()
    {
        if (!m_query.exec())
            throw std::runtime_error(("database: " + m_query.lastError().text()).toStdString());
        // The query is moved out so that its rows outlive the temporary Statement of a chained
        // call.
        return std::move(m_query);
    }

private:
    QSqlQuery m_query;
};

// An OrderRow says "none" with 0, the table with NULL. claim() looks for seller_company_id IS
// NULL, so a stored 0 would make an order impossible to claim.
QVariant nullableId(qint64 value)
{
    return value == 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(value);
}

// SQLite lets many NULLs share a UNIQUE column but not many empty texts, so the second unclaimed
// order would fail if its empty seller PO number were stored as text.
QVariant nullableText(const QString& value)
{
    return value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value);
}

QString jsonColumn(const Json& value)
{
    return QString::fromUtf8(dumpJson(value));
}

// Expects a query positioned on a row of kOrderColumns. NULL ids and times read back as 0 and a
// NULL seller PO number as an empty string, which undoes nullableId and nullableText. The lines
// are left empty for readOrders to fill.
OrderRow orderFrom(const QSqlQuery& q)
{
    OrderRow row;
    row.id = q.value(0).toLongLong();
    row.buyerPoNumber = q.value(1).toString();
    row.sellerPoNumber = q.value(2).toString();
    row.tenant = q.value(3).toString();
    row.buyerId = q.value(4).toLongLong();
    row.sellerCompanyId = q.value(5).toLongLong();
    row.sellerUserId = q.value(6).toLongLong();
    row.status = q.value(7).toString();
    row.createdAt = q.value(8).toLongLong();
    row.availableAt = q.value(9).toLongLong();
    row.claimedAt = q.value(10).toLongLong();
    row.cancelledAt = q.value(11).toLongLong();
    row.closed = q.value(12).toBool();
    row.editing = q.value(13).toBool();
    row.version = q.value(14).toLongLong();
    row.header = tryParseJson(q.value(15).toByteArray()).value_or(Json::object());
    // Text that parses but is an array, a number or null is replaced as well, so the header is an
    // object whatever the column held.
    if (!row.header.is_object())
        row.header = Json::object();
    row.dispute = q.value(16).isNull() ? Json() : tryParseJson(q.value(16).toByteArray()).value_or(Json());
    return row;
}

} // namespace order_store_detail

using order_store_detail::Statement;

OrderStore::OrderStore(Store& store) : m_store(store)
{
    for (const char* sql : order_store_detail::kOrderSchema)
        Statement(m_store.database(), QString::fromLatin1(sql)).run();
}

// Only the outermost call begins and commits, as SQLite cannot begin a transaction inside another;
// m_depth is therefore 0 or 1. An exception from nested work undoes everything once it reaches the
// outermost call. If the outer work catches it instead, the writes made so far are committed with
// the rest.
void OrderStore::inTransaction(const std::function<void()>& work)
{
    // Nested calls join the transaction already open.
    if (m_depth > 0) {
        work();
        return;
    }
    QSqlDatabase db = m_store.database();
    if (!db.transaction())
        throw std::runtime_error(("database: " + db.lastError().text()).toStdString());
    ++m_depth;
    try {
        work();
    } catch (...) {
        // Without this step a later call would take the transaction for still open and run its
        // work without one.
        --m_depth;
        db.rollback();
        throw;
    }
    --m_depth;
    if (!db.commit()) {
        db.rollback();
        throw std::runtime_error(("database: " + db.lastError().text()).toStdString());
    }
}

// With ids 1, 2 and 7 this gives 8, and with an empty table 1. Nothing is reserved: the id is
// taken only when a row is inserted, which is why create() asks for it inside its transaction.
qint64 OrderStore::nextId()
{
    auto q = Statement(m_store.database(), QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM orders")).run();
    return q.next() ? q.value(0).toLongLong() : 1;
}

// Counts orders of every status, cancelled and closed ones included.
int OrderStore::count()
{
    auto q = Statement(m_store.database(), QStringLiteral("SELECT COUNT(*) FROM orders")).run();
    return q.next() ? q.value(0).toInt() : 0;
}

namespace order_store_detail {

// Replaces all lines of the order; a value that is not an array leaves it with none. The old lines
// are deleted before the new ones are checked, so call this inside a transaction, where a throw
// brings them back.
void writeLines(const QSqlDatabase& db, qint64 orderId, const Json& lines)
{
    Statement(db, QStringLiteral("DELETE FROM order_lines WHERE order_id = ?")).bind(orderId).run();
    if (!lines.is_array())
        return;
    for (const Json& line : lines) {
        const Json poLine = line.is_object() ? line.value("po_line", Json()) : Json();
        if (!poLine.is_number_integer())
            throw std::runtime_error("an order line needs an integer po_line");
        // When two lines carry the same po_line, the later one replaces the earlier.
        Statement(db, QStringLiteral("INSERT OR REPLACE INTO order_lines (order_id, po_line, body) VALUES (?, ?, ?)"))
            .bind(orderId)
            .bind(poLine.get<qint64>())
            .bind(jsonColumn(line))
            .run();
    }
}

// The one reader of order rows: the orders `where` selects (with `values` bound), in `orderBy`
// order, and with `withLines` the lines of all of them from one more query over the same rows.
std::vector<OrderRow> readOrders(const QSqlDatabase& db, const QString& where, const QVariantList& values,
                                 const QString& orderBy, bool withLines)
{
    // `where` must contain as many question marks as there are values, since the same clause and
    // values serve the lines query below.
    Statement select(db, kOrderColumns + where + orderBy);
    for (const QVariant& value : values)
        select.bind(value);
    auto q = select.run();
    std::vector<OrderRow> rows;
    while (q.next())
        rows.push_back(orderFrom(q));
    if (!withLines || rows.empty())
        return rows;
    // Maps an order id to its position in `rows`, so lines can be handed out in one pass while the
    // rows keep the `orderBy` order.
    std::unordered_map<qint64, std::size_t> indexOf;
    indexOf.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        indexOf.emplace(rows[i].id, i);
    Statement lines(db, kLinesOfOrders + where + QStringLiteral(" ORDER BY order_lines.order_id, order_lines.po_line"));
    for (const QVariant& value : values)
        lines.bind(value);
    auto l = lines.run();
    while (l.next()) {
        const auto at = indexOf.find(l.value(0).toLongLong());
        // The two queries need not share a transaction, so lines can turn up for an order that did
        // not match the first time.
        if (at == indexOf.end())
            continue;
        Json line = tryParseJson(l.value(1).toByteArray()).value_or(Json());
        if (line.is_object())
            rows[at->second].lines.push_back(std::move(line));
    }
    return rows;
}

std::optional<OrderRow> firstOf(std::vector<OrderRow> rows)
{
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

} // namespace order_store_detail

// Works on its own copy, so only the returned order carries the new id and version. An id other
// than 0 is kept, and one already in use makes the insert throw.
OrderRow OrderStore::create(OrderRow order)
{
    const QSqlDatabase db = m_store.database();
    inTransaction([&] {
        if (order.id == 0)
            order.id = nextId();
        order.version = 1;
        Statement(db, QStringLiteral(
                          "INSERT INTO orders (id, buyer_po_number, seller_po_number, tenant, buyer_id, seller_company_id,"
                          " seller_user_id, status, created_at, available_at, claimed_at, cancelled_at, closed, editing,"
                          " version, header, dispute) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            .bind(order.id)
            .bind(order.buyerPoNumber)
            .bind(order_store_detail::nullableText(order.sellerPoNumber))
            .bind(order.tenant)
            .bind(order.buyerId)
            .bind(order_store_detail::nullableId(order.sellerCompanyId))
            .bind(order_store_detail::nullableId(order.sellerUserId))
            .bind(order.status)
            .bind(order.createdAt)
            .bind(order.availableAt)
            .bind(order_store_detail::nullableId(order.claimedAt))
            .bind(order_store_detail::nullableId(order.cancelledAt))
            .bind(order.closed ? 1 : 0)
            .bind(order.editing ? 1 : 0)
            .bind(order.version)
            .bind(order_store_detail::jsonColumn(order.header))
            .bind(order.dispute.is_null() ? QVariant(QMetaType(QMetaType::QString))
                                          : QVariant(order_store_detail::jsonColumn(order.dispute)))
            .run();
        order_store_detail::writeLines(db, order.id, order.lines);
    });
    return order;
}

std::optional<OrderRow> OrderStore::byId(qint64 id, bool withLines)
{
    return order_store_detail::firstOf(order_store_detail::readOrders(
        m_store.database(), QStringLiteral("WHERE id = ?"), {id}, QString(), withLines));
}

std::optional<OrderRow> OrderStore::byPoNumber(const QString& poNumber, bool withLines)
{
    // An empty seller PO number means "unclaimed" in an OrderRow, so it identifies no order.
    if (poNumber.isEmpty())
        return std::nullopt;
    // The lowest id wins should a buyer PO number ever equal another order's seller PO number.
    std::vector<OrderRow> rows = order_store_detail::readOrders(
        m_store.database(), QStringLiteral("WHERE buyer_po_number = ? OR seller_po_number = ?"), {poNumber, poNumber},
        QStringLiteral(" ORDER BY id"), withLines);
    return order_store_detail::firstOf(std::move(rows));
}

// Each condition is added together with its value, which keeps question marks and values in step.
// Buyer 7 with statuses READY and CLAIMED gives "WHERE buyer_id = ? AND status IN (?,?)" and the
// values 7, READY, CLAIMED. A filter with nothing set selects all orders.
std::vector<OrderRow> OrderStore::list(const OrderListFilter& filter, bool withLines)
{
    QStringList where;
    QVariantList values;
    if (filter.buyerId) {
        where << QStringLiteral("buyer_id = ?");
        values << *filter.buyerId;
    }
    if (filter.sellerCompanyId) {
        where << QStringLiteral("seller_company_id = ?");
        values << *filter.sellerCompanyId;
    }
    if (filter.tenant) {
        where << QStringLiteral("tenant = ?");
        values << *filter.tenant;
    }
    if (!filter.statuses.empty()) {
        QStringList marks;
        for (const QString& status : filter.statuses) {
            marks << QStringLiteral("?");
            values << status;
        }
        where << QStringLiteral("status IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    if (filter.excludeEditing)
        where << QStringLiteral("editing = 0");
    const QString clause = where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
    return order_store_detail::readOrders(m_store.database(), clause, values,
                                          QStringLiteral(" ORDER BY created_at DESC, id DESC"), withLines);
}

// Finds the row by id alone and does not compare versions, so the last save wins over anything
// written since the order was read. An order read without lines must be saved with `withLines`
// false, because its empty array would otherwise delete the stored lines.
bool OrderStore::save(OrderRow& order, bool withLines)
{
    const QSqlDatabase db = m_store.database();
    bool found = false;
    inTransaction([&] {
        auto q = Statement(db, QStringLiteral(
                                    "UPDATE orders SET buyer_po_number = ?, seller_po_number = ?, tenant = ?, buyer_id = ?,"
                                    " seller_company_id = ?, seller_user_id = ?, status = ?, created_at = ?,"
                                    " available_at = ?, claimed_at = ?, cancelled_at = ?, closed = ?, editing = ?,"
                                    " version = version + 1, header = ?, dispute = ? WHERE id = ?"))
                      .bind(order.buyerPoNumber)
                      .bind(order_store_detail::nullableText(order.sellerPoNumber))
                      .bind(order.tenant)
                      .bind(order.buyerId)
                      .bind(order_store_detail::nullableId(order.sellerCompanyId))
                      .bind(order_store_detail::nullableId(order.sellerUserId))
                      .bind(order.status)
                      .bind(order.createdAt)
                      .bind(order.availableAt)
                      .bind(order_store_detail::nullableId(order.claimedAt))
                      .bind(order_store_detail::nullableId(order.cancelledAt))
                      .bind(order.closed ? 1 : 0)
                      .bind(order.editing ? 1 : 0)
                      .bind(order_store_detail::jsonColumn(order.header))
                      .bind(order.dispute.is_null() ? QVariant(QMetaType(QMetaType::QString))
                                                    : QVariant(order_store_detail::jsonColumn(order.dispute)))
                      .bind(order.id)
                      .run();
        found = q.numRowsAffected() > 0;
        if (found && withLines)
            order_store_detail::writeLines(db, order.id, order.lines);
    });
    // Follows the "version + 1" of the UPDATE, so a row read at version 4 is 5 in both places. It
    // comes after the transaction so that a failed write leaves the caller's version alone.
    if (found)
        ++order.version;
    return found;
}

// Check and change are one UPDATE, so of two sellers claiming at once the second finds
// seller_company_id filled and matches no row. An order in edit mode is refused too. A seller PO
// number already taken throws instead of giving false. `available_at` is not looked at: without
// `allowPending` a due order must first pass through promoteReady().
bool OrderStore::claim(qint64 id, qint64 sellerCompanyId, qint64 sellerUserId, const QString& sellerPoNumber,
                       qint64 now, bool allowPending)
{
    // Only these two fixed texts are joined into the SQL; the caller's values are bound.
    const QString statuses = allowPending ? QStringLiteral("('READY','PENDING')") : QStringLiteral("('READY')");
    auto q = Statement(m_store.database(),
                        QStringLiteral("UPDATE orders SET status = 'CLAIMED', seller_company_id = ?, seller_user_id = ?,"
                                       " seller_po_number = ?, claimed_at = ?, version = version + 1"
                                       " WHERE id = ? AND seller_company_id IS NULL AND editing = 0 AND status IN ") +
                            statuses)
                  .bind(sellerCompanyId)
                  .bind(sellerUserId)
                  .bind(order_store_detail::nullableText(sellerPoNumber))
                  .bind(now)
                  .bind(id)
                  .run();
    return q.numRowsAffected() == 1;
}

// The version grows as well, but `closed`, `cancelled_at` and the claim columns stay as they were;
// changing those takes save(). The text is not checked against the known statuses.
bool OrderStore::setStatus(qint64 id, const QString& status)
{
    auto q = Statement(m_store.database(),
                        QStringLiteral("UPDATE orders SET status = ?, version = version + 1 WHERE id = ?"))
                  .bind(status)
                  .bind(id)
                  .run();
    return q.numRowsAffected() > 0;
}

// An order is due when available_at equals `now`: at 1000, one available at 1000 is promoted and
// one at 1001 waits. Orders in edit mode are promoted too, though claim() still refuses them.
std::vector<qint64> OrderStore::promoteReady(qint64 now)
{
    std::vector<qint64> ids;
    inTransaction([&] {
        auto q = Statement(m_store.database(),
                            QStringLiteral("SELECT id FROM orders WHERE status = 'PENDING' AND available_at <= ?"))
                      .bind(now)
                      .run();
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
        // Repeats the condition of the SELECT within the same transaction, so the ids returned are
        // those of the rows changed here. The two conditions must stay alike.
        Statement(m_store.database(), QStringLiteral("UPDATE orders SET status = 'READY', version = version + 1"
                                                     " WHERE status = 'PENDING' AND available_at <= ?"))
            .bind(now)
            .run();
    });
    return ids;
}

// A NULL time plus a number stays NULL in SQL, so unclaimed and uncancelled orders still read back
// as 0. Negative seconds move times into the past: -3600 makes an order due in 30 minutes 30
// minutes overdue, but it stays PENDING until promoteReady() runs. Versions do not change.
void OrderStore::shiftTimes(qint64 seconds)
{
    Statement(m_store.database(),
              QStringLiteral("UPDATE orders SET created_at = created_at + ?, available_at = available_at + ?,"
                             " claimed_at = claimed_at + ?, cancelled_at = cancelled_at + ?"))
        .bind(seconds)
        .bind(seconds)
        .bind(seconds)
        .bind(seconds)
        .run();
}

std::map<qint64, SellerOfferFlags> OrderStore::sellerFlags(qint64 userId)
{
    std::map<qint64, SellerOfferFlags> flags;
    auto q = Statement(m_store.database(),
                        QStringLiteral("SELECT order_id, hidden, viewed FROM order_seller_flags WHERE user_id = ?"))
                  .bind(userId)
                  .run();
    while (q.next())
        flags[q.value(0).toLongLong()] = SellerOfferFlags{q.value(1).toBool(), q.value(2).toBool()};
    return flags;
}

// Updating on conflict keeps the `viewed` mark of an existing row; INSERT OR REPLACE would reset
// it to 0. A new row starts with `viewed` 0.
void OrderStore::setSellerHidden(qint64 orderId, qint64 userId, bool hidden)
{
    Statement(m_store.database(),
              QStringLiteral("INSERT INTO order_seller_flags (order_id, user_id, hidden) VALUES (?, ?, ?)"
                             " ON CONFLICT (order_id, user_id) DO UPDATE SET hidden = excluded.hidden"))
        .bind(orderId)
        .bind(userId)
        .bind(hidden ? 1 : 0)
        .run();
}

// Leaves `hidden` as it is, and repeating the call changes nothing.
void OrderStore::setSellerViewed(qint64 orderId, qint64 userId)
{
    Statement(m_store.database(),
              QStringLiteral("INSERT INTO order_seller_flags (order_id, user_id, viewed) VALUES (?, ?, 1)"
                             " ON CONFLICT (order_id, user_id) DO UPDATE SET viewed = 1"))
        .bind(orderId)
        .bind(userId)
        .run();
}

// Replacing the whole row is fine here because every column is supplied, so the time of the
// earlier rating goes with it.
void OrderStore::putRating(qint64 orderId, qint64 userId, const QString& rating, qint64 at)
{
    Statement(m_store.database(),
              QStringLiteral("INSERT OR REPLACE INTO order_ratings (order_id, user_id, rating, at) VALUES (?, ?, ?, ?)"))
        .bind(orderId)
        .bind(userId)
        .bind(rating)
        .bind(at)
        .run();
}

// Gives nullopt when the user has not rated the order, which differs from a rating stored as empty
// text.
std::optional<QString> OrderStore::rating(qint64 orderId, qint64 userId)
{
    auto q = Statement(m_store.database(),
                        QStringLiteral("SELECT rating FROM order_ratings WHERE order_id = ? AND user_id = ?"))
                  .bind(orderId)
                  .bind(userId)
                  .run();
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

} // namespace ferrolyn::devbackend
