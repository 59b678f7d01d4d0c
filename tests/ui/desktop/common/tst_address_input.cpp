/*
 * Drives an AddressInput in a real, focused window and checks what its owner sees: which view it
 * shows, which field holds the focus, and which callbacks come in what order. Nearly every test
 * builds a Form, which puts the input between two line edits and records the owner's callbacks in
 * lists and in one ordered log. A test clicks or types, waits for the focus to land, then compares
 * views, texts and log. Results the input gives within the call are compared at once; those that
 * need the event loop are polled with QTRY checks.
 */
#include "ui/desktop/common/address_input.h"

#include <cmath>

#include "core/router/popup_route_observer.h"
#include "ui/responsive/ui_scale.h"
#include "support/widget_clicks.h"
#include "ui/accessible_search.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/create_po_state_picker.h"
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/common/us_states.h"
#include "ui/desktop/primitives/field_error_tooltip.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QLineEdit>
#include <QTest>

using namespace ferrolyn;
using Field = AddressInputField;

namespace {

// A form with a line edit before and after the address input, as owners have.
struct Form {
    // The window owns the two line edits and the input as child widgets, so the raw pointers below
    // are valid only while it lives.
    QWidget window;
    QLineEdit* before;
    AddressInput* input = nullptr;
    QLineEdit* after;
    AddressInputController controller;
    QList<AddressInputValue> changes;
    QList<bool> focusChanges;
    int blurs = 0;
    QList<AddressSavedOption> picked;
    bool backward = false;
    // Kept beside the typed lists because those cannot tell whether, say, "blur" came before or
    // after "focus:false".
    QStringList log; // order of focus/blur/pick/change calls

    // Null unless the Form is built with scaled set, so only such tests may read it.
    UiScale* scale = nullptr;

    // tweak runs after the defaults are filled in and before the input is created. The input is
    // thus born in the tweaked state, for example with an error already set, rather than updated
    // into it.
    explicit Form(AddressInputValue value = {}, std::function<void(AddressInputInputs&)> tweak = {},
                  bool scaled = false)
    {
        // Later numbers rest on this size: 1000 wide gives the scale 0.75, and the point (900,
        // 380) that tests click to leave the input lies clear of the input and both line edits.
        window.resize(1000, 400);
        if (scaled)
            scale = new UiScale(&window); // the window-width scale, as the main window has
        before = new QLineEdit(&window);
        before->setGeometry(10, 10, 200, 30);
        AddressInputInputs in = inputs(value);
        if (tweak)
            tweak(in);
        input = new AddressInput(in, &window);
        input->move(20, 60);
        after = new QLineEdit(&window);
        after->setGeometry(10, 300, 200, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The focus starts outside the input, so the first "focus:true" in the log comes from the
        // test's own step, and Tab from here enters the input.
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
    }
    // Builds a full set of inputs bound to this Form's recorders and controller. Tests call it
    // again to make an update for setInputs; a tweak given to the constructor is not applied
    // again, so they must repeat any error they want to keep.
    AddressInputInputs inputs(const AddressInputValue& value)
    {
        AddressInputInputs in;
        in.value = value;
        in.label = "Company Address";
        in.semanticsLabel = "Company address";
        in.stateCodes = usStateCodes();
        in.useStateGrid = false;
        in.enabled = true;
        in.locked = false;
        in.hasError = false;
        in.fillStateError = true;
        // The callbacks capture this Form's address. The QWidget member makes a Form impossible to
        // copy, so that address holds for the Form's whole life.
        in.onChanged = [this](const AddressInputValue& v) {
            changes << v;
            log << "changed";
        };
        in.onFocusChanged = [this](bool f) {
            focusChanges << f;
            log << (f ? "focus:true" : "focus:false");
        };
        in.onBlur = [this] {
            ++blurs;
            log << "blur";
        };
        in.onSavedAddressSelected = [this](const AddressSavedOption& o) {
            picked << o;
            log << "picked";
        };
        in.controller = &controller;
        // Reads the flag at the moment of the call, so a test can set backward after the Form is
        // built.
        in.enteredBackward = [this] { return backward; };
        return in;
    }
    KitLineEdit* edit(Field f) const { return input->field(f); }
    // Aims at the place the field has in the preview, so it is meant for a collapsed input. On an
    // empty card the field makes no difference: the click opens on Address 1.
    void clickPreviewOrCard(Field f) { QTest::mouseClick(input, Qt::LeftButton, {}, input->previewCellRect(f).center()); }
    void clickStateField()
    {
        QTest::mouseClick(input->stateField(), Qt::LeftButton, {}, input->stateField()->rect().center());
    }
    // Null while no menu is open, and also when the content is not a StateSelectionMenu, so
    // waiting for a non-null result is waiting for the list menu to open.
    StateSelectionMenu* listMenu() const { return qobject_cast<StateSelectionMenu*>(input->stateMenuContent()); }
    // For checks that something does not happen. A QTRY check would pass at once there, before a
    // late event had its chance; this runs the event loop for 20 ms first.
    void settle() { QTest::qWait(20); }
};

// Address 2 is left empty on purpose: the preview text must skip it without a stray comma.
AddressInputValue sample()
{
    return {"12 Main St", "", "Dallas", QString("TX"), "75001"};
}

} // namespace

// Qt Test runs each private slot as a test, and runs one that has a twin ending in _data once per
// row of that twin.
class TestAddressInput : public QObject {
    Q_OBJECT
private slots:
    void emptyCardTapOpensOnAddress1()
    {
        Form f;
        QCOMPARE(f.input->view(), AddressInput::View::Empty);
        // Label and semantics label differ only in the capital A, so this shows that the empty
        // card is described by the label.
        QVERIFY(f.input->accessibleDescription() == "Company Address");
        f.clickPreviewOrCard(Field::City); // anywhere on the empty card
        QCOMPARE(f.input->view(), AddressInput::View::Expanded);
        // The view and the callback are checked straight after the click, so both must change
        // within it; only the line edit's own focus may come later.
        QCOMPARE(f.focusChanges, QList<bool>{true});
        QTRY_VERIFY(f.edit(Field::Line1)->hasFocus());
    }

    // The "STATE" placeholder is drawn whole in its field: its last glyph ends
    // before the field's right inset, at the usual and at a wide window's scale.
    void statePlaceholderIsNotCut_data()
    {
        QTest::addColumn<bool>("scaled");
        QTest::newRow("base") << false;
        QTest::newRow("window scale") << true;
    }
    void statePlaceholderIsNotCut()
    {
        QFETCH(bool, scaled);
        Form f({}, {}, scaled);
        f.clickPreviewOrCard(Field::City);
        QTRY_VERIFY(f.input->isExpanded());
        QWidget* state = f.input->stateField();
        QVERIFY(state->isVisible());
        const QImage shot = state->grab().toImage();
        // Two pixels in at half height is taken as plain background; the placeholder's ink is told
        // from it by grey level.
        const QRgb fill = shot.pixel(2, shot.height() / 2);
        // The rightmost glyph column: the last column, left of the 4-unit inset, that is not plain fill.
        const int inset = int(std::lround(4 * UiScale::of(state) * shot.devicePixelRatio()));
        // Columns are scanned left to right, so the last hit is the rightmost ink. Only the middle
        // half of the height counts, which keeps the top and bottom edges of the field out, and a
        // grey difference up to 24 is ignored as too faint.
        int lastInk = -1;
        for (int x = 0; x < shot.width() - inset; ++x)
            for (int y = shot.height() / 4; y < shot.height() * 3 / 4; ++y)
                if (qAbs(qGray(shot.pixel(x, y)) - qGray(fill)) > 24)
                    lastInk = x;
        // Without this a field that draws no text would pass the next check with -1.
        QVERIFY(lastInk > 0);
        // Ink in the last scanned column would mean the glyph runs on into the inset. With a shot
        // 58 wide and an inset of 3, columns 0 to 54 are scanned and the ink must end at 53 or
        // before.
        QVERIFY2(lastInk < shot.width() - inset - 1, qPrintable(QStringLiteral("ink at %1 of %2").arg(lastInk).arg(shot.width())));
    }

    void previewCellOpensThatField()
    {
        Form f(sample());
        QCOMPARE(f.input->view(), AddressInput::View::Preview);
        // The joined text has four parts, not five, since the empty Address 2 is dropped.
        QCOMPARE(f.input->accessibleDescription(), QString("12 Main St, Dallas, TX, 75001"));
        f.clickPreviewOrCard(Field::Zip);
        QTRY_VERIFY(f.edit(Field::Zip)->hasFocus());
        QCOMPARE(f.edit(Field::Zip)->text(), QString("75001"));
    }

    void tabEntersOnAddress1AndBacktabOnZip_data()
    {
        QTest::addColumn<bool>("backward");
        QTest::addRow("Tab from the field before") << false;
        QTest::addRow("Shift+Tab from the field after") << true;
    }
    void tabEntersOnAddress1AndBacktabOnZip()
    {
        QFETCH(bool, backward);
        Form f(sample());
        // Must be set before the key press: the enteredBackward callback has to give the right
        // direction by the time the focus comes in.
        f.backward = backward;
        if (backward) {
            f.after->setFocus();
            QTRY_VERIFY(f.after->hasFocus());
            QTest::keyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            QTest::keyClick(f.before, Qt::Key_Tab);
        }
        // Going forward the first field takes the focus, going backward the last one, so the
        // keyboard walks the address in reading order either way.
        QTRY_VERIFY(f.edit(backward ? Field::Zip : Field::Line1)->hasFocus());
        QVERIFY(f.input->isExpanded());
        QCOMPARE(f.focusChanges, QList<bool>{true});
    }

    void tabOrderInsideNeverCollapses()
    {
        Form f;
        f.clickPreviewOrCard(Field::Line1);
        QTRY_VERIFY(f.edit(Field::Line1)->hasFocus());
        QTest::keyClick(f.edit(Field::Line1), Qt::Key_Tab);
        QTRY_VERIFY(f.edit(Field::Line2)->hasFocus());
        QTest::keyClick(f.edit(Field::Line2), Qt::Key_Return); // Enter moves on too
        QTRY_VERIFY(f.edit(Field::City)->hasFocus());
        QTest::keyClick(f.edit(Field::City), Qt::Key_Tab);
        QTRY_VERIFY(f.listMenu() != nullptr); // the State field opens its menu on focus
        QTRY_VERIFY(f.listMenu()->filterEdit()->hasFocus());
        // The filter edit belongs to the menu, not to the card, yet Tab from it goes on to Zip and
        // closes the menu behind it.
        QTest::keyClick(f.listMenu()->filterEdit(), Qt::Key_Tab);
        QTRY_VERIFY(f.edit(Field::Zip)->hasFocus());
        QVERIFY(!f.input->stateMenuOpen());
        f.settle();
        QVERIFY(f.input->isExpanded());
        // Still the single entry from the opening click: moving between fields, and into the menu
        // and out again, does not count as leaving.
        QCOMPARE(f.focusChanges, QList<bool>{true});
        QCOMPARE(f.blurs, 0);
    }

    void leavingCollapsesAndBlursOnce_data()
    {
        QTest::addColumn<bool>("viaEnterInZip");
        QTest::addRow("focus moves to another field of the form") << false;
        QTest::addRow("Enter in Zip") << true;
    }
    void leavingCollapsesAndBlursOnce()
    {
        QFETCH(bool, viaEnterInZip);
        Form f(sample());
        f.clickPreviewOrCard(Field::Zip);
        QTRY_VERIFY(f.edit(Field::Zip)->hasFocus());
        // Enter in the last field leaves the input just as a click elsewhere does. The other
        // branch clicks (50, 315), which is inside the line edit placed at (10, 300) with size 200
        // x 30.
        if (viaEnterInZip)
            QTest::keyClick(f.edit(Field::Zip), Qt::Key_Enter);
        else
            test::clickAt(&f.window, QPoint(50, 315));
        QTRY_COMPARE(f.input->view(), AddressInput::View::Preview);
        // Comparing the whole log pins the order, focus loss before blur, and also that each is
        // told once.
        QCOMPARE(f.log, (QStringList{"focus:true", "focus:false", "blur"}));
    }

    void typingReportsEveryEdit()
    {
        Form f;
        f.clickPreviewOrCard(Field::Line1);
        QTRY_VERIFY(f.edit(Field::Line1)->hasFocus());
        QTest::keyClicks(f.edit(Field::Line1), "9 Oak");
        // One report per typed character, the space included: "9 Oak" makes five.
        QCOMPARE(f.changes.size(), 5);
        QCOMPARE(f.changes.last().address1, QString("9 Oak"));
        f.edit(Field::Zip)->setFocus();
        // Zip drops the letter and stops at five digits, so "12a34567" leaves "12345".
        QTest::keyClicks(f.edit(Field::Zip), "12a34567");
        QCOMPARE(f.edit(Field::Zip)->text(), QString("12345"));
        // Each report carries the whole address, not just the edited field, and a state never
        // chosen is nullopt rather than an empty string.
        QCOMPARE(f.changes.last(), (AddressInputValue{"9 Oak", "", "", std::nullopt, "12345"}));
    }

    void ownerValueNeverOverwritesTheFieldBeingTyped()
    {
        Form f(sample());
        f.clickPreviewOrCard(Field::City);
        QTRY_VERIFY(f.edit(Field::City)->hasFocus());
        QTest::keyClicks(f.edit(Field::City), "X");
        // Same callbacks, but a new street and a new city. The focused City keeps the user's
        // "DallasX" and ignores "Austin", while Address 1, which has no focus, takes the new text.
        AddressInputInputs in = f.inputs({"1 New Rd", "", "Austin", QString("TX"), "75001"});
        f.input->setInputs(in);
        QCOMPARE(f.edit(Field::City)->text(), QString("DallasX"));
        QCOMPARE(f.edit(Field::Line1)->text(), QString("1 New Rd"));
    }

    void errorKeepsItOpenUntilCleared()
    {
        Form f(sample());
        f.clickPreviewOrCard(Field::City);
        QTRY_VERIFY(f.edit(Field::City)->hasFocus());
        AddressInputInputs in = f.inputs(sample());
        in.cityError = QString("City is required");
        f.input->setInputs(in);
        // The focus really leaves here, but the error holds the card open, so neither the focus
        // loss nor the blur may be told yet.
        f.after->setFocus();
        f.settle();
        QVERIFY(f.input->isExpanded());
        QCOMPARE(f.focusChanges, QList<bool>{true});
        // Clearing the error is the only step left; no focus moves again. The input must remember
        // that the focus is already gone, then collapse and send the held-back reports.
        in.cityError.reset();
        f.input->setInputs(in);
        QTRY_COMPARE(f.log, (QStringList{"focus:true", "focus:false", "blur"}));
        QCOMPARE(f.input->view(), AddressInput::View::Preview);
    }

    void stateErrorReddensZipButOnlyZipErrorIsTold()
    {
        Form f(sample(), [](AddressInputInputs& in) { in.stateError = QString("Pick a state"); });
        QVERIFY(f.input->isExpanded());
        // The state's error text must not turn up in the Zip tooltip; that one speaks only for
        // zipError.
        QCOMPARE(f.input->zipTooltip()->message(), std::nullopt);
        AddressInputInputs in = f.inputs(sample());
        in.stateError = QString("Pick a state");
        in.zipError = QString("Zip must have 5 digits");
        // With both errors set, Zip tells its own message and not the state's.
        f.input->setInputs(in);
        QCOMPARE(f.input->zipTooltip()->message(), std::optional<QString>("Zip must have 5 digits"));
    }

    void insertedWithAnErrorShowsExpandedWithoutTelling()
    {
        Form f(sample(), [](AddressInputInputs& in) { in.zipError = QString("Invalid zip"); });
        QVERIFY(f.input->isExpanded());
        f.settle();
        // The card is open because of the error and not because the user came in, so the owner
        // must hear of no focus change.
        QVERIFY(f.focusChanges.isEmpty());
    }

    void pickingAStateReportsAndMovesToZip()
    {
        Form f;
        f.clickPreviewOrCard(Field::Line1);
        QTRY_VERIFY(f.edit(Field::Line1)->hasFocus());
        f.clickStateField();
        QTRY_VERIFY(f.listMenu() != nullptr);
        auto* menu = f.listMenu();
        QCOMPARE(menu->inputs().hintText, QString("STATE"));
        // The pick closes the menu and reports the code within the click; the focus then moves on
        // to Zip by itself.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->cellRect("TX").center());
        QVERIFY(!f.input->stateMenuOpen());
        QCOMPARE(f.changes.last().state, std::optional<QString>("TX"));
        QTRY_VERIFY(f.edit(Field::Zip)->hasFocus());
        f.settle();
        // The focus went from the card to the menu and back to Zip. Had that counted as leaving, a
        // false would follow the true here and a blur would be counted.
        QCOMPARE(f.focusChanges, QList<bool>{true});
        QCOMPARE(f.blurs, 0);
    }

    void outsideClickClosesTheMenuAndCollapses()
    {
        Form f(sample());
        f.clickPreviewOrCard(Field::State);
        QTRY_VERIFY(f.input->stateMenuOpen());
        QTRY_VERIFY(f.listMenu()->filterEdit()->hasFocus());
        // Taken with the menu already open, so the later comparison shows that closing it without
        // a pick reports no change.
        const int changes = f.changes.size();
        test::clickAt(&f.window, QPoint(900, 380));
        QVERIFY(!f.input->stateMenuOpen());
        QTRY_COMPARE(f.input->view(), AddressInput::View::Preview);
        QCOMPARE(f.changes.size(), changes);
        QCOMPARE(f.input->stateCode(), std::optional<QString>("TX"));
        // One outside click does both jobs: it closes the menu and leaves the input, with a single
        // focus loss and a single blur.
        QCOMPARE(f.log, (QStringList{"focus:true", "focus:false", "blur"}));
    }

    void escapeAndShiftTabInTheMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // An int rather than a Field, so that -1 can stand for no field at all.
        QTest::addColumn<int>("focused"); // -1: nothing of the input
        QTest::addRow("Shift+Tab goes back to City") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier)
                                                     << int(Field::City);
        QTest::addRow("Escape only closes") << int(Qt::Key_Escape) << 0 << -1;
    }
    void escapeAndShiftTabInTheMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, focused);
        Form f;
        f.clickPreviewOrCard(Field::Line1);
        QTRY_VERIFY(f.edit(Field::Line1)->hasFocus());
        f.edit(Field::City)->setFocus();
        QTest::keyClick(f.edit(Field::City), Qt::Key_Return); // Enter in City opens the menu
        QTRY_VERIFY(f.listMenu() && f.listMenu()->filterEdit()->hasFocus());
        QTest::keyClick(f.listMenu()->filterEdit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!f.input->stateMenuOpen());
        // Shift+Tab must land on City. After Escape no field of the input keeps the focus, so the
        // card collapses, and to Empty rather than Preview because this Form has no address.
        if (focused >= 0)
            QTRY_VERIFY(f.edit(Field(focused))->hasFocus());
        else
            QTRY_COMPARE(f.input->view(), AddressInput::View::Empty);
    }

    void stateFieldKeysAndDisabledInput()
    {
        Form f;
        f.clickPreviewOrCard(Field::Line1);
        QTRY_VERIFY(f.edit(Field::Line1)->hasFocus());
        // Focus is set without a click here, to show that the menu opens on focus alone.
        f.input->stateField()->setFocus();
        QTRY_VERIFY(f.input->stateMenuOpen()); // focus itself opens the menu
        test::clickAt(&f.window, QPoint(900, 380));
        QVERIFY(!f.input->stateMenuOpen());
        // Focus coming back within the closing frame does not reopen the menu...
        f.input->stateField()->setFocus();
        f.settle();
        QVERIFY(!f.input->stateMenuOpen());
        QVERIFY(f.input->isExpanded()); // focus on the State field alone keeps it open
        // ...but Space on the focused field does.
        QTest::keyClick(f.input->stateField(), Qt::Key_Space);
        QVERIFY(f.input->stateMenuOpen());
        QTRY_VERIFY(f.listMenu()->filterEdit()->hasFocus());
        QTest::keyClick(f.listMenu()->filterEdit(), Qt::Key_Escape);
        QTRY_COMPARE(f.input->view(), AddressInput::View::Empty);

        // A disabled input cannot be opened by a click, so the error is what has it expanded and
        // its State field within reach.
        Form d(sample(), [](AddressInputInputs& in) {
            in.enabled = false;
            in.hasError = true;
        });
        QVERIFY(d.input->isExpanded());
        QCOMPARE(d.input->stateField()->focusPolicy(), Qt::NoFocus);
        // Both ways of opening the menu, mouse and keyboard, are tried before the one check that
        // it stayed closed.
        d.clickStateField();
        QTest::keyClick(d.input->stateField(), Qt::Key_Space);
        d.settle();
        QVERIFY(!d.input->stateMenuOpen());
        QVERIFY(d.edit(Field::Line1)->isReadOnly());
        QCOMPARE(d.input->focusPolicy(), Qt::NoFocus);
    }

    void stateFieldIsAnnouncedAsAButtonWithItsHint_data()
    {
        QTest::addColumn<bool>("withCode");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("value");
        QTest::addRow("a chosen code") << true << true << "TX";
        // With no code the field announces words, so a screen reader does not meet an empty value.
        QTest::addRow("no code") << false << true << "not selected";
        QTest::addRow("disabled") << true << false << "TX";
    }
    void stateFieldIsAnnouncedAsAButtonWithItsHint()
    {
        QFETCH(bool, withCode);
        QFETCH(bool, enabled);
        QFETCH(QString, value);
        AddressInputValue v = sample();
        if (!withCode)
            v.state.reset();
        Form f(v, [enabled](AddressInputInputs& in) { in.enabled = enabled; });
        // The disabled row skips the opening click and reads the State field in the state it was
        // built in.
        if (enabled) {
            f.clickPreviewOrCard(Field::Line1);
            QTRY_VERIFY(f.input->isExpanded());
        }
        // Fetched once and read again after the pick, so the second reading shows that the same
        // interface follows the new code.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(f.input->stateField());
        QCOMPARE(field->role(), QAccessible::Button);
        QCOMPARE(field->text(QAccessible::Name), QString("State"));
        QCOMPARE(field->text(QAccessible::Value), value);
        QCOMPARE(field->text(QAccessible::Description), QString("Opens state picker"));
        QCOMPARE(field->state().disabled, !enabled);
        if (enabled) {
            // The hint stays after a pick changes the value.
            f.clickStateField();
            QTRY_VERIFY(f.listMenu());
            QTest::mouseClick(f.listMenu(), Qt::LeftButton, {}, f.listMenu()->cellRect("CA").center());
            QCOMPARE(field->text(QAccessible::Value), QString("CA"));
            QCOMPARE(field->text(QAccessible::Description), QString("Opens state picker"));
        }
    }

    void routePushClosesTheOpenMenu()
    {
        Form f(sample());
        f.clickPreviewOrCard(Field::State);
        QTRY_VERIFY(f.input->stateMenuOpen());
        // The menu is still open when the call returns and closes only once the event loop runs. A
        // temporary observer is enough, so the notice does not depend on one particular observer
        // object.
        PopupRouteObserver().didPush();
        QVERIFY(f.input->stateMenuOpen());
        QTRY_VERIFY(!f.input->stateMenuOpen());
    }

    void listMenuPlacementKeepsTheStripOverTheField()
    {
        Form f;
        // The narrower window leaves the menu, about 604 wide unscaled, too little room to start
        // at the State field, so it has to shift left.
        f.window.resize(700, 400);
        f.clickPreviewOrCard(Field::Line1);
        QTRY_VERIFY(f.edit(Field::Line1)->hasFocus());
        f.clickStateField();
        QTRY_VERIFY(f.listMenu() != nullptr);
        auto* menu = f.listMenu();
        const QPoint field = f.input->stateField()->mapTo(&f.window, QPoint(0, 0));
        const QPoint filter = menu->filterEdit()->mapTo(&f.window, QPoint(0, 0));
        QCOMPARE(filter.x() - field.x(), 5); // the filter box sits 5 into the strip, which is over the field
        const int right = menu->mapTo(&f.window, QPoint(menu->width(), 0)).x();
        // The menu keeps 12 from the window's right edge, that is 688 of 700; the extra 1 allows
        // for rounding.
        QVERIFY2(right <= 700 - 12 + 1, qPrintable(QString::number(right)));
        // The shift and the strip's offset cancel out: a menu moved 200 to the left draws its
        // strip 200 further right inside itself, which keeps the strip over the field.
        QCOMPARE(menu->inputs().inputLeft, -f.input->stateMenuHorizontalShift());
    }

    void listMenuLinesUpInTheAppTree_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1460") << 1460;
        QTest::addRow("1920") << 1920;
    }
    void listMenuLinesUpInTheAppTree()
    {
        // The runner's window holds the app's view with the scale; the menu
        // goes to the window, outside the view, and must still take its scale.
        QFETCH(int, width);
        test::AppWindowTree app(width, 700);
        AddressInputInputs in;
        in.label = "Company Address";
        in.semanticsLabel = "Company address";
        in.stateCodes = usStateCodes();
        in.enabled = true;
        auto* input = new AddressInput(in, app.page);
        input->move(100, 80);
        QVERIFY(app.show());
        // In this test f is the scale factor and not a Form; the unscaled sizes below are
        // multiplied by it.
        const double f = app.scale->factor();
        QCOMPARE(f, uiScaleForWidth(false, width));
        QTest::mouseClick(input, Qt::LeftButton, {}, input->previewCellRect(Field::Line1).center());
        QTRY_VERIFY(input->field(Field::Line1)->hasFocus());
        QTest::mouseClick(input->stateField(), Qt::LeftButton, {}, input->stateField()->rect().center());
        QTRY_VERIFY(qobject_cast<StateSelectionMenu*>(input->stateMenuContent()));
        auto* menu = qobject_cast<StateSelectionMenu*>(input->stateMenuContent());
        // The menu is a child of the window and not of the scaled page, so it cannot simply
        // inherit its place or scale from the page.
        QCOMPARE(menu->parentWidget(), &app.window);

        // Measures everything in window coordinates, the one system that the input and the menu
        // share. The when text names the stage in a failure message, since the same checks run
        // three times.
        auto checkLinedUp = [&](const char* when) {
            const QPoint field = input->stateField()->mapTo(&app.window, QPoint(0, 0));
            const QPoint filter = menu->filterEdit()->mapTo(&app.window, QPoint(0, 0));
            // The filter box sits 5 x 4 into the strip, which lies over the field.
            QVERIFY2(std::abs(filter.x() - field.x() - 5 * f) <= 1,
                     qPrintable(QStringLiteral("%1: strip %2 px off the field").arg(when).arg(filter.x() - field.x() - 5 * f)));
            // Positions may be one pixel off, because the field and the menu each round their
            // scaled places.
            QVERIFY2(std::abs(filter.y() - field.y() - 4 * f) <= 1, when);
            QCOMPARE(menu->filterEdit()->height(), qRound(27.3 * f));
            // The card rule: the menu does not pass the card's right edge.
            const int cardRight = input->mapTo(&app.window, QPoint(input->width(), 0)).x();
            const int menuRight = menu->mapTo(&app.window, QPoint(menu->width(), 0)).x();
            QVERIFY2(menuRight <= cardRight + 1,
                     qPrintable(QStringLiteral("%1: menu ends %2 past the card").arg(when).arg(menuRight - cardRight)));
        };
        checkLinedUp("opened");
        // The State field moves in the window without a relayout of the input.
        input->move(160, 140);
        // No event loop runs between the move and this check, so the menu has to follow within the
        // move itself.
        checkLinedUp("after the input moved");
        // Here the input's position inside the page does not change, and Qt sends a child no move
        // event when its parent moves. The menu must therefore follow the moves of the input's
        // ancestors too.
        app.page->move(0, 30);
        checkLinedUp("after the page moved");
    }

    void gridMenuStartsEmptyAndPicks()
    {
        Form f({}, [](AddressInputInputs& in) { in.useStateGrid = true; });
        f.clickPreviewOrCard(Field::Line1);
        QTRY_VERIFY(f.edit(Field::Line1)->hasFocus());
        f.clickStateField();
        QTRY_VERIFY(f.input->stateMenuOpen());
        // The grid form of the menu is made of other widgets, so its parts are looked up among the
        // content's children instead of through listMenu().
        auto* trigger = f.input->stateMenuContent()->findChild<CreatePoStateOpenTrigger*>();
        auto* grid = f.input->stateMenuContent()->findChild<CreatePoStatePickerGrid*>();
        QVERIFY(trigger && grid);
        QTRY_VERIFY(trigger->entry()->hasFocus());
        // The entry drops the digit, turns letters into capitals and stops at two: "t1xz" becomes
        // "TX".
        QTest::keyClicks(trigger->entry(), "t1xz");
        QCOMPARE(trigger->entry()->text(), QString("TX"));
        const int tx = int(grid->codes().indexOf("TX"));
        // Typing only fades the codes that do not match; the cells keep their places and can still
        // be clicked.
        QVERIFY(!grid->cellFaded(tx));
        QVERIFY(grid->cellFaded(0));
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0).center()); // a faded code still picks
        QCOMPARE(f.changes.last().state, std::optional<QString>(grid->codes().first()));
        QTRY_VERIFY(f.edit(Field::Zip)->hasFocus());
        // Opening again starts with an empty filter.
        f.clickStateField();
        QTRY_VERIFY(f.input->stateMenuOpen());
        QCOMPARE(f.input->stateFilter()->text(), QString());
    }

    void suggestions()
    {
        // The second option has a blank Address 2 and no state. Its row text must leave both out,
        // while picking it must hand back the saved value unchanged, blanks included.
        const std::vector<AddressSavedOption> saved{
            {"a", {"12 Main St", "", "Dallas", QString("TX"), "75001"}},
            {"b", {"4 Oak Ave", "  ", "Mainville", std::nullopt, "43001"}},
            {"c", {"7 Pine Ct", "", "Reno", QString("NV"), "89501"}},
        };
        Form f({}, [&](AddressInputInputs& in) { in.savedAddresses = saved; });
        f.clickPreviewOrCard(Field::Line1);
        QTRY_VERIFY(f.input->suggestionsOpen()); // empty Address 1 lists everything
        QCOMPARE(f.input->suggestionPanel()->findChildren<QWidget*>().size() > 3, true);
        f.edit(Field::City)->setFocus();
        QTRY_COMPARE(f.input->servedField(), std::optional(AddressAutocompleteField::City));
        // Capitals on purpose: the match with "Mainville" must not depend on case.
        QTest::keyClicks(f.edit(Field::City), "MAIN");
        QVERIFY(f.input->suggestionsOpen());
        QTest::keyClicks(f.edit(Field::City), "zz");
        QVERIFY(!f.input->suggestionsOpen()); // nothing matches
        // Two Backspaces take "MAINzz" back to "MAIN", and the list must open again without a
        // focus change.
        QTest::keyClick(f.edit(Field::City), Qt::Key_Backspace);
        QTest::keyClick(f.edit(Field::City), Qt::Key_Backspace);
        QVERIFY(f.input->suggestionsOpen()); // matching again
        // Typing has logged a "changed" per key; cleared so that the log holds only what the pick
        // causes.
        f.log.clear();

        QWidget* row = nullptr;
        for (QWidget* w : f.input->suggestionPanel()->findChildren<QWidget*>())
            if (w->accessibleName() == "4 Oak Ave, Mainville, 43001")
                row = w;
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(!f.input->suggestionsOpen());
        // The owner hears of the pick first, then gets one change for the whole address rather
        // than one per filled field.
        QCOMPARE(f.log, (QStringList{"picked", "changed"}));
        QCOMPARE(f.picked.last().id, QString("b"));
        QCOMPARE(f.changes.last(), saved[1].value);
        QVERIFY(f.edit(Field::City)->hasFocus()); // focus stays
        QTest::keyClicks(f.edit(Field::City), "x");
        QVERIFY(!f.input->suggestionsOpen()); // no field served until the next focus change

        // The pick left the list shut for City. Going through Zip to Address 2 brings the focus
        // change that opens it again, and going back to Zip, which has no suggestions, closes it.
        f.edit(Field::Zip)->setFocus();
        f.edit(Field::Line2)->setFocus();
        QTRY_VERIFY(f.input->suggestionsOpen());
        f.edit(Field::Zip)->setFocus();
        QTRY_VERIFY(!f.input->suggestionsOpen());
    }

    void noSavedAddressesNoList()
    {
        Form f;
        f.clickPreviewOrCard(Field::Line1);
        QTRY_VERIFY(f.edit(Field::Line1)->hasFocus());
        // Neither the focus nor typed text may open a list when there is nothing saved to offer.
        QTest::keyClicks(f.edit(Field::Line1), "1");
        QVERIFY(!f.input->suggestionsOpen());
    }

    void followsTheWindowWidthScale()
    {
        Form f({}, {}, true);
        QTRY_COMPARE(f.scale->factor(), 0.75); // 1000 wide: 12 / 16
        // The unscaled card is 560 x 120, and 0.75 of that is 420 x 90.
        QTRY_COMPARE(f.input->size(), QSize(420, 90));
        f.clickPreviewOrCard(Field::Line1);
        QTRY_VERIFY(f.edit(Field::Line1)->hasFocus());
        QCOMPARE(f.edit(Field::Line1)->font().pixelSize(), 11); // 14 x 0.75, rounded
        f.window.resize(1700, 400); // 15 / 16
        // 560 x 0.9375 is 525, and 120 x 0.9375 is 112.5, rounded up to 113. Polled, since the new
        // window size may reach the input only later.
        QTRY_COMPARE(f.input->size(), QSize(525, 113));
        QCOMPARE(f.input->stateField()->width(), 72); // 77 x 0.9375
        f.clickStateField();
        QTRY_VERIFY(f.listMenu() != nullptr);
        // The menu's width is rounded up, 566.625 to 567, whereas the field's 72.19 above is
        // rounded to the nearest.
        QCOMPARE(f.listMenu()->width(), qCeil(604.4 * 0.9375));
    }

    void lockedAndController()
    {
        // Locked wins over the errors: the same inputs without the lock would hold the card
        // expanded.
        Form locked(sample(), [](AddressInputInputs& in) {
            in.locked = true;
            in.hasError = true;
            in.zipError = QString("bad");
        });
        QCOMPARE(locked.input->view(), AddressInput::View::Preview);
        // Both ways in, the controller and a click, must leave a locked card as it is.
        locked.controller.focus(Field::Zip);
        locked.clickPreviewOrCard(Field::Line1);
        locked.settle();
        QCOMPARE(locked.input->view(), AddressInput::View::Preview);
        QCOMPARE(locked.input->cursor().shape(), Qt::ForbiddenCursor);

        Form f(sample());
        QVERIFY(f.controller.isAttached());
        f.controller.focus(Field::Zip);
        QVERIFY(f.input->isExpanded());
        QTRY_VERIFY(f.edit(Field::Zip)->hasFocus());
        // Deleting a child takes it out of its parent, so the window does not delete it a second
        // time. From here on f.input dangles and edit() must not be called.
        delete f.input;
        // The controller outlives the input here, so the input has to detach itself when
        // destroyed; otherwise the focus call below would reach a dead widget.
        QVERIFY(!f.controller.isAttached());
        f.controller.focus(Field::City); // detached: nothing happens
    }
};

// The .moc included next holds Qt's generated code for the Q_OBJECT class above; it is needed
// because the class is defined in a source file and not in a header.
FERROLYN_TEST_MAIN(TestAddressInput)
#include "tst_address_input.moc"
