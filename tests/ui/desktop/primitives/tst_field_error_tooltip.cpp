/*
 * Checks the error bubble that FieldErrorTooltip shows over a line edit while the pointer is on
 * it. Each test builds a Screen, shows its window, sends an enter event, and then changes the
 * message, the focus, the route or the field's visibility. Some changes must act at once and
 * others only after the event loop has run; plain QVERIFY covers the first kind and QTRY_VERIFY
 * the second, so the two are not interchangeable.
 */
#include "ui/desktop/primitives/field_error_tooltip.h"

#include "core/router/popup_route_observer.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>

using namespace ferrolyn;

namespace {

struct Screen {
    QWidget window;
    QLineEdit* zip;
    FieldErrorTooltip* tooltip;

    explicit Screen(std::optional<QString> message)
    {
        window.resize(600, 400);
        zip = new QLineEdit(&window);
        // The expected positions derive from this rectangle: the field's top edge is at 200, so a
        // bubble 6 pixels above it ends at 194.
        zip->setGeometry(200, 200, 120, 40);
        tooltip = new FieldErrorTooltip(zip, std::move(message));
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Sent straight to the field, so the result does not depend on where the real pointer is.
    // sendEvent() returns after delivery, which lets tests check the bubble on the next line.
    void enter()
    {
        QEnterEvent e(QPointF(5, 5), QPointF(205, 205), QPointF(205, 205));
        QApplication::sendEvent(zip, &e);
    }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(zip, &e);
    }
};

} // namespace

class TestFieldErrorTooltip : public QObject {
    Q_OBJECT
private slots:
    void hoverShowsTheMessageAboveTheField()
    {
        Screen s(QStringLiteral("Invalid zip"));
        QVERIFY(s.show());
        QVERIFY(!s.tooltip->isShown());
        s.enter();
        QVERIFY(s.tooltip->isShown());
        QLabel* bubble = s.tooltip->bubble();
        QVERIFY(bubble->text().contains("Invalid zip"));
        // The bubble must let mouse events through, or it could take them from what lies under it.
        QVERIFY(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QRect g = bubble->geometry();
        // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the edge.
        QCOMPARE(g.bottom() + 1, 200 - 6);
        QVERIFY(std::abs(g.center().x() - s.zip->geometry().center().x()) <= 1);
        s.leave();
        QVERIFY(!s.tooltip->isShown());
    }

    void clicksStillReachTheField()
    {
        Screen s(QStringLiteral("Invalid zip"));
        QVERIFY(s.show());
        s.enter();
        QTest::mouseClick(s.zip, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(s.zip->hasFocus());
        QVERIFY(s.tooltip->isShown());
    }

    void aWithdrawnMessageRemovesTheBubbleAtOnce()
    {
        Screen s(QStringLiteral("Invalid zip"));
        QVERIFY(s.show());
        s.enter();
        s.tooltip->setMessage(std::nullopt);
        QVERIFY(!s.tooltip->isShown());
    }

    void aChangedMessageUpdatesTheBubbleAfterTheFrame()
    {
        Screen s(QStringLiteral("Invalid zip"));
        QVERIFY(s.show());
        s.enter();
        s.tooltip->setMessage(QStringLiteral("Zip is required"));
        // Must run before the event loop does: the old text is still expected here, and the new
        // one arrives later.
        QVERIFY(s.tooltip->bubble()->text().contains("Invalid zip"));
        QTRY_VERIFY(s.tooltip->bubble()->text().contains("Zip is required"));
    }

    void noMessageNoBubbleAndALateMessageWaitsForTheNextEntry()
    {
        Screen s(std::nullopt);
        QVERIFY(s.show());
        s.enter();
        QVERIFY(!s.tooltip->isShown());
        s.tooltip->setMessage(QStringLiteral("Invalid zip"));
        // Gives any delayed update time to run, so the next check proves that the bubble stays
        // away and is not just late.
        QTest::qWait(10);
        QVERIFY(!s.tooltip->isShown());
        s.leave();
        s.enter();
        QVERIFY(s.tooltip->isShown());
    }

    void aLongMessageWrapsAndGrowsUpwards()
    {
        Screen s(QStringLiteral("This zip code does not belong to the state that was chosen for the address"));
        QVERIFY(s.show());
        s.enter();
        const QRect g = s.tooltip->bubble()->geometry();
        // The width stops at 220 and the text wraps. The lower edge stays at 194, so the extra
        // lines extend upwards.
        QCOMPARE(g.width(), 220);
        QVERIFY(g.height() > 2 * QFontMetrics(s.tooltip->bubble()->font()).height());
        QCOMPARE(g.bottom() + 1, 194);
    }

    void aRoutePushClosesTheBubble()
    {
        Screen s(QStringLiteral("Invalid zip"));
        QVERIFY(s.show());
        s.enter();
        // A temporary observer is enough to reach the tooltip, so the notice is not tied to one
        // instance. Closing is deferred, hence still shown on the next line.
        PopupRouteObserver().didPush();
        QVERIFY(s.tooltip->isShown());
        QTRY_VERIFY(!s.tooltip->isShown());
    }

    void hidingTheFieldHidesTheBubble()
    {
        Screen s(QStringLiteral("Invalid zip"));
        QVERIFY(s.show());
        s.enter();
        s.zip->hide();
        QVERIFY(!s.tooltip->isShown());
    }
};

FERROLYN_TEST_MAIN(TestFieldErrorTooltip)
#include "tst_field_error_tooltip.moc"
