// The admin drop-down field: hint and selection, the menu's width and height,
// a pick (also of the selected option) reported without changing the field,
// and closing on Escape.

#include "ui/desktop/admin/frame/admin_field.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"

#include <QListWidget>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The tests rely on this order: row 1 of the menu is "Approved" and row 2 is "Rejected".
const QStringList kStatuses{QStringLiteral("Pending"), QStringLiteral("Approved"), QStringLiteral("Rejected")};

// A field in a box of `boxWidth` base units inside the app's tree.
struct FieldRig {
    AppWindowTree tree;
    AdminDropdownField* field;
    QWidget* box;
    double boxWidth;
    QStringList picks;

    FieldRig(double width, AdminDropdownOptions options) : tree(1366, 768), boxWidth(width)
    {
        // Replaces any handler the caller has set and records into this rig. The lambda holds
        // `this`, so the rig must stay where it was built and must not be copied or moved.
        options.onChanged = [this](const QString& v) { picks << v; };
        field = new AdminDropdownField(std::move(options));
        auto* layout = new QVBoxLayout(tree.page);
        box = new QWidget;
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(field);
        layout->addWidget(box);
        // Takes up the remaining height, so the field stays at the top of the page.
        layout->addStretch(1);
    }

    // Shown, the box sized at the scale in force.
    bool show()
    {
        if (!tree.show())
            return false;
        // The scale is settled only once the tree is shown, so base units cannot be turned into
        // pixels earlier.
        box->setFixedWidth(tree.scale->px(boxWidth));
        // The field follows its box when the layout runs, which takes a turn of the event loop.
        // Gives false if that does not happen in time, and the tests then stop at their QVERIFY.
        return QTest::qWaitFor([this] { return field->width() == box->width(); });
    }
};

} // namespace

class TstAdminField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void hintAndSelection_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no value: the hint") << QString() << false << QStringLiteral("Choose Status");
        // Here the option is set but holds an empty string, which must look the same as no value
        // at all.
        QTest::newRow("empty value: the hint, nothing selected") << QString() << true << QStringLiteral("Choose Status");
        QTest::newRow("a value") << QStringLiteral("Approved") << true << QStringLiteral("Approved");
    }
    void hintAndSelection()
    {
        QFETCH(QString, value);
        QFETCH(bool, hasValue);
        AdminDropdownOptions options;
        options.options = kStatuses;
        options.hint = QStringLiteral("Choose Status");
        if (hasValue)
            options.value = value;
        FieldRig rig(320, options);
        QVERIFY(rig.show());
        QTEST(rig.field->shownText(), "shown");
        // True in both rows with an empty value, whether or not the option was set.
        QCOMPARE(rig.field->showsHint(), value.isEmpty());
        QTest::mouseClick(rig.field, Qt::LeftButton);
        QVERIFY(rig.field->isOpen());
        // Only the three statuses are in the menu: the hint is not an entry that could be picked.
        QCOMPARE(rig.field->menuList()->count(), 3);
    }

    void menuWidth_data()
    {
        QTest::addColumn<double>("box");
        QTest::addColumn<double>("expected");
        // The larger of the two widths counts: 140 against a field of 100 gives 140, and against
        // one of 320 gives 320.
        QTest::newRow("min width wins in a narrow cell") << 100.0 << 140.0;
        QTest::newRow("the field's width in a wide box") << 320.0 << 320.0;
    }
    void menuWidth()
    {
        QFETCH(double, box);
        AdminDropdownOptions options;
        options.options = kStatuses;
        options.menuMinWidth = 140;
        FieldRig rig(box, options);
        QVERIFY(rig.show());
        rig.field->openMenu();
        QFETCH(double, expected);
        QCOMPARE(rig.field->menu()->width(), rig.tree.scale->px(expected));
        // Just below the field.
        QVERIFY(rig.field->menu()->geometry().top() >= rig.field->mapToGlobal(QPoint(0, rig.field->height())).y());
    }

    void longListsScroll()
    {
        AdminDropdownOptions options;
        for (int i = 0; i < 40; ++i)
            options.options << QStringLiteral("Cohort %1").arg(i);
        FieldRig rig(320, options);
        QVERIFY(rig.show());
        rig.field->openMenu();
        // Forty entries would need more room than this, so the height stops at 264 base units and
        // the rest is reached by scrolling.
        QCOMPARE(rig.field->menu()->height(), rig.tree.scale->px(264));
    }

    void aPickIsReportedNotApplied()
    {
        AdminDropdownOptions options;
        options.options = kStatuses;
        options.value = QStringLiteral("Approved");
        FieldRig rig(320, options);
        QVERIFY(rig.show());
        rig.field->openMenu();
        QListWidget* list = rig.field->menuList();
        // An item view receives its mouse events on the viewport, and visualItemRect is given in
        // the viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        // Row 1 is the option already selected, and picking it is reported all the same.
        QCOMPARE(rig.picks, QStringList{QStringLiteral("Approved")});
        QTRY_VERIFY(!rig.field->isOpen());
        rig.field->openMenu();
        // Asked for again after reopening, so the test does not rely on the menu keeping the same
        // list widget.
        list = rig.field->menuList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        QCOMPARE(rig.picks.last(), QStringLiteral("Rejected"));
        // "Rejected" was reported, but the handler only records it and gives the field no new
        // value, so "Approved" stays.
        QCOMPARE(rig.field->shownText(), QStringLiteral("Approved"));
    }

    void escapeCloses()
    {
        AdminDropdownOptions options;
        options.options = kStatuses;
        FieldRig rig(320, options);
        QVERIFY(rig.show());
        rig.field->openMenu();
        QVERIFY(rig.field->isOpen());
        // Sent to the menu and not to the field, since the open menu is what has to react to the
        // key.
        QTest::keyClick(rig.field->menu(), Qt::Key_Escape);
        QTRY_VERIFY(!rig.field->isOpen());
        // Closing without a pick must not report the current value or an empty one.
        QVERIFY(rig.picks.isEmpty());
    }
};

FERROLYN_TEST_MAIN(TstAdminField)
#include "tst_admin_field.moc"
