/*
 * Drives the bundle quantity offer banner through real mouse events: opening the offer, closing
 * it, accepting it and undoing it. The window tests show a window first, then place the banner,
 * then click, and compare visible state with the counters that the callbacks raise. Closing and
 * new figures may take effect after the call that starts them, so those checks poll with the QTRY
 * macros instead of comparing at once. The figures test needs no window and checks the formatted
 * strings directly. Screenshots are written when FERROLYN_SHOT_DIR is set.
 */
#include "ui/desktop/line_items/cells/bundle_offer_banner.h"

#include "core/router/popup_route_observer.h"

#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"
#include "cell_hover.h"

#include <QAccessible>
#include <QDir>
#include <QTest>

using namespace ferrolyn;

namespace {

// The extended price is fixed at 996, which is 24 x 41.5, and does not follow qty. A test that
// passes another quantity still gets 996 unless it overwrites the field. Price keys are lower
// case, while the tests also pass pricing units in upper case.
BundleQtyOffer offerOf(double qty, UnitPriceMap prices = {{"pc", 41.5}, {"lb", 1.0375}})
{
    BundleQtyOffer o;
    o.offeredQty = qty;
    o.unit = QStringLiteral("pc");
    o.prices = std::move(prices);
    o.offeredExtendedPrice = 996;
    return o;
}



// The banner is created with the tree's page as its parent, so the pointer here is for access and
// not for clean-up. The accept callback captures this, so the fixture must stay where it was built
// and must not be copied.
struct BannerFixture {
    test::AppWindowTree tree;
    BundleQtyOfferBanner* banner;
    int accepts = 0;
    explicit BannerFixture(int width = 1366) : tree(width, 700)
    {
        BundleQtyOfferBannerInputs in;
        in.offer = offerOf(24);
        in.pricingUnit = QStringLiteral("PC");
        in.onAccept = [this] { ++accepts; };
        banner = new BundleQtyOfferBanner(in, tree.page);
    }
    // Placed at its size once the window has its scale, as the row does.
    bool show()
    {
        if (!tree.show())
            return false;
        banner->setGeometry(QRect(QPoint(380, 155), banner->sizeHint()));
        return true;
    }
    // Clicks the action word on the collapsed slab, as a user would, instead of calling an open
    // method. The banner must already have its geometry from show().
    void clickShow() { QTest::mouseClick(banner->collapsedSlab()->action(), Qt::LeftButton); }
};

enum class Close { hide, outside, routePush, removed };

} // namespace

// Lets the enum pass through the QVariant-based test table. The macro has to stand at global
// scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Close)

class TestBundleOfferBanner : public QObject {
    Q_OBJECT
private slots:
    void figures_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("fourDecimal");
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("whole offer quantity") << 24.0 << "PC" << QStringList{} << QStringList{"24 PC", "41.50 PC", "996.00"};
        // The quantity stays in the offer's own unit while the price follows the pricing unit.
        // With two decimals, 1.0375 becomes 1.04.
        QTest::addRow("fractional quantity, per pound") << 12.5 << "lb" << QStringList{}
                                                        << QStringList{"12.5 PC", "1.04 LB", "996.00"};
        // The four-decimal set holds "lb" and the pricing unit is "LB", so the match must not
        // depend on the case of the pricing unit. 1.0375 then keeps its four digits.
        QTest::addRow("four-decimal unit") << 24.0 << "LB" << QStringList{"lb"}
                                           << QStringList{"24 PC", "1.0375 LB", "996.00"};
        // The price map has no entry for this unit. The missing price reads as 0.00 with the unit
        // still shown, and the extended price is unaffected because it comes from the offer.
        QTest::addRow("no price for the unit shows 0") << 24.0 << "CWT" << QStringList{}
                                                       << QStringList{"24 PC", "0.00 CWT", "996.00"};
    }
    void figures()
    {
        QFETCH(double, qty);
        QFETCH(QString, unit);
        QFETCH(QStringList, fourDecimal);
        QFETCH(QStringList, texts);
        const auto f = bundleQtyOfferFigures(offerOf(qty), unit, QSet<QString>(fourDecimal.begin(), fourDecimal.end()));
        // The three strings are compared as one list, so a swapped order fails too. The extra
        // parentheses stop the macro from taking the commas inside the braces as argument
        // separators.
        QCOMPARE((QStringList{f.quantity, f.unitPrice, f.extendedPrice}), texts);
    }

    void showOpensTheOfferOverTheRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void showOpensTheOfferOverTheRow()
    {
        QFETCH(int, width);
        BannerFixture f(width);
        QVERIFY(f.show());
        QCOMPARE(f.banner->collapsedSlab()->title(), QStringLiteral("BUNDLE QTY OFFER AVAILABLE"));
        QCOMPARE(f.banner->collapsedSlab()->action()->text(), QStringLiteral("show"));
        QCOMPARE(f.banner->collapsedSlab()->action()->accessibleName(), QStringLiteral("Show"));
        f.clickShow();
        QVERIFY(f.banner->isOpen());
        BundleQtyOfferSlab* open = f.banner->expandedSlab();
        QVERIFY(open);
        // The open slab is a child of the window and not of the banner. Qt clips a child to its
        // parent's rectangle, so under the banner it could not reach down over the row.
        QCOMPARE(open->parentWidget(), &f.tree.window);
        QVERIFY(open->isExpanded());
        QCOMPARE(open->effectiveTitleColor(), QColor(Qt::white));
        QCOMPARE(open->action()->text(), QStringLiteral("hide"));
        // As wide as the collapsed slab, from its top-left corner, reaching down over the row.
        QCOMPARE(open->geometry().topLeft(), f.banner->mapTo(&f.tree.window, QPoint(0, 0)));
        QCOMPARE(open->width(), f.banner->width());
        QVERIFY(open->height() > f.banner->height() * 2);
        QVERIFY(f.banner->acceptButton()->isVisible());
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            f.tree.window.setStyleSheet("background:#0F0F14");
            QTest::qWait(300);
            QDir().mkpath(dir);
            // Worked out while the slab is open, because the slab may be gone after close(). The
            // same area is then grabbed for both pictures, with a margin of 20 on each side.
            const QRect area(open->x() - 20, open->y() - 20, open->width() + 40, open->height() + 40);
            f.tree.window.grab(area).save(dir + QString("/bundle_offer_open_%1.png").arg(width));
            f.banner->close();
            QTest::qWait(300);
            f.tree.window.grab(area).save(dir + QString("/bundle_offer_closed_%1.png").arg(width));
        }
    }

    void closing_data()
    {
        QTest::addColumn<Close>("how");
        QTest::addRow("hide") << Close::hide;
        QTest::addRow("a click outside") << Close::outside;
        QTest::addRow("a route push") << Close::routePush;
        QTest::addRow("the row drops the banner") << Close::removed;
    }
    void closing()
    {
        QFETCH(Close, how);
        BannerFixture f;
        QVERIFY(f.show());
        f.clickShow();
        // QPointer turns null when the slab is destroyed, so the last check on it proves deletion
        // and not just hiding. A raw pointer would dangle here.
        QPointer<BundleQtyOfferSlab> open = f.banner->expandedSlab();
        QVERIFY(open);
        switch (how) {
        case Close::hide: QTest::mouseClick(open->action(), Qt::LeftButton); break;
        case Close::outside: test::clickAt(&f.tree.window, QPoint(40, 600)); break;
        case Close::routePush:
            // The observer is a temporary that is never handed to the banner, yet its notification
            // has to reach the open offer. The check right after it requires the offer to be still
            // open, so the close has to happen later and not inside didPush().
            PopupRouteObserver().didPush();
            QVERIFY(f.banner->isOpen());
            break;
        case Close::removed: delete f.banner; break;
        }
        // After the delete, f.banner dangles and must not be called. For that case only the slab's
        // QPointer is checked.
        if (how != Close::removed)
            QTRY_VERIFY(!f.banner->isOpen());
        QTRY_VERIFY(!open);
        // However the offer is closed, the accept callback must not run.
        QCOMPARE(f.accepts, 0);
    }

    void acceptButtonHoverAndAccept()
    {
        BannerFixture f;
        QVERIFY(f.show());
        f.clickShow();
        BundleQtyOfferAcceptButton* accept = f.banner->acceptButton();
        QCOMPARE(accept->accessibleName(), QStringLiteral("Update Qty with Bundle Discount"));
        // The resting colours are read before the hover, so the test checks that they come back
        // without fixing their values.
        const QColor restBg = accept->backgroundColor();
        const QColor restText = accept->textColor();
        test::hover(accept);
        QCOMPARE(accept->backgroundColor(), QColor::fromRgb(0xFFC83D));
        QCOMPARE(accept->textColor(), QColor(Qt::black));
        test::unhover(accept);
        QCOMPARE(accept->backgroundColor(), restBg);
        QCOMPARE(accept->textColor(), restText);
        QTest::mouseClick(accept, Qt::LeftButton);
        QCOMPARE(f.accepts, 1);
        // Accepting alone leaves the offer open: the row drops the banner once the controller replaces the offer.
        QVERIFY(f.banner->isOpen());
    }

    void actionWordTurnsYellowWhileHovered()
    {
        BannerFixture f;
        QVERIFY(f.show());
        BundleQtyOfferAction* show = f.banner->collapsedSlab()->action();
        QCOMPARE(show->cursor().shape(), Qt::PointingHandCursor);
        const QColor rest = show->textColor();
        test::hover(show);
        QCOMPARE(show->textColor(), QColor::fromRgb(0xFFC83D));
        test::unhover(show);
        QCOMPARE(show->textColor(), rest);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(show);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Show"));
    }

    void openOfferFollowsNewFigures()
    {
        BannerFixture f;
        QVERIFY(f.show());
        f.clickShow();
        BundleQtyOfferBannerInputs in = f.banner->inputs();
        in.offer = offerOf(36, {{"pc", 40.0}});
        // Set by hand because offerOf() always fills in 996. The new figures agree with each
        // other: 36 x 40.00 = 1440.
        in.offer.offeredExtendedPrice = 1440;
        f.banner->setInputs(in);
        // The macro evaluates the whole expression again at each poll, so the slab's body may
        // replace its widgets while the update is under way. The figures are read as one
        // accessible name, with a comma for thousands.
        QTRY_COMPARE(f.banner->expandedSlab()->body()->findChildren<QWidget*>().value(0)->accessibleName(),
                     QStringLiteral("36 PC, 40.00 PC, 1,440.00"));
        QVERIFY(f.banner->isOpen());
    }

    // Builds its own window because BannerFixture creates the offer banner instead. The count of
    // slabs at the end includes the accepted banner's own one, so 1 means that the click opened no
    // second slab.
    void acceptedBannerUndo()
    {
        test::AppWindowTree tree(1366, 700);
        int undos = 0;
        auto* accepted = new BundleQtyOfferAcceptedBanner([&undos] { ++undos; }, tree.page);
        QVERIFY(tree.show());
        accepted->setGeometry(QRect(QPoint(380, 155), accepted->sizeHint()));
        QCOMPARE(accepted->slab()->title(), QStringLiteral("BUNDLE QTY OFFER ACCEPTED"));
        QVERIFY(!accepted->slab()->isExpanded());
        QCOMPARE(accepted->slab()->action()->text(), QStringLiteral("undo"));
        QCOMPARE(accepted->slab()->action()->accessibleName(), QStringLiteral("Undo"));
        QTest::mouseClick(accepted->slab()->action(), Qt::LeftButton);
        QCOMPARE(undos, 1);
        // Nothing opens from the accepted slab.
        QCOMPARE(tree.window.findChildren<BundleQtyOfferSlab*>().size(), 1);
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            tree.window.setStyleSheet("background:#0F0F14");
            QDir().mkpath(dir);
            tree.window.grab(accepted->geometry().adjusted(-20, -20, 20, 20)).save(dir + "/bundle_offer_accepted.png");
        }
    }
};

// The Q_OBJECT class is defined in this source file, so its generated moc file has to be included
// after it, or the test class does not link.
FERROLYN_TEST_MAIN(TestBundleOfferBanner)
#include "tst_bundle_offer_banner.moc"
