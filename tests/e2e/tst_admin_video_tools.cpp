// The console's video tools against the real local backend: the super admin signs in,
// opens Manage Video Library (the seeded rows, one per video and tag), renames
// a section on Video Tags and saves it, draws and names a hotspot on a
// tooltip screen and saves it, uploads an MP4 with a captured thumbnail, a
// tag and a WebVTT file, and edits a row (a second save from the stale copy
// is refused); the backend then holds each change. Then it maps a video, a
// caption and a title to the buyer's payment settings, and the buyer, in
// help mode, hovering that page plays the video with them.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/video/admin_hotspot_screen.h"
#include "ui/desktop/admin/video/admin_video_mappings_screen.h"
#include "core/platform/file_dialogs.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/video/admin_video_dialog.h"
#include "ui/desktop/admin/video/admin_video_form.h"
#include "ui/desktop/admin/video/admin_video_screens.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/hover_video/hover_video_session.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/dialog_answers.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/video/admin_video_frames.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QMimeData>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_video_tools_detail {

// Closes every visible top-level dialog by rejecting it, so this cancels and never confirms. The
// short wait lets the event loop finish the closing before the next step looks for cards; with no
// dialog open only the wait remains.
void answerOpenDialogs()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    QTest::qWait(20);
}

// Tells whether an open card with this title contains the text. A card that is not there yet
// counts as false, so the call can be polled while a reply is on its way.
bool cardSays(const QString& title, const QString& text)
{
    AdminDialogCard* card = adminCardTitled(title);
    return card && adminCardText(card).contains(text);
}

// The QFile closes as the function returns, so the bytes are on disk before a dialog is given the
// path.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace admin_video_tools_detail

using namespace admin_video_tools_detail;

// The slots run in the order they are declared and share one window, one backend and one sign-in.
// The last slot signs the admin out and the buyer in, so a test that needs the admin has to stand
// before it.
class TestAdminVideoTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The app's own media back end (GStreamer crashes here).
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // The app starts only after the variable is set, because Qt picks its media back end when
        // multimedia is first used and ignores a later change. A value from the environment is
        // kept.
        WholeAppWindow app;
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_window = std::move(app.window);
        m_root = app.root;
        // Signing in once here serves the admin slots below, which go straight to their routes.
        QVERIFY(submitLoginForm(m_window.get(), QStringLiteral("admin@demo.ferrolyn.test"), kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlowStepMs);
    }

    void cleanupTestCase()
    {
        // A test that failed midway may have left a dialog open, so dialogs are closed while their
        // window still exists. The backend stops last, after queued work has had 200 ms to end.
        answerOpenDialogs();
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void theLibraryRowsComeFromTheBackend()
    {
        router().go(QStringLiteral("/admin/video-library/manage"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ManageVideoLibraryView>(), kSlowStepMs);
        ManageVideoLibraryView* view = screen<ManageVideoLibraryView>();
        // The view exists before its rows do; the total and the table are meaningful only once the
        // grid reports Data.
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        // 25 videos, some in two sections, plus the hidden demo row.
        QVERIFY2(view->page().total >= 30, qPrintable(QString::number(view->page().total)));
        // The table holds one page of ten rows, while the total above counts the whole library.
        QCOMPARE(view->grid()->table()->model()->rowCount(), 10);
        saveWindowShots(m_window.get(), QStringLiteral("admin_video_manage"));
    }

    void aRenamedSectionIsSaved()
    {
        router().go(QStringLiteral("/admin/video-library/tags"));
        // The screen appears before its tags are loaded, so both are awaited; the state is
        // dereferenced right below.
        QTRY_VERIFY_WITH_TIMEOUT(screen<VideoTagsView>() && screen<VideoTagsView>()->state(), kSlowStepMs);
        VideoTagsView* view = screen<VideoTagsView>();
        // A copy and not a reference: the save replaces the view's state, and the old name is
        // still needed to work out the expected one.
        const AdminVideoTag first = view->state()->edited.front();
        QLineEdit* editor = view->nameEditor(first.id)->editor();
        editor->setFocus();
        // The keys are added to the name already in the editor, so the expected result is the old
        // name followed by " Plus".
        QTest::keyClicks(editor, QStringLiteral(" Plus"));
        QVERIFY(view->saveButton()->isVisible());
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        // Saved and loaded again: the server's name, nothing left to save.
        QTRY_VERIFY_WITH_TIMEOUT(view->state() && view->state()->loaded.front().name == first.name + QStringLiteral(" Plus"), kSlowStepMs);
        // The loaded and the edited tags agree again, so leaving the screen has nothing to ask
        // about.
        QVERIFY(!view->state()->isDirty());
        answerOpenDialogs();
    }

    void aDrawnHotspotIsSaved()
    {
        router().go(QStringLiteral("/admin/admin-video-tooltip-screens/scr-1/hotspots"));
        // The editor widget is there before the screen it edits; the model's screen() stays empty
        // until that has loaded, and the hotspot count taken below would be too early.
        QTRY_VERIFY_WITH_TIMEOUT(screen<HotspotEditorView>() && screen<HotspotEditorView>()->model().screen(), kSlowStepMs);
        HotspotEditorView* view = screen<HotspotEditorView>();
        const int before = int(view->model().hotspots().size());
        view->setTool(HotspotTool::rectangle);
        HotspotCanvas* canvas = view->canvas();
        // The corners are given in the canvas's own coordinates and mapped to widget pixels, so
        // the drawn rectangle is 200 by 100 units whatever size the window gives the canvas.
        const QPoint from = canvas->toWidget(QPointF(900, 500));
        const QPoint to = canvas->toWidget(QPointF(1100, 600));
        // Press, move and release make up one drag. The hotspot is in the model straight after the
        // release, before anything is saved.
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        QCOMPARE(int(view->model().hotspots().size()), before + 1);
        // An id of another screen is refused before anything is sent.
        QTest::keyClicks(view->elementIdField()->editor(), QStringLiteral("video-library"));
        QCOMPARE(view->errorLabel()->text(), QStringLiteral("Element ID must be unique across all screens"));
        // The refused id is cleared first, otherwise the next keys would be appended to it.
        view->elementIdField()->editor()->clear();
        QTest::keyClicks(view->elementIdField()->editor(), QStringLiteral("settings-notification"));
        QVERIFY(view->saveButton()->isEnabled());
        saveWindowShots(m_window.get(), QStringLiteral("admin_hotspot_editor"));
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        // Both conditions are needed: not saving is also true after a refused save, and only the
        // absence of unsaved changes shows that the backend took the hotspot.
        QTRY_VERIFY_WITH_TIMEOUT(!view->model().saving() && !view->model().hasUnsavedChanges(), kSlowStepMs);
        QCOMPARE(int(view->model().hotspots().size()), before + 1);
        QVERIFY(!view->model().hotspots().back().isNew()); // the backend's id
        answerOpenDialogs();
    }

    void aVideoIsUploadedThenEdited()
    {
        // The queue answers the file dialog in place of the native one, which a test can't drive.
        // It is declared before the scoped back end, so it is destroyed after it and stays valid
        // as long as it can be asked.
        QueuedFiles files;
        const ScopedFileDialogBackend useFiles(files);
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("Forklift safety.mp4"));
        // The 300,000 equal bytes are filler and hold no playable film, so the thumbnail below is
        // captured from the frame that playAdminClipWithFrame gives the player.
        writeFile(clip, QByteArray(300'000, '\x11'));
        const QString vtt = dir.filePath(QStringLiteral("forklift.vtt"));
        writeFile(vtt, "WEBVTT\n\n00:00.000 --> 00:02.000\nMind the forks\n");

        router().go(QStringLiteral("/admin/video-library/manage"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ManageVideoLibraryView>(), kSlowStepMs);
        ManageVideoLibraryView* view = screen<ManageVideoLibraryView>();
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        // The total before the upload, compared after it with the list that has loaded again.
        const int before = view->page().total;

        QTest::mouseClick(view->uploadButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(adminCardTitled(QStringLiteral("Upload Video")), kSlowStepMs);
        AddVideoDialog* dialog = adminCardTitled(QStringLiteral("Upload Video"))->findChild<AddVideoDialog*>();
        QVERIFY(dialog);
        dialog->acceptDrop(QStringLiteral("Forklift safety.mp4"), clip);
        QVERIFY(dialog->player());
        playAdminClipWithFrame(dialog->player());
        // Capturing is possible only once the player has a frame, so the button's state is polled.
        QTRY_VERIFY(dialog->captureButton()->isEnabled());
        QTest::mouseClick(dialog->captureButton(), Qt::LeftButton);
        // One capture fills all six thumbnails at once, which is why a single click is enough for
        // the form to be complete.
        QCOMPARE(dialog->thumbnailCount()->text(), QStringLiteral("6 of 6 set"));
        dialog->form()->titleField()->editor()->setFocus();
        QTest::keyClicks(dialog->form()->titleField()->editor(), QStringLiteral("Forklift safety"));
        VideoTagPicker* tags = dialog->form()->tagsPicker();
        // Giving the filter the focus opens the tag menu; its rows are awaited because the first
        // of them is pressed next.
        tags->filterField()->editor()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!tags->menuRows().isEmpty(), kSlowStepMs);
        tags->pressRow(tags->menuRows().front());
        tags->closeMenu();
        // The answer is queued before the click, since the button asks for a file and would
        // otherwise find the queue empty.
        files.next << vtt;
        QTest::mouseClick(dialog->subtitleButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->subtitleName().value_or(QString()), QStringLiteral("forklift.vtt"));
        // File, thumbnails, title and tag are all set by now, and Submit is enabled as a result.
        QVERIFY(dialog->buttons()->submitButton()->isEnabled());
        saveWindowShots(m_window.get(), QStringLiteral("admin_video_upload"));
        QTest::mouseClick(dialog->buttons()->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(cardSays(QStringLiteral("Video Library"), QStringLiteral("Video uploaded successfully")), kSlowStepMs);
        answerOpenDialogs();
        // The list loads again with the new row.
        QTRY_COMPARE_WITH_TIMEOUT(view->page().total, before + 1, kSlowStepMs);

        // Edit the first row; a second save from the copy loaded before is refused.
        const VideoItem row = view->page().items.front();
        AddVideoDialog* edit = view->openVideoDialog(row);
        QTRY_VERIFY_WITH_TIMEOUT(adminCardTitled(QStringLiteral("Edit Video")), kSlowStepMs);
        // The seeded rows hold two of the six thumbnails: a frame of the row's own video fills them.
        QVERIFY(edit->player());
        playAdminClipWithFrame(edit->player());
        QTest::mouseClick(edit->captureButton(), Qt::LeftButton);
        QVERIFY(edit->buttons()->submitButton()->isEnabled());
        edit->form()->titleField()->editor()->setFocus();
        QTest::keyClicks(edit->form()->titleField()->editor(), QStringLiteral(" (revised)"));
        QTest::mouseClick(edit->buttons()->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(cardSays(QStringLiteral("Video Library"), QStringLiteral("Video updated successfully")), kSlowStepMs);
        answerOpenDialogs();
        // Waits until the list has loaded the new title, so that the second dialog is opened after
        // the backend has moved on from the copy in row.
        QTRY_VERIFY_WITH_TIMEOUT(view->page().items.front().title == row.title + QStringLiteral(" (revised)"), kSlowStepMs);

        // The dialog is opened with the old copy, although the list already shows the revised
        // title; the backend can then tell that this save rests on an outdated row.
        AddVideoDialog* stale = view->openVideoDialog(row);
        QTRY_VERIFY_WITH_TIMEOUT(adminCardTitled(QStringLiteral("Edit Video")), kSlowStepMs);
        // The old copy lacks thumbnails again, so a frame is captured once more; otherwise the
        // form would not be complete enough to be sent.
        playAdminClipWithFrame(stale->player());
        QTest::mouseClick(stale->captureButton(), Qt::LeftButton);
        QTest::mouseClick(stale->buttons()->submitButton(), Qt::LeftButton);
        // The refusal is shown inside the dialog, in its error label, and not as a card of its
        // own.
        QTRY_VERIFY_WITH_TIMEOUT(stale->errorLabel()->isVisible(), kSlowStepMs);
        QVERIFY2(stale->errorLabel()->text().contains(QStringLiteral("changed by someone else")), qPrintable(stale->errorLabel()->text()));
        answerOpenDialogs();
    }

    void aMappedVideoPlaysForABuyerInHelpMode()
    {
        router().go(QStringLiteral("/admin/admin-video-tooltip-screens/scr-1/mappings"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<VideoTooltipMappingsView>() && screen<VideoTooltipMappingsView>()->panel(), kSlowStepMs);
        VideoTooltipMappingsView* view = screen<VideoTooltipMappingsView>();
        QString paymentId;
        // The hotspot is looked up by its element id, the name the app's pages use, to get the
        // backend's own id that the panel and the tokens go by.
        for (const Hotspot& h : view->mappable())
            if (h.elementId == QLatin1String("settings-payment"))
                paymentId = h.id;
        QVERIFY(!paymentId.isEmpty());
        QLabel* token = nullptr;
        // The tokens are plain labels told apart by their object name and a hotspotId property, so
        // those two are what the search depends on.
        for (QLabel* t : view->progressPanel()->findChildren<QLabel*>(QStringLiteral("mappingToken")))
            if (t->property("hotspotId").toString() == paymentId)
                token = t;
        QVERIFY(token);
        QTest::mouseClick(token, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->panel()->hotspot().id, paymentId, kSlowStepMs);
        // Confirms that the hotspot starts without a video, so that the mapping seen after the
        // upload is sure to come from this test.
        QVERIFY(!view->panel()->hotspot().hasVideoMapping);

        // One of the library's clips stands for the recorded help video. Stored
        // files are named by hash, so the clip is found by its MP4 header.
        QString clip;
        // Holds the copied clip and removes it at the end of the slot, so the file outlasts the
        // upload that reads it.
        QTemporaryDir clips;
        QDirIterator files(m_backend->dataDir(), QDir::Files, QDirIterator::Subdirectories);
        while (clip.isEmpty() && files.hasNext()) {
            QFile stored(files.next());
            // An MP4 file starts with a four-byte length followed by the type ftyp, so bytes 4 to
            // 7 are compared. The filler uploaded by the earlier test has other bytes there and is
            // passed over, as is a file that is too short. The copy gets an .mp4 name, which the
            // hashed file may lack.
            if (stored.open(QIODevice::ReadOnly) && stored.read(12).mid(4, 4) == "ftyp"
                && QFile::copy(stored.fileName(), clips.filePath(QStringLiteral("clip.mp4"))))
                clip = clips.filePath(QStringLiteral("clip.mp4"));
        }
        QVERIFY2(!clip.isEmpty(), "no seeded clip");
        view->panel()->chooseVideoFile(clip);
        QTest::mouseClick(view->panel()->videoButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view->panel()->hotspot().hasVideoMapping, kSlowStepMs);
        // Kept for the end of the test, where the buyer's player must be given this very address.
        const QString videoUrl = view->panel()->hotspot().videoUrl.value_or(QString());
        QVERIFY(videoUrl.contains(QLatin1String("video-tooltips")));
        answerOpenDialogs();

        QTemporaryDir dir;
        const QString vtt = dir.filePath(QStringLiteral("payment.vtt"));
        QFile file(vtt);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The single cue covers the first 30 seconds, so the caption is on show from the start of
        // playback and a poll has ample time to see it.
        file.write("WEBVTT\n\n00:00:00.000 --> 00:00:30.000\nSaved cards and terms live here\n");
        // Closed by hand because the QFile lives until the slot ends; the text could still sit in
        // its buffer when the panel reads the path.
        file.close();
        view->panel()->chooseCaptionFile(vtt);
        QTest::mouseClick(view->panel()->captionButton(), Qt::LeftButton);
        // The caption address is optional and stays empty until the upload is stored, so its
        // presence is what ends the wait.
        QTRY_VERIFY_WITH_TIMEOUT(view->panel()->hotspot().captionUrl, kSlowStepMs);
        answerOpenDialogs();
        QTest::keyClicks(view->panel()->titleField()->editor(), QStringLiteral("Paying for orders"));
        QTest::mouseClick(view->panel()->detailsButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->panel()->hotspot().title.value_or(QString()), QStringLiteral("Paying for orders"), kSlowStepMs);
        QCOMPARE(view->panel()->hotspot().mappingVersion, 3); // created, captioned, titled
        saveWindowShots(m_window.get(), QStringLiteral("admin_video_mappings"));
        answerOpenDialogs();

        // The buyer's help mode reads the hover map at sign-in.
        runTask(performUserLogout(container(), router().location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/login"), kSlowStepMs);
        // Returns an empty string when the buyer has reached the home page and otherwise the
        // reason, which becomes the failure message.
        const QString home = signInToHome(m_window.get(), m_root, QStringLiteral("buyer@demo.ferrolyn.test"), kDemoPassword, kSlowStepMs);
        QVERIFY2(home.isEmpty(), qPrintable(home));
        // The hover map is loaded in the background after the sign-in. The element id has to be in
        // it before the mouse enters the target, as the map is where the video comes from.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(hoverVideoConfigProvider).state().contains(QStringLiteral("settings-payment")), kSlowStepMs);
        router().go(QStringLiteral("/buyer-settings/payments"));
        HoverVideoTarget* target = nullptr;
        // The page may still be building, so the search is repeated until a visible target with
        // this id turns up; a hidden one could not be hovered by a user.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            for (HoverVideoTarget* t : m_window->findChildren<HoverVideoTarget*>())
                if (t->elementId() == QLatin1String("settings-payment") && t->isVisible())
                    target = t;
            return target != nullptr;
        }()), kSlowStepMs);
        // Help mode is switched on through the session provider before the enter event, so the
        // hover meets an active session.
        container().read(hoverVideoSessionProvider).setEnabled(true);
        // The enter event is sent directly to the target, so the test does not depend on the real
        // mouse. Delivery is immediate, which is why the active id can be compared on the next
        // line without a wait.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(target, &enter);
        QCOMPARE(container().read(hoverVideoSessionProvider).state().activeId, std::optional<QString>(QStringLiteral("settings-payment")));
        HoverVideoOverlay* overlay = m_window->findChild<HoverVideoOverlay*>();
        QVERIFY(overlay);
        // The overlay is part of the window already, but its player is created only some time
        // after the hover.
        QTRY_VERIFY_WITH_TIMEOUT(overlay->player(), kSlowStepMs);
        HoverVideoPlayer* player = overlay->player();
        QCOMPARE(player->inputs().videoUrl, videoUrl);
        QVERIFY(player->inputs().captionUrl && player->inputs().captionUrl->contains(QLatin1String("video-tooltips")));
        QCOMPARE(player->inputs().title, QStringLiteral("Paying for orders"));
        // A position above zero shows that the clip is really decoded and running, not merely
        // assigned to the player.
        QTRY_VERIFY_WITH_TIMEOUT(player->mediaPlayer()->position() > 0, kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(player->shownCaption(), QStringLiteral("Saved cards and terms live here"), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("buyer_help_mode_mapped_video"));
        container().read(hoverVideoSessionProvider).setEnabled(false);
    }

private:
    // Finds the visible screen of type T in the window, or nullptr while it is not shown, so it
    // can be polled after each navigation. Hidden widgets of the same type are skipped.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // Looked up through the root on every call and never stored; the router below goes the same
    // way.
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }

    // The backend is declared first and so is destroyed last, after the window that talks to it,
    // even if cleanupTestCase has not reset them.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestAdminVideoTools)
#include "tst_admin_video_tools.moc"
