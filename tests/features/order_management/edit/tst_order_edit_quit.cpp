// The tray's Quit waits for the restart flushers, so an unclaimed order held
// for editing is released before the window closes.

#include "order_edit_rig.h"

#include "core/window/app_window.h"
#include "core/window/tray_controller.h"
#include "ui/desktop/shell/restart_flush.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Holds the save open while Quit is triggered, which makes the wait visible: the window must still
// exist before the save is let go and be gone afterwards.
class TestOrderEditQuit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quitReleasesTheEditedOrderFirst()
    {
        // The guarded pointer turns null when the widget is deleted. Together with
        // delete-on-close, that makes a null pointer the sign that the window has closed.
        QPointer<QWidget> window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        AppWindow::instance().attach(window);
        window->show();
        // Reports a tray as available, so the test does not depend on the desktop it runs on.
        TrayController::instance().setTrayAvailability([] { return true; });
        ClientConfig config;
        config.id = QStringLiteral("ferrolyn");
        config.name = QStringLiteral("Ferrolyn");
        TrayController::instance().start(config, AppEnv::demo);

        EditRig rig(false);
        rig.enter();
        // Keeps the releasing save unfinished until releaseOne(), so the flush cannot complete
        // early.
        rig.service->saveGate.hold = true;
        ProviderContainer* container = rig.container.get();
        FakeClock* clock = rig.clock.get();
        TrayController::instance().setBeforeQuit([container, clock]() -> QCoro::Task<void> {
            co_await container->read(restartFlushRegistryProvider).flushAll(*clock, RestartFlushRegistry::kDefaultTimeoutMs);
        });

        QAction* quit = nullptr;
        // The action is found by object name, which does not depend on its visible text.
        for (QAction* action : TrayController::instance().menu()->actions()) {
            if (action->objectName() == QLatin1String("tray_quit_app"))
                quit = action;
        }
        QVERIFY(quit);
        quit->trigger();
        settle();
        QCOMPARE(rig.service->saves.size(), size_t(1));
        QVERIFY2(window, "the window closed before the held order was released");
        rig.service->saveGate.releaseOne();
        // Delete-on-close removes the widget through the event loop, so the check has to poll.
        QTRY_VERIFY(!window);
        QVERIFY(!rig.controller->isEditing());
        QVERIFY(rig.service->saves.front().cartItems.empty());
    }
};

FERROLYN_TEST_MAIN(TestOrderEditQuit)
#include "tst_order_edit_quit.moc"
