// The video library against the real local backend, through the app's
// screens: the seeded sections load, the search filters the rows, a video
// plays with its captions and is counted once per selection, the watch list
// changes on the backend and a change made by a second client of the same
// buyer reaches the screen over realtime, an admin's edit of a video in the
// console reaches the open library live, a video is shared by e-mail (into
// the backend's outbox) and by link, and leaving and coming back keeps the
// selection, the console's preview of an unsaved video shares nothing, and
// picture-in-picture outlives the library and hands the position
// back to the main player. With FERROLYN_SHOT_DIR set, the playing library is saved at
// 1366 and 1920 wide.

#include "wiring/app.h"
#include "core/router/router_providers.h"
#include "features/video_library/video_library_data.h"
#include "features/hover_video/hover_video_session.h"
#include "ui/desktop/admin/video/video_library_preview_dialog.h"
#include "ui/desktop/bom_extractor/parts/bom_left_sidebar.h"
#include "ui/desktop/video_library/mobile_share_sheet.h"
#include "ui/desktop/video_library/mobile_video_detail.h"
#include "ui/desktop/video_library/mobile_video_library_view.h"
#include "ui/desktop/video_library/video_library_pip_overlay.h"
#include "ui/desktop/video_library/video_library_screen.h"

#include "support/admin_video_rows.h"
#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace video_library_flow_detail {

constexpr int kVideoFlowWaitMs = 60000;

// A second client of the same buyer over the function routes.
class VideoSecondClient {
public:
    VideoSecondClient(QString base, QString key) : m_base(std::move(base)), m_key(std::move(key)) {}

    bool signIn(const QString& email = kDemoBuyer)
    {
        const auto [status, body] = send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                         Json{{"email", toStd(email)}, {"password", toStd(kDemoPassword)}});
        if (status != 200 || !body.is_object() || !body.contains("access_token"))
            return false;
        m_token = fromStd(body["access_token"].get<std::string>());
        return true;
    }
    std::pair<int, Json> call(const QByteArray& verb, const QString& path, const Json& body = Json::object())
    {
        return send(verb, QStringLiteral("/functions/v1/") + path, body);
    }
    // The view count and watch-list flag of one video as the backend serves it.
    Json row(const QString& section, const QString& videoId)
    {
        const auto [status, body] = call("GET", QStringLiteral("video/library?tags=") + section);
        if (status != 200 || !body.contains(toStd(section)))
            return Json();
        for (const Json& r : body[toStd(section)])
            if (fromStd(r.value("video_id", "")) == videoId)
                return r;
        return Json();
    }

private:
    std::pair<int, Json> send(const QByteArray& verb, const QString& path, const Json& body)
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("apikey", m_key.toUtf8());
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        QNetworkReply* reply = verb == "GET" ? m_net.get(request)
                                             : m_net.sendCustomRequest(request, verb, QByteArray::fromStdString(body.dump()));
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(kVideoFlowWaitMs);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const Json parsed = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return {status, parsed};
    }

    QNetworkAccessManager m_net;
    QString m_base;
    QString m_key;
    QString m_token;
};

QPoint rowCentre(QListView* list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center() - QPoint(60, 0);
}

} // namespace video_library_flow_detail

using namespace video_library_flow_detail;

class TestVideoLibraryFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The app's own media back end (GStreamer crashes here).
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        WholeAppWindow app;
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_window = std::move(app.window);
        m_root = app.root;
        m_second = std::make_unique<VideoSecondClient>(m_backend->baseUrl().toString(), m_backend->publishableKey());
        QVERIFY(m_second->signIn());
        // The first call seeds the library's clips (ffmpeg), before the app asks.
        QCOMPARE(m_second->call("GET", QStringLiteral("video/library/tags")).first, 200);
        const QString home = signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kVideoFlowWaitMs);
        QVERIFY2(home.isEmpty(), qPrintable(home));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void theLibraryLoadsItsSections()
    {
        container().read(appRouterProvider).go(QStringLiteral("/video-library"));
        QTRY_VERIFY_WITH_TIMEOUT(view(), kVideoFlowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(videoLibraryDataProvider).state().hasData(), kVideoFlowWaitMs);
        // The watch list and six shown sections (the console's seed adds "Everyday Tasks" and "Quick Tips").
        QTRY_COMPARE_WITH_TIMEOUT(view()->sectionHeaders().size(), 7, kVideoFlowWaitMs);
        QCOMPARE(view()->pills().size(), 6);
        QCOMPARE(view()->pills().front()->text(), QStringLiteral("Getting Started"));
        // The first visible video is selected and shown.
        QTRY_VERIFY_WITH_TIMEOUT(view()->player(), kVideoFlowWaitMs);
        QCOMPARE(view()->player()->inputs().videoId, QStringLiteral("vid-001"));
        QVERIFY(view()->player()->inputs().videoUrl->contains(QStringLiteral("?tag=getting-started")));
    }

    void theSearchFiltersTheRows()
    {
        QLineEdit* search = view()->searchField();
        QTest::keyClicks(search, QStringLiteral("order"));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(videoLibrarySessionProvider).state().searchText, QStringLiteral("order"), kVideoFlowWaitMs);
        int rows = 0;
        for (QListView* list : view()->sectionLists())
            rows += list->model()->rowCount();
        // "From quote to purchase order", "Placing the order", "Order list and filters", "Changing an open order",
        // "Cut-to-length orders" and "Quick reorder" (a row in each of its two sections)
        QCOMPARE(rows, 7);
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(videoLibrarySessionProvider).state().searchText.isEmpty(), kVideoFlowWaitMs);
    }

    void aSelectedVideoPlaysWithCaptionsAndIsCountedOnce()
    {
        const auto before = m_second->row(QStringLiteral("ordering"), QStringLiteral("vid-007"))["view_count"].get<qint64>();
        QListView* ordering = orderingRows();
        QVERIFY(ordering);
        QTest::mouseClick(ordering->viewport(), Qt::LeftButton, {}, rowCentre(ordering, 0));
        QTRY_COMPARE_WITH_TIMEOUT(view()->player()->inputs().videoId, QStringLiteral("vid-007"), kVideoFlowWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_second->row(QStringLiteral("ordering"), QStringLiteral("vid-007"))["view_count"].get<qint64>(),
                                  before + 1, kVideoFlowWaitMs);
        // With a poster the video opens paused; play it and wait for a caption.
        VideoLibraryPlayer* player = view()->player();
        if (player->mediaPlayer()->playbackState() != QMediaPlayer::PlayingState)
            player->togglePlay();
        QTRY_VERIFY_WITH_TIMEOUT(!player->shownCaption().isEmpty(), kVideoFlowWaitMs);
        QCOMPARE(player->shownCaption(), QStringLiteral("From quote to purchase order"));
        saveWindowShots(m_window.get(), QStringLiteral("video_library_playing"));
        // Selecting the same video again sends no second view (the rows were rebuilt with the new count).
        ordering = orderingRows();
        QVERIFY(ordering);
        QTest::mouseClick(ordering->viewport(), Qt::LeftButton, {}, rowCentre(ordering, 0));
        QTest::qWait(1500);
        QCOMPARE(m_second->row(QStringLiteral("ordering"), QStringLiteral("vid-007"))["view_count"].get<qint64>(), before + 1);
    }

    void theWatchListChangesHereAndFromASecondClient()
    {
        QPushButton* watch = view()->watchlistButton();
        QTest::mouseClick(watch, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_second->row(QStringLiteral("ordering"), QStringLiteral("vid-007"))["is_in_watch_list"] == true,
                                 kVideoFlowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(watch->text().startsWith(QStringLiteral("\u2212")), kVideoFlowWaitMs);
        // Another client of the same buyer adds a second video: it arrives over realtime.
        QCOMPARE(m_second->call("POST", QStringLiteral("video/library/watchlist"),
                                Json{{"video_id", "vid-002"}, {"is_in_watch_list", true}}).first,
                 200);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto& state = container().read(videoLibraryDataProvider).state();
                const auto* list = state.data ? findPanelSection(state.data->panel, kVideoLibraryWatchListKey) : nullptr;
                return list && list->videos.size() == 2 && list->videos.front().key() == QStringLiteral("vid-002");
            }(),
            kVideoFlowWaitMs);
    }

    // The super admin retitles a video on the console's calls while the
    // buyer's library is open: the row and the playing video follow live, and
    // the buyer's own watch-list entry for it stays. The title is then put back.
    void anAdminEditReachesTheOpenLibraryLive()
    {
        QVERIFY(libraryTopicSettled());
        auto& library = container().read(videoLibraryDataProvider);

        VideoSecondClient admin(m_backend->baseUrl().toString(), m_backend->publishableKey());
        QVERIFY(admin.signIn(QStringLiteral("admin@demo.ferrolyn.test")));
        const auto [listed, page] = admin.call("GET", QStringLiteral("admin/videos?page=1&limit=100&search=vid-007"));
        QCOMPARE(listed, 200);
        Json row;
        for (const Json& r : page["items"])
            if (r.value("video_id", "") == "vid-007" && r.value("tags", "") == "ordering")
                row = r;
        QVERIFY2(row.is_object(), page.dump().c_str());
        const QString retitled = QStringLiteral("From quote to purchase order, step by step");
        const Json edit = wholeVideoRow(row, {{"title", toStd(retitled)}});
        QCOMPARE(admin.call("PUT", QStringLiteral("admin/videos"), Json::array({edit})).first, 200);

        QTRY_VERIFY_WITH_TIMEOUT(orderingShows(retitled), kVideoFlowWaitMs);
        const VideoLibrarySession session = container().read(videoLibrarySessionProvider).state();
        QVERIFY(session.selectedVideo);
        QCOMPARE(session.selectedVideo->title, retitled);
        const auto& state = library.state();
        const auto* watched = findPanelSection(state.data->panel, kVideoLibraryWatchListKey);
        QVERIFY(watched);
        const auto kept = std::find_if(watched->videos.begin(), watched->videos.end(),
                                       [](const VideoItem& v) { return v.key() == QStringLiteral("vid-007"); });
        QVERIFY(kept != watched->videos.end());
        QVERIFY(kept->inWatchListFlag());
        QCOMPARE(view()->watchlistButton()->text().left(1), QStringLiteral("\u2212"));

        // The title put back arrives the same way; the later steps read it.
        const QString original = fromStd(row.value("title", std::string()));
        const Json back = wholeVideoRow(row, {{"version", row["version"].get<qint64>() + 1}});
        QCOMPARE(admin.call("PUT", QStringLiteral("admin/videos"), Json::array({back})).first, 200);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(videoLibrarySessionProvider).state().selectedVideo.value_or(VideoItem{}).title, original,
                                  kVideoFlowWaitMs);
    }

    void aVideoIsSharedByEmailAndByLink()
    {
        QTest::mouseClick(view()->shareButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view()->shareDialog(), kVideoFlowWaitMs);
        VideoLibraryShareDialog* dialog = view()->shareDialog();
        QTest::mouseClick(dialog->option(QStringLiteral("email")), Qt::LeftButton);
        QVERIFY(dialog->emailField()->isVisibleTo(dialog));
        QVERIFY(!dialog->sendButton()->isEnabled());
        QTest::keyClicks(dialog->emailField(), QStringLiteral("pat@acme"));
        QCOMPARE(dialog->errorLine()->text(), QStringLiteral("Invalid Email Format"));
        QTest::keyClicks(dialog->emailField(), QStringLiteral(".com"));
        QVERIFY(dialog->errorLine()->text().isEmpty());
        QTest::keyClick(dialog->emailField(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->successLine()->text(), QStringLiteral("Sent Successfully"), kVideoFlowWaitMs);
        const auto [status, outbox] = m_second->call("GET", QStringLiteral("video/library/share"));
        QCOMPARE(status, 200);
        QVERIFY(!outbox["data"].empty());
        QCOMPARE(outbox["data"].back().value("receiver", ""), std::string("pat@acme.com"));
        QCOMPARE(outbox["data"].back().value("video_id", ""), std::string("vid-007"));

        QTest::mouseClick(dialog->option(QStringLiteral("copy-link")), Qt::LeftButton);
        QCOMPARE(dialog->successLine()->text(), QStringLiteral("Copied Successfully"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://ferrolyn.example/videos/vid-007"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->successLine()->text().isEmpty(), 5000);
        // A click beside the card closes the dialog.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(!view()->shareDialog(), kVideoFlowWaitMs);
        QVERIFY(!container().read(videoLibrarySessionProvider).state().shareTarget);
    }

    // The console's preview of an unsaved video over this library, on the
    // phone canvas: opening a video and sharing it by e-mail, text message and
    // LinkedIn put nothing into the backend's outbox and leave the app's own
    // library session as it was.
    void thePreviewSharesNothing()
    {
        const auto [status, outbox] = m_second->call("GET", QStringLiteral("video/library/share"));
        QCOMPARE(status, 200);
        const std::size_t sentBefore = outbox["data"].size();
        const VideoLibrarySession session = container().read(videoLibrarySessionProvider).state();
        VideoLibraryPreviewSource draft;
        draft.sectionKeys = {QStringLiteral("ordering")};
        draft.toVideoItem = [](const QString& section, std::optional<std::int64_t> views) {
            VideoItem v;
            v.id = QStringLiteral("preview:new:") + section;
            v.videoId = QStringLiteral("preview-video");
            v.title = QStringLiteral("Unsaved clip");
            v.showOnUi = 1;
            v.isActive = 1;
            v.viewCount = views.value_or(0);
            v.shareVideoUrl = QStringLiteral("https://ferrolyn.example/videos/preview");
            v.tags = section;
            return v;
        };
        std::unique_ptr<VideoLibraryPreviewDialog> dialog(new VideoLibraryPreviewDialog(view(), container(), draft));
        dialog->QDialog::show();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->canvas(), kVideoFlowWaitMs);
        dialog->selectDevice(VideoPreviewDevice::mobile);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->canvas()->findChild<VideoLibraryMobileView*>(), kVideoFlowWaitMs);
        VideoLibraryTagAccordion* ordering = nullptr;
        for (auto* s : dialog->canvas()->findChild<VideoLibraryMobileView*>()->sections())
            if (s->sectionKey() == QStringLiteral("ordering"))
                ordering = s;
        QVERIFY(ordering);
        QTest::mouseClick(ordering->header(), Qt::LeftButton);
        QTRY_VERIFY(!ordering->rows().empty());
        QTest::mouseClick(ordering->list()->viewport(), Qt::LeftButton, {}, ordering->rowRect(0).topLeft() + QPoint(120, 100));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->canvas() && dialog->canvas()->findChild<VideoLibraryDetailBody*>(), kVideoFlowWaitMs);
        auto* detail = dialog->canvas()->findChild<VideoLibraryDetailBody*>();
        QTRY_VERIFY(detail->shown());
        QTest::mouseClick(detail->sharePill(), Qt::LeftButton);
        auto* sheet = dialog->canvas()->findChild<VideoLibraryMobileShareSheet*>();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->channel(QStringLiteral("email")), Qt::LeftButton);
        QTest::keyClicks(sheet->receiverField(), QStringLiteral("pat@acme.com"));
        QTest::keyClick(sheet->receiverField(), Qt::Key_Return);
        QTest::mouseClick(sheet->channel(QStringLiteral("sms")), Qt::LeftButton);
        QTest::keyClicks(sheet->receiverField(), QStringLiteral("5551234567"));
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        QTest::mouseClick(sheet->channel(QStringLiteral("linkedIn")), Qt::LeftButton);
        QTest::qWait(500);
        QVERIFY(sheet->successLine()->text().isEmpty());
        const auto [after, outboxAfter] = m_second->call("GET", QStringLiteral("video/library/share"));
        QCOMPARE(after, 200);
        QCOMPARE(outboxAfter["data"].size(), sentBefore);
        QCOMPARE(container().read(videoLibrarySessionProvider).state(), session);
        dialog.reset();
    }

    // Pop out to picture-in-picture, leave the library with the card playing,
    // close it, and the main player continues from where the card was.
    void pictureInPictureOutlivesTheLibraryAndHandsBack()
    {
        VideoLibraryPlayer* main = view()->player();
        QVERIFY(main->popOutEnabled());
        main->popOut();
        QTRY_VERIFY_WITH_TIMEOUT(pip() && pip()->isVisible(), kVideoFlowWaitMs);
        QVERIFY(container().read(videoLibrarySessionProvider).state().showPip);
        QTRY_VERIFY_WITH_TIMEOUT(view()->player()->inputs().handedToPip, kVideoFlowWaitMs);
        QCOMPARE(pip()->player()->inputs().videoId, QStringLiteral("vid-007"));
        QVERIFY(pip()->player()->inputs().isPipDockMode);
        QVERIFY(!pip()->player()->fullscreenButtonShown());
        QCOMPARE(pip()->titleLabel()->text().simplified(), QStringLiteral("FROM QUOTE TO PURCHASE ORDER")); // two lines at most

        container().read(appRouterProvider).go(QStringLiteral("/home"));
        QTRY_VERIFY_WITH_TIMEOUT(!view(), kVideoFlowWaitMs);
        QVERIFY(pip() && pip()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(pip()->player()->playbackPosition() > 1000, kVideoFlowWaitMs);
        saveWindowShots(m_window.get(), QStringLiteral("video_library_pip_home"));
        QTest::mouseClick(pip()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!pip()->isVisible(), kVideoFlowWaitMs);
        const auto seek = container().read(videoLibrarySessionProvider).state().seekTimeMs;
        QVERIFY2(seek > 1000, qPrintable(QString::number(seek)));

        container().read(appRouterProvider).go(QStringLiteral("/video-library"));
        QTRY_VERIFY_WITH_TIMEOUT(view() && view()->player(), kVideoFlowWaitMs);
        QCOMPARE(view()->player()->inputs().startPositionMs, seek);
        QVERIFY(!view()->player()->inputs().handedToPip);
        QTRY_VERIFY_WITH_TIMEOUT(view()->player()->playbackPosition() >= seek - 200, kVideoFlowWaitMs);

        // Help mode and picture-in-picture exclude each other.
        view()->player()->popOut();
        QTRY_VERIFY_WITH_TIMEOUT(pip()->isVisible(), kVideoFlowWaitMs);
        container().read(hoverVideoSessionProvider).setEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(!pip()->isVisible(), kVideoFlowWaitMs);
        view()->player()->popOut();
        QTest::qWait(300);
        QVERIFY(!container().read(videoLibrarySessionProvider).state().showPip);
        container().read(hoverVideoSessionProvider).setEnabled(false);
    }

    // The extractor's watch-demo dialog plays the library's demo row.
    void theWatchDemoPlaysFromTheLibrary()
    {
        auto* dialog = BomWatchDemoDialog::open(container(), view());
        QVERIFY(dialog);
        auto* player = qobject_cast<VideoLibraryPlayer*>(dialog->player());
        QVERIFY(player);
        QCOMPARE(player->inputs().videoId, QStringLiteral("bom-pdf-extractor-watch-demo"));
        QVERIFY(player->inputs().videoUrl->startsWith(m_backend->baseUrl().toString()));
        QTRY_VERIFY_WITH_TIMEOUT(player->playbackPosition() > 0, kVideoFlowWaitMs);
        QVERIFY(player->errorText().isEmpty());
        dialog->close();
    }

    void leavingAndComingBackKeepsTheSelection()
    {
        container().read(appRouterProvider).go(QStringLiteral("/home"));
        QTRY_VERIFY_WITH_TIMEOUT(!view(), kVideoFlowWaitMs);
        container().read(appRouterProvider).go(QStringLiteral("/video-library"));
        QTRY_VERIFY_WITH_TIMEOUT(view() && view()->player(), kVideoFlowWaitMs);
        QCOMPARE(view()->player()->inputs().videoId, QStringLiteral("vid-007"));
    }

    // A video the console uploads into a section shows in the buyer's open
    // library without a reload.
    void anAdminUploadReachesTheOpenLibraryLive()
    {
        QVERIFY(libraryTopicSettled());

        VideoSecondClient admin(m_backend->baseUrl().toString(), m_backend->publishableKey());
        QVERIFY(admin.signIn(QStringLiteral("admin@demo.ferrolyn.test")));
        const QString title = QStringLiteral("Reading a mill test report");
        const Json created{{"title", toStd(title)},
                           {"video_library_url", toStd(m_backend->baseUrl().toString() + QStringLiteral("/storage/v1/object/public/video-library/mtr.mp4"))},
                           {"thumbnail_s3_url_map", Json::object()},
                           {"tags", Json::array({"ordering"})},
                           {"is_large_file", false}};
        QCOMPARE(admin.call("POST", QStringLiteral("video"), created).first, 200);
        QTRY_VERIFY_WITH_TIMEOUT(orderingShows(title), kVideoFlowWaitMs);
    }

private:
    // The rows of the "Ordering" section, as shown now.
    QListView* orderingRows() const
    {
        for (QListView* list : view()->sectionLists())
            if (list->property("sectionKey").toString() == QStringLiteral("ordering"))
                return list;
        return nullptr;
    }
    // The "Ordering" section shows a row with this title now.
    bool orderingShows(const QString& title) const
    {
        QListView* ordering = orderingRows();
        if (!ordering)
            return false;
        for (int i = 0; i < ordering->model()->rowCount(); ++i)
            if (ordering->model()->index(i, 0).data().toString() == title)
                return true;
        return false;
    }
    // The library's topic is joined and stays joined, so a live change that follows is not missed.
    bool libraryTopicSettled() const
    {
        const QString topic = QStringLiteral("video-library:ferrolyn");
        auto& library = container().read(videoLibraryDataProvider);
        if (!QTest::qWaitFor([&] { return library.realtimeStatus(topic) == RealtimeConnStatus::connected; }, kVideoFlowWaitMs))
            return false;
        QTest::qWait(300);
        return library.realtimeStatus(topic) == RealtimeConnStatus::connected;
    }
    VideoLibraryPipOverlay* pip() const { return m_window->findChild<VideoLibraryPipOverlay*>(); }
    VideoLibraryView* view() const
    {
        for (auto* v : m_window->findChildren<VideoLibraryView*>())
            if (v->isVisible())
                return v;
        return nullptr;
    }
    ProviderContainer& container() const { return m_root->container(); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    std::unique_ptr<VideoSecondClient> m_second;
};

FERROLYN_TEST_MAIN(TestVideoLibraryFlow)
#include "tst_video_library_flow.moc"
