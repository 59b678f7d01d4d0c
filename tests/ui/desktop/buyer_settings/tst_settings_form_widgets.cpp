// The settings form widgets in the app's window tree: the row's column split
// and scaled label, a row that follows its field's height, the password chip
// under pointer and keyboard, and the menu field's open, pick and dismiss.

#include "ui/app_window_tree.h"
#include "ui/desktop/settings_form/settings_form_row.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "ui/responsive/ui_scale.h"

#include "support/settle_events.h"
#include "support/widget_clicks.h"

#include <QLabel>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace settings_form_widgets_test {

// A field whose height the test sets, as an address input that expands.
class GrowingField : public QWidget {
public:
    int wanted = 40;
    QSize sizeHint() const override { return QSize(100, wanted); }
    // The minimum height equals the wanted height, so a layout can't squeeze the field below it;
    // the width may shrink to nothing.
    QSize minimumSizeHint() const override { return QSize(0, wanted); }
    void grow(int h)
    {
        wanted = h;
        // Tells the parent layout that the hints changed. Without it the layout would keep the
        // height it worked out before.
        updateGeometry();
    }
};

// Value and label are the same string, so a pick can be checked by its visible text. The order
// matters: the menu test relies on Distributor at index 3 with Mill right after it.
std::vector<MenuOption> typeOptions()
{
    std::vector<MenuOption> out;
    for (const char* label : {"Fabricator", "Machine Shop", "General Contractor", "Distributor", "Mill"})
        out.push_back(MenuOption{QVariant(QString::fromLatin1(label)), QString::fromLatin1(label), true, QString()});
    return out;
}

} // namespace settings_form_widgets_test

using namespace settings_form_widgets_test;

// Most tests build their own window tree and let it own the widgets. Layout and focus changes
// arrive through the event loop, so geometry is read after settleEvents or polled with the QTRY
// macros.
class TestSettingsFormWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The split in base units; the row works at the window's scale.
    void rowSplitsItsColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("inset");
        QTest::addColumn<int>("labelColumn");
        QTest::addColumn<int>("fieldWidth");
        QTest::newRow("plain row: half each") << 600 << 0.0 << 300 << 300;
        // The inset comes off first and the rest is halved: (600 - 16) / 2 = 292 for the field,
        // and 16 + 292 = 308 for the label column.
        QTest::newRow("inset 16: the label column takes the inset") << 600 << 16.0 << 308 << 292;
        // Used as it stands, -4 would give 298 and 302 instead of even halves.
        QTest::newRow("negative inset counts as none") << 600 << -4.0 << 300 << 300;
        // The spare pixel goes to the label column, so both columns still add up to 601.
        QTest::newRow("odd width") << 601 << 0.0 << 301 << 300;
    }
    void rowSplitsItsColumns()
    {
        QFETCH(int, width);
        QFETCH(double, inset);
        QFETCH(int, labelColumn);
        QFETCH(int, fieldWidth);
        // Outside any scale the factor is 1, so pixels are base units.
        QWidget host;
        auto* field = new QWidget;
        SettingsFormRowOptions options;
        options.labelInset = inset;
        // The row is on the stack with host as its parent, so it must be declared after host. It
        // is then destroyed first and leaves the parent's child list; the other way round, host
        // would delete a stack object.
        SettingsFormRow row(QStringLiteral("Desired Credit Limit"), field, options, &host);
        // The host has no layout, so the row is sized by hand, with the height it asks for at this
        // width.
        row.resize(width, row.heightForWidth(width));
        host.show();
        settleEvents();
        QCOMPARE(field->x(), labelColumn);
        QCOMPARE(field->width(), fieldWidth);
        QCOMPARE(row.fieldColumnWidth(), fieldWidth);
        // The label starts at the inset, and at 0 when the inset is negative.
        QCOMPARE(row.label()->x(), inset > 0 ? int(inset) : 0);
        // The label ends 8 before the field column.
        QVERIFY(row.label()->geometry().right() < labelColumn - 7);
    }

    void theLabelIsUpperCaseOnOneLineAtTheWindowsScale_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void theLabelIsUpperCaseOnOneLineAtTheWindowsScale()
    {
        QFETCH(int, width);
        AppWindowTree tree(width, 700);
        auto* layout = new QVBoxLayout(tree.page);
        auto* shortRow = new SettingsFormRow(QStringLiteral("Company Name"), new QWidget, true, tree.page);
        auto* longRow = new SettingsFormRow(QStringLiteral("A label far too long for its half of a narrow row, really"),
                                            new QWidget, false, tree.page);
        layout->addWidget(shortRow);
        layout->addWidget(longRow);
        layout->addStretch(1);
        QVERIFY(tree.show());
        settleEvents();
        QCOMPARE(shortRow->label()->text(), QStringLiteral("COMPANY NAME"));
        QCOMPARE(shortRow->label()->font().pixelSize(), scaledPx(18, tree.scale->factor()));
        QCOMPARE(shortRow->label()->font().family(), QStringLiteral("Syncopate"));
        // Clipped at its column, not wrapped onto a second line.
        QVERIFY(!longRow->label()->wordWrap());
        QVERIFY(longRow->label()->geometry().right() < longRow->width() / 2);
        // A label that wrapped would make its row taller than the short one.
        QCOMPARE(longRow->height(), shortRow->height());
        // A new factor re-applies the font.
        const double before = tree.scale->factor();
        // Switches to the other of the two tested widths, so the factor has to change whichever
        // row is running.
        tree.window.resize(width == 1366 ? 1920 : 1366, 700);
        tree.scale->refresh();
        settleEvents();
        // Guards the check below: with an unchanged factor it would pass even if the font were
        // never applied again.
        QVERIFY(tree.scale->factor() != before);
        QCOMPARE(shortRow->label()->font().pixelSize(), scaledPx(18, tree.scale->factor()));
    }

    // An address input that expands makes its row taller, and the next row moves down.
    void aRowFollowsItsFieldsHeight()
    {
        AppWindowTree tree(1366, 700);
        auto* layout = new QVBoxLayout(tree.page);
        // Without spacing the next row starts right under this one, which the last check relies
        // on.
        layout->setSpacing(0);
        auto* field = new GrowingField;
        auto* row = new SettingsFormRow(QStringLiteral("Company Address"), field, true, tree.page);
        auto* next = new SettingsFormRow(QStringLiteral("Company W-9"), new QWidget, false, tree.page);
        layout->addWidget(row);
        layout->addWidget(next);
        layout->addStretch(1);
        QVERIFY(tree.show());
        settleEvents();
        const int pad = scaledPx(11, tree.scale->factor());
        // The padding is 11 base units above and below, scaled; the field's 40 is in plain pixels,
        // since its size hint ignores the scale.
        QCOMPARE(row->height(), 40 + 2 * pad);
        field->grow(160);
        // updateGeometry only posts a layout request, so the new height shows up after a later
        // pass of the event loop.
        QTRY_COMPARE(row->height(), 160 + 2 * pad);
        QCOMPARE(field->height(), 160);
        // QRect::bottom is y + height - 1, hence the + 1.
        QCOMPARE(next->y(), row->geometry().bottom() + 1);
    }

    void thePasswordChipAnswersPointerAndKeyboard()
    {
        AppWindowTree tree(1366, 700);
        auto* layout = new QVBoxLayout(tree.page);
        int taps = 0;
        auto* chip = new SettingsChangePasswordChip([&taps] { ++taps; }, tree.page);
        auto* other = new QLineEdit(tree.page);
        layout->addWidget(chip);
        layout->addWidget(other);
        layout->addStretch(1);
        QVERIFY(tree.show());
        // Focus is parked elsewhere first, because focus alone also highlights the chip and would
        // hide what the pointer does.
        other->setFocus();
        settleEvents();
        // Enter and leave are sent straight to the chip, so the result doesn't hang on where the
        // real pointer is. sendEvent returns after delivery, so the highlight can be read at once.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(chip, &enter);
        QVERIFY(chip->highlighted());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(chip, &leave);
        QVERIFY(!chip->highlighted());
        QCOMPARE(taps, 0);

        chip->setFocus();
        QTRY_VERIFY(chip->hasFocus());
        QVERIFY(chip->highlighted());
        QTest::keyClick(chip, Qt::Key_Return);
        QCOMPARE(taps, 1);
        QTest::keyClick(chip, Qt::Key_Space);
        QCOMPARE(taps, 2);
        // Keys other than Return and Space must not count as a tap.
        QTest::keyClick(chip, Qt::Key_A);
        QCOMPARE(taps, 2);
        // Clicks 4 pixels from the right edge, to show that the chip answers there and not just on
        // its text.
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(chip->width() - 4, chip->height() / 2));
        QCOMPARE(taps, 3);
        QCOMPARE(chip->accessibleName(), QStringLiteral("Change password"));
    }

    void theMenuFieldPicksOnlyWhatIsChosen()
    {
        AppWindowTree tree(1366, 700);
        auto* layout = new QVBoxLayout(tree.page);
        QVariantList picked;
        QList<bool> openStates;
        SettingsMenuFieldInputs in;
        in.options = typeOptions();
        in.accessiblePrefix = QStringLiteral("Company type, ");
        in.onSelected = [&picked](const QVariant& v) { picked << v; };
        in.onOpenChanged = [&openStates](bool open) { openStates << open; };
        auto* field = new SettingsMenuField(in, tree.page);
        layout->addWidget(field);
        layout->addStretch(1);
        QVERIFY(tree.show());
        settleEvents();
        QCOMPARE(field->shownLabel(), QStringLiteral("Select"));
        QCOMPARE(field->accessibleName(), QStringLiteral("Company type, not selected"));

        // A click opens it under the field; a click elsewhere closes it without a choice.
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->isMenuOpen());
        QVERIFY(field->menu()->isVisible());
        // The field's lower left corner in window coordinates, the system in which the menu's
        // geometry is compared.
        const QPoint below = field->mapTo(&tree.window, QPoint(0, field->height()));
        QVERIFY(field->menu()->geometry().top() > below.y());
        QCOMPARE(field->menu()->geometry().left(), below.x());
        clickAt(&tree.window, QPoint(tree.window.width() - 10, tree.window.height() - 10));
        settleEvents();
        QVERIFY(!field->isMenuOpen());
        QVERIFY(picked.isEmpty());

        // Escape closes without a choice too.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Space);
        QVERIFY(field->isMenuOpen());
        // Moves off the starting row before Escape, so the test also shows that a highlighted row
        // is not picked on closing.
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!field->isMenuOpen());
        QVERIFY(picked.isEmpty());

        // A click on a row picks it and closes the menu.
        QTest::mouseClick(field, Qt::LeftButton);
        // Fetched after the click, as the menu belongs to this opening.
        OptionsMenuStandard* menu = field->menu();
        QVERIFY(menu);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(3).center());
        settleEvents();
        // Exactly one entry: the two earlier dismissals added nothing and the click reported its
        // pick once.
        QCOMPARE(picked, (QVariantList{QStringLiteral("Distributor")}));
        QVERIFY(!field->isMenuOpen());
        QCOMPARE(field->shownLabel(), QStringLiteral("Distributor"));
        QCOMPARE(field->accessibleName(), QStringLiteral("Company type, Distributor"));
        // Three open and close pairs, from the outside click, Escape and the pick, with no change
        // reported twice.
        QCOMPARE(openStates, (QList<bool>{true, false, true, false, true, false}));

        // From the chosen row the keyboard moves on.
        QTest::keyClick(field, Qt::Key_Down);
        // The keys start from a closed menu and end on Mill, the row after Distributor. Starting
        // over at the top of the list would end on an earlier row.
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(picked.last(), QVariant(QStringLiteral("Mill")));
    }

    // The field goes while its menu is open (the page is left): nothing stays behind.
    void aFieldDestroyedWithItsMenuOpenLeavesNoLayer()
    {
        AppWindowTree tree(1366, 700);
        auto* layout = new QVBoxLayout(tree.page);
        SettingsMenuFieldInputs in;
        in.options = typeOptions();
        auto* field = new SettingsMenuField(in, tree.page);
        layout->addWidget(field);
        QVERIFY(tree.show());
        QTest::mouseClick(field, Qt::LeftButton);
        // QPointer turns null when the menu is destroyed, so the check after the delete never
        // touches a dangling pointer.
        QPointer<OptionsMenuStandard> menu = field->menu();
        QVERIFY(menu);
        delete field;
        // Polled, so a menu that is removed through deleteLater passes as well.
        QTRY_VERIFY(!menu);
        // The barrier went too: nothing but the app's view is left over it.
        QTRY_VERIFY(std::none_of(tree.window.children().begin(), tree.window.children().end(), [&tree](QObject* o) {
            // Children that aren't widgets cast to null and are skipped, and hidden widgets don't
            // count as left behind.
            auto* w = qobject_cast<QWidget*>(o);
            return w && w != tree.view && w->isVisible();
        }));
    }
};

FERROLYN_TEST_MAIN(TestSettingsFormWidgets)
#include "tst_settings_form_widgets.moc"
