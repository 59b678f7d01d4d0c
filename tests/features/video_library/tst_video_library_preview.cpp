// The admin preview's merge of an unsaved video into the loaded library, and
// the fixed holder that serves it without loading, counting or sending.

#include "features/video_library/video_library_preview.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::runTask;

namespace {

// Uses one string as id, videoId and title, so a row appears in the expected text under a single
// name. isActive is fixed at 1, which leaves showOnUi as the one switch for hiding a row.
VideoItem previewClip(const QString& id, const QString& tag, std::optional<QString> sequence = std::nullopt,
                      std::int64_t views = 0, bool visible = true)
{
    VideoItem v;
    v.id = id;
    v.videoId = id;
    v.title = id;
    v.tags = tag;
    v.showOnUi = visible ? 1 : 0;
    v.isActive = 1;
    v.sequence = std::move(sequence);
    v.viewCount = views;
    return v;
}

// Apart from the key, only showOnApp varies; library() passes 0 to get a section that is loaded
// but not shown.
VideoLibraryTag previewTag(const QString& key, std::int64_t showOnApp = 1)
{
    return VideoLibraryTag{key, QStringLiteral("Tag ") + key, "", "", key, 1, showOnApp};
}

// The draft as the admin form builds it: "preview:<id or new>:<section>".
VideoLibraryPreviewSource draftOf(std::optional<QString> id, QStringList sections, bool show = true,
                                  std::optional<QString> sequence = QStringLiteral("2.0"))
{
    VideoLibraryPreviewSource d;
    d.videoId = id;
    d.sectionKeys = std::move(sections);
    d.showInLibrary = show;
    // Captures by value because the function object outlives this call: it goes back inside the
    // draft and runs later, during the merge. sections was moved from above, so the section has to
    // come in as an argument.
    d.toVideoItem = [id, show, sequence](const QString& section, std::optional<std::int64_t> views) {
        VideoItem v;
        // With no id, section "a" gives "preview:new:a"; id "x" in section "b" gives
        // "preview:x:b". Having the section in the id keeps copies of one draft apart when it is
        // filed in several sections.
        v.id = QStringLiteral("preview:") + id.value_or(QStringLiteral("new")) + QLatin1Char(':') + section;
        // The fallback id equals no id in library(), so a new draft cannot be taken for an edit of
        // a loaded row.
        v.videoId = id.value_or(QStringLiteral("preview-video"));
        v.title = QStringLiteral("Draft");
        v.showOnUi = show ? 1 : 0;
        v.isActive = 1;
        v.sequence = sequence;
        // A missing count becomes 0, which describePanel() leaves out of its text.
        v.viewCount = views.value_or(0);
        v.tags = section;
        return v;
    };
    return d;
}

// "section:id,id;section:..." with each id's view count after "@" when not 0.
QString describePanel(const VideoPanel& panel)
{
    QStringList parts;
    for (const auto& s : panel) {
        QStringList ids;
        for (const auto& v : s.videos)
            ids << (v.id + (v.viewCount ? QStringLiteral("@") + QString::number(v.viewCount) : QString()));
        parts << s.key + QLatin1Char(':') + ids.join(QLatin1Char(','));
    }
    // A section without videos still prints its key and colon, as in "watchList:", so the text
    // tells an emptied section from a missing one.
    return parts.join(QLatin1Char(';'));
}

// Builds a fresh value on each call, so a test can compare against a second call to see whether
// its own copy was changed. Tag "c" has no section in the panel, "off" has a section but is not
// shown, and "x" sits in both the watch list and "a". The sequences 1, 3 and 5 in "a" leave gaps
// for a draft to land in.
VideoLibraryData library()
{
    VideoLibraryData lib;
    lib.tags = {previewTag("a"), previewTag("b"), previewTag("c"), previewTag("off", 0)};
    lib.panel = {
        {kVideoLibraryWatchListKey, {previewClip("x", "a", "1", 9)}},
        {"a", {previewClip("p", "a", "1"), previewClip("x", "a", "3", 9), previewClip("q", "a", "5")}},
        {"b", {previewClip("r", "b", "2"), previewClip("hidden", "b", "4", 0, false)}},
        {"off", {previewClip("s", "off")}},
    };
    return lib;
}

// Counts reads and writes alike in one counter. QCoro::Task starts running when the method is
// called, so a call is counted even if its task is never awaited.
class CountingApi : public VideoLibraryApi {
public:
    int calls = 0;
    QCoro::Task<std::vector<VideoLibraryTag>> fetchTags() override { ++calls; co_return std::vector<VideoLibraryTag>{}; }
    QCoro::Task<VideoPanel> fetchVideosByTags(QStringList) override { ++calls; co_return VideoPanel{}; }
    QCoro::Task<void> saveViewCount(QString, QString) override { ++calls; co_return; }
    QCoro::Task<void> updateWatchlist(bool, QString) override { ++calls; co_return; }
    QCoro::Task<void> saveShareVideoAnalytics(QString, QString, std::optional<QString>) override { ++calls; co_return; }
};

} // namespace

// Qt Test runs each private slot as a test, except that merge_data() supplies the rows and merge()
// runs once for each of them.
class TestVideoLibraryPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<std::optional<QString>>("videoId");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("show");
        QTest::addColumn<std::optional<QString>>("sequence");
        QTest::addColumn<QString>("expected");

        // A typed empty optional, because QTest compares the type of each streamed value with its
        // column and std::nullopt has a type of its own.
        const std::optional<QString> none;
        // Hidden sections and videos drop out; the new draft goes before the first greater sequence.
        QTest::newRow("new video filed by sequence")
            << none << QStringList{"a"} << true << std::optional<QString>("2")
            << "watchList:x@9;a:p,preview:new:a,x@9,q;b:r";
        // Section "b" holds r at 2 and a hidden row at 4. The draft at 2 passes r because 2 is not
        // greater than 2, and the hidden row is gone from the result.
        QTest::newRow("equal sequence goes after the existing one")
            << none << QStringList{"b"} << true << std::optional<QString>("2")
            << "watchList:x@9;a:p,x@9,q;b:r,preview:new:b";
        // Without a sequence the draft follows even q, whose sequence 5 is the highest in "a".
        QTest::newRow("no sequence appends") << none << QStringList{"a"} << true << none
                                             << "watchList:x@9;a:p,x@9,q,preview:new:a;b:r";
        // The padded " c " is trimmed to match tag "c", and the empty key is skipped and creates
        // no section.
        QTest::newRow("a visible section without videos is created at the end")
            << none << QStringList{" c ", ""} << true << std::optional<QString>("2")
            << "watchList:x@9;a:p,x@9,q;b:r;c:preview:new:c";
        // The tag exists but has showOnApp 0, so the draft is not filed, and the loaded section
        // "off" with its row s is missing from the result too.
        QTest::newRow("a section that is not shown gets nothing")
            << none << QStringList{"off"} << true << std::optional<QString>("2") << "watchList:x@9;a:p,x@9,q;b:r";
        // An edited row moves from a to b with its view count, and replaces its watch-list entry.
        QTest::newRow("edited video moves with its view count")
            << std::optional<QString>("x") << QStringList{"b"} << true << std::optional<QString>("3")
            << "watchList:preview:x:watchList@9;a:p,q;b:r,preview:x:b@9";
        // Not shown in the library: filed nowhere, and its watch-list entry is hidden too.
        QTest::newRow("draft hidden from the library")
            << std::optional<QString>("x") << QStringList{"a"} << false << std::optional<QString>("3")
            << "watchList:;a:p,q;b:r";
    }

    void merge()
    {
        QFETCH(std::optional<QString>, videoId);
        QFETCH(QStringList, sections);
        QFETCH(bool, show);
        QFETCH(std::optional<QString>, sequence);
        QFETCH(QString, expected);
        const VideoLibraryData before = library();
        const VideoLibraryData merged = buildVideoLibraryPreview(before, draftOf(videoId, sections, show, sequence));
        QCOMPARE(describePanel(merged.panel), expected);
        // The tag list passes through whole, including "off", whose section the merge leaves out
        // of the panel.
        QCOMPARE(merged.tags, before.tags);
        QCOMPARE(before, library()); // the loaded library is not touched
    }

    void previewHolderServesTheLibraryAndSendsNothing()
    {
        auto api = std::make_shared<CountingApi>();
        // Replaces the API for the whole container, so a request made through the provider by the
        // holder or the session would raise calls.
        ProviderContainer container{{videoLibraryApiProvider.overrideWithValue(
            std::make_shared<VideoLibraryApiHandle>(VideoLibraryApiHandle{api}))}};
        PreviewVideoLibraryDataNotifier holder(container, library());
        // Data is present straight after construction, before whenLoaded() has been awaited.
        QVERIFY(holder.state().hasData());
        QCOMPARE(holder.state().data->panel, library().panel);
        runTask(holder.whenLoaded());
        runTask(holder.retry());
        runTask(holder.recordViewCountForSelection(previewClip("p", "a")));
        runTask(holder.toggleWatchlist(true, QStringLiteral("p")));
        // Applied to the panel, this message would mark p as watched; the comparison below
        // requires that the panel stays as it was.
        holder.handleRealtime(QStringLiteral("video/watchlist"),
                              Json{{"payload", {{"video_id", "p"}, {"is_in_watchlist", true}}}});
        QCOMPARE(holder.state().data->panel, library().panel);
        QCOMPARE(api->calls, 0);
        // The session lives in the same container, and the toggle must not leave it marked as
        // busy.
        QVERIFY(!container.read(videoLibrarySessionProvider).state().watchlistUpdating);
    }

    // Here a write ends in an error, while the holder's actions above finish normally and do
    // nothing. The call sits inside the macro together with runTask(), so the check holds whether
    // the error comes from the call or from awaiting its task.
    void previewApiRefusesEveryWrite()
    {
        VideoLibraryPreviewApi api;
        QVERIFY_THROWS_EXCEPTION(VideoLibraryPreviewOnlyError,
                                 runTask(api.saveShareVideoAnalytics("email", "x", QStringLiteral("a@b.com"))));
        QVERIFY_THROWS_EXCEPTION(VideoLibraryPreviewOnlyError, runTask(api.updateWatchlist(true, "x")));
        QVERIFY_THROWS_EXCEPTION(VideoLibraryPreviewOnlyError, runTask(api.saveViewCount("1", "x")));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestVideoLibraryPreview)
#include "tst_video_library_preview.moc"
