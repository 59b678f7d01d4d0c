// The library's values and pure rules: reading rows, section order and
// search, durations, the panel patches, media addresses and share checks.

#include "features/video_library/video_library_media.h"
#include "features/video_library/video_library_rules.h"
#include "features/video_library/video_library_session.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// Dereferences the parse result unchecked, so the text has to be valid JSON.
Json row(const char* text) { return *tryParseJson(QByteArray(text)); }

// The row starts out visible and with a video address, so a test can hide it by changing one
// field. Id, videoId and key() agree, which lets the expected lists use short names. No share
// address is set, and sessionSelection() relies on that.
VideoItem video(const QString& id, const QString& title, std::optional<QString> sequence = std::nullopt,
                std::optional<QString> created = std::nullopt, const QString& tags = QString())
{
    VideoItem v;
    v.id = id;
    v.videoId = id;
    v.title = title;
    v.sequence = std::move(sequence);
    v.createdDate = std::move(created);
    v.showOnUi = 1;
    v.isActive = 1;
    if (!tags.isEmpty())
        v.tags = tags;
    v.videoS3Url = QStringLiteral("https://cdn.test/") + id + QStringLiteral(".mp4");
    return v;
}

// Keeps the order of the input, so comparing the result checks the sorting as well as the
// membership.
QStringList keysOf(const std::vector<VideoItem>& list)
{
    QStringList keys;
    for (const auto& v : list)
        keys << v.key();
    return keys;
}

QStringList sectionKeys(const VideoPanel& panel)
{
    QStringList keys;
    for (const auto& s : panel)
        keys << s.key;
    return keys;
}

// Returns a reference into the panel, valid only while that panel lives; the static empty list
// gives a missing section something lasting to refer to. Missing and emptied sections look the
// same here, so tests that need the difference use sectionKeys(). Calling front() on the result
// needs a section with videos.
const std::vector<VideoItem>& list(const VideoPanel& panel, const QString& key)
{
    static const std::vector<VideoItem> none;
    const auto* s = findPanelSection(panel, key);
    return s ? s->videos : none;
}

// The override is shared by the whole process, so it is tied to a scope. A failing QCOMPARE
// returns from the test function at once, and the destructor still clears the override, which
// keeps these test hosts out of later tests.
struct MediaSettingsScope {
    MediaSettingsScope()
    {
        VideoLibraryMediaSettings s;
        s.cdnBaseUrl = QStringLiteral("https://ik.test/video-library");
        s.storageDomains = {QStringLiteral("store.test")};
        VideoLibraryMediaSettings::overrideForTests(s);
    }
    ~MediaSettingsScope() { VideoLibraryMediaSettings::overrideForTests(std::nullopt); }
};

} // namespace

class TestVideoLibraryRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsRows()
    {
        // Mixes kinds on purpose: a number for the sequence, a fraction for a flag, text for the
        // duration and a list for the tags. All of them have to be read without failing the row.
        const auto v = VideoItem::fromJson(row(R"({"id":"abc","video_id":"","title":"Intro","sequence":4,
            "show_on_ui":1.0,"is_active":2,"thumbnail_s3_url_map":{},"view_count":7.9,"duration":"1:02",
            "is_in_watch_list":1,"internal_tags":["x"]})"));
        // The empty video_id does not count, so key() falls back to id. In the row further down
        // with id "a" and video_id "xyz", the video_id wins.
        QCOMPARE(v.key(), QStringLiteral("abc"));
        // Sequences are kept as text whatever their kind in the row: 4 becomes "4" and 2.5 becomes
        // "2.5".
        QCOMPARE(v.sequence, std::optional<QString>(QStringLiteral("4")));
        // A whole number written as 1.0 is accepted as the integer 1.
        QCOMPARE(v.showOnUi, 1);
        QVERIFY(!v.isVisible()); // is_active 2 is not set
        QVERIFY(v.thumbnailS3UrlMap.has_value());
        QVERIFY(v.hasRenderableMedia()); // an empty map still counts
        // The fraction is cut off, not rounded: 7.9 gives 7.
        QCOMPARE(v.viewCount, 7);
        QVERIFY(!v.inWatchListFlag()); // only the boolean true
        QCOMPARE(VideoItem::fromJson(row(R"({"id":"a","video_id":"xyz","sequence":"04"})")).key(), QStringLiteral("xyz"));
        QCOMPARE(VideoItem::fromJson(row(R"({"sequence":2.5})")).sequence, std::optional<QString>(QStringLiteral("2.5")));
        // A map of the wrong kind is dropped and the row survives, whereas a number inside a real
        // map fails the whole row, as the next test shows.
        QVERIFY(!VideoItem::fromJson(row(R"({"thumbnail_s3_url_map":"text"})")).thumbnailS3UrlMap);
    }

    // These kinds are not converted: the text "1" is no flag and the number 5 is no title.
    // fromJson() throws for them instead of falling back to a default, so a caller that reads many
    // rows has to expect the error.
    void wrongKindsFailTheRow_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("flag as text") << QByteArray(R"({"show_on_ui":"1"})");
        QTest::addRow("title as number") << QByteArray(R"({"title":5})");
        QTest::addRow("thumbnail slot as number") << QByteArray(R"({"thumbnail_s3_url_map":{"thumbnail_app":3}})");
    }
    void wrongKindsFailTheRow()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(VideoLibraryFormatError, VideoItem::fromJson(*tryParseJson(json)));
    }

    void renderableMediaAndSharing()
    {
        // Addresses made only of spaces count as missing, for the thumbnail as well as for
        // sharing.
        auto v = VideoItem::fromJson(row(R"({"thumbnail_s3_url":"   ","share_video_url":"  "})"));
        QVERIFY(!v.hasRenderableMedia());
        QVERIFY(!v.canShare());
        // Spaces around a real address do not stop it from being shared.
        v.shareVideoUrl = QStringLiteral(" https://share.test/v ");
        QVERIFY(v.canShare());
    }

    void mediaFlagsFromConfig_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<bool>("expected");
        // The value true sits on an inactive entry and the active one carries the text "false", so
        // neither may turn the flag on. Reading any non-empty text as true would fail here.
        QTest::addRow("inactive first, active false text second")
            << QByteArray(R"([{"config_key":"USE_IMAGEKIT","is_active":0,"config_value":true},
                             {"config_key":"USE_IMAGEKIT","is_active":"1","config_value":"false"}])") << false;
        QTest::addRow("active without value") << QByteArray(R"([{"config_key":"USE_IMAGEKIT","is_active":true}])") << false;
        // Entries that are not objects are passed over without ending the search, and the text "1"
        // counts as on.
        QTest::addRow("non-objects skipped, text 1")
            << QByteArray(R"([3,"x",{"config_key":"USE_IMAGEKIT","is_active":1,"config_value":"1"}])") << true;
        // Text values are compared with their case, so "True" leaves the flag off.
        QTest::addRow("True is not truthy")
            << QByteArray(R"([{"config_key":"USE_IMAGEKIT","is_active":1,"config_value":"True"}])") << false;
        QTest::addRow("other key") << QByteArray(R"([{"config_key":"X","is_active":1,"config_value":true}])") << false;
    }
    void mediaFlagsFromConfig()
    {
        QFETCH(QByteArray, entries);
        QFETCH(bool, expected);
        QCOMPARE(homepageMediaFlagsFromConfigEntries(*tryParseJson(entries)).useImageKit, expected);
    }

    void sectionOrderAndSearch()
    {
        // The input order differs from the expected one on purpose. The padded " 1 " equals "1",
        // so jan and mar tie on sequence and only their creation dates can separate them.
        const std::vector<VideoItem> videos = {
            video("two", "b", QStringLiteral("2")),
            video("none", "z"),
            video("jan", "intro", QStringLiteral("1"), QStringLiteral("2024-01-01 10:00:00")),
            video("mar", "INTRODUCTION", QStringLiteral(" 1 "), QStringLiteral("2024-03-01 09:00:00")),
        };
        // Rows without a sequence come first, then ascending sequences, and equal sequences put
        // the newest first: none, then mar (March) before jan (January), then two.
        QCOMPARE(keysOf(visibleVideoLibraryItems(QStringLiteral("a"), videos)),
                 (QStringList{"none", "mar", "jan", "two"}));
        // The search text is trimmed and ignores case, so "  Intro " finds both "intro" and
        // "INTRODUCTION". The matches keep the section order.
        QCOMPARE(keysOf(visibleVideoLibraryItems(QStringLiteral("a"), videos, QStringLiteral("  Intro "))),
                 (QStringList{"mar", "jan"}));
        // The watch list keeps its order, also under a search.
        QCOMPARE(keysOf(visibleVideoLibraryItems(kVideoLibraryWatchListKey, videos, QStringLiteral("intro"))),
                 (QStringList{"jan", "mar"}));
        // The title matches the search, so only the visibility check can remove this row.
        auto hidden = video("h", "intro hidden");
        hidden.showOnUi = 0;
        QVERIFY(visibleVideoLibraryItems(QStringLiteral("a"), {hidden}, QStringLiteral("intro")).empty());
        // The first video is taken after sorting: "none" is second in the input but first in the
        // section.
        QCOMPARE(firstVisibleVideoInSection(QStringLiteral("a"), videos)->key(), QStringLiteral("none"));
    }

    void durations_data()
    {
        // Values are raw JSON, so numbers, text, booleans and null can share one column and go
        // through the same parser.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("59") << QByteArray("59") << "0:59";
        // Fractions of a second are dropped: 61.9 becomes 61 seconds, which is 1 minute and 1
        // second.
        QTest::addRow("61.9") << QByteArray("61.9") << "1:01";
        QTest::addRow("3600") << QByteArray("3600") << "1:00:00";
        // 3725 is 3600 + 120 + 5, so 1 hour, 2 minutes and 5 seconds. Once there are hours, the
        // minutes are padded to two digits.
        QTest::addRow("3725") << QByteArray("3725") << "1:02:05";
        // Values below zero are held at zero, so no minus sign is shown.
        QTest::addRow("negative") << QByteArray("-5") << "0:00";
        // Text is taken as already formatted and returned unchanged.
        QTest::addRow("text") << QByteArray("\"12:30\"") << "12:30";
        QTest::addRow("boolean") << QByteArray("true") << "";
        QTest::addRow("null") << QByteArray("null") << "";
    }
    void durations()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QCOMPARE(formatVideoDuration(*tryParseJson(value)), expected);
    }

    void titlesAndCounts()
    {
        // Labels are trimmed. One made only of spaces is no label, so the title falls back to the
        // section key, here "blank".
        const auto labels = videoLibrarySectionLabels({VideoLibraryTag{"1", " Basics ", "", "", "basics", 1, 1},
                                                       VideoLibraryTag{"2", "   ", "", "", "blank", 1, 1}});
        QCOMPARE(videoLibrarySectionTitle(QStringLiteral("basics"), labels), QStringLiteral("Basics"));
        QCOMPARE(videoLibrarySectionTitle(QStringLiteral("blank"), labels), QStringLiteral("blank"));
        // The watch list has no tag among these labels; its title is fixed.
        QCOMPARE(videoLibrarySectionTitle(kVideoLibraryWatchListKey, labels), QStringLiteral("MY WATCHLIST"));
        QCOMPARE(formatVideoViewCount(1), QStringLiteral("1 view"));
        QCOMPARE(formatVideoViewCount(0), QStringLiteral("0 views"));
        QCOMPARE(formatVideoViewCount(12), QStringLiteral("12 views"));
    }

    void insertionBySequence()
    {
        // The row with sequence "x" is not a number and sits in the middle on purpose: the search
        // has to step over it without stopping.
        std::vector<VideoItem> list = {video("a", "a", QStringLiteral("1")), video("x", "x", QStringLiteral("x")),
                                       video("b", "b", QStringLiteral("2")), video("c", "c", QStringLiteral("2")),
                                       video("d", "d", QStringLiteral("5"))};
        // 2 passes 1, the unreadable row and both 2s, then stops before 5 at index 4. Stopping at
        // the first equal sequence would give 2 and put a new video ahead of older ones with the
        // same number.
        QCOMPARE(insertIndexBySequence(list, video("n", "n", QStringLiteral("2"))), std::size_t(4));
        // A new video whose own sequence cannot be read goes to the end.
        QCOMPARE(insertIndexBySequence(list, video("n", "n", QStringLiteral("x"))), list.size());
        QCOMPARE(insertIndexBySequence(list, video("n", "n", QStringLiteral("0"))), std::size_t(0));
    }

    void patchedVideoMovesBetweenSections()
    {
        // The same video stands in the watch list and in "a", as on a loaded panel, so one patch
        // has to deal with both copies.
        auto moved = video("m", "moved", QStringLiteral("2"), std::nullopt, QStringLiteral("a"));
        moved.isInWatchList = true;
        const VideoPanel panel = {
            {kVideoLibraryWatchListKey, {moved}},
            {QStringLiteral("a"), {moved, video("a1", "a1", QStringLiteral("1"), std::nullopt, QStringLiteral("a"))}},
            {QStringLiteral("b"), {video("b1", "b1", QStringLiteral("1")), video("b3", "b3", QStringLiteral("3"))}},
        };
        auto next = moved;
        next.tags = QStringLiteral("b");
        next.title = QStringLiteral("moved again");
        // A null flag means the incoming row says nothing about the watch list, which is different
        // from false. The patch has to take the flag from the copy already on the panel.
        next.isInWatchList = Json();
        const auto out = patchVideosOnPanel(panel, {next}, {"a", "b"});
        QCOMPARE(keysOf(list(out, "a")), QStringList{"a1"});
        // The video left "a" because its tags now name "b", and its sequence 2 files it between 1
        // and 3.
        QCOMPARE(keysOf(list(out, "b")), (QStringList{"b1", "m", "b3"}));
        QVERIFY(list(out, "b")[1].inWatchListFlag()); // the flag carried over from the panel
        // The watch-list copy is updated too, although the row's tags do not name that section.
        QCOMPARE(list(out, kVideoLibraryWatchListKey).front().title, QStringLiteral("moved again"));

        // Hiding is done by patching with a row that is not shown; the video then leaves the watch
        // list as well as its section.
        auto gone = next;
        gone.showOnUi = 0;
        const auto hidden = patchVideosOnPanel(out, {gone}, {"a", "b"});
        QCOMPARE(keysOf(list(hidden, "b")), (QStringList{"b1", "b3"}));
        QVERIFY(list(hidden, kVideoLibraryWatchListKey).empty());
        QCOMPARE(sectionKeys(hidden), sectionKeys(out)); // emptied sections stay
    }

    void patchCreatesMissingSectionsInTagOrder()
    {
        // The panel lacks "a" and "b". Section "b" is created because a video names it and goes
        // before "c" to follow the tag order. "a" gets no video and is not created, and "zzz" is
        // not among the known tags, so its video is filed nowhere.
        const VideoPanel panel = {{kVideoLibraryWatchListKey, {}}, {QStringLiteral("c"), {}}};
        const auto out = patchVideosOnPanel(
            panel, {video("n", "n", std::nullopt, std::nullopt, "b"), video("q", "q", std::nullopt, std::nullopt, "zzz")},
            {"a", "b", "c"});
        QCOMPARE(sectionKeys(out), (QStringList{kVideoLibraryWatchListKey, "b", "c"}));
        // A row without any key cannot be matched and leaves the panel unchanged.
        QCOMPARE(patchVideosOnPanel(panel, {VideoItem{}}, {"a"}), panel);
    }

    void tagsPatch()
    {
        // b and b2 share their first field and differ in the second, so tags are matched on the
        // first. A match is replaced in its place, and an unknown tag such as c is added at the
        // end.
        const VideoLibraryTag a{"A", "a"}, b{"B", "b"}, b2{"B", "b2"}, c{"C", "c"};
        QCOMPARE(patchVideoLibraryTags({a, b}, {b2, c}), (std::vector<VideoLibraryTag>{a, b2, c}));
    }

    void watchlistPatch()
    {
        const VideoPanel panel = {{QStringLiteral("a"), {video("v", "v")}}};
        // The id is trimmed before matching. The panel has no watch list yet, so the section is
        // created at the end, and the video's flag is set both there and in its own section.
        const auto added = patchIsInWatchlistOnPanel(panel, QStringLiteral(" v "), true);
        QCOMPARE(sectionKeys(added), (QStringList{"a", kVideoLibraryWatchListKey}));
        QVERIFY(list(added, kVideoLibraryWatchListKey).front().inWatchListFlag());
        QVERIFY(list(added, "a").front().inWatchListFlag());
        // Removing takes the row out of the watch list, but in section "a" the row stays and only
        // its flag is cleared.
        const auto removed = patchIsInWatchlistOnPanel(added, QStringLiteral("v"), false);
        QVERIFY(list(removed, kVideoLibraryWatchListKey).empty());
        QVERIFY(!list(removed, "a").front().inWatchListFlag());
        // An empty panel has no row to copy into the watch list, so no section is created.
        QVERIFY(patchIsInWatchlistOnPanel({}, QStringLiteral("v"), true).empty());
    }

    void viewCountPatches()
    {
        // The same video is in two sections, to tell the patch for one section from the patch for
        // all of them.
        const VideoPanel panel = {{QStringLiteral("a"), {video("v", "v")}}, {QStringLiteral("b"), {video("v", "v")}}};
        // A section key that is not on the panel changes nothing; the count does not spill over to
        // other sections holding the video.
        QCOMPARE(patchVideoViewCountOnPanelByTag(panel, QStringLiteral("missing"), QStringLiteral("v"), 5), panel);
        const auto one = patchVideoViewCountOnPanelByTag(panel, QStringLiteral("a"), QStringLiteral("v"), 5);
        QCOMPARE(list(one, "a").front().viewCount, 5);
        QCOMPARE(list(one, "b").front().viewCount, 0);
        const auto all = patchVideoViewCountOnPanel(panel, QStringLiteral("v"), 9);
        QCOMPARE(list(all, "b").front().viewCount, 9);
    }

    void videoAddressesEncodeTheSection_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("imageKit");
        QTest::addColumn<int>("large");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("expected");
        // With the CDN on, the part up to and including the bucket is replaced by the base
        // address, so only intro/a.mp4 is carried over.
        const QString storage = QStringLiteral("https://x.store.test/storage/v1/object/public/video-library/intro/a.mp4");
        // The large variant adds tr=orig after the tag, but only on the CDN: the "no cdn" row also
        // asks for large and gets the tag alone.
        QTest::addRow("cdn, large") << storage << true << 1 << "basics"
                                    << "https://ik.test/video-library/intro/a.mp4?tag=basics&tr=orig";
        QTest::addRow("cdn") << storage << true << 0 << "basics" << "https://ik.test/video-library/intro/a.mp4?tag=basics";
        QTest::addRow("no cdn") << storage << false << 1 << "basics" << storage + "?tag=basics";
        // An address that already has a query is extended with "&", and its own parameters stay in
        // front.
        QTest::addRow("no cdn, query") << storage + "?v=2" << false << 0 << "basics" << storage + "?v=2&tag=basics";
        // For a host that is not a storage domain, the whole path p/a.mp4 moves to the CDN
        // together with its query.
        QTest::addRow("other host") << "https://media.test/p/a.mp4?s=1" << true << 0 << "b"
                                    << "https://ik.test/video-library/p/a.mp4?s=1&tag=b";
        // The key is percent-encoded: a raw "&" would end the tag value at "how to " and start
        // another parameter.
        QTest::addRow("key with & and space") << storage << false << 0 << "how to & why"
                                              << storage + "?tag=how%20to%20%26%20why";
        // An address without a host is returned as it came, without even the tag; the same goes
        // for a host without a path in the next row.
        QTest::addRow("relative") << "/a.mp4" << true << 0 << "b" << "/a.mp4";
        QTest::addRow("empty path") << "https://media.test" << true << 0 << "b" << "https://media.test";
        // Only public storage paths are rewritten. A signed one keeps its host, path and token
        // exactly and gets no tag.
        QTest::addRow("signed storage") << "https://x.store.test/storage/v1/object/sign/b/a.mp4?token=t" << true << 0
                                        << "b" << "https://x.store.test/storage/v1/object/sign/b/a.mp4?token=t";
    }
    void videoAddressesEncodeTheSection()
    {
        QFETCH(QString, url);
        QFETCH(bool, imageKit);
        QFETCH(int, large);
        QFETCH(QString, section);
        QFETCH(QString, expected);
        // Has to exist before the transform runs, because the expected CDN addresses depend on the
        // base address and storage domain it sets.
        MediaSettingsScope scope;
        QCOMPARE(transformVideoLibraryVideoUrl(url, HomepageMediaFlags{imageKit}, large, section),
                 std::optional<QString>(expected));
    }

    void imageAndHoverAddresses()
    {
        MediaSettingsScope scope;
        // The bucket here is "b", and it disappears from the CDN address: only t.png is appended
        // to the base, and the query w=1 is kept.
        const QString thumb = QStringLiteral("https://store.test/storage/v1/object/public/b/t.png?w=1");
        // Images get the format and quality parameters added to their query; hover videos from the
        // same address, checked below, do not.
        QCOMPARE(*transformVideoLibraryImageUrl(thumb, {true}), QStringLiteral("https://ik.test/video-library/t.png?w=1&tr=f-webp,q-80"));
        QCOMPARE(*transformVideoLibraryImageUrl(thumb, {false}), thumb);
        QCOMPARE(transformHoverVideoUrl(thumb, {true}), QStringLiteral("https://ik.test/video-library/t.png?w=1"));
        // A relative name has no host to replace and is returned unchanged.
        QCOMPARE(transformHoverVideoUrl(QStringLiteral("clip.mp4"), {true}), QStringLiteral("clip.mp4"));
    }

    void mediaOnlyOverHttps_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("https") << "https://cdn.test/a.mp4" << true;
        QTest::addRow("http remote") << "http://cdn.test/a.mp4" << false;
        // Plain http is accepted only for the local machine, by IPv4, IPv6 or name, and a port
        // makes no difference.
        QTest::addRow("http loopback v4") << "http://127.0.0.1:5000/a.mp4" << true;
        QTest::addRow("http loopback v6") << "http://[::1]:5000/a.mp4" << true;
        QTest::addRow("http localhost") << "http://localhost/a.mp4" << true;
        // The host starts with the loopback address but is a different name, so the whole host has
        // to be compared; a prefix check would let it through.
        QTest::addRow("http look-alike host") << "http://127.0.0.1.evil.test/a.mp4" << false;
        QTest::addRow("file") << "file:///etc/passwd" << false;
        // Without a scheme there is nothing to accept, so relative names are refused here,
        // although the address transforms return them unchanged.
        QTest::addRow("relative") << "a.mp4" << false;
    }
    void mediaOnlyOverHttps()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedVideoLibraryMediaUrl(url), allowed);
    }

    void shareEmail_data()
    {
        QTest::addColumn<QString>("text");
        // An empty expected text stands for no error, since the test turns a missing message into
        // an empty string.
        QTest::addColumn<QString>("expected");
        QTest::addRow("ok") << "a.b@acme.com" << "";
        // The ending is compared with its case, so "COM" is refused where "com" passes.
        QTest::addRow("capital ending") << "a@acme.COM" << "Please enter valid email address";
        // Well formed, but the ending is not an accepted one. That gives another message than an
        // address without a dot, which fails the format check.
        QTest::addRow("io") << "a@acme.io" << "Please enter valid email address";
        QTest::addRow("no dot") << "a@acme" << "Invalid Email Format";
        // Blank input gives no error, so a caller that needs an address has to check for emptiness
        // itself.
        QTest::addRow("spaces") << "   " << "";
        QTest::addRow("co.in") << " a@acme.co.in " << "";
    }
    void shareEmail()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(validateVideoLibraryShareEmail(text).value_or(QString()), expected);
    }

    void socialShare()
    {
        // The link is trimmed and then encoded as a whole, so its own ":", "/", space and "&" stay
        // inside the url parameter.
        QCOMPARE(*buildVideoLibrarySocialShareUrl(QStringLiteral("x"), QStringLiteral(" https://s.test/a b&c ")),
                 QStringLiteral("https://x.com/intent/tweet?url=https%3A%2F%2Fs.test%2Fa%20b%26c"));
        QCOMPARE(*buildVideoLibrarySocialShareUrl(QStringLiteral("facebook"), QStringLiteral("l")),
                 QStringLiteral("https://www.facebook.com/sharer/sharer.php?u=l"));
        // Email is not a social target and yields no address, and neither does a blank link.
        QVERIFY(!buildVideoLibrarySocialShareUrl(QStringLiteral("email"), QStringLiteral("l")));
        QVERIFY(!buildVideoLibrarySocialShareUrl(QStringLiteral("x"), QStringLiteral("  ")));
    }

    // The steps build on one session, so their order matters: the position and the count set early
    // are checked after later selections.
    void sessionSelection()
    {
        VideoLibrarySessionNotifier session;
        auto raised = video("v", "v");
        raised.viewCount = 3;
        // "a" is empty, and the video v is in both "b" and "c". That makes "b" the first section
        // with something to select and v a link with two possible targets.
        const VideoPanel panel = {{QStringLiteral("a"), {}}, {QStringLiteral("b"), {raised, video("w", "w", "9")}},
                                  {QStringLiteral("c"), {raised}}};
        session.openPip(30000);
        session.selectSection(QStringLiteral("a"), panel);
        QVERIFY(!session.state().selectedVideo);
        QCOMPARE(session.state().seekTimeMs, 30000); // kept by a section change
        // Set before "b" is selected: selecting v would seed its own count of 3, and the 8 already
        // stored has to win.
        session.setInteractedViewCount(QStringLiteral("v"), 8);
        session.selectSection(QStringLiteral("b"), panel);
        QCOMPARE(session.state().selectedVideo->key(), QStringLiteral("v"));
        QCOMPARE(session.state().interactedViewCounts.value("v"), 8); // never overwritten by seeding
        // video() gives no share address, so the request is ignored and no share target is set.
        session.openShare(video("n", "n"));
        QVERIFY(!session.state().shareTarget);

        // A deep link to a video in two sections lands in the first one.
        session.setPendingDeepLink(QStringLiteral(" v "));
        // Setting a deep link drops the counts collected so far, including the 8 for v.
        QVERIFY(session.state().interactedViewCounts.isEmpty());
        // The link was trimmed to "v", which is first found in "b". Resolving it also clears it,
        // so a later call does not jump back to the same video.
        session.ensureDefaultSelection(panel);
        QCOMPARE(session.state().selectedSection, std::optional<QString>(QStringLiteral("b")));
        QVERIFY(!session.state().pendingDeepLink);
        // An unknown id falls back to the first visible video.
        session.setPendingDeepLink(QStringLiteral("ghost"));
        session.ensureDefaultSelection(panel);
        QCOMPARE(session.state().selectedVideo->key(), QStringLiteral("v"));
    }

    void refreshKeepsThePosition()
    {
        VideoLibrarySessionNotifier session;
        const VideoPanel panel = {{QStringLiteral("a"), {video("v", "v")}}};
        session.selectVideo(QStringLiteral("a"), panel[0].videos[0]);
        // Stores 42 seconds as the position to resume from, given in milliseconds.
        session.closePip(42000);
        auto renamed = panel;
        renamed[0].videos[0].title = QStringLiteral("renamed");
        // Swaps in the panel's newer row for the selected video and leaves the position alone.
        // Selecting the video afresh is a separate path; a background refresh must not send the
        // viewer back to the start.
        session.refreshSelectedVideoFromPanel(renamed);
        QCOMPARE(session.state().selectedVideo->title, QStringLiteral("renamed"));
        QCOMPARE(session.state().seekTimeMs, 42000);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestVideoLibraryRules)
#include "tst_video_library_rules.moc"
