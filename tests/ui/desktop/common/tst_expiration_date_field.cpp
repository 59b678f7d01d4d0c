/*
 * Types, pastes and clicks in an ExpirationDateField and checks the text in its editor, its
 * calendar panel and the values reported through onChanged. A fake clock makes 15 March 2026 the
 * current day, so the expected months, the today mark and the disabled days stay the same on every
 * run. Typed digits pass through a mask that sets the slashes, and a picked day is written in the
 * same month/day/year form. In the calendar, the header leads from days to months to years, and
 * picking a cell leads back down one view at a time.
 */
#include "ui/desktop/common/expiration_date_field.h"

#include "core/router/popup_route_observer.h"
#include "support/fake_clock.h"
#include "support/widget_clicks.h"
#include "ui/accessible_search.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace ferrolyn;

namespace {

struct ExpirationFixture {
    QStringList changes;
    // The field gets this clock by address, so it is declared before the window and outlives it.
    test::FakeClock clock{QDateTime(QDate(2026, 3, 15), QTime(12, 0), Qt::LocalTime)};
    QWidget window;
    ExpirationDateField* field;

    explicit ExpirationFixture(const QString& value = {}, bool enabled = true)
    {
        window.resize(600, 500);
        ExpirationDateFieldInputs in;
        in.value = value;
        in.enabled = enabled;
        in.onChanged = [this](const QString& t) { changes << t; };
        in.clock = &clock;
        field = new ExpirationDateField(in, &window);
        field->setGeometry(20, 20, 300, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void clickButton() { QTest::mouseClick(field, Qt::LeftButton, {}, field->calendarButtonRect().center()); }
    // Finds a day in the view now shown, or gives -1. Callers use the result as an index right
    // away, so ask only for days which the open calendar displays.
    int indexOf(const QDate& day) const
    {
        const auto cells = field->calendar()->cells();
        for (int i = 0; i < int(cells.size()); ++i)
            if (cells[size_t(i)].date == day)
                return i;
        return -1;
    }
    // The cell rectangle is relative to the calendar and the click is given in window coordinates,
    // hence the mapping. The calendar has to be open.
    void clickCell(int index)
    {
        auto* cal = field->calendar();
        test::clickAt(&window, cal->mapTo(&window, cal->cellRect(index).center()));
    }
};

} // namespace

class TestExpirationDateField : public QObject {
    Q_OBJECT
private slots:
    void typingGoesThroughTheMask()
    {
        ExpirationFixture f;
        f.field->editor()->setFocus();
        QTest::keyClicks(f.field->editor(), "12");
        QCOMPARE(f.field->editor()->text(), QString("12"));
        // The slash appears with the third digit, not after the second: "12" stays bare and
        // becomes "12/3".
        QTest::keyClicks(f.field->editor(), "3");
        QCOMPARE(f.field->editor()->text(), QString("12/3"));
        // Ten digits have now been typed in all. The first eight fill 12/31/2026 and the final 99
        // is dropped.
        QTest::keyClicks(f.field->editor(), "1202699");
        QCOMPARE(f.field->editor()->text(), QString("12/31/2026"));
        QCOMPARE(f.changes.last(), QString("12/31/2026"));
        // Four strokes take away the year's digits 6, 2, 0 and 2. The fourth also takes the slash
        // before it, so the text ends at "12/31" and not at "12/31/".
        QTest::keyClick(f.field->editor(), Qt::Key_Backspace);
        QTest::keyClick(f.field->editor(), Qt::Key_Backspace);
        QTest::keyClick(f.field->editor(), Qt::Key_Backspace);
        QTest::keyClick(f.field->editor(), Qt::Key_Backspace);
        QCOMPARE(f.field->editor()->text(), QString("12/31"));
        QTest::keyClick(f.field->editor(), Qt::Key_Backspace);
        QCOMPARE(f.field->editor()->text(), QString("12/3"));
        QTest::keyClick(f.field->editor(), Qt::Key_Backspace);
        QCOMPARE(f.field->editor()->text(), QString("12")); // the slash goes with the digit after it
    }

    void pastedLettersAreDropped()
    {
        ExpirationFixture f;
        f.field->editor()->setFocus();
        // Only the digits 12342026 are kept and get their slashes. The mask arranges digits
        // without consulting a calendar, so 34 stays in the place of the day.
        QApplication::clipboard()->setText("ab12c34d2026");
        QTest::keyClick(f.field->editor(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.field->editor()->text(), QString("12/34/2026"));
    }

    void calendarButtonIsNamedForWhatItDoes()
    {
        ExpirationFixture f;
        // Named before the calendar was ever opened.
        QAccessibleInterface* button = test::findAccessible(f.field, "Open calendar", QAccessible::Button);
        QVERIFY(button);
        const QRect r = f.field->calendarButtonRect();
        QCOMPARE(button->rect(), QRect(f.field->mapToGlobal(r.topLeft()), r.size()));
        QVERIFY(test::pressAccessible(button));
        QVERIFY(f.field->calendarOpen());
        // The button object found before the opening is asked again: it stays valid, and its name
        // follows the state of the calendar.
        QCOMPARE(button->text(QAccessible::Name), QString("Close calendar"));
        QVERIFY(test::pressAccessible(button));
        QVERIFY(!f.field->calendarOpen());
        QCOMPARE(button->text(QAccessible::Name), QString("Open calendar"));
    }

    void openPanelCastsAShadow()
    {
        ExpirationFixture f;
        f.clickButton();
        QVERIFY(f.field->calendarOpen());
        auto* cal = f.field->calendar();
        // In window coordinates, because the picture below is taken of the whole window.
        const QRect panel(cal->mapTo(&f.window, QPoint(0, 0)), cal->size());
        const QImage shot = f.window.grab().toImage();
        // The bottom right corner lies away from the panel and serves as the unshaded background
        // colour.
        const QColor far = shot.pixelColor(f.window.width() - 5, f.window.height() - 5);
        // How much darker a point is than the background, in steps of lightness from 0 to 255.
        // Positive means darker.
        auto darkening = [&](QPoint p) { return far.lightness() - shot.pixelColor(p).lightness(); };
        const int y = panel.center().y();
        // Darkest at the panel's edge, fading with the distance; nothing far away.
        const int near = darkening(QPoint(panel.left() - 2, y));
        // Ten pixels further out than the first sample, the shadow must still be visible (more
        // than 5) but weaker than at the edge.
        const int mid = darkening(QPoint(panel.left() - 12, y));
        const int below = darkening(QPoint(panel.center().x(), panel.bottom() + 3));
        QVERIFY2(near > 40, qPrintable(QString::number(near)));
        QVERIFY2(mid > 5 && mid < near, qPrintable(QString::number(mid)));
        QVERIFY2(below > 40, qPrintable(QString::number(below)));
        QVERIFY(darkening(QPoint(panel.right() + 60, y)) <= 2);
        // The shadow lets clicks through to the barrier: a click on it closes.
        test::clickAt(&f.window, QPoint(panel.left() - 4, y));
        QVERIFY(!f.field->calendarOpen());
    }

    void emptyFieldOpensOnTodayAndPicks()
    {
        ExpirationFixture f;
        f.clickButton();
        QVERIFY(f.field->calendarOpen());
        QVERIFY(test::findAccessible(f.field, "Close calendar", QAccessible::Button));
        // The field holds no date, so the month comes from the clock.
        QCOMPARE(f.field->calendar()->headerText(), QString("Mar 2026"));
        const auto cells = f.field->calendar()->cells();
        const int today = f.indexOf(QDate(2026, 3, 15));
        QVERIFY(cells[size_t(today)].today);
        QVERIFY(cells[size_t(f.indexOf(QDate(2026, 3, 14)))].disabled);
        // A day before today is faint and cannot be clicked.
        f.clickCell(f.indexOf(QDate(2026, 3, 14)));
        QVERIFY(f.field->calendarOpen());
        QVERIFY(f.changes.isEmpty());
        // Picking an enabled day does three things at once: it closes the panel, writes the text
        // and reports it exactly once.
        f.clickCell(f.indexOf(QDate(2026, 3, 20)));
        QVERIFY(!f.field->calendarOpen());
        QCOMPARE(f.field->editor()->text(), QString("03/20/2026"));
        QCOMPARE(f.changes, QStringList{"03/20/2026"});
        QVERIFY(test::findAccessible(f.field, "Open calendar", QAccessible::Button));
    }

    void monthAndYearViews()
    {
        // With a date in the field, the calendar opens on the month of that date and not on the
        // clock's.
        ExpirationFixture f("05/10/2027");
        f.clickButton();
        QCOMPARE(f.field->calendar()->headerText(), QString("May 2027"));
        auto* cal = f.field->calendar();
        test::clickAt(&f.window, cal->mapTo(&f.window, cal->headerRect().center()));
        QCOMPARE(f.field->view(), CalendarView::Months);
        test::clickAt(&f.window, cal->mapTo(&f.window, cal->headerRect().center()));
        QCOMPARE(f.field->view(), CalendarView::Years);
        // A page of years holds twelve cells, here 2023 to 2034, so cell 0 is 2023 and cell 6 is
        // 2029.
        QCOMPARE(cal->headerText(), QString("2023 - 2034"));
        test::clickAt(&f.window, cal->mapTo(&f.window, cal->headerRect().center())); // no reaction in years
        QCOMPARE(f.field->view(), CalendarView::Years);
        f.clickCell(0); // 2023 lies before today's year
        QCOMPARE(f.field->view(), CalendarView::Years);
        f.clickCell(6); // 2029
        QCOMPARE(f.field->view(), CalendarView::Months);
        // Picking a year changes only the year: May is kept, and the view month is always given as
        // the first of the month.
        QCOMPARE(f.field->viewMonth(), QDate(2029, 5, 1));
        f.clickCell(1); // February
        QCOMPARE(f.field->view(), CalendarView::Days);
        QCOMPARE(f.field->viewMonth(), QDate(2029, 2, 1));
        // In the days view, the arrow goes back by one month, from February to January 2029.
        test::clickAt(&f.window, cal->mapTo(&f.window, cal->prevRect().center()));
        QCOMPARE(f.field->viewMonth(), QDate(2029, 1, 1));
    }

    void closing_data()
    {
        // Selects the way of closing: 0 is a click on empty window space, 1 the calendar button
        // again, 2 a route change.
        QTest::addColumn<int>("how");
        QTest::addRow("a click outside the panel") << 0;
        QTest::addRow("a second click on the button") << 1;
        QTest::addRow("a route push") << 2;
    }
    void closing()
    {
        QFETCH(int, how);
        ExpirationFixture f("04/01/2026");
        f.clickButton();
        QVERIFY(f.field->calendarOpen());
        if (how == 0)
            test::clickAt(&f.window, QPoint(550, 480));
        else if (how == 1)
            test::clickAt(&f.window, f.field->mapTo(&f.window, f.field->calendarButtonRect().center()));
        else
            PopupRouteObserver().didReplace();
        // All three ways must leave the date as it was and report nothing, since no day was
        // picked.
        QTRY_VERIFY(!f.field->calendarOpen());
        QCOMPARE(f.field->editor()->text(), QString("04/01/2026"));
        QVERIFY(f.changes.isEmpty());
        // Every opening starts on the days view.
        f.clickButton();
        QCOMPARE(f.field->view(), CalendarView::Days);
    }

    void disabledIgnoresTheButton()
    {
        ExpirationFixture f({}, false);
        f.clickButton();
        QVERIFY(!f.field->calendarOpen());
        // A disabled field keeps its editor but makes it read-only, besides ignoring the calendar
        // button.
        QVERIFY(f.field->editor()->isReadOnly());
    }

    void newValueMovesTheViewMonthUnlessTyped()
    {
        ExpirationFixture f("01/05/2027");
        QCOMPARE(f.field->viewMonth(), QDate(2027, 1, 1));
        // These inputs carry no onChanged, so the fixture's list receives nothing from here on.
        // The clock has to be passed again, because setInputs() gets a complete new set.
        ExpirationDateFieldInputs in;
        in.value = "08/09/2030";
        in.clock = &f.clock;
        f.field->setInputs(in);
        QCOMPARE(f.field->editor()->text(), QString("08/09/2030"));
        QCOMPARE(f.field->viewMonth(), QDate(2030, 8, 1));
        f.field->editor()->setFocus();
        // Leaves "08/09/203", which is no complete date. The view month stays on the last value
        // that was set from outside.
        QTest::keyClick(f.field->editor(), Qt::Key_Backspace);
        QCOMPARE(f.field->viewMonth(), QDate(2030, 8, 1)); // typing does not move it
    }
};

FERROLYN_TEST_MAIN(TestExpirationDateField)
#include "tst_expiration_date_field.moc"
