/*
 * Drives an options menu with real mouse, paint and help events and checks what rows do, how
 * opaque the panel is and how wide it gets. Input flows from an OptionsMenuInputs value into the
 * menu, and a pick comes back through onSelected. Row rectangles are asked from the menu itself,
 * so the clicks follow its layout instead of fixed coordinates. Two slots show a window and wait
 * for exposure before sending events; the other two work on a menu that is not shown.
 */
#include "ui/desktop/common/options_menu_standard.h"

#include <QApplication>
#include <QImage>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <cmath>

using namespace ferrolyn;

class TestOptionsMenuStandard : public QObject {
    Q_OBJECT
private slots:
    void disabledRowsIgnoreHoverAndTaps()
    {
        QWidget window;
        window.resize(400, 300);
        QVariantList picked;
        OptionsMenuInputs in;
        in.options = {{"csv", "CSV", true, {}}, {"pdf", "PDF", false, "Not ready yet"}, {"xls", "XLS", true, {}}};
        in.value = QVariant("xls");
        in.onSelected = [&](const QVariant& v) { picked << v; };
        in.style = StandardMenuStyle::companyType(); // does not highlight the current value
        in.width = 200;
        auto* menu = new OptionsMenuStandard(in, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(!menu->rowActive(2)); // current value, but the style does not highlight it
        QTest::mouseMove(menu, menu->rowRect(1).center());
        QCOMPARE(menu->hovered(), std::nullopt);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(1).center());
        QVERIFY(picked.isEmpty());
        QTest::mouseMove(menu, menu->rowRect(0).center());
        QCOMPARE(menu->hovered(), std::optional<QVariant>("csv"));
        QVERIFY(menu->rowActive(0));
        // The click lands without a mouse move before it, so a pick must not depend on row 2
        // having been hovered. The list then holds just "xls", which also shows that the click on
        // the disabled row left nothing behind.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(2).center());
        QCOMPARE(picked, QVariantList{"xls"});
        // The expected height is 8 + 90 + 16 = 114, with 30 for each of the three rows; the width
        // is the 200 given in the inputs.
        QCOMPARE(menu->size(), QSize(200, 4 * 2 + 3 * 30 + 2 * 8));
    }

    // Every style's panel is opaque when no blurred backdrop was grabbed:
    // the text under an open menu never shows through.
    void thePanelIsOpaqueWithoutABackdrop_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("sort pill") << 0;
        QTest::newRow("company type") << 1;
        QTest::newRow("unit drop-down (translucent tint)") << 2;
        QTest::newRow("payment method (translucent tint)") << 3;
    }
    void thePanelIsOpaqueWithoutABackdrop()
    {
        QFETCH(int, style);
        // The style column is an index into this array, so its order has to match the data rows: 2
        // is the unit drop-down.
        const StandardMenuStyle* styles[] = {&StandardMenuStyle::sortPill(), &StandardMenuStyle::companyType(),
                                             &StandardMenuStyle::unitDropdown(), &StandardMenuStyle::paymentMethod()};
        OptionsMenuInputs in;
        in.options = {{"a", "Alpha", true, {}}, {"b", "Beta", true, {}}};
        in.onSelected = [](const QVariant&) {};
        in.style = *styles[style];
        in.width = 200;
        OptionsMenuStandard menu(in);
        const QImage panel = menu.grab().toImage();
        // Pixels near the rounded corners may rightly be transparent, so the scan stays inside the
        // radius. A radius of 7.5, for instance, would give 8 + 1 = 9 pixels left out on each
        // side.
        const int inset = int(std::ceil(in.style.panelRadius)) + 1;
        int seeThrough = 0;
        for (int y = inset; y < panel.height() - inset; ++y)
            for (int x = inset; x < panel.width() - inset; ++x)
                if (qAlpha(panel.pixel(x, y)) != 255)
                    ++seeThrough;
        QCOMPARE(seeThrough, 0);
    }

    void disabledRowShowsItsTooltip()
    {
        OptionsMenuInputs in;
        in.options = {{"pdf", "Download PDF", false, "Available after approval"}, {"csv", "Download CSV", true, {}}};
        in.onSelected = [](const QVariant&) {};
        OptionsMenuStandard menu(in);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QPoint at = menu.rowRect(0).center();
        // The help event is built by hand, which avoids waiting for the hover delay. It carries
        // the same point twice, in menu and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, at, menu.mapToGlobal(at));
        QApplication::sendEvent(&menu, &help);
        QTRY_COMPARE(QToolTip::text(), QString("Available after approval"));
        const QPoint enabled = menu.rowRect(1).center();
        QHelpEvent none(QEvent::ToolTip, enabled, menu.mapToGlobal(enabled));
        QApplication::sendEvent(&menu, &none);
        // Polling is needed because a tooltip may stay up for a moment after it is told to hide.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void minWidthWinsOverASmallerMaxWidth()
    {
        OptionsMenuInputs in;
        in.options = {{1, "A very long label for a narrow menu", true, {}}};
        in.minWidth = 100;
        in.maxWidth = 80;
        OptionsMenuStandard menu(in);
        // The long label would fill whatever width is allowed, so the cap of 80 applies first and
        // the minimum of 100 then raises it.
        QCOMPARE(menu.logicalSize().width(), 100.0);
    }
};

FERROLYN_TEST_MAIN(TestOptionsMenuStandard)
#include "tst_options_menu_standard.moc"
