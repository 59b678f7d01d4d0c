// The add and edit video dialog as Manage Video Library opens it, over a
// loopback backend and a storage stand-in: a dropped video, a captured frame
// for all six thumbnails, tags picked from the menu and a WebVTT file make
// "Submit" work; an edited row saves with its version and its own files; a
// failure stays in the dialog, and one that arrives after Cancel is still
// shown. Also the tag picker's menu and the thumbnail chooser on their own.

#include "core/network/service_config.h"
#include "core/theme/app_theme.h"
#include "core/platform/file_dialogs.h"
#include "features/admin/frame/admin_environment.h"
#include "features/admin/video/admin_video_upload.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/video/admin_video_dialog.h"
#include "ui/desktop/admin/video/admin_video_form.h"
#include "ui/desktop/admin/video/admin_video_screens.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/admin/video/video_library_preview_dialog.h"

#include "support/loopback_http_server.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/video/admin_video_frames.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QCoroTimer>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Two ordinary tags and two edge cases. The tag with a blank name is expected in the menu under
// its key, "blank-name", and the one with an empty key is expected to be left out, since a key is
// what gets saved.
Json tagRows()
{
    return Json::array({Json{{"id", "1"}, {"name", "Steel Basics"}, {"query_param", "steel"}, {"show_on_app", 1}},
                        Json{{"id", "2"}, {"name", "Ordering"}, {"query_param", "ordering"}, {"show_on_app", 1}},
                        Json{{"id", "3"}, {"name", "  "}, {"query_param", "blank-name"}, {"show_on_app", 1}},
                        Json{{"id", "4"}, {"name", "No key"}, {"query_param", ""}, {"show_on_app", 1}}});
}

// A complete row with a video, captions, six thumbnails, a title and a tag, so that the edit
// dialog can save it untouched. The tests look for its version 4, its sequence 2 and its file
// addresses in the PUT.
Json editedRow()
{
    Json map = Json::object();
    for (const QString& key : kThumbnailSlots())
        map[toStd(key)] = "http://127.0.0.1:1/t/" + toStd(key) + ".png";
    return Json{{"id", "row-1"},       {"video_id", "vid-1"},  {"title", "Placing your first order"},
                {"video_library_url", "http://127.0.0.1:1/v/video-1.mp4"},     {"subtitle_s3_url", "http://127.0.0.1:1/c.vtt"},
                {"thumbnail_s3_url_map", map}, {"show_on_ui", 1}, {"tags", "steel"}, {"sequence", 2},
                {"internal_tags", "ops"}, {"version", 4}, {"view_count", 3}};
}

// Serves the video page and records what it asks for. saveStatus is read at each request, so a
// test can set it after construction. It stands before the server, as does the record, because the
// handler uses both.
struct VideoDialogBackend {
    QList<RecordedRequest> seen;
    int saveStatus = 200;
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        seen.append(r);
        if (r.path.endsWith(QLatin1String("/video/library/tags/internal")))
            return TestReply::json(Json::array({Json{{"id", "9"}, {"name", "Ops"}, {"query_param", "ops"}}}));
        if (r.path.endsWith(QLatin1String("/video/library/tags")))
            return TestReply::json(tagRows());
        if (r.path.endsWith(QLatin1String("/admin/videos")) && r.method == QLatin1String("GET"))
            return TestReply::json(Json{{"items", Json::array({editedRow()})}, {"meta", Json{{"total", 1}}}});
        // Placed after the tag and list reads, so a test with saveStatus 409 still gets a filled
        // page and has just its saves refused.
        if (saveStatus != 200)
            return TestReply::json(Json{{"error", "This video was changed by someone else. Reload the list and try again."}}, saveStatus);
        // The GET for this path was answered above, so what arrives here is the PUT of an edited
        // row. A new video is sent to "/video" instead, which "/admin/videos" does not end with.
        if (r.path.endsWith(QLatin1String("/admin/videos")))
            return TestReply::json(Json{{"success", true}, {"ids", Json::array({"row-1"})}});
        if (r.path.endsWith(QLatin1String("/video")))
            return TestReply::json(Json{{"success", true}, {"video_id", "vid-new"}});
        return TestReply::json(Json{{"error", "not here"}}, 404);
    }};
    VideoDialogBackend()
    {
        ServiceSettings s;
        s.functionsBaseUrl = server.baseUrl();
        s.sandboxFunctionsBaseUrl = server.baseUrl();
        ServiceConfig::overrideSettings(s);
    }
    ~VideoDialogBackend()
    {
        ServiceConfig::resetSettings();
        AppNetworkState::instance().clearAll();
    }
    // Searches from the newest request back and returns null if none fits. The pointer leads into
    // the list of requests, so read from it before another request can be added.
    const RecordedRequest* last(const char* method, const char* pathEnd) const
    {
        for (auto it = seen.crbegin(); it != seen.crend(); ++it)
            if (it->method == QLatin1String(method) && it->path.endsWith(QLatin1String(pathEnd)))
                return &*it;
        return nullptr;
    }
};

// Storage that keeps object paths; `hold` keeps the video upload waiting.
struct Storage {
    // Paths are noted when an upload finishes, in that order. An empty list therefore shows that
    // no upload was completed.
    QStringList paths;
    bool hold = false;
    // The callbacks keep a pointer to this object, so the Storage must outlive the controller and
    // any upload still running. The fixed client id and clock make paths predictable: "c1" and 42
    // give "c1/videos/video-42.mp4".
    VideoUploadStorage seam()
    {
        VideoUploadStorage s;
        s.clientId = [] { return QStringLiteral("c1"); };
        s.nowMicros = [] { return qint64(42); };
        s.uploadResumable = [this](QString, QString, qint64 total, QString path, ResumableUploadService::Progress progress,
                                   ByteBlockStream& stream) -> QCoro::Task<QString> {
            qint64 sent = 0;
            // Reads the stream block by block until next() returns nothing, reporting the running
            // sum against the total. The progress therefore reaches 100% before the hold below
            // begins.
            while (auto block = co_await stream.next()) {
                sent += block->size();
                progress(sent, total);
            }
            // Looks at the flag again every 10 ms. Awaiting the sleep gives control back to the
            // event loop, so the test can check the busy dialog, press Cancel and release the
            // upload, all in the same thread.
            while (hold)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            paths << path;
            co_return QStringLiteral("https://store.test/") + path;
        };
        s.uploadFile = [this](QString, QByteArray, QStringList folders, QString name, QString, QString prefix) -> QCoro::Task<QString> {
            // With the folders "c1" and "subtitles", the prefix "subtitle" and the name
            // "captions.vtt" this gives "c1/subtitles/subtitle-captions.vtt", the address the
            // upload test expects in the request.
            paths << folders.join('/') + '/' + prefix + '-' + name;
            co_return QStringLiteral("https://store.test/") + paths.last();
        };
        return s;
    }
};

// Answers the app's file choosers without a window. Each queued path is handed out once, in order,
// and an empty queue answers as if the user had cancelled.
class QueuedFiles : public FileDialogBackend {
public:
    QStringList next;
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override
    {
        if (next.isEmpty())
            return std::nullopt;
        return next.takeFirst();
    }
    std::optional<QString> chooseSaveLocation(const QString&, const std::optional<FileTypeGroup>&) override { return std::nullopt; }
};

// Turns the environment tabs on and gives the page an upload controller that works on the test's
// storage. A storageFor function wins if one is given and lets a test see which environment is
// asked for. The storage is captured by reference and must outlive the container; storageFor is
// copied, since the provider runs after this call has returned.
std::vector<ProviderOverride> overrides(Storage& storage, VideoUploadController::StorageFor storageFor = {})
{
    return {adminEnvironmentTabsEnabledProvider.overrideWith([](Ref&) { return std::make_shared<ValueNotifier<bool>>(true); }),
            videoUploadProvider.overrideWith([&storage, storageFor](Ref&) {
                return storageFor ? std::make_shared<VideoUploadController>(storageFor)
                                  : std::make_shared<VideoUploadController>(storage.seam());
            })};
}

// The window with the open dialogs drawn over it, as the user sees it.
void shootWithDialogs(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(50); // layouts settle
    // grab() draws a widget and its children but not other top-level windows, so the dialogs have
    // to be painted on top one by one.
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    QList<QDialog*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialogs.push_back(dialog);
    // The dialog in front last.
    std::stable_partition(dialogs.begin(), dialogs.end(), [](QDialog* d) { return d != QApplication::activeModalWidget(); });
    // Positions are made relative to the window: a dialog at 400,200 over a window at 100,50 is
    // painted at 300,150. The active dialog was moved to the end of the list, so it covers the
    // others.
    for (QDialog* dialog : dialogs)
        painter.drawPixmap(dialog->geometry().topLeft() - window->geometry().topLeft(), dialog->grab());
    painter.end();
    picture.save(dir + QLatin1Char('/') + name);
    // The whole dialog body too, below what the card scrolls to.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* body = w->isVisible() ? w->findChild<AddVideoDialog*>() : nullptr)
            body->grab().save(dir + QLatin1Char('/') + QString(name).replace(QStringLiteral(".png"), QStringLiteral("-body.png")));
}

// Selecting the text first makes typing replace it. An empty text would send no key at all and
// leave the old content, so that case deletes the selection with Backspace.
void typeOrClear(FormInputField* field, const QString& text)
{
    field->editor()->setFocus();
    field->editor()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
    else
        QTest::keyClicks(field->editor(), text);
}

// Sends the enter event before the drop, as a real drag does, both at the centre of the zone.
// sendEvent() returns when the event has been handled, so the mime data can live on the stack.
void dropFile(QWidget* zone, const QString& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPointF at(zone->width() / 2.0, zone->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(zone, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(zone, &drop);
}

bool enabled(AdminDialogButton* button) { return button->isEnabled(); }

// The manage page in a window of its own, 768 high at a width of 1366 and 1080 otherwise. It keeps
// references to the storage through the overrides, so declare the Storage before the Page.
struct Page {
    AppWindowTree tree;
    ProviderContainer container;
    ManageVideoLibraryView* view = nullptr;
    Page(int width, Storage& storage, VideoUploadController::StorageFor storageFor = {})
        : tree(width, width == 1366 ? 768 : 1080), container(overrides(storage, std::move(storageFor)))
    {
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(createAdminVideoPageBody(container, AdminVideoPage::manage));
    }
    // Waits first for the view and then for its grid to hold data, up to five seconds each, and
    // returns false if either fails to come. The second wait uses the pointer set by the first. It
    // may be called again after the page has been rebuilt, to pick up the new view.
    bool open()
    {
        if (!tree.show())
            return false;
        return QTest::qWaitFor([this] { return (view = tree.window.findChild<ManageVideoLibraryView*>()) != nullptr; }, 5000)
            && QTest::qWaitFor([this] { return view->grid()->status() == AdminDataGrid::Status::Data; }, 5000);
    }
    // Returns null both when no card with this title appears within five seconds and when the card
    // holds something other than the video form.
    AddVideoDialog* dialogTitled(const QString& title)
    {
        AdminDialogCard* card = nullptr;
        if (!QTest::qWaitFor([&] { return (card = adminCardTitled(title)) != nullptr; }, 5000))
            return nullptr;
        return card->findChild<AddVideoDialog*>();
    }
};

} // namespace

class TstAdminVideoDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Multimedia picks its backend when it is first used, so the variable is set before any
    // test builds a player. A value that is already set in the environment is kept.
    void initTestCase()
    {
        // As the app starts: the GStreamer backend is not the one the app uses.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        AppTheme::install(*qApp, AppTheme::dark());
    }

    void formatting()
    {
        // Units are steps of 1024, and the unit is chosen from the bytes before rounding.
        // 1,048,575 is one byte short of a megabyte and so reads "1024 KB", not "1.0 MB"; the same
        // happens just below a gigabyte. 4,000,000,000 / 1,073,741,824 is 3.725, shown as "3.73
        // GB".
        QCOMPARE(videoFileSizeText(900), QStringLiteral("900 B"));
        QCOMPARE(videoFileSizeText(17'408), QStringLiteral("17 KB"));
        QCOMPARE(videoFileSizeText(1'048'575), QStringLiteral("1024 KB"));
        QCOMPARE(videoFileSizeText(1'048'576), QStringLiteral("1.0 MB"));
        QCOMPARE(videoFileSizeText(5'242'880), QStringLiteral("5.0 MB"));
        QCOMPARE(videoFileSizeText(1'073'741'823), QStringLiteral("1024.0 MB"));
        QCOMPARE(videoFileSizeText(1'073'741'824), QStringLiteral("1.00 GB"));
        QCOMPARE(videoFileSizeText(4'000'000'000), QStringLiteral("3.73 GB"));
        QCOMPARE(videoUploadPercent({VideoUploadPhase::video, 1, 200, {}}), std::optional<int>(1)); // 0.5 rounds up
        // Without a total there is nothing to divide by, so there is no percentage. The thumbnails
        // phase gives none either, even with 5 of 10 done.
        QCOMPARE(videoUploadPercent({VideoUploadPhase::video, 5, 0, {}}), std::nullopt);
        QCOMPARE(videoUploadPercent({VideoUploadPhase::thumbnails, 5, 10, {}}), std::nullopt);
        QVERIFY(isAcceptedVideoFile(QStringLiteral("CLIP.MP4")));
        QVERIFY(!isAcceptedVideoFile(QStringLiteral("clip.mkv")));
        // A name without a dot is its own extension.
        QVERIFY(isAcceptedVideoFile(QStringLiteral("mp4")));
    }

    void uploadingANewVideo_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    // Fills the upload dialog one part at a time and checks the submit button in between, so it
    // shows which parts are required. The upload is then held to look at the progress, released,
    // and compared with the stored paths and the POST.
    void uploadingANewVideo()
    {
        QFETCH(int, width);
        VideoDialogBackend backend;
        Storage storage;
        QueuedFiles files;
        // From here to the end of the test the app's file choosers are answered from the queue. A
        // path must be queued before the click that opens the chooser.
        const ScopedFileDialogBackend useFiles(files);
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("Clip.MP4"));
        const QString vtt = dir.filePath(QStringLiteral("captions.vtt"));
        // The clip is 70,000 filler bytes and cannot really play, which is why a frame is put into
        // the player by hand below. Its size gives 70,000 / 1024, shown as "68 KB". Each QFile
        // closes at the end of its turn, so the bytes are on disk before the dialog reads them.
        for (const auto& [path, bytes] : {std::pair{clip, QByteArray(70'000, 'v')}, std::pair{vtt, QByteArray("WEBVTT\n\n00:00.000 --> 00:01.000\nHi\n")}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        Page page(width, storage);
        QVERIFY(page.open());
        page.view->uploadButton()->click();
        AddVideoDialog* dialog = page.dialogTitled(QStringLiteral("Upload Video"));
        QVERIFY(dialog);
        QVERIFY(!enabled(dialog->buttons()->submitButton()));
        // Sequence and "show on UI" belong to a row that exists already, so the upload form leaves
        // these fields out, and their getters return null.
        QVERIFY(!dialog->form()->sequenceField());
        QVERIFY(!dialog->form()->showOnUiBox());
        QVERIFY(!dialog->form()->largeVideoRow()->isVisible());
        QVERIFY(!dialog->subtitleButton()->isVisible());

        // This file is never written, so the refusal rests on the name alone. The drop zone stays
        // so that another file can be dropped.
        dropFile(dialog->dropZone(), dir.filePath(QStringLiteral("notes.mkv")));
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("notes.mkv is not supported."));
        QVERIFY(dialog->dropZone()->isVisible());

        dropFile(dialog->dropZone(), clip);
        QTRY_VERIFY(dialog->chosen().has_value());
        QCOMPARE(dialog->videoNameLabel()->property("fullText").toString(), QStringLiteral("Clip.MP4  (68 KB)"));
        QVERIFY(dialog->errorLabel()->isHidden());
        QVERIFY(dialog->form()->largeVideoRow()->isVisible());
        QVERIFY(!dialog->form()->largeVideoBox()->isChecked());
        QVERIFY(dialog->player());
        // There is no picture to capture until a frame has been shown, so the button waits for the
        // player.
        QVERIFY(!enabled(dialog->captureButton()));

        // The media opens and plays: its frame becomes all six thumbnails.
        playAdminClipWithFrame(dialog->player());
        QTRY_VERIFY(enabled(dialog->captureButton()));
        QCOMPARE(dialog->captureButton()->toolTip(), QStringLiteral("Use the frame currently showing for all six thumbnails"));
        dialog->captureButton()->click();
        QCOMPARE(dialog->thumbnailCount()->text(), QStringLiteral("6 of 6 set"));
        QCOMPARE(dialog->chooseThumbnailsButton()->text(), QStringLiteral("Edit Thumbnails"));
        // Video and thumbnails are set, but the title and a tag are still missing.
        QVERIFY(!enabled(dialog->buttons()->submitButton()));

        // The spaces around the title are deliberate: the request checked at the end must hold
        // "Cutting plate" without them.
        typeOrClear(dialog->form()->titleField(), QStringLiteral("  Cutting plate "));
        VideoTagPicker* tags = dialog->form()->tagsPicker();
        tags->filterField()->editor()->setFocus();
        QTRY_VERIFY(tags->isOpen());
        // The tags come from the backend, so the rows may arrive after the menu has opened.
        QTRY_COMPARE(tags->menuRows(), (QStringList{"Steel Basics", "Ordering", "blank-name"}));
        QTest::keyClicks(tags->filterField()->editor(), QStringLiteral("ORD"));
        QCOMPARE(tags->menuRows(), QStringList{"Ordering"});
        shootWithDialogs(&page.tree.window, QStringLiteral("video-dialog-tags-%1.png").arg(width));
        // A press picks the tag by its label but stores its key, "ordering". It leaves the menu
        // open and empties the filter, so that several tags can be picked in a row.
        tags->pressRow(QStringLiteral("Ordering"));
        QCOMPARE(dialog->values().tags, QStringList{"ordering"});
        QVERIFY(tags->isOpen());
        QCOMPARE(tags->filterField()->controller()->text(), QString());
        tags->closeMenu();
        // Video, thumbnails, title and one tag are enough. Captions have not been chosen at this
        // point, so they are optional.
        QVERIFY(enabled(dialog->buttons()->submitButton()));

        // A share address that is not http(s) blocks the submit.
        typeOrClear(dialog->form()->shareUrlField(), QStringLiteral("javascript:alert(1)"));
        QVERIFY(!enabled(dialog->buttons()->submitButton()));
        QVERIFY(dialog->form()->shareUrlProblem()->isVisible());
        typeOrClear(dialog->form()->shareUrlField(), QStringLiteral("https://ferrolyn.test/v/1"));
        QVERIFY(enabled(dialog->buttons()->submitButton()));

        files.next << vtt;
        dialog->subtitleButton()->click();
        QTRY_COMPARE(dialog->subtitleName().value_or(QString()), QStringLiteral("captions.vtt"));
        QCOMPARE(dialog->subtitleLine()->text(), QStringLiteral("captions.vtt"));
        shootWithDialogs(&page.tree.window, QStringLiteral("video-dialog-create-%1.png").arg(width));

        // Set before the click, since otherwise the upload could be over before the progress is
        // looked at.
        storage.hold = true;
        dialog->buttons()->submitButton()->click();
        QTRY_VERIFY(dialog->progressBlock()->isVisible());
        QCOMPARE(dialog->progressText()->text(), QStringLiteral("Uploading video"));
        // The storage reads the whole stream before it starts to wait, so a held upload stands at
        // 100% and not somewhere in between.
        QCOMPARE(dialog->progressPercent()->text(), QStringLiteral("100%"));
        QVERIFY(!enabled(dialog->buttons()->submitButton()));
        QVERIFY(!enabled(dialog->previewButton()));
        shootWithDialogs(&page.tree.window, QStringLiteral("video-dialog-progress-%1.png").arg(width));
        storage.hold = false;

        AdminDialogCard* done = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((done = adminCardTitled(QStringLiteral("Video Library"))), 5000);
        QVERIFY(adminCardText(done).contains(QStringLiteral("Video uploaded successfully")));
        QVERIFY(!adminCardTitled(QStringLiteral("Upload Video")));
        // The number comes from the fixed clock, and the extension of "Clip.MP4" is put in lower
        // case.
        QCOMPARE(storage.paths.first(), QStringLiteral("c1/videos/video-42.mp4"));
        QCOMPARE(storage.paths.size(), 8); // video, six thumbnails, captions
        const RecordedRequest* post = backend.last("POST", "/video");
        // last() returns null when nothing was sent, so this check must come before the body is
        // read.
        QVERIFY(post);
        const Json body = *post->json();
        QCOMPARE(body["title"], Json("Cutting plate"));
        QCOMPARE(body["tags"], Json::array({"ordering"}));
        QCOMPARE(body["thumbnail_s3_url_map"].size(), std::size_t(6));
        QCOMPARE(body["subtitle_s3_url"], Json("https://store.test/c1/subtitles/subtitle-captions.vtt"));
        QCOMPARE(body["share_video_url"], Json("https://ferrolyn.test/v/1"));
        // The list loads again after the save.
        QTRY_VERIFY(std::count_if(backend.seen.cbegin(), backend.seen.cend(), [](const RecordedRequest& r) {
                        // Opening the page already made one such request, so two or more mean that
                        // the list was loaded again.
                        return r.method == QLatin1String("GET") && r.path.endsWith(QLatin1String("/admin/videos"));
                    }) >= 2);
        rejectOpenDialogs();
    }

    // Opens the row from editedRow() through the grid's button, changes just the sequence and the
    // "show on UI" box, and checks that the rest of the row goes back as it came.
    void editingARow()
    {
        VideoDialogBackend backend;
        Storage storage;
        Page page(1366, storage);
        QVERIFY(page.open());
        auto* edit = page.view->grid()->table()->indexWidget(page.view->grid()->table()->model()->index(0, ManageVideoLibraryView::kEditColumn))
                         ->findChild<AdminDialogButton*>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("Edit"));
        edit->click();
        AddVideoDialog* dialog = page.dialogTitled(QStringLiteral("Edit Video"));
        QVERIFY(dialog);
        QCOMPARE(dialog->buttons()->submitButton()->text(), QStringLiteral("Save"));
        // Save is on from the start, because the row already has the files and values that an
        // upload would still need.
        QVERIFY(enabled(dialog->buttons()->submitButton()));
        QCOMPARE(dialog->videoNameLabel()->property("fullText").toString(), QStringLiteral("Current video"));
        QCOMPARE(dialog->subtitleLine()->text(), QStringLiteral("Captions already uploaded"));
        QCOMPARE(dialog->thumbnailCount()->text(), QStringLiteral("6 of 6 set"));
        QVERIFY(dialog->form()->sequenceField());
        QCOMPARE(dialog->form()->sequenceField()->controller()->text(), QStringLiteral("2"));
        QVERIFY(dialog->form()->showOnUiBox()->isChecked());
        // The row holds tag keys, while the labels come with the tag lists. The chips can show
        // "Ops" and "Steel Basics" only after those have loaded, hence the wait.
        QTRY_COMPARE(dialog->form()->internalTagsPicker()->chipLabels(), QStringList{"Ops"});
        QTRY_COMPARE(dialog->form()->tagsPicker()->chipLabels(), QStringList{"Steel Basics"});
        QVERIFY(!enabled(dialog->captureButton()));
        shootWithDialogs(&page.tree.window, QStringLiteral("video-dialog-edit-1366.png"));

        // The chooser opens over the dialog with the row's six; Cancel keeps them.
        dialog->chooseThumbnailsButton()->click();
        AdminDialogCard* chooser = nullptr;
        QTRY_VERIFY((chooser = adminCardTitled(QStringLiteral("Choose Thumbnails"))));
        auto* choose = chooser->findChild<ChooseThumbnailsForm*>();
        QCOMPARE(choose->footerText(), QStringLiteral("All six chosen"));
        // The chooser works on its own copy: clearing one slot leaves "1 still needed" there, and
        // after Cancel the dialog still has its six.
        choose->clearButton(QStringLiteral("thumbnail_safe"))->click();
        QCOMPARE(choose->footerText(), QStringLiteral("1 still needed"));
        shootWithDialogs(&page.tree.window, QStringLiteral("video-choose-thumbnails-1366.png"));
        choose->buttons()->cancelButton()->click();
        QTRY_VERIFY(!adminCardTitled(QStringLiteral("Choose Thumbnails")));
        QCOMPARE(dialog->thumbnails().size(), 6);

        // An edited row must keep a sequence, so an empty field turns Save off. A fraction such as
        // 3.5 is accepted, which allows a video to be placed between 3 and 4.
        typeOrClear(dialog->form()->sequenceField(), QString());
        QVERIFY(!enabled(dialog->buttons()->submitButton()));
        typeOrClear(dialog->form()->sequenceField(), QStringLiteral("3.5"));
        QVERIFY(enabled(dialog->buttons()->submitButton()));
        // The row came with the box checked, so this click clears it, and the PUT must carry
        // false.
        dialog->form()->showOnUiBox()->click();

        // The preview gets the draft of what the dialog holds.
        QSignalSpy preview(dialog, &AddVideoDialog::previewRequested);
        dialog->previewButton()->click();
        // Checked right after the click without a wait, so the signal has to be sent within the
        // click itself.
        QCOMPARE(preview.size(), 1);
        const auto draft = preview.first().first().value<VideoLibraryPreviewDraft>();
        QCOMPARE(draft.videoId, std::optional<QString>(QStringLiteral("vid-1")));
        QCOMPARE(draft.thumbnailUrls.size(), 6);
        // The draft holds the 3.5 typed above and not the row's saved 2, so the preview shows
        // changes before they are saved.
        QCOMPARE(draft.sequence, std::optional<double>(3.5));
        // Through the app's wiring the draft opens the library preview over the dialog.
        VideoLibraryPreviewDialog* shownPreview = nullptr;
        QTRY_VERIFY((shownPreview = dialog->window()->findChild<VideoLibraryPreviewDialog*>()) != nullptr);
        QVERIFY(shownPreview->isVisible());
        // The preview lies over the dialog and is closed before the save goes on.
        shownPreview->reject();

        dialog->buttons()->submitButton()->click();
        AdminDialogCard* done = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((done = adminCardTitled(QStringLiteral("Video Library"))), 5000);
        QVERIFY(adminCardText(done).contains(QStringLiteral("Video updated successfully")));
        // No new file was chosen, so nothing may be uploaded. The addresses checked below are
        // those the row came with.
        QVERIFY(storage.paths.isEmpty());
        // The PUT sends an array of rows, even for one. Tags go out as an array of keys, while the
        // internal tags remain a plain string.
        const Json row = backend.last("PUT", "/admin/videos")->json()->at(0);
        QCOMPARE(row["version"], Json(4));
        QCOMPARE(row["sequence"], Json(3.5));
        QCOMPARE(row["show_on_ui"], Json(false));
        QCOMPARE(row["tags"], Json::array({"steel"}));
        QCOMPARE(row["video_library_url"], Json("http://127.0.0.1:1/v/video-1.mp4"));
        QCOMPARE(row["subtitle_s3_url"], Json("http://127.0.0.1:1/c.vtt"));
        QCOMPARE(row["internal_tags"], Json("ops"));
        rejectOpenDialogs();
    }

    // A save goes to the storage of the tab it is made on: SANDBOX first,
    // then PROD after the switch, each time the environment of the rows.
    void aSaveUsesTheStorageOfItsTab()
    {
        VideoDialogBackend backend;
        Storage storage;
        QStringList asked;
        // Notes the environment at each request for a storage and then returns the same fake. It
        // captures the list and the storage by reference, so both are declared before the page.
        Page page(1366, storage, [&storage, &asked](ExternalApiKeyEnvironment env) {
            asked << externalApiKeyEnvironmentWire(env);
            return storage.seam();
        });
        QVERIFY(page.open());
        auto* body = page.tree.window.findChild<AdminEnvironmentBody*>();
        QVERIFY(body);
        QCOMPARE(body->environment(), ExternalApiKeyEnvironment::sandbox);
        // Finds the button anew on each call, because switching tabs replaces the view and its
        // grid. It saves the row unchanged and closes the result, which leaves the page free for
        // the next step.
        const auto saveFirstRow = [&page] {
            auto* edit = page.view->grid()->table()->indexWidget(page.view->grid()->table()->model()->index(0, ManageVideoLibraryView::kEditColumn))
                             ->findChild<AdminDialogButton*>();
            QVERIFY(edit);
            edit->click();
            AddVideoDialog* dialog = page.dialogTitled(QStringLiteral("Edit Video"));
            QVERIFY(dialog);
            dialog->buttons()->submitButton()->click();
            AdminDialogCard* done = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((done = adminCardTitled(QStringLiteral("Video Library"))), 5000);
            rejectOpenDialogs();
        };
        saveFirstRow();
        // One entry after one save: the storage is asked for once, with the environment of the
        // tab.
        QCOMPARE(asked, QStringList{QStringLiteral("SANDBOX")});

        QTest::mouseClick(body->tabs()->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        QTRY_COMPARE(body->environment(), ExternalApiKeyEnvironment::prod);
        // The old pointer belongs to the sandbox view, so it is dropped before open() looks up the
        // view of the new tab and waits for its rows.
        page.view = nullptr;
        QVERIFY(page.open());
        saveFirstRow();
        QCOMPARE(asked, (QStringList{QStringLiteral("SANDBOX"), QStringLiteral("PROD")}));
    }

    void aFailedSaveStaysInTheDialog()
    {
        VideoDialogBackend backend;
        backend.saveStatus = 409;
        Storage storage;
        Page page(1366, storage);
        QVERIFY(page.open());
        // Opens the dialog straight from a row, without going through the grid's button.
        AddVideoDialog* dialog = page.view->openVideoDialog(VideoItem::fromJson(editedRow()));
        QVERIFY(page.dialogTitled(QStringLiteral("Edit Video")));
        typeOrClear(dialog->form()->titleField(), QStringLiteral("Renamed"));
        dialog->buttons()->submitButton()->click();
        QTRY_VERIFY(dialog->errorLabel()->isVisible());
        // The text is the error field of the 409 answer, passed on unchanged. The typed title
        // stays and Save is on again, so the user can try once more without losing work.
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("This video was changed by someone else. Reload the list and try again."));
        QCOMPARE(dialog->values().title, QStringLiteral("Renamed"));
        QVERIFY(enabled(dialog->buttons()->submitButton()));
        rejectOpenDialogs();
    }

    // Replaces the video so that the save has an upload to wait in, cancels during that upload,
    // and then lets it finish. The PUT is refused after the dialog has gone, so the page itself
    // has to report it.
    void aFailureAfterCancelIsStillShown()
    {
        VideoDialogBackend backend;
        backend.saveStatus = 409;
        Storage storage;
        QueuedFiles files;
        const ScopedFileDialogBackend useFiles(files);
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("new.mp4"));
        QFile f(clip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'v'));
        f.close();
        Page page(1366, storage);
        QVERIFY(page.open());
        // Cancel closes the dialog while this test still runs. A QPointer turns null when its
        // object is deleted, where a plain pointer would dangle.
        QPointer<AddVideoDialog> dialog = page.view->openVideoDialog(VideoItem::fromJson(editedRow()));
        QVERIFY(page.dialogTitled(QStringLiteral("Edit Video")));
        files.next << clip;
        dialog->findChild<AdminDialogButton*>(QStringLiteral("videoReplace"))->click();
        QTRY_VERIFY(dialog->chosen().has_value());
        // Undo is offered because the row had a video before, to which the user can return.
        QVERIFY(dialog->undoReplacementButton()->isVisible());
        storage.hold = true;
        dialog->buttons()->submitButton()->click();
        // Cancel must come after the save has started, or there would be no running work whose
        // failure could arrive late.
        QTRY_VERIFY(dialog->busy());
        dialog->buttons()->cancelButton()->click();
        QTRY_VERIFY(!adminCardTitled(QStringLiteral("Edit Video")));
        // Released after the dialog's card has gone, which fixes the order: first the close, then
        // the failure.
        storage.hold = false;
        AdminDialogCard* told = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((told = adminCardTitled(QStringLiteral("Video Library"))), 5000);
        QVERIFY(adminCardText(told).contains(QStringLiteral("This video was changed by someone else.")));
        rejectOpenDialogs();
    }

    // Drives the picker without the dialog. It reports each change of the chosen keys through the
    // callback, and the test reads them from there.
    void tagPickerMenu()
    {
        AppWindowTree tree;
        QStringList changes;
        auto* picker = new VideoTagPicker(QStringLiteral("Tags"), true, [&](QStringList keys) { changes = keys; }, tree.page);
        auto* layout = new QVBoxLayout(tree.page);
        layout->addWidget(picker);
        layout->addStretch(1);
        QVERIFY(tree.show());
        picker->filterField()->editor()->setFocus();
        QTRY_VERIFY(picker->isOpen());
        // With no options at all the menu says "No tags available."; with options that the filter
        // hides it says "No matches." further down.
        QCOMPARE(picker->menuEmptyText(), QStringLiteral("No tags available."));
        picker->setOptions({{"steel", "Steel Basics"}, {"shipping", "Shipping & Steel Returns"}, {"news", "News"}});
        // The filter ignores case and matches anywhere in the label, so "eEl" finds the "Steel" in
        // the middle of the shipping tag too.
        QTest::keyClicks(picker->filterField()->editor(), QStringLiteral("eEl"));
        QCOMPARE(picker->menuRows(), (QStringList{"Steel Basics", "Shipping & Steel Returns"}));
        QTest::keyClicks(picker->filterField()->editor(), QStringLiteral("zz"));
        QCOMPARE(picker->menuEmptyText(), QStringLiteral("No matches."));
        // The filter still holds "eElzz", which hides each row, so it is emptied before one is
        // pressed.
        picker->filterField()->controller()->clear();
        picker->pressRow(QStringLiteral("News"));
        picker->pressRow(QStringLiteral("Steel Basics"));
        // The keys stand in the order they were pressed and not in the order of the menu, where
        // "steel" comes first. Pressing a chosen row again, as done next with "News", takes it
        // out.
        QCOMPARE(changes, (QStringList{"news", "steel"}));
        picker->setSelected(changes);
        picker->pressRow(QStringLiteral("News"));
        QCOMPARE(changes, QStringList{"steel"});
        QVERIFY(picker->isOpen());
        // A press outside the field and the menu closes it.
        QTest::mouseClick(tree.page, Qt::LeftButton, {}, QPoint(5, tree.page->height() - 5));
        QVERIFY(!picker->isOpen());
        // The key "gone" has no option, as when a tag was deleted after the video was saved. Its
        // chip shows the key itself, so that the user can still see it and remove it.
        picker->setSelected({"steel", "gone"});
        QCOMPARE(picker->chipLabels(), (QStringList{"Steel Basics", "gone"}));
        picker->chipClose(QStringLiteral("gone"))->click();
        QCOMPARE(changes, QStringList{"steel"});
        // A blank name falls back to the key, and a tag without a key is left out, because there
        // would be nothing to save for it.
        QCOMPARE(videoTagPickerOptions({AdminVideoTag{"1", " ", "k1"}, AdminVideoTag{"2", "Named", ""}}),
                 (VideoTagOptions{{"k1", "k1"}}));
    }

    void choosingThumbnails()
    {
        AppWindowTree tree;
        QVERIFY(tree.show());
        QueuedFiles files;
        const ScopedFileDialogBackend useFiles(files);
        QTemporaryDir dir;
        // Two files with the same extension, one a real 10 by 10 picture and the other plain text.
        // The chooser can tell them apart only by their content.
        const QString tiny = dir.filePath(QStringLiteral("tiny.png"));
        QImage(10, 10, QImage::Format_RGB32).save(tiny);
        const QString junk = dir.filePath(QStringLiteral("junk.png"));
        QFile j(junk);
        QVERIFY(j.open(QIODevice::WriteOnly));
        j.write("not a picture");
        j.close();

        VideoThumbnails six;
        for (const QString& key : kThumbnailSlots())
            six.insert(key, ThumbnailSource::ofUrl(QStringLiteral("http://127.0.0.1:1/") + key));
        // The form lives on the stack although it has a parent. That works because it is declared
        // after the window and so is destroyed first, which takes it off the parent's list of
        // children.
        ChooseThumbnailsForm form(nullptr, six, tree.page);
        form.resize(700, 600);
        form.show();
        QCOMPARE(form.footerText(), QStringLiteral("All six chosen"));
        QVERIFY(enabled(form.buttons()->submitButton()));
        QCOMPARE(form.pickButton(QStringLiteral("intro_desktop"))->text(), QStringLiteral("Replace"));
        form.clearButton(QStringLiteral("intro_desktop"))->click();
        QCOMPARE(form.footerText(), QStringLiteral("1 still needed"));
        QVERIFY(!enabled(form.buttons()->submitButton()));
        QTRY_COMPARE(form.pickButton(QStringLiteral("intro_desktop"))->text(), QStringLiteral("Choose"));

        // A file that is not a picture sets the problem text and leaves the slot empty, so the
        // count still says one is needed. The next pick can then fill the same slot.
        files.next << junk;
        form.pickButton(QStringLiteral("intro_desktop"))->click();
        QTRY_VERIFY(!form.problem().isEmpty());
        QCOMPARE(form.footerText(), QStringLiteral("1 still needed"));
        files.next << tiny;
        form.pickButton(QStringLiteral("intro_desktop"))->click();
        QTRY_COMPARE(form.footerText(), QStringLiteral("All six chosen"));
        // A picked file is held as bytes until the upload, while the slots from the row have just
        // an address.
        QVERIFY(form.working().value(QStringLiteral("intro_desktop")).bytes.has_value());
        // The caller's set is untouched until Submit.
        QVERIFY(!six.value(QStringLiteral("intro_desktop")).bytes);

        VideoThumbnails withEmpty = six;
        withEmpty.insert(QStringLiteral("thumbnail_app"), ThumbnailSource::ofUrl(QString()));
        // A slot that exists but has an empty address counts as missing, so five usable slots
        // leave one still needed. This form is never shown: its footer is right as soon as it is
        // built.
        ChooseThumbnailsForm second(nullptr, withEmpty, tree.page);
        QCOMPARE(second.footerText(), QStringLiteral("1 still needed"));
    }
};

FERROLYN_TEST_MAIN(TstAdminVideoDialog)
#include "tst_admin_video_dialog.moc"
