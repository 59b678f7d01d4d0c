/*
 * Tests the line number chip that toggles the domestic-only setting: its presses, focus,
 * accessible name, hint and drawing. The chip does not change its own state when pressed. It runs
 * the callback, and its look changes when new inputs are set, which is why tests read the inputs,
 * edit the copy and hand it back with setInputs(). Focus tests need the window to be active, so
 * the fixture's show() waits for that. The looks are checked by counting coloured pixels in a
 * grabbed image.
 */
#include "ui/desktop/line_items/cells/domestic_line_chip.h"

#include "ui/app_window_tree.h"
#include "ui/shared/focus_handle.h"

#include <QAccessible>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace ferrolyn;

namespace {

// Return and keypad Enter are different key codes in Qt, so each has its own case. A handler for
// just one of them would fail the other row.
enum class Press { click, enter, keypadEnter, space };

// The chip keeps working with a pointer to the focus handle and a callback that captures this, so
// the fixture must stay in place for as long as the chip is used. The line edit is created after
// the chip on the same page, which puts it next in the tab order for the Tab test.
struct ChipFixture {
    test::AppWindowTree tree;
    FocusHandle focus;
    DomesticLineChip* chip;
    QLineEdit* after;
    int toggles = 0;

    explicit ChipFixture(bool toggleable, bool domesticOnly = false, int width = 1366) : tree(width, 700)
    {
        DomesticLineChipInputs in;
        in.lineNumber = 3;
        in.domesticOnly = domesticOnly;
        // An empty callback is what makes a chip non-toggleable; there is no separate flag for it.
        if (toggleable)
            in.onToggle = [this] { ++toggles; };
        chip = new DomesticLineChip(in, &focus, tree.page);
        chip->move(20, 20);
        after = new QLineEdit(tree.page);
        after->setGeometry(120, 20, 100, 24);
    }
    // Focus needs the active window (on a real display too).
    bool show()
    {
        if (!tree.show())
            return false;
        tree.window.activateWindow();
        // Activation is asynchronous. A timeout returns false and fails the QVERIFY around show(),
        // before any focus check can give a misleading result.
        return QTest::qWaitForWindowActive(&tree.window);
    }
};

// Returns a null image if the window could not be shown, so callers must check isNull() before
// counting pixels. The chip has neither a focus handle nor an action here. The returned image
// stays valid after the window is destroyed at the end of the function.
QImage chipImage(bool domesticOnly)
{
    test::AppWindowTree tree(1920, 700);
    DomesticLineChipInputs in;
    in.lineNumber = 12;
    in.domesticOnly = domesticOnly;
    auto* chip = new DomesticLineChip(in, nullptr, tree.page);
    chip->move(10, 10);
    if (!tree.show())
        return {};
    return chip->grab().toImage();
}

// Counts pixels whose red, green and blue each differ from the colour by less than 30, which lets
// slightly blended pixels count. Against 0xD7263D, or (215, 38, 61), a pixel (200, 50, 80) differs
// by 15, 12 and 19 and counts; (215, 70, 61) differs by 32 in green and does not. An empty image
// gives 0.
int countNear(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30
                && std::abs(c.blue() - colour.blue()) < 30)
                ++n;
        }
    return n;
}

} // namespace

Q_DECLARE_METATYPE(Press)

class TestDomesticLineChip : public QObject {
    Q_OBJECT
private slots:
    void pressesToggle_data()
    {
        QTest::addColumn<Press>("press");
        QTest::addColumn<bool>("toggleable");
        QTest::addColumn<int>("toggles");
        QTest::addRow("click") << Press::click << true << 1;
        QTest::addRow("Enter") << Press::enter << true << 1;
        QTest::addRow("keypad Enter") << Press::keypadEnter << true << 1;
        QTest::addRow("Space") << Press::space << true << 1;
        // These rows send the same events to a chip with no callback. They must neither raise the
        // counter nor crash on the empty function.
        QTest::addRow("click without an action") << Press::click << false << 0;
        QTest::addRow("Enter without an action") << Press::enter << false << 0;
        QTest::addRow("Space without an action") << Press::space << false << 0;
    }
    void pressesToggle()
    {
        QFETCH(Press, press);
        QFETCH(bool, toggleable);
        QFETCH(int, toggles);
        ChipFixture f(toggleable);
        QVERIFY(f.show());
        f.focus.requestFocus();
        // The focus request succeeds only for a toggleable chip. The key events below are sent
        // straight to the chip either way, so the rows without an action also test its key
        // handling and not just its focus policy.
        QCOMPARE(f.chip->hasFocus(), toggleable);
        switch (press) {
        case Press::click: QTest::mouseClick(f.chip, Qt::LeftButton); break;
        case Press::enter: QTest::keyClick(f.chip, Qt::Key_Return); break;
        case Press::keypadEnter: QTest::keyClick(f.chip, Qt::Key_Enter, Qt::KeypadModifier); break;
        case Press::space: QTest::keyClick(f.chip, Qt::Key_Space); break;
        }
        QCOMPARE(f.toggles, toggles);
        // The chip's own look follows the input, not the press.
        QVERIFY(!f.chip->isChecked());
    }

    void withoutActionItIsInert()
    {
        // The chip is inert although its domestic-only state is on, so it is the missing action
        // that decides and not the state.
        ChipFixture f(false, true);
        QVERIFY(f.show());
        QCOMPARE(f.chip->focusPolicy(), Qt::NoFocus);
        QCOMPARE(f.chip->cursor().shape(), Qt::ForbiddenCursor);
        f.focus.requestFocus();
        QVERIFY(!f.focus.hasFocus());
        // Given an action later, it becomes a focus stop with the pointer cursor.
        DomesticLineChipInputs in = f.chip->inputs();
        in.onToggle = [&f] { ++f.toggles; };
        f.chip->setInputs(in);
        QCOMPARE(f.chip->cursor().shape(), Qt::PointingHandCursor);
        f.focus.requestFocus();
        QVERIFY(f.focus.hasFocus());
        // Losing it again drops the focus it held.
        in.onToggle = nullptr;
        f.chip->setInputs(in);
        QVERIFY(!f.chip->hasFocus());
        QCOMPARE(f.chip->focusPolicy(), Qt::NoFocus);
    }

    void focusPolicyFromOutsideAndTabPassesOn()
    {
        ChipFixture f(true);
        // Set before the window is shown, and it must survive showing. StrongFocus accepts both
        // Tab and click.
        f.chip->setToggleFocusPolicy(Qt::StrongFocus);
        QVERIFY(f.show());
        QCOMPARE(f.chip->focusPolicy(), Qt::StrongFocus);
        f.focus.requestFocus();
        QVERIFY(f.chip->hasFocus());
        // The ring's opacity may change gradually, so its end values, 1.0 with focus and 0.0
        // without, are polled for.
        QTRY_COMPARE(f.chip->ringOpacity(), 1.0);
        QTest::keyClick(f.chip, Qt::Key_Tab);
        QVERIFY(f.after->hasFocus());
        // Tab must move on to the next field and not count as a press.
        QCOMPARE(f.toggles, 0);
        QTRY_COMPARE(f.chip->ringOpacity(), 0.0);
    }

    void accessibleToggle_data()
    {
        QTest::addColumn<bool>("domesticOnly");
        QTest::addColumn<QString>("name");
        QTest::addRow("on") << true << "Line 3, domestic only on, tap to disable";
        QTest::addRow("off") << false << "Line 3, domestic only off, tap to enable";
    }
    void accessibleToggle()
    {
        QFETCH(bool, domesticOnly);
        QFETCH(QString, name);
        ChipFixture f(true, domesticOnly);
        QVERIFY(f.show());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.chip);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), name);
        QVERIFY(a->state().checkable);
        // The accessible state is made of bit fields, which cannot bind to the references that
        // QCOMPARE takes, hence the conversion to bool.
        QCOMPARE(bool(a->state().checked), domesticOnly);
    }

    // The hint needs an active row, an editable column and a line that is not domestic-only. Each
    // hidden row breaks exactly one of the three.
    void hintShows_data()
    {
        QTest::addColumn<bool>("rowActive");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("domesticOnly");
        QTest::addColumn<bool>("shown");
        QTest::addRow("active, editable, not domestic") << true << true << false << true;
        QTest::addRow("a domestic-only line never shows it") << true << true << true << false;
        QTest::addRow("row not active") << false << true << false << false;
        QTest::addRow("column not editable") << true << false << false << false;
    }
    void hintShows()
    {
        QFETCH(bool, rowActive);
        QFETCH(bool, interactive);
        QFETCH(bool, domesticOnly);
        QFETCH(bool, shown);
        ChipFixture f(true, domesticOnly);
        QVERIFY(f.show());
        DomesticLineChipInputs in = f.chip->inputs();
        in.rowActive = rowActive;
        in.interactive = interactive;
        f.chip->setInputs(in);
        QCOMPARE(f.chip->isHintShown(), shown);
        if (shown) {
            // Mouse-transparent, laid over the row beside the chip rather than clipped by it.
            QVERIFY(f.chip->hintWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(f.chip->hintWidget()->parentWidget(), f.tree.page);
        }
    }

    void hintSize_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<double>("columnWidth");
        QTest::addColumn<double>("expectedWidth"); // pixels
        QTest::addColumn<double>("expectedTop");   // base units
        // 1366: factor 0.875; w0 = 100 / 0.875 base units, capped at 0.85 x 60 = 51.
        QTest::addRow("narrow column on a small window") << 1366 << 60.0 << 51 * 0.875 << 38.0;
        // The cap is 0.85 x 200 = 170 base units, above 100 / 0.875 = 114.3, so it does not bite.
        // 114.3 x 0.875 gives 100 pixels again.
        QTest::addRow("wide column on a small window keeps 100 px") << 1366 << 200.0 << 100.0 << 38.0;
        // If the column cap applied here, 60 would limit the hint to 51 base units. The full 100
        // pixels show that it does not, and the hint also sits lower, at 44 instead of 38.
        QTest::addRow("wide window ignores the column") << 1920 << 60.0 << 100.0 << 44.0;
    }
    void hintSize()
    {
        QFETCH(int, windowWidth);
        QFETCH(double, columnWidth);
        QFETCH(double, expectedWidth);
        QFETCH(double, expectedTop);
        ChipFixture f(true, false, windowWidth);
        QVERIFY(f.show());
        DomesticLineChipInputs in = f.chip->inputs();
        in.rowActive = true;
        in.interactive = true;
        in.columnWidth = columnWidth;
        f.chip->setInputs(in);
        QVERIFY(f.chip->isHintShown());
        const double factor = UiScale::of(f.chip);
        // One pixel of slack allows for rounding: 51 x 0.875 is 44.625, which no whole width can
        // match. The message prints the real width, since the macro alone would not.
        QVERIFY2(std::abs(f.chip->hintWidget()->width() - expectedWidth) <= 1,
                 qPrintable(QString::number(f.chip->hintWidget()->width())));
        // The height follows from the unrounded width: 1.05 x 44.625 = 46.86 gives 47, and 1.05 x
        // 100 gives 105.
        QCOMPARE(f.chip->hintWidget()->height(), qRound(1.05 * expectedWidth));
        // The 20 is the chip's y on the page. With a factor of 0.875 and a top of 38, the hint is
        // expected at 20 + 33.25 = 53.25.
        QVERIFY(std::abs(f.chip->hintWidget()->y() - (20 + expectedTop * factor)) <= 1);
        // Centred under the chip box.
        const double centre = f.chip->x() + DomesticLineChip::kWidth * factor / 2;
        // QRect::center() counts the right edge as inclusive and rounds to whole pixels: from x 0,
        // a width of 45 gives 22. Adding 0.5 gives the true middle, 22.5, and leaves an even width
        // half a pixel short, which the slack covers.
        QVERIFY(std::abs(f.chip->hintWidget()->geometry().center().x() + 0.5 - centre) <= 1.5);
        // It follows the chip.
        f.chip->move(40, 60);
        QVERIFY(std::abs(f.chip->hintWidget()->y() - (60 + expectedTop * factor)) <= 1);
    }

    void flagAndOutlineLooks()
    {
        const QImage flag = chipImage(true);
        const QImage outline = chipImage(false);
        // Must come before the counts: a null outline image would yield 0 and pass the checks for
        // absent colours.
        QVERIFY(!flag.isNull() && !outline.isNull());
        // Red bars and the blue band are drawn only on the flag.
        QVERIFY(countNear(flag, QColor::fromRgb(0xD7263D)) > 40);
        QVERIFY(countNear(flag, QColor::fromRgb(0x1F3A93)) > 40);
        QCOMPARE(countNear(outline, QColor::fromRgb(0xD7263D)), 0);
        QCOMPARE(countNear(outline, QColor::fromRgb(0x1F3A93)), 0);
        // The box keeps its size either way, caption space included.
        QCOMPARE(flag.size(), outline.size());
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            flag.save(dir + "/domestic_chip_flag.png");
            outline.save(dir + "/domestic_chip_outline.png");
        }
    }

    void hintShot()
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        // Reported as skipped and not as passed when no output directory is set, since the rest
        // makes no comparison of its own.
        if (dir.isEmpty())
            QSKIP("screenshots only");
        for (int width : {1366, 1920}) {
            ChipFixture f(true, false, width);
            f.tree.page->setStyleSheet("background:#0F0F14");
            f.tree.page->setAutoFillBackground(true);
            // The inputs are filled by position, so reordering the struct's fields would change
            // what this chip shows. Its empty lambda still makes it toggleable.
            auto* second = new DomesticLineChip({std::nullopt, 4, true, [] {}}, nullptr, f.tree.page);
            second->move(20, 140);
            QVERIFY(f.show());
            DomesticLineChipInputs in = f.chip->inputs();
            in.rowActive = in.interactive = true;
            in.columnWidth = 90;
            f.chip->setInputs(in);
            f.focus.requestFocus();
            QTest::qWait(300);
            QDir().mkpath(dir);
            f.tree.page->grab(QRect(0, 0, 200, 240)).save(dir + QString("/domestic_chip_hint_%1.png").arg(width));
        }
    }
};

FERROLYN_TEST_MAIN(TestDomesticLineChip)
#include "tst_domestic_line_chip.moc"
