/*
 * Checks the sliding labels of a line: a saved pill that shows its text and is then wiped away,
 * and a small tick that slides a pill open on hover. The first tests feed plain numbers to the
 * curtain and fade functions; the later ones run the widgets in real time and read their progress,
 * colours and pixels. Both pills hide text behind a curtain whose offset follows the animation's
 * progress. For the saved pill the curtain closes over the text, for the hover pill it opens.
 */
#include "ui/desktop/line_items/cells/slide_labels.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "cell_hover.h"

#include <QDir>
#include <QTest>

using namespace ferrolyn;

namespace {



// Pixels of the title's blue in an image.
int bluePixels(const QImage& image)
{
    // Needs a strong blue that also stands at least 81 above red. White has no such difference,
    // and the page background #0F0F14 has a blue of only 20, so neither is counted.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.blue() - c.red() > 80)
                ++n;
        }
    return n;
}

struct TickFixture {
    test::AppWindowTree tree;
    SlideLabelTick* tick;
    explicit TickFixture(int width = 1366) : tree(width, 500)
    {
        // The tick is a child of the page, which deletes it unless a test does so first. It sits
        // at x 600 because the hover pill extends to the left and needs room there.
        tick = new SlideLabelTick({QStringLiteral("Quantity Change"), QStringLiteral("Was 12 PC")}, SlideLabelSkin::line,
                                  tree.page);
        tick->move(600, 100);
    }
};

} // namespace

class TestSlideLabels : public QObject {
    Q_OBJECT
private slots:
    void savedCurtain_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("offset");
        QTest::addRow("start") << 0.0 << 140.0;
        QTest::addRow("held until 0.3") << 0.3 << 140.0;
        // After the hold the offset runs linearly from 140 to -8. At 0.65 half of the remaining
        // 0.7 has passed: 140 - 0.5 * 148 = 66.
        QTest::addRow("halfway through the wipe") << 0.65 << 66.0;
        QTest::addRow("end") << 1.0 << -8.0;
    }
    void savedCurtain()
    {
        QFETCH(double, v);
        QFETCH(double, offset);
        QCOMPARE(savedPillCurtainOffset(v), offset);
    }

    void curtainRect_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QRectF>("rect");
        // The curtain's right edge is the label width minus the offset. With a width of 113 and an
        // offset of 140 that edge lies left of the label, so there is nothing to draw.
        QTest::addRow("offset past the width draws nothing") << 140.0 << 1.0 << false << QRectF();
        QTest::addRow("no opacity draws nothing") << -8.0 << 0.0 << false << QRectF();
        // The right edge is 113 + 8 = 121 and the bottom 16.6 + 3 = 19.6, so a closed curtain
        // reaches 8 past the sides and 3 past the top and bottom. At offset 50 in the next row the
        // right edge is 113 - 50 = 63.
        QTest::addRow("fully covering") << -8.0 << 1.0 << true << QRectF(QPointF(-8, -3), QPointF(121, 19.6));
        QTest::addRow("part way") << 50.0 << 0.5 << true << QRectF(QPointF(-8, -3), QPointF(63, 19.6));
    }
    void curtainRect()
    {
        QFETCH(double, offset);
        QFETCH(double, opacity);
        QFETCH(bool, drawn);
        QFETCH(QRectF, rect);
        const auto got = slideLabelCurtainRect(QSizeF(113, 16.6), offset, opacity);
        QCOMPARE(got.has_value(), drawn);
        if (drawn)
            QCOMPARE(*got, rect);
    }

    void hoverCurtainAndFade_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("opacity");
        QTest::addRow("hidden") << 0.0 << -8.0 << 1.0;
        // The offset runs linearly from -8 to 230, so halfway it is -8 + 0.5 * 238 = 111. The
        // opacity falls as 1 - v, which lets the curtain fade while it moves away.
        QTest::addRow("half") << 0.5 << 111.0 << 0.5;
        QTest::addRow("shown") << 1.0 << 230.0 << 0.0;
    }
    void hoverCurtainAndFade()
    {
        QFETCH(double, v);
        QFETCH(double, offset);
        QFETCH(double, opacity);
        QCOMPARE(hoverPillCurtainOffset(v), offset);
        QCOMPARE(hoverPillCurtainOpacity(v), opacity);
    }

    void fadeStop_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("stop");
        // The stop is the fraction of the width where fading begins: (200 - 20) / 200 = 0.9. A
        // width of 10 would give -1 and is held at 0, and a width of 0 cannot be divided by and
        // takes the wide value of 0.8.
        QTest::addRow("compact: the last 20 fade") << 200.0 << true << 0.9;
        QTest::addRow("compact and narrower than 20") << 10.0 << true << 0.0;
        QTest::addRow("compact without a width") << 0.0 << true << 0.8;
        QTest::addRow("wide: the last fifth") << 200.0 << false << 0.8;
    }
    void fadeStop()
    {
        QFETCH(double, width);
        QFETCH(bool, compact);
        QFETCH(double, stop);
        QCOMPARE(slideLabelFadeStop(width, compact), stop);
    }

    void skinNames()
    {
        QCOMPARE(slideLabelSkinName(SlideLabelSkin::line), QStringLiteral("SlideLabelSkin.line"));
        QCOMPARE(slideLabelSkinName(SlideLabelSkin::headerDeliveryDate), QStringLiteral("SlideLabelSkin.headerDeliveryDate"));
    }

    void savedPillShowsThenWipes()
    {
        test::AppWindowTree tree(1366, 300);
        tree.page->setStyleSheet("background:#0F0F14");
        // Gives the page a dark fill, so the grabs below contain no blue except the pill's text.
        tree.page->setAutoFillBackground(true);
        auto* pill = new SlideLabelSavedPill(tree.page);
        pill->move(40, 40);
        QVERIFY(tree.show());
        QCOMPARE(pill->size(), QSize(tree.scale->px(113), tree.scale->px(16.6)));
        pill->setBadge(3, QStringLiteral("Quantity Change"));
        QVERIFY(pill->isRunning());
        // Grabs the page and not the pill, so the image shows what a user sees at that place,
        // curtain included.
        const QImage fresh = tree.page->grab(pill->geometry()).toImage();
        QVERIFY(bluePixels(fresh) > 10);
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            tree.page->grab(pill->geometry().adjusted(-10, -10, 10, 10)).save(dir + "/saved_pill_fresh.png");
        }
        // The curtain stands still for the first 0.3 of the progress, so the wait has to go beyond
        // that hold before fewer blue pixels can be expected.
        QTest::qWait(650);
        const QImage wiping = tree.page->grab(pill->geometry()).toImage();
        if (!dir.isEmpty())
            tree.page->grab(pill->geometry().adjusted(-10, -10, 10, 10)).save(dir + "/saved_pill_wiping.png");
        QVERIFY(bluePixels(wiping) < bluePixels(fresh)); // the left part is covered by now
        QTRY_VERIFY_WITH_TIMEOUT(!pill->isRunning(), 2000);
        QCOMPARE(pill->curtainOffset(), -8.0);
        // At the end the offset of -8 covers the whole pill, so no title pixel may remain.
        QCOMPARE(bluePixels(tree.page->grab(pill->geometry()).toImage()), 0);
    }

    void savedPillRestartsOnlyForANewKey()
    {
        // The pill has no parent and is not shown; its progress must advance anyway.
        SlideLabelSavedPill pill;
        pill.setBadge(3, QStringLiteral("Quantity Change"));
        QTest::qWait(400);
        const double running = pill.progress();
        QVERIFY(running > 0.2);
        pill.setBadge(3, QStringLiteral("Quantity Change")); // a rebuild
        // Setting the same number and text again must not restart the animation, or the pill would
        // begin anew with each refresh. The key joins both values, so a change in either one
        // starts it over.
        QVERIFY(pill.progress() >= running);
        pill.setBadge(3, QStringLiteral("Line Added"));
        QCOMPARE(pill.key(), QStringLiteral("3:Line Added"));
        QVERIFY(pill.progress() < running);
        QTest::qWait(400);
        const double second = pill.progress();
        pill.setBadge(4, QStringLiteral("Line Added")); // another line
        QVERIFY(pill.progress() < second);
        QCOMPARE(pill.text(), QStringLiteral("Line Added"));
    }

    void tickKeepsTwelvePixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void tickKeepsTwelvePixels()
    {
        QFETCH(int, width);
        TickFixture f(width);
        QVERIFY(f.tree.show());
        const double factor = f.tree.scale->factor();
        QCOMPARE(f.tick->size(), QSize(12, 12));
        // The tick is 12 real pixels at any scale, so its size in design units is 12 / factor. The
        // nudge is also in design units; multiplied by the factor it becomes 6 + 12 * factor
        // pixels.
        QCOMPARE(slideLabelTickSize(f.tick), 12 / factor);
        QCOMPARE(slideLabelHoverNudgeX(f.tick), 6 / factor + 12);
        test::hover(f.tick);
        SlideLabelHoverPill* pill = f.tick->hoverPill();
        QVERIFY(pill);
        QCOMPARE(pill->objectName(), QStringLiteral("slideLabel.hoverPill"));
        // The pill covers the tick: at a factor of 1 it ends 18 pixels right of the tick's left
        // edge. If it took mouse events, opening it would end the hover that opened it.
        QVERIFY(pill->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(pill->height(), scaledPx(18, factor));
        // Top-right corner at the tick's top-left moved by (nudge, -2.5).
        const QPoint tickTopLeft = f.tick->mapTo(&f.tree.window, QPoint(0, 0));
        // QRect::right is the last pixel inside the rectangle, so 1 is added to get the edge.
        QCOMPARE(pill->geometry().right() + 1, tickTopLeft.x() + qRound(slideLabelHoverNudgeX(f.tick) * factor));
        QCOMPARE(pill->y(), tickTopLeft.y() + qRound(-2.5 * factor));
        QTRY_COMPARE(f.tick->progress(), 1.0);
        QCOMPARE(pill->curtainOpacity(), 0.0);
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            f.tree.window.setStyleSheet("background:#0F0F14");
            QTest::qWait(50);
            QDir().mkpath(dir);
            f.tree.window.grab(QRect(tickTopLeft - QPoint(220, 20), QSize(260, 50)))
                .save(dir + QString("/slide_tick_open_%1.png").arg(width));
        }
    }

    void leavingHidesAfterASecond()
    {
        TickFixture f;
        QVERIFY(f.tree.show());
        test::hover(f.tick);
        QTest::qWait(300);
        test::unhover(f.tick);
        // Leaving only starts the closing: the pill stays visible while the timer runs, and the
        // progress is back at 0 once it is hidden.
        QVERIFY(f.tick->isClosing());
        QVERIFY(f.tick->isPillShown());
        QVERIFY(f.tick->closeTimerActive());
        // fromRgb ignores the alpha part and gives an opaque colour, so the zero top byte does no
        // harm.
        QCOMPARE(f.tick->hoverPill()->curtainColor(), QColor::fromRgb(0x2A2B33)); // the lighter closing curtain
        QTRY_VERIFY_WITH_TIMEOUT(!f.tick->isPillShown(), 2000);
        QCOMPARE(f.tick->progress(), 0.0);
    }

    void reenteringCancelsTheHide()
    {
        TickFixture f;
        QVERIFY(f.tree.show());
        test::hover(f.tick);
        QTest::qWait(400);
        test::unhover(f.tick);
        QTest::qWait(300);
        const double left = f.tick->progress();
        test::hover(f.tick);
        QVERIFY(!f.tick->closeTimerActive());
        QVERIFY(!f.tick->isClosing());
        // The small margin allows for the time that passes between the two readings. A jump ahead
        // on re-entry would exceed it.
        QVERIFY2(f.tick->progress() <= left + 0.05, qPrintable(QString("%1 %2").arg(f.tick->progress()).arg(left))); // runs on from where it was
        QCOMPARE(f.tick->hoverPill()->curtainColor(), appTokens().background); // the opening curtain again
        // Together with the 300 ms above this is 1500 ms after the leave, so a hide that had
        // survived the second hover would show up here.
        QTest::qWait(1200);
        QVERIFY(f.tick->isPillShown());
        QCOMPARE(f.tick->progress(), 1.0);
    }

    void removingTheTickRemovesThePill()
    {
        TickFixture f;
        QVERIFY(f.tree.show());
        test::hover(f.tick);
        // The pill can outlive the tick for a moment, so its removal is watched through a guarded
        // pointer and retried.
        QPointer<SlideLabelHoverPill> pill = f.tick->hoverPill();
        QVERIFY(pill);
        delete f.tick;
        QTRY_VERIFY(!pill);
    }
};

FERROLYN_TEST_MAIN(TestSlideLabels)
#include "tst_slide_labels.moc"
