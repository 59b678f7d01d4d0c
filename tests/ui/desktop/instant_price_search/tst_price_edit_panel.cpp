/*
 * Works the price edit panel by keyboard and mouse and checks its preview, the rules and
 * formatting of its fields, the unit menu, the Tab ring, submitting, cancelling and the switch
 * between modes. A test takes inputs() from an EditPanelRig, alters them if needed and hands them
 * to build(); the field accessors can be used only after that. What the panel reports comes back
 * through callbacks that fill the rig's list and counters. Much of the formatting happens when a
 * field gains or loses focus, so the order in which tests move focus decides which text they see.
 */
#include "core/theme/app_theme.h"
#include "support/widget_clicks.h"
#include "ui/desktop/instant_price_search/price_search_edit_price/price_edit_parts.h"
#include "ui/desktop/instant_price_search/price_search_edit_price/price_search_edit_price.h"
#include "ui/desktop/instant_price_search/price_edit_metatypes.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QtTest>

using namespace ferrolyn;

namespace {

// The panel over a priced row of the results list, in a scaled window.
struct EditPanelRig {
    QWidget window;
    QWidget* root = nullptr;
    PriceSearchEditPrice* panel = nullptr;
    QList<PriceSearchEditPriceSubmission> submissions;
    int cancels = 0;
    int opens = 0;

    PriceSearchEditPriceInputs inputs(bool preview = false, const QString& unit = QStringLiteral("CWT"))
    {
        PriceSearchEditPriceInputs in;
        // This price is shown only in preview, as "1,234.50" for CWT. In edit mode the price field
        // starts empty unless an earlier price is given.
        in.currentPrice = 1234.5;
        in.defaultZip = QStringLiteral("60601");
        in.unit = unit;
        // Written in lower case while the tests pass "LB", so the rows expecting four decimals
        // also depend on the match ignoring case.
        in.fourDecimalUnits = {QStringLiteral("lb")};
        // The callbacks capture the rig's address, so a rig must stay where it was created and
        // cannot be copied once its inputs are in use.
        in.onSubmit = [this](const PriceSearchEditPriceSubmission& s) { submissions << s; };
        in.onCancel = [this] { ++cancels; };
        in.onOpen = [this] { ++opens; };
        in.preview = preview;
        return in;
    }

    void build(PriceSearchEditPriceInputs in)
    {
        window.resize(1366, 768);
        auto* outer = new QHBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        root = new QWidget(&window);
        root->setObjectName(QStringLiteral("appRoot"));
        new UiScale(root);
        outer->addWidget(root);
        auto* row = new QHBoxLayout(root);
        // The stretch pushes the panel to the right edge, and the layout keeps it at the top. The
        // lower left of the window stays empty, which the test that clicks beside the menu relies
        // on.
        row->addStretch(1);
        // Created without a parent; adding it to the row layout makes root its parent, so it is
        // deleted with the window.
        panel = new PriceSearchEditPrice(std::move(in));
        row->addWidget(panel, 0, Qt::AlignTop);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Qt gives keyboard focus only to widgets of the active window, and the tests below depend
        // on hasFocus().
        QApplication::setActiveWindow(&window);
    }

    KitLineEdit* price() const { return panel->inputCluster()->priceField()->editor(); }
    KitLineEdit* zip() const { return panel->inputCluster()->zipField()->editor(); }
    KitLineEdit* quantity() const { return panel->inputCluster()->quantityField()->editor(); }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Goes to whichever widget has focus at that moment, so a run of Tab presses follows the focus
    // from stop to stop.
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(focused(), Qt::Key(k), mods); }
    // Moving focus also takes it from the previous field, which then reformats its text. Tests use
    // this to finish an edit as well as to begin one.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w->hasFocus());
    }
};

// A name other than "price" or "zip" yields the quantity field, so a mistyped name in a data row
// would test the wrong input.
KitLineEdit* fieldOf(EditPanelRig& rig, const QString& name)
{
    if (name == QLatin1String("price"))
        return rig.price();
    if (name == QLatin1String("zip"))
        return rig.zip();
    return rig.quantity();
}

} // namespace

class TestPriceEditPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void previewShowsTheRowPriceAndAsksToOpen()
    {
        EditPanelRig rig;
        PriceSearchEditPriceInputs in = rig.inputs(true, QStringLiteral("LB"));
        // Has five decimals so that rounding shows: 0.61237 becomes 0.6124 at four places.
        in.currentPrice = 0.61237;
        rig.build(in);
        QCOMPARE(rig.panel->size(), QSize(scaledPx(234, UiScale::of(rig.panel)), scaledPx(88, UiScale::of(rig.panel))));
        QCOMPARE(rig.panel->priceText(), QStringLiteral("0.6124")); // four decimals for lb
        QCOMPARE(rig.panel->inputCluster()->priceField()->hint(), QStringLiteral("0.6124"));
        QCOMPARE(rig.panel->zipText(), QStringLiteral("60601"));
        QVERIFY(rig.panel->openLayer()->isVisible());
        QVERIFY(!rig.panel->submitButton()->isVisible());
        QVERIFY(!rig.panel->cancelButton()->isVisible());
        // The click layer covers the inputs: a click on the price opens the editor.
        ferrolyn::test::clickAt(&rig.window, rig.price()->mapTo(&rig.window, rig.price()->rect().center()));
        QCOMPARE(rig.opens, 1);
        QVERIFY(!rig.price()->hasFocus()); // not even as the window's first focus
    }

    void unitOutsideTheMenuIsKept()
    {
        EditPanelRig rig;
        rig.build(rig.inputs(false, QStringLiteral("NTON")));
        QCOMPARE(rig.panel->unit(), QStringLiteral("NTON"));
        PriceEditUnitDropdown* unit = rig.panel->inputCluster()->unitDropdown();
        QCOMPARE(unit->current(), QStringLiteral("NTON"));
        // The foreign unit is shown as the current one but is not added to the choices.
        QCOMPARE(unit->choices(), (QStringList{"PC", "LB", "CWT", "FT"}));
    }

    // Each row gives the text as typed, after Tab has moved on to the ZIP field, and after
    // Shift+Tab has come back.
    void leavingThePriceFieldFormats_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("blurred");
        QTest::addColumn<QString>("refocused");
        // Rounding on leaving changes the value for good: 1200.456 becomes 1,200.46, and coming
        // back removes only the comma, not the rounding.
        QTest::newRow("CWT rounds to two decimals") << "CWT" << "1200.456" << "1,200.46" << "1200.46";
        // Four decimals are a maximum here, not a fixed width: 1200.456 is not padded to
        // 1200.4560.
        QTest::newRow("LB keeps four decimals") << "LB" << "1200.456" << "1,200.456" << "1200.456";
        QTest::newRow("trailing zero") << "CWT" << "2.50" << "2.5" << "2.5";
        QTest::newRow("whole number grouped") << "FT" << "1500" << "1,500" << "1500";
        QTest::newRow("a lone point empties the field") << "CWT" << "." << "" << "";
    }
    void leavingThePriceFieldFormats()
    {
        QFETCH(QString, unit);
        QFETCH(QString, typed);
        QFETCH(QString, blurred);
        QFETCH(QString, refocused);
        EditPanelRig rig;
        rig.build(rig.inputs(false, unit));
        QTRY_VERIFY(rig.price()->hasFocus()); // focused after the first frame
        QTest::keyClicks(rig.price(), typed);
        QCOMPARE(rig.panel->priceText(), typed);
        QVERIFY(rig.panel->submitButton()->isVisible()); // shows as soon as anything is typed
        // A lone point counts as typed text, so the submit button is showing, yet neither Return
        // nor a click may send anything. Focus then returns to the price field so that the Tab
        // below starts from there.
        if (typed == QLatin1String(".")) {
            QTest::keyClick(rig.price(), Qt::Key_Return);
            QTest::mouseClick(rig.panel->submitButton(), Qt::LeftButton);
            QVERIFY(rig.submissions.isEmpty());
            rig.focus(rig.price());
        }
        rig.key(Qt::Key_Tab);
        QVERIFY(rig.zip()->hasFocus());
        QCOMPARE(rig.panel->priceText(), blurred);
        // The button follows the text left after formatting: it goes away again when the lone
        // point has been emptied out.
        QCOMPARE(rig.panel->submitButton()->isVisible(), !blurred.isEmpty());
        rig.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(rig.price()->hasFocus());
        QCOMPARE(rig.panel->priceText(), refocused);
    }

    void inputRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Refused characters are skipped one by one and typing carries on: from "a1,$-2.5" the 1,
        // 2, point and 5 remain, giving "12.5".
        QTest::newRow("price drops letters, commas, dollars and minus") << "price" << "a1,$-2.5" << "12.5";
        QTest::newRow("price refuses a ninth character") << "price" << "123456789" << "12345678";
        // The filter looks at single characters, not at whether the whole text is a number.
        QTest::newRow("price takes more than one point") << "price" << "1.2.3" << "1.2.3";
        // The letter does not use up a place: "7a70011" leaves 770011, and the sixth digit is
        // refused, giving 77001.
        QTest::newRow("ZIP refuses letters and a sixth digit") << "zip" << "7a70011" << "77001";
        // Only the point is dropped. The digit after it stays, so 12.5 turns into 125.
        QTest::newRow("quantity refuses a point") << "quantity" << "12.5" << "125";
        QTest::newRow("quantity refuses a ninth digit") << "quantity" << "123456789" << "12345678";
    }
    void inputRules()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        EditPanelRig rig;
        rig.build(rig.inputs());
        KitLineEdit* edit = fieldOf(rig, field);
        rig.focus(edit);
        // The ZIP field starts out with 60601, already at its limit of five digits, so it has to
        // be emptied before the typed text can show the rule.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        // Read while the field still has focus, so the text has no grouping commas yet.
        QCOMPARE(edit->controller()->text(), kept);
    }

    void submitsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("zip"); // "-" = clear the field
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("chooseLb");
        QTest::addColumn<double>("sentPrice");
        QTest::addColumn<QString>("sentZip");
        QTest::addColumn<QString>("sentUnit");
        QTest::addColumn<std::optional<double>>("sentQuantity");
        QTest::newRow("cleared ZIP sends the default, quantity 0 is absent")
            << "1200.5" << "-" << "0" << false << 1200.5 << "60601" << "CWT" << std::optional<double>();
        // The quantity has turned into "1,250" by the time it is sent, so the comma must be
        // removed before it is read as 1250.
        QTest::newRow("grouped quantity") << "12" << "77001" << "1250" << false << 12.0 << "77001" << "CWT"
                                          << std::optional<double>(1250);
        QTest::newRow("unit chosen in the menu") << "0.5" << "" << "" << true << 0.5 << "60601" << "LB"
                                                 << std::optional<double>();
    }
    // Fills the fields in Tab order and submits from the price field. An empty zip or quantity
    // column means that the field is left untouched, which differs from "-", where the ZIP is
    // deleted.
    void submitsWhatWasTyped()
    {
        QFETCH(QString, price);
        QFETCH(QString, zip);
        QFETCH(QString, quantity);
        QFETCH(bool, chooseLb);
        QFETCH(double, sentPrice);
        QFETCH(QString, sentZip);
        QFETCH(QString, sentUnit);
        QFETCH(std::optional<double>, sentQuantity);
        EditPanelRig rig;
        rig.build(rig.inputs());
        QTRY_VERIFY(rig.price()->hasFocus());
        QTest::keyClicks(rig.price(), price);
        rig.key(Qt::Key_Tab);
        // While the ZIP field has focus it may stay empty and shows only the hint. The default is
        // put in once focus leaves it.
        if (zip == QLatin1String("-")) {
            rig.zip()->selectAll();
            QTest::keyClick(rig.zip(), Qt::Key_Backspace);
            QCOMPARE(rig.panel->zipText(), QString());
            QVERIFY(rig.panel->inputCluster()->zipField()->hintShown()); // the search's ZIP as hint
        } else if (!zip.isEmpty()) {
            rig.zip()->selectAll();
            QTest::keyClicks(rig.zip(), zip);
        }
        if (!quantity.isEmpty()) {
            rig.focus(rig.quantity());
            QTest::keyClicks(rig.quantity(), quantity);
        }
        if (chooseLb) {
            PriceEditUnitDropdown* unit = rig.panel->inputCluster()->unitDropdown();
            QTest::mouseClick(unit, Qt::LeftButton);
            QTRY_VERIFY(unit->menu());
            QWidget* menu = unit->menu();
            // The four rows share the height equally, so 3/8 is the middle of the second one, LB.
            // In a menu 160 high that is y = 60, within 40 to 80.
            QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(menu->width() / 2, menu->height() * 3 / 8)); // row 2 of 4
            QVERIFY(!unit->isOpen());
            QCOMPARE(rig.panel->unit(), QStringLiteral("LB"));
        }
        // Leaving the last edited field lets it finish first: an empty ZIP is refilled and a
        // quantity is grouped before Return submits.
        rig.focus(rig.price());
        QTest::keyClick(rig.price(), Qt::Key_Return);
        QCOMPARE(rig.submissions.size(), 1);
        const PriceSearchEditPriceSubmission& s = rig.submissions[0];
        QCOMPARE(s.price, sentPrice);
        QCOMPARE(s.zip, sentZip);
        QCOMPARE(s.unit, sentUnit);
        QCOMPARE(s.quantity, sentQuantity);
        // The panel neither clears nor closes itself.
        QVERIFY(!rig.panel->priceText().isEmpty());
        QVERIFY(rig.panel->cancelButton()->isVisible());
    }

    void emptyZipIsRefilledOnLeaving()
    {
        EditPanelRig rig;
        rig.build(rig.inputs());
        rig.focus(rig.zip());
        rig.zip()->selectAll();
        QTest::keyClick(rig.zip(), Qt::Key_Backspace);
        // Tab takes focus out of the empty ZIP field, and that is what brings the default back,
        // without any submission.
        rig.key(Qt::Key_Tab);
        QVERIFY(rig.quantity()->hasFocus());
        QCOMPARE(rig.panel->zipText(), QStringLiteral("60601"));
        QTest::keyClicks(rig.quantity(), "1250");
        rig.key(Qt::Key_Tab);
        QCOMPARE(rig.panel->quantityText(), QStringLiteral("1,250"));
    }

    void tabRing_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("forward"); // focus after each Tab from the quantity field
        // The submit button is hidden while there is no price, and the ring has to skip it. Tab
        // after cancel wraps round to the price field.
        QTest::newRow("no price: cancel follows quantity") << "" << QStringList{"cancel", "price"};
        QTest::newRow("with a price: submit, then cancel") << "12" << QStringList{"submit", "cancel", "price"};
    }
    void tabRing()
    {
        QFETCH(QString, price);
        QFETCH(QStringList, forward);
        EditPanelRig rig;
        rig.build(rig.inputs());
        QTRY_VERIFY(rig.price()->hasFocus());
        QTest::keyClicks(rig.price(), price);
        // Starts at the quantity field, the last stop before the buttons, so the first Tab shows
        // whether submit is part of the ring.
        rig.focus(rig.quantity());
        auto name = [&](QWidget* w) -> QString {
            if (w == rig.price())
                return QStringLiteral("price");
            if (w == rig.zip())
                return QStringLiteral("zip");
            if (w == rig.quantity())
                return QStringLiteral("quantity");
            if (w == rig.panel->submitButton())
                return QStringLiteral("submit");
            if (w == rig.panel->cancelButton())
                return QStringLiteral("cancel");
            // Gives a readable name in the failure message when focus lands outside the known
            // stops.
            return QStringLiteral("elsewhere");
        };
        for (const QString& expected : forward) {
            rig.key(Qt::Key_Tab);
            QCOMPARE(name(rig.focused()), expected);
        }
        // Both data rows end on the price field, the first stop, so one step back must wrap to
        // cancel whether or not submit is showing.
        rig.key(Qt::Key_Backtab, Qt::ShiftModifier); // from the price field back round to the end
        QCOMPARE(name(rig.focused()), QStringLiteral("cancel"));
    }

    void spaceActivatesTheFocusedButton()
    {
        EditPanelRig rig;
        rig.build(rig.inputs());
        QTRY_VERIFY(rig.price()->hasFocus());
        QTest::keyClicks(rig.price(), "9");
        rig.focus(rig.panel->submitButton());
        QVERIFY(static_cast<PriceEditSubmitButton*>(rig.panel->submitButton())->isFocused());
        // Submitting leaves the panel open, so the same rig can go on to test the cancel button.
        QTest::keyClick(rig.panel->submitButton(), Qt::Key_Space);
        QCOMPARE(rig.submissions.size(), 1);
        rig.focus(rig.panel->cancelButton());
        QCOMPARE(rig.panel->cancelButton()->textColor(), QColor(0xFFC3C4CA));
        QTest::keyClick(rig.panel->cancelButton(), Qt::Key_Space);
        QCOMPARE(rig.cancels, 1);
        // Under the pointer "CANCEL" is blue, focus or not.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(rig.panel->cancelButton(), &enter);
        QCOMPARE(rig.panel->cancelButton()->textColor(), QColor(0xFF10BBFF));
    }

    void reopensWithEarlierFeedback_data()
    {
        QTest::addColumn<double>("earlierQuantity");
        QTest::addColumn<QString>("quantityText");
        QTest::newRow("whole quantity") << 12.0 << "12";
        // A whole quantity is shown without decimals, while a fractional one is padded to two:
        // 12.5 reads "12.50".
        QTest::newRow("fractional quantity") << 12.5 << "12.50";
    }
    void reopensWithEarlierFeedback()
    {
        QFETCH(double, earlierQuantity);
        QFETCH(QString, quantityText);
        EditPanelRig rig;
        PriceSearchEditPriceInputs in = rig.inputs();
        in.earlierPrice = 1200.5;
        // Differs from the default 60601, so the check below shows that the earlier ZIP takes
        // precedence.
        in.earlierZip = QStringLiteral("77002");
        in.earlierQuantity = earlierQuantity;
        rig.build(in);
        QCOMPARE(rig.panel->zipText(), QStringLiteral("77002"));
        QCOMPARE(rig.panel->quantityText(), quantityText);
        // The wait must come before the price check, because the text loses its grouping comma
        // only when the field gets focus.
        QTRY_VERIFY(rig.price()->hasFocus());
        // Formatted for the configured unit at start, stripped for editing once focused.
        QCOMPARE(rig.panel->priceText(), QStringLiteral("1200.50"));
        // An earlier price is enough to show the button; nothing has been typed yet.
        QVERIFY(rig.panel->submitButton()->isVisible());
    }

    void modeChanges()
    {
        EditPanelRig rig;
        PriceSearchEditPriceInputs in = rig.inputs(true);
        rig.build(in);
        QCOMPARE(rig.panel->priceText(), QStringLiteral("1,234.50"));
        // The same inputs object is reused with only the mode changed, so later differences come
        // from the switch and not from new values.
        in.preview = false;
        rig.panel->setInputs(in);
        // Switching to edit mode empties the field rather than offering the current price for
        // editing.
        QCOMPARE(rig.panel->priceText(), QString());
        QTRY_VERIFY(rig.price()->hasFocus());
        QVERIFY(!rig.panel->openLayer()->isVisible());
        QTest::keyClicks(rig.price(), "7");
        rig.focus(rig.quantity());
        QTest::keyClicks(rig.quantity(), "30");
        rig.focus(rig.zip());
        rig.zip()->selectAll();
        QTest::keyClicks(rig.zip(), "77003");
        // Picks the unit directly, without opening the menu.
        rig.panel->inputCluster()->unitDropdown()->choose(QStringLiteral("FT"));
        in.preview = true;
        // These inputs still carry ZIP 60601 and unit CWT. The switch restores the row's price and
        // drops the quantity, but must not put those two back over the edits.
        rig.panel->setInputs(in);
        QCOMPARE(rig.panel->priceText(), QStringLiteral("1,234.50"));
        QCOMPARE(rig.panel->quantityText(), QString());
        // ZIP and unit stay as the buyer left them.
        QCOMPARE(rig.panel->zipText(), QStringLiteral("77003"));
        QCOMPARE(rig.panel->unit(), QStringLiteral("FT"));
        QVERIFY(rig.panel->openLayer()->isVisible());
        QVERIFY(!rig.panel->cancelButton()->isVisible());
    }

    void unitMenuClosesOnAClickBeside()
    {
        EditPanelRig rig;
        rig.build(rig.inputs());
        PriceEditUnitDropdown* unit = rig.panel->inputCluster()->unitDropdown();
        QTest::mouseClick(unit, Qt::LeftButton);
        QTRY_VERIFY(unit->menu());
        QVERIFY(unit->menu()->isVisible());
        // Lies near the bottom left of the 1366 by 768 window, away from the panel and its menu at
        // the top right.
        ferrolyn::test::clickAt(&rig.window, QPoint(20, 700));
        QTRY_VERIFY(!unit->isOpen());
        // Closing the menu this way chooses nothing, so the unit is still the one from the inputs.
        QCOMPARE(rig.panel->unit(), QStringLiteral("CWT"));
        // A second click on the dropdown toggles it shut.
        QTest::mouseClick(unit, Qt::LeftButton);
        QTRY_VERIFY(unit->isOpen());
        QTest::mouseClick(unit, Qt::LeftButton);
        QVERIFY(!unit->isOpen());
        // The page going out of view closes an open menu.
        QTest::mouseClick(unit, Qt::LeftButton);
        QTRY_VERIFY(unit->isOpen());
        // Only the panel is hidden while the window stays up, so the menu has to notice that its
        // owner went out of view.
        rig.panel->hide();
        QTRY_VERIFY(!unit->isOpen());
    }
};

FERROLYN_TEST_MAIN(TestPriceEditPanel)
#include "tst_price_edit_panel.moc"
