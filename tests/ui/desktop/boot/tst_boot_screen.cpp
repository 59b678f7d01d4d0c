/*
 * Drives the boot screen in a real window and checks what it shows while start-up loads, fails,
 * finds no server, meets maintenance or succeeds. A test sets the rig's fakes, calls start(),
 * builds a ScreenWindow on the rig's container and then lets the boot run, so the screen follows
 * the state as it changes. Widgets are found by object name, which makes those names part of the
 * contract with the screen. The rig is declared before the window in each test, so the window is
 * destroyed first, while the container it reads still exists.
 */
#include "features/app_bootup/tst_boot_rig.h"
#include "support/widget_clicks.h"
#include "ui/desktop/boot/boot_screen.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The widget tree of the app: a window holding the "appRoot" view with the UiScale.
struct ScreenWindow {
    QWidget window;
    QWidget* root = nullptr;
    BootScreen* screen = nullptr;

    explicit ScreenWindow(ProviderContainer& container)
    {
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        root = new QWidget(&window);
        root->setObjectName(QStringLiteral("appRoot"));
        new UiScale(root);
        outer->addWidget(root);
        auto* inner = new QVBoxLayout(root);
        inner->setContentsMargins(0, 0, 0, 0);
        screen = static_cast<BootScreen*>(createBootScreen(container, root));
        inner->addWidget(screen);
        window.resize(1280, 720);
        window.show();
        // QVERIFY returns from the function it stands in, here the constructor, so a failure is
        // recorded but the calling test goes on. As the last statement it skips no set-up.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    template <typename T>
    T* find(const char* name) const
    {
        // Searches the screen's descendants at any depth and gives null when no child has both
        // this name and this type; text(), visible() and clickRetry() need a match.
        return screen->findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    AppHeader* header() const { return find<AppHeader>("bootHeader"); }
    // The frameless window's own buttons, on show and wired.
    bool windowButtonsWork() const
    {
        for (const QString& label : {QStringLiteral("Minimize"), QStringLiteral("Close")}) {
            HeaderIconButton* button = header() ? header()->iconButton(label) : nullptr;
            if (!button || !button->isVisible() || !button->hasAction())
                return false;
        }
        return true;
    }
    bool visible(const char* name) const { return find<QWidget>(name)->isVisible(); }
    void clickRetry()
    {
        QPushButton* retry = find<QPushButton>("bootRetryButton");
        // clickAt is given the window, so the button's centre is turned into window coordinates:
        // an 80 x 30 button at (100, 300) is clicked at (139, 314).
        clickAt(&window, retry->mapTo(&window, retry->rect().center()));
    }
};

} // namespace

class TestBootScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A size the screen sets from a label not laid out yet must not be a Qt warning.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Negative sizes"))); }

    void loadingThenReady()
    {
        BootRig rig;
        // The open gate holds the boot in loadingClientEnv long enough to read the "Loading…"
        // text. It has to be in place before the boot is started.
        rig.keyGate = std::make_shared<Completer<void>>();
        rig.start();
        ScreenWindow ui(*rig.container);
        QCOMPARE(ui.screen->currentPage(), QStringLiteral("loading"));
        QCOMPARE(ui.text("bootLoadingText"), QStringLiteral("Starting…"));
        QVERIFY(ui.screen->findChild<CircularSpinner*>()->isVisible());
        QCOMPARE(ui.header()->badgeText(), std::optional<QString>(QStringLiteral("Staging")));

        // Started without waiting for the result: the task cannot finish before the gate is
        // completed further down, so blocking on it here would hang.
        auto started = startTask(rig.boot().ensureStarted());
        QTRY_COMPARE(rig.state().phase, BootPhase::loadingClientEnv);
        QCOMPARE(ui.text("bootLoadingText"), QStringLiteral("Loading…"));

        rig.keyGate->complete();
        QTRY_VERIFY(started->done);
        QCOMPARE(rig.state().phase, BootPhase::envReady);
        QCOMPARE(ui.screen->currentPage(), QStringLiteral("loading"));
        QVERIFY(!ui.visible("bootLoadingText"));
        QVERIFY(ui.screen->findChild<CircularSpinner*>()->isVisible());
    }

    void aFailureShowsItsReasonAndRetryStartsAgain()
    {
        BootRig rig;
        rig.keyBundle = KeyBundle::imageNotFound;
        rig.start();
        ScreenWindow ui(*rig.container);
        rig.run();
        QCOMPARE(ui.screen->currentPage(), QStringLiteral("error"));
        QVERIFY(rig.state().errorMessage->contains(QStringLiteral("Vozov5HttpException(404)")));
        // No exception text on screen: a plain sentence with Retry.
        QCOMPARE(ui.text("bootErrorText"),
                 QStringLiteral("Ferrolyn could not load its settings from the server. Please try again in a moment."));
        QPushButton* retry = ui.find<QPushButton>("bootRetryButton");
        QVERIFY(retry->isVisible() && retry->isEnabled());
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        QVERIFY(ui.find<QWidget>("bootErrorText")->parentWidget()->width() <= 420);
        // Both wrapped lines show in full.
        auto* errorText = ui.find<QLabel>("bootErrorText");
        // More height than one line proves that the text wraps; the next check proves that the
        // label got that height. With 16 px lines, two lines need 32, and a label 16 high would
        // cut the second.
        QVERIFY(errorText->heightForWidth(errorText->width()) > errorText->fontMetrics().height());
        QVERIFY2(errorText->height() >= errorText->heightForWidth(errorText->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(errorText->height()).arg(errorText->heightForWidth(errorText->width()))));
        QVERIFY(ui.windowButtonsWork());

        rig.keyBundle = KeyBundle::ok;
        ui.clickRetry();
        QTRY_COMPARE(rig.state().phase, BootPhase::envReady);
        // One load failed and one came from Retry, so the second attempt really asked for the keys
        // again.
        QCOMPARE(rig.keyLoads, 2);
        QCOMPARE(ui.screen->currentPage(), QStringLiteral("loading"));
    }

    void anUnreachableBackendShowsRetryInsteadOfSpinning()
    {
        BootRig rig;
        rig.apiPort = unusedLoopbackPort();
        rig.start();
        ScreenWindow ui(*rig.container);
        rig.run();
        // The phase does not move to an error here: the page follows the separate
        // bootUnreachableProvider flag.
        QCOMPARE(rig.state().phase, BootPhase::loadingClientEnv);
        QCOMPARE(ui.screen->currentPage(), QStringLiteral("error"));
        QVERIFY(ui.text("bootErrorText").startsWith(QStringLiteral("Cannot reach the server")));
        QVERIFY(ui.find<QPushButton>("bootRetryButton")->isVisible());
        // The window can still be closed or minimised from here.
        QVERIFY(ui.windowButtonsWork());

        // Retry clears the report and the new attempt raises it again.
        QList<bool> raised;
        auto& report = rig.container->read(bootUnreachableProvider);
        QObject::connect(&report, &NotifierBase::changed, [&] { raised << report.state().flag; });
        ui.clickRetry();
        // The connection is made after the first failure, so the list holds just what Retry
        // causes: the flag drops, then rises when the new attempt fails too.
        QTRY_COMPARE(raised, (QList<bool>{false, true}));
        QTRY_VERIFY(!rig.boot().running());
        QCOMPARE(ui.screen->currentPage(), QStringLiteral("error"));
    }

    void maintenanceShowsTheNoticeAndItsCheck()
    {
        BootRig rig;
        rig.statusReply = Json{{"status", "maintenance"}, {"title", " Planned upgrade "}, {"message", "Back at noon."}};
        rig.start();
        ScreenWindow ui(*rig.container);
        rig.run();
        QCOMPARE(ui.screen->currentPage(), QStringLiteral("maintenance"));
        QCOMPARE(ui.text("maintenanceTitle"), QStringLiteral("Planned upgrade"));
        QCOMPARE(ui.text("maintenanceMessage"), QStringLiteral("Back at noon."));
        auto* retry = ui.find<QPushButton>("bootRetryButton");
        QVERIFY(!retry || !retry->isVisible());
        QVERIFY(ui.windowButtonsWork());

        rig.statusReply = Json{{"status", "ok"}};
        QPushButton* check = ui.find<QPushButton>("maintenanceCheckButton");
        clickAt(&ui.window, check->mapTo(&ui.window, check->rect().center()));
        QTRY_COMPARE(rig.state().phase, BootPhase::envReady);
        QCOMPARE(ui.screen->currentPage(), QStringLiteral("loading"));
    }

    void theBadgeIsHiddenInProduction()
    {
        BuildSettings production = stagingBuild();
        production.environment = QStringLiteral("production");
        BootRig rig(production);
        rig.start();
        ScreenWindow ui(*rig.container);
        // No badge is nullopt, not an empty text. The other environments are checked through the
        // function alone, without a window.
        QCOMPARE(ui.header()->badgeText(), std::nullopt);
        QCOMPARE(environmentBadgeText(AppEnv::qa), std::optional<QString>(QStringLiteral("QA")));
        QCOMPARE(environmentBadgeText(AppEnv::demo), std::optional<QString>(QStringLiteral("Demo")));
        QCOMPARE(environmentBadgeText(AppEnv::development), std::optional<QString>(QStringLiteral("Dev")));
    }
};

FERROLYN_TEST_MAIN(TestBootScreen)
#include "tst_boot_screen.moc"
