// The checkout configuration and broadcast calls of the admin service: which
// members a save sends and how its numbers are rounded, the broadcast bodies,
// and the generic text for refusals with status 500 or more.

#include "features/admin/catalog/admin_catalog_service.h"

#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Qt Test runs all slots on one object, so the network state is shared between the tests, while
// each test builds its own server and services. The service is declared before the catalog made
// from it and so outlives it.
class TstAdminServiceCatalog : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void saveSendsOnlyWhatWasGiven()
    {
        // The reply is plain text, and that text becomes the success message checked below.
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::text("Saved!"); });
        const AdminService service = adminServiceOn(server, m_state);
        const AdminCatalogService catalog(service);
        AdminCheckoutConfigChange none;
        // A change with no field set is refused in the client, as the empty request list shows.
        // std::get throws if the outcome is of the other kind, so it checks the outcome as well as
        // reading it.
        const auto refused = runTask(catalog.saveCheckoutConfig(none));
        QCOMPARE(std::get<CheckoutConfigSaveError>(refused).message, QStringLiteral("At least one config field is required."));
        QVERIFY(server.requests().isEmpty());

        AdminCheckoutConfigChange cutoff;
        cutoff.checkoutCutoffTime = QStringLiteral("15:30");
        const auto saved = runTask(catalog.saveCheckoutConfig(cutoff));
        QCOMPARE(std::get<CheckoutConfigSaveSuccess>(saved).message, QStringLiteral("Saved!"));
        // This is the first request on the server, because the empty save sent none. Fields that
        // were not given are left out, not sent as null.
        QCOMPARE(server.requests()[0].body, QByteArray(R"({"checkout_cutoff_time":"15:30"})"));
    }

    void rowsAreRoundedHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("sent");
        // The halves are the telling rows: 2.5 must give 3 and -2.5 must give -3. Cutting off the
        // fraction would give 2 and -2, and adding a half and rounding down would turn -2.5 into
        // -2.
        QTest::newRow("2.5 up") << 2.5 << qint64(3);
        QTest::newRow("2.4 down") << 2.4 << qint64(2);
        QTest::newRow("-2.5 away from zero") << -2.5 << qint64(-3);
        QTest::newRow("whole") << 7.0 << qint64(7);
    }
    void rowsAreRoundedHalfAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(qint64, sent);
        AdminCheckoutConfigChange change;
        // The same value goes into a piece limit here and a weight limit in the next line, so one
        // row covers the rounding of both lists.
        change.bundleBreakingTolerance = std::vector<BundleBreakingTolerance>{{value, 10, 1}};
        change.breakingBundleMultiplierMatrix = std::vector<BreakingBundleMultiplierBracket>{{4, value, 2000, 1.5}};
        // Builds the body without a server. The dereference holds because two fields are set; an
        // empty change would yield no body.
        const Json body = *AdminCatalogService::checkoutConfigBody(change);
        QCOMPARE(body["bundle_breaking_tolerance"][0]["product_id_min_pc_per_bundle"].get<qint64>(), sent);
        QCOMPARE(body["breaking_bundle_multiplier_matrix"][0]["min_weight"].get<qint64>(), sent);
        QCOMPARE(body["breaking_bundle_multiplier_matrix"][0]["bracket"].get<int>(), 4);
        // The multiplier has to keep its fraction. Rounded like the limits, 1.5 would be sent as
        // 2.
        QCOMPARE(body["breaking_bundle_multiplier_matrix"][0]["breaking_bundle_multiplier"].get<double>(), 1.5);
        // Reads the text up to the first comma, which pins two things that get<int> would not
        // notice: the bracket comes first, and it is written as 4, not 4.0.
        QCOMPARE(QString::fromStdString(body["breaking_bundle_multiplier_matrix"][0].dump()).section(QLatin1Char(','), 0, 0),
                 QStringLiteral("{\"bracket\":4"));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("422 keeps the server's text") << 422 << QStringLiteral("Cutoff must be HH:MM");
        QTest::newRow("409 of a stale copy keeps the server's text") << 409 << QStringLiteral("Cutoff must be HH:MM");
        // From 500 on, the server's text is replaced, so the sentence about the cutoff must not
        // appear here although the server sends it in this row too.
        QTest::newRow("503 gives the generic text") << 503 << kAdminGenericFailure;
    }
    void refusals()
    {
        QFETCH(int, status);
        LoopbackHttpServer server([status](const RecordedRequest&) {
            return TestReply::json(Json{{"error", "Cutoff must be HH:MM"}}, status);
        });
        const AdminService service = adminServiceOn(server, m_state);
        const AdminCatalogService catalog(service);
        AdminCheckoutConfigChange change;
        change.checkoutCutoffTime = QStringLiteral("25:00");
        // QTEST compares with the "message" column of the current row. The local variable of that
        // name, declared next, has nothing to do with it.
        QTEST(std::get<CheckoutConfigSaveError>(runTask(catalog.saveCheckoutConfig(change))).message, "message");
        BroadcastMessage message;
        message.message = QStringLiteral("Maintenance tonight");
        // The broadcast call is held to the same row, so both calls must treat each status alike.
        QTEST(std::get<BroadcastSendFailure>(runTask(catalog.sendBroadcast(message))).message, "message");
    }

    // A save carries the revision it was edited from, so the server can refuse a stale copy.
    void aSaveSendsTheRevisionItStartedFrom()
    {
        // Only the revision is given, so reading a configuration must cope with the other members
        // missing.
        const AdminConsoleCheckoutConfig read = AdminConsoleCheckoutConfig::fromJson(Json{{"version", 7}});
        QCOMPARE(read.version, std::optional<qint64>(7));
        AdminCheckoutConfigChange change;
        QVERIFY(!AdminCatalogService::checkoutConfigBody(change)); // a revision alone is no change
        // Setting the revision still gives no body in the next check. Only with the fee set to 35
        // is there something to save, and then version 7 goes along with it.
        change.baseVersion = read.version;
        QVERIFY(!AdminCatalogService::checkoutConfigBody(change));
        change.brokenBundleFee = 35;
        const Json body = *AdminCatalogService::checkoutConfigBody(change);
        // The default of -1 makes a missing revision fail as a plain mismatch instead of throwing.
        QCOMPARE(body.value("version", qint64(-1)), qint64(7));
    }

    void broadcastBodies_data()
    {
        QTest::addColumn<int>("audience");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<QByteArray>("body");
        // The expected bodies are compared as bytes, so they fix the order of the members as well
        // as their values. Without a date the expiry member is left out altogether.
        QTest::newRow("all users, no expiry: the four keys")
            << int(BroadcastSendTo::All) << false
            << QByteArray(R"({"message":"Hi","send_to":"ALL","priority":"HIGH","action":"CLOSE"})");
        QTest::newRow("chosen users with an expiry date")
            << int(BroadcastSendTo::Users) << true
            << QByteArray(R"({"message":"Hi","send_to":"USERS","priority":"HIGH","action":"CLOSE","send_to_users":[7,9],"expiry_date":"2025-07-09"})");
        QTest::newRow("sellers: user ids are not sent")
            << int(BroadcastSendTo::Sellers) << false
            << QByteArray(R"({"message":"Hi","send_to":"SELLERS","priority":"HIGH","action":"CLOSE"})");
    }
    void broadcastBodies()
    {
        QFETCH(int, audience);
        QFETCH(bool, withDate);
        BroadcastMessage m;
        m.message = QStringLiteral("Hi");
        m.sendTo = BroadcastSendTo(audience);
        m.severity = BroadcastSeverity::High;
        m.action = BroadcastAction::Close;
        // Set for every row, though only the USERS row may send them. This is how the ALL and
        // SELLERS rows show that the ids are dropped.
        m.userIds = {7, 9};
        if (withDate)
            m.expiryDate = QDate(2025, 7, 9);
        QTEST(dumpJson(AdminCatalogService::broadcastBody(m)), "body");
    }

    void broadcastReplies()
    {
        LoopbackHttpServer server([](const RecordedRequest& r) {
            // Tells the two calls apart by their body: only the one with an order number gets a
            // text and a count, and the other gets an empty object.
            if (r.body.contains("po_number"))
                return TestReply::json(Json{{"message", "Queued"}, {"recipients", 12.0}});
            return TestReply::json(Json::object());
        });
        const AdminService service = adminServiceOn(server, m_state);
        const AdminCatalogService catalog(service);
        // An empty order number is left out of the body. The empty reply then gives the default
        // text and a count of 0.
        const auto plain = std::get<BroadcastSendSuccess>(runTask(catalog.sendTemplatedBroadcast(QStringLiteral("PO_SHIPPED"), QString())));
        QCOMPARE(server.requests()[0].body, QByteArray(R"({"notification_event":"PO_SHIPPED"})"));
        QCOMPARE(plain.message, QStringLiteral("Notification sent successfully!"));
        QCOMPARE(plain.recipients, qint64(0));
        const auto withPo = std::get<BroadcastSendSuccess>(
            runTask(catalog.sendTemplatedBroadcast(QStringLiteral("PO_SHIPPED"), QStringLiteral("P-100"))));
        QCOMPARE(withPo.message, QStringLiteral("Queued"));
        // The server sends 12.0, a number with a fraction part, and it must still be read as the
        // whole count 12.
        QCOMPARE(withPo.recipients, qint64(12));
    }

    void configReadDefaults()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            // Most members are missing and the list holds a plain string after its one valid row,
            // so a single reply tests both the defaults and the skipping of bad rows.
            return TestReply::json(Json{{"broken_bundle_fee", 45},
                                        {"bundle_breaking_tolerance", Json::array({Json{{"product_id_min_pc_per_bundle", 1},
                                                                                        {"product_id_max_pc_per_bundle", 5},
                                                                                        {"config_pcs_tolerance", 2}},
                                                                                   "skipped"})}});
        });
        const AdminService service = adminServiceOn(server, m_state);
        // The temporary service lives until the end of this statement, and runTask finishes the
        // task within it, so the call never outlasts its object.
        const AdminConsoleCheckoutConfig config = runTask(AdminCatalogService(service).getCheckoutConfig());
        QCOMPARE(config.brokenBundleFee, 45.0);
        QCOMPARE(config.minimumOrderValueCheckout, 1000.0);
        QCOMPARE(config.maxOrderValueToRemoveBbFee, 10000.0);
        QCOMPARE(config.pricingBracketOrderUnit, QStringLiteral("dollar"));
        QCOMPARE(config.checkoutCutoffTime, QStringLiteral("14:00"));
        // Two entries were sent and one is kept: the string is dropped without failing the whole
        // read.
        QCOMPARE(config.bundleBreakingTolerance.size(), std::size_t(1));
        QCOMPARE(config.bundleBreakingTolerance[0].maxPiecesPerBundle, 5.0);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminServiceCatalog)
#include "tst_admin_service_catalog.moc"
