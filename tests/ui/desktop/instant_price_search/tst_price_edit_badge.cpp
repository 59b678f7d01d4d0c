/*
 * Sends hover and click events to the saved-feedback badge of a price row and checks its toast,
 * its stripe, the delay before the stripe closes and the colour it takes from the row. A test gets
 * default inputs from the Rig, changes them if needed and passes them to build(), which must run
 * before the badge or row is used. The callbacks in those inputs count into the same Rig, so it
 * has to stay in place while the badge lives. A fake clock stands in for the scheduler, so delays
 * are exact to the millisecond and cost no real waiting.
 */
#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "support/fake_clock.h"
#include "ui/desktop/instant_price_search/price_search_edit_price/feedback_saved_badge.h"
#include "ui/responsive/ui_scale.h"

#include "support/widget_clicks.h"
#include "support/unowned_shared.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::unowned;

namespace {

// The event goes straight to the widget and is handled before the call returns, so hover does not
// depend on where the real pointer is.
void enter(QWidget* w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &e);
}

void leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// A priced row of the results list with the badge laid over it.
struct Rig {
    // Members are destroyed in reverse order: the window with its child badge goes first, then the
    // container, then the clock. Declaring the window earlier would let the badge outlive the
    // scheduler it works with.
    FakeClock clock;
    ProviderContainer container{{schedulerProvider.overrideWithValue(unowned<Scheduler>(clock))}};
    QWidget window;
    QPushButton* row = nullptr;
    int rowClicks = 0;
    FeedbackSavedBadge* badge = nullptr;
    int edits = 0;
    int dismissals = 0;

    FeedbackSavedBadgeInputs inputs(bool confirmation)
    {
        FeedbackSavedBadgeInputs in;
        in.submission = {12.5, QStringLiteral("77001"), QStringLiteral("CWT"), 200.0};
        in.onEdit = [this] { ++edits; };
        in.showConfirmation = confirmation;
        // The lambda reads the badge pointer when it fires, not when it is made, since inputs()
        // runs before build() creates the badge. It also replaces the inputs while the badge is
        // still inside its own callback, so the badge must cope with that nested change.
        in.onDismiss = [this] {
            ++dismissals;
            // The price search panel ends its confirmation at once.
            FeedbackSavedBadgeInputs next = badge->inputs();
            next.showConfirmation = false;
            badge->setInputs(next);
        };
        return in;
    }

    void build(FeedbackSavedBadgeInputs in)
    {
        window.resize(1366, 200);
        auto* layout = new QVBoxLayout(&window);
        auto* root = new QWidget(&window);
        // Tests read this scale back with UiScale::of() and multiply their unscaled distances by
        // it.
        new UiScale(root);
        layout->addWidget(root);
        row = new QPushButton(root);
        row->setGeometry(0, 0, 900, 48);
        QObject::connect(row, &QPushButton::clicked, [this] { ++rowClicks; });
        badge = new FeedbackSavedBadge(container, std::move(in), row);
        // The badge fills the row from its origin, so badge and row coordinates are the same and
        // the row width of 900 can be used directly for positions in the badge.
        badge->setGeometry(row->rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

class TestPriceEditBadge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void toastGivesWayToTheStripe()
    {
        Rig rig;
        rig.build(rig.inputs(true));
        QVERIFY(rig.badge->toastShown());
        QVERIFY(!rig.badge->stripeOpen());
        // The check sits at the row's right end, the inset away from its edge.
        const double f = UiScale::of(rig.badge);
        // QRect::right() is the last pixel inside the rectangle, hence the + 1. At a scale of 1
        // the edge is expected at 900 - 24 = 876.
        QCOMPARE(rig.badge->check()->geometry().right() + 1, qRound(900 - 24 * f));
        // The row stays clickable under the badge, also through the toast.
        auto clickRow = [&](QPoint inBadge) { ferrolyn::test::clickAt(&rig.window, rig.badge->mapTo(&rig.window, inBadge)); };
        clickRow(QPoint(100, 24));
        clickRow(rig.badge->toast()->geometry().center());
        QCOMPARE(rig.rowClicks, 2);
        QCOMPARE(rig.dismissals, 0);

        // One hover does both steps without the clock moving: onDismiss ends the confirmation,
        // which removes the toast, and the stripe opens.
        enter(rig.badge->check());
        QCOMPARE(rig.dismissals, 1);
        QVERIFY(!rig.badge->toastShown());
        QVERIFY(rig.badge->stripeOpen());
        QVERIFY(rig.badge->stripe()->isVisible());
    }

    void stripeCloseTimer_data()
    {
        QTest::addColumn<QString>("script"); // steps: "leave-check", "enter-stripe", "leave-stripe", "enter-check", or ms to wait
        QTest::addColumn<bool>("open");
        QTest::newRow("leaving the check closes after 1 s") << "leave-check 1000" << false;
        QTest::newRow("still open just before the second") << "leave-check 999" << true;
        // The pointer is off both parts for 500 ms. The 2000 ms that follow would exceed the
        // one-second limit if the timer were still running.
        QTest::newRow("moving onto the stripe keeps it") << "leave-check 500 enter-stripe 2000" << true;
        QTest::newRow("leaving the stripe closes it") << "leave-check 500 enter-stripe leave-stripe 1000" << false;
        QTest::newRow("back onto the check keeps it") << "leave-check 900 enter-check 5000" << true;
    }
    void stripeCloseTimer()
    {
        QFETCH(QString, script);
        QFETCH(bool, open);
        Rig rig;
        rig.build(rig.inputs(false));
        enter(rig.badge->check());
        QVERIFY(rig.badge->stripeOpen());
        // Text that matches no step name is taken as milliseconds. toLongLong() turns other words
        // into 0, so a new kind of step needs its own branch.
        for (const QString& step : script.split(QLatin1Char(' '))) {
            if (step == QLatin1String("leave-check")) {
                leave(rig.badge->check());
                QVERIFY(rig.badge->closing());
            } else if (step == QLatin1String("enter-check")) {
                enter(rig.badge->check());
            } else if (step == QLatin1String("enter-stripe")) {
                enter(rig.badge->stripe());
                QVERIFY(!rig.badge->closing());
            } else if (step == QLatin1String("leave-stripe")) {
                leave(rig.badge->stripe());
            } else {
                rig.clock.advance(step.toLongLong());
            }
        }
        QCOMPARE(rig.badge->stripeOpen(), open);
        // A closed stripe is gone, not just hidden, so its pointer must be fetched again after
        // each reopening.
        QCOMPARE(rig.badge->stripe() != nullptr, open);
    }

    void stripeTellsTheFeedbackAndEdits()
    {
        Rig rig;
        rig.build(rig.inputs(false));
        enter(rig.badge->check());
        QWidget* stripe = rig.badge->stripe();
        QVERIFY(stripe);
        QVERIFY(stripe->geometry().right() <= rig.badge->check()->geometry().right());
        // "Edit" is the last word of the stripe, before its right padding.
        const double f = UiScale::of(stripe);
        // The point lies 6 pixels left of the scaled padding. For a stripe 400 wide at scale 1
        // that is x = 400 - 24 - 6 = 370.
        const QPoint edit(qRound(stripe->width() - 24 * f - 6), stripe->height() / 2);
        QTest::mouseClick(stripe, Qt::LeftButton, {}, edit);
        QCOMPARE(rig.edits, 1);
        QTest::mouseClick(stripe, Qt::LeftButton, {}, QPoint(qRound(20 * f), stripe->height() / 2));
        QCOMPARE(rig.edits, 1); // the detail text is not a button
        // Removing the badge while the close timer waits is safe.
        leave(stripe);
        delete rig.badge;
        rig.clock.advance(2000);
    }

    void coversTakeTheRowColour_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QColor>("colour");
        // Both flags are set here to pin down the order: selection wins over hover.
        QTest::newRow("selected, also when hovered") << true << true << QColor(0xFF434449);
        QTest::newRow("hovered") << false << true << QColor(0xFF303036);
        QTest::newRow("resting") << false << false << QColor(0xFF191A20);
    }
    void coversTakeTheRowColour()
    {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(QColor, colour);
        Rig rig;
        FeedbackSavedBadgeInputs in = rig.inputs(true);
        in.selected = selected;
        in.hovered = hovered;
        rig.build(in);
        QCOMPARE(rig.badge->rowBackground(), colour);
    }
};

FERROLYN_TEST_MAIN(TestPriceEditBadge)
#include "tst_price_edit_badge.moc"
