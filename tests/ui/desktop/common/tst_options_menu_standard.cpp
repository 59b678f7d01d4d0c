#include "ui/desktop/common/options_menu_standard.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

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
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(2).center());
        QCOMPARE(picked, QVariantList{"xls"});
        QCOMPARE(menu->size(), QSize(200, 4 * 2 + 3 * 30 + 2 * 8));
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
        QHelpEvent help(QEvent::ToolTip, at, menu.mapToGlobal(at));
        QApplication::sendEvent(&menu, &help);
        QTRY_COMPARE(QToolTip::text(), QString("Available after approval"));
        const QPoint enabled = menu.rowRect(1).center();
        QHelpEvent none(QEvent::ToolTip, enabled, menu.mapToGlobal(enabled));
        QApplication::sendEvent(&menu, &none);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void minWidthWinsOverASmallerMaxWidth()
    {
        OptionsMenuInputs in;
        in.options = {{1, "A very long label for a narrow menu", true, {}}};
        in.minWidth = 100;
        in.maxWidth = 80;
        OptionsMenuStandard menu(in);
        QCOMPARE(menu.logicalSize().width(), 100.0);
    }
};

QTEST_MAIN(TestOptionsMenuStandard)
#include "tst_options_menu_standard.moc"
