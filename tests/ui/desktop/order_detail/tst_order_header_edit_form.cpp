// The buyer's header edit form in the app's window tree: the PO name's limit
// and commit rule, the address block's one commit per visit, its saved-address
// list and state menu, the locks under the keyboard, the inert date control,
// and the form kept by the pane across new inputs.

#include "support/fake_clock.h"
#include "ui/desktop/common/create_po_state_picker.h"
#include "ui/desktop/order_detail/order_detail_pane.h"
#include "ui/desktop/order_detail/order_header_edit_form.h"
#include "ui/desktop/primitives/field_error_tooltip.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"

#include "order_form_test_support.h"
#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;
using ferrolyn::test::clickAt;
using ferrolyn::test::formShot;
using ferrolyn::test::showFormWindow;

using ferrolyn::test::settleForms;

namespace {

OrderDetailsAddress dallas()
{
    return OrderDetailsAddress{QStringLiteral("1 Main St"), std::nullopt, QStringLiteral("Dallas"), QStringLiteral("TX"),
                               QStringLiteral("75201")};
}

// The state argument must be a real C string, since its first character is read. Passing "" leaves
// the option's state unset, which is how pickingASavedAddressFillsEveryField builds an address
// without one.
AddressSavedOption saved(const char* id, const char* line1, const char* city, const char* state, const char* zip)
{
    AddressSavedOption o;
    o.id = QString::fromLatin1(id);
    o.value.address1 = QString::fromLatin1(line1);
    o.value.city = QString::fromLatin1(city);
    if (*state)
        o.value.state = QString::fromLatin1(state);
    o.value.zip = QString::fromLatin1(zip);
    return o;
}

// The first Monday-to-Friday day at least `days` ahead (the calendar offers business days).
QDate weekdayAhead(int days)
{
    // Qt numbers the days from Monday as 1 to Sunday as 7, so a Saturday moves on two days and a
    // Sunday one. The result is at most two days later than asked.
    QDate d = QDate::currentDate().addDays(days);
    while (d.dayOfWeek() > 5)
        d = d.addDays(1);
    return d;
}




// The form in the app's tree, with every hand-back recorded.
struct FormRig {
    // The records outlive the window: tearing it down ends a focused field's visit.
    QStringList events; // in call order
    QStringList poChanges;
    QStringList poCommits;
    QList<OrderDetailsAddress> changes;
    QList<OrderDetailsAddress> commits;
    QList<QDate> picked;
    int noDateTaps = 0;
    // Members are destroyed in reverse order, so this has to stay below the lists and the counter
    // that the callbacks write to.
    AppWindowTree tree;
    // Owned by tree.page through Qt parenting. The pointer is not cleared on deletion, so a test
    // that deletes the form must go on through tree alone.
    OrderDetailsEditMode* form = nullptr;

    explicit FormRig(OrderDetailsEditModeInputs in = base(), int width = 1366) : tree(width, 800)
    {
        // The callbacks have to be in the inputs before the form is constructed from them. The
        // parameter is taken by value, so the caller's copy stays unwired.
        wire(in);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(16, 16, 16, 16);
        form = new OrderDetailsEditMode(in, tree.page);
        layout->addWidget(form);
        layout->addStretch(1);
        // The scale is refreshed only once the window has been shown, ahead of the tests that
        // compare scaled pixel distances.
        if (showFormWindow(tree.window))
            tree.scale->refresh();
    }
    // Holds no saved addresses, locks, disputes or state list, so a test sets just the input it is
    // about and leaves the rest alone.
    static OrderDetailsEditModeInputs base()
    {
        OrderDetailsEditModeInputs in;
        in.poName = QStringLiteral("Job 12");
        in.deliveryDate = QDate(2026, 1, 5);
        in.deliveryAddress = dallas();
        in.counterpartyName = QStringLiteral("Sam Seller");
        in.counterpartyCompanyName = QStringLiteral("Steel Co");
        in.poCreateDate = QDateTime(QDate(2025, 12, 1), QTime(9, 5));
        in.firstDeliveryDate = QDate::currentDate();
        // The two days are 5 and 12 ahead, thus on the same weekday, and a weekend moves both
        // equally. They stay distinct and one week apart whatever day the test runs.
        in.allowedDeliveryDates = {weekdayAhead(5), weekdayAhead(12)};
        return in;
    }
    // Overwrites the seven callbacks, so one that a test sets itself would be lost. The lambdas
    // hold this, so the rig must stay at its address while the form lives. Date picks and taps
    // without dates are kept out of events, which orders only the PO name, address and
    // saved-address calls.
    void wire(OrderDetailsEditModeInputs& in)
    {
        in.onPoNameChanged = [this](const QString& t) {
            poChanges << t;
            events << QStringLiteral("poChanged");
        };
        in.onPoNameCommitted = [this](const QString& t) {
            poCommits << t;
            events << QStringLiteral("poCommitted");
        };
        in.onDeliveryDatePicked = [this](const QDate& d) { picked << d; };
        in.onAddressChanged = [this](const OrderDetailsAddress& a) {
            changes << a;
            events << QStringLiteral("addressChanged");
        };
        in.onAddressCommitted = [this](const OrderDetailsAddress& a) {
            commits << a;
            events << QStringLiteral("addressCommitted");
        };
        in.onSavedAddressSelected = [this](const AddressSavedOption& o) {
            events << QStringLiteral("saved:") + o.id;
        };
        in.onNoDeliveryDates = [this] { ++noDateTaps; };
    }
    // New inputs from base() come with empty callbacks, so they are wired again here. Without
    // that, a check that nothing was handed back after an update would pass for the wrong reason.
    void setInputs(OrderDetailsEditModeInputs in)
    {
        wire(in);
        form->setInputs(std::move(in));
        settleForms();
    }
    OrderAddressBlock* block() const { return form->addressBlock(); }
    KitLineEdit* field(OrderAddressField f) const { return block()->field(f); }
    // The mouse reason matters: a Qt line edit selects its whole text when focus comes by Tab, and
    // typing would then replace the text. Tests such as fieldsUnderFocusKeepTheirText count on
    // typed keys being added to what is there.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::MouseFocusReason);
        settleForms();
    }
    // The key goes to the given widget, which should hold the focus already. Where the focus lands
    // is left for the caller to check, since the tab order is part of what is tested.
    void tab(QWidget* from)
    {
        QTest::keyClick(from, Qt::Key_Tab);
        settleForms();
    }
    QPoint centreInWindow(QWidget* w) const { return w->mapTo(&tree.window, w->rect().center()); }
};

} // namespace

class TestOrderHeaderEditForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void poNameKeepsTwentyCharacters();
    void poNameCommit_data();
    void poNameCommit();
    void poNameFollowsThePaneUnderTheCaret();
    void addressVisitCommitsOnceWithTheEnteredAddress();
    void fieldsUnderFocusKeepTheirText();
    void savedAddressListFollowsTheActiveField();
    void pickingASavedAddressFillsEveryField();
    void noSavedAddressesOpenNothing();
    void lineLockKeepsStateAndZipUnderTheKeyboard();
    void tenantLockDimsAndRefusesEveryField();
    void stateMenuStaysInsideTheWindow_data();
    void stateMenuStaysInsideTheWindow();
    void pickingAStateReportsTheAddress();
    void zipErrorIsShownAndAnnounced();
    void inertDateControlReportsATap();
    void disputesReplaceRows();
    void releaseRemovesOpenLayers();
    void paneKeepsTheFormAcrossNewValues();
    void replacedPaneKeepsTheOpenVisit_data();
    void replacedPaneKeepsTheOpenVisit();
};

void TestOrderHeaderEditForm::poNameKeepsTwentyCharacters()
{
    FormRig rig;
    KitLineEdit* po = rig.form->poNameField();
    rig.focus(po);
    po->selectAll();
    QTest::keyClick(po, Qt::Key_Backspace);
    // These are twenty letters, A to T, which fill the field exactly. The U that follows is the
    // twenty-first and has to be dropped without disturbing the others.
    QTest::keyClicks(po, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    QTest::keyClicks(po, QStringLiteral("U"));
    QCOMPARE(rig.form->poNameText(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    // Emptied again, because a full field would leave the paste no room and hide how it is cut.
    po->selectAll();
    QTest::keyClick(po, Qt::Key_Backspace);
    // Thirty-one characters: the paste is cut to its first twenty, the digits 0 to 9 twice, rather
    // than refused as a whole.
    QGuiApplication::clipboard()->setText(QStringLiteral("0123456789012345678901234567890"));
    QTest::keyClick(po, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(rig.form->poNameText(), QStringLiteral("01234567890123456789"));
    // The hand-back has to carry the cut text as well, not the raw clipboard content.
    QCOMPARE(rig.poChanges.last(), QStringLiteral("01234567890123456789"));
}

void TestOrderHeaderEditForm::poNameCommit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("keys"); // texts typed; "<" is a backspace
    QTest::addColumn<QStringList>("commits");
    // The commit hands back the name the visit started with, not the new one. Typing 3 makes the
    // field read "Job 123", yet the expected commit is "Job 12"; the new text travels through
    // onPoNameChanged.
    QTest::newRow("changed") << QStringLiteral("Job 12") << QStringList{QStringLiteral("3")}
                             << QStringList{QStringLiteral("Job 12")};
    // Two letters and two backspaces end at "Job 12" again. The rule compares the text at the
    // start and the end of the visit, so keystrokes alone do not cause a commit.
    QTest::newRow("typed and deleted back") << QStringLiteral("Job 12")
                                            << QStringList{QStringLiteral("xy"), QStringLiteral("<"), QStringLiteral("<")}
                                            << QStringList{};
    // The field holds "Job 12" and two blanks, which trim back to the remembered "Job 12", so
    // nothing is committed.
    QTest::newRow("only trailing blanks") << QStringLiteral("Job 12") << QStringList{QStringLiteral("  ")}
                                          << QStringList{};
    QTest::newRow("left unchanged") << QStringLiteral("Job 12") << QStringList{} << QStringList{};
    // Only the current text is trimmed: a remembered blank makes a commit even unchanged.
    QTest::newRow("remembered blank") << QStringLiteral("Job 12 ") << QStringList{}
                                      << QStringList{QStringLiteral("Job 12 ")};
}

void TestOrderHeaderEditForm::poNameCommit()
{
    QFETCH(QString, start);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, commits);
    OrderDetailsEditModeInputs in = FormRig::base();
    in.poName = start;
    FormRig rig(in);
    KitLineEdit* po = rig.form->poNameField();
    rig.focus(po);
    // Puts the caret at the end without selecting, so that typed text is appended and each "<"
    // removes one character of it.
    po->end(false);
    for (const QString& k : keys) {
        if (k == QLatin1String("<"))
            QTest::keyClick(po, Qt::Key_Backspace);
        else
            QTest::keyClicks(po, k);
    }
    // Typing on its own must not commit; only the loss of focus below may.
    QCOMPARE(rig.poCommits, QStringList{});
    rig.focus(rig.field(OrderAddressField::city)); // focus really leaves the field
    QCOMPARE(rig.poCommits, commits);
}

void TestOrderHeaderEditForm::poNameFollowsThePaneUnderTheCaret()
{
    FormRig rig;
    KitLineEdit* po = rig.form->poNameField();
    rig.focus(po);
    QTest::keyClicks(po, QStringLiteral("7"));
    // Drops the change reported for the typed 7, so that the last check sees only what the pane
    // update causes.
    rig.poChanges.clear();
    OrderDetailsEditModeInputs next = FormRig::base();
    next.poName = QStringLiteral("Undone");
    rig.setInputs(next);
    QVERIFY(po->hasFocus());
    // The PO name takes the pane's value even while it has the focus, and the typed 7 is lost. The
    // address fields do the opposite, see fieldsUnderFocusKeepTheirText.
    QCOMPARE(po->text(), QStringLiteral("Undone"));
    QCOMPARE(rig.poChanges, QStringList{}); // a pane value is not a hand-back
}

void TestOrderHeaderEditForm::addressVisitCommitsOnceWithTheEnteredAddress()
{
    FormRig rig;
    KitLineEdit* a1 = rig.field(OrderAddressField::address1);
    rig.focus(a1);
    a1->selectAll();
    QTest::keyClicks(a1, QStringLiteral("9 Elm St"));
    rig.tab(a1);
    QVERIFY(rig.field(OrderAddressField::address2)->hasFocus());
    rig.tab(rig.field(OrderAddressField::address2));
    KitLineEdit* city = rig.field(OrderAddressField::city);
    QVERIFY(city->hasFocus());
    city->selectAll();
    QTest::keyClicks(city, QStringLiteral("Plano"));
    // Tab from City goes straight to the zip field; the state control between them is not a stop.
    rig.tab(city);
    QVERIFY(rig.field(OrderAddressField::zip)->hasFocus());
    QCOMPARE(rig.commits.size(), 0); // moving between the fields is one visit
    rig.focus(rig.form->poNameField());
    QCOMPARE(rig.commits.size(), 1);
    // As with the PO name, the commit carries the address from the start of the visit. The edited
    // one has already gone out through onAddressChanged.
    QCOMPARE(rig.commits.first(), dallas());
    // A change report holds the complete address, so the last one shows both edits together with
    // the state that was never touched.
    QCOMPARE(rig.changes.last().line1, QStringLiteral("9 Elm St"));
    QCOMPARE(rig.changes.last().city, QStringLiteral("Plano"));
    QCOMPARE(rig.changes.last().stateCode, QStringLiteral("TX"));

    // A visit without a change commits nothing.
    rig.focus(rig.field(OrderAddressField::address2));
    // The fields still differ from the address the rig began with, so the count can stay at 1 only
    // if this visit is measured from its own start.
    rig.focus(rig.form->poNameField());
    QCOMPARE(rig.commits.size(), 1);
}

void TestOrderHeaderEditForm::fieldsUnderFocusKeepTheirText()
{
    FormRig rig;
    KitLineEdit* city = rig.field(OrderAddressField::city);
    rig.focus(city);
    QTest::keyClicks(city, QStringLiteral("x"));
    OrderDetailsEditModeInputs next = FormRig::base();
    next.deliveryAddress.city = QStringLiteral("Austin");
    next.deliveryAddress.line1 = QStringLiteral("2 Oak Ave");
    rig.setInputs(next);
    // The guard works field by field: City has the focus and keeps "Dallasx" over the incoming
    // "Austin", while Address 1 in the same block takes its new value.
    QCOMPARE(city->text(), QStringLiteral("Dallasx"));
    QCOMPARE(rig.field(OrderAddressField::address1)->text(), QStringLiteral("2 Oak Ave"));
}

void TestOrderHeaderEditForm::savedAddressListFollowsTheActiveField()
{
    OrderDetailsEditModeInputs in = FormRig::base();
    // With all fields blank there is no text to filter by, so the first focus lists the three
    // options.
    in.deliveryAddress = OrderDetailsAddress{};
    in.savedAddresses = {saved("a", "12 Elm St", "Austin", "TX", "73301"), saved("b", "4 Pine Rd", "Elmhurst", "IL", "60126"),
                         saved("c", "8 Bay Dr", "Tampa", "FL", "33601")};
    FormRig rig(in);
    OrderAddressBlock* block = rig.block();
    KitLineEdit* a1 = rig.field(OrderAddressField::address1);
    rig.focus(a1);
    QVERIFY(block->autocompleteOpen());
    QCOMPARE(block->autocompleteMatches().size(), size_t(3));
    // "ELM" finds option a by its street, "12 Elm St", and option b by its city, "Elmhurst".
    // Option c has it in neither and drops out.
    QTest::keyClicks(a1, QStringLiteral("ELM"));
    settleForms();
    QStringList ids;
    for (const auto& o : block->autocompleteMatches())
        ids << o.id;
    QCOMPARE(ids, (QStringList{QStringLiteral("a"), QStringLiteral("b")})); // address 1 or city, any case
    QTest::keyClicks(a1, QStringLiteral("zz"));
    settleForms();
    // With no match left for "ELMzz" the list closes instead of staying open empty. Deleting the
    // two letters has to bring it back without a new focus.
    QVERIFY(!block->autocompleteOpen());
    QTest::keyClick(a1, Qt::Key_Backspace);
    QTest::keyClick(a1, Qt::Key_Backspace);
    settleForms();
    QVERIFY(block->autocompleteOpen());

    formShot(rig.tree.window, QStringLiteral("form-saved-list-1366"));
    rig.focus(rig.field(OrderAddressField::city));
    // City is blank too, so the list opens again and now belongs to that field.
    QCOMPARE(block->activeAutocompleteField(), std::optional(AddressAutocompleteField::City));
    QWidget* panel = block->autocompletePanel();
    QVERIFY(panel && panel->isVisible());
    // Measured from the line edit's parent widget, whose bottom edge the panel hangs from, not
    // from the line edit itself.
    const QPoint cityBottom = rig.field(OrderAddressField::city)->parentWidget()->mapTo(
        &rig.tree.window, QPoint(0, rig.field(OrderAddressField::city)->parentWidget()->height()));
    // geometry() is relative to the panel's parent while cityBottom is in window coordinates. The
    // two agree only as long as that parent shares the window's origin.
    QCOMPARE(panel->geometry().top(), cityBottom.y() + rig.tree.scale->px(4));
    rig.tab(rig.field(OrderAddressField::city));
    QVERIFY(rig.field(OrderAddressField::zip)->hasFocus());
    // The zip field has no list of its own, so moving there closes the one from City.
    QVERIFY(!block->autocompleteOpen());
}

void TestOrderHeaderEditForm::pickingASavedAddressFillsEveryField()
{
    OrderDetailsEditModeInputs in = FormRig::base();
    in.savedAddresses = {saved("a", "12 Elm St", "Austin", "", "73301")};
    in.deliveryAddress.line1.clear(); // an empty Address 1 lists every saved address
    FormRig rig(in);
    rig.focus(rig.field(OrderAddressField::address1));
    QWidget* panel = rig.block()->autocompletePanel();
    QVERIFY(panel);
    QWidget* row = nullptr;
    // A row is recognised by its accessible name, made of street, city and zip. The missing state
    // leaves no gap or extra comma in it.
    for (QWidget* w : panel->findChildren<QWidget*>())
        if (w->accessibleName() == QStringLiteral("12 Elm St, Austin, 73301"))
            row = w;
    QVERIFY(row);
    // Focusing the field may have recorded events already; from here on the first entries belong
    // to the click.
    rig.events.clear();
    clickAt(&rig.tree.window, rig.centreInWindow(row));
    settleForms();
    // The saved option must be reported before the address it produces. Only the first two events
    // are fixed, so later ones do not matter here.
    QCOMPARE(rig.events.mid(0, 2), (QStringList{QStringLiteral("saved:a"), QStringLiteral("addressChanged")}));
    const OrderDetailsAddress a = rig.changes.last();
    // The option replaces the address as a whole. Its missing state clears the earlier TX instead
    // of leaving a Texas code on the new address.
    QCOMPARE(a, (OrderDetailsAddress{QStringLiteral("12 Elm St"), std::nullopt, QStringLiteral("Austin"), QString(),
                                     QStringLiteral("73301")}));
    // No selection is an empty optional, which is not the same as an optional holding an empty
    // string.
    QCOMPARE(rig.block()->selectedStateCode(), std::optional<QString>());
    QVERIFY(!rig.block()->autocompleteOpen());
    QCOMPARE(rig.field(OrderAddressField::zip)->text(), QStringLiteral("73301"));
}

void TestOrderHeaderEditForm::noSavedAddressesOpenNothing()
{
    FormRig rig;
    KitLineEdit* a1 = rig.field(OrderAddressField::address1);
    rig.focus(a1);
    // The base inputs have no saved addresses, so neither the focus nor a typed letter may open a
    // list.
    QTest::keyClicks(a1, QStringLiteral("a"));
    settleForms();
    QVERIFY(!rig.block()->autocompleteOpen());
}

void TestOrderHeaderEditForm::lineLockKeepsStateAndZipUnderTheKeyboard()
{
    OrderDetailsEditModeInputs in = FormRig::base();
    in.lineLevelChangesLock = true;
    FormRig rig(in);
    QVERIFY(rig.form->lockInfo()->isVisible());
    formShot(rig.tree.window, QStringLiteral("form-line-lock-1366"));
    QCOMPARE(rig.form->lockInfo()->toolTip(),
             QStringLiteral("Line level changes so cannot update state/zip code for this order"));
    KitLineEdit* city = rig.field(OrderAddressField::city);
    rig.focus(city);
    QTest::keyClicks(city, QStringLiteral("s"));
    QCOMPARE(rig.changes.last().city, QStringLiteral("Dallass")); // City stays editable
    rig.tab(city);
    KitLineEdit* zip = rig.field(OrderAddressField::zip);
    // The locked zip field still accepts the focus and refuses only edits, unlike the fields under
    // the tenant lock.
    QVERIFY(zip->hasFocus());
    // The City edit has been reported by now, so the count is taken here and must not grow while
    // keys go to the zip field.
    const int reported = rig.changes.size();
    zip->selectAll();
    QTest::keyClick(zip, Qt::Key_Backspace);
    QTest::keyClicks(zip, QStringLiteral("10001"));
    QCOMPARE(zip->text(), QStringLiteral("75201"));
    QCOMPARE(rig.changes.size(), reported);
    clickAt(&rig.tree.window, rig.centreInWindow(rig.block()->stateField()));
    settleForms();
    // The state half of the lock shows in the control not opening its menu when clicked.
    QVERIFY(!rig.block()->stateMenuOpen());
}

void TestOrderHeaderEditForm::tenantLockDimsAndRefusesEveryField()
{
    OrderDetailsEditModeInputs in = FormRig::base();
    in.addressLockedForTenant = true;
    FormRig rig(in);
    // Looked up by object name, so the block's container has to keep this name.
    auto* fields = rig.block()->findChild<QWidget*>(QStringLiteral("orderAddressFields"));
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(fields->graphicsEffect());
    QVERIFY(dim);
    QCOMPARE(dim->opacity(), 0.5);
    KitLineEdit* a1 = rig.field(OrderAddressField::address1);
    // A real click through the window is used, because the lock has to hold against the user's own
    // input and not just against setFocus.
    clickAt(&rig.tree.window, rig.centreInWindow(a1));
    settleForms();
    QVERIFY(!a1->hasFocus());
    // Tab from the PO name passes over the locked fields.
    rig.focus(rig.form->poNameField());
    // Each 9 goes to whichever widget has the focus after the Tab. Had an address field taken it,
    // the digit would appear in changes; text typed into the PO name is recorded separately and
    // does not disturb the check.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    }
    QCOMPARE(rig.changes.size(), 0);
    QCOMPARE(rig.block()->currentAddress(), dallas());
}

void TestOrderHeaderEditForm::stateMenuStaysInsideTheWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("nearRight");
    QTest::addColumn<bool>("withState");
    QTest::newRow("1366 right") << 1366 << true << true;
    QTest::newRow("1366 left, no state") << 1366 << false << false;
    QTest::newRow("1920 right, no state") << 1920 << true << false;
    QTest::newRow("1920 left") << 1920 << false << true;
}

void TestOrderHeaderEditForm::stateMenuStaysInsideTheWindow()
{
    QFETCH(int, width);
    QFETCH(bool, nearRight);
    QFETCH(bool, withState);
    AppWindowTree tree(width, 800);
    OrderAddressBlockInputs in;
    in.deliveryAddress = dallas();
    if (!withState)
        in.deliveryAddress.stateCode.clear();
    // The block is built without the form around it, so that it can be placed by hand against
    // either edge of the window.
    auto* block = new OrderAddressBlock(in, tree.page);
    const int w = tree.scale->px(260);
    // Leaves 4 pixels to the chosen edge, less than the margin the menu must keep. If px(260) gave
    // 260, the right-hand block in a 1366 window would start at 1102.
    block->setGeometry(nearRight ? width - w - 4 : 4, 200, w, tree.scale->px(100));
    QVERIFY(showFormWindow(tree.window));
    tree.scale->refresh();
    clickAt(&tree.window, block->stateField()->mapTo(&tree.window, block->stateField()->rect().center()));
    settleForms();
    QVERIFY(block->stateMenuOpen());
    CreatePoStatePickerGrid* grid = block->stateGrid();
    QVERIFY(grid && grid->isVisible());
    const QRect g(grid->mapTo(&tree.window, QPoint(0, 0)), grid->size());
    const int margin = tree.scale->px(12);
    // One pixel of slack on both sides allows for rounding of scaled sizes.
    QVERIFY2(g.left() >= margin - 1, qPrintable(QStringLiteral("left %1").arg(g.left())));
    // QRect::right() is one less than left plus width, so the edge is computed by hand. The number
    // in the failure message is therefore one below the value compared.
    QVERIFY2(g.left() + g.width() <= width - margin + 1, qPrintable(QStringLiteral("right %1").arg(g.right())));
    formShot(tree.window, QStringLiteral("state-menu-%1-%2").arg(width).arg(nearRight ? "right" : "left"));
    // The sign gives the direction of the shift. The right-hand row without a state is held to the
    // margins only.
    if (nearRight && withState)
        QVERIFY(block->stateMenuShift() < 0); // pulled left off the right edge
    if (!nearRight)
        QVERIFY(block->stateMenuShift() > 0); // pushed right off the left edge
    // A press outside closes it.
    clickAt(&tree.window, QPoint(width / 2, 700));
    settleForms();
    QVERIFY(!block->stateMenuOpen());
}

void TestOrderHeaderEditForm::pickingAStateReportsTheAddress()
{
    OrderDetailsEditModeInputs in = FormRig::base();
    in.availableStateCodes = QStringList{QStringLiteral("NY"), QStringLiteral("TX")};
    FormRig rig(in);
    clickAt(&rig.tree.window, rig.centreInWindow(rig.block()->stateField()));
    settleForms();
    CreatePoStatePickerGrid* grid = rig.block()->stateGrid();
    QVERIFY(grid);
    // The grid offers just the codes it was given, in their order, which is what makes cell 0
    // below NY.
    QCOMPARE(grid->codes(), (QStringList{QStringLiteral("NY"), QStringLiteral("TX")}));
    // New pane values do not move the state while its menu is open.
    OrderDetailsEditModeInputs next = in;
    next.deliveryAddress.stateCode = QStringLiteral("CA");
    rig.setInputs(next);
    QCOMPARE(rig.block()->selectedStateCode(), std::optional(QStringLiteral("TX")));
    // The grid pointer dates from before setInputs, so an update has to keep the open grid alive
    // and not rebuild it.
    const QRect ny = grid->cellRect(0);
    clickAt(&rig.tree.window, grid->mapTo(&rig.tree.window, ny.center()));
    settleForms();
    QVERIFY(!rig.block()->stateMenuOpen());
    QCOMPARE(rig.block()->selectedStateCode(), std::optional(QStringLiteral("NY")));
    QCOMPARE(rig.changes.last().stateCode, QStringLiteral("NY"));
}

void TestOrderHeaderEditForm::zipErrorIsShownAndAnnounced()
{
    OrderDetailsEditModeInputs in = FormRig::base();
    FormRig rig(in);
    QVERIFY(!rig.block()->fieldInError(OrderAddressField::zip));
    // The error arrives through an update to an existing form, which starts without one, so both
    // states are seen on the same widgets.
    in.zipErrorText = QStringLiteral("The State and Zipcode do not match.");
    rig.setInputs(in);
    QVERIFY(rig.block()->fieldInError(OrderAddressField::zip));
    QCOMPARE(rig.block()->zipTooltip()->message(), in.zipErrorText);
    // The tooltip is visual only; the same text in the accessible description lets a screen reader
    // announce it.
    QCOMPARE(rig.field(OrderAddressField::zip)->accessibleDescription(), *in.zipErrorText);
    // Address 1 and City turn red when blank.
    KitLineEdit* a1 = rig.field(OrderAddressField::address1);
    rig.focus(a1);
    a1->selectAll();
    // Two spaces replace the selected text: blank means empty after trimming, so they count as an
    // error. Address 2 may be absent and stays clear of it.
    QTest::keyClicks(a1, QStringLiteral("  "));
    QVERIFY(rig.block()->fieldInError(OrderAddressField::address1));
    QVERIFY(!rig.block()->fieldInError(OrderAddressField::address2));
    formShot(rig.tree.window, QStringLiteral("form-errors-1366"));
}

void TestOrderHeaderEditForm::inertDateControlReportsATap()
{
    OrderDetailsEditModeInputs in = FormRig::base();
    // The base inputs still list two allowed dates, so the flag alone makes the control inert.
    in.noDeliveryDatesAvailable = true;
    FormRig rig(in);
    clickAt(&rig.tree.window, rig.centreInWindow(rig.form->dateControl()));
    settleForms();
    QCOMPARE(rig.noDateTaps, 1);
    QVERIFY(!rig.form->datePicker()->isMenuOpen());

    in.noDeliveryDatesAvailable = false;
    rig.setInputs(in);
    clickAt(&rig.tree.window, rig.centreInWindow(rig.form->dateControl()));
    settleForms();
    // Still 1 from the first tap: a control that can open its menu must not report missing dates
    // as well.
    QCOMPARE(rig.noDateTaps, 1);
    QVERIFY(rig.form->datePicker()->isMenuOpen());
    // The date has to be one that base() allows; this is the second of its two.
    rig.form->datePicker()->pickFromMenu(weekdayAhead(12));
    QCOMPARE(rig.picked, QList<QDate>{weekdayAhead(12)});
}

void TestOrderHeaderEditForm::disputesReplaceRows()
{
    OrderDetailsEditModeInputs in = FormRig::base();
    in.deliverByDisputeOpen = true;
    in.deliverToDisputeOpen = true;
    // The freight term decides the label, here "Pickup At". It is independent of the two disputes,
    // which hide the date row and the address fields.
    in.freightTerm = QStringLiteral("Will Call");
    FormRig rig(in);
    QVERIFY(!rig.form->dateLabel()->isVisible());
    QVERIFY(!rig.form->datePicker()->isVisible());
    QCOMPARE(rig.form->addressLabel()->text(), QStringLiteral("Pickup At"));
    QLabel* text = rig.block()->disputeText();
    QVERIFY(text->isVisible());
    QCOMPARE(text->text(), QStringLiteral("1 Main St\nDallas, TX 75201"));
    QVERIFY(!rig.field(OrderAddressField::address1)->isVisible());
}

void TestOrderHeaderEditForm::releaseRemovesOpenLayers()
{
    FormRig rig;
    clickAt(&rig.tree.window, rig.centreInWindow(rig.block()->stateField()));
    settleForms();
    QVERIFY(rig.block()->stateMenuOpen());
    // Deleted while the state menu is open, the moment at which a layer outside the form could be
    // left behind.
    delete rig.form;
    settleForms();
    // Searched from the window down, so a menu parented outside the form would be found as well.
    QVERIFY(rig.tree.window.findChild<QWidget*>(QStringLiteral("orderAddressStateMenu")) == nullptr);
    clickAt(&rig.tree.window, QPoint(300, 300)); // no stale barrier or dangling callback
    settleForms();
}

void TestOrderHeaderEditForm::paneKeepsTheFormAcrossNewValues()
{
    AppWindowTree tree(1920, 1000);
    ferrolyn::test::FakeClock clock;
    OrderDetailPaneInputs in;
    in.isEditMode = true;
    in.poName = QStringLiteral("Job 12");
    in.deliveryDate = QDate(2026, 1, 5);
    in.deliveryAddress = dallas();
    in.freightTerm = QStringLiteral("Delivered");
    QStringList changed;
    in.editHeader.onPoNameChanged = [&changed](const QString& t) { changed << t; };
    auto* layout = new QVBoxLayout(tree.page);
    auto* pane = new OrderManagementOrderDetail(in, clock, nullptr, tree.page);
    layout->addWidget(pane);
    QVERIFY(showFormWindow(tree.window));
    tree.scale->refresh();
    OrderDetailsEditMode* form = pane->editForm();
    QVERIFY(form);
    // In edit mode the pane's header is the form itself, not a wrapper around it.
    QCOMPARE(pane->header(), form);
    QCOMPARE(form->poNameText(), QStringLiteral("Job 12"));
    form->poNameField()->setFocus();
    settleForms();
    QTest::keyClicks(form->poNameField(), QStringLiteral("3"));
    QCOMPARE(changed, QStringList{QStringLiteral("Job 123")});
    // Plays the owner's part: the typed name comes back as the pane's value, together with a city
    // that changed elsewhere.
    in.poName = QStringLiteral("Job 123");
    in.deliveryAddress.city = QStringLiteral("Plano");
    pane->updateEditHeader(in);
    // The same object must survive the update. A rebuilt form would lose the focus and the caret
    // in the middle of typing.
    QCOMPARE(pane->editForm(), form);
    QVERIFY(form->poNameField()->hasFocus());
    QCOMPARE(form->addressBlock()->field(OrderAddressField::city)->text(), QStringLiteral("Plano"));
    formShot(tree.window, QStringLiteral("pane-edit-1920"));
}

void TestOrderHeaderEditForm::replacedPaneKeepsTheOpenVisit_data()
{
    // The rows cross the field being edited with the way its form goes, since either kind of
    // release has to end the visit.
    QTest::addColumn<bool>("inAddress");
    QTest::addColumn<bool>("deleteFormItself");
    QTest::newRow("PO name, pane replaced") << false << false;
    QTest::newRow("address, pane replaced") << true << false;
    QTest::newRow("PO name, form released") << false << true;
    QTest::newRow("address, form released") << true << true;
}

// The main panel replaces the pane on a new detail or another order: a field
// being edited then still hands back its visit.
void TestOrderHeaderEditForm::replacedPaneKeepsTheOpenVisit()
{
    QFETCH(bool, inAddress);
    QFETCH(bool, deleteFormItself);
    // Both lists come before the tree, so they outlive it and can still take a commit made during
    // its teardown.
    QStringList poCommits;
    QList<OrderDetailsAddress> addressCommits;
    AppWindowTree tree(1366, 800);
    ferrolyn::test::FakeClock clock;
    OrderDetailPaneInputs in;
    in.isEditMode = true;
    in.poName = QStringLiteral("Job 12");
    in.deliveryAddress = dallas();
    in.editHeader.onPoNameCommitted = [&poCommits](const QString& t) { poCommits << t; };
    in.editHeader.onAddressCommitted = [&addressCommits](const OrderDetailsAddress& a) { addressCommits << a; };
    auto* layout = new QVBoxLayout(tree.page);
    // Guarded, because the pane may be gone by the end of the test, depending on the row.
    QPointer<OrderManagementOrderDetail> pane = new OrderManagementOrderDetail(in, clock, nullptr, tree.page);
    layout->addWidget(pane);
    QVERIFY(showFormWindow(tree.window));
    KitLineEdit* edit = inAddress ? pane->editForm()->addressBlock()->field(OrderAddressField::address1)
                                  : pane->editForm()->poNameField();
    edit->setFocus(Qt::MouseFocusReason);
    settleForms();
    // A visit without a change commits nothing, so the x is what makes a hand-back due.
    QTest::keyClicks(edit, QStringLiteral("x"));
    // The form goes at once in one case. In the other it goes with its pane, whose deferred delete
    // has to be carried out by the settling below.
    if (deleteFormItself)
        delete pane->editForm();
    else
        pane->deleteLater();
    settleForms();
    // Only the edited field reports, and with its starting value: "Job 12", not "Job 12x".
    QCOMPARE(poCommits, inAddress ? QStringList{} : QStringList{QStringLiteral("Job 12")});
    // Exactly one commit: losing the focus and being destroyed must not both count as the end of
    // the visit.
    QCOMPARE(addressCommits.size(), inAddress ? 1 : 0);
    if (inAddress)
        QCOMPARE(addressCommits.first(), dallas());
    // Null when the pane itself was replaced, which makes this a no-op. In the rows that release
    // only the form, the pane still exists and is removed here.
    delete pane.data();
}

FERROLYN_TEST_MAIN(TestOrderHeaderEditForm)
#include "tst_order_header_edit_form.moc"
