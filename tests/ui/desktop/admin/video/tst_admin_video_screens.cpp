// The video library pages over a loopback backend, built as the app builds
// them (the SANDBOX / PROD body of the console): the tags page edits names and
// flags in place and saves only what changed; the add-tag dialog refuses a bad
// or taken key and still reports a failure after Cancel; the manage page shows
// the media address with a copy button and opens the preview. Every call goes
// to the chosen environment.

#include "core/network/service_config.h"
#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_environment.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/video/admin_video_screens.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/video_library/video_library_player.h"

#include "support/loopback_http_server.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Builds two more tags than the ten rows the tags test expects in the grid's model, so that count
// also shows the list being cut to a first page. Each row carries version 3, which the save test
// expects back.
Json twelveTagRows()
{
    Json rows = Json::array();
    const char* names[] = {"Steel Basics", "News", "Ordering", "Quotes", "Payments", "Shipping",
                           "Returns", "Team", "Settings", "Search", "Tips", "Onboarding"};
    // The flag follows the index: id 1 gets 0 and id 2 gets 1, so the second row's box starts on
    // and one click turns it off. The first key is "steel" although its name is "Steel Basics", so
    // a key resolved to its name can be told from a key shown as it came.
    for (int i = 0; i < 12; ++i)
        rows.push_back(Json{{"id", i + 1},
                            {"name", names[i]},
                            {"query_param", i == 0 ? std::string("steel") : QString::fromUtf8(names[i]).toLower().toStdString()},
                            {"show_on_app", i % 2},
                            {"created_date", "2025-03-07T15:05:00Z"},
                            {"version", 3}});
    return rows;
}

// One full row and one almost empty one. The second has no title, no media address, a tag that no
// key matches and a sequence sent as 4.0, so a single load covers the fallbacks too. The base
// address is passed in because the subtitle link points at the running server.
Json videoRows(const QString& base)
{
    return Json::array({
        Json{{"id", "row-1"},
             {"video_id", "vid-1"},
             {"title", "Placing your first order"},
             {"description", "Walks through the order screen."},
             // A closed port: the player opens its source on the UI thread, where this test's server runs.
             {"video_library_url", "http://127.0.0.1:1/storage/v1/object/public/video-library/c1/videos/video-1.mp4"},
             {"subtitle_s3_url", toStd(base + QStringLiteral("/c.vtt"))},
             {"caption", "Step by step"},
             {"is_large_file", 1},
             {"show_on_ui", 1},
             {"tags", "steel"},
             {"sequence", 2},
             {"view_count", 14},
             {"share_video_url", "https://ferrolyn.example/videos/vid-1"},
             {"created_date", "2025-03-07T15:05:00Z"}},
        Json{{"id", "row-2"}, {"video_id", "vid-2"}, {"title", ""}, {"video_library_url", ""}, {"tags", "unknown"}, {"sequence", 4.0}},
    });
}

// Stands in for the service: it records the requests, answers them and points the service settings
// at itself for as long as it lives. The list and the two status codes are declared before the
// server, so they exist before its handler can run and are destroyed after it.
struct VideoScreensBackend {
    QList<RecordedRequest> seen;
    int putStatus = 200;
    int postStatus = 200;
    // The request is recorded before a route is chosen, so one that ends in the 404 is kept as
    // well. The status codes are read when a request arrives, which lets a test set them after the
    // backend is built.
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        seen.append(r);
        if (r.path.endsWith(QLatin1String("/video/library/tags")) && r.method == QLatin1String("GET"))
            return TestReply::json(twelveTagRows());
        if (r.path.endsWith(QLatin1String("/video/library/tags")) && r.method == QLatin1String("PUT"))
            return TestReply::json(Json{{"ids", Json::array({"1"})}}, putStatus);
        // The body holds the error text whatever the status is. The add test sets 422 before it
        // posts, and that text is what the failure card must show.
        if (r.path.endsWith(QLatin1String("/video/library/tags")) && r.method == QLatin1String("POST"))
            return TestReply::json(Json{{"error", "A tag with this Query Param already exists."}}, postStatus);
        if (r.path.endsWith(QLatin1String("/admin/videos")))
            return TestReply::json(Json{{"items", videoRows(server.baseUrl())}, {"meta", Json{{"total", 2}}}});
        return TestReply::json(Json{{"error", "not here"}}, 404);
    }};
    VideoScreensBackend()
    {
        // Both environments get the same address, so the host cannot tell them apart. The tests
        // look at the "env" query item instead.
        ServiceSettings s;
        s.functionsBaseUrl = server.baseUrl();
        s.sandboxFunctionsBaseUrl = server.baseUrl();
        ServiceConfig::overrideSettings(s);
    }
    // The settings and the network state are shared by the whole process, so both are put back for
    // the next test. This body runs before the members are destroyed, so the server is still there
    // while it does.
    ~VideoScreensBackend()
    {
        ServiceConfig::resetSettings();
        AppNetworkState::instance().clearAll();
    }
};

// Turns the environment tabs on for a container. The notifier is made inside the builder, so it is
// created when the provider is built and not when this list is.
std::vector<ProviderOverride> maySwitch()
{
    return {adminEnvironmentTabsEnabledProvider.overrideWith([](Ref&) { return std::make_shared<ValueNotifier<bool>>(true); })};
}

// Returns the first descendant of the type at any depth, or null when there is none.
template <typename T>
T* findIn(QWidget* root)
{
    return root->findChild<T*>();
}

// The open message or form card whose title reads `title`.
AdminDialogCard* cardTitled(const QString& title)
{
    // Cards are windows of their own, so they are looked up among the top-level widgets and not
    // under the page. Hidden cards are skipped, and null means that none is open yet, which lets
    // callers poll this inside QTRY_VERIFY.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* card = qobject_cast<AdminDialogCard*>(w); card && card->isVisible())
            for (QLabel* label : card->findChildren<QLabel*>(QStringLiteral("adminDialogTitle")))
                if (label->text() == title)
                    return card;
    return nullptr;
}

// Answers what is still open, so the tasks awaiting those dialogs end
// before the window that holds them goes.
void shootWidget(QWidget* widget, const QString& name)
{
    // Pictures are written only when the variable names a folder; a normal run saves nothing.
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name);
}

} // namespace

class TstAdminVideoScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Multimedia picks its backend when it is first used, so the variable has to be set
        // before a player exists. A value already in the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        AppTheme::install(*qApp, AppTheme::dark());
    }

    // Drives one edited name and one clicked flag through to the PUT body, and checks on the way
    // when the save button may be seen.
    void tagsAreEditedInPlaceAndOnlyChangesAreSaved()
    {
        // Declared first so that it is destroyed last: the container goes, then the window with
        // the page in it, and the server and its settings outlast both. It must also come before
        // the page is built, since the page takes its address from those settings.
        VideoScreensBackend backend;
        AppWindowTree tree(1366, 768);
        ProviderContainer container(maySwitch());
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* body = createAdminVideoPageBody(container, AdminVideoPage::tags);
        layout->addWidget(body);
        QVERIFY(tree.show());
        auto* view = findIn<VideoTagsView>(body);
        QVERIFY(view);
        // The rows arrive through the event loop, so the test has to wait here before it touches
        // the grid.
        QTRY_VERIFY(view->state().has_value());
        QCOMPARE(view->grid()->table()->model()->rowCount(), 10);
        QVERIFY(!view->saveButton()->isVisible());

        FormInputField* name = view->nameEditor(QStringLiteral("1"));
        QVERIFY(name);
        QLineEdit* editor = name->editor();
        editor->setFocus();
        editor->selectAll();
        // Everything is selected, so one Backspace empties the field. The text now differs from
        // the loaded name, yet the save button stays hidden because the name is in error.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QVERIFY(name->hasError());
        QCOMPARE(name->toolTip(), QStringLiteral("Name is required"));
        QVERIFY(!view->saveButton()->isVisible());
        QTest::keyClicks(editor, QStringLiteral("Steel Basics"));
        QVERIFY(!name->hasError());
        QVERIFY(!view->saveButton()->isVisible()); // typed back: no change

        // The grid keeps a holder widget in the cell, and the check box is a child of it. Row 1 is
        // the tag with id 2, whose flag was loaded as 1.
        auto* flag = view->grid()->table()->indexWidget(view->grid()->table()->model()->index(1, VideoTagsView::kShowOnAppColumn))
                         ->findChild<QCheckBox*>();
        QVERIFY(flag);
        flag->click();
        QVERIFY(view->saveButton()->isVisible());
        // The keys go straight to the editor, whose cursor still stands at the end, so "Steel
        // Basics" becomes "Steel Basics 2" although the check box was clicked in between.
        QTest::keyClicks(editor, QStringLiteral(" 2"));
        shootWidget(&tree.window, QStringLiteral("video-tags-1366.png"));
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        // The card with this title opens when the save has been answered, so the PUT is already in
        // the recorded list when it is searched below.
        QTRY_VERIFY(cardTitled(QStringLiteral("Video Tags")));
        const auto put = std::find_if(backend.seen.begin(), backend.seen.end(),
                                      [](const RecordedRequest& r) { return r.method == QLatin1String("PUT"); });
        QVERIFY(put != backend.seen.end());
        const Json sent = *put->json();
        // Two of the twelve tags were changed, so two are sent. They go in row order, the renamed
        // tag first, with the version they were loaded with.
        QCOMPARE(int(sent.size()), 2);
        QCOMPARE(sent[0].value("name", ""), std::string("Steel Basics 2"));
        QCOMPARE(sent[0].value("version", 0), 3);
        QCOMPARE(sent[1].value("id", ""), std::string("2"));
        // The default given here is true, so a body that left the flag out would fail the
        // comparison instead of passing unnoticed.
        QCOMPARE(sent[1].value("show_on_app", true), false); // it was on
        // Every call went to the sandbox the page starts on.
        for (const RecordedRequest& r : backend.seen)
            QCOMPARE(r.query.queryItemValue(QStringLiteral("env")), QStringLiteral("sandbox"));
        rejectOpenDialogs();
    }

    void theAddDialogChecksTheKeyAndReportsAfterCancel()
    {
        VideoScreensBackend backend;
        backend.postStatus = 422;
        AppWindowTree tree(1366, 768);
        ProviderContainer container(maySwitch());
        auto* layout = new QVBoxLayout(tree.page);
        QWidget* body = createAdminVideoPageBody(container, AdminVideoPage::tags);
        layout->addWidget(body);
        QVERIFY(tree.show());
        auto* view = findIn<VideoTagsView>(body);
        QTRY_VERIFY(view->state().has_value());
        QTest::mouseClick(view->addButton(), Qt::LeftButton);
        AddVideoTagDialog* dialog = nullptr;
        // The assignment is repeated on each poll until the card is there. A null card casts to
        // null, so the early rounds simply fail and are tried again.
        QTRY_VERIFY((dialog = qobject_cast<AddVideoTagDialog*>(cardTitled(QStringLiteral("Add Tag")))));
        // The blanks around the name are typed on purpose: the posted name must come out as
        // "Latest News".
        QTest::keyClicks(dialog->nameField()->editor(), QStringLiteral("  Latest News "));
        // Capitals and a space make this key invalid, so the problem line shows and Submit is
        // disabled.
        QTest::keyClicks(dialog->keyField()->editor(), QStringLiteral("Latest News"));
        QVERIFY(dialog->keyProblem()->isVisible());
        QVERIFY(!dialog->buttons()->submitButton()->isEnabled());
        dialog->keyField()->editor()->clear();
        // "steel" is well formed but belongs to the first loaded tag. The field is cleared before
        // each new key because keyClicks adds to the text that is there.
        QTest::keyClicks(dialog->keyField()->editor(), QStringLiteral("steel"));
        QCOMPARE(dialog->keyProblem()->text(), QStringLiteral("A tag with this Query Param already exists."));
        dialog->keyField()->editor()->clear();
        QTest::keyClicks(dialog->keyField()->editor(), QStringLiteral(" latest-news "));
        QVERIFY(!dialog->keyProblem()->isVisible());
        QVERIFY(dialog->buttons()->submitButton()->isEnabled());
        shootWidget(&tree.window, QStringLiteral("video-tags-add-1366.png"));
        QTest::mouseClick(dialog->buttons()->submitButton(), Qt::LeftButton);
        // The reply can come before the running state is seen, so either sign will do. The dialog
        // may be gone by then, which is why it is checked before Cancel is clicked.
        QTRY_VERIFY(view->saveButton()->text() == QStringLiteral("Saving...") || cardTitled(QStringLiteral("Action Failed")));
        // Cancel while the add runs: the failure still shows.
        if (dialog && dialog->isVisible())
            QTest::mouseClick(dialog->buttons()->cancelButton(), Qt::LeftButton);
        AdminDialogCard* failed = nullptr;
        QTRY_VERIFY((failed = cardTitled(QStringLiteral("Action Failed"))));
        // "latest-news" is not a key of the twelve tags, so this text comes from the 422 reply and
        // not from the dialog's own check, which uses the same words.
        const QLabel* message = failed->findChild<QLabel*>(QStringLiteral("adminDialogMessage"));
        QCOMPARE(message->text(), QStringLiteral("A tag with this Query Param already exists."));
        const auto post = std::find_if(backend.seen.begin(), backend.seen.end(),
                                       [](const RecordedRequest& r) { return r.method == QLatin1String("POST"); });
        QVERIFY(post != backend.seen.end());
        QCOMPARE(post->json()->value("name", ""), std::string("Latest News"));
        QCOMPARE(post->json()->value("query_param", ""), std::string("latest-news"));
        rejectOpenDialogs();
    }

    void theManagePageShowsRowsAndPreviews_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void theManagePageShowsRowsAndPreviews()
    {
        QFETCH(int, width);
        VideoScreensBackend backend;
        // Pairs the widths with their usual heights: 1366 by 768 and 1920 by 1080.
        AppWindowTree tree(width, width == 1366 ? 768 : 1080);
        ProviderContainer container(maySwitch());
        auto* layout = new QVBoxLayout(tree.page);
        QWidget* body = createAdminVideoPageBody(container, AdminVideoPage::manage);
        layout->addWidget(body);
        QVERIFY(tree.show());
        auto* view = findIn<ManageVideoLibraryView>(body);
        QVERIFY(view);
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QTableView* table = view->grid()->table();
        QCOMPARE(table->model()->rowCount(), 2);
        // Section key through the tag names; an unknown key as it is.
        QTRY_COMPARE(table->model()->index(0, 10).data().toString(), QStringLiteral("Steel Basics"));
        QCOMPARE(table->model()->index(1, 10).data().toString(), QStringLiteral("unknown"));
        // The time was sent as 15:05 UTC and is shown as 09:05, six hours behind, with the month
        // first.
        QCOMPARE(table->model()->index(0, 13).data().toString(), QStringLiteral("03/07/2025 09:05"));
        // A whole sequence reads the same whether it came as 2 or as 4.0.
        QCOMPARE(table->model()->index(0, 6).data().toString(), QStringLiteral("2"));
        QCOMPARE(table->model()->index(1, 6).data().toString(), QStringLiteral("4"));
        auto* url = qobject_cast<QWidget*>(table->indexWidget(table->model()->index(0, ManageVideoLibraryView::kUrlColumn)))
                        ->findChild<AdminCopyableUrlCell*>();
        QVERIFY(url);
        // Not the hosted storage domain: the whole path after the host, then the large-file mark.
        QCOMPARE(url->shownText(), kAdminVideoCdnEndpoint
                                       + QStringLiteral("/video-library/storage/v1/object/public/video-library/c1/videos/video-1.mp4?tr=orig"));
        // A row without a media address gets no widget in this cell, so there is nothing to copy
        // there.
        QVERIFY(!table->indexWidget(table->model()->index(1, ManageVideoLibraryView::kUrlColumn)));
        QTest::mouseClick(url->copyButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), url->shownText());
        auto* still = table->indexWidget(table->model()->index(1, ManageVideoLibraryView::kThumbnailColumn))
                          ->findChild<AdminVideoThumbnailCell*>();
        // A row without a video is drawn but cannot be played, and clicking it must open nothing.
        QVERIFY(!still->playable());
        QTest::mouseClick(still, Qt::LeftButton);
        QVERIFY(!findIn<VideoPreviewDialog>(&tree.window));
        shootWidget(&tree.window, QStringLiteral("manage-video-library-%1.png").arg(width));
        auto* thumb = table->indexWidget(table->model()->index(0, ManageVideoLibraryView::kThumbnailColumn))
                          ->findChild<AdminVideoThumbnailCell*>();
        QVERIFY(thumb->playable());
        QTest::mouseClick(thumb, Qt::LeftButton);
        VideoPreviewDialog* preview = nullptr;
        // The preview is searched for under the app window, not among the top-level widgets as the
        // cards are.
        QTRY_VERIFY((preview = tree.window.findChild<VideoPreviewDialog*>()));
        QCOMPARE(preview->heading(), QStringLiteral("Placing your first order"));
        QVERIFY(preview->player());
        // The subtitle address must reach the player unchanged. An unset value turns into an empty
        // string and fails the comparison.
        QCOMPARE(preview->player()->inputs().subtitleUrl.value_or(QString()), backend.server.baseUrl() + QStringLiteral("/c.vtt"));
        QVERIFY(preview->player()->inputs().autoPlay.value_or(false));
        preview->reject();
        for (const RecordedRequest& r : backend.seen)
            if (r.path.endsWith(QLatin1String("/admin/videos")))
                QCOMPARE(r.query.queryItemValue(QStringLiteral("env")), QStringLiteral("sandbox"));
    }

    void aRowWithoutVideoPreviewsItsAbsence()
    {
        AppWindowTree tree;
        ProviderContainer container;
        QVERIFY(tree.show());
        VideoItem row;
        // The dialog lives on the stack but has the page as its parent. Being declared after the
        // window it is destroyed first and leaves its parent, which would otherwise delete it.
        VideoPreviewDialog dialog(container, tree.page, row);
        // The default row has no title, so the heading falls back to "Video".
        QCOMPARE(dialog.heading(), QStringLiteral("Video"));
        QVERIFY(!dialog.player());
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("adminVideoPreviewEmpty")));
    }
};

// The test class has Q_OBJECT inside a .cpp file, so its moc file is included here, after the
// class it refers to.
FERROLYN_TEST_MAIN(TstAdminVideoScreens)
#include "tst_admin_video_screens.moc"
