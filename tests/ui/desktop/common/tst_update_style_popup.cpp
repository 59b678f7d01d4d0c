/*
 * Drives the popup, its button, the card and the version label as real widgets, and checks exact
 * pixel sizes, colours and click counts. Clicks and enter events are sent from the test, and
 * callbacks count into local variables captured by reference. Windows that are clicked or measured
 * for layout are first shown and waited for until exposed. The data functions feed the test of the
 * same name, one run per row. The pixel figures rest on a panel 560 wide with a 55 pixel inset
 * around its body.
 */
#include "ui/desktop/common/update_style_popup.h"

#include "core/config/client_config.h"
#include "core/providers/provider.h"
#include "features/app_update/app_version_label.h"
#include "support/widget_clicks.h"
#include "ui/desktop/common/auth_surface_card.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace ferrolyn;

class TestUpdateStylePopup : public QObject {
    Q_OBJECT
private slots:
    void popupSwallowsOutsideClicks_data()
    {
        QTest::addColumn<bool>("withClose");
        QTest::addRow("with a close action") << true;
        QTest::addRow("without a close action there is no close button") << false;
    }
    void popupSwallowsOutsideClicks()
    {
        QFETCH(bool, withClose);
        QWidget window;
        window.resize(900, 700);
        auto* behind = new QPushButton("behind", &window);
        behind->setGeometry(10, 10, 100, 30);
        QSignalSpy clicked(behind, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int closes = 0;
        auto* body = new QWidget;
        body->setFixedHeight(100);
        // An empty std::function stands for "no close action". The popup then has no close button,
        // so closeButton() returns null and must not be clicked.
        auto* popup = new UpdateStylePopup(&window, body, withClose ? std::function<void()>([&] { ++closes; })
                                                                    : std::function<void()>());
        // The point (50, 25) lies inside the button behind, which covers x 10 to 109 and y 10 to
        // 39. Without the popup this click would be counted.
        test::clickAt(&window, QPoint(50, 25));
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(popup->panel()->width(), 560);
        // The panel takes its height from the body plus the inset above and below: 100 + 55 + 55 =
        // 210.
        QCOMPARE(popup->panel()->height(), 100 + 110);
        QCOMPARE(popup->panel()->geometry().center(), window.rect().center());
        // The body gets what the inset leaves of the width: 560 - 55 - 55 = 450.
        QCOMPARE(body->geometry(), QRect(55, 55, 560 - 110, 100));
        QCOMPARE(popup->closeButton() != nullptr, withClose);
        if (withClose) {
            QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
            QCOMPARE(closes, 1);
        }
    }

    void narrowWindowGivesTheAvailableWidth()
    {
        QWidget window;
        window.resize(400, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* body = new QWidget;
        body->setFixedHeight(40);
        auto* popup = new UpdateStylePopup(&window, body);
        // 560 does not fit into 400, so the panel shrinks to the window. The inset stays 55 on
        // both sides, which leaves the body 290.
        QCOMPARE(popup->panel()->width(), 400);
        QCOMPARE(body->geometry().left(), 55);
        QCOMPARE(body->width(), 400 - 110);
    }

    void buttonColours_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("withHover");
        QTest::addColumn<bool>("hoverColourShown");
        QTest::addRow("quiet button turns white on hover") << true << true << true;
        QTest::addRow("no hover colour keeps the text colour") << true << false << false;
        QTest::addRow("disabled keeps the text colour and ignores clicks") << false << true << false;
    }
    void buttonColours()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, withHover);
        QFETCH(bool, hoverColourShown);
        int taps = 0;
        UpdateStylePopupButton::Inputs in;
        in.label = "KEEP CURRENT";
        // The button has no separate enabled flag among the inputs set here. Leaving onTap empty
        // is what makes it disabled.
        if (enabled)
            in.onTap = [&] { ++taps; };
        in.fill = QColor::fromRgba(0xFF222329);
        in.textColor = QColor::fromRgba(0x66FFFFFF);
        if (withHover)
            in.hoverTextColor = Qt::white;
        UpdateStylePopupButton b(in);
        b.resize(200, 50);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        // The enter event is sent by hand, so the hover state does not depend on where the real
        // pointer happens to be.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(&b, &enter);
        // This holds for the disabled row too: the button still registers the hover and only its
        // label colour ignores it.
        QVERIFY(b.hovered());
        QCOMPARE(b.labelColor(), hoverColourShown ? QColor(Qt::white) : QColor::fromRgba(0x66FFFFFF));
        QTest::mouseClick(&b, Qt::LeftButton);
        QCOMPARE(taps, enabled ? 1 : 0);
    }

    void authCardSizes()
    {
        auto* content = new QWidget;
        content->setFixedHeight(300);
        // With no height given, the card takes the height of its content and follows it later.
        AuthSurfaceCard grows(content);
        QCOMPARE(grows.size(), QSize(560, 300));
        grows.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grows));
        content->setFixedHeight(420); // the change-password view grows
        QTRY_COMPARE(grows.size(), QSize(560, 420));
        // With a height given, the size is fixed and the content is stretched over the whole card.
        AuthSurfaceCard fixed(new QWidget, 560, 563);
        QCOMPARE(fixed.size(), QSize(560, 563));
        QCOMPARE(fixed.content()->geometry(), QRect(0, 0, 560, 563));
    }

    void versionLabelAppearsOnceKnown()
    {
        ProviderContainer container;
        QWidget page;
        auto* col = new QVBoxLayout(&page);
        auto* label = new AppVersionLabel(container, &page);
        col->addWidget(label);
        page.show();
        // The page is already shown here, so the label is hidden by its own state, and its zero
        // size hint asks the layout for no room.
        QVERIFY(!label->isVisible());
        QCOMPARE(label->sizeHint(), QSize(0, 0));
        // The label reacts within this call: the checks below do not retry. Version, build and
        // patch are joined as "3.2.0 (412) | 7".
        container.read(appVersionLabelProvider).setLabel(appVersionLabel("3.2.0", "412", 7));
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), std::optional<QString>("3.2.0 (412) | 7"));
    }
};

FERROLYN_TEST_MAIN(TestUpdateStylePopup)
#include "tst_update_style_popup.moc"
