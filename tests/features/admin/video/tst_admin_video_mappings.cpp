// The video mapping of a hotspot: which hotspots can be mapped and which is
// shown, the progress and position texts, the checks of a chosen video or
// caption (nothing is sent when refused), and the actions against a local
// server: a first video creates the one mapping, later changes update it
// with the version it was loaded at, a stale version's refusal is what the
// outcome says, and only what changed is sent.

#include "features/admin/video/admin_video_mappings.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "support/test_metatypes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Makes the optional text known to Qt's meta-type system, so that selection_data can declare
// columns of it and QFETCH can read them back. The macro has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A mapped spot gets a mapping id derived from its own id and version 4: "h1" becomes "map-h1".
// The PUT address and the "version" values expected further down rest on these two. An unmapped
// spot keeps the defaults of both fields.
Hotspot spot(const QString& id, const QString& elementId, bool mapped = false)
{
    Hotspot h;
    h.id = id;
    h.elementId = elementId;
    h.hasVideoMapping = mapped;
    if (mapped) {
        h.videoMappingId = QStringLiteral("map-") + id;
        h.mappingVersion = 4;
    }
    return h;
}

ScreenRecord screenOf(std::vector<Hotspot> hotspots)
{
    ScreenRecord s;
    s.id = QStringLiteral("scr-1");
    s.hotspots = std::move(hotspots);
    return s;
}

// A local server for the mapping calls and storage stand-ins that record what they were given.
struct MappingRig {
    // Members are destroyed in reverse order, so the controller goes before the server, the
    // recorded values and this state, to which its client holds a pointer. Keep this one declared
    // ahead of the controller.
    AppNetworkState state;
    QList<RecordedRequest> seen;
    // Read at each request, so a test can set it after the rig is built. Any value other than 200
    // turns every reply into the refusal below with that status.
    int status = 200;
    // The request is recorded before the reply is chosen, so refused calls count in seen as well.
    // A POST is answered with 201, other methods with 200.
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        seen.append(r);
        if (status != 200)
            return TestReply::json(Json{{"error", "This video mapping was changed by someone else. Reload and try again."}}, status);
        return TestReply::json(Json{{"id", "map-new"}}, r.method == QLatin1String("POST") ? 201 : 200);
    }};
    QString videoPath;
    QString videoType;
    QStringList captionFolders;
    std::optional<QString> captionPrefix;
    std::unique_ptr<MappingActionController> controller;
    // One copy of the panel for each panelChanged signal. Short-lived states, such as a
    // half-finished upload, can then still be checked after the action has ended.
    std::vector<MappingPanelState> panels;

    MappingRig()
    {
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &state;
        MappingUploaders uploads;
        // Never reads the stream: it reports half of the stated size once and returns an address
        // built from the path. A test can therefore claim 100 MiB while handing over a single
        // byte.
        uploads.video = [this](QString, QString type, qint64 size, QString path, ResumableUploadService::Progress progress,
                               ByteBlockStream&) -> QCoro::Task<QString> {
            videoPath = path;
            videoType = type;
            progress(size / 2, size);
            co_return QStringLiteral("https://media.test/") + path;
        };
        // Keeps the folders and the prefix for later checks and returns a fixed address whatever
        // the bytes are. The caption body expected in changesCarryTheVersion_data names that same
        // address.
        uploads.caption = [this](QString, QByteArray, QStringList folders, QString, std::optional<QString>,
                                 std::optional<QString> prefix) -> QCoro::Task<UploadedFileResult> {
            captionFolders = folders;
            captionPrefix = prefix;
            co_return UploadedFileResult{QStringLiteral("acme/captions/cc-1.vtt"), QStringLiteral("https://media.test/cc-1.vtt")};
        };
        // The screen id is the one screenOf uses, and it comes back as "screen_id" in the body
        // that creates a mapping.
        controller = std::make_unique<MappingActionController>(VideoTooltipService(ApiClient(options)), QStringLiteral("scr-1"),
                                                               QStringLiteral("acme"), uploads);
        QObject::connect(controller.get(), &MappingActionController::panelChanged, [this] { panels.push_back(controller->panel()); });
    }
    // Runs the event loop for up to 10 seconds. Both conditions matter, because an idle controller
    // is not running either. An action that leaves no result would make this time out, so such
    // tests wait a fixed time instead.
    bool settle() { return QTest::qWaitFor([this] { return !controller->running() && controller->result(); }, 10000); }
    // Gives a null value when no request arrived or its body yields no JSON, so a comparison fails
    // cleanly instead of reading a missing element.
    Json lastBody() const { return seen.isEmpty() ? Json() : seen.back().json().value_or(Json()); }
};

} // namespace

// Tests that drive the controller build a fresh MappingRig for every row, so no recorded request,
// result or panel carries over from one row to the next.
class TstAdminVideoMappings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selection_data()
    {
        QTest::addColumn<std::optional<QString>>("remembered");
        QTest::addColumn<bool>("thirdMapped");
        QTest::addColumn<std::optional<QString>>("chosen");
        // The order of choice is the remembered hotspot, then the first mapped one, then the first
        // in the list. Here "c" wins over the earlier "a" and "b" because it alone has a mapping.
        QTest::newRow("nothing remembered, only the third mapped") << std::optional<QString>() << true << std::optional<QString>("c");
        QTest::newRow("nothing mapped: the first") << std::optional<QString>() << false << std::optional<QString>("a");
        // "c" is mapped in this row too, yet the remembered "b" is kept: memory comes before an
        // existing mapping.
        QTest::newRow("remembered and still mappable") << std::optional<QString>("b") << true << std::optional<QString>("b");
        QTest::newRow("remembered but gone") << std::optional<QString>("zz") << false << std::optional<QString>("a");
        QTest::newRow("remembered hotspot lost its element id") << std::optional<QString>("blank") << false
                                                                << std::optional<QString>("a");
    }
    void selection()
    {
        QFETCH(std::optional<QString>, remembered);
        QFETCH(bool, thirdMapped);
        // "blank" stands first and has an element id of two spaces. It must be dropped, which
        // leaves three mappable hotspots and makes "a" the first.
        const ScreenRecord screen =
            screenOf({spot("blank", "  "), spot("a", "save-button"), spot("b", "cancel"), spot("c", "help", thirdMapped)});
        const std::vector<Hotspot> mappable = mappableHotspots(screen);
        QCOMPARE(int(mappable.size()), 3);
        QTEST(chooseMappedHotspot(mappable, remembered), "chosen");
        // With nothing to choose from the answer is empty, even when an id is remembered.
        QCOMPARE(chooseMappedHotspot({}, remembered), std::optional<QString>());
        // An id that is not mappable falls back to the first in the list. This holds in the rows
        // where "c" is mapped too, so unlike chooseMappedHotspot this function does not prefer a
        // mapped hotspot.
        QCOMPARE(shownMappingHotspot(mappable, std::optional<QString>("blank"))->id, QStringLiteral("a"));
    }

    void progressAndPosition_data()
    {
        QTest::addColumn<int>("mapped");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("percent");
        // An empty list gives 0 percent and must not divide by zero.
        QTest::newRow("none") << 0 << 0 << 0;
        QTest::newRow("one of three") << 1 << 2 << 33;
        // The share is rounded, not cut: 2 of 3 is 66.7 and shows as 67, while 1 of 3 is 33.3 and
        // shows as 33.
        QTest::newRow("two of three") << 2 << 1 << 67;
        QTest::newRow("all") << 3 << 0 << 100;
    }
    void progressAndPosition()
    {
        QFETCH(int, mapped);
        QFETCH(int, pending);
        std::vector<Hotspot> list;
        // The first entries get the mapping, the rest stay pending. With 1 and 2, index 0 is
        // mapped and indexes 1 and 2 are not.
        for (int i = 0; i < mapped + pending; ++i)
            list.push_back(spot(QString::number(i), QStringLiteral("e%1").arg(i), i < mapped));
        const MappingProgress p = mappingProgressOf(list);
        QCOMPARE(p.mapped, mapped);
        QCOMPARE(p.pending, pending);
        QTEST(p.percent(), "percent");
    }

    void uploadFraction()
    {
        // A total of 0 counts as no progress. The extra parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        QCOMPARE((MappingUploadProgress{10, 0}.percent()), 0);
        QCOMPARE((MappingUploadProgress{50, 100}.percent()), 50);
        // More bytes reported than the total is held at 1.0, so a bar cannot run past its end.
        QCOMPARE((MappingUploadProgress{150, 100}.fraction()), 1.0);
    }

    void positionText()
    {
        // Each coordinate is divided by the image size on its axis: 640 of 1280 is 50.0%. The
        // width and height of the hotspot play no part.
        QCOMPARE(mappingPositionText({640, 0, 10, 10}, 1280, 720), QStringLiteral("Position: 50.0%, 0.0%"));
        // An unknown width of 0 puts a dash on that axis alone, while 72 of 720 still gives 10.0%.
        QCOMPARE(mappingPositionText({640, 72, 10, 10}, 0, 720), QStringLiteral("Position: \u2014, 10.0%"));
    }

    void videoChecks_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("problem");
        // 100 * 1024 * 1024 is 104857600, and a file of exactly that size is still accepted.
        QTest::newRow("exactly 100 MiB") << "mp4" << qint64(104857600) << QString();
        // Both rules are broken here, and the size text is expected, so the size has to be checked
        // before the type.
        QTest::newRow("one byte more, wrong type too") << "exe" << qint64(104857601) << "File size must be less than 100MB.";
        QTest::newRow("upper case") << "MP4" << qint64(10) << QString();
        QTest::newRow("webm") << "webm" << qint64(10) << QString();
        QTest::newRow("no extension") << "" << qint64(10) << "MP4, AVI, MOV, WMV, or WebM files, max 100MB";
        QTest::newRow("mkv") << "mkv" << qint64(10) << "MP4, AVI, MOV, WMV, or WebM files, max 100MB";
    }
    void videoChecks()
    {
        QFETCH(QString, extension);
        QFETCH(qint64, size);
        QFETCH(QString, problem);
        QCOMPARE(mappingVideoProblem(extension, size).value_or(QString()), problem);
        // A refused file is never sent.
        MappingRig rig;
        // The size passed in is the one that gets checked; the stream holds one byte in every row.
        rig.controller->saveVideo(extension, spot("a", "save-button"), size, std::make_shared<MemoryByteBlockStream>(QByteArray("x")));
        // A refusal is already there when saveVideo returns, so this branch reads the result
        // without waiting. The empty path shows that the uploader was not called.
        if (!problem.isEmpty()) {
            QCOMPARE(rig.controller->result()->message, problem);
            QVERIFY(!rig.controller->result()->ok);
            QVERIFY(rig.videoPath.isEmpty());
            QVERIFY(rig.panels.empty()); // never busy
        } else {
            QVERIFY(rig.settle());
            // The stored name takes the extension in lower case: "MP4" ends up as ".mp4".
            QVERIFY(rig.videoPath.endsWith(QLatin1Char('.') + extension.toLower()));
        }
    }

    void updateBodies()
    {
        // Fields that were not set are left out of the body, and a flag is written as the number 0
        // or 1, not as a JSON boolean.
        VideoMappingUpdate off;
        off.isEnabled = false;
        QCOMPARE(off.toJson(), (Json{{"is_enabled", 0}}));
        // Clearing wins over an address set on the same update, and it is sent as an explicit
        // null. Leaving the key out would mean no change to the caption.
        VideoMappingUpdate clear;
        clear.captionUrl = QStringLiteral("https://media.test/cc.vtt");
        clear.clearCaption = true;
        QVERIFY(clear.toJson().at("caption_url").is_null());
    }

    // The first video of a hotspot creates its one mapping; progress is shown while it uploads.
    void aFirstVideoCreatesTheMapping()
    {
        MappingRig rig;
        QSignalSpy reloads(rig.controller.get(), &MappingActionController::reloadRequested);
        rig.controller->saveVideo(QStringLiteral("MP4"), spot("h7", "settings-payment"), 2000,
                                  std::make_shared<MemoryByteBlockStream>(QByteArray(2000, 'v')));
        // Checked before the event loop runs again, so the section must be marked busy within the
        // saveVideo call itself.
        QCOMPARE(rig.controller->panel().busySection, std::optional(MappingSection::video));
        QVERIFY(rig.settle());
        QCOMPARE(rig.controller->result(), std::optional(VideoTooltipActionResult{true, QStringLiteral("Video mapping saved successfully!")}));
        QVERIFY(rig.videoPath.startsWith(QStringLiteral("acme/videos/video-")));
        // The content type follows from the extension, here given in upper case.
        QCOMPARE(rig.videoType, QStringLiteral("video/mp4"));
        // The uploader reports 1000 of 2000 bytes, so one of the recorded panels must show 50
        // percent. The final panel no longer tells, hence the search through all of them.
        QVERIFY(std::any_of(rig.panels.begin(), rig.panels.end(),
                            [](const MappingPanelState& p) { return p.upload && p.upload->percent() == 50; }));
        QVERIFY(!rig.controller->panel().busy());
        QCOMPARE(rig.seen.size(), 1);
        QCOMPARE(rig.seen[0].method, QStringLiteral("POST"));
        QCOMPARE(rig.seen[0].path, QStringLiteral("/admin/video-mappings"));
        // A new mapping starts with the tooltip and its captions switched on. There is no version
        // in the body, since there is no earlier state to compare with.
        QCOMPARE(rig.lastBody(), (Json{{"element_id", "settings-payment"}, {"screen_id", "scr-1"}, {"hotspot_id", "h7"},
                                       {"video_url", "https://media.test/" + rig.videoPath.toStdString()}, {"is_enabled", 1},
                                       {"is_caption_enabled", 1}}));
        QCOMPARE(reloads.size(), 1);
    }

    void changesCarryTheVersion_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Json>("body");
        // The stored file name is made during the upload, so "*" only holds the place until the
        // test fills in the real address.
        QTest::newRow("replace video") << "video" << Json{{"video_url", "*"}, {"version", 4}};
        // No file and no removal were asked for, so the body has no caption_url and the stored
        // caption is not touched.
        QTest::newRow("caption switch only") << "switch" << Json{{"is_caption_enabled", 0}, {"version", 4}};
        // The test passes a new file along with the removal flag. Removal wins: null is sent and
        // the file is ignored.
        QTest::newRow("remove caption") << "remove" << Json{{"caption_url", nullptr}, {"is_caption_enabled", 1}, {"version", 4}};
        QTest::newRow("new caption") << "caption"
                                     << Json{{"caption_url", "https://media.test/cc-1.vtt"}, {"is_caption_enabled", 1}, {"version", 4}};
        // Empty texts are sent as "" so that a stored title or description can be emptied; leaving
        // them out would keep the old ones.
        QTest::newRow("empty title and description are sent") << "details" << Json{{"title", ""}, {"description", ""}, {"version", 4}};
        QTest::newRow("tooltip off") << "off" << Json{{"is_enabled", 0}, {"version", 4}};
    }
    void changesCarryTheVersion()
    {
        QFETCH(QString, action);
        QFETCH(Json, body);
        MappingRig rig;
        const Hotspot mapped = spot("h1", "settings-company", true);
        if (action == QLatin1String("video"))
            rig.controller->saveVideo(QStringLiteral("mov"), mapped, 10, std::make_shared<MemoryByteBlockStream>(QByteArray(10, 'v')));
        else if (action == QLatin1String("switch"))
            rig.controller->saveCaption(mapped, false, std::nullopt, std::nullopt);
        else if (action == QLatin1String("remove"))
            rig.controller->saveCaption(mapped, true, QByteArray("WEBVTT"), QStringLiteral("a.vtt"), true);
        else if (action == QLatin1String("caption"))
            rig.controller->saveCaption(mapped, true, QByteArray("WEBVTT"), QStringLiteral("a.vtt"));
        else if (action == QLatin1String("details"))
            rig.controller->saveDetails(QString(), mapped, QString());
        else
            rig.controller->setEnabled(false, mapped);
        QVERIFY(rig.settle());
        QVERIFY(rig.controller->result()->ok);
        QCOMPARE(rig.seen.size(), 1);
        QCOMPARE(rig.seen[0].method, QStringLiteral("PUT"));
        // The address is built from the mapping's id, not from the hotspot's id "h1".
        QCOMPARE(rig.seen[0].path, QStringLiteral("/admin/video-mappings/map-h1"));
        if (body.contains("video_url"))
            body["video_url"] = "https://media.test/" + rig.videoPath.toStdString();
        QCOMPARE(rig.lastBody(), body);
        if (action == QLatin1String("caption")) {
            QCOMPARE(rig.captionFolders, QStringList({QStringLiteral("acme"), QStringLiteral("captions")}));
            QCOMPARE(rig.captionPrefix, std::optional<QString>(QStringLiteral("cc")));
        }
        if (action == QLatin1String("off"))
            QCOMPARE(rig.controller->result()->message, QStringLiteral("Tooltip disabled \u2014 it is no longer shown to users."));
    }

    void refusalsBeforeSending_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<QString>("message");
        // The hotspot has no mapping either, so this message shows that the size is checked first.
        QTest::newRow("caption over 1 MiB, before the mapping check")
            << "big caption" << false << "Caption file size must be less than 1MB.";
        // The file is exactly at the limit and passes the size check, so the missing mapping is
        // what refuses it.
        QTest::newRow("caption without a mapping") << "caption" << false << "Upload a video before adding a caption.";
        QTest::newRow("details without a mapping")
            << "details" << false
            << "Upload a video first \u2014 a title and description are saved onto the video mapping, which does not exist yet for this "
               "hotspot.";
    }
    void refusalsBeforeSending()
    {
        QFETCH(QString, action);
        QFETCH(bool, mapped);
        MappingRig rig;
        const Hotspot h = spot("h1", "settings-company", mapped);
        if (action == QLatin1String("big caption"))
            rig.controller->saveCaption(h, true, QByteArray(kMaxMappingCaptionBytes + 1, 'c'), QStringLiteral("a.vtt"));
        else if (action == QLatin1String("caption"))
            rig.controller->saveCaption(h, true, QByteArray(kMaxMappingCaptionBytes, 'c'), QStringLiteral("a.vtt"));
        else
            rig.controller->saveDetails(QStringLiteral("d"), h, QStringLiteral("t"));
        // Gives the event loop time to deliver a request sent by mistake; without it the empty
        // list below would prove little.
        QTest::qWait(20);
        QTEST(rig.controller->result()->message, "message");
        QVERIFY(rig.seen.isEmpty());
        QVERIFY(rig.captionFolders.isEmpty());
    }

    void switchingWithoutAMappingDoesNothing()
    {
        MappingRig rig;
        QSignalSpy results(rig.controller.get(), &MappingActionController::resultChanged);
        rig.controller->setEnabled(true, spot("h1", "settings-company"));
        // settle() cannot be used, because this action leaves no result at all.
        QTest::qWait(20);
        QVERIFY(results.isEmpty());
        QVERIFY(rig.panels.empty());
        QVERIFY(rig.seen.isEmpty());
    }

    // Someone else changed the mapping first: the refusal is the outcome, nothing reloads as if saved.
    void aStaleVersionIsReported()
    {
        MappingRig rig;
        // Every request is now refused as a conflict, with the text from the rig's handler.
        rig.status = 409;
        QSignalSpy reloads(rig.controller.get(), &MappingActionController::reloadRequested);
        rig.controller->saveDetails(QStringLiteral("d"), spot("h1", "settings-company", true), QStringLiteral("t"));
        QVERIFY(rig.settle());
        QCOMPARE(rig.controller->result(),
                 std::optional(VideoTooltipActionResult{false, QStringLiteral("This video mapping was changed by someone else. Reload and try again.")}));
        QVERIFY(reloads.isEmpty());
        // A failed action must release the panel too, otherwise its controls would stay locked.
        QVERIFY(!rig.controller->panel().busy());
        rig.controller->clear();
        QVERIFY(!rig.controller->result());
    }

    // A reload after a save keeps the chosen hotspot.
    void theSelectionSurvivesAReload()
    {
        MappingRig rig;
        const ScreenRecord screen = screenOf({spot("a", "one"), spot("b", "two"), spot("c", "three", true)});
        rig.controller->screenLoaded(screen);
        // Nothing was selected yet, so the first load picks "c", the one hotspot with a mapping.
        QCOMPARE(rig.controller->panel().selectedHotspotId, std::optional<QString>("c"));
        rig.controller->select(QStringLiteral("b"));
        rig.controller->screenLoaded(screenOf({spot("a", "one"), spot("b", "two", true), spot("c", "three", true)}));
        QCOMPARE(rig.controller->panel().selectedHotspotId, std::optional<QString>("b"));
        // "b" has lost its element id and can no longer be mapped. The choice starts afresh and
        // lands on the mapped "c", not on "a", the first in the list.
        rig.controller->screenLoaded(screenOf({spot("a", "one"), spot("b", ""), spot("c", "three", true)}));
        QCOMPARE(rig.controller->panel().selectedHotspotId, std::optional<QString>("c"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its .moc file has to be included after it;
// otherwise the meta-object code is missing when linking.
FERROLYN_TEST_GUILESS_MAIN(TstAdminVideoMappings)
#include "tst_admin_video_mappings.moc"
