// The console's video library calls on the local backend: super admins only, the
// seeded library, a row's tag as that row's alone, versions that refuse a
// stale write, section keys checked for form and uniqueness, limits on the
// server, and addresses that must be http(s).

#include "server/admin_video_rules.h"
#include "server/backend.h"

#include "seed/admin_video_seed.h"
#include "seed/seed_data.h"
#include "support/admin_video_rows.h"

#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using ferrolyn::test::wholeVideoRow;

// Runs the console's video calls against one Backend living in this process: call() builds a
// Request by hand and gives it straight to Backend::handle, with no socket between. The cases
// share that backend's data and Qt Test runs them in declaration order, so what one case writes
// the later ones see. The seed is counted before any case has written successfully, and the
// sections that later cases name must keep their keys.
class TstAdminVideoRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first, while the folder it keeps its data in
    // still exists.
    std::unique_ptr<Backend> m_backend;
    QString m_admin;
    QString m_staff;
    QString m_buyer;

    // Issues a session straight from the store and skips the sign-in routes, so these tests do not
    // depend on passwords. An unknown address throws instead of giving an empty token, which
    // call() would send as an anonymous request.
    QString tokenFor(const QString& email)
    {
        const auto user = m_backend->store().userByEmail(email);
        if (!user)
            throw std::runtime_error("no such account");
        return fromStd(m_backend->sessions().issue(*user).value("access_token", std::string()));
    }

    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& token, const QByteArray& body = {})
    {
        Request request;
        request.method = method;
        // The scheme and host only make the text parse as a URL. For
        // "admin/videos?page=1&limit=10" the path becomes /functions/v1/admin/videos and the query
        // page=1&limit=10.
        const QUrl url(QStringLiteral("http://x/functions/v1/") + pathAndQuery);
        request.path = url.path();
        request.query = QUrlQuery(url.query());
        // An empty token leaves the header out altogether; that is how the 401 cases ask without
        // signing in.
        if (!token.isEmpty())
            request.headers.insert("authorization", "Bearer " + token.toUtf8());
        request.headers.insert("apikey", m_backend->publishableKey().toUtf8());
        request.headers.insert("host", "127.0.0.1:9");
        if (!body.isEmpty())
            request.headers.insert("content-type", "application/json");
        request.body = body;
        return m_backend->handle(request);
    }
    // A body that is not JSON becomes a null value here, not an error, so callers check the type
    // or the content of what they get.
    Json json(const Reply& reply) { return tryParseJson(reply.body).value_or(Json()); }

    Json allRows()
    {
        // One page of 100 is the most the server gives, so this holds the whole library only while
        // it has at most 100 rows.
        return json(call("GET", QStringLiteral("admin/videos?page=1&limit=100"), m_admin))["items"];
    }
    // Reads the library again on each call, so a comparison after a write sees the server's
    // present state. Null when no row has the id.
    Json rowWithId(const std::string& id)
    {
        for (const Json& row : allRows())
            if (row.value("id", "") == id)
                return row;
        return Json();
    }
    Json tags() { return json(call("GET", QStringLiteral("video/library/tags"), m_admin)); }
    // The tag as the tags screen sends it back: every key it may change.
    static Json wholeTag(const Json& stored)
    {
        // The version is left out, so a write built from this is accepted whatever version is
        // stored; a caller that wants the stale check adds it, as aStaleVersionIsRefused does.
        Json out{{"id", stored["id"]}, {"name", stored["name"]}, {"query_param", stored["query_param"]}};
        // Stored flags may read as 1 or as true, and both go back as true; 0, false or a missing
        // flag go back as false.
        for (const char* flag : {"show_on_app", "add_at_top", "shuffle_sequence"})
            out[flag] = stored.value(flag, Json(0)) == Json(1) || stored.value(flag, Json(false)) == Json(true);
        return out;
    }

    Json tagWithKey(const std::string& key)
    {
        for (const Json& tag : tags())
            if (tag.value("query_param", "") == key)
                return tag;
        return Json();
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
        m_admin = tokenFor(demoAccountOfKind(QStringLiteral("admin")).email); // the super admin
        m_staff = tokenFor(demoAccountOfKind(QStringLiteral("staff")).email);
        m_buyer = tokenFor(demoAccountOfKind(QStringLiteral("buyer")).email);
    }

    void writesAreForAdminsOnly_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("list") << QByteArray("GET") << QStringLiteral("admin/videos?page=1&limit=10") << QByteArray();
        // The bodies need not be acceptable: the caller's role has to be settled before the
        // content is looked at, so even an id that may not exist has to give 401 or 403.
        QTest::newRow("update") << QByteArray("PUT") << QStringLiteral("admin/videos") << QByteArray("[{\"id\":\"row-1\"}]");
        QTest::newRow("create") << QByteArray("POST") << QStringLiteral("video") << QByteArray("{\"title\":\"x\"}");
        QTest::newRow("add tag") << QByteArray("POST") << QStringLiteral("video/library/tags") << QByteArray("{\"name\":\"x\"}");
        QTest::newRow("update tags") << QByteArray("PUT") << QStringLiteral("video/library/tags") << QByteArray("[{\"id\":\"1\"}]");
        QTest::newRow("internal tags") << QByteArray("GET") << QStringLiteral("video/library/tags/internal") << QByteArray();
    }
    void writesAreForAdminsOnly()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QCOMPARE(call(method, path, QString(), body).status, 401);
        QCOMPARE(call(method, path, m_buyer, body).status, 403);
        // The library is the super admin's, as the console's navigation has it.
        QCOMPARE(call(method, path, m_staff, body).status, 403);
    }

    void theSeedHoldsTheLibraryTheToolsNeed()
    {
        const Json page = json(call("GET", QStringLiteral("admin/videos?page=1&limit=100"), m_admin));
        std::map<std::string, int> rowsPerVideo;
        int large = 0;
        int withCaptions = 0;
        for (const Json& row : page["items"]) {
            // Hidden rows are left out of the counts, so the 25 below are videos with at least one
            // visible row.
            if (row.value("show_on_ui", 0) != 1)
                continue;
            // Only a video's first visible row passes, which makes the sums count videos and not
            // rows: with two sections the count goes to 1, then 2, and the second row adds
            // nothing.
            if (++rowsPerVideo[row.value("video_id", "")] == 1) {
                large += row.value("is_large_file", 0) == 1;
                withCaptions += row.contains("subtitle_s3_url");
            }
        }
        QCOMPARE(int(rowsPerVideo.size()), 25);
        // At least one video has exactly two visible rows, the shape that aRowsTagIsThatRowsAlone
        // works on.
        QVERIFY(std::any_of(rowsPerVideo.begin(), rowsPerVideo.end(), [](const auto& e) { return e.second == 2; }));
        QCOMPARE(large, 1);
        QVERIFY(withCaptions > 0 && withCaptions < 25);
        // An equal total shows that the whole seeded library fits on one page, which allRows()
        // relies on.
        QCOMPARE(page["meta"]["total"].get<int>(), int(page["items"].size()));
        QVERIFY(!json(call("GET", QStringLiteral("video/library/tags/internal"), m_admin)).empty());
    }

    // The internal list holds the sections flagged internal, and only those, as the tag list shows them.
    void internalTagsAreTheFlaggedSections()
    {
        const Reply reply = call("GET", QStringLiteral("video/library/tags/internal"), m_admin);
        QCOMPARE(reply.status, 200);
        const Json internal = json(reply);
        QVERIFY(internal.is_array());
        std::set<std::string> keys;
        for (const Json& tag : internal) {
            QVERIFY(tag.is_object());
            keys.insert(tag.value("query_param", ""));
            QCOMPARE(tag, tagWithKey(tag.value("query_param", "")));
        }
        std::set<std::string> flagged;
        for (const Json& tag : tags())
            if (tag.value("is_internal_tag", 0) == 1)
                flagged.insert(tag.value("query_param", ""));
        QCOMPARE(keys, flagged);
        // Two empty sets would be equal too, so one section is named on each side of the flag.
        QVERIFY(keys.count("staff-training") == 1);
        QVERIFY(keys.count("coming-soon") == 0);
    }

    void pagingLimitsAreTheServers_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::newRow("page 0") << QStringLiteral("page=0&limit=10") << 400;
        // A limit over the maximum is refused, not cut down to 100; the last row shows that 100
        // itself passes.
        QTest::newRow("limit over 100") << QStringLiteral("page=1&limit=101") << 400;
        QTest::newRow("limit not a number") << QStringLiteral("page=1&limit=ten") << 400;
        QTest::newRow("no page") << QStringLiteral("limit=10") << 400;
        QTest::newRow("largest page") << QStringLiteral("page=1&limit=100") << 200;
    }
    void pagingLimitsAreTheServers()
    {
        QFETCH(QString, query);
        QTEST(call("GET", QStringLiteral("admin/videos?") + query, m_admin).status, "status");
    }

    // A video in two sections is two rows: updating one row's tag moves only
    // that row, while the title follows on both.
    void aRowsTagIsThatRowsAlone()
    {
        const Json first = rowWithId("row-a1");
        const Json second = rowWithId("row-a1-b");
        QVERIFY(first.is_object() && second.is_object());
        QCOMPARE(first["video_id"], second["video_id"]);
        std::string freeTag;
        for (const Json& tag : tags()) {
            const std::string key = tag.value("query_param", "");
            // There is no break, so the last section that fits wins. It must differ from both
            // rows' sections, or the move would change nothing or put the video twice in one
            // section, and it must not be internal.
            if (key != first["tags"] && key != second["tags"] && tag.value("is_internal_tag", 0) == 0)
                freeTag = key;
        }
        QVERIFY(!freeTag.empty());
        // A listed row carries its tag as a plain string, while an update sends it as an array of
        // one, which is why the checks below compare with Json(freeTag).
        const Json row = wholeVideoRow(first, {{"title", "Reading a mill report"}, {"tags", Json::array({freeTag})}});
        const Reply r = call("PUT", QStringLiteral("admin/videos"), m_admin, dumpJson(Json::array({row})));
        QCOMPARE(r.status, 200);
        // Only the row that was sent is reported, although the new title shows on the video's
        // other row too.
        QCOMPARE(json(r)["ids"], Json::array({"row-a1"}));
        QCOMPARE(rowWithId("row-a1")["tags"], Json(freeTag));
        QCOMPARE(rowWithId("row-a1-b")["tags"], second["tags"]);
        QCOMPARE(rowWithId("row-a1-b")["title"], Json("Reading a mill report"));

        const auto refused = [&](const Json& tagsValue) {
            const Json bad = wholeVideoRow(rowWithId("row-a1"), {{"tags", tagsValue}});
            return call("PUT", QStringLiteral("admin/videos"), m_admin, dumpJson(Json::array({bad}))).status;
        };
        QCOMPARE(refused(Json::array({freeTag, second["tags"]})), 422); // two tags for one row
        QCOMPARE(refused(Json::array({second["tags"]})), 422);          // the other row's tag
        QCOMPARE(refused(Json::array({"no-such-tag"})), 422);
        QCOMPARE(refused(Json::array()), 422); // a row without its tag
    }

    // The dialog sends the whole row: a member left out is refused, and a
    // member sent as null clears what the row held.
    void anUpdatedRowComesWhole()
    {
        Json stored;
        // Takes the first visible row with a caption address, because clearing an address that was
        // never there would prove nothing.
        for (const Json& row : allRows())
            if (stored.is_null() && row.value("subtitle_s3_url", Json()).is_string() && row.value("show_on_ui", 0) == 1)
                stored = row;
        QVERIFY(stored.is_object());
        const Json whole = wholeVideoRow(stored, {{"title", "Whole row"}});
        // Sends the row once for each member with that member missing and expects 400; version is
        // not part of this rule and is passed over. The member's name is the failure message.
        for (auto it = whole.begin(); it != whole.end(); ++it) {
            if (it.key() == "version")
                continue;
            Json partial = whole;
            partial.erase(it.key());
            const Reply r = call("PUT", QStringLiteral("admin/videos"), m_admin, dumpJson(Json::array({partial})));
            QVERIFY2(r.status == 400, it.key().c_str());
        }
        // Every partial row but the one without a title carried the new title, so the old one
        // still standing shows that none of them was written.
        QCOMPARE(rowWithId(stored["id"].get<std::string>())["title"], stored["title"]);

        Json cleared = whole;
        cleared["subtitle_s3_url"] = nullptr;
        cleared["description"] = nullptr;
        // The thumbnail map is emptied with an empty object, not with null, and comes back as an
        // empty object.
        cleared["thumbnail_s3_url_map"] = Json::object();
        QCOMPARE(call("PUT", QStringLiteral("admin/videos"), m_admin, dumpJson(Json::array({cleared}))).status, 200);
        const Json after = rowWithId(stored["id"].get<std::string>());
        QCOMPARE(after["title"], Json("Whole row"));
        QVERIFY2(after.value("subtitle_s3_url", Json()).is_null(), after.dump().c_str());
        QVERIFY2(after.value("description", Json()).is_null(), after.dump().c_str());
        QCOMPARE(after.value("thumbnail_s3_url_map", Json()), Json::object());
    }

    void aStaleVersionIsRefused()
    {
        const Json row = rowWithId("row-a3");
        const qint64 version = row["version"].get<qint64>();
        // The body is built once and sent twice. The first write matches the stored version and
        // moves it on; the second still names the old one and gets 409.
        const QByteArray body = dumpJson(Json::array({wholeVideoRow(row, {{"title", "Once"}, {"version", version}})}));
        QCOMPARE(call("PUT", QStringLiteral("admin/videos"), m_admin, body).status, 200);
        const Reply again = call("PUT", QStringLiteral("admin/videos"), m_admin, body);
        QCOMPARE(again.status, 409);
        QCOMPARE(rowWithId("row-a3")["title"], Json("Once"));

        const Json tag = tagWithKey("coming-soon");
        // wholeTag() leaves the version out, so it is added by hand. Only the name changes: later
        // cases still look for the key coming-soon.
        Json soon = wholeTag(tag);
        soon["name"] = "Soon";
        soon["version"] = tag["version"];
        const QByteArray tagBody = dumpJson(Json::array({soon}));
        QCOMPARE(call("PUT", QStringLiteral("video/library/tags"), m_admin, tagBody).status, 200);
        QCOMPARE(call("PUT", QStringLiteral("video/library/tags"), m_admin, tagBody).status, 409);
    }

    void aNewTagsKeyIsCheckedAndUnique_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::newRow("blank") << QStringLiteral("  ") << 422;
        QTest::newRow("space inside") << QStringLiteral("new videos") << 422;
        QTest::newRow("query characters") << QStringLiteral("a&b=c") << 422;
        QTest::newRow("upper case") << QStringLiteral("News") << 422;
        QTest::newRow("taken, other case") << QStringLiteral("coming-soon") << 422;
        // Blanks around the key are trimmed before its form is checked, and hyphen, underscore and
        // digits pass. This is the row that adds a section, so it can succeed once per backend.
        QTest::newRow("trimmed and valid") << QStringLiteral("  how-to_2  ") << 201;
    }
    void aNewTagsKeyIsCheckedAndUnique()
    {
        QFETCH(QString, key);
        QFETCH(int, status);
        const Json body{{"name", " How To "}, {"query_param", toStd(key)}, {"show_on_app", true}, {"add_at_top", false},
                        {"shuffle_sequence", false}};
        const Reply r = call("POST", QStringLiteral("video/library/tags"), m_admin, dumpJson(body));
        QCOMPARE(r.status, status);
        if (status == 201) {
            const Json made = tagWithKey("how-to_2");
            // Sent as " How To ": a new section's name is trimmed, while an update keeps the name
            // as typed.
            QCOMPARE(made.value("name", ""), std::string("How To"));
            QCOMPARE(made.value("show_on_app", 0), 1);
            // The same key again is taken now.
            QCOMPARE(call("POST", QStringLiteral("video/library/tags"), m_admin, dumpJson(body)).status, 422);
        } else {
            QVERIFY(!json(r).value("error", std::string()).empty());
        }
    }

    void aTagUpdateKeepsItsKeyAndAName()
    {
        const Json tag = tagWithKey("staff-training");
        // Changes the tag read above and gives the status back. "left out" is a marker for this
        // helper, not a field: {"left out": "name"} removes name, and then the marker itself,
        // before sending.
        const auto put = [&](const Json& change) {
            Json whole = wholeTag(tag);
            for (const auto& [key, value] : change.items())
                whole[key] = value;
            if (change.contains("left out"))
                whole.erase(change["left out"].get<std::string>());
            whole.erase("left out");
            return call("PUT", QStringLiteral("video/library/tags"), m_admin, dumpJson(Json::array({whole}))).status;
        };
        QCOMPARE(put(Json{{"query_param", "renamed"}}), 422);
        QCOMPARE(put(Json{{"name", "   "}}), 422);
        // Nothing of the stored tag stands in for a key left out.
        for (const char* key : {"name", "query_param", "show_on_app", "add_at_top", "shuffle_sequence"})
            QVERIFY2(put(Json{{"left out", key}}) == 422, key);
        QCOMPARE(put(Json{{"name", " Staff "}, {"add_at_top", true}}), 200);
        const Json after = tagWithKey("staff-training");
        QCOMPARE(after.value("name", ""), std::string(" Staff ")); // kept as typed
        QCOMPARE(after.value("add_at_top", 0), 1);
    }

    void aNewVideoNeedsWebAddressesAndKnownTags_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // A body the server accepts. Each refused row differs from it in one member, so its status
        // answers that member, and the last row sends it unchanged to show that the base is good.
        // It has no share address, which is therefore optional.
        const Json ok{{"title", "T"}, {"video_library_url", "https://m.example/v.mp4"}, {"thumbnail_s3_url_map", Json::object()},
                      {"tags", Json::array({"coming-soon", "staff-training"})}, {"is_large_file", true}};
        const auto with = [&ok](const char* key, const Json& value) {
            Json body = ok;
            body[key] = value;
            return dumpJson(body);
        };
        const auto without = [&ok](const char* key) {
            Json body = ok;
            body.erase(key);
            return dumpJson(body);
        };
        QTest::newRow("script share address") << with("share_video_url", "javascript:alert(1)") << 422;
        QTest::newRow("no video address") << without("video_library_url") << 422;
        QTest::newRow("file video address") << with("video_library_url", "file:///etc/passwd") << 422;
        QTest::newRow("blank title") << with("title", " ") << 422;
        QTest::newRow("no tag") << with("tags", Json::array()) << 422;
        QTest::newRow("unknown thumbnail slot") << with("thumbnail_s3_url_map", Json{{"poster", "https://m.example/p.png"}}) << 422;
        QTest::newRow("no thumbnail map") << without("thumbnail_s3_url_map") << 422;
        QTest::newRow("no large-file flag") << without("is_large_file") << 422;
        QTest::newRow("two tags") << dumpJson(ok) << 200;
    }
    void aNewVideoNeedsWebAddressesAndKnownTags()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const Reply r = call("POST", QStringLiteral("video"), m_admin, body);
        QCOMPARE(r.status, status);
        if (status != 200)
            return;
        const std::string id = json(r).value("video_id", "");
        QVERIFY(!id.empty());
        std::set<std::string> sections;
        // Searching for the new video's id finds its rows, one for each section it was put in.
        const Json rows = json(call("GET", QStringLiteral("admin/videos?page=1&limit=10&search=") + fromStd(id), m_admin))["items"];
        for (const Json& row : rows) {
            sections.insert(row.value("tags", ""));
            // The flag went in as true and is listed as 1, on each of the video's rows.
            QCOMPARE(row.value("is_large_file", 0), 1);
            QCOMPARE(row.value("video_library_url", ""), std::string("https://m.example/v.mp4")); // stored whole
        }
        QCOMPARE(sections, (std::set<std::string>{"coming-soon", "staff-training"}));
    }

    void generatorsMakeTheLoadShapes()
    {
        const Json rows = generatedAdminVideoRows(5000);
        QCOMPARE(int(rows.size()), 5000);
        std::set<std::string> ids;
        for (const Json& row : rows)
            ids.insert(row.value("id", ""));
        // Ids must not repeat: a set of 5000 from 5000 rows proves it.
        QCOMPARE(int(ids.size()), 5000);
        QCOMPARE(int(generatedAdminVideoTags(500).size()), 500);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminVideoRoutes)
#include "tst_admin_video_routes.moc"
