// The local backend's invoicing calls: guarded like every admin call, the
// order list pages and searches, the invoice e-mail reaches the outbox and
// the history, and a split is saved only when both documents add up to the
// order, carry a number of their own, valid dates and amounts the server
// reproduces.

#include "server/admin_guard.h"
#include "dev_backend/function_call.h"
#include "server/backend.h"

#include "features/admin/split_invoice_workspace.h"
#include "seed/seed_data.h"

#include "support/test_metatypes.h"

#include <QFile>
#include <cmath>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

class TstAdminInvoicingRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Backend> m_backend;
    QMap<QString, QString> m_tokens;

    QString tokenFor(const QString& email) { return demoAccessToken(*m_backend, email); }

    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& who, const Json& body = Json(),
               const QByteArray& tenant = {})
    {
        FunctionCall c{method, QStringLiteral("admin/") + pathAndQuery, who.isEmpty() ? QString() : m_tokens.value(who), body};
        if (!tenant.isEmpty())
            c.headers.append({"x-tenant-id", tenant});
        return callFunction(*m_backend, c);
    }

    Json json(const Reply& reply) { return Json::parse(reply.body.toStdString()); }

    SplitInvoiceWorkspace workspaceFor(const QString& po)
    {
        const Reply reply = call("GET", QStringLiteral("split-invoices/%1/po-data").arg(po), QStringLiteral("admin"));
        if (reply.status != 200)
            throw std::runtime_error("po-data failed");
        return SplitInvoiceWorkspace(SplitInvoicePoData::fromJson(json(reply)), QDate(2026, 12, 1));
    }

    // A split of 4 pieces of the first line, as the workspace builds it.
    Json splitBody(const QString& po, const QString& number)
    {
        SplitInvoiceWorkspace w = workspaceFor(po);
        w.setSplitQuantity(0, QStringLiteral("4"));
        w.setSplitInvoiceNumber(number);
        w.setAdjustment(SplitInvoiceSide::Split, SplitAdjustmentKind::FreightFee, QStringLiteral("45.00"));
        return w.saveRequest(SplitInvoiceSendMode::Split).toJson();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        m_backend = std::make_unique<Backend>(settings);
        m_tokens[QStringLiteral("buyer")] = tokenFor(demoAccountOfKind(QStringLiteral("buyer")).email);
        // The invoicing screens are a super admin's.
        m_tokens[QStringLiteral("admin")] = tokenFor(demoAccountOfKind(QStringLiteral("admin")).email);
    }

    void everyCallIsGuarded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("list") << QByteArray("GET") << QStringLiteral("orders?page=1&limit=10");
        QTest::newRow("e-mail") << QByteArray("POST") << QStringLiteral("orders/PO-801000/invoice-email");
        QTest::newRow("po-data") << QByteArray("GET") << QStringLiteral("split-invoices/PO-801000/po-data");
        QTest::newRow("tax") << QByteArray("POST") << QStringLiteral("orders/sales-tax-calculate");
        QTest::newRow("save") << QByteArray("POST") << QStringLiteral("split-invoices");
    }
    void everyCallIsGuarded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const Json body = method == "POST" ? Json::object() : Json();
        QCOMPARE(call(method, path, QString(), body).status, 401);
        QCOMPARE(call(method, path, QStringLiteral("buyer"), body).status, 403);
        QCOMPARE(call(method, path, QStringLiteral("admin"), body, "another-tenant").status, 403);
    }

    void listPagesAndSearches()
    {
        const Json first = json(call("GET", QStringLiteral("orders?page=1&limit=10"), QStringLiteral("admin")));
        QCOMPARE(first["items"].size(), std::size_t(10));
        QCOMPARE(first["meta"]["total"], Json(30));
        const Json third = json(call("GET", QStringLiteral("orders?page=3&limit=10"), QStringLiteral("admin")));
        QCOMPARE(third["items"].size(), std::size_t(10));
        QVERIFY(third["items"][0]["buyer_po_number"] != first["items"][0]["buyer_po_number"]);
        const Json found = json(call("GET", QStringLiteral("orders?page=1&limit=10&search=buyer2%40demo"), QStringLiteral("admin")));
        QCOMPARE(found["meta"]["total"], Json(10));
        for (const Json& item : found["items"])
            QCOMPARE(item["buyer_email"], Json("buyer2@demo.ferrolyn.test"));
        // Cancelled orders say so and offer no line edits.
        const InvoiceOrderRow cancelled = InvoiceOrderRow::fromJson(first["items"][5]);
        QVERIFY(cancelled.isOrderCancelled);
        QVERIFY(!cancelled.showAddEditButton);
    }

    void invoiceEmailReachesTheOutboxAndHistory()
    {
        const Reply reply = call("POST", QStringLiteral("orders/PO-801001/invoice-email"), QStringLiteral("admin"), Json::object());
        QCOMPARE(reply.status, 200);
        QVERIFY(json(reply).get<std::string>().find("INV-51001") != std::string::npos);
        QFile outbox(QDir(m_dir.path()).filePath(QStringLiteral("outbox.log")));
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        const QByteArray mail = outbox.readAll();
        QVERIFY(mail.contains("invoice INV-51001 of PO-801001 to buyer@demo.ferrolyn.test"));
        QVERIFY(!mail.contains("000123456789")); // remit-to account number
        const Json list = json(call("GET", QStringLiteral("orders?page=1&limit=10&search=PO-801001"), QStringLiteral("admin")));
        QVERIFY(!list["items"][0]["last_invoice_sent"].get<std::string>().empty());
        const SplitInvoicePoData data = workspaceFor(QStringLiteral("PO-801001")).data();
        QCOMPARE(data.invoiceHistory.size(), std::size_t(1));
        QVERIFY(data.invoiceHistory[0].fileUrl.contains(QStringLiteral("/storage/v1/object/sign/")));
    }

    void salesTaxIsTheServersRule()
    {
        Json body{{"po_number", "PO-801000"}, {"price", "1250.00"}, {"sales_tax_counter", 7}};
        const Json taxed = json(call("POST", QStringLiteral("orders/sales-tax-calculate"), QStringLiteral("admin"), body));
        QCOMPARE(taxed["tax"].get<double>(), 87.5);
        QCOMPARE(taxed["sales_tax_counter"], Json(7));
        body["po_number"] = "PO-801003"; // the tax-exempt order
        QCOMPARE(json(call("POST", QStringLiteral("orders/sales-tax-calculate"), QStringLiteral("admin"), body))["tax"].get<double>(), 0.0);
        body["price"] = "abc";
        QCOMPARE(call("POST", QStringLiteral("orders/sales-tax-calculate"), QStringLiteral("admin"), body).status, 422);
    }

    void refusesSplitsThatDoNotStand_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("moves more than ordered") << "over";
        QTest::newRow("documents do not add up") << "short";
        QTest::newRow("the order's own invoice number") << "same-number";
        QTest::newRow("a number another order uses") << "taken-number";
        QTest::newRow("due date before invoice date") << "dates";
        QTest::newRow("month out of range") << "month";
        QTest::newRow("typed price without its total") << "price";
        QTest::newRow("negative freight") << "freight";
        QTest::newRow("a line twice") << "twice";
        QTest::newRow("a cent more than the line") << "cent-more";
        QTest::newRow("each side rounded on its own") << "own-rounding";
    }
    void refusesSplitsThatDoNotStand()
    {
        QFETCH(QString, fault);
        Json body = splitBody(QStringLiteral("PO-801002"), QStringLiteral("INV-51002-B"));
        Json& left = body["left_panel"];
        Json& right = body["right_panel"];
        if (fault == QLatin1String("over")) {
            right["items"][0]["qty"] = "14";
        } else if (fault == QLatin1String("short")) {
            left["items"].erase(left["items"].begin() + 1);
        } else if (fault == QLatin1String("same-number")) {
            right["invoice_details"]["invoice_number"] = "inv-51002";
        } else if (fault == QLatin1String("taken-number")) {
            right["invoice_details"]["invoice_number"] = "INV-51004";
        } else if (fault == QLatin1String("dates")) {
            right["invoice_details"]["invoice_date"] = "12/1/2026";
            right["invoice_details"]["payment_due_date"] = "11/1/2026";
        } else if (fault == QLatin1String("month")) {
            right["invoice_details"]["invoice_date"] = "13/1/2026";
        } else if (fault == QLatin1String("price")) {
            right["items"][0]["buyer_price_per_unit"] = "0.0100";
        } else if (fault == QLatin1String("freight")) {
            right["details"]["freight_fee"] = "-5";
        } else if (fault == QLatin1String("twice")) {
            right["items"].push_back(right["items"][0]);
        } else if (fault == QLatin1String("cent-more") || fault == QLatin1String("own-rounding")) {
            const auto shift = [](Json& item, qint64 cents) {
                const qint64 billed = invoiceAmountCents(QString::fromStdString(item["buyer_line_total"].get<std::string>())).value();
                item["buyer_line_total"] = invoiceCentsText(billed + cents).toStdString();
            };
            shift(right["items"][0], 1);
            if (fault == QLatin1String("own-rounding"))
                shift(left["items"][0], -1);
        }
        const Reply reply = call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"), body);
        QVERIFY2(reply.status == 422 || reply.status == 409, reply.body.constData());
        if (fault == QLatin1String("cent-more"))
            QVERIFY2(reply.body.contains("the invoices bill"), reply.body.constData());
        // Nothing changed: the order still holds its whole quantity.
        QCOMPARE(workspaceFor(QStringLiteral("PO-801002")).data().items[0].quantity, QStringLiteral("10"));
    }

    void savesASplitOnce()
    {
        const auto lastSent = [this] {
            const Json list = json(call("GET", QStringLiteral("orders?page=1&limit=10&search=PO-801006"), QStringLiteral("admin")));
            return list["items"][0]["last_invoice_sent"].get<std::string>();
        };
        QVERIFY(lastSent().empty());
        const Json body = splitBody(QStringLiteral("PO-801006"), QStringLiteral("INV-51006-B"));
        const Reply saved = call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"), body);
        QCOMPARE(saved.status, 200);
        // The split invoice is e-mailed: the outbox has it and the list shows when.
        QVERIFY(json(saved).get<std::string>().find("e-mailed") != std::string::npos);
        QFile outbox(QDir(m_dir.path()).filePath(QStringLiteral("outbox.log")));
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        QVERIFY(outbox.readAll().contains("split invoice INV-51006-B of PO-801006 to buyer@demo.ferrolyn.test"));
        QVERIFY(!lastSent().empty());
        const SplitInvoicePoData after = workspaceFor(QStringLiteral("PO-801006")).data();
        QCOMPARE(after.items[0].quantity, QStringLiteral("6"));
        QCOMPARE(after.invoiceHistory.back().fileType, QStringLiteral("Split Invoice"));
        // The same number cannot be used again, on this order or another.
        const Json again = splitBody(QStringLiteral("PO-801008"), QStringLiteral("inv-51006-b"));
        QCOMPARE(call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"), again).status, 409);
    }

    void lineEditsAreCheckedAndPricedHere_data()
    {
        QTest::addColumn<QString>("lineId");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("status");
        QTest::newRow("fine") << "pol-4" << "7" << "0.6000" << 200;
        QTest::newRow("negative quantity") << "pol-4" << "-1" << "0.6000" << 422;
        QTest::newRow("unreadable price") << "pol-4" << "7" << "abc" << 422;
        QTest::newRow("negative price") << "pol-4" << "7" << "-0.1" << 422;
        QTest::newRow("a line the order lacks") << "pol-2" << "7" << "0.6000" << 422;
    }
    void lineEditsAreCheckedAndPricedHere()
    {
        QFETCH(QString, lineId);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(int, status);
        // PO-801001 has lines 1, 4 and 5. The client's amounts are not taken.
        const Json body{{"cart_items", {{{"purchase_order_line_id", lineId}, {"qty", qty}, {"buyer_price", price},
                                         {"buyer_extended", "1.00"}}}}};
        QCOMPARE(call("PUT", QStringLiteral("orders/PO-801001/lines"), QStringLiteral("admin"), body).status, status);
        if (status != 200)
            return;
        const SplitInvoicePoData data = workspaceFor(QStringLiteral("PO-801001")).data();
        QCOMPARE(data.items[1].poLine, 4);
        QCOMPARE(data.items[1].quantity, QStringLiteral("7"));
        const auto cents = invoiceLineCents(7 * kInvoiceDecimalOne, data.items[1].qtyType, 600'000, QStringLiteral("lb"),
                                            invoiceIncrementsFrom(data.items[1].weightParameter));
        QCOMPARE(invoiceAmountCents(data.items[1].extended), cents);
    }

    void addedLinesFollowTheHighestNumber()
    {
        const Json catalogue = m_backend->catalogue();
        QVERIFY(catalogue.is_array() && !catalogue.empty());
        const Json body{{"cart_items", {{{"line_id", 4}, {"product_id", catalogue[0]["id"]}, {"qty_unit", "EA"}, {"qty", "3"}}}}};
        QCOMPARE(call("POST", QStringLiteral("orders/PO-801001/lines"), QStringLiteral("admin"), body).status, 200);
        const SplitInvoicePoData data = workspaceFor(QStringLiteral("PO-801001")).data();
        QCOMPARE(data.items.back().poLine, 6);
        QVERIFY(invoiceAmountCents(data.items.back().extended).value_or(0) > 0);
        const Json unknown{{"cart_items", {{{"product_id", 999999999}, {"qty_unit", "EA"}, {"qty", "3"}}}}};
        QCOMPARE(call("POST", QStringLiteral("orders/PO-801001/lines"), QStringLiteral("admin"), unknown).status, 422);
        // A cancelled order keeps its lines.
        QCOMPARE(call("POST", QStringLiteral("orders/PO-801005/lines"), QStringLiteral("admin"), body).status, 422);
    }

    // The broken-bundle fee of added lines is decided here: the client's flag
    // must agree with it, and the fee (35.00 by default, times the multiplier
    // of the order's weight bracket) goes into the line.
    void bundleFeeOfAddedLinesIsTheServers_data()
    {
        QTest::addColumn<int>("bundles2");  // quantity in half bundles
        QTest::addColumn<Json>("flag");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("feeCents");
        QTest::addColumn<QString>("po");
        // PO-801003 weighs 11,690 lb (2,442 + 1,312 + 816 + 3,600 + 3,520):
        // the bracket from 10,000 lb multiplies the fee by 1.
        const QString heavy = QStringLiteral("PO-801003");
        QTest::newRow("part bundle, fee claimed") << 3 << Json(true) << 200 << qint64(3500) << heavy;
        QTest::newRow("part bundle, fee denied") << 3 << Json(false) << 422 << qint64(0) << heavy;
        QTest::newRow("whole bundles, fee claimed") << 4 << Json(true) << 422 << qint64(0) << heavy;
        QTest::newRow("whole bundles, no fee") << 4 << Json(false) << 200 << qint64(0) << heavy;
        QTest::newRow("flag of the wrong kind") << 3 << Json("yes") << 422 << qint64(0) << heavy;
        QTest::newRow("no flag: no rule") << 3 << Json() << 200 << qint64(0) << heavy;
        // PO-801015 weighs 3,754 lb (2,442 + 1,312); the plain line and the
        // line with the fee (27 pieces of 105.6 lb each) bring it to 9,456.4 lb:
        // the 5,000 to 9,999 lb bracket's 1.04 makes the fee 36.40.
        QTest::newRow("part bundle, lighter order") << 3 << Json(true) << 200 << qint64(3640) << QStringLiteral("PO-801015");
    }

    void bundleFeeOfAddedLinesIsTheServers()
    {
        QFETCH(int, bundles2);
        QFETCH(Json, flag);
        QFETCH(int, status);
        QFETCH(qint64, feeCents);
        QFETCH(QString, po);
        const Json* row = nullptr;
        const Json catalogue = m_backend->catalogue();
        for (const Json& r : catalogue)
            if (r.value("Pc_Bdl", Json()).is_number() && r["Pc_Bdl"].get<double>() >= 2 && !row)
                row = &r;
        QVERIFY2(row, "the catalogue has a bundled product");
        const qint64 pieces = (*row)["Pc_Bdl"].get<qint64>() * bundles2 / 2;
        Json item{{"line_id", 1}, {"product_id", (*row)["id"]}, {"qty_unit", "PC"}, {"qty", toStd(QString::number(pieces))}};
        // The same line without the rule gives the base amount.
        const Json plainBody{{"cart_items", Json::array({item})}};
        QCOMPARE(call("POST", QStringLiteral("orders/%1/lines").arg(po), QStringLiteral("admin"), plainBody).status, 200);
        const qint64 base = invoiceAmountCents(workspaceFor(po).data().items.back().extended).value();
        if (!flag.is_null())
            item["is_bundle_fee_applied"] = flag;
        const std::size_t before = workspaceFor(po).data().items.size();
        const Json body{{"cart_items", Json::array({item})}};
        QCOMPARE(call("POST", QStringLiteral("orders/%1/lines").arg(po), QStringLiteral("admin"), body).status, status);
        const SplitInvoicePoData data = workspaceFor(po).data();
        if (status != 200) {
            QCOMPARE(data.items.size(), before); // nothing of a refused add is kept
            return;
        }
        // The fee sits in the price per pound (to the millionth), so the line
        // comes to its base amount plus the fee within a cent.
        const qint64 added = invoiceAmountCents(data.items.back().extended).value() - base;
        if (feeCents == 0)
            QCOMPARE(added, qint64(0));
        else
            QVERIFY2(std::abs(added - feeCents) <= 1, qPrintable(QString::number(added)));
    }

    // One unit of every line moved, as the workspace prices it: the server
    // takes every such split, whatever the half cents of the seeded prices,
    // and stores for each document the tax and total the workspace shows
    // from the server's own tax answers.
    void splitsOfEveryLineAddUp_data()
    {
        QTest::addColumn<QString>("po");
        for (const char* po : {"PO-801011", "PO-801012", "PO-801013", "PO-801014", "PO-801015"})
            QTest::newRow(po) << QString::fromLatin1(po);
    }
    void splitsOfEveryLineAddUp()
    {
        QFETCH(QString, po);
        SplitInvoiceWorkspace w = workspaceFor(po);
        for (int i = 0; i < w.lineCount(); ++i)
            w.setSplitQuantity(i, QStringLiteral("1"));
        w.setSplitInvoiceNumber(po + QStringLiteral("-ONE"));
        for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
            const Json body{{"po_number", po.toStdString()}, {"price", invoiceCentsText(w.taxBasisCents(side)).toStdString()}};
            const Json tax = json(call("POST", QStringLiteral("orders/sales-tax-calculate"), QStringLiteral("admin"), body));
            w.applySalesTax(side, w.revision(), std::llround(tax["tax"].get<double>() * 100));
        }
        const Reply reply = call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"),
                                 w.saveRequest(SplitInvoiceSendMode::Split).toJson());
        QVERIFY2(reply.status == 200, reply.body.constData());
        const Json orders = metaJson(*m_backend, QStringLiteral("admin_invoicing:") + demoAccountOfKind(QStringLiteral("staff")).tenant, Json());
        const Json* stored = nullptr;
        for (const Json& order : orders)
            if (order["buyer_po_number"] == Json(po.toStdString()))
                stored = &order;
        QVERIFY(stored);
        const auto cents = [](const Json& v) { return invoiceAmountCents(QString::fromStdString(v.get<std::string>())).value(); };
        const SplitDocument& active = w.document(SplitInvoiceSide::Active);
        const SplitDocument& split = w.document(SplitInvoiceSide::Split);
        const Json& activeTotals = (*stored)["invoice_totals"];
        const Json& splitTotals = (*stored)["split_invoices"].back()["totals"];
        QCOMPARE(cents(activeTotals["material_total"]), active.materialCents);
        QCOMPARE(cents(activeTotals["sales_tax"]), active.salesTaxCents);
        QCOMPARE(cents(activeTotals["total_purchase"]), active.totalCents);
        QCOMPARE(cents(splitTotals["sales_tax"]), split.salesTaxCents);
        QCOMPARE(cents(splitTotals["total_purchase"]), split.totalCents);
        QCOMPARE(active.salesTaxCents + split.salesTaxCents,
                 invoiceSalesTaxCents(active.materialCents + split.materialCents, 700));
    }

    // The deposit is the order's own, on cash-in-advance orders only, and
    // part of the total purchase.
    void depositIsTheOrdersOwn()
    {
        const Json list = json(call("GET", QStringLiteral("orders?page=1&limit=10&search=PO-80100"), QStringLiteral("admin")));
        QCOMPARE(list["items"][1]["buyer_po_number"], Json("PO-801001"));
        QCOMPARE(list["items"][1]["deposit_amount"], Json("260.00"));
        QCOMPARE(list["items"][0]["deposit_amount"], Json("0.00"));
        const SplitInvoicePoData ach = workspaceFor(QStringLiteral("PO-801001")).data();
        QCOMPARE(ach.details.deposit.value_or(QString()), QStringLiteral("260.00"));
        const qint64 material = invoiceAmountCents(ach.details.materialTotal).value();
        const qint64 tax = invoiceAmountCents(ach.details.salesTax).value();
        QCOMPARE(invoiceAmountCents(ach.details.totalPurchase).value(), material + tax + 26000);
        QVERIFY(!workspaceFor(QStringLiteral("PO-801000")).data().details.deposit);
    }

    void completeNeedsEveryLineWhole()
    {
        SplitInvoiceWorkspace w = workspaceFor(QStringLiteral("PO-801010"));
        Json body = w.saveRequest(SplitInvoiceSendMode::Complete).toJson();
        QCOMPARE(call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"), body).status, 200);
        body["left_panel"]["items"].erase(body["left_panel"]["items"].begin());
        QCOMPARE(call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"), body).status, 422);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminInvoicingRoutes)
#include "tst_admin_invoicing_routes.moc"
