// The console's video and tag services against a loopback server (paging
// replies, the search parameter, refusals turned into the user's text, the
// versioned tag save), and the rules the pages show: tag flags, local edits,
// the tags page, section keys, the media address and the upload date.

#include "features/admin/video/admin_video_service.h"

#include "core/network/models/api_exception.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"
#include "support/test_metatypes.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Version and display flags keep their defaults; a test that needs a version sets it afterwards.
AdminVideoTag tag(QString id, QString name, QString key)
{
    AdminVideoTag t;
    t.id = std::move(id);
    t.name = std::move(name);
    t.queryParam = std::move(key);
    return t;
}

// The large-file mark is a number, 1 or 0, as adminVideoCdnUrl gets it from the row.
VideoItem rowWith(QString videoUrl, bool large)
{
    VideoItem row;
    row.videoS3Url = std::move(videoUrl);
    row.isLargeFile = large ? 1 : 0;
    return row;
}

} // namespace

// The network state is shared by the clients of all tests here, while each test that talks to a
// server starts its own and so counts just its own requests.
class TstAdminVideoService : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void pageReplies_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<int>("page");
        const Json two = Json::array({Json{{"id", "a"}}, Json{{"id", "b"}}});
        // The query used for all rows asks for page 3 with 10 per page. Without meta, the 2
        // received rows become the total, which makes 1 page, and the page number stays the
        // requested 3.
        QTest::newRow("no meta: the rows and the query") << Json{{"items", two}} << 2 << 2 << 1 << 3;
        // An empty reply counts as an empty list, not as a failure.
        QTest::newRow("null body") << Json() << 0 << 0 << 0 << 3;
        // The page count is rounded up: 23 / 10 gives 3. The page named by the server, 2, replaces
        // the requested 3.
        QTest::newRow("23 rows of 10 make 3 pages") << Json{{"items", two}, {"meta", Json{{"total", 23}, {"limit", 10}, {"page", 2}}}} << 2
                                                   << 23 << 3 << 2;
        // Limit and page are missing from meta, so the query's values stand in for them one by
        // one.
        QTest::newRow("total 0") << Json{{"items", Json::array()}, {"meta", Json{{"total", 0}}}} << 0 << 0 << 0 << 3;
        // A limit of 0 gives 0 pages instead of a division by zero.
        QTest::newRow("page size 0") << Json{{"items", two}, {"meta", Json{{"total", 5}, {"limit", 0}}}} << 2 << 5 << 0 << 3;
        // The total is counted after the skipping: 4 elements arrive, 2 are objects, and the total
        // is 2.
        QTest::newRow("elements that are no object are skipped")
            << Json{{"items", Json::array({Json{{"id", "a"}}, 4, "x", Json{{"id", "b"}}})}} << 2 << 2 << 1 << 3;
        // The fraction is dropped before the pages are worked out: 12.9 becomes 12, and 12 rows at
        // 10 per page make 2 pages.
        QTest::newRow("total as a real number is cut") << Json{{"items", two}, {"meta", Json{{"total", 12.9}}}} << 2 << 12 << 2 << 3;
    }
    void pageReplies()
    {
        QFETCH(Json, reply);
        // pageOf is static and works on a reply already parsed, so these cases need no server.
        const AdminGridPage<VideoItem> page = AdminVideoService::pageOf(reply, AdminGridQuery{3, 10, {}});
        QTEST(int(page.items.size()), "rows");
        QTEST(page.total, "total");
        QTEST(page.totalPages, "totalPages");
        QTEST(page.page, "page");
    }

    void malformedMetaFailsTheLoad_data()
    {
        // A missing meta is fine, as pageReplies shows, but one of the wrong kind is an error.
        // Falling back to defaults here would show a wrong page count without a word.
        QTest::addColumn<Json>("reply");
        QTest::newRow("meta a list") << Json{{"items", Json::array()}, {"meta", Json::array()}};
        // A number written as text is not converted.
        QTest::newRow("total a text") << Json{{"items", Json::array()}, {"meta", Json{{"total", "23"}}}};
        // A flag is not taken as page 1, although C++ would convert it without complaint.
        QTest::newRow("page a flag") << Json{{"items", Json::array()}, {"meta", Json{{"page", true}}}};
    }
    void malformedMetaFailsTheLoad()
    {
        QFETCH(Json, reply);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AdminVideoService::pageOf(reply, AdminGridQuery{}));
    }

    void theSearchIsTrimmedAndEncoded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("value");
        QTest::newRow("blanks only: left out") << QStringLiteral("   ") << false << QString();
        QTest::newRow("word with blanks around") << QStringLiteral("  steel ") << true << QStringLiteral("steel");
        // Sent unencoded, "&limit=1" would become a second limit and "#b" would be cut off as a
        // fragment. The test also checks that limit still reads 25.
        QTest::newRow("query characters stay one value") << QStringLiteral("a&limit=1#b") << true << QStringLiteral("a&limit=1#b");
    }
    void theSearchIsTrimmedAndEncoded()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(QString, value);
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"items", Json::array()}}); });
        const AdminVideoService service(apiClientOn(server, m_state));
        runTask(service.getVideos(AdminGridQuery{2, 25, typed}));
        // Checked first, since front() below needs at least one recorded request.
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& r = server.requests().front();
        QCOMPARE(r.path, QStringLiteral("/admin/videos"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("25"));
        // queryItemValue gives an empty text both for a missing and for an empty parameter, so its
        // presence has to be asked for separately.
        QCOMPARE(r.query.hasQueryItem(QStringLiteral("search")), sent);
        // Full decoding turns the percent codes back into "&", "=" and "#", so the value can be
        // compared with what was typed.
        QCOMPARE(r.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded), value);
    }

    void refusalsBecomeTheUsersText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The server sends the same error text in every row, so the status alone decides: from 500
        // up the user gets the generic sentence, while 400 and 409 pass the server's text through.
        QTest::newRow("503: generic") << 503 << QStringLiteral("Something went wrong. Please try again.");
        QTest::newRow("500: generic") << 500 << QStringLiteral("Something went wrong. Please try again.");
        QTest::newRow("400: the server's text") << 400 << QStringLiteral("Title is required.");
        QTest::newRow("409: the server's text") << 409 << QStringLiteral("Title is required.");
    }
    void refusalsBecomeTheUsersText()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        LoopbackHttpServer server([status](const RecordedRequest&) {
            return TestReply::json(Json{{"error", "Title is required."}}, status);
        });
        const AdminVideoService service(apiClientOn(server, m_state));
        // A generic lambda, because the calls below return tasks of different result types. The
        // task is moved in, as it can be run once.
        const auto expect = [&](auto task) {
            try {
                runTask(std::move(task));
                // Leaves the lambda, not the test function: the failure is recorded and the
                // remaining calls still run.
                QFAIL("no failure");
            } catch (const AdminVideoApiError& e) {
                QCOMPARE(e.message(), message);
            }
        };
        expect(service.getVideos(AdminGridQuery{}));
        expect(service.updateVideos(Json::array({Json{{"id", "r1"}}})));
        expect(service.saveVideo(Json{{"title", "x"}}));
        // The tag service has to translate refusals in the same way and with the same exception
        // type as the video service.
        const VideoTagService tags(apiClientOn(server, m_state));
        expect(tags.addTag(NewVideoTag{}));
    }

    void writeRepliesWithoutIds()
    {
        // Both replies report success without the usual content: the PUT names no ids, and the
        // other call returns its id as a number.
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.method == QLatin1String("PUT"))
                return TestReply::json(Json{{"success", true}});
            return TestReply::json(Json{{"video_id", 77}});
        });
        const AdminVideoService service(apiClientOn(server, m_state));
        // A reply without ids gives an empty list and does not fail the save, which has already
        // happened on the server.
        QCOMPARE(runTask(service.updateVideos(Json::array({Json{{"id", "r1"}}}))), QStringList());
        // The number 77 is turned into the text "77", as ids are handled as text.
        QCOMPARE(runTask(service.saveVideo(Json{{"title", "x"}})), QStringLiteral("77"));
        // The PUT came first, so front() is its body: a bare array of rows with no object around
        // it.
        QCOMPARE(server.requests().front().json()->at(0).value("id", ""), std::string("r1"));
    }

    void tagFlags_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("number 1") << Json(1) << true;
        QTest::newRow("number 0") << Json(0) << false;
        // The text "1" does not switch the flag on; the number 1 and true do.
        QTest::newRow("text 1") << Json("1") << false;
        QTest::newRow("true") << Json(true) << true;
        QTest::newRow("null") << Json() << false;
    }
    void tagFlags()
    {
        QFETCH(Json, value);
        Json row{{"id", 42}, {"name", "Steel"}};
        // For the null row the key is left out altogether, which tests a missing flag instead of
        // an explicit null.
        if (!value.is_null())
            row["show_on_app"] = value;
        const AdminVideoTag t = AdminVideoTag::fromJson(row);
        QTEST(t.showOnApp, "on");
        // A numeric id is accepted and kept as text.
        QCOMPARE(t.id, QStringLiteral("42"));
        // A flag missing from the row reads as off.
        QVERIFY(!t.addAtTop);
    }

    void aTagTextOfTheWrongKindFailsTheList()
    {
        // The numeric ids are accepted, but a query_param that is a number is not. One such entry
        // fails the whole list; it is not skipped, so no tag silently goes missing from the page.
        const Json reply = Json::array({Json{{"id", 1}, {"name", "A"}}, Json{{"id", 2}, {"query_param", 7}}});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, VideoTagService::tagsOf(reply));
        // A reply that is no list at all gives no tags and does not throw.
        QCOMPARE(VideoTagService::tagsOf(Json{{"not", "a list"}}).size(), std::size_t(0));
    }

    void localEdits()
    {
        // edit returns a new state and leaves the one it is called on as it was. That is why start
        // can be edited afresh at the end of this test.
        const VideoTagsState start = VideoTagsState::of({tag("1", "Steel Basics", "steel"), tag("2", "News", "news")});
        // Typing a name and then the old one again is no change.
        VideoTagsState s = start.edit("1", [](AdminVideoTag t) { t.name = QStringLiteral("Steel"); return t; });
        // A change is found by comparing with the loaded tag, not by noting that an edit took
        // place. Typing the old name again therefore empties the list.
        QCOMPARE(int(s.changed().size()), 1);
        QVERIFY(s.canSave());
        s = s.edit("1", [](AdminVideoTag t) { t.name = QStringLiteral("Steel Basics"); return t; });
        QVERIFY(s.changed().empty());
        QVERIFY(!s.canSave());
        // A blank name blocks saving even with other changes.
        s = s.edit("2", [](AdminVideoTag t) { t.showOnApp = true; return t; })
                .edit("1", [](AdminVideoTag t) { t.name = QStringLiteral("   "); return t; });
        // A name of three blanks counts as missing. The state stays dirty, with two tags changed,
        // but this one entry keeps all of them from being saved.
        QCOMPARE(s.invalidIds(), QSet<QString>{QStringLiteral("1")});
        QVERIFY(s.isDirty());
        QVERIFY(!s.canSave());
        // Only the editable fields change.
        s = start.edit("2", [](AdminVideoTag t) { t.queryParam = QStringLiteral("x"); t.id = QStringLiteral("9"); return t; });
        // The callback also set the key to "x" and the id to "9". Both are discarded, so an edit
        // cannot detach a tag from its stored row or change the key it is found by.
        QCOMPARE(s.edited[1].queryParam, QStringLiteral("news"));
        QVERIFY(s.changed().empty());
    }

    void tagsPage_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("page");
        // The page size is 2. Tag 1 matches by its name "Steel Basics" and tag 3 by its key
        // "steel-101", both without regard to case.
        QTest::newRow("upper-case word matches name and key") << QStringLiteral("STEEL") << 1
                                                              << QStringList{QStringLiteral("1"), QStringLiteral("3")} << 1;
        // 3 tags at 2 per page make 2 pages, so the requested page 5 is brought back to page 2,
        // which holds tag 3.
        QTest::newRow("page past the end shows the last") << QString() << 5 << QStringList{QStringLiteral("3")} << 2;
        // With no match the page number is still 1, not 0.
        QTest::newRow("nothing found") << QStringLiteral("zzz") << 1 << QStringList{} << 1;
    }
    void tagsPage()
    {
        QFETCH(QString, search);
        QFETCH(int, requested);
        const VideoTagsState s = VideoTagsState::of(
            {tag("1", "Steel Basics", "basics"), tag("2", "News", "news"), tag("3", "How to", "steel-101")});
        const AdminGridPage<AdminVideoTag> page = videoTagsPage(s, AdminGridQuery{requested, 2, search});
        QStringList ids;
        for (const AdminVideoTag& t : page.items)
            ids << t.id;
        QTEST(ids, "ids");
        QTEST(page.page, "page");
    }

    void savingSendsTheChangedTagsWithTheirVersion()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"ids", Json::array({"2"})}}); });
        const VideoTagService service(apiClientOn(server, m_state));
        AdminVideoTag news = tag("2", "News", "news");
        // Set before the state is built, so it counts as the loaded version and must come back
        // unchanged in the request.
        news.version = 4;
        const VideoTagsState start = VideoTagsState::of({tag("1", "Steel", "steel"), news});
        // Without changes the save ends before any request and is reported as not successful.
        const VideoTagActionResult nothing = runTask(service.runSave(start));
        QCOMPARE(nothing.message, QStringLiteral("Nothing to save."));
        QVERIFY(!nothing.success);
        QVERIFY(server.requests().isEmpty());

        const VideoTagsState edited = start.edit("2", [](AdminVideoTag t) { t.name = QStringLiteral(" Latest "); return t; });
        const VideoTagActionResult saved = runTask(service.runSave(edited));
        QVERIFY(saved.success);
        QCOMPARE(saved.message, QStringLiteral("Tag updated successfully"));
        // The first call sent nothing, so this single request belongs to the second save.
        QCOMPARE(server.requests().size(), 1);
        const Json body = *server.requests().front().json();
        // Tag 1 was not edited and is left out, so saving cannot overwrite what someone else did
        // to it meanwhile.
        QCOMPARE(int(body.size()), 1);
        QCOMPARE(body[0].value("name", ""), std::string(" Latest ")); // as typed
        QCOMPARE(body[0].value("version", 0), 4);
        // A changed tag is sent with its untouched fields too, such as its key.
        QCOMPARE(body[0].value("query_param", ""), std::string("news"));
    }

    void failedActionsSayWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("422: the server's text") << 422 << QStringLiteral("A tag with this Query Param already exists.");
        QTest::newRow("409: the server's text") << 409 << QStringLiteral("A tag with this Query Param already exists.");
        QTest::newRow("500: generic") << 500 << QStringLiteral("Something went wrong. Please try again.");
        // This status gets its own text, although the server sent a message here as well.
        QTest::newRow("429: rate limit") << 429 << QStringLiteral("Too many attempts. Please try again later.");
    }
    void failedActionsSayWhy()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        LoopbackHttpServer server([status](const RecordedRequest&) {
            return TestReply::json(Json{{"error", "A tag with this Query Param already exists."}}, status);
        });
        const VideoTagService service(apiClientOn(server, m_state));
        // runAdd hands a refusal back as a result with a message, where addTag throws
        // AdminVideoApiError. The page can show the text without a try block.
        const VideoTagActionResult added = runTask(service.runAdd(NewVideoTag{QStringLiteral("A"), QStringLiteral("a")}));
        QVERIFY(!added.success);
        QTEST(added.message, "message");
    }

    void sectionKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("usable");
        // Lower-case letters, digits, dashes and underscores are allowed; the next rows each break
        // one rule.
        QTest::newRow("plain") << QStringLiteral("how-to_2") << true;
        QTest::newRow("upper case") << QStringLiteral("News") << false;
        QTest::newRow("space") << QStringLiteral("new videos") << false;
        QTest::newRow("query characters") << QStringLiteral("a&b=c") << false;
        // A dash is fine inside a key but not as its first character.
        QTest::newRow("leading dash") << QStringLiteral("-a") << false;
        QTest::newRow("65 long") << QString(65, QLatin1Char('a')) << false;
        // The key itself is well formed. It is refused because the existing tag has "Steel" and
        // keys are compared without regard to case.
        QTest::newRow("taken, other case") << QStringLiteral("steel") << false;
    }
    void sectionKeys()
    {
        QFETCH(QString, key);
        const std::vector<AdminVideoTag> existing{tag("1", "Steel", "Steel")};
        // The function returns a problem text or nothing, so an empty result means the key can be
        // used.
        QTEST(!videoTagQueryParamProblem(key, existing).has_value(), "usable");
    }

    void mediaAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("shown");
        const QString e = QStringLiteral("https://cdn.test/acct");
        // An empty address stays empty even with the large mark; nothing is appended to it.
        QTest::newRow("no video") << QString() << true << QString();
        // The part up to and including "/object/public" is replaced by the media base, and the
        // path from "/video-library" on is kept.
        QTest::newRow("storage address")
            << QStringLiteral("https://abc.supabase.co/storage/v1/object/public/video-library/c1/videos/video-1.mp4") << false
            << e + QStringLiteral("/video-library/c1/videos/video-1.mp4");
        // A large file gets "tr=orig" as a query, which a small one does not.
        QTest::newRow("storage address, large")
            << QStringLiteral("https://abc.supabase.co/storage/v1/object/public/video-library/c1/videos/video-1.mp4") << true
            << e + QStringLiteral("/video-library/c1/videos/video-1.mp4?tr=orig");
        // An address that is not from the storage has its path put under "/video-library". It has
        // a query already, so the large mark is joined with "&" instead of "?".
        QTest::newRow("other host with a query, large") << QStringLiteral("https://media.test/v/a.mp4?x=1") << true
                                                        << e + QStringLiteral("/video-library/v/a.mp4?x=1&tr=orig");
        QTest::newRow("no path: unchanged") << QStringLiteral("not a url") << false << QStringLiteral("not a url");
    }
    void mediaAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, large);
        QTEST(adminVideoCdnUrl(rowWith(url, large), QStringLiteral("https://cdn.test/acct")), "shown");
    }

    void uploadDate_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("shown");
        // The expected texts lie six hours behind UTC on these dates: 15:05 becomes 09:05,
        // whatever zone the test machine is set to.
        QTest::newRow("afternoon") << QStringLiteral("2025-03-07T15:05:00Z") << QStringLiteral("03/07/2025 09:05");
        // 02:00 less six hours falls on the evening before, so the day and the month have to
        // change with the hour.
        QTest::newRow("across midnight") << QStringLiteral("2025-03-01T02:00:00Z") << QStringLiteral("02/28/2025 20:00");
        // The offset is applied first: 15:05 at +02:00 is 13:05 UTC, and six hours less is 07:05.
        QTest::newRow("with an offset") << QStringLiteral("2025-03-07T15:05:00+02:00") << QStringLiteral("03/07/2025 07:05");
        // A text that cannot be read as a date is shown as it came.
        QTest::newRow("no date") << QStringLiteral("soon") << QStringLiteral("soon");
        QTest::newRow("empty") << QString() << QString();
    }
    void uploadDate()
    {
        QFETCH(QString, created);
        // The empty row is passed as a missing value, which must give an empty text.
        QTEST(formatAdminVideoUploaded(created.isNull() ? std::nullopt : std::optional<QString>(created)), "shown");
    }
};

// As with any Q_OBJECT class defined in a .cpp file, the .moc include has to follow the class.
FERROLYN_TEST_GUILESS_MAIN(TstAdminVideoService)
#include "tst_admin_video_service.moc"
