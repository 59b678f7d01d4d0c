// The console's video tools against the real local backend: the super admin signs in,
// opens Manage Video Library (the seeded rows, one per video and tag), renames
// a section on Video Tags and saves it, and draws and names a hotspot on a
// tooltip screen and saves it; the backend then holds each change.

#include "app.h"
#include "app_startup.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/admin/admin_dialog.h"
#include "ui/desktop/admin/admin_grid.h"
#include "ui/desktop/admin/admin_hotspot_screen.h"
#include "ui/desktop/admin/admin_video_screens.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/async_test.h"
#include "support/dev_backend_process.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_video_tools_detail {

constexpr int kSlow = 30000;
const QString kPassword = QStringLiteral("FerrolynDemo!2026");

void answerOpenDialogs()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    QTest::qWait(20);
}

} // namespace admin_video_tools_detail

using namespace admin_video_tools_detail;

class TestAdminVideoTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(submitLoginForm(m_window.get(), QStringLiteral("admin@demo.ferrolyn.test"), kPassword, kSlow));
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlow);
    }

    void cleanupTestCase()
    {
        answerOpenDialogs();
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void theLibraryRowsComeFromTheBackend()
    {
        router().go(QStringLiteral("/admin/video-library/manage"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ManageVideoLibraryView>(), kSlow);
        ManageVideoLibraryView* view = screen<ManageVideoLibraryView>();
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->status(), AdminDataGrid::Status::Data, kSlow);
        // 25 videos, some in two sections, plus the hidden demo row.
        QVERIFY2(view->page().total >= 30, qPrintable(QString::number(view->page().total)));
        QCOMPARE(view->grid()->table()->model()->rowCount(), 10);
        saveWindowShots(m_window.get(), QStringLiteral("admin_video_manage"));
    }

    void aRenamedSectionIsSaved()
    {
        router().go(QStringLiteral("/admin/video-library/tags"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<VideoTagsView>() && screen<VideoTagsView>()->state(), kSlow);
        VideoTagsView* view = screen<VideoTagsView>();
        const AdminVideoTag first = view->state()->edited.front();
        QLineEdit* editor = view->nameEditor(first.id)->editor();
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral(" Plus"));
        QVERIFY(view->saveButton()->isVisible());
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        // Saved and loaded again: the server's name, nothing left to save.
        QTRY_VERIFY_WITH_TIMEOUT(view->state() && view->state()->loaded.front().name == first.name + QStringLiteral(" Plus"), kSlow);
        QVERIFY(!view->state()->isDirty());
        answerOpenDialogs();
    }

    void aDrawnHotspotIsSaved()
    {
        router().go(QStringLiteral("/admin/admin-video-tooltip-screens/scr-1/hotspots"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<HotspotEditorView>() && screen<HotspotEditorView>()->model().screen(), kSlow);
        HotspotEditorView* view = screen<HotspotEditorView>();
        const int before = int(view->model().hotspots().size());
        view->setTool(HotspotTool::rectangle);
        HotspotCanvas* canvas = view->canvas();
        const QPoint from = canvas->toWidget(QPointF(900, 500));
        const QPoint to = canvas->toWidget(QPointF(1100, 600));
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        QCOMPARE(int(view->model().hotspots().size()), before + 1);
        // An id of another screen is refused before anything is sent.
        QTest::keyClicks(view->elementIdField()->editor(), QStringLiteral("video-library"));
        QCOMPARE(view->errorLabel()->text(), QStringLiteral("Element ID must be unique across all screens"));
        view->elementIdField()->editor()->clear();
        QTest::keyClicks(view->elementIdField()->editor(), QStringLiteral("settings-notification"));
        QVERIFY(view->saveButton()->isEnabled());
        saveWindowShots(m_window.get(), QStringLiteral("admin_hotspot_editor"));
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!view->model().saving() && !view->model().hasUnsavedChanges(), kSlow);
        QCOMPARE(int(view->model().hotspots().size()), before + 1);
        QVERIFY(!view->model().hotspots().back().isNew()); // the backend's id
        answerOpenDialogs();
    }

private:
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

QTEST_MAIN(TestAdminVideoTools)
#include "tst_admin_video_tools.moc"
