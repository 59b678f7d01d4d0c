// The local backend's side of the buyer's calls of buyer.json: each row's
// request is taken and answered with the row's reply keys, and a request that
// leaves out one of the row's keys is refused, not filled in.

#include "dev_backend/tst_server_parts/backend_call_routes.h"

#include "seed/seed_data.h"
#include "support/demo_sign_ins.h"

#include <QtTest>

#include <optional>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

// Starts a local backend, prepares orders, drafts and disputes in it, then sends one request for
// each row of the buyer's call table. initTestCase does the preparing: it signs in a buyer and a
// seller, brings orders into the states the rows need and stores the resulting ids in m_values,
// from which the rows' requests are filled. The setup, the rows and the later checks work on the
// same backend, so an order or line used up by one step is taken out of the pools m_claimed and
// m_freeLines. Qt Test runs the slots in the order declared, and the last two tests rely on that:
// they read back what the rows changed.
class TstBackendCallsRoutesBuyer : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Bearer tokens by account, "buyer" and "seller". Both helpers look them up with operator[],
    // which gives an empty token for an account not signed in yet, so the sign-ins in initTestCase
    // come before the calls that need them.
    QHash<QString, QString> m_tokens;
    // Values for the placeholders of the rows' requests, by name. A name has to be inserted before
    // the row that uses it runs, and bom_storage_path already before the setup registers the bill
    // of materials.
    QHash<QString, QString> m_values;

    // Gives back only the parsed reply and drops the status. Steps that must know whether the
    // backend agreed use dispute() or m_backend->call() instead.
    Json buyerCall(const QByteArray& method, const QString& path, const Json& body = nullptr)
    {
        return m_backend->call(method, path, m_tokens[QStringLiteral("buyer")], body).json();
    }

    // Speaks for either side of an order: the account picks the token, and the order number is
    // added to a copy of the parts, so callers pass only the order-level or line-level part.
    RawReply dispute(const QString& account, const QString& po, const Json& parts)
    {
        Json body = parts;
        body["po_number"] = toStd(po);
        return m_backend->call("POST", QStringLiteral("orders/dispute"), m_tokens[account], body);
    }

    // The path takes the order's id, not its number. m_orderIds holds only the orders
    // findClaimedOrders kept; for another number the id would be empty and the path would end at
    // the slash.
    Json detailOf(const QString& po) { return buyerCall("GET", QStringLiteral("buyer/orders/") + m_orderIds.value(po)); }

    // The id of the newest counter on a line, read from a fresh copy of the order: after the
    // buyer's ask it is the id the seller answers, and after the seller's answer the id the
    // buyer's row answers. Empty when the line is missing or has no counters.
    QString lastLineCounter(const QString& po, qint64 line)
    {
        for (const Json& item : detailOf(po).value("cart_items", Json::array()))
            if (item.value("po_line", Json()) == Json(line) && !item.value("line_dispute_counter", Json::array()).empty())
                return jsonString(item["line_dispute_counter"].back(), "counter_id");
        return QString();
    }

    // The same for a trail at order level, such as "deliver_by" or "cancel_order". An order
    // without a dispute may have no object there, so the type and the key are checked before the
    // last entry is read.
    QString lastOrderCounter(const QString& po, const char* trail)
    {
        const Json level = detailOf(po).value("order_level_dispute", Json::object());
        if (!level.is_object() || !level.contains(trail) || level[trail].empty())
            return QString();
        return jsonString(level[trail].back(), "counter_id");
    }

    // An order of the buyer claimed by the demo seller, without an order-level dispute.
    struct Claimed {
        QString po;
        // Left empty by findClaimedOrders; sellerAnswerOnALine puts the one line it works on here.
        std::vector<std::pair<qint64, QString>> lines; // number, quantity unit
    };
    std::vector<Claimed> m_claimed;
    // Order number to order id, filled by findClaimedOrders for the claimed orders that are still
    // open.
    QHash<QString, QString> m_orderIds;

    // Takes an order out of the pool, so that two calls never give the same one. An empty pool
    // throws, which initTestCase rules out by counting first.
    Claimed takeClaimed()
    {
        if (m_claimed.empty())
            throw std::runtime_error("too few claimed orders in the seed");
        Claimed c = m_claimed.back();
        m_claimed.pop_back();
        return c;
    }

    // A line of a claimed order with the seller's answer open on it: a counter
    // of a quantity change, or a restocking fee on a cancellation.
    // Lines of the claimed orders not taken whole, one answer each.
    struct FreeLine {
        QString po;
        qint64 line;
        QString unit;
    };
    // Lines with no cancellation and no counters yet. takeLine takes from the back, while the two
    // bracket searches in initTestCase go from the front and erase what they pick.
    std::vector<FreeLine> m_freeLines;
    static constexpr double kTopBracketLb = 40000; // the lowest weight of the top volume bracket

    // The volume bracket (from 1) of an order of `pounds`, as the local backend draws them.
    static int bracketOfWeight(double pounds)
    {
        int bracket = 0;
        // Counts the lower bounds the weight reaches. 4900 lb reaches 0, 1000 and 2000, so bracket
        // 3; exactly 5000 lb is already bracket 4, and 40000 lb or more is 6.
        for (const double low : {0.0, 1000.0, 2000.0, 5000.0, 10000.0, kTopBracketLb})
            bracket += pounds >= low ? 1 : 0;
        return bracket;
    }
    // The line, the requested quantity and the order's bracket before the request, kept for the
    // check that runs after the rows have had the seller accept it.
    qint64 m_bracketLine = 0;
    int m_bracketQty = 0;
    qint64 m_bracketBefore = 0;

    FreeLine takeLine()
    {
        if (m_freeLines.empty())
            throw std::runtime_error("too few claimed lines in the seed");
        FreeLine taken = m_freeLines.back();
        m_freeLines.pop_back();
        return taken;
    }

    // Opens a dispute on a fresh line and leaves the seller's answer as its newest counter.
    // Without a fee the buyer asks for 11 and the seller counters with 12; with a fee the buyer
    // cancels the line and the seller asks 5 for restocking. The results go to m_values under the
    // name, as "accept_po", "accept_line" and "accept_counter_id".
    void sellerAnswerOnALine(const QString& name, bool fee)
    {
        const FreeLine free = takeLine();
        const Claimed order{free.po, {{free.line, free.unit}}};
        const auto [line, unit] = order.lines.front();
        const Json request = fee ? Json{{"po_line", line}, {"qty", 0}, {"qty_unit", toStd(unit)}, {"action", "cancel_line"}}
                                 : Json{{"po_line", line}, {"qty", 11}, {"qty_unit", toStd(unit)}};
        const Json parts = fee ? Json{{"order_line_level", {request}}}
                               : Json{{"order_level", Json::object()}, {"order_line_level", {request}}};
        // A failed check returns from this helper only, so initTestCase goes on to the next name,
        // but Qt Test has recorded the failure.
        QCOMPARE(dispute(QStringLiteral("buyer"), order.po, parts).status, 200);
        // The answer names the counter it replies to, so the buyer's ask has to be stored before
        // this id is read.
        Json answer{{"po_line", line}, {"action", "counter"}, {"counter_id", toStd(lastLineCounter(order.po, line))},
                    {"qty", fee ? 0 : 12}, {"qty_unit", toStd(unit)}};
        if (fee)
            answer["restocking_fee"] = 5;
        const RawReply answered = dispute(QStringLiteral("seller"), order.po, Json{{"order_line_level", {answer}}});
        QVERIFY2(answered.status == 200, answered.body.constData());
        m_values.insert(name + QStringLiteral("_po"), order.po);
        m_values.insert(name + QStringLiteral("_line"), QString::number(line));
        // Read again after the answer, since the newest counter is now another one than the id
        // sent above.
        m_values.insert(name + QStringLiteral("_counter_id"), lastLineCounter(order.po, line));
    }

    // Fills the pools from the orders that both accounts list, so it needs both tokens. Cancelled
    // and closed orders are left out.
    void findClaimedOrders()
    {
        QSet<QString> sellers;
        for (const Json& row : m_backend->call("GET", QStringLiteral("seller/orders"), m_tokens["seller"]).json())
            sellers.insert(jsonString(row, "buyer_po_number"));
        for (const Json& order : buyerCall("GET", QStringLiteral("buyer/orders"))) {
            const QString po = jsonString(order, "buyer_po_number");
            if (!sellers.contains(po) || jsonString(order, "status") == QLatin1String("CANCELLED")
                || order.value("is_closed_order", Json(0)) == Json(1))
                continue;
            // Must come before detailOf, which finds the order's id through this map.
            m_orderIds.insert(po, jsonToText(order.value("id", Json())));
            const Json detail = detailOf(po);
            Claimed claimed{po, {}};
            for (const Json& item : detail.value("cart_items", Json::array()))
                if (jsonString(item, "line_cancel_date").isEmpty() && item.value("line_dispute_counter", Json::array()).empty())
                    m_freeLines.push_back({po, item.value("po_line", qint64(0)), jsonString(item, "qty_unit")});
            const Json level = detail.value("order_level_dispute", Json());
            // An order with a dispute at order level is not offered as a whole, but its untouched
            // lines have already gone into m_freeLines.
            if (!level.is_object() || level.empty())
                m_claimed.push_back(claimed);
        }
    }

private Q_SLOTS:
    // Builds the state in steps that depend on each other: sign-in, drafts, the stored file, the
    // unclaimed order, then the claimed orders and their disputes. If a check here fails, Qt Test
    // does not run the rows.
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        const DemoAccount buyer = demoAccountOfKind(QStringLiteral("buyer"));
        m_tokens.insert(QStringLiteral("buyer"), m_backend->signIn(buyer.email, kGivenDemoPassword));
        const qint64 buyerId = buyer.user.value("id", qint64(0));
        m_values.insert(QStringLiteral("buyer_id"), QString::number(buyerId));

        // Two drafts: one to reprice and charge, one in the recycle bin.
        const Json quotes = buyerCall("GET", QStringLiteral("buyer/drafts/quotes"));
        QVERIFY(quotes.is_array() && quotes.size() >= 2);
        m_values.insert(QStringLiteral("draft_id"), jsonToText(quotes[0].value("id", Json())));
        const QString deleted = jsonToText(quotes[1].value("id", Json()));
        // Deleting the second draft is what puts it in the recycle bin; the first stays for the
        // rows that need a live one.
        QCOMPARE(m_backend->call("DELETE", QStringLiteral("buyer/drafts"), m_tokens["buyer"], Json{{"ids", {toStd(deleted)}}}).status,
                 200);
        m_values.insert(QStringLiteral("deleted_draft_id"), deleted);

        // A stored PDF, and a bill of materials registered from it.
        const QString path = QStringLiteral("%1/%2/bom/tower.pdf").arg(kDemoTenant).arg(buyerId);
        // Sent with a full address and its own headers because the body is raw PDF bytes, not the
        // JSON that call() is given elsewhere here.
        const RawReply stored = m_backend->send(
            "POST", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/velk-uploads/") + path,
            QByteArray("%PDF-1.4\n%%EOF\n"),
            {{"Authorization", "Bearer " + m_tokens["buyer"].toUtf8()}, {"Content-Type", "application/pdf"}});
        QCOMPARE(stored.status, 200);
        m_values.insert(QStringLiteral("bom_storage_path"), path);
        // Uses the table's own sample request, filled from m_values, so the path stored just above
        // has to be there already.
        const Json registered = buyerCall("POST", QStringLiteral("buyer/bom/extract-text-from-file"),
                                          filledIn(backendCallRow(QStringLiteral("bill of materials registered")).sample,
                                                   m_values));
        m_values.insert(QStringLiteral("bom_upload_id"), jsonString(registered, "bom_upload_id"));
        QVERIFY(!m_values[QStringLiteral("bom_upload_id")].isEmpty());

        // An order of the buyer, and one nobody has claimed yet, to edit.
        for (const Json& order : buyerCall("GET", QStringLiteral("buyer/orders"))) {
            if (!m_values.contains(QStringLiteral("order_id")))
                m_values.insert(QStringLiteral("order_id"), jsonToText(order.value("id", Json())));
            // An order counts as unclaimed while it has no seller order number. The first that is
            // not cancelled is kept.
            if (jsonString(order, "seller_po_number").isEmpty() && jsonString(order, "status") != QLatin1String("CANCELLED")
                && !m_values.contains(QStringLiteral("unclaimed_po")))
                m_values.insert(QStringLiteral("unclaimed_po"), jsonString(order, "buyer_po_number"));
        }
        QVERIFY(m_values.contains(QStringLiteral("unclaimed_po")));

        // Claimed orders: for the buyer's changes, and with the seller's answers open for the buyer's.
        m_tokens.insert(QStringLiteral("seller"),
                        m_backend->signIn(demoAccountOfKind(QStringLiteral("seller")).email, kGivenDemoPassword));
        findClaimedOrders();
        // Three whole orders are taken below: moved, dated and cancelled. The nine lines are one
        // for the quantity change, four counters, three fees and one for the bracket request.
        QVERIFY2(m_claimed.size() >= 3 && m_freeLines.size() >= 9,
                 qPrintable(QStringLiteral("%1 orders, %2 lines").arg(m_claimed.size()).arg(m_freeLines.size())));
        // One order's date and address change, another's date answer and added line, a third's cancellation.
        const Claimed moved = takeClaimed();
        m_values.insert(QStringLiteral("date_change_po"), moved.po);
        m_values.insert(QStringLiteral("address_change_po"), moved.po);
        // The address row gets the order's own city, state and zip, so these values fit together.
        const Json address = detailOf(moved.po).value("shipping_details", Json::object());
        m_values.insert(QStringLiteral("address_city"), jsonString(address, "city"));
        m_values.insert(QStringLiteral("address_state_id"), jsonToText(address.value("state_id", Json())));
        m_values.insert(QStringLiteral("address_zip"), jsonString(address, "zip"));
        const Claimed dated = takeClaimed();
        const Claimed& added = dated;
        m_values.insert(QStringLiteral("add_line_po"), added.po);
        qint64 last = 0;
        for (const Json& item : detailOf(added.po).value("cart_items", Json::array()))
            last = std::max(last, item.value("po_line", qint64(0)));
        m_values.insert(QStringLiteral("added_line"), QString::number(last + 1));
        const RawReply datedAsk =
            dispute(QStringLiteral("buyer"), dated.po, Json{{"order_level", Json{{"deliver_by", Json{{"delivery_date", "4/14/27"}}}}}});
        QVERIFY2(datedAsk.status == 200, datedAsk.body.constData());
        // The buyer's date must be stored first, because the seller's counter names its id. The id
        // kept below is read after this answer and is the one the buyer's row replies to.
        const RawReply datedAnswer = dispute(QStringLiteral("seller"), dated.po,
                                             Json{{"order_level", Json{{"deliver_by", Json{{"action", "counter"},
                                                                                   {"counter_id", toStd(lastOrderCounter(dated.po, "deliver_by"))},
                                                                                   {"delivery_date", "4/21/27"}}}}}});
        QVERIFY2(datedAnswer.status == 200, datedAnswer.body.constData());
        m_values.insert(QStringLiteral("date_answer_po"), dated.po);
        m_values.insert(QStringLiteral("date_counter_id"), lastOrderCounter(dated.po, "deliver_by"));

        const Claimed cancelled = takeClaimed();
        const FreeLine changed = takeLine();
        m_values.insert(QStringLiteral("qty_change_po"), changed.po);
        m_values.insert(QStringLiteral("qty_change_line"), QString::number(changed.line));
        for (const char* name : {"accept", "counter", "cancel", "revert"})
            sellerAnswerOnALine(QString::fromLatin1(name), false);
        for (const char* name : {"fee_accept", "fee_rescind", "fee_counter"})
            sellerAnswerOnALine(QString::fromLatin1(name), true);

        // A requested quantity that moves its order into another volume bracket, for the seller to accept:
        // a lot more of a line of an order below the top bracket, or one piece of the line that keeps it there.
        std::optional<FreeLine> bracketLine;
        for (auto it = m_freeLines.begin(); it != m_freeLines.end() && !bracketLine; ++it) {
            const Json detail = detailOf(it->po);
            const qint64 now = detail.value("current_volume_bracket", qint64(0));
            double lineWeight = 0;
            for (const Json& item : detail.value("cart_items", Json::array()))
                if (item.value("po_line", Json()) == Json(it->line))
                    lineWeight = item.value("total_weight", 0.0);
            // Below bracket 6 a request for 100000 is meant to lift the order. In bracket 6 the
            // rest of the order must weigh under 39000 lb, which leaves 1000 lb for the one piece
            // kept: 45000 lb with a line of 10000 leaves 35000, so the order falls below 40000.
            if (now > 0 && (now < 6 || detail.value("total_weight", 0.0) - lineWeight < kTopBracketLb - 1000)) {
                bracketLine = *it;
                m_bracketQty = now < 6 ? 100000 : 1;
                m_bracketBefore = now;
                // The line was copied above, since erasing makes the iterator invalid; the break
                // leaves the loop before it is advanced.
                m_freeLines.erase(it);
                break;
            }
        }
        QVERIFY2(bracketLine, "no line whose quantity moves its order's bracket");
        const RawReply bracketAsk = dispute(QStringLiteral("buyer"), bracketLine->po,
                                            Json{{"order_level", Json::object()},
                                                 {"order_line_level", {Json{{"po_line", bracketLine->line}, {"qty", m_bracketQty},
                                                                            {"qty_unit", toStd(bracketLine->unit)}}}}});
        QVERIFY2(bracketAsk.status == 200, bracketAsk.body.constData());
        // The row in which the seller accepts needs an open bracket dispute, so the setup stops
        // here if the request did not open one.
        QCOMPARE(detailOf(bracketLine->po).value("order_level_dispute", Json::object()).value("volume_bracket_dispute", Json()),
                 Json(true));
        m_values.insert(QStringLiteral("bracket_po"), bracketLine->po);
        m_bracketLine = bracketLine->line;

        // A line cancellation that drops another order into a lower bracket, and the seller's fee on it.
        std::optional<FreeLine> gateLine;
        for (auto it = m_freeLines.begin(); it != m_freeLines.end(); ++it) {
            // That order already has a bracket dispute open from the request above, so the
            // cancellation needs another order.
            if (it->po == bracketLine->po)
                continue;
            const Json detail = detailOf(it->po);
            double lineWeight = 0;
            for (const Json& item : detail.value("cart_items", Json::array()))
                if (item.value("po_line", Json()) == Json(it->line))
                    lineWeight = item.value("total_weight", 0.0);
            // Weighs the order without the line: 5200 lb in bracket 4 less a line of 300 leaves
            // 4900, bracket 3, so the line fits. An order that gives no bracket reads as 0 and is
            // never picked.
            if (bracketOfWeight(detail.value("total_weight", 0.0) - lineWeight) < detail.value("current_volume_bracket", 0)) {
                gateLine = *it;
                m_freeLines.erase(it);
                break;
            }
        }
        QVERIFY2(gateLine, "no line whose cancellation drops its order's bracket");
        const RawReply gateAsk = dispute(QStringLiteral("buyer"), gateLine->po,
                                         Json{{"order_line_level", {Json{{"po_line", gateLine->line}, {"qty", 0},
                                                                         {"qty_unit", toStd(gateLine->unit)},
                                                                         {"action", "cancel_line"}}}}});
        QVERIFY2(gateAsk.status == 200, gateAsk.body.constData());
        // The seller answers at order level, through the bracket dispute, not on the line. The fee
        // of 10 differs from the 5 checked at the end, which tells the buyer's later counter from
        // this one.
        const RawReply gateFee = dispute(QStringLiteral("seller"), gateLine->po,
                                         Json{{"order_level", Json{{"volume_bracket_dispute", "counter"}, {"restocking_fee", 10}}}});
        QVERIFY2(gateFee.status == 200 && !refusedReply(gateFee), gateFee.body.constData());
        m_values.insert(QStringLiteral("gate_po"), gateLine->po);

        QCOMPARE(dispute(QStringLiteral("buyer"), cancelled.po, Json{{"order_level", Json{{"is_order_canceled", 1}}}}).status, 200);
        // The buyer's cancellation of the whole order comes first; this counter with a fee of 25
        // names its id, and the id stored below is then the newest one on that trail.
        const RawReply fee = dispute(QStringLiteral("seller"), cancelled.po,
                                     Json{{"order_level", Json{{"is_order_canceled", 1}, {"action", "counter"},
                                                           {"counter_id", toStd(lastOrderCounter(cancelled.po, "cancel_order"))},
                                                           {"restocking_fee", 25}}}});
        QVERIFY2(fee.status == 200, fee.body.constData());
        m_values.insert(QStringLiteral("order_cancel_po"), cancelled.po);
        m_values.insert(QStringLiteral("order_cancel_counter_id"), lastOrderCounter(cancelled.po, "cancel_order"));

        const Json videos = buyerCall("GET", QStringLiteral("video/library?tags=everyday-tasks"));
        QVERIFY(!videos.value("everyday-tasks", Json::array()).empty());
        m_values.insert(QStringLiteral("video_id"), jsonString(videos["everyday-tasks"][0], "video_id"));
    }
    void cleanupTestCase() { m_backend.reset(); }

    // Makes one test per table row and passes only the name; the test looks the row up again, so a
    // failure is reported under the row's own name.
    void theBackendTakesTheRowsRequest_data()
    {
        QTest::addColumn<QString>("name");
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("buyer")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theBackendTakesTheRowsRequest()
    {
        QFETCH(QString, name);
        // rowNotTaken gives back a text saying what went wrong, and an empty one when the row
        // passed.
        const QString wrong = rowNotTaken(*m_backend, backendCallRow(name), m_tokens, m_values);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // After the rows ran: the seller's acceptance of the price change made the
    // requested quantity the line's own and ended the bracket dispute.
    void theAcceptedPriceChangeTakesTheRequestedQuantity()
    {
        // The setup only opens this dispute; its acceptance comes from the rows, so this test
        // depends on their having run in the same process.
        const Json detail = detailOf(m_values.value(QStringLiteral("bracket_po")));
        QCOMPARE(detail.value("order_level_dispute", Json::object()).value("volume_bracket_dispute", Json()), Json(false));
        Json line;
        for (const Json& item : detail.value("cart_items", Json::array()))
            if (item.value("po_line", Json()) == Json(m_bracketLine))
                line = item;
        // The variable stays null when no line has the number, and the check then prints the whole
        // order.
        QVERIFY2(line.is_object(), detail.dump().c_str());
        // Either 100000 or 1, depending on which way the setup moved the order.
        QCOMPARE(line.value("qty", 0.0), double(m_bracketQty));
        QCOMPARE(line["line_dispute_counter"].back().value("counter_status", Json()), Json("RESOLVED"));
        QVERIFY(detail.value("current_volume_bracket", qint64(0)) != m_bracketBefore);
        // Answered, it cannot be answered again.
        const RawReply again = dispute(QStringLiteral("seller"), m_values.value(QStringLiteral("bracket_po")),
                                       Json{{"order_level", Json{{"volume_bracket_dispute", "accept"}}}});
        QVERIFY(refusedReply(again));
    }

    // After the rows ran: the buyer's fee counter is the gate's open proposal, for the seller.
    void theBuyersFeeCounterWaitsForTheSeller()
    {
        const Json level = detailOf(m_values.value(QStringLiteral("gate_po"))).value("order_level_dispute", Json::object());
        QCOMPARE(level.value("volume_bracket_dispute", Json()), Json(true));
        const Json trail = level.value("cancel_line", Json::array());
        // The size is checked first because the entry before the last is read below.
        QVERIFY2(trail.size() >= 3, trail.dump().c_str());
        QCOMPARE(trail.back().value("created_by", Json()), Json("BUYER"));
        QCOMPARE(trail.back().value("restocking_fee", 0.0), 5.0);
        // The proposal before the buyer's has to be marked as countered, so that only the newest
        // one is still waiting for an answer.
        QCOMPARE(trail[trail.size() - 2].value("counter_status", Json()), Json("COUNTERED"));
        // The buyer cannot answer its own proposal.
        QVERIFY(refusedReply(dispute(QStringLiteral("buyer"), m_values.value(QStringLiteral("gate_po")),
                                     Json{{"order_level", Json{{"volume_bracket_dispute", "accept"}}}})));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstBackendCallsRoutesBuyer)
#include "tst_backend_calls_routes_buyer.moc"
