// The save of one library video: what goes to storage (paths, content types,
// thumbnails re-encoded to PNG), the rows written to a loopback server, the
// phases the dialog shows, and the message each kind of failure leaves.

#include "features/admin/video/admin_video_upload.h"

#include "core/network/api_client.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// One entry for each finished upload, in the order of the uploads, so tests can check the sequence
// by index. For the video, bytes holds the number of bytes received as decimal text, not the
// content.
struct StoredObject {
    QString bucket;
    QString path; // folders/prefix-name for one-shot files
    QString contentType;
    QByteArray bytes;
};

// Storage that keeps what it is sent; the video upload reads the stream block by block.
struct FakeStorage {
    std::vector<StoredObject> objects;
    // Runs at the start of each upload, before anything is stored. It receives "video" for the
    // streamed file and the name prefix, such as "subtitle", for the others. Throwing from it
    // makes that upload fail; the default does nothing.
    std::function<void(const QString& what)> failOn = [](const QString&) {};
    qint64 largestBlock = 0;

    // The closures hold a pointer to this object, so the FakeStorage has to outlive the controller
    // it is given to. The tests declare it first for that reason. The fixed client id and clock
    // make the stored paths predictable.
    VideoUploadStorage seam()
    {
        VideoUploadStorage s;
        s.clientId = [] { return QStringLiteral("client-9"); };
        s.nowMicros = [] { return qint64(1700000000123456); };
        // The lambda is itself a coroutine and reads its captures through the closure object.
        // Whoever holds the closure must therefore keep it alive until the task has finished, not
        // just until the call returns.
        s.uploadResumable = [this](QString bucket, QString type, qint64 total, QString path,
                                   ResumableUploadService::Progress progress, ByteBlockStream& stream) -> QCoro::Task<QString> {
            failOn(QStringLiteral("video"));
            qint64 sent = 0;
            // The stream ends with an empty block result. Progress follows each block: 10000 bytes
            // in blocks of 4096 report 4096, 8192 and 10000.
            while (auto block = co_await stream.next()) {
                sent += block->size();
                largestBlock = std::max<qint64>(largestBlock, block->size());
                progress(sent, total);
            }
            // Reached only once the whole stream was read, so a failed video upload leaves no
            // entry.
            objects.push_back({bucket, path, type, QByteArray::number(sent)});
            co_return QStringLiteral("https://store.test/") + path;
        };
        s.uploadFile = [this](QString bucket, QByteArray bytes, QStringList folders, QString fileName, QString type,
                              QString prefix) -> QCoro::Task<QString> {
            // The prefix doubles as the name of the step, which lets a test fail the caption but
            // not the thumbnails.
            failOn(prefix);
            // Folders "client-9" and "thumbnails" with prefix "thumbnail" and file
            // "thumbnail_app.png" give "client-9/thumbnails/thumbnail-thumbnail_app.png".
            const QString path = folders.join('/') + '/' + prefix + '-' + fileName;
            objects.push_back({bucket, path, type, bytes});
            co_return QStringLiteral("https://store.test/") + path;
        };
        return s;
    }
};

QByteArray imageBytes(QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// The reader detects the format from the content and gets the size without the caller decoding the
// picture. Bytes it cannot read give an invalid size, which fails the comparison.
QSize imageSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// The declared size and the length of the stream come from the same number, so the last progress
// report equals the total. The 4096-byte blocks make larger videos arrive in several pieces.
VideoUploadFile videoOf(QString name, qint64 size)
{
    return VideoUploadFile{std::move(name), size, std::make_shared<MemoryByteBlockStream>(QByteArray(size, 'v'), 4096)};
}

// The spaces around the title and the upper-case extension are there on purpose: the expected body
// has the title trimmed and the stored path ends in ".mov".
NewLibraryVideo newVideo()
{
    NewLibraryVideo v;
    v.title = QStringLiteral("  Ordering plate ");
    v.sections = {QStringLiteral("plates")};
    v.video = videoOf(QStringLiteral("Clip.MOV"), 10000);
    return v;
}

// A change in which every file is already stored: video, caption and one thumbnail exist as links
// only. Tests replace single parts of it to see which uploads that causes.
LibraryVideoChange urlOnlyChange()
{
    LibraryVideoChange c;
    c.id = QStringLiteral("row-1");
    c.videoId = QStringLiteral("vid-1");
    c.version = 3;
    c.title = QStringLiteral("Plate");
    c.sections = {QStringLiteral("plates")};
    c.sequence = 2.5;
    c.showOnUi = false;
    c.currentVideoUrl = QStringLiteral("https://media.test/old.mp4");
    c.currentCaptionUrl = QStringLiteral("https://media.test/old.vtt");
    c.thumbnails.insert(QStringLiteral("thumbnail_app"), ThumbnailSource::ofUrl(QStringLiteral("https://media.test/app.png")));
    // A slot with neither link nor bytes. It must not appear in the thumbnail map of the row that
    // is sent.
    c.thumbnails.insert(QStringLiteral("intro_mobile"), ThumbnailSource{});
    return c;
}

// The phases the controller passes through, without repeats.
struct PhaseLog {
    QList<VideoUploadPhase> phases;
    explicit PhaseLog(VideoUploadController& controller)
    {
        // The lambda writes through this, so the log must stay at its address while the controller
        // can still emit. A copy would stay empty while the first object went on recording.
        // Progress signals within a phase add nothing, since only a change from the last entry is
        // appended.
        QObject::connect(&controller, &VideoUploadController::stateChanged, &controller, [this, &controller] {
            if (phases.isEmpty() || phases.last() != controller.state().phase)
                phases.append(controller.state().phase);
        });
    }
};

} // namespace

Q_DECLARE_METATYPE(VideoUploadPhase)

class TstAdminVideoUpload : public QObject {
    Q_OBJECT
    AppNetworkState m_network;

private Q_SLOTS:
    void videoTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("type");
        QTest::addRow("upper-case MOV") << "Clip.MOV" << "mov" << "video/quicktime";
        // The text after the last dot counts, so "a.b.mp4" gives "mp4".
        QTest::addRow("mp4") << "a.b.mp4" << "mp4" << "video/mp4";
        QTest::addRow("webm") << "x.WebM" << "webm" << "video/webm";
        QTest::addRow("avi") << "x.avi" << "avi" << "video/x-msvideo";
        QTest::addRow("wmv") << "x.wmv" << "wmv" << "video/x-ms-wmv";
        QTest::addRow("flv") << "x.flv" << "flv" << "video/x-flv";
        QTest::addRow("no dot") << "clip" << "" << "application/octet-stream";
        // An unknown extension is kept for the file name; only the content type falls back to the
        // general one.
        QTest::addRow("unknown") << "clip.mkv" << "mkv" << "application/octet-stream";
    }
    void videoTypes()
    {
        QFETCH(QString, name);
        const QString ext = videoFileExtension(name);
        QTEST(ext, "extension");
        // Takes the extension as the first function returned it, already in lower case. The type
        // for "Clip.MOV" thus depends on both steps.
        QTEST(videoContentTypeFor(ext), "type");
    }

    void createUploadsThenPosts()
    {
        // Declared ahead of the server, whose handler writes to it by reference, so it lives
        // longer than the handler.
        QByteArray posted;
        LoopbackHttpServer server([&posted](const RecordedRequest& r) {
            posted = r.body;
            return TestReply::json(Json{{"video_id", 41}});
        });
        FakeStorage storage;
        VideoUploadController controller(storage.seam());
        PhaseLog log(controller);
        QList<QPair<qint64, qint64>> progress;
        // Restricted to the video phase because sent and total go back to 0 afterwards and would
        // spoil the check on the last value.
        connect(&controller, &VideoUploadController::stateChanged, this, [&] {
            if (controller.state().phase == VideoUploadPhase::video)
                progress.append({controller.state().sent, controller.state().total});
        });
        QSignalSpy listChanged(&controller, &VideoUploadController::videosChanged);

        NewLibraryVideo video = newVideo();
        video.description = QStringLiteral(" Cut to size ");
        video.internalTags = {QStringLiteral("ops"), QStringLiteral("sales")};
        video.isLargeFile = true;
        // A JPEG and a huge PNG: both are stored as PNG, the huge one scaled down.
        video.thumbnails.insert(QStringLiteral("intro_desktop"), imageBytes({5000, 1000}, "PNG"));
        // Inserted after intro_desktop but expected before it in storage: the controller walks the
        // slots in their own order.
        video.thumbnails.insert(QStringLiteral("thumbnail_app"), imageBytes({140, 120}, "JPEG"));
        video.captionFile = CaptionUploadFile{"WEBVTT\n", QStringLiteral("Captions.VTT")};

        const QString id = runTask(controller.createVideo(AdminVideoService(apiClientOn(server, m_network)), video, ExternalApiKeyEnvironment::prod));
        // The server answers with the number 41, and the caller still gets the id as text.
        QCOMPARE(id, QStringLiteral("41"));
        // Saving comes after all the uploads because the posted body contains the links they
        // return.
        QCOMPARE(log.phases, (QList<VideoUploadPhase>{VideoUploadPhase::video, VideoUploadPhase::thumbnails,
                                                                VideoUploadPhase::subtitle, VideoUploadPhase::saving,
                                                                VideoUploadPhase::done}));
        QCOMPARE(controller.state(), (VideoUploadState{VideoUploadPhase::done, 0, 0, std::nullopt}));
        // The total is known before the first block is read, so a dialog can show 0 of 10000
        // straight away.
        QCOMPARE(progress.first(), (QPair<qint64, qint64>{0, 10000}));
        QCOMPARE(progress.last(), (QPair<qint64, qint64>{10000, 10000}));
        QCOMPARE(listChanged.size(), 1);

        QCOMPARE(storage.objects.size(), std::size_t(4));
        const StoredObject& clip = storage.objects[0];
        QCOMPARE(clip.bucket, QStringLiteral("video-library"));
        QCOMPARE(clip.path, QStringLiteral("client-9/videos/video-1700000000123456.mov"));
        QCOMPARE(clip.contentType, QStringLiteral("video/quicktime"));
        // Slot order, not insertion order.
        QCOMPARE(storage.objects[1].path, QStringLiteral("client-9/thumbnails/thumbnail-thumbnail_app.png"));
        QCOMPARE(storage.objects[2].path, QStringLiteral("client-9/thumbnails/thumbnail-intro_desktop.png"));
        // Checks the eight-byte PNG signature. One of these two sources was a JPEG, so the content
        // must have been converted and not merely given a new name.
        for (int i : {1, 2}) {
            QCOMPARE(storage.objects[i].contentType, QStringLiteral("image/png"));
            QVERIFY(storage.objects[i].bytes.startsWith("\x89PNG\r\n\x1a\n"));
        }
        // Scaled by 0.8 on both sides: 5000 to 4000 and 1000 to 800, so the proportions are kept.
        QCOMPARE(imageSize(storage.objects[2].bytes), QSize(4000, 800));
        // The caption keeps its file name as given, upper case included, unlike the extension of
        // the video.
        QCOMPARE(storage.objects[3].path, QStringLiteral("client-9/subtitles/subtitle-Captions.VTT"));
        QCOMPARE(storage.objects[3].contentType, QStringLiteral("text/vtt"));

        // No caption text was set, so the key is absent. The internal tags become one text joined
        // by commas, while the sections go out as an array under "tags".
        const Json expected = Json::parse("{\"title\":\"Ordering plate\",\"video_library_url\":\"https://store.test/client-9/videos/video-170000000012"
            "3456.mov\",\"thumbnail_s3_url_map\":{\"thumbnail_app\":\"https://store.test/client-9/thumbnails/thumbnail-"
            "thumbnail_app.png\",\"intro_desktop\":\"https://store.test/client-9/thumbnails/thumbnail-intro_desktop.p"
            "ng\"},\"tags\":[\"plates\"],\"description\":\"Cut to size\",\"subtitle_s3_url\":\"https://store.test/client-9/su"
            "btitles/subtitle-Captions.VTT\",\"is_large_file\":true,\"internal_tags\":\"ops,sales\"}");
        // Parsing and dumping the body again removes differences in spacing, so only the content
        // and the order of the keys are compared.
        QCOMPARE(dumpJson(*tryParseJson(posted)), dumpJson(Json(expected)));
    }

    void emptyOptionalTextsAreLeftOutOnCreateAndNullOnUpdate()
    {
        NewLibraryVideo video = newVideo();
        // Blanks alone count as empty. The other optional texts were never set, so both ways of
        // being empty are covered.
        video.caption = QStringLiteral("   ");
        const Json body = VideoUploadController::createBody(video, QStringLiteral("u"), Json::object(), std::nullopt);
        for (const char* key : {"caption", "description", "share_video_url", "subtitle_s3_url", "internal_tags"})
            QVERIFY2(!body.contains(key), key);

        // This change still has a currentCaptionUrl, yet the row is expected to have a null
        // subtitle. updateRow takes that link from its last argument only, so the caller must pass
        // the old one to keep it.
        LibraryVideoChange change = urlOnlyChange();
        change.caption = QStringLiteral("  ");
        const Json row = VideoUploadController::updateRow(change, QStringLiteral("u"), Json::object(), std::nullopt);
        for (const char* key : {"caption", "description", "share_video_url", "subtitle_s3_url", "internal_tags"})
            QVERIFY2(row.contains(key) && row[key].is_null(), key);
    }

    void updateWithStoredFilesUploadsNothing()
    {
        QByteArray put;
        LoopbackHttpServer server([&put](const RecordedRequest& r) {
            put = r.body;
            return TestReply::json(Json{{"success", true}, {"ids", Json::array({"row-1"})}});
        });
        FakeStorage storage;
        VideoUploadController controller(storage.seam());
        PhaseLog log(controller);
        const QStringList ids = runTask(controller.updateVideo(AdminVideoService(apiClientOn(server, m_network)), urlOnlyChange(), ExternalApiKeyEnvironment::prod));
        QCOMPARE(ids, QStringList{QStringLiteral("row-1")});
        QVERIFY(storage.objects.empty());
        // No video or subtitle phase appears when there is no such file to send. The thumbnails
        // phase is entered even though nothing is uploaded in it.
        QCOMPARE(log.phases,
                 (QList<VideoUploadPhase>{VideoUploadPhase::thumbnails, VideoUploadPhase::saving, VideoUploadPhase::done}));
        // An update sends an array with one row. It repeats the old links and the version, writes
        // null for each empty text, and leaves out the slot intro_mobile.
        const Json expected = Json::parse("[{\"id\":\"row-1\",\"video_id\":\"vid-1\",\"title\":\"Plate\",\"caption\":null,\"description\":null,\"video_library_u"
            "rl\":\"https://media.test/old.mp4\",\"thumbnail_s3_url_map\":{\"thumbnail_app\":\"https://media.test/app.png"
            "\"},\"subtitle_s3_url\":\"https://media.test/old.vtt\",\"share_video_url\":null,\"internal_tags\":null,\"tags\""
            ":[\"plates\"],\"sequence\":2.5,\"show_on_ui\":false,\"is_large_file\":false,\"version\":3}]");
        QCOMPARE(dumpJson(*tryParseJson(put)), dumpJson(Json(expected)));
    }

    void updateWithNewFilesUploadsThem()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"ids", Json::array({"row-1"})}}); });
        FakeStorage storage;
        VideoUploadController controller(storage.seam());
        LibraryVideoChange change = urlOnlyChange();
        change.video = videoOf(QString(), 5000);
        // This source has both a link and new bytes. The bytes win: the picture is uploaded.
        change.thumbnails.insert(QStringLiteral("thumbnail_app"), {QStringLiteral("https://media.test/app.png"), imageBytes({20, 20}, "BMP")});
        change.captionFile = CaptionUploadFile{"WEBVTT\n", QString()};
        runTask(controller.updateVideo(AdminVideoService(apiClientOn(server, m_network)), change, ExternalApiKeyEnvironment::prod));
        QCOMPARE(storage.objects.size(), std::size_t(3));
        // Without a name the video is stored as an MP4.
        QCOMPARE(storage.objects[0].path, QStringLiteral("client-9/videos/video-1700000000123456.mp4"));
        QCOMPARE(storage.objects[0].contentType, QStringLiteral("video/mp4"));
        QCOMPARE(storage.objects[1].path, QStringLiteral("client-9/thumbnails/thumbnail-thumbnail_app.png"));
        // The source was a BMP of 20 by 20. It is stored under a .png name at its own size, since
        // it is within the limit.
        QCOMPARE(imageSize(storage.objects[1].bytes), QSize(20, 20));
        // A caption without a name is stored under the default name captions.vtt.
        QCOMPARE(storage.objects[2].path, QStringLiteral("client-9/subtitles/subtitle-captions.vtt"));
        const Json row = server.requests().front().json()->at(0);
        // The links in the row are the ones the storage returned, not the old ones that the change
        // still carries.
        QCOMPARE(row["video_library_url"], Json("https://store.test/client-9/videos/video-1700000000123456.mp4"));
        QCOMPARE(row["subtitle_s3_url"], Json("https://store.test/client-9/subtitles/subtitle-captions.vtt"));
    }

    void failures_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("failStep");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addRow("422 on save keeps the server's text") << true << "" << 422 << "Pick at least one tag.";
        QTest::addRow("409 on save keeps the server's text") << false << "" << 409 << "Pick at least one tag.";
        // The server sends the same text as for 422 and 409, but for a 500 it is replaced by a
        // general sentence.
        QTest::addRow("500 on save") << true << "" << 500 << "Something went wrong. Please try again.";
        // The message joins the step that failed with the text of the exception. The server would
        // have answered 200, so the failure can come only from the storage.
        QTest::addRow("video storage") << true << "video" << 200 << "Could not upload the video. disk on fire";
        QTest::addRow("caption storage") << true << "subtitle" << 200 << "Could not upload the subtitle. disk on fire";
        QTest::addRow("unreadable thumbnail") << false << "" << 200
                                              << "The thumbnail_safe thumbnail is not an image that can be read.";
    }
    void failures()
    {
        QFETCH(bool, create);
        QFETCH(QString, failStep);
        QFETCH(int, status);
        QFETCH(QString, message);
        LoopbackHttpServer server([status](const RecordedRequest&) {
            if (status != 200)
                return TestReply::json(Json{{"error", "Pick at least one tag."}}, status);
            // Has the fields of both answers, so one handler serves create and update alike.
            return TestReply::json(Json{{"video_id", "v"}, {"ids", Json::array()}});
        });
        FakeStorage storage;
        // An empty failStep never matches, because each upload names its step, so those rows pass
        // through the storage unharmed.
        storage.failOn = [failStep](const QString& what) {
            if (what == failStep)
                throw std::runtime_error("disk on fire");
        };
        VideoUploadController controller(storage.seam());
        QSignalSpy listChanged(&controller, &VideoUploadController::videosChanged);
        const AdminVideoService service(apiClientOn(server, m_network));
        bool thrown = false;
        try {
            if (create) {
                NewLibraryVideo video = newVideo();
                video.captionFile = CaptionUploadFile{"WEBVTT\n", QStringLiteral("c.vtt")};
                runTask(controller.createVideo(service, video, ExternalApiKeyEnvironment::prod));
            } else {
                LibraryVideoChange change = urlOnlyChange();
                // The update row with status 200 has nothing else that could go wrong, so this is
                // where its failure is put in. The bytes are refused while the thumbnails are
                // prepared, before anything is saved.
                if (status == 200)
                    change.thumbnails.insert(QStringLiteral("thumbnail_safe"), ThumbnailSource::ofBytes("not an image"));
                runTask(controller.updateVideo(service, change, ExternalApiKeyEnvironment::prod));
            }
        } catch (...) {
            thrown = true;
        }
        // The controller records the failure in its state and also lets the exception through, so
        // callers have to handle both.
        QVERIFY2(thrown, "the failure reaches the caller");
        QCOMPARE(controller.state().phase, VideoUploadPhase::failed);
        // The counters must be 0 even in rows where all 10000 bytes of the video were sent before
        // a later step failed.
        QCOMPARE(controller.state().sent, 0);
        QCOMPARE(controller.state().total, 0);
        QCOMPARE(controller.state().failureMessage.value_or(QString()), message);
        // The list is announced as changed only after a successful save, so a failure causes no
        // reload.
        QCOMPARE(listChanged.size(), 0);
    }

    void otherFailuresGetTheFallback()
    {
        // The text of an unexpected exception, here "x", is not shown; the fallback takes its
        // place. An AdminVideoUploadError is different: its text is written for the user and
        // passes unchanged.
        QCOMPARE(videoUploadFailureMessage(std::make_exception_ptr(std::logic_error("x")), QStringLiteral("Could not update the video. Please try again.")),
                 QStringLiteral("Could not update the video. Please try again."));
        QCOMPARE(videoUploadFailureMessage(std::make_exception_ptr(AdminVideoUploadError(QStringLiteral("mine"))), QStringLiteral("f")),
                 QStringLiteral("mine"));
    }

    void thumbnailsAreStoredAsBoundedPng_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QSize>("stored");
        // Pictures are only ever made smaller here: 10 by 10 stays as it is even for a much larger
        // slot.
        QTest::addRow("tiny picture for the widest slot is kept") << imageBytes({10, 10}, "PNG") << 5 << QSize(10, 10);
        QTest::addRow("JPEG at slot size") << imageBytes({140, 120}, "JPEG") << 0 << QSize(140, 120);
        // The slot is 140 by 120, so the limit is 280 by 240. A square has to fit the shorter
        // side, which turns 3000 by 3000 into 240 by 240.
        QTest::addRow("huge picture is scaled to twice the slot") << imageBytes({3000, 3000}, "JPEG") << 0 << QSize(240, 240);
    }
    void thumbnailsAreStoredAsBoundedPng()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, slot);
        const QByteArray png = thumbnailAsStoredPng(source, videoThumbnailSlots()[std::size_t(slot)]);
        QVERIFY(png.startsWith("\x89PNG"));
        QTEST(imageSize(png), "stored");
    }

    void unusableThumbnailsAreRefused()
    {
        const VideoThumbnailSlot& slot = videoThumbnailSlots()[0];
        // The first bytes look like a GIF, but no picture follows. It takes a full decode, not
        // just a known signature, to accept a thumbnail.
        QVERIFY_THROWS_EXCEPTION(AdminVideoUploadError, thumbnailAsStoredPng("GIF89a-truncated", slot));
        // One byte above the limit, the smallest size that counts as too large.
        QVERIFY_THROWS_EXCEPTION(AdminVideoUploadError, thumbnailAsStoredPng(QByteArray(kMaxThumbnailSourceBytes + 1, 'x'), slot));
    }
};

FERROLYN_TEST_MAIN(TstAdminVideoUpload)
#include "tst_admin_video_upload.moc"
