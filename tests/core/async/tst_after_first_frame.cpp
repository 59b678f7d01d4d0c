/*
 * Checks that runAfterFirstFrame holds work back until a window has been exposed, and that
 * afterwards it still defers to the event loop.
 */
#include "core/async/after_first_frame.h"

#include <QWindow>
#include <QtTest>

#include <memory>

using namespace ferrolyn;

// One process, one first frame: the cases run in order.
class TestAfterFirstFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workWaitsForTheFirstExposedWindowAndSkipsGoneContexts()
    {
        QObject context;
        auto gone = std::make_unique<QObject>();
        int ran = 0;
        int goneRan = 0;
        runAfterFirstFrame(&context, [&] { ++ran; });
        runAfterFirstFrame(gone.get(), [&] { ++goneRan; });
        // Destroyed while its work is still queued, so that work must be dropped when the frame
        // arrives.
        gone.reset();
        // Turning the event loop without a window must not release the work.
        QTest::qWait(50);
        QCOMPARE(ran, 0);

        QWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(ran, 1);
        QCOMPARE(goneRan, 0);
        // Once only.
        QTest::qWait(50);
        QCOMPARE(ran, 1);
    }

    void afterTheFirstFrameWorkRunsOnTheNextTurn()
    {
        QObject context;
        int ran = 0;
        runAfterFirstFrame(&context, [&] { ++ran; });
        // The first frame is long past, yet the work must not run inside the call itself.
        QCOMPARE(ran, 0);
        QTRY_COMPARE(ran, 1);
    }
};

FERROLYN_TEST_MAIN(TestAfterFirstFrame)
#include "tst_after_first_frame.moc"
