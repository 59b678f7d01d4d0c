// The console's catalogue and checkout settings on the local backend: a save
// made from a stale copy is refused, the buyer's checkout reads what the admin
// saved, and a pricing revert hands out a one-use link to the stored workbook.
// The multiplier matrix is read for every tenant, checked on save, and the
// buyers' reference data brackets follow it.

#include "server/backend.h"

#include "seed/seed_data.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

// Drives one in-process Backend over a temporary data directory and checks its replies by status
// and JSON body. A case takes a stored access token, sends its request through call() and reads
// the answer through json(). Qt Test runs the slots in the order they are declared, and the
// backend lives through the whole run, so what one case saves is still there for the next. That
// order matters for the multiplier matrix: the case that reads the unsaved matrix has to come
// before the one that stores a new one. Cases that save versioned settings therefore read the
// current version first instead of assuming a number.
class TstAdminCatalogRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first; the backend is gone before the temporary
    // directory under it is removed.
    std::unique_ptr<Backend> m_backend;
    QString m_super;
    QString m_buyer;

    // Issues a session straight from the stored user, so no password or sign-in route is involved.
    // An unknown email throws, because QVERIFY expands to a bare return and cannot be used in a
    // function that returns a value.
    QString tokenFor(const QString& email)
    {
        const auto user = m_backend->store().userByEmail(email);
        if (!user)
            throw std::runtime_error("no such account");
        return fromStd(m_backend->sessions().issue(*user).value("access_token", std::string()));
    }

    // Builds a Request by hand and passes it to handle(), with no socket between. The path takes
    // three forms: "admin/checkout-config" gets the /functions/v1/ prefix, "/downloads/admin/logs"
    // is used from the root, and a full http link, such as a signed one, is taken as it is.
    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& token, const QByteArray& body = {})
    {
        Request request;
        request.method = method;
        const QUrl url(pathAndQuery.startsWith(QLatin1String("http")) ? pathAndQuery
                       : pathAndQuery.startsWith(QLatin1Char('/')) ? QStringLiteral("http://x") + pathAndQuery
                                                                   : QStringLiteral("http://x/functions/v1/") + pathAndQuery);
        // Only the path and the query survive from the URL, so the host, be it "x" or the one in a
        // signed link, plays no part in the request.
        request.path = url.path();
        request.query = QUrlQuery(url.query());
        // An empty token leaves the header out altogether, which is how a case calls as someone
        // not signed in. The apikey header below is still sent then.
        if (!token.isEmpty())
            request.headers.insert("authorization", "Bearer " + token.toUtf8());
        request.headers.insert("apikey", m_backend->publishableKey().toUtf8());
        // The content type is told from the body: JSON cannot start with "--b", while a multipart
        // body opens with its boundary line. A form built by a case must therefore use the
        // boundary "b". An empty body gets no content type.
        if (body.startsWith("--b"))
            request.headers.insert("content-type", "multipart/form-data; boundary=b");
        else if (!body.isEmpty())
            request.headers.insert("content-type", "application/json");
        request.body = body;
        return m_backend->handle(request);
    }

    // A body that does not parse gives a default Json rather than an error, so a case that cares
    // why a call failed has to look at the status.
    Json json(const Reply& reply) { return tryParseJson(reply.body).value_or(Json()); }

private Q_SLOTS:
    // Qt Test runs this once before the cases, and skips them all if a check in here fails.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        // The checkout configuration is shown on the duvanel client only.
        settings.consoleClient = QStringLiteral("duvanel");
        // Has to exist before the two tokens are made, since tokenFor() reads its store and its
        // sessions.
        m_backend = std::make_unique<Backend>(settings);
        m_super = tokenFor(demoAccountOfKind(QStringLiteral("admin")).email);
        m_buyer = tokenFor(demoAccountOfKind(QStringLiteral("buyer")).email);
    }

    // With a starting version of 0, the first save is accepted and moves it to 1, the second still
    // carries 0 and gets 409, and a save carrying 1 passes again.
    void aSaveFromAStaleCopyIsRefused()
    {
        // The -1 default stands for a missing version, which the next check then catches.
        const qint64 start = json(call("GET", "admin/checkout-config", m_super)).value("version", qint64(-1));
        QVERIFY(start >= 0);
        const auto save = [&](qint64 version) {
            return call("POST", "admin/checkout-config", m_super,
                        QByteArray(R"({"broken_bundle_fee":40,"version":)") + QByteArray::number(version) + "}");
        };
        QCOMPARE(save(start).status, 200);
        const Reply stale = save(start); // a second admin still holding the first copy
        QCOMPARE(stale.status, 409);
        QVERIFY2(stale.body.contains("Another admin changed the checkout configuration"), stale.body);
        // Two saves were sent but the version moved by one: a refused save must not count as a
        // change.
        QCOMPARE(json(call("GET", "admin/checkout-config", m_super)).value("version", qint64(-1)), start + 1);
        QCOMPARE(save(start + 1).status, 200);
    }

    void theBuyersCheckoutFollowsTheSavedConfiguration()
    {
        // Sent without a version, and still accepted; the staleness check applies to a save that
        // names the version it was made from.
        const Reply saved = call("POST", "admin/checkout-config", m_super,
                                 R"({"minimum_order_value_checkout":1500,"broken_bundle_fee":35,)"
                                 R"("pricing_bracket_order_unit":"pounds","checkout_cutoff_time":"15:30",)"
                                 R"("bundle_breaking_tolerance":[{"product_id_min_pc_per_bundle":1,"product_id_max_pc_per_bundle":10,"config_pcs_tolerance":2}]})");
        QCOMPARE(saved.status, 200);
        const Json buyer = json(call("GET", "buyer/checkout-config", m_buyer));
        QCOMPARE(buyer.value("minimum_order_value_checkout", 0.0), 1500.0);
        QCOMPARE(buyer.value("broken_bundle_fee", 0.0), 35.0);
        QCOMPARE(fromStd(buyer.value("pricing_bracket_order_unit", std::string())), QString("pounds"));
        QCOMPARE(fromStd(buyer.value("checkout_cutoff_time", std::string())), QString("15:30"));
        // QCOMPARE wants the same type on both sides, hence the size_t around the literal.
        QCOMPARE(buyer["bundle_breaking_tolerance"].size(), size_t(1));
        // The version serves the console's saves, so the buyer's answer must not carry it.
        QVERIFY(!buyer.contains("version"));
    }

    // Follows one upload through its steps: init stores the file and gives an upload id, chunks
    // takes the parsed rows, apply turns the upload into a version, and revert names that version
    // to get a link to the file.
    void aPricingRevertHandsOutTheStoredWorkbookOnce()
    {
        // The content holds a line break followed by "--", as a real delimiter does, but not the
        // boundary "b". A form parser that cuts at the dashes alone would return a shortened
        // workbook and fail the byte comparison below.
        static const char bytes[] = "PK\x03\x04 pricing workbook \r\n--not-the-boundary";
        // The explicit length takes the array without its closing zero byte, so the zero does not
        // end up in the upload.
        const QByteArray workbook(bytes, sizeof bytes - 1);
        // The line break in front of "--b--" belongs to the delimiter, not to the file, so it must
        // be missing from the downloaded bytes.
        const QByteArray form = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"pricing.xlsx\"\r\n\r\n" + workbook +
                                "\r\n--b--\r\n";
        const QString id = fromStd(json(call("POST", "admin/search-pricing-uploads/init", m_super, form)).value("upload_id", std::string()));
        QVERIFY(!id.isEmpty());
        const QByteArray idJson = "\"" + id.toUtf8() + "\"";
        // Rows given as plain text are refused. The same part 0 is then sent again properly and
        // accepted, so a refused chunk does not use up its part number.
        QCOMPARE(call("POST", "admin/search-pricing-uploads/chunks", m_super,
                      "{\"upload_id\":" + idJson + ",\"stream\":\"s\",\"part_no\":0,\"total_parts\":1,\"rows\":\"x\"}")
                     .status,
                 400);
        QCOMPARE(call("POST", "admin/search-pricing-uploads/chunks", m_super,
                      "{\"upload_id\":" + idJson + ",\"stream\":\"s\",\"part_no\":0,\"total_parts\":1,"
                      "\"rows\":{\"zip_code\":[\"00601\"],\"tier_1\":[1.05]}}")
                     .status,
                 200);
        const Json applied = json(call("POST", "admin/search-pricing-uploads/apply", m_super,
                                       "{\"upload_id\":" + idJson + ",\"tiers_per_state\":[],\"volume_pricing_brackets\":[],"
                                       "\"send_email_and_notification\":false,\"abort\":false}"));
        const QString version = fromStd(applied.value("version", std::string()));
        QVERIFY(!version.isEmpty());

        const Reply revert = call("POST", "admin/search-pricing-uploads/revert", m_super,
                                  "{\"file_type\":\"pricing\",\"version\":\"" + version.toUtf8() + "\"}");
        QCOMPARE(revert.status, 200);
        const QString link = fromStd(json(revert).value("signed_url", std::string()));
        QVERIFY2(link.contains("/search-pricing-uploads/files/"), qPrintable(link)); // the chunk's column object was taken
        // No token is passed: the link alone is enough to fetch the file.
        const Reply first = call("GET", link, QString());
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body, workbook);
        QCOMPARE(call("GET", link, QString()).status, 404); // used once
        // The version is the one that just worked for the admin, so the 403 comes from the buyer's
        // role.
        QCOMPARE(call("POST", "admin/search-pricing-uploads/revert", m_buyer,
                      "{\"file_type\":\"pricing\",\"version\":\"" + version.toUtf8() + "\"}")
                     .status,
                 403);
    }

    // The index is the zero-based position in the year's list, so Christmas, the last of 11, is
    // 10. The dates follow from the weekday rules: 1 January 2026 is a Thursday, which makes the
    // Mondays 5, 12 and 19, and the third one the 19th.
    void federalHolidays_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("date");
        QTest::newRow("MLK day: third Monday of January") << 1 << "2026-01-19";
        QTest::newRow("Washington's Birthday: third Monday of February") << 2 << "2026-02-16";
        QTest::newRow("Memorial Day: last Monday of May") << 3 << "2026-05-25";
        QTest::newRow("Labor Day: first Monday of September") << 6 << "2026-09-07";
        QTest::newRow("Columbus Day: second Monday of October") << 7 << "2026-10-12";
        QTest::newRow("Thanksgiving: fourth Thursday of November") << 9 << "2026-11-26";
        QTest::newRow("Christmas") << 10 << "2026-12-25";
    }

    void federalHolidays()
    {
        QFETCH(int, index);
        QFETCH(QString, date);
        const Reply reply = call("GET", "api/v3/publicholidays/2026/US", QString()); // public, like the real service
        QCOMPARE(reply.status, 200);
        const Json list = json(reply);
        // Checked before the list is indexed, so that the positions in the table, up to 10, are
        // known to exist.
        QCOMPARE(list.size(), size_t(11));
        QCOMPARE(fromStd(list[size_t(index)].value("date", std::string())), date);
    }

    void theCalendarClosesTheBuyersDeliveryDays()
    {
        // The seeded entries lie around the seeding day; this case uses only its own.
        QByteArray seeded = "[";
        // Builds the id array as text. A size above 1 means something already follows the opening
        // bracket, so a comma is due: ids a and b give ["a","b" and the closing bracket is added
        // when it is sent.
        for (const Json& e : json(call("GET", "admin/holiday-calendar", m_super)))
            seeded += (seeded.size() > 1 ? ",\"" : "\"") + jsonString(e, "id").toUtf8() + "\"";
        // With no entries the text is still just "[", and there is nothing to remove.
        if (seeded.size() > 1)
            QCOMPARE(call("POST", "admin/holiday-calendar/remove", m_super, seeded + "]").status, 200);
        const Reply refused = call("POST", "admin/holiday-calendar", m_super,
                                   R"([{"description":"Bad","holiday_date":"2026-12-25","days_to_skip":0}])");
        QCOMPARE(refused.status, 422);
        QVERIFY(refused.body.contains("days_to_skip must be 1 or more."));
        const Reply saved = call("POST", "admin/holiday-calendar", m_super,
                                 R"([{"description":"Christmas","holiday_date":"2026-12-25","days_to_skip":1,)"
                                 R"("holiday_start_time":"00:00:00","is_day_before":false,"is_day_after":false},)"
                                 R"({"description":"Christmas Eve","holiday_date":"2026-12-24","days_to_skip":1,)"
                                 R"("holiday_start_time":"12:00:00","is_day_before":true,"is_day_after":false}])");
        QCOMPARE(saved.status, 200);
        const auto buyer = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email);
        // The admin's preview names the buyer by id, while the buyer's own route below goes by the
        // token. Both ask for the same moment, so their answers can be compared whole.
        const QString query = QStringLiteral("id=%1&timestamp=2026-12-21T10:00:00").arg(buyer->id);
        const Json preview = json(call("GET", "admin/orders/delivery-dates?" + query, m_super));
        QStringList closed;
        for (const Json& row : preview) {
            if (row.value("disabled", false))
                closed << fromStd(row.value("value", std::string()));
        }
        // The two entries name 24 and 25 December; 26 and 27 December 2026 are a Saturday and a
        // Sunday.
        QCOMPARE(closed, QStringList({"12/24/26", "12/25/26", "12/26/26", "12/27/26"}));
        // The buyer's own picker offers the same days.
        const Json own = json(call("GET", "buyer/delivery-dates?timestamp=2026-12-21T10:00:00.000Z", m_buyer));
        QCOMPARE(dumpJson(own), dumpJson(preview));

        // The backend hands out the ids, so the entry is found again by its description.
        QString eveId;
        for (const Json& e : json(call("GET", "admin/holiday-calendar", m_super))) {
            if (jsonString(e, "description") == QLatin1String("Christmas Eve"))
                eveId = jsonString(e, "id");
        }
        QVERIFY(!eveId.isEmpty());
        QCOMPARE(call("POST", "admin/holiday-calendar/remove", m_super, "[\"" + eveId.toUtf8() + "\"]").status, 200);
        // The default of true makes a row without the flag fail, instead of passing as an open
        // day.
        const Json after = json(call("GET", "admin/orders/delivery-dates?" + query, m_super));
        QCOMPARE(after[size_t(1)].value("disabled", true), false); // Dec 24 is open again
        QCOMPARE(call("GET", "admin/holiday-calendar", m_buyer).status, 403);
    }

    void cancellationSettingsKeepTheirRevision()
    {
        const Json start = json(call("GET", "admin/order-cancellation-settings", m_super));
        // The reminder hours travel as text that looks like a list, not as a JSON array.
        QCOMPARE(fromStd(start.value("order_cancellation_reminder", std::string())), QString("[24,48]"));
        const qint64 version = start.value("version", qint64(-1));
        // Takes the inside of the object without braces and appends the version, giving for
        // example {"order_cancellation_hours":"36","version":5}.
        const auto save = [&](const QByteArray& fields, qint64 at) {
            return call("POST", "admin/order-cancellation-settings", m_super,
                        "{" + fields + ",\"version\":" + QByteArray::number(at) + "}");
        };
        // Zero hours are refused, and the version stays valid: the next save carries the same
        // number and passes.
        QCOMPARE(save(R"("order_cancellation_hours":"0")", version).status, 422);
        QCOMPARE(save(R"("order_cancellation_hours":"36")", version).status, 200);
        // Touches another field than the save before it and is refused all the same, because the
        // version covers the settings as a whole. The reminder must then still read [24,48].
        const Reply stale = save(R"("order_cancellation_reminder":"[12]")", version);
        QCOMPARE(stale.status, 409);
        QVERIFY(stale.body.contains("Another admin changed the order-cancellation settings"));
        const Json now = json(call("GET", "admin/order-cancellation-settings", m_super));
        QCOMPARE(fromStd(now.value("order_cancellation_hours", std::string())), QString("36"));
        QCOMPARE(fromStd(now.value("order_cancellation_reminder", std::string())), QString("[24,48]"));
        QCOMPARE(call("GET", "admin/order-cancellation-settings", m_buyer).status, 403);
    }

    void downloadLogsArePagedAndSearchedByTheStandIn()
    {
        const Json first = json(call("GET", "/downloads/admin/logs?limit=10&offset=0", m_super));
        QCOMPARE(first["rows"].size(), size_t(10));
        // The total counts all matching entries, not the ten rows of this page.
        QCOMPARE(first.value("total", 0), 240);
        const Json found = json(call("GET", "/downloads/admin/logs?limit=100&offset=0&q=setup.exe", m_super));
        // Without this an empty result would pass, since the loop below would check nothing.
        QVERIFY(found.value("total", 0) > 0);
        for (const Json& row : found["rows"])
            QVERIFY(jsonString(row, "path").contains("setup.exe"));
        QCOMPARE(call("GET", "/downloads/admin/logs?limit=10&offset=0", m_buyer).status, 403);
    }

    void theImageKitFlagReachesTheLoginRead()
    {
        const Json before = json(call("GET", "reference-data/imagekit-flags", m_buyer));
        QCOMPARE(fromStd(before[0].value("config_key", std::string())), QString("USE_IMAGEKIT"));
        // The default is the opposite of the expected value, so a missing field fails. The last
        // line of this case does the same with false.
        QCOMPARE(before[0].value("config_value", true), false);
        const qint64 version = before[0].value("version", qint64(-1));
        const QByteArray on = R"([{"id":"1","value":true,"version":)" + QByteArray::number(version) + "}]";
        // The buyer may read the flag but not set it. This refused attempt leaves the version
        // alone, so the admin's identical body still passes next.
        QCOMPARE(call("POST", "admin/imagekit-flags", m_buyer, on).status, 403);
        QCOMPARE(call("POST", "admin/imagekit-flags", m_super, on).status, 200);
        QCOMPARE(call("POST", "admin/imagekit-flags", m_super, on).status, 409); // the same stale copy again
        QCOMPARE(json(call("GET", "reference-data/imagekit-flags", m_buyer))[0].value("config_value", false), true);
    }

    // Before any save the console reads the matrix the reference data carries, open last bracket included.
    void theMatrixIsReadForEveryTenantBeforeASave()
    {
        const Json config = json(call("GET", "admin/checkout-config", m_super));
        // Earlier cases saved the checkout configuration without sending a matrix, so this one has
        // not been replaced yet.
        const Json matrix = config.value("breaking_bundle_multiplier_matrix", Json());
        QVERIFY(matrix.is_array() && matrix.size() >= 2);
        QCOMPARE(matrix[0].value("bracket", 0), 1);
        QCOMPARE(matrix[0].value("breaking_bundle_multiplier", 0.0), 1.25);
        QVERIFY(matrix.back()["max_weight"].is_null());
    }

    // Each row breaks one rule, and its message is only a part of the expected reply.
    void aMatrixSaveIsChecked_data()
    {
        QTest::addColumn<QByteArray>("matrix");
        QTest::addColumn<QString>("message");
        // Both ends of a bracket belong to it and weights are whole numbers, so after 999 the next
        // bracket has to start at 1000. Starting at 1001 leaves 1000 uncovered; starting at 500,
        // as in the next row, covers 500 to 999 twice. Both get the same message.
        QTest::newRow("a gap") << QByteArray(R"([{"bracket":1,"min_weight":0,"max_weight":999,"breaking_bundle_multiplier":1},
            {"bracket":2,"min_weight":1001,"max_weight":null,"breaking_bundle_multiplier":1}])") << "Bracket row 2: min_weight must be 1000.";
        QTest::newRow("an overlap") << QByteArray(R"([{"bracket":1,"min_weight":0,"max_weight":999,"breaking_bundle_multiplier":1},
            {"bracket":2,"min_weight":500,"max_weight":null,"breaking_bundle_multiplier":1}])") << "Bracket row 2: min_weight must be 1000.";
        QTest::newRow("an open middle bracket") << QByteArray(R"([{"bracket":1,"min_weight":0,"max_weight":null,"breaking_bundle_multiplier":1},
            {"bracket":2,"min_weight":1000,"max_weight":null,"breaking_bundle_multiplier":1}])") << "only the last bracket may leave max_weight open";
        QTest::newRow("a fractional weight") << QByteArray(R"([{"bracket":1,"min_weight":0.5,"max_weight":null,"breaking_bundle_multiplier":1}])")
                                             << "min_weight must be a whole number";
        QTest::newRow("a negative multiplier") << QByteArray(R"([{"bracket":1,"min_weight":0,"max_weight":null,"breaking_bundle_multiplier":-2}])")
                                               << "breaking_bundle_multiplier must be a number of 0 or more";
        // The weights join up, 0 to 9 and then 10 onwards, so the repeated number is the only
        // thing wrong.
        QTest::newRow("a repeated bracket") << QByteArray(R"([{"bracket":1,"min_weight":0,"max_weight":9,"breaking_bundle_multiplier":1},
            {"bracket":1,"min_weight":10,"max_weight":null,"breaking_bundle_multiplier":1}])") << "used once";
        QTest::newRow("no brackets") << QByteArray("[]") << "at least one bracket";
    }
    void aMatrixSaveIsChecked()
    {
        QFETCH(QByteArray, matrix);
        QFETCH(QString, message);
        const qint64 before = json(call("GET", "admin/checkout-config", m_super)).value("version", qint64(-1));
        // No version is sent, so the refusal comes from the matrix check (422) and not from a
        // stale copy (409).
        const Reply reply = call("POST", "admin/checkout-config", m_super,
                                 QByteArray(R"({"breaking_bundle_multiplier_matrix":)") + matrix + "}");
        QCOMPARE(reply.status, 422);
        QVERIFY2(reply.body.contains(message.toUtf8()), reply.body);
        // A refused matrix must leave the configuration's version where it was.
        QCOMPARE(json(call("GET", "admin/checkout-config", m_super)).value("version", qint64(-1)), before);
    }

    // A saved matrix is what the console reads back and what the buyers' reference data brackets carry.
    void theBuyersBracketsFollowTheSavedMatrix()
    {
        // The first bracket ends at 1999 and the second starts at 2000 with an open end, which is
        // what the save check asks for.
        const QByteArray matrix = R"([{"bracket":1,"min_weight":0,"max_weight":1999,"breaking_bundle_multiplier":1.5},
            {"bracket":2,"min_weight":2000,"max_weight":null,"breaking_bundle_multiplier":1.08}])";
        QCOMPARE(call("POST", "admin/checkout-config", m_super, QByteArray(R"({"breaking_bundle_multiplier_matrix":)") + matrix + "}").status, 200);
        const Json back = json(call("GET", "admin/checkout-config", m_super))["breaking_bundle_multiplier_matrix"];
        // Compared as parsed values, so the line break inside the literal makes no difference.
        QCOMPARE(back, Json::parse(matrix.toStdString()));
        const Json brackets = json(call("GET", "reference-data", m_buyer))["volume_pricing_brackets"];
        QCOMPARE(brackets.size(), std::size_t(2));
        QCOMPARE(brackets[0].value("breaking_bundle_multiplier", 0.0), 1.5);
        // The reference data has its own names for the limits: max_weight 1999 arrives as
        // high_value_lbs, and min_weight 2000 as low_value_lbs.
        QCOMPARE(brackets[0].value("high_value_lbs", 0), 1999);
        QVERIFY(brackets[0].contains("default_bracket")); // the bracket's other columns stay
        QCOMPARE(brackets[1].value("low_value_lbs", 0), 2000);
        // An open end is null in the matrix, but here the field is left out entirely.
        QVERIFY(!brackets[1].contains("high_value_lbs"));
        // A plain admin may not change it.
        const QString staff = tokenFor(QStringLiteral("staff@demo.ferrolyn.test"));
        // The same matrix was accepted from m_super above, so the 403 is down to the account.
        QCOMPARE(call("POST", "admin/checkout-config", staff, QByteArray(R"({"breaking_bundle_multiplier_matrix":)") + matrix + "}").status, 403);
    }
};

// The moc output is included after this because the Q_OBJECT class is declared in a source file
// rather than a header.
FERROLYN_TEST_GUILESS_MAIN(TstAdminCatalogRoutes)
#include "tst_admin_catalog_routes.moc"
