#include "core/window/first_frame.h"

#include <QTest>
#include <QWidget>

#include <memory>

using namespace ferrolyn;

class TestFirstFrame : public QObject {
    Q_OBJECT
private slots:
    void runsOnceAfterTheFirstPaint()
    {
        QWidget window;
        QObject context;
        int runs = 0;
        runAfterFirstFrame(&window, &context, [&runs] { ++runs; });
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0); // never shown, never painted

        window.resize(120, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        window.repaint();
        window.hide();
        window.show();
        QTest::qWait(20);
        QCOMPARE(runs, 1);
    }

    // Not inside the paint: queued behind it.
    void alreadyShownOrNoWindowRunsQueued_data()
    {
        QTest::addColumn<bool>("withWindow");
        QTest::addRow("shown window") << true;
        QTest::addRow("no window") << false;
    }
    void alreadyShownOrNoWindowRunsQueued()
    {
        QFETCH(bool, withWindow);
        QWidget window;
        if (withWindow) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QObject context;
        int runs = 0;
        runAfterFirstFrame(withWindow ? &window : nullptr, &context, [&runs] { ++runs; });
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
        auto window = std::make_unique<QWidget>();
        auto context = std::make_unique<QObject>();
        int runs = 0;
        runAfterFirstFrame(window.get(), context.get(), [&runs] { ++runs; });
        if (dropContext) {
            context.reset();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        } else {
            window.reset();
        }
        QTest::qWait(50);
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
