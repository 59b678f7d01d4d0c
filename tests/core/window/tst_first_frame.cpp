/*
 * Checks that a callback handed to runAfterFirstFrame() runs exactly once, after the window has
 * first been shown, and not inside the call itself. With a window already on screen, or none at
 * all, it is expected from the event loop soon after. If the context object or the window is
 * destroyed first, it must not run. Each slot counts runs in a local variable and lets the event
 * loop turn, because nothing would be delivered otherwise.
 */
#include "core/window/first_frame.h"

#include <QTest>
#include <QWidget>

#include <memory>

using namespace ferrolyn;

class TestFirstFrame : public QObject {
    Q_OBJECT
private slots:
    // The app's window is covered by opaque children (it gets no paint event
    // of its own), and the widget handed over may be one of them.
    void runsOnceAfterTheFirstFrame_data()
    {
        QTest::addColumn<bool>("coveredByChild");
        // True is valid only together with coveredByChild; without a child the slot would pass a
        // null pointer, which is a different case.
        QTest::addColumn<bool>("passChild");
        QTest::addRow("plain window") << false << false;
        QTest::addRow("covered by an opaque child") << true << false;
        QTest::addRow("the child handed over") << true << true;
    }
    void runsOnceAfterTheFirstFrame()
    {
        QFETCH(bool, coveredByChild);
        QFETCH(bool, passChild);
        QWidget window;
        window.resize(120, 80);
        QWidget* child = nullptr;
        if (coveredByChild) {
            child = new QWidget(&window);
            // Tells Qt that the child paints all of its area, so the window beneath needs no
            // painting of its own. Waiting for the window's own paint event would then never end.
            child->setAttribute(Qt::WA_OpaquePaintEvent);
            child->setAutoFillBackground(true);
            child->setGeometry(0, 0, 120, 80);
        }
        QObject context;
        int runs = 0;
        runAfterFirstFrame(passChild ? child : &window, &context, [&runs] { ++runs; });
        // Turns the event loop while the window is still hidden, so a callback that was merely
        // queued would show up as a run.
        QTest::qWait(20);
        QCOMPARE(runs, 0); // never shown

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        // Painting again, and hiding and showing, produce new frames; the count has to stay at 1.
        window.repaint();
        window.hide();
        window.show();
        QTest::qWait(20);
        QCOMPARE(runs, 1);
    }

    // Not inside the caller: queued behind it.
    void alreadyShownOrNoWindowRunsQueued_data()
    {
        QTest::addColumn<bool>("withWindow");
        QTest::addRow("shown window") << true;
        QTest::addRow("no window") << false;
    }
    void alreadyShownOrNoWindowRunsQueued()
    {
        QFETCH(bool, withWindow);
        // In the "no window" row this widget is never shown nor handed over.
        QWidget window;
        if (withWindow) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QObject context;
        int runs = 0;
        runAfterFirstFrame(withWindow ? &window : nullptr, &context, [&runs] { ++runs; });
        // No event has been processed since the call, so a count of 1 here would mean the callback
        // ran inside it.
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        QTest::qWait(20);
        QCOMPARE(runs, 1);
    }

    void nothingRunsWhenTheContextOrWindowGoesFirst_data()
    {
        QTest::addColumn<bool>("dropContext");
        QTest::addRow("context destroyed") << true;
        QTest::addRow("window destroyed") << false;
    }
    void nothingRunsWhenTheContextOrWindowGoesFirst()
    {
        QFETCH(bool, dropContext);
        // Held by pointer so that either object can be destroyed in the middle of the test while
        // the other lives on.
        auto window = std::make_unique<QWidget>();
        auto context = std::make_unique<QObject>();
        int runs = 0;
        runAfterFirstFrame(window.get(), context.get(), [&runs] { ++runs; });
        if (dropContext) {
            // The window still gets its first frame afterwards, so the trigger occurs and only the
            // missing context holds the callback back.
            context.reset();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        } else {
            window.reset();
        }
        // An absence cannot be waited for, so the loop gets 50 ms in which a wrong call could
        // arrive.
        QTest::qWait(50);
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
