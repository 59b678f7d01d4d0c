// The admin display parts: pill elision, the upper-case title, the disabled
// row button, the fixed action slot, the configuration table footer and the
// dash pattern of the drop-zone frame.

#include "ui/desktop/admin/frame/admin_display.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/app_window_tree.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

class TstAdminDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void pillCutsALongLabel()
    {
        // The label is far too long for the 90 pixels given next, so it has to be cut.
        AdminStatusPill pill(QStringLiteral("Pending verification by the compliance team"), Qt::yellow);
        pill.resize(90, 24);
        // 0x2026 is the single ellipsis character, not three dots.
        QVERIFY(pill.shownText().endsWith(QChar(0x2026)));
        // At its own size hint the pill must have room for the whole label, so nothing may be cut
        // any more.
        pill.resize(pill.sizeHint());
        QCOMPARE(pill.shownText(), pill.label());
    }

    void titleIsUpperCase()
    {
        QCOMPARE(AdminPageTitle(QStringLiteral("Companies")).text(), QStringLiteral("COMPANIES"));
        QCOMPARE(AdminPageTitle(QStringLiteral("Email Verification Status")).text(), QStringLiteral("EMAIL VERIFICATION STATUS"));
    }

    void rowButtons()
    {
        int taps = 0;
        AdminRowActionButton active(QStringLiteral("Edit"), [&taps] { ++taps; }, QStringLiteral("Edit this user"));
        // An empty callback is what makes the button a disabled one. No separate flag is passed.
        AdminRowActionButton disabled(QStringLiteral("Edit"), {}, QString());
        active.resize(active.sizeHint());
        disabled.resize(disabled.sizeHint());
        QTest::mouseClick(&active, Qt::LeftButton);
        QTest::mouseClick(&disabled, Qt::LeftButton);
        // Both buttons were clicked, and only the one with a callback may have counted.
        QCOMPARE(taps, 1);
        QCOMPARE(active.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(disabled.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(active.toolTip(), QStringLiteral("Edit this user"));
        QVERIFY(disabled.toolTip().isEmpty());
    }

    void slotsLineUp()
    {
        AppWindowTree tree;
        auto* layout = new QVBoxLayout(tree.page);
        auto* withButton = new AdminRowActionSlot(120, new AdminRowActionButton(QStringLiteral("Approve"), [] {}));
        // A slot without a button must still take its full width, otherwise the columns of rows
        // with and without an action would not line up.
        auto* empty = new AdminRowActionSlot(120, nullptr);
        layout->addWidget(withButton);
        layout->addWidget(empty);
        QVERIFY(tree.show());
        QCOMPARE(empty->width(), withButton->width());
        // The 120 is in base units, so the expected width is converted with the scale in force
        // once the tree is shown.
        QCOMPARE(empty->width(), tree.scale->px(120));
    }

    void configTableFooter()
    {
        int added = 0;
        ConfigTableActions saving([&added] { ++added; }, [] {}, true);
        QCOMPARE(saving.saveButton()->text(), QStringLiteral("Saving\u2026"));
        // Without a save callback the save button is disabled, while adding a row stays possible.
        ConfigTableActions noSave([&added] { ++added; }, {}, false);
        QCOMPARE(noSave.saveButton()->text(), QStringLiteral("Save"));
        QVERIFY(!noSave.saveButton()->isEnabled());
        QVERIFY(noSave.addRowButton()->isActive());
        // The footer is never shown or laid out. The button gets its natural size first, because
        // the click goes to the centre of its rectangle.
        noSave.addRowButton()->resize(noSave.addRowButton()->sizeHint());
        QTest::mouseClick(noSave.addRowButton(), Qt::LeftButton);
        QCOMPARE(added, 1);
    }

    void dashPattern_data()
    {
        QTest::addColumn<double>("length");
        // The straight sides are 80 and 30, each twice, which is 220. The four corners make one
        // full circle of radius 10, about 62.8, so the length is about 282.8.
        QTest::newRow("outline of 100 x 50, radius 10") << (2 * (80.0 + 30.0) + 2 * M_PI * 10);
        // Dashes start at 0, 9 and 18. The third has only 3 left before 21 and must not run past
        // it.
        QTest::newRow("ends inside a dash") << 21.0;
        QTest::newRow("shorter than one dash") << 3.0;
    }
    void dashPattern()
    {
        QFETCH(double, length);
        const auto dashes = adminDashSegments(length);
        // Checked first, since front() and back() must not be called on an empty vector.
        QVERIFY(!dashes.empty());
        QCOMPARE(dashes.front().first, 0.0);
        for (std::size_t i = 0; i < dashes.size(); ++i) {
            // Only an upper limit, because the last dash may be cut short by the end of the
            // outline.
            QVERIFY(dashes[i].second - dashes[i].first <= 5.0);
            QCOMPARE(dashes[i].first, 9.0 * double(i));
            QVERIFY(dashes[i].second <= length);
        }
        // No dash may start at or after the end, which would give one with no length.
        QVERIFY(dashes.back().first < length);
    }
};

FERROLYN_TEST_MAIN(TstAdminDisplay)
#include "tst_admin_display.moc"
