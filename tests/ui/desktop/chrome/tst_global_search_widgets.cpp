#include "ui/desktop/chrome/global_search_widgets.h"

#include "support/widget_clicks.h"

#include <QKeyEvent>
#include <QTest>

using namespace ferrolyn;

class TestGlobalSearchWidgets : public QObject {
    Q_OBJECT
private slots:
    void boxKeys()
    {
        QStringList calls; // outlives the window: its focus-out reports on destruction
        QWidget window;
        window.resize(600, 100);
        auto* box = new GlobalSearchBox(&window);
        box->setGeometry(10, 10, 523, 48);
        GlobalSearchBoxCallbacks cb;
        cb.onDown = [&] { calls << "down"; };
        cb.onUp = [&] { calls << "up"; };
        cb.onEnter = [&] { calls << "enter"; };
        // No Escape callback: the key is still consumed.
        cb.onTextChanged = [&](const QString& t) { calls << "text " + t; };
        cb.onFocusChanged = [&](bool f) { calls << QStringLiteral("focus %1").arg(f); };
        box->setCallbacks(cb);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->field()->setFocus();
        QTest::keyClicks(box->field(), "ab");
        QTest::keyClick(box->field(), Qt::Key_Down);
        QTest::keyClick(box->field(), Qt::Key_Up);
        QTest::keyClick(box->field(), Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(box->field(), Qt::Key_Escape);
        // A held Down moves once: the repeat passes on to the field.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(box->field(), &repeat);
        QCOMPARE(calls, (QStringList{"focus 1", "text a", "text ab", "down", "up", "enter"}));
        // Caret keys still reach the field.
        QTest::keyClick(box->field(), Qt::Key_Home);
        QCOMPARE(box->field()->cursorPosition(), 0);
        QTest::keyClick(box->field(), Qt::Key_Right);
        QCOMPARE(box->field()->cursorPosition(), 1);
        QCOMPARE(box->field()->text(), QStringLiteral("ab"));
    }

    void dropdownStates()
    {
        GlobalSearchResultsDropdown dd(1.0, 523, 300);
        GlobalSearchDropdownInputs in;
        in.query = QStringLiteral("  zz");
        in.groups = GlobalSearchGroups{};
        in.loading = true;
        dd.setInputs(in);
        QVERIFY(dd.showsEmptyText());
        QVERIFY(dd.isShimmering());
        QTRY_COMPARE(dd.bodyOpacity(), 0.0); // only the shimmer is visible while loading
        in.loading = false;
        dd.setInputs(in);
        QVERIFY(dd.bodyOpacity() < 1.0);
        QTRY_COMPARE(dd.bodyOpacity(), 1.0); // the empty message fades in
        QCOMPARE(dd.width(), 523);
        QVERIFY(dd.height() >= 180);

        // Many hits: the card stops at its maximum height.
        std::vector<GlobalSearchResultItem> many;
        for (int i = 0; i < 30; ++i)
            many.push_back({QString::number(i), GlobalSearchCategory::order, QStringLiteral("Order %1").arg(i), {}});
        in.groups.reset();
        in.flat = many;
        dd.setInputs(in);
        QCOMPARE(dd.height(), 300);
        QVERIFY(!dd.showsEmptyText());
    }

    // Without a blurred backdrop (none could be grabbed yet) the results card
    // is still opaque: text behind it never shows through.
    void theResultsCardIsOpaqueWithoutABackdrop()
    {
        GlobalSearchResultsDropdown dd(1.0, 523, 300);
        GlobalSearchDropdownInputs in;
        in.query = QStringLiteral("beam");
        in.flat = std::vector<GlobalSearchResultItem>{{"1", GlobalSearchCategory::order, "Order 1", {}}};
        dd.setInputs(in);
        const QImage card = dd.grab().toImage();
        QVERIFY(!card.isNull());
        // Inside the rounded corners (radius 12), every pixel is opaque.
        int seeThrough = 0;
        for (int y = 12; y < card.height() - 12; ++y)
            for (int x = 12; x < card.width() - 12; ++x)
                if (qAlpha(card.pixel(x, y)) != 255)
                    ++seeThrough;
        QCOMPARE(seeThrough, 0);
    }

    void categoryMenuPicksAndDismisses()
    {
        QWidget window;
        window.resize(800, 500);
        auto* field = new QLineEdit(&window);
        field->setGeometry(300, 10, 300, 48);
        SearchTapGroup group(field);
        auto* button = new GlobalSearchCategoryButton(&group, &window);
        button->setGeometry(80, 10, 220, 48);
        QStringList picked;
        button->setInputs("All", {"All", "Quoting", "Order Management"}, [&](const QString& l) { picked << l; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isMenuOpen());
        QVERIFY(field->hasFocus());
        QWidget* quoting = button->menuItem("Quoting");
        QVERIFY(quoting);
        QCOMPARE(button->menu()->mapTo(&window, QPoint(0, 0)), QPoint(80, 10 + 48 + 4));
        test::clickAt(&window, quoting->mapTo(&window, quoting->rect().center()));
        QCOMPARE(picked, QStringList{"Quoting"});
        QVERIFY(!button->isMenuOpen());
        QVERIFY(field->hasFocus()); // the menu belongs to the search field's tap group

        // A click beside the menu only dismisses it.
        QTest::mouseClick(button, Qt::LeftButton);
        test::clickAt(&window, QPoint(700, 400));
        QVERIFY(!button->isMenuOpen());
        QCOMPARE(picked, QStringList{"Quoting"});
    }
};

FERROLYN_TEST_MAIN(TestGlobalSearchWidgets)
#include "tst_global_search_widgets.moc"
