// Without a tray to come back from, closing the window quits: it waits for
// the same save as the tray's "Quit" and closes once that has finished, also
// when the close is asked again meanwhile. (The controller is process-wide
// and quitting is for good, so this runs in a process of its own.)

#include "core/async/async.h"
#include "core/window/app_window.h"
#include "core/window/tray_controller.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace ferrolyn;

class TestTrayCloseWithoutTray : public QObject {
    Q_OBJECT

private slots:
    void closingWaitsForTheSaveBeforeQuitting()
    {
        QPointer<QWidget> window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        AppWindow::instance().attach(window);
        window->show();
        TrayController& tray = TrayController::instance();
        tray.setTrayAvailability([] { return false; });
        ClientConfig config;
        config.id = QStringLiteral("ferrolyn");
        config.name = QStringLiteral("Ferrolyn");
        tray.start(config, AppEnv::demo);

        auto saved = std::make_shared<Completer<void>>();
        int saves = 0;
        tray.setBeforeQuit([saved, &saves]() -> QCoro::Task<void> {
            ++saves;
            co_await *saved;
        });

        window->close();
        QTest::qWait(50);
        QVERIFY2(window, "the window closed before the save");
        QVERIFY(window->isVisible());
        QVERIFY(tray.quitting());
        QCOMPARE(saves, 1);

        window->close();
        QTest::qWait(50);
        QVERIFY2(window, "a second close went past the running save");
        QCOMPARE(saves, 1);

        saved->complete();
        QTRY_VERIFY2(!window, "the window stayed after the save");
    }
};

FERROLYN_TEST_MAIN(TestTrayCloseWithoutTray)
#include "tst_tray_close_without_tray.moc"
