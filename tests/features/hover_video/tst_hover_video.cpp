/*
 * Tests hover help videos from caption text through to playback, with fakes in place of the media
 * player and the caption download. Caption bytes are parsed into cues, which are then looked up by
 * a position in milliseconds. In the session tests a ProviderContainer holds the configuration,
 * the hovered id and the media flags, and the address to play is worked out from these when it is
 * read. The player tests hand addresses straight to the controller and check what reaches the
 * fakes. Captions load asynchronously, so those tests wait or run the event loop before they
 * compare cues.
 */
#include "core/async/async.h"
#include "features/hover_video/hover_video_panel_position.h"
#include "features/hover_video/hover_video_player_controller.h"
#include "features/hover_video/hover_video_session.h"
#include "features/hover_video/webvtt.h"
#include "features/video_library/video_library_media.h"
#include "features/video_library/video_library_session.h"
#include "support/async_test.h"

#include <QtTest>

#include <map>

using namespace ferrolyn;

namespace {

// Cue timing with and without hours, a two-line cue with markup, cue
// settings, a NOTE block, a cue whose timing is malformed and one that ends
// before it starts.
const char* const kCaptions =
    "WEBVTT - hover help\r\n"
    "Kind: captions\r\n"
    "\r\n"
    "NOTE written by the help team\r\n"
    "\r\n"
    "intro\r\n"
    "00:00.500 --> 00:02.000\r\n"
    "Welcome to <b>Ferrolyn</b>\r\n"
    "\r\n"
    "00:00:02.000 --> 00:00:04.250 align:center line:90%\r\n"
    "Price steel\r\n"
    "in &lt;seconds&gt; &amp; more\r\n"
    "\r\n"
    "broken\r\n"
    "00:04.x00 --> 00:05.000\r\n"
    "never shown\r\n"
    "\r\n"
    "00:06.000 --> 00:05.000\r\n"
    "backwards\r\n"
    "\r\n"
    "01:00:00.000 --> 01:00:01.000\r\n"
    "An hour in\r\n";

// Records stop and play in one list, so a test can check their order as well as their number. The
// tests declare it before the player that uses it, so it is destroyed after the player.
struct FakeMedia : HoverVideoMedia {
    QStringList calls;
    void stop() override { calls.push_back(QStringLiteral("stop")); }
    void play(const QString& url) override { calls.push_back(QStringLiteral("play ") + url); }
};

// Caption files served from memory; a file can be held back until released.
struct FakeCaptions {
    // Content by URL. A URL that is not in the map makes the fetch throw, which stands for a
    // failed download.
    std::map<QString, QByteArray> files;
    // A fetch for a URL listed here is suspended until the test completes its gate, which lets a
    // test choose the order in which downloads finish.
    std::map<QString, std::shared_ptr<Completer<void>>> gates;
    // Filled before any wait or failure, so a held or missing file still counts as asked for.
    QStringList fetched;
    // The returned function keeps a pointer to this object, so the object has to outlive the
    // function and every fetch still running.
    HoverVideoCaptionFetcher fetcher()
    {
        // The URL is taken by value because the coroutine may still need it after a suspension,
        // when the caller's string could be gone.
        return [this](QString url) -> QCoro::Task<QByteArray> {
            fetched.push_back(url);
            if (auto it = gates.find(url); it != gates.end()) {
                // A copy of the shared pointer keeps the completer alive for as long as this fetch
                // waits on it.
                auto gate = it->second;
                co_await *gate;
            }
            const auto it = files.find(url);
            if (it == files.end())
                throw std::runtime_error("404");
            QByteArray data = it->second;
            co_return data;
        };
    }
};

} // namespace

// The tests share no members: each one builds its own container or fakes. The exception is the
// static media settings override, which libraryWiring() sets and has to take back.
class TestHoverVideo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void webVttCues()
    {
        const auto cues = parseWebVtt(QByteArray(kCaptions));
        // Five cue blocks go in. The malformed one and the backwards one are dropped, and the
        // header lines, the NOTE block and the "intro" identifier yield no cues.
        QCOMPARE(cues.size(), std::size_t(3));
        QCOMPARE(cues[0], (WebVttCue{500, 2000, QStringLiteral("Welcome to Ferrolyn")}));
        // Both text lines form one cue, joined by a line break, and the settings after the end
        // time do not reach the text.
        QCOMPARE(cues[1], (WebVttCue{2000, 4250, QStringLiteral("Price steel\nin <seconds> & more")}));
        QCOMPARE(cues[2].startMs, std::int64_t(3600000));

        // Without the signature nothing is read, even if the cues are well formed. "WEBVTTX" shows
        // that the word must end there, while kCaptions shows that a blank and more text may
        // follow it.
        QVERIFY(parseWebVtt("1\n00:00.000 --> 00:01.000\nno signature\n").empty());
        QVERIFY(parseWebVtt("WEBVTTX\n\n00:00.000 --> 00:01.000\nx\n").empty());
        QVERIFY(parseWebVtt(QByteArray()).empty());
        // Bare arrows, a control character and a byte that is not valid UTF-8 have to be skipped
        // without an error.
        QVERIFY(parseWebVtt(QByteArray("WEBVTT\n\n-->\n\n\x01\xff-->\n")).empty());
    }

    // Timing lines the reader takes or skips: hours of any width, minutes and
    // seconds below 60, three-digit milliseconds, ASCII digits only, and cue
    // settings after an ASCII blank only.
    void webVttTimingLines_data()
    {
        QTest::addColumn<QByteArray>("timing");
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<qint64>("endMs");
        // The largest time without hours: 59 x 60000 + 59 x 1000 + 999 = 3599999.
        QTest::addRow("minutes") << QByteArray("00:01.250 --> 59:59.999") << qint64(1250) << qint64(3599999);
        QTest::addRow("one-digit hours") << QByteArray("1:00:00.000 --> 1:00:00.001") << qint64(3600000)
                                         << qint64(3600001);
        // Leading zeros do not make the hour too large, since its value is still 2. Start and end
        // are equal here, which is accepted; only an end before the start drops the cue.
        QTest::addRow("zero-led hours") << QByteArray("0000000000000000000002:00:00.000 --> 2:00:00.000")
                                        << qint64(7200000) << qint64(7200000);
        // The highest hour taken: 1000000 x 3600000 ms = 3600000000000. One hour more is skipped
        // below.
        QTest::addRow("a million hours") << QByteArray("00:00.000 --> 1000000:00:00.000") << qint64(0)
                                         << qint64(3600000000000);
        QTest::addRow("settings after a tab") << QByteArray("00:00.000 --> 00:01.000\tline:0") << qint64(0) << qint64(1000);
        QTest::addRow("settings after a form feed") << QByteArray("00:00.000 --> 00:01.000\fline:0") << qint64(0)
                                                    << qint64(1000);
        QTest::addRow("settings after a vertical tab") << QByteArray("00:00.000 -->  00:01.000\v align:end") << qint64(0)
                                               << qint64(1000);
        // Marks a line that must give no cue. A parsed start is never negative, so
        // webVttTimingLines() can tell the two kinds of row apart by the sign.
        const qint64 skipped = -1;
        QTest::addRow("past a million hours") << QByteArray("00:00.000 --> 1000001:00:00.000") << skipped << skipped;
        // The number is larger than 64 bits can hold, so it must be refused and not wrap round to
        // a small hour that looks valid.
        QTest::addRow("hours past 64 bits") << QByteArray("00:00.000 --> 99999999999999999999:00:00.000") << skipped
                                            << skipped;
        QTest::addRow("colon without hours") << QByteArray(":00:00.000 --> 00:01.000") << skipped << skipped;
        QTest::addRow("one-digit minutes") << QByteArray("0:00.000 --> 00:01.000") << skipped << skipped;
        // Sixty is not carried over into the next unit; the whole line is skipped.
        QTest::addRow("sixty seconds") << QByteArray("00:60.000 --> 01:01.000") << skipped << skipped;
        QTest::addRow("sixty minutes") << QByteArray("00:00.000 --> 60:00.000") << skipped << skipped;
        QTest::addRow("two-digit milliseconds") << QByteArray("00:00.00 --> 00:01.000") << skipped << skipped;
        QTest::addRow("four-digit milliseconds") << QByteArray("00:00.000 --> 00:01.0000") << skipped << skipped;
        QTest::addRow("comma for the point") << QByteArray("00:00,000 --> 00:01.000") << skipped << skipped;
        QTest::addRow("letter in the hours") << QByteArray("1a:00:00.000 --> 2:00:00.000") << skipped << skipped;
        // These bytes are two Arabic-Indic zeros in UTF-8. A digit test based on Unicode would
        // read them as 00 and accept the line.
        QTest::addRow("Arabic-Indic digits") << QByteArray("\xd9\xa0\xd9\xa0:00.000 --> 00:01.000") << skipped
                                             << skipped;
        // Unicode counts this character and the em space below as spaces, but they are not ASCII
        // blanks, so the end time is followed by stray text and the line fails.
        QTest::addRow("settings after a no-break space")
            << QByteArray("00:00.000 --> 00:01.000\xc2\xa0line:0") << skipped << skipped;
        QTest::addRow("settings after an em space")
            << QByteArray("00:00.000 --> 00:01.000\xe2\x80\x83line:0") << skipped << skipped;
    }
    void webVttTimingLines()
    {
        QFETCH(QByteArray, timing);
        QFETCH(qint64, startMs);
        QFETCH(qint64, endMs);
        // Only the timing line varies; the signature and the text are fixed, so a missing cue can
        // only be due to the timing.
        const auto cues = parseWebVtt("WEBVTT\n\n" + timing + "\ntext\n");
        if (startMs < 0) {
            QVERIFY(cues.empty());
            return;
        }
        QCOMPARE(cues.size(), std::size_t(1));
        QCOMPARE(cues[0], (WebVttCue{startMs, endMs, QStringLiteral("text")}));
    }

    // Tags removed from each '<' to the next '>', entities decoded after.
    void webVttCueText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        QTest::addRow("plain") << QByteArray("Price steel") << QStringLiteral("Price steel");
        QTest::addRow("voice and class tags") << QByteArray("<v Ana><c.loud>Hi</c> there</v>")
                                              << QStringLiteral("Hi there");
        // The tag runs from the first '<' to the first '>' after it, so "<b<c>" goes as one piece
        // and "ad" is left.
        QTest::addRow("a '<' inside a tag") << QByteArray("a<b<c>d") << QStringLiteral("ad");
        // "<b>" is removed, but "<d" has no '>' after it and stays as text.
        QTest::addRow("a '<' never closed") << QByteArray("a<b>c<d") << QStringLiteral("ac<d");
        QTest::addRow("a lone '>'") << QByteArray("a>b<i>c") << QStringLiteral("a>bc");
        // Decoding first would turn this into real tags, and the removal would then leave only
        // "x".
        QTest::addRow("escaped markup stays text") << QByteArray("&lt;b&gt;x&lt;/b&gt;") << QStringLiteral("<b>x</b>");
        // Decoding "&amp;" first would make "&lt;" out of "&amp;lt;", and the next step would turn
        // that into '<'. Done last, each text is decoded just once.
        QTest::addRow("ampersand decoded last") << QByteArray("&amp;lt; &amp;amp;") << QStringLiteral("&lt; &amp;");
        QTest::addRow("spaces and marks") << QByteArray("a&nbsp;b&lrm;c&rlm;")
                                          << QStringLiteral("a\u00A0b\u200Ec\u200F");
    }
    void webVttCueText()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        const auto cues = parseWebVtt("WEBVTT\n\n00:00.000 --> 00:01.000\n" + line + "\n");
        QCOMPARE(cues.size(), std::size_t(1));
        QCOMPARE(cues[0].text, text);
    }

    // A cue covers its start but not its end. At 2000 the first cue has ended and the second has
    // begun, so exactly one text is shown where two cues meet.
    void captionAtPosition_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("text");
        QTest::addRow("before the first cue") << qint64(0) << "";
        QTest::addRow("start is inclusive") << qint64(500) << "Welcome to Ferrolyn";
        QTest::addRow("end is exclusive, next begins") << qint64(2000) << "Price steel\nin <seconds> & more";
        // Lies after the second cue's end at 4250 and before 5000, where the malformed cue would
        // have ended.
        QTest::addRow("malformed cue never shows") << qint64(4500) << "";
        // Lies between the backwards cue's two times, 5000 and 6000.
        QTest::addRow("backwards cue never shows") << qint64(5500) << "";
        QTest::addRow("an hour in") << qint64(3600500) << "An hour in";
    }
    void captionAtPosition()
    {
        QFETCH(qint64, position);
        QFETCH(QString, text);
        QCOMPARE(webVttTextAt(parseWebVtt(QByteArray(kCaptions)), position), text);
    }

    void sessionFollowsTargets()
    {
        int pipHides = 0;
        // Replaces the real hider with a counter. The counter is declared before the container,
        // because the lambda refers to it for as long as the container lives.
        ProviderContainer container{{hoverVideoPipHiderProvider.overrideWith(
            [&pipHides](Ref&) { return std::make_shared<HoverVideoPipHider>([&pipHides] { ++pipHides; }); })}};
        auto& session = container.read(hoverVideoSessionProvider);
        container.read(hoverVideoConfigProvider)
            .set({{QStringLiteral("invite-user"), HoverVideoEntry{QStringLiteral("https://v/1.mp4"), std::nullopt,
                                                                  QStringLiteral("Invite"), QString()}},
                  {QStringLiteral("empty"), HoverVideoEntry{}}});

        // Off: hovering does nothing.
        session.onTargetEnter(QStringLiteral("invite-user"));
        // A default session is off and has no active id, so equality shows that the hover left no
        // trace.
        QCOMPARE(session.state(), HoverVideoSession{});

        session.setEnabled(true);
        QCOMPARE(pipHides, 1);
        // Three ids that must not become active: one not configured, one whose entry has no video
        // address, and an empty one.
        session.onTargetEnter(QStringLiteral("unknown"));
        session.onTargetEnter(QStringLiteral("empty"));
        session.onTargetEnter(QString());
        QVERIFY(!session.state().activeId);
        session.onTargetEnter(QStringLiteral("invite-user"));
        QCOMPARE(session.state().activeId, std::optional<QString>(QStringLiteral("invite-user")));
        QCOMPARE(activeHoverVideoUrl(container), std::optional<QString>(QStringLiteral("https://v/1.mp4")));
        QVERIFY(!activeHoverVideoCaptionUrl(container));
        session.onTargetExit();
        // Leaving a target clears the id but keeps help mode on, so the next hover works without
        // turning it on again.
        QCOMPARE(session.state(), (HoverVideoSession{true, std::nullopt}));

        session.onTargetEnter(QStringLiteral("invite-user"));
        // Turning the mode off while a target is hovered also clears the id; otherwise the state
        // would differ from the default one.
        session.setEnabled(false);
        QCOMPARE(session.state(), HoverVideoSession{});
        // Turned on again so that the reset has something to undo. The reset clears the
        // configuration as well as the session.
        session.setEnabled(true);
        resetHoverVideoState(container);
        QCOMPARE(session.state(), HoverVideoSession{});
        QVERIFY(container.read(hoverVideoConfigProvider).state().isEmpty());
    }

    // Turning help mode on closes the library's picture-in-picture card; the
    // played address follows the media flags and must be https (http on loopback).
    void libraryWiring()
    {
        VideoLibraryMediaSettings media;
        media.cdnBaseUrl = QStringLiteral("https://ik.test/video-library");
        media.storageDomains = {QStringLiteral("store.test")};
        // The override is static and not part of the container, so it lasts beyond this test until
        // it is removed on the last line.
        VideoLibraryMediaSettings::overrideForTests(media);
        ProviderContainer container;
        // Here the real hider is used: a card opened at 5000 ms has to be closed by the session,
        // not by a counter.
        container.read(videoLibrarySessionProvider).openPip(5000);
        container.read(hoverVideoConfigProvider)
            .set({{QStringLiteral("s"), HoverVideoEntry{QStringLiteral("https://a.store.test/storage/v1/object/public/b/h.mp4"),
                                                        QStringLiteral(""), QString(), QString()}},
                  {QStringLiteral("plain"), HoverVideoEntry{QStringLiteral("http://media.test/h.mp4"),
                                                            QStringLiteral("http://media.test/h.vtt"), QString(), QString()}},
                  {QStringLiteral("local"), HoverVideoEntry{QStringLiteral("http://127.0.0.1:9/h.mp4"), std::nullopt,
                                                            QString(), QString()}}});
        auto& session = container.read(hoverVideoSessionProvider);
        session.setEnabled(true);
        QVERIFY(!container.read(videoLibrarySessionProvider).state().showPip);
        // Closing the card keeps the playback position.
        QCOMPARE(container.read(videoLibrarySessionProvider).state().seekTimeMs, 5000);
        session.onTargetEnter(QStringLiteral("s"));
        // The flag is off by default, so the stored address is played as it is.
        QCOMPARE(*activeHoverVideoUrl(container), QStringLiteral("https://a.store.test/storage/v1/object/public/b/h.mp4"));
        QVERIFY(!activeHoverVideoCaptionUrl(container)); // empty caption text
        container.read(homepageMediaFlagsProvider).set({true});
        // With the flag on, a.store.test matches the listed store.test, and the part of the
        // address up to the bucket "b" is replaced by the CDN base, leaving "h.mp4" at the end.
        // The hovered target has not changed, so the address is worked out anew at each read.
        QCOMPARE(*activeHoverVideoUrl(container), QStringLiteral("https://ik.test/video-library/h.mp4"));
        container.read(homepageMediaFlagsProvider).reset();
        session.onTargetEnter(QStringLiteral("plain"));
        // Plain http to a host that is not loopback gives no address at all, for the video or for
        // its captions.
        QVERIFY(!activeHoverVideoUrl(container));
        QVERIFY(!activeHoverVideoCaptionUrl(container));
        session.onTargetEnter(QStringLiteral("local"));
        QCOMPARE(*activeHoverVideoUrl(container), QStringLiteral("http://127.0.0.1:9/h.mp4"));
        // Takes back the static override, so that tests run after this one see the normal
        // settings.
        VideoLibraryMediaSettings::overrideForTests(std::nullopt);
    }

    void entryFromJson()
    {
        const auto e = HoverVideoEntry::fromJson(
            Json{{"videoUrl", "https://v/a.mp4"}, {"captionUrl", "https://v/a.vtt"}, {"title", nullptr}});
        // A null title and a field that is not there both read as empty text.
        QCOMPARE(e, (HoverVideoEntry{"https://v/a.mp4", QStringLiteral("https://v/a.vtt"), QString(), QString()}));
        // A title that is not text fails the entry, and with it the whole configuration.
        Json reply{{"a", Json{{"videoUrl", "https://v/a.mp4"}}}, {"b", Json{{"title", 5}}}};
        QVERIFY_THROWS_EXCEPTION(VideoLibraryFormatError, hoverVideoConfigFromResponse(reply));
        // A value that is not an object gives a default entry here and does not throw, unlike a
        // field of the wrong type.
        QCOMPARE(HoverVideoEntry::fromJson(Json::array()), HoverVideoEntry{});
    }

    // Only object values become entries; a reply that is not an object is empty.
    void configFromResponse()
    {
        Json reply = Json::object();
        reply["nav-home"] = Json{{"videoUrl", "https://v/h.mp4"}, {"title", "Home"}};
        reply["nav-quote"] = "not an entry";
        reply["nav-po"] = nullptr;
        reply["header-help"] = Json{{"captionUrl", "https://v/c.vtt"}};
        const HoverVideoConfig config = hoverVideoConfigFromResponse(reply);
        // The ids come out sorted, not in the order they were added, and the text and null values
        // have left no entry behind.
        QCOMPARE(config.keys(), (QStringList{"header-help", "nav-home"}));
        QCOMPARE(config.value("nav-home").videoUrl, QStringLiteral("https://v/h.mp4"));
        QCOMPARE(config.value("nav-home").title, QStringLiteral("Home"));
        // An entry with captions but no video is kept in the configuration.
        QCOMPARE(config.value("header-help").captionUrl, std::optional<QString>(QStringLiteral("https://v/c.vtt")));
        QVERIFY(hoverVideoConfigFromResponse(Json::array({Json::object()})).isEmpty());
        QVERIFY(hoverVideoConfigFromResponse(Json()).isEmpty());
    }

    // With a layout the width is the right panel less 20 but at least 240: 400 gives 380, and 250
    // gives 230, raised to 240. Without one it is the available width less 48 but at most 360:
    // 1000 gives 952, cut to 360, and 300 gives 252.
    void panelWidth_data()
    {
        QTest::addColumn<bool>("withMetrics");
        QTest::addColumn<double>("rightPanel");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("width");
        QTest::addRow("right panel less 20") << true << 400.0 << 1000.0 << 380.0;
        QTest::addRow("narrow right panel still 240") << true << 250.0 << 1000.0 << 240.0;
        QTest::addRow("no layout: capped at 360") << false << 0.0 << 1000.0 << 360.0;
        QTest::addRow("no layout: width less 48") << false << 0.0 << 300.0 << 252.0;
    }
    void panelWidth()
    {
        QFETCH(bool, withMetrics);
        QFETCH(double, rightPanel);
        QFETCH(double, available);
        QFETCH(double, width);
        const auto metrics = withMetrics ? std::optional(HoverVideoLayoutMetrics{200, 20, 500, rightPanel})
                                         : std::nullopt;
        QCOMPARE(hoverVideoPanelWidth(metrics, available), width);
    }

    void panelPositionClampsAndDrags()
    {
        const HoverVideoLayoutMetrics metrics{200, 20, 600, 400};
        const QSizeF page(1240, 700);
        HoverVideoPanelPosition position;
        QCOMPARE(position.shown(metrics, page), QPointF(840, 10));
        // The call above stored the position it computed, so the layout is no longer needed. A
        // panel that never had a layout starts elsewhere, as the end of this test shows.
        QCOMPARE(position.shown(std::nullopt, page), QPointF(840, 10)); // stored now

        // Far left stops at 0; back right moves at once.
        position.dragBy(QPointF(-5000, 0), metrics, page);
        QCOMPARE(position.shown(metrics, page), QPointF(0, 10));
        position.dragBy(QPointF(30, 0), metrics, page);
        // The clamped 0 is what was stored, so 30 to the right gives 30. Had -4160 been kept, the
        // panel would seem stuck until the pointer made up the whole distance.
        QCOMPARE(position.shown(metrics, page), QPointF(30, 10));
        // Bottom edge: 700 - 506.
        position.dragBy(QPointF(0, 5000), metrics, page);
        QCOMPARE(position.shown(metrics, page).y(), 194.0);
        // A page smaller than the panel puts it at 0, 0.
        QCOMPARE(position.shown(metrics, QSizeF(300, 400)), QPointF(0, 0));

        // Drops the dragged position, so the next call starts again from the layout.
        position.forget();
        QCOMPARE(position.shown(metrics, page), QPointF(840, 10));
        HoverVideoPanelPosition outside;
        QCOMPARE(outside.shown(std::nullopt, page), QPointF(24, 10));
    }

    void playerOpensOnlyOnChangedInputs()
    {
        FakeMedia media;
        FakeCaptions captions;
        captions.files[QStringLiteral("https://c/a.vtt")] = kCaptions;
        HoverVideoPlayerController player(media, captions.fetcher());
        player.setInputs(QStringLiteral("a"), QStringLiteral("https://v/a.mp4"), QStringLiteral("https://c/a.vtt"));
        // Every opening stops the old video before it plays the new one.
        QCOMPARE(media.calls, (QStringList{"stop", "play https://v/a.mp4"}));
        // The title is there as soon as a caption address is accepted, before the file has
        // arrived, while the cues have to be waited for.
        QCOMPARE(player.trackTitle(), QStringLiteral("English"));
        QTRY_COMPARE(player.cues().size(), std::size_t(3));
        QCOMPARE(player.captionAt(1000), QStringLiteral("Welcome to Ferrolyn"));

        // Same inputs: nothing reopens.
        player.setInputs(QStringLiteral("a"), QStringLiteral("https://v/a.mp4"), QStringLiteral("https://c/a.vtt"));
        QCOMPARE(media.calls.size(), 2);
        // A caption change reopens and drops the old captions.
        player.setInputs(QStringLiteral("a"), QStringLiteral("https://v/a.mp4"), std::nullopt);
        // Another stop and play, although the video address is the same: the captions count as
        // part of the inputs.
        QCOMPARE(media.calls.size(), 4);
        QVERIFY(player.cues().empty());
        QVERIFY(player.trackTitle().isEmpty());
        // An empty URL opens nothing.
        player.setInputs(QStringLiteral("a"), QString(), std::nullopt);
        // Unlike a refused address, an empty one does not even cause a stop.
        QCOMPARE(media.calls.size(), 4);
    }

    // Only https, or http on this machine (the local backend), reaches the media
    // player and the caption fetch; a refused video stops the one playing.
    void playerRefusesAddressesOutsideHttps_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<bool>("fetchesCaption");
        // The caption address would be accepted on its own, but captions are not fetched for a
        // video that was refused.
        QTest::addRow("file video") << "file:///etc/passwd" << "https://c/a.vtt" << false << false;
        QTest::addRow("windows file video") << "file:///C:/Users/Public/x.mp4" << "" << false << false;
        QTest::addRow("smb video") << "smb://host/share/x.mp4" << "" << false << false;
        QTest::addRow("plain http elsewhere") << "http://cdn.example/a.mp4" << "" << false << false;
        // The scheme alone is not enough; the address must also name a host.
        QTest::addRow("no host") << "https:///a.mp4" << "" << false << false;
        // A refused caption does not hold back the video, which plays without captions.
        QTest::addRow("https video, file caption") << "https://v/a.mp4" << "file:///etc/passwd" << true << false;
        QTest::addRow("https both") << "https://v/a.mp4" << "https://c/a.vtt" << true << true;
        QTest::addRow("loopback http both") << "http://127.0.0.1:54321/storage/v1/object/public/videos/a.mp4"
                                            << "http://localhost:54321/c/a.vtt" << true << true;
    }
    void playerRefusesAddressesOutsideHttps()
    {
        QFETCH(QString, video);
        QFETCH(QString, caption);
        QFETCH(bool, plays);
        QFETCH(bool, fetchesCaption);
        FakeMedia media;
        FakeCaptions captions;
        if (!caption.isEmpty())
            captions.files[caption] = kCaptions;
        HoverVideoPlayerController player(media, captions.fetcher());
        // Opens a valid video first, so that a refused one has something to stop. The list is then
        // cleared and holds only the calls of the second opening.
        player.setInputs(QStringLiteral("a"), QStringLiteral("https://v/first.mp4"), std::nullopt);
        media.calls.clear();
        player.setInputs(QStringLiteral("b"), video, caption.isEmpty() ? std::nullopt : std::optional<QString>(caption));
        QCOMPARE(media.calls, plays ? (QStringList{"stop", "play " + video}) : QStringList{"stop"});
        if (fetchesCaption) {
            QTRY_COMPARE(player.cues().size(), std::size_t(3));
        } else {
            // There is no result to wait for here, so pending events are run to give a fetch that
            // should not have started the chance to show itself.
            QCoreApplication::processEvents();
            QVERIFY(player.cues().empty());
        }
        // In the rows without a caption the text is empty and was never fetched, which agrees with
        // the expected false.
        QCOMPARE(captions.fetched.contains(caption), fetchesCaption);
    }

    void laterCaptionsWinAndFailuresAreQuiet()
    {
        FakeMedia media;
        FakeCaptions captions;
        captions.files[QStringLiteral("https://c/old.vtt")] = "WEBVTT\n\n00:00.000 --> 00:10.000\nold\n";
        captions.files[QStringLiteral("https://c/new.vtt")] = "WEBVTT\n\n00:00.000 --> 00:10.000\nnew\n";
        auto gate = std::make_shared<Completer<void>>();
        // Holds the first download back, so that it finishes after the second although it was
        // started earlier.
        captions.gates[QStringLiteral("https://c/old.vtt")] = gate;
        HoverVideoPlayerController player(media, captions.fetcher());
        player.setInputs(QStringLiteral("a"), QStringLiteral("https://v/a.mp4"), QStringLiteral("https://c/old.vtt"));
        player.setInputs(QStringLiteral("a"), QStringLiteral("https://v/a.mp4"), QStringLiteral("https://c/new.vtt"));
        QTRY_COMPARE(player.captionAt(1000), QStringLiteral("new"));
        // The old download now completes with valid cues. They must be thrown away, because the
        // inputs have changed since it began; otherwise old captions would replace the current
        // ones.
        gate->complete();
        QCoreApplication::processEvents();
        QCOMPARE(player.captionAt(1000), QStringLiteral("new"));

        player.setInputs(QStringLiteral("b"), QStringLiteral("https://v/b.mp4"), QStringLiteral("https://c/missing.vtt"));
        // Waits until the fetch has started, then runs events so that its exception is dealt with
        // before the checks. The failure leaves no cues and does not affect the video.
        QTRY_VERIFY(captions.fetched.contains(QStringLiteral("https://c/missing.vtt")));
        QCoreApplication::processEvents();
        QVERIFY(player.cues().empty());
        QCOMPARE(media.calls.last(), QStringLiteral("play https://v/b.mp4"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestHoverVideo)
#include "tst_hover_video.moc"
