// The duplicate dialog in the app's window tree (its VIEW rule, the close
// glyph's "Untitled", the inert date picker, the layer that a click outside
// does not close) and the duplicate action's address and date choices.

#include "ui/desktop/order_detail/duplicate_order_dialog.h"
#include "ui/desktop/order_detail/duplicate_order_flow.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"

#include "order_form_test_support.h"
#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;
using ferrolyn::test::clickAt;
using ferrolyn::test::formShot;
using ferrolyn::test::showFormWindow;

using ferrolyn::test::settleForms;

namespace {

// Days ahead of today, so that the calendar offers them.
QDate soon(int days) { return QDate::currentDate().addDays(days); }



// Shows one dialog in a window and records what its callbacks hand out. The callbacks capture
// this, so a rig has to stay where it was built: a copy or a move would leave them pointing at the
// old object.
struct DialogRig {
    AppWindowTree tree;
    DuplicatePoDialog* dialog = nullptr;
    QList<DuplicatePoChoice> viewed;
    QList<DuplicatePoChoice> closed;
    int undone = 0;
    int noDateTaps = 0;

    // Two dates are allowed, three and four days ahead. They are passed even when noDates is set,
    // so an inert picker in that case comes from the flag and not from an empty set.
    explicit DialogRig(std::optional<QDate> date, bool noDates = false, int width = 1366) : tree(width, 900)
    {
        DuplicatePoDialogInputs in;
        in.deliveryDate = date;
        in.allowedDates = {soon(3), soon(4)};
        in.noDatesAvailable = noDates;
        // Plays the part of the dialog's owner: the picked date goes into a copy of the current
        // inputs and comes back through setInputs. The dialog pointer is still null when this
        // lambda is made, but it is set before a date can be picked.
        in.onDateChanged = [this](const QDate& d) {
            DuplicatePoDialogInputs next = dialog->inputs();
            next.deliveryDate = d;
            dialog->setInputs(next);
        };
        in.onNoDatesTap = [this] { ++noDateTaps; };
        in.onViewDraft = [this](const DuplicatePoChoice& c) { viewed << c; };
        in.onClose = [this](const DuplicatePoChoice& c) { closed << c; };
        in.onUndoDuplication = [this] { ++undone; };
        auto* layout = new QVBoxLayout(tree.page);
        dialog = new DuplicatePoDialog(in, tree.page);
        layout->addWidget(dialog, 0, Qt::AlignCenter);
        // The scale is refreshed after the window is shown and before a test measures or clicks. A
        // window that fails to show skips the refresh.
        if (showFormWindow(tree.window))
            tree.scale->refresh();
    }
    // The cast gives the tests access to the pill button's isActive(), which tells whether VIEW
    // can be used.
    auto* view() const { return static_cast<OrderPillButton*>(dialog->viewButton()); }
    // Sends real key presses to the name field, so the dialog reacts as it would to a user, then
    // lets the forms settle before the caller checks the result.
    void type(const QString& text)
    {
        QTest::keyClicks(dialog->poField(), text);
        settleForms();
    }
    // Clicks the window at the point where the widget's centre lies, which is why the centre is
    // mapped into window coordinates first.
    void click(QWidget* w)
    {
        clickAt(&tree.window, w->mapTo(&tree.window, w->rect().center()));
        settleForms();
    }
};

PoDeliveryAddressModel address(const char* id, bool isDefault)
{
    PoDeliveryAddressModel a;
    a.id = QString::fromLatin1(id);
    a.isDefault = isDefault;
    return a;
}

// A delivery date choice as the flow receives it: the date is still text, such as 2/3/26, and a
// disabled choice is listed but may not be picked.
PoDeliveryDateOptionModel option(const char* value, bool disabled)
{
    PoDeliveryDateOptionModel o;
    o.value = QString::fromLatin1(value);
    o.disabled = disabled;
    return o;
}

} // namespace

class TestDuplicateOrderDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void viewNeedsANameAndADate_data();
    void viewNeedsANameAndADate();
    void closeGlyphGoesOnWithUntitled();
    void pickedDateComesBackIn();
    void inertPickerReportsTheClick();
    void layerIgnoresClicksOutside();
    void addressForTheDates_data();
    void addressForTheDates();
    void datesFromTheOptions();
};

void TestDuplicateOrderDialog::viewNeedsANameAndADate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withDate");
    QTest::addColumn<QString>("handed"); // empty: VIEW stays disabled
    // The blanks around the typed name are trimmed before it is handed out.
    QTest::newRow("name and date") << QStringLiteral("  Job 9 ") << true << QStringLiteral("Job 9");
    QTest::newRow("no date") << QStringLiteral("Job 9") << false << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ") << true << QString();
    // The 23 letters A to W are cut to the first 20, which end at T.
    QTest::newRow("over twenty") << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVW") << true
                                 << QStringLiteral("ABCDEFGHIJKLMNOPQRST");
}

void TestDuplicateOrderDialog::viewNeedsANameAndADate()
{
    QFETCH(QString, typed);
    QFETCH(bool, withDate);
    QFETCH(QString, handed);
    DialogRig rig(withDate ? std::optional<QDate>(soon(3)) : std::nullopt);
    QVERIFY(rig.dialog->poField()->hasFocus()); // focused on opening
    QVERIFY(!rig.view()->isActive());
    rig.type(typed);
    // An empty expected name doubles as the sign that VIEW must stay disabled.
    QCOMPARE(rig.view()->isActive(), !handed.isEmpty());
    // The click is also made when VIEW is disabled, to prove that it then hands out nothing.
    rig.click(rig.view());
    if (handed.isEmpty()) {
        QCOMPARE(rig.viewed.size(), 0);
        return;
    }
    QCOMPARE(rig.viewed.size(), 1);
    // The outer parentheses keep the commas inside the braces from being read as further arguments
    // of the QCOMPARE macro.
    QCOMPARE(rig.viewed.first(), (DuplicatePoChoice{soon(3), handed}));
}

void TestDuplicateOrderDialog::closeGlyphGoesOnWithUntitled()
{
    // Neither a date nor a usable name is present, which would keep VIEW disabled. The close glyph
    // goes on regardless, with no date and the name Untitled.
    DialogRig rig(std::nullopt);
    rig.type(QStringLiteral("  "));
    rig.click(rig.dialog->closeGlyph());
    QCOMPARE(rig.closed.size(), 1);
    QCOMPARE(rig.closed.first(), (DuplicatePoChoice{std::nullopt, QStringLiteral("Untitled")}));
    // The rig's onClose just records the choice, so the dialog is still open and its undo button
    // can be tried in the same run.
    rig.click(rig.dialog->undoButton());
    QCOMPARE(rig.undone, 1);
    QCOMPARE(rig.viewed.size(), 0);
}

void TestDuplicateOrderDialog::pickedDateComesBackIn()
{
    DialogRig rig(std::nullopt);
    rig.type(QStringLiteral("Job 9"));
    QVERIFY(!rig.view()->isActive());
    QCOMPARE(rig.dialog->datePicker()->inputs().label, QStringLiteral("Deliver By"));
    rig.click(rig.dialog->datePicker());
    QVERIFY(rig.dialog->datePicker()->isMenuOpen());
    // The pick travels through onDateChanged and setInputs back into the dialog. The name was
    // typed before, so the returned date is the last thing VIEW was waiting for.
    rig.dialog->datePicker()->pickFromMenu(soon(4));
    settleForms();
    QVERIFY(rig.view()->isActive());
    QCOMPARE(rig.dialog->poField()->text(), QStringLiteral("Job 9")); // the typed text stays
    formShot(rig.tree.window, QStringLiteral("duplicate-dialog-ready-1366"));
    rig.click(rig.view());
    QCOMPARE(rig.viewed.first().deliveryDate, std::optional(soon(4)));
}

void TestDuplicateOrderDialog::inertPickerReportsTheClick()
{
    DialogRig rig(std::nullopt, true);
    // The click goes to the area around the picker, which reports it through onNoDatesTap in place
    // of opening the menu.
    rig.click(rig.dialog->dateArea());
    QCOMPARE(rig.noDateTaps, 1);
    QVERIFY(!rig.dialog->datePicker()->isMenuOpen());
}

void TestDuplicateOrderDialog::layerIgnoresClicksOutside()
{
    AppWindowTree tree(1920, 1000);
    QVERIFY(showFormWindow(tree.window));
    tree.scale->refresh();
    int closes = 0;
    DuplicatePoDialogInputs in;
    in.onClose = [&closes](const DuplicatePoChoice&) { ++closes; };
    auto* dialog = new DuplicatePoDialog(in);
    QPointer<OrderModalLayer> layer = showDuplicatePoDialog(tree.page, dialog);
    settleForms();
    QVERIFY(layer && layer->isVisible());
    QVERIFY(layer->coveredRect().top() > 0); // the app header band stays uncovered
    // A point 20 pixels in from the top left corner of the covered area hits the layer beside the
    // dialog. Escape is sent as well, and neither may close the layer or call onClose.
    QTest::mouseClick(layer.data(), Qt::LeftButton, {}, layer->coveredRect().topLeft() + QPoint(20, 20));
    QTest::keyClick(layer.data(), Qt::Key_Escape);
    settleForms();
    QVERIFY(layer && layer->isVisible());
    formShot(*layer, QStringLiteral("duplicate-dialog-1920"));
    QCOMPARE(closes, 0);
    // Clicks outside and Escape leave the layer up, so the test has to take it down itself.
    layer->closeLayer();
    settleForms();
}

void TestDuplicateOrderDialog::addressForTheDates_data()
{
    QTest::addColumn<QStringList>("saved"); // ids; a trailing "*" marks the default
    QTest::addColumn<QString>("orderAddress");
    QTest::addColumn<QString>("picked"); // empty: none
    QTest::newRow("order's own still saved") << QStringList{QStringLiteral("a*"), QStringLiteral("b")}
                                             << QStringLiteral("b") << QStringLiteral("b");
    // The order's address z is no longer among the saved ones. The default b wins although a comes
    // first in the list.
    QTest::newRow("gone: the default") << QStringList{QStringLiteral("a"), QStringLiteral("b*")} << QStringLiteral("z")
                                       << QStringLiteral("b");
    // With neither an address on the order nor a default, the first saved address is taken.
    QTest::newRow("no default: the first") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QString()
                                           << QStringLiteral("a");
    QTest::newRow("none saved") << QStringList{} << QStringLiteral("a") << QString();
}

void TestDuplicateOrderDialog::addressForTheDates()
{
    QFETCH(QStringList, saved);
    QFETCH(QString, orderAddress);
    QFETCH(QString, picked);
    std::vector<PoDeliveryAddressModel> list;
    // The id is a copy because its marker is stripped: "b*" becomes the id b with isDefault set.
    // The flag is read before the star is removed.
    for (QString id : saved) {
        const bool isDefault = id.endsWith(QLatin1Char('*'));
        id.remove(QLatin1Char('*'));
        list.push_back(address(id.toLatin1().constData(), isDefault));
    }
    const auto got = duplicateOrderAddressId(
        list, orderAddress.isEmpty() ? std::nullopt : std::optional<QString>(orderAddress));
    // No address is folded into an empty string, which matches the empty cell of the "none saved"
    // row.
    QCOMPARE(got.value_or(QString()), picked);
}

void TestDuplicateOrderDialog::datesFromTheOptions()
{
    // Dates count as unavailable both when there are no options and when the sole option is
    // disabled. One enabled option is enough to change that, and the disabled one beside it stays
    // out of the set. The text is read month first with a two-digit year, so 2/3/26 becomes 3
    // February 2026.
    const DuplicateOrderDates none = duplicateOrderDates({});
    QVERIFY(none.noneAvailable);
    QVERIFY(none.allowed.isEmpty());
    const DuplicateOrderDates allOff = duplicateOrderDates({option("2/2/26", true)});
    QVERIFY(allOff.noneAvailable);
    const DuplicateOrderDates some = duplicateOrderDates({option("2/2/26", true), option("2/3/26", false)});
    QVERIFY(!some.noneAvailable);
    QCOMPARE(some.allowed, QSet<QDate>{QDate(2026, 2, 3)});
}

FERROLYN_TEST_MAIN(TestDuplicateOrderDialog)
#include "tst_duplicate_order_dialog.moc"
