/*
 * Presses one record card on its icons and beside them, and checks which callbacks run and in what
 * order. Each test builds a fresh Rig, mounts the card in a window tree, clicks, and compares a
 * log of callback names with the expected sequence. Live, converted, sharing-off and restoring
 * cards are covered. A share press goes through the before-share coroutine, so checks for the
 * popover opening poll the event loop.
 */
#include "core/async/async.h"
#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/draft_records/record_card.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

namespace {

RecordItem item(bool converted)
{
    RecordItem r;
    r.id = QStringLiteral("d-1");
    r.title = QStringLiteral("Dock 4 beams");
    r.amount = QStringLiteral("$1,250.00");
    r.weight = QStringLiteral("2,400 LBS");
    r.dateLabel = QStringLiteral("5/15/2024 @ 11:00am");
    r.isConverted = converted;
    return r;
}

// The callbacks made by actions() capture `this`, so a Rig has to stay in place for as long as its
// card can call them.
struct Rig {
    AppWindowTree tree;
    RecordCard* card = nullptr;
    QStringList events;

    RecordCardActions actions()
    {
        RecordCardActions a;
        a.onTap = [this] { events << QStringLiteral("tap"); };
        a.onDelete = [this] { events << QStringLiteral("delete"); };
        a.shareEnabled = true;
        // Logs "select" where onShare logs "share", so the list shows that this step ran ahead of
        // the share. The id is taken by value and so belongs to the coroutine frame.
        a.onBeforeShare = [this](QString id) -> QCoro::Task<void> {
            events << QStringLiteral("select ") + id;
            co_return;
        };
        a.onShare = [this](const QString& id) { events << QStringLiteral("share ") + id; };
        return a;
    }

    void build(RecordItem it, RecordCardActions a)
    {
        card = new RecordCard(std::move(it), std::move(a), tree.page);
        card->setFixedWidth(tree.scale->px(320));
        (new QVBoxLayout(tree.page))->addWidget(card, 0, Qt::AlignTop | Qt::AlignLeft);
        QVERIFY(tree.show());
    }

    // Asks the hit-area function for the icons at the current scale, so a click still lands on
    // them when the window tree uses another factor.
    QPoint iconCentre(bool share) const
    {
        const RecordCardHitAreas areas = recordCardHitAreas(QRectF(card->rect()), tree.scale->factor());
        return (share ? areas.share : areas.remove).center().toPoint();
    }
};

} // namespace

class TestRecordCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void iconsActOrFallThroughToTheCard_data()
    {
        QTest::addColumn<bool>("converted");
        QTest::addColumn<QStringList>("events");
        // Four entries come from three places: the delete icon, the share icon with its menu row
        // (select, then share), and the card body. On a converted card the same three places give
        // three taps.
        QTest::addRow("a live draft") << false << QStringList{"delete", "select d-1", "share d-1", "tap"};
        QTest::addRow("a converted draft counts icon taps as card taps") << true
                                                                         << QStringList{"tap", "tap", "tap"};
    }
    void iconsActOrFallThroughToTheCard()
    {
        QFETCH(bool, converted);
        QFETCH(QStringList, events);
        Rig rig;
        rig.build(item(converted), rig.actions());
        QCOMPARE(rig.card->height(), rig.tree.scale->px(kRecordCardHeight));
        QTest::mouseClick(rig.card, Qt::LeftButton, {}, rig.iconCentre(false));
        QTest::mouseClick(rig.card, Qt::LeftButton, {}, rig.iconCentre(true));
        if (!converted) {
            QTRY_VERIFY(rig.card->sharePopover()->isOpen());
            QWidget* menu = rig.card->sharePopover()->menu();
            QWidget* share = nullptr;
            for (QWidget* w : menu->findChildren<QWidget*>())
                if (w->accessibleName() == QStringLiteral("Share"))
                    share = w;
            QVERIFY(share);
            QTest::mouseClick(share, Qt::LeftButton);
            QVERIFY(!rig.card->sharePopover()->isOpen());
        } else {
            // Lets the event loop run for 10 ms, so that a popover opening late would be caught by
            // the next check.
            QTest::qWait(10);
            QVERIFY(!rig.card->sharePopover()->isOpen());
        }
        QTest::mouseClick(rig.card, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(rig.events, events);
        if (!converted)
            if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
                rig.tree.window.grab(QRect(0, 0, rig.card->width() + 20, rig.card->height() + 20))
                    .save(QString::fromUtf8(dir) + QStringLiteral("/record_card.png"));
    }

    void inactiveRowsWithoutSharing()
    {
        Rig rig;
        RecordCardActions a = rig.actions();
        a.shareEnabled = false;
        rig.build(item(false), a);
        QTest::mouseClick(rig.card, Qt::LeftButton, {}, rig.iconCentre(true));
        QTRY_VERIFY(rig.card->sharePopover()->isOpen());
        // Clicks each row that has an accessible name. The share entry alone is ruled out, because
        // onBeforeShare is still set and other entries are allowed.
        for (QWidget* w : rig.card->sharePopover()->menu()->findChildren<QWidget*>())
            if (!w->accessibleName().isEmpty())
                QTest::mouseClick(w, Qt::LeftButton);
        QVERIFY(!rig.events.contains(QStringLiteral("share d-1")));
        // A second press on the icon closes the open popover.
        QTest::mouseClick(rig.card, Qt::LeftButton, {}, rig.iconCentre(true));
        QVERIFY(!rig.card->sharePopover()->isOpen());
    }

    void restoreModeShowsOnlyRestore()
    {
        Rig rig;
        RecordCardActions a;
        QStringList events;
        a.restoreMode = true;
        a.onTap = [&events] { events << QStringLiteral("tap"); };
        a.onRestore = [&events] { events << QStringLiteral("restore"); };
        a.onDelete = [&events] { events << QStringLiteral("delete"); };
        rig.build(item(false), a);
        QTest::mouseClick(rig.card, Qt::LeftButton, {}, rig.iconCentre(false));
        // build() was given a copy of `a`, so the flag reaches the card only through setActions().
        // Once it is set, both icon places count as card taps.
        a.isRestoring = true;
        rig.card->setActions(a);
        QTest::mouseClick(rig.card, Qt::LeftButton, {}, rig.iconCentre(false));
        QTest::mouseClick(rig.card, Qt::LeftButton, {}, rig.iconCentre(true));
        QCOMPARE(events, (QStringList{"restore", "tap", "tap"}));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its generated .moc has to be included after it.
FERROLYN_TEST_MAIN(TestRecordCard)
#include "tst_record_card.moc"
