// The tooltip screens, hotspots and mappings on the local backend: admins
// only, element ids unique across every screen, one mapping per hotspot,
// versions, screenshots with a real size, and the app's hover map following
// the mappings of active screens.

#include "server/backend.h"

#include "seed/seed_data.h"

#include "support/test_metatypes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

// One Backend and one temporary data directory serve the whole run, and each request is passed
// straight to Backend::handle as a hand-built Request. Qt Test runs the slots in the order they
// are declared, and what one slot changes stays changed: the mapping on settings-payment, the
// switched-off buyer-settings screen and the deleted help-entry-points screen are still there for
// the slots after them. Slots therefore read ids and versions through screenWithSlug just before
// they write, and a new slot has to be placed with those leftovers in mind.
class TstAdminTooltipRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir on purpose of order: members are destroyed in reverse, so the backend
    // goes before the directory it works in is removed.
    std::unique_ptr<Backend> m_backend;
    QString m_admin;
    QString m_buyer;

    // Issues a session straight from the stored account, so no password or sign-in request is
    // involved. An unknown address throws, because an empty token would make call() send an
    // anonymous request and show up later as a puzzling 401.
    QString tokenFor(const QString& email)
    {
        const auto user = m_backend->store().userByEmail(email);
        if (!user)
            throw std::runtime_error("no such account");
        return fromStd(m_backend->sessions().issue(*user).value("access_token", std::string()));
    }
    // An empty token leaves the authorization header out, which is how the 401 cases are made.
    Reply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = Json())
    {
        Request request;
        request.method = method;
        // The host x only lets QUrl split the text: "admin/screens" gives the path
        // "/functions/v1/admin/screens" and an empty query. The backend gets those two parts and
        // not this host.
        const QUrl url(QStringLiteral("http://x/functions/v1/") + path);
        request.path = url.path();
        request.query = QUrlQuery(url.query());
        if (!token.isEmpty())
            request.headers.insert("authorization", "Bearer " + token.toUtf8());
        request.headers.insert("apikey", m_backend->publishableKey().toUtf8());
        // The seed check expects video addresses that begin with this host and port, so the two
        // values have to change together.
        request.headers.insert("host", "127.0.0.1:9");
        // A default Json() is null and means no body, while Json::object() is not null and is sent
        // as "{}".
        if (!body.is_null()) {
            request.headers.insert("content-type", "application/json");
            request.body = dumpJson(body);
        }
        return m_backend->handle(request);
    }
    // A body that does not parse becomes null instead of failing here, so it is the caller's own
    // check that reports it.
    Json json(const Reply& r) { return tryParseJson(r.body).value_or(Json()); }
    Json screens() { return json(call("GET", QStringLiteral("admin/screens"), m_admin)); }
    // Fetches the list again on each call, so the version and hotspots are current. Returns null
    // when no screen has the slug, which the deletion test relies on.
    Json screenWithSlug(const std::string& slug)
    {
        for (const Json& s : screens())
            if (s.value("slug", "") == slug)
                return s;
        return Json();
    }
    Json hover() { return json(call("GET", QStringLiteral("video/tooltips/hover"), m_buyer)); }
    // The screen's hotspots as the bulk save sends them.
    static Json bulkOf(const Json& screen)
    {
        // The ids are sent back so that saved hotspots stay the same ones. The screen must hold
        // "hotspots", since operator[] on a const Json cannot add a missing key.
        Json list = Json::array();
        for (const Json& h : screen["hotspots"])
            list.push_back(Json{{"id", h["id"]}, {"element_id", h["element_id"]}, {"shape_type", "rect"},
                                {"coords_json", h["coords_json"]}, {"is_enabled", 1}, {"display_order", h["display_order"]}});
        return list;
    }
    // Carries no id, which sets it apart from the saved hotspots that bulkOf lists.
    static Json newHotspot(const std::string& elementId, int x = 10, int y = 10, int w = 50, int h = 40)
    {
        return Json{{"element_id", elementId}, {"shape_type", "rect"},
                    {"coords_json", Json{{"x", x}, {"y", y}, {"width", w}, {"height", h}}}, {"is_enabled", 1}, {"display_order", 9}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the slots, so none of them runs without a
        // data directory.
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        // The tooltip screens are both staff roles' on the zdx client.
        settings.consoleClient = QStringLiteral("zdx");
        // The settings must be filled in before this line, and the tokens can only be issued after
        // it because tokenFor reads the backend's store.
        m_backend = std::make_unique<Backend>(settings);
        m_admin = tokenFor(demoAccountOfKind(QStringLiteral("staff")).email);
        m_buyer = tokenFor(demoAccountOfKind(QStringLiteral("buyer")).email);
    }

    // An empty object is not a valid new mapping, yet the answers are 401 and 403 rather than 422:
    // who is calling is settled before the body is looked at.
    void callsAreForAdminsOnly()
    {
        for (const auto& [method, path] : std::vector<std::pair<QByteArray, QString>>{
                 {"GET", QStringLiteral("admin/screens")},
                 {"POST", QStringLiteral("admin/screens")},
                 {"PUT", QStringLiteral("admin/screens/scr-1/hotspots")},
                 {"DELETE", QStringLiteral("admin/hotspots/hs-2")},
                 {"POST", QStringLiteral("admin/video-mappings")}}) {
            QCOMPARE(call(method, path, QString(), Json::object()).status, 401);
            QCOMPARE(call(method, path, m_buyer, Json::object()).status, 403);
        }
    }

    void theSeedMatchesTheAppsHelpTargets()
    {
        const Json list = screens();
        QCOMPARE(int(list.size()), 3);
        int inactive = 0;
        std::set<std::string> ids;
        for (const Json& s : list) {
            // The comparison adds 1 for a screen whose flag is 0; a screen without the flag counts
            // as active.
            inactive += s.value("is_active", 1) == 0;
            for (const Json& h : s["hotspots"])
                ids.insert(h.value("element_id", ""));
        }
        QCOMPARE(inactive, 1);
        // The ids were gathered from inactive screens too, so preview-order-page is found here
        // although the hover map below leaves it out.
        for (const char* target : {"settings-company", "settings-payment", "preview-order-page", "claim-order-page"})
            QVERIFY2(ids.count(target), target);
        const Json map = hover();
        QVERIFY(map.contains("settings-company"));
        QVERIFY(map.contains("video-library"));
        QVERIFY(!map.contains("preview-order-page")); // inactive screen, and unmapped
        // rfind with position 0 is a starts-with test. An empty address is accepted as well, and
        // the contains check above is needed because map is const and must not be indexed by a
        // missing key.
        QVERIFY(map["video-library"].value("videoUrl", "").rfind("http://127.0.0.1:9/", 0) == 0
                || map["video-library"].value("videoUrl", "").empty());
    }

    // Clashing ids are answered with 409, malformed ids and shapes with 422. The accepted row
    // stays last: once fresh-one is saved, the rows that reuse that id would also clash.
    void elementIdsAreCheckedOnSave_data()
    {
        QTest::addColumn<QString>("elementId");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("status");
        QTest::newRow("used on another screen") << QStringLiteral("settings-company") << 10 << 50 << 409;
        QTest::newRow("used twice on this screen") << QStringLiteral("global-search") << 10 << 50 << 409;
        QTest::newRow("inner space") << QStringLiteral("my id") << 10 << 50 << 422;
        QTest::newRow("a dot") << QStringLiteral("a.b") << 10 << 50 << 422;
        // The rectangle would end at 1340 + 50 = 1390 and is refused, while the accepted row ends
        // at 10 + 50 = 60.
        QTest::newRow("past the right edge") << QStringLiteral("fresh-one") << 1340 << 50 << 422;
        QTest::newRow("no width") << QStringLiteral("fresh-one") << 10 << 0 << 422;
        QTest::newRow("new and unique") << QStringLiteral("fresh-one") << 10 << 50 << 200;
    }
    void elementIdsAreCheckedOnSave()
    {
        QFETCH(QString, elementId);
        QFETCH(int, x);
        QFETCH(int, width);
        QFETCH(int, status);
        const Json help = screenWithSlug("help-entry-points");
        Json list = bulkOf(help);
        // The saved hotspots go along unchanged and the version is the one just loaded, so the
        // added hotspot is the only possible reason for a refusal.
        list.push_back(newHotspot(toStd(elementId), x, 10, width, 40));
        const Reply r = call("PUT", QStringLiteral("admin/screens/%1/hotspots").arg(fromStd(help.value("id", ""))), m_admin,
                             Json{{"hotspots", list}, {"version", help["version"]}});
        QCOMPARE(r.status, status);
        const Json after = screenWithSlug("help-entry-points");
        // A save is taken whole or not at all: with four hotspots before, a 200 leaves five and a
        // refusal leaves four.
        QCOMPARE(int(after["hotspots"].size()), int(help["hotspots"].size()) + (status == 200 ? 1 : 0));
        if (status != 200)
            QVERIFY(!json(r).value("error", std::string()).empty());
    }

    void aStaleScreenVersionIsRefused()
    {
        const Json buyer = screenWithSlug("buyer-settings");
        const QString id = fromStd(buyer.value("id", ""));
        // The version is fixed here and used for all three calls. The first save moves the screen
        // on even though its hotspots are the same, so the next two are stale.
        const Json body{{"hotspots", bulkOf(buyer)}, {"version", buyer["version"]}};
        QCOMPARE(call("PUT", QStringLiteral("admin/screens/%1/hotspots").arg(id), m_admin, body).status, 200);
        QCOMPARE(call("PUT", QStringLiteral("admin/screens/%1/hotspots").arg(id), m_admin, body).status, 409);
        // The screen's own edit is refused too, which shows that a bulk save of hotspots also
        // outdates the version used for editing the screen.
        QCOMPARE(call("PUT", QStringLiteral("admin/screens/%1").arg(id), m_admin, Json{{"is_active", 1}, {"version", buyer["version"]}}).status,
                 409);
    }

    // Each change of a mapping carries the version it was loaded at; the
    // hover map follows the accepted change.
    void aStaleMappingVersionIsRefused()
    {
        const auto libraryHotspot = [this] {
            // The screen is kept in a local because a range-for over a part of a temporary would,
            // before C++23, outlive that temporary.
            const Json help = screenWithSlug("help-entry-points");
            for (const Json& h : help["hotspots"])
                if (h.value("element_id", "") == "video-library")
                    return h;
            return Json();
        };
        const Json loaded = libraryHotspot();
        QCOMPARE(loaded.value("has_video_mapping", 0), 1);
        const int version = loaded.value("mapping_version", 0);
        // Rules out 0, the fallback for a hotspot that has no version.
        QVERIFY(version >= 1);
        const QString path = QStringLiteral("admin/video-mappings/") + jsonToText(loaded["video_mapping_id"]);
        const Json change{{"title", "Where help videos live"}, {"version", version}};
        QCOMPARE(call("PUT", path, m_admin, change).status, 200);
        // If the loaded version was 3, the first change made it 4. This one still says 3, so it is
        // refused, and the version read next must be 4 and not 5.
        QCOMPARE(call("PUT", path, m_admin, Json{{"title", "Lost update"}, {"version", version}}).status, 409);
        QCOMPARE(libraryHotspot().value("mapping_version", 0), version + 1);
        QCOMPARE(hover()["video-library"].value("title", ""), std::string("Where help videos live"));
    }

    // A hotspot has one video; mapping it shows in the hover map, and
    // deactivating its screen takes it out again.
    void mappingsFeedTheHoverMap()
    {
        const Json buyer = screenWithSlug("buyer-settings");
        std::string hotspotId;
        for (const Json& h : buyer["hotspots"])
            if (h.value("element_id", "") == "settings-payment")
                hotspotId = jsonToText(h["id"]).toStdString();
        QVERIFY(!hotspotId.empty());
        const Json mapping{{"element_id", "settings-payment"}, {"screen_id", buyer["id"]}, {"hotspot_id", hotspotId},
                           {"video_url", "https://media.example/pay.mp4"}, {"is_enabled", 1}, {"is_caption_enabled", 1}};
        const Reply made = call("POST", QStringLiteral("admin/video-mappings"), m_admin, mapping);
        QCOMPARE(made.status, 201);
        // The same body is sent again: the hotspot already has its mapping, so this is a conflict
        // and not a second mapping.
        QCOMPARE(call("POST", QStringLiteral("admin/video-mappings"), m_admin, mapping).status, 409);
        QCOMPARE(hover()["settings-payment"].value("videoUrl", ""), std::string("https://media.example/pay.mp4"));

        const QString mappingId = jsonToText(json(made)["id"]);
        QCOMPARE(call("PUT", QStringLiteral("admin/video-mappings/") + mappingId, m_admin,
                      Json{{"caption_url", "javascript:alert(1)"}}).status,
                 422);
        // Sent without a version, which is accepted; the version is compared when one is given.
        QCOMPARE(call("PUT", QStringLiteral("admin/video-mappings/") + mappingId, m_admin, Json{{"is_enabled", 0}}).status, 200);
        QVERIFY(!hover().contains("settings-payment"));
        // Switched on again so that the screen's deactivation has something to remove. Otherwise
        // the check for settings-payment below would pass without proving anything.
        QCOMPARE(call("PUT", QStringLiteral("admin/video-mappings/") + mappingId, m_admin, Json{{"is_enabled", 1}}).status, 200);

        const Json fresh = screenWithSlug("buyer-settings");
        QCOMPARE(call("PUT", QStringLiteral("admin/screens/") + fromStd(fresh.value("id", "")), m_admin,
                      Json{{"is_active", 0}, {"version", fresh["version"]}}).status,
                 200);
        const Json map = hover();
        QVERIFY(!map.contains("settings-payment"));
        QVERIFY(!map.contains("settings-company"));
        // The mapping on help-entry-points stays, so switching off one screen takes out that
        // screen's entries only. The screen is not switched on again for the later slots.
        QVERIFY(map.contains("video-library"));
    }

    // A hotspot of the bulk save and a new mapping name each of their keys;
    // nothing is filled in for them, and a mapping must name its hotspot's
    // own screen and element.
    void hotspotsAndMappingsNameEveryKey()
    {
        const Json buyer = screenWithSlug("buyer-settings");
        const QString path = QStringLiteral("admin/screens/%1/hotspots").arg(fromStd(buyer.value("id", "")));
        // Each turn drops one key from an otherwise complete hotspot, and QVERIFY2 prints that key
        // if the save is not refused.
        for (const char* key : {"shape_type", "is_enabled", "display_order"}) {
            Json hotspot = newHotspot("settings-missing");
            hotspot.erase(key);
            QVERIFY2(call("PUT", path, m_admin, Json{{"hotspots", Json::array({hotspot})}}).status == 422, key);
        }
        Json fraction = newHotspot("settings-missing");
        // The display order has to be a whole number; 1.5 is refused, not rounded.
        fraction["display_order"] = 1.5;
        QCOMPARE(call("PUT", path, m_admin, Json{{"hotspots", Json::array({fraction})}}).status, 422);
        // None of the four refused saves, three with a missing key and one with the fraction, has
        // changed the number of hotspots.
        QCOMPARE(int(screenWithSlug("buyer-settings")["hotspots"].size()), int(buyer["hotspots"].size()));

        const Json other = screenWithSlug("help-entry-points");
        const Json hotspot = other["hotspots"][0];
        const Json mapping{{"element_id", hotspot["element_id"]}, {"screen_id", other["id"]}, {"hotspot_id", hotspot["id"]},
                           {"video_url", "https://media.example/help.mp4"}, {"is_enabled", 1}, {"is_caption_enabled", 1}};
        for (const char* key : {"element_id", "screen_id", "is_enabled", "is_caption_enabled"}) {
            Json without = mapping;
            without.erase(key);
            QVERIFY2(call("POST", QStringLiteral("admin/video-mappings"), m_admin, without).status == 422, key);
        }
        Json elsewhere = mapping;
        // The keys are complete and both ids exist, but they do not belong together. That is a
        // conflict, 409, where a missing key was 422.
        elsewhere["screen_id"] = buyer["id"];
        QCOMPARE(call("POST", QStringLiteral("admin/video-mappings"), m_admin, elsewhere).status, 409);
        Json renamed = mapping;
        renamed["element_id"] = "help-renamed";
        QCOMPARE(call("POST", QStringLiteral("admin/video-mappings"), m_admin, renamed).status, 409);
        // The version is current but the body names nothing to change, and that is refused as
        // well.
        QCOMPARE(call("PUT", QStringLiteral("admin/screens/") + fromStd(other.value("id", "")), m_admin, Json{{"version", other["version"]}}).status,
                 422);
    }

    // Each refused body is a copy of the good one with a single field changed, so the refusal has
    // one cause. A taken slug gives 422 here, unlike a taken element id, which gives 409. The good
    // body comes last because it uses up its slug.
    void aNewScreenNeedsARealScreenshot_data()
    {
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("status");
        const Json ok{{"name", "Order Summary"}, {"slug", "order-summary"}, {"image_url", "https://media.example/s.png"},
                      {"natural_width", 1920}, {"natural_height", 1080}, {"is_active", 1}};
        Json zero = ok;
        zero["natural_width"] = 0;
        Json file = ok;
        file["image_url"] = "file:///tmp/s.png";
        Json taken = ok;
        taken["slug"] = "buyer-settings";
        Json badSlug = ok;
        badSlug["slug"] = "../x";
        QTest::newRow("natural width 0") << zero << 422;
        QTest::newRow("not a web address") << file << 422;
        QTest::newRow("slug taken") << taken << 422;
        QTest::newRow("slug with a path") << badSlug << 422;
        QTest::newRow("made") << ok << 201;
    }
    void aNewScreenNeedsARealScreenshot()
    {
        QFETCH(Json, body);
        // QTEST compares with the row's "status" column directly, so that column needs no QFETCH.
        QTEST(call("POST", QStringLiteral("admin/screens"), m_admin, body).status, "status");
    }

    void deletingAScreenTakesItsHotspotsAlong()
    {
        const Json help = screenWithSlug("help-entry-points");
        // The id is kept because the screen can no longer be looked up by slug when the second
        // deletion needs it.
        const QString id = fromStd(help.value("id", ""));
        const Reply r = call("DELETE", QStringLiteral("admin/screens/") + id, m_admin);
        QCOMPARE(r.status, 200);
        QCOMPARE(json(r), Json("Screen deleted successfully"));
        QVERIFY(screenWithSlug("help-entry-points").is_null());
        QVERIFY(!hover().contains("video-library"));
        // Its element ids are free again.
        const Json preview = screenWithSlug("order-preview");
        Json list = bulkOf(preview);
        // While help-entry-points existed, this id would have been refused with 409 as used on
        // another screen.
        list.push_back(newHotspot("video-library"));
        QCOMPARE(call("PUT", QStringLiteral("admin/screens/%1/hotspots").arg(fromStd(preview.value("id", ""))), m_admin,
                      Json{{"hotspots", list}})
                     .status,
                 200);
        QCOMPARE(call("DELETE", QStringLiteral("admin/screens/") + id, m_admin).status, 404);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminTooltipRoutes)
#include "tst_admin_tooltip_routes.moc"
