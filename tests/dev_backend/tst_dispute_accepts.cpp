// Accepting a change of a claimed order on the local backend, for every kind
// of change the order's dispute carries and from either side: the buyer asks,
// the sides may counter, and the accepting side's answer goes through. The
// order then holds what was agreed and the trail ends with the acceptance.

#include "dev_backend/function_call.h"
#include "server/backend.h"

#include "seed/seed_data.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

namespace {

// Plays disputes over claimed seeded orders on a Backend object held by the test, from the buyer's
// request through any counters to the final answer, then reads the order back. A data row names a
// kind of change and its moves as short texts such as "seller counter 40". freshOrder hands out an
// unused order, playMove finds the latest counter through trailOf, has moveBody build the request
// and posts it. Moves must run in order, since an answer applies to the proposal made last. textIn
// and numberIn read fields that may be missing, null, text or a number.
QString textIn(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? QString() : jsonToText(*it);
}

// A missing or null field reads as 0, so an agreed fee of "0" matches both a stored zero and a fee
// that was never set. Text such as "12.50" is converted, and text that is no number also gives 0.
double numberIn(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return 0;
    return it->is_number() ? it->get<double>() : jsonToText(*it).toDouble();
}

} // namespace

class TstDisputeAccepts : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir on purpose of order: members are destroyed in reverse, so the backend
    // is gone before the temporary directory that holds its data is removed.
    std::unique_ptr<Backend> m_backend;
    QString m_buyer;
    QString m_seller;
    // Ids that freshOrder has handed out. A played case leaves its trail and its changes on the
    // order, so no order may serve twice.
    std::vector<qint64> m_used;

    Reply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return callFunction(*m_backend, FunctionCall{method, path, token, body});
    }

    // Buyer and seller reach the same order by the same id, each through their own path and with
    // their own token. A body that does not parse gives a null Json instead of an exception.
    Json detail(bool seller, qint64 id)
    {
        const Reply reply = call("GET", (seller ? QStringLiteral("seller/orders/") : QStringLiteral("buyer/orders/")) +
                                            QString::number(id),
                                 seller ? m_seller : m_buyer);
        if (reply.status != 200)
            throw std::runtime_error("no order detail");
        return tryParseJson(reply.body).value_or(Json());
    }

    // A claimed seeded order of the demo seller with `lines` lines, not used by another case.
    Json freshOrder(int lines)
    {
        const Reply list = call("GET", QStringLiteral("seller/orders"), m_seller);
        for (const Json& row : tryParseJson(list.body).value_or(Json::array())) {
            const qint64 id = row.value("id", qint64(0));
            // The list row is enough to rule out orders that are not load orders or are already
            // used, which saves fetching their details.
            if (!textIn(row, "buyer_internal_po").startsWith(QLatin1String("Load order ")) ||
                std::find(m_used.begin(), m_used.end(), id) != m_used.end())
                continue;
            // The number of lines is counted in the detail, so the remaining candidates are
            // fetched one at a time until one fits.
            const Json full = detail(true, id);
            if (int(full["cart_items"].size()) != lines)
                continue;
            // Marked as used only once the line count fits. An order passed over here, say one
            // with a single line when four are wanted, stays free for a later case.
            m_used.push_back(id);
            return full;
        }
        throw std::runtime_error("no fresh claimed order left");
    }

    // The trail of `kind` in the order's detail; empty before the first request.
    static Json trailOf(const Json& detail, const QString& kind)
    {
        // value() falls back to its default only when the key is absent; a key that is present but
        // null comes back as null. Turning that into an empty array lets callers use empty(),
        // size() and back() without further checks.
        const Json trail = trailIn(detail, kind);
        return trail.is_array() ? trail : Json::array();
    }
    static Json trailIn(const Json& detail, const QString& kind)
    {
        // The dispute may be missing or null on an order without one; an empty object makes the
        // lookups below fall back to their defaults.
        Json dispute = detail.value("order_level_dispute", Json());
        if (!dispute.is_object())
            dispute = Json::object();
        if (kind == QLatin1String("date"))
            return dispute.value("deliver_by", Json::array());
        if (kind == QLatin1String("address"))
            return dispute.value("deliver_to", Json::array());
        if (kind == QLatin1String("order cancel"))
            return dispute.value("cancel_order", Json::array());
        if (kind == QLatin1String("bracket"))
            return dispute.value("cancel_line", Json::array());
        const qint64 poLine = kind == QLatin1String("added line") ? qint64(detail["cart_items"].size()) : 1;
        for (const Json& line : detail["cart_items"])
            if (line.value("po_line", qint64(0)) == poLine)
                return line.value("line_dispute_counter", Json::array());
        return Json::array();
    }

    // The body of one move of `kind`: the buyer's request when `action` is empty, else an answer.
    static Json moveBody(const Json& order, bool seller, const QString& kind, const QString& action,
                         const QString& value, const Json& counterId)
    {
        // Each side names the order by its own number, so the order passed in must carry the
        // number of the side that moves.
        Json body{{"po_number", seller ? order["seller_po_number"] : order["buyer_po_number"]}};
        Json part = Json::object();
        // Only an answer carries an action and the counter it replies to. The buyer's opening
        // request has neither, apart from the action names that line requests set further down.
        if (!action.isEmpty()) {
            part["action"] = toStd(action);
            part["counter_id"] = counterId;
        }
        // "seller counter 2027-05-10" sends the date beside the action and counter_id; "buyer
        // accept" has no value, so the date is left out and the proposal it names decides.
        if (kind == QLatin1String("date")) {
            if (!value.isEmpty())
                part["delivery_date"] = toStd(value);
            body["order_level"] = Json{{"deliver_by", part}};
        } else if (kind == QLatin1String("address")) {
            // Only the ZIP comes from the move; the rest of the address is fixed, and the test
            // later looks for its city, Fort Wayne. An answer keeps just its action and
            // counter_id.
            if (action.isEmpty())
                part = Json{{"line1", "45 Foundry Ln"}, {"line2", nullptr}, {"city", "Fort Wayne"},
                            {"state_id", stateIdForCode("IN")}, {"zip", toStd(value)}};
            body["order_level"] = Json{{"deliver_to", part}};
        } else if (kind == QLatin1String("order cancel") || kind == QLatin1String("bracket")) {
            // Order cancellation and bracket share the fee handling but not the shape. "seller
            // counter 40" on a cancellation sends action, counter_id, is_order_canceled and the
            // fee 40; on a bracket it sends only volume_bracket_dispute "counter" and the fee.
            if (kind == QLatin1String("order cancel"))
                part["is_order_canceled"] = 1;
            else
                part = Json{{"volume_bracket_dispute", toStd(action)}}; // answers the open proposal, names no counter
            if (!value.isEmpty())
                part["restocking_fee"] = value.toDouble();
            body["order_level"] = part;
        } else {
            const bool added = kind == QLatin1String("added line");
            // For an added line the request names the line after the last one, 5 on a four-line
            // order. By the time of an answer the order passed in already includes it, so its size
            // alone gives 5 again.
            part["po_line"] = added ? qint64(order["cart_items"].size()) + (action.isEmpty() ? 1 : 0) : 1;
            if (action.isEmpty() && added) {
                // Product and units are copied from the order's first line, so the added line
                // names a product that the order already carries. Its quantity comes from the
                // move's value further down.
                const Json& first = order["cart_items"][0];
                part["action"] = "add_line";
                part["product_id"] = first["product_id"];
                part["qty_unit"] = first["qty_unit"];
                part["price_unit"] = first["price_unit"];
                part["domestic_material_only"] = false;
                part["product_tag"] = "";
                part["delivery_date"] = nullptr;
                part["is_bundle_fee_applied"] = false;
            } else if (action.isEmpty() && kind == QLatin1String("line cancel")) {
                // Cancelling a line is sent as a quantity of zero together with the action; the
                // unit is added below, as for every body with a quantity.
                part["action"] = "cancel_line";
                part["qty"] = 0;
            }
            // Here the value is a fee and not a quantity, so this case has to come before the
            // general one that reads a quantity. A counter without a value gives a fee of 0.
            if (kind == QLatin1String("line cancel") && action == QLatin1String("counter")) {
                part["qty"] = 0;
                part["restocking_fee"] = value.toDouble();
            } else if (kind == QLatin1String("line cancel") && action == QLatin1String("accept") && !seller) {
                part["qty"] = 0; // the buyer takes the seller's fee
            } else if (!value.isEmpty()) {
                // "8 2027-06-01" gives quantity 8 and a delivery date, while "9" gives a quantity
                // alone and sends no date.
                const QStringList qtyAndDate = value.split(QLatin1Char(' '));
                part["qty"] = qtyAndDate[0].toDouble();
                if (qtyAndDate.size() > 1)
                    part["delivery_date"] = toStd(qtyAndDate[1]);
            }
            // A quantity goes with its unit.
            if (part.contains("qty"))
                part["qty_unit"] = order["cart_items"][0]["qty_unit"];
            body["order_line_level"] = Json::array({part});
            // Requested changes carry their order-level part, empty here.
            if (action.isEmpty() && kind != QLatin1String("line cancel"))
                body["order_level"] = Json::object();
        }
        return body;
    }

    // One move ("side action value", as the cases name them) on the order's trail
    // of `kind`, its body without `leftOut` (a key of the line or of the order level).
    std::pair<int, QString> playMove(qint64 id, const QString& kind, const QString& move, const char* leftOut = nullptr)
    {
        // "seller counter 4 2027-06-01" splits into the side, the action and the value, whose own
        // space is put back by the join. A move needs at least its side and action; "buyer
        // request" simply has an empty value.
        const QStringList parts = move.split(QLatin1Char(' '));
        const bool seller = parts[0] == QLatin1String("seller");
        const QString action = parts[1] == QLatin1String("request") ? QString() : parts[1];
        const QString value = parts.mid(2).join(QLatin1Char(' '));
        // The trail is read afresh before each move, because its last entry is the proposal to
        // answer. On an order without a trail the counter id stays null, and a request does not
        // send it.
        const Json trail = trailOf(detail(seller, id), kind);
        const Json counterId = trail.empty() ? Json() : trail.back().value("counter_id", Json());
        Json body = moveBody(detail(seller, id), seller, kind, action, value, counterId);
        // Removes one key from the finished body, so the rest is exactly what a complete move
        // sends. It works on the line if there is one, otherwise directly on order_level, so keys
        // nested inside deliver_by or deliver_to are out of its reach. Erasing a key that is
        // absent changes nothing.
        if (leftOut)
            (body.contains("order_line_level") ? body["order_line_level"][0] : body["order_level"]).erase(leftOut);
        const Reply reply = call("POST", QStringLiteral("orders/dispute"), seller ? m_seller : m_buyer, body);
        return {reply.status, QString::fromUtf8(reply.body)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        // The seeded orders' products are among the first 1300 catalogue rows.
        settings.catalogueRows = 1300;
        // Every third load order is claimed by the demo seller: a fresh order per case.
        settings.seedOrders = 180;
        // The settings must be complete by now. By the rule above, 180 load orders give 60 claimed
        // ones, and the rows of both tests use up 26: 23 with four lines and three with one. New
        // rows draw on the same supply, and freshOrder throws when no fitting order is left.
        m_backend = std::make_unique<Backend>(settings);
        m_buyer = demoAccessToken(*m_backend, demoAccountOfKind(QStringLiteral("buyer")).email);
        m_seller = demoAccessToken(*m_backend, demoAccountOfKind(QStringLiteral("seller")).email);
    }

    // Moves are "side action value" after the buyer's request ("buyer request value").
    // The value is a date, a ZIP, a restocking fee or "qty [date]" as the kind needs.
    void anAcceptedChangeGoesThrough_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("moves");
        // The outcome to look for, written like a move's value: a date, a ZIP, a fee, or a
        // quantity with an optional date.
        QTest::addColumn<QString>("agreed");

        QTest::newRow("date: seller accepts the buyer's") << "date" << 4 << QStringList{"buyer request 2027-05-03", "seller accept"}
                                                         << "2027-05-03";
        QTest::newRow("date: buyer accepts the seller's counter")
            << "date" << 4 << QStringList{"buyer request 2027-05-03", "seller counter 2027-05-10", "buyer accept"}
            << "2027-05-10";
        QTest::newRow("address: seller accepts the buyer's") << "address" << 4 << QStringList{"buyer request 46802", "seller accept"}
                                                            << "46802";
        QTest::newRow("order cancel: seller accepts without a fee")
            << "order cancel" << 4 << QStringList{"buyer request", "seller accept"} << "0";
        QTest::newRow("order cancel: seller accepts with a fee")
            << "order cancel" << 4 << QStringList{"buyer request", "seller accept 40"} << "40";
        QTest::newRow("order cancel: buyer accepts the seller's fee")
            << "order cancel" << 4 << QStringList{"buyer request", "seller counter 40", "buyer accept"} << "40";
        // Each counter replaces the one before: the seller asks 40, the buyer offers 25, and the
        // seller's acceptance settles on 25.
        QTest::newRow("order cancel: seller accepts the buyer's fee")
            << "order cancel" << 4 << QStringList{"buyer request", "seller counter 40", "buyer counter 25", "seller accept"}
            << "25";
        QTest::newRow("line qty: seller accepts the buyer's") << "line qty" << 4 << QStringList{"buyer request 7", "seller accept"}
                                                             << "7";
        QTest::newRow("line qty: buyer accepts the seller's counter")
            << "line qty" << 4 << QStringList{"buyer request 7", "seller counter 9", "buyer accept"} << "9";
        QTest::newRow("line qty and date: seller accepts the buyer's counter")
            << "line qty" << 4 << QStringList{"buyer request 7", "seller counter 9", "buyer counter 8 2027-06-01", "seller accept"}
            << "8 2027-06-01";
        QTest::newRow("added line: seller accepts the buyer's") << "added line" << 4
                                                               << QStringList{"buyer request 6", "seller accept"} << "6";
        QTest::newRow("added line: buyer accepts the seller's counter with a date")
            << "added line" << 4 << QStringList{"buyer request 6", "seller counter 4 2027-06-01", "buyer accept"}
            << "4 2027-06-01";
        QTest::newRow("line cancel: seller accepts without a fee")
            << "line cancel" << 4 << QStringList{"buyer request", "seller accept"} << "0";
        QTest::newRow("line cancel: buyer accepts the seller's fee")
            << "line cancel" << 4 << QStringList{"buyer request", "seller counter 12.5", "buyer accept"} << "12.5";
        QTest::newRow("line cancel: seller accepts the buyer's fee")
            << "line cancel" << 4 << QStringList{"buyer request", "seller counter 12.5", "buyer counter 10", "seller accept"}
            << "10";
        // Bracket rows use an order with a single line, so cancelling that line leaves nothing to
        // hold the price bracket. Their "buyer request" is not posted as a move; the test body
        // opens the bracket dispute itself.
        QTest::newRow("bracket: seller accepts with a fee") << "bracket" << 1 << QStringList{"buyer request", "seller accept 30"}
                                                           << "30";
        QTest::newRow("bracket: buyer accepts the seller's fee")
            << "bracket" << 1 << QStringList{"buyer request", "seller counter 30", "buyer accept"} << "30";
        QTest::newRow("bracket: seller accepts the buyer's fee")
            << "bracket" << 1 << QStringList{"buyer request", "seller counter 30", "buyer counter 20", "seller accept"} << "20";
    }

    void anAcceptedChangeGoesThrough()
    {
        QFETCH(QString, kind);
        QFETCH(int, lines);
        QFETCH(QStringList, moves);
        QFETCH(QString, agreed);
        const Json order = freshOrder(lines);
        const qint64 id = order["id"].get<qint64>();
        // Used for the bracket preparation, whose bodies are built straight from the order as
        // first read, without the move texts that playMove expects.
        auto post = [&](bool seller, const Json& body) {
            const Reply reply = call("POST", QStringLiteral("orders/dispute"), seller ? m_seller : m_buyer, body);
            return std::make_pair(reply.status, QString::fromUtf8(reply.body));
        };

        if (kind == QLatin1String("bracket")) {
            // A line heavy enough for the top bracket: cancelling it drops the order's bracket.
            const auto asked = post(false, moveBody(order, false, QStringLiteral("line qty"), {}, QStringLiteral("100000"), {}));
            QCOMPARE(asked.first, 200);
            // The acceptance has to name the buyer's request, so its counter_id is read from the
            // line's trail after the request was posted.
            const Json counters = trailOf(detail(true, id), QStringLiteral("line qty"));
            QCOMPARE(post(true, moveBody(order, true, QStringLiteral("line qty"), QStringLiteral("accept"), {},
                                         counters.back()["counter_id"]))
                         .first,
                     200);
            QCOMPARE(post(false, moveBody(order, false, QStringLiteral("line cancel"), {}, {}, {})).first, 200);
            QCOMPARE(detail(true, id)["order_level_dispute"].value("volume_bracket_dispute", Json(false)), Json(true));
        }

        QString lastSide;
        for (const QString& move : moves) {
            if (kind == QLatin1String("bracket") && move.endsWith(QLatin1String(" request")))
                continue; // the gate opened with the line's cancellation above
            const auto reply = playMove(id, kind, move);
            // The message shows the move, the status and the reply text, since one row can play up
            // to four moves.
            QVERIFY2(reply.first == 200, qPrintable(move + QStringLiteral(": ") + QString::number(reply.first) +
                                                    QLatin1Char(' ') + reply.second));
            // Remembers "buyer" or "seller" from the move's first word; the trail's last entry
            // must carry the same side in capitals.
            lastSide = move.section(QLatin1Char(' '), 0, 0);
        }

        const Json after = detail(false, id);
        const Json trail = trailOf(after, kind);
        QVERIFY(!trail.empty());
        // The trail must end with the acceptance itself, marked as resolved and created by the
        // side that accepted, not with the proposal that was accepted.
        QCOMPARE(textIn(trail.back(), "counter_status"), QStringLiteral("RESOLVED"));
        QCOMPARE(textIn(trail.back(), "created_by"), lastSide.toUpper());
        // Only a price bracket the cancelled line dropped may still wait for its fee.
        const Json dispute = after.value("order_level_dispute", Json());
        const bool bracketOpen = dispute.is_object() && dispute.value("volume_bracket_dispute", false);
        // The default of -1 makes a missing in_dispute fail here, where a default of 0 would look
        // like a closed dispute. An open bracket keeps the order in dispute, so 1 is expected
        // then.
        QCOMPARE(after.value("in_dispute", -1), bracketOpen ? 1 : 0);
        // A cancelled line can lower the order's bracket and so open a second question. For the
        // other kinds, the bracket rows included, it must be closed by now.
        QVERIFY(!bracketOpen || kind == QLatin1String("line cancel"));
        const Json& items = after["cart_items"];
        const Json& firstLine = items[0];
        if (kind == QLatin1String("date")) {
            QCOMPARE(textIn(after, "delivery_date"), agreed);
        } else if (kind == QLatin1String("address")) {
            QCOMPARE(textIn(after["shipping_details"], "zip"), agreed);
            QCOMPARE(textIn(after["shipping_details"], "city"), QStringLiteral("Fort Wayne"));
        } else if (kind == QLatin1String("order cancel")) {
            QVERIFY(!textIn(after, "cancel_date").isEmpty());
            QCOMPARE(numberIn(after, "restocking_fee"), agreed.toDouble());
        } else if (kind == QLatin1String("line qty")) {
            const QStringList qtyAndDate = agreed.split(QLatin1Char(' '));
            QCOMPARE(numberIn(firstLine, "qty"), qtyAndDate[0].toDouble());
            if (qtyAndDate.size() > 1)
                QCOMPARE(textIn(firstLine, "delivery_date"), qtyAndDate[1]);
            // A changed quantity must not be stored as a cancellation of the line.
            QVERIFY(textIn(firstLine, "line_cancel_date").isEmpty());
        } else if (kind == QLatin1String("added line")) {
            const QStringList qtyAndDate = agreed.split(QLatin1Char(' '));
            // An accepted line joins the others at the end of the list: a four-line order now has
            // five, and the checks below read the last one.
            QCOMPARE(int(items.size()), lines + 1);
            QCOMPARE(numberIn(items.back(), "qty"), qtyAndDate[0].toDouble());
            if (qtyAndDate.size() > 1)
                QCOMPARE(textIn(items.back(), "delivery_date"), qtyAndDate[1]);
            QCOMPARE(textIn(items.back(), "line_status"), QString());
            // The new line must have been priced as well, not just listed with its quantity.
            QVERIFY(numberIn(items.back(), "buyer_line_total") > 0);
        } else if (kind == QLatin1String("line cancel") || kind == QLatin1String("bracket")) {
            QVERIFY(!textIn(firstLine, "line_cancel_date").isEmpty());
            QCOMPARE(numberIn(firstLine, "is_active"), 0.0);
            if (kind == QLatin1String("line cancel"))
                QCOMPARE(numberIn(firstLine, "restocking_fee"), agreed.toDouble());
            // The fee also shows on the order as a whole. A line cancellation puts it on the line
            // and the order, whereas for a bracket only the order's fee is compared.
            QCOMPARE(numberIn(after, "restocking_fee"), agreed.toDouble());
            // The other lines stay as they were.
            for (std::size_t i = 1; i < items.size(); ++i)
                QVERIFY(textIn(items[i], "line_cancel_date").isEmpty());
        }
    }

    // What an answer must name depends on who answers what: the buyer's line
    // counter names its quantity and unit, the buyer's answer to a cancellation
    // fee the line's zero quantity, a counter of that fee its own fee; the
    // seller's staged answers carry only what the seller gave. The order-level
    // answer keys need the trail they answer. A refused answer changes nothing.
    void anAnswerNamesWhatItsActionNeeds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<QString>("leftOut"); // of the last move
        QTest::addColumn<int>("status");

        // The moves that lead up to the one under test, shared by several rows. They are played
        // complete and must succeed.
        const QStringList lineCounter{"buyer request 7", "seller counter 9"};
        const QStringList sellersFee{"buyer request", "seller counter 12.5"};
        QTest::newRow("the buyer's line counter without its unit")
            << "line qty" << (lineCounter + QStringList{"buyer counter 8"}) << "qty_unit" << 400;
        QTest::newRow("the buyer's line counter without its quantity")
            << "line qty" << (lineCounter + QStringList{"buyer counter 8"}) << "qty" << 400;
        // The same key that the buyer's counter may not lack can be missing from the seller's, so
        // the expected status is 200.
        QTest::newRow("the seller's line counter without its unit")
            << "line qty" << QStringList{"buyer request 7", "seller counter 9"} << "qty_unit" << 200;
        QTest::newRow("the buyer takes the seller's fee without the line's quantity")
            << "line cancel" << (sellersFee + QStringList{"buyer accept"}) << "qty" << 400;
        QTest::newRow("the buyer counters the seller's fee without a fee")
            << "line cancel" << (sellersFee + QStringList{"buyer counter 10"}) << "restocking_fee" << 400;
        // The last move has no value, so moveBody first writes a fee of 0, which playMove then
        // removes. The body really goes out without a fee.
        QTest::newRow("the seller counters the buyer's fee without a fee of its own")
            << "line cancel" << (sellersFee + QStringList{"buyer counter 10", "seller counter"}) << "restocking_fee" << 200;
        // The request itself is under test here, so no moves come before it and the order is still
        // fresh.
        QTest::newRow("the buyer's line cancellation without its unit")
            << "line cancel" << QStringList{"buyer request"} << "qty_unit" << 400;
        QTest::newRow("an answer to the order's cancellation fee without naming the cancellation")
            << "order cancel" << QStringList{"buyer request", "seller counter 40", "buyer accept"} << "is_order_canceled" << 400;
    }

    void anAnswerNamesWhatItsActionNeeds()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, moves);
        QFETCH(QString, leftOut);
        QFETCH(int, status);
        const qint64 id = freshOrder(4)["id"].get<qint64>();
        // takeLast() also removes the move from the list, so the loop below plays only the ones
        // before it.
        const QString last = moves.takeLast();
        for (const QString& move : moves)
            QCOMPARE(playMove(id, kind, move).first, 200);
        // Taken after the leading moves, so that the comparison shows the effect of the last one
        // alone.
        const Json before = detail(false, id);
        // The temporary byte array lives until the end of this full expression, so the pointer
        // stays valid for the whole of playMove.
        const auto reply = playMove(id, kind, last, leftOut.toUtf8().constData());
        QVERIFY2(reply.first == status, qPrintable(QString::number(reply.first) + QLatin1Char(' ') + reply.second));
        const Json after = detail(false, id);
        // An accepted answer adds exactly one entry to the trail and a refused one adds none.
        QCOMPARE(trailOf(after, kind).size(), trailOf(before, kind).size() + (status == 200 ? 1 : 0));
        if (status != 200) {
            // A refusal is held to more than the trail: all lines and the whole dispute must be
            // equal to what they were, so a half-applied answer would show.
            QCOMPARE(after["cart_items"], before["cart_items"]);
            QCOMPARE(after["order_level_dispute"], before["order_level_dispute"]);
        }
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstDisputeAccepts)
#include "tst_dispute_accepts.moc"
