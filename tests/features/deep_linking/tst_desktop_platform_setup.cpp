// The start-up set-up adopts the window and starts the tray for the client;
// in the test host it registers neither the scheme nor start at login.

#include "core/providers/core_providers.h"
#include "core/window/app_window.h"
#include "core/window/tray_controller.h"
#include "features/deep_linking/desktop_platform_setup.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ferrolyn;

class TestDesktopPlatformSetup : public QObject {
    Q_OBJECT

private slots:
    void adoptsTheWindowAndStartsTheTrayWithoutTouchingTheDesktop()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Both folders are set before the set-up runs, so an entry it wrote for the scheme or for
        // start at login would land under home, where the check below looks.
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        auto preferences = std::make_shared<MemoryPreferenceStore>();
        ProviderContainer container({preferenceStoreProvider.overrideWithValue(preferences)});
        // Stands in for the desktop's own answer, so the tray can start on a machine that has no
        // tray.
        TrayController::instance().setTrayAvailability([] { return true; });

        QWidget window;
        auto* view = new QWidget(&window);
        ClientConfig client;
        client.id = "acme";
        client.name = "Acme";
        // The set-up is handed the inner view, not the window; the next check shows that it adopts
        // the window around that view.
        desktopPlatformInit(container, view, client, AppEnv::demo);

        QCOMPARE(AppWindow::instance().window(), &window);
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window.windowTitle(), "Acme (DEMO)");
        QVERIFY(TrayController::instance().started());
        QVERIFY(AppWindow::instance().closeHides());

        QVERIFY2(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(),
                 "the test host writes no desktop entries");
        QVERIFY(!preferences->contains("launch_at_login_registered"));
        // AppWindow is shared by the whole process while window lives only in this test, so it
        // must be let go before window is destroyed.
        AppWindow::instance().detach();
    }
};

QTEST_MAIN(TestDesktopPlatformSetup)
#include "tst_desktop_platform_setup.moc"
