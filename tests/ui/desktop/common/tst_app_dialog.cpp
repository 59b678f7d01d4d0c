/*
 * Drives app dialogs from the call to the returned value. A test starts showAppDialog as a task,
 * looks up the view below the opening widget's window, then clicks, chooses, dismisses or advances
 * a fake clock, and waits for the task to end. The dialog itself comes from whichever builder is
 * installed at that moment, so a scoped builder has to be alive before the call. Screen installs
 * the desktop one; some tests put in an empty or a scripted builder to check the call without a
 * window.
 */
#include "ui/desktop/common/app_dialog.h"

#include "core/router/popup_route_observer.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "ui/app_window_tree.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/overlay_entry.h"

#include <QLabel>
#include <QTest>

using namespace ferrolyn;
using namespace std::chrono_literals;

namespace {

// The position matters as much as the value: index 0 gets the status colour, and a chosen index is
// turned back into the value stored beside that label.
std::vector<AppDialogAction<bool>> yesNo() { return {{"Yes", true}, {"No", false}}; }

// The builder is made from the clock, so the clock is declared before it. Members are destroyed in
// reverse order, which takes the builder away first and the window last.
struct Screen {
    QWidget window;
    test::FakeClock clock;
    ScopedAppDialogBuilder builder{desktopAppDialogBuilder(clock)};

    bool show()
    {
        window.resize(1000, 700);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Searches anew on each call, so the result is null before a dialog opens and again once it
    // has been destroyed.
    AppDialogView* dialog() const { return window.findChild<AppDialogView*>(); }
};

} // namespace

class TestAppDialog : public QObject {
    Q_OBJECT
private slots:
    void buttonLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("rest");
        QTest::addRow("one word is one bold line in upper case") << "Ok" << "OK" << "";
        QTest::addRow("two parts split at the first blank") << "Yes CANCEL LINES" << "YES" << "CANCEL LINES";
        QTest::addRow("punctuation stays with the first word")
            << "Understood, Proceed with Change" << "UNDERSTOOD," << "PROCEED WITH CHANGE";
        QTest::addRow("blanks around the label are trimmed before the split") << "  No TAKE ME BACK  " << "NO" << "TAKE ME BACK";
        // Any white space can split the label, not just a space. Here the tab ends "Keep", and the
        // two spaces left before "going" are trimmed away.
        QTest::addRow("a tab also splits and the rest is trimmed") << "Keep\t  going" << "KEEP" << "GOING";
    }
    void buttonLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, first);
        QFETCH(QString, rest);
        // The extra parentheses keep the comma inside the braces from being read as a separator
        // between macro arguments.
        QCOMPARE(splitDialogButtonLabel(label), (DialogButtonLabel{first, rest}));
    }

    void buttonColours_data()
    {
        QTest::addColumn<AppDialogStatus>("status");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRgb>("fill");
        // A QRgb holds alpha, red, green and blue from the top byte down, so the leading FF also
        // requires the pill colour to be opaque.
        QTest::addRow("info colours the first pill green") << AppDialogStatus::info << 0 << QRgb(0xFF32FF6C);
        QTest::addRow("success colours the first pill green") << AppDialogStatus::success << 0 << QRgb(0xFF32FF6C);
        QTest::addRow("error colours the first pill red") << AppDialogStatus::error << 0 << QRgb(0xFFFF5C5C);
        QTest::addRow("later pills are dark grey whatever the status") << AppDialogStatus::error << 1 << QRgb(0xFF2B2C32);
    }
    void buttonColours()
    {
        QFETCH(AppDialogStatus, status);
        QFETCH(int, index);
        QFETCH(QRgb, fill);
        QCOMPARE(dialogButtonColor(status, index).rgba(), fill);
        // The label colour follows the index alone: black on the status-coloured first pill, white
        // on the dark ones after it.
        QCOMPARE(dialogButtonLabelColor(index), index == 0 ? QColor(Qt::black) : QColor(Qt::white));
    }

    void clickingAnActionReturnsItsValue()
    {
        Screen s;
        QVERIFY(s.show());
        // The view already exists when startTask returns, so it is looked up without waiting. Only
        // its becoming visible needs the event loop.
        auto run = test::startTask(showAppDialog<bool>(&s.window, yesNo(), "Are you sure?"));
        AppDialogView* d = s.dialog();
        QVERIFY(d);
        QTRY_VERIFY(d->isVisible());
        QCOMPARE(d->buttons().size(), 2);
        QCOMPARE(d->buttons()[0]->label().first, QStringLiteral("YES"));
        QCOMPARE(d->buttons()[1]->label().first, QStringLiteral("NO"));
        // The first pill is drawn in the status colour.
        const QImage pill = d->buttons()[0]->grab().toImage();
        // Samples the fill close to the top edge at mid width, clear of the label text. No status
        // was passed, so the default one must give the green pill.
        QCOMPARE(pill.pixelColor(pill.width() / 2, 3).rgba(), 0xFF32FF6Cu);
        QVERIFY(!run->done);
        QTest::mouseClick(d->buttons()[1], Qt::LeftButton);
        QTRY_VERIFY(run->done);
        // An optional holding false means "No" was chosen; an empty optional would mean that the
        // dialog closed without a choice.
        QCOMPARE(*run->value, std::optional<bool>(false));
    }

    void textIsUpperCaseAndTheTitleOnlyWhenGiven()
    {
        Screen s;
        QVERIFY(s.show());
        auto untitled = test::startTask(showAppDialog<bool>(&s.window, {{"Ok", true}}, "email changed successfully"));
        QVERIFY(s.dialog());
        QVERIFY(s.dialog()->titleLabel() == nullptr);
        QVERIFY(s.dialog()->messageLabel()->text().contains("EMAIL CHANGED SUCCESSFULLY"));
        s.dialog()->choose(0);
        QTRY_VERIFY(untitled->done);
        // The first dialog has to be gone before the next one opens, or the lookup by type could
        // return the old view and its missing title.
        QTRY_VERIFY(s.dialog() == nullptr);

        auto titled = test::startTask(showAppDialog<bool>(&s.window, {{"Ok", true}}, "m", AppDialogStatus::info, "Heads up"));
        QVERIFY(s.dialog()->titleLabel());
        QVERIFY(s.dialog()->titleLabel()->text().contains("HEADS UP"));
        s.dialog()->choose(0);
        QTRY_VERIFY(titled->done);
    }

    void autoDismissReturnsTheFirstValue()
    {
        Screen s;
        QVERIFY(s.show());
        auto run = test::startTask(
            showAppDialog<bool>(&s.window, {{"Ok", true}}, "Done", AppDialogStatus::success, std::nullopt, 5000ms));
        // Stops one millisecond short of the 5000 ms limit to show that nothing fires early; the
        // next step of 1 reaches it exactly.
        s.clock.advance(4999);
        QVERIFY(!run->done);
        s.clock.advance(1);
        QTRY_VERIFY(run->done);
        QCOMPARE(*run->value, std::optional<bool>(true));
    }

    void aClickBeforeTheTimerStopsIt()
    {
        Screen s;
        QVERIFY(s.show());
        // Two different values tell the outcomes apart: the timer would return the first action's
        // 1, the click on the second button returns 2.
        std::vector<AppDialogAction<int>> actions{{"Ok", 1}, {"Later", 2}};
        auto run = test::startTask(showAppDialog<int>(&s.window, actions, "Done", AppDialogStatus::success, std::nullopt, 5000ms));
        QTest::mouseClick(s.dialog()->buttons()[1], Qt::LeftButton);
        QTRY_VERIFY(run->done);
        s.clock.advance(10000); // the cancelled timer does nothing
        QCOMPARE(*run->value, std::optional<int>(2));
    }

    void theBarrierAndEscapeDoNotClose()
    {
        Screen s;
        QVERIFY(s.show());
        auto run = test::startTask(showAppDialog<bool>(&s.window, yesNo(), "Stay?"));
        AppDialogView* d = s.dialog();
        QTRY_VERIFY(d->isVisible());
        // The point lies near the corner of the view, so the click is aimed at the barrier and not
        // at a button.
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(d, Qt::Key_Escape);
        // Gives the event loop time to run, so that a close queued by the click or the key would
        // show up in the checks below.
        QTest::qWait(10);
        QVERIFY(!run->done);
        QVERIFY(d->isVisible());
        d->dismiss();
        QTRY_VERIFY(run->done);
        QCOMPARE(*run->value, std::optional<bool>()); // closed without a choice
    }

    void openingTheDialogClosesAnOpenMenu()
    {
        // Outlives the screen: the close hook below still reads it while the screen goes.
        QPointer<OverlayEntry> menu;
        Screen s;
        auto* anchor = new QWidget(&s.window);
        anchor->setGeometry(10, 10, 100, 30);
        // The first callback tells whether a menu is open and the second closes it. Both read the
        // variable when called, so the hook can be set up before the menu exists. QPointer turns
        // null by itself once the entry is deleted.
        new CloseOverlayOnRouteCovered(anchor, [&] { return !menu.isNull(); }, [&] { delete menu.data(); });
        QVERIFY(s.show());
        menu = new OverlayEntry(anchor, new QLabel("menu"));
        // The counter is shared by the whole process and earlier dialogs may have raised it, so
        // the test compares with the value read just before the push.
        const int tick = RoutePushTick::instance().value();
        auto run = test::startTask(showAppDialog<bool>(&s.window, yesNo(), "Sure?"));
        QCOMPARE(RoutePushTick::instance().value(), tick + 1);
        QVERIFY(!menu.isNull()); // not within the push itself
        QTRY_VERIFY(menu.isNull());
        s.dialog()->choose(0);
        QTRY_VERIFY(run->done);
    }

    void diagnosticLinesTellTheStory()
    {
        // Capturing starts before the dialog is opened, because the first expected line is written
        // by the call itself.
        test::LogCapture log;
        Screen s;
        QVERIFY(s.show());
        auto run = test::startTask(showAppDialog<bool>(&s.window, yesNo(), "Delete it?", AppDialogStatus::error));
        s.dialog()->choose(0);
        QTRY_VERIFY(run->done);
        QVERIFY(log.contains(QStringLiteral("[DIALOG_DEBUG] showAppDialog called \u2014 message=\"Delete it?\" "
                                            "status=AppDialogStatus.error builderIsNull=false contextMounted=true")));
        QVERIFY(log.contains(QStringLiteral("[DIALOG_DEBUG] route push requested for message=\"Delete it?\"")));
        QVERIFY(log.contains(QStringLiteral("[DIALOG_DEBUG] result arrived for message=\"Delete it?\" value=true")));
    }

    void withoutABuilderNothingIsShownAndTheResultIsNone()
    {
        test::LogCapture log;
        // Installs a builder that holds no function. The call then ends at once with an empty
        // optional, so runTask can wait for it without anyone making a choice.
        ScopedAppDialogBuilder none{AppDialogBuilder{}};
        auto value = test::runTask(showAppDialog<bool>(nullptr, yesNo(), "x"));
        QCOMPARE(value, std::optional<bool>());
        QVERIFY(log.contains("builderIsNull=true contextMounted=false"));
    }

    void noActionsIsAnError()
    {
        Screen s;
        // The empty braces are the list of actions. With nothing to choose from, the call throws
        // instead of opening a dialog that no button could answer.
        QVERIFY_THROWS_EXCEPTION(EmptyDialogActions, test::runTask(showAppDialog<bool>(&s.window, {}, "x")));
        QVERIFY(s.dialog() == nullptr);
    }

    void theSeamAnswersWithoutAWindow()
    {
        QList<AppDialogContent> seen;
        // Stands in for the window: it records what it was asked to show and answers with index 1,
        // which the caller maps to the second action's value, "drop". The labels arrive as
        // written, so turning them into upper case is left to the view.
        ScopedAppDialogBuilder fake{[&](QObject*, AppDialogContent c) -> QCoro::Task<std::optional<int>> {
            seen << c;
            co_return 1;
        }};
        std::vector<AppDialogAction<QString>> actions{{"Keep", "keep"}, {"Drop", "drop"}};
        QCOMPARE(test::runTask(showAppDialog<QString>(nullptr, actions, "m")), std::optional<QString>("drop"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].actionLabels, QStringList({"Keep", "Drop"}));
    }

    void takesTheScaleOfTheViewThatOpensIt_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void takesTheScaleOfTheViewThatOpensIt()
    {
        // The app's tree: the scale is on the view inside the runner's window,
        // and the dialog is a window of its own.
        QFETCH(int, width);
        test::AppWindowTree app(width, 800);
        test::FakeClock clock;
        ScopedAppDialogBuilder builder{desktopAppDialogBuilder(clock)};
        auto* opener = new QWidget(app.page);
        QVERIFY(app.show());
        const double f = app.scale->factor();
        // At a factor of 1 the scaled and unscaled sizes would be equal and the comparisons below
        // would prove nothing.
        QVERIFY(f != 1.0);
        auto run = test::startTask(showAppDialog<bool>(opener, yesNo(), "Scaled?"));
        auto* d = app.window.findChild<AppDialogView*>();
        QVERIFY(d);
        QTRY_VERIFY(d->isVisible());
        // The view covers the opener's whole window, so its own size is not scaled; the scale
        // applies to the surface, pills and text inside it.
        QCOMPARE(d->geometry().size(), app.window.size());
        QCOMPARE(d->buttons().front()->height(), scaledPx(69, f));
        QCOMPARE(d->surface()->width(), scaledPx(504, f));
        QCOMPARE(d->messageLabel()->font().pixelSize(), scaledPx(18, f));
        d->dismiss();
        QTRY_VERIFY(run->done);
    }

    void buttonsShareOneWidthOfAtLeastHalfTheContent()
    {
        Screen s;
        QVERIFY(s.show());
        auto run = test::startTask(showAppDialog<bool>(&s.window, {{"Ok", true}, {"No TAKE ME BACK", false}}, "m"));
        AppDialogView* d = s.dialog();
        QTRY_VERIFY(d->isVisible());
        // The content is 80 narrower than the surface. At the full surface width of 504 that
        // leaves 424, so the shared pill width must lie between 212 and 424.
        const int content = d->surface()->width() - 80;
        QCOMPARE(d->buttons()[0]->width(), d->buttons()[1]->width());
        QVERIFY(d->buttons()[0]->width() >= content / 2);
        QVERIFY(d->buttons()[0]->width() <= content);
        QVERIFY(d->surface()->width() <= 504);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A pill at y 100
        // with height 69 has its bottom at 168, so the next one at 189 leaves 189 - 168 - 1 = 20.
        QVERIFY(d->buttons()[1]->y() - d->buttons()[0]->geometry().bottom() - 1 == 20);
        d->choose(1);
        QTRY_VERIFY(run->done);
    }
};

FERROLYN_TEST_MAIN(TestAppDialog)
#include "tst_app_dialog.moc"
