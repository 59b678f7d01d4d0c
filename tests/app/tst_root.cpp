/*
 * Tests the app's root: the global key chords, the tenant clear, the rebuild done by
 * RestartWidget, and the fatal flag with its screen. The live RestartWidget and the
 * FatalErrorNotifier are reached through static calls and so shared by the tests: init() lowers
 * the flag before each one, and a test that makes a root deletes it at its end. Restarts and fatal
 * reports take effect on a later turn of the event loop, so the tests call settleEvents() between
 * the cause and the check, and some also check that nothing has changed before it.
 */
#include "wiring/app.h"
#include "wiring/app_key_chords.h"
#include "wiring/app_restart.h"
#include "core/async/async.h"
#include "ui/desktop/shell/restart_flush.h"
#include "core/error_handling/error_fallback_widget.h"
#include "core/error_handling/fatal_error_notifier.h"
#include "core/network/app_network_state.h"
#include "core/theme/app_theme.h"
#include "ui/responsive/ui_scale.h"

#include "support/async_test.h"
#include "support/settle_events.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

struct Counter {
    int value = 0;
};
// The factory makes a new Counter starting at 0, so a value found in a container was put there by
// a build that used it.
const Provider<Counter> counterProvider("counter", [](Ref&) { return std::make_shared<Counter>(); });

// The runner's window holding the app's view, as the app builds it.
struct RunnerWindow {
    // Held by value: view and the layouts are its children and go with it when the struct leaves
    // scope.
    QWidget window;
    QWidget* view = nullptr;
    RunnerWindow()
    {
        window.resize(1366, 768);
        view = new QWidget(&window);
        view->setObjectName(QStringLiteral("appRoot"));
        new UiScale(view);
        auto* layout = new QVBoxLayout(&window);
        // Both layouts have zero margins, so a root added to view's layout can fill the whole
        // window.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        auto* viewLayout = new QVBoxLayout(view);
        viewLayout->setContentsMargins(0, 0, 0, 0);
    }
};

} // namespace

class TestAppRoot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::install(*qApp, AppTheme::dark());
    }
    // Qt Test calls this before each test function and data row. Without it a flag left up by one
    // test would still be up in the next.
    void init() { FatalErrorNotifier::instance().reset(); }

    // Each row is one key event and the chord expected from it. Restart needs Control or Meta and
    // ignores Shift; the clear needs Shift together with Control or Meta. The enums travel as int,
    // the type the columns are declared with, and are cast back in keyChords().
    void keyChords_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("chord");

        const int down = QEvent::KeyPress, up = QEvent::KeyRelease;
        const int ctrl = Qt::ControlModifier, meta = Qt::MetaModifier, shift = Qt::ShiftModifier;
        const int restart = int(KeyChord::restart), clear = int(KeyChord::tenantClear), none = int(KeyChord::none);
        QTest::addRow("Control+R restarts") << down << int(Qt::Key_R) << ctrl << false << restart;
        QTest::addRow("Meta+R restarts") << down << int(Qt::Key_R) << meta << false << restart;
        QTest::addRow("Control+Shift+R restarts too") << down << int(Qt::Key_R) << (ctrl | shift) << false << restart;
        QTest::addRow("R alone does nothing") << down << int(Qt::Key_R) << 0 << false << none;
        QTest::addRow("Shift+R does nothing") << down << int(Qt::Key_R) << shift << false << none;
        QTest::addRow("a key-up does nothing") << up << int(Qt::Key_R) << ctrl << false << none;
        // A key held down sends repeats, so keeping Control+R pressed must count as one restart,
        // not a stream of them.
        QTest::addRow("a key repeat does nothing") << down << int(Qt::Key_R) << ctrl << true << none;
        QTest::addRow("Control+Shift+Backspace clears the client")
            << down << int(Qt::Key_Backspace) << (ctrl | shift) << false << clear;
        QTest::addRow("Meta+Shift+Backspace clears the client")
            << down << int(Qt::Key_Backspace) << (meta | shift) << false << clear;
        QTest::addRow("Control+Backspace without Shift is not handled")
            << down << int(Qt::Key_Backspace) << ctrl << false << none;
        QTest::addRow("Shift+Backspace alone is not handled") << down << int(Qt::Key_Backspace) << shift << false << none;
    }

    void keyChords()
    {
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(int, chord);
        QCOMPARE(int(keyChordFor(QEvent::Type(type), key, Qt::KeyboardModifiers(modifiers), repeat)), chord);
    }

    // The handler sees the chord before the focused field and consumes it.
    void handlerConsumesChordsBeforeTheFocusedField()
    {
        int restarts = 0, clears = 0;
        GlobalKeyHandler handler([&] { ++restarts; }, [&] { ++clears; });
        qApp->installEventFilter(&handler);
        QLineEdit field;
        field.show();
        field.setFocus();

        QTest::keyClick(&field, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(restarts, 0); // the start-up flag is not set yet
        handler.setStartupFlag(true);
        QTest::keyClick(&field, Qt::Key_R, Qt::ControlModifier);
        QTest::keyClick(&field, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        // keyClick sends a press and a release, so exactly 2 after two clicks also shows that
        // releases are not counted. The click made before the flag was set is not made up for
        // later.
        QCOMPARE(restarts, 2);
        QTest::keyClick(&field, Qt::Key_R);
        QCOMPARE(restarts, 2);
        // A plain R is no chord: the count stays at 2 and the key goes on to the field, which
        // takes the letter.
        QCOMPARE(field.text(), QStringLiteral("r"));

        QTest::keyClick(&field, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(clears, 1);
        QCOMPARE(field.text(), QStringLiteral("r")); // consumed, the field kept its text
        qApp->removeEventFilter(&handler);
    }

    void tenantClear_data()
    {
        QTest::addColumn<bool>("hasSession");
        QTest::addColumn<bool>("signOutFails");
        QTest::addColumn<bool>("credentialsFail");
        QTest::addColumn<QStringList>("steps");

        // The order matters as well as the content, because the test compares whole lists: the
        // restart has to come last, after the client data is cleared.
        const QStringList all{"signOut", "credentials", "clientEnv", "restart"};
        QTest::addRow("with a session every step runs") << true << false << false << all;
        QTest::addRow("a failed sign-out does not stop the clear") << true << true << false << all;
        QTest::addRow("a failed credential delete does not stop the clear") << true << false << true << all;
        QTest::addRow("without a session only the client is cleared")
            << false << false << false << QStringList{"clientEnv", "restart"};
    }

    void tenantClear()
    {
        QFETCH(bool, hasSession);
        QFETCH(bool, signOutFails);
        QFETCH(bool, credentialsFail);
        QFETCH(QStringList, steps);

        // All four fields start non-empty, so finding them empty at the end proves that the clear
        // emptied them.
        AppNetworkState state;
        state.tenantId = QStringLiteral("t");
        state.securityHeader = QStringLiteral("s");
        state.decryptionKey = QStringLiteral("k");
        state.accessToken = QStringLiteral("a");
        QStringList ran;
        TenantClearSteps clear;
        // The steps borrow state, ran and the row's values by reference, so the task must be
        // finished before this function returns.
        clear.state = &state;
        clear.hasSession = [&] { return hasSession; };
        clear.signOut = [&]() -> QCoro::Task<void> {
            // Recorded before the throw, so a failing step still appears in ran and the expected
            // list is the same with or without the failure.
            ran << QStringLiteral("signOut");
            if (signOutFails)
                throw std::runtime_error("offline");
            co_return;
        };
        clear.clearCredentials = [&]() -> QCoro::Task<void> {
            ran << QStringLiteral("credentials");
            if (credentialsFail)
                throw std::runtime_error("locked");
            co_return;
        };
        clear.clearClientEnv = [&] { ran << QStringLiteral("clientEnv"); };
        clear.restart = [&] { ran << QStringLiteral("restart"); };
        runTask(runTenantClear(std::move(clear)));

        QCOMPARE(ran, steps);
        // Checked on every row: the fields are emptied without a session and after a failed step
        // too.
        QVERIFY(state.tenantId.isEmpty());
        QVERIFY(state.securityHeader.isEmpty());
        QVERIFY(state.decryptionKey.isEmpty());
        QVERIFY(state.accessToken.isEmpty());
    }

    // A restart builds a new container and a new app; holders do not survive.
    void restartBuildsEverythingAgain()
    {
        RunnerWindow w;
        int builds = 0;
        auto* root = new RestartWidget([&](ProviderContainer& c, QWidget* parent) -> QWidget* {
            ++builds;
            // Marks the container handed to this build: the first build writes 10, the second 20.
            c.read(counterProvider).value = builds * 10;
            return new QWidget(parent);
        }, {}, w.view);
        w.view->layout()->addWidget(root);
        QCOMPARE(RestartWidget::live(), root);
        // No event-loop turn has passed yet, so the first build does not wait for one, unlike a
        // restart.
        QCOMPARE(root->generation(), 1);
        QWidget* first = root->content();

        RestartWidget::restartApp();
        RestartWidget::restartApp(); // coalesced into one rebuild
        QCOMPARE(root->generation(), 1); // on the next turn of the event loop
        settleEvents();
        QCOMPARE(root->generation(), 2);
        QCOMPARE(builds, 2);
        QVERIFY(root->content() != first);
        // 2 * 10 from the second build: container() gives the container that the latest build was
        // handed.
        QCOMPARE(root->container().read(counterProvider).value, 20);

        // Deleted by hand while w still exists, so that live() can be seen to become null.
        delete root;
        QVERIFY(!RestartWidget::live());
        RestartWidget::restartApp(); // nothing live: only the flag is reset
        settleEvents();
    }

    // The restart chord and the "REFRESH" toast save open editors before the app is built again.
    void restartAfterFlushSavesOpenEditorsFirst()
    {
        RunnerWindow w;
        auto* root = new RestartWidget([](ProviderContainer&, QWidget* parent) -> QWidget* { return new QWidget(parent); },
                                       {}, w.view);
        w.view->layout()->addWidget(root);
        QStringList events;
        // Keeps the save open for as long as the test wants, so the state in the middle of a flush
        // can be checked.
        Completer<void> saved;
        ListenerHandle flusher = root->container().read(restartFlushRegistryProvider).registerFlusher(
            QStringLiteral("editor"), [&]() -> QCoro::Task<void> {
                events << QStringLiteral("flush started");
                // The flusher is suspended here until saved.complete() is called below; "saved" is
                // logged only after that.
                co_await saved;
                events << QStringLiteral("saved");
            });
        // Connected after the first build, so only the restart can log "rebuilt".
        connect(root, &RestartWidget::rebuilt, root, [&] { events << QStringLiteral("rebuilt"); });
        // Started detached because the restart cannot finish before saved.complete() further down;
        // waiting for it here would never end.
        launchDetached(QStringLiteral("test restart"), restartLiveAppAfterFlush());
        settleEvents();
        QCOMPARE(root->generation(), 1); // still waiting for the save
        QCOMPARE(events, QStringList{"flush started"});
        saved.complete();
        // Retries while events run, since resuming the flusher and rebuilding may take more than
        // one turn.
        QTRY_COMPARE(root->generation(), 2);
        QCOMPARE(events, (QStringList{"flush started", "saved", "rebuilt"}));
        delete root;
    }

    // A screen that throws while it is built turns the app into the fatal
    // screen; "RESTART APP" builds everything again.
    void throwingScreenShowsTheFatalScreenUntilRestart()
    {
        RunnerWindow w;
        // Captured by reference: the same builder throws or succeeds depending on the value at the
        // time it runs.
        bool fail = true;
        int firstFrames = 0;
        auto* root = new RestartWidget([&](ProviderContainer& c, QWidget* parent) -> QWidget* {
            VelkAppParts parts;
            parts.routedApp = [&](ProviderContainer&, QWidget* p) -> QWidget* {
                if (fail)
                    throw std::runtime_error("screen failed");
                auto* ok = new QWidget(p);
                ok->setObjectName(QStringLiteral("routedOk"));
                return ok;
            };
            parts.afterFirstFrame = [&](ProviderContainer&) { ++firstFrames; };
            return new VelkApp(c, std::move(parts), parent);
        }, {}, w.view);
        w.view->layout()->addWidget(root);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The fatal flag goes up on a later turn, so the screen can be checked only after events
        // have run.
        settleEvents();

        auto* app = qobject_cast<VelkApp*>(root->content());
        QVERIFY(app);
        QVERIFY(FatalErrorNotifier::instance().value());
        QVERIFY(app->showsFatalScreen());
        auto* fallback = w.window.findChild<ErrorFallbackWidget*>();
        QVERIFY(fallback);
        QVERIFY(fallback->isVisible());
        QCOMPARE(fallback->wordmarkText(), QStringLiteral("FERROLYN"));
        QCOMPARE(fallback->supportText(),
                 QStringLiteral("If same issue still occurs then please contact Ferrolyn Support."));
        // The first-frame callback runs even though the routed screen threw.
        QCOMPARE(firstFrames, 1);

        // Must come before the click: the rebuild runs the same builder, which would throw again
        // and bring the fatal screen back.
        fail = false;
        QTest::mouseClick(fallback->restartButton(), Qt::LeftButton);
        settleEvents();
        QVERIFY(!FatalErrorNotifier::instance().value());
        QCOMPARE(root->generation(), 2);
        // Fetched again because the restart replaced the content; the earlier pointer belongs to
        // the first build.
        app = qobject_cast<VelkApp*>(root->content());
        QVERIFY(app);
        QVERIFY(!app->showsFatalScreen());
        QVERIFY(w.window.findChild<QWidget*>(QStringLiteral("routedOk")));
        QVERIFY(!w.window.findChild<ErrorFallbackWidget*>());
        QCOMPARE(firstFrames, 2); // boot starts again after a restart
        delete root;
    }

    void fatalFlagIsRaisedOnceOnTheNextTurn()
    {
        FatalErrorNotifier& flag = FatalErrorNotifier::instance();
        QSignalSpy changes(&flag, &FatalErrorNotifier::changed);
        // Two reports in the same turn: the flag stays down until events run, then goes up with a
        // single changed signal.
        flag.reportFatal();
        flag.reportFatal();
        QVERIFY(!flag.value());
        settleEvents();
        QVERIFY(flag.value());
        // Counted before the reset below, which could add a change of its own.
        QCOMPARE(changes.count(), 1);

        flag.reset();
        flag.reportFatal();
        flag.reset(); // a reset drops the pending report
        settleEvents();
        QVERIFY(!flag.value());
    }

    void fatalPictureIsBundled() { QVERIFY(QFile::exists(ErrorFallbackWidget::pictureAsset())); }

    // The fatal screen's picture is drawn over its whole area, pixel for
    // pixel as Qt's SVG widget draws the same file, at its own size and at
    // one of another shape.
    void fatalPictureDrawsAsQtsSvgWidget()
    {
        ErrorFallbackWidget fallback(QStringLiteral("Ferrolyn"), {});
        QWidget* picture = fallback.picture();
        QVERIFY(picture);
        QSvgWidget reference(ErrorFallbackWidget::pictureAsset());
        // What each paints over a transparent image (a window's own grab
        // starts from its background, a child's from nothing).
        const auto drawnBy = [](QWidget& widget) {
            QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // DrawChildren without DrawWindowBackground: the default flags would also fill in a
            // window's background, and the top-level reference would then differ from the child
            // picture.
            widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        // The list copies picture->size() before the loop first calls setFixedSize, so the first
        // pass really uses the picture's own size.
        for (const QSize size : {picture->size(), QSize(200, 90)}) {
            picture->setFixedSize(size);
            reference.setFixedSize(size);
            const QImage drawn = drawnBy(*picture);
            QCOMPARE(drawn.size(), size);
            QImage blank(drawn.size(), drawn.format());
            blank.fill(Qt::transparent);
            // Without this, two pictures that both failed to draw would compare as equal and the
            // test would pass.
            QVERIFY(drawn != blank);
            QCOMPARE(drawn, drawnBy(reference));
        }
    }
};

// The moc file is included below because the Q_OBJECT class is declared in a .cpp; its meta-object
// is how Qt Test finds the slots to run.
FERROLYN_TEST_MAIN(TestAppRoot)
#include "tst_root.moc"
